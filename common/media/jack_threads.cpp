#include "common/media/jack_threads.h"

#include <dirent.h>
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/system/library_import.h"

namespace Qev::media {

namespace {

// The most notification sockets and synchronisation segments a request
// names (a process has one of each per open client).
constexpr int kMostWaits = 64;
constexpr auto kMostVerdictWait = std::chrono::milliseconds(200);
constexpr auto kEndPoll = std::chrono::microseconds(200);
constexpr auto kMostExitWait = std::chrono::milliseconds(100);

// The request to one thread, read by its signal handler: the thread (its
// kernel id, or its handle), where it may be ended, and its verdict.
enum Verdict : int { kAsked, kEnded, kBusy, kAbandoned };

struct EndRequest {
    std::atomic<long> thread{0};
    std::atomic<pthread_t> handle{0};
    std::atomic<int> sockets[kMostWaits] = {};
    std::atomic<int> socketCount{0};
    std::atomic<std::uintptr_t> starts[kMostWaits] = {};
    std::atomic<std::uintptr_t> ends[kMostWaits] = {};
    std::atomic<int> segmentCount{0};
    std::atomic<int> verdict{kAbandoned};
};
EndRequest g_request;
static_assert(std::atomic<long>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<pthread_t>::is_always_lock_free && std::atomic<std::uintptr_t>::is_always_lock_free);
// One request at a time.
std::mutex g_endLock;

// The threads ended by a request, until libjack's cancel of them: they are on
// their way out, with the request's signal blocked (the handler never
// returns), and are waited for without one.
constexpr int kMostEnding = 64;
std::atomic<pthread_t> g_ending[kMostEnding] = {};
std::atomic<unsigned> g_nextEnding{0};

void NoteEnding(pthread_t thread) { g_ending[g_nextEnding.fetch_add(1) % kMostEnding].store(thread); }

bool TakeEnding(pthread_t thread)
{
    for (std::atomic<pthread_t>& slot : g_ending) {
        pthread_t noted = thread;
        if (slot.compare_exchange_strong(noted, pthread_t{}))
            return true;
    }
    return false;
}

struct Segment {
    std::uintptr_t start, end;
};

// Where JACK's threads of the process wait: the notification sockets (the
// accepted ends keep their listening socket's address in the socket folder)
// and the synchronisation segments mapped.
struct Waits {
    std::vector<int> sockets;
    std::vector<Segment> segments;
};

bool IsNotificationSocket(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
        return false;
    sockaddr_un address{};
    socklen_t size = sizeof(address);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.sun_family != AF_UNIX ||
        size <= offsetof(sockaddr_un, sun_path))
        return false;
    const std::string_view path(address.sun_path, ::strnlen(address.sun_path, size - offsetof(sockaddr_un, sun_path)));
    const std::string folder = std::string(kJackSocketFolder) + "/jack_";
    if (!path.starts_with(folder))
        return false;
    int listening = 0;
    socklen_t optionSize = sizeof(listening);
    return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optionSize) == 0 && !listening;
}

Waits CurrentWaits()
{
    Waits waits;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(folder);
        while (const dirent* entry = ::readdir(folder)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && !*end && fd != own && IsNotificationSocket(static_cast<int>(fd)))
                waits.sockets.push_back(static_cast<int>(fd));
        }
        ::closedir(folder);
    }
    std::ifstream maps("/proc/self/maps");
    const std::string folder = std::string(kJackSocketFolder) + "/" + kJackSynchroPrefix;
    for (std::string line; std::getline(maps, line);) {
        const std::size_t path = line.find(folder);
        if (path == std::string::npos)
            continue;
        Segment segment{};
        if (std::sscanf(line.c_str(), "%zx-%zx", &segment.start, &segment.end) == 2)
            waits.segments.push_back(segment);
    }
    return waits;
}

// Whether the thread that the handler runs on is the one asked.
bool Addressed()
{
    const long thread = g_request.thread.load();
    if (thread != 0)
        return ::syscall(SYS_gettid) == thread;
    const pthread_t handle = g_request.handle.load();
    return handle != 0 && ::pthread_equal(::pthread_self(), handle);
}

// A read of a notification socket with nothing unread.
bool QuietSocket(long fd)
{
    const int count = std::min(g_request.socketCount.load(), kMostWaits);
    for (int i = 0; i < count; ++i)
        if (g_request.sockets[i].load() == fd) {
            int unread = 0;
            return ::ioctl(static_cast<int>(fd), FIONREAD, &unread) == 0 && unread == 0;
        }
    return false;
}

