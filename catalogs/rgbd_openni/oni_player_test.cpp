// The recorded-file player "OniPlayer" made by class id in the kernel library:
// its signature, the parameters that follow others, the files it refuses to
// open (the last through the OpenNI 1 run time's player); its playback over
// the fixture module's scripted recording (the values it outputs, the end of
// the file, the triggers, users of the simulated generator) and over Dummy
// recordings that the test makes and the OpenNI 1 run time replays.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "common/media/testing/damaged_recordings.h"
#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_openni/openni_context.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "catalogs/rgbd_openni/testing/block_pins.h"
#include "sdk/testing/run_state.h"

namespace oni_player_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::testing::rgbd_openni;

constexpr const char* kCatalog = "RGB-D_OpenNI";
constexpr const char* kPlayer = "OniPlayer";

TEST(OniPlayer, ANewBlockShowsTheDefaults)
{
    DrivenBlock block(kPlayer, kCatalog);
    EXPECT_EQ(ParameterIDs(block.Block()),
              (std::vector<std::string>{"NominalFrequency", "File_Path", "Playback_Speed", "Repeat", "StartPlaying",
                                        "StopPlaying", "ReturnToFirstFrame", "Number_Of_Users", "Skeleton_Type",
                                        "Output_Blob", "Coordinate_Type", "Confidence_Threshold",
                                        "SkeletonSmmothing", "FilterUsers", "MaxDistance", "MinArea"}));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"Userslist", "WebcamImage", "DepthMap"}));
    EXPECT_EQ(block.GetInt("NominalFrequency"), 30);
    EXPECT_EQ(block.GetInt("MaxDistance"), 10000);
    EXPECT_EQ(block.GetInt("MinArea"), 10000);
    EXPECT_EQ(block.GetInt("Skeleton_Type"), 2);
    EXPECT_TRUE(Parameter(block.Block(), "Output_Blob")->IsEnabled());
    EXPECT_FALSE(Parameter(block.Block(), "File_Path")->IsRunTime());
    EXPECT_FALSE(Parameter(block.Block(), "StartPlaying")->IsDesignTime());
    EXPECT_TRUE(Parameter(block.Block(), "StartPlaying")->IsRunTime());
    EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*Parameter(block.Block(), "SkeletonSmmothing")->GetDatatype()).GetValue(),
                     0.5);
}

TEST(OniPlayer, NoSkeletonDisablesTheBlobOutput)
{
    DrivenBlock block(kPlayer, kCatalog);
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    EXPECT_FALSE(Parameter(block.Block(), "Output_Blob")->IsEnabled());
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 3));
    EXPECT_TRUE(Parameter(block.Block(), "Output_Blob")->IsEnabled());
    EXPECT_EQ(block.signatureChanges, before + 2);
}

struct RefusedFileCase {
    const char* name;
    const char* file;  // in the test folder; "" for an empty path
    const char* contents;  // null: no such file
    bool fifo;
    const char* message;
};

void PrintTo(const RefusedFileCase& c, std::ostream* out) { *out << c.name; }

class RefusedFiles : public ::testing::TestWithParam<RefusedFileCase> {};

