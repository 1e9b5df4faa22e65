// OniPlayer2 over the system's OpenNI 2 on a recording that its file device
// plays: 60 frames of depth and colour written by the OpenNI 1 catalog's
// mock recorder, each frame's pixels carrying its number. Every frame in
// order at the recording's pace and faster, once and over again; "Go to
// frame" ahead, behind, through the end of a recording without repeat, to
// its last frame, and "Stop" then "Play", each case in a process of its own that
// must outlive it; going to a frame of a recording played to its end
// without repeat is refused with its reason. QevConsole plays a patch of the
// block on the recording and lives on through its remote client's "Go to
// frame", "Repeat", "Stop" and "Play" while it runs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "qev/IImage.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace oni_player2_recordings_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "RGB-D_OpenNI2.0";
constexpr const char* kPlayer = "OniPlayer2";
constexpr int kFrames = 60;
constexpr double kFrameSeconds = 1.0 / 30;
// Where the processes of the cases find the recording the test made.
constexpr const char* kRecordingVariable = "QEV_TEST_ONI_PLAYER2_RECORDING";

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// The recording, made once for the test program by the mock recorder over a
// template of the test recorder, in a folder removed at the end; the
// processes of the cases take the one their parent made.
std::unique_ptr<tqc::testing::TestFolder> g_folder;

std::string Recording()
{
    if (const char* made = std::getenv(kRecordingVariable); made && std::filesystem::is_regular_file(made))
        return made;
    g_folder = std::make_unique<tqc::testing::TestFolder>();
    const std::string templ = *g_folder / "template.oni";
    const std::string path = *g_folder / "sixty frames.oni";
    tqc::ProgramOptions options;
    options.unset = {"OPENNI2_REDIST"};
    options.out = tqc::ProgramStream::kDiscard;
    EXPECT_EQ(tqc::RunProgram({QEV_OPENNI1_TEST_RECORDER, templ, "1", "colour"}, options), 0);
    EXPECT_EQ(tqc::RunProgram({QEV_OPENNI1_MOCK_RECORDER, templ, path, std::to_string(kFrames)}, options), 0);
    ::setenv(kRecordingVariable, path.c_str(), 1);
    return path;
}

// One execution that renewed the outputs: the frames the depth map and the
// colour image show (the recorder's depth 500 + 11 n and red n at the first
// pixel), and when.
struct Shown {
    int depth = -1;
    int colour = -1;
    double at = 0.0;
};

int DepthFrame(DrivenBlock& player)
{
    auto& image = dynamic_cast<IImage&>(*player.Output("Map_1"));
    return (*static_cast<const std::uint16_t*>(image.GetRoiData()) - 500) / 11;
}

int ColourFrame(DrivenBlock& player)
{
    auto& image = dynamic_cast<IImage&>(*player.Output("Image_1"));
    return *static_cast<const std::uint8_t*>(image.GetRoiData());
}

std::vector<int> Depths(const std::vector<Shown>& shown)
{
    std::vector<int> frames;
    for (const Shown& s : shown)
        frames.push_back(s.depth);
    return frames;
}

// Executes every 2 ms until `done` holds (at most `seconds`), keeping what
// each execution that renewed the depth map showed; `act` runs before each
// execution.
std::vector<Shown> Play(DrivenBlock& player, double seconds,
                        const std::function<bool(const std::vector<Shown>&, double)>& done,
                        const std::function<void(const std::vector<Shown>&, double)>& act = {})
{
    std::vector<Shown> shown;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (now > seconds || done(shown, now))
            break;
        if (act)
            act(shown, now);
        EXPECT_TRUE(player.Execute());
        const bool colour = player.Renewed("Image_1");
        if (player.Renewed("Map_1"))
            shown.push_back({DepthFrame(player), colour ? ColourFrame(player) : -1, now});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return shown;
}

// Quiet for half a second after the last frame was shown.
bool EndedAt(const std::vector<Shown>& shown, double now, int last)
{
    return !shown.empty() && shown.back().depth == last && now - shown.back().at > 0.5;
}

