#include "qev/remote/RemoteTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <sstream>

#include <boost/asio.hpp>

#include "common/net/connection_admission.h"
#include "common/net/throttled_log.h"
#include "common/threads/signal_stack.h"

namespace Qev::remote {

namespace asio = boost::asio;
using asio::ip::tcp;
using tqc::net::ConnectionAdmission;
using tqc::net::ThrottledLog;

namespace {

// A subscriber that falls this far behind loses notifications.
constexpr std::size_t MAX_QUEUED_NOTIFICATIONS = 4096;
// The most queued messages that one write sends.
constexpr std::size_t MAX_WRITE_BATCH = 64;
// How long a refused connection waits for its peer to close, and how many
// wait at once.
constexpr auto REFUSAL_LINGER = std::chrono::seconds(1);
constexpr std::size_t MAX_LINGERING = 256;
// How long a server that shuts down waits for the answer of a call under way
// before it tells that call's peer that it shuts down.
constexpr auto kShutdownAnswerWait = std::chrono::seconds(2);

// How many connections closed at a deadline or for a bad message the log
// names one by one in a second.
constexpr std::uint32_t kClosedLinesASecond = 100;
// How often a connection that makes many requests tells the admission how
// recent its last one is (it orders the idle connections displaced).
constexpr auto kActivityTouchPeriod = std::chrono::seconds(1);
// When a refused client is told to try again: a connection in the middle of
// a request ends it soon, or its deadline ends it.
constexpr std::uint32_t kRetrySeconds = 1;

// Wrong keys from one address are answered ever more slowly: the n-th of a
// minute (counted again once a minute has passed without one) no sooner than
// min(10 ms * 2^(n-1), 100 ms) after the answer to the one before, so that
// from the fifth on an address learns of at most ten keys a second, however
// many connections it opens. A right key is never held up.
constexpr auto kWrongKeyFirstDelay = std::chrono::milliseconds(10);
constexpr auto kWrongKeyLongestDelay = std::chrono::milliseconds(100);
constexpr auto kWrongKeyMemory = std::chrono::minutes(1);
// The addresses whose wrong keys are remembered at once (the oldest go).
constexpr std::size_t kWrongKeyAddresses = 4096;

// The free room at the end of a connection's buffer for one read.
constexpr std::size_t READ_CHUNK = 16384;
// How long the listener waits after a failure to accept (out of descriptors).
constexpr int ACCEPT_RETRY_MILLISECONDS = 100;

void PutLittleEndian(std::uint8_t* bytes, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint64_t GetLittleEndian(const std::uint8_t* bytes, int width)
{
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= std::uint64_t{bytes[i]} << (8 * i);
    return value;
}

void WriteFrame(tcp::socket& socket, const std::string& body)
{
    std::array<std::uint8_t, 4> length{};
    PutLittleEndian(length.data(), body.size(), 4);
    const std::array<asio::const_buffer, 2> buffers{asio::buffer(length), asio::buffer(body)};
    asio::write(socket, buffers);
}

// The frames of a stream, read with as few reads as the bytes allow: one read
// takes whatever has arrived, a whole frame or several.
class FrameReader {
public:
    enum class Read { kData, kNothing, kEnd };

    // A whole frame held already: its body. Throws for a frame above the
    // maximum size.
    bool Take(std::string& body, std::uint32_t maxMessageSize)
    {
        const std::size_t available = m_end - m_start;
        if (available < 4)
            return false;
        const std::uint64_t size = GetLittleEndian(reinterpret_cast<const std::uint8_t*>(&m_bytes[m_start]), 4);
        if (size > maxMessageSize)
            throw std::runtime_error("a message of " + std::to_string(size) + " bytes exceeds the maximum of " +
                                     std::to_string(maxMessageSize));
        if (available < 4 + size) {
            m_needed = 4 + static_cast<std::size_t>(size);
            return false;
        }
        body.assign(&m_bytes[m_start + 4], static_cast<std::size_t>(size));
        m_start += 4 + static_cast<std::size_t>(size);
        return true;
    }
    // One read of what the socket holds, without waiting unless asked to.
    // Throws for a broken connection or a stream that ends inside a frame.
    // `wait`: the read waits for bytes (up to the socket's receive time-out).
    Read Fill(int socket, bool wait = false)
    {
        Reserve();
        const ssize_t got = ::recv(socket, &m_bytes[m_end], m_bytes.size() - m_end, wait ? 0 : MSG_DONTWAIT);
        if (got > 0) {
            m_end += static_cast<std::size_t>(got);
            return Read::kData;
        }
        if (got == 0) {
            if (m_end != m_start)
                throw std::runtime_error("the server ended the stream inside a message");
            return Read::kEnd;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return Read::kNothing;
        throw boost::system::system_error(boost::system::error_code(errno, boost::system::system_category()));
    }

private:
    static constexpr std::size_t kChunk = 16384;

    // Room after what is held for the frame that has begun and a read.
    void Reserve()
    {
        if (m_start == m_end)
            m_start = m_end = 0;
        if (m_start > 0 && m_bytes.size() - m_end < kChunk) {
            std::memmove(m_bytes.data(), m_bytes.data() + m_start, m_end - m_start);
            m_end -= m_start;
            m_start = 0;
        }
        const std::size_t wanted = std::max(m_start + m_needed, m_end + kChunk);
        if (m_bytes.size() < wanted)
            m_bytes.resize(std::max(wanted, 2 * m_bytes.size()));
        m_needed = 0;
    }

    std::vector<char> m_bytes;
    std::size_t m_start = 0;
    std::size_t m_end = 0;
    std::size_t m_needed = 0;
};

// Waits up to `milliseconds` (-1: without limit) for the socket to be
// readable; false when the time passed.
bool WaitReadable(int socket, int milliseconds)
{
    pollfd polled{socket, POLLIN, 0};
    const int ready = ::poll(&polled, 1, milliseconds);
    return ready > 0 || (ready < 0 && errno == EINTR);
}

bool KeysEqual(const std::string& a, const std::string& b)
{
    // Compares every byte whatever differs first.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

std::string ReadKeyFile(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        throw std::runtime_error("The access key file \"" + path + "\" is not a readable file");
    if ((status.st_mode & 077) != 0)
        throw std::runtime_error("The access key file \"" + path +
                                 "\" may be read or written by others than its owner; it must have mode 0600");
    if (static_cast<std::uint64_t>(status.st_size) > MAX_KEY_SIZE)
        throw std::runtime_error("The access key file \"" + path + "\" is larger than " +
                                 std::to_string(MAX_KEY_SIZE) + " bytes");
    std::ifstream file(path, std::ios::binary);
    std::string key((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file && !file.eof())
        throw std::runtime_error("The access key file \"" + path + "\" cannot be read");
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
        key.pop_back();
    if (key.empty())
        throw std::runtime_error("The access key file \"" + path + "\" is empty");
    return key;
}

// ---- Client -----------------------------------------------------------------------

struct ClientConnection::Socket {
    asio::io_context io;
    tcp::socket socket{io};
};

struct ClientConnection::Pending {
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<bool> finished{false};
    bool failed = false;  // the connection broke
    std::uint8_t status = REPLY_OK;
    std::string payload;
};

// Who reads the socket. A caller waiting for its reply reads it itself, so
// that the reply reaches the thread that waits for it without a hand-off;
// the reader thread reads while no call waits, for the notifications, and
// dispatches the notifications that callers read.
struct ClientConnection::Reading {
    std::mutex role;     // held by whoever reads the socket
    FrameReader frames;  // under the role
    std::atomic<int> callers{0};
    std::atomic<std::uint64_t> roleReleases{0};
    std::mutex lock;  // guards the two below
    std::condition_variable wake;
    std::deque<std::string> notifications;
    bool stop = false;
};

ClientConnection::ClientConnection(const std::string& host, std::uint16_t port, const std::string& key,
                                   std::uint32_t timeoutMilliseconds, std::uint32_t maxMessageSize)
    : m_socket(std::make_unique<Socket>()), m_reading(std::make_unique<Reading>()), m_timeout(timeoutMilliseconds),
      m_maxMessageSize(maxMessageSize)
{
    const std::string where = host + ":" + std::to_string(port);
    m_where = where;
    // Resolving, connecting, presenting the key and reading the answer share
    // one deadline: the connection's time-out.
    asio::io_context& io = m_socket->io;
    tcp::socket& socket = m_socket->socket;
    tcp::resolver resolver(io);
    std::string hello(HANDSHAKE_MAGIC, sizeof HANDSHAKE_MAGIC);
    std::array<std::uint8_t, 8> length{};
    PutLittleEndian(length.data(), key.size(), 8);
    hello.append(reinterpret_cast<const char*>(length.data()), length.size());
    hello += key;
    // The answer, and after a refusal for the caps, when to try again.
    std::array<std::uint8_t, 2> answer{};
    std::size_t answered = 0;
    boost::system::error_code failure;
    bool done = false;
    const auto fail = [&](const boost::system::error_code& error) {
        failure = error;
        done = true;
    };
    resolver.async_resolve(host, std::to_string(port), [&](const boost::system::error_code& error,
                                                           const tcp::resolver::results_type& endpoints) {
        if (error)
            return fail(error);
        asio::async_connect(socket, endpoints, [&](const boost::system::error_code& error, const tcp::endpoint&) {
            if (error)
                return fail(error);
            boost::system::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            asio::async_write(socket, asio::buffer(hello), [&](const boost::system::error_code& written, std::size_t) {
                // A server that refused at once has answered before the hello
                // reached it: its answer is read even when the hello could
                // not be written.
                asio::async_read(socket, asio::buffer(answer.data(), 1),
                                 [&, written](const boost::system::error_code& error, std::size_t got) {
                                     answered = got;
                                     if (error || answer[0] != HANDSHAKE_BUSY)
                                         return fail(!error && written && answer[0] == HANDSHAKE_ACCEPTED ? written
                                                                                                         : error);
                                     // The seconds to wait follow the refusal, when the server says them.
                                     asio::async_read(socket, asio::buffer(answer.data() + 1, 1),
                                                      [&](const boost::system::error_code&, std::size_t more) {
                                                          answered += more;
                                                          fail({});
                                                      });
                                 });
            });
        });
    });
    io.run_for(std::chrono::milliseconds(timeoutMilliseconds));
    if (!done) {
        // Whatever is under way ends here; its handlers run before the
        // variables they use go.
        resolver.cancel();
        boost::system::error_code ignored;
        socket.close(ignored);
        io.restart();
        io.run();
        throw ConnectionError("Cannot connect to " + where + ": no answer to the connection handshake within " +
                              std::to_string(timeoutMilliseconds) + " ms");
    }
    if (answered > 0 && answer[0] == HANDSHAKE_BUSY)
        throw ConnectionError("The server at " + where +
                              " refused the connection: it has as many connections open as it takes" +
                              (answered > 1 && answer[1] > 0 ? "; try again in " + std::to_string(answer[1]) + " s"
                                                             : std::string()));
    if (answered > 0 && answer[0] == HANDSHAKE_REFUSED)
        throw ConnectionError("The server at " + where + " closed the connection: its access key was not accepted");
    if (answered > 0 && answer[0] == HANDSHAKE_SHUTDOWN)
        throw ConnectionError("The server at " + where + " is shutting down");
    if (answered == 0 && (failure == asio::error::eof || failure == asio::error::connection_reset))
        throw ConnectionError("The server at " + where +
                              " closed the connection before it answered the handshake (it may be shutting down)");
    if (!failure && answer[0] != HANDSHAKE_ACCEPTED)
        throw ConnectionError("The server at " + where + " answered the handshake with an unknown answer");
    if (failure)
        throw ConnectionError("Cannot connect to " + where + ": " + failure.message());
    // From here on the socket waits in its reads (a caller waits in its own
    // for its reply), each wait bounded by the time-out.
    const int descriptor = socket.native_handle();
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    SetTimeout(timeoutMilliseconds);
    m_lastWrite = std::chrono::steady_clock::now().time_since_epoch().count();
    m_open = true;
    m_reader = std::thread(tqc::WithSignalStack([this] { ReadLoop(); }));
}

ClientConnection::~ClientConnection()
{
    {
        std::lock_guard lock(m_reading->lock);
        m_reading->stop = true;
    }
    m_reading->wake.notify_all();
    boost::system::error_code ignored;
    m_socket->socket.shutdown(tcp::socket::shutdown_both, ignored);
    if (m_reader.joinable())
        m_reader.join();
    m_socket->socket.close(ignored);
}

void ClientConnection::SetTimeout(std::uint32_t milliseconds)
{
    m_timeout = milliseconds;
    timeval wait{};
    wait.tv_sec = static_cast<time_t>(milliseconds / 1000);
    wait.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    ::setsockopt(m_socket->socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
}

void ClientConnection::Fail(const std::string& why)
{
    std::map<std::uint64_t, std::shared_ptr<Pending>> pending;
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        if (m_failure.empty())
            m_failure = why;
        pending.swap(m_pending);
    }
    for (auto& [id, call] : pending) {
        std::lock_guard lock(call->mutex);
        call->finished = call->failed = true;
        call->done.notify_all();
    }
}

// Under the role: what the socket holds now, frame by frame, or until the
// reply of `until` has come (and the frames read with it are handled); false
// at the end of the stream. Replies go to
// their calls; notifications are dispatched here on the reader thread,
// queued for it on a caller's.
bool ClientConnection::ReadAvailable(bool readerThread, const Pending* until)
{
    std::string body;
    // A caller waits in its first read for its reply (the socket's receive
    // time-out is the connection's); every other read takes what is there.
    bool wait = until != nullptr;
    for (;;) {
        bool done = false;
        // Every whole frame held is handled: what is left is a frame whose
        // rest the socket still has to give.
        while (m_reading->frames.Take(body, m_maxMessageSize.load())) {
            HandleFrame(body, readerThread);
            done = done || (until && until->finished.load());
        }
        if (done)
            return true;
        const FrameReader::Read read = m_reading->frames.Fill(m_socket->socket.native_handle(), wait);
        wait = false;
        switch (read) {
        case FrameReader::Read::kData:
            continue;
        case FrameReader::Read::kNothing:
            return true;
        case FrameReader::Read::kEnd:
            return false;
        }
    }
}

// A call that waited while another reader held the role may read now.
void ClientConnection::ReleaseRole(std::unique_lock<std::mutex>& role)
{
    role.unlock();
    ++m_reading->roleReleases;
    std::vector<std::shared_ptr<Pending>> waiting;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, call] : m_pending)
            waiting.push_back(call);
    }
    for (auto& call : waiting) {
        std::lock_guard lock(call->mutex);
        call->done.notify_all();
    }
}

void ClientConnection::HandleFrame(std::string& body, bool readerThread)
{
    // A reply's header is its first bytes as the archive lays them out (the
    // kind, the request id little-endian, the status): read without one.
    constexpr std::size_t kReplyHeader = 1 + 8 + 1;
    if (!body.empty() && static_cast<std::uint8_t>(body[0]) == REPLY) {
        if (body.size() < kReplyHeader)
            throw std::runtime_error("the server sent a reply without its header");
        const std::uint64_t id = GetLittleEndian(reinterpret_cast<const std::uint8_t*>(body.data()) + 1, 8);
        const auto status = static_cast<std::uint8_t>(body[kReplyHeader - 1]);
        std::shared_ptr<Pending> call;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_pending.find(id);
            if (it == m_pending.end())
                return;  // a call that timed out
            call = it->second;
            m_pending.erase(it);
        }
        std::lock_guard lock(call->mutex);
        call->status = status;
        call->payload = body.substr(kReplyHeader);
        call->finished = true;
        call->done.notify_all();
        return;
    }
    if (body.size() == 1 && static_cast<std::uint8_t>(body[0]) == SHUTDOWN) {
        // The calls under way and the later ones fail with it.
        Fail("The server at " + m_where + " shut down");
        return;
    }
    MessageBuffer buffer(body);
    WireIArchive in(buffer);
    std::uint8_t kind = 0;
    in >> kind;
    if (kind != NOTIFICATION)
        throw std::runtime_error("the server sent a message of unknown kind");
    if (!readerThread) {
        {
            std::lock_guard lock(m_reading->lock);
            m_reading->notifications.push_back(std::move(body));
        }
        m_reading->wake.notify_all();
        return;
    }
    std::string publisher;
    std::int32_t function = 0;
    in >> publisher >> function;
    INotificationSink* sink = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_sinks.find(publisher);
        if (it != m_sinks.end())
            sink = it->second;
    }
    if (sink) {
        try {
            DispatchNotification(function, in, *sink);
        } catch (const std::exception&) {
            // A notification that cannot be read is dropped: it is one-way.
        }
    }
}

// On the reader thread: the notifications that callers read, in the order
// they were read; false once the connection is being closed.
bool ClientConnection::DispatchQueued()
{
    std::deque<std::string> queued;
    {
        std::lock_guard lock(m_reading->lock);
        if (m_reading->stop)
            return false;
        queued.swap(m_reading->notifications);
    }
    for (std::string& body : queued)
        HandleFrame(body, true);
    return true;
}

void ClientConnection::ReadLoop()
{
    // While calls wait, their callers read: the thread looks for queued
    // notifications this often, and reads again once they are done.
    constexpr auto kCallersRead = std::chrono::milliseconds(1);
    // How often a reader waiting on the socket looks whether calls began.
    constexpr int kSocketWaitMilliseconds = 50;
    try {
        for (;;) {
            {
                std::unique_lock lock(m_reading->lock);
                if (m_reading->callers.load() > 0 && m_reading->notifications.empty() && !m_reading->stop)
                    m_reading->wake.wait_for(lock, kCallersRead);
                if (m_reading->stop)
                    return;
            }
            if (!DispatchQueued())
                return;
            KeepAlive();
            if (m_reading->callers.load() > 0 ||
                !WaitReadable(m_socket->socket.native_handle(), kSocketWaitMilliseconds) ||
                m_reading->callers.load() > 0)
                continue;
            std::unique_lock role(m_reading->role, std::try_to_lock);
            if (!role)
                continue;
            // A caller that held the role before may have queued what it read
            // after the queue was last taken: that goes to the sinks before
            // what this thread reads now. Callers queue only under the role,
            // so nothing is queued from here until it is let go.
            if (!DispatchQueued())
                return;
            const bool open = ReadAvailable(true, nullptr);
            ReleaseRole(role);
            if (!open) {
                Fail("The server closed the connection");
                return;
            }
        }
    } catch (const std::exception& e) {
        Fail(std::string("The connection broke: ") + e.what());
    }
}

// Sent nothing for KEEP_ALIVE_MILLISECONDS: a call that asks for no answer
// (the kernel services' message size) tells the server the client is there.
void ClientConnection::KeepAlive()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto last = std::chrono::steady_clock::duration(m_lastWrite.load());
    if (now - last < std::chrono::milliseconds(KEEP_ALIVE_MILLISECONDS) || !m_open)
        return;
    RequestHeader header;
    header.target = KERNEL_SERVICES_INTERFACE;
    header.function = KernelServices::GetMaxMessageSize::id;
    header.oneWay = true;
    try {
        Exchange(header, [](WireOArchive&) {});
    } catch (const ConnectionError&) {
        // A connection that broke says so to its next call.
    }
}

