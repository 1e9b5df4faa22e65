// StreamingReceiver made by the kernel from the module and driven through
// its hooks on loopback senders: the ffmpeg command streaming its test
// pattern over UDP, a TCP listener of the test's own that goes silent, a
// refused TCP port, and "file:" URLs of files the command wrote.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/media_management/testing/media_files.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IBlockOperations.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/ISerialize.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace streaming_receiver_test {

using namespace Qev;
using namespace Qev::testing;
using Clock = std::chrono::steady_clock;

constexpr const char* kReceiver = "streaming_receiver";
constexpr auto kBound = std::chrono::seconds(20);
constexpr std::int64_t kUnknownDuration = INT64_MIN;

class Streams : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<tqc::testing::TestFolder>();
        ts = MakeMediaFile(*folder, "pattern.ts", {TestPatternInput("25", 10)}, {"-c:v", "mpeg2video", "-q:v", "3"});
    }
    static void TearDownTestSuite() { folder.reset(); }

    static inline std::unique_ptr<tqc::testing::TestFolder> folder;
    static inline std::string ts;
};

bool AllZero(IDatatype* datatype)
{
    auto* memory = dynamic_cast<IMemoryBuffer*>(datatype);
    const auto* bytes = static_cast<const std::uint8_t*>(memory->GetBuffer());
    for (std::uint32_t i = 0; i < memory->GetSize(); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// A loopback port that nothing listens on (it was bound and closed).
int FreePort(int type)
{
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Runs the block's activations until that many frames came, the bound
// passed or (with `idle`) no new frame came for that long; the media times of
// the frames that came, in order.
std::vector<std::int64_t> Receive(DrivenBlock& block, std::size_t frames, std::chrono::seconds bound = kBound,
                                  std::chrono::seconds idle = std::chrono::seconds(0))
{
    std::vector<std::int64_t> times;
    const auto end = Clock::now() + bound;
    auto lastNew = Clock::now();
    std::int64_t last = -1;
    while (times.size() < frames && Clock::now() < end) {
        if (idle.count() > 0 && !times.empty() && Clock::now() - lastNew > idle)
            break;
        block.Clock().now += 10000;
        if (!block.Execute())
            break;
        IDatatype* video = block.Output("video_output");
        if (block.Renewed("video_output") && video->GetMediaTime() != last && !AllZero(video)) {
            last = video->GetMediaTime();
            times.push_back(last);
            lastNew = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return times;
}

// Runs the block's activations until it posted a message or the bound passed.
void ExecuteUntilAMessage(DrivenBlock& block)
{
    const auto end = Clock::now() + kBound;
    while (block.messages.empty() && Clock::now() < end) {
        ASSERT_TRUE(block.Execute());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Set320x240(DrivenBlock& block)
{
    ASSERT_TRUE(block.SetValue("size", "size2d_int", nullptr,
                               [](IDatatype* d) { dynamic_cast<ISize2DInt*>(d)->SetValue(320, 240); }, "base"));
}

TEST_F(Streams, AnEmptyUrlGivesBlackAtTheActivationTimeWithNoMessage)
{
    DrivenBlock block(kReceiver);
    ASSERT_TRUE(block.Start());
    for (int i = 0; i < 3; ++i) {
        block.Clock().now += 400000;
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("video_output"));
        EXPECT_TRUE(AllZero(block.Output("video_output")));
        EXPECT_EQ(block.Output("video_output")->GetCreationTime(), block.Clock().now);
    }
    EXPECT_TRUE(block.messages.empty());
    block.Finish();
}

TEST_F(Streams, ARefusedUrlGivesOneErrorWithTheUrlAndFFmpegsText)
{
    const std::string url = "tcp://127.0.0.1:" + std::to_string(FreePort(SOCK_STREAM));
    DrivenBlock block(kReceiver);
    ASSERT_TRUE(block.SetString("streaming_url", url));
    ASSERT_TRUE(block.Start());
    // The stream opens on the block's worker: the error comes with the
    // activation that follows the refusal, and never again.
    ExecuteUntilAMessage(block);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(AllZero(block.Output("video_output")));
    }
    ASSERT_EQ(block.messages.size(), 1u);
    const std::string& text = block.messages.front();
    EXPECT_NE(text.find("Failed to open stream \"" + url + "\" due to the following error: \""), std::string::npos)
        << text;
    EXPECT_NE(text.find("Connection refused"), std::string::npos) << text;
    block.Finish();
}

// A port the network cannot have is refused with the reason, once.
TEST_F(Streams, AUrlWhosePortCannotBeOneIsRefusedWithTheReason)
{
    struct Case {
        std::string url;
        std::string reason;
    } cases[] = {
        {"udp://127.0.0.1:99999", "the port 99999 of the URL is not a port (0 to 65535)"},
        {"tcp://user@127.0.0.1:65536/path", "the port 65536 of the URL is not a port (0 to 65535)"},
        {"udp://[::1]:123456", "the port 123456 of the URL is not a port (0 to 65535)"},
        {"udp://127.0.0.1:12ab", "the port \"12ab\" of the URL is no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        DrivenBlock block(kReceiver);
        ASSERT_TRUE(block.SetString("streaming_url", c.url));
        ASSERT_TRUE(block.Start());
        ExecuteUntilAMessage(block);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(block.Execute());
        ASSERT_EQ(block.messages.size(), 1u);
        EXPECT_NE(block.messages.front().find("Failed to open stream \"" + c.url + "\" due to the following error: \"" +
                                              c.reason + "\""),
                  std::string::npos)
            << block.messages.front();
        block.Finish();
    }
}

TEST_F(Streams, AFileUrlGivesItsFramesWithTheirMediaTimesIn100ns)
{
    DrivenBlock block(kReceiver);
    Set320x240(block);
    ASSERT_TRUE(block.SetString("streaming_url", "file:" + ts));
    ASSERT_TRUE(block.Start());
    const auto times = Receive(block, 10);
    ASSERT_EQ(times.size(), 10u) << (block.messages.empty() ? "" : block.messages.front());
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_EQ(times[i] - times[i - 1], 400000);
    // A file knows its duration: 10 s in 100 ns units, within a frame.
    EXPECT_NEAR(static_cast<double>(block.Output("video_output")->GetMediaDuration()), 1e8, 400000.0);
    EXPECT_TRUE(block.messages.empty());
    block.Finish();
}

TEST_F(Streams, TheSameUrlKeepsTheStreamAnotherReopensItAndTheFormatKeepsIt)
{
    DrivenBlock block(kReceiver);
    Set320x240(block);
    ASSERT_TRUE(block.SetString("streaming_url", "file:" + ts));
    ASSERT_TRUE(block.Start());
    auto times = Receive(block, 5);
    ASSERT_EQ(times.size(), 5u);
    ASSERT_TRUE(block.SetString("streaming_url", "file:" + ts));
    ASSERT_TRUE(block.SetInt("media_format", 1));
    times = Receive(block, 1);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_GT(times[0], 0) << "the stream went on from where it was";
    // Another text (the same file by another name) opens it again from the start.
    const std::int64_t reached = times[0];
    ASSERT_TRUE(block.SetInt("media_format", 0));
    ASSERT_TRUE(block.SetString("streaming_url", ts));
    times = Receive(block, 1);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_LT(times[0], reached);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

// Run by the engine, which activates the block only when a finished read
// asks for it: a file's reads finish at once, often before the activation
// that they request has begun, and every frame of the file still comes.
TEST_F(Streams, InARunningPatchEveryFrameOfAFileComes)
{
    RunningPatch patch;
    IBlock* block = patch.Add("base", kReceiver, "rx");
    ASSERT_TRUE(SetString(block, "streaming_url", "file:" + ts));
    ASSERT_TRUE(patch.Start());
    IDatatype* video = Pins(block).GetOutputs()->GetItem("video_output")->GetDatatype();
    // The last of the 250 frames, 40 ms apart in 100 ns units.
    constexpr std::int64_t kLast = 249 * 400000;
    RunningPatch::WaitFor([&] { return video->GetMediaTime() >= kLast; });
    patch.Halt();
    EXPECT_GE(video->GetMediaTime(), kLast);
    patch.Stop();
}

TEST_F(Streams, AnOutputTypeWithoutConversionFailsInit)
{
    DrivenBlock block(kReceiver);
    ASSERT_TRUE(block.SetValue("image_data_type", "string_pair", nullptr, [](IDatatype* d) {
        dynamic_cast<IStringPair*>(d)->SetValue("kernel", "int");
    }));
    EXPECT_FALSE(block.Start());
}

TEST_F(Streams, AnUntouchedBlockKeepsEmptyPrivateDataAndAChoiceKeepsItsName)
{
    DrivenBlock block(kReceiver);
    auto text = [&] {
        char* raw = block.Operations().GetPrivateData()->SerializeAsText();
        std::string copy = raw ? raw : "";
        std::free(raw);
        return copy;
    };
    EXPECT_EQ(text(), "");
    for (std::int32_t i = 1; i < 400; ++i) {
        if (!block.SetInt("media_format", i))
            break;
        if (text() == "mpegts")
            break;
    }
    EXPECT_EQ(text(), "mpegts");
    ASSERT_TRUE(block.SetInt("media_format", 0));
    EXPECT_EQ(text(), "");
}

// The patch keeps the demuxer by name: whatever index the file holds, the
// loaded block selects the demuxer of that name in the running list, or
// item 0 for a name that list lacks.
struct StoredCase {
    const char* name;
    const char* stored;
    bool selectsMpegts;
};
void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }
class StoredName : public Streams, public ::testing::WithParamInterface<StoredCase> {
protected:
    void Body();
};

TEST_P(StoredName, SelectsTheDemuxerByName)
{
    try { Body(); } catch (const IException& e) { FAIL() << e.GetDescription(); }
}
void StoredName::Body()
{
    const StoredCase& c = GetParam();
    RunningPatch patch;
    IBlock* block = patch.Add("base", kReceiver, "rx");
    std::int32_t mpegts = -1;
    for (std::int32_t i = 1; i < 400 && mpegts < 0; ++i) {
        ASSERT_TRUE(SetInt(block, "media_format", i));
        char* raw = dynamic_cast<IBlockOperations&>(*block).GetPrivateData()->SerializeAsText();
        if (std::string(raw) == "mpegts")
            mpegts = i;
        std::free(raw);
    }
    ASSERT_GT(mpegts, 0);
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), *folder / (std::string(c.name) + ".qevx"), [&](std::string text) {
        // Another FFmpeg would list its demuxers in another order: the stored
        // index points elsewhere.
        const std::string value = "<Value>" + std::to_string(mpegts) + "</Value>";
        if (const auto at = text.find(value, text.find("\"media_format\"")); at != std::string::npos)
            text.replace(at, value.size(), "<Value>1</Value>");
        else
            ADD_FAILURE() << "no stored index " << value;
        if (const auto at = text.find(">mpegts<"); at != std::string::npos)
            text.replace(at + 1, 6, c.stored);
        else
            ADD_FAILURE() << text;
        return text;
    });
    IBlock* back = Labelled(*loaded.get(), "rx");
    ASSERT_NE(back, nullptr);
    auto* format = dynamic_cast<IInt*>(Pins(back).GetParameters()->GetItem("media_format")->GetDatatype());
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetValue(), c.selectsMpegts ? mpegts : 0);
}

INSTANTIATE_TEST_SUITE_P(Names, StoredName,
                         ::testing::Values(StoredCase{"kept_name", "mpegts", true},
                                           StoredCase{"missing_name", "nosuchdemuxer", false}));

// The ffmpeg command streaming its test pattern live to a UDP port.
class Sender {
public:
    Sender(const tqc::testing::TestFolder& folder, const std::string& url)
        : m_process({QEV_FFMPEG, "-hide_banner", "-loglevel", "error", "-nostdin", "-re", "-f", "lavfi", "-i",
                     "testsrc=size=320x240:rate=25", "-c:v", "mpeg2video", "-q:v", "3", "-f", "mpegts", url},
                    folder / "sender.out", folder / "sender.err")
    {
    }
    ~Sender()
    {
        m_process.Signal(SIGTERM);
        m_process.Wait();
    }

private:
    tqc::testing::TestProcess m_process;
};

TEST_F(Streams, AUdpStreamGivesFramesAndAnUnknownDuration)
{
    const std::string url = "udp://127.0.0.1:" + std::to_string(FreePort(SOCK_DGRAM));
    Sender sender(*folder, url);
    DrivenBlock block(kReceiver);
    Set320x240(block);
    ASSERT_TRUE(block.SetString("streaming_url", url));
    const auto started = Clock::now();
    ASSERT_TRUE(block.Start());
    const auto first = Receive(block, 1);
    // The open and its probe of the live stream take a second or so.
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(4500));
    auto times = Receive(block, 24);
    times.insert(times.begin(), first.begin(), first.end());
    ASSERT_EQ(times.size(), 25u) << (block.messages.empty() ? "" : block.messages.front());
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GT(times[i], times[i - 1]);
    EXPECT_EQ(block.Output("video_output")->GetMediaDuration(), kUnknownDuration);
    const auto start = Clock::now();
    block.Finish();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
}

// The UDP sender goes away while the block reads: nothing tells it but the
// silence, and after five seconds of it the block says once, as an error,
// that the stream ended and why.
TEST_F(Streams, AUdpSenderThatGoesAwayEndsTheStreamAsAnError)
{
    const std::string url = "udp://127.0.0.1:" + std::to_string(FreePort(SOCK_DGRAM));
    auto sender = std::make_unique<Sender>(*folder, url);
    DrivenBlock block(kReceiver);
    Set320x240(block);
    ASSERT_TRUE(block.SetString("streaming_url", url));
    ASSERT_TRUE(block.Start());
    ASSERT_EQ(Receive(block, 5).size(), 5u) << (block.messages.empty() ? "" : block.messages.front());
    sender.reset();
    const std::string said = "3: Stream \"" + url + "\" ended: nothing came from its sender for 5 s\n";
    const auto bound = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < bound && std::count(block.messages.begin(), block.messages.end(), said) == 0) {
        block.Clock().now += 10000;
        ASSERT_TRUE(block.Execute());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(std::count(block.messages.begin(), block.messages.end(), said), 1) << ::testing::PrintToString(block.messages);
    block.Finish();
}

// A TCP sender of the file: it sends it and then nothing more, keeping the
// connection open until the test ends, or closes the connection once it sent
// it, or answers an HTTP request with it (a small server of the test's own)
// and closes.
enum class Ending { kStaysSilent, kCloses, kHttp };

class FileSender {
public:
    explicit FileSender(const std::string& path, Ending ending = Ending::kStaysSilent)
    {
        std::ifstream in(path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), {});
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        listen(m_listener, 1);
        m_thread = std::thread([this, ending] {
            m_connection = accept(m_listener, nullptr, nullptr);
            if (m_connection < 0)
                return;
            std::string head;
            if (ending == Ending::kHttp) {
                std::string request;
                char c = 0;
                while (request.find("\r\n\r\n") == std::string::npos && recv(m_connection, &c, 1, 0) == 1)
                    request.push_back(c);
                head = "HTTP/1.0 200 OK\r\nContent-Type: video/MP2T\r\nContent-Length: " +
                       std::to_string(m_bytes.size()) + "\r\n\r\n";
            }
            m_bytes.insert(m_bytes.begin(), head.begin(), head.end());
            std::size_t sent = 0;
            while (sent < m_bytes.size()) {
                const ssize_t n = send(m_connection, m_bytes.data() + sent, m_bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += static_cast<std::size_t>(n);
            }
            if (ending != Ending::kStaysSilent)
                shutdown(m_connection, SHUT_RDWR);
        });
    }
    ~FileSender()
    {
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        if (m_connection >= 0)
            close(m_connection);
        close(m_listener);
    }
    int port = 0;

private:
    std::vector<char> m_bytes;
    int m_listener = -1;
    int m_connection = -1;
    std::thread m_thread;
};

// The sender accepts and says nothing, the opening waits on it: each
// activation returns at once with the output as it was, no error comes, and
// Done interrupts the opening.
TEST_F(Streams, TheEngineNeverWaitsOnAnOpeningAndDoneStopsIt)
{
    const std::string empty = *folder / "empty.ts";
    std::ofstream{empty};
    FileSender sender(empty);
    DrivenBlock block(kReceiver);
    Set320x240(block);
    ASSERT_TRUE(block.SetString("streaming_url", "tcp://127.0.0.1:" + std::to_string(sender.port)));
    ASSERT_TRUE(block.Start());
    auto slowest = Clock::duration::zero();
    const auto end = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < end) {
        block.Clock().now += 10000;
        const auto before = Clock::now();
        ASSERT_TRUE(block.Execute());
        slowest = std::max(slowest, Clock::now() - before);
        EXPECT_TRUE(AllZero(block.Output("video_output")));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LT(slowest, std::chrono::milliseconds(1000));
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    const auto start = Clock::now();
    block.Finish();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
}

// A "file://" URL is a local file too: a FIFO is refused, not opened.
TEST_F(Streams, AFileUrlOfAFifoIsRefused)
{
    const std::string fifo = *folder / "stream.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string url = "file://" + fifo;
    DrivenBlock block(kReceiver);
    ASSERT_TRUE(block.SetString("streaming_url", url));
    ASSERT_TRUE(block.Start());
    ExecuteUntilAMessage(block);
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_NE(block.messages.front().find("Failed to open stream \"" + url + "\""), std::string::npos)
        << block.messages.front();
    // The refusal names the file by its path.
    EXPECT_NE(block.messages.front().find("\"" + fifo + "\""), std::string::npos) << block.messages.front();
    const auto start = Clock::now();
    block.Finish();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
}

TEST_F(Streams, DoneReturnsWhileAReadWaitsOnASilentSender)
{
    FileSender sender(ts);
    DrivenBlock block(kReceiver);
    Set320x240(block);
    ASSERT_TRUE(block.SetString("streaming_url", "tcp://127.0.0.1:" + std::to_string(sender.port)));
    ASSERT_TRUE(block.Start());
    // Every frame the sender sent, then reads that wait on the silence.
    const auto times = Receive(block, 1000, kBound, std::chrono::seconds(2));
    ASSERT_GE(times.size(), 200u) << (block.messages.empty() ? "" : block.messages.front());
    const auto start = Clock::now();
    block.Finish();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
}

// A stream of 37 frames that ends: by TCP (the sender closes), by HTTP and
// from a file. Each of its frames comes once, then the output stops and the
// block says once that the stream ended.
class EndingStreams : public Streams, public ::testing::WithParamInterface<const char*> {};

TEST_P(EndingStreams, EveryFrameComesOnceThenOneMessageSaysTheStreamEnded)
{
    const tqc::testing::TestFolder here;
    const std::string file = MakeMediaFile(here, "short.ts", {TestPatternInput("25", 1.48)},
                                           {"-c:v", "mpeg2video", "-q:v", "3"});
    const std::string kind = GetParam();
    std::unique_ptr<FileSender> sender;
    std::string url = "file:" + file;
    if (kind != "file") {
        sender = std::make_unique<FileSender>(file, kind == "http" ? Ending::kHttp : Ending::kCloses);
        url = kind + "://127.0.0.1:" + std::to_string(sender->port) + (kind == "http" ? "/short.ts" : "");
    }
    DrivenBlock block(kReceiver);
    Set320x240(block);
    ASSERT_TRUE(block.SetString("streaming_url", url));
    ASSERT_TRUE(block.Start());
    const auto ended = [&] {
        return std::count_if(block.messages.begin(), block.messages.end(),
                             [](const std::string& m) { return m.find("ended") != std::string::npos; });
    };
    std::size_t frames = 0;
    const auto bound = Clock::now() + kBound;
    auto after = bound;
    while (Clock::now() < std::min(bound, after)) {
        block.Clock().now += 10000;
        ASSERT_TRUE(block.Execute());
        if (block.Renewed("video_output") && !AllZero(block.Output("video_output")))
            ++frames;
        // A second of activations past the end: nothing more comes.
        if (ended() > 0 && after == bound)
            after = Clock::now() + std::chrono::seconds(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(frames, 37u);
    ASSERT_EQ(ended(), 1);
    for (const std::string& m : block.messages) {
        if (m.find("ended") != std::string::npos) {
            EXPECT_EQ(m, kind == "file" ? "1: Stream \"" + url + "\" ended\n"
                                        : "3: Stream \"" + url + "\" ended: its sender closed it\n");
        }
    }
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Senders, EndingStreams, ::testing::Values("tcp", "http", "file"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace streaming_receiver_test
