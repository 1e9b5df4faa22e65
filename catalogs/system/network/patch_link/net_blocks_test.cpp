// NetSender and NetReceiver of the module in the kernel library, on loopback
// ports: the filter rules, the datatype announcement byte for byte, values
// of the kernel and of the base datatypes carried to the far end, clients
// that leave, and peers that send what the protocol does not allow.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "catalogs/system/network/patch_link/net_receiver.h"
#include "qev/IEngineStop.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::system {
namespace net_blocks_test {

using namespace std::chrono_literals;
using Qev::testing::DrivenBlock;
using Qev::testing::Held;
using Qev::testing::Pins;
using Qev::testing::RunningPatch;
using Qev::testing::Services;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kSystem = "system";

int FreePort() { return remote::testing::FreeTcpPort(); }

void PutWord(Bytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutText(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
Bytes Framed(const Bytes& payload)
{
    Bytes bytes;
    PutWord(bytes, static_cast<std::uint32_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// A connection of the test's own, on blocking reads bounded in time.
class RawPeer {
public:
    RawPeer() = default;
    explicit RawPeer(int socket) : m_socket(socket) {}
    ~RawPeer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    RawPeer(RawPeer&& other) noexcept : m_socket(std::exchange(other.m_socket, -1)) {}
    static RawPeer Connect(int port)
    {
        RawPeer peer(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        EXPECT_EQ(::connect(peer.m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return peer;
    }
    void Send(const Bytes& bytes)
    {
        EXPECT_EQ(::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // The bytes, or fewer when the peer closed or the time passed.
    Bytes Read(std::size_t size, std::chrono::milliseconds limit = 5000ms)
    {
        Bytes bytes;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (bytes.size() < size) {
            pollfd polled{m_socket, POLLIN, 0};
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&polled, 1, static_cast<int>(left.count())) <= 0)
                break;
            std::uint8_t chunk[4096];
            const ssize_t got = ::recv(m_socket, chunk, std::min(sizeof chunk, size - bytes.size()), 0);
            if (got <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        return bytes;
    }
    // Whether the peer closes the connection within the time (data before
    // the end is skipped).
    bool ClosedWithin(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            pollfd polled{m_socket, POLLIN, 0};
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&polled, 1, static_cast<int>(left.count())) <= 0)
                return false;
            std::uint8_t chunk[4096];
            const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
            if (got <= 0)
                return true;
        }
    }
    // The filter message, then the whole announcement.
    Bytes Handshake(const std::string& filter = "")
    {
        Bytes message;
        PutText(message, filter);
        Send(Framed(message));
        const Bytes length = Read(4);
        if (length.size() != 4)
            return length;
        std::uint32_t n = 0;
        std::memcpy(&n, length.data(), 4);
        Bytes whole = length;
        const Bytes rest = Read(n);
        whole.insert(whole.end(), rest.begin(), rest.end());
        return whole;
    }

private:
    int m_socket = -1;
};

// A listener of the test's own, standing in for a sender: each connection's
// filter is read, then the scripted bytes are sent, and the connection is
// closed or kept open as asked.
// How a scripted sender ends once its script is sent: it keeps the
// connection until the receiver closes it, closes its end (as a sender whose
// run or process ended does), or resets the connection.
enum class SenderEnd { kKeepOpen, kClose, kReset };

class ScriptedSender {
public:
    ScriptedSender(Bytes script, SenderEnd end) : m_port(FreePort())
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener, 4), 0);
        m_thread = std::thread([this, script = std::move(script), end] {
            pollfd polled{m_listener, POLLIN, 0};
            if (::poll(&polled, 1, 10000) <= 0)
                return;
            const int socket = ::accept(m_listener, nullptr, nullptr);
            RawPeer peer(socket);
            const Bytes length = peer.Read(4);
            std::uint32_t n = 0;
            if (length.size() == 4)
                std::memcpy(&n, length.data(), 4);
            peer.Read(n);
            peer.Send(script);
            if (end == SenderEnd::kKeepOpen)
                peer.ClosedWithin(10000ms);
            if (end == SenderEnd::kReset) {
                // A close with nothing lingering resets the connection.
                const linger none{1, 0};
                ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &none, sizeof none);
            }
        });
    }
    ~ScriptedSender()
    {
        m_thread.join();
        ::close(m_listener);
    }
    int Port() const { return m_port; }

private:
    int m_port;
    int m_listener = -1;
    std::thread m_thread;
};

// The announcement of a datatype class without init info, laid out as the
// wire has it.
Bytes Announcement(const std::string& catalog, const std::string& kind, const std::string& filter = "")
{
    Bytes bytes;
    const auto d = static_cast<std::uint32_t>(catalog.size() + kind.size() + filter.size());
    PutWord(bytes, d + 20);
    PutWord(bytes, d + 16);
    PutWord(bytes, static_cast<std::uint32_t>(catalog.size()));
    PutWord(bytes, static_cast<std::uint32_t>(kind.size()));
    PutWord(bytes, static_cast<std::uint32_t>(filter.size()));
    PutWord(bytes, 0);
    PutText(bytes, catalog);
    PutText(bytes, kind);
    PutText(bytes, filter);
    return bytes;
}

Bytes IntValue(std::int32_t value)
{
    Bytes payload;
    PutWord(payload, static_cast<std::uint32_t>(value));
    return Framed(payload);
}

bool HasMessage(const std::vector<std::string>& messages, const std::string& part)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(part) != std::string::npos; });
}
std::size_t CountMessages(const std::vector<std::string>& messages, const std::string& part)
{
    return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& m) {
        return m.find(part) != std::string::npos;
    }));
}