std::string ClientConnection::Exchange(RequestHeader& header,
                                       const std::function<void(WireOArchive&)>& writeArguments,
                                       const std::string& rawArguments)
{
    auto call = std::make_shared<Pending>();
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            throw ConnectionError(m_failure.empty() ? "The connection is closed" : m_failure);
        header.requestID = m_nextRequest++;
        if (!header.oneWay)
            m_pending[header.requestID] = call;
    }
    WireOArchive out;
    WriteRequestHeader(out, header);
    writeArguments(out);
    struct Waiting {
        explicit Waiting(std::atomic<int>& callers, bool counts) : callers(counts ? &callers : nullptr)
        {
            if (this->callers)
                ++*this->callers;
        }
        ~Waiting()
        {
            if (callers)
                --*callers;
        }
        std::atomic<int>* callers;
    } waiting(m_reading->callers, !header.oneWay);
    try {
        std::lock_guard lock(m_writeMutex);
        WriteFrame(m_socket->socket, out.Bytes() + rawArguments);
        m_lastWrite = std::chrono::steady_clock::now().time_since_epoch().count();
    } catch (const std::exception& e) {
        Fail(std::string("The connection broke: ") + e.what());
        throw ConnectionError(m_failure);
    }
    if (header.oneWay)
        return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeout.load());
    bool timedOut = false;
    while (!call->finished.load() && !timedOut) {
        // Counted before the try: a holder that lets the role go after a
        // failed try is seen in the wait below. Counted after it, a release
        // between the two would leave this call waiting, its reply unread,
        // until its time-out.
        const std::uint64_t releases = m_reading->roleReleases.load();
        std::unique_lock role(m_reading->role, std::try_to_lock);
        if (role) {
            // This caller reads until its reply has come.
            try {
                // Each round waits in its first read, at most the socket's
                // receive time-out.
                while (!call->finished.load()) {
                    if (std::chrono::steady_clock::now() >= deadline) {
                        timedOut = true;
                        break;
                    }
                    if (!ReadAvailable(false, call.get())) {
                        Fail("The server closed the connection");
                        break;
                    }
                }
            } catch (const std::exception& e) {
                Fail(std::string("The connection broke: ") + e.what());
            }
            ReleaseRole(role);
            break;
        }
        std::unique_lock lock(call->mutex);
        timedOut = !call->done.wait_until(lock, deadline, [&] {
            return call->finished.load() || m_reading->roleReleases.load() != releases;
        });
    }
    if (!call->finished.load()) {
        std::lock_guard pendingLock(m_mutex);
        m_pending.erase(header.requestID);
        throw ConnectionError(RESPONSE_TIMED_OUT);
    }
    if (call->failed) {
        std::lock_guard pendingLock(m_mutex);
        throw ConnectionError(m_failure);
    }
    if (call->status != REPLY_OK) {
        MessageBuffer buffer(call->payload);
        WireIArchive in(buffer);
        std::string text;
        in >> text;
        throw RemoteError(text);
    }
    return std::move(call->payload);
}

