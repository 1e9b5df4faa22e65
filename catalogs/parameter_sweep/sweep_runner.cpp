#include "catalogs/parameter_sweep/sweep_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "catalogs/parameter_sweep/sweep_protocol.h"
#include "common/base/sanitizer.h"

extern char** environ;

namespace Qev::sweep {

namespace sweep_runner {

using Clock = std::chrono::steady_clock;

// The longest a listing of classes takes before it counts as hung.
constexpr auto kListingTime = std::chrono::seconds(120);

constexpr std::size_t kStandardErrorTail = 2000;

std::string ReadTail(const std::string& path, std::size_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    return text.size() > bytes ? "..." + text.substr(text.size() - bytes) : text;
}

std::string SignalName(int signal)
{
    const char* name = ::sigabbrev_np(signal);
    return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

// The environment of a child: the parent's, with the sanitizers told to keep
// to the memory limit (they reserve address space of their own, which an
// RLIMIT_AS would refuse) and not to check leaks at exit, which is not what
// the sweep is about. The parent's own sanitizer options come first, so that
// those the runner does not set (intercept_tls_get_addr=0, as CI gives it)
// hold for the child too.
// The parent's variables but those `options` sets, then those of `options`.
std::vector<std::string> WithOptionsEnvironment(const RunnerOptions& options, bool keepSanitizerOptions)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text(*variable);
        if (!keepSanitizerOptions && text.starts_with("ASAN_OPTIONS="))
            continue;
        const std::string_view name = text.substr(0, text.find('=') + 1);
        const bool set = std::any_of(options.environment.begin(), options.environment.end(),
                                     [&](const std::string& own) { return own.starts_with(name); });
        if (!set)
            variables.emplace_back(text);
    }
    variables.insert(variables.end(), options.environment.begin(), options.environment.end());
    return variables;
}

std::vector<std::string> ChildEnvironment(const RunnerOptions& options)
{
    std::vector<std::string> variables = WithOptionsEnvironment(options, false);
    std::string asan;
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "ASAN_OPTIONS=", 13) != 0)
            continue;
        else if ((*variable)[13] != '\0')
            asan = std::string(*variable + 13) + ":";
    }
    if (QEV_ADDRESS_SANITIZER) {
        const std::uint64_t mib = options.memoryLimitBytes >> 20;
        // An allocation past the limit is refused as the C library refuses
        // one (a null pointer, std::bad_alloc), not ended with a report. A
        // sized delete that does not match its allocation is not checked:
        // the OpenNI 1 run time frees one of its own events so, inside the
        // library, whenever a recording reaches it (the sanitizer tests of
        // the tree's own code check it).
        variables.push_back("ASAN_OPTIONS=" + asan + "detect_leaks=0:hard_rss_limit_mb=" + std::to_string(mib) +
                            ":max_allocation_size_mb=" + std::to_string(mib) +
                            ":allocator_may_return_null=1:new_delete_type_mismatch=0");
    } else if (!asan.empty()) {
        variables.push_back("ASAN_OPTIONS=" + asan.substr(0, asan.size() - 1));
    }
    return variables;
}

// Starts the program of arguments[0] in a process group of its own, its
// standard input /dev/null, its output and error in the files given, in the
// folder given (when not empty), the report pipe (when not -1) as the child's
// report descriptor; posix_spawn's answer.
int Spawn(std::vector<std::string> arguments, std::vector<std::string> environment, const std::string& out,
          const std::string& err, int report, const std::string& folder, pid_t& pid)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (report >= 0)
        posix_spawn_file_actions_adddup2(&files, report, kReportDescriptor);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = ::posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return spawned;
}

struct Child {
    ClassResult* result = nullptr;
    std::string folder;
    pid_t pid = -1;
    int fd = -1;
    std::string pending;  // a line not yet whole
    int current = -1;     // the case begun and not ended
    int lastEnded = -1;
    bool done = false;
    bool killed = false;
    std::string killReason;
    Clock::time_point deadline;
    Clock::time_point started;
};

