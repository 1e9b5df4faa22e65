#include "kernel/core/block_in_hand.h"

#include "kernel/objects/remembered_cast.h"
#include "qev/IBlockCalls.h"
#include "qev/IObjectClass.h"

namespace Qev {

namespace {

// Initial-exec: the record sits in the static thread storage, where a signal
// handler reads it without the allocation a first dynamic access may make.
__attribute__((tls_model("initial-exec"))) thread_local BlockInHand t_inHand;

}  // namespace

BlockInHand& ThreadBlockInHand() noexcept { return t_inHand; }

BlockHand ClassBlockHand(const std::string& catalogID, const IObjectClass* blockClass)
{
    BlockHand hand;
    hand.catalogID = catalogID;
    if (blockClass) {
        const char* id = blockClass->GetID();
        hand.classID = id ? id : "";
        if (const auto* library = remembered_cast<const IThirdPartyLibraryClass>(blockClass))
            if (const char* file = library->GetThirdPartyLibrary())
                hand.library = file;
    }
    return hand;
}

}  // namespace Qev
