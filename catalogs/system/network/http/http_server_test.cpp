// The video server's TCP server alone on loopback ports: the replies byte for
// byte, the path rules and the document root, requests in segments, the frame
// protocol, the bounds on requests and connections, and its stop; curl as an
// independent HTTP client.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/network/http/server.h"
#include "catalogs/system/network/http/testing/raw_client.h"
#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "kernel/remote/wire/testing/free_port.h"

namespace http::server {
namespace http_server_test {

using namespace std::chrono_literals;
using testing::RawClient;

const std::string kBadRequest =
    "HTTP/1.0 400 Bad Request\r\nContent-Length: 89\r\nContent-Type: text/html\r\n\r\n"
    "<html><head><title>Bad Request</title></head><body><h1>400 Bad Request</h1></body></html>";
const std::string kNotFound =
    "HTTP/1.0 404 Not Found\r\nContent-Length: 85\r\nContent-Type: text/html\r\n\r\n"
    "<html><head><title>Not Found</title></head><body><h1>404 Not Found</h1></body></html>";
const std::string kFrame = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(3000, 'f') + std::string("\0\xFF\xD9", 3);

std::string Ok(const std::string& type, const std::string& content)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(content.size()) + "\r\nContent-Type: " + type +
           "\r\n\r\n" + content;
}

// A server serving on a thread of its own until the end of the case.
class RunningServer {
public:
    RunningServer(const std::string& root, bool http, int inputs = 2, std::uint16_t port = 0,
                  server::log_function log = {}, server_limits limits = {})
        : m_server(std::make_unique<server>("127.0.0.1", port ? port : Qev::remote::testing::FreeTcpPort(), root,
                                            inputs, http, std::move(log), limits)),
          m_thread([this] { m_server->run(); })
    {
    }
    ~RunningServer() { Stop(); }
    void Stop()
    {
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }
    server& operator*() { return *m_server; }
    std::uint16_t port() const { return m_server->port(); }

private:
    std::unique_ptr<server> m_server;
    std::thread m_thread;
};

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Write("index.html", "<p>index</p>");
        Write("0.JPG", "upper-case jpg");
        Write("A.html", "decoded");
        Write("AA", "decoded at the end");
        std::filesystem::create_directory(Root() + "/video");
        Write("video/page.htm", "nested");
    }
    std::string Root() const { return folder.Path(); }
    void Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(Root() + "/" + name, std::ios::binary) << content;
    }
    static std::string Get(std::uint16_t port, const std::string& uri)
    {
        return RawClient::Exchange(port, "GET " + uri + " HTTP/1.0\r\n\r\n");
    }

    tqc::testing::TestFolder folder;
};

TEST_F(HttpServerTest, AFrameIsRefusedUntilItExistsThenServedAsJpeg)
{
    RunningServer running(Root(), true);
    EXPECT_EQ(Get(running.port(), "/0.jpg"), kBadRequest);
    (*running).set_frame(0, kFrame.data(), kFrame.size());
    EXPECT_EQ(Get(running.port(), "/0.jpg"), Ok("image/jpeg", kFrame));
    EXPECT_EQ(Get(running.port(), "/video/0.jpg"), Ok("image/jpeg", kFrame));
    // The latest frame replaces the one before.
    (*running).set_frame(0, "xyz", 3);
    EXPECT_EQ(Get(running.port(), "/0.jpg"), Ok("image/jpeg", "xyz"));
}