// A NetSender of kernel ints (or another class) on a port of its own.
struct Sender {
    explicit Sender(const std::string& filter = "", const char* classID = "int", const char* catalogID = "kernel")
        : port(FreePort())
    {
        input = block.Feed("input_data", classID, catalogID);
        EXPECT_TRUE(block.SetInt("TCP Port", port));
        EXPECT_TRUE(block.SetString("Filter", filter));
    }
    void Send(std::int32_t value)
    {
        dynamic_cast<IInt&>(*input).SetValue(value);
        EXPECT_TRUE(block.Execute());
    }
    DrivenBlock block{"net_sender", kSystem};
    IDatatype* input = nullptr;
    int port;
};

struct Receiver {
    explicit Receiver(int port, const std::string& filter = "")
    {
        EXPECT_TRUE(block.SetString("Host", "127.0.0.1"));
        EXPECT_TRUE(block.SetInt("TCP Port", port));
        EXPECT_TRUE(block.SetString("Filter", filter));
    }
    bool Start()
    {
        const bool started = block.Start();
        if (started)
            block.Renewed("output_data");
        return started;
    }
    // Executes until a new value is out, for at most the time given.
    bool Received(std::chrono::milliseconds limit = 10000ms)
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
    // Executes until the value is out.
    bool ReceivedValue(std::int32_t value)
    {
        return RunningPatch::WaitFor([&] { return Received(1ms) && Int() == value; });
    }
    std::int32_t Int() { return dynamic_cast<IInt&>(*block.Output("output_data")).GetValue(); }
    std::string ClassOfOutput() { return block.Output("output_data")->GetClass()->GetID(); }
    DrivenBlock block{"net_receiver", kSystem};
};

// Executes the sender on its input as it stands until the receiver has a new
// value (the sender adds a client to its list just after it has sent the
// announcement).
bool ExecuteUntilReceived(Sender& sender, Receiver& receiver)
{
    for (int i = 0; i < 200; ++i) {
        sender.block.Execute();
        if (receiver.Received(50ms))
            return true;
    }
    return false;
}

// The same with an int value; the value the receiver got.
std::int32_t SendUntilReceived(Sender& sender, Receiver& receiver, std::int32_t value)
{
    dynamic_cast<IInt&>(*sender.input).SetValue(value);
    EXPECT_TRUE(ExecuteUntilReceived(sender, receiver));
    return receiver.Int();
}

// ---- The announcement ------------------------------------------------------------------

TEST(NetSender, AnnouncesAKernelIntWithTheWireLayoutByteForByte)
{
    Sender sender("flt");
    ASSERT_TRUE(sender.block.Start());
    RawPeer peer = RawPeer::Connect(sender.port);
    const Bytes received = peer.Handshake();

    // n = D + 20; total = D + 16; C, K, F, I; the parts back to back.
    Bytes expected;
    const std::uint32_t d = 6 + 3 + 3;
    PutWord(expected, d + 20);
    PutWord(expected, d + 16);
    PutWord(expected, 6);
    PutWord(expected, 3);
    PutWord(expected, 3);
    PutWord(expected, 0);
    PutText(expected, "kernelintflt");
    EXPECT_EQ(received, expected);
    sender.block.Finish();
}

// ---- Filters ---------------------------------------------------------------------------

struct FilterCase {
    const char* sender;
    const char* receiver;
    bool accepted;
};
void PrintTo(const FilterCase& c, std::ostream* out) { *out << "'" << c.sender << "' / '" << c.receiver << "'"; }

class Filters : public ::testing::TestWithParam<FilterCase> {};

// Beside the receiver of the case, one with an empty filter shows when a
// value has gone out: the receiver of the case then has it too, or never.
TEST_P(Filters, DecideWhichReceiversGetTheValues)
{
    const FilterCase& c = GetParam();
    Sender sender(c.sender);
    ASSERT_TRUE(sender.block.Start());
    Receiver control(sender.port);
    ASSERT_TRUE(control.Start());
    Receiver tested(sender.port, c.receiver);
    ASSERT_TRUE(tested.Start());
    // Every receiver learns the class and retypes its output.
    EXPECT_EQ(tested.ClassOfOutput(), "int");

    // Both in the sender's list before the value that counts.
    SendUntilReceived(sender, control, 1);
    std::this_thread::sleep_for(50ms);
    tested.Received(1ms);
    sender.Send(4242);
    ASSERT_TRUE(control.Received());
    ASSERT_EQ(control.Int(), 4242);
    if (c.accepted) {
        ASSERT_TRUE(tested.Received());
        EXPECT_EQ(tested.Int(), 4242);
    } else {
        EXPECT_FALSE(tested.Received(200ms));
    }
    tested.block.Finish();
    control.block.Finish();
    sender.block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Rules, Filters,
                         ::testing::Values(FilterCase{"", "", true}, FilterCase{"camera", "", true},
                                           FilterCase{"", "camera", true}, FilterCase{"camera", "camera", true},
                                           FilterCase{"camera", "Camera", false},
                                           FilterCase{"camera", "camera2", false}));