std::string ClientConnection::RawCall(const std::string& target, std::uint64_t token, std::int32_t function,
                                      bool oneWay, const std::string& argumentBytes)
{
    RequestHeader header;
    header.target = target;
    header.token = token;
    header.function = function;
    header.oneWay = oneWay;
    return Exchange(header, [](WireOArchive&) {}, argumentBytes);
}

void ClientConnection::Subscribe(const std::string& publisherName, INotificationSink* sink)
{
    {
        std::lock_guard lock(m_mutex);
        m_sinks[publisherName] = sink;
    }
    RequestHeader header;
    header.kind = REQUEST_SUBSCRIBE;
    header.target = publisherName;
    Exchange(header, [](WireOArchive&) {});
}

void ClientConnection::Unsubscribe(const std::string& publisherName)
{
    RequestHeader header;
    header.kind = REQUEST_UNSUBSCRIBE;
    header.target = publisherName;
    try {
        Exchange(header, [](WireOArchive&) {});
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_sinks.erase(publisherName);
        throw;
    }
    std::lock_guard lock(m_mutex);
    m_sinks.erase(publisherName);
}

// ---- Stubs ------------------------------------------------------------------------

namespace ks = KernelServices;
namespace pc = PatchControl;

Token KernelServicesClient::ConnectPatch(const std::string& name, std::uint64_t instanceID)
{
    return Call<ks::ConnectPatch>(name, instanceID);
}
void KernelServicesClient::DisconnectPatch(Token token) { Call<ks::DisconnectPatch>(token); }
std::set<std::uint64_t> KernelServicesClient::GetOpenPatches() { return Call<ks::GetOpenPatches>(); }
std::string KernelServicesClient::GetPatchName(std::uint64_t instanceID) { return Call<ks::GetPatchName>(instanceID); }
std::uint32_t KernelServicesClient::GetMaxMessageSize() { return Call<ks::GetMaxMessageSize>(); }