class Sweep {
public:
    Sweep(const RunnerOptions& options, std::vector<ClassResult>& results, std::string onlyCase)
        : m_options(options), m_results(results), m_onlyCase(std::move(onlyCase)), m_environment(ChildEnvironment(options))
    {
    }

    void Run()
    {
        std::deque<std::pair<ClassResult*, int>> waiting;  // a class, the case to start from
        for (ClassResult& result : m_results)
            waiting.emplace_back(&result, 0);
        std::vector<std::unique_ptr<Child>> active;
        while (!waiting.empty() || !active.empty()) {
            if (OutOfTime()) {
                for (const auto& [result, from] : waiting)
                    result->faults.push_back(NotRun(from, SweepTimeText() + " ran out before their turn"));
                waiting.clear();
                for (const auto& child : active) {
                    if (child->fd < 0 || child->killed)
                        continue;
                    const std::string tail = ReadTail(child->folder + "/err.txt", kStandardErrorTail);
                    KillHung(*child, SweepTimeText() + " ran out in this case" +
                                         (tail.empty() ? "" : "; the child's standard error ends: " + tail));
                }
            }
            while (!waiting.empty() && static_cast<int>(active.size()) < std::max(1, m_options.jobs)) {
                auto [result, from] = waiting.front();
                waiting.pop_front();
                if (auto child = Start(*result, from))
                    active.push_back(std::move(child));
            }
            Wait(active);
            for (auto it = active.begin(); it != active.end();) {
                Child& child = **it;
                if (child.fd >= 0) {
                    ++it;
                    continue;
                }
                const int next = Finish(child);
                if (next >= 0)
                    waiting.emplace_front(child.result, next);
                it = active.erase(it);
            }
        }
    }

private:
    std::unique_ptr<Child> Start(ClassResult& result, int from)
    {
        auto child = std::make_unique<Child>();
        child->result = &result;
        child->folder = m_options.workFolder + "/" + std::to_string(m_serial++);
        std::filesystem::create_directories(child->folder);
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            result.faults.push_back("the sweep could not make a pipe: " + std::string(std::strerror(errno)));
            return nullptr;
        }
        std::vector<std::string> arguments = {m_options.program,
                                              kClassMode,
                                              result.catalogID,
                                              result.classID,
                                              "--kernel",
                                              m_options.kernelLibrary,
                                              "--kernel-folder",
                                              m_options.kernelFolder,
                                              "--work",
                                              child->folder,
                                              "--from",
                                              std::to_string(from),
                                              "--memory-limit",
                                              std::to_string(m_options.memoryLimitBytes)};
        if (!m_onlyCase.empty()) {
            arguments.push_back("--only");
            arguments.push_back(m_onlyCase);
        }
        arguments.insert(arguments.end(), m_options.childOptions.begin(), m_options.childOptions.end());
        const int spawned = Spawn(arguments, m_environment, child->folder + "/out.txt", child->folder + "/err.txt",
                                  pipe[1], child->folder, child->pid);
        ::close(pipe[1]);
        if (spawned != 0) {
            ::close(pipe[0]);
            result.faults.push_back("the sweep could not start a child: " + std::string(std::strerror(spawned)));
            return nullptr;
        }
        ++result.children;
        child->fd = pipe[0];
        child->lastEnded = from - 1;
        child->started = Clock::now();
        child->deadline = child->started + Seconds();
        return child;
    }

    bool OutOfTime() const
    {
        return m_options.sweepSeconds > 0 &&
               Clock::now() - m_begun > std::chrono::duration<double>(m_options.sweepSeconds);
    }
    std::string SweepTimeText() const
    {
        return "the sweep's time of " + std::to_string(static_cast<int>(m_options.sweepSeconds)) + " s";
    }
    // The fault of a class whose cases from `from` on were left, and why.
    static std::string NotRun(int from, const std::string& why)
    {
        return "the cases from " + std::to_string(from) + " on were not run: " + why;
    }
    // Ends the child's process group; its case gets the reason as its fault.
    static void Kill(Child& child, std::string reason)
    {
        child.killed = true;
        child.killReason = std::move(reason);
        ::kill(-child.pid, SIGKILL);
    }

    // Ends a child that hangs, its stacks written first.
    void KillHung(Child& child, std::string reason) const
    {
        WriteStacks(child, reason);
        Kill(child, std::move(reason));
    }

    void WriteStacks(const Child& child, const std::string& reason) const
    {
        if (m_options.stacksProgram.empty())
            return;
        std::fprintf(stderr, "sweep: %s::%s: %s; the stacks of its process:\n", child.result->catalogID.c_str(),
                     child.result->classID.c_str(), reason.c_str());
        std::fflush(stderr);
        const std::string pid = std::to_string(child.pid);
        char* const arguments[] = {const_cast<char*>(m_options.stacksProgram.c_str()), const_cast<char*>(pid.c_str()),
                                   nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&files, STDERR_FILENO, STDOUT_FILENO);
        pid_t looker = -1;
        if (posix_spawn(&looker, arguments[0], &files, nullptr, arguments, environ) == 0)
            while (::waitpid(looker, nullptr, 0) < 0 && errno == EINTR) {
            }
        posix_spawn_file_actions_destroy(&files);
    }

    Clock::duration Seconds() const
    {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_options.caseSeconds));
    }

    // Reads what the children say until one ends or a deadline passes.
    void Wait(std::vector<std::unique_ptr<Child>>& active)
    {
        std::vector<pollfd> fds;
        Clock::time_point soonest = Clock::time_point::max();
        for (const auto& child : active) {
            fds.push_back({child->fd, POLLIN, 0});
            soonest = std::min(soonest, child->deadline);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count();
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(left, 0, 1000)));
        for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i)
            if (fds[i].revents != 0)
                Read(*active[i]);
        const Clock::time_point now = Clock::now();
        for (const auto& child : active)
            if (child->fd >= 0 && !child->killed && now > child->deadline)
                KillHung(*child, "no answer within " + std::to_string(static_cast<int>(m_options.caseSeconds)) +
                                     " s: the case hangs or runs away");
    }

    void Read(Child& child)
    {
        char buffer[8192];
        const ssize_t got = ::read(child.fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (got <= 0) {
            ::close(child.fd);
            child.fd = -1;
            return;
        }
        child.pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = child.pending.find('\n')) != std::string::npos;) {
            const std::string line = child.pending.substr(0, end);
            child.pending.erase(0, end + 1);
            Take(child, line);
        }
    }

    CaseRecord& Record(ClassResult& result, int index)
    {
        for (CaseRecord& record : result.records)
            if (record.index == index)
                return record;
        result.records.push_back({});
        result.records.back().index = index;
        return result.records.back();
    }

    void Take(Child& child, const std::string& line)
    {
        if (line.empty())
            return;
        ClassResult& result = *child.result;
        const char kind = line[0];
        if (kind == 'D') {
            child.done = true;
            return;
        }
        if (kind == 'N') {
            result.cases = std::atoi(line.c_str() + 2);
            return;
        }
        const std::size_t tab = line.find('\t');
        const int index = std::atoi(line.c_str() + 2);
        const std::string text = tab == std::string::npos ? "" : line.substr(tab + 1);
        if (kind == 'I' && index < 0) {  // of the class: the classes chosen for its inputs, its unmet needs
            const std::string unmet = std::string(kUnmetKey) + "=";
            if (text.starts_with(unmet)) {
                if (std::find(result.unmet.begin(), result.unmet.end(), text.substr(unmet.size())) == result.unmet.end())
                    result.unmet.push_back(text.substr(unmet.size()));
            } else {
                result.notes = text;
            }
            return;
        }
        if (index < 0 || index > result.cases) {
            result.faults.push_back(text);
            return;
        }
        if (index == result.cases) {  // after the last case: the kernel's end
            result.faults.push_back("the end of the kernel: " + text);
            return;
        }
        CaseRecord& record = Record(result, index);
        child.deadline = Clock::now() + Seconds();
        switch (kind) {
        case 'B':
            record.label = text;
            child.current = index;
            break;
        case 'I': {
            const std::size_t equals = text.find('=');
            record.details.emplace_back(text.substr(0, equals),
                                        equals == std::string::npos ? "" : text.substr(equals + 1));
            break;
        }
        case 'F':
            record.faults.push_back(text);
            break;
        case 'E':
            record.outcome = text.empty() ? "ended" : text;
            child.current = -1;
            child.lastEnded = index;
            break;
        default:
            break;
        }
    }

    // Collects the child's end; the case a new child starts from, or -1.
    int Finish(Child& child)
    {
        int status = 0;
        rusage usage{};
        while (::wait4(child.pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        ClassResult& result = *child.result;
        result.peakResidentKiB = std::max<std::int64_t>(result.peakResidentKiB, usage.ru_maxrss);
        result.seconds += std::chrono::duration<double>(Clock::now() - child.started).count();
        if (child.done && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return -1;

        std::string fault;
        if (child.killed)
            fault = child.killReason;
        else if (WIFSIGNALED(status))
            fault = "crashed with " + SignalName(WTERMSIG(status));
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            fault = "the child ended with status " + std::to_string(WEXITSTATUS(status));
        else
            fault = "the child ended before its last case";
        const std::string tail = ReadTail(child.folder + "/err.txt", kStandardErrorTail);
        if (!tail.empty() && !child.killed)
            fault += "; its standard error ends: " + tail;
        if (child.current >= 0) {
            CaseRecord& record = Record(result, child.current);
            record.faults.push_back(fault);
        } else {
            const bool atEnd = result.cases > 0 && child.lastEnded + 1 >= result.cases;
            result.faults.push_back((atEnd ? "after the last case: " : "before a case began: ") + fault);
        }
        // A case that brought the child down: the others still get their turn.
        const int next = child.current >= 0 ? child.current + 1 : child.lastEnded + 1;
        if (result.cases == 0 || next >= result.cases || !m_onlyCase.empty())
            return -1;
        if (OutOfTime()) {
            result.faults.push_back(NotRun(next, SweepTimeText() + " ran out"));
            return -1;
        }
        if (result.children > m_options.restarts) {
            result.faults.push_back(NotRun(next, std::to_string(result.children) + " children ended by faults"));
            return -1;
        }
        return next;
    }

    const RunnerOptions& m_options;
    std::vector<ClassResult>& m_results;
    std::string m_onlyCase;
    std::vector<std::string> m_environment;
    int m_serial = 0;
    Clock::time_point m_begun = Clock::now();
};

}  // namespace sweep_runner

using namespace sweep_runner;

std::string CaseRecord::Detail(const std::string& key, const std::string& otherwise) const
{
    for (const auto& [name, value] : details)
        if (name == key)
            return value;
    return otherwise;
}

int ClassResult::Ended() const
{
    return static_cast<int>(
        std::count_if(records.begin(), records.end(), [](const CaseRecord& r) { return !r.outcome.empty(); }));
}

int ClassResult::Executed() const
{
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const CaseRecord& r) {
        const std::string executed = r.Detail(kExecutedKey, "0");
        return !executed.empty() && executed != "0";
    }));
}

