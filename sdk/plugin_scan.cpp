#include "sdk/plugin_scan.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/files/content_digest.h"
#include "common/files/file_descriptor.h"
#include "sdk/catalog_inputs.h"

extern char** environ;

namespace Qev {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kCacheHeader = "qev plug-in cache 3";
// The scanner's lines on its pipe.
constexpr const char* kReadyLine = "ready";
constexpr const char* kAnswerLine = "answer";
constexpr const char* kEndLine = "end";
constexpr const char* kWorkerLine = "worker";
// What ScanFileRefusal asks of a file.
constexpr const char* kFileQuestion = "read";
// The scanner's descriptor for its answers.
constexpr int kAnswerDescriptor = 3;
constexpr std::chrono::milliseconds kPollStep{20};

// The state of a file: its size and modification time, which tell a change
// while it is scanned, and (ContentStampOf) the digest of what it holds,
// which an entry of the cache is kept by: a file damaged in place at its
// size with its time set back is another file.
struct FileStamp {
    long long size = -1;
    long long modified = 0;  // nanoseconds
    std::string digest;      // tqc::FileContentDigest
    bool SameTimes(const FileStamp& other) const { return size == other.size && modified == other.modified; }
    bool SameContent(const FileStamp& other) const
    {
        return size == other.size && !digest.empty() && digest == other.digest;
    }
};

bool StampOf(const std::string& path, FileStamp& stamp)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    stamp.size = static_cast<long long>(status.st_size);
    stamp.modified = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    return true;
}

bool ContentStampOf(const std::string& path, FileStamp& stamp)
{
    if (!StampOf(path, stamp))
        return false;
    stamp.digest = tqc::FileContentDigest(path);
    return !stamp.digest.empty();
}

struct CacheEntry {
    FileStamp stamp;
    PluginProbeResult result;  // the reason as the scan gave it
    long long scannedAt = 0;   // seconds since the epoch
    long long overruns = 0;    // the scans in a row that did not answer
};
using CacheKey = std::pair<std::string, std::string>;  // path, question
using CacheEntries = std::map<CacheKey, CacheEntry>;

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// The identity line of the module whose probe made the answers: the file
// itself, however it was reached (a kernel folder of links to the modules
// shares their cache with the folder the links point into).
std::string ProbeLine(const PluginScanSetup& setup)
{
    FileStamp stamp;
    StampOf(setup.probeModule, stamp);
    std::error_code error;
    const fs::path canonical = fs::canonical(setup.probeModule, error);
    const std::string module = error ? setup.probeModule : canonical.string();
    return "probe\t" + EscapePluginText(module) + "\t" + EscapePluginText(setup.probeName) + "\t" +
           std::to_string(stamp.size) + "\t" + std::to_string(stamp.modified);
}

std::string CachePath(const PluginScanSetup& setup)
{
    return (fs::path(setup.cacheFolder) / (setup.catalogID + kPluginCacheSuffix)).string();
}

bool ParseNumber(const std::string& text, long long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// The entries of the cache made by this probe; none for a cache that is
// missing, of another probe or not readable as a whole.
// The bytes of the cache: only a regular file, never waiting on a FIFO, and
// none past kMaxCacheBytes (a cache that large is no cache of ours).
constexpr off_t kMaxCacheBytes = off_t{64} << 20;

std::string CacheBytes(const std::string& path)
{
    const tqc::detail::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kMaxCacheBytes)
        return {};
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

CacheEntries ReadCache(const std::string& path, const std::string& probeLine)
{
    std::istringstream stream(CacheBytes(path));
    std::string line;
    if (!std::getline(stream, line) || line != kCacheHeader || !std::getline(stream, line) || line != probeLine)
        return {};
    CacheEntries entries;
    CacheEntry* current = nullptr;
    while (std::getline(stream, line)) {
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields[0] == "file" && fields.size() == 11) {
            CacheEntry entry;
            std::string question;
            if (!UnescapePluginText(fields[1], entry.result.path) || !ParseNumber(fields[2], entry.stamp.size) ||
                !ParseNumber(fields[3], entry.stamp.modified) || !UnescapePluginText(fields[4], entry.stamp.digest) ||
                !UnescapePluginText(fields[5], question) ||
                (fields[6] != "answered" && fields[6] != "refused" && fields[6] != "overran") ||
                !UnescapePluginText(fields[7], entry.result.reason) || !ParseNumber(fields[8], entry.scannedAt) ||
                !ParseNumber(fields[9], entry.overruns) || !ParseNumber(fields[10], entry.result.retryAt))
                return {};
            entry.result.refused = fields[6] != "answered";
            entry.result.overran = fields[6] == "overran";
            entry.result.fromCache = true;
            current = &(entries[{entry.result.path, question}] = std::move(entry));
        } else if (fields[0] == "answer" && fields.size() == 3 && current) {
            std::string value;
            if (!UnescapePluginText(fields[2], value))
                return {};
            current->result.answers[fields[1]] = std::move(value);
        } else {
            return {};
        }
    }
    return entries;
}