std::string PatchControlChannelClient::GetPublisherName() { return Call<pc::GetPublisherName>(); }
bool PatchControlChannelClient::IsStopped() { return Call<pc::IsStopped>(); }
bool PatchControlChannelClient::StartPatch(bool oneWay)
{
    return oneWay ? Call<pc::StartPatch>(CallSemantics::OneWay) : Call<pc::StartPatch>();
}
time_duration PatchControlChannelClient::GetPatchTime() { return Call<pc::GetPatchTime>(); }
std::uint64_t PatchControlChannelClient::GetInstanceID() { return Call<pc::GetInstanceID>(); }
void PatchControlChannelClient::StopPatch() { Call<pc::StopPatch>(); }
parameter_value PatchControlChannelClient::get_block_parameter_value(const std::string& label,
                                                                     const std::string& parameterID)
{
    return Call<pc::get_block_parameter_value>(label, parameterID);
}
void PatchControlChannelClient::set_block_parameter_value(const std::string& label, const std::string& parameterID,
                                                          const parameter_value& value)
{
    Call<pc::set_block_parameter_value>(label, parameterID, value);
}
parameter_value PatchControlChannelClient::get_subpatch_parameter_pin_value(const std::string& pinID)
{
    return Call<pc::get_subpatch_parameter_pin_value>(pinID);
}
void PatchControlChannelClient::set_subpatch_parameter_pin_value(const std::string& pinID,
                                                                 const parameter_value& value)
{
    Call<pc::set_subpatch_parameter_pin_value>(pinID, value);
}
void PatchControlChannelClient::set_parameter_values(const std::vector<parameter_info>& values)
{
    Call<pc::set_parameter_values>(values);
}
output_value PatchControlChannelClient::GetBlockOutputValue(const std::string& label, const std::string& outputID)
{
    return Call<pc::GetBlockOutputValue>(label, outputID);
}
output_value PatchControlChannelClient::GetSubpatchOutputPinValue(const std::string& pinID)
{
    return Call<pc::GetSubpatchOutputPinValue>(pinID);
}
bool PatchControlChannelClient::AddBlockParameterListener(const std::string& label, const std::string& parameterID)
{
    return Call<pc::AddBlockParameterListener>(label, parameterID);
}
bool PatchControlChannelClient::AddSubpatchParameterPinListener(const std::string& pinID)
{
    return Call<pc::AddSubpatchParameterPinListener>(pinID);
}
void PatchControlChannelClient::RemoveBlockParameterListener(const std::string& label, const std::string& parameterID)
{
    Call<pc::RemoveBlockParameterListener>(label, parameterID);
}
void PatchControlChannelClient::RemoveSubpatchParameterPinListener(const std::string& pinID)
{
    Call<pc::RemoveSubpatchParameterPinListener>(pinID);
}
bool PatchControlChannelClient::AddBlockOutputListener(const std::string& label, const std::string& outputID)
{
    return Call<pc::AddBlockOutputListener>(label, outputID);
}
bool PatchControlChannelClient::AddSubpatchOutputPinListener(const std::string& pinID)
{
    return Call<pc::AddSubpatchOutputPinListener>(pinID);
}
void PatchControlChannelClient::RemoveBlockOutputListener(const std::string& label, const std::string& outputID)
{
    Call<pc::RemoveBlockOutputListener>(label, outputID);
}
void PatchControlChannelClient::RemoveSubpatchOutputPinListener(const std::string& pinID)
{
    Call<pc::RemoveSubpatchOutputPinListener>(pinID);
}
void PatchControlChannelClient::RemoveAllListeners() { Call<pc::RemoveAllListeners>(); }
void PatchControlChannelClient::SetNotificationMode(notification_mode mode) { Call<pc::SetNotificationMode>(mode); }
bool PatchControlChannelClient::set_block_input_init_info(const std::string& label, const std::string& inputID,
                                                          const input_init_value& value)
{
    return Call<pc::set_block_input_init_info>(label, inputID, value);
}
void PatchControlChannelClient::set_block_input_value(const std::string& label, const std::string& inputID,
                                                      const input_value& value)
{
    Call<pc::set_block_input_value>(label, inputID, value);
}
void PatchControlChannelClient::SetOutlivesClients(bool outlives) { Call<pc::SetOutlivesClients>(outlives); }

// ---- Server -----------------------------------------------------------------------

bool IsLoopbackAddress(const std::string& address)
{
    boost::system::error_code error;
    const asio::ip::address parsed = asio::ip::make_address(address, error);
    return !error && parsed.is_loopback();
}

bool IsAllInterfacesAddress(const std::string& address)
{
    boost::system::error_code error;
    const asio::ip::address parsed = asio::ip::make_address(address, error);
    return !error && parsed.is_unspecified();
}

void CheckServerConfig(const ServerConfig& config)
{
    boost::system::error_code error;
    asio::ip::make_address(config.interfaceAddress, error);
    if (error)
        throw std::runtime_error("The interface \"" + config.interfaceAddress + "\" is no IP address");
    if (config.key.empty() && !IsLoopbackAddress(config.interfaceAddress))
        throw std::runtime_error("Without an access key the server listens on the loopback interface only, not on \"" +
                                 config.interfaceAddress + "\"");
}

namespace {

}  // namespace

struct Server::Impl {
    ServerConfig config;
    // One context per server thread, each run by its thread alone: a
    // connection lives on one of them, so that its reads, calls made at once
    // and writes never pass from one thread to another. The first also
    // accepts.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    asio::io_context& io;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::optional<asio::thread_pool> calls;
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptRetry{io};
    std::atomic<unsigned> nextContext{0};
    std::atomic<std::size_t> lingering{0};  // refused connections waiting for their peer to close
    std::vector<std::thread> threads;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::map<ConnectionID, std::shared_ptr<Connection>> connections;
    std::optional<ConnectionAdmission> admission;  // under the mutex
    std::map<std::string, std::set<ConnectionID>> subscribers;
    ConnectionID nextID = 1;
    ThrottledLog refusedOverall;
    ThrottledLog refusedFromAddress;
    ThrottledLog acceptFailures;
    ThrottledLog failures;
    // Each connection closed at a deadline or for a bad message is said, up
    // to a burst a second: a flood of them costs the log a line a second.
    ThrottledLog closed{std::chrono::seconds(1), kClosedLinesASecond};
    // A wrong key is said at most once a second, with the count of those
    // folded into the line.
    ThrottledLog wrongKeys;
    struct WrongKeys {
        std::uint32_t count = 0;
        std::chrono::steady_clock::time_point last;        // the last wrong key
        std::chrono::steady_clock::time_point lastAnswer;  // when the last was answered
    };
    std::map<std::string, WrongKeys> wrongKeysOf;  // by peer address, under the mutex

    // When a wrong key from the address that arrives now is answered.
    std::chrono::steady_clock::time_point WrongKeyAnswer(const std::string& address)
    {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex);
        if (wrongKeysOf.size() >= kWrongKeyAddresses && !wrongKeysOf.count(address)) {
            auto oldest = std::min_element(wrongKeysOf.begin(), wrongKeysOf.end(),
                                           [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
            wrongKeysOf.erase(oldest);
        }
        WrongKeys& keys = wrongKeysOf[address];
        if (now - keys.last > kWrongKeyMemory)
            keys.count = 0;
        keys.last = now;
        const std::uint32_t doublings = std::min<std::uint32_t>(keys.count++, 16);
        const auto delay = std::min<std::chrono::steady_clock::duration>(kWrongKeyFirstDelay * (1u << doublings),
                                                                         kWrongKeyLongestDelay);
        keys.lastAnswer = std::max(now, keys.lastAnswer) + delay;
        return keys.lastAnswer;
    }

    explicit Impl(unsigned threads) : contexts(MakeContexts(threads)), io(*contexts.front()) {}

    static std::vector<std::unique_ptr<asio::io_context>> MakeContexts(unsigned threads)
    {
        std::vector<std::unique_ptr<asio::io_context>> made;
        for (unsigned i = 0; i < std::max(1u, threads); ++i)
            made.push_back(std::make_unique<asio::io_context>(1));
        return made;
    }
    // The context of the next connection, in turn.
    asio::io_context& NextContext() { return *contexts[nextContext++ % contexts.size()]; }

    void Log(const std::string& line) const
    {
        if (config.log)
            config.log(line);
    }
};

class Server::Connection : public std::enable_shared_from_this<Server::Connection> {
public:
    Connection(Server& server, ConnectionID id, ConnectionAdmission::Id admitted, asio::io_context& context,
               tcp::socket socket, std::string peer)
        : id(id), admitted(admitted), m_server(server), m_impl(*server.m_impl), m_context(context),
          m_strand(asio::make_strand(context)), m_socket(std::move(socket)), m_deadline(m_strand),
          m_shutdownWait(m_strand), m_refusal(m_strand), m_peer(std::move(peer))
    {
    }