int ClassResult::SetWhileRunning() const
{
    return static_cast<int>(std::count_if(records.begin(), records.end(),
                                          [](const CaseRecord& r) { return r.Detail(kRunTimeSetKey) == "1"; }));
}

int ClassResult::HostileContents() const
{
    return static_cast<int>(std::count_if(records.begin(), records.end(),
                                          [](const CaseRecord& r) { return r.Detail(kContentKey) == "1"; }));
}

int ClassResult::FifosWhileRunning() const
{
    return static_cast<int>(std::count_if(records.begin(), records.end(),
                                          [](const CaseRecord& r) { return r.Detail(kFifoWhileRunningKey) == "1"; }));
}

int ClassResult::FifosWhileRunningAnswered() const
{
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const CaseRecord& r) {
        return r.Detail(kFifoWhileRunningKey) == "1" && r.Detail(kRunTimeSetKey) == "1" && r.faults.empty();
    }));
}

std::string ClassResult::NotExecutedReason() const
{
    for (const CaseRecord& record : records)
        if (record.index == 0) {
            const std::string message = record.Detail(kMessageKey);
            return (record.outcome.empty() ? "the case never ended" : record.outcome) +
                   (message.empty() ? "" : ": " + message);
        }
    return "the defaults case did not run";
}

std::vector<ClassResult> SweepClasses(const RunnerOptions& options, const std::vector<ClassID>& classes,
                                      const std::string& onlyCase)
{
    std::vector<ClassResult> results(classes.size());
    for (std::size_t i = 0; i < classes.size(); ++i) {
        results[i].catalogID = classes[i].first;
        results[i].classID = classes[i].second;
    }
    Sweep(options, results, onlyCase).Run();
    for (ClassResult& result : results) {
        std::sort(result.records.begin(), result.records.end(),
                  [](const CaseRecord& a, const CaseRecord& b) { return a.index < b.index; });
        for (const CaseRecord& record : result.records)
            for (const std::string& fault : record.faults)
                result.faults.push_back(record.label + ": " + fault);
        if (result.cases == 0 && result.faults.empty())
            result.faults.push_back("the child counted no case");
    }
    return results;
}

