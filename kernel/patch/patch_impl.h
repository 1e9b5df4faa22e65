#pragma once
// The patch object: the blocks of one patch level with unique labels, the links
// between their pins, patch pins and custom objects; bracketed edits that send
// one topology notification; parameter changes; loading and saving through
// patch storages.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/objects/object_impl.h"
#include "kernel/objects/pool_allocator.h"
#include "kernel/objects/property_container_impl.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/patch_linkage.h"
#include "kernel/patch/patch_objects.h"
#include "qev/IPatch.h"
#include "qev/ISubpatchPinBlocks.h"

namespace Qev {

class CBlockSignatureImpl;
struct ResolvedDatatype;

class CPatchInterfaces : public IPatch, public IPatchLinkage {
protected:
    ~CPatchInterfaces() = default;
};

class CPatchImpl : public CObjectImpl<CPropertyContainerImpl<CPatchInterfaces>, IObjectClass> {
public:
    using ParameterChangedCallback = IPatchModelEvents::IParameterValueChangedCallback;
    using PinSet = std::set<IPin*>;

    CPatchImpl(IKernelServices* services, IKernel* kernel);
    ~CPatchImpl() override;

    // The open-patch registry lists a patch while somebody holds it.
    std::int32_t AddRef() override;
    std::int32_t Release() override;

