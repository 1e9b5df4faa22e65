#pragma once
// Patch runs of the console host: the kernel properties the command line
// asks for, the kernel's initialisation, the patches loaded once (or again
// before every later repetition), and the repetitions, each with fresh
// engines that are initialised, checked, started, left running for the run
// time or until a key, a stop request or the end of every patch (a block
// that says its patch has come to its end) ends them, stopped and
// deinitialised.
//
// The run reaches the kernel through the small interfaces below, so the
// sequence is the same whether the kernel library or a test stands behind
// them (kernel_run_target.h adapts the kernel library's objects).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/console/console_options.h"
#include "hosts/console/stop_request.h"
#include "qev/IEngineStop.h"

namespace Qev::console {

// How long a call of an engine may take to return once the run has been
// asked to stop (the run time, ESC, SPACE, a stop signal): a call that has not
// returned by then is one of a block that does not return, and the run ends
// without it (RunHooks::notReturned).
inline constexpr double STOP_GRACE_SECONDS = HOST_STOP_GRACE_SECONDS;

// The engine of one patch in one repetition. The run calls the phases from a
// thread of its own, one at a time, and RequestStop and CallInProgress from
// its own thread meanwhile.
class IRunEngine {
public:
    virtual ~IRunEngine() = default;
    virtual bool Initialize() = 0;
    virtual bool Check() = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void Deinitialize() = 0;
    // At once, while a phase may be in progress: the engine ends its passes
    // after the block in hand, and its Init or Check before the next block.
    virtual void RequestStop() = 0;
    // The block call the engine is in, as `"label" (catalog, class) in
    // Method`; empty between calls.
    virtual std::string CallInProgress() = 0;
    // Whether a block said that the patch has come to its end (a player at
    // the end of its file whose end-of-file action is Stop); from any thread.
    virtual bool PatchEnded() { return false; }
    // After a phase that returned false: why, as `the block "label"
    // (catalog, class) failed in Method: reason`, or the patch's own errors;
    // empty when the engine gave no reason.
    virtual std::string Failure() = 0;
    // After the repetition's Deinitialize: the first error each block
    // reported from a successful Start to the end of the run, as `the block
    // "label" (catalog, class) reported an error in Method: reason`, in the
    // order the blocks reported them; empty for a clean run.
    virtual std::vector<std::string> RunErrors() { return {}; }
};

class IRunPatch {
public:
    virtual ~IRunPatch() = default;
    virtual std::uint64_t InstanceId() const = 0;
    virtual std::unique_ptr<IRunEngine> CreateEngine() = 0;
    // The blocks of the loaded patch that placeholders stand in for (their
    // class could not be made), one warning each; they never run.
    virtual std::vector<std::string> Placeholders() const { return {}; }
};

// What a run needs of the kernel. Failures raise the kernel's exceptions.
class IRunKernel {
public:
    virtual ~IRunKernel() = default;
    virtual void SetPropertyBool(const char* name, bool value) = 0;
    virtual void SetPropertyInt(const char* name, std::int32_t value) = 0;
    virtual void SetPropertyString(const char* name, const std::string& value) = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual std::unique_ptr<IRunPatch> LoadPatch(const std::string& path) = 0;
    // From another thread, while LoadPatch runs: the load ends early and
    // fails (nothing when no load is in progress).
    virtual void CancelLoad() = 0;
    // From another thread, while Deinitialize runs: every engine of the
    // kernel (a remote client's too) is asked to stop; and the block call one
    // of them is in, as IRunEngine::CallInProgress says it (empty: none).
    virtual void RequestStopOfEngines() = 0;
    virtual std::string EngineCallInProgress() = 0;
    // Once initialised: why the remote-control server asked for does not
    // serve (empty: it serves, or none was asked for).
    virtual std::string ServerFailure() { return {}; }
    // Once initialised: what went wrong with the catalogs (a catalog left
    // out, and how to bring it back).
    virtual std::vector<std::string> CatalogFaults() { return {}; }
};

// Keys typed while a repetition waits.
class IKeySource {
public:
    virtual ~IKeySource() = default;
    // The next pending key, without waiting; none when no key is pending.
    virtual std::optional<int> ReadPendingKey() = 0;
};

inline constexpr int KEY_ESC = 27;
inline constexpr int KEY_SPACE = 32;

struct RunHooks {
    // Called once the kernel is initialised and the patches are loaded.
    std::function<void()> ready;
    // Called on the run's thread when a call of an engine has not returned
    // STOP_GRACE_SECONDS after the stop, with the call the engine is in (or
    // the phase, when no block's call is in progress). A program ends there;
    // when the hook returns, the run fails with a NotReturned, leaving the
    // call behind.
    std::function<void(const std::string& call)> notReturned;
    // Called on the run's thread, once the repetition is stopped and
    // deinitialised, for a patch that failed to initialise, pass its check
    // or start in it, or whose Init, Check or Start the run's end cut short
    // (not for one that a stop request cut short), with the text that says
    // which patch and why.
    std::function<void(const std::string& failure)> patchFailed;
    // Called on the run's thread, once the repetition is stopped and
    // deinitialised, for a patch that ran (its Start succeeded) and whose
    // blocks reported errors meanwhile, with the patch as it was given and
    // its blocks' errors (IRunEngine::RunErrors).
    std::function<void(const std::string& patch, const std::vector<std::string>& errors)> ranWithErrors;
    // Called once the kernel is initialised, with what went wrong with the
    // catalogs (IRunKernel::CatalogFaults), when anything did.
    std::function<void(const std::vector<std::string>& faults)> catalogFaults;
    // Called once a patch is loaded, with the warnings of what its load
    // could not make (IRunPatch::Placeholders), when there are any.
    std::function<void(const std::vector<std::string>& warnings)> loadWarnings = {};
};

// A call of an engine that did not return within the grace period. It is
// no standard exception: nothing that would wait for the call (the kernel's
// deinitialisation) runs as it passes (see RunThenCleanUp).
struct NotReturned {
    std::string call;
};

// A server run (--rcf-server) whose remote-control server cannot serve: the
// run ends before it began, the kernel deinitialised, with the reason.
struct ServerCannotServe {
    std::string reason;
};

// Whether the settings ask for a run: patches, or server mode without them.
bool HasRun(const ConsoleSettings& settings);

// Runs the patches of the settings; returns at once when there is nothing
// to run. Failures of kernel calls propagate.
void RunPatches(IRunKernel& kernel, const ConsoleSettings& settings, StopRequest& stop, IKeySource& keys,
                std::ostream& out, const RunHooks& hooks = {});

}  // namespace Qev::console
