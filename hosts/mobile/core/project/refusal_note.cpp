#include "hosts/mobile/core/project/refusal_note.h"

namespace Qev::mobile {

namespace {
thread_local RefusalNote* current = nullptr;
}

RefusalNote::RefusalNote() : previous_(current) { current = this; }

RefusalNote::~RefusalNote() { current = previous_; }

void noteRefusal(const juce::String& reason)
{
    if (current != nullptr && current->reason_.isEmpty())
        current->reason_ = reason;
}

}  // namespace Qev::mobile
