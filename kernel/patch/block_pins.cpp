#include "kernel/patch/block_pins.h"

#include <utility>

#include "kernel/objects/remembered_cast.h"

namespace Qev {

namespace {

template <class P>
bool AnyLink(const ILinkCollection* links, P&& matches)
{
    for (std::int32_t i = 0; i < links->GetCount(); ++i) {
        const ILink* link = links->GetAt(i);
        if (link && matches(*link))
            return true;
    }
    return false;
}

}  // namespace

const ILinkCollection* NoLinks()
{
    // Held by the library itself (never released to zero) and ended with it:
    // a host that unloads the kernel leaves nothing of it on the heap.
    static CLinkCollectionImpl empty;
    static const bool held = (empty.AddRef(), true);
    (void)held;
    return &empty;
}

bool HasLinkFrom(const ILinkCollection* links, const IPin* source)
{
    return AnyLink(links, [source](const ILink& link) { return link.GetSourcePin() == source; });
}

bool HasLinkTo(const ILinkCollection* links, const IPin* target)
{
    return AnyLink(links, [target](const ILink& link) { return link.GetTargetPin() == target; });
}

bool CBlockSyncInPinImpl::CanBeLinkedFrom(IPin* source)
{
    return !HasLinkFrom(std::as_const(*this).GetIncomingLinks(), source);
}

bool CBlockSyncOutPinImpl::CanLinkTo(IPin* target)
{
    return remembered_cast<CBlockSyncInPinImpl>(target) && !HasLinkTo(std::as_const(*this).GetOutgoingLinks(), target);
}

}  // namespace Qev
