// The recording layer over the OpenNI 1 run time's player, on a recording of
// the OpenNI 2 Dummy device that the tests' recorder program makes: the
// recorded depth stream, its frames in order with their timestamps, the end
// of the file, the player starting over and the seek to the first frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/rgbd_openni/openni_context.h"
#include "common/files/programs.h"
#include "common/files/test_folder.h"

namespace oni_recording_test {

using namespace Qev::openni;

constexpr std::uint64_t kFramePeriod = 33000;  // microseconds, as the Dummy device stamps them

struct Frame {
    std::uint32_t id;
    std::uint64_t timestamp;
};

class DummyRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
        path = folder / "dummy.oni";
        const tqc::ProgramRun run = tqc::RunProgramForOutput({QEV_OPENNI1_TEST_RECORDER, path, "5"});
        ASSERT_EQ(std::sscanf(run.output.c_str(), "%d", &recorded), 1);
        ASSERT_EQ(run.status, 0);
        Status status = kStatusOK;
        RecordingStep failed = RecordingStep::kNone;
        recording = OpenRecording(path, &status, &failed);
        ASSERT_NE(recording, nullptr) << SensorStatusText(status);
        ASSERT_EQ(recording->FindStream(NodeType::kDepth), kStatusOK);
        recording->SetNewDataListener(NodeType::kDepth, [this] { ++notices; });
        recording->SetEndOfFileListener([this] { ++ends; });
        ASSERT_EQ(recording->SetPlaybackSpeed(0.0), kStatusOK);
        ASSERT_EQ(recording->StartGeneratingAll(), kStatusOK);
    }
    void TearDown() override
    {
        if (recording)
            recording->StopGeneratingAll();
    }
    // Reads until the depth stream has new data (at most five reads: the
    // end of the file takes some).
    bool ReadFrame(Frame* frame)
    {
        const int before = notices;
        for (int i = 0; i < 5 && notices == before; ++i)
            recording->ReadNext();
        if (notices == before)
            return false;
        MapView map;
        if (recording->UpdateAndRead(NodeType::kDepth, &map) != kStatusOK)
            return false;
        *frame = {map.frameID, map.timestamp};
        return true;
    }

    tqc::testing::TestFolder folder;
    std::string path;
    std::unique_ptr<IRecording> recording;
    int recorded = 0;  // the depth frames on file, as the recorder counted them
    int notices = 0;
    int ends = 0;
};

TEST_F(DummyRecording, TheFramesComeInOrderWithTheirTimestampsThenTheEndOfTheFile)
{
    MapMode mode;
    ASSERT_EQ(recording->StreamMode(NodeType::kDepth, &mode), kStatusOK);
    EXPECT_EQ(mode, (MapMode{320, 240, 30}));
    EXPECT_NE(recording->FindStream(NodeType::kImage), kStatusOK);
    EXPECT_NE(recording->FindStream(NodeType::kInfrared), kStatusOK);
    const std::int32_t frames = recording->FrameCount(NodeType::kDepth);
    // At least the five frames read while recording; more on a loaded machine.
    ASSERT_GE(frames, 5);
    ASSERT_EQ(frames, recorded);
    ASSERT_EQ(recording->SetRepeat(true), kStatusOK);
    for (std::uint32_t n = 1; n <= static_cast<std::uint32_t>(frames); ++n) {
        Frame frame{};
        ASSERT_TRUE(ReadFrame(&frame)) << n;
        EXPECT_EQ(frame.id, n);
        EXPECT_EQ(frame.timestamp, (n - 1) * kFramePeriod);
    }
    EXPECT_EQ(ends, 0);
    Frame frame{};
    ASSERT_TRUE(ReadFrame(&frame));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(frame.id, 1u);
    EXPECT_EQ(frame.timestamp, 0u);
}

TEST_F(DummyRecording, TheSeekPutsTheFirstFrameBack)
{
    ASSERT_EQ(recording->SetRepeat(true), kStatusOK);
    Frame frame{};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ReadFrame(&frame));
    EXPECT_EQ(frame.id, 3u);
    const int before = notices;
    ASSERT_EQ(recording->SeekToFirstFrame(NodeType::kDepth), kStatusOK);
    EXPECT_GT(notices, before);
    MapView map;
    ASSERT_EQ(recording->UpdateAndRead(NodeType::kDepth, &map), kStatusOK);
    EXPECT_EQ(map.frameID, 1u);
    ASSERT_NE(map.pixels, nullptr);
    EXPECT_EQ(static_cast<const std::uint16_t*>(map.pixels)[0], 2000);
}

TEST_F(DummyRecording, NoUserGeneratorWithoutUserMiddleware)
{
    ISensorContext* users = recording->UserGenerators();
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->CountUserGenerators(), 0);
}

}  // namespace oni_recording_test
