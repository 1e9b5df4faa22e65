#pragma once
// The link collections of a patch and of every pin.
#include <cstdint>

#include "kernel/objects/collection_impl.h"
#include "qev/IPins.h"

namespace Qev {

class CLinkCollectionImpl : public CCollectionImpl<ILinkCollection> {
public:
    using Base = CCollectionImpl<ILinkCollection>;
    using Base::Contains;
    using Base::Remove;

    bool Contains(INST_ID id) const override { return Find(id) >= 0; }
    ILink* GetByInstID(INST_ID id) override { return GetAt(IndexOf(id)); }
    std::int32_t IndexOf(INST_ID id) const override
    {
        const std::int32_t index = Find(id);
        if (index < 0)
            throw CCollectionExceptionImpl(id);
        return index;
    }
    void Remove(INST_ID id) override
    {
        Locked([&] { RemoveAt(IndexOf(id)); });
    }

    bool Contains(const IPin* source, const IPin* target) const override { return Find(source, target) >= 0; }
    ILink* GetLink(const IPin* source, const IPin* target) override { return GetAt(IndexOf(source, target)); }
    std::int32_t IndexOf(const IPin* source, const IPin* target) const override
    {
        const std::int32_t index = Find(source, target);
        if (index < 0)
            throw CCollectionExceptionImpl();
        return index;
    }

private:
    std::int32_t Find(INST_ID id) const
    {
        return FindIf([id](const ILink* link) { return link->GetInstanceID() == id; });
    }
    std::int32_t Find(const IPin* source, const IPin* target) const
    {
        return FindIf([=](const ILink* link) {
            return link->GetSourcePin() == source && link->GetTargetPin() == target;
        });
    }
    template <class P>
    std::int32_t FindIf(P&& matches) const
    {
        return Locked([&] {
            for (std::int32_t i = 0; i < Count(); ++i) {
                const ILink* link = ItemAt(i);
                if (link && matches(link))
                    return i;
            }
            return std::int32_t{-1};
        });
    }
};

}  // namespace Qev