    void Start()
    {
        asio::dispatch(m_strand, [self = shared_from_this()] { self->BeginHandshake(); });
    }

    // Queues a framed message; false when a notification had to be dropped.
    bool Enqueue(std::string frame, bool notification)
    {
        {
            std::lock_guard lock(m_queueMutex);
            if (m_closed)
                return true;
            if (notification && (m_notifications >= MAX_QUEUED_NOTIFICATIONS ||
                                 m_unreadBytes + frame.size() > m_impl.config.maxUnreadBytes))
                return false;
            m_unreadBytes += frame.size();
            if (notification)
                ++m_notifications;
            m_queue.push_back({std::move(frame), notification});
        }
        asio::post(m_strand, [self = shared_from_this()] { self->Write(); });
        return true;
    }

    // Closes the socket and ends the connection (on any thread). With
    // `shutdown`, the peer is told first that the server shuts down; a call
    // under way is answered before (a stop that a block holds up fails with
    // the block's name, and the host's stop that it asked for is what shuts
    // the server), for at most kShutdownAnswerWait.
    void Close(bool shutdown = false)
    {
        asio::post(m_strand, [self = shared_from_this(), shutdown] {
            if (shutdown && self->m_calling && !self->m_finished) {
                self->m_shutdownAfterCall = true;
                self->m_shutdownWait.expires_after(kShutdownAnswerWait);
                self->m_shutdownWait.async_wait([self](const boost::system::error_code& error) {
                    if (!error && self->m_shutdownAfterCall)
                        self->EndWithShutdown();
                });
                return;
            }
            if (shutdown && !self->m_finished)
                self->TellShutdown();
            self->Finish();
        });
    }

    const ConnectionID id;
    const ConnectionAdmission::Id admitted;

    // The body of each of the server's threads: its context.
    static void Run(Server& server, asio::io_context& context);
    // Accepts the next connection.
    static void Accept(Server& server);

private:
    // Takes an accepted connection (of the context) in, or refuses it.
    static void Admit(Server& server, asio::io_context& context, tcp::socket socket);
    static void Refuse(Impl& impl, tcp::socket socket, std::uint32_t retrySeconds);

    struct Queued {
        std::string frame;
        bool notification;
    };

