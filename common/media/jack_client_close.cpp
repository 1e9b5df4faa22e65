#include "common/media/jack_client_close.h"

#include <dirent.h>
#include <jack/jack.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Qev::media {

namespace {

// Where JACK puts its clients' notification sockets on Linux.
constexpr const char* kSocketFolder = "/dev/shm";
// The longest wait for a quiet notification thread.
constexpr auto kMostQuietWait = std::chrono::seconds(1);
constexpr auto kQuietPoll = std::chrono::microseconds(200);

// The path of a client's notification socket, as JACK names it: the name
// with its slashes made underscores, the user's id unless the server is
// shared between users, and the socket's number (0).
std::string SocketPath(const char* clientName)
{
    std::string name = clientName;
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    std::string path = std::string(kSocketFolder) + "/jack_" + name;
    if (!std::getenv("JACK_PROMISCUOUS_SERVER"))
        path += "_" + std::to_string(::getuid());
    path += "_0";
    // JACK cuts the path to the size of the address.
    const std::size_t most = sizeof(sockaddr_un::sun_path) - 1;
    if (path.size() > most)
        path.resize(most);
    return path;
}

struct Socket {
    int fd;
    dev_t device;
    ino_t inode;
};

// The connected sockets of the process bound to that path: the accepted end
// of a notification socket keeps its listening socket's address.
std::vector<Socket> SocketsAt(const std::string& path)
{
    std::vector<Socket> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return found;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end || fd == own)
            continue;
        struct stat status {};
        if (::fstat(static_cast<int>(fd), &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        sockaddr_un address{};
        socklen_t size = sizeof(address);
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
            address.sun_family != AF_UNIX || size <= offsetof(sockaddr_un, sun_path))
            continue;
        const std::size_t length = ::strnlen(address.sun_path, size - offsetof(sockaddr_un, sun_path));
        if (std::string(address.sun_path, length) != path)
            continue;
        int listening = 0;
        socklen_t optionSize = sizeof(listening);
        if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_ACCEPTCONN, &listening, &optionSize) != 0 || listening)
            continue;
        found.push_back({static_cast<int>(fd), status.st_dev, status.st_ino});
    }
    ::closedir(folder);
    return found;
}

bool SameSocket(const Socket& socket)
{
    struct stat status {};
    return ::fstat(socket.fd, &status) == 0 && status.st_dev == socket.device && status.st_ino == socket.inode;
}

// The thread of the process blocked reading that descriptor, if one is;
// unknown where the threads' system calls cannot be read.
struct Reader {
    bool readable = false;
    std::optional<long> thread;
};

Reader ReaderOf(int fd)
{
    Reader reader;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return reader;
    char expected[32];
    std::snprintf(expected, sizeof(expected), "%ld 0x%x ", static_cast<long>(SYS_read), static_cast<unsigned>(fd));
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream call(std::string("/proc/self/task/") + entry->d_name + "/syscall");
        std::string line;
        if (!std::getline(call, line))
            continue;
        reader.readable = true;
        if (line.rfind(expected, 0) == 0) {
            reader.thread = std::strtol(entry->d_name, nullptr, 10);
            break;
        }
    }
    ::closedir(tasks);
    return reader;
}

// The end of a notification thread, asked of the thread by a signal: its
// handler looks at where the signal stopped the thread. At the read of the
// notification socket (about to make the call, in it, restarted after the
// handler, or just back from it interrupted) the thread holds no lock, and
// the handler ends it as the C library's own asynchronous cancellation does
// from its signal handler; anywhere else it lets the thread go on.
enum Verdict : int { kAsked, kEnded, kBusy, kAbandoned };