// ---- Values ------------------------------------------------------------------------------

// A value without init info (I = 0): the receiver's retyped int takes the
// values as they come.
TEST(NetLink, AnIntArrivesAtTheFarEnd)
{
    Sender sender;
    ASSERT_TRUE(sender.block.Start());
    Receiver receiver(sender.port);
    ASSERT_TRUE(receiver.Start());
    SendUntilReceived(sender, receiver, 1);
    sender.Send(-123456);
    ASSERT_TRUE(receiver.Received());
    EXPECT_EQ(receiver.Int(), -123456);
    receiver.block.Finish();
    sender.block.Finish();
}

TEST(NetLink, AStringArrivesAtTheFarEnd)
{
    Sender sender("", "string");
    ASSERT_TRUE(sender.block.Start());
    Receiver receiver(sender.port);
    ASSERT_TRUE(receiver.Start());
    EXPECT_EQ(receiver.ClassOfOutput(), "string");
    const std::string text = "patch to patch \xC3\xA8 \n end";
    dynamic_cast<IString&>(*sender.input).SetValue(text.c_str());
    ASSERT_TRUE(ExecuteUntilReceived(sender, receiver));
    EXPECT_EQ(dynamic_cast<IString&>(*receiver.block.Output("output_data")).GetValue(), text);
    receiver.block.Finish();
    sender.block.Finish();
}