// A wait on a futex of a synchronisation segment.
bool SynchroWait(std::uintptr_t address, long operation)
{
    if ((operation & FUTEX_CMD_MASK) != FUTEX_WAIT)
        return false;
    const int count = std::min(g_request.segmentCount.load(), kMostWaits);
    for (int i = 0; i < count; ++i)
        if (address >= g_request.starts[i].load() && address < g_request.ends[i].load())
            return true;
    return false;
}

// Whether the instruction before the one at that address is in its page
// (read only then: the page before may not be mapped).
bool PreviousInPage(std::uintptr_t address, std::size_t size) { return address % 4096 >= size; }

// Where the stopped thread stands: at one of the waits asked (about to make
// the call, in it, restarted after the handler, or just back from it
// interrupted), the read of a notification socket or a synchronisation
// wait, or elsewhere (-1). For a read, the socket.
constexpr long kElsewhere = -1;
constexpr long kAtSynchro = -2;

long StandsAtWait(const ucontext_t& context)
{
#if defined(__x86_64__)
    const greg_t* registers = context.uc_mcontext.gregs;
    const auto address = static_cast<std::uintptr_t>(registers[REG_RIP]);
    const auto* at = reinterpret_cast<const unsigned char*>(address);
    const long first = registers[REG_RDI];
    const long second = registers[REG_RSI];
    // "syscall" at the instruction pointer with the call's number.
    if (at[0] == 0x0f && at[1] == 0x05) {
        if (registers[REG_RAX] == SYS_read)
            return QuietSocket(first) ? first : kElsewhere;
        if (registers[REG_RAX] == SYS_futex)
            return SynchroWait(static_cast<std::uintptr_t>(first), second) ? kAtSynchro : kElsewhere;
        return kElsewhere;
    }
    // Just past it, interrupted (the call's arguments are still there).
    if (registers[REG_RAX] != -EINTR || !PreviousInPage(address, 2) || at[-2] != 0x0f || at[-1] != 0x05)
        return kElsewhere;
    if (QuietSocket(first))
        return first;
    return SynchroWait(static_cast<std::uintptr_t>(first), second) ? kAtSynchro : kElsewhere;
#elif defined(__aarch64__)
    // At the call alone: back from it, its first argument is gone from x0.
    const auto* at = reinterpret_cast<const std::uint32_t*>(context.uc_mcontext.pc);
    constexpr std::uint32_t kSvc0 = 0xd4000001;
    const auto number = static_cast<long>(context.uc_mcontext.regs[8]);
    const auto first = static_cast<long>(context.uc_mcontext.regs[0]);
    if (at[0] != kSvc0)
        return kElsewhere;
    if (number == SYS_read)
        return QuietSocket(first) ? first : kElsewhere;
    if (number == SYS_futex)
        return SynchroWait(static_cast<std::uintptr_t>(first), static_cast<long>(context.uc_mcontext.regs[1]))
                   ? kAtSynchro
                   : kElsewhere;
    return kElsewhere;
#else
    (void)context;
    return kElsewhere;
#endif
}

void OnEndRequest(int, siginfo_t* info, void* context)
{
    const int saved = errno;
    if (info->si_code == SI_TKILL && info->si_pid == ::getpid() && Addressed()) {
        const long wait = StandsAtWait(*static_cast<const ucontext_t*>(context));
        const bool waiting = wait != kElsewhere;
        // A cancellation that came now, in the middle of the exit, would
        // end the exit wherever it stood: none comes once the thread is
        // told to end.
        int state = PTHREAD_CANCEL_ENABLE;
        if (waiting)
            ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state);
        int asked = kAsked;
        if (g_request.verdict.compare_exchange_strong(asked, waiting ? kEnded : kBusy) && waiting) {
            // The server writes a notification that wants an answer and
            // waits for it, serving nobody meanwhile, while the client is
            // still open: with nobody left to read them, the notification
            // socket is shut, and the server's wait ends at once.
            if (wait >= 0)
                ::shutdown(static_cast<int>(wait), SHUT_RDWR);
            NoteEnding(::pthread_self());
            ::pthread_exit(PTHREAD_CANCELED);
        }
        if (waiting)
            ::pthread_setcancelstate(state, nullptr);
    }
    errno = saved;
}