    void BeginHandshake()
    {
        m_deadline.expires_after(std::chrono::milliseconds(m_impl.config.handshakeMilliseconds));
        m_deadline.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
            if (!error && !self->m_accepted)
                self->Finish();
        });
        ReadInto(asio::buffer(m_hello), &Connection::OnHello);
    }

    void OnHello(const boost::system::error_code& error)
    {
        if (error || m_finished)
            return Finish();
        const std::uint64_t keySize = GetLittleEndian(m_hello.data() + sizeof HANDSHAKE_MAGIC, 8);
        if (std::memcmp(m_hello.data(), HANDSHAKE_MAGIC, sizeof HANDSHAKE_MAGIC) != 0) {
            LogClosed("its first bytes are no handshake of this server's protocol");
            return Finish();
        }
        if (keySize > MAX_KEY_SIZE) {
            LogClosed("its handshake announces a key of " + std::to_string(keySize) + " bytes, above the " +
                      std::to_string(MAX_KEY_SIZE) + " the server takes");
            return Finish();
        }
        m_body.assign(static_cast<std::size_t>(keySize), '\0');
        ReadInto(asio::buffer(m_body), &Connection::OnKey);
    }

    void OnKey(const boost::system::error_code& error)
    {
        if (error || m_finished)
            return Finish();
        if (!m_impl.config.key.empty() && !KeysEqual(m_body, m_impl.config.key)) {
            // Said, so that the client can tell a wrong key from a server
            // that went; the whole hello is read, so the answer arrives.
            // Logged, and answered after the address's delay (its handshake
            // deadline still ends it).
            m_impl.wrongKeys.Write(m_impl.config.log,
                                   "[RCF] Refused the connection from " + m_peer + ": its access key was not accepted");
            m_refusal.expires_at(m_impl.WrongKeyAnswer(PeerAddress()));
            m_refusal.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
                if (error || self->m_finished)
                    return;
                self->WriteAtOnce(std::string(1, static_cast<char>(HANDSHAKE_REFUSED)));
                self->Finish();
            });
            return;
        }
        m_accepted = true;
        m_deadline.cancel();
        boost::system::error_code ignored;
        // Replies go out at once where the socket takes them (SendOnStrand).
        m_socket.non_blocking(true, ignored);
        SendOnStrand(std::string(1, static_cast<char>(HANDSHAKE_ACCEPTED)));
        m_body.clear();
        m_lastRequest = std::chrono::steady_clock::now();
        m_lastTouch = m_lastRequest;
        Raise(kPastTheHandshake);
        ArmDeadline();
        ProcessRequests();
    }

    // How far a connection has proven itself: one that is still in its
    // handshake is displaced before one that gave its key, and that one
    // before one that was served (ConnectionAdmission::Raise).
    static constexpr std::uint8_t kPastTheHandshake = 1;
    static constexpr std::uint8_t kServed = 2;
    void Raise(std::uint8_t standing)
    {
        std::lock_guard lock(m_impl.mutex);
        m_impl.admission->Raise(admitted, standing);
    }

    // ---- Deadlines after the handshake ----
    // A connection that asks nothing for the idle time, and one whose
    // request does not arrive whole within the request time, is closed with
    // a log line; while the server works on its call, or reads nothing of
    // it because its peer leaves its replies unread, neither runs. One timer,
    // rearmed when it fires early, or when a request begins to arrive.

    std::chrono::steady_clock::time_point DeadlineDue() const
    {
        using namespace std::chrono;
        const ServerConfig& config = m_impl.config;
        if (m_partial && config.requestMilliseconds > 0)
            return m_partialSince + milliseconds(config.requestMilliseconds);
        if (config.idleMilliseconds > 0)
            return m_lastRequest + milliseconds(config.idleMilliseconds);
        return steady_clock::time_point::max();
    }

    // A timer due at or before the deadline looks again when it fires: only
    // an earlier deadline (a request begun) rearms it, not every request.
    void ArmDeadline()
    {
        if (m_finished)
            return;
        const auto due = DeadlineDue();
        if (due == std::chrono::steady_clock::time_point::max())
            return;
        if (m_armedFor != std::chrono::steady_clock::time_point{} && m_armedFor <= due)
            return;
        m_armedFor = due;
        m_deadline.expires_at(due);
        m_deadline.async_wait([self = shared_from_this(), due](const boost::system::error_code& error) {
            if (error || self->m_finished || self->m_armedFor != due)
                return;
            self->m_armedFor = {};
            self->OnDeadline();
        });
    }

    void OnDeadline()
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_calling || m_paused) {
            // Nothing of the peer's is waited for meanwhile: its times begin again.
            m_lastRequest = now;
            if (m_partial)
                m_partialSince = now;
            return ArmDeadline();
        }
        if (now < DeadlineDue())
            return ArmDeadline();
        if (m_partial) {
            const std::size_t held = m_inEnd - m_inStart;
            LogClosed(held < 4 ? "the length of a message was cut after " + std::to_string(held) + " of its 4 bytes, " +
                                     MillisecondsText(m_impl.config.requestMilliseconds) + " ago"
                               : "a message of " + std::to_string(m_partialSize) + " bytes had " +
                                     std::to_string(held - 4) + " of them after " +
                                     MillisecondsText(m_impl.config.requestMilliseconds));
        } else {
            LogClosed("it asked nothing for " + MillisecondsText(m_impl.config.idleMilliseconds));
        }
        Finish();
    }

    static std::string MillisecondsText(std::uint32_t milliseconds)
    {
        return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                        : std::to_string(milliseconds) + " ms";
    }

    // The peer's address without its port.
    std::string PeerAddress() const { return m_peer.substr(0, m_peer.rfind(':')); }

    void LogClosed(const std::string& why)
    {
        m_impl.closed.Write(m_impl.config.log, "[RCF] Closed the connection from " + m_peer + ": " + why);
    }

    // ---- What the admission knows of the connection ----
    // Busy while a request is in hand (arriving or being answered on a call
    // thread), waiting otherwise; how recent its last request is, told at
    // most once a period.
    void NoteActivity(bool busy)
    {
        const auto now = std::chrono::steady_clock::now();
        if (busy == m_busy && (busy || now - m_lastTouch < kActivityTouchPeriod))
            return;
        m_busy = busy;
        m_lastTouch = now;
        std::lock_guard lock(m_impl.mutex);
        if (busy)
            m_impl.admission->MarkBusy(admitted);
        else
            m_impl.admission->MarkWaiting(admitted, now);
    }

    // A message the server writes as it closes: at once, as far as the socket
    // takes it.
    void WriteAtOnce(const std::string& bytes)
    {
        boost::system::error_code ignored;
        m_socket.non_blocking(true, ignored);
        m_socket.write_some(asio::buffer(bytes), ignored);
    }

    void TellShutdown()
    {
        if (!m_accepted)
            return WriteAtOnce(std::string(1, static_cast<char>(HANDSHAKE_SHUTDOWN)));
        {
            std::lock_guard lock(m_queueMutex);
            // A frame half written would make the notice unreadable.
            if (m_writing || !m_queue.empty())
                return;
        }
        WriteAtOnce(Frame(std::string(1, static_cast<char>(SHUTDOWN))));
    }

    // On the strand: the shutdown that waited for a call's answer.
    void EndWithShutdown()
    {
        m_shutdownAfterCall = false;
        m_shutdownWait.cancel();
        if (!m_finished)
            TellShutdown();
        Finish();
    }

    // Whether the shutdown that waits for a call's answer can be told: the
    // answer has been written.
    bool AnswerWritten()
    {
        std::lock_guard lock(m_queueMutex);
        return !m_writing && m_queue.empty();
    }

    // On the strand: the requests that have arrived whole, one after the
    // other; then more reading. A call for the call threads (a slow one) holds
    // the requests after it until it has been answered; one that the handler
    // makes at once is made here, on the thread that read it, and so is its
    // reply sent, without any hand-off between threads.
    void ProcessRequests()
    {
        while (!m_finished && !m_calling && !m_paused) {
            const std::size_t available = m_inEnd - m_inStart;
            if (available < 4)
                break;
            const std::uint64_t size =
                GetLittleEndian(reinterpret_cast<const std::uint8_t*>(m_in.data() + m_inStart), 4);
            // A message above the maximum size ends the connection.
            if (size > m_impl.config.maxMessageSize) {
                LogClosed("a message of " + std::to_string(size) + " bytes exceeds the maximum of " +
                          std::to_string(m_impl.config.maxMessageSize));
                return Finish();
            }
            if (available < 4 + size) {
                m_inNeeded = 4 + static_cast<std::size_t>(size);
                m_partialSize = static_cast<std::size_t>(size);
                break;
            }
            const std::string_view body(m_in.data() + m_inStart + 4, static_cast<std::size_t>(size));
            m_inStart += 4 + static_cast<std::size_t>(size);
            m_lastRequest = std::chrono::steady_clock::now();
            m_partial = false;
            if (!std::exchange(m_served, true))
                Raise(kServed);
            bool declined = false;
            std::string reply;
            try {
                reply = Respond(body, true, declined);
            } catch (const std::exception& e) {
                // A request whose header cannot be read ends the connection.
                LogClosed(std::string("a request that cannot be read (") + e.what() + ")");
                return Finish();
            }
            if (declined) {
                // The call runs on the call threads, so that a slow one holds
                // no connection's reading or writing.
                m_calling = true;
                NoteActivity(true);
                m_body.assign(body);
                asio::post(*m_impl.calls, [self = shared_from_this(), work = asio::make_work_guard(m_context)] {
                    bool readable = true;
                    std::string answer;
                    try {
                        bool unused = false;
                        answer = self->Respond(self->m_body, false, unused);
                    } catch (const std::exception&) {
                        readable = false;
                    }
                    asio::post(self->m_strand, [self, readable, answer = std::move(answer)]() mutable {
                        self->Handled(readable, std::move(answer));
                    });
                });
                break;
            }
            if (!reply.empty())
                SendOnStrand(std::move(reply));
            Backpressure();
        }
        if (m_finished)
            return;
        if (!m_calling) {
            // A request begun and not whole: its bytes have the request time
            // to come from now on.
            const bool partial = m_inEnd > m_inStart;
            if (partial && !m_partial)
                m_partialSince = std::chrono::steady_clock::now();
            m_partial = partial;
            // A request that has not arrived whole is nothing the server is
            // doing for the client: only a call in hand counts as busy.
            NoteActivity(false);
        }
        if (m_accepted)
            ArmDeadline();
        if (!m_calling && !m_paused)
            ReadMore();
    }

    // A peer that leaves replies unread beyond the bound is read no further
    // until it has read below half of it (OnWritten).
    void Backpressure()
    {
        std::lock_guard lock(m_queueMutex);
        if (m_unreadBytes > m_impl.config.maxUnreadBytes)
            m_paused = true;
    }

    // On the strand: reads what the socket holds into the free end of the
    // buffer (one read for one or several requests), the buffer made room
    // in for a request that has begun to arrive.
    void ReadMore()
    {
        if (m_reading || m_finished)
            return;
        if (m_inStart == m_inEnd) {
            m_inStart = m_inEnd = 0;
        } else if (m_inStart > 0 && m_in.size() - m_inEnd < READ_CHUNK) {
            std::memmove(m_in.data(), m_in.data() + m_inStart, m_inEnd - m_inStart);
            m_inEnd -= m_inStart;
            m_inStart = 0;
        }
        const std::size_t wanted = std::max(m_inEnd + READ_CHUNK, m_inNeeded);
        if (m_in.size() < wanted)
            m_in.resize(std::max(wanted, m_in.size() * 2));
        m_inNeeded = 0;
        m_reading = true;
        m_socket.async_read_some(
            asio::buffer(m_in.data() + m_inEnd, m_in.size() - m_inEnd),
            asio::bind_executor(m_strand, [self = shared_from_this()](const boost::system::error_code& error,
                                                                      std::size_t bytes) {
                self->m_reading = false;
                if (error || self->m_finished)
                    return self->Finish();
                self->m_inEnd += bytes;
                self->ProcessRequests();
            }));
    }

    void Handled(bool readable, std::string reply)
    {
        m_calling = false;
        if (m_finished)
            return Release();
        if (!readable)
            return Finish();
        if (!reply.empty())
            SendOnStrand(std::move(reply));
        if (m_shutdownAfterCall) {
            // No request after it: the notice follows the answer (OnWritten).
            if (AnswerWritten())
                EndWithShutdown();
            return;
        }
        Backpressure();
        ProcessRequests();
    }

    // The reply frame to one request (empty for a one-way call). With
    // `atOnce`, a call that the handler does not make at once is declined
    // (`declined` turns true) and nothing of it is done.
    std::string Respond(std::string_view body, bool atOnce, bool& declined)
    {
        MessageBuffer buffer(body);
        WireIArchive in(buffer);
        const RequestHeader header = ReadRequestHeader(in);
        // The reply as it is when the call succeeds: its result follows the
        // header in the same archive.
        std::optional<WireOArchive> reply(std::in_place);
        const std::uint8_t kind = REPLY;
        const std::uint8_t ok = REPLY_OK;
        *reply << kind << header.requestID << ok;
        std::string error;
        if (header.kind == REQUEST_CALL) {
            try {
                if (!atOnce) {
                    m_server.m_handler.Call(id, header, in, *reply);
                } else if (!m_server.m_handler.CallAtOnce(id, header, in, *reply)) {
                    declined = true;
                    return {};
                }
            } catch (const std::exception& e) {
                error = e.what();
            }
        } else {
            std::lock_guard lock(m_impl.mutex);
            std::set<ConnectionID>& ids = m_impl.subscribers[header.target];
            if (header.kind == REQUEST_SUBSCRIBE)
                ids.insert(id);
            else
                ids.erase(id);
            if (ids.empty())
                m_impl.subscribers.erase(header.target);
        }
        if (header.oneWay)
            return {};
        if (!error.empty()) {
            const std::uint8_t failed = REPLY_ERROR;
            reply.emplace();
            *reply << kind << header.requestID << failed << error;
        }
        return Frame(reply->Bytes());
    }

    // On the strand: a frame written straight to the socket when nothing is
    // queued before it and the socket takes it now; what it does not take is
    // queued and written as the queue is.
    void SendOnStrand(std::string frame)
    {
        {
            std::lock_guard lock(m_queueMutex);
            if (m_closed)
                return;
            if (!m_writing && m_queue.empty()) {
                boost::system::error_code error;
                const std::size_t written = m_socket.write_some(asio::buffer(frame), error);
                if (!error && written == frame.size())
                    return;
                if (error && error != asio::error::would_block && error != asio::error::try_again) {
                    asio::post(m_strand, [self = shared_from_this()] { self->Finish(); });
                    return;
                }
                frame.erase(0, error ? 0 : written);
            }
            m_unreadBytes += frame.size();
            m_queue.push_back({std::move(frame), false});
        }
        Write();
    }

    // On the strand: writes what is queued (a bounded batch in one gather
    // write) unless a write is under way.
    void Write()
    {
        if (m_writing || m_finished)
            return;
        m_batch.clear();
        {
            std::lock_guard lock(m_queueMutex);
            for (const Queued& queued : m_queue) {
                if (m_batch.size() == MAX_WRITE_BATCH)
                    break;
                m_batch.push_back(asio::buffer(queued.frame));
            }
            if (m_batch.empty())
                return;
            m_writing = true;
        }
        asio::async_write(m_socket, m_batch,
                          asio::bind_executor(m_strand, [self = shared_from_this()](
                                                            const boost::system::error_code& error, std::size_t) {
                              self->OnWritten(error);
                          }));
    }

    void OnWritten(const boost::system::error_code& error)
    {
        bool resume = false;
        {
            std::lock_guard lock(m_queueMutex);
            m_writing = false;
            if (!error && !m_finished) {
                for (std::size_t i = 0; i < m_batch.size(); ++i) {
                    m_unreadBytes -= m_queue.front().frame.size();
                    if (m_queue.front().notification)
                        --m_notifications;
                    m_queue.pop_front();
                }
                if (m_paused && m_unreadBytes <= m_impl.config.maxUnreadBytes / 2) {
                    m_paused = false;
                    resume = true;
                }
            }
        }
        m_batch.clear();
        if (error || m_finished)
            return Finish();
        if (m_shutdownAfterCall && !m_calling) {
            if (AnswerWritten())
                return EndWithShutdown();
            return Write();
        }
        if (resume)
            ProcessRequests();
        Write();
    }

    // Reads the buffer full, then goes on with `next` on the strand.
    void ReadInto(asio::mutable_buffer buffer, void (Connection::*next)(const boost::system::error_code&))
    {
        asio::async_read(m_socket, buffer,
                         asio::bind_executor(m_strand, [self = shared_from_this(), next](
                                                           const boost::system::error_code& error, std::size_t) {
                             ((*self).*next)(error);
                         }));
    }

    // On the strand: the end of the connection, once.
    void Finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        {
            std::lock_guard lock(m_queueMutex);
            m_closed = true;  // the queue goes with the connection
        }
        boost::system::error_code ignored;
        m_deadline.cancel();
        m_shutdownWait.cancel();
        m_refusal.cancel();
        m_socket.shutdown(tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
        // A call under way ends first (Handled).
        if (!m_calling)
            Release();
    }

    // On the strand, after the last call: the server lets the connection go.
    void Release()
    {
        {
            std::lock_guard lock(m_impl.mutex);
            for (auto it = m_impl.subscribers.begin(); it != m_impl.subscribers.end();) {
                it->second.erase(id);
                it = it->second.empty() ? m_impl.subscribers.erase(it) : std::next(it);
            }
        }
        if (m_accepted) {
            try {
                m_server.m_handler.ConnectionClosed(id);
            } catch (const std::exception& e) {
                m_impl.failures.Write(m_impl.config.log, std::string("[RCF] Closing a connection failed: ") + e.what());
            }
        }
        std::lock_guard lock(m_impl.mutex);
        m_impl.connections.erase(id);
        m_impl.admission->Release(admitted);
    }

    static std::string Frame(const std::string& body)
    {
        std::string frame;
        frame.reserve(4 + body.size());
        frame.resize(4);
        PutLittleEndian(reinterpret_cast<std::uint8_t*>(frame.data()), body.size(), 4);
        return frame.append(body);
    }

    Server& m_server;
    Server::Impl& m_impl;
    asio::io_context& m_context;
    asio::strand<asio::io_context::executor_type> m_strand;
    tcp::socket m_socket;
    asio::steady_timer m_deadline;
    asio::steady_timer m_shutdownWait;  // the shutdown that waits for a call's answer
    asio::steady_timer m_refusal;       // the delayed answer to a wrong key
    const std::string m_peer;  // address and port, for the log
    std::array<std::uint8_t, sizeof HANDSHAKE_MAGIC + 8> m_hello{};
    // Strand only: the deadlines and the admission's view.
    std::chrono::steady_clock::time_point m_lastRequest;
    std::chrono::steady_clock::time_point m_partialSince;
    std::chrono::steady_clock::time_point m_armedFor;
    std::chrono::steady_clock::time_point m_lastTouch;
    std::size_t m_partialSize = 0;  // the body length of the request that has begun
    bool m_partial = false;
    bool m_busy = false;
    bool m_served = false;
    // What the connection has read and not yet handled: m_in[m_inStart, m_inEnd).
    std::vector<char> m_in;
    std::size_t m_inStart = 0;
    std::size_t m_inEnd = 0;
    std::size_t m_inNeeded = 0;  // the bytes of a request that has begun to arrive
    bool m_reading = false;
    std::string m_body;
    // Strand only.
    bool m_accepted = false;
    bool m_finished = false;
    bool m_writing = false;
    bool m_calling = false;
    bool m_shutdownAfterCall = false;  // told once the call under way is answered
    std::vector<asio::const_buffer> m_batch;  // what the write under way sends
    // Under the queue mutex.
    std::mutex m_queueMutex;
    std::deque<Queued> m_queue;
    std::size_t m_unreadBytes = 0;
    std::size_t m_notifications = 0;
    bool m_paused = false;
    bool m_closed = false;
};

