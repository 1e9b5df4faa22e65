#pragma once
// Pin signatures and their collections. Each signature holds its run-time pin
// (counted; a parameter's is made when first asked for); the pin points back
// without a reference. Ids, names and descriptions are shared texts: every
// block of a class holds one copy of each.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <type_traits>

#include "common/text/shared_text.h"
#include "kernel/objects/class_reference_impl.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/made_on_first_use.h"
#include "kernel/objects/object_impl.h"
#include "kernel/objects/small_object_pool.h"
#include "kernel/patch/block_pins.h"
#include "kernel/patch/counted.h"
#include "qev/IBlockOperations.h"
#include "qev/IParameterBounds.h"
#include "qev/IPinSignatures.h"

namespace Qev {

template <class S, class P>
class CPinSignatureImpl : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<S>>> {
public:
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
    CPinSignatureImpl(IObjectClass* datatypeClass, P* pin, IKernelServices* services, const char* id,
                      const char* name, const char* description)
        : m_datatypeClass(datatypeClass), m_id(id), m_name(name), m_description(description)
    {
        if (!services)
            throw CLogicExceptionImpl("Null pointer to kernel services.\n");
        // A parameter may be given no pin: it makes its own when first asked.
        if (!pin && !std::is_same_v<P, CBlockParameterPinImpl>)
            throw CLogicExceptionImpl("Null pointer to kernel pin.\n");
        m_services = services;
        if (pin)
            m_pin.get([pin] { return pin; });
    }
    CPinSignatureImpl(const CPinSignatureImpl&) = delete;
    CPinSignatureImpl& operator=(const CPinSignatureImpl&) = delete;

    IObjectClass* GetDatatypeClass() override { return m_datatypeClass; }
    const char* GetID() const override { return m_id.c_str(); }
    const char* GetName() const override { return m_name.c_str(); }
    const char* GetDescription() const override { return m_description.c_str(); }
    IBlockPin* GetPin() override { return GetRuntimePin(); }
    const IBlockPin* GetPin() const override { return GetRuntimePin(); }

    // The pin, made by NewPin when the signature was given none.
    P* GetRuntimePin() const
    {
        return m_pin.get([this] { return CheckedNewPin(); });
    }
    // Null while the pin is not made (it has no links then).
    P* MadePin() const { return m_pin.made(); }
    IKernelServices* GetServices() const { return m_services; }
    void SetDatatypeClass(IObjectClass* datatypeClass) { m_datatypeClass = datatypeClass; }
    void SetName(const char* name) { m_name = tqc::shared_text(name); }
    void SetDescription(const char* description) { m_description = tqc::shared_text(description); }

protected:
    // The group index of a block's pin (see CBlockPinSignatureImpl): kept
    // here, where it fills the room that the reference count leaves before
    // the pointers.
    std::int32_t m_groupIndex = 0;

    // A new pin (no reference taken) for a signature made without one; the
    // signatures that are always given theirs make none.
    virtual P* NewPin() const { return nullptr; }

private:
    P* CheckedNewPin() const
    {
        P* pin = NewPin();
        if (!pin)
            throw CLogicExceptionImpl("Null pointer to kernel pin.\n");
        return pin;
    }

    IKernelServices* m_services = nullptr;
    IObjectClass* m_datatypeClass;
    tqc::shared_text m_id;
    tqc::shared_text m_name;
    tqc::shared_text m_description;
    detail::made_on_first_use<P> m_pin;
};

// The datatype class that the patch resolved for an input or output (see
// CPatchImpl::ResolvePinDatatype), remembered for one resolution epoch of the
// patch; epoch 0 remembers nothing.
struct ResolvedDatatype {
    IObjectClass* datatypeClass = nullptr;
    std::uint64_t epoch = 0;
};

// Which of the block class's pin text tables a signature reads. A byte: the
// members of the derived signatures begin right after it.
enum class PinTextTable : std::uint8_t { None, Input, Output, Parameter };

template <class S, class P>
class CBlockPinSignatureImpl : public CPinSignatureImpl<S, P> {
public:
    using Base = CPinSignatureImpl<S, P>;

    CBlockPinSignatureImpl(IObjectClass* datatypeClass, P* pin, IKernelServices* services, IBlock* block,
                           const char* id, const char* name, const char* description, PinTextTable table)
        : Base(datatypeClass, pin, services, id, name, description), m_table(table)
    {
        if (!block)
            throw CLogicExceptionImpl("Null pointer to block.\n");
        m_block = block;
    }
    // A pin that links keep alive no longer points to its signature.
    ~CBlockPinSignatureImpl() override
    {
        if (P* pin = this->MadePin())
            pin->SetPinSignature(nullptr);
    }