void ExpectInOrder(const std::vector<Shown>& shown, std::size_t from, std::size_t to)
{
    for (std::size_t k = from; k < to && k < shown.size(); ++k) {
        EXPECT_EQ(shown[k].colour, shown[k].depth) << "execution " << k;
        if (k > from) {
            EXPECT_EQ(shown[k].depth, (shown[k - 1].depth + 1) % kFrames)
                << "execution " << k << ": " << ::testing::PrintToString(Depths(shown));
        }
    }
}

void Finish(DrivenBlock& player)
{
    SetRunning(player, false);
    player.Finish();
    ExitWithVerdict();
}

void StartPlayer(DrivenBlock& player, const std::string& path, double speed, bool repeat)
{
    ASSERT_TRUE(player.SetString("File_Path", path));
    ASSERT_TRUE(player.SetInt("Skeleton_Type", 0));
    ASSERT_TRUE(player.SetDouble("Playback_Speed", speed));
    ASSERT_TRUE(player.SetBool("Repeat", repeat));
    ASSERT_TRUE(player.Start()) << Joined(player.Messages());
    SetRunning(player, true);
}

struct PlayCase {
    const char* name;
    double speed;
    bool repeat;
};
void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.name; }

class OniPlayer2Recording : public ::testing::TestWithParam<PlayCase> {};

// Each of the 60 frames once, depth and colour of the same frame together,
// in order, at the recording's pace divided by the speed; without repeat
// nothing after the last, with repeat the first ones again after it.
TEST_P(OniPlayer2Recording, PlaysEveryFrameInOrderAtItsSpeed)
{
    const PlayCase& c = GetParam();
    const std::string path = Recording();
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    InOwnProcess([&] {
        DrivenBlock player(kPlayer, kCatalog);
        ASSERT_NO_FATAL_FAILURE(StartPlayer(player, path, c.speed, c.repeat));
        const std::vector<Shown> shown =
            Play(player, 10.0, [&](const std::vector<Shown>& s, double now) {
                return c.repeat ? s.size() > kFrames + 10 : EndedAt(s, now, kFrames - 1);
            });
        const std::vector<int> frames = Depths(shown);
        ASSERT_GE(shown.size(), static_cast<std::size_t>(kFrames)) << ::testing::PrintToString(frames);
        EXPECT_EQ(shown.front().depth, 0) << ::testing::PrintToString(frames);
        std::size_t wrap = 1;
        while (wrap < shown.size() && shown[wrap].depth > shown[wrap - 1].depth)
            ++wrap;
        ExpectInOrder(shown, 0, wrap);
        ExpectInOrder(shown, wrap, shown.size());
        if (c.repeat) {
            ASSERT_LT(wrap, shown.size()) << ::testing::PrintToString(frames);
            EXPECT_EQ(shown[wrap].depth, 0) << ::testing::PrintToString(frames);
            // The file device shortens the last frame's time at a loop's
            // restart to half a frame (the player holds the first that
            // long): an execution delayed that long misses it.
            EXPECT_GE(shown[wrap - 1].depth, kFrames - 2) << ::testing::PrintToString(frames);
            std::printf("OniPlayer2 repeats after frame %d\n", shown[wrap - 1].depth);
        }
        if (!c.repeat) {
            EXPECT_EQ(shown.size(), static_cast<std::size_t>(kFrames)) << ::testing::PrintToString(frames);
        }
        const double took = shown[wrap - 1].at - shown[0].at;
        const double paced = shown[wrap - 1].depth * kFrameSeconds / c.speed;
        std::printf("OniPlayer2 at speed %g: frames 0 to %d in %.3f s (paced %.3f s)\n", c.speed,
                    shown[wrap - 1].depth, took, paced);
        EXPECT_GT(took, paced * 0.85);
        EXPECT_LT(took, paced * 1.5 + 0.3);
        Finish(player);
    });
}

