#pragma once
// The two ends of a remote-control connection over TCP (Boost.Asio): a client
// connection with its typed calls and subscriptions, and a server that accepts
// connections, checks their handshake, hands every call to a handler and pushes
// published notifications to the subscribers' own connections.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "qev/remote/RemoteProtocol.h"

namespace Qev::remote {

// The error a server method raised, with its text.
class RemoteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A connection that failed, broke or timed out.
class ConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads an access key from a file that only its owner may read or write
// (mode 0600 or stricter); throws std::runtime_error naming the file otherwise.
// Trailing line ends are dropped.
std::string ReadKeyFile(const std::string& path);

// How often a client connection that has sent nothing for that long sends a
// request that asks for no answer, so that a server's idle deadline closes
// only connections whose client went silent.
inline constexpr std::uint32_t KEEP_ALIVE_MILLISECONDS = 15000;

class ClientConnection {
public:
    // Connects and presents the key; throws ConnectionError.
    ClientConnection(const std::string& host, std::uint16_t port, const std::string& key = {},
                     std::uint32_t timeoutMilliseconds = 10000,
                     std::uint32_t maxMessageSize = DEFAULT_MAX_MESSAGE_SIZE);
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Also the longest wait of each read of a reply.
    void SetTimeout(std::uint32_t milliseconds);
    std::uint32_t Timeout() const { return m_timeout; }
    // The longest message this end reads; a longer one breaks the connection.
    void SetMaxMessageSize(std::uint32_t bytes) { m_maxMessageSize = bytes; }
    std::uint32_t MaxMessageSize() const { return m_maxMessageSize; }
    bool IsOpen() const { return m_open; }

    // One call: interface (or token target), then the arguments of method M.
    // A one-way call returns the result type's default at once.
    template <class M, class... A>
    typename M::result Call(const char* interfaceName, Token token, bool oneWay, const A&... arguments)
    {
        WireOArchive out;
        RequestHeader header;
        header.kind = REQUEST_CALL;
        header.target = interfaceName;
        header.token = token.id;
        header.function = M::id;
        header.oneWay = oneWay;
        const typename M::arguments typed{arguments...};
        std::string reply = Exchange(header, [&](WireOArchive& body) { WriteArguments(body, typed); });
        if (oneWay)
            return typename M::result{};
        if constexpr (std::is_same_v<typename M::result, none>) {
            return none{};
        } else {
            MessageBuffer buffer(reply);
            WireIArchive in(buffer);
            typename M::result result{};
            in >> result;
            return result;
        }
    }
    // A raw call (any function id, arguments already encoded): the reply's bytes.
    std::string RawCall(const std::string& target, std::uint64_t token, std::int32_t function, bool oneWay,
                        const std::string& argumentBytes);

    // Subscribes to a publisher on this connection; the sink must outlive the
    // subscription (or the connection).
    void Subscribe(const std::string& publisherName, INotificationSink* sink);
    void Unsubscribe(const std::string& publisherName);

private:
    struct Pending;
    std::string Exchange(RequestHeader& header, const std::function<void(WireOArchive&)>& writeArguments,
                         const std::string& rawArguments = {});
    void ReadLoop();
    bool DispatchQueued();
    bool ReadAvailable(bool readerThread, const Pending* until);
    void HandleFrame(std::string& body, bool readerThread);
    void ReleaseRole(std::unique_lock<std::mutex>& role);
    void Fail(const std::string& why);
    void KeepAlive();

