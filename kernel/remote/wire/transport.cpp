#include "qev/remote/RemoteTransport.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>

#include <boost/asio.hpp>

namespace Qev::remote {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// A subscriber that falls this far behind loses notifications.
constexpr std::size_t MAX_QUEUED_NOTIFICATIONS = 4096;
// How long a new connection may take to present its handshake.
constexpr int HANDSHAKE_SECONDS = 5;
// How often the accepting thread looks for a stop request.
constexpr int ACCEPT_POLL_MILLISECONDS = 100;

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

// False at the end of the stream; throws for a frame above the maximum size or
// a broken connection.
bool ReadFrame(tcp::socket& socket, std::string& body, std::uint32_t maxMessageSize)
{
    std::array<std::uint8_t, 4> length{};
    boost::system::error_code error;
    asio::read(socket, asio::buffer(length), error);
    if (error == asio::error::eof)
        return false;
    if (error)
        throw boost::system::system_error(error);
    const std::uint64_t size = GetLittleEndian(length.data(), 4);
    if (size > maxMessageSize)
        throw std::runtime_error("a message of " + std::to_string(size) + " bytes exceeds the maximum of " +
                                 std::to_string(maxMessageSize));
    body.resize(static_cast<std::size_t>(size));
    asio::read(socket, asio::buffer(body));
    return true;
}

void SetReceiveTimeout(tcp::socket& socket, int seconds)
{
    timeval timeout{};
    timeout.tv_sec = seconds;
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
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
    bool finished = false;
    bool failed = false;  // the connection broke
    std::uint8_t status = REPLY_OK;
    std::string payload;
};

ClientConnection::ClientConnection(const std::string& host, std::uint16_t port, const std::string& key,
                                   std::uint32_t timeoutMilliseconds, std::uint32_t maxMessageSize)
    : m_socket(std::make_unique<Socket>()), m_timeout(timeoutMilliseconds), m_maxMessageSize(maxMessageSize)
{
    try {
        tcp::resolver resolver(m_socket->io);
        asio::connect(m_socket->socket, resolver.resolve(host, std::to_string(port)));
        m_socket->socket.set_option(tcp::no_delay(true));
        std::string hello(HANDSHAKE_MAGIC, sizeof HANDSHAKE_MAGIC);
        std::array<std::uint8_t, 8> length{};
        PutLittleEndian(length.data(), key.size(), 8);
        hello.append(reinterpret_cast<const char*>(length.data()), length.size());
        hello += key;
        asio::write(m_socket->socket, asio::buffer(hello));
        SetReceiveTimeout(m_socket->socket, static_cast<int>((timeoutMilliseconds + 999) / 1000));
        std::uint8_t answer = 0;
        boost::system::error_code error;
        asio::read(m_socket->socket, asio::buffer(&answer, 1), error);
        if (error || answer != HANDSHAKE_ACCEPTED)
            throw ConnectionError("The server at " + host + ":" + std::to_string(port) +
                                  " closed the connection: its access key was not accepted");
        SetReceiveTimeout(m_socket->socket, 0);
    } catch (const boost::system::system_error& e) {
        throw ConnectionError("Cannot connect to " + host + ":" + std::to_string(port) + ": " + e.what());
    }
    m_open = true;
    m_reader = std::thread([this] { ReadLoop(); });
}

ClientConnection::~ClientConnection()
{
    boost::system::error_code ignored;
    m_socket->socket.shutdown(tcp::socket::shutdown_both, ignored);
    if (m_reader.joinable())
        m_reader.join();
    m_socket->socket.close(ignored);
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

void ClientConnection::ReadLoop()
{
    std::string body;
    try {
        while (ReadFrame(m_socket->socket, body, m_maxMessageSize.load())) {
            MessageBuffer buffer(body);
            WireIArchive in(buffer);
            std::uint8_t kind = 0;
            in >> kind;
            if (kind == REPLY) {
                std::uint64_t id = 0;
                std::uint8_t status = 0;
                in >> id >> status;
                std::shared_ptr<Pending> call;
                {
                    std::lock_guard lock(m_mutex);
                    auto it = m_pending.find(id);
                    if (it == m_pending.end())
                        continue;  // a call that timed out
                    call = it->second;
                    m_pending.erase(it);
                }
                std::lock_guard lock(call->mutex);
                call->status = status;
                call->payload = body.substr(body.size() - buffer.Left());
                call->finished = true;
                call->done.notify_all();
            } else if (kind == NOTIFICATION) {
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
            } else {
                throw std::runtime_error("the server sent a message of unknown kind");
            }
        }
        Fail("The server closed the connection");
    } catch (const std::exception& e) {
        Fail(std::string("The connection broke: ") + e.what());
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
    try {
        std::lock_guard lock(m_writeMutex);
        WriteFrame(m_socket->socket, out.Bytes() + rawArguments);
    } catch (const std::exception& e) {
        Fail(std::string("The connection broke: ") + e.what());
        throw ConnectionError(m_failure);
    }
    if (header.oneWay)
        return {};
    std::unique_lock lock(call->mutex);
    if (!call->done.wait_for(lock, std::chrono::milliseconds(m_timeout.load()), [&] { return call->finished; })) {
        lock.unlock();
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

// ---- Server -----------------------------------------------------------------------

bool IsLoopbackAddress(const std::string& address)
{
    boost::system::error_code error;
    const asio::ip::address parsed = asio::ip::make_address(address, error);
    return !error && parsed.is_loopback();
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

class Server::Connection {
public:
    Connection(ConnectionID id, tcp::socket socket) : id(id), socket(std::move(socket)) {}

    // False when a notification had to be dropped.
    bool Enqueue(std::string body, bool notification)
    {
        std::lock_guard lock(mutex);
        if (closed)
            return true;
        if (notification && queue.size() >= MAX_QUEUED_NOTIFICATIONS)
            return false;
        queue.push_back(std::move(body));
        wake.notify_one();
        return true;
    }
    void WriteLoop()
    {
        for (;;) {
            std::string body;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return closed || !queue.empty(); });
                if (queue.empty())
                    return;
                body = std::move(queue.front());
                queue.pop_front();
            }
            try {
                WriteFrame(socket, body);
            } catch (const std::exception&) {
                Close();
                return;
            }
        }
    }
    void Close()
    {
        {
            std::lock_guard lock(mutex);
            closed = true;
            queue.clear();
            wake.notify_all();
        }
        boost::system::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
    }

    const ConnectionID id;
    tcp::socket socket;
    std::thread reader;
    std::thread writer;
    std::atomic<bool> finished{false};

private:
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> queue;
    bool closed = false;
};

struct Server::Impl {
    ServerConfig config;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    mutable std::mutex mutex;
    std::map<ConnectionID, std::shared_ptr<Connection>> connections;
    std::map<std::string, std::set<ConnectionID>> subscribers;
    ConnectionID nextID = 1;

    void Reap(bool all)
    {
        std::vector<std::shared_ptr<Connection>> done;
        {
            std::lock_guard lock(mutex);
            for (auto it = connections.begin(); it != connections.end();) {
                if (all || it->second->finished) {
                    done.push_back(it->second);
                    it = connections.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& connection : done) {
            connection->Close();
            if (connection->reader.joinable())
                connection->reader.join();
            if (connection->writer.joinable())
                connection->writer.join();
        }
    }
};

Server::Server(const ServerConfig& config, IServerHandler& handler) : m_impl(std::make_unique<Impl>()), m_handler(handler)
{
    CheckServerConfig(config);
    m_impl->config = config;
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
    m_impl->acceptThread = std::thread([this] { AcceptLoop(); });
}

Server::~Server() { Stop(); }

std::uint16_t Server::Port() const
{
    boost::system::error_code error;
    return m_impl->acceptor.local_endpoint(error).port();
}

void Server::Stop()
{
    if (m_impl->stopping.exchange(true))
        return;
    if (m_impl->acceptThread.joinable())
        m_impl->acceptThread.join();
    boost::system::error_code ignored;
    m_impl->acceptor.close(ignored);
    m_impl->Reap(true);
}

void Server::AcceptLoop()
{
    while (!m_impl->stopping) {
        pollfd listening{m_impl->acceptor.native_handle(), POLLIN, 0};
        const int ready = ::poll(&listening, 1, ACCEPT_POLL_MILLISECONDS);
        m_impl->Reap(false);
        if (ready <= 0)
            continue;
        boost::system::error_code error;
        tcp::socket socket(m_impl->io);
        m_impl->acceptor.accept(socket, error);
        if (error)
            continue;
        socket.set_option(tcp::no_delay(true), error);
        std::shared_ptr<Connection> connection;
        {
            std::lock_guard lock(m_impl->mutex);
            connection = std::make_shared<Connection>(m_impl->nextID++, std::move(socket));
            m_impl->connections[connection->id] = connection;
        }
        connection->writer = std::thread([connection] { connection->WriteLoop(); });
        connection->reader = std::thread([this, connection] { Serve(connection); });
    }
}

void Server::Serve(const std::shared_ptr<Connection>& connection)
{
    tcp::socket& socket = connection->socket;
    bool accepted = false;
    try {
        SetReceiveTimeout(socket, HANDSHAKE_SECONDS);
        std::array<std::uint8_t, sizeof HANDSHAKE_MAGIC + 8> hello{};
        asio::read(socket, asio::buffer(hello));
        const std::uint64_t keySize = GetLittleEndian(hello.data() + sizeof HANDSHAKE_MAGIC, 8);
        if (std::memcmp(hello.data(), HANDSHAKE_MAGIC, sizeof HANDSHAKE_MAGIC) == 0 && keySize <= MAX_KEY_SIZE) {
            std::string key(static_cast<std::size_t>(keySize), '\0');
            asio::read(socket, asio::buffer(key));
            accepted = m_impl->config.key.empty() || KeysEqual(key, m_impl->config.key);
        }
        if (accepted) {
            SetReceiveTimeout(socket, 0);
            asio::write(socket, asio::buffer(&HANDSHAKE_ACCEPTED, 1));
        }
    } catch (const std::exception&) {
        accepted = false;
    }

    std::string body;
    try {
        while (accepted && ReadFrame(socket, body, m_impl->config.maxMessageSize)) {
            MessageBuffer buffer(body);
            WireIArchive in(buffer);
            const RequestHeader header = ReadRequestHeader(in);
            WireOArchive result;
            std::string error;
            if (header.kind == REQUEST_CALL) {
                try {
                    m_handler.Call(connection->id, header, in, result);
                } catch (const std::exception& e) {
                    error = e.what();
                }
            } else {
                std::lock_guard lock(m_impl->mutex);
                std::set<ConnectionID>& ids = m_impl->subscribers[header.target];
                if (header.kind == REQUEST_SUBSCRIBE)
                    ids.insert(connection->id);
                else
                    ids.erase(connection->id);
                if (ids.empty())
                    m_impl->subscribers.erase(header.target);
            }
            if (header.oneWay)
                continue;
            WireOArchive reply;
            const std::uint8_t kind = REPLY;
            const std::uint8_t status = error.empty() ? REPLY_OK : REPLY_ERROR;
            reply << kind << header.requestID << status;
            if (!error.empty())
                reply << error;
            connection->Enqueue(reply.Bytes() + (error.empty() ? result.Bytes() : std::string()), false);
        }
    } catch (const std::exception&) {
        // A message that cannot be framed or whose header cannot be read ends
        // the connection.
    }
    {
        std::lock_guard lock(m_impl->mutex);
        for (auto it = m_impl->subscribers.begin(); it != m_impl->subscribers.end();) {
            it->second.erase(connection->id);
            it = it->second.empty() ? m_impl->subscribers.erase(it) : std::next(it);
        }
    }
    connection->Close();
    if (accepted)
        m_handler.ConnectionClosed(connection->id);
    connection->finished = true;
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
    for (auto& connection : targets)
        if (!connection->Enqueue(body, true))
            ++m_dropped;
}

std::size_t Server::SubscriberCount(const std::string& publisherName) const
{
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->subscribers.find(publisherName);
    return it == m_impl->subscribers.end() ? 0 : it->second.size();
}

}  // namespace Qev::remote
