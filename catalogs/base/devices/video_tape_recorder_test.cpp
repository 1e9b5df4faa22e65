// The tape recorder block against the test double of a recorder (the module
// of devices/testing): its polling and what it writes, the commands its
// triggers send, the picture of the status, and the device's opens and closes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogs/base/devices/testing/recorder_double.h"
#include "catalogs/base/devices/testing/recorder_pictures.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IVideoTapeRecorderDevice.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace video_tape_recorder_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The recorder the block gets: the shared device of the double.
IRecorderScript& Deck()
{
    IDevice* device = nullptr;
    try {
        device = Services().CreateDevice("system", "video_tape_recorder_device", "");
    } catch (const IException& e) {
        throw std::runtime_error(e.GetDescription());
    }
    auto* script = dynamic_cast<IRecorderScript*>(device);
    if (!script)
        throw std::runtime_error("no recorder double");
    return *script;
}

class Recorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        Deck().SetStatus(IVideoTapeRecorderDevice::kStopped);
        Deck().SetTimecode(0);
        Deck().TakeCalls();
    }
    void TearDown() override
    {
        block.Finish();
        EXPECT_EQ(Deck().OpenCount(), 0) << "every open is closed";
    }

    std::int32_t Status() { return As<IInt>(block.Output("status")).GetValue(); }
    TIME Timecode() { return As<ITime>(block.Output("timecode")).GetValue(); }
    template <class T>
    static T& As(IDatatype* datatype)
    {
        return dynamic_cast<T&>(*datatype);
    }

    DrivenBlock block{"video_tape_recorder"};
};

TEST_F(Recorder, AStatusOfOneOneTwoIsWrittenTwiceAndShownTwice)
{
    ASSERT_TRUE(block.Start());
    EXPECT_THAT(block.messages, IsEmpty());
    EXPECT_THAT(Deck().TakeCalls(), ElementsAre("Open"));
    EXPECT_EQ(Deck().OpenCount(), 1);
    EXPECT_EQ(ShownBitmap(block), 8148u) << "no status read yet";
    const int changesAtInit = block.bitmapChanges;
    EXPECT_GE(changesAtInit, 1);
    std::vector<std::int32_t> written;
    std::vector<std::uint32_t> shown;
    for (std::int32_t status : {1, 1, 2}) {
        Deck().SetStatus(status);
        ASSERT_TRUE(block.Execute());
        if (block.Renewed("status")) {
            written.push_back(Status());
            shown.push_back(ShownBitmap(block));
        }
    }
    EXPECT_THAT(written, ElementsAre(1, 2));
    EXPECT_THAT(shown, ElementsAre(8149u, 8150u));
    EXPECT_EQ(block.bitmapChanges - changesAtInit, 2);
}

TEST_F(Recorder, EveryStatusHasItsPicture)
{
    ASSERT_TRUE(block.Start());
    const std::map<std::int32_t, std::uint32_t> pictures = {{1, 8149}, {2, 8150}, {3, 8153}, {4, 8151},
                                                            {5, 8152}, {6, 8155}, {7, 8154}, {-1, 8148},
                                                            {0, 8148}, {9, 8148}};
    for (const auto& [status, bitmap] : pictures) {
        SCOPED_TRACE(status);
        Deck().SetStatus(status);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Status(), status);
        EXPECT_EQ(ShownBitmap(block), bitmap);
    }
}

TEST_F(Recorder, TheTimecodeIsWrittenWhenItChanges)
{
    ASSERT_TRUE(block.Start());
    Deck().SetTimecode(400000);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("status")) << "the first reading";
    EXPECT_TRUE(block.Renewed("timecode"));
    EXPECT_EQ(Timecode(), 400000);
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("timecode"));
    EXPECT_FALSE(block.Renewed("status")) << "the status stayed";
    Deck().SetTimecode(800000);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("timecode"));
    EXPECT_EQ(Timecode(), 800000);
    // The unknown time is written only after another reading.
    Deck().SetTimecode(TIME_UNKNOWN);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("timecode"));
}