    const char* GetName() const override { return ClassText(true, Base::GetName()); }
    const char* GetDescription() const override { return ClassText(false, Base::GetDescription()); }

    IDatatype* GetDatatype() override { return m_datatype.get(); }
    const IDatatype* GetDatatype() const override { return m_datatype.get(); }
    std::int32_t GetGroupIndex() const override { return this->m_groupIndex; }
    void SetGroupIndex(std::int32_t index) override { this->m_groupIndex = index; }
    void SetDatatype(IDatatype* datatype) override { m_datatype.reset(datatype); }

    IBlock* GetOwnerBlock() const { return m_block; }

protected:
    // The block's own signature (null while the block is being built).
    IBlockSignatureOperations* BlockSignature() const;

private:
    const char* ClassText(bool name, const char* stored) const;

    IBlock* m_block = nullptr;
    counted<IDatatype> m_datatype;
    PinTextTable m_table;
};

// The block class's text for a pin when the block's signature keeps its texts
// there; null otherwise.
const char* BlockClassPinText(IBlock* block, PinTextTable table, bool name, const char* pinID);

template <class S, class P>
IBlockSignatureOperations* CBlockPinSignatureImpl<S, P>::BlockSignature() const
{
    auto* block = dynamic_cast<IBlockOperations*>(m_block);
    return block ? dynamic_cast<IBlockSignatureOperations*>(block->GetSignature()) : nullptr;
}

template <class S, class P>
const char* CBlockPinSignatureImpl<S, P>::ClassText(bool name, const char* stored) const
{
    if (m_table == PinTextTable::None)
        return stored;
    const char* text = BlockClassPinText(m_block, m_table, name, this->GetID());
    return text ? text : stored;
}

// Grows whenever a value listener of an input or an output signature comes or
// goes, after the change: the engine keeps which pins of a run have listeners
// and asks the signatures again only when it has grown.
const std::atomic<std::uint64_t>& ValueListenerGeneration() noexcept;

class CInputPinSignatureImpl : public CBlockPinSignatureImpl<IInputPinSignature, CBlockInputPinImpl> {
public:
    CInputPinSignatureImpl(IObjectClass* datatypeClass, CBlockInputPinImpl* pin, IKernelServices* services,
                           IBlock* block, const char* id, bool requiredForInitialization, bool requiredForExecution,
                           bool readWrite);

    bool IsRequiredForInitialization() const override { return m_requiredForInitialization; }
    bool IsRequiredForExecution() const override { return m_requiredForExecution; }
    bool IsRequired() const override { return m_requiredForInitialization && m_requiredForExecution; }
    void SetReadWrite(bool readWrite) override { m_readWrite = readWrite; }
    bool IsReadWrite() const override { return m_readWrite; }
    IObjectClassReferenceCollection* GetRequiredInterfaces() override { return &m_requiredInterfaces; }
    const IObjectClassReferenceCollection* GetRequiredInterfaces() const override { return &m_requiredInterfaces; }
    std::int32_t GetInputTag() const override { return m_inputTag; }
    void SetInputTag(std::int32_t tag) override { m_inputTag = tag; }
    // The callback is the value listener.
    void SetCallback(ICallback* callback) override;

    // The private copy of the linked datatype that the engine keeps (may be null).
    IDatatype* GetInputCopy() const { return m_inputCopy.get(); }
    bool IsCopyNeeded() const { return m_copyNeeded; }
    // Decides whether the engine keeps a private copy and prepares it.
    void UpdateCopyPolicy();
    // With a private copy: value and times from the datatype into the copy, or back.
    void SnapshotInput();
    void RestoreInput();

    // Receives this signature and every new value that a link delivers to the
    // input (after the link's conversion), on the thread of the pass. An empty
    // function removes the listener.
    using ValueListener = std::function<void(IInputPinSignature* input, IDatatype* value)>;
    void SetValueListener(ValueListener listener);
    bool HasValueListener() const { return m_hasListener.load(std::memory_order_acquire); }
    // What HasValueListener reads, into the cache.
    void PrefetchValueListener() const noexcept { __builtin_prefetch(&m_hasListener); }
    void NotifyValueListener(IDatatype* value);

