#pragma once
// The run-time pins of blocks: one per pin signature, created with it.
#include <cstdint>

#include "kernel/objects/made_on_first_use.h"
#include "kernel/objects/object_impl.h"
#include "kernel/objects/property_container_impl.h"
#include "kernel/objects/small_object_pool.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/link_collection_impl.h"
#include "kernel/patch/patch_linkage.h"
#include "qev/IPinSignatures.h"

namespace Qev {

// An empty link collection that every pin without links lends to readers: a
// patch has many pins that are never linked, and a collection is made for a
// pin only when a link joins it (or a caller asks for the collection to change
// it). It holds a reference of its own and is never destroyed.
const ILinkCollection* NoLinks();

// The incoming and outgoing links of a pin. The const getters lend NoLinks()
// while the pin has no collection; the others make it on first use. Destroying
// a pin releases both collections without disconnecting anything. A patch
// file seldom gives a pin properties: they are made at once, and the pin has
// no room for pending texts.
template <class I>
class CPinImpl : public CObjectImpl<CPropertyContainerImpl<I, false>, IObjectClass> {
public:
    using Base = CObjectImpl<CPropertyContainerImpl<I, false>, IObjectClass>;
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }

    explicit CPinImpl(IKernelServices* services) : Base(services, nullptr) {}

    ILinkCollection* GetIncomingLinks() override { return Made(m_incoming); }
    const ILinkCollection* GetIncomingLinks() const override { return Lent(m_incoming); }
    ILinkCollection* GetOutgoingLinks() override { return Made(m_outgoing); }
    const ILinkCollection* GetOutgoingLinks() const override { return Lent(m_outgoing); }

private:
    using Links = detail::made_on_first_use<ILinkCollection>;

    static ILinkCollection* Made(const Links& links)
    {
        return links.get([] { return new CLinkCollectionImpl; });
    }
    static const ILinkCollection* Lent(const Links& links)
    {
        const ILinkCollection* made = links.made();
        return made ? made : NoLinks();
    }

    Links m_incoming;
    Links m_outgoing;
};

// Whether the pin has incoming (or outgoing) links, without making its collections.
inline bool HasIncomingLinks(const IPin& pin) { return pin.GetIncomingLinks()->GetCount() > 0; }
inline bool HasOutgoingLinks(const IPin& pin) { return pin.GetOutgoingLinks()->GetCount() > 0; }

enum class PinKind : std::int32_t { Input = 0, Output = 1, Parameter = 2 };

template <class I>
class CBlockPinImpl : public CPinImpl<I> {
public:
    CBlockPinImpl(IKernelServices* services, IBlock* block, PinKind kind) : CPinImpl<I>(services), m_kind(kind)
    {
        if (!block)
            throw CLogicExceptionImpl("Null pointer to block.\n");
        m_block = block;
    }

    IBlock* GetBlock() override { return m_block; }
    const IBlock* GetBlock() const override { return m_block; }
    IBlockPinSignature* GetPinSignature() override { return m_signature; }
    const IBlockPinSignature* GetPinSignature() const override { return m_signature; }

    // Targets take input and parameter kinds; only outputs (and sync-outs) are
    // sources.
    bool CanLinkTo(IPin*) override { return false; }
    bool CanBeLinkedFrom(IPin*) override { return m_kind != PinKind::Output; }

    // Set by the signature right after construction; the pin holds no reference.
    void SetPinSignature(IBlockPinSignature* signature) { m_signature = signature; }
    PinKind GetKind() const { return m_kind; }
    // The patch that holds the block, or null.
    void SetPatch(IPatchLinkage* patch) { m_patch = patch; }
    IPatchLinkage* GetPatch() const { return m_patch; }

private:
    IBlock* m_block = nullptr;
    IBlockPinSignature* m_signature = nullptr;
    IPatchLinkage* m_patch = nullptr;
    // Last: the flags of the derived pins lie right after it.
    PinKind m_kind;
};

// Pins that the engine marks when a new value arrived. The flag is written and
// read on the engine's worker thread.
template <class I>
class CChangeFlaggedPinImpl : public CBlockPinImpl<I> {
public:
    using CBlockPinImpl<I>::CBlockPinImpl;
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }
    // The flag's line, into the cache (it lies past the pin's first line);
    // for a write when the next access sets it.
    void PrefetchChanged() const noexcept { __builtin_prefetch(&m_changed); }
    void PrefetchChangedForWrite() const noexcept { __builtin_prefetch(&m_changed, 1); }

private:
    bool m_changed = false;
};

class CBlockInputPinImpl : public CChangeFlaggedPinImpl<IInputPin> {
public:
    CBlockInputPinImpl(IKernelServices* services, IBlock* block)
        : CChangeFlaggedPinImpl(services, block, PinKind::Input)
    {
    }
    bool GetEngineFlag() const override { return m_engineFlag; }
    void SetEngineFlag(bool flag) { m_engineFlag = flag; }

private:
    bool m_engineFlag = false;
};

class CBlockOutputPinImpl : public CBlockPinImpl<IOutputPin> {
public:
    CBlockOutputPinImpl(IKernelServices* services, IBlock* block) : CBlockPinImpl(services, block, PinKind::Output)
    {
    }
    bool CanLinkTo(IPin* target) override;
    bool IsLinked() const override { return HasOutgoingLinks(*this); }
    bool GetEngineFlag() const override { return m_engineFlag; }
    void SetEngineFlag(bool flag) { m_engineFlag = flag; }
    // The flag's line, into the cache, for the write of each propagation.
    void PrefetchEngineFlag() const noexcept { __builtin_prefetch(&m_engineFlag, 1); }

private:
    bool m_engineFlag = false;
};

class CBlockParameterPinImpl : public CBlockPinImpl<IParameterPin> {
public:
    CBlockParameterPinImpl(IKernelServices* services, IBlock* block)
        : CBlockPinImpl(services, block, PinKind::Parameter)
    {
    }
};

class CBlockSyncInPinImpl : public CChangeFlaggedPinImpl<ISyncInPin> {
public:
    CBlockSyncInPinImpl(IKernelServices* services, IBlock* block)
        : CChangeFlaggedPinImpl(services, block, PinKind::Input)
    {
    }
    // At most one link from any one source.
    bool CanBeLinkedFrom(IPin* source) override;
};

class CBlockSyncOutPinImpl : public CBlockPinImpl<ISyncOutPin> {
public:
    CBlockSyncOutPinImpl(IKernelServices* services, IBlock* block)
        : CBlockPinImpl(services, block, PinKind::Output)
    {
    }
    // Only to a sync-in pin that no link from this pin reaches yet.
    bool CanLinkTo(IPin* target) override;
    bool CanBeLinkedFrom(IPin*) override { return false; }
};

// Whether a link collection holds a link whose source (or target) is the pin.
bool HasLinkFrom(const ILinkCollection* links, const IPin* source);
bool HasLinkTo(const ILinkCollection* links, const IPin* target);

}  // namespace Qev