TEST_F(Recorder, TriggersSendTheirCommandsWhileRunningOnly)
{
    ASSERT_TRUE(block.Start());
    Deck().TakeCalls();
    EXPECT_FALSE(block.FireTrigger("play")) << "a trigger of the run only";
    EXPECT_THAT(Deck().TakeCalls(), IsEmpty()) << "not running yet";
    SetRunning(block, true);
    for (const char* trigger : {"rewind", "step_backward", "pause", "stop", "play", "step_forward", "fast_forward",
                                "record", "pause_record"})
        ASSERT_TRUE(block.FireTrigger(trigger));
    EXPECT_THAT(Deck().TakeCalls(), ElementsAre("Rewind", "StepBackward", "Pause", "Stop", "Play", "StepForward",
                                                "FastForward", "Record", "PauseRecord"));
    // Play twice while playing: two calls, one write of the status.
    Deck().SetStatus(IVideoTapeRecorderDevice::kPlaying);
    int writes = 0;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(block.FireTrigger("play"));
        ASSERT_TRUE(block.Execute());
        writes += block.Renewed("status") ? 1 : 0;
    }
    EXPECT_THAT(Deck().TakeCalls(), ElementsAre("Play", "Play"));
    EXPECT_EQ(writes, 1);
    SetRunning(block, false);
}

TEST_F(Recorder, DoneClosesAndKeepsTheLastPictureAndTheNextInitShowsNoneKnown)
{
    ASSERT_TRUE(block.Start());
    Deck().SetStatus(IVideoTapeRecorderDevice::kRecording);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(ShownBitmap(block), 8155u);
    block.Finish();
    EXPECT_EQ(Deck().OpenCount(), 0);
    EXPECT_THAT(Deck().TakeCalls(), ElementsAre("Open", "Close"));
    EXPECT_EQ(ShownBitmap(block), 8155u);
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(ShownBitmap(block), 8148u);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("status")) << "the first reading after an open is always written";
    EXPECT_EQ(ShownBitmap(block), 8155u);
}

TEST_F(Recorder, ANewDeviceNameSwitchesWhileRunningAndWaitsWhileStopped)
{
    ASSERT_TRUE(block.SetString("device_name", "studio"));
    EXPECT_THAT(Deck().TakeCalls(), IsEmpty()) << "nothing is opened while stopped";
    ASSERT_TRUE(block.Start());
    EXPECT_THAT(Deck().TakeCalls(), ElementsAre("Open"));
    SetRunning(block, true);
    ASSERT_TRUE(block.SetString("device_name", "edit suite"));
    EXPECT_THAT(Deck().TakeCalls(), ElementsAre("Close", "Open"));
    EXPECT_EQ(Deck().OpenCount(), 1);
    SetRunning(block, false);
}

TEST_F(Recorder, AnOpenThatFailsWarnsAndLeavesNothingToClose)
{
    Deck().FailNextOpen();
    ASSERT_TRUE(block.Start());
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_EQ(block.messages[0],
              "2: The specified device () could not be opened. The following exception occurred: The recorder does "
              "not answer.\n\n");
    SetRunning(block, true);
    ASSERT_TRUE(block.FireTrigger("play"));
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("status"));
    SetRunning(block, false);
    block.Finish();
    EXPECT_THAT(Deck().TakeCalls(), ElementsAre("Open")) << "no command and no close";
    EXPECT_EQ(ShownBitmap(block), 8148u);
}

// In a patch run by the engine the block polls the recorder by itself.
TEST(RecorderInAPatch, TheEngineRunsItEvery20MsAndItFollowsTheRecorder)
{
    Deck().SetStatus(IVideoTapeRecorderDevice::kStopped);
    Deck().TakeCalls();
    RunningPatch patch;
    IBlock* deck = patch.Add("base", "video_tape_recorder", "deck");
    ASSERT_TRUE(patch.Start());
    auto status = [&] {
        IDatatype* output = Pins(deck).GetOutputs()->GetItem("status")->GetDatatype();
        return output ? dynamic_cast<IInt&>(*output).GetValue() : -100;
    };
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return status() == IVideoTapeRecorderDevice::kStopped; }));
    Deck().SetStatus(IVideoTapeRecorderDevice::kPlaying);
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return status() == IVideoTapeRecorderDevice::kPlaying; }));
    ASSERT_TRUE(SetParameter(deck, "fast_forward", "trigger", [](IDatatype*) {}));
    patch.Stop();
    EXPECT_THAT(Deck().TakeCalls(), ElementsAre("Open", "FastForward", "Close"));
    EXPECT_EQ(Deck().OpenCount(), 0);
}

}  // namespace video_tape_recorder_test
