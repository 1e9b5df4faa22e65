// HTTPVideoServer and GetFromHTTPVideoServer in the kernel library on loopback
// ports: the server's inputs, its frames over HTTP (read by curl and decoded
// again) and over the frame protocol (read by the client block), encoding
// only what changed at the quality set, a restart on the same port, and the
// client's failures, each bounded and leaving its output as it was.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/network/http/testing/raw_client.h"
#include "common/files/programs.h"
#include "kernel/objects/serialize_impl.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::system {
namespace video_server_test {

using namespace std::chrono_literals;
using http::server::testing::RawClient;
using Qev::testing::DrivenBlock;
using Qev::testing::Held;
using Qev::testing::Pins;
using Qev::testing::Renew;
using Qev::testing::Services;

constexpr const char* kSystem = "system";
constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;

// A smooth picture (JPEG keeps it close), normalised samples 0 to 1.
double Sample(std::int32_t y, std::int32_t x, std::int32_t c)
{
    return (40 + x + y * (c + 1) + c * 20) / 255.0;
}

void Fill(IImage& image, double (*sample)(std::int32_t, std::int32_t, std::int32_t) = &Sample)
{
    const std::int32_t channels = image.GetColorModel() == COLOR_MODEL_BW ? 1 : 3;
    for (std::int32_t y = 0; y < image.GetHeight(); ++y)
        for (std::int32_t x = 0; x < image.GetWidth(); ++x)
            for (std::int32_t c = 0; c < channels; ++c) image.SetPixel(y, x, c, sample(y, x, c));
}

Held<IDatatypeInitInfo> ImageLayout(std::int32_t colorModel, std::int32_t width = kWidth,
                                    std::int32_t height = kHeight)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    fields.SetWidth(width);
    fields.SetHeight(height);
    fields.SetPixelModel(PIXEL_MODEL_8U);
    fields.SetColorModel(colorModel);
    return info;
}

// A new image of the base datatypes decoded from the bytes.
Held<IDatatype> Decoded(const std::string& bytes)
{
    Held<IDatatype> image(Services().CreateDatatype("base", "image"));
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(bytes.size()));
    std::memcpy(SerializationBufferData(buffer), bytes.data(), bytes.size());
    dynamic_cast<IImage&>(*image.get()).Decode(buffer);
    FreeSerializationBuffer(&buffer);
    return image;
}

// The mean difference of the colour samples (0 to 1) of two pictures.
double MeanDifference(IImage& image, IImage& picture)
{
    double total = 0;
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            for (std::int32_t c = 0; c < 3; ++c) total += std::abs(image.GetPixel(y, x, c) - picture.GetPixel(y, x, c));
    return total / (kWidth * kHeight * 3);
}

std::string Curl(const std::string& url)
{
    return tqc::RunProgramForOutput({"curl", "--silent", "--max-time", "10", url}).output;
}

// The HTTP reply's content, or empty.
std::string Body(const std::string& reply)
{
    const std::size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

struct Server {
    explicit Server(bool http = true, std::int32_t colorModel = COLOR_MODEL_BGR)
        : port(remote::testing::FreeTcpPort())
    {
        EXPECT_TRUE(block.SetBool("http-server", http));
        EXPECT_TRUE(block.SetString("ip-address", "127.0.0.1"));
        EXPECT_TRUE(block.SetInt("tcp-port", port));
        input = &dynamic_cast<IImage&>(*block.Feed("input0", "image", "base"));
        Held<IDatatypeInitInfo> layout = ImageLayout(colorModel);
        input->Init(layout.get());
        Fill(*input);
    }
    std::string Get(const std::string& path) const
    {
        return RawClient::Exchange(port, "GET " + path + " HTTP/1.0\r\n\r\n");
    }
    DrivenBlock block{"video-server", kSystem};
    IImage* input = nullptr;
    std::uint16_t port;
};

TEST(VideoServer, TheNumberOfInputsAddsAndRemovesImageInputs)
{
    DrivenBlock block("video-server", kSystem);
    auto* inputs = Pins(block.Block()).GetInputs();
    ASSERT_EQ(inputs->GetCount(), 1);
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("num-inputs", 3));
    ASSERT_EQ(inputs->GetCount(), 3);
    for (int n = 0; n < 3; ++n) {
        IInputPinSignature* input = inputs->GetAt(n);
        EXPECT_EQ(std::string(input->GetID()), "input" + std::to_string(n));
        EXPECT_EQ(std::string(input->GetName()), "Input image " + std::to_string(n));
        EXPECT_EQ(std::string(input->GetDescription()), "Image  " + std::to_string(n) + " to compress and send");
    }
    EXPECT_EQ(block.signatureChanges, before + 1);
    ASSERT_TRUE(block.SetInt("num-inputs", 1));
    EXPECT_EQ(inputs->GetCount(), 1);
    EXPECT_EQ(block.signatureChanges, before + 2);
}

