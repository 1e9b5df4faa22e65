// QevConsole processes stopping patches whose blocks keep the engine busy (the
// console tests' module of misbehaving blocks, catalog "console_test"): at
// the run time, at SIGTERM and at a remote client's stop, each within its
// bound, the wave file that a writer downstream holds closed whole; a block
// whose execution never returns ends the program within the grace period,
// named in the log.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "common/files/test_x_server.h"
#include "hosts/console/console_app.h"
#include "hosts/console/patch_run.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/block_limits.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::console_stop_test {
namespace {

using Clock = std::chrono::steady_clock;
using Qev::testing::RunningPatch;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;
using ::testing::HasSubstr;

constexpr auto kPatience = std::chrono::seconds(60);
constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";

// Waits (a minute at most) until the condition holds; its last answer.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto limit = Clock::now() + kPatience;
    while (!condition()) {
        if (Clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A PCM wave file as its writer leaves it once closed: the RIFF size and the
// data chunk's size say the file's own length, and it holds samples.
bool WaveFileWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto field = [&bytes](std::size_t at) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    };
    const std::size_t data = bytes.find("data", 12);
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || data == std::string::npos ||
        data + 8 >= bytes.size())
        return false;
    return field(4) == bytes.size() - 8 && field(data + 4) == bytes.size() - data - 8;
}

