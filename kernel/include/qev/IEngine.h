#pragma once
// The engine that runs one patch: it compiles the patch, drives its blocks
// through the phases (Initialize, Check, Start, Stop, Deinitialize) and runs
// execution passes on the clock's ticks and alarms, on activation requests and
// on events. Operations in slot order after those of IObject.
//
// A top-level engine runs every phase and every pass on its own worker thread;
// the phase operations wait for their phase to end there (and keep dispatching
// what is posted to the waiting thread meanwhile). The engine of a subpatch's
// inner patch runs everything on its caller's thread (see
// kernel/engine/engine_impl.h).
#include <cstdint>

#include "qev/IBlockOperations.h"
#include "qev/ICollection.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IObject.h"

namespace Qev {

class IClock;
class IKernel;
class IPatch;

// The run level of a run: blocks whose own run level is below it are left out.
enum ERunLevel : std::int32_t {
    RUN_LEVEL_DESIGN = 0,
    RUN_LEVEL_PRODUCTION = 1,
};

// Handed unchanged to every block's Init; the engine gives it no meaning.
using EClockMode = std::int32_t;

class QEV_EXPORT IEngine : public IObject, public IEventSource {
public:
    // The kernel that created the engine (no reference added).
    virtual IKernel* GetKernel() = 0;
    virtual const IKernel* GetKernel() const = 0;
    // The blocks that compilation left out of the run, until Deinitialize.
    virtual IObjectCollection<IBlock>* GetBlocks() = 0;
    // While paused no pass runs by itself: ticks, alarms and requests wait,
    // and each Step runs one clock-tick pass. Resuming runs what waited.
    virtual void SetPaused(bool paused) = 0;
    virtual bool IsPaused() const = 0;
    virtual void Step() = 0;
    // Queues a parameter change for a block of the running patch; it is applied
    // on the thread of the passes, just before the block executes or at the
    // start or end of the next pass, and returns at once.
    virtual void SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                        IPatchModelEvents::IParameterValueChangedCallback* originator) = 0;
    // With a null clock the engine makes its own multimedia clock with the
    // kernel property "clock_period"; a given clock is used unchanged. False
    // after a failure, reported through the event dispatcher.
    virtual bool Initialize(IPatch* patch, IClock* clock, ERunLevel runLevel, EClockMode clockMode) = 0;
    virtual bool Check() = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void Deinitialize() = 0;

protected:
    ~IEngine() = default;
};

}  // namespace Qev
