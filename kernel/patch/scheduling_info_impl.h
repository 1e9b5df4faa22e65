#pragma once
// A block's scheduling info: which activation kinds are on, the block's active
// flag, run level and sync-in mode, and the activation test of a pass.
#include <atomic>
#include <cstdint>

#include "kernel/patch/activation_infos.h"
#include "kernel/patch/block_pins.h"
#include "kernel/objects/small_object_pool.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/scheduling_engine.h"
#include "qev/IBlockOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IKernelServices.h"

namespace Qev {

class CBlockSyncInPinImpl;

class CBlockSchedulingInfoImpl : public CountedImpl<IBlockSchedulingInfo> {
public:
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
    // Reads the block signature's standard parameters when the block has one.
    CBlockSchedulingInfoImpl(IKernelServices* services, IBlock* block);
    ~CBlockSchedulingInfoImpl() override;

    IBlock* GetBlock() override { return m_block; }
    const IBlock* GetBlock() const override { return m_block; }
    void* ReservedQuery1() override { return nullptr; }
    void* ReservedQuery2() override { return nullptr; }
    void* ReservedQuery3() override { return nullptr; }
    void* ReservedQuery4() override { return nullptr; }
    bool IsReservedFlag1() const override { return false; }
    void SetReservedFlag1(bool) override {}
    bool IsReservedFlag2() const override { return false; }
    void SetReservedFlag2(bool) override {}
    std::int32_t GetRunState() const override { return m_runState.load(std::memory_order_acquire); }
    TIME GetInputOutputDelay(const char*, const char*) const override { return 0; }
    void SetInputOutputDelay(const char*, const char*, TIME) override { MarkTimingDirty(); }
    TIME GetInputDelay(const char*) const override { return 0; }
    void SetInputDelay(const char*, TIME) override { MarkTimingDirty(); }
    bool IsTimeBasedActivation() const override { return m_timeBased; }
    void SetTimeBasedActivation(bool on) override;
    ITimeBasedActivationInfo* GetTimeBasedActivationInfo() override;
    const ITimeBasedActivationInfo* GetTimeBasedActivationInfo() const override;
    bool IsEventBasedActivation() const override { return m_eventBased; }
    void SetEventBasedActivation(bool on) override;
    IEventBasedActivationInfo* GetEventBasedActivationInfo() override;
    const IEventBasedActivationInfo* GetEventBasedActivationInfo() const override;
    bool IsOnRequestActivation() const override { return m_onRequest; }
    void SetOnRequestActivation(bool on) override;
    IOnRequestActivationInfo* GetOnRequestActivationInfo() override;
    const IOnRequestActivationInfo* GetOnRequestActivationInfo() const override;
    bool IsOnPredicateActivation() const override { return m_onPredicate; }
    void SetOnPredicateActivation(bool on) override;
    IOnPredicateActivationInfo* GetOnPredicateActivationInfo() override;
    const IOnPredicateActivationInfo* GetOnPredicateActivationInfo() const override;
    void SetRunLevel(std::int32_t level) override { m_runLevel = level; }
    std::int32_t GetRunLevel() const override { return m_runLevel; }
    void SetSyncInMode(std::int32_t mode) override;
    std::int32_t GetSyncInMode() const override { return m_syncInMode; }
    void DisableActivations() override;
    std::int32_t GetAsyncMode() const override { return m_asyncMode.load(std::memory_order_acquire); }
    bool IsStopRequested() const override
    {
        const ISchedulingEngine* engine = GetEngine();
        return engine && engine->IsStopRequested();
    }
    void RequestPatchEnd() override
    {
        if (ISchedulingEngine* engine = GetEngine())
            engine->RequestPatchEnd();
    }
    void SetAsyncMode(std::int32_t mode) { m_asyncMode.store(mode, std::memory_order_release); }

    // ---- Engine side --------------------------------------------------------
    // Attaches the engine (null detaches): resets the infos of the kinds that
    // are on, registers the request handle and computes the effective sync-in
    // mode.
    void AttachEngine(ISchedulingEngine* engine);
    ISchedulingEngine* GetEngine() const { return m_engine.load(std::memory_order_acquire); }
    bool IsAttached() const { return GetEngine() != nullptr; }
    // While the block is in the inner patch of a subpatch block, requests go to
    // that block.
    void SetSubpatchOwner(IBlockOperations* subpatchBlock) { m_subpatchOwner = subpatchBlock; }
    IBlockOperations* GetSubpatchOwner() const { return m_subpatchOwner; }