namespace {

// The classes a listing child prints, one "<catalog>\t<class>" a line.
bool ListedClasses(const RunnerOptions& options, const std::vector<std::string>& arguments,
                   std::vector<ClassID>& classes, std::string& failure, Clock::duration listingTime);

}  // namespace

bool ListClasses(const RunnerOptions& options, const std::string& modulePath, std::vector<ClassID>& classes,
                 std::string& failure)
{
    std::vector<std::string> arguments = {options.program};
    if (modulePath.empty()) {
        arguments.insert(arguments.end(), {kListKernelMode, "--kernel", options.kernelLibrary, "--kernel-folder",
                                           options.kernelFolder});
    } else {
        arguments.insert(arguments.end(), {kListModuleMode, modulePath, "--kernel", options.kernelLibrary,
                                           "--kernel-folder", options.kernelFolder});
    }
    return ListedClasses(options, arguments, classes, failure, kListingTime);
}

bool ListLossClasses(const RunnerOptions& options, std::vector<ClassID>& classes, std::string& failure, bool jack)
{
    // Every class of every catalog is made once: longer than a listing.
    return ListedClasses(options,
                         {options.program, kListLossesMode, "--kernel", options.kernelLibrary, "--kernel-folder",
                          options.kernelFolder, "--jack", jack ? "1" : "0"},
                         classes, failure, 10 * kListingTime);
}