std::string CacheText(const CacheEntries& entries, const std::string& probeLine)
{
    std::ostringstream text;
    text << kCacheHeader << "\n" << probeLine << "\n";
    for (const auto& [key, entry] : entries) {
        text << "file\t" << EscapePluginText(key.first) << "\t" << entry.stamp.size << "\t" << entry.stamp.modified
             << "\t" << EscapePluginText(entry.stamp.digest) << "\t" << EscapePluginText(key.second) << "\t"
             << (entry.result.overran ? "overran" : entry.result.refused ? "refused" : "answered") << "\t"
             << EscapePluginText(entry.result.reason) << "\t" << entry.scannedAt << "\t" << entry.overruns << "\t"
             << entry.result.retryAt << "\n";
        for (const auto& [name, value] : entry.result.answers)
            text << "answer\t" << name << "\t" << EscapePluginText(value) << "\n";
    }
    return text.str();
}

std::string ErrnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Adds the new entries to what the cache holds now, under its lock, and
// drops the entries of files that are gone or changed; the reason when the
// cache could not be written.
std::string WriteCache(const PluginScanSetup& setup, const CacheEntries& added)
{
    const std::string path = CachePath(setup);
    const tqc::detail::FileDescriptor lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!lock.IsOpen())
        return ErrnoText("cannot open " + path + ".lock");
    while (::flock(lock.Get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return ErrnoText("cannot lock " + path + ".lock");
    const std::string probeLine = ProbeLine(setup);
    CacheEntries entries = ReadCache(path, probeLine);
    for (const auto& [key, entry] : added)
        entries[key] = entry;
    // What a file holds is read only where it is asked: an entry of a file
    // that is gone or of another size goes, one of a file changed at its
    // size stays until its file is asked again (and found another).
    for (auto it = entries.begin(); it != entries.end();) {
        FileStamp now;
        if (StampOf(it->first.first, now) && now.size == it->second.stamp.size)
            ++it;
        else
            it = entries.erase(it);
    }
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream << CacheText(entries, probeLine);
        stream.close();
        if (!stream) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return "cannot write " + temporary;
        }
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = ErrnoText("cannot replace " + path);
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return reason;
    }
    return "";
}

// The environment of the scanner: this process's, with the sanitizers (when
// the build has them) leaving a plug-in's signals and undefined accesses to
// end the process, its leaks unreported, and a library's delete of another
// size than its new let pass (OpenNI 1 frees the events of a recording it
// gives up so: the library's own, not the scanned file's).
std::vector<std::string> ScannerEnvironment()
{
    std::vector<std::string> environment;
    std::string sanitizer = "ASAN_OPTIONS=";
    std::string undefined = "UBSAN_OPTIONS=";
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("ASAN_OPTIONS=", 0) == 0)
            sanitizer = text + ":";
        else if (text.rfind("UBSAN_OPTIONS=", 0) == 0)
            undefined = text + ":";
        else
            environment.push_back(text);
    }
    environment.push_back(sanitizer + "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
                                      "detect_leaks=0:new_delete_type_mismatch=0");
    // An undefined access of a plug-in's (a bogus address it hands over) is
    // told and then made, so that it ends the scanner as it ends a plain one.
    environment.push_back(undefined + "halt_on_error=0");
    return environment;
}