    bool IsActive() const { return m_active.load(std::memory_order_acquire); }
    void SetActive(bool active) { m_active.store(active, std::memory_order_release); }
    void SetRunState(std::int32_t state) { m_runState.store(state, std::memory_order_release); }
    TIME GetActivationTime() const { return m_activationTime.load(std::memory_order_acquire); }
    void SetActivationTime(TIME time) { m_activationTime.store(time, std::memory_order_release); }
    std::int32_t GetEffectiveSyncInMode() const { return m_effectiveSyncInMode; }
    bool IsSubpatch() const { return m_isSubpatch; }

    // The activation test of a pass of the given kind at the engine time now.
    // Free of allocation and locks.
    bool ShouldExecute(TIME now, std::int32_t kind) const;
    bool IsActivated(TIME now, std::int32_t kind) const;
    // Whether new data at its activating inputs is all that activates the
    // block: event based on input pins alone (no kernel event), with no
    // time, request or predicate activation and a sync-in mode that leaves
    // the activation to them. ShouldExecute is then ShouldExecuteOnInputs
    // over the event info's activating pins, which a caller may keep apart
    // for as long as the activation does not change.
    bool IsActivatedByInputsAlone() const;
    template <class Pins>
    bool ShouldExecuteOnInputs(std::int32_t kind, const Pins& pins) const
    {
        if (!IsActive() || !CEventBasedActivationInfoImpl::OffersInputData(kind))
            return false;
        for (const CBlockInputPinImpl* pin : pins)
            if (pin->IsChanged())
                return true;
        return false;
    }
    // What ShouldExecute reads beyond this object (the event info and its
    // pins, the sync-in pin), into the cache; this object must be there.
    void PrefetchActivation() const noexcept;
    // The event info itself (read by PrefetchActivation).
    const void* EventInfoAddress() const noexcept { return m_eventInfo.get(); }
    // Bookkeeping at the start of each activation.
    void OnActivated(TIME now);
    // A value that a link delivered into a parameter of the target block.
    void OnKernelParameterChanged(IBlock* targetBlock, CBlockSchedulingInfoImpl* targetInfo,
                                  IParameterPinSignature* parameter, IDatatype* value);

    // The infos, whatever the state of their kinds. The time, request and
    // predicate infos are made when first asked for: most blocks run on
    // events only.
    CTimeBasedActivationInfoImpl& TimeInfo() const
    {
        return *m_timeInfo.get([this] { return new CTimeBasedActivationInfoImpl(Self()); });
    }
    CEventBasedActivationInfoImpl& EventInfo() const { return *m_eventInfo; }
    COnRequestActivationInfoImpl& RequestInfo() const
    {
        return *m_requestInfo.get([this] { return new COnRequestActivationInfoImpl(Self()); });
    }
    COnPredicateActivationInfoImpl& PredicateInfo() const
    {
        return *m_predicateInfo.get([] { return new COnPredicateActivationInfoImpl; });
    }
    IKernelServices* GetServices() const { return m_services; }

private:
    CBlockSchedulingInfoImpl* Self() const { return const_cast<CBlockSchedulingInfoImpl*>(this); }
    void NoteActivationChange();
    void MarkTimingDirty();
    void UpdateEffectiveSyncInMode();

    IBlock* m_block;
    IKernelServices* m_services;
    std::atomic<ISchedulingEngine*> m_engine{nullptr};
    counted<ISchedulingEngine> m_engineReference;
    IBlockOperations* m_subpatchOwner = nullptr;
    detail::made_on_first_use<CTimeBasedActivationInfoImpl> m_timeInfo;
    counted<CEventBasedActivationInfoImpl> m_eventInfo;
    detail::made_on_first_use<COnRequestActivationInfoImpl> m_requestInfo;
    detail::made_on_first_use<COnPredicateActivationInfoImpl> m_predicateInfo;
    bool m_timeBased = false;
    bool m_eventBased = false;
    bool m_onRequest = false;
    bool m_onPredicate = false;
    std::atomic<std::int32_t> m_runState{0};
    std::atomic<TIME> m_activationTime{0};
    std::atomic<bool> m_active{true};
    bool m_isSubpatch;  // beside the flag: the next member is aligned to 4
    std::int32_t m_runLevel = 1;
    std::int32_t m_syncInMode = 1;
    std::int32_t m_effectiveSyncInMode = 1;
    std::atomic<std::int32_t> m_asyncMode{0};
    CBlockSyncInPinImpl* m_syncInPin = nullptr;
};

}  // namespace Qev
