#pragma once
// The scan of third-party plug-in libraries out of the host's process, with
// a cache of its answers.
//
// A catalog that lists plug-ins never loads them into its own process to
// learn what they are: it hands each file to the program QevPluginScan
// (sdk/tools/plugin_scan_main.cpp), one process per file, which loads the
// catalog's module, calls the module's probe function (plugin_probe.h) on the
// file and writes the probe's answers back through a pipe. The probe asks
// what a host asks the plug-in first (its description, and the counts, names
// and defaults a block of it declares its pins and parameters from), each
// count and text bounded, so that a host takes those answers instead of
// asking the plug-in again. A file whose probe crashes, aborts, ends the
// program or answers past a bound is refused, with the reason; the catalog
// makes no class of it, so that no host ever loads it. Whatever processes a
// plug-in starts there end with the scan.
//
// A refusal lasts only while it is true, and costs a start once:
// - a plug-in that did not answer within the deadline is refused, and the
//   refusal is kept in the cache with the time of its scan: it is scanned
//   again only when its file changes, or at the first start once
//   kPluginScanRetry has passed since (then with kPluginScanLongerDeadline
//   times the deadline once it has not answered twice). Until then the
//   catalog, kept by the kernel with the time of that retry as one of its
//   inputs (CATALOG_INPUT_TIME), is served without its module at every
//   start, so that a start whose patch uses none of its classes does not
//   wait for it (a file a block reads, ScanFileRefusal, is read again at its
//   next ask instead);
// - a scanner that cannot run (it is missing, no process can be started)
//   refuses nothing: the files are neither listed nor refused, and the
//   outcome says why once;
// - a refusal the cache answers names the time of its scan.
//
// The answers are kept in "<catalog id>.plugin_cache" in the cache folder
// (the catalog module's folder, beside the description caches), one entry per
// file keyed by its path, the question asked and what the file holds (its
// size and the digest of its bytes, common/files/content_digest.h: not its
// modification time, which a copy keeps and a user sets back), under the
// module's own size and modification time: a start with an unchanged file
// takes its entry and runs nothing for it; a changed file, question or module
// is scanned again. Entries of files that are gone or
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
// The deadline of a file that did not answer within it twice, as a multiple of it.
inline constexpr int kPluginScanLongerDeadline = 3;
// How long a plug-in that did not answer within its deadline stays refused
// from the cache (its file unchanged), unless QEV_PLUGIN_SCAN_RETRY gives
// another number of seconds (a positive decimal number).
inline constexpr std::chrono::seconds kPluginScanRetry{24 * 60 * 60};
inline constexpr const char* kPluginScanRetryVariable = "QEV_PLUGIN_SCAN_RETRY";
// How long past the deadline the scanner, which ends a plug-in at its
// deadline itself, is waited for before it is ended too.
inline constexpr std::chrono::milliseconds kPluginScanGrace{5000};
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
    // Not to be listed: refused (also, for this start only, a file that did
    // not answer within its deadline: `overran`).
    bool refused = false;
    bool overran = false;
    // Not asked: the scanner could not run (the outcome's `unavailable`
    // says why); neither listed nor refused.
    bool unscanned = false;
    // Why it was refused, as the user reads it: an answer of the cache
    // names the time of its scan.
    std::string reason;
    std::map<std::string, std::string> answers;
    bool fromCache = false;
    // A refusal of a file that did not answer: the time (seconds since the
    // epoch) from which it is scanned again; 0 for the next ask.
    long long retryAt = 0;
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
    // How long a refusal for a deadline overrun stays (0: it is asked again
    // at the next ask).
    std::chrono::seconds overrunRetry{0};
};

struct PluginScanOutcome {
    std::vector<PluginProbeResult> results;
    std::size_t scanned = 0;  // files handed to the scanner in this call
    // Why the cache could not be written ("" when it was, or nothing changed).
    std::string cacheProblem;
    // Why the scanner could not run for some files ("" when it ran for all).
    std::string unavailable;
};

// The setup of a module's catalog: the cache and the scanner found from the
// module's path, the deadline and the retry of an overrun from the
// environment.
PluginScanSetup ModulePluginScanSetup(const std::string& catalogID, const std::string& modulePath,
                                      const std::string& probeName);

// Answers every request, from the cache or through the scanner.
PluginScanOutcome ScanPlugins(const PluginScanSetup& setup, const std::vector<PluginProbeRequest>& requests);

// The answer with which a probe refuses a plug-in itself, its text the
// reason (a count or a text past its bound): the file is refused as one that
// crashed is, with that reason, and no other answer of it is kept.
inline constexpr const char* kPluginRefusalAnswer = "refused";

// What a probe gives for one file, one answer at a time.
using PluginAnswerPut = std::function<void(const std::string& key, const std::string& value)>;
using PluginProbe = std::function<void(const PluginProbeRequest& request, const PluginAnswerPut& put)>;

// How a catalog asks about its files: ScanPlugins over its module's setup,
// or (in the tests of what a catalog makes of the answers) the probe run in
// this process.
using PluginProber = std::function<std::vector<PluginProbeResult>(const std::vector<PluginProbeRequest>&)>;

// The prober of a module's catalog: ScanPlugins over ModulePluginScanSetup;
// a cache that cannot be written, and a scanner that cannot run, are told to
// `warn` once per call. A call whose answers hold for this start only (a
// refusal, which the next start tells from the cache with the time of its
// scan, a file that did not answer, a scanner that could not run) has the
// catalog made again at the next start (CATALOG_INPUT_THIS_START), rather
// than served from its description cache with this start's answers; one
// whose answers all come from the cache holds until the first retry of an
// overrun it serves (CATALOG_INPUT_TIME).
PluginProber ModulePluginProber(const std::string& catalogID, const std::string& modulePath,
                                const std::string& probeName, const std::function<void(const std::string&)>& warn);

// A file that a vendor library parses (a recording) read once by the
// module's probe in the scanner's process before the host's library opens
// it, as plug-ins are scanned (its answers cached alike, by path and what
// the file holds): why a reading that crashed, aborted, ended the
// scanner or did not end within the deadline refuses the file; "" when it
// read to its end, and when the scanner cannot run (the file's structure,
// checked before, is all there is to go by then).
std::string ScanFileRefusal(const std::string& catalogID, const std::string& modulePath,
                            const std::string& probeName, const std::string& path);

// The probe run in this process: no file is refused but by the probe's own
// refusal answer.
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