// One scanner process at work on one file.
struct Scan {
    std::size_t request = 0;
    pid_t pid = -1;
    int pipe = -1;
    std::string received;
    bool ended = false;  // its pipe closed
    std::chrono::milliseconds deadline{0};
    Clock::time_point backstop;  // when the scanner itself is ended
};

// A descriptor above the standard ones and the scanner's answer descriptor,
// closed on exec.
int HighDescriptor(int fd)
{
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, kAnswerDescriptor + 1);
    ::close(fd);
    return high;
}

bool StartScan(const PluginScanSetup& setup, const std::vector<std::string>& environment,
               const PluginProbeRequest& request, Scan& scan, std::string& problem)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        problem = ErrnoText("cannot make a pipe");
        return false;
    }
    const int readEnd = HighDescriptor(ends[0]);
    const int writeEnd = HighDescriptor(ends[1]);
    if (readEnd < 0 || writeEnd < 0) {
        problem = ErrnoText("cannot make a pipe");
        if (readEnd >= 0)
            ::close(readEnd);
        if (writeEnd >= 0)
            ::close(writeEnd);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Whatever a plug-in prints goes to the host's standard error.
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, kAnswerDescriptor);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A group of its own, so that the backstop ends the scanner with what it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> arguments{setup.scanner,
                                       std::to_string(::getpid()),
                                       std::to_string(scan.deadline.count()),
                                       setup.probeModule,
                                       setup.probeName,
                                       request.path,
                                       request.question};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentCopy = environment;
    std::vector<char*> envp;
    for (std::string& entry : environmentCopy)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, setup.scanner.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(writeEnd);
    if (failed != 0) {
        ::close(readEnd);
        errno = failed;
        problem = ErrnoText("cannot start the plug-in scanner " + setup.scanner);
        return false;
    }
    ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) | O_NONBLOCK);
    scan.pid = pid;
    scan.pipe = readEnd;
    scan.backstop = Clock::now() + scan.deadline + kPluginScanGrace;
    return true;
}

std::string SecondsText(std::chrono::milliseconds time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(time.count()) / 1000.0);
    return text;
}

std::string SignalText(int signal)
{
    const char* name = ::strsignal(signal);
    return "signal " + std::to_string(signal) + ", " + (name ? name : "unknown");
}

std::string ScanTimeText(long long seconds);

// Why a file that did not answer is refused, and until when: `retryAt` 0
// for the next ask.
std::string OverrunText(std::chrono::milliseconds deadline, long long retryAt)
{
    return "it did not answer the plug-in scanner within " + SecondsText(deadline) + " s (" +
           (retryAt > 0 ? "it is scanned again when its file changes, or at the first start after " +
                              ScanTimeText(retryAt)
                        : std::string("it is scanned again at the next start")) +
           ")";
}

