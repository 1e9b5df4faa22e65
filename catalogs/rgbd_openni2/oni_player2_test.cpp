// OniPlayer2 made by class id in the kernel library: its signature; over the
// fixture module's scripted recording file, the playback calls its
// parameters make (speed, pause, stop, repeat), the frames that reach its
// outputs and going to a fraction of the frames, and a file that plays by
// itself to its end, once or over again; with the scripted tracker,
// the users of the recording and "SkeletonSmoothing" as a stored patch may
// hold it; over the system's OpenNI 2,
// a file it cannot open and, in a process of its own, a recording of the
// Dummy device played back.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_openni2/openni2_api.h"
#include "catalogs/rgbd_openni2/testing/labels.h"
#include "catalogs/rgbd_openni2/user_tracker_api.h"
#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "common/media/testing/damaged_recordings.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace oni_player2_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "RGB-D_OpenNI2.0";
constexpr const char* kPlayer = "OniPlayer2";
constexpr const char* kFixtureCatalog = "openni2_fixture";
constexpr const char* kScriptedPlayer = "ScriptedOniPlayer2";
constexpr const char* kTrackedPlayer = "ScriptedTrackedOniPlayer2";

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

std::vector<std::string> ParameterIDs(IBlock* block)
{
    auto* parameters = Pins(block).GetParameters();
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.emplace_back(parameters->GetAt(i)->GetID());
    return ids;
}

