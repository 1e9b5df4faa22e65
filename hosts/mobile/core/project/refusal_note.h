#pragma once
// Why a reader of the panel's files refused what it read. A reader that
// refuses a value says so with noteRefusal ("style 9 is not within 0 and 4");
// a load that tells its caller why holds a RefusalNote while it reads, and
// the first sentence noted is the reason. Without a note held, noteRefusal
// does nothing. Notes nest (the one held before comes back at the end of the
// inner one) and belong to the thread that holds them.
#include <juce_core/juce_core.h>

namespace Qev::mobile {

void noteRefusal(const juce::String& reason);

class RefusalNote {
public:
    RefusalNote();
    ~RefusalNote();
    RefusalNote(const RefusalNote&) = delete;
    RefusalNote& operator=(const RefusalNote&) = delete;

    // The first sentence noted since the note was made or cleared.
    const juce::String& reason() const { return reason_; }
    // `fallback` when nothing was noted.
    juce::String reasonOr(const juce::String& fallback) const { return reason_.isNotEmpty() ? reason_ : fallback; }
    void clear() { reason_ = {}; }

private:
    friend void noteRefusal(const juce::String& reason);
    RefusalNote* previous_;
    juce::String reason_;
};

}  // namespace Qev::mobile