TEST_F(HttpServerTest, PathRules)
{
    struct Case {
        const char* uri;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"/x.jpg", kBadRequest},
        {"/1a.jpg", kBadRequest},
        {"/1.jpg", kBadRequest},  // no frame yet
        {"/2.jpg", kBadRequest},  // past the inputs
        {"/-1.jpg", kBadRequest},
        {"/0.JPG", Ok("text/plain", "upper-case jpg")},
        {"/0.jpg?n=1", kNotFound},  // the query belongs to the extension
        {"/video/../index.html", kBadRequest},
        {"/..", kBadRequest},
        {"index.html", kBadRequest},
        {"/missing.html", kNotFound},
        {"/", Ok("text/html", "<p>index</p>")},
        {"/index.html", Ok("text/html", "<p>index</p>")},
        {"/video/page.htm", Ok("text/html", "nested")},
        {"/video", kNotFound},  // a folder is no file
        {"/%41.html", Ok("text/html", "decoded")},
        {"/A%41", Ok("text/plain", "decoded at the end")},
        {"/A%4", kBadRequest},
        {"/A%", kBadRequest},
        {"/etc/passwd", kNotFound},
        {"/%2e%2e/etc/passwd", kBadRequest},
    };
    RunningServer running(Root(), true);
    (*running).set_frame(0, kFrame.data(), kFrame.size());
    for (const Case& c : cases) EXPECT_EQ(Get(running.port(), c.uri), c.reply) << c.uri;
}

TEST_F(HttpServerTest, FilesStayUnderTheRootAndAnEmptyRootServesNone)
{
    const std::string outside = Root() + "-outside";
    std::filesystem::create_directory(outside);
    std::ofstream(outside + "/secret.html") << "secret";
    std::filesystem::create_directory_symlink(outside, Root() + "/link");
    {
        RunningServer running(Root(), true);
        EXPECT_EQ(Get(running.port(), "/link/secret.html"), kNotFound);
        EXPECT_EQ(Get(running.port(), "/etc/passwd"), kNotFound);
    }
    {
        RunningServer running("", true);
        EXPECT_EQ(Get(running.port(), "/etc/passwd"), kNotFound);
        EXPECT_EQ(Get(running.port(), Root() + "/index.html"), kNotFound);
        EXPECT_EQ(Get(running.port(), "/"), kNotFound);
        (*running).set_frame(1, kFrame.data(), kFrame.size());
        EXPECT_EQ(Get(running.port(), "/1.jpg"), Ok("image/jpeg", kFrame));
    }
    std::filesystem::remove_all(outside);
}

TEST_F(HttpServerTest, RequestsInSegmentsVersionsAndHeaders)
{
    RunningServer running(Root(), true);
    const std::string index = Ok("text/html", "<p>index</p>");
    {
        RawClient client;
        ASSERT_TRUE(client.Connect(running.port()));
        for (const char* segment : {"GE", "T /inde", "x.html HT", "TP/1.0\r", "\nHost: a\r\n", "\r", "\n"}) {
            ASSERT_TRUE(client.Send(segment));
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(client.ReadToEnd(), index);
    }
    struct Case {
        const char* request;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n", index},
        {"GET / HTTP/1.0\r\nX-Long: first\r\n  second\r\n\tthird\r\n\r\n", index},
        {"HEAD / HTTP/1.0\r\n\r\n", index},  // any method is served like GET
        {"GET / HTTP/1.0\r\n continuation before any header\r\n\r\n", kBadRequest},
        {"GET / HTTP/x.0\r\n\r\n", kBadRequest},
        {"GET / FTP/1.0\r\n\r\n", kBadRequest},
        {"GET / HTTP/1.0\r\nNo colon\r\n\r\n", kBadRequest},
        {"G(T / HTTP/1.0\r\n\r\n", kBadRequest},
    };
    for (const Case& c : cases) EXPECT_EQ(RawClient::Exchange(running.port(), c.request), c.reply) << c.request;
}

TEST_F(HttpServerTest, FrameProtocol)
{
    RunningServer running(Root(), false);
    EXPECT_EQ(RawClient::Exchange(running.port(), "i0"), kBadRequest);
    (*running).set_frame(0, kFrame.data(), kFrame.size());
    struct Case {
        const char* request;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"i0", kFrame}, {"x0", kBadRequest}, {"i0x", kBadRequest}, {"i", kBadRequest},
        {"i1", kBadRequest}, {"i2", kBadRequest}, {"i-1", kBadRequest},
        {"GET /0.jpg HTTP/1.0\r\n\r\n", kBadRequest},
    };
    for (const Case& c : cases) EXPECT_EQ(RawClient::Exchange(running.port(), c.request), c.reply) << c.request;
}

