#include "hosts/console/patch_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string_view>
#include <thread>
#include <vector>

#include "common/system/normalised_path.h"
#include "common/text/log_text.h"
#include "hosts/console/thread_heap.h"
#include "hosts/console/kernel_failure.h"
#include "common/threads/signal_stack.h"

namespace Qev::console {

namespace {

// The longest a key press or a stop request waits to be noticed.
constexpr double POLL_SECONDS = 0.1;

struct RunEntry {
    std::string pathAsGiven;
    std::string absolutePath;
    std::unique_ptr<IRunPatch> patch;
    std::unique_ptr<IRunEngine> engine;
};

enum class WaitEnd { Repetition, AllRepetitions };

// What a call's thread leaves for the run's thread.
struct BoundedCallState {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    bool result = false;
    std::exception_ptr failure;
};

using Clock = std::chrono::steady_clock;

// How a bounded call is asked to stop and named when it has not returned.
// With onlyBlockCalls the bound holds only while a block's call is in
// progress: a call that is busy elsewhere (the kernel unloading its catalogs)
// is waited for.
struct CallStop {
    std::function<void()> request;
    std::function<std::string()> inProgress;
    bool onlyBlockCalls = false;
};

// One call (an engine's phase, a patch's load) on a thread of its own, the
// run's thread waiting for it: without limit until the stop is requested or
// the time to stop has come (from the start, for the phases that follow the
// end of a repetition), then STOP_GRACE_SECONDS at most, asking the call to
// stop meanwhile (again at every poll: an engine forgets a request made before
// its phase began). A call that has not returned by then is left behind: the
// hook names it, and the run fails with NotReturned. The call's exceptions
// reach the caller. askedToStop (when given) is set once the call was asked
// to stop.
bool BoundedCall(std::function<bool()> call, const CallStop& how, StopRequest& stop, bool afterStop,
                 std::optional<Clock::time_point> stopAt, const RunHooks& hooks, bool* askedToStop = nullptr)
{
    const auto state = std::make_shared<BoundedCallState>();
    std::thread thread(tqc::WithSignalStack([state, call = std::move(call)] {
        bool result = false;
        std::exception_ptr failure;
        try {
            result = call();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(state->mutex);
        state->result = result;
        state->failure = failure;
        state->finished = true;
        state->ended.notify_all();
    }));
    std::optional<Clock::time_point> deadline;
    std::unique_lock lock(state->mutex);
    while (!state->finished) {
        const bool stopping = afterStop || stop.IsRequested() || (stopAt && Clock::now() >= *stopAt);
        if (stopping && !deadline)
            deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(STOP_GRACE_SECONDS));
        if (stopping) {
            lock.unlock();
            if (askedToStop)
                *askedToStop = true;
            how.request();
            lock.lock();
            if (state->finished)
                break;
            if (Clock::now() >= *deadline) {
                if (!how.onlyBlockCalls)
                    break;
                lock.unlock();
                const bool inBlock = !how.inProgress().empty();
                lock.lock();
                if (inBlock || state->finished)
                    break;
            }
        }
        state->ended.wait_for(lock, std::chrono::duration<double>(POLL_SECONDS));
    }
    if (!state->finished) {
        lock.unlock();
        thread.detach();
        const std::string named = how.inProgress();
        if (hooks.notReturned)
            hooks.notReturned(named);
        throw NotReturned{named};
    }
    lock.unlock();
    thread.join();
    if (state->failure)
        std::rethrow_exception(state->failure);
    return state->result;
}

// The engine's phases, each bounded as BoundedCall says.
class BoundedEngine {
public:
    BoundedEngine(IRunEngine& engine, StopRequest& stop, const RunHooks& hooks)
        : m_engine(engine), m_stop(stop), m_hooks(hooks)
    {
    }
    // A phase still in progress at the run's end (a block's Init waiting for
    // a peer, a start pass executing a block that does not return) is stopped
    // then.
    bool Initialize(std::optional<Clock::time_point> runEnd)
    {
        return Run("Initialize", [this] { return m_engine.Initialize(); }, false, runEnd);
    }
    bool Check(std::optional<Clock::time_point> runEnd)
    {
        return Run("Check", [this] { return m_engine.Check(); }, false, runEnd);
    }
    bool Start(std::optional<Clock::time_point> runEnd)
    {
        return Run("Start", [this] { return m_engine.Start(); }, false, runEnd);
    }
    void Stop() { Run("Stop", [this] { m_engine.Stop(); return true; }, true); }
    void Deinitialize() { Run("Deinitialize", [this] { m_engine.Deinitialize(); return true; }, true); }
    // Whether the last phase was asked to stop before it returned (a stop,
    // the run's end): a phase that failed then was cut short, not refused.
    bool AskedToStop() const { return m_askedToStop; }
    // The block call the engine was in when it was first asked (empty: none).
    const std::string& CallAtStop() const { return m_callAtStop; }

private:
    bool Run(const char* phase, std::function<bool()> call, bool afterStop,
             std::optional<Clock::time_point> stopAt = std::nullopt)
    {
        const CallStop how{[this] {
                               if (m_callAtStop.empty())
                                   m_callAtStop = m_engine.CallInProgress();
                               m_engine.RequestStop();
                           },
                           [this, phase] {
                               const std::string call = m_engine.CallInProgress();
                               return call.empty() ? std::string("the engine's ") + phase : call;
                           }};
        m_askedToStop = false;
        m_callAtStop.clear();
        return BoundedCall(std::move(call), how, m_stop, afterStop, stopAt, m_hooks, &m_askedToStop);
    }