TEST_P(RefusedFiles, FailInitWithTheOpeningError)
{
    const RefusedFileCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // Releasing the run time's player node frees one of its events with a
    // size that does not match its allocation, which the address sanitizer
    // stops on: a fault of the run time, not of the block.
    if (c.contents)
        GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
    tqc::testing::TestFolder folder;
    std::string path;
    if (c.file[0] != '\0') {
        path = folder / c.file;
        if (c.fifo)
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (c.contents)
            std::ofstream(path, std::ios::binary) << c.contents;
    }
    DrivenBlock block(kPlayer, kCatalog);
    ASSERT_TRUE(block.SetString("File_Path", path));
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(Heard(block, "Error: Opening Recording file failed: ")) << block.Messages().size();
    EXPECT_TRUE(Heard(block, c.message));
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFiles,
    ::testing::Values(RefusedFileCase{"missing", "missing.oni", nullptr, false, "missing.oni"},
                      RefusedFileCase{"fifo", "pipe.oni", nullptr, true, "is not a regular file"},
                      // Refused before the OpenNI 1 run time's player reads it.
                      RefusedFileCase{"truncated", "broken.oni", "garbagegarbage", false,
                                      "broken.oni\" is damaged at offset 0: the file header is cut short"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Playback -------------------------------------------------------------------------------

constexpr const char* kFixtureCatalog = "openni1_fixture";
constexpr const char* kScriptedPlayer = "ScriptedOniPlayer";

// The fixture module's scripted recording, for the blocks made while it lives.
struct ScriptedRecording {
    ScriptedRecording(std::int32_t frames, bool infrared, std::vector<openni::SimulatedPerson> people = {})
    {
        void* module = ::dlopen(QEV_OPENNI_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
        if (!module)
            module = ::dlopen(QEV_OPENNI_FIXTURE_MODULE, RTLD_NOW);
        recording = reinterpret_cast<void (*)(std::int32_t, std::int32_t)>(::dlsym(module, "OpenNIFixture_Recording"));
        auto scene = reinterpret_cast<void (*)(const openni::SimulatedPerson*, std::int32_t)>(
            ::dlsym(module, "OpenNIFixture_Scene"));
        scene(people.data(), static_cast<std::int32_t>(people.size()));
        recording(frames, infrared ? 1 : 0);
        std::ofstream(folder / "scripted.oni") << "scripted";
    }
    ~ScriptedRecording() { recording(0, 0); }
    std::string Path() const { return folder / "scripted.oni"; }

    void (*recording)(std::int32_t, std::int32_t) = nullptr;
    tqc::testing::TestFolder folder;
};

// The 16-bit values of a one-channel output image, row after row.
std::vector<std::uint16_t> Values(DrivenBlock& block, const char* output)
{
    auto& image = dynamic_cast<IImage&>(*block.Output(output));
    std::vector<std::uint16_t> values;
    const auto* data = static_cast<const std::uint8_t*>(image.GetRoiData());
    for (std::int32_t row = 0; row < image.GetHeight(); ++row) {
        const auto* line = reinterpret_cast<const std::uint16_t*>(data + static_cast<std::ptrdiff_t>(row) * image.GetStep());
        values.insert(values.end(), line, line + image.GetWidth());
    }
    return values;
}

// Executes until the depth output was renewed `frames` times (at most
// `executions` passes, each waiting up to 1 s for a read); each renewal's
// first depth value / 4 (the scripted frame number).
std::vector<int> PlayedFrames(DrivenBlock& block, std::size_t frames, int executions = 60)
{
    std::vector<int> played;
    for (int i = 0; i < executions && played.size() < frames; ++i) {
        EXPECT_TRUE(block.Execute());
        if (block.Renewed("DepthMap"))
            played.push_back(Values(block, "DepthMap")[0] / 4);
    }
    return played;
}

// Sets the player on the file, with that skeleton type and repetition, and
// starts it as the engine does; false when it did not start.
bool StartPlayer(DrivenBlock& block, const std::string& path, std::int32_t skeleton, bool repeat)
{
    if (!block.SetString("File_Path", path) || !block.SetInt("Skeleton_Type", skeleton) ||
        !block.SetBool("Repeat", repeat) || !block.Start())
        return false;
    SetRunning(block, true);
    return true;
}

TEST(OniPlayback, DepthIsTimesFourAndInfraredShiftedByItsRecordedBits)
{
    ScriptedRecording recording(3, true);
    DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
    ASSERT_TRUE(StartPlayer(block, recording.Path(), 0, true));
    EXPECT_TRUE(Heard(block, "Setting depthmap output to: 4X2@30\n"));
    EXPECT_TRUE(Heard(block, "Setting irmap output to: 4X2@30\n"));
    EXPECT_TRUE(Heard(block, "Error: Connecting image generator failed: Scripted failure\n"));
    ASSERT_EQ(PlayedFrames(block, 1), std::vector<int>{1});
    EXPECT_EQ(Values(block, "DepthMap"), (std::vector<std::uint16_t>{4, 4004, 40000, 65532, 0, 4, 8, 12}));
    // Recorded with 10 bits: shifted by 6, a value beyond them saturated (<< 8
    // turned 256 into 0 and 1023 into 0xFF00).
    for (int i = 0; i < 20 && !block.Renewed("WebcamImage"); ++i)
        ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Values(block, "WebcamImage"),
              (std::vector<std::uint16_t>{1 << 6, 255 << 6, 256 << 6, 1023 << 6, 1023 << 6, 0, 1 << 6, 2 << 6}));
    block.Finish();
}

TEST(OniPlayback, WithoutRepeatTheEndOfTheFileStopsTheFramesAndPlayStartsAgain)
{
    ScriptedRecording recording(3, false);
    DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
    ASSERT_TRUE(StartPlayer(block, recording.Path(), 0, false));
    EXPECT_EQ(PlayedFrames(block, 3), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(block.WaitForMessage("Eof Reached\n"));
    // Nothing more: the output keeps the last frame.
    EXPECT_EQ(PlayedFrames(block, 1, 1), std::vector<int>{});
    EXPECT_EQ(Values(block, "DepthMap")[0], 3 * 4);
    ASSERT_TRUE(block.FireTrigger("StartPlaying"));
    EXPECT_EQ(PlayedFrames(block, 3), (std::vector<int>{1, 2, 3}));
    block.Finish();
}

TEST(OniPlayback, WithRepeatThePlayerStartsOverPausesAndReturnsToTheFirstFrame)
{
    ScriptedRecording recording(3, false);
    DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
    ASSERT_TRUE(StartPlayer(block, recording.Path(), 0, true));
    EXPECT_EQ(PlayedFrames(block, 5), (std::vector<int>{1, 2, 3, 1, 2}));
    ASSERT_TRUE(block.FireTrigger("ReturnToFirstFrame"));
    const std::vector<int> after = PlayedFrames(block, 2);
    // A read may have been handed over as the seek came.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after == (std::vector<int>{1, 2}) || after == (std::vector<int>{3, 1})) << after[0] << after[1];
    ASSERT_TRUE(block.FireTrigger("StopPlaying"));
    PlayedFrames(block, 1, 1);  // a read under way
    EXPECT_EQ(PlayedFrames(block, 1, 1), std::vector<int>{});
    block.Finish();
}

// Above 500 frames/s no pacing is due: each execution reads the next frame
// itself, so none is skipped however fast the reads go, and an execution
// always has one while playing.
TEST(OniPlayback, WithoutPacingEachExecutionHandsOverTheNextFrame)
{
    ScriptedRecording recording(6, false);
    DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("NominalFrequency", 1000));
    ASSERT_TRUE(StartPlayer(block, recording.Path(), 0, false));
    EXPECT_EQ(PlayedFrames(block, 6, 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The read past the end stops the playing; the output keeps the last frame.
    EXPECT_EQ(PlayedFrames(block, 1, 1), std::vector<int>{});
    EXPECT_TRUE(Heard(block, "Eof Reached\n"));
    EXPECT_EQ(PlayedFrames(block, 1, 3), std::vector<int>{});
    EXPECT_EQ(Values(block, "DepthMap")[0], 6 * 4);
    ASSERT_TRUE(block.FireTrigger("StartPlaying"));
    EXPECT_EQ(PlayedFrames(block, 3, 3), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(block.FireTrigger("ReturnToFirstFrame"));
    EXPECT_EQ(PlayedFrames(block, 2, 2), (std::vector<int>{1, 2}));
    ASSERT_TRUE(block.FireTrigger("StopPlaying"));
    EXPECT_EQ(PlayedFrames(block, 1, 3), std::vector<int>{});
    // Back to pacing while it runs: the pacing thread reads again.
    ASSERT_TRUE(block.SetInt("NominalFrequency", 30));
    ASSERT_TRUE(block.FireTrigger("StartPlaying"));
    EXPECT_EQ(PlayedFrames(block, 2).size(), 2u);
    block.Finish();
}

TEST(OniPlayback, UsersOfTheGeneratorOverTheRecordingHaveTheirSidesExchanged)
{
    openni::SimulatedPerson person;
    person.id = 1;
    person.x = 100;
    person.y = 40;
    person.width = 60;
    person.height = 150;
    person.centre = {100.0f, -50.0f, 2500.0f};
    ScriptedRecording recording(3, false, {person});
    DrivenBlock block(kScriptedPlayer, kFixtureCatalog);
    ASSERT_TRUE(StartPlayer(block, recording.Path(), 2, true));
    IK_User* user = nullptr;
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(block.Execute());
        auto& users = dynamic_cast<ILabelledSet&>(*block.Output("Userslist"));
        user = users.Contains("User 1") ? dynamic_cast<IK_User*>(users.GetItem("User 1")) : nullptr;
        if (user && user->GetStatus() == 5)
            break;
    }
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->GetStatus(), 5);
    EXPECT_EQ(user->GetBlob()->GetPixelCount(), 60 * 150);
    ILabelledSet* skeleton = user->GetSkeleton3D();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->GetCount(), 16);
    // The middleware's left shoulder (joint 6) is the right one, its right
    // hip (21) the left one; the scene's person moved with its torso onto
    // the centre.
    for (const auto& [label, joint] : std::vector<std::pair<const char*, int>>{
             {"right_shoulder", 6}, {"left_shoulder", 12}, {"right_hip", 17}, {"left_hip", 21}, {"head", 1}}) {
        ASSERT_TRUE(skeleton->Contains(label)) << label;
        auto* point = dynamic_cast<IGeometricPoint3DDouble*>(skeleton->GetItem(label));
        ASSERT_NE(point, nullptr);
        EXPECT_DOUBLE_EQ(point->GetY(), openni::SimulatedJointPosition({100.0f, -50.0f, 2500.0f}, joint).y) << label;
    }
    EXPECT_TRUE(Heard(block, "Kinect 1: New User 1\n"));
    EXPECT_TRUE(Heard(block, "Kinect 1: Calibration complete, start tracking user 1\n"));
    block.Finish();
}

// ---- Dummy recordings through the OpenNI 1 run time --------------------------------------------

// A recording of the OpenNI 2 Dummy device (depth 320 x 240 @ 30) made by the
// tests' recorder program, at least that many frames (their count in
// `recorded`); empty when it could not be made.
std::string DummyRecording(const tqc::testing::TestFolder& folder, int frames, int* recorded)
{
    const std::string path = folder / "dummy.oni";
    const tqc::ProgramRun run = tqc::RunProgramForOutput({QEV_OPENNI1_TEST_RECORDER, path, std::to_string(frames)});
    const bool counted = std::sscanf(run.output.c_str(), "%d", recorded) == 1;
    return run.status == 0 && counted ? path : std::string();
}

// The Dummy depth frame holds a first row at 2000 mm and below it a spot
// near 1000 mm, whose pixels tell the first frame from the others.
int SpotPixels(const std::vector<std::uint16_t>& depth)
{
    int pixels = 0;
    for (std::size_t i = 320; i < depth.size(); ++i)
        pixels += depth[i] != 0 ? 1 : 0;
    return pixels;
}

TEST(OniPlayerDummy, PlaysTheRecordedDepthTimesFourUntilTheEndOfTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
    tqc::testing::TestFolder folder;
    int recorded = 0;
    const std::string path = DummyRecording(folder, 5, &recorded);
    ASSERT_FALSE(path.empty());
    DrivenBlock block(kPlayer, kCatalog);
    ASSERT_TRUE(block.SetDouble("Playback_Speed", 0.0));
    ASSERT_TRUE(StartPlayer(block, path, 2, false));
    // No user middleware here: the recording plays without users.
    EXPECT_TRUE(Heard(block, "No user nodes found...\n"));
    EXPECT_TRUE(Heard(block, "Setting depthmap output to: 320X240@30\n"));
    std::vector<int> spots;
    for (int i = 0; i < 80 && !Heard(block, "Eof Reached\n"); ++i) {
        ASSERT_TRUE(block.Execute());
        if (!block.Renewed("DepthMap"))
            continue;
        const std::vector<std::uint16_t> depth = Values(block, "DepthMap");
        ASSERT_EQ(depth.size(), 320u * 240u);
        EXPECT_EQ(depth[0], 2000 * 4);
        EXPECT_EQ(depth[319], 2000 * 4);
        spots.push_back(SpotPixels(depth));
    }
    ASSERT_TRUE(Heard(block, "Eof Reached\n"));
    // Every recorded frame once.
    ASSERT_EQ(spots.size(), static_cast<std::size_t>(recorded));
    EXPECT_EQ(PlayedFrames(block, 1, 1), std::vector<int>{});
    ASSERT_TRUE(block.FireTrigger("StartPlaying"));
    std::vector<int> again;
    for (int i = 0; i < 40 && again.empty(); ++i) {
        ASSERT_TRUE(block.Execute());
        if (block.Renewed("DepthMap"))
            again.push_back(SpotPixels(Values(block, "DepthMap")));
    }
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], spots[0]);
    block.Finish();
}

// The time from the first depth frame to the last one at that speed.
std::chrono::milliseconds PlaybackTime(const std::string& path, double speed)
{
    DrivenBlock block(kPlayer, kCatalog);
    EXPECT_TRUE(block.SetDouble("Playback_Speed", speed));
    EXPECT_TRUE(StartPlayer(block, path, 0, false));
    std::chrono::steady_clock::time_point first;
    std::chrono::steady_clock::time_point last;
    int frames = 0;
    for (int i = 0; i < 80 && !Heard(block, "Eof Reached\n"); ++i) {
        EXPECT_TRUE(block.Execute());
        if (!block.Renewed("DepthMap"))
            continue;
        last = std::chrono::steady_clock::now();
        if (frames++ == 0)
            first = last;
    }
    EXPECT_GE(frames, 5);
    block.Finish();
    return std::chrono::duration_cast<std::chrono::milliseconds>(last - first);
}

TEST(OniPlayerDummy, ThePlaybackSpeedPacesTheRecordedTimestamps)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
    tqc::testing::TestFolder folder;
    int recorded = 0;
    const std::string path = DummyRecording(folder, 5, &recorded);
    ASSERT_FALSE(path.empty());
    // Frames 33 ms apart: four gaps take at least 132 ms / speed.
    const auto slow = PlaybackTime(path, 0.25);
    const auto fast = PlaybackTime(path, 4.0);
    std::printf("5 frames: %lld ms at speed 0.25, %lld ms at speed 4\n", static_cast<long long>(slow.count()),
                static_cast<long long>(fast.count()));
    EXPECT_GE(slow.count(), 4 * 33 * 4 - 20);
    EXPECT_LT(fast.count(), slow.count());
}