TEST(VideoServer, AFrameIsServedOverHttpOnceEncodedAndCurlDecodesIt)
{
    Server server;
    ASSERT_TRUE(server.block.Start());
    const std::string refused = server.Get("/0.jpg");
    EXPECT_EQ(refused.rfind("HTTP/1.0 400 Bad Request\r\nContent-Length: 89\r\nContent-Type: text/html\r\n\r\n", 0),
              0u);
    ASSERT_TRUE(server.block.Execute());
    const std::string jpeg = Curl("http://127.0.0.1:" + std::to_string(server.port) + "/0.jpg");
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(server.Get("/0.jpg"), "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(jpeg.size()) +
                                         "\r\nContent-Type: image/jpeg\r\n\r\n" + jpeg);
    Held<IDatatype> decoded = Decoded(jpeg);
    auto& image = dynamic_cast<IImage&>(*decoded.get());
    ASSERT_EQ(image.GetWidth(), kWidth);
    ASSERT_EQ(image.GetHeight(), kHeight);
    EXPECT_LT(MeanDifference(image, *server.input), 0.02);
    server.block.Finish();
}

TEST(VideoServer, OnlyChangedInputsAreEncodedAtTheQualitySetNow)
{
    Server server;
    ASSERT_TRUE(server.block.Start());
    ASSERT_TRUE(server.block.Execute());
    const std::string first = Body(server.Get("/0.jpg"));
    ASSERT_FALSE(first.empty());
    // New pixels without a new value: the frame stays.
    Fill(*server.input, [](std::int32_t, std::int32_t, std::int32_t) { return 0.5; });
    ASSERT_TRUE(server.block.Execute());
    EXPECT_EQ(Body(server.Get("/0.jpg")), first);
    // The same picture as a new value at a lower quality: fewer bytes; at
    // the best, more.
    Fill(*server.input);
    ASSERT_TRUE(server.block.SetInt("quality", 10));
    Renew(server.input);
    ASSERT_TRUE(server.block.Execute());
    const std::string low = Body(server.Get("/0.jpg"));
    EXPECT_LT(low.size(), first.size());
    Held<IDatatype> decoded = Decoded(low);
    EXPECT_LT(MeanDifference(dynamic_cast<IImage&>(*decoded.get()), *server.input), 0.05);
    ASSERT_TRUE(server.block.SetInt("quality", 100));
    Renew(server.input);
    ASSERT_TRUE(server.block.Execute());
    EXPECT_GT(Body(server.Get("/0.jpg")).size(), first.size());
    server.block.Finish();
}

TEST(VideoServer, EveryColourModelIsServed)
{
    struct Case {
        std::int32_t model;
        std::int32_t decodedModel;
    };
    for (const Case& c : {Case{COLOR_MODEL_YUV, COLOR_MODEL_BGR}, Case{COLOR_MODEL_RGB, COLOR_MODEL_BGR},
                          Case{COLOR_MODEL_BW, COLOR_MODEL_BGR}}) {
        Server server(true, c.model);
        ASSERT_TRUE(server.block.Start()) << c.model;
        ASSERT_TRUE(server.block.Execute()) << c.model;
        const std::string jpeg = Body(server.Get("/0.jpg"));
        ASSERT_FALSE(jpeg.empty()) << c.model;
        Held<IDatatype> decoded = Decoded(jpeg);
        auto& image = dynamic_cast<IImage&>(*decoded.get());
        EXPECT_EQ(image.GetWidth(), kWidth) << c.model;
        EXPECT_EQ(image.GetColorModel(), c.decodedModel) << c.model;
        server.block.Finish();
    }
}

TEST(VideoServer, AStoppedPatchListensAgainOnTheSamePort)
{
    Server server;
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(server.block.Start()) << run;
        Renew(server.input);
        ASSERT_TRUE(server.block.Execute()) << run;
        EXPECT_EQ(server.Get("/0.jpg").rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << run;
        server.block.Finish();
    }
}