    IRunEngine& m_engine;
    StopRequest& m_stop;
    const RunHooks& m_hooks;
    bool m_askedToStop = false;
    std::string m_callAtStop;
};

void PrepareThreadHeap(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error)
        GrowThreadHeap(std::min<std::uintmax_t>(size, kMostHeapGrown));
}

// A load, bounded as a phase is: a stop cancels it (it then fails with the
// kernel's text, which the caller drops when the stop ends the run).
void LoadEntry(IRunKernel& kernel, RunEntry& entry, std::ostream& out, StopRequest& stop, const RunHooks& hooks)
{
    const auto loaded = std::make_shared<std::unique_ptr<IRunPatch>>();
    const std::string path = entry.absolutePath;
    const CallStop how{[&kernel] { kernel.CancelLoad(); }, [path] { return "the load of the patch \"" + path + "\""; }};
    BoundedCall(
        [&kernel, path, loaded] {
            PrepareThreadHeap(path);
            *loaded = kernel.LoadPatch(path);
            return true;
        },
        how, stop, false, std::nullopt, hooks);
    entry.patch = std::move(*loaded);
    out << "Patch " << tqc::LogText(entry.pathAsGiven) << " loaded; assigned identifier " << entry.patch->InstanceId()
        << std::endl;
    if (hooks.loadWarnings)
        if (std::vector<std::string> warnings = entry.patch->Placeholders(); !warnings.empty()) {
            for (std::string& warning : warnings)
                warning = "The patch " + entry.pathAsGiven + ": " + warning;
            hooks.loadWarnings(warnings);
        }
}

void SetKernelProperties(IRunKernel& kernel, const ConsoleSettings& settings)
{
    if (settings.consoleLog)
        kernel.SetPropertyBool("log_console", true);
    if (settings.serverMode)
        kernel.SetPropertyBool("rcf_server", true);
    if (settings.serverPort > 0)
        kernel.SetPropertyInt("rcf_server_port", settings.serverPort);
    if (!settings.serverInterface.empty())
        kernel.SetPropertyString("rcf_server_interface", settings.serverInterface);
    if (!settings.serverPatchFolder.empty())
        kernel.SetPropertyString("rcf_server_patches_folder", settings.serverPatchFolder);
    if (settings.serverMessageSize > 0)
        kernel.SetPropertyInt("rcf_server_message_size", settings.serverMessageSize);
    if (!settings.serverKeyFile.empty())
        kernel.SetPropertyString("rcf_server_key_file", settings.serverKeyFile);
}

void PrintHints(const ConsoleSettings& settings, std::ostream& out)
{
    if (!settings.escDisabled)
        out << "Press <ESC> to quit" << std::endl;
    if (!settings.spaceHintDisabled)
        out << "Press <SPACE> to terminate this repetion" << std::endl;
    if (settings.escDisabled && settings.spaceHintDisabled)
        out << std::endl;
}

// The wait phase of one repetition, until the run's end (none: until a key
// or a stop request). With ESC disabled the keyboard is not read: one wait
// for the run's end (none: for a stop request) is the whole phase.
// Otherwise the keyboard and the stop request are polled; in a timed
// repetition only ESC counts, in an untimed one SPACE ends the repetition.
WaitEnd WaitPhase(bool timed, std::optional<Clock::time_point> runEnd, bool escDisabled, StopRequest& stop,
                  IKeySource& keys, const std::function<bool()>& patchesEnded)
{
    const auto remaining = [&runEnd] { return std::chrono::duration<double>(*runEnd - Clock::now()).count(); };
    if (escDisabled) {
        // The stop request waited for, the patches' end looked at between.
        for (;;) {
            if (patchesEnded())
                return stop.IsRequested() ? WaitEnd::AllRepetitions : WaitEnd::Repetition;
            double poll = POLL_SECONDS;
            if (runEnd) {
                const double left = remaining();
                if (left <= 0.0)
                    return stop.IsRequested() ? WaitEnd::AllRepetitions : WaitEnd::Repetition;
                poll = std::min(left, POLL_SECONDS);
            }
            if (stop.WaitFor(poll))
                return WaitEnd::AllRepetitions;
        }
    }
    for (;;) {
        // Every patch has come to its end: the repetition ends.
        if (patchesEnded())
            return WaitEnd::Repetition;
        double poll = POLL_SECONDS;
        if (runEnd) {
            const double left = remaining();
            if (left <= 0.0)
                return WaitEnd::Repetition;
            poll = std::min(left, POLL_SECONDS);
        }
        if (stop.WaitFor(poll))
            return WaitEnd::AllRepetitions;
        const std::optional<int> key = keys.ReadPendingKey();
        if (key == KEY_ESC)
            return WaitEnd::AllRepetitions;
        if (key == KEY_SPACE && !timed)
            return WaitEnd::Repetition;
    }
}

// A phase of a repetition that failed, and whether a stop or the run's end
// had come by then (the phase was cut short rather than refused).
struct FailedPhase {
    std::size_t entry = 0;
    const char* phase = "";
    bool cut = false;
    // The block call the phase was in when it was cut.
    std::string call;
};

// One repetition with fresh engines; true when it ends all repetitions. A
// stop requested while the engines initialise or start also ends them all.
// The run time bounds each part of the repetition once: an Init or Check
// still in progress the run time after the repetition began is stopped then
// (a block waiting for a peer that never answers); the run itself, the
// start pass included, lasts the run time from the start pass's beginning,
// so that a start pass still in progress at its end is stopped then and the
// wait phase waits only for what is left of it.
bool RunRepetition(std::vector<RunEntry>& entries, double runTime, const ConsoleSettings& settings,
                   StopRequest& stop, IKeySource& keys, std::ostream& out, const RunHooks& hooks)
{
    const bool bounded = runTime > 0.0 && runTime <= LONGEST_WAIT_SECONDS;
    const auto endFromNow = [&]() -> std::optional<Clock::time_point> {
        if (!bounded)
            return std::nullopt;
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(runTime));
    };
    const std::optional<Clock::time_point> preparationEnd = endFromNow();

