#pragma once
// The scan of third-party plug-in libraries out of the host's process, with
// a cache of its answers.
//
// A catalog that lists plug-ins never loads them into its own process to
// learn what they are: it hands each file to the program QevPluginScan
// (sdk/tools/plugin_scan_main.cpp), one process per file, which loads the
// catalog's module, calls the module's probe function (plugin_probe.h) on the
// file and writes the probe's answers back through a pipe. A file whose
// probe crashes, aborts, ends the program or does not answer within the
// deadline is refused, with the reason; the catalog makes no class of it, so
// that no host ever loads it.
//
// The answers are kept in "<catalog id>.plugin_cache" in the cache folder
// (the catalog module's folder, beside the description caches), one entry per
// file keyed by its path, size, modification time and the question asked,
// under the module's own size and modification time: a start with an
// unchanged file takes its entry and runs nothing for it; a changed file,
// question or module is scanned again. Entries of files that are gone or
// changed are dropped when the cache is written. Processes that write one
// cache at once take turns through "<cache>.lock" and keep each other's entries.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Qev {

inline constexpr const char* kPluginScanProgram = "QevPluginScan";
inline constexpr const char* kPluginCacheSuffix = ".plugin_cache";
// The deadline for one file, unless QEV_PLUGIN_SCAN_DEADLINE gives another
// number of seconds (a positive decimal number).
inline constexpr std::chrono::milliseconds kPluginScanDeadline{10000};
inline constexpr const char* kPluginScanDeadlineVariable = "QEV_PLUGIN_SCAN_DEADLINE";
// Files scanned at once.
inline constexpr std::size_t kPluginScanProcesses = 4;

// One file to ask about, and what the catalog asks (passed to the probe as
// it is; "" for nothing more than the file).
struct PluginProbeRequest {
    std::string path;
    std::string question;
};

// What became of one file, in the order of the requests.
struct PluginProbeResult {
    std::string path;
    bool refused = false;
    std::string reason;  // why it was refused
    std::map<std::string, std::string> answers;
    bool fromCache = false;
};

struct PluginScanSetup {
    std::string catalogID;
    std::string cacheFolder;
    // The module the scanner loads, and the name of its probe function.
    std::string probeModule;
    std::string probeName;
    // The scanner program; empty: QevPluginScan in the module's folder or the one above it.
    std::string scanner;
    std::chrono::milliseconds deadline = kPluginScanDeadline;
};

struct PluginScanOutcome {
    std::vector<PluginProbeResult> results;
    std::size_t scanned = 0;  // files handed to the scanner in this call
    // Why the cache could not be written ("" when it was, or nothing changed).
    std::string cacheProblem;
};

// The setup of a module's catalog: the cache and the scanner found from the
// module's path, the deadline from the environment.
PluginScanSetup ModulePluginScanSetup(const std::string& catalogID, const std::string& modulePath,
                                      const std::string& probeName);

// Answers every request, from the cache or through the scanner.
PluginScanOutcome ScanPlugins(const PluginScanSetup& setup, const std::vector<PluginProbeRequest>& requests);

// What a probe gives for one file, one answer at a time.
using PluginAnswerPut = std::function<void(const std::string& key, const std::string& value)>;
using PluginProbe = std::function<void(const PluginProbeRequest& request, const PluginAnswerPut& put)>;

// How a catalog asks about its files: ScanPlugins over its module's setup,
// or (in the tests of what a catalog makes of the answers) the probe run in
// this process.
using PluginProber = std::function<std::vector<PluginProbeResult>(const std::vector<PluginProbeRequest>&)>;

// The prober of a module's catalog: ScanPlugins over ModulePluginScanSetup;
// a cache that cannot be written is told to `warn` once per call.
PluginProber ModulePluginProber(const std::string& catalogID, const std::string& modulePath,
                                const std::string& probeName, const std::function<void(const std::string&)>& warn);

// The probe run in this process: no file is refused.
PluginProber InProcessPluginProber(const PluginProbe& probe);

// The C entry the scanner calls (plugin_probe.h makes it of a PluginProbe).
using PluginAnswerSink = void (*)(void* context, const char* key, const char* value);
using PluginProbeFunction = int (*)(const char* path, const char* question, PluginAnswerSink answer, void* context);

// The text of a value on one line of the scanner's pipe and of the cache
// ("\\", "\n", "\r", "\t" and the other control bytes escaped), and back;
// false for a text that is no such escape.
std::string EscapePluginText(const std::string& text);
bool UnescapePluginText(const std::string& text, std::string& out);

}  // namespace Qev