TEST(VideoServer, APortTakenFailsInit)
{
    Server first;
    ASSERT_TRUE(first.block.Start());
    DrivenBlock second("video-server", kSystem);
    ASSERT_TRUE(second.SetString("ip-address", "127.0.0.1"));
    ASSERT_TRUE(second.SetInt("tcp-port", first.port));
    IImage& input = dynamic_cast<IImage&>(*second.Feed("input0", "image", "base"));
    Held<IDatatypeInitInfo> layout = ImageLayout(COLOR_MODEL_BGR);
    input.Init(layout.get());
    EXPECT_FALSE(second.Start());
    std::string all;
    for (const std::string& m : second.Messages()) all += m + "|";
    EXPECT_NE(all.find("bind: "), std::string::npos) << all;
    first.block.Finish();
}

struct Client {
    explicit Client(std::uint16_t port, std::int32_t index = 0)
    {
        EXPECT_TRUE(block.SetString("ip-address", "127.0.0.1"));
        EXPECT_TRUE(block.SetInt("tcp-port", port));
        EXPECT_TRUE(block.SetInt("input_ndx", index));
    }
    IImage& Output() const { return dynamic_cast<IImage&>(*block.Output("image_output")); }
    std::string Errors()
    {
        std::string all;
        for (const std::string& m : block.Messages())
            if (m.rfind("3: ", 0) == 0)
                all += m;
        return all;
    }
    DrivenBlock block{"get-from-video-server", kSystem};
};

TEST(GetFromVideoServer, TheFrameOfAFrameProtocolServerBecomesTheOutput)
{
    Server server(false);
    ASSERT_TRUE(server.block.Start());
    ASSERT_TRUE(server.block.Execute());
    Client client(server.port);
    ASSERT_TRUE(client.block.Start());
    EXPECT_EQ(client.Output().GetWidth(), 352);
    EXPECT_EQ(client.Output().GetHeight(), 288);
    client.block.Renewed("image_output");
    ASSERT_TRUE(client.block.Execute());
    EXPECT_EQ(client.Errors(), "");
    EXPECT_TRUE(client.block.Renewed("image_output"));
    EXPECT_EQ(client.Output().GetCreationTime(), client.block.Clock().now);
    // The frame fills the output's width, centred (the decoder's letterbox).
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(client.Output().GetPixel(144, 176, c), server.input->GetPixel(24, 32, c), 0.05) << c;
    EXPECT_EQ(client.Output().GetPixel(2, 176, 1), 0.0);
    client.block.Finish();
    server.block.Finish();
}

// In a patch the engine runs: a refresh while only edited asks for nothing;
// one while running fetches the frame.
TEST(GetFromVideoServer, ARefreshWhileRunningFetchesAndOneWhileEditedDoesNot)
{
    Server server(false);
    ASSERT_TRUE(server.block.Start());
    ASSERT_TRUE(server.block.Execute());
    Qev::testing::RunningPatch patch;
    IBlock* fetch = patch.Add(kSystem, "get-from-video-server", "fetch");
    ASSERT_TRUE(Qev::testing::SetString(fetch, "ip-address", "127.0.0.1"));
    ASSERT_TRUE(Qev::testing::SetInt(fetch, "tcp-port", server.port));
    auto refresh = [&] { return Qev::testing::SetParameter(fetch, "refresh", "trigger", [](IDatatype*) {}); };
    refresh();
    ASSERT_TRUE(patch.Start());
    IDatatype* output = Pins(fetch).GetOutputs()->GetItem("image_output")->GetDatatype();
    const TIME before = output->GetCreationTime();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(output->GetCreationTime(), before);
    refresh();
    EXPECT_TRUE(Qev::testing::RunningPatch::WaitFor([&] { return output->GetCreationTime() != before; }));
    patch.Stop();
    server.block.Finish();
}

TEST(GetFromVideoServer, WithoutAFrameTheServersRefusalIsAnErrorAndTheOutputStays)
{
    Server server(false);
    ASSERT_TRUE(server.block.Start());
    Client client(server.port);
    ASSERT_TRUE(client.block.Start());
    client.block.Renewed("image_output");
    ASSERT_TRUE(client.block.Execute());
    EXPECT_NE(client.Errors(), "");
    EXPECT_FALSE(client.block.Renewed("image_output"));
    client.block.Finish();
    server.block.Finish();
}

TEST(GetFromVideoServer, NoServerListeningIsAConnectionFailure)
{
    Client client(remote::testing::FreeTcpPort());
    ASSERT_TRUE(client.block.Start());
    client.block.Renewed("image_output");
    ASSERT_TRUE(client.block.Execute());
    EXPECT_EQ(client.Errors(), "3: Connection failed!\n(Connection refused: \"127.0.0.1\", port " +
                                   std::to_string(client.block.GetInt("tcp-port")) + ")");
    EXPECT_FALSE(client.block.Renewed("image_output"));
    client.block.Finish();
}

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A socket listening on the loopback port with that backlog, or -1.
int Listener(std::uint16_t port, int backlog)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    const sockaddr_in address = Loopback(port);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