TEST_F(HttpServerTest, APortAbove32767IsListenedOn)
{
    std::unique_ptr<RunningServer> running;
    try {
        running = std::make_unique<RunningServer>(Root(), true, 1, 40000);
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << "port 40000 is taken here: " << e.what();
    }
    EXPECT_EQ(running->port(), 40000);
    EXPECT_EQ(Get(40000, "/"), Ok("text/html", "<p>index</p>"));
}

TEST_F(HttpServerTest, ConstructionFailuresNameTheirStep)
{
    RunningServer running(Root(), true);
    try {
        server second("127.0.0.1", running.port(), Root(), 1, true);
        ADD_FAILURE() << "a second server bound the same port";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("bind: ", 0), 0u) << e.what();
    }
    EXPECT_THROW(server("no-such-host.invalid", 1, Root(), 1, true), std::runtime_error);
}

TEST_F(HttpServerTest, StoppingClosesAConnectedClientWithoutAReply)
{
    RunningServer running(Root(), true);
    RawClient client;
    ASSERT_TRUE(client.Connect(running.port()));
    ASSERT_TRUE(client.Send("GET / HTTP/1.0\r\n"));
    std::this_thread::sleep_for(50ms);
    running.Stop();
    bool closed = false;
    EXPECT_EQ(client.ReadToEnd(&closed), "");
    EXPECT_TRUE(closed);
    RawClient late;
    EXPECT_FALSE(late.Connect(running.port()));
}