    struct Socket;
    struct Reading;
    std::unique_ptr<Socket> m_socket;
    std::unique_ptr<Reading> m_reading;
    std::atomic<std::uint32_t> m_timeout;
    std::atomic<std::uint32_t> m_maxMessageSize;
    std::atomic<bool> m_open{false};
    std::string m_where;  // "host:port"
    std::atomic<std::int64_t> m_lastWrite{0};  // steady clock ticks of the last frame sent
    std::mutex m_writeMutex;
    std::mutex m_mutex;
    std::map<std::uint64_t, std::shared_ptr<Pending>> m_pending;
    std::map<std::string, INotificationSink*> m_sinks;
    std::uint64_t m_nextRequest = 1;
    std::string m_failure;
    std::thread m_reader;
};

// How a call is made: a two-way call waits for the reply within the
// connection's time-out; a one-way call is sent and returns the result type's
// default value (false, zero, empty text, empty set, empty token) at once.
enum class CallSemantics { TwoWay, OneWay };

// Typed stubs of the two interfaces a client calls. The named methods use the
// stub's default semantics; Call<M>(semantics, arguments...) makes one call of
// method M with its own.
class KernelServicesClient {
public:
    explicit KernelServicesClient(ClientConnection& connection, CallSemantics defaults = CallSemantics::TwoWay)
        : m_connection(connection), m_defaults(defaults)
    {
    }
    template <class M, class... A>
    typename M::result Call(CallSemantics semantics, const A&... arguments)
    {
        return m_connection.Call<M>(KERNEL_SERVICES_INTERFACE, {}, semantics == CallSemantics::OneWay, arguments...);
    }
    Token ConnectPatch(const std::string& name, std::uint64_t instanceID);
    void DisconnectPatch(Token token);
    std::set<std::uint64_t> GetOpenPatches();
    std::string GetPatchName(std::uint64_t instanceID);
    std::uint32_t GetMaxMessageSize();

private:
    template <class M, class... A>
    typename M::result Call(const A&... arguments)
    {
        return Call<M>(m_defaults, arguments...);
    }
    ClientConnection& m_connection;
    CallSemantics m_defaults;
};

class PatchControlChannelClient {
public:
    PatchControlChannelClient(ClientConnection& connection, Token token,
                              CallSemantics defaults = CallSemantics::TwoWay)
        : m_connection(connection), m_token(token), m_defaults(defaults)
    {
    }
    Token GetToken() const { return m_token; }
    template <class M, class... A>
    typename M::result Call(CallSemantics semantics, const A&... arguments)
    {
        return m_connection.Call<M>(PATCH_CONTROL_CHANNEL_INTERFACE, m_token, semantics == CallSemantics::OneWay,
                                    arguments...);
    }
    std::string GetPublisherName();
    bool IsStopped();
    bool StartPatch(bool oneWay = false);
    time_duration GetPatchTime();
    std::uint64_t GetInstanceID();
    void StopPatch();
    parameter_value get_block_parameter_value(const std::string& label, const std::string& parameterID);
    void set_block_parameter_value(const std::string& label, const std::string& parameterID,
                                   const parameter_value& value);
    parameter_value get_subpatch_parameter_pin_value(const std::string& pinID);
    void set_subpatch_parameter_pin_value(const std::string& pinID, const parameter_value& value);
    void set_parameter_values(const std::vector<parameter_info>& values);
    output_value GetBlockOutputValue(const std::string& label, const std::string& outputID);
    output_value GetSubpatchOutputPinValue(const std::string& pinID);
    bool AddBlockParameterListener(const std::string& label, const std::string& parameterID);
    bool AddSubpatchParameterPinListener(const std::string& pinID);
    void RemoveBlockParameterListener(const std::string& label, const std::string& parameterID);
    void RemoveSubpatchParameterPinListener(const std::string& pinID);
    bool AddBlockOutputListener(const std::string& label, const std::string& outputID);
    bool AddSubpatchOutputPinListener(const std::string& pinID);
    void RemoveBlockOutputListener(const std::string& label, const std::string& outputID);
    void RemoveSubpatchOutputPinListener(const std::string& pinID);
    void RemoveAllListeners();
    void SetNotificationMode(notification_mode mode);
    bool set_block_input_init_info(const std::string& label, const std::string& inputID,
                                   const input_init_value& value);
    void set_block_input_value(const std::string& label, const std::string& inputID, const input_value& value);
    void SetOutlivesClients(bool outlives);

private:
    template <class M, class... A>
    typename M::result Call(const A&... arguments)
    {
        return Call<M>(m_defaults, arguments...);
    }
    ClientConnection& m_connection;
    Token m_token;
    CallSemantics m_defaults;
};

// ---- Server -----------------------------------------------------------------------

struct ServerConfig {
    std::string interfaceAddress = "127.0.0.1";
    std::uint16_t port = DEFAULT_PORT;  // 0: any free port
    std::uint32_t maxMessageSize = DEFAULT_MAX_MESSAGE_SIZE;
    std::string key;  // empty: no key, loopback only
    // The threads that carry every connection's reading and writing
    // (accepting and handshakes too), and those that run the calls.
    unsigned threads = 2;
    unsigned callThreads = 8;
    // How long a new connection may take to present its handshake; the
    // connection is closed when it has not by then.
    std::uint32_t handshakeMilliseconds = 5000;
    // After the handshake: a connection that asks nothing for the idle time,
    // and one whose request has begun to arrive and is not whole after the
    // request time, is closed with a log line (0: no such deadline). The
    // clients of the wire layer keep their connections alive (KEEP_ALIVE).
    std::uint32_t idleMilliseconds = 60000;
    std::uint32_t requestMilliseconds = 5000;
    // Connections open at once, in all and from one peer address, which
    // counts only those in the middle of a request. At the overall cap the
    // connection idle longest is closed for a new one; past a cap a new one
    // is told to try again in a second and closed, with a log line.
    std::size_t maxConnections = 512;
    std::size_t maxConnectionsPerAddress = 64;
    // The bytes of replies and notifications that a connection's peer has not
    // read yet: above this the server reads no further request of that
    // connection until the peer has read below half of it, and drops the
    // notifications that would go beyond it.
    std::size_t maxUnreadBytes = 8u << 20;
    // Where the server's own lines go (refused connections, failures to
    // accept); none: nowhere.
    std::function<void(const std::string&)> log;
};

// Whether the address text names a loopback address (127.0.0.0/8, ::1).
bool IsLoopbackAddress(const std::string& address);
// Whether it names all interfaces (0.0.0.0, ::).
bool IsAllInterfacesAddress(const std::string& address);
// Throws std::runtime_error saying why a configuration must not serve: an
// address that is no IP address, or a non-loopback address without a key.
void CheckServerConfig(const ServerConfig& config);

using ConnectionID = std::uint64_t;

class IServerHandler {
public:
    virtual ~IServerHandler() = default;
    // A call; its result goes into `out`. A std::exception becomes the call's
    // error text. Runs on one of the server's call threads; the calls of one
    // connection run one after the other, in their order, CallAtOnce's too.
    virtual void Call(ConnectionID connection, const RequestHeader& header, WireIArchive& in,
                      WireOArchive& out) = 0;
    // The same for a call that the handler makes at once, on the thread that
    // read the request, where it never waits long (a read of a value): true
    // when it made it (or raised its error); false, with nothing of it done,
    // for a call that Call then makes on a call thread. A call made so saves
    // the hand-offs between threads that would cost more than itself.
    virtual bool CallAtOnce(ConnectionID connection, const RequestHeader& header, WireIArchive& in,
                            WireOArchive& out)
    {
        static_cast<void>(connection);
        static_cast<void>(header);
        static_cast<void>(in);
        static_cast<void>(out);
        return false;
    }
    // The connection is gone (after its last call).
    virtual void ConnectionClosed(ConnectionID connection) = 0;
};

class Server {
public:
    // Binds and listens at once; throws std::runtime_error when it cannot.
    Server(const ServerConfig& config, IServerHandler& handler);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t Port() const;
    // Closes the listener and every connection and waits for the threads.
    void Stop();
    // The connections open now (handshakes included).
    std::size_t ConnectionCount() const;
    // Sends a notification of method M under the publisher name to every
    // subscriber of it; never blocks on a slow subscriber (a subscriber whose
    // queue is full, by count or by unread bytes, loses the notification).
    template <class M, class... A>
    void Publish(const std::string& publisherName, const A&... arguments)
    {
        WireOArchive out;
        const std::uint8_t kind = NOTIFICATION;
        const std::int32_t function = M::id;
        out << kind << publisherName << function;
        const typename M::arguments typed{arguments...};
        WriteArguments(out, typed);
        PublishBody(publisherName, out.Bytes());
    }
    void PublishBody(const std::string& publisherName, const std::string& body);
    std::size_t SubscriberCount(const std::string& publisherName) const;
    // Notifications dropped because a subscriber's queue was full.
    std::uint64_t DroppedNotifications() const { return m_dropped; }

private:
    class Connection;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    IServerHandler& m_handler;
    std::atomic<std::uint64_t> m_dropped{0};
};

}  // namespace Qev::remote