// An image of the base datatypes: the init info goes with the
// announcement, so the receiver's output has the sender's size before any
// value; the pixels then arrive as they were.
TEST(NetLink, AnImageArrivesWithItsInitInfoAndItsPixels)
{
    Sender sender("", "image", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    fields.SetWidth(37);
    fields.SetHeight(11);
    fields.SetPixelModel(PIXEL_MODEL_8U);
    fields.SetColorModel(COLOR_MODEL_BGR);
    sender.input->Init(info.get());
    auto& image = dynamic_cast<IImage&>(*sender.input);
    // Samples read and written normalised, 0 to 1.
    auto sample = [](std::int32_t y, std::int32_t x, std::int32_t c) { return ((x * 7 + y * 13 + c * 5) % 256) / 255.0; };
    for (std::int32_t y = 0; y < 11; ++y)
        for (std::int32_t x = 0; x < 37; ++x)
            for (std::int32_t c = 0; c < 3; ++c) image.SetPixel(y, x, c, sample(y, x, c));
    ASSERT_TRUE(sender.block.Start());
    Receiver receiver(sender.port);
    ASSERT_TRUE(receiver.Start());
    auto& far = dynamic_cast<IImage&>(*receiver.block.Output("output_data"));
    EXPECT_EQ(far.GetWidth(), 37);
    EXPECT_EQ(far.GetHeight(), 11);

    ASSERT_TRUE(ExecuteUntilReceived(sender, receiver));
    auto& got = dynamic_cast<IImage&>(*receiver.block.Output("output_data"));
    ASSERT_EQ(got.GetWidth(), 37);
    ASSERT_EQ(got.GetHeight(), 11);
    int differing = 0;
    for (std::int32_t y = 0; y < 11; ++y)
        for (std::int32_t x = 0; x < 37; ++x)
            for (std::int32_t c = 0; c < 3; ++c) differing += got.GetPixel(y, x, c) != sample(y, x, c);
    EXPECT_EQ(differing, 0);
    receiver.block.Finish();
    sender.block.Finish();
}

TEST(NetLink, TwoValuesBeforeExecuteLeaveTheSecond)
{
    Sender sender;
    ASSERT_TRUE(sender.block.Start());
    Receiver receiver(sender.port);
    ASSERT_TRUE(receiver.Start());
    SendUntilReceived(sender, receiver, 1);
    sender.Send(501);
    sender.Send(502);
    // Both read on the notifier's thread well before the receiver executes.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(receiver.Received());
    EXPECT_EQ(receiver.Int(), 502);
    EXPECT_FALSE(receiver.Received(100ms));
    receiver.block.Finish();
    sender.block.Finish();
}

// ---- Parameters --------------------------------------------------------------------------

struct PortCase {
    std::int32_t port;
    bool taken;
};
class Ports : public ::testing::TestWithParam<PortCase> {};

TEST_P(Ports, TakeOnlyThoseFrom1024To65535)
{
    for (const char* kind : {"net_sender", "net_receiver"}) {
        DrivenBlock block(kind, kSystem);
        EXPECT_EQ(block.SetInt("TCP Port", GetParam().port), GetParam().taken) << kind;
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, Ports,
                         ::testing::Values(PortCase{1024, true}, PortCase{65535, true}, PortCase{1023, false},
                                           PortCase{65536, false}));

TEST(NetSender, APortInUseFailsInitWithTheSystemsReason)
{
    Sender first;
    ASSERT_TRUE(first.block.Start());
    DrivenBlock second("net_sender", kSystem);
    second.Feed("input_data", "int");
    ASSERT_TRUE(second.SetInt("TCP Port", first.port));
    EXPECT_FALSE(second.Start());
    EXPECT_TRUE(HasMessage(second.messages, "Socket Error - Code : 98 (Address already in use)"))
        << ::testing::PrintToString(second.messages);
    first.block.Finish();
}

TEST(NetReceiver, NoSenderOnThePortFailsInit)
{
    Receiver receiver(FreePort());
    EXPECT_FALSE(receiver.Start());
    EXPECT_TRUE(HasMessage(receiver.block.messages, "Socket Error - Code : 111 (Connection refused)"))
        << ::testing::PrintToString(receiver.block.messages);
}

// ---- Clients that leave ------------------------------------------------------------------

// Without the close event the second value to the closed receiver would fail
// with a socket error.
TEST(NetSender, AReceiverThatDisconnectsIsRemovedByTheCloseEvent)
{
    Sender sender;
    ASSERT_TRUE(sender.block.Start());
    Receiver leaving(sender.port);
    ASSERT_TRUE(leaving.Start());
    Receiver staying(sender.port);
    ASSERT_TRUE(staying.Start());
    SendUntilReceived(sender, leaving, 1);
    SendUntilReceived(sender, staying, 300);
    leaving.block.Finish();
    std::this_thread::sleep_for(300ms);
    for (std::int32_t value : {7, 8, 9}) sender.Send(value);
    EXPECT_TRUE(staying.ReceivedValue(9));
    EXPECT_FALSE(HasMessage(sender.block.Messages(), "Socket Error")) << ::testing::PrintToString(sender.block.messages);
    staying.block.Finish();
    sender.block.Finish();
}

// A client that reads nothing fills its socket: the send that would block
// fails, and the client is gone from the next Execute on.
TEST(NetSender, AReceiverWhoseSendFailsIsRemovedInTheSameExecute)
{
    Sender sender("", "string");
    ASSERT_TRUE(sender.block.Start());
    RawPeer stuck = RawPeer::Connect(sender.port);
    ASSERT_FALSE(stuck.Handshake().empty());
    Receiver reading(sender.port);
    ASSERT_TRUE(reading.Start());
    std::this_thread::sleep_for(100ms);
    const std::string big(256 * 1024, 'b');
    dynamic_cast<IString&>(*sender.input).SetValue(big.c_str());
    bool failed = false;
    for (int i = 0; i < 400 && !failed; ++i) {
        sender.block.Execute();
        failed = HasMessage(sender.block.Messages(), "Socket Error - Code : 11");
        reading.Received(1ms);
    }
    ASSERT_TRUE(failed);
    const std::size_t errors = CountMessages(sender.block.Messages(), "Socket Error");
    dynamic_cast<IString&>(*sender.input).SetValue("after");
    for (int i = 0; i < 3; ++i) sender.block.Execute();
    EXPECT_EQ(CountMessages(sender.block.Messages(), "Socket Error"), errors);
    // The stuck client's connection is closed.
    EXPECT_TRUE(stuck.ClosedWithin(5000ms));
    ASSERT_TRUE(RunningPatch::WaitFor([&] {
        reading.Received(1ms);
        return std::string(dynamic_cast<IString&>(*reading.block.Output("output_data")).GetValue()) == "after";
    }));
    reading.block.Finish();
    sender.block.Finish();
}

// ---- Hostile peers -----------------------------------------------------------------------

struct HostileClient {
    const char* what;
    Bytes bytes;
};
void PrintTo(const HostileClient& c, std::ostream* out) { *out << c.what; }

Bytes Word(std::uint32_t value)
{
    Bytes bytes;
    PutWord(bytes, value);
    return bytes;
}
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class HostileClients : public ::testing::TestWithParam<HostileClient> {};

// The client's filter message is refused (or its connection's end met): the
// sender closes that connection and serves the next client.
TEST_P(HostileClients, AreClosedAndTheNextClientIsServed)
{
    Sender sender;
    ASSERT_TRUE(sender.block.Start());
    {
        RawPeer hostile = RawPeer::Connect(sender.port);
        hostile.Send(GetParam().bytes);
        EXPECT_TRUE(hostile.ClosedWithin(std::chrono::milliseconds(8000)));
    }
    Receiver next(sender.port);
    ASSERT_TRUE(next.Start());
    EXPECT_EQ(SendUntilReceived(sender, next, 1), 1);
    next.block.Finish();
    sender.block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Filters, HostileClients,
    ::testing::Values(HostileClient{"n = 0xFFFFFFFC", Concat(Word(0xFFFFFFFC), Bytes(8, 'x'))},
                      HostileClient{"n beyond the cap", Concat(Word((16u << 20) + 1), Bytes(64, 'x'))},
                      HostileClient{"garbage bytes", Bytes{'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/',
                                                           '1', '.', '0', '\r', '\n', '\r', '\n'}},
                      HostileClient{"silent client", Bytes{}}));

// A client that sends part of its filter and then closes is closed at once.
TEST(NetSender, AClientThatVanishesMidFilterIsClosedAndTheNextServed)
{
    Sender sender;
    ASSERT_TRUE(sender.block.Start());
    {
        RawPeer vanishing = RawPeer::Connect(sender.port);
        vanishing.Send(Concat(Word(10), Bytes(3, 'x')));
    }
    Receiver next(sender.port);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(next.Start());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    SendUntilReceived(sender, next, 1);
    next.block.Finish();
    sender.block.Finish();
}

// Ten clients that connect and say nothing delay no receiver that comes
// after them (at most one filter's wait): each is closed after its 5 s.
TEST(NetSender, TenSilentClientsDelayARealReceiverByAtMostOneDeadline)
{
    // The sender's wait for a filter.
    constexpr std::chrono::milliseconds kFilterWait(5000);
    Sender sender;
    ASSERT_TRUE(sender.block.Start());
    std::vector<RawPeer> silent;
    for (int i = 0; i < 10; ++i)
        silent.push_back(RawPeer::Connect(sender.port));
    Receiver next(sender.port);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(next.Start());
    EXPECT_LT(std::chrono::steady_clock::now() - start, kFilterWait);
    SendUntilReceived(sender, next, 1);
    for (RawPeer& peer : silent)
        EXPECT_TRUE(peer.ClosedWithin(kFilterWait + 5000ms));
    next.block.Finish();
    sender.block.Finish();
}

// Past the cap of receivers from one address, every connection refused is
// counted in the block's warnings by the time it is done: those a flood
// repeats within a second are told as a count on the next one, or on a last
// one as the sender stops accepting.
TEST(NetSender, EveryConnectionRefusedPastTheCapIsCountedOnceDone)
{
    constexpr int kPerAddress = 16;  // the sender's cap of receivers from one address
    constexpr int kRefused = 20;
    Sender sender;
    ASSERT_TRUE(sender.block.Start());
    std::vector<RawPeer> served;
    for (int i = 0; i < kPerAddress; ++i) {
        served.push_back(RawPeer::Connect(sender.port));
        served.back().Send(Word(0));  // an empty filter takes every value
        ASSERT_EQ(served.back().Read(4, 10000ms).size(), 4u) << "receiver " << i << " was not served";
    }
    for (int i = 0; i < kRefused; ++i) {
        RawPeer refused = RawPeer::Connect(sender.port);
        EXPECT_TRUE(refused.ClosedWithin(10000ms)) << "connection " << i;
    }
    sender.block.Finish();
    const std::string line = "CNetSenderImpl: refused a connection from 127.0.0.1";
    const std::string count = " more connections before it stopped accepting";
    std::uint64_t counted = 0;
    for (const std::string& message : sender.block.messages) {
        if (const auto at = message.find(line); at != std::string::npos) {
            counted += 1;
            if (const auto more = message.find(" (and ", at); more != std::string::npos)
                counted += std::stoull(message.substr(more + 6));
        } else if (const auto end = message.find(count); end != std::string::npos) {
            const auto number = message.rfind(' ', end - 1);
            counted += std::stoull(message.substr(number + 1, end - number - 1));
        }
    }
    EXPECT_EQ(counted, std::uint64_t(kRefused)) << ::testing::PrintToString(sender.block.messages);
}

struct HostileSender {
    const char* what;
    Bytes script;
    const char* message;  // a part of the receiver's message
};
void PrintTo(const HostileSender& c, std::ostream* out) { *out << c.what; }

class HostileSenders : public ::testing::TestWithParam<HostileSender> {};

// An announcement that does not hold together fails the receiver's Init.
TEST_P(HostileSenders, FailTheReceiversInit)
{
    const HostileSender& c = GetParam();
    ScriptedSender scripted(c.script, SenderEnd::kClose);
    Receiver receiver(scripted.Port());
    EXPECT_FALSE(receiver.Start());
    EXPECT_TRUE(HasMessage(receiver.block.messages, c.message)) << ::testing::PrintToString(receiver.block.messages);
    receiver.block.Finish();
}

Bytes Lengths(std::uint32_t n, std::uint32_t total, std::uint32_t c, std::uint32_t k, std::uint32_t f,
              std::uint32_t i)
{
    Bytes bytes;
    for (std::uint32_t word : {n, total, c, k, f, i}) PutWord(bytes, word);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Announcements, HostileSenders,
    ::testing::Values(
        HostileSender{"n = 0xFFFFFFFC", Concat(Word(0xFFFFFFFC), Bytes(16, 'x')), "message of 4294967292 bytes refused"},
        HostileSender{"n beyond the cap", Concat(Word((16u << 20) + 1), Bytes(16, 'x')), "bytes refused"},
        HostileSender{"C + K + F + I larger than n", Concat(Lengths(29, 25, 6, 3, 0, 4000), Bytes(9, 'x')),
                      "lengths do not add up"},
        HostileSender{"total not n - 4", Concat(Lengths(29, 60, 6, 3, 0, 0), Bytes(9, 'x')),
                      "total does not match"},
        HostileSender{"truncated announcement", Concat(Lengths(29, 25, 6, 3, 0, 0), Bytes(4, 'x')),
                      "Error receiving data"},
        HostileSender{"garbage bytes", Bytes{'H', 'T', 'T', 'P', '/', '1', '.', '0', ' ', '4', '0', '0', '\r', '\n'},
                      "bytes refused"},
        HostileSender{"an unknown class", Announcement("kernel", "no_such_class"), "no_such_class"},
        HostileSender{"an unknown catalog", Announcement("nowhere", "int"), "nowhere"}));

// A sender that takes the filter and never answers: the receiver's Init
// fails at its deadline, with its message (it waited without end); a stop of
// the engine during that wait ends the Init at once.
TEST(NetReceiver, AMuteSenderFailsTheInitAtTheDeadlineAndAStopEndsItAtOnce)
{
    {
        ScriptedSender mute(Bytes{}, SenderEnd::kKeepOpen);
        Receiver receiver(mute.Port());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(receiver.Start());
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, CNetReceiverImpl::kHandshakeTimeout - 100ms);
        EXPECT_LT(took, CNetReceiverImpl::kHandshakeTimeout + 2s);
        EXPECT_TRUE(HasMessage(receiver.block.messages, "3: CNetReceiverImpl::Init: no connection and announcement "
                                                        "from the sender within 10000 ms\n"))
            << ::testing::PrintToString(receiver.block.messages);
        receiver.block.Finish();
    }
    ScriptedSender mute(Bytes{}, SenderEnd::kKeepOpen);
    Qev::testing::RunningPatch patch;
    IBlock* receive = patch.Add(kSystem, "net_receiver", "receive");
    ASSERT_TRUE(Qev::testing::SetString(receive, "Host", "127.0.0.1"));
    ASSERT_TRUE(Qev::testing::SetInt(receive, "TCP Port", mute.Port()));
    Held<IEngine> engine(Qev::testing::TestKernel().CreateEngine());
    auto initialised = std::async(std::launch::async, [&] {
        return engine->Initialize(&patch.Patch(), nullptr, RUN_LEVEL_PRODUCTION, 0);
    });
    EXPECT_EQ(initialised.wait_for(500ms), std::future_status::timeout);
    const auto asked = std::chrono::steady_clock::now();
    dynamic_cast<IEngineStop&>(*engine.get()).RequestStop();
    EXPECT_FALSE(initialised.get());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
}

// After a sound announcement, a value longer than the cap closes the
// connection with an Error and puts nothing on the output.
TEST(NetReceiver, AValueBeyondTheCapIsRefusedAndTheConnectionClosed)
{
    ScriptedSender scripted(Concat(Concat(Announcement("kernel", "int"), IntValue(77)),
                                   Concat(Word(0xFFFFFFFC), Bytes(64, 'x'))),
                            SenderEnd::kKeepOpen);
    Receiver receiver(scripted.Port());
    ASSERT_TRUE(receiver.Start());
    EXPECT_TRUE(receiver.block.WaitForMessage("message of 4294967292 bytes refused"));
    ASSERT_TRUE(receiver.Received());
    EXPECT_EQ(receiver.Int(), 77);
    EXPECT_FALSE(receiver.Received(100ms));
    EXPECT_TRUE(HasMessage(receiver.block.Messages(), "3: CNetReceiverImpl::ReceiveData: message of 4294967292"));
    receiver.block.Finish();
}

// How a sender's stream ends, as the receiver tells it: a stream that ends
// between two values (the sender's run ended in order, or its process ended)
// is a notice, one that breaks (a reset, a value cut short) an error, each
// told once with the host and port. The value before the end stays; a torn
// one is dropped. The receiver's own close at its end tells nothing.
struct StreamEnd {
    const char* what;
    Bytes tail;  // after the announcement and the value 31
    SenderEnd end;
    std::string told;  // the receiver's message, after "<level>: CNetReceiverImpl: "
};
void PrintTo(const StreamEnd& c, std::ostream* out) { *out << c.what; }

class SenderStreamEnds : public ::testing::TestWithParam<StreamEnd> {};

TEST_P(SenderStreamEnds, AreToldOnceAsTheyEnded)
{
    const StreamEnd& c = GetParam();
    const int port = [&] {
        ScriptedSender scripted(Concat(Concat(Announcement("kernel", "int"), IntValue(31)), c.tail), c.end);
        Receiver receiver(scripted.Port());
        EXPECT_TRUE(receiver.Start());
        EXPECT_TRUE(receiver.Received());
        EXPECT_EQ(receiver.Int(), 31);
        const std::string told = "CNetReceiverImpl: the " + std::string(c.end == SenderEnd::kClose && c.tail.empty()
                                                                               ? "sender"
                                                                               : "stream from the sender") +
                                 " at 127.0.0.1, port " + std::to_string(scripted.Port()) + c.told +
                                 ": no more values arrive\n";
        EXPECT_TRUE(receiver.block.WaitForMessage(told)) << ::testing::PrintToString(receiver.block.messages);
        EXPECT_FALSE(receiver.Received(100ms));
        const std::string level = c.end == SenderEnd::kClose && c.tail.empty() ? "1: " : "3: ";
        EXPECT_EQ(std::count(receiver.block.messages.begin(), receiver.block.messages.end(), level + told), 1)
            << ::testing::PrintToString(receiver.block.messages);
        for (const std::string& message : receiver.block.messages)
            EXPECT_FALSE(message.starts_with("3: ") && message.find(told) == std::string::npos) << message;
        receiver.block.Finish();
        return scripted.Port();
    }();
    EXPECT_GT(port, 0);
}

Bytes TornValue()
{
    Bytes torn = Word(4);
    torn.push_back(1);
    return torn;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SenderStreamEnds,
    ::testing::Values(StreamEnd{"closed between two values", {}, SenderEnd::kClose, ", ended its stream"},
                      StreamEnd{"closed in the middle of a value", TornValue(), SenderEnd::kClose,
                                ", broke (the connection closed in the middle of a value)"},
                      StreamEnd{"reset between two values", {}, SenderEnd::kReset,
                                ", broke (" + std::to_string(ECONNRESET) + " (" + std::strerror(ECONNRESET) + "))"}));

// A sender's close as the receiver's own run ends tells nothing.
TEST(NetReceiver, TheReceiversOwnCloseTellsNothing)
{
    Sender sender;
    ASSERT_TRUE(sender.block.Start());
    Receiver receiver(sender.port);
    ASSERT_TRUE(receiver.Start());
    SendUntilReceived(sender, receiver, 1);
    receiver.block.Finish();
    sender.block.Finish();
    for (const std::string& message : receiver.block.messages)
        EXPECT_EQ(message.find("no more values arrive"), std::string::npos) << message;
}

// ---- In running patches ------------------------------------------------------------------

// An int generator's value goes from one running patch to another, and so
// does each new value the user sets while both run.
TEST(NetLinkPatches, AGeneratorsValuesReachTheOtherPatch)
{
    const int port = FreePort();
    RunningPatch sending;
    IBlock* value = sending.Add("kernel", "int_generator", "value");
    IBlock* send = sending.Add(kSystem, "net_sender", "send");
    sending.Link(value, "output", send, "input_data");
    ASSERT_TRUE(Qev::testing::SetInt(send, "TCP Port", port));
    ASSERT_TRUE(Qev::testing::SetInt(value, "value", 5));
    ASSERT_TRUE(sending.Start());

    RunningPatch receiving;
    IBlock* receive = receiving.Add(kSystem, "net_receiver", "receive");
    ASSERT_TRUE(Qev::testing::SetString(receive, "Host", "127.0.0.1"));
    ASSERT_TRUE(Qev::testing::SetInt(receive, "TCP Port", port));
    ASSERT_TRUE(receiving.Start());
    auto received = [&] {
        auto* output = dynamic_cast<IInt*>(Pins(receive).GetOutputs()->GetItem("output_data")->GetDatatype());
        return output ? output->GetValue() : -1;
    };
    std::int32_t next = 6;
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        Qev::testing::SetInt(value, "value", next);
        std::this_thread::sleep_for(20ms);
        return received() == next;
    }));
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        Qev::testing::SetInt(value, "value", 4711);
        std::this_thread::sleep_for(20ms);
        return received() == 4711;
    }));
    receiving.Stop();
    sending.Stop();
}

}  // namespace net_blocks_test
}  // namespace Qev::system