// Resident memory of this process, in KiB.
long ResidentKiB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(HttpServerTest, EndlessHeadersAreCutAndANormalClientIsStillServed)
{
    RunningServer running(Root(), true);
    const long before = ResidentKiB();
    constexpr int kClients = 100;
    std::vector<RawClient> clients(kClients);
    std::vector<long> sent(kClients, 0);
    std::vector<bool> cut(kClients, false);
    for (RawClient& c : clients) {
        ASSERT_TRUE(c.Connect(running.port()));
        ASSERT_TRUE(c.Send("GET / HTTP/1.0\r\nX-Endless: "));
    }
    const std::string chunk(4096, 'a');
    constexpr long kLimit = 4L << 20;  // what each would send unhindered
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    int remaining = kClients;
    while (remaining > 0 && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < kClients; ++i) {
            if (cut[i])
                continue;
            const long n = clients[i].SendSome(chunk);
            if (n >= 0)
                sent[i] += n;
            if (n < 0 || sent[i] >= kLimit) {
                cut[i] = true;
                --remaining;
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    long most = 0;
    for (int i = 0; i < kClients; ++i) most = std::max(most, sent[i]);
    EXPECT_LT(most, kLimit) << "a client sent all its bytes";
    EXPECT_LT(ResidentKiB() - before, 64L * 1024) << "KiB more resident";
    // The server is free again for a normal request.
    std::string reply;
    for (int attempt = 0; attempt < 50 && reply.empty(); ++attempt) {
        reply = Get(running.port(), "/");
        if (reply.empty())
            std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(reply, Ok("text/html", "<p>index</p>"));
}

TEST_F(HttpServerTest, ARequestPastTheCapIsBad)
{
    RunningServer running(Root(), true);
    const std::string head = "GET / HTTP/1.0\r\nX: ";
    const std::string fits = head + std::string(kMaxRequestBytes - head.size() - 4, 'a') + "\r\n\r\n";
    EXPECT_EQ(RawClient::Exchange(running.port(), fits), Ok("text/html", "<p>index</p>"));
    const std::string over = head + std::string(kMaxRequestBytes - head.size() - 3, 'a') + "\r\n\r\n";
    EXPECT_EQ(RawClient::Exchange(running.port(), over), kBadRequest);
}

// A thousand idle connections, from the address of the well-behaved client
// itself: each one past the cap closes the one that waited longest, so the
// client that asks at once is admitted and served within a second.
TEST_F(HttpServerTest, AThousandIdleConnectionsLeaveAWellBehavedClientServedWithinASecond)
{
    std::vector<std::string> lines;
    std::mutex linesLock;
    RunningServer running(Root(), true, 2, 0, [&](const std::string& line) {
        std::lock_guard lock(linesLock);
        lines.push_back(line);
    });
    std::vector<RawClient> idle(1000);
    for (RawClient& c : idle)
        ASSERT_TRUE(c.Connect(running.port()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Get(running.port(), "/"), Ok("text/html", "<p>index</p>"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    // The idle ones were closed but for the room the caps leave (32 from one address).
    int closed = 0;
    for (RawClient& c : idle) {
        bool ended = false;
        c.ReadToEnd(&ended, 0ms);
        closed += ended ? 1 : 0;
    }
    EXPECT_GE(closed, 1000 - 32);
    std::lock_guard lock(linesLock);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("Closed the connection that had waited longest without a request, for one from "
                                  "127.0.0.1",
                                  0),
              0u)
        << lines.front();
}

// Every connection refused or displaced at a cap is counted in the log by
// the time the server has stopped: the lines a flood repeats within a second
// are told as a count on the next line, or on a last one at the stop.
TEST_F(HttpServerTest, EveryConnectionRefusedOrDisplacedAtACapIsCountedInTheLogOnceStopped)
{
    struct Case {
        bool displace;
        std::string line;   // an event's own line begins so
        std::string count;  // the stop's count line ends so
    };
    const Case cases[] = {
        {false, "Refused a connection from 127.0.0.1", " more connections before stopping"},
        {true, "Closed the connection that had waited longest without a request",
         " more connections that had waited longest without a request before stopping"},
    };
    constexpr int kCap = 4;
    constexpr int kClients = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displace ? "displacing" : "refusing");
        std::vector<std::string> lines;
        std::mutex linesLock;
        server_limits limits;
        limits.connections = {kCap, kCap, c.displace};
        RunningServer running(Root(), true, 2, 0, [&](const std::string& line) {
            std::lock_guard lock(linesLock);
            lines.push_back(line);
        }, limits);
        std::vector<RawClient> idle(kClients);
        for (RawClient& client : idle)
            ASSERT_TRUE(client.Connect(running.port()));
        // The server has decided on each once all but the cap's are closed.
        std::vector<bool> ended(kClients, false);
        int closed = 0;
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (closed < kClients - kCap && std::chrono::steady_clock::now() < limit)
            for (int i = 0; i < kClients; ++i)
                if (!ended[i]) {
                    bool end = false;
                    idle[i].ReadToEnd(&end, 0ms);
                    if (end) {
                        ended[i] = true;
                        ++closed;
                    }
                }
        ASSERT_EQ(closed, kClients - kCap);
        running.Stop();
        std::uint64_t counted = 0;
        std::lock_guard lock(linesLock);
        for (const std::string& line : lines) {
            if (line.rfind(c.line, 0) == 0) {
                counted += 1;
                if (const auto more = line.find(" (and "); more != std::string::npos)
                    counted += std::stoull(line.substr(more + 6));
            } else if (line.size() > c.count.size() &&
                       line.compare(line.size() - c.count.size(), c.count.size(), c.count) == 0) {
                counted += std::stoull(line.substr(line.find(' ') + 1));
            }
        }
        EXPECT_EQ(counted, std::uint64_t(kClients - kCap)) << ::testing::PrintToString(lines);
    }
}

// A silent connection is closed after the idle time; one that drips its
// request, never silent for long, after the whole request's time.
TEST_F(HttpServerTest, ASilentConnectionEndsAfterTheIdleTimeAndADripperAfterTheRequestTime)
{
    server_limits limits;
    limits.times.idle = 300ms;
    limits.times.whole = 1500ms;
    RunningServer running(Root(), true, 2, 0, {}, limits);
    RawClient silent;
    RawClient dripping;
    ASSERT_TRUE(silent.Connect(running.port()));
    ASSERT_TRUE(dripping.Connect(running.port()));
    const std::string request = "GET / HTTP/1.0\r\nX-Slow: " + std::string(200, 'a');
    const auto start = std::chrono::steady_clock::now();
    bool silentClosed = false;
    bool drippingClosed = false;
    std::size_t sent = 0;
    while (!drippingClosed && std::chrono::steady_clock::now() - start < 20s) {
        if (sent < request.size())
            drippingClosed = dripping.SendSome(request.substr(sent++, 1)) < 0;
        if (!silentClosed)
            silent.ReadToEnd(&silentClosed, 0ms);
        if (!drippingClosed)
            dripping.ReadToEnd(&drippingClosed, 100ms);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(silentClosed);
    EXPECT_TRUE(drippingClosed);
    // The dripper sent more than the idle time allows one silence, and was
    // still cut within its request's time (with a generous bound).
    EXPECT_GT(sent, 5u);
    EXPECT_LT(took, 10s);
    EXPECT_EQ(Get(running.port(), "/"), Ok("text/html", "<p>index</p>"));
}

// With no descriptor left for the accepted socket, the accept fails: the
// failure is logged and, once descriptors are free again, the waiting client
// is served. Run in a child process, whose descriptor limit it lowers.
TEST(HttpServerAccept, AFailedAcceptIsLoggedAndAcceptingStartsAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<int> failures{0};
            server s("127.0.0.1", Qev::remote::testing::FreeTcpPort(), "", 1, true, [&](const std::string& text) {
                if (text.rfind("accept: ", 0) == 0)
                    ++failures;
            });
            s.set_frame(0, kFrame.data(), kFrame.size());
            std::thread serving([&] { s.run(); });
            rlimit old{};
            ::getrlimit(RLIMIT_NOFILE, &old);
            const int lowest = ::dup(0);
            ::close(lowest);
            // Room for the client's socket alone.
            rlimit tight = old;
            tight.rlim_cur = static_cast<rlim_t>(lowest + 1);
            ::setrlimit(RLIMIT_NOFILE, &tight);
            RawClient client;
            const bool connected = client.Connect(s.port());
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (failures == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
            ::setrlimit(RLIMIT_NOFILE, &old);
            const bool served = connected && client.Send("GET /0.jpg HTTP/1.0\r\n\r\n") &&
                                client.ReadToEnd() == Ok("image/jpeg", kFrame);
            s.stop();
            serving.join();
            std::_Exit(failures > 0 && served ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// curl, an HTTP client of its own, reads what the server writes.
std::string Curl(std::vector<std::string> arguments, int* status)
{
    arguments.insert(arguments.begin(), {"curl", "--silent", "--show-error", "--max-time", "10"});
    tqc::ProgramOptions together;
    together.err = tqc::ProgramStream::kOut;
    const tqc::ProgramRun run = tqc::RunProgramForOutput(std::move(arguments), together);
    *status = run.status;
    return run.output;
}

TEST_F(HttpServerTest, CurlReadsFramesFilesAndErrors)
{
    RunningServer running(Root(), true);
    (*running).set_frame(0, kFrame.data(), kFrame.size());
    const std::string base = "http://127.0.0.1:" + std::to_string(running.port());
    int status = -1;
    EXPECT_EQ(Curl({base + "/0.jpg"}, &status), kFrame);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Curl({"--write-out", "%{http_code} %{content_type} %{size_download}", "--output", "/dev/null",
                    base + "/0.jpg"},
                   &status),
              "200 image/jpeg " + std::to_string(kFrame.size()));
    EXPECT_EQ(Curl({"--write-out", "%{http_code} %{content_type}", "--output", "/dev/null", base + "/1.jpg"}, &status),
              "400 text/html");
    EXPECT_EQ(Curl({"--write-out", "%{http_code}", "--output", "/dev/null", base + "/nothing.png"}, &status), "404");
    EXPECT_EQ(Curl({base + "/"}, &status), "<p>index</p>");
}

}  // namespace http_server_test
}  // namespace http::server