INSTANTIATE_TEST_SUITE_P(Table, OniPlayer2Recording,
                         ::testing::Values(PlayCase{"once", 1.0, false}, PlayCase{"twice_as_fast", 2.0, false},
                                           PlayCase{"repeat", 2.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GoToCase {
    const char* name;
    bool repeat;
    int at;            // the frame shown when the block is steered
    const char* first;  // a trigger fired then, or null
    double fraction;    // "GoToFrame" set then (after the trigger), unless negative
    const char* then;   // a trigger fired after that, or null
    int reached;        // the frame the playing then jumps to
    bool plays;         // whether it plays on from there
};
void PrintTo(const GoToCase& c, std::ostream* out) { *out << c.name; }

class OniPlayer2GoTo : public ::testing::TestWithParam<GoToCase> {};

// The block steered once while it plays: the frames shown jump from the
// frame played then (or a frame or two after it, on their way) to the
// frame asked, which comes with its colour, and go on in order from there
// (or the playing stays paused on it). The process lives on.
TEST_P(OniPlayer2GoTo, TheFrameAskedComesAndThePlayingGoesOn)
{
    const GoToCase& c = GetParam();
    const std::string path = Recording();
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    InOwnProcess([&] {
        DrivenBlock player(kPlayer, kCatalog);
        ASSERT_NO_FATAL_FAILURE(StartPlayer(player, path, 1.0, c.repeat));
        std::size_t steered = 0;
        double jumpedAt = -1.0;
        const std::vector<Shown> shown = Play(
            player, 8.0,
            [&](const std::vector<Shown>& s, double now) {
                if (steered == 0)
                    return false;
                for (std::size_t k = steered; k < s.size(); ++k)
                    if (s[k].depth == c.reached && jumpedAt < 0)
                        jumpedAt = s[k].at;
                return jumpedAt >= 0 && now - jumpedAt > (c.plays ? 0.4 : 0.6);
            },
            [&](const std::vector<Shown>& s, double) {
                if (steered || s.empty() || s.back().depth != c.at)
                    return;
                steered = s.size();
                if (c.first) {
                    EXPECT_TRUE(player.FireTrigger(c.first));
                }
                if (c.fraction >= 0) {
                    EXPECT_TRUE(player.SetDouble("GoToFrame", c.fraction));
                }
                if (c.then) {
                    EXPECT_TRUE(player.FireTrigger(c.then));
                }
            });
        const std::vector<int> frames = Depths(shown);
        ASSERT_GT(steered, 0u) << ::testing::PrintToString(frames) << Joined(player.Messages());
        ExpectInOrder(shown, 0, steered);
        // The frames on their way when it was steered, then the jump.
        std::size_t jump = steered;
        while (jump < shown.size() && jump < steered + 3 && shown[jump].depth == shown[jump - 1].depth + 1 &&
               shown[jump].depth != c.reached)
            ++jump;
        ASSERT_LT(jump, shown.size()) << ::testing::PrintToString(frames) << Joined(player.Messages());
        EXPECT_EQ(shown[jump].depth, c.reached) << ::testing::PrintToString(frames) << Joined(player.Messages());
        ExpectInOrder(shown, jump, shown.size());
        if (c.plays) {
            EXPECT_GE(shown.size(), jump + 6) << ::testing::PrintToString(frames);
        } else {
            EXPECT_LE(shown.size(), jump + 3) << "a paused recording went on: " << ::testing::PrintToString(frames);
        }
        std::printf("OniPlayer2 %s: %s\n", c.name, ::testing::PrintToString(frames).c_str());
        Finish(player);
    });
}

// Frame k of the file device is the recorder's frame k - 1: "GoToFrame" 0.5
// of 60 frames goes to the 30th, which shows 29.
INSTANTIATE_TEST_SUITE_P(
    Table, OniPlayer2GoTo,
    ::testing::Values(GoToCase{"ahead", true, 5, nullptr, 0.5, nullptr, 29, true},
                      GoToCase{"behind", true, 40, nullptr, 0.25, nullptr, 14, true},
                      GoToCase{"behind_without_repeat", false, 40, nullptr, 0.25, nullptr, 14, true},
                      GoToCase{"to_the_last", false, 10, nullptr, 1.0, nullptr, 59, false},
                      GoToCase{"stop_then_play", true, 20, "StopPlaying", -1.0, "StartPlaying", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A recording that has played to its last frame without repeat gives no
// frame again: "GoToFrame" is refused when it is set, naming the frame and
// why, and the block runs on.
TEST(OniPlayer2GoToAfterTheEnd, IsRefusedWithItsReason)
{
    const std::string path = Recording();
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    InOwnProcess([&] {
        DrivenBlock player(kPlayer, kCatalog);
        ASSERT_NO_FATAL_FAILURE(StartPlayer(player, path, 4.0, false));
        std::vector<Shown> shown =
            Play(player, 8.0, [](const std::vector<Shown>& s, double now) { return EndedAt(s, now, kFrames - 1); });
        ASSERT_FALSE(shown.empty());
        ASSERT_EQ(shown.back().depth, kFrames - 1);
        EXPECT_TRUE(player.SetDouble("GoToFrame", 0.5));
        const std::string told = Joined(player.Messages());
        EXPECT_NE(told.find("Oni Player: frame 30 of the recording " + path + " cannot be reached: the recording has "
                            "played to its last frame (60) without Repeat"),
                  std::string::npos)
            << told;
        shown = Play(player, 0.5, [](const std::vector<Shown>&, double) { return false; });
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(Depths(shown));
        Finish(player);
    });
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The console serves a patch of the block on the recording; its client
// starts it and, while it plays, goes to frames ahead and behind, turns
// "Repeat" off and goes to a frame again, stops and plays: every command
// answered, the console still running after them and ending on SIGTERM
// with status 0, no fatal signal said.
TEST(OniPlayer2InTheConsole, GoingToFramesWhilePlayingLeavesTheConsoleRunning)
{
    const std::string recording = Recording();
    ASSERT_TRUE(std::filesystem::is_regular_file(recording));
    const tqc::testing::TestFolder folder;
    const std::string patchName = "oni player2.qevx";
    {
        RunningPatch patch;
        IBlock* player = patch.Add(kCatalog, kPlayer, "player");
        ASSERT_TRUE(SetString(player, "File_Path", recording));
        ASSERT_TRUE(SetInt(player, "Skeleton_Type", 0));
        SavedAndLoaded(patch.Patch(), folder / patchName);
    }
    const std::string port = std::to_string(Qev::remote::testing::FreeTcpPort());
    tqc::testing::TestProcess server({QEV_CONSOLE, "--rcf-server", "--console-log", "--nowindow", "--server-port",
                                      port, "--server-path", folder.Path()},
                                     folder / "server.out", folder / "server.err");
    ASSERT_TRUE(server.Started());
    const std::vector<std::string> command = {
        QEV_REMOTE_CLIENT, "--port", port, "connect", patchName, "start", "time",
        "set", "player", "GoToFrame", "0.5", "time", "set", "player", "GoToFrame", "0.1", "time",
        "set", "player", "Repeat", "false", "set", "player", "GoToFrame", "0.9", "time",
        "set", "player", "StopPlaying", "trigger", "set", "player", "StartPlaying", "trigger", "time",
        "get", "player", "GoToFrame", "stop"};
    // The client is tried again until the server listens.
    int status = -1;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (status != 0 && !server.HasEnded() && std::chrono::steady_clock::now() < limit) {
        tqc::ProgramOptions options;
        options.out = tqc::ProgramStream::kFile;
        options.outFile = folder / "client.out";
        options.err = tqc::ProgramStream::kFile;
        options.errFile = folder / "client.err";
        status = tqc::RunProgram(command, options);
        if (status != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const std::string out = ReadAll(folder / "client.out");
    EXPECT_EQ(status, 0) << out << ReadAll(folder / "client.err") << ReadAll(folder / "server.err");
    EXPECT_NE(out.find("player.GoToFrame = 0.9"), std::string::npos) << out;
    EXPECT_FALSE(server.HasEnded()) << ReadAll(folder / "server.err");
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0) << ReadAll(folder / "server.err");
    EXPECT_EQ(ReadAll(folder / "server.err").find("Fatal signal"), std::string::npos)
        << ReadAll(folder / "server.err");
    EXPECT_NE(ReadAll(folder / "server.out").find("Oni Player: connecting depth stream"), std::string::npos)
        << ReadAll(folder / "server.out");
}

}  // namespace oni_player2_recordings_test
