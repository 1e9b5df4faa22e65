#include "hosts/editor/app/shell_hand_over.h"
#include "common/threads/signal_stack.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace qev::editor {

namespace {

// A path as a message line shows it: a very long one by its start and its end.
std::string Shortened(const std::string& path)
{
    constexpr std::size_t kHead = 60, kTail = 40;
    return path.size() <= kHead + kTail + 3 ? path : path.substr(0, kHead) + "..." + path.substr(path.size() - kTail);
}

constexpr char kGoOn = 'G';
constexpr char kRefused = 'R';
constexpr char kAccepted = 'A';
// A sender that stops half-way does not hold the editor's other senders long.
constexpr int kConnectionTimeoutMs = 5000;

class FileDescriptor {
 public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const noexcept { return m_fd; }

 private:
    int m_fd;
};

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool WaitFor(int fd, short events)
{
    pollfd entry{fd, events, 0};
    int ready = 0;
    do
        ready = ::poll(&entry, 1, kConnectionTimeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        if (!WaitFor(fd, POLLOUT))
            return false;
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        if (!WaitFor(fd, POLLIN))
            return false;
        const ssize_t read = ::recv(fd, data, size, 0);
        if (read < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (read <= 0)
            return false;
        data += read;
        size -= static_cast<std::size_t>(read);
    }
    return true;
}

// A connection to the editor on the socket; -1 when none listens there.
int ConnectTo(const std::string& socketPath)
{
    sockaddr_un address;
    if (!MakeAddress(socketPath, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsOwnUser(int connection)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace

std::string HandOverSocketPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    std::string path(runtime);
    if (path.back() != '/')
        path += '/';
    return path + kHandOverSocketName;
}

std::string ShellOpenRequest(const std::string& path)
{
    return "[open(\"" + path + "\")]";
}

HandOverResult SendShellRequest(const std::string& socketPath, const std::string& request)
{
    const FileDescriptor connection(ConnectTo(socketPath));
    if (connection.Get() < 0)
        return HandOverResult::NoEditor;
    // A request past 4 GiB is announced as the largest length: refused all the same.
    const std::uint64_t length = request.size();
    const std::uint32_t announced = length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(length);
    const char header[4] = {static_cast<char>(announced & 0xFF), static_cast<char>((announced >> 8) & 0xFF),
                            static_cast<char>((announced >> 16) & 0xFF), static_cast<char>(announced >> 24)};
    char answer = 0;
    if (!WriteAll(connection.Get(), header, sizeof header) || !ReadAll(connection.Get(), &answer, 1))
        return HandOverResult::NoEditor;
    if (answer != kGoOn)
        return HandOverResult::Refused;
    if (!WriteAll(connection.Get(), request.data(), request.size()) || !ReadAll(connection.Get(), &answer, 1))
        return HandOverResult::NoEditor;
    return answer == kAccepted ? HandOverResult::Delivered : HandOverResult::Refused;
}

std::optional<int> HandOverToRunningEditor(const ShellCommand& command, const std::string& socketPath,
                                           std::ostream& err)
{
    const int probe = ConnectTo(socketPath);
    if (probe < 0)
        return std::nullopt;
    ::close(probe);
    for (const std::string& file : command.files) {
        const std::string request = ShellOpenRequest(file);
        switch (SendShellRequest(socketPath, request)) {
        case HandOverResult::Delivered:
            break;
        case HandOverResult::Refused:
            err << "QevraGUI: the running editor refused the request to open " << Shortened(file) << " (" << request.size()
                << " bytes; at most " << kMaxShellRequestBytes << ")\n";
            return 1;
        case HandOverResult::NoEditor:
            err << "QevraGUI: the running editor did not take the request to open " << Shortened(file) << '\n';
            return 1;
        }
    }
    return 0;
}

std::vector<std::string> TakeOwnRequests(ShellCommand& command)
{
    std::vector<std::string> requests;
    if (!command.dde)
        return requests;
    for (const std::string& file : command.files)
        requests.push_back(ShellOpenRequest(file));
    command.files.clear();
    return requests;
}

CShellRequestServer::~CShellRequestServer()
{
    Stop();
}

bool CShellRequestServer::Listen(const std::string& socketPath, Deliver deliver)
{
    Stop();
    sockaddr_un address;
    if (!MakeAddress(socketPath, address))
        return false;
    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.Get() < 0)
        return false;
    if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EADDRINUSE)
            return false;
        // Another editor's, or a socket left behind by one that ended without
        // removing it; anything else there is not the editor's to remove.
        const int other = ConnectTo(socketPath);
        if (other >= 0) {
            ::close(other);
            return false;
        }
        struct stat there{};
        if (::lstat(socketPath.c_str(), &there) != 0 || !S_ISSOCK(there.st_mode))
            return false;
        ::unlink(socketPath.c_str());
        if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return false;
    }
    struct stat info{};
    if (::listen(listener.Get(), 16) != 0 || ::stat(socketPath.c_str(), &info) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::unlink(socketPath.c_str());
        return false;
    }
    m_path = socketPath;
    m_inode = info.st_ino;
    m_deliver = std::move(deliver);
    m_listener = ::dup(listener.Get());
    ::fcntl(m_listener, F_SETFD, FD_CLOEXEC);
    m_thread = std::thread(tqc::WithSignalStack([this] { Serve(); }));
    return true;
}

void CShellRequestServer::Stop()
{
    if (m_thread.joinable()) {
        const char wake = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &wake, 1);
        m_thread.join();
    }
    for (int* fd : {&m_listener, &m_wake[0], &m_wake[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    // The socket file is removed only while it is still this server's.
    struct stat info{};
    if (!m_path.empty() && ::stat(m_path.c_str(), &info) == 0 && info.st_ino == m_inode)
        ::unlink(m_path.c_str());
    m_path.clear();
}

void CShellRequestServer::Serve()
{
    for (;;) {
        pollfd entries[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (entries[1].revents)
            return;
        const FileDescriptor connection(::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.Get() >= 0 && IsOwnUser(connection.Get()))
            ServeConnection(connection.Get());
    }
}

void CShellRequestServer::ServeConnection(int connection)
{
    unsigned char header[4];
    if (!ReadAll(connection, reinterpret_cast<char*>(header), sizeof header))
        return;
    const std::uint32_t length = header[0] | (header[1] << 8) | (header[2] << 16) | (std::uint32_t(header[3]) << 24);
    if (length > kMaxShellRequestBytes) {
        WriteAll(connection, &kRefused, 1);
        return;
    }
    std::string request(length, '\0');
    if (!WriteAll(connection, &kGoOn, 1) || !ReadAll(connection, request.data(), length))
        return;
    WriteAll(connection, &kAccepted, 1);
    m_deliver(std::move(request));
}

CShellRequestServer::Deliver DeliverToApplication(CQevraGUIApp& app)
{
    return [&app](std::string request) {
        app.GetPlatform().PostToGuiThread([&app, request = std::move(request)] { app.OnDDECommand(request); });
    };
}

void TakeShellStart(CQevraGUIApp& app, CShellRequestServer& server, ShellCommand command,
                    const std::string& socketPath)
{
    server.Listen(socketPath, DeliverToApplication(app));
    for (const std::string& request : TakeOwnRequests(command))
        app.OnDDECommand(request);
    app.SetShellCommand(std::move(command));
}

}  // namespace qev::editor
