#pragma once
// The four activation infos of a block's scheduling info, the activation request
// and the kernel event ids.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/objects/collection_impl.h"
#include "kernel/objects/made_on_first_use.h"
#include "kernel/objects/pool_allocator.h"
#include "kernel/objects/small_object_pool.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/pass_kinds.h"
#include "qev/IBlockSchedulingInfo.h"

namespace Qev {

class CBlockSchedulingInfoImpl;
class CBlockInputPinImpl;
class ISchedulingEngine;

// The kind of a kernel event ("kernel", "patch-start" | "patch-stop" |
// "clock-tick"); anything else throws the logic exception.
std::int32_t KernelEventKind(const char* catalogID, const char* eventID);

// The first grid point (multiples of the period plus the phase, from the start
// counted as 0 when negative) at least half a period after the start.
TIME NextPeriodicTime(TIME start, TIME period, TIME phase);

template <class I>
using CountedImpl = tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<I>>>;

class CTimeBasedActivationInfoImpl : public CountedImpl<ITimeBasedActivationInfo> {
public:
    explicit CTimeBasedActivationInfoImpl(CBlockSchedulingInfoImpl* owner) : m_owner(owner) {}

    bool IsPeriodic() const override { return m_periodic; }
    void SetPeriodic(bool on, TIME period, TIME phase) override;
    void SetPeriodic(bool on) override;
    bool IsStepped() const override { return m_stepped; }
    void SetStepped(bool on, TIME interval, TIME offset) override;
    void SetStepped(bool on) override;
    TIME GetPeriod() const override;
    void SetPeriod(TIME period) override;
    void SetPeriodFromNow(TIME period) override;
    TIME GetPhase() const override;
    void SetPhase(TIME phase) override;
    TIME GetStepInterval() const override { return m_stepInterval; }
    void SetStepInterval(TIME interval) override;
    TIME GetStepOffset() const override { return m_stepOffset; }
    void SetStepOffset(TIME offset) override;
    bool IsAbsoluteTimeActivation() const override { return m_absolute; }
    void SetAbsoluteTime(TIME time) override;
    void SetAbsoluteTimeActivation(bool on) override { m_absolute = on; }
    TIME GetAbsoluteTime() const override;

    // Due at the engine time now.
    bool IsDue(TIME now) const;
    // Moves the schedule on after an activation at now.
    void Advance(TIME now);
    void RestartSteps();
    // Forgets every derived time; alarms are added from now on exactly when
    // alarmsOn is set.
    void Reset(bool alarmsOn);

    TIME GetNextPeriodicTime() const { return m_nextPeriodic; }
    TIME GetNextSteppedTime() const { return m_nextStepped; }
    TIME GetAnchor() const { return m_anchor; }
    bool AreAlarmsOn() const { return m_alarmsOn; }

private:
    TIME ActivationTime() const;
    void UpdateNextPeriodic();
    void AddAlarm(TIME time);

    CBlockSchedulingInfoImpl* m_owner;
    bool m_periodic = false;
    TIME m_period = 0;
    TIME m_phase = 0;
    TIME m_nextPeriodic = 0;
    bool m_stepped = false;
    TIME m_stepInterval = 0;
    TIME m_stepOffset = 0;
    TIME m_nextStepped = 0;
    TIME m_anchor = 0;
    std::int64_t m_stepCount = 0;
    bool m_absolute = false;
    TIME m_absoluteTime = 0;
    bool m_alarmsOn = false;
};

class CEventIDImpl : public CountedImpl<IEventID> {
public:
    CEventIDImpl(const char* catalogID, const char* id) : m_catalogID(catalogID), m_id(id) {}
    const char* GetCatalogID() const override { return m_catalogID.c_str(); }
    const char* GetID() const override { return m_id.c_str(); }

private:
    std::string m_catalogID;
    std::string m_id;
};

class CEventIDCollectionImpl : public CCollectionImpl<IEventIDCollection> {
public:
    using CCollectionImpl<IEventIDCollection>::Contains;
    bool Contains(const char* catalogID, const char* id) override { return Find(catalogID, id) >= 0; }
    IEventID* GetItem(const char* catalogID, const char* id) override { return GetAt(IndexOf(catalogID, id)); }
    std::int32_t IndexOf(const char* catalogID, const char* id) override;

private:
    std::int32_t Find(const char* catalogID, const char* id) const;
};

class CEventBasedActivationInfoImpl : public CountedImpl<IEventBasedActivationInfo> {
public:
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
    explicit CEventBasedActivationInfoImpl(CBlockSchedulingInfoImpl* owner);