Server::Server(const ServerConfig& config, IServerHandler& handler)
    : m_impl(std::make_unique<Impl>(config.threads)), m_handler(handler)
{
    CheckServerConfig(config);
    m_impl->config = config;
    // A connection that has not given its key closes at its handshake
    // deadline. The cap per address counts the connections in the middle of a request
    // only, and at the overall cap the connection idle longest makes room:
    // idle connections (that gave their key or not) lock no client out, and
    // go at their deadlines.
    m_impl->admission.emplace(ConnectionAdmission::Limits{config.maxConnections, config.maxConnectionsPerAddress,
                                                          true, true, kRetrySeconds});
    m_impl->config.threads = std::max(1u, config.threads);
    const tcp::endpoint endpoint(asio::ip::make_address(config.interfaceAddress), config.port);
    try {
        m_impl->acceptor.open(endpoint.protocol());
        m_impl->acceptor.set_option(tcp::acceptor::reuse_address(true));
        m_impl->acceptor.bind(endpoint);
        m_impl->acceptor.listen();
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error("Cannot listen on interface " + config.interfaceAddress + ", port " +
                                 std::to_string(config.port) + ": " + e.code().message());
    }
    for (const auto& context : m_impl->contexts)
        m_impl->work.push_back(asio::make_work_guard(*context));
    Connection::Accept(*this);
    try {
        m_impl->calls.emplace(std::max(1u, config.callThreads));
        for (const auto& context : m_impl->contexts)
            m_impl->threads.emplace_back(tqc::WithSignalStack([this, &context = *context] { Connection::Run(*this, context); }));
    } catch (const std::system_error& e) {
        Stop();
        throw std::runtime_error(std::string("Cannot start the server's threads: ") + e.what());
    }
}