namespace {

bool ListedClasses(const RunnerOptions& options, const std::vector<std::string>& arguments,
                   std::vector<ClassID>& classes, std::string& failure, Clock::duration listingTime)
{
    std::filesystem::create_directories(options.workFolder);
    const std::string out = options.workFolder + "/classes.txt";
    const std::string err = options.workFolder + "/classes.err";
    const std::vector<std::string> environment = WithOptionsEnvironment(options, true);
    pid_t pid = -1;
    const int spawned = Spawn(arguments, environment, out, err, -1, "", pid);
    if (spawned != 0) {
        failure = "cannot start the class listing: " + std::string(std::strerror(spawned));
        return false;
    }
    // The listing loads the kernel and the module and lists: seconds. One
    // that hangs is ended and said, not waited for without end.
    int status = 0;
    const Clock::time_point limit = Clock::now() + listingTime;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 || (ended < 0 && errno == EINTR)) {
        if (Clock::now() > limit) {
            ::kill(-pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            failure = "the class listing gave no answer within " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(listingTime).count()) +
                      " s; its standard error ends: " + ReadTail(err, 2000);
            return false;
        }
        ::usleep(20000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failure = "the class listing failed (status " + std::to_string(status) + "): " + ReadTail(err, 2000);
        return false;
    }
    std::ifstream listed(out);
    for (std::string line; std::getline(listed, line);) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            classes.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return true;
}

}  // namespace

}  // namespace Qev::sweep
