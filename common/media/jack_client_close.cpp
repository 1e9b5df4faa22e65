#include "common/media/jack_client_close.h"

#include <dirent.h>
#include <jack/jack.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

void CloseJackClient(jack_client_t* client)
{
    if (!client)
        return;
    jack_deactivate(client);
    // Its server has not gone away.
    jack_on_shutdown(client, nullptr, nullptr);
    jack_on_info_shutdown(client, nullptr, nullptr);
    WaitForQuietJackNotifications(jack_get_client_name(client));
    jack_client_close(client);
}

}  // namespace Qev::media
