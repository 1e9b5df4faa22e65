#include "hosts/console/console_app.h"

#include <atomic>
#include <optional>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <boost/filesystem/operations.hpp>

#include "common/system/module_path.h"
#include "common/text/log_text.h"
#include "common/windows/backend_module.h"
#include "hosts/console/console_messages.h"
#include "hosts/console/console_options.h"
#include "hosts/console/console_service.h"
#include "hosts/console/kernel_failure.h"
#include "hosts/console/kernel_run_target.h"
#include "hosts/console/terminal_keys.h"
#include "hosts/loader/kernel_loader.h"
#include "qev/IEngineStop.h"
#include "qev/IEventDispatcher.h"
#include "qev/IException.h"
#include "qev/ILogger.h"
#include "qev/IPatchModelServices.h"

namespace Qev::console {

namespace po = boost::program_options;

namespace {

std::atomic<bool> g_running{false};
std::atomic<bool> g_service{false};
// A patch of the run failed to initialise, pass its check or start.
std::atomic<bool> g_patchFailed{false};
// A patch ran, and one of its blocks reported an error meanwhile.
std::atomic<bool> g_ranWithErrors{false};

// The blocks' errors of the patches that ran with errors, on the error
// stream: each block's first error once in the whole run (a repetition that
// repeats it says nothing new), the first few blocks of each patch.
class RunErrorLines {
public:
    void Print(std::ostream& out, std::ostream& err, const std::string& patch, const std::vector<std::string>& errors)
    {
        std::size_t shown = 0;
        std::size_t more = 0;
        for (const std::string& error : errors) {
            if (!m_said.insert(patch + '\n' + error).second)
                continue;
            if (shown == MOST_SHOWN) {
                ++more;
                continue;
            }
            if (shown == 0)
                out.flush();
            err << tqc::LogText("The patch " + patch + " ran with errors: " + error) << std::endl;
            ++shown;
        }
        if (more > 0)
            err << tqc::LogText("The patch " + patch) << " ran with errors: " << more << " more blocks reported errors (the kernel log has them)" << std::endl;
    }

private:
    static constexpr std::size_t MOST_SHOWN = 10;
    std::set<std::string> m_said;
};

// Marks the time in which stop signals end the run instead of the process:
// from the moment the patches are loaded to the end of the run. While the
// kernel starts and the patches load, a stop signal ends the process at once.
class RunScope {
public:
    RunScope() = default;
    ~RunScope() { g_running = false; }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    void Begin() { g_running = true; }
};

// The keys of the terminal, read from the moment the run begins. The
// terminal's mode is changed only then, so no signal ends the process while
// the mode is changed.
class RunKeys final : public IKeySource {
public:
    void Open() { m_keys.emplace(STDIN_FILENO); }
    // Gives the terminal its mode back.
    void Close() { m_keys.reset(); }
    std::optional<int> ReadPendingKey() override { return m_keys ? m_keys->ReadPendingKey() : std::nullopt; }

private:
    std::optional<TerminalKeys> m_keys;
};

// A block's call that did not return after the stop: the kernel's log and the
// error stream say which, and the process ends at once, leaving the call (and
// the patch) as it is; nothing that waits for it runs.
[[noreturn]] void EndWithoutTheCall(IKernel& kernel, RunKeys& keys, const std::string& call)
{
    const std::string text =
        (GetMessageFormat(IDS_ERROR_BLOCK_NOT_RETURNED) % call % STOP_GRACE_SECONDS).str();
    if (auto* services = dynamic_cast<IPatchModelServices*>(kernel.GetKernelServices()))
        if (ILogger* logger = services->GetLogger())
            logger->Log(MESSAGE_LEVEL_ERROR, (text + "\n").c_str());
    std::cout.flush();
    std::cerr << text << std::endl;
    keys.Close();
    if (g_service)
        NotifyServiceManager("STOPPING=1");
    std::_Exit(EXIT_BLOCK_NOT_RETURNED);
}

// A stop that the kernel hands over (a remote client's stop of a block that
// does not return): the run stops as for a stop signal.
void StopAsForASignal(void*)
{
    if (g_service)
        NotifyServiceManager("STOPPING=1");
    ProcessStopRequest().Request();
}

// The kernel hands its stops to the run while it lasts.
class HostStopScope {
public:
    explicit HostStopScope(IKernel& kernel) : m_stops(dynamic_cast<IKernelHostStop*>(&kernel))
    {
        if (m_stops)
            m_stops->SetHostStopHandler(&StopAsForASignal, nullptr);
    }
    ~HostStopScope()
    {
        if (m_stops)
            m_stops->SetHostStopHandler(nullptr, nullptr);
    }
    HostStopScope(const HostStopScope&) = delete;
    HostStopScope& operator=(const HostStopScope&) = delete;

private:
    IKernelHostStop* m_stops;
};

void Run(IKernel& kernel, const ConsoleSettings& settings, std::ostream& out, std::ostream& err,
         const RunHooks& hooks = {})
{
    if (!HasRun(settings))
        return;
    RunScope scope;
    HostStopScope hostStops(kernel);
    // The display windows live on the window backend's own thread; without a
    // display (or with --nowindow) the patches run without them. The patches
    // a server runs open the windows of their blocks' own there too.
    tqc::windows::CTQWindowBackendModule windows;
    if (!settings.noWindows && (!settings.patches.empty() || settings.serverMode)) {
        try {
            windows.Load(tqc::windows::QT_BACKEND_MODULE, tqc::GetExecutablePath().string());
        } catch (const std::exception& e) {
            out << e.what() << "; the patches run without display windows" << std::endl;
        }
    }
    KernelRunTarget target(kernel, windows.Backend(), settings.closableWindows);
    RunKeys keys;
    RunErrorLines runErrors;
    const RunHooks begin{[&] {
                             scope.Begin();
                             keys.Open();
                             if (hooks.ready)
                                 hooks.ready();
                         },
                         [&](const std::string& call) { EndWithoutTheCall(kernel, keys, call); },
                         [&](const std::string& failure) {
                             g_patchFailed = true;
                             out.flush();
                             err << tqc::LogText(failure) << std::endl;
                         },
                         [&](const std::string& patch, const std::vector<std::string>& errors) {
                             g_ranWithErrors = true;
                             runErrors.Print(out, err, patch, errors);
                         },
                         [&](const std::vector<std::string>& faults) {
                             out.flush();
                             for (const std::string& fault : faults)
                                 err << tqc::LogText(fault) << std::endl;
                         },
                         [&](const std::vector<std::string>& warnings) {
                             out.flush();
                             for (const std::string& warning : warnings)
                                 err << tqc::LogText(warning) << std::endl;
                         }};
    RunPatches(target, settings, ProcessStopRequest(), keys, out, begin);
}

// In the foreground, as the service manager starts it: ready once the patches
// are loaded, stopping when the run ends. A failed run is an error of the
// process, so the service manager sees the failure.
void RunAsService(IKernel& kernel, const ConsoleSettings& settings, std::ostream& out, std::ostream& err)
{
    g_service = true;
    NotifyServiceManager("STATUS=Starting");
    Run(kernel, settings, out, err, RunHooks{[] { NotifyServiceManager("READY=1\nSTATUS=Running"); }, {}, {}, {}, {}});
    NotifyServiceManager("STOPPING=1");
}

void PrintVersion(const std::string& program, const CKernelLoader& loader, std::ostream& out)
{
    out << (GetMessageFormat(IDS_VERSION_INFO) % program % loader.GetVersion() % loader.GetRevision() %
            loader.GetDescription())
               .str()
        << std::endl;
}

void UseKernel(IKernel& kernel, const CKernelLoader& loader, const std::string& program,
               const ConsoleSettings& settings, std::ostream& out, std::ostream& err)
{
    // The property options hold for a service too: a properties file is
    // what moves a service's log, say.
    if (settings.version && !settings.service)
        PrintVersion(program, loader, out);
    if (!settings.kernelPropertiesToLoad.empty())
        kernel.LoadKernelProperties(settings.kernelPropertiesToLoad.c_str());
    if (!settings.catalogPropertiesToLoad.empty())
        kernel.LoadCatalogProperties(settings.catalogPropertiesToLoad.c_str());
    if (!settings.kernelPropertiesToSave.empty())
        kernel.SaveKernelProperties(settings.kernelPropertiesToSave.c_str());
    if (!settings.catalogPropertiesToSave.empty()) {
        // Catalog properties exist only while the catalogs are loaded.
        kernel.Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST);
        RunThenCleanUp([&] { kernel.SaveCatalogProperties(settings.catalogPropertiesToSave.c_str()); },
                       [&] { kernel.Deinitialize(); });
    }
    if (settings.service) {
        RunAsService(kernel, settings, out, err);
        return;
    }
    Run(kernel, settings, out, err);
}

bool NeedsKernel(const ConsoleSettings& settings)
{
    return HasRun(settings) || settings.version || !settings.kernelPropertiesToSave.empty() ||
           !settings.catalogPropertiesToSave.empty();
}

// Steps from the parsing of the command line on, with the catalog open.
int HandleCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const po::options_description options = BuildOptions();
    po::variables_map values;
    try {
        values = ParseCommandLine(options, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    } catch (const po::error& refused) {
        // A value outside its option's meaning is refused as a malformed one,
        // with the usage line.
        err << "error: " << refused.what() << "\n"
            << GetMessageText(IDS_COMMANDLINE_ALLOPTIONS) << " (--help lists the options)\n";
        return EXIT_ERROR;
    }
    if (values.count("help")) {
        out << options << "\n"
            << (GetMessageFormat(IDS_COMMANDLINE_STOP_NOTE) % STOP_GRACE_SECONDS % (EXIT_BLOCK_NOT_RETURNED & 0xff) %
                ENGINE_PASS_STOP_GRACE_SECONDS)
                   .str()
            << "\n"
            << (GetMessageFormat(IDS_COMMANDLINE_EXIT_STATUSES) % (EXIT_SERVICE_OPTIONS & 0xff) %
                (EXIT_ERROR & 0xff) % (EXIT_UNKNOWN_EXCEPTION & 0xff) % (EXIT_NO_CATALOG & 0xff) %
                (EXIT_BLOCK_NOT_RETURNED & 0xff) % (EXIT_PATCH_FAILED & 0xff) % (EXIT_RUN_ERRORS & 0xff) %
                (EXIT_SERVER_FAILED & 0xff))
                   .str()
            << "\n";
        return 0;
    }
    const ConsoleSettings settings = SettingsFrom(values);

    if (settings.service && (settings.install || settings.uninstall)) {
        err << GetMessageText(IDS_ERROR_SERVICE_INSTALL_UNINSTALL) << "\n";
        return EXIT_SERVICE_OPTIONS;
    }
    if (!settings.service && settings.install && settings.uninstall) {
        err << GetMessageText(IDS_ERROR_INSTALL_UNINSTALL) << "\n";
        return EXIT_SERVICE_OPTIONS;
    }
    if (!settings.service && settings.install) {
        InstallService(tqc::GetExecutablePath().string(), values, out);
        return 0;
    }
    if (!settings.service && settings.uninstall) {
        UninstallService(values, out);
        return 0;
    }
    if (!NeedsKernel(settings))
        return 0;

    const CKernelLoader loader(settings.kernelLibraryPath, false);
    counted_ref<IKernel> kernel = loader.CreateKernel(false);
    InstallFatalSignalReport(kernel.get());
    try {
        UseKernel(*kernel.get(), loader, arguments.front(), settings, out, err);
    } catch (const IException& error) {
        err << "Error: " << tqc::LogText(error.GetDescription() ? error.GetDescription() : "") << "\n";
        return EXIT_ERROR;
    } catch (const ServerCannotServe& failure) {
        out.flush();
        err << "The remote-control server cannot serve: " << failure.reason << std::endl;
        return EXIT_SERVER_FAILED;
    }
    if (g_patchFailed)
        return EXIT_PATCH_FAILED;
    return g_ranWithErrors ? EXIT_RUN_ERRORS : 0;
}

}  // namespace

StopRequest& ProcessStopRequest()
{
    static StopRequest stop;
    return stop;
}

void OnStopSignal(int signal)
{
    if (g_running) {
        if (g_service)
            NotifyServiceManager("STOPPING=1");
        ProcessStopRequest().Request();
        return;
    }
    std::_Exit(128 + signal);
}

int ConsoleMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    boost::system::error_code error;
    out << boost::filesystem::current_path(error).string() << std::endl;
    return RunInLanguage(arguments, ConsoleMessages(), err, {EXIT_NO_CATALOG, EXIT_ERROR, EXIT_UNKNOWN_EXCEPTION},
                         [&] { return HandleCommandLine(arguments, out, err); });
}

}  // namespace Qev::console