// The real-time signal of the requests, installed once: the highest one that
// nothing in the process has a handler for; 0 where none is free.
int EndSignal()
{
    static const int signal = [] {
        for (int candidate = SIGRTMAX; candidate >= SIGRTMIN; --candidate) {
            struct sigaction current {};
            if (::sigaction(candidate, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
                current.sa_handler != SIG_DFL)
                continue;
            struct sigaction handler {};
            handler.sa_sigaction = &OnEndRequest;
            handler.sa_flags = SA_SIGINFO | SA_RESTART;
            sigemptyset(&handler.sa_mask);
            if (::sigaction(candidate, &handler, nullptr) == 0)
                return candidate;
        }
        return 0;
    }();
    return signal;
}

// Asks the thread (its kernel id, or else its handle) to end at one of the
// waits; the thread's verdict, kAbandoned when it gave none in time.
Verdict AskToEnd(long thread, pthread_t handle, const Waits& waits)
{
    const int signal = EndSignal();
    if (signal == 0)
        return kAbandoned;
    const std::lock_guard guard(g_endLock);
    const int sockets = std::min(static_cast<int>(waits.sockets.size()), kMostWaits);
    for (int i = 0; i < sockets; ++i)
        g_request.sockets[i] = waits.sockets[static_cast<std::size_t>(i)];
    g_request.socketCount = sockets;
    const int segments = std::min(static_cast<int>(waits.segments.size()), kMostWaits);
    for (int i = 0; i < segments; ++i) {
        g_request.starts[i] = waits.segments[static_cast<std::size_t>(i)].start;
        g_request.ends[i] = waits.segments[static_cast<std::size_t>(i)].end;
    }
    g_request.segmentCount = segments;
    g_request.thread = thread;
    g_request.handle = thread != 0 ? pthread_t{} : handle;
    g_request.verdict = kAsked;
    const int sent = thread != 0 ? static_cast<int>(::syscall(SYS_tgkill, ::getpid(), thread, signal))
                                 : ::pthread_kill(handle, signal);
    if (sent != 0) {
        g_request.verdict = kAbandoned;
        return kAbandoned;
    }
    const auto limit = std::chrono::steady_clock::now() + kMostVerdictWait;
    // (The handler runs at once on a thread that waits: no sleep, whose
    // least is longer than the thread takes.)
    while (g_request.verdict.load() == kAsked && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    // A handler that runs later finds the request abandoned and does nothing.
    int asked = kAsked;
    if (g_request.verdict.compare_exchange_strong(asked, kAbandoned))
        return kAbandoned;
    return static_cast<Verdict>(g_request.verdict.load());
}

// Whether the thread still runs (it has not exited).
bool Runs(pthread_t thread)
{
    clockid_t clock{};
    return ::pthread_getcpuclockid(thread, &clock) == 0;
}

void* ExitAtOnce(void*) { ::pthread_exit(nullptr); }

// The C library loads its unwinder at the first exit of a thread (or
// cancellation) of the process: here, on a thread that nothing cancels.
void LoadUnwinder()
{
    pthread_t thread{};
    if (::pthread_create(&thread, nullptr, &ExitAtOnce, nullptr) == 0)
        ::pthread_join(thread, nullptr);
}

std::mutex g_guardLock;

}  // namespace

void GuardJackThreads()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        LoadUnwinder();
        EndSignal();
    });
    const std::lock_guard guard(g_guardLock);
    // This copy's redirection, set back as the copy goes (a module unloaded).
    static std::optional<ImportRedirect> cancel;
    const std::optional<LibraryImport> import = LibraryImport::Find("libjack.so", "pthread_cancel");
    if (!import || import->Get() != reinterpret_cast<void*>(&::pthread_cancel))
        return;
    cancel.emplace("libjack.so", "pthread_cancel", reinterpret_cast<void*>(&EndJackThread),
                   reinterpret_cast<void*>(&::pthread_cancel));
}

int EndJackThread(pthread_t thread)
{
    if (::pthread_equal(thread, ::pthread_self()))
        return ::pthread_cancel(thread);
    const auto now = std::chrono::steady_clock::now();
    // A thread ended by a request before (its client's notifications, as the
    // close began) is on its way out: its exit takes far less than this.
    // (A handle noted but never taken may be a new thread's.)
    const auto askFrom = TakeEnding(thread) ? now + kMostExitWait : now;
    const auto limit = now + kMostThreadEndWait;
    while (Runs(thread)) {
        if (std::chrono::steady_clock::now() >= askFrom && AskToEnd(0, thread, CurrentWaits()) == kEnded) {
            TakeEnding(thread);
            return 0;
        }
        if (std::chrono::steady_clock::now() > limit)
            return ::pthread_cancel(thread);
        std::this_thread::sleep_for(kEndPoll);
    }
    return 0;
}

ThreadEnd AskToEndAtRead(long thread, int socket)
{
    Waits waits;
    waits.sockets.push_back(socket);
    switch (AskToEnd(thread, pthread_t{}, waits)) {
    case kEnded: return ThreadEnd::kEnded;
    case kBusy: return ThreadEnd::kBusy;
    default: return ThreadEnd::kAbandoned;
    }
}

}  // namespace Qev::media