// A listener whose queue is full (it never accepts): the connection is not
// made within the client's 5 s.
TEST(GetFromVideoServer, AConnectionNotMadeInTimeIsItsOwnFailure)
{
    const std::uint16_t port = remote::testing::FreeTcpPort();
    const int listener = Listener(port, 0);
    ASSERT_GE(listener, 0);
    const sockaddr_in address = Loopback(port);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    std::this_thread::sleep_for(100ms);
    Client client(port);
    ASSERT_TRUE(client.block.Start());
    client.block.Renewed("image_output");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.block.Execute());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 4500ms);
    EXPECT_LT(took, 8s);
    EXPECT_EQ(client.Errors(), "3: Connection failed!\n(Connection timed out: \"127.0.0.1\", port " +
                                   std::to_string(port) + ")");
    EXPECT_FALSE(client.block.Renewed("image_output"));
    client.block.Finish();
    for (const int filler : fillers) ::close(filler);
    ::close(listener);
}

// A peer of the test's own: accepts one connection and then stays silent,
// sends bytes without end, or sends one byte a second, until the case ends.
enum class PeerKind { Silent, Endless, ByteASecond };

class Peer {
public:
    explicit Peer(PeerKind kind) : port(remote::testing::FreeTcpPort())
    {
        m_listener = Listener(port, 4);
        EXPECT_GE(m_listener, 0);
        m_thread = std::thread([this, kind] {
            pollfd polled{m_listener, POLLIN, 0};
            if (::poll(&polled, 1, 10000) <= 0)
                return;
            const int peer = ::accept(m_listener, nullptr, nullptr);
            const std::string chunk(65536, 'z');
            auto next = std::chrono::steady_clock::now();
            while (!m_done) {
                if (kind == PeerKind::Endless) {
                    pollfd out{peer, POLLOUT, 0};
                    if (::poll(&out, 1, 50) > 0 && ::send(peer, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0)
                        break;
                } else if (kind == PeerKind::ByteASecond && std::chrono::steady_clock::now() >= next) {
                    if (::send(peer, "z", 1, MSG_NOSIGNAL) < 0)
                        break;
                    next += 1s;
                } else {
                    std::this_thread::sleep_for(10ms);
                }
            }
            ::close(peer);
        });
    }
    ~Peer()
    {
        m_done = true;
        m_thread.join();
        ::close(m_listener);
    }
    std::uint16_t port;

private:
    int m_listener = -1;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The whole exchange has one deadline: a peer that sends a byte a second
// holds the engine's thread no longer than a silent one (each of its reads
// brought data in time, so it held it for as long as it kept sending).
TEST(GetFromVideoServer, ASilentPeerAByteASecondOneAndAnEndlessOneAreCutOff)
{
    struct Case {
        PeerKind kind;
        const char* error;
    };
    constexpr const char* kTimedOut = "3: Video server exchange timed out: no whole reply within 5000 ms\n";
    for (const Case& c : {Case{PeerKind::Silent, kTimedOut}, Case{PeerKind::ByteASecond, kTimedOut},
                          Case{PeerKind::Endless, "3: Video server reply too large: more than 33554432 bytes\n"}}) {
        Peer peer(c.kind);
        Client client(peer.port);
        ASSERT_TRUE(client.block.Start());
        client.block.Renewed("image_output");
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(client.block.Execute());
        EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
        EXPECT_EQ(client.Errors(), c.error);
        EXPECT_FALSE(client.block.Renewed("image_output"));
        client.block.Finish();
    }
}

// A stop of the engine ends an exchange in progress at once: the stop of a
// patch whose client waits for a peer that sends a byte a second returns
// within a second, not at the exchange's deadline.
TEST(GetFromVideoServer, AStopEndsTheExchangeInProgress)
{
    Peer peer(PeerKind::ByteASecond);
    Qev::testing::RunningPatch patch;
    IBlock* fetch = patch.Add(kSystem, "get-from-video-server", "fetch");
    ASSERT_TRUE(Qev::testing::SetString(fetch, "ip-address", "127.0.0.1"));
    ASSERT_TRUE(Qev::testing::SetInt(fetch, "tcp-port", peer.port));
    ASSERT_TRUE(patch.Start());
    ASSERT_TRUE(Qev::testing::SetParameter(fetch, "refresh", "trigger", [](IDatatype*) {}));
    // The exchange is under way (its peer sends its first bytes).
    std::this_thread::sleep_for(1500ms);
    const auto start = std::chrono::steady_clock::now();
    patch.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace video_server_test
}  // namespace Qev::system
