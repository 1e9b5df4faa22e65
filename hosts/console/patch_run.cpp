#include "hosts/console/patch_run.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <vector>

#include "common/system/normalised_path.h"
#include "hosts/console/kernel_failure.h"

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

void LoadEntry(IRunKernel& kernel, RunEntry& entry, std::ostream& out)
{
    entry.patch = kernel.LoadPatch(entry.absolutePath);
    out << "Patch " << entry.pathAsGiven << " loaded; assigned identifier " << entry.patch->InstanceId() << std::endl;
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

// The wait phase of one repetition. With ESC disabled the keyboard is not
// read: one wait for the run time (none: for a stop request) is the whole
// phase. Otherwise the keyboard and the stop request are polled; in a timed
// repetition only ESC counts, in an untimed one SPACE ends the repetition.
WaitEnd WaitPhase(double runTime, bool escDisabled, StopRequest& stop, IKeySource& keys)
{
    if (escDisabled)
        return stop.WaitFor(runTime) ? WaitEnd::AllRepetitions : WaitEnd::Repetition;
    if (runTime > 0.0) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        for (;;) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            const double remaining = runTime - static_cast<double>(elapsed.count()) / 1000.0;
            if (remaining <= 0.0)
                return WaitEnd::Repetition;
            if (stop.WaitFor(std::min(remaining, POLL_SECONDS)))
                return WaitEnd::AllRepetitions;
            if (keys.ReadPendingKey() == KEY_ESC)
                return WaitEnd::AllRepetitions;
        }
    }
    for (;;) {
        if (stop.WaitFor(POLL_SECONDS))
            return WaitEnd::AllRepetitions;
        const std::optional<int> key = keys.ReadPendingKey();
        if (key == KEY_ESC)
            return WaitEnd::AllRepetitions;
        if (key == KEY_SPACE)
            return WaitEnd::Repetition;
    }
}

// One repetition with fresh engines; true when it ends all repetitions.
bool RunRepetition(std::vector<RunEntry>& entries, double runTime, const ConsoleSettings& settings,
                   StopRequest& stop, IKeySource& keys, std::ostream& out)
{
    for (RunEntry& entry : entries)
        entry.engine = entry.patch->CreateEngine();

    std::vector<IRunEngine*> initialised;
    bool allInitialised = true;
    for (RunEntry& entry : entries) {
        initialised.push_back(entry.engine.get());
        if (!entry.engine->Initialize() || !entry.engine->Check()) {
            allInitialised = false;
            break;
        }
        out << "Patch " << entry.patch->InstanceId() << " initialized" << std::endl;
    }

    std::vector<IRunEngine*> started;
    bool allStarted = allInitialised;
    for (IRunEngine* engine : initialised) {
        if (!allStarted)
            break;
        started.push_back(engine);
        allStarted = engine->Start();
    }

    const bool endsAll = allStarted && WaitPhase(runTime, settings.escDisabled, stop, keys) == WaitEnd::AllRepetitions;

    for (IRunEngine* engine : started)
        engine->Stop();
    for (IRunEngine* engine : initialised)
        engine->Deinitialize();
    for (RunEntry& entry : entries)
        entry.engine.reset();
    return endsAll;
}

void RunRepetitions(IRunKernel& kernel, std::vector<RunEntry>& entries, const ConsoleSettings& settings,
                    StopRequest& stop, IKeySource& keys, std::ostream& out)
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
                for (RunEntry& entry : entries)
                    LoadEntry(kernel, entry, out);
            }
        }
        const bool last = i == count - 1;
        const double runTime = last && settings.lastRepetitionUnlimited ? 0.0 : settings.runTime;
        if (RunRepetition(entries, runTime, settings, stop, keys, out))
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
    std::vector<RunEntry> entries;
    RunThenCleanUp(
        [&] {
            for (const std::string& path : settings.patches) {
                RunEntry& entry = entries.emplace_back();
                entry.pathAsGiven = path;
                entry.absolutePath = tqc::MakeAbsolutePath(path).string();
                LoadEntry(kernel, entry, out);
            }
            if (hooks.ready)
                hooks.ready();
            RunRepetitions(kernel, entries, settings, stop, keys, out);
        },
        [&] {
            entries.clear();
            kernel.Deinitialize();
        });
}

}  // namespace Qev::console
