#include "common/media/jack_client_close.h"

#include <dirent.h>
#include <jack/jack.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/media/jack_activation.h"
#include "common/media/jack_server_gone.h"
#include "common/media/jack_threads.h"

namespace Qev::media {

namespace {

constexpr auto kQuietPoll = std::chrono::microseconds(200);

// A client's name as JACK writes it into its files' names: its slashes made
// underscores.
std::string FileName(const char* clientName)
{
    std::string name = clientName ? clientName : "";
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return name;
}

// Whether the server is shared between users: JACK's files then leave out
// the user's id.
bool Promiscuous() { return std::getenv("JACK_PROMISCUOUS_SERVER") != nullptr; }

// The path of a client's notification socket, as JACK names it: the name,
// the user's id unless the server is shared between users, and the
// socket's number (0).
std::string SocketPath(const char* clientName)
{
    std::string path = std::string(kJackSocketFolder) + "/jack_" + FileName(clientName);
    if (!Promiscuous())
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

// Ends the notification thread of this process's client of that name (as
// jack_get_client_name reports it) where it waits for its next notification
// with nothing left to read, 1 s at most; false when it could not be told
// apart (no such socket, or two clients of that name in the process on two
// servers), stayed busy, or cannot be ended so here: the close then cancels
// it as JACK does. Until then it answers the server as before.
bool EndNotificationsAtRead(const char* clientName)
{
    if (!clientName)
        return false;
    const std::vector<Socket> sockets = SocketsAt(SocketPath(clientName));
    if (sockets.size() != 1)
        return false;
    const Socket socket = sockets.front();
    const auto limit = std::chrono::steady_clock::now() + kMostThreadEndWait;
    for (;;) {
        int unread = 0;
        if (!SameSocket(socket) || ::ioctl(socket.fd, FIONREAD, &unread) != 0)
            return false;
        const Reader reader = ReaderOf(socket.fd);
        if (!reader.readable)
            return false;
        // An ended thread is on its way out: JACK's close joins it. A busy
        // one, or one that did not answer in time, is asked again.
        if (unread == 0 && reader.thread && AskToEndAtRead(*reader.thread, socket.fd) == ThreadEnd::kEnded)
            return true;
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(kQuietPoll);
    }
}

// The close itself (CloseJackClient).
int CloseNow(jack_client_t* client)
{
    GuardJackThreads();
    DeactivateJackClient(client);
    // Its server has not gone away.
    jack_on_shutdown(client, nullptr, nullptr);
    jack_on_info_shutdown(client, nullptr, nullptr);
    // (Before the close: inside it, JACK holds its library's lock of
    // openings and closes.)
    EndNotificationsAtRead(jack_get_client_name(client));
    const int result = jack_client_close(client);
    ForgetJackClient(client);
    return result;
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
        // without it after a bound. Every client leaves the server's graph
        // first: one left in it as the process ends never runs its cycle
        // again, and the server, which reaps the clients of an ended process
        // only between requests, waits in each request that changes the graph
        // (other processes' openings among them) for a cycle that never ends,
        // the client timeout each time, while more processes end so (seen as
        // a server that served no process for minutes). A client out of the
        // graph is reaped at once.
        auto closed = std::make_shared<std::promise<void>>();
        std::future<void> done = closed->get_future();
        std::thread closer([left, closed] {
            for (jack_client_t* client : left)
                DeactivateJackClient(client);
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
    GuardJackThreads();
    if (client)
        ExitCloses::The().Add(client);
}

namespace {

// libjack keeps one table of the synchronisation segments of the server's
// clients for the whole process, by the clients' numbers on the server: it
// maps a client's segment as one of the process's clients hears of its
// opening, unmaps it as one hears of its close, and unmaps them all as the
// process's last client closes. A client that closes unheard (while the
// process's clients that would hear of it are closing, their notification
// threads ended) stays mapped under its number for as long as the process
// has another client open, its segment gone from the server. A client that
// the process opens then and that the server gives that number is taken as
// mapped already: its process thread waits on the gone client's segment,
// which nobody wakes, and at every cycle the server waits for it for its
// client timeout, serving nobody meanwhile. So a client opened must have its
// own segment mapped; its close unmaps what its number held.
constexpr int kMostSynchroReopenings = 3;

// Where JACK puts its synchronisation segments.
std::string SynchroFolder() { return std::string(kJackSocketFolder) + "/" + kJackSynchroPrefix; }

// The path of a client's synchronisation segment, as JACK names it.
std::string SynchroPath(const std::string& server, const char* clientName)
{
    std::string path = SynchroFolder();
    if (!Promiscuous())
        path += std::to_string(::getuid()) + "_";
    return path + JackServerName(server) + "_" + FileName(clientName);
}

// Whether the process maps the client's own segment (a mapping of that path
// whose file is still there), or maps none that is gone (a library that
// synchronises its clients otherwise); true where the mappings cannot be
// read.
bool MapsItsOwnSynchro(jack_client_t* client, const std::string& server)
{
    std::ifstream maps("/proc/self/maps");
    if (!maps)
        return true;
    const std::string path = SynchroPath(server, jack_get_client_name(client));
    const std::string folder = SynchroFolder();
    bool gone = false;
    for (std::string line; std::getline(maps, line);) {
        if (line.ends_with(path))
            return true;
        gone = gone || (line.find(folder) != std::string::npos && line.ends_with(" (deleted)"));
    }
    return !gone;
}

}  // namespace

jack_client_t* OpenWithItsOwnSynchro(const std::function<jack_client_t*()>& open, const std::string& server)
{
    jack_client_t* client = open();
    for (int again = 0; client && again < kMostSynchroReopenings && !MapsItsOwnSynchro(client, server); ++again) {
        CloseNow(client);
        client = open();
    }
    return client;
}

jack_client_t* OpenedJackClient(const char* name, jack_options_t options, jack_status_t* status, ...)
{
    const char* server = nullptr;
    if (options & ::JackServerName) {
        std::va_list rest;
        va_start(rest, status);
        server = va_arg(rest, const char*);
        va_end(rest);
    }
    GuardJackThreads();
    jack_client_t* client = OpenWithItsOwnSynchro(
        [&] { return server ? jack_client_open(name, options, status, server) : jack_client_open(name, options, status); },
        server ? server : "");
    CloseAtExit(client);
    return client;
}

}  // namespace Qev::media