    ResolvedDatatype& Resolved() { return m_resolved; }

private:
    // In an order that leaves the least room between them.
    bool m_requiredForInitialization;
    bool m_requiredForExecution;
    bool m_readWrite;
    std::int32_t m_inputTag = 0;
    CObjectClassReferenceCollectionImpl m_requiredInterfaces;
    counted<IDatatype> m_inputCopy;
    // Made with the first listener: most inputs never have one.
    struct Listener {
        std::mutex lock;
        ValueListener function;
    };
    detail::owned_on_first_use<Listener> m_listener;
    bool m_copyNeeded = false;
    std::atomic<bool> m_hasListener{false};  // read without the lock on every delivery
    ResolvedDatatype m_resolved;
};

class COutputPinSignatureImpl : public CBlockPinSignatureImpl<IOutputPinSignature, CBlockOutputPinImpl> {
public:
    // Receives the output's values with their time.
    using ValueListener = std::function<void(IDatatype* value, TIME time)>;
    using ListenerHandle = std::shared_ptr<ValueListener>;

    COutputPinSignatureImpl(IObjectClass* datatypeClass, CBlockOutputPinImpl* pin, IKernelServices* services,
                            IBlock* block, const char* id, const char* inPlaceID, const char* inheritedID);

    bool HasInPlaceId() const override { return !m_inPlaceID.empty(); }
    const char* GetInPlaceId() const override { return m_inPlaceID.c_str(); }
    bool HasInheritedId() const override { return !m_inheritedID.empty(); }
    const char* GetInheritedId() const override { return m_inheritedID.c_str(); }
    IInputPinSignature* GetInPlaceInput() override { return InputNamed(m_inPlaceID); }
    const IInputPinSignature* GetInPlaceInput() const override { return InputNamed(m_inPlaceID); }
    IInputPinSignature* GetInheritedInput() override { return InputNamed(m_inheritedID); }
    const IInputPinSignature* GetInheritedInput() const override { return InputNamed(m_inheritedID); }

    // Creates the output's datatype through the kernel services (once).
    void CreateDatatype(const char* catalogID, const char* classID);

    ListenerHandle AddValueListener(ValueListener listener);
    void RemoveValueListener(const ListenerHandle& handle);
    void NotifyValueListeners(TIME time);
    bool HasValueListeners() const { return m_listenerCount.load(std::memory_order_acquire) != 0; }
    // What NotifyValueListeners reads first, into the cache.
    void PrefetchListeners() const noexcept { __builtin_prefetch(&m_listenerCount); }

    ResolvedDatatype& Resolved() { return m_resolved; }

    // The creation time of the value the engine last handed over since the
    // engine that runs its patch made its links (TIME_UNKNOWN: none was):
    // set by the engine's hand-over, read from any thread. A datatype that
    // still has that creation time holds what its block produced, unless a
    // block it feeds works on it in place (the engine's own test of a change).
    void MarkProduced(TIME creation) noexcept
    {
        if (m_producedAt.load(std::memory_order_relaxed) != creation)
            m_producedAt.store(creation, std::memory_order_release);
    }
    void ForgetProduced() noexcept { m_producedAt.store(TIME_UNKNOWN, std::memory_order_release); }
    TIME ProducedAt() const noexcept { return m_producedAt.load(std::memory_order_acquire); }

private:
    IInputPinSignature* InputNamed(const tqc::shared_text& id) const;

    // The size of the list, read without the lock: most outputs have no
    // listener, and every execution of their block notifies them. First: it
    // fills the room after the text table's byte.
    std::atomic<std::uint32_t> m_listenerCount{0};
    tqc::shared_text m_inPlaceID;
    tqc::shared_text m_inheritedID;
    // Made with the first listener: most outputs never have one.
    struct Listeners {
        std::recursive_mutex lock;
        std::list<ListenerHandle> list;
    };
    detail::owned_on_first_use<Listeners> m_listeners;
    ResolvedDatatype m_resolved;
    std::atomic<TIME> m_producedAt{TIME_UNKNOWN};
};

class CParameterPinSignatureImpl : public CBlockPinSignatureImpl<IParameterPinSignature, CBlockParameterPinImpl> {
public:
    // A parameter's pin is made when first asked for (GetPin), joined to the
    // patch of the block's signature then: most parameters are never linked,
    // and nobody asks for their pins.
    // A user parameter.
    CParameterPinSignatureImpl(IObjectClass* datatypeClass, IKernelServices* services, IBlock* block, const char* id,
                               const char* domainCatalogID, const char* domainClassID, IDatatypeInitInfo* initInfo,
                               std::int32_t groupIndex);
    // A standard kernel parameter: texts, no domain, no init info.
    CParameterPinSignatureImpl(IObjectClass* datatypeClass, IKernelServices* services, IBlock* block, const char* id,
                               const char* name, const char* description);