struct EndRequest {
    std::atomic<long> thread{0};
    std::atomic<int> fd{-1};
    std::atomic<int> verdict{kAbandoned};
};
EndRequest g_request;
static_assert(std::atomic<long>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
// One request at a time.
std::mutex g_endLock;
constexpr auto kMostVerdictWait = std::chrono::milliseconds(200);

// Whether the instruction before the one at that address is in its page
// (read only then: the page before may not be mapped).
bool PreviousInPage(std::uintptr_t address, std::size_t size) { return address % 4096 >= size; }

// Whether the stopped thread stands at a read of that descriptor.
bool StandsAtRead(const ucontext_t& context, int fd)
{
#if defined(__x86_64__)
    const greg_t* registers = context.uc_mcontext.gregs;
    const auto address = static_cast<std::uintptr_t>(registers[REG_RIP]);
    const auto* at = reinterpret_cast<const unsigned char*>(address);
    if (registers[REG_RDI] != fd)
        return false;
    // "syscall" at the instruction pointer with the call's number: about to
    // read, or a read the kernel restarts after the handler.
    if (registers[REG_RAX] == SYS_read)
        return at[0] == 0x0f && at[1] == 0x05;
    // Just past it, interrupted.
    return registers[REG_RAX] == -EINTR && PreviousInPage(address, 2) && at[-2] == 0x0f && at[-1] == 0x05;
#elif defined(__aarch64__)
    const auto address = static_cast<std::uintptr_t>(context.uc_mcontext.pc);
    const auto* at = reinterpret_cast<const std::uint32_t*>(address);
    constexpr std::uint32_t kSvc0 = 0xd4000001;
    if (context.uc_mcontext.regs[8] != SYS_read)
        return false;
    const auto first = static_cast<long>(context.uc_mcontext.regs[0]);
    if (first == fd)
        return at[0] == kSvc0;
    return first == -EINTR && PreviousInPage(address, 4) && at[-1] == kSvc0;
#else
    (void)context;
    (void)fd;
    return false;
#endif
}

void OnEndRequest(int, siginfo_t* info, void* context)
{
    const int saved = errno;
    if (info->si_code == SI_TKILL && info->si_pid == ::getpid() && ::syscall(SYS_gettid) == g_request.thread.load()) {
        const bool reading = StandsAtRead(*static_cast<const ucontext_t*>(context), g_request.fd.load());
        int asked = kAsked;
        if (g_request.verdict.compare_exchange_strong(asked, reading ? kEnded : kBusy) && reading)
            ::pthread_exit(PTHREAD_CANCELED);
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

// Asks the thread of that id, which stood at its read of the descriptor a
// moment ago, to end there; the thread's verdict, kAbandoned when it gave
// none in time.
Verdict AskToEnd(long thread, int fd)
{
    const int signal = EndSignal();
    if (signal == 0)
        return kAbandoned;
    g_request.thread = thread;
    g_request.fd = fd;
    g_request.verdict = kAsked;
    if (::syscall(SYS_tgkill, ::getpid(), thread, signal) != 0) {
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

// Ends the notification thread of this process's client of that name (as
// jack_get_client_name reports it) where it waits for its next notification
// with nothing left to read, 1 s at most; false when it could not be told
// apart (no such socket, or two clients of that name in the process on two
// servers), stayed busy, or cannot be ended so here: the close then cancels
// it as JACK does. Until then it answers the server as before.
bool EndNotificationsAtRead(const char* clientName)
{
    if (!clientName || EndSignal() == 0)
        return false;
    const std::vector<Socket> sockets = SocketsAt(SocketPath(clientName));
    if (sockets.size() != 1)
        return false;
    const Socket socket = sockets.front();
    const std::lock_guard guard(g_endLock);
    const auto limit = std::chrono::steady_clock::now() + kMostQuietWait;
    for (;;) {
        int unread = 0;
        if (!SameSocket(socket) || ::ioctl(socket.fd, FIONREAD, &unread) != 0)
            return false;
        const Reader reader = ReaderOf(socket.fd);
        if (!reader.readable)
            return false;
        // An ended thread is on its way out: JACK's close joins it. A busy
        // one, or one that did not answer in time, is asked again.
        if (unread == 0 && reader.thread && AskToEnd(*reader.thread, socket.fd) == kEnded)
            return true;
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(kQuietPoll);
    }
}

// The close itself (CloseJackClient).
int CloseNow(jack_client_t* client)
{
    jack_deactivate(client);
    // Its server has not gone away.
    jack_on_shutdown(client, nullptr, nullptr);
    jack_on_info_shutdown(client, nullptr, nullptr);
    // (Before the close: inside it, JACK holds its library's lock of
    // openings and closes.)
    EndNotificationsAtRead(jack_get_client_name(client));
    return jack_client_close(client);
}

// The clients to close at the exit, and those closed there (a close that
// comes after, from a static object's end, finds its client gone).
class ExitCloses {
public:
    static ExitCloses& The()
    {
        // Never destroyed: closes come until the process's very end.
        static auto* closes = new ExitCloses;
        return *closes;
    }

    void Add(jack_client_t* client)
    {
        std::lock_guard guard(m_lock);
        if (!m_registered) {
            m_registered = true;
            std::atexit(&ExitCloses::AtExit);
        }
        m_open.push_back(client);
    }

    // False when the client was closed at the exit already.
    bool Remove(jack_client_t* client)
    {
        std::lock_guard guard(m_lock);
        std::erase(m_open, client);
        return std::find(m_closed.begin(), m_closed.end(), client) == m_closed.end();
    }

private:
    static void AtExit() { The().CloseAll(); }

    void CloseAll()
    {
        std::vector<jack_client_t*> left;
        {
            std::lock_guard guard(m_lock);
            left.swap(m_open);
            m_closed.insert(m_closed.end(), left.begin(), left.end());
        }
        if (left.empty())
            return;
        // A server that answers nobody keeps a close waiting: the exit goes on
        // without it after a bound.
        auto closed = std::make_shared<std::promise<void>>();
        std::future<void> done = closed->get_future();
        std::thread closer([left, closed] {
            for (jack_client_t* client : left)
                CloseNow(client);
            closed->set_value();
        });
        if (done.wait_for(std::chrono::duration<double>(kMostExitCloseSeconds)) == std::future_status::ready)
            closer.join();
        else
            closer.detach();
    }

    std::mutex m_lock;
    bool m_registered = false;
    std::vector<jack_client_t*> m_open;
    std::vector<jack_client_t*> m_closed;
};

}  // namespace

int CloseJackClient(jack_client_t* client)
{
    if (!client || !ExitCloses::The().Remove(client))
        return 0;
    return CloseNow(client);
}

void CloseAtExit(jack_client_t* client)
{
    if (client)
        ExitCloses::The().Add(client);
}

jack_client_t* OpenedJackClient(const char* name, jack_options_t options, jack_status_t* status, ...)
{
    const char* server = nullptr;
    if (options & JackServerName) {
        std::va_list rest;
        va_start(rest, status);
        server = va_arg(rest, const char*);
        va_end(rest);
    }
    jack_client_t* client = server ? jack_client_open(name, options, status, server)
                                   : jack_client_open(name, options, status);
    CloseAtExit(client);
    return client;
}

}  // namespace Qev::media
