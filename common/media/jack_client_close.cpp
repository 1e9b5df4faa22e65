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

// Where JACK puts its clients' notification sockets on Linux.
constexpr const char* kSocketFolder = "/dev/shm";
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

}  // namespace

bool WaitForQuietJackNotifications(const char* clientName)
{
    if (!clientName)
        return false;
    const std::vector<Socket> sockets = SocketsAt(SocketPath(clientName));
    if (sockets.size() != 1)
        return false;
    const Socket socket = sockets.front();
    const auto limit = std::chrono::steady_clock::now() + kMostQuietWait;
    for (;;) {
        int unread = 0;
        if (!SameSocket(socket) || ::ioctl(socket.fd, FIONREAD, &unread) != 0)
            return false;
        const Reader reader = ReaderOf(socket.fd);
        if (!reader.readable)
            return false;
        if (unread == 0 && reader.thread)
            return true;
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(kQuietPoll);
    }
}

namespace {

// The closes left to do, and the thread that does them: made once, kept for
// the life of the process. Once the process exits none starts (its clients
// go with it, as a crashed process's do), and the exit waits a little for
// one under way, so that none runs while the libraries' statics are undone.
struct LeftCloses {
    std::mutex lock;
    std::condition_variable added, done;
    std::deque<std::function<void()>> closes;
    pid_t closer = 0;
    bool exiting = false;
    int running = 0;
};

constexpr auto kMostExitWait = std::chrono::seconds(2);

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
        FinishJackCloses();  // the opening lock, which finishes them
    }
}

}  // namespace

void LeaveJackClose(std::function<void()> close)
{
    LeftCloses& left = Left();
    {
        const std::lock_guard guard(left.lock);
        // Registered after the sound libraries' own statics, so run before
        // they are undone.
        static const bool registered = std::atexit(&StopClosingAtExit) == 0;
        (void)registered;
        left.closes.push_back(std::move(close));
    }
    // Done now when no other process holds the lock (its holder does it).
    if (const JackClientOpening opening(JackClientOpening::IfFree::kIfFree); opening.Held())
        return;
    {
        const std::lock_guard guard(left.lock);
        // One closing thread per process (a forked child makes its own).
        if (left.closer != ::getpid()) {
            left.closer = ::getpid();
            std::thread(&CloseWhatIsLeft).detach();
        }
    }
    left.added.notify_one();
}

void FinishJackCloses()
{
    const JackClientOpening opening;  // does them
}

void DoLeftJackCloses()
{
    LeftCloses& left = Left();
    for (;;) {
        std::function<void()> close;
        {
            const std::lock_guard guard(left.lock);
            if (left.closes.empty() || left.exiting)
                return;
            close = std::move(left.closes.front());
            left.closes.pop_front();
            ++left.running;
        }
        close();
        {
            const std::lock_guard guard(left.lock);
            --left.running;
        }
        left.done.notify_all();
    }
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
    LeaveJackClose([client, name = std::string(name ? name : "")] {
        WaitForQuietJackNotifications(name.c_str());
        jack_client_close(client);
    });
}

}  // namespace Qev::media