    std::vector<BoundedEngine> engines;
    engines.reserve(entries.size());
    for (RunEntry& entry : entries) {
        entry.engine = entry.patch->CreateEngine();
        engines.emplace_back(*entry.engine, stop, hooks);
    }

    std::optional<FailedPhase> failed;
    std::vector<BoundedEngine*> initialised;
    for (std::size_t i = 0; i < entries.size() && !failed; ++i) {
        initialised.push_back(&engines[i]);
        if (!engines[i].Initialize(preparationEnd))
            failed = FailedPhase{i, "Initialize", engines[i].AskedToStop(), engines[i].CallAtStop()};
        else if (!engines[i].Check(preparationEnd))
            failed = FailedPhase{i, "Check", engines[i].AskedToStop(), engines[i].CallAtStop()};
        else
            out << "Patch " << entries[i].patch->InstanceId() << " initialized" << std::endl;
    }

    const std::optional<Clock::time_point> runEnd = endFromNow();
    std::vector<BoundedEngine*> started;
    for (std::size_t i = 0; i < initialised.size() && !failed; ++i) {
        started.push_back(initialised[i]);
        if (!initialised[i]->Start(runEnd))
            failed = FailedPhase{i, "Start", initialised[i]->AskedToStop(), initialised[i]->CallAtStop()};
    }

    // A server serves on: a patch that came to its end stops and lets its
    // clients see it stopped, as a client's stop would, and the run goes on.
    std::vector<bool> stoppedAtEnd(entries.size(), false);
    const auto patchesEnded = [&] {
        if (settings.serverMode) {
            for (std::size_t i = 0; i < started.size(); ++i)
                if (!stoppedAtEnd[i] && entries[i].engine && entries[i].engine->PatchEnded()) {
                    stoppedAtEnd[i] = true;
                    out << "Patch " << entries[i].patch->InstanceId() << " came to its end: stopped" << std::endl;
                    started[i]->Stop();
                    started[i]->Deinitialize();
                }
            return false;
        }
        return !entries.empty() && std::all_of(entries.begin(), entries.end(), [](const RunEntry& entry) {
                   return entry.engine && entry.engine->PatchEnded();
               });
    };
    const bool endsAll = (!failed && WaitPhase(runTime > 0.0, runEnd, settings.escDisabled, stop, keys,
                                               patchesEnded) == WaitEnd::AllRepetitions) ||
                         stop.IsRequested();

