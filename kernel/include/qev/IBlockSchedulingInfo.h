#pragma once
// When the engine may execute a block: its scheduling info and the four
// activation infos. The operation order is fixed: catalog modules call these
// interfaces by position.
#include <cstdint>

#include "common/base/win32.h"
#include "qev/ICollection.h"
#include "qev/types.h"

namespace Qev {

class IBlock;

class QEV_EXPORT IBlockActivationRequest : public tqc::I_ReferenceCountedClass {
public:
    // Asks for an activation as soon as possible; may be called from any thread.
    virtual void RequestActivation() = 0;
    // Asks for an activation the given delay after the latest one.
    virtual void RequestActivation(TIME delay) = 0;

protected:
    ~IBlockActivationRequest() = default;
};

class QEV_EXPORT IBlockActivationPredicate {
public:
    virtual bool Evaluate() = 0;

protected:
    ~IBlockActivationPredicate() = default;
};

class QEV_EXPORT ITimeBasedActivationInfo : public tqc::I_ReferenceCountedClass {
public:
    virtual bool IsPeriodic() const = 0;
    virtual void SetPeriodic(bool on, TIME period, TIME phase) = 0;
    virtual void SetPeriodic(bool on) = 0;
    virtual bool IsStepped() const = 0;
    virtual void SetStepped(bool on, TIME interval, TIME offset) = 0;
    virtual void SetStepped(bool on) = 0;
    virtual TIME GetPeriod() const = 0;
    virtual void SetPeriod(TIME period) = 0;
    virtual void SetPeriodFromNow(TIME period) = 0;
    virtual TIME GetPhase() const = 0;
    virtual void SetPhase(TIME phase) = 0;
    virtual TIME GetStepInterval() const = 0;
    virtual void SetStepInterval(TIME interval) = 0;
    virtual TIME GetStepOffset() const = 0;
    virtual void SetStepOffset(TIME offset) = 0;
    virtual bool IsAbsoluteTimeActivation() const = 0;
    virtual void SetAbsoluteTime(TIME time) = 0;
    virtual void SetAbsoluteTimeActivation(bool on) = 0;
    virtual TIME GetAbsoluteTime() const = 0;

protected:
    ~ITimeBasedActivationInfo() = default;
};

// A kernel event: catalog id "kernel" and "patch-start", "patch-stop" or
// "clock-tick".
class QEV_EXPORT IEventID : public tqc::I_ReferenceCountedClass {
public:
    virtual const char* GetCatalogID() const = 0;
    virtual const char* GetID() const = 0;

protected:
    ~IEventID() = default;
};

class QEV_EXPORT IEventIDCollection : public ICollection<IEventID> {
public:
    using ICollection<IEventID>::Contains;
    virtual bool Contains(const char* catalogID, const char* id) = 0;
    virtual IEventID* GetItem(const char* catalogID, const char* id) = 0;
    virtual std::int32_t IndexOf(const char* catalogID, const char* id) = 0;

protected:
    ~IEventIDCollection() = default;
};

class QEV_EXPORT IEventBasedActivationInfo : public tqc::I_ReferenceCountedClass {
public:
    virtual void AddKernelEvent(const char* catalogID, const char* eventID) = 0;
    virtual void RemoveKernelEvent(const char* catalogID, const char* eventID) = 0;
    // Lent, without a reference.
    virtual IEventIDCollection* GetEventIDs() = 0;
    virtual void SetInputActivation(const char* inputID, bool add) = 0;
    virtual bool IsInputActivation(const char* inputID) const = 0;

protected:
    ~IEventBasedActivationInfo() = default;
};

class QEV_EXPORT IOnRequestActivationInfo : public tqc::I_ReferenceCountedClass {
public:
    virtual IBlockActivationRequest* GetActivationRequest() = 0;
    virtual const IBlockActivationRequest* GetActivationRequest() const = 0;
    // An event handle whose signal requests an activation; null for none.
    virtual void SetEventHandle(HANDLE handle) = 0;
    virtual HANDLE GetEventHandle() const = 0;

protected:
    ~IOnRequestActivationInfo() = default;
};

class QEV_EXPORT IOnPredicateActivationInfo : public tqc::I_ReferenceCountedClass {
public:
    virtual IBlockActivationPredicate* GetPredicate() = 0;
    virtual const IBlockActivationPredicate* GetPredicate() const = 0;
    // Lent: the block keeps the predicate alive.
    virtual void SetPredicate(IBlockActivationPredicate* predicate) = 0;

protected:
    ~IOnPredicateActivationInfo() = default;
};

class QEV_EXPORT IBlockSchedulingInfo : public tqc::I_ReferenceCountedClass {
public:
    virtual IBlock* GetBlock() = 0;
    virtual const IBlock* GetBlock() const = 0;
    virtual void* ReservedQuery1() = 0;
    virtual void* ReservedQuery2() = 0;
    virtual void* ReservedQuery3() = 0;
    virtual void* ReservedQuery4() = 0;
    virtual bool IsReservedFlag1() const = 0;
    virtual void SetReservedFlag1(bool flag) = 0;
    virtual bool IsReservedFlag2() const = 0;
    virtual void SetReservedFlag2(bool flag) = 0;
    // 2 from the start of the block's Init until its Done has run, 0 otherwise.
    virtual std::int32_t GetRunState() const = 0;
    virtual TIME GetInputOutputDelay(const char* inputID, const char* outputID) const = 0;
    virtual void SetInputOutputDelay(const char* inputID, const char* outputID, TIME delay) = 0;
    virtual TIME GetInputDelay(const char* inputID) const = 0;
    virtual void SetInputDelay(const char* inputID, TIME delay) = 0;
    virtual bool IsTimeBasedActivation() const = 0;
    virtual void SetTimeBasedActivation(bool on) = 0;
    // The info of a kind that is switched off throws the logic exception.
    virtual ITimeBasedActivationInfo* GetTimeBasedActivationInfo() = 0;
    virtual const ITimeBasedActivationInfo* GetTimeBasedActivationInfo() const = 0;
    virtual bool IsEventBasedActivation() const = 0;
    virtual void SetEventBasedActivation(bool on) = 0;
    virtual IEventBasedActivationInfo* GetEventBasedActivationInfo() = 0;
    virtual const IEventBasedActivationInfo* GetEventBasedActivationInfo() const = 0;
    virtual bool IsOnRequestActivation() const = 0;
    virtual void SetOnRequestActivation(bool on) = 0;
    virtual IOnRequestActivationInfo* GetOnRequestActivationInfo() = 0;
    virtual const IOnRequestActivationInfo* GetOnRequestActivationInfo() const = 0;
    virtual bool IsOnPredicateActivation() const = 0;
    virtual void SetOnPredicateActivation(bool on) = 0;
    virtual IOnPredicateActivationInfo* GetOnPredicateActivationInfo() = 0;
    virtual const IOnPredicateActivationInfo* GetOnPredicateActivationInfo() const = 0;
    // 0 design, 1 production.
    virtual void SetRunLevel(std::int32_t level) = 0;
    virtual std::int32_t GetRunLevel() const = 0;
    // 0 Exclusive, 1 Additive, 2 Ignore.
    virtual void SetSyncInMode(std::int32_t mode) = 0;
    virtual std::int32_t GetSyncInMode() const = 0;
    virtual void DisableActivations() = 0;
    // How a parameter change reaches the block while its patch runs: 0 (the
    // block's start) at once; the kernel itself sets no other mode.
    virtual std::int32_t GetAsyncMode() const = 0;
    // Whether the engine that runs the block (or one that it runs nested in)
    // has been asked to stop, from any thread: a call of the block that waits
    // or computes for long (a network exchange, many iterations) looks at it
    // and ends early.
    virtual bool IsStopRequested() const { return false; }
    // The block's patch has come to its end (a player at the end of its file
    // whose end-of-file action is Stop): the engine that runs it (the
    // outermost one, for a nested patch) notes it, and the host that runs
    // the patch stops it as its own stop does (IEngineStop::HasPatchEnded).
    // From any thread; held until the next Initialize or Start.
    virtual void RequestPatchEnd() {}

protected:
    ~IBlockSchedulingInfo() = default;
};

}  // namespace Qev