// What the scanner's lines and end status say of the file. `transient` is
// set when the scanner itself failed before it asked the file anything:
// such a verdict is not kept, and the file is left unscanned.
PluginProbeResult Verdict(const PluginScanSetup& setup, const Scan& scan, int status, bool timedOut,
                          long long retryAt, bool& transient)
{
    PluginProbeResult result;
    bool ready = false;
    bool complete = false;
    std::string worker;  // how the worker ended: "exit", "signal", "deadline", "lost"
    long long workerValue = 0;
    std::istringstream lines(scan.received);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields[0] == kReadyLine) {
            ready = true;
        } else if (fields[0] == kEndLine) {
            complete = true;
        } else if (fields[0] == kAnswerLine && fields.size() == 3 && ready && !complete) {
            std::string value;
            if (UnescapePluginText(fields[2], value))
                result.answers[fields[1]] = std::move(value);
        } else if (fields[0] == kWorkerLine && fields.size() >= 2) {
            // The scanner's own last line, after all the worker wrote.
            worker = fields[1];
            if (fields.size() == 3)
                ParseNumber(fields[2], workerValue);
        }
    }
    transient = false;
    const bool scannerEnded = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !worker.empty();
    if (timedOut || worker == "deadline") {
        result.refused = true;
        result.overran = true;
        result.retryAt = retryAt;
        result.reason = OverrunText(scan.deadline, retryAt);
    } else if (scannerEnded && worker == "signal" && ready) {
        const int signal = static_cast<int>(workerValue);
        result.refused = true;
        result.reason = std::string(signal == SIGABRT ? "it aborted" : "it crashed") + " in the plug-in scanner (" +
                        SignalText(signal) + ")";
    } else if (scannerEnded && worker == "exit" && ready && complete && workerValue == 0) {
        // A probe refuses a plug-in that answers past a bound with the reason.
        const auto refusal = result.answers.find(kPluginRefusalAnswer);
        if (refusal == result.answers.end())
            return result;
        result.refused = true;
        result.reason = refusal->second;
    } else if (scannerEnded && worker == "exit" && ready) {
        result.refused = true;
        result.reason = "it ended the plug-in scanner (exit status " + std::to_string(workerValue) + ")";
    } else {
        transient = true;
        result.unscanned = true;
        if (scannerEnded && worker == "exit" && workerValue == 3)
            result.reason = "the plug-in scanner " + setup.scanner + " could not load the probe " + setup.probeName +
                            " of " + setup.probeModule;
        else if (WIFEXITED(status))
            result.reason = "the plug-in scanner " + setup.scanner + " ended with exit status " +
                            std::to_string(WEXITSTATUS(status)) + " before it asked the file";
        else
            result.reason = "the plug-in scanner " + setup.scanner + " ended (" + SignalText(WTERMSIG(status)) +
                            ") before it asked the file";
    }
    result.answers.clear();
    return result;
}

void ReadAvailable(Scan& scan)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(scan.pipe, buffer, sizeof buffer);
        if (got > 0) {
            scan.received.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0)
            scan.ended = true;
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            scan.ended = true;
        return;
    }
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Scans the requests given by index, each with its deadline, at most
// kPluginScanProcesses at once, into results; the verdicts worth keeping
// into `keep`, and why the scanner could not run into `unavailable`.
void RunScans(const PluginScanSetup& setup, const std::vector<PluginProbeRequest>& requests,
              const std::vector<std::size_t>& pending, const std::vector<std::chrono::milliseconds>& deadlines,
              std::vector<PluginProbeResult>& results, std::vector<bool>& keep, std::string& unavailable)
{
    const std::vector<std::string> environment = ScannerEnvironment();
    std::vector<Scan> running;
    std::size_t next = 0;
    while (next < pending.size() || !running.empty()) {
        while (next < pending.size() && running.size() < kPluginScanProcesses) {
            Scan scan;
            scan.request = pending[next++];
            scan.deadline = deadlines[scan.request];
            std::string problem;
            if (!StartScan(setup, environment, requests[scan.request], scan, problem)) {
                results[scan.request].unscanned = true;
                results[scan.request].reason = problem;
                keep[scan.request] = false;
                if (unavailable.empty())
                    unavailable = problem;
                continue;
            }
            running.push_back(std::move(scan));
        }
        if (running.empty())
            break;
        std::vector<pollfd> fds;
        for (const Scan& scan : running)
            fds.push_back({scan.ended ? -1 : scan.pipe, POLLIN, 0});
        ::poll(fds.data(), fds.size(), static_cast<int>(kPollStep.count()));
        for (auto it = running.begin(); it != running.end();) {
            Scan& scan = *it;
            if (!scan.ended)
                ReadAvailable(scan);
            int status = 0;
            bool finished = false;
            bool timedOut = false;
            if (scan.ended && ::waitpid(scan.pid, &status, WNOHANG) == scan.pid) {
                finished = true;
            } else if (Clock::now() >= scan.backstop) {
                // The scanner ends a plug-in at its deadline itself: one
                // that is still there this long after is ended with its group.
                ::kill(-scan.pid, SIGKILL);
                ::kill(scan.pid, SIGKILL);
                status = WaitFor(scan.pid);
                finished = true;
                timedOut = true;
            }
            if (!finished) {
                ++it;
                continue;
            }
            ::kill(-scan.pid, SIGKILL);
            ::close(scan.pipe);
            bool transient = false;
            const long long retryAt = setup.overrunRetry.count() > 0
                                          ? static_cast<long long>(std::time(nullptr)) + setup.overrunRetry.count()
                                          : 0;
            PluginProbeResult result = Verdict(setup, scan, status, timedOut, retryAt, transient);
            result.path = requests[scan.request].path;
            if (transient && unavailable.empty())
                unavailable = result.reason;
            results[scan.request] = std::move(result);
            keep[scan.request] = !transient;
            it = running.erase(it);
        }
    }
}