// ---- Between two QevConsole processes ------------------------------------------------------

namespace Qev::system {
namespace net_blocks_test {

// What one connection to a sender gets: the announcement and the first value.
struct Heard {
    Bytes announcement;
    Bytes value;
};

// A connection that handshakes and reads one value; empty when the sender is
// not there (yet).
Heard Listen(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return {};
    }
    RawPeer peer(socket);
    Heard heard;
    heard.announcement = peer.Handshake();
    const Bytes length = peer.Read(4);
    if (length.size() == 4) {
        std::uint32_t n = 0;
        std::memcpy(&n, length.data(), 4);
        heard.value = Concat(length, peer.Read(n));
    }
    return heard;
}

Heard ListenUntilHeard(int port)
{
    Heard heard;
    RunningPatch::WaitFor([&] {
        heard = Listen(port);
        if (heard.value.size() < 4)
            std::this_thread::sleep_for(50ms);
        return heard.value.size() >= 4;
    });
    return heard;
}

// Which console is stopped first: the other one is stopped once the first
// has ended.
enum class FirstToEnd { kSending, kReceiving };
void PrintTo(FirstToEnd first, std::ostream* out) { *out << (first == FirstToEnd::kSending ? "sending" : "receiving"); }
std::string ConsoleOrderName(const ::testing::TestParamInfo<FirstToEnd>& info)
{
    return info.param == FirstToEnd::kSending ? "SendingConsoleEndsFirst" : "ReceivingConsoleEndsFirst";
}

class NetLinkConsoles : public ::testing::TestWithParam<FirstToEnd> {};

// An int, a string and a grey picture (the base catalogs' image) from
// generators that emit on every tick, sent by one console's NetSenders;
// another console's NetReceivers take them and hand each to a NetSender of
// their own. What a client gets from the second console is what it gets
// from the first, byte for byte: the same announcement (class and init info)
// and the same serialized value. Whichever console ends first, both end
// without an error (status 0): a sender that ends its run in order ends its
// receivers' streams, which they tell as a notice.
TEST_P(NetLinkConsoles, AnIntAStringAndAnImageReachTheOtherConsoleUnchanged)
{
    const tqc::testing::TestFolder folder;
    const int sent[3] = {FreePort(), FreePort(), FreePort()};
    const int relayed[3] = {FreePort(), FreePort(), FreePort()};
    {
        RunningPatch patch;
        IBlock* number = patch.Add("kernel", "int_generator", "number");
        ASSERT_TRUE(Qev::testing::SetInt(number, "value", 4711));
        IBlock* text = patch.Add("kernel", "string_generator", "text");
        ASSERT_TRUE(Qev::testing::SetString(text, "value", "from one patch to another"));
        IBlock* matrix = patch.Add("kernel", "doublematrix_generator", "matrix");
        IBlock* picture = patch.Add("base", "MatrixDisplay", "picture");
        patch.Link(matrix, "output", picture, "InputMatrix");
        IBlock* sources[3] = {number, text, picture};
        const char* outputs[3] = {"output", "output", "OutputImage"};
        for (IBlock* generator : {number, text, matrix})
            ASSERT_TRUE(Qev::testing::SetParameter(generator, "continuous_output", "bool",
                                                   [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
        for (int i = 0; i < 3; ++i) {
            IBlock* send = patch.Add(kSystem, "net_sender", ("send" + std::to_string(i)).c_str());
            patch.Link(sources[i], outputs[i], send, "input_data");
            ASSERT_TRUE(Qev::testing::SetInt(send, "TCP Port", sent[i]));
        }
        Qev::testing::SavedAndLoaded(patch.Patch(), folder / "sending.qevx");
    }
    {
        RunningPatch patch;
        for (int i = 0; i < 3; ++i) {
            IBlock* receive = patch.Add(kSystem, "net_receiver", ("receive" + std::to_string(i)).c_str());
            ASSERT_TRUE(Qev::testing::SetString(receive, "Host", "127.0.0.1"));
            ASSERT_TRUE(Qev::testing::SetInt(receive, "TCP Port", sent[i]));
            IBlock* send = patch.Add(kSystem, "net_sender", ("relay" + std::to_string(i)).c_str());
            ASSERT_TRUE(Qev::testing::SetInt(send, "TCP Port", relayed[i]));
            patch.Link(receive, "output_data", send, "input_data");
        }
        Qev::testing::SavedAndLoaded(patch.Patch(), folder / "receiving.qevx");
    }
    auto console = [&](const char* patch) {
        return std::make_unique<tqc::testing::TestProcess>(
            std::vector<std::string>{QEV_CONSOLE, folder / patch, "--nowindow", "--disable-esc", "--disable-space",
                                     "--num-repetitions", "1", "--max-execution-time", "30", "--console-log"},
            folder / (std::string(patch) + ".out"), folder / (std::string(patch) + ".err"));
    };
    const auto sending = console("sending.qevx");
    ASSERT_TRUE(sending->Started());
    Heard direct[3];
    for (int i = 0; i < 3; ++i) direct[i] = ListenUntilHeard(sent[i]);
    const auto receiving = console("receiving.qevx");
    ASSERT_TRUE(receiving->Started());

    // The int 4711 and the string as their serialized forms.
    EXPECT_EQ(direct[0].value, IntValue(4711));
    Bytes text;
    PutText(text, "from one patch to another");
    EXPECT_EQ(direct[1].value, Framed(text));
    // The picture: ("base", "image") with its init info.
    ASSERT_GT(direct[2].announcement.size(), 24u + 4 + 5 + 4);
    EXPECT_EQ(std::string(direct[2].announcement.begin() + 24, direct[2].announcement.begin() + 33), "baseimage");
    std::uint32_t initInfoLength = 0;
    std::memcpy(&initInfoLength, direct[2].announcement.data() + 20, 4);
    EXPECT_GT(initInfoLength, 4u);
    for (int i = 0; i < 3; ++i) {
        const Heard far = ListenUntilHeard(relayed[i]);
        EXPECT_EQ(far.announcement, direct[i].announcement) << i;
        EXPECT_EQ(far.value, direct[i].value) << i;
        EXPECT_GT(far.value.size(), 4u) << i;
    }
    tqc::testing::TestProcess& first = GetParam() == FirstToEnd::kSending ? *sending : *receiving;
    tqc::testing::TestProcess& last = GetParam() == FirstToEnd::kSending ? *receiving : *sending;
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    last.Signal(SIGTERM);
    EXPECT_EQ(last.Wait(), 0) << last.Err();
    EXPECT_EQ(receiving->Err(), "");
    EXPECT_EQ(sending->Err(), "");
}

INSTANTIATE_TEST_SUITE_P(Orders, NetLinkConsoles, ::testing::Values(FirstToEnd::kSending, FirstToEnd::kReceiving),
                         ConsoleOrderName);

}  // namespace net_blocks_test
}  // namespace Qev::system
