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
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/media/jack_client_opening.h"

namespace Qev::media {

namespace {

using Clock = std::chrono::steady_clock;

// Where JACK puts its clients' notification sockets on Linux.
constexpr const char* kSocketFolder = "/dev/shm";
// The wait for a quiet notification thread, outside the openings' lock, and
// the look again under it.
constexpr auto kMostQuietWait = std::chrono::seconds(1);
constexpr auto kQuietRecheck = std::chrono::milliseconds(5);
constexpr auto kQuietPoll = std::chrono::microseconds(200);
// A close left this long is made even if its notification thread stays busy.
constexpr auto kMostLeft = std::chrono::seconds(3);
constexpr auto kMostFinish = std::chrono::seconds(5);
constexpr auto kMostExitWait = std::chrono::seconds(2);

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

enum class Notifications { kQuiet, kBusy, kUnknown };

// Whether the notification thread of the process's client of that name is
// quiet, looked at until it is or the limit passes (once when it has).
Notifications QuietBy(const std::string& clientName, Clock::time_point limit)
{
    if (clientName.empty())
        return Notifications::kUnknown;
    const std::vector<Socket> sockets = SocketsAt(SocketPath(clientName.c_str()));
    if (sockets.size() != 1)
        return Notifications::kUnknown;
    const Socket socket = sockets.front();
    for (;;) {
        int unread = 0;
        if (!SameSocket(socket) || ::ioctl(socket.fd, FIONREAD, &unread) != 0)
            return Notifications::kUnknown;
        const Reader reader = ReaderOf(socket.fd);
        if (!reader.readable)
            return Notifications::kUnknown;
        if (unread == 0 && reader.thread)
            return Notifications::kQuiet;
        if (Clock::now() >= limit)
            return Notifications::kBusy;
        std::this_thread::sleep_for(kQuietPoll);
    }
}

// A close to make, and since when it waits.
struct Close {
    std::string clientName;
    std::function<void()> close;
    Clock::time_point since;
};

// The closes left to do, and the thread that does them: made once, kept for
// the life of the process. Once the process exits none starts (its clients
// go with it, as a crashed process's do), and the exit waits a little for
// one under way, so that none runs while the libraries' statics are undone.
struct LeftCloses {
    std::mutex lock;
    std::condition_variable added, done;
    std::deque<Close> closes;
    pid_t closer = 0;
    bool exiting = false;
    int running = 0;
};

LeftCloses& Left()
{
    static auto* left = new LeftCloses;
    return *left;
}

void StopClosingAtExit()
{
    LeftCloses& left = Left();
    std::unique_lock guard(left.lock);
    left.exiting = true;
    left.done.wait_for(guard, kMostExitWait, [&] { return left.running == 0; });
}

// Made under the openings' lock: the close, if its notification thread is
// quiet by the limit, or it waited past kMostLeft, or the thread cannot be
// told apart. True when made (or dropped because the process exits).
bool CloseIfQuiet(Close& close, Clock::time_point limit)
{
    if (QuietBy(close.clientName, limit) == Notifications::kBusy && Clock::now() - close.since < kMostLeft)
        return false;
    LeftCloses& left = Left();
    {
        const std::lock_guard guard(left.lock);
        if (left.exiting)
            return true;
        ++left.running;
    }
    close.close();
    {
        const std::lock_guard guard(left.lock);
        --left.running;
    }
    left.done.notify_all();
    return true;
}

// Outside the openings' lock: until the notification threads of the closes
// left are quiet, kMostQuietWait at most.
void WaitForLeftQuiet()
{
    std::vector<std::string> names;
    {
        LeftCloses& left = Left();
        const std::lock_guard guard(left.lock);
        for (const Close& close : left.closes)
            names.push_back(close.clientName);
    }
    const auto limit = Clock::now() + kMostQuietWait;
    for (const std::string& name : names)
        QuietBy(name, limit);
}

void CloseWhatIsLeft()
{
    // A close whose server went away writes to a closed socket.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    LeftCloses& left = Left();
    for (;;) {
        {
            std::unique_lock guard(left.lock);
            left.added.wait(guard, [&] { return !left.closes.empty() && !left.exiting; });
        }
        WaitForLeftQuiet();
        const JackClientOpening opening;  // its holder makes those now quiet
    }
}

// Wakes the closing thread, made first if the process has none (a forked
// child makes its own).
void WakeCloser()
{
    LeftCloses& left = Left();
    {
        const std::lock_guard guard(left.lock);
        if (left.closer != ::getpid()) {
            left.closer = ::getpid();
            std::thread(&CloseWhatIsLeft).detach();
        }
    }
    left.added.notify_one();
}

}  // namespace

bool WaitForQuietJackNotifications(const char* clientName)
{
    return clientName && QuietBy(clientName, Clock::now() + kMostQuietWait) == Notifications::kQuiet;
}

void LeaveJackClose(const std::string& clientName, std::function<void()> close)
{
    // Registered after the sound libraries' own statics, so run before they
    // are undone.
    static const bool registered = std::atexit(&StopClosingAtExit) == 0;
    (void)registered;
    Close left{clientName, std::move(close), Clock::now()};
    QuietBy(clientName, left.since + kMostQuietWait);
    {
        // Made now when no other process holds the lock (and this thread
        // does not already).
        const JackClientOpening opening(JackClientOpening::IfFree::kIfFree);
        if (opening.Held() && CloseIfQuiet(left, Clock::now() + kQuietRecheck))
            return;
    }
    {
        LeftCloses& closes = Left();
        const std::lock_guard guard(closes.lock);
        closes.closes.push_back(std::move(left));
    }
    WakeCloser();
}

void FinishJackCloses()
{
    const auto limit = Clock::now() + kMostFinish;
    LeftCloses& left = Left();
    for (;;) {
        WaitForLeftQuiet();
        const JackClientOpening opening;  // its holder makes those now quiet
        if (!opening.Held()) {
            DoLeftJackCloses();  // this thread holds the lock already
            return;
        }
        // Under the lock no close of the process is under way.
        const std::lock_guard guard(left.lock);
        if (left.closes.empty() || left.exiting || Clock::now() > limit)
            return;
    }
}

void DoLeftJackCloses()
{
    LeftCloses& left = Left();
    std::size_t count = 0;
    {
        const std::lock_guard guard(left.lock);
        count = left.closes.size();
    }
    bool kept = false;
    for (; count > 0; --count) {
        Close close;
        {
            const std::lock_guard guard(left.lock);
            if (left.closes.empty() || left.exiting)
                return;
            close = std::move(left.closes.front());
            left.closes.pop_front();
        }
        // No wait under the lock: one look (the closing thread waits).
        if (CloseIfQuiet(close, Clock::now()))
            continue;
        const std::lock_guard guard(left.lock);
        left.closes.push_back(std::move(close));
        kept = true;
    }
    if (kept)
        WakeCloser();
}

void CloseJackClient(jack_client_t* client)
{
    if (!client)
        return;
    jack_deactivate(client);
    // Its server has not gone away.
    jack_on_shutdown(client, nullptr, nullptr);
    jack_on_info_shutdown(client, nullptr, nullptr);
    const char* name = jack_get_client_name(client);
    LeaveJackClose(name ? name : "", [client] { jack_client_close(client); });
}

}  // namespace Qev::media