    IDatatypeDomain* GetDomain() override { return m_domain.get(); }
    const IDatatypeDomain* GetDomain() const override { return m_domain.get(); }
    void SetEnabled(bool enabled) override { SetFlag(kEnabled, enabled); }
    bool IsEnabled() const override { return HasFlag(kEnabled); }
    void SetDesignTime(bool designTime) override { SetFlag(kDesignTime, designTime); }
    bool IsDesignTime() const override { return HasFlag(kDesignTime); }
    void SetRunTime(bool runTime) override { SetFlag(kRunTime, runTime); }
    bool IsRunTime() const override { return HasFlag(kRunTime); }
    void SetDesignTimeInitInfo(bool designTime) override { SetFlag(kDesignTimeInitInfo, designTime); }
    bool IsDesignTimeInitInfo() const override { return HasFlag(kDesignTimeInitInfo); }
    void SetRunTimeInitInfo(bool runTime) override { SetFlag(kRunTimeInitInfo, runTime); }
    bool IsRunTimeInitInfo() const override { return HasFlag(kRunTimeInitInfo); }
    void SetRemoveDuplicatesMode(std::int32_t mode) override { m_removeDuplicatesMode = mode; }
    std::int32_t GetRemoveDuplicatesMode() const override { return m_removeDuplicatesMode; }
    bool GetRemoveDuplicates() const override;

    // What the parameter's text names that its block opens, as the mask of
    // qev/IOpenedNames.h.
    void SetOpenedNames(std::uint32_t mask)
    {
        m_openedNames.store(static_cast<std::uint8_t>(mask), std::memory_order_relaxed);
    }
    std::uint32_t GetOpenedNames() const { return m_openedNames.load(std::memory_order_relaxed); }
    // What the parameter's number sizes (qev/IParameterBounds.h): set where
    // the block declares the parameter, before any other thread sees it.
    void SetBound(const ParameterBound& bound)
    {
        if (bound.quantity == BOUNDED_NOTHING)
            m_bound.reset();
        else
            m_bound = std::make_unique<ParameterBound>(bound);
    }
    // Null when none is declared.
    const ParameterBound* GetBound() const { return m_bound.get(); }

    // Replaces the datatype by a new one of the signature's class, initialised
    // with the init info.
    void CreateParameterDatatype(IDatatypeInitInfo* initInfo);
    // A new run-time parameter pin for the same services and block.
    CBlockParameterPinImpl* CreatePin() const;
    void DestroyPin(CBlockParameterPinImpl* pin) const;

protected:
    CBlockParameterPinImpl* NewPin() const override;

private:
    void CreateDomain(const char* catalogID, const char* classID);

    // The five settings in one byte, so that the mode and the domain follow
    // without room between them; each is set alone, from any thread.
    static constexpr std::uint8_t kEnabled = 1;
    static constexpr std::uint8_t kDesignTime = 2;
    static constexpr std::uint8_t kRunTime = 4;
    static constexpr std::uint8_t kDesignTimeInitInfo = 8;
    static constexpr std::uint8_t kRunTimeInitInfo = 16;
    bool HasFlag(std::uint8_t flag) const { return (m_flags.load(std::memory_order_relaxed) & flag) != 0; }
    void SetFlag(std::uint8_t flag, bool on)
    {
        if (on)
            m_flags.fetch_or(flag, std::memory_order_relaxed);
        else
            m_flags.fetch_and(static_cast<std::uint8_t>(~flag), std::memory_order_relaxed);
    }