// A Dummy recording with one thing of its structure broken (flipped bytes
// after a valid header, a frame count past what the file holds, a record
// past the end, a negative position) never reaches the run time's player:
// Init fails, naming the file and the first offset that does not fit,
// without a signal. The sound recording it was made from plays.
class DamagedDummyRecording : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        folder = new tqc::testing::TestFolder;
        int recorded = 0;
        sound = DummyRecording(*folder, 3, &recorded);
    }
    static void TearDownTestSuite() { delete folder; }

    static tqc::testing::TestFolder* folder;
    static std::string sound;
};
tqc::testing::TestFolder* DamagedDummyRecording::folder = nullptr;
std::string DamagedDummyRecording::sound;

TEST_P(DamagedDummyRecording, IsRefusedNamingTheFileAndTheFirstBadOffset)
{
    ASSERT_FALSE(sound.empty());
    const std::string path = *folder / (std::string(GetParam()) + ".oni");
    const std::int64_t offset = tqc::testing::WriteDamagedRecording(sound, path, GetParam());
    DrivenBlock block(kPlayer, kCatalog);
    ASSERT_TRUE(block.SetString("File_Path", path));
    EXPECT_FALSE(block.Start());
    const std::string damaged = "Error: Opening Recording file failed: the recording \"" + path + "\" is damaged at offset " +
                                (offset >= 0 ? std::to_string(offset) + ": " : std::string());
    EXPECT_TRUE(Heard(block, damaged)) << damaged;
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedDummyRecording, ::testing::ValuesIn(tqc::testing::kDamagedRecordings),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace oni_player_test
