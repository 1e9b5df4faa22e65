// The remote-control server as a service that a lab leaves running: QevConsole
// in server mode driven over loopback by clients that behave (the wire
// layer's, qev_remote_client) and by clients that do not.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kernel/remote/wire/testing/raw_connection.h"
#include "tools/remote_client/client_commands.h"
#include "tools/remote_client/server_console.h"

namespace Qev::remote {
namespace remote_service_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// The number of lines of the text that hold the part.
long Lines(const std::string& text, const std::string& part)
{
    std::istringstream lines(text);
    long count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos;
    return count;
}

// qev_remote_client's run: its exit status, output and error text.
struct ClientRun {
    int status = -1;
    std::string out;
    std::string err;
};
ClientRun RunClient(std::uint16_t port, std::vector<std::string> commands)
{
    const TestFolder folder;
    std::vector<std::string> arguments{QEV_REMOTE_CLIENT, "--port", std::to_string(port)};
    arguments.insert(arguments.end(), commands.begin(), commands.end());
    TestProcess client(arguments, folder / "out", folder / "err");
    ClientRun run;
    run.status = client.Wait();
    run.out = tqc::testing::ReadAll(folder / "out");
    run.err = tqc::testing::ReadAll(folder / "err");
    return run;
}

// ---- Names that clients set stay where the server allows them -----------------------

// The stream receiver's URL and the row writer's file: an outside file, as a
// file URL, a bare path or one that climbs out, and another URL, are refused
// with the rule named; the URL the patch had and a file inside are taken, and
// the inside file plays.
TEST(RemoteService, TheStreamReceiversUrlIsConfinedAndAFileInsidePlays)
{
    const TestFolder folder;
    const std::filesystem::path patches = folder / "patches";
    const std::filesystem::path outside = folder / "outside";
    std::filesystem::create_directories(patches);
    std::filesystem::create_directories(outside);
    for (const std::filesystem::path& movie : {patches / "clip.ts", outside / "secret.ts"}) {
        TestProcess ffmpeg({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=320x240:rate=25", "-t", "4", "-c:v", "mpeg2video", "-g", "1", "-f", "mpegts",
                            movie.string()},
                           folder / "ffmpeg.out", folder / "ffmpeg.err");
        ASSERT_EQ(ffmpeg.Wait(), 0) << tqc::testing::ReadAll(folder / "ffmpeg.err");
    }
    std::string patch = ReadFile(kExamples + "/stream_receiver_demo.qevx");
    for (const char* written : {"stream_receiver_demo_row.txt", "stream_receiver_demo.txt"})
        patch = std::regex_replace(patch, std::regex(std::string(">") + written + "<"),
                                   ">" + (patches / written).string() + "<");
    WriteFile(patches / "stream.qevx", patch);

    ServerConsole console({"--console-log"}, {}, patches.string());
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    PatchControlChannelClient channel(*connection, services.ConnectPatch("stream.qevx", 0));
    const auto url = [&] {
        return boost::get<std::string>(channel.get_block_parameter_value("receiver", "streaming_url"));
    };
    const std::string original = "udp://127.0.0.1:41250";
    ASSERT_EQ(url(), original);
    const std::string secret = (outside / "secret.ts").string();
    const struct {
        std::string value;
        std::string rule;
    } refused[] = {
        {"file:" + secret, "rcf_server_allowed_folders"},
        {secret, "rcf_server_allowed_folders"},
        {(patches / ".." / "outside" / "secret.ts").string(), "rcf_server_allowed_folders"},
        {"file:" + (patches / ".." / "outside" / "secret.ts").string(), "rcf_server_allowed_folders"},
        {"udp://127.0.0.1:9", "rcf_server_allowed_names"},
        {"concat:" + (patches / "clip.ts").string() + "|" + secret, "rcf_server_allowed_names"},
    };
    for (const auto& c : refused) {
        const std::string error = RemoteErrorOf([&] { channel.set_block_parameter_value("receiver", "streaming_url", c.value); });
        EXPECT_THAT(error, HasSubstr("\"" + AsToldToClients(c.value, patches.string()) + "\"")) << c.value;
        EXPECT_THAT(error, HasSubstr("kernel property " + c.rule)) << c.value;
        EXPECT_EQ(url(), original) << c.value;
    }
    EXPECT_THAT(RemoteErrorOf([&] {
                    channel.set_block_parameter_value("row_file", "filename", (outside / "row.txt").string());
                }),
                HasSubstr("lies outside the folders that remote clients may name"));
    channel.set_block_parameter_value("receiver", "streaming_url", original);
    channel.set_block_parameter_value("receiver", "streaming_url", "file:" + (patches / "clip.ts").string());
    ASSERT_TRUE(channel.StartPatch());
    // The inside file plays: the frame counter counts its frames.
    const auto limit = Clock::now() + 30s;
    std::string frames;
    while (Clock::now() < limit && frames != "100") {
        try {
            frames = remote_client::ValueText(channel.GetBlockOutputValue("frames", "Output"));
        } catch (const RemoteError&) {
        }
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(frames, "100") << console.Out();  // 4 s of 25 frames a second
    channel.StopPatch();
    connection.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// ---- Deadlines after the handshake ----------------------------------------------------

// 64 connections that give the handshake and then stay silent, and 10 whose
// request stops after 10 of its 100 bytes, all from the well-behaved client's
// own address: each closed at its deadline (5 s for the half requests, 60 s
// for the silent ones) with a log line, while a new client is served within a
// second throughout, and a client that keeps its connection alive stays.
TEST(RemoteService, IdleAndHalfSentConnectionsCloseAtTheirDeadlinesWhileClientsAreServedWithinASecond)
{
    ServerConsole console({"--console-log"});
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    auto kept = console.Connect();
    KernelServicesClient keptServices(*kept);
    ASSERT_EQ(keptServices.GetMaxMessageSize(), 1048576u);
    const Clock::time_point start = Clock::now();
    std::vector<testing::RawConnection> silent;
    for (int i = 0; i < 64; ++i) {
        silent.push_back(testing::RawFrom(console.port, "127.0.0.1", true));
        ASSERT_TRUE(silent.back().accepted) << i;
    }
    std::vector<testing::RawConnection> half;
    for (int i = 0; i < 10; ++i) {
        half.push_back(testing::RawFrom(console.port, "127.0.0.1", true));
        ASSERT_TRUE(half.back().accepted) << i;
        half.back().Send(testing::HalfFrame());
    }
    // The deadlines, each seen from a thread that waits for its connections' end.
    std::mutex mutex;
    std::vector<double> silentEnds, halfEnds;
    std::vector<std::thread> watchers;
    for (auto* group : {&silent, &half})
        for (testing::RawConnection& raw : *group)
            watchers.emplace_back([&, group] {
                raw.AnswerBeforeTheEnd(110);
                std::lock_guard lock(mutex);
                (group == &silent ? silentEnds : halfEnds).push_back(SecondsSince(start));
            });
    double slowest = 0.0;
    int served = 0;
    while (SecondsSince(start) < 120.0) {
        const Clock::time_point asked = Clock::now();
        try {
            ClientConnection client("127.0.0.1", console.port, {}, 5000);
            EXPECT_EQ(KernelServicesClient(client).GetMaxMessageSize(), 1048576u);
            ++served;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "at " << SecondsSince(start) << " s: " << e.what();
        }
        slowest = std::max(slowest, SecondsSince(asked));
        std::this_thread::sleep_for(500ms);
    }
    for (std::thread& watcher : watchers)
        watcher.join();
    EXPECT_LT(slowest, 1.0);
    EXPECT_GT(served, 100);
    ASSERT_EQ(halfEnds.size(), 10u);
    ASSERT_EQ(silentEnds.size(), 64u);
    for (double end : halfEnds) {
        EXPECT_GE(end, 4.5);
        EXPECT_LT(end, 20.0);
    }
    for (double end : silentEnds) {
        EXPECT_GE(end, 59.0);
        EXPECT_LT(end, 80.0);
    }
    // The client that kept its connection alive (a call every 15 s) is served still.
    EXPECT_EQ(keptServices.GetMaxMessageSize(), 1048576u);
    const std::string log = console.Out();
    EXPECT_EQ(Lines(log, ": a message of 100 bytes had 10 of them after 5 s"), 10) << log;
    EXPECT_EQ(Lines(log, ": it asked nothing for 60 s"), 64) << log;
    std::cout << "74 misbehaving connections: the slowest of " << served << " new clients served in " << slowest
              << " s; the half requests closed after " << *std::min_element(halfEnds.begin(), halfEnds.end())
              << " to " << *std::max_element(halfEnds.begin(), halfEnds.end()) << " s, the silent ones after "
              << *std::min_element(silentEnds.begin(), silentEnds.end()) << " to "
              << *std::max_element(silentEnds.begin(), silentEnds.end()) << " s" << std::endl;
    kept.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// A message of 100 MB, a request of garbage and a handshake of another
// protocol each close their connection with a log line; the others are
// served on.
TEST(RemoteService, BadMessagesCloseTheirConnectionWithALogLine)
{
    ServerConsole console({"--console-log"});
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    auto bystander = console.Connect();
    const struct {
        bool handshake;
        std::string bytes;
        std::string logged;
    } cases[] = {
        {true, std::string("\x00\xe1\xf5\x05", 4), ": a message of 100000000 bytes exceeds the maximum of 1048576"},
        {true, std::string("\x08\0\0\0", 4) + std::string("\xff\xfe\xfd\xfc\x01\x02\x03\x04", 8),
         ": a request that cannot be read ("},
        {false, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", ": its first bytes are no handshake of this server's protocol"},
    };
    for (const auto& c : cases) {
        testing::RawConnection raw = testing::RawFrom(console.port, "127.0.0.1", c.handshake);
        ASSERT_EQ(raw.accepted, c.handshake);
        raw.Send(c.bytes);
        EXPECT_EQ(raw.AnswerBeforeTheEnd(10), "") << c.logged;
        EXPECT_TRUE(console.WaitForOutput(c.logged)) << c.logged;
    }
    EXPECT_EQ(KernelServicesClient(*bystander).GetMaxMessageSize(), 1048576u);
    bystander.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// ---- Instances follow their clients ---------------------------------------------------

// 300 clients that each open the demo by its name, start it, stop it and
// leave: only the console's own run stays open, and the console's memory
// stays flat; those that leave theirs running keep them open until a client
// stops them.
TEST(RemoteService, ThreeHundredClientsThatOpenAPatchByNameLeaveOnlyTheRunningInstancesOpen)
{
    ServerConsole console;
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    auto observer = console.Connect();
    KernelServicesClient services(*observer);
    // The console's demo (its subpatch's inner patch is part of it, no instance).
    const std::set<std::uint64_t> own = services.GetOpenPatches();
    const auto visit = [&] {
        ClientConnection client("127.0.0.1", console.port, {}, 20000);
        KernelServicesClient clientServices(client);
        PatchControlChannelClient channel(client, clientServices.ConnectPatch("demo.qevx", 0));
        EXPECT_TRUE(channel.StartPatch());
        channel.StopPatch();
    };
    long warm = 0;
    for (int i = 0; i < 300; ++i) {
        visit();
        if (i == 49) {
            std::this_thread::sleep_for(200ms);
            warm = ProcessStatus(console.Pid(), "VmRSS");
        }
    }
    std::this_thread::sleep_for(300ms);
    const long after = ProcessStatus(console.Pid(), "VmRSS");
    EXPECT_EQ(services.GetOpenPatches(), own);
    if (kMemoryFiguresHold) {
        EXPECT_LE(after, warm + 2 * 1024) << "kB: " << warm << " after 50 clients, " << after << " after 300";
    }
    std::cout << "300 clients by name: open patches " << services.GetOpenPatches().size() << ", console resident memory "
              << warm << " kB after 50, " << after << " kB after 300" << std::endl;
    // Left running, a patch stays open; stopped by another client, it closes.
    std::vector<std::uint64_t> running;
    for (int i = 0; i < 3; ++i) {
        ClientConnection client("127.0.0.1", console.port, {}, 20000);
        KernelServicesClient clientServices(client);
        PatchControlChannelClient channel(client, clientServices.ConnectPatch("demo.qevx", 0));
        EXPECT_TRUE(channel.StartPatch());
        running.push_back(channel.GetInstanceID());
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(services.GetOpenPatches().size(), own.size() + running.size());
    for (std::uint64_t id : running) {
        PatchControlChannelClient channel(*observer, services.ConnectPatch("", id));
        EXPECT_FALSE(channel.IsStopped());
        channel.StopPatch();
        services.DisconnectPatch(channel.GetToken());
    }
    const auto limit = Clock::now() + 10s;
    while (services.GetOpenPatches() != own && Clock::now() < limit)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(services.GetOpenPatches(), own);
    observer.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// The example of the documentation: connect by the name of the patch the
// console runs joins that run (offset.out reads 11); a second instance of it
// runs its subpatch too.
TEST(RemoteService, TheDocumentationsExampleReadsTheRunningPatchAndASecondInstanceRunsItsSubpatch)
{
    ServerConsole console({"--console-log"});
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    const std::uint64_t demo = OpenDemo(services);
    ASSERT_NE(demo, 0u);
    std::this_thread::sleep_for(1s);  // past the demo's delay
    const ClientRun joined = RunClient(console.port, {"connect", "demo.qevx", "start", "output", "offset", "out"});
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_THAT(joined.out, HasSubstr("connected: instance " + std::to_string(demo) + "\n"));
    EXPECT_THAT(joined.out, HasSubstr("offset.out = 11\n"));
    PatchControlChannelClient second(*connection, services.ConnectPatch("demo.qevx", 0));
    EXPECT_NE(second.GetInstanceID(), demo);
    ASSERT_TRUE(second.StartPatch());
    const auto limit = Clock::now() + 20s;
    std::optional<double> out;
    while (out != 11.0 && Clock::now() < limit) {
        try {
            out = As<double>(second.GetBlockOutputValue("offset", "out"));
        } catch (const RemoteError&) {
        }
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(out, 11.0);
    EXPECT_THAT(console.Out(), Not(HasSubstr("excluded from execution")));
    second.StopPatch();
    connection.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// ---- Sets from several clients at once ------------------------------------------------

// A patch of `count` double generators "g0" ... written from the demo's
// generator block.
std::string GeneratorsPatch(int count)
{
    const std::string demo = ReadFile(kDemo);
    const std::size_t begin = demo.find("<Block active=\"1\" catalog=\"kernel\" class-id=\"double_generator\"");
    const std::size_t end = demo.find("</Block>", begin) + std::string("</Block>").size();
    const std::string block = demo.substr(begin, end - begin);
    std::string blocks;
    for (int i = 0; i < count; ++i) {
        std::string one = std::regex_replace(block, std::regex("id=\"6\" label=\"generator\""),
                                             "id=\"" + std::to_string(1000 + i) + "\" label=\"g" + std::to_string(i) + "\"");
        blocks += one + "\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<MainPatch version=\"6\">\n<Patch>\n"
           "<Properties/>\n<Blocks>\n" +
           blocks + "</Blocks>\n<Links/>\n</Patch>\n</MainPatch>\n";
}

class SeveralClients : public ::testing::TestWithParam<int> {};

// Each client sets its own generator and reads it back, all at once for 30 s
// on one running patch: no set fails, and each get after a set answers it.
TEST_P(SeveralClients, SettingOnePatchAtOnceNeverFailsAndEachClientReadsItsSetBack)
{
    const int clients = GetParam();
    const TestFolder folder;
    WriteFile(folder / "generators.qevx", GeneratorsPatch(clients));
    ServerConsole console({}, {}, folder.Path());
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    const Token token = services.ConnectPatch("generators.qevx", 0);
    PatchControlChannelClient owner(*connection, token);
    ASSERT_TRUE(owner.StartPatch());
    const std::uint64_t instance = owner.GetInstanceID();
    std::atomic<long> sets{0};
    std::atomic<long> failed{0};
    std::atomic<long> misread{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            const std::string label = "g" + std::to_string(c);
            ClientConnection client("127.0.0.1", console.port, {}, 20000);
            KernelServicesClient clientServices(client);
            PatchControlChannelClient channel(client, clientServices.ConnectPatch("", instance));
            double last = 0.0;
            for (int i = 1; SecondsSince(start) < 30.0; ++i) {
                const double value = c * 100000.0 + i;
                try {
                    channel.set_block_parameter_value(label, "value", value);
                    ++sets;
                    last = value;
                } catch (const std::exception& e) {
                    ++failed;
                    std::lock_guard lock(mutex);
                    if (failures.size() < 5)
                        failures.push_back(e.what());
                }
                if (boost::get<double>(channel.get_block_parameter_value(label, "value")) != last)
                    ++misread;
                std::this_thread::sleep_for(1ms);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failed.load(), 0) << ::testing::PrintToString(failures);
    EXPECT_EQ(misread.load(), 0);
    EXPECT_GT(sets.load(), 10 * clients);
    std::cout << clients << " clients, 30 s: " << sets.load() << " sets, " << failed.load() << " failed" << std::endl;
    owner.StopPatch();
    connection.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

INSTANTIATE_TEST_SUITE_P(RemoteService, SeveralClients, ::testing::Values(2, 20));

// ---- Reads of outputs see whole values -----------------------------------------------

// 10 000 reads of the scale's output while another client sets the generator
// between 1 and 20: every value is 4 times a value set (or the demo's own
// 2.5), never 0 nor another block's value; the generator's output is its own
// value, not the scale's, which works on the same buffer in place.
TEST(RemoteService, ReadsOfOutputsWhileAnotherClientSetsSeeOnlyValuesThePatchProduced)
{
    ServerConsole console;
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    auto setterConnection = console.Connect();
    KernelServicesClient setterServices(*setterConnection);
    const std::uint64_t demo = OpenDemo(setterServices);
    ASSERT_NE(demo, 0u);
    PatchControlChannelClient setter(*setterConnection, setterServices.ConnectPatch("", demo));
    auto readerConnection = console.Connect();
    KernelServicesClient readerServices(*readerConnection);
    PatchControlChannelClient reader(*readerConnection, readerServices.ConnectPatch("", demo));
    // The console's run of the patch starts after its load (its Init takes a
    // while on a loaded machine): the reads are of the running patch.
    const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (reader.IsStopped() && std::chrono::steady_clock::now() < started)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(reader.IsStopped()) << console.Out();
    std::atomic<bool> done{false};
    std::string setFailure;
    std::thread sets([&] {
        try {
            for (int i = 0; !done; ++i) {
                setter.set_block_parameter_value("generator", "value", static_cast<double>(1 + i % 20));
                std::this_thread::sleep_for(1ms);
            }
        } catch (const std::exception& e) {
            setFailure = e.what();
        }
    });
    struct Joined {
        std::atomic<bool>& done;
        std::thread& thread;
        ~Joined()
        {
            done = true;
            if (thread.joinable())
                thread.join();
        }
    } joined{done, sets};
    const auto produced = [](double value, double factor) {
        if (value == 2.5 * factor)
            return true;
        const double set = value / factor;
        return set >= 1.0 && set <= 20.0 && set == std::floor(set);
    };
    std::vector<double> wrong;
    std::set<double> seen;
    for (int i = 0; i < 10000; ++i) {
        std::this_thread::sleep_for(200us);
        const output_value read = reader.GetBlockOutputValue("scale", "output");
        const std::optional<double> scaled = As<double>(read);
        ASSERT_TRUE(scaled) << i << ": " << remote_client::ValueText(read);
        seen.insert(*scaled);
        if (!produced(*scaled, 4.0) && wrong.size() < 10)
            wrong.push_back(*scaled);
        if (i % 100 == 0) {
            const output_value value = reader.GetBlockOutputValue("generator", "output");
            const std::optional<double> generated = As<double>(value);
            ASSERT_TRUE(generated) << i << ": " << remote_client::ValueText(value);
            if (!produced(*generated, 1.0) && wrong.size() < 10)
                wrong.push_back(-*generated);
        }
    }
    done = true;
    sets.join();
    EXPECT_EQ(setFailure, "");
    EXPECT_TRUE(wrong.empty()) << "values the patch never produced (the generator's negated): "
                               << ::testing::PrintToString(wrong);
    EXPECT_GE(seen.size(), 3u) << ::testing::PrintToString(seen);
    // An output that the engine no longer writes is waited for once only.
    const Clock::time_point idle = Clock::now();
    for (int i = 0; i < 200; ++i)
        reader.GetBlockOutputValue("offset", "out");
    EXPECT_LT(SecondsSince(idle), 3.0);
    setterConnection.reset();
    readerConnection.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// The demo's chain worked out from what it stores (generator 2.5, the scale's
// factor 4 in place, the delay of 0.5 s, the subpatch's +1), with the
// generator at `value`: what each of its outputs was written with, and
// whether its buffer keeps it (no block after it works on it in place: the
// scale on the generator's, the subpatch's sum on what the delay hands it).
struct DemoOutput {
    std::string label;
    std::string pin;
    double value;
    bool kept;
};
std::vector<DemoOutput> DemoOutputs(double value)
{
    return {{"generator", "output", value, false},
            {"scale", "output", 4 * value, true},
            {"delay", "output", 4 * value, false},
            {"offset", "out", 4 * value + 1, true}};
}

// The patch time of the demo's run, through a program of its own.
std::optional<double> PatchSeconds(std::uint16_t port)
{
    const ClientRun run = RunClient(port, {"connect", "demo.qevx", "time"});
    std::smatch time;
    if (run.status != 0 || !std::regex_search(run.out, time, std::regex("(\\d+) us")))
        return std::nullopt;
    return std::stod(time[1]) / 1e6;
}

// Each output of the running demo read first by a program of its own, once
// as the console started it and after each of ten sets of the generator
// by another (once the delay has passed): the value the chain gives for what
// was set, or "no value yet" (before any set, or where a block after it
// works on its buffer in place, its value gone); never the value that block
// made there (the scale's 10 for the generator's output), the resting 0 of
// an output written before it was first read, nor the value before the set.
// The outputs whose buffers keep their value read it after every set.
TEST(RemoteService, AFreshConnectionsFirstReadOfEachOutputOfTheDemoIsWhatThePatchProduced)
{
    ServerConsole console;
    ASSERT_TRUE(console.WaitForOutput("loaded; assigned identifier"));
    const auto since = [&](double seconds) {
        // The patch time passes the given one by 0.8 s (the delay and a few
        // periods of the clock).
        const auto limit = Clock::now() + 60s;
        for (;;) {
            const std::optional<double> now = PatchSeconds(console.port);
            if ((now && *now > seconds + 0.8) || Clock::now() > limit)
                return now.value_or(0.0);
            std::this_thread::sleep_for(50ms);
        }
    };
    double set = since(0.0);
    std::vector<std::string> wrong;
    int values = 0;
    constexpr int kSets = 10;
    for (int round = 0; round <= kSets; ++round) {
        const double value = round == 0 ? 2.5 : round;
        if (round > 0) {
            const ClientRun setting =
                RunClient(console.port, {"connect", "demo.qevx", "set", "generator", "value", std::to_string(round),
                                         "time"});
            ASSERT_EQ(setting.status, 0) << setting.err;
            set = since(PatchSeconds(console.port).value_or(0.0));
        }
        for (const DemoOutput& output : DemoOutputs(value)) {
            const ClientRun read = RunClient(console.port, {"connect", "demo.qevx", "output", output.label, output.pin});
            std::ostringstream want;
            want << output.label << "." << output.pin << " = " << output.value << "\n";
            const bool none = read.err.find("has no value yet") != std::string::npos;
            if (read.status == 0 && read.out.find(want.str()) != std::string::npos)
                ++values;
            else if (!none || (round > 0 && output.kept))
                wrong.push_back("after " + std::to_string(round) + " sets (at " + std::to_string(set) + " s), " +
                                output.label + "." + output.pin + ": " + read.out + read.err);
        }
    }
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
    EXPECT_GE(values, 2 * kSets);
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// ---- A patch that comes to its end ------------------------------------------------------

// A 3 s movie at 10 frames a second played by a reader whose end-of-file
// action is Stop: the patch stops at the movie's end whether a client started
// it (the server stops it) or the console runs it (the console stops it and
// serves on), and both its clients see it stopped.
TEST(RemoteService, APatchThatComesToItsEndStopsAndItsClientsSeeItStopped)
{
    const TestFolder folder;
    const std::filesystem::path patches = folder / "patches";
    std::filesystem::create_directories(patches);
    const std::filesystem::path movie = patches / "slow.mkv";
    TestProcess ffmpeg({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10",
                        "-t", "3", "-c:v", "ffv1", movie.string()},
                       folder / "ffmpeg.out", folder / "ffmpeg.err");
    ASSERT_EQ(ffmpeg.Wait(), 0) << tqc::testing::ReadAll(folder / "ffmpeg.err");
    const std::string gesture = ReadFile(kExamples + "/gesture_demo.qevx");
    const std::size_t begin = gesture.find("<Block active=\"1\" catalog=\"system\" class-id=\"video-file-reader_ver_2\"");
    ASSERT_NE(begin, std::string::npos);
    std::string reader = gesture.substr(begin, gesture.find("</Block>", begin) + 8 - begin);
    for (const auto& [id, value] : {std::pair<std::string, std::string>{"filename", movie.string()}, {"eof", "0"}}) {
        const std::size_t open = reader.find("<Value>", reader.find("id=\"" + id + "\""));
        reader.replace(open + 7, reader.find("</Value>", open) - open - 7, value);
    }
    WriteFile(patches / "end.qevx", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<MainPatch "
                                    "version=\"6\">\n<Patch>\n<Properties/>\n<Blocks>\n" +
                                        reader + "\n</Blocks>\n<Links/>\n</Patch>\n</MainPatch>\n");
    const struct {
        const char* who;
        bool console;
        const char* said;
    } cases[] = {
        {"a client", false, "came to its end: it stops"},
        {"the console", true, "came to its end: stopped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        ServerConsole console({"--console-log"}, c.console ? std::vector<std::string>{(patches / "end.qevx").string()}
                                                           : std::vector<std::string>{},
                              patches.string());
        auto first = console.Connect();
        auto second = console.Connect();
        KernelServicesClient firstServices(*first);
        KernelServicesClient secondServices(*second);
        // The console's own patch, or one that the first client opens.
        std::uint64_t instance = 0;
        if (c.console) {
            ASSERT_TRUE(console.WaitForOutput("Starting patch"));
            ASSERT_EQ(firstServices.GetOpenPatches().size(), 1u);
            instance = *firstServices.GetOpenPatches().begin();
        }
        const Clock::time_point started = Clock::now();
        PatchControlChannelClient starter(*first, firstServices.ConnectPatch(c.console ? "" : "end.qevx", instance));
        PatchControlChannelClient watcher(*second, secondServices.ConnectPatch("", starter.GetInstanceID()));
        if (!c.console) {
            ASSERT_TRUE(starter.StartPatch());
        }
        ASSERT_FALSE(watcher.IsStopped()) << console.Out();
        const auto limit = started + 20s;
        while (!(starter.IsStopped() && watcher.IsStopped()) && Clock::now() < limit)
            std::this_thread::sleep_for(50ms);
        const double seconds = SecondsSince(started);
        EXPECT_TRUE(starter.IsStopped() && watcher.IsStopped()) << console.Out();
        // The movie's 3 s, its stop, and a margin for a loaded machine.
        EXPECT_GE(seconds, 2.5);
        EXPECT_LE(seconds, 9.0) << console.Out();
        RecordProperty(std::string(c.console ? "console" : "client") + "_seconds", std::to_string(seconds));
        EXPECT_EQ(Lines(console.Out(), c.said), 1) << console.Out();
        // The server serves on.
        EXPECT_TRUE(console.Running());
        EXPECT_EQ(secondServices.GetMaxMessageSize(), 1048576u);
        first.reset();
        second.reset();
        EXPECT_EQ(console.End(), 0) << console.Err();
    }
}

// ---- What the clients are told ----------------------------------------------------------

// A connect that fails says what the client named, never the server's folder;
// a client caught in the server's shutdown is told that it shut down.
TEST(RemoteService, AFailedConnectNamesWhatTheClientNamedAndAShutdownIsToldAsSuch)
{
    const TestFolder folder;
    const std::filesystem::path patches = folder / "lab patches";
    std::filesystem::create_directories(patches);
    WriteFile(patches / "broken.qevx", "<MainPatch version=\"6\"><Patch>");
    WriteFile(patches / "garbage.qevx", std::string("\x01\x02\xff no patch", 12));
    ServerConsole console({}, {}, patches.string());
    auto connection = console.Connect();
    KernelServicesClient services(*connection);
    for (const std::string& name : {std::string("..\\outside\\outside.qevx"), std::string("missing.qevx"),
                                    std::string("broken.qevx"), std::string("garbage.qevx"), std::string("../x.qevx")}) {
        const std::string error = RemoteErrorOf([&] { services.ConnectPatch(name, 0); });
        EXPECT_THAT(error, Not(HasSubstr(patches.string()))) << error;
        EXPECT_THAT(error, Not(HasSubstr(folder.Path()))) << error;
        EXPECT_THAT(error, HasSubstr(name)) << error;
    }
    EXPECT_EQ(services.GetMaxMessageSize(), 1048576u);
    ::kill(console.Pid(), SIGTERM);
    const auto limit = Clock::now() + 20s;
    std::string told;
    while (told.empty() && Clock::now() < limit) {
        try {
            services.GetMaxMessageSize();
            std::this_thread::sleep_for(20ms);
        } catch (const ConnectionError& e) {
            told = e.what();
        }
    }
    EXPECT_EQ(told, "The server at 127.0.0.1:" + std::to_string(console.port) + " shut down");
    EXPECT_EQ(console.Wait(), 0) << console.Err();
}

}  // namespace
}  // namespace remote_service_test
}  // namespace Qev::remote