    void AddKernelEvent(const char* catalogID, const char* eventID) override;
    void RemoveKernelEvent(const char* catalogID, const char* eventID) override;
    IEventIDCollection* GetEventIDs() override { return &EventIDs(); }
    void SetInputActivation(const char* inputID, bool add) override;
    bool IsInputActivation(const char* inputID) const override;

    // Whether a pass of the kind triggers the block: new data on an activating
    // input (in the passes that offer it) or a listed kernel event.
    bool IsTriggered(std::int32_t kind) const;
    // The passes in which new data on an activating input triggers: request,
    // tick and alarm passes.
    static bool OffersInputData(std::int32_t kind) { return kind >= PASS_REQUEST && kind <= PASS_ALARM; }
    // Looks the listed ids up among the block's inputs (while attached).
    void ResolveInputs();
    void Reset() { ResolveInputs(); }
    std::size_t ActivatingPinCount() const { return m_pins.size(); }
    const CBlockInputPinImpl* ActivatingPin(std::size_t index) const { return m_pins[index]; }
    std::size_t KernelEventCount() const;
    // The activating input pins that IsTriggered reads, into the cache.
    void PrefetchPins() const noexcept;

private:
    CEventIDCollectionImpl& EventIDs() const
    {
        return *m_eventIDs.get([] { return new CEventIDCollectionImpl; });
    }

    CBlockSchedulingInfoImpl* m_owner;
    std::uint32_t m_kernelEvents = 0;  // one bit per kind
    // Both from the pools of small objects: most blocks have one or two.
    std::vector<std::string, detail::pool_allocator<std::string>> m_inputIDs;  // sorted
    std::vector<CBlockInputPinImpl*, detail::pool_allocator<CBlockInputPinImpl*>> m_pins;
    // Made when first asked for or added to: few blocks listen to kernel events.
    detail::made_on_first_use<CEventIDCollectionImpl> m_eventIDs;
};

class COnRequestActivationInfoImpl;

class CBlockActivationRequestImpl : public CountedImpl<IBlockActivationRequest> {
public:
    explicit CBlockActivationRequestImpl(COnRequestActivationInfoImpl* info);
    void RequestActivation() override;
    void RequestActivation(TIME delay) override;

private:
    COnRequestActivationInfoImpl* m_info;
};

class COnRequestActivationInfoImpl : public CountedImpl<IOnRequestActivationInfo> {
public:
    explicit COnRequestActivationInfoImpl(CBlockSchedulingInfoImpl* owner) : m_owner(owner) {}

    IBlockActivationRequest* GetActivationRequest() override { return m_request.get(); }
    const IBlockActivationRequest* GetActivationRequest() const override { return m_request.get(); }
    void SetEventHandle(HANDLE handle) override;
    HANDLE GetEventHandle() const override { return m_handle; }

    // A pending request whose time is at or before now.
    bool IsRequestDue(TIME now) const
    {
        return m_pending.load(std::memory_order_acquire) && m_requestTime.load(std::memory_order_relaxed) <= now;
    }
    bool IsPending() const { return m_pending.load(std::memory_order_acquire); }
    TIME GetRequestTime() const { return m_requestTime.load(std::memory_order_relaxed); }
    void ClearPending() { m_pending.store(false, std::memory_order_release); }
    void SetRequest(CBlockActivationRequestImpl* request) { m_request.reset(request); }
    // Adds the handle to the engine's event monitor when both are there;
    // removes it when it was added, once.
    void RegisterEventHandle();
    void UnregisterEventHandle();

    // The two forms of a request (from any thread).
    void Request(bool delayed, TIME delay);

private:
    CBlockSchedulingInfoImpl* m_owner;
    counted<CBlockActivationRequestImpl> m_request;
    HANDLE m_handle = nullptr;
    ISchedulingEngine* m_registeredWith = nullptr;  // the engine whose monitor has the handle
    std::atomic<bool> m_pending{false};
    std::atomic<TIME> m_requestTime{0};
};

class COnPredicateActivationInfoImpl : public CountedImpl<IOnPredicateActivationInfo> {
public:
    IBlockActivationPredicate* GetPredicate() override { return m_predicate; }
    const IBlockActivationPredicate* GetPredicate() const override { return m_predicate; }
    void SetPredicate(IBlockActivationPredicate* predicate) override { m_predicate = predicate; }

private:
    IBlockActivationPredicate* m_predicate = nullptr;
};

}  // namespace Qev
