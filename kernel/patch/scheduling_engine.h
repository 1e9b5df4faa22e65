#pragma once
// What a block's scheduling info asks of the engine that runs the block's patch.
// The engine implements it; every operation may be called from the engine's
// worker thread, RequestActivation and AddRequestAlarm from any thread.
#include "common/base/win32.h"
#include "kernel/patch/pass_kinds.h"
#include "qev/IBlock.h"
#include "qev/reference_counted.h"
#include "qev/types.h"

namespace Qev {

class CBlockSchedulingInfoImpl;
class IDatatype;
class IParameterPinSignature;

class ISchedulingEngine : public tqc::I_ReferenceCountedClass {
public:
    // A block's activation kinds or their settings changed.
    virtual void NoteActivationChange(CBlockSchedulingInfoImpl* info) = 0;
    virtual void MarkTimingDirty() = 0;
    // Alarms on the engine's clock: an activation alarm runs a pass of kind 5, a
    // request alarm a pass of kind 2.
    virtual void AddActivationAlarm(IBlock* block, TIME time) = 0;
    virtual void AddRequestAlarm(IBlock* block, TIME time) = 0;
    // A request pass as soon as possible.
    virtual void RequestActivation(IBlock* block) = 0;
    // The event monitor: a signalled handle requests the block's activation.
    virtual void AddEvent(HANDLE handle, IBlock* block) = 0;
    virtual void RemoveEvent(HANDLE handle) = 0;
    // Queues a parameter change for the block, applied on the worker thread.
    virtual void SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value) = 0;
    // The kind of the pass that is executing blocks, for the blocks it
    // executes; PASS_NONE between passes.
    virtual std::int32_t GetPassKind() const = 0;
    // Whether a Stop of this engine, or of an engine it runs nested in, waits
    // for the pass in progress to end; a block that runs long checks it.
    virtual bool IsStopRequested() const { return false; }
    // A block's patch has come to its end (IBlockSchedulingInfo::RequestPatchEnd).
    virtual void RequestPatchEnd() {}

protected:
    ~ISchedulingEngine() = default;
};

}  // namespace Qev