// The time of a scan as the user reads it, in local time.
std::string ScanTimeText(long long seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[64] = {};
    if (!::localtime_r(&time, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return std::to_string(seconds);
    return text;
}

long long NowSeconds() { return static_cast<long long>(std::time(nullptr)); }

double SecondsOf(const char* variable)
{
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return 0.0;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    return end && *end == '\0' && seconds > 0.0 && seconds < 86400.0 ? seconds : 0.0;
}

}  // namespace

std::string EscapePluginText(const std::string& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xf];
            } else {
                out += c;
            }
        }
    }
    return out;
}

bool UnescapePluginText(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
                return false;
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

PluginScanSetup ModulePluginScanSetup(const std::string& catalogID, const std::string& modulePath,
                                      const std::string& probeName)
{
    PluginScanSetup setup;
    setup.catalogID = catalogID;
    setup.probeModule = modulePath;
    setup.probeName = probeName;
    const fs::path folder = fs::path(modulePath).parent_path();
    setup.cacheFolder = folder.string();
    for (const fs::path& candidate : {folder / kPluginScanProgram, folder.parent_path() / kPluginScanProgram}) {
        if (::access(candidate.c_str(), X_OK) == 0) {
            setup.scanner = candidate.string();
            break;
        }
    }
    if (const double seconds = SecondsOf(kPluginScanDeadlineVariable); seconds > 0.0)
        setup.deadline = std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5));
    setup.overrunRetry = kPluginScanRetry;
    if (const double seconds = SecondsOf(kPluginScanRetryVariable); seconds > 0.0)
        setup.overrunRetry = std::chrono::seconds(static_cast<long long>(seconds + 0.5));
    return setup;
}

PluginScanOutcome ScanPlugins(const PluginScanSetup& setup, const std::vector<PluginProbeRequest>& requests)
{
    PluginScanOutcome outcome;
    outcome.results.resize(requests.size());
    if (requests.empty())
        return outcome;
    const CacheEntries cached = ReadCache(CachePath(setup), ProbeLine(setup));
    std::vector<std::size_t> pending;
    std::vector<FileStamp> stamps(requests.size());
    std::vector<bool> stamped(requests.size(), false);
    std::vector<std::chrono::milliseconds> deadlines(requests.size(), setup.deadline);
    std::vector<long long> overruns(requests.size(), 0);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        stamped[i] = ContentStampOf(requests[i].path, stamps[i]);
        const auto found = cached.find({requests[i].path, requests[i].question});
        const bool current = stamped[i] && found != cached.end() && found->second.stamp.SameContent(stamps[i]);
        // An overrun stays refused until its retry.
        const bool settled = current && (!found->second.result.overran ||
                                          (found->second.result.retryAt > 0 && NowSeconds() < found->second.result.retryAt));
        if (settled) {
            outcome.results[i] = found->second.result;
            if (outcome.results[i].refused)
                outcome.results[i].reason += " (kept in the plug-in cache from its scan of " +
                                             ScanTimeText(found->second.scannedAt) + ")";
            continue;
        }
        // A file that did not answer is asked again, with a longer deadline
        // once it has not answered twice.
        if (current) {
            overruns[i] = found->second.overruns;
            if (overruns[i] >= 2)
                deadlines[i] = setup.deadline * kPluginScanLongerDeadline;
        }
        outcome.results[i].path = requests[i].path;
        pending.push_back(i);
    }
    if (pending.empty())
        return outcome;
    std::vector<bool> keep(requests.size(), false);
    if (setup.scanner.empty()) {
        outcome.unavailable = std::string("the plug-in scanner ") + kPluginScanProgram + " was not found beside " +
                              setup.probeModule;
        for (const std::size_t i : pending) {
            outcome.results[i].unscanned = true;
            outcome.results[i].reason = outcome.unavailable;
        }
        return outcome;
    }
    RunScans(setup, requests, pending, deadlines, outcome.results, keep, outcome.unavailable);
    outcome.scanned = pending.size();
    CacheEntries added;
    const long long now = NowSeconds();
    for (const std::size_t i : pending) {
        // A file that changed while it was scanned is scanned again next time.
        FileStamp after;
        if (keep[i] && stamped[i] && StampOf(requests[i].path, after) && after.SameTimes(stamps[i]))
            added[{requests[i].path, requests[i].question}] = {
                stamps[i], outcome.results[i], now, outcome.results[i].overran ? overruns[i] + 1 : 0};
    }
    if (!added.empty())
        outcome.cacheProblem = WriteCache(setup, added);
    return outcome;
}

