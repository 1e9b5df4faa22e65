#pragma once
// The stop request of an engine, and the block call it is waiting for. The
// kernel's engine implements it beside IEngine; reach it with dynamic_cast
// from the IEngine that IKernel::CreateEngine returns.
//
// A host that must not wait without limit (a console with a time limit, an
// editor whose window must keep answering) requests the stop from any thread
// and returns at once; IEngine::Stop then stops the patch as soon as the block
// in hand returns:
//
//   stop = dynamic_cast<IEngineStop*>(engine);
//   stop->RequestStop();            // at once, from any thread
//   ... IEngine::Stop on a thread that may wait, the host's own thread left
//   free; while it has not returned, GetCallInProgress names the block:
//   SEngineCallInProgress call;
//   if (stop->GetCallInProgress(&call)) ... call.label, call.method ...
//
// From the request on, no pass starts, and Initialize and Check end (false,
// the engine deinitialised) before the next block's Init or Check. The pass in
// progress completes, so that the blocks of one pass agree, as long as its
// blocks return within ENGINE_PASS_STOP_GRACE_SECONDS of the request (or the
// clock's period, when that is longer); once that grace is over it ends after
// the block in hand, and the engine logs which block it did not execute and
// which one outlasted the grace. Blocks see the request at once
// (IBlockSchedulingInfo::IsStopRequested), so that those that run long end
// early. IEngine::Stop makes the same request first. The request holds until
// the next Initialize or Start.
#include <cstdint>
#include <string>

#include "common/base/export.h"

namespace Qev {

// How long after a stop request the pass in progress may go on to complete
// (at least: the clock's period when that is longer).
inline constexpr double ENGINE_PASS_STOP_GRACE_SECONDS = 0.5;

// How long a host gives a block's call to return after a stop before it ends
// without it, naming the call (the console's exit status 251).
inline constexpr double HOST_STOP_GRACE_SECONDS = 3.0;

// The block whose call the engine's thread is in: its label in its patch, the
// catalog and class ids of its class, and the method ("Init", "Check",
// "Start", "Execute", "SetParameterValue", "Stop", "Done"). A block of a
// subpatch is named by the subpatch block that holds it. Texts longer than
// their field are cut.
struct SEngineCallInProgress {
    char label[256];
    char catalogID[128];
    char classID[128];
    char method[32];
};

// `"label" (catalog, class) in Method`: how the kernel and its hosts name a
// call in progress.
inline std::string EngineCallText(const SEngineCallInProgress& call)
{
    return "\"" + std::string(call.label) + "\" (" + call.catalogID + ", " + call.classID + ") in " + call.method;
}

class QEV_EXPORT IEngineStop {
public:
    // From any thread; returns at once.
    virtual void RequestStop() = 0;
    virtual bool IsStopRequested() const = 0;
    // True, with the call filled in, while the engine's thread is in a call of
    // one of the patch's blocks; false between them. From any thread.
    virtual bool GetCallInProgress(SEngineCallInProgress* call) const = 0;
    // True, with the call filled in, when the last Initialize, Check or Start
    // returned false because a block's Init, Check or Start did (not when the
    // phase failed otherwise, nor when a stop request ended it before the
    // block's call). Held until the next Initialize. From any thread.
    virtual bool GetFailedCall(SEngineCallInProgress* call) const = 0;
    // True once a block of the patch said that the patch has come to its end
    // (IBlockSchedulingInfo::RequestPatchEnd): the host stops the patch as a
    // stop of its own would. Held until the next Initialize or Start. From
    // any thread.
    virtual bool HasPatchEnded() const { return false; }

protected:
    ~IEngineStop() = default;
};

// The engines of a whole kernel (those of its hosts, its remote-control
// server's, nested ones): the kernel's IKernel implements it beside IKernel
// (dynamic_cast). A host that ends the kernel after a stop asks them all to
// stop, and names the block a deinitialisation that does not return waits for.
class QEV_EXPORT IKernelEngineStop {
public:
    // Every engine alive: IEngineStop::RequestStop. From any thread.
    virtual void RequestStopOfAllEngines() = 0;
    // True, with the call filled in, while one of them is in a call of one of
    // its patch's blocks. From any thread.
    virtual bool GetAnyEngineCallInProgress(SEngineCallInProgress* call) const = 0;

protected:
    ~IKernelEngineStop() = default;
};

// A stop that a part of the kernel cannot complete in time, handed to the
// host: the kernel's IKernel implements it beside IKernel (dynamic_cast). The
// remote-control server hands over a remote client's stop whose block has not
// returned; a host that has its own run (the console) stops it as a stop
// signal would, and so names and leaves the block as it does then.
class QEV_EXPORT IKernelHostStop {
public:
    // The host's handler, called from any thread; null removes it.
    virtual void SetHostStopHandler(void (*handler)(void* context), void* context) = 0;
    // Calls the handler; false when the host has none.
    virtual bool RequestHostStop() = 0;

protected:
    ~IKernelHostStop() = default;
};

}  // namespace Qev