double Double(DrivenBlock& block, const char* id)
{
    return dynamic_cast<IDouble&>(*Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
}

TEST(OniPlayer2, ANewBlockShowsTheDefaults)
{
    DrivenBlock block(kPlayer, kCatalog);
    EXPECT_EQ(ParameterIDs(block.Block()),
              (std::vector<std::string>{"File_Path", "AutoStartPlaying", "StartPlaying", "PausePlaying",
                                        "StopPlaying", "Repeat", "Playback_Speed", "GoToFrame", "Number_Of_Users",
                                        "Skeleton_Type", "Output_Blob", "Confidence_Threshold",
                                        "SkeletonSmoothing"}));
    auto* parameters = Pins(block.Block()).GetParameters();
    EXPECT_FALSE(parameters->GetItem("File_Path")->IsRunTime());
    EXPECT_FALSE(parameters->GetItem("StartPlaying")->IsDesignTime());
    EXPECT_FALSE(parameters->GetItem("GoToFrame")->IsDesignTime());
    EXPECT_TRUE(parameters->GetItem("Output_Blob")->IsEnabled());
    EXPECT_EQ(block.GetInt("Skeleton_Type"), 2);
    EXPECT_DOUBLE_EQ(Double(block, "Playback_Speed"), 1.0);
    EXPECT_DOUBLE_EQ(Double(block, "SkeletonSmoothing"), 0.7);
    auto* outputs = Pins(block.Block()).GetOutputs();
    ASSERT_EQ(outputs->GetCount(), 3);
    EXPECT_STREQ(outputs->GetAt(0)->GetID(), "Users_1");
    EXPECT_STREQ(outputs->GetAt(1)->GetID(), "Image_1");
    EXPECT_STREQ(outputs->GetAt(2)->GetID(), "Map_1");
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    EXPECT_FALSE(parameters->GetItem("Output_Blob")->IsEnabled());
    EXPECT_EQ(block.signatureChanges, before + 1);
}

TEST(OniPlayer2, AFileOpenNI2CannotOpenFailsInit)
{
    tqc::testing::TestFolder folder;
    DrivenBlock block(kPlayer, kCatalog);
    ASSERT_TRUE(block.SetString("File_Path", folder / "missing.oni"));
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    EXPECT_FALSE(block.Start());
    EXPECT_NE(Joined(block.Messages()).find("Oni Player: error opening the recorded file, "), std::string::npos)
        << Joined(block.Messages());
    block.Finish();
}

// The fixture module's scripted recording file.
struct ScriptedFile {
    // A file that gives its first frame when its depth stream first starts
    // (`frames`), or none at all.
    explicit ScriptedFile(bool depth = true, bool colour = false, bool frames = true)
    {
        void* module = ::dlopen(QEV_OPENNI2_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
        if (!module)
            module = ::dlopen(QEV_OPENNI2_FIXTURE_MODULE, RTLD_NOW);
        reinterpret_cast<void (*)(bool, bool)>(
            ::dlsym(module, frames ? "OpenNI2Fixture_ScriptFile" : "OpenNI2Fixture_ScriptFileWithoutFrames"))(depth,
                                                                                                          colour);
        std::ofstream(folder / "scripted.oni") << "scripted";
        deliver = reinterpret_cast<std::int32_t (*)(std::int32_t)>(::dlsym(module, "OpenNI2Fixture_DeliverFrame"));
        log = reinterpret_cast<std::int32_t (*)(char*, std::int32_t)>(::dlsym(module, "OpenNI2Fixture_FileLog"));
    }
    // The calls logged since the last look.
    std::string Calls() const
    {
        std::string text(static_cast<std::size_t>(log(nullptr, 0)) + 1, '\0');
        log(text.data(), static_cast<std::int32_t>(text.size()));
        text.pop_back();
        return text;
    }
    std::string Path() const { return folder / "scripted.oni"; }
    std::int32_t (*deliver)(std::int32_t) = nullptr;
    std::int32_t (*log)(char*, std::int32_t) = nullptr;
    tqc::testing::TestFolder folder;
};

// Executes until both outputs were renewed (at most 20 s); whether they were.
bool BothRenewed(DrivenBlock& block)
{
    bool depth = false, colour = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(depth && colour) && std::chrono::steady_clock::now() < deadline) {
        block.Execute();
        depth = block.Renewed("Map_1") || depth;
        colour = block.Renewed("Image_1") || colour;
        if (!(depth && colour))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return depth && colour;
}

std::uint16_t FirstDepth(DrivenBlock& block)
{
    auto& image = dynamic_cast<IImage&>(*block.Output("Map_1"));
    return *static_cast<const std::uint16_t*>(image.GetRoiData());
}

TEST(OniPlayer2Playback, TheParametersSteerTheFileDevice)
{
    ScriptedFile file;
    DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
    ASSERT_TRUE(block.SetString("File_Path", file.Path()));
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    ASSERT_TRUE(block.Start()) << Joined(block.Messages());
    SetRunning(block, true);
    // Init reads the first frame at the playback speed.
    EXPECT_EQ(file.Calls(), "open " + file.Path() + "\nrepeat 1\nspeed 1\nspeed 1\n");
    struct Step {
        const char* id;
        double value;  // a trigger when negative
        const char* calls;
    };
    // "StopPlaying" pauses; its rewind waits for the next "Play".
    for (const Step& s : {Step{"PausePlaying", -1, "speed -1\n"}, Step{"StartPlaying", -1, "speed 1\n"},
                          Step{"Playback_Speed", 0.0, "speed 0.01\n"}, Step{"Playback_Speed", 2.0, "speed 2\n"},
                          Step{"StopPlaying", -1, "speed -1\n"}}) {
        if (s.value < 0)
            ASSERT_TRUE(block.FireTrigger(s.id)) << s.id;
        else
            ASSERT_TRUE(block.SetDouble(s.id, s.value)) << s.id;
        EXPECT_EQ(file.Calls(), s.calls) << s.id << " " << s.value;
    }
    ASSERT_TRUE(block.SetBool("Repeat", false));
    EXPECT_EQ(file.Calls(), "repeat 0\n");
    ASSERT_TRUE(block.SetDouble("Playback_Speed", 0.0));
    EXPECT_DOUBLE_EQ(Double(block, "Playback_Speed"), 0.01);
    // "GoToFrame" is kept within 0 to 1 (the file device's seek is never
    // called: the layer has none).
    for (const auto& [set, kept] : {std::pair{0.5, 0.5}, std::pair{1.7, 1.0}, std::pair{-0.2, 0.0}}) {
        ASSERT_TRUE(block.SetDouble("GoToFrame", set));
        EXPECT_DOUBLE_EQ(Double(block, "GoToFrame"), kept);
    }
    SetRunning(block, false);
    block.Finish();
}

TEST(OniPlayer2Playback, FramesReachTheOutputsAndGoingToAFrameTakesTheColourStream)
{
    ScriptedFile file(true, true);
    DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
    ASSERT_TRUE(block.SetString("File_Path", file.Path()));
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    ASSERT_TRUE(block.SetBool("AutoStartPlaying", false));
    ASSERT_TRUE(block.Start()) << Joined(block.Messages());
    SetRunning(block, true);
    EXPECT_EQ(file.Calls(), "open " + file.Path() + "\nrepeat 1\nspeed 1\nspeed -1\n");
    for (std::int32_t n : {7, 8}) {
        ASSERT_EQ(file.deliver(n), 2);
        ASSERT_TRUE(BothRenewed(block));
        EXPECT_EQ(FirstDepth(block), n);
        auto& colour = dynamic_cast<IImage&>(*block.Output("Image_1"));
        EXPECT_EQ(*static_cast<const std::uint8_t*>(colour.GetRoiData()), n);
    }
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("Map_1"));
    // "GoToFrame" 0.5 of 300 colour frames: frame 150 (index 150, which
    // shows 149) is reached by playing fast, at the recording's pace for
    // its last 8 frames, each stream's frames before it dropped; the file
    // device paused again after it.
    ASSERT_TRUE(block.SetDouble("GoToFrame", 0.5));
    const auto calls = [&](const std::string& wanted) {
        std::string heard;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (heard.size() < wanted.size() && std::chrono::steady_clock::now() < until) {
            heard += file.Calls();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return heard;
    };
    EXPECT_EQ(calls("speed 16\n"), "speed 16\n");
    for (std::int32_t n : {100, 145}) {
        ASSERT_EQ(file.deliver(n), 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed("Map_1")) << n;
        EXPECT_FALSE(block.Renewed("Image_1")) << n;
    }
    EXPECT_EQ(calls("speed 1\n"), "speed 1\n");
    ASSERT_EQ(file.deliver(149), 2);
    ASSERT_TRUE(BothRenewed(block));
    EXPECT_EQ(FirstDepth(block), 149);
    EXPECT_EQ(*static_cast<const std::uint8_t*>(dynamic_cast<IImage&>(*block.Output("Image_1")).GetRoiData()), 149);
    EXPECT_EQ(calls("repeat 1\nspeed -1\n"), "repeat 1\nspeed -1\n");
    SetRunning(block, false);
    block.Finish();
}

// The scripted file playing a recording of `frames` frames of depth and
// colour by itself, as OpenNI 2's file device does.
struct PlayingFile : ScriptedFile {
    explicit PlayingFile(std::int32_t frames) : ScriptedFile(true, true)
    {
        void* module = ::dlopen(QEV_OPENNI2_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
        reinterpret_cast<void (*)(bool, std::int32_t)>(::dlsym(module, "OpenNI2Fixture_ScriptPlayingFile"))(true,
                                                                                                          frames);
    }
};

struct EndCase {
    const char* name;
    bool repeat;
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class OniPlayer2End : public ::testing::TestWithParam<EndCase> {};

// A recording of 40 frames played by the file device at four times its
// pace, to its end: each execution shows the depth and the colour of one
// frame, in order; without "Repeat" the last frame stays and nothing comes
// after it; with "Repeat" the frames start over at the first after the
// last, and go on.
TEST_P(OniPlayer2End, TheLastFrameStaysOrTheRecordingStartsOver)
{
    constexpr std::int32_t kFrames = 40;
    const EndCase& c = GetParam();
    PlayingFile file(kFrames);
    DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
    ASSERT_TRUE(block.SetString("File_Path", file.Path()));
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    ASSERT_TRUE(block.SetBool("Repeat", c.repeat));
    ASSERT_TRUE(block.SetDouble("Playback_Speed", 4.0));
    ASSERT_TRUE(block.Start()) << Joined(block.Messages());
    SetRunning(block, true);
    std::vector<std::int32_t> shown;
    auto lastRenewal = std::chrono::steady_clock::now();
    const auto deadline = lastRenewal + std::chrono::seconds(20);
    const auto startedOver = [&] {
        for (std::size_t k = 1; k < shown.size(); ++k)
            if (shown[k] < shown[k - 1])
                return shown.back() >= 5;
        return false;
    };
    while (std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(block.Execute());
        const bool depth = block.Renewed("Map_1"), colour = block.Renewed("Image_1");
        ASSERT_EQ(depth, colour) << "after frame " << (shown.empty() ? -1 : shown.back());
        if (depth) {
            auto& image = dynamic_cast<IImage&>(*block.Output("Image_1"));
            const std::int32_t n = FirstDepth(block);
            ASSERT_EQ(*static_cast<const std::uint8_t*>(image.GetRoiData()), n);
            shown.push_back(n);
            lastRenewal = std::chrono::steady_clock::now();
        }
        if (c.repeat ? startedOver()
                     : !shown.empty() && shown.back() == kFrames - 1 &&
                           std::chrono::steady_clock::now() - lastRenewal > std::chrono::milliseconds(500))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    SetRunning(block, false);
    block.Finish();
    ASSERT_FALSE(shown.empty());
    std::size_t wraps = 0;
    for (std::size_t k = 1; k < shown.size(); ++k)
        if (shown[k] <= shown[k - 1]) {
            ++wraps;
            EXPECT_EQ(shown[k - 1], kFrames - 1) << "the recording started over before its end";
            EXPECT_LE(shown[k], 2) << "and at its first frames";
        }
    if (c.repeat) {
        EXPECT_EQ(wraps, 1u) << ::testing::PrintToString(shown);
    } else {
        EXPECT_EQ(wraps, 0u) << ::testing::PrintToString(shown);
        EXPECT_EQ(shown.back(), kFrames - 1);
    }
    // At four times the recording's pace an execution every 2 ms misses
    // hardly a frame.
    EXPECT_GE(shown.size(), c.repeat ? static_cast<std::size_t>(kFrames) : static_cast<std::size_t>(kFrames) * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Table, OniPlayer2End,
                         ::testing::Values(EndCase{"once", false}, EndCase{"repeat", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recording whose file device gives no frame at its first read fails
// Init, naming the file and the frames the device counts, whether it is to
// play at once or paused.
TEST(OniPlayer2Playback, ARecordingThatGivesNoFirstFrameFailsInit)
{
    for (const bool autoStart : {true, false}) {
        SCOPED_TRACE(autoStart);
        ScriptedFile file(true, false, false);
        DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
        ASSERT_TRUE(block.SetString("File_Path", file.Path()));
        ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
        ASSERT_TRUE(block.SetBool("AutoStartPlaying", autoStart));
        EXPECT_FALSE(block.Start());
        const std::string told = Joined(block.Messages());
        EXPECT_NE(told.find("Oni Player: the recording " + file.Path() +
                            " gave no frame at its first read (the file device reports 300 depth frames)\n"),
                  std::string::npos)
            << told;
        block.Finish();
    }
}

// A recording that plays and gives no frame within its first seconds is told
// once, with the counts of the file device; a paused one is not.
TEST(OniPlayer2Playback, ARecordingThatGivesNoFrameSaysSoOnce)
{
    for (const bool autoStart : {true, false}) {
        SCOPED_TRACE(autoStart);
        ScriptedFile file;
        DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
        ASSERT_TRUE(block.SetString("File_Path", file.Path()));
        ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
        ASSERT_TRUE(block.SetBool("AutoStartPlaying", autoStart));
        ASSERT_TRUE(block.Start()) << Joined(block.Messages());
        SetRunning(block, true);
        const auto told = [&] {
            std::size_t count = 0;
            for (const std::string& message : block.Messages())
                count += message.find("gave no frame in its first 3 seconds of playing") != std::string::npos;
            return count;
        };
        // The 3 s of the block, and a margin.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            block.Execute();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(told(), autoStart ? 1u : 0u) << Joined(block.Messages());
        if (autoStart) {
            EXPECT_NE(Joined(block.Messages()).find(file.Path()), std::string::npos);
            EXPECT_NE(Joined(block.Messages()).find("frames"), std::string::npos);
        }
        SetRunning(block, false);
        block.Finish();
    }
}

// Without NiTE 2 (and without the simulated tracker) a skeleton type leaves
// the run without users: Init succeeds over a recording after the Error.
TEST(OniPlayer2Playback, WithoutATrackerTheRecordingPlaysWithoutUsers)
{
    ::unsetenv("QEV_RGBD_SIMULATED");
    ScriptedFile file;
    DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
    ASSERT_TRUE(block.SetString("File_Path", file.Path()));
    ASSERT_TRUE(block.Start()) << Joined(block.Messages());
    EXPECT_TRUE(block.WaitForMessage("Oni Player error: Couldn't create user tracker\n")) << Joined(block.Messages());
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->GetItem("Skeleton_Type")->IsEnabled());
    block.Finish();
}

TEST(OniPlayer2Playback, ARecordingWithoutDepthFailsInit)
{
    ScriptedFile file(false, true);
    DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
    ASSERT_TRUE(block.SetString("File_Path", file.Path()));
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    EXPECT_FALSE(block.Start());
    const std::string messages = Joined(block.Messages());
    EXPECT_NE(messages.find("the selected file doesn't contain depth streams\n"), std::string::npos) << messages;
    EXPECT_NE(messages.find("Exception catched!\n"), std::string::npos) << messages;
    block.Finish();
}

// The fixture module's scripted tracker, whose frames the test delivers on
// its own thread as the tracker's thread would.
struct ScriptedTracker {
    ScriptedTracker()
    {
        void* module = ::dlopen(QEV_OPENNI2_FIXTURE_MODULE, RTLD_NOW);
        deliver = reinterpret_cast<bool (*)(const openni2::TrackerUser*, std::int32_t, const std::uint16_t*,
                                            std::int32_t, std::int32_t, bool)>(
            ::dlsym(module, "OpenNI2Fixture_DeliverUserFrame"));
        counts = reinterpret_cast<void (*)(std::int32_t*, std::int32_t*, float*)>(
            ::dlsym(module, "OpenNI2Fixture_TrackerCounts"));
    }
    // The user map is the recording's depth size, 4 x 2.
    bool Deliver(const openni2::TrackerUser& user, const std::vector<std::uint16_t>& map) const
    {
        return deliver(&user, 1, map.data(), 4, 2, false);
    }
    std::int32_t Started() const
    {
        std::int32_t released = 0, started = 0;
        float smoothing = 0;
        counts(&released, &started, &smoothing);
        return started;
    }
    float Smoothing() const
    {
        std::int32_t released = 0, started = 0;
        float smoothing = 0;
        counts(&released, &started, &smoothing);
        return smoothing;
    }
    bool (*deliver)(const openni2::TrackerUser*, std::int32_t, const std::uint16_t*, std::int32_t, std::int32_t,
                    bool) = nullptr;
    void (*counts)(std::int32_t*, std::int32_t*, float*) = nullptr;
};

using openni2::testing::Labels;

// A user of the recording as it calibrates and is then tracked: its status
// and the player's notices frame by frame, the joints once it is tracked,
// its silhouette in the user map, and no confidence on its points.
TEST(OniPlayer2Users, AUserOfTheRecordingCalibratesAndIsTracked)
{
    ScriptedFile file;
    ScriptedTracker tracker;
    ASSERT_NE(tracker.deliver, nullptr) << ::dlerror();
    DrivenBlock block(kTrackedPlayer, kFixtureCatalog);
    ASSERT_TRUE(block.SetString("File_Path", file.Path()));
    ASSERT_TRUE(block.Start()) << Joined(block.Messages());
    SetRunning(block, true);
    EXPECT_EQ(Joined(block.Messages()).find("Couldn't create user tracker"), std::string::npos)
        << Joined(block.Messages());
    const std::vector<std::uint16_t> map = {1, 1, 0, 0, 1, 1, 0, 7};
    struct Step {
        std::int32_t state;  // 1 visible, 2 new
        std::int32_t skeleton;
        std::int32_t status;
        const char* notice;
        std::size_t joints3D;
    };
    const std::int32_t started = tracker.Started();
    for (const Step& step : {Step{3, 0, 0, "0: Oni Player: New User 1\n", 1},
                             Step{1, 1, 4, "0: Oni Player: Calibrating User 1\n", 1},
                             Step{1, 2, 5, "0: Oni Player: Tracking User 1\n", 16}, Step{1, 2, 5, nullptr, 16}}) {
        openni2::TrackerUser user;
        user.id = 1;
        user.minX = 0, user.minY = 0, user.maxX = 2, user.maxY = 2;
        user.centreZ = 1500;
        user.state = step.state;
        user.skeletonState = step.skeleton;
        for (auto& joint : user.joints) {
            joint.x = 1, joint.y = 1, joint.z = 1500;
            joint.positionConfidence = joint.orientationConfidence = 0.75F;
        }
        ASSERT_TRUE(tracker.Deliver(user, map));
        block.Execute();
        ASSERT_TRUE(block.Renewed("Users_1")) << step.status;
        auto& users = dynamic_cast<ILabelledSet&>(*block.Output("Users_1"));
        ASSERT_EQ(Labels(users), std::vector<std::string>{"User 1"});
        auto& tracked = dynamic_cast<IK_User&>(*users.GetItem("User 1"));
        EXPECT_EQ(tracked.GetStatus(), step.status);
        if (step.notice) {
            EXPECT_TRUE(block.WaitForMessage(step.notice)) << Joined(block.Messages());
        }
        EXPECT_EQ(Labels(*tracked.GetSkeleton3D()).size(), step.joints3D) << step.status;
        EXPECT_EQ(tracked.GetBlob()->GetPixelCount(), 4) << "the 2 x 2 box of id 1, not the 7 beside it";
        if (step.joints3D > 1) {
            auto& head = dynamic_cast<IGeometricPoint3DDouble&>(*tracked.GetSkeleton3D()->GetItem("head"));
            EXPECT_NE(head.GetReliability(), 0.75F) << "the player's points carry no confidence";
        }
    }
    EXPECT_EQ(tracker.Started(), started + 1) << "skeleton tracking started for the new user only";
    SetRunning(block, false);
    block.Finish();
    auto& users = dynamic_cast<ILabelledSet&>(*block.Output("Users_1"));
    EXPECT_EQ(users.GetCount(), 0) << "Done clears the users";
}

struct SmoothingCase {
    const char* name;
    double stored;
    double kept;
};
void PrintTo(const SmoothingCase& c, std::ostream* out) { *out << c.name; }

class OniPlayer2Smoothing : public ::testing::TestWithParam<SmoothingCase> {};

// The parameter's domain refuses 1.0 and -0.5 when a person sets them; a
// stored patch hands the value to the datatype itself, and Init brings it
// into the tracker's range before the tracker gets it.
TEST_P(OniPlayer2Smoothing, AStoredValueOutsideTheRangeIsBroughtInAtInit)
{
    const SmoothingCase& c = GetParam();
    ScriptedFile file;
    ScriptedTracker tracker;
    DrivenBlock block(kTrackedPlayer, kFixtureCatalog);
    ASSERT_TRUE(block.SetString("File_Path", file.Path()));
    auto& smoothing =
        dynamic_cast<IDouble&>(*Pins(block.Block()).GetParameters()->GetItem("SkeletonSmoothing")->GetDatatype());
    smoothing.SetValue(c.stored);
    ASSERT_TRUE(block.Start()) << Joined(block.Messages());
    EXPECT_EQ(smoothing.GetValue(), c.kept);
    EXPECT_FLOAT_EQ(tracker.Smoothing(), static_cast<float>(c.kept));
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Table, OniPlayer2Smoothing,
                         ::testing::Values(SmoothingCase{"one", 1.0, 0.99}, SmoothingCase{"below", -0.5, 0.0},
                                           SmoothingCase{"nan", std::nan(""), 0.99},
                                           SmoothingCase{"inside", 0.3, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recording of the Dummy device made by the test recorder in a process of
// its own; `frames` is its count of frames, and `colour` adds the colour
// stream.
void RecordDummy(const std::string& path, const char* frames, bool colour = false)
{
    // As the recorder's OpenNI 2 finds its drivers, whatever tests before set.
    tqc::ProgramOptions options;
    options.unset = {"OPENNI2_REDIST"};
    std::vector<std::string> arguments = {QEV_OPENNI1_TEST_RECORDER, path, frames};
    if (colour)
        arguments.emplace_back("colour");
    const tqc::ProgramRun run = tqc::RunProgramForOutput(std::move(arguments), options);
    int recorded = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str(), "%d", &recorded), 1);
    ASSERT_EQ(run.status, 0) << recorded << " frames recorded";
}

// Debian's file device opens a recording of the Dummy device (depth and
// colour, made by the OpenNI 1 catalog's test recorder in a process of its
// own: the Dummy driver's thread crashes once a stream of a process has
// stopped) and counts its frames. Its player thread reads the frames from
// the file at the recording's pace but raises none to the streams (a bare
// program against the library sees none either): the player's error naming
// the recording, the library's version and the frames the file device
// counts, at its first read or after its first seconds of playing, in a
// process of its own. A frame played fails the case: the README's line that
// OniPlayer2 plays none no longer holds.
TEST(OniPlayer2Dummy, DebiansFileDevicePlaysNoFrameOfADummyRecordingAndThePlayerSaysSo)
{
    tqc::testing::TestFolder folder;
    const std::string path = folder / "dummy.oni";
    ASSERT_NO_FATAL_FAILURE(RecordDummy(path, "5", true));
    InOwnProcess([path] {
        DrivenBlock player(kPlayer, kCatalog);
        ASSERT_TRUE(player.SetString("File_Path", path));
        ASSERT_TRUE(player.SetInt("Skeleton_Type", 0));
        if (!player.Start()) {
            // The file device gives no frame: told at Init.
            const std::string told = Joined(player.Messages());
            std::printf("OniPlayer2 over Debian's file device: no frame at the first read\n");
            EXPECT_NE(told.find("gave no frame at its first read (the file device of OpenNI 2."), std::string::npos)
                << told;
            EXPECT_NE(told.find(path), std::string::npos) << told;
            EXPECT_TRUE(std::regex_search(told, std::regex("reports [0-9]+ depth frames\\)"))) << told;
            player.Finish();
            ExitWithVerdict();
        }
        auto& depth = dynamic_cast<IImage&>(*player.Output("Map_1"));
        EXPECT_EQ(depth.GetWidth(), 320);
        EXPECT_EQ(depth.GetHeight(), 240);
        auto& colour = dynamic_cast<IImage&>(*player.Output("Image_1"));
        EXPECT_EQ(colour.GetWidth(), 320);
        EXPECT_EQ(colour.GetColorModel(), 1);
        SetRunning(player, true);
        int frames = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (std::chrono::steady_clock::now() < until) {
            player.Execute();
            frames += player.Renewed("Map_1") ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::printf("OniPlayer2 over Debian's file device: %d depth frames in 4 s\n", frames);
        EXPECT_EQ(frames, 0) << "the file device played frames: README.md's line on OniPlayer2 no longer holds";
        const std::string told = Joined(player.Messages());
        EXPECT_NE(told.find("gave no frame in its first 3 seconds of playing (the file device of OpenNI 2."),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find(path), std::string::npos) << told;
        EXPECT_TRUE(std::regex_search(told, std::regex("reports [0-9]+ depth, [0-9]+ image frames\\)"))) << told;
        SetRunning(player, false);
        player.Finish();
        ExitWithVerdict();
    });
}

// Under QEV_RGBD_SIMULATED=1 the player's tracker is the simulated one,
// following its person on its own thread whatever frames the file device
// gives: user 1 is new (0), calibrates (4) and is tracked (5), with the
// player's notices, in a process of its own. Over a Dummy recording where
// the file device gives its frames; where it gives none (Debian's), Init
// says so and the tracker is followed over the scripted file, which does.
void ExpectTheSimulatedUserTracked(DrivenBlock& player)
{
    std::vector<std::int32_t> statuses;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((statuses.empty() || statuses.back() != 5) && std::chrono::steady_clock::now() < until) {
        player.Execute();
        if (player.Renewed("Users_1")) {
            auto& users = dynamic_cast<ILabelledSet&>(*player.Output("Users_1"));
            if (IDatatype* user = users.GetItem("User 1")) {
                const std::int32_t status = dynamic_cast<IK_User&>(*user).GetStatus();
                if (statuses.empty() || statuses.back() != status)
                    statuses.push_back(status);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(statuses, (std::vector<std::int32_t>{0, 4, 5})) << Joined(player.Messages());
    for (const char* notice : {"0: Oni Player: New User 1\n", "0: Oni Player: Calibrating User 1\n",
                               "0: Oni Player: Tracking User 1\n"})
        EXPECT_TRUE(player.WaitForMessage(notice)) << Joined(player.Messages());
    auto& users = dynamic_cast<ILabelledSet&>(*player.Output("Users_1"));
    auto& user = dynamic_cast<IK_User&>(*users.GetItem("User 1"));
    EXPECT_EQ(user.GetSkeleton3D()->GetCount(), 16);
    EXPECT_GT(user.GetBlob()->GetPixelCount(), 0);
    std::printf("OniPlayer2's users: statuses");
    for (const std::int32_t status : statuses)
        std::printf(" %d", status);
    std::printf("\n");
}

TEST(OniPlayer2Dummy, TheSimulatedTrackerTracksAUserOnTheRecording)
{
    tqc::testing::TestFolder folder;
    const std::string path = folder / "dummy.oni";
    ASSERT_NO_FATAL_FAILURE(RecordDummy(path, "3"));
    InOwnProcess([path] {
        ::setenv("QEV_RGBD_SIMULATED", "1", 1);
        {
            DrivenBlock player(kPlayer, kCatalog);
            ASSERT_TRUE(player.SetString("File_Path", path));
            if (player.Start()) {
                ExpectTheSimulatedUserTracked(player);
                player.Finish();
                ExitWithVerdict();
            }
            EXPECT_NE(Joined(player.Messages()).find("gave no frame at its first read"), std::string::npos)
                << Joined(player.Messages());
            player.Finish();
        }
        ScriptedFile file;
        DrivenBlock player(kScriptedPlayer, kFixtureCatalog);
        ASSERT_TRUE(player.SetString("File_Path", file.Path()));
        ASSERT_TRUE(player.Start()) << Joined(player.Messages());
        ExpectTheSimulatedUserTracked(player);
        player.Finish();
        ExitWithVerdict();
    });
}

// A Dummy recording with one thing of its structure broken (flipped bytes
// after a valid header, a frame count past what the file holds, a record
// past the end, a negative position) never reaches OpenNI 2's parser: Init
// fails, naming the file and the first offset that does not fit, without a
// signal.
class DamagedDummyRecording2 : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        folder = new tqc::testing::TestFolder;
        sound = *folder / "dummy.oni";
        RecordDummy(sound, "3");
    }
    static void TearDownTestSuite() { delete folder; }

    static tqc::testing::TestFolder* folder;
    static std::string sound;
};
tqc::testing::TestFolder* DamagedDummyRecording2::folder = nullptr;
std::string DamagedDummyRecording2::sound;

TEST_P(DamagedDummyRecording2, IsRefusedNamingTheFileAndTheFirstBadOffset)
{
    ASSERT_TRUE(std::filesystem::is_regular_file(sound));
    const std::string path = *folder / (std::string(GetParam()) + ".oni");
    const std::int64_t offset = tqc::testing::WriteDamagedRecording(sound, path, GetParam());
    DrivenBlock block(kPlayer, kCatalog);
    ASSERT_TRUE(block.SetString("File_Path", path));
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    EXPECT_FALSE(block.Start());
    const std::string damaged = "the recording \"" + path + "\" is damaged at offset " +
                                (offset >= 0 ? std::to_string(offset) + ": " : std::string());
    const std::string heard = Joined(block.Messages());
    EXPECT_NE(heard.find("Oni Player: error opening the recorded file, "), std::string::npos) << heard;
    EXPECT_NE(heard.find(damaged), std::string::npos) << damaged << "\n" << heard;
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedDummyRecording2, ::testing::ValuesIn(tqc::testing::kDamagedRecordings),
                         [](const auto& info) { return std::string(info.param); });

// The URIs of QEV_OPENNI2_EXTRA_URIS that name files go through the same
// checks before OpenNI 2 opens them: a FIFO (which OpenNI 2 would wait on)
// and a damaged recording are refused at once, with the reason; a device
// URI ("Dummy") and a sound recording are listed as before.
TEST(OpenNI2ExtraUris, FilesThatAreNoSoundRecordingsAreRefusedAtOnce)
{
    tqc::testing::TestFolder folder;
    const std::string fifo = folder / "pipe.oni";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sound = folder / "dummy.oni";
    ASSERT_NO_FATAL_FAILURE(RecordDummy(sound, "3"));
    const std::string damaged = folder / "flipped.oni";
    tqc::testing::WriteDamagedRecording(sound, damaged, "flipped");
    EXPECT_EQ(openni2::RecordingUriRefusal("Dummy"), "");
    EXPECT_EQ(openni2::RecordingUriRefusal(sound), "");
    EXPECT_NE(openni2::RecordingUriRefusal(fifo).find("is not a regular file"), std::string::npos)
        << openni2::RecordingUriRefusal(fifo);
    EXPECT_NE(openni2::RecordingUriRefusal(damaged).find("\"" + damaged + "\" is damaged at offset "), std::string::npos);
    EXPECT_NE(openni2::RecordingUriRefusal(folder.Path()).find("is a folder"), std::string::npos)
        << openni2::RecordingUriRefusal(folder.Path());

    ::setenv("QEV_OPENNI2_EXTRA_URIS", (fifo + ";" + damaged).c_str(), 1);
    openni2::OpenNI2Api& api = openni2::SystemOpenNI2Api();
    ASSERT_EQ(api.Initialize(openni2::kApiVersion), openni2::kStatusOK);
    const auto start = std::chrono::steady_clock::now();
    std::vector<openni2::DeviceEntry> devices;
    EXPECT_EQ(api.GetDeviceList(devices), openni2::kStatusOK);
    openni2::OpenNI2Api::DeviceHandle device = nullptr;
    EXPECT_NE(api.DeviceOpen(fifo, &device), openni2::kStatusOK);
    EXPECT_NE(api.GetExtendedError().find("is not a regular file"), std::string::npos) << api.GetExtendedError();
    EXPECT_NE(api.DeviceOpen(damaged, &device), openni2::kStatusOK);
    EXPECT_NE(api.GetExtendedError().find("is damaged at offset"), std::string::npos) << api.GetExtendedError();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ::unsetenv("QEV_OPENNI2_EXTRA_URIS");
    // Each listed under its URI, as a device that cannot be opened is.
    for (const std::string& uri : {fifo, damaged})
        EXPECT_TRUE(std::any_of(devices.begin(), devices.end(),
                                [&](const openni2::DeviceEntry& entry) { return entry.uri == uri && entry.name == uri; }))
            << uri;
}

}  // namespace oni_player2_test