    for (BoundedEngine* engine : started)
        engine->Stop();
    for (BoundedEngine* engine : initialised)
        engine->Deinitialize();
    // What the blocks reported has reached the engines' listeners by now.
    // A phase that a stop request cut short is no failure of the patch; one
    // that the run's end cut short is: the patch did not run in its time.
    if (failed && hooks.patchFailed && !(failed->cut && stop.IsRequested())) {
        const RunEntry& entry = entries[failed->entry];
        if (failed->cut) {
            hooks.patchFailed("The patch " + entry.pathAsGiven + " did not run: the run time ended during its " +
                              failed->phase + (failed->call.empty() ? "" : ", in the block " + failed->call));
        } else {
            const std::string reason = entry.engine->Failure();
            hooks.patchFailed("The patch " + entry.pathAsGiven + " did not run: " + failed->phase + " failed: " +
                              (reason.empty() ? std::string("the engine gave no reason") : reason));
        }
    }
    if (hooks.ranWithErrors)
        for (std::size_t i = 0; i < started.size(); ++i) {
            // The patch whose Start failed did not run: its failure says why.
            if (failed && failed->phase == std::string_view("Start") && failed->entry == i)
                continue;
            const std::vector<std::string> errors = entries[i].engine->RunErrors();
            if (!errors.empty())
                hooks.ranWithErrors(entries[i].pathAsGiven, errors);
        }
    for (RunEntry& entry : entries)
        entry.engine.reset();
    return endsAll;
}

void RunRepetitions(IRunKernel& kernel, std::vector<RunEntry>& entries, const ConsoleSettings& settings,
                    StopRequest& stop, IKeySource& keys, std::ostream& out, const RunHooks& hooks)
{
    const std::int32_t count = settings.repetitions;
    for (std::int32_t i = 0; i < count; ++i) {
        if (count > 1)
            out << "Repetition " << (i + 1) << " of " << count << std::endl;
        PrintHints(settings, out);
        if (i > 0) {
            if (settings.repetitionDelay > 0.0 && stop.WaitFor(settings.repetitionDelay))
                return;
            if (settings.reloadPatches) {
                for (RunEntry& entry : entries)
                    entry.patch.reset();
                // The same files as the first time, wherever the working folder is now.
                try {
                    for (RunEntry& entry : entries)
                        LoadEntry(kernel, entry, out, stop, hooks);
                } catch (const IException&) {
                    // A load that a stop cancelled ends the run as the stop does.
                    if (stop.IsRequested())
                        return;
                    throw;
                }
            }
        }
        const bool last = i == count - 1;
        const double runTime = last && settings.lastRepetitionUnlimited ? 0.0 : settings.runTime;
        if (RunRepetition(entries, runTime, settings, stop, keys, out, hooks))
            return;
    }
}

}  // namespace

bool HasRun(const ConsoleSettings& settings) { return !settings.patches.empty() || settings.serverMode; }

void RunPatches(IRunKernel& kernel, const ConsoleSettings& settings, StopRequest& stop, IKeySource& keys,
                std::ostream& out, const RunHooks& hooks)
{
    if (!HasRun(settings))
        return;

    SetKernelProperties(kernel, settings);

    kernel.Initialize();
    if (hooks.catalogFaults)
        if (const std::vector<std::string> faults = kernel.CatalogFaults(); !faults.empty())
            hooks.catalogFaults(faults);
    // With --rcf-server, serving is the run's job: a server that cannot serve
    // ends it rather than leave the console running for nobody.
    if (settings.serverMode) {
        const std::string failure = kernel.ServerFailure();
        if (!failure.empty()) {
            kernel.Deinitialize();
            throw ServerCannotServe{failure};
        }
    }
    std::vector<RunEntry> entries;
    RunThenCleanUp(
        [&] {
            for (const std::string& path : settings.patches) {
                RunEntry& entry = entries.emplace_back();
                entry.pathAsGiven = path;
                entry.absolutePath = tqc::MakeAbsolutePath(path).string();
                LoadEntry(kernel, entry, out, stop, hooks);
            }
            if (hooks.ready)
                hooks.ready();
            RunRepetitions(kernel, entries, settings, stop, keys, out, hooks);
        },
        [&] {
            entries.clear();
            // The run is over: engines the kernel still runs (a remote
            // client's) are stopped now, and one whose block does not return
            // ends the run as a stop does.
            const CallStop how{[&kernel] { kernel.RequestStopOfEngines(); },
                               [&kernel] { return kernel.EngineCallInProgress(); }, true};
            BoundedCall(
                [&kernel] {
                    kernel.Deinitialize();
                    return true;
                },
                how, stop, true, std::nullopt, hooks);
        });
}

}  // namespace Qev::console
