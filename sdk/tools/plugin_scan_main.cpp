// QevPluginScan: asks one plug-in file what a catalog's discovery asks, in a
// process of its own, for the catalog that started it (sdk/plugin_scan.h).
//
//   QevPluginScan <parent> <deadline ms> <module> <probe> <plug-in file> <question>
//
// <parent> is the process id of the catalog's process: a scanner whose
// parent is another (the catalog's process ended before the scanner ran)
// ends at once with exit status 4. The scanner is two processes: this one,
// which loads nothing of the plug-in's, and a worker it starts, which loads
// the catalog module, finds its probe function and writes "ready" to
// descriptor 3; then calls the probe on the file, writes each answer as
// "answer\t<key>\t<text>" (the text escaped) and ends with "end". Whatever
// the plug-in does to the worker (a crash, an abort, a call that never
// returns past the deadline) is what the catalog is told, on a last line
// this process writes once the worker has ended:
//   "worker\texit\t<status>", "worker\tsignal\t<number>", "worker\tdeadline"
// Before it writes it, every process the plug-in started is ended, also one
// that left the worker's group or session (this process takes in the
// orphans of its descendants and ends them). Exit status 2 for wrong
// arguments, 3 (the worker's) for a module or probe that cannot be had.
#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/plugin_scan.h"

namespace {

constexpr int kAnswers = 3;
// How often the worker's end and the deadline are looked at.
constexpr long kWaitStepNs = 5'000'000;
// The sweeps of the orphans at most: a plug-in that forks without end is cut there.
constexpr int kMaxSweeps = 1000;

void WriteLine(const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(kAnswers, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

void Answer(void*, const char* key, const char* value)
{
    std::string name = key ? key : "";
    for (char& c : name)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    WriteLine("answer\t" + name + "\t" + Qev::EscapePluginText(value ? value : ""));
}

bool ParseNumber(const char* text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= 0;
}

[[noreturn]] void RunWorker(pid_t supervisor, char** argv)
{
    // The worker outlives no scanner.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != supervisor)
        ::_exit(4);
    void* module = ::dlopen(argv[0], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = ::dlerror();
        std::fprintf(stderr, "%s: %s\n", Qev::kPluginScanProgram, reason ? reason : argv[0]);
        ::_exit(3);
    }
    const auto probe = reinterpret_cast<Qev::PluginProbeFunction>(::dlsym(module, argv[1]));
    if (!probe) {
        std::fprintf(stderr, "%s: %s has no %s\n", Qev::kPluginScanProgram, argv[0], argv[1]);
        ::_exit(3);
    }
    WriteLine("ready");
    probe(argv[2], argv[3], &Answer, nullptr);
    WriteLine("end");
    // Nothing of the plug-in runs after its answers: no unloading, no
    // destructors of its statics.
    std::fflush(nullptr);
    ::_exit(0);
}

// The processes whose parent is this one.
std::vector<pid_t> Children()
{
    std::vector<pid_t> children;
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return children;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (!end || *end != '\0' || pid <= 0)
            continue;
        const std::string path = std::string("/proc/") + entry->d_name + "/stat";
        FILE* stat = std::fopen(path.c_str(), "re");
        if (!stat)
            continue;
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, stat) != nullptr;
        std::fclose(stat);
        // "pid (name) state ppid ...": the name may hold anything, the last ")" ends it.
        const char* close = read ? std::strrchr(line, ')') : nullptr;
        char state = 0;
        long parent = 0;
        if (close && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 && parent == self)
            children.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return children;
}

void Sleep(long nanoseconds)
{
    timespec step{0, nanoseconds};
    while (::nanosleep(&step, &step) != 0 && errno == EINTR) {
    }
}

// Ends every process below this one: the children, then the orphans of
// theirs that come to this process as they end, until none is left.
void EndDescendants()
{
    constexpr long kSweepStepNs = 1'000'000;
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        const std::vector<pid_t> children = Children();
        for (const pid_t child : children)
            ::kill(child, SIGKILL);
        int status = 0;
        pid_t pid = 0;
        while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0 || (pid < 0 && errno == EINTR)) {
        }
        if (children.empty() && pid < 0)
            return;
        Sleep(kSweepStepNs);
    }
}

long long NowMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

int main(int argc, char** argv)
{
    long long parent = 0;
    long long deadline = 0;
    if (argc != 7 || !ParseNumber(argv[1], parent) || !ParseNumber(argv[2], deadline) || deadline == 0) {
        std::fprintf(stderr, "usage: %s <parent> <deadline ms> <module> <probe> <plug-in file> <question>\n",
                     argv[0]);
        return 2;
    }
    // A scanner outlives no catalog: when the process that started it ends
    // (killed while a plug-in hangs here), so does the scanner. The parent
    // is the one named: a catalog's process may itself be process 1.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != static_cast<pid_t>(parent))
        return 4;
    // The orphans of the plug-in's processes come here, wherever they went.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t self = ::getpid();
    const pid_t worker = ::fork();
    if (worker < 0) {
        std::fprintf(stderr, "%s: cannot start its worker: %s\n", argv[0], std::strerror(errno));
        return 5;
    }
    if (worker == 0) {
        ::setpgid(0, 0);
        RunWorker(self, argv + 3);
    }
    ::setpgid(worker, worker);

    const long long end = NowMs() + deadline;
    int status = 0;
    bool ended = false;
    while (!ended) {
        const pid_t got = ::waitpid(worker, &status, WNOHANG);
        if (got == worker) {
            ended = true;
        } else if (got < 0 && errno != EINTR) {
            break;
        } else if (NowMs() >= end) {
            ::kill(-worker, SIGKILL);
            ::kill(worker, SIGKILL);
            while (::waitpid(worker, &status, 0) < 0 && errno == EINTR) {
            }
            EndDescendants();
            WriteLine("worker\tdeadline");
            return 0;
        } else {
            Sleep(kWaitStepNs);
        }
    }
    ::kill(-worker, SIGKILL);
    EndDescendants();
    if (!ended)
        WriteLine("worker\tlost");
    else if (WIFSIGNALED(status))
        WriteLine("worker\tsignal\t" + std::to_string(WTERMSIG(status)));
    else
        WriteLine("worker\texit\t" + std::to_string(WEXITSTATUS(status)));
    return 0;
}