Server::~Server() { Stop(); }

std::uint16_t Server::Port() const
{
    boost::system::error_code error;
    return m_impl->acceptor.local_endpoint(error).port();
}

std::size_t Server::ConnectionCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->connections.size();
}

void Server::Connection::Run(Server& server, asio::io_context& context)
{
    Impl& impl = *server.m_impl;
    for (;;) {
        try {
            context.run();
            return;
        } catch (const std::exception& e) {
            // A handler that failed (no memory for a buffer, say) costs its
            // connection at most; the thread goes on serving the others.
            impl.failures.Write(impl.config.log, std::string("[RCF] A server thread survived a failure: ") + e.what());
        }
    }
}

void Server::Connection::Accept(Server& server)
{
    Impl& impl = *server.m_impl;
    asio::io_context& context = impl.NextContext();
    impl.acceptor.async_accept(context, [&server, &impl, &context](const boost::system::error_code& error,
                                                                   tcp::socket socket) {
        if (impl.stopping || error == asio::error::operation_aborted)
            return;
        if (error) {
            // Out of descriptors or buffers: the listener waits a moment, as
            // the pending connection stays in the backlog until then.
            impl.acceptFailures.Write(impl.config.log, "[RCF] Cannot accept a connection: " + error.message());
            impl.acceptRetry.expires_after(std::chrono::milliseconds(ACCEPT_RETRY_MILLISECONDS));
            impl.acceptRetry.async_wait([&server, &impl](const boost::system::error_code& e) {
                if (!e && !impl.stopping)
                    Accept(server);
            });
            return;
        }
        Admit(server, context, std::move(socket));
        Accept(server);
    });
}

void Server::Connection::Admit(Server& server, asio::io_context& context, tcp::socket socket)
{
    Impl& impl = *server.m_impl;
    boost::system::error_code error;
    const tcp::endpoint remote = socket.remote_endpoint(error);
    if (error)
        return;  // gone already
    socket.set_option(tcp::no_delay(true), error);
    const std::string peer = remote.address().to_string();
    std::string refusal;
    std::uint32_t retrySeconds = 0;
    ThrottledLog* refusals = &impl.refusedOverall;
    std::shared_ptr<Connection> connection;
    std::shared_ptr<Connection> displaced;
    try {
        std::lock_guard lock(impl.mutex);
        if (impl.stopping)
            return;
        const ConnectionAdmission::Decision admitted = impl.admission->Admit(peer);
        if (admitted.admitted) {
            connection = std::make_shared<Connection>(server, impl.nextID++, admitted.id, context, std::move(socket),
                                                      peer + ":" + std::to_string(remote.port()));
            impl.connections[connection->id] = connection;
            // An idle connection made room (its entry went already).
            if (admitted.displaced)
                for (auto& [id, open] : impl.connections)
                    if (open->admitted == *admitted.displaced)
                        displaced = open;
        } else {
            if (admitted.cap == ConnectionAdmission::Cap::kAddress)
                refusals = &impl.refusedFromAddress;
            retrySeconds = admitted.retrySeconds;
            refusal = "[RCF] Refused a connection from " + peer + ": " + admitted.refusal +
                      (retrySeconds ? "; it is told to try again in " + std::to_string(retrySeconds) + " s" : "");
        }
    } catch (const std::exception& e) {
        refusal = "[RCF] Refused a connection from " + peer + ": " + e.what();
    }
    if (!connection) {
        refusals->Write(impl.config.log, refusal);
        Refuse(impl, std::move(socket), retrySeconds);
        return;
    }
    if (displaced) {
        displaced->LogClosed("the server takes " + std::to_string(impl.config.maxConnections) +
                             " connections at once, and it was the one idle longest when another came");
        displaced->Close();
    }
    connection->Start();
}

// A refused connection is told so (HANDSHAKE_BUSY) and then closed once its
// peer has closed, or after REFUSAL_LINGER: closed at once, with the peer's
// hello unread, its system would reset the connection and could drop the
// answer. Past MAX_LINGERING refusals at once they are closed at once.
void Server::Connection::Refuse(Impl& impl, tcp::socket socket, std::uint32_t retrySeconds)
{
    boost::system::error_code error;
    socket.non_blocking(true, error);
    const std::array<std::uint8_t, 2> busy{HANDSHAKE_BUSY, static_cast<std::uint8_t>(std::min(retrySeconds, 255u))};
    socket.write_some(asio::buffer(busy), error);
    socket.shutdown(tcp::socket::shutdown_send, error);
    if (impl.lingering.load() >= MAX_LINGERING) {
        socket.close(error);
        return;
    }
    struct Lingering {
        explicit Lingering(tcp::socket s) : socket(std::move(s)), timer(socket.get_executor()) {}
        tcp::socket socket;
        asio::steady_timer timer;
        std::array<char, 256> discarded{};
    };
    ++impl.lingering;
    auto lingering = std::make_shared<Lingering>(std::move(socket));
    lingering->timer.expires_after(REFUSAL_LINGER);
    lingering->timer.async_wait([lingering](const boost::system::error_code&) {
        boost::system::error_code ignored;
        lingering->socket.close(ignored);
    });
    auto drain = std::make_shared<std::function<void()>>();
    *drain = [lingering, drain, &impl] {
        lingering->socket.async_read_some(asio::buffer(lingering->discarded),
                                          [lingering, drain, &impl](const boost::system::error_code& e, std::size_t) {
                                              if (!e)
                                                  return (*drain)();
                                              lingering->timer.cancel();
                                              boost::system::error_code ignored;
                                              lingering->socket.close(ignored);
                                              --impl.lingering;
                                              *drain = nullptr;  // the cycle ends
                                          });
    };
    (*drain)();
}

void Server::Stop()
{
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->stopping.exchange(true))
            return;
        for (auto& [id, connection] : m_impl->connections)
            open.push_back(connection);
    }
    asio::post(m_impl->io, [this] {
        boost::system::error_code ignored;
        m_impl->acceptor.close(ignored);
        m_impl->acceptRetry.cancel();
    });
    // Each peer is told that the server shuts down.
    for (auto& connection : open)
        connection->Close(true);
    open.clear();
    m_impl->work.clear();
    if (m_impl->threads.empty()) {
        for (const auto& context : m_impl->contexts)
            context->run();
    }
    for (std::thread& thread : m_impl->threads)
        if (thread.joinable())
            thread.join();
    m_impl->threads.clear();
    if (m_impl->calls)
        m_impl->calls->join();
    boost::system::error_code ignored;
    m_impl->acceptor.close(ignored);
}

void Server::PublishBody(const std::string& publisherName, const std::string& body)
{
    std::vector<std::shared_ptr<Connection>> targets;
    {
        std::lock_guard lock(m_impl->mutex);
        auto it = m_impl->subscribers.find(publisherName);
        if (it == m_impl->subscribers.end())
            return;
        for (ConnectionID id : it->second)
            if (auto connection = m_impl->connections.find(id); connection != m_impl->connections.end())
                targets.push_back(connection->second);
    }
    if (targets.empty())
        return;
    std::string frame(4, '\0');
    PutLittleEndian(reinterpret_cast<std::uint8_t*>(frame.data()), body.size(), 4);
    frame += body;
    for (auto& connection : targets)
        if (!connection->Enqueue(frame, true))
            ++m_dropped;
}

std::size_t Server::SubscriberCount(const std::string& publisherName) const
{
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->subscribers.find(publisherName);
    return it == m_impl->subscribers.end() ? 0 : it->second.size();
}

}  // namespace Qev::remote