PluginProber ModulePluginProber(const std::string& catalogID, const std::string& modulePath,
                                const std::string& probeName, const std::function<void(const std::string&)>& warn)
{
    return [setup = ModulePluginScanSetup(catalogID, modulePath, probeName), warn](const std::vector<PluginProbeRequest>& requests) {
        PluginScanOutcome outcome = ScanPlugins(setup, requests);
        if (!outcome.cacheProblem.empty() && warn)
            warn("The plug-in cache of the catalog \"" + setup.catalogID + "\" cannot be written (" +
                 outcome.cacheProblem + "): its plug-ins are scanned again at every start.\n");
        std::size_t unscanned = 0;
        bool unsettled = false;
        for (const PluginProbeResult& result : outcome.results) {
            unscanned += result.unscanned ? 1 : 0;
            // A refusal of this scan is told from the cache, with its time, from the next start on.
            unsettled = unsettled || result.unscanned || (result.refused && !result.fromCache);
            // One of the cache holds until its retry.
            if (result.fromCache && result.overran && result.retryAt > 0)
                RecordCatalogInput(CATALOG_INPUT_TIME, std::to_string(result.retryAt));
        }
        if (unscanned > 0 && warn)
            warn("The plug-in scanner cannot run (" + outcome.unavailable + "): " + std::to_string(unscanned) +
                 " plug-in file(s) of the catalog \"" + setup.catalogID +
                 "\" are neither listed nor refused at this start.\n");
        if (unsettled)
            RecordCatalogInput(CATALOG_INPUT_THIS_START, setup.catalogID);
        return std::move(outcome.results);
    };
}

std::string ScanFileRefusal(const std::string& catalogID, const std::string& modulePath,
                            const std::string& probeName, const std::string& path)
{
    const PluginScanOutcome outcome =
        ScanPlugins(ModulePluginScanSetup(catalogID, modulePath, probeName), {{path, kFileQuestion}});
    const PluginProbeResult& result = outcome.results.front();
    return result.refused ? "The file \"" + path + "\" is refused: " + result.reason : std::string();
}

PluginProber InProcessPluginProber(const PluginProbe& probe)
{
    return [probe](const std::vector<PluginProbeRequest>& requests) {
        std::vector<PluginProbeResult> results;
        for (const PluginProbeRequest& request : requests) {
            PluginProbeResult result;
            result.path = request.path;
            probe(request, [&result](const std::string& key, const std::string& value) { result.answers[key] = value; });
            if (const auto refusal = result.answers.find(kPluginRefusalAnswer); refusal != result.answers.end()) {
                result.refused = true;
                result.reason = refusal->second;
                result.answers.clear();
            }
            results.push_back(std::move(result));
        }
        return results;
    };
}

}  // namespace Qev
