// The socket blocks of the module in the kernel library: UdpClient and
// UdpServer against datagram sockets of the test on loopback, TCPClient and
// SendToPsyclone against listeners of the test, and the connection time-out
// and the Wake-on-LAN broadcast in network namespaces of the test's own, whose
// packets never leave the machine.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <memory>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/network/socket_blocks/testing/isolated_network.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace Qev::system {
namespace socket_blocks_test {

using namespace std::chrono_literals;
using Qev::testing::DrivenBlock;
using Qev::testing::Pins;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kSystem = "system";

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes Nul(const std::string& text)
{
    Bytes bytes = Text(text);
    bytes.push_back(0);
    return bytes;
}
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes LittleEndian(std::uint64_t value, int size)
{
    Bytes bytes;
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}
Bytes Int32(std::int32_t value) { return LittleEndian(static_cast<std::uint32_t>(value), 4); }
Bytes Double(double value) { return LittleEndian(std::bit_cast<std::uint64_t>(value), 8); }

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

int PortOf(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Waits for the descriptor to be readable, for at most the time given.
bool Readable(int socket, std::chrono::milliseconds limit)
{
    pollfd polled{socket, POLLIN, 0};
    return ::poll(&polled, 1, static_cast<int>(limit.count())) > 0;
}

// A datagram socket of the test on a loopback port of its own.
class UdpPeer {
public:
    UdpPeer()
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(0);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        m_port = PortOf(m_socket);
    }
    ~UdpPeer() { ::close(m_socket); }
    int Port() const { return m_port; }
    std::optional<Bytes> Receive(std::chrono::milliseconds limit = 2000ms)
    {
        if (!Readable(m_socket, limit))
            return std::nullopt;
        Bytes bytes(70000);
        const ssize_t got = ::recv(m_socket, bytes.data(), bytes.size(), 0);
        if (got < 0)
            return std::nullopt;
        bytes.resize(static_cast<std::size_t>(got));
        return bytes;
    }
    void SendTo(int port, const Bytes& bytes)
    {
        const sockaddr_in address = Loopback(port);
        EXPECT_EQ(::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                           sizeof address),
                  static_cast<ssize_t>(bytes.size()));
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

// A loopback port that nothing uses at the moment (of the kind given).
int FreePort(int type)
{
    const int socket = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(0);
    ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int port = PortOf(socket);
    ::close(socket);
    return port;
}

// A listening socket of the test on a loopback port, with its accepted
// connections.
class TcpListener {
public:
    explicit TcpListener(int port = 0)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        const sockaddr_in address = Loopback(port);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_socket, 8), 0);
        m_port = PortOf(m_socket);
    }
    ~TcpListener()
    {
        for (int connection : m_connections) ::close(connection);
        ::close(m_socket);
    }
    int Port() const { return m_port; }
    // The next connection, or -1 when none came in time.
    int Accept(std::chrono::milliseconds limit = 5000ms)
    {
        if (!Readable(m_socket, limit))
            return -1;
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            m_connections.push_back(connection);
        return connection;
    }
    // What the connection sends until it has sent `size` bytes, ends, or
    // stays silent for the time given.
    static std::string Read(int connection, std::size_t size, std::chrono::milliseconds quiet = 2000ms)
    {
        std::string text;
        while (text.size() < size && Readable(connection, quiet)) {
            char chunk[4096];
            const ssize_t got = ::recv(connection, chunk, std::min(sizeof chunk, size - text.size()), 0);
            if (got <= 0)
                break;
            text.append(chunk, static_cast<std::size_t>(got));
        }
        return text;
    }
    void Close(int connection)
    {
        m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), connection),
                            m_connections.end());
        ::close(connection);
    }

private:
    int m_socket = -1;
    int m_port = 0;
    std::vector<int> m_connections;
};

std::size_t CountMessages(const std::vector<std::string>& messages, const std::string& part)
{
    return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& m) {
        return m.find(part) != std::string::npos;
    }));
}

// The index of the first message holding the text, or the count when none does.
std::size_t IndexOf(const std::vector<std::string>& messages, const std::string& part)
{
    return static_cast<std::size_t>(
        std::find_if(messages.begin(), messages.end(),
                     [&](const std::string& m) { return m.find(part) != std::string::npos; }) -
        messages.begin());
}

std::string InputClass(DrivenBlock& block)
{
    return Pins(block.Block()).GetInputs()->GetItem("input_data")->GetDatatypeClass()->GetID();
}
std::string OutputClass(DrivenBlock& block)
{
    return Pins(block.Block()).GetOutputs()->GetItem("output_data")->GetDatatypeClass()->GetID();
}