// The bytes recorded so far: a recording under a new name goes to that file
// as it comes.
std::uintmax_t RecordedBytes(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// The patch of the case: the block of the class (catalog "console_test")
// clocking an audio generator, whose buffers a wave file writer records into
// "out.wav" beside the patch. The buffers are short (kSamples): a block that
// asks again at once clocks some ten thousand a second.
std::string BusyPatch(const TestFolder& folder, const char* classID)
{
    constexpr std::int32_t kCustomSamples = 8;
    constexpr std::int32_t kSamples = 16;
    RunningPatch patch;
    IBlock* busy = patch.Add("console_test", classID, "busy");
    IBlock* tone = patch.Add("base", "GeneratorBufferAudio", "tone");
    EXPECT_TRUE(Qev::testing::SetInt(tone, "typesample", kCustomSamples));
    EXPECT_TRUE(Qev::testing::SetInt(tone, "samples", kSamples));
    IBlock* wave = patch.Add("base", "audiosave", "wave");
    EXPECT_TRUE(Qev::testing::SetString(wave, "file", folder / "out.wav"));
    patch.Link(busy, "bang", tone, "Input_Clock");
    patch.Link(tone, "output_buffer", wave, "input_audio_stream");
    const std::string path = folder / (std::string(classID) + ".qevx");
    Qev::testing::SavedAndLoaded(patch.Patch(), path);
    return path;
}

// QevConsole on the test kernel's folder, where the console tests' module is
// registered.
class Console {
public:
    Console(const TestFolder& folder, const std::string& patch, std::vector<std::string> options,
            const std::vector<std::string>& environment = {})
        : m_process(Arguments(patch, std::move(options)), folder / "console.out", folder / "console.err",
                    environment)
    {
        EXPECT_TRUE(m_process.Started());
    }

    // Waits until the patch runs; the time it was seen running.
    Clock::time_point WaitUntilRunning()
    {
        // "Patch <id> initialized" (the kernel's log says it is initialized too).
        const std::regex running("Patch [0-9]+ initialized\n");
        const auto isRunning = [&] { return std::regex_search(Out(), running); };
        EXPECT_TRUE(WaitUntil([&] { return isRunning() || Ended(); })) << Out();
        EXPECT_TRUE(isRunning()) << Err();
        return Clock::now();
    }
    // The identifier the kernel gave the patch, as the console printed it.
    std::string PatchIdentifier() const
    {
        const std::string marker = "assigned identifier ";
        const std::string out = Out();
        const std::size_t at = out.find(marker);
        return at == std::string::npos ? "" : out.substr(at + marker.size(), out.find('\n', at) - at - marker.size());
    }
    bool Ended() { return m_process.HasEnded(); }
    pid_t Pid() const { return m_process.Pid(); }
    int Wait() { return m_process.Wait(); }
    void Signal(int signal) { m_process.Signal(signal); }
    std::string Out() const { return m_process.Out(); }
    std::string Err() const { return m_process.Err(); }

private:
    static std::vector<std::string> Arguments(const std::string& patch, std::vector<std::string> options)
    {
        // Without a patch: server mode only.
        std::vector<std::string> arguments = {QEV_CONSOLE, "--kernel=" + Qev::testing::ConsoleKernelLibrary(),
                                               "--nowindow", "--disable-esc"};
        if (!patch.empty())
            arguments.insert(arguments.begin() + 2, patch);
        arguments.insert(arguments.end(), options.begin(), options.end());
        return arguments;
    }

    TestProcess m_process;
};

// The remote test client's commands against the server on the port; its
// exit status.
int RemoteClient(const TestFolder& folder, int port, const std::vector<std::string>& commands)
{
    std::vector<std::string> arguments = {QEV_REMOTE_CLIENT, "--port", std::to_string(port)};
    arguments.insert(arguments.end(), commands.begin(), commands.end());
    TestProcess client(arguments, folder / "client.out", folder / "client.err");
    const int status = client.Wait();
    EXPECT_EQ(status, 0) << client.Out() << client.Err();
    return status;
}

enum class Ending { RunTime, Sigterm, RemoteStop };

struct BusyCase {
    const char* classID;
    Ending ending;
};

void PrintTo(const BusyCase& c, std::ostream* out)
{
    *out << c.classID << (c.ending == Ending::RunTime ? " at the run time"
                          : c.ending == Ending::Sigterm ? " at SIGTERM"
                                                        : " at the remote stop");
}

class BusyBlocks : public ::testing::TestWithParam<BusyCase> {};

// A block that asks for its activation again at once, and one whose every
// execution takes five of its periods, each stop at the run time of 1 s
// within 2 s of the start, and at SIGTERM and at a remote client's stop
// within 1 s; the wave file written downstream is closed whole.
TEST_P(BusyBlocks, StopWithinTheirBoundAndTheWriterClosesItsFile)
{
    const BusyCase& c = GetParam();
    const TestFolder folder;
    const std::string patch = BusyPatch(folder, c.classID);
    const int port = Qev::remote::testing::FreeTcpPort();
    std::vector<std::string> options;
    if (c.ending == Ending::RunTime)
        options = {"--max-execution-time", "1"};
    else
        options = {"--rcf-server", "--server-port", std::to_string(port), "--server-path", folder.Path()};
    Console console(folder, patch, options);
    const Clock::time_point running = console.WaitUntilRunning();
    const std::string wave = folder / "out.wav";
    const auto closed = [&] { return WaveFileWhole(wave); };
    // Some buffers are recorded before the stop, into the file named.
    ASSERT_TRUE(WaitUntil([&] { return RecordedBytes(wave) > 44 || console.Ended(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(console.Ended());

    const Clock::time_point asked = Clock::now();
    double bound = 1.0;
    switch (c.ending) {
    case Ending::RunTime:
        ASSERT_TRUE(WaitUntil(closed));
        EXPECT_LT(SecondsSince(running), 2.0);
        break;
    case Ending::Sigterm:
        console.Signal(SIGTERM);
        ASSERT_TRUE(WaitUntil(closed));
        EXPECT_LT(SecondsSince(asked), bound);
        break;
    case Ending::RemoteStop:
        RemoteClient(folder, port, {"connect", console.PatchIdentifier(), "stop"});
        EXPECT_TRUE(closed());
        EXPECT_LT(SecondsSince(asked), bound);
        console.Signal(SIGTERM);
        break;
    }
    EXPECT_EQ(console.Wait(), 0) << console.Err();
    EXPECT_TRUE(closed());
    EXPECT_EQ(console.Err(), "");
}

INSTANTIATE_TEST_SUITE_P(Console, BusyBlocks,
                         ::testing::Values(BusyCase{"asks_again", Ending::RunTime},
                                           BusyCase{"asks_again", Ending::Sigterm},
                                           BusyCase{"asks_again", Ending::RemoteStop},
                                           BusyCase{"overruns", Ending::RunTime},
                                           BusyCase{"overruns", Ending::Sigterm},
                                           BusyCase{"overruns", Ending::RemoteStop}));

// A block whose execution never returns: at the run time and at SIGTERM the
// program ends within the grace period (and a second) of the stop, with its
// own exit status, the block and its method in the log and on the error
// stream.
TEST(Console, ABlockThatNeverReturnsEndsTheProgramWithinTheGracePeriod)
{
    for (const bool signalled : {false, true}) {
        SCOPED_TRACE(signalled ? "SIGTERM" : "run time");
        const TestFolder folder;
        const std::string patch = BusyPatch(folder, "never_returns");
        std::vector<std::string> options = {"--console-log"};
        if (!signalled)
            options.insert(options.end(), {"--max-execution-time", "1"});
        Console console(folder, patch, options);
        const Clock::time_point running = console.WaitUntilRunning();
        Clock::time_point asked = running + std::chrono::seconds(1);
        if (signalled) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            asked = Clock::now();
            console.Signal(SIGTERM);
        }
        ASSERT_TRUE(WaitUntil([&] { return console.Ended(); }));
        const double took = std::chrono::duration<double>(Clock::now() - asked).count();
        EXPECT_LT(took, Qev::console::STOP_GRACE_SECONDS + 1.0);
        EXPECT_GE(took, Qev::console::STOP_GRACE_SECONDS - 0.2);
        EXPECT_EQ(console.Wait(), Qev::console::EXIT_BLOCK_NOT_RETURNED & 0xff);
        const std::string text = "The block \"busy\" (console_test, never_returns) in Execute has not returned 3 s "
                                 "after the stop; the program ends without stopping the patch.";
        EXPECT_THAT(console.Out(), HasSubstr(text));
        EXPECT_EQ(console.Err(), text + "\n");
    }
}

// A block whose execution never returns in a patch that a remote client
// started on the console's server, in server mode and as a service: at
// SIGTERM the program ends within the grace period (and a second) with its
// own exit status, the block and its method in the log and on the error
// stream (the kernel's deinitialisation waited for the engine without end).
TEST(Console, AStuckBlockOfARemoteClientsPatchEndsTheServerWithinTheGracePeriod)
{
    for (const bool service : {false, true}) {
        SCOPED_TRACE(service ? "service" : "server mode");
        const TestFolder folder;
        BusyPatch(folder, "never_returns");
        const int port = Qev::remote::testing::FreeTcpPort();
        std::vector<std::string> options = {"--console-log", "--rcf-server", "--server-port", std::to_string(port),
                                            "--server-path", folder.Path()};
        if (service)
            options.push_back("--service");
        Console console(folder, "", options, {"NOTIFY_SOCKET="});
        // The server takes the client once it listens.
        const auto limit = Clock::now() + kPatience;
        int started = -1;
        while (started != 0 && Clock::now() < limit && !console.Ended()) {
            TestProcess client({QEV_REMOTE_CLIENT, "--port", std::to_string(port), "connect", "never_returns.qevx",
                                "start"},
                               folder / "client.out", folder / "client.err");
            started = client.Wait();
            if (started != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(started, 0) << console.Out() << tqc::testing::ReadAll(folder / "client.err");
        // The block's first execution, which never returns, begins 0.1 s after the start.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Clock::time_point asked = Clock::now();
        console.Signal(SIGTERM);
        ASSERT_TRUE(WaitUntil([&] { return console.Ended(); }));
        EXPECT_LT(SecondsSince(asked), Qev::console::STOP_GRACE_SECONDS + 1.0);
        EXPECT_EQ(console.Wait(), Qev::console::EXIT_BLOCK_NOT_RETURNED & 0xff);
        const std::string text = "The block \"busy\" (console_test, never_returns) in Execute has not returned 3 s "
                                 "after the stop; the program ends without stopping the patch.";
        EXPECT_THAT(console.Out(), HasSubstr(text));
        EXPECT_EQ(console.Err(), text + "\n");
    }
}

// A remote client's stop of a patch whose block never returns (the console's
// own run of it, and one that a client started): the client is answered
// within the grace, naming the block, and the console then ends as it does at
// SIGTERM, within the grace again, with its own exit status and the block
// named.
TEST(Console, ARemoteStopOfAStuckBlockIsAnsweredWithinTheGraceAndEndsTheRunAsSigtermDoes)
{
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "the console's run" : "a client's run");
        const TestFolder folder;
        const std::string patch = BusyPatch(folder, "never_returns");
        const int port = Qev::remote::testing::FreeTcpPort();
        Console console(folder, own ? patch : "",
                        {"--console-log", "--rcf-server", "--server-port", std::to_string(port), "--server-path",
                         folder.Path()});
        std::string instance;
        if (own) {
            console.WaitUntilRunning();
            instance = console.PatchIdentifier();
        } else {
            const auto limit = Clock::now() + kPatience;
            while (instance.empty() && Clock::now() < limit && !console.Ended()) {
                TestProcess client({QEV_REMOTE_CLIENT, "--port", std::to_string(port), "connect", "--new",
                                    "never_returns.qevx", "start"},
                                   folder / "start.out", folder / "start.err");
                if (client.Wait() == 0) {
                    const std::string out = client.Out();
                    const std::string marker = "connected: instance ";
                    const std::size_t at = out.find(marker);
                    if (at != std::string::npos)
                        instance = out.substr(at + marker.size(), out.find('\n', at) - at - marker.size());
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        }
        ASSERT_FALSE(instance.empty()) << console.Out();
        // The block's first execution, which never returns, begins 0.1 s after the start.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Clock::time_point asked = Clock::now();
        TestProcess stop({QEV_REMOTE_CLIENT, "--port", std::to_string(port), "--timeout",
                          std::to_string(static_cast<int>(Qev::console::STOP_GRACE_SECONDS * 1000)), "connect",
                          instance, "stop"},
                         folder / "stop.out", folder / "stop.err");
        EXPECT_EQ(stop.Wait(), 1);
        EXPECT_LT(SecondsSince(asked), Qev::console::STOP_GRACE_SECONDS + 1.0);
        EXPECT_THAT(stop.Err(), HasSubstr("the block \"busy\" (console_test, never_returns) in Execute has not "
                                          "returned 2.5 s after the stop; the server's host stops its run as for a "
                                          "stop signal"));
        ASSERT_TRUE(WaitUntil([&] { return console.Ended(); }));
        EXPECT_LT(SecondsSince(asked), 2 * Qev::console::STOP_GRACE_SECONDS + 1.0);
        EXPECT_EQ(console.Wait(), Qev::console::EXIT_BLOCK_NOT_RETURNED & 0xff);
        const std::string text = "The block \"busy\" (console_test, never_returns) in Execute has not returned 3 s "
                                 "after the stop; the program ends without stopping the patch.";
        EXPECT_THAT(console.Out(), HasSubstr(text));
        EXPECT_EQ(console.Err(), text + "\n");
    }
}

// The kernel's bang generator "tick", periodic at the period.
IBlock* AddTick(RunningPatch& patch, TIME period)
{
    IBlock* tick = patch.Add("kernel", "bang_generator", "tick");
    EXPECT_TRUE(Qev::testing::SetParameter(tick, "periodic", "bool",
                                           [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
    EXPECT_TRUE(Qev::testing::SetParameter(tick, "period", "time",
                                           [period](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(period); }));
    return tick;
}

// The X server going away (killed) under a patch that reads the mouse: the
// block says so, the process is hung up, and the console stops and
// deinitialises the patch before it ends, so that the wave file written
// beside it is closed whole (Xlib ended the process at once, exit status 1).
TEST(Console, ALostDisplayStopsAndDeinitialisesThePatchFirst)
{
    const TestFolder folder;
    tqc::testing::TestXServer server(QEV_XVFB_PROGRAM, folder.Path());
    ASSERT_FALSE(server.Name().empty()) << tqc::testing::ReadAll(folder / "xvfb.err");
    RunningPatch patch;
    IBlock* tick = AddTick(patch, 100'000);
    IBlock* mouse = patch.Add("system", "GetMouse", "mouse");
    patch.Link(tick, "bang", mouse, "Sync");
    IBlock* tone = patch.Add("base", "GeneratorBufferAudio", "tone");
    IBlock* wave = patch.Add("base", "audiosave", "wave");
    EXPECT_TRUE(Qev::testing::SetString(wave, "file", folder / "out.wav"));
    patch.Link(tick, "bang", tone, "Input_Clock");
    patch.Link(tone, "output_buffer", wave, "input_audio_stream");
    Qev::testing::SavedAndLoaded(patch.Patch(), folder / "mouse.qevx");

    Console console(folder, folder / "mouse.qevx", {"--console-log"}, {"DISPLAY=" + server.Name()});
    console.WaitUntilRunning();
    const std::string file = folder / "out.wav";
    ASSERT_TRUE(WaitUntil([&] { return RecordedBytes(file) > 44 || console.Ended(); }));
    EXPECT_FALSE(console.Ended());
    server.Kill();
    ASSERT_TRUE(WaitUntil([&] { return console.Ended(); }));
    // The lost display is an error of the run: its status, the block named.
    EXPECT_EQ(console.Wait(), Qev::console::EXIT_RUN_ERRORS & 0xff) << console.Err();
    EXPECT_THAT(console.Err(), HasSubstr("ran with errors: the block \"mouse\" (system, GetMouse) reported an error "
                                         "in Execute: The X display went away"));
    EXPECT_TRUE(WaveFileWhole(file));
    const std::string log = console.Out();
    EXPECT_THAT(log, HasSubstr("The X display went away: the mouse position is no longer read."));
    EXPECT_THAT(log, HasSubstr("Deinitializing patch \"" + folder / "mouse.qevx" + "\""));
}

// A remote client stops the console's run and starts the patch again: the
// passes come again (its periodic bang is seen), and a SIGTERM then ends the
// console.
TEST(Console, ARemoteStopThenStartRunsThePatchAgain)
{
    const TestFolder folder;
    RunningPatch patch;
    AddTick(patch, 100'000);
    Qev::testing::SavedAndLoaded(patch.Patch(), folder / "tick.qevx");
    const int port = Qev::remote::testing::FreeTcpPort();
    Console console(folder, folder / "tick.qevx",
                    {"--rcf-server", "--server-port", std::to_string(port), "--server-path", folder.Path()});
    console.WaitUntilRunning();
    const Clock::time_point asked = Clock::now();
    ASSERT_EQ(RemoteClient(folder, port,
                           {"connect", console.PatchIdentifier(), "stop", "stopped", "start", "stopped", "watch", "tick",
                            "bang", "1"}),
              0);
    EXPECT_LT(SecondsSince(asked), 10.0);
    const std::string out = tqc::testing::ReadAll(folder / "client.out");
    const std::string started = "stopped\ntrue\nstarted\nfalse\n";
    const std::size_t at = out.find(started);
    ASSERT_NE(at, std::string::npos) << out;
    const std::string watched = out.substr(at + started.size());
    EXPECT_GE(std::count(watched.begin(), watched.end(), '\n'), 5) << "the restarted patch's bangs:\n" << watched;
    console.Signal(SIGTERM);
    EXPECT_EQ(console.Wait(), 0) << console.Err();
}

// ---- The real catalogs' blocks that kept the engine busy --------------------------------

bool SetDouble(IBlock* block, const char* id, double value)
{
    return Qev::testing::SetParameter(block, id, "double",
                                      [value](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(value); });
}

// A media file made by the ffmpeg command from its lavfi source; false when
// the command is missing or fails.
bool MadeByFfmpeg(const TestFolder& folder, const std::vector<std::string>& arguments)
{
    if (!std::filesystem::exists(kFfmpeg))
        return false;
    std::vector<std::string> command = {kFfmpeg, "-loglevel", "error", "-y", "-f", "lavfi"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    TestProcess ffmpeg(command, folder / "ffmpeg.out", folder / "ffmpeg.err");
    return ffmpeg.Wait() == 0;
}

// The processor time a process has used, in seconds (/proc/<pid>/stat).
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is the 3rd
    // field, utime the 14th and stime the 15th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0.0;
    for (int n = 3; n <= 15 && fields >> field; ++n)
        if (n >= 14)
            ticks += std::stod(field);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// EmptyTrajectoryGenerator stored with a sampling rate of 1e12 Hz (a period
// of no tick: it ran at every pass, and a LibSVMSave behind it wrote 280 MB
// in six minutes): the run is refused at once with the rate's message, and
// the program ends with the status of a patch that did not run.
TEST(Console, AGeneratorRateWithoutAPeriodIsRefused)
{
    const TestFolder folder;
    RunningPatch patch;
    patch.Add("QevGP", "EmptyTrajectoryGenerator", "generator");
    Qev::testing::SavedAndLoaded(patch.Patch(), folder / "rate.qevx", [](std::string text) {
        const std::string stored = "<Value>25</Value>";
        const std::size_t at = text.find(stored);
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? text : text.replace(at, stored.size(), "<Value>1e12</Value>");
    });
    const Clock::time_point start = Clock::now();
    Console console(folder, folder / "rate.qevx", {"--console-log", "--max-execution-time", "30"});
    ASSERT_TRUE(WaitUntil([&] { return console.Ended(); }));
    EXPECT_LT(SecondsSince(start), 20.0) << "refused, not run for the run time";
    // A patch that did not run.
    EXPECT_EQ(console.Wait(), Qev::console::EXIT_PATCH_FAILED & 0xff) << console.Err();
    EXPECT_THAT(console.Err(), HasSubstr("the block \"generator\" (QevGP, EmptyTrajectoryGenerator) failed in Init: "));
    EXPECT_THAT(console.Out(), HasSubstr("EmptyTrajectoryGenerator: the sampling rate 1e+12 Hz gives no period of "
                                         "the patch clock"));
    EXPECT_THAT(console.Out(), ::testing::Not(::testing::ContainsRegex("Patch [0-9]+ initialized")));
}

// A VideoFileReader stored paused re-shows its frame at the movie's rate (it
// had no period and ran at every pass, a whole core): under 5 % of a core,
// and it stops at SIGTERM within a second.
TEST(Console, APausedVideoReaderIsIdleAndStops)
{
    const TestFolder folder;
    if (!MadeByFfmpeg(folder, {"-i", "testsrc=size=320x240:rate=25", "-t", "4", "-c:v", "ffv1", folder / "movie.mkv"}))
        GTEST_SKIP() << "no movie: " << tqc::testing::ReadAll(folder / "ffmpeg.err");
    RunningPatch patch;
    IBlock* reader = patch.Add("system", "video-file-reader_ver_2", "reader");
    ASSERT_TRUE(Qev::testing::SetString(reader, "filename", folder / "movie.mkv"));
    constexpr std::int32_t kPaused = 1;
    ASSERT_TRUE(Qev::testing::SetInt(reader, "status", kPaused));
    Qev::testing::SavedAndLoaded(patch.Patch(), folder / "paused.qevx");
    Console console(folder, folder / "paused.qevx", {});
    console.WaitUntilRunning();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double before = CpuSeconds(console.Pid());
    const Clock::time_point from = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double share = (CpuSeconds(console.Pid()) - before) / SecondsSince(from);
    EXPECT_LT(share, 0.05);
    const Clock::time_point asked = Clock::now();
    console.Signal(SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return console.Ended(); }));
    EXPECT_LT(SecondsSince(asked), 1.0);
    EXPECT_EQ(console.Wait(), 0) << console.Err();
}

// The entropy example with buffers of 40 000 samples on its 100 ms tick (an
// execution takes longer than the tick) and a Morphological Operation of two
// thousand million iterations (an execution of hours): both stop at the run
// time, the entropy once its execution in hand returns, the morphology in its
// iterations, without the grace period's end of the program.
TEST(Console, LongExecutionsStopAtTheRunTime)
{
    const TestFolder folder;
    {
        RunningPatch patch;
        IBlock* tick = AddTick(patch, 1'000'000);
        IBlock* tone = patch.Add("base", "GeneratorBufferAudio", "tone");
        constexpr std::int32_t kCustomRate = 3;
        constexpr std::int32_t kCustomSamples = 8;
        EXPECT_TRUE(Qev::testing::SetInt(tone, "typefrequence", kCustomRate));
        EXPECT_TRUE(Qev::testing::SetInt(tone, "frequence", 1600));
        EXPECT_TRUE(Qev::testing::SetInt(tone, "typesample", kCustomSamples));
        EXPECT_TRUE(Qev::testing::SetInt(tone, "samples", 40000));
        IBlock* coarse = patch.Add("QevGP", "coarsegraining", "coarse");
        IBlock* entropy = patch.Add("QevGP", "sampleentropy", "entropy");
        EXPECT_TRUE(SetDouble(entropy, "sampleentropyr", 0.2));
        patch.Link(tick, "bang", tone, "Input_Clock");
        patch.Link(tone, "output_buffer", coarse, "coarsegraininginput");
        patch.Link(coarse, "coarsegrainingoutput", entropy, "sampleentropyinput");
        Qev::testing::SavedAndLoaded(patch.Patch(), folder / "entropy.qevx");
    }
    // The most iterations a morphology takes, over a picture large enough
    // that they last several seconds.
    const bool still = MadeByFfmpeg(folder, {"-i", "color=c=gray:s=4096x4096", "-frames:v", "1", folder / "grey.png"});
    if (still) {
        RunningPatch patch;
        IBlock* reader = patch.Add("system", "video-file-reader_ver_2", "reader");
        EXPECT_TRUE(Qev::testing::SetString(reader, "filename", folder / "grey.png"));
        constexpr std::int32_t kBlackAndWhite = 0;
        EXPECT_TRUE(Qev::testing::SetInt(reader, "color_model", kBlackAndWhite));
        IBlock* morphology = patch.Add("base", "image-morphological-op", "morphology");
        EXPECT_TRUE(Qev::testing::SetInt(morphology, "iteractions", limits::kMaxRepetitions));
        patch.Link(reader, "video_stream", morphology, "input_video_stream");
        Qev::testing::SavedAndLoaded(patch.Patch(), folder / "morphology.qevx");
    }
    for (const char* name : {"entropy", "morphology"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "morphology" && !still)
            continue;
        Console console(folder, folder / (std::string(name) + ".qevx"), {"--console-log", "--max-execution-time", "1"});
        const Clock::time_point running = console.WaitUntilRunning();
        ASSERT_TRUE(WaitUntil([&] { return console.Ended(); }));
        EXPECT_LT(SecondsSince(running), 1.0 + Qev::console::STOP_GRACE_SECONDS + 1.0);
        EXPECT_EQ(console.Wait(), 0) << console.Err();
        EXPECT_THAT(console.Out(), HasSubstr("Deinitializing patch"));
    }
}

// ---- Exit status and the run's clock ------------------------------------------

// A patch of one block of the console tests' catalog, labelled as given.
std::string OneBlockPatch(const TestFolder& folder, const char* classID, const char* label,
                          const std::function<void(IBlock*)>& set = {})
{
    RunningPatch patch;
    IBlock* block = patch.Add("console_test", classID, label);
    if (set)
        set(block);
    const std::string path = folder / (std::string(classID) + ".qevx");
    Qev::testing::SavedAndLoaded(patch.Patch(), path);
    return path;
}

// A patch whose block fails its Init ends the program with the status of a
// patch that did not run, the patch, the block and its reason on the error
// stream (without --console-log), in every repetition; a patch that runs
// ends with 0 and nothing on the error stream.
TEST(Console, APatchThatDidNotRunEndsWithItsOwnStatusAndNamesTheBlock)
{
    const TestFolder folder;
    const std::string failing = OneBlockPatch(folder, "fails_init", "speaker");
    {
        const Clock::time_point start = Clock::now();
        Console console(folder, failing, {"--max-execution-time", "30", "--num-repetitions", "2"});
        EXPECT_EQ(console.Wait(), Qev::console::EXIT_PATCH_FAILED & 0xff) << console.Out() << console.Err();
        EXPECT_LT(SecondsSince(start), 20.0) << "the failed repetitions do not wait for the run time";
        const std::string line = "The patch " + failing +
                                 " did not run: Initialize failed: the block \"speaker\" (console_test, fails_init) "
                                 "failed in Init: No device answers at \"hw:9\".\n";
        EXPECT_EQ(console.Err(), line + line);
        EXPECT_THAT(console.Out(), ::testing::Not(::testing::ContainsRegex("Patch [0-9]+ initialized")));
    }
    {
        const std::string running = OneBlockPatch(folder, "overruns", "busy");
        Console console(folder, running, {"--max-execution-time", "0.5"});
        EXPECT_EQ(console.Wait(), 0) << console.Err();
        EXPECT_EQ(console.Err(), "");
    }
    {
        // The help lists the statuses.
        TestProcess help({QEV_CONSOLE, "--help"}, folder / "help.out", folder / "help.err");
        EXPECT_EQ(help.Wait(), 0);
        EXPECT_THAT(help.Out(), HasSubstr("250  a patch failed to initialise, pass its check or start"));
        EXPECT_THAT(help.Out(), HasSubstr("251  a block's call had not returned after the stop"));
    }
}

// A TCP server that takes connections (the system's queue does) and never
// sends a byte.
class MuteServer {
public:
    MuteServer() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_fd, 8), 0);
        EXPECT_EQ(::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
        m_port = ntohs(address.sin_port);
    }
    ~MuteServer() { ::close(m_fd); }
    MuteServer(const MuteServer&) = delete;
    MuteServer& operator=(const MuteServer&) = delete;
    int Port() const { return m_port; }

private:
    int m_fd;
    int m_port = 0;
};

// Seconds from the kernel log's line holding `from` to its line holding `to`,
// by the lines' own time stamps ("2027-Jan-02 00:20:29.976022: ..."); -1 when
// either is missing. A day that turns between them is counted.
double LoggedSecondsBetween(const std::string& log, const std::string& from, const std::string& to)
{
    const std::regex stamped(R"((?:^|\n)[0-9]{4}-[A-Za-z]{3}-[0-9]{2} ([0-9]{2}):([0-9]{2}):([0-9]{2}\.[0-9]+): ([^\n]*))");
    double first = -1;
    double last = -1;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), stamped); it != std::sregex_iterator(); ++it) {
        const std::smatch& line = *it;
        const double at = std::stoi(line[1]) * 3600.0 + std::stoi(line[2]) * 60.0 + std::stod(line[3]);
        const std::string text = line[4];
        if (first < 0 && text.find(from) != std::string::npos)
            first = at;
        if (first >= 0 && text.find(to) != std::string::npos)
            last = at;
    }
    if (first < 0 || last < 0)
        return -1;
    return last >= first ? last - first : last + 86400.0 - first;
}

// The run time is counted once: a start pass of 2.9 s under a run time of
// 3 s leaves the wait phase what is left of it, and a NetReceiver waiting for
// a mute sender in its Init is stopped the run time after the repetition
// began (its own deadline is 10 s): a patch that did not run in its time.
// The most a run may take is counted from the patch's loading to the
// kernel's end in its own log, so that the console's start (slow in a
// sanitizer build on a loaded machine) is not counted against it.
TEST(Console, TheRunTimeIsCountedOnce)
{
    const TestFolder folder;
    const std::string slow = OneBlockPatch(folder, "slow_start", "slow");
    const MuteServer mute;
    RunningPatch receiving;
    IBlock* receive = receiving.Add("system", "net_receiver", "receive");
    EXPECT_TRUE(Qev::testing::SetString(receive, "Host", "127.0.0.1"));
    EXPECT_TRUE(Qev::testing::SetInt(receive, "TCP Port", mute.Port()));
    Qev::testing::SavedAndLoaded(receiving.Patch(), folder / "receiver.qevx");
    struct Case {
        std::string patch;
        const char* runTime;
        double least;
        double most;
        int status;
        std::string err;
    };
    const std::string receiver = folder / "receiver.qevx";
    for (const Case& c :
         {Case{slow, "3", 3.0, 4.0, 0, ""},
          Case{receiver, "2", 2.0, 3.0, Qev::console::EXIT_PATCH_FAILED & 0xff,
               "The patch " + receiver +
                   " did not run: the run time ended during its Initialize, in the block \"receive\" (system, "
                   "net_receiver) in Init\n"}}) {
        SCOPED_TRACE(c.patch);
        const Clock::time_point start = Clock::now();
        Console console(folder, c.patch, {"--console-log", "--max-execution-time", c.runTime});
        const int status = console.Wait();
        const double took = SecondsSince(start);
        const double ran = LoggedSecondsBetween(console.Out(), "LoadPatch(", "The Qevra kernel has been shutdown");
        EXPECT_EQ(status, c.status) << console.Err();
        EXPECT_GE(took, c.least);
        EXPECT_GE(ran, c.least) << console.Out();
        EXPECT_LT(ran, c.most) << console.Out();
        EXPECT_EQ(console.Err(), c.err);
    }
}

// ---- The pass in hand at a stop -------------------------------------------------

// The last number a tick writer wrote to its file (0: none).
long LastNumber(const std::string& path)
{
    std::ifstream in(path);
    long last = 0;
    for (long number = 0; in >> number;)
        last = number;
    return last;
}

// A writer of the console tests' catalog appending to the file, each
// execution taking the time given.
IBlock* AddWriter(RunningPatch& patch, const char* label, const std::string& file, std::int32_t executeMs)
{
    IBlock* writer = patch.Add("console_test", "tick_writer", label);
    EXPECT_TRUE(Qev::testing::SetString(writer, "file", file));
    EXPECT_TRUE(Qev::testing::SetInt(writer, "execute_ms", executeMs));
    return writer;
}

// A stop at the run time lets the pass in hand finish: two writers of one
// tick, each of whose executions takes 20 ms of a 50 ms period (a stop comes
// while one of them executes four times in five), end at the same tick in
// each of 20 runs.
TEST(Console, AStopAtTheRunTimeLetsThePassInHandFinish)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* tick = AddTick(patch, 500'000);
    IBlock* first = AddWriter(patch, "first", folder / "first.txt", 20);
    IBlock* second = AddWriter(patch, "second", folder / "second.txt", 20);
    patch.Link(tick, "bang", first, "in");
    patch.Link(tick, "bang", second, "in");
    Qev::testing::SavedAndLoaded(patch.Patch(), folder / "writers.qevx");
    constexpr int kRuns = 20;
    int agreeing = 0;
    for (int run = 0; run < kRuns; ++run) {
        Console console(folder, folder / "writers.qevx", {"--console-log", "--max-execution-time", "0.7"});
        EXPECT_EQ(console.Wait(), 0) << console.Err();
        const long a = LastNumber(folder / "first.txt");
        const long b = LastNumber(folder / "second.txt");
        EXPECT_GT(a, 3);
        agreeing += a == b ? 1 : 0;
        EXPECT_EQ(a, b) << "run " << run;
        EXPECT_THAT(console.Out(), ::testing::Not(HasSubstr("The stop cut the pass")));
    }
    EXPECT_EQ(agreeing, kRuns);
}

// A block whose execution outlasts the pass's grace after the stop is still
// cut: the block after it is not executed, the log names both, and the
// program ends within the console's grace, with 0.
TEST(Console, ABlockThatOutlastsThePassGraceIsCutAndNamed)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* tick = AddTick(patch, 1'000'000);
    IBlock* slow = AddWriter(patch, "slow", folder / "slow.txt", 2000);
    IBlock* after = AddWriter(patch, "after", folder / "after.txt", 0);
    patch.Link(tick, "bang", slow, "in");
    patch.Link(slow, "bang", after, "in");
    Qev::testing::SavedAndLoaded(patch.Patch(), folder / "slow.qevx");
    const Clock::time_point start = Clock::now();
    Console console(folder, folder / "slow.qevx", {"--console-log", "--max-execution-time", "1"});
    EXPECT_EQ(console.Wait(), 0) << console.Err();
    EXPECT_LT(SecondsSince(start), 1.0 + Qev::console::STOP_GRACE_SECONDS + 1.0);
    EXPECT_THAT(console.Out(), HasSubstr("The stop cut the pass in progress before the block \"after\" "
                                         "(console_test, tick_writer): the block \"slow\" (console_test, "
                                         "tick_writer) returned "));
    EXPECT_THAT(console.Out(), HasSubstr("past the pass's grace of 0.50 s."));
    EXPECT_EQ(LastNumber(folder / "slow.txt"), 1);
    EXPECT_EQ(LastNumber(folder / "after.txt"), 0);
}

}  // namespace
}  // namespace Qev::console_stop_test
