#pragma once
// What a block that holds an inner patch (subpatch, for loop) asks of the
// private engine that runs that patch. The kernel's engine implements it beside
// IEngine; reach it with dynamic_cast from the IEngine that IKernel::CreateEngine
// returns.
//
// How a subpatch block drives its inner engine, all on the thread that executes
// the subpatch block (the outer engine's worker thread):
//
//   Init:    engine = kernel->CreateEngine();
//            nesting = dynamic_cast<IEngineNesting*>(engine);
//            nesting->SetParentEngine(schedulingInfo->GetEngine(), engineServices);
//            engine->Initialize(innerPatch, clock, runLevel, clockMode);
//   Check, Start, Stop, Deinitialize: the same operations of IEngine. A nested
//            engine runs them at once on the caller's thread, shares the
//            parent's clock (never starts or stops it) and runs no pass of its
//            own at Start: the parent's passes reach it through RunPass.
//   Execute: nesting->RunPass(kind) with the kind the block was executed with
//            (0 patch start, 2 request, 4 clock tick, 5 alarm): one sweep over
//            the inner blocks in their order, at the parent's current time.
//   Flush:   nesting->ApplyDeferredCalls() applies queued parameter changes
//            without executing a block.
//   Predicate of a subpatch with time-based inner blocks:
//            nesting->AnyExecutableActivatedBy(5, engineServices->GetCurrentTime()),
//            and of any subpatch: nesting->HasDeferredCalls().
//   Activation changes at run time: compare GetActivationChangeCount() with
//            the last value seen.
//
// Activation requests of inner blocks go to the owning subpatch block's own
// on-request activation (the engine makes the inner patch's subpatch block the
// owner of every inner block's requests while they are attached); an inner
// request that has no owning block to go to is passed to the parent engine.
#include <cstddef>
#include <cstdint>

#include "common/base/export.h"
#include "qev/types.h"

namespace Qev {

class IEngineServices;
class ISchedulingEngine;

class QEV_EXPORT IEngineNesting {
public:
    // Before Initialize: the engine that runs the block holding this engine's
    // patch (the one that block's scheduling info records) and the engine
    // services that block received at Init (null: the parent's own). With a
    // parent the engine is nested; null makes it a top-level engine again.
    virtual void SetParentEngine(ISchedulingEngine* parent, IEngineServices* parentServices) = 0;
    virtual ISchedulingEngine* GetParentEngine() const = 0;
    // One pass of the kind over the executable blocks, on the caller's thread;
    // the AND of the executed blocks' results.
    virtual bool RunPass(std::int32_t kind) = 0;
    // Applies the parameter changes queued for the blocks, without executing.
    virtual void ApplyDeferredCalls() = 0;
    // Whether a pass of the kind at the time would activate a time-based block.
    virtual bool AnyExecutableActivatedBy(std::int32_t kind, TIME time) = 0;
    // How many scheduling infos changed their activation since Initialize.
    virtual std::size_t GetActivationChangeCount() const = 0;
    // Whether calls (parameter changes) wait for the blocks, to be applied by
    // the next pass or by ApplyDeferredCalls.
    virtual bool HasDeferredCalls() const = 0;

protected:
    ~IEngineNesting() = default;
};

}  // namespace Qev