// ---- UdpClient ---------------------------------------------------------------------------

struct ClientCase {
    const char* name;
    std::int32_t type;
    const char* inputClass;
    std::function<void(IDatatype*)> fill;
    Bytes datagram;
};
void PrintTo(const ClientCase& c, std::ostream* out) { *out << c.name; }

class UdpClientValues : public ::testing::TestWithParam<ClientCase> {};

TEST_P(UdpClientValues, GoOutAsOneDatagramEach)
{
    const ClientCase& c = GetParam();
    UdpPeer peer;
    DrivenBlock client("client_upd", kSystem);
    ASSERT_TRUE(client.SetString("Host", "127.0.0.1"));
    ASSERT_TRUE(client.SetInt("UDP Port", peer.Port()));
    if (c.type != 0) {
        ASSERT_TRUE(client.SetInt("Type", c.type));
    }
    EXPECT_EQ(InputClass(client), c.inputClass);
    c.fill(client.Feed("input_data", c.inputClass));
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(client.Execute());
    const std::optional<Bytes> datagram = peer.Receive();
    ASSERT_TRUE(datagram.has_value());
    EXPECT_EQ(*datagram, c.datagram);
    EXPECT_FALSE(peer.Receive(100ms).has_value());
    client.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    ByType, UdpClientValues,
    ::testing::Values(
        ClientCase{"ThreeCharactersAndTheirNul", 0, "string",
                   [](IDatatype* d) { dynamic_cast<IString&>(*d).SetValue("abc"); }, Nul("abc")},
        ClientCase{"AnEmptyStringIsOneNul", 0, "string", [](IDatatype* d) { dynamic_cast<IString&>(*d).SetValue(""); },
                   Nul("")},
        ClientCase{"AnIntegerInFourBytes", 1, "int", [](IDatatype* d) { dynamic_cast<IInt&>(*d).SetValue(-2); },
                   Bytes{0xFE, 0xFF, 0xFF, 0xFF}},
        ClientCase{"ADoubleInEightBytes", 2, "double", [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(1.5); },
                   Bytes{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        ClientCase{"AByteAsItself", 3, "byte", [](IDatatype* d) { dynamic_cast<IByte&>(*d).SetValue(0xA5); },
                   Bytes{0xA5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UdpClient, AHostThatDoesNotResolveSkipsTheValueAndTheBlockGoesOn)
{
    UdpPeer peer;
    DrivenBlock client("client_upd", kSystem);
    ASSERT_TRUE(client.SetString("Host", "no-such-host.invalid"));
    ASSERT_TRUE(client.SetInt("UDP Port", peer.Port()));
    client.FeedString("input_data", "lost");
    ASSERT_TRUE(client.Start());
    EXPECT_TRUE(client.Execute());
    EXPECT_TRUE(client.Execute());
    // The run hears once that the values do not reach the host, and why.
    const std::vector<std::string> lost = client.RunFailures();
    ASSERT_EQ(lost.size(), 1u) << ::testing::PrintToString(lost);
    EXPECT_EQ(lost[0].rfind("UDP client: the host does not resolve, no value is sent to: \"no-such-host.invalid\", port " +
                                std::to_string(peer.Port()) + ": ",
                            0),
              0u)
        << lost[0];
    EXPECT_GT(lost[0].size(), lost[0].find("port") + 10) << "no reason: " << lost[0];
    ASSERT_TRUE(client.SetString("Host", "127.0.0.1"));
    client.FeedString("input_data", "kept");
    EXPECT_TRUE(client.Execute());
    const std::optional<Bytes> datagram = peer.Receive();
    ASSERT_TRUE(datagram.has_value());
    EXPECT_EQ(*datagram, Nul("kept"));
    client.Finish();
}

// The client's socket is connected to the host's address: a receiver that
// goes away refuses the next values, told once as an error of the run with
// the host, the port and the system's reason.
TEST(UdpClient, AReceiverThatGoesAwayIsToldOnceWithTheHostThePortAndWhy)
{
    auto peer = std::make_unique<UdpPeer>();
    const int port = peer->Port();
    DrivenBlock client("client_upd", kSystem);
    ASSERT_TRUE(client.SetString("Host", "127.0.0.1"));
    ASSERT_TRUE(client.SetInt("UDP Port", port));
    client.FeedString("input_data", "heard");
    ASSERT_TRUE(client.Start());
    EXPECT_TRUE(client.Execute());
    ASSERT_TRUE(peer->Receive().has_value());
    peer.reset();
    // The refusal comes back as the port's answer to a datagram: the values
    // go on until it has (on loopback, the second).
    const auto limit = std::chrono::steady_clock::now() + 2s;
    for (int sent = 0; client.RunFailures().empty() && std::chrono::steady_clock::now() < limit; ++sent) {
        client.FeedString("input_data", "lost " + std::to_string(sent));
        EXPECT_TRUE(client.Execute());
    }
    for (int sent = 0; sent < 3; ++sent) {
        client.FeedString("input_data", "lost again");
        EXPECT_TRUE(client.Execute());
    }
    const std::vector<std::string> lost = client.RunFailures();
    ASSERT_EQ(lost.size(), 1u) << ::testing::PrintToString(lost);
    EXPECT_EQ(lost[0], "UDP client: cannot send to: \"127.0.0.1\", port " + std::to_string(port) +
                           ": " + std::strerror(ECONNREFUSED) + "\n");
    client.Finish();
}

// ---- Type ------------------------------------------------------------------------------------

// A design-time change retypes the pin and tells the editor; a change while
// the patch runs leaves the pins as they are.
TEST(UdpBlocks, TypeRetypesThePinAtDesignTimeAndIsIgnoredWhileRunning)
{
    for (const char* kind : {"client_upd", "server_udp"}) {
        SCOPED_TRACE(kind);
        DrivenBlock block(kind, kSystem);
        const bool client = std::string(kind) == "client_upd";
        auto pinClass = [&] { return client ? InputClass(block) : OutputClass(block); };
        EXPECT_EQ(pinClass(), "string");
        ASSERT_TRUE(block.SetInt("Type", 2));
        EXPECT_EQ(pinClass(), "double");
        EXPECT_EQ(block.signatureChanges, 1);
        ASSERT_TRUE(block.SetInt("Type", 3));
        EXPECT_EQ(pinClass(), "byte");
        EXPECT_EQ(block.signatureChanges, 2);
        Qev::testing::SetRunning(block, true);
        block.SetInt("Type", 1);
        EXPECT_EQ(pinClass(), "byte");
        EXPECT_EQ(block.signatureChanges, 2);
        Qev::testing::SetRunning(block, false);
    }
}

// ---- UdpServer ---------------------------------------------------------------------------

struct Server {
    explicit Server(std::int32_t type) : port(FreePort(SOCK_DGRAM))
    {
        EXPECT_TRUE(block.SetInt("UDP Port", port));
        if (type != 0) {
            EXPECT_TRUE(block.SetInt("Type", type));
        }
        EXPECT_TRUE(block.Start());
        block.Renewed("output_data");
    }
    ~Server() { block.Finish(); }
    // Executes until the output has a new value, for at most the time given.
    bool Renewed(std::chrono::milliseconds limit = 5000ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        do {
            block.Execute();
            if (block.Renewed("output_data"))
                return true;
            std::this_thread::sleep_for(2ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // The output as text (a number for the other types).
    std::string Value()
    {
        IDatatype* output = block.Output("output_data");
        if (auto* text = dynamic_cast<IString*>(output))
            return text->GetValue();
        if (auto* integer = dynamic_cast<IInt*>(output))
            return std::to_string(integer->GetValue());
        if (auto* real = dynamic_cast<IDouble*>(output))
            return std::to_string(real->GetValue());
        return std::to_string(dynamic_cast<IByte&>(*output).GetValue());
    }
    DrivenBlock block{"server_udp", kSystem};
    int port;
};

struct ServerCase {
    const char* name;
    std::int32_t type;
    std::vector<Bytes> datagrams;
    // The output after them, or null when they give none; then a datagram
    // that gives one, and the output after it.
    const char* output;
    Bytes sentinel;
    const char* afterSentinel;
    const char* warning = nullptr;
};
void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

class UdpServerDatagrams : public ::testing::TestWithParam<ServerCase> {};

TEST_P(UdpServerDatagrams, GiveTheValuesOfTheirType)
{
    const ServerCase& c = GetParam();
    Server server(c.type);
    UdpPeer peer;
    for (const Bytes& datagram : c.datagrams) peer.SendTo(server.port, datagram);
    if (c.output) {
        ASSERT_TRUE(server.Renewed());
        EXPECT_EQ(server.Value(), c.output);
    } else {
        EXPECT_FALSE(server.Renewed(300ms));
    }
    if (!c.sentinel.empty()) {
        peer.SendTo(server.port, c.sentinel);
        ASSERT_TRUE(server.Renewed());
        EXPECT_EQ(server.Value(), c.afterSentinel);
    }
    // Nothing more comes.
    EXPECT_FALSE(server.Renewed(100ms));
    const std::vector<std::string> messages = server.block.Messages();
    EXPECT_EQ(CountMessages(messages, c.warning ? c.warning : "2: "), c.warning ? 1u : 0u)
        << ::testing::PrintToString(messages);
}

const std::string kLargest(1024, 'x');
const std::string kLargestThenOk = kLargest + "ok";

INSTANTIATE_TEST_SUITE_P(
    ByType, UdpServerDatagrams,
    ::testing::Values(
        ServerCase{"TwoStringsOfOneDatagramInOrderTheSecondLast", 0, {Nul("one") + Nul("two")}, "two", {}, nullptr},
        ServerCase{"AStringSplitOverTwoDatagramsIsOutputOnceWhole", 0, {Text("spl"), Nul("it")}, "split", {}, nullptr},
        ServerCase{"AnEmptyString", 0, {Nul("")}, "", Nul("next"), "next"},
        ServerCase{"NoNulNoValueAndTheTextWaits", 0, {Text("abc")}, nullptr, Nul("def"), "abcdef"},
        ServerCase{"ThreeBytesTheThirdLast", 3, {Bytes{1, 2, 3}}, "3", {}, nullptr},
        ServerCase{"AnEmptyDatagramChangesNothing", 3, {Bytes{}}, nullptr, Bytes{9}, "9"},
        ServerCase{"ADatagramOf1025BytesIsDroppedWhole", 0, {Text(kLargest + "y")}, nullptr, Nul("ok"), "ok"},
        ServerCase{"ADatagramOf1024BytesIsTaken", 0, {Text(kLargest)}, nullptr, Nul("ok"), kLargestThenOk.c_str()},
        ServerCase{"IntegersOfFourBytesAPartialOneDroppedWithAWarning", 1, {Int32(7) + Int32(-9) + Bytes{1, 2}}, "-9",
                   {}, nullptr, "2 bytes of a partial value"},
        ServerCase{"DoublesOfEightBytes", 2, {Double(0.25) + Double(-3.5)}, "-3.500000", {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A sender that never sends a NUL: the text waiting for one never grows
// beyond 64 KiB; each time it would, the text so far is output, with a
// Warning.
TEST(UdpServer, AFloodWithoutNulLeavesTheWaitingTextBounded)
{
    constexpr int kDatagrams = 10000;
    constexpr std::size_t kCap = 64u << 10;
    Server server(0);
    UdpPeer peer;
    const Bytes datagram(1000, 'y');
    std::size_t outputs = 0;
    std::size_t longest = 0;
    auto take = [&] {
        server.block.Execute();
        if (server.block.Renewed("output_data")) {
            ++outputs;
            longest = std::max(longest, server.Value().size());
            EXPECT_EQ(server.Value().size(), kCap);
        }
    };
    for (int i = 0; i < kDatagrams; ++i) {
        peer.SendTo(server.port, datagram);
        if (i % 50 == 49) {
            take();
            std::this_thread::sleep_for(1ms);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) take();
    EXPECT_GE(outputs, 10u);
    EXPECT_EQ(longest, kCap);
    EXPECT_GE(CountMessages(server.block.Messages(), "2: CServerUDPImpl: a text of more than 65536 bytes"), 1u);
}

TEST(UdpServer, APortInUseFailsInitWithTheSystemsReason)
{
    UdpPeer taken;
    DrivenBlock server("server_udp", kSystem);
    ASSERT_TRUE(server.SetInt("UDP Port", taken.Port()));
    EXPECT_FALSE(server.Start());
    EXPECT_EQ(CountMessages(server.messages, "0: Socket Error Bind (UDP port " + std::to_string(taken.Port()) +
                                                 ")- Code : 98 (Address already in use)"),
              1u)
        << ::testing::PrintToString(server.messages);
}

// ---- UdpClient to UdpServer -----------------------------------------------------------------

TEST(UdpBlocks, StringsFromTheClientReachTheServer)
{
    Server server(0);
    DrivenBlock client("client_upd", kSystem);
    ASSERT_TRUE(client.SetInt("UDP Port", server.port));
    client.FeedString("input_data", "first");
    ASSERT_TRUE(client.Start());
    for (const char* text : {"alpha", "", "gamma delta"}) {
        client.FeedString("input_data", text);
        ASSERT_TRUE(client.Execute());
        ASSERT_TRUE(server.Renewed());
        EXPECT_EQ(server.Value(), text);
    }
    client.Finish();
}

// ---- TCPClient ---------------------------------------------------------------------------

struct TcpClient {
    explicit TcpClient(int port, bool connect = false, const char* host = "127.0.0.1")
    {
        EXPECT_TRUE(block.SetString("Host", host));
        EXPECT_TRUE(block.SetInt("TCP Port", port));
        EXPECT_TRUE(block.SetBool("Connect", connect));
        block.FeedString("input_data", "");
    }
    void Send(const std::string& text)
    {
        block.FeedString("input_data", text);
        EXPECT_TRUE(block.Execute());
    }
    DrivenBlock block{"client_tcp", kSystem};
};

// Each value tries to connect and is lost; the block base keeps the texts
// quiet while they repeat from one Execute to the next. Once a server
// listens, the next value connects and arrives alone.
TEST(TcpClient, WithoutAServerInitSucceedsAndEachValueIsLostWithTheConnectionTexts)
{
    const int port = FreePort(SOCK_STREAM);
    TcpClient client(port);
    ASSERT_TRUE(client.block.Start());
    client.Send("one");
    client.Send("two");
    const std::vector<std::string> messages = client.block.Messages();
    for (const char* text : {"1: ClientTCP - Socket Created\n", "1: ClientTCP - Socket Connecting..\n",
                             "0: Socket Error Connect- Code : 111 (Connection refused)\n",
                             "1: ClientTCP - Socket Closed\n"})
        EXPECT_EQ(CountMessages(messages, text), 1u) << text << ::testing::PrintToString(messages);
    EXPECT_LT(IndexOf(messages, "Socket Created"), IndexOf(messages, "Socket Connecting.."));
    EXPECT_LT(IndexOf(messages, "Socket Connecting.."), IndexOf(messages, "Code : 111"));
    EXPECT_LT(IndexOf(messages, "Code : 111"), IndexOf(messages, "Socket Closed"));
    EXPECT_EQ(CountMessages(messages, "Send Data"), 0u);
    // The run hears once that the server cannot be reached, and why.
    EXPECT_EQ(client.block.RunFailures(),
              std::vector<std::string>{"ClientTCP: cannot connect to the server: \"127.0.0.1\", port " +
                                       std::to_string(port) + ": Connection refused\n"});
    TcpListener listener(port);
    client.Send("three");
    const int connection = listener.Accept();
    ASSERT_GE(connection, 0);
    EXPECT_EQ(TcpListener::Read(connection, 64, 300ms), "three");
    client.block.Finish();
}

TEST(TcpClient, ConnectOnStartWithoutAServerFailsInit)
{
    TcpClient client(FreePort(SOCK_STREAM), true);
    EXPECT_FALSE(client.block.Start());
    EXPECT_EQ(CountMessages(client.block.messages, "Code : 111 (Connection refused)"), 1u);
}

TEST(TcpClient, ConnectOnStartConnectsInInit)
{
    TcpListener listener;
    TcpClient client(listener.Port(), true);
    ASSERT_TRUE(client.block.Start());
    EXPECT_GE(listener.Accept(), 0);
    EXPECT_EQ(CountMessages(client.block.messages, "1: ClientTCP - Socket Connected\n"), 1u);
    client.block.Finish();
}

TEST(TcpClient, AnEmptyStringConnectsAndSendsNothing)
{
    TcpListener listener;
    TcpClient client(listener.Port());
    ASSERT_TRUE(client.block.Start());
    client.Send("");
    const int connection = listener.Accept();
    ASSERT_GE(connection, 0);
    EXPECT_FALSE(Readable(connection, 200ms));
    EXPECT_EQ(CountMessages(client.block.Messages(), "1: ClientTCP - Socket Connected\n"), 1u);
    EXPECT_EQ(CountMessages(client.block.Messages(), "Send Data"), 0u);
    client.block.Finish();
}

TEST(TcpClient, TwoValuesArriveAsOneRunOfBytes)
{
    TcpListener listener;
    TcpClient client(listener.Port());
    ASSERT_TRUE(client.block.Start());
    client.Send("abc");
    client.Send("defg");
    const int connection = listener.Accept();
    ASSERT_GE(connection, 0);
    EXPECT_EQ(TcpListener::Read(connection, 7), "abcdefg");
    EXPECT_FALSE(Readable(connection, 100ms));
    const std::vector<std::string> messages = client.block.Messages();
    EXPECT_EQ(CountMessages(messages, "1: ClientTCP - Socket Send Data (3)\n"), 1u);
    EXPECT_EQ(CountMessages(messages, "1: ClientTCP - Socket Send Data (4)\n"), 1u);
    EXPECT_EQ(CountMessages(messages, "Socket Created"), 1u);
    client.block.Finish();
    EXPECT_EQ(CountMessages(client.block.messages, "1: ClientTCP - Socket Closed\n"), 1u);
}

TEST(TcpClient, AServerThatClosesIsSeenAndTheNextValueReconnects)
{
    TcpListener listener;
    TcpClient client(listener.Port());
    ASSERT_TRUE(client.block.Start());
    client.Send("first");
    const int first = listener.Accept();
    ASSERT_GE(first, 0);
    EXPECT_EQ(TcpListener::Read(first, 5), "first");
    listener.Close(first);
    EXPECT_TRUE(client.block.WaitForMessage("1: ClientTCP - Socket Closed\n"));
    client.Send("second");
    const int again = listener.Accept();
    ASSERT_GE(again, 0);
    EXPECT_EQ(TcpListener::Read(again, 6), "second");
    client.block.Finish();
}

// A server whose packets are all lost: the address of a link of a namespace
// of the test's own, whose outgoing queue drops every packet (and whose far
// end has no address). The connection waits its 5000 ms, then gives up.
TEST(TcpClient, AServerThatNeverAnswersTimesOutAfterFiveSeconds)
{
    Qev::testing::Services();
    const std::string skipped = Qev::testing::RunIsolated([] {
        using Qev::testing::Run;
        ASSERT_TRUE(Run({"ip link set lo up", "ip link add qev0 type veth peer name qev1",
                         "ip addr add 10.213.7.1/24 dev qev0", "ip link set qev0 up", "ip link set qev1 up",
                         "ip neigh add 10.213.7.2 lladdr 02:00:00:00:07:02 dev qev0 nud permanent"}));
        // Where the kernel has no loss discipline the far end's missing
        // address loses the packets alone.
        Run({"tc qdisc add dev qev0 root netem loss 100%"});
        TcpClient client(4000, false, "10.213.7.2");
        ASSERT_TRUE(client.block.Start());
        const auto start = std::chrono::steady_clock::now();
        client.Send("lost");
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, 5000ms);
        EXPECT_LT(waited, 7000ms);
        const std::vector<std::string> messages = client.block.Messages();
        const std::size_t timeout = IndexOf(messages, "1: ClientTCP - Socket Connecting Timeout\n");
        ASSERT_LT(timeout, messages.size()) << ::testing::PrintToString(messages);
        EXPECT_LT(IndexOf(messages, "1: ClientTCP - Socket Connecting..\n"), timeout);
        EXPECT_EQ(IndexOf(messages, "1: ClientTCP - Socket Closed\n"), timeout + 1);
        EXPECT_EQ(CountMessages(messages, "Send Data"), 0u);
        client.block.Finish();
    });
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// ---- SendToPsyclone ------------------------------------------------------------------------

struct Psyclone {
    explicit Psyclone(int port)
    {
        EXPECT_TRUE(block.SetInt("sendpsyclone_port", port));
        for (const char* id : kInputs) inputs.push_back(block.Feed(id, "double"));
    }
    void Send(double spc, double tmp, double fld, double pwr)
    {
        const double values[] = {spc, tmp, fld, pwr};
        for (std::size_t i = 0; i < 4; ++i) dynamic_cast<IDouble&>(*inputs[i]).SetValue(values[i]);
        EXPECT_TRUE(block.Execute());
    }
    static constexpr const char* kInputs[] = {"sendpsyclone_SPC", "sendpsyclone_TMP", "sendpsyclone_FLD",
                                              "sendpsyclone_PWR"};
    DrivenBlock block{"send_to_psyclone", kSystem};
    std::vector<IDatatype*> inputs;
};

// The message of the defaults with SPC 0.5, byte for byte.
TEST(SendToPsyclone, TheDefaultMessageWithSpcOneHalf)
{
    TcpListener listener;
    Psyclone psyclone(listener.Port());
    ASSERT_TRUE(psyclone.block.Start());
    psyclone.Send(0.5, 0, 0, 0);
    const int connection = listener.Accept();
    ASSERT_GE(connection, 0);
    const std::string expected =
        "POST /postmessage?radiobutton=Qevra&checkbox_WB_Greta.Whiteboard=Greta.Whiteboard"
        "&messagetype=Greta.Data.expressivity&messagecontent=<expressivity>"
        "<sequence>0</sequence><type>1</type><SPC.value>0.5</SPC.value><TMP.value>0</TMP.value>"
        "<FLD.value>0</FLD.value><PWR.value>0</PWR.value></expressivity>&post=post HTTP/1.1\n\n";
    EXPECT_EQ(TcpListener::Read(connection, expected.size()), expected);
    EXPECT_FALSE(Readable(connection, 100ms));
    EXPECT_EQ(CountMessages(psyclone.block.Messages(),
                            "1: SendToPsyclone - Socket Send Data (" + std::to_string(expected.size()) + ")\n"),
              1u);
    psyclone.block.Finish();
}

struct FormatCase {
    double value;
    const char* text;
};

// The values as %g writes them: six significant digits, no trailing zeros,
// exponents below -4 and from 6 on.
TEST(SendToPsyclone, ValuesAreWrittenWithSixSignificantDigits)
{
    const FormatCase cases[][4] = {{{1234567, "1.23457e+06"}, {0.00001, "1e-05"}, {100000, "100000"},
                                    {1.0 / 3, "0.333333"}},
                                   {{-2.5, "-2.5"}, {0.0001, "0.0001"}, {1e21, "1e+21"}, {123456.7, "123457"}}};
    TcpListener listener;
    Psyclone psyclone(listener.Port());
    ASSERT_TRUE(psyclone.block.Start());
    int connection = -1;
    for (const auto& values : cases) {
        psyclone.Send(values[0].value, values[1].value, values[2].value, values[3].value);
        if (connection < 0)
            connection = listener.Accept();
        ASSERT_GE(connection, 0);
        const std::string message = TcpListener::Read(connection, 1 << 16, 300ms);
        const std::string part = std::string("<SPC.value>") + values[0].text + "</SPC.value><TMP.value>" +
                                 values[1].text + "</TMP.value><FLD.value>" + values[2].text +
                                 "</FLD.value><PWR.value>" + values[3].text + "</PWR.value>";
        EXPECT_NE(message.find(part), std::string::npos) << message;
    }
    psyclone.block.Finish();
}

TEST(SendToPsyclone, AFailedSendStillAdvancesTheSequence)
{
    const int port = FreePort(SOCK_STREAM);
    Psyclone psyclone(port);
    ASSERT_TRUE(psyclone.block.Start());
    psyclone.Send(1, 2, 3, 4);
    EXPECT_EQ(CountMessages(psyclone.block.Messages(), "0: Socket Error Connect- Code : 111 (Connection refused)\n"),
              1u);
    TcpListener listener(port);
    psyclone.Send(1, 2, 3, 4);
    const int connection = listener.Accept();
    ASSERT_GE(connection, 0);
    const std::string message = TcpListener::Read(connection, 1 << 16, 300ms);
    EXPECT_NE(message.find("<expressivity><sequence>1</sequence><type>1</type><SPC.value>1</SPC.value>"),
              std::string::npos)
        << message;
    psyclone.block.Finish();
}

TEST(SendToPsyclone, AWhiteboardWithAmpersandAndEqualsIsSentUnchanged)
{
    TcpListener listener;
    Psyclone psyclone(listener.Port());
    ASSERT_TRUE(psyclone.block.SetString("sendpsyclone_whiteboard", "a&b=c"));
    ASSERT_TRUE(psyclone.block.SetInt("sendpsyclone_type", 0));
    ASSERT_TRUE(psyclone.block.Start());
    psyclone.Send(0, 0, 0, 0);
    const int connection = listener.Accept();
    ASSERT_GE(connection, 0);
    const std::string message = TcpListener::Read(connection, 1 << 16, 300ms);
    EXPECT_EQ(message.rfind("POST /postmessage?radiobutton=Qevra&checkbox_WB_a&b=c=a&b=c&messagetype=", 0), 0u)
        << message;
    EXPECT_NE(message.find("<type>0</type>"), std::string::npos);
    psyclone.block.Finish();
}

// ---- WakeOnLAN ---------------------------------------------------------------------------

// The UDP payloads to port 60000 that reach the far end of a link of a
// namespace of the test's own, whose routes send the broadcast out on it.
class BroadcastCapture {
public:
    BroadcastCapture()
    {
        using Qev::testing::Run;
        ready = Run({"ip link set lo up", "ip link add qev0 type veth peer name qev1", "ip addr add 10.213.8.1/24 dev qev0",
                     "ip link set qev0 up", "ip link set qev1 up", "ip route add default dev qev0"});
        m_socket = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
        sockaddr_ll link{};
        link.sll_family = AF_PACKET;
        link.sll_protocol = htons(ETH_P_IP);
        link.sll_ifindex = static_cast<int>(::if_nametoindex("qev1"));
        ready = ready && m_socket >= 0 && link.sll_ifindex > 0 &&
                ::bind(m_socket, reinterpret_cast<const sockaddr*>(&link), sizeof link) == 0;
    }
    ~BroadcastCapture()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    // The next payload, or none within the time.
    std::optional<Bytes> Next(std::chrono::milliseconds limit = 2000ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Readable(m_socket, left))
                return std::nullopt;
            std::uint8_t packet[2048];
            const ssize_t got = ::recv(m_socket, packet, sizeof packet, 0);
            if (got < static_cast<ssize_t>(sizeof(iphdr) + sizeof(udphdr)))
                continue;
            const auto* ip = reinterpret_cast<const iphdr*>(packet);
            const std::size_t header = ip->ihl * 4u;
            if (ip->protocol != IPPROTO_UDP || ip->daddr != htonl(INADDR_BROADCAST))
                continue;
            const auto* udp = reinterpret_cast<const udphdr*>(packet + header);
            if (ntohs(udp->dest) != 60000)
                continue;
            return Bytes(packet + header + sizeof(udphdr), packet + got);
        }
    }
    bool ready = false;

private:
    int m_socket = -1;
};

Bytes Packet(const Bytes& mac)
{
    Bytes packet(6, 0xFF);
    for (int i = 0; i < 16; ++i) packet = packet + mac;
    return packet;
}

struct WakeCase {
    const char* name;
    const char* address;
    Bytes mac;         // empty: no packet
    const char* error;  // the Error posted, or null
};
void PrintTo(const WakeCase& c, std::ostream* out) { *out << c.name; }

class WakeOnLan : public ::testing::TestWithParam<WakeCase> {};

// Each case broadcasts inside a namespace of its own; the packet is read on
// the far end of the link it went out on.
TEST_P(WakeOnLan, BroadcastsTheMagicPacketOfTheAddress)
{
    const WakeCase& c = GetParam();
    Qev::testing::Services();
    const std::string skipped = Qev::testing::RunIsolated([&] {
        BroadcastCapture capture;
        ASSERT_TRUE(capture.ready);
        DrivenBlock wake("wake_on_lan", kSystem);
        if (c.address) {
            ASSERT_TRUE(wake.SetString("ether_addr", c.address));
        }
        ASSERT_TRUE(wake.Start());
        Qev::testing::SetRunning(wake, true);
        ASSERT_TRUE(wake.FireTrigger("wake_bang"));
        ASSERT_TRUE(wake.Execute());
        const std::optional<Bytes> packet = capture.Next(c.mac.empty() ? 300ms : 2000ms);
        if (c.mac.empty()) {
            EXPECT_FALSE(packet.has_value());
        } else {
            ASSERT_TRUE(packet.has_value());
            EXPECT_EQ(*packet, Packet(c.mac));
        }
        const std::vector<std::string> messages = wake.Messages();
        if (c.error)
            EXPECT_EQ(messages, std::vector<std::string>{std::string("3: ") + c.error});
        else
            EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
        Qev::testing::SetRunning(wake, false);
        wake.Finish();
    });
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WakeOnLan,
    ::testing::Values(
        WakeCase{"TheDefaultEndsInNinetySixZeros", nullptr, Bytes(6, 0), nullptr},
        WakeCase{"TheColonForm", "00:1A:2b:3C:4d:5E", Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, nullptr},
        WakeCase{"TwelveDigitsWithoutColonsAndEitherCase", "001a2B3c4D5e", Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
                 nullptr},
        WakeCase{"CharactersAfterTheSixthByteAreIgnored", "01:02:03:04:05:06:zz!",
                 Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, nullptr},
        WakeCase{"FiveBytes", "01:02:03:04:05", {}, "The MAC address \"01:02:03:04:05\" is not valid.\n"},
        WakeCase{"ANonHexadecimalCharacterAndItsPosition", "01:02:0g:04:05:06", {},
                 "The MAC address \"01:02:0g:04:05:06\" is not valid. Invalid character g at pos 8.\n"},
        WakeCase{"AFirstDigitThatIsNot", "01:x2:03:04:05:06", {},
                 "The MAC address \"01:x2:03:04:05:06\" is not valid. Invalid character x at pos 4.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WakeOnLanBlock, TwoTriggersWithAnActivationBetweenSendTwoPackets)
{
    Qev::testing::Services();
    const std::string skipped = Qev::testing::RunIsolated([] {
        BroadcastCapture capture;
        ASSERT_TRUE(capture.ready);
        DrivenBlock wake("wake_on_lan", kSystem);
        ASSERT_TRUE(wake.SetString("ether_addr", "a0:b1:c2:d3:e4:f5"));
        ASSERT_TRUE(wake.Start());
        Qev::testing::SetRunning(wake, true);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(wake.FireTrigger("wake_bang"));
            ASSERT_TRUE(wake.Execute());
        }
        const Bytes expected = Packet({0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5});
        for (int i = 0; i < 2; ++i) {
            const std::optional<Bytes> packet = capture.Next();
            ASSERT_TRUE(packet.has_value()) << i;
            EXPECT_EQ(*packet, expected);
        }
        EXPECT_FALSE(capture.Next(200ms).has_value());
        Qev::testing::SetRunning(wake, false);
        wake.Finish();
    });
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

}  // namespace socket_blocks_test
}  // namespace Qev::system