    // The kernel-wide default of remove duplicates, read from the kernel's
    // property when first needed (-1 until then): most parameters never ask.
    mutable std::atomic<std::int8_t> m_kernelRemoveDuplicates{-1};
    std::atomic<std::uint8_t> m_flags{kEnabled | kDesignTime | kRunTime | kDesignTimeInitInfo};
    std::atomic<std::uint8_t> m_openedNames{0};
    std::int32_t m_removeDuplicatesMode = 0;
    std::unique_ptr<const ParameterBound> m_bound;
    counted<IDatatypeDomain> m_domain;
};

class CBlockSyncInPinSignatureImpl : public CBlockPinSignatureImpl<ISyncInPinSignature, CBlockSyncInPinImpl> {
public:
    CBlockSyncInPinSignatureImpl(CBlockSyncInPinImpl* pin, IKernelServices* services, IBlock* block)
        : CBlockPinSignatureImpl(nullptr, pin, services, block, "kernel::sync_in", "", "", PinTextTable::None)
    {
    }
};

class CBlockSyncOutPinSignatureImpl : public CBlockPinSignatureImpl<ISyncOutPinSignature, CBlockSyncOutPinImpl> {
public:
    CBlockSyncOutPinSignatureImpl(CBlockSyncOutPinImpl* pin, IKernelServices* services, IBlock* block)
        : CBlockPinSignatureImpl(nullptr, pin, services, block, "kernel::sync_out", "", "", PinTextTable::None)
    {
    }
};

// The parameter's pin when it is made (null otherwise: it has no links then);
// a parameter of another implementation is asked for its pin.
IBlockPin* MadeParameterPin(IParameterPinSignature* parameter);

// A collection of pin signatures, also searched by pin id. A collection of
// more than kIndexedPins pins keeps an index of their ids, so that a block
// that declares many pins (one per channel or parameter of a plug-in)
// declares them in time linear in their number: each declaration looks the
// id up first. The index follows pins added at the end and the last one
// removed, and is built again after any other change, when next asked.
template <class T>
class CPinSignatureCollectionImpl : public CCollectionImpl<IPinSignatureCollection<T>> {
public:
    using Base = CCollectionImpl<IPinSignatureCollection<T>>;
    using Base::Contains;
    static constexpr std::int32_t kIndexedPins = 16;

    bool Contains(const char* id) override { return Find(id) >= 0; }
    T* GetItem(const char* id) override { return this->GetAt(IndexOf(id)); }
    const T* GetItem(const char* id) const override
    {
        return const_cast<CPinSignatureCollectionImpl*>(this)->GetItem(id);
    }
    std::int32_t IndexOf(const char* id) override
    {
        const std::int32_t index = Find(id);
        if (index < 0)
            throw CCollectionExceptionImpl(id ? id : "");
        return index;
    }
    // -1 when no element has the id (the first, when several have it).
    std::int32_t Find(const char* id) const
    {
        return this->Locked([&] {
            if (this->Count() > kIndexedPins) {
                const Index& index = MadeIndex();
                const auto found = index.find(std::string_view(id ? id : ""));
                return found == index.end() ? std::int32_t{-1} : found->second;
            }
            for (std::int32_t i = 0; i < this->Count(); ++i) {
                const T* item = this->ItemAt(i);
                if (item && detail::SameID(item->GetID(), id))
                    return i;
            }
            return std::int32_t{-1};
        });
    }

    std::int32_t Add(T* item) override
    {
        return this->Locked([&] {
            const std::int32_t index = Base::Add(item);
            if (m_index && item)
                m_index->emplace(IdOf(item), index);
            return index;
        });
    }
    void RemoveAt(std::int32_t index) override
    {
        this->Locked([&] {
            const bool last = index == this->Count() - 1;
            if (m_index && last && index >= 0) {
                const T* item = this->ItemAt(index);
                const auto found = item ? m_index->find(IdOf(item)) : m_index->end();
                if (found != m_index->end() && found->second == index)
                    m_index->erase(found);
            } else {
                m_index.reset();
            }
            Base::RemoveAt(index);
        });
    }
    void SetAt(std::int32_t index, T* item) override
    {
        this->Locked([&] {
            m_index.reset();
            Base::SetAt(index, item);
        });
    }
    void Clear() override
    {
        this->Locked([&] {
            m_index.reset();
            Base::Clear();
        });
    }

private:
    // Ids point into the pins, which the collection holds.
    using Index = std::unordered_map<std::string_view, std::int32_t>;

    static std::string_view IdOf(const T* item)
    {
        const char* id = item->GetID();
        return id ? std::string_view(id) : std::string_view();
    }
    // Under the lock.
    const Index& MadeIndex() const
    {
        if (!m_index) {
            auto made = std::make_unique<Index>();
            made->reserve(static_cast<std::size_t>(this->Count()));
            for (std::int32_t i = 0; i < this->Count(); ++i)
                if (const T* item = this->ItemAt(i))
                    made->emplace(IdOf(item), i);
            m_index = std::move(made);
        }
        return *m_index;
    }

    mutable std::unique_ptr<Index> m_index;
};

}  // namespace Qev