    // ---- IPatch ---------------------------------------------------------------
    void Clear() override;
    IKernel* GetKernel() override { return m_kernel; }
    const IKernel* GetKernel() const override { return m_kernel; }
    bool CanLink(IPin* source, IPin* target) override;
    ILink* Link(IPin* source, IPin* target) override;
    ILinkCollection* GetLinks() override { return m_links.get(); }
    const ILinkCollection* GetLinks() const override { return m_links.get(); }
    void Unlink(IPin* source, IPin* target) override;
    IPatchPin* AddPatchPin() override;
    void RemovePatchPin(IPatchPin* pin) override;
    IObjectCollection<IPatchPin>* GetPatchPins() override { return m_patchPins.get(); }
    IPatch* BeginUpdate() override;
    void EndUpdate() override;
    ICustomObject* AddCustomObject() override;
    void RemoveCustomObject(ICustomObject* object) override;
    ICollection<ICustomObject>* GetCustomObjects() override { return m_customObjects.get(); }
    void LoadPatch(const char* pathname, const char* storageCatalogID, const char* storageClassID) override;
    void CancelLoad() override { m_loadCancelled.store(true, std::memory_order_release); }
    bool IsLoadCancelled() const override { return m_loadCancelled.load(std::memory_order_acquire); }
    void SavePatch(const char* pathname, const char* storageCatalogID, const char* storageClassID) override;
    char* SavePatchToText(IPatchObjectCollection* selection, const char* storageCatalogID,
                          const char* storageClassID) override;
    void LoadPatchFromText(const char* text, IPatchObjectCollection* created, const char* storageCatalogID,
                           const char* storageClassID) override;
    void FreeTextBuffer(char* text, const char* storageCatalogID, const char* storageClassID) override;
    PATCH_BINARY_BUFFER SavePatchToBinary(IPatchObjectCollection* selection, const char* storageCatalogID,
                                          const char* storageClassID) override;
    void LoadPatchFromBinary(const void* buffer, std::int32_t size, IPatchObjectCollection* created,
                             const char* storageCatalogID, const char* storageClassID) override;
    void FreeBinaryBuffer(void* buffer, std::int32_t size, const char* storageCatalogID,
                          const char* storageClassID) override;
    void AddBlock(IBlock* block, const char* label) override;
    void RemoveBlock(IBlock* block) override;
    IObjectCollection<IBlock>* GetBlocks() override { return m_blocks.get(); }
    const char* GetBlockLabel(IBlock* block) override;
    void SetBlockLabel(IBlock* block, const char* label) override;
    IBlock* GetBlock(const char* label) override;
    const IBlock* GetBlock(const char* label) const override;
    bool HasBlock(const char* label) const override;
    bool SetBlockParameterValue(IBlock* block, const char* parameterID, IDatatype* value) override;
    bool SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value) override;
    bool SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                ParameterChangedCallback* originator) override;

    // ---- IEventSource -----------------------------------------------------------
    void SetEventSourceParent(IEventSource* parent) override { m_eventSourceParent = parent; }
    IEventSource* GetEventSourceParent() override { return m_eventSourceParent; }
    const IEventSource* GetEventSourceParent() const override { return m_eventSourceParent; }

    // ---- Pin graph --------------------------------------------------------------
    // Resolved classes are remembered in the pin signatures for the patch's
    // current resolution epoch: a new link or unlink forgets those that
    // followed its target, any other change of the pin graph starts a new epoch.
    IObjectClass* ResolvePinDatatype(IBlockPinSignature* signature) override;
    void ForgetResolvedDatatypes() override;
    // The real pins that feed the pin (the pin itself unless it is a patch pin or
    // it is left out), across patch pins and same-named patch pins.
    PinSet GetConnectedPins(IPin* pin, bool leaveOutStart);
    // The real pins that the pin feeds, without the pin itself.
    PinSet GetLinkedPins(IPin* pin, bool leaveOutSyncIn);
    // The one block pin that feeds the pin, or null; several throw.
    IPin* GetFeedingPin(IPin* pin);
    // Throws 411 when joining the patch pin with its same-named pins joins pins
    // that cannot be linked.
    void ValidatePinConnections(CPatchPinImpl* pin);

    // ---- Kernel side ------------------------------------------------------------
    static IPatch* get_open_patch(INST_ID instanceID);
    // With `outermostOnly`, the inner patches of subpatch blocks are left out:
    // they run, start and stop with the patch that holds them.
    static std::set<INST_ID> GetOpenPatchIds(bool outermostOnly = false);
    // Under the patch's lock: a server's thread asks while the host loads.
    std::string GetPathnameString() const
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        return m_pathname;
    }
    void SetEngine(IPatchEngine* engine);
    IPatchEngine* GetEngine() const;
    // Calls `use` with the engine the patch runs under (null: none) under the
    // patch's lock, which the engine takes to let the patch go at its
    // de-initialisation: an engine that another thread is ending is either
    // still held by that thread or already gone from the patch, so that `use`
    // may take a reference to it. `use` must not wait for the engine.
    template <class F>
    auto WithEngine(F&& use) const
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        return use(m_engine);
    }
    ISubpatchBlockOperations* GetSubpatchBlock() const;
    void SetSubpatchBlock(ISubpatchBlockOperations* block) { m_subpatchBlock.store(block, std::memory_order_release); }
    // Whether a subpatch block holds it as its inner patch: it runs, and is
    // started and stopped, with the patch of that block.
    bool IsInnerPatch() const { return m_subpatchBlock.load(std::memory_order_acquire) != nullptr; }
    // The patch that runs this one: the outermost, through the subpatch
    // blocks that hold it (itself when none does).
    const CPatchImpl& OutermostPatch() const;
    // The patch that a block (or a patch) lies in, outermost; null for an
    // object that lies in none.
    static const CPatchImpl* OutermostPatchOf(const IObject* object);
    // ---- IPatchLinkage: the names its blocks open while it is served.
    std::string OpenedNameRefusal(IBlock* block, const char* pinID, std::uint32_t kinds,
                                  const std::string& name) const override;
    // The rule that holds for the names its blocks (and those of its inner
    // patches) open from now on; the first one set stays while the patch
    // lives, since the values that clients set stay in it too.
    void HoldNamesTo(std::shared_ptr<const IOpenedNameRule> rule);
    bool NamesHeld() const;
    void ApplyParameterChanges(const std::vector<IPatchEngine::ParameterChange>& changes);
    // Runs `call` once the parameter changes set on the block so far have
    // been applied: on the engine's worker thread while the block runs (its
    // changes are queued there), at once otherwise (they were applied when
    // set).
    void AfterParameterChanges(IBlock* block, std::function<void()> call);
    // A change as SetBlockParameterValue makes it, in the patch's order: while
    // another thread is inside a parameter change of the patch, it waits for
    // it (up to `wait`) instead of being refused at once. kBusy: the other
    // change had not ended by then, and nothing was changed. kQueued: the
    // block runs, and the engine makes the change at its next pass, inside
    // the frame when one is given (which also frames a change made now).
    enum class OrderedChange { kApplied, kRefused, kBusy, kQueued };
    OrderedChange SetBlockParameterValueInOrder(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                                std::chrono::steady_clock::duration wait,
                                                const ChangeFrame& frame = {});
    const std::string& GetStorageCatalogID() const { return m_storageCatalogID; }
    const std::string& GetStorageClassID() const { return m_storageClassID; }
    // The label a block would get for the request.
    std::string MakeUniqueLabel(IBlock* block, const char* requested) const;

private:
    // Closes the patch's own update bracket; a failing notification is swallowed.
    class Bracket;

    std::atomic<bool> m_loadCancelled{false};

    void EndUpdateNotification();
    void Upstream(IPin* pin, PinSet& visited, PinSet& result);
    void Downstream(IPin* pin, bool leaveOutSyncIn, PinSet& visited, PinSet& result);
    PinSet UpstreamOf(IPin* pin);
    // The one pin that feeds a pin directly (the first of several), or null.
    IPin* FirstFeedingPin(IPin* pin);
    // Forgets the resolved classes that follow what feeds the pin: its own, and
    // on through the outputs that follow an input and the pins they feed, up
    // to pins that remember nothing.
    void ForgetResolvedFrom(IPin* pin);
    bool Forget(ResolvedDatatype& resolved) const;
    PinSet DownstreamOf(IPin* pin, bool leaveOutSyncIn);
    static bool PairsLinkable(const PinSet& sources, const PinSet& targets);
    void ValidatePin(IPin* pin) const;
    // Gives subpatch pin blocks at either end of a new link the empty texts and
    // settings they inherit from the pin at the other end.
    void ApplySubpatchPinNames(IPin* source, IPin* target);
    void InheritTexts(ISubpatchPinBlock& pinBlock, IBlockPin& other, const char* kind);
    void UnlinkPinsOf(IBlock* block);
    bool SetParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                           ParameterChangedCallback* originator);
    // The change itself, the calling thread inside the patch's parameter
    // changes at `depth`.
    bool ChangeParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                              ParameterChangedCallback* originator, std::int32_t depth,
                              const ChangeFrame& frame = {}, bool* queued = nullptr);
    void LeaveParameterChange();
    bool ApplyStandardParameter(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                ParameterChangedCallback* originator, bool& handled);
    // The profiling infos of a block added, and those of blocks that leave.
    void DeclareProfilingInfos(IBlock* block);
    void ReleaseProfilingInfos(std::span<IObject* const> blocks);
    void LetTheProfilerGo();
    bool IsLabelTaken(const std::string& label) const;

    // Storages.
    void ResolveStorageIDs(const char*& catalogID, const char*& classID) const;
    counted<IPatchStorage> StorageForLoading(const char* catalogID, const char* classID,
                                             IPatchStorage* (IPatchModelServices::*search)(const char*),
                                             const char* input);
    counted<IPatchStorage> StorageForSaving(const char*& catalogID, const char*& classID);
    void RememberPatchStorage(IPatchStorage* storage);
    void ApplyStandardParameters(IPatchObjectCollection* filter);
    void Log(std::int32_t level, const std::string& text);
    IPatchModelEvents* Events() const;

    IEventDispatcher* m_dispatcher = nullptr;
    IEventSource* m_eventSourceParent = nullptr;
    counted<CObjectCollectionImpl<IBlock>> m_blocks;
    counted<CLinkCollectionImpl> m_links;
    counted<CObjectCollectionImpl<IPatchPin>> m_patchPins;
    counted<CCollectionImpl<ICollection<ICustomObject>>> m_customObjects;
    std::int32_t m_notificationLevel = 1;
    std::string m_storageCatalogID;
    std::string m_storageClassID;
    // A node of each of these for every block, from the pools of small objects.
    template <class T>
    using PerBlock = detail::pool_allocator<T>;
    std::unordered_map<std::string, IBlock*, std::hash<std::string>, std::equal_to<>,
                       PerBlock<std::pair<const std::string, IBlock*>>>
        m_labelToBlock;
    // Each block's label: the key of its entry in m_labelToBlock.
    std::unordered_map<const IBlock*, const std::string*, std::hash<const IBlock*>, std::equal_to<>,
                       PerBlock<std::pair<const IBlock* const, const std::string*>>>
        m_blockToLabel;
    // The blocks of the collection, for lookups.
    std::unordered_set<const IBlock*, std::hash<const IBlock*>, std::equal_to<>, PerBlock<const IBlock*>> m_members;
    std::uint64_t m_resolutionEpoch;
    std::set<IBlock*> m_subpatchInputPinBlocks;
    std::set<IBlock*> m_subpatchOutputPinBlocks;
    std::set<IBlock*> m_subpatchParameterPinBlocks;
    IKernel* m_kernel = nullptr;
    IPatchEngine* m_engine = nullptr;
    // Read by other threads (which patches are instances) while its subpatch
    // block lets it go.
    std::atomic<ISubpatchBlockOperations*> m_subpatchBlock{nullptr};
    std::int32_t m_parameterNesting = 0;
    std::thread::id m_parameterOwner;
    // Told whenever the outermost parameter change ends (under m_lock).
    std::condition_variable_any m_parameterChangeEnded;
    std::string m_pathname;
    std::int32_t m_updateCount = 0;
    bool m_pinBlocksChanged = false;
    mutable std::recursive_mutex m_lock;
    std::int32_t m_references = 0;
    // The engine's threads read it while a server's thread sets it.
    mutable std::mutex m_nameRuleLock;
    std::shared_ptr<const IOpenedNameRule> m_nameRule;
};

// Closes the patch's own update bracket also when an exception leaves.
class CPatchImpl::Bracket {
public:
    explicit Bracket(CPatchImpl& patch) : m_patch(patch) { m_patch.BeginUpdate(); }
    Bracket(const Bracket&) = delete;
    Bracket& operator=(const Bracket&) = delete;
    ~Bracket()
    {
        try {
            m_patch.EndUpdate();
        } catch (const IException&) {
            // The notification of the patch's own edits never fails the edit.
        }
    }

private:
    CPatchImpl& m_patch;
};

}  // namespace Qev
