// The tape recorder device of the module QevSystemDirectX on this machine,
// whose FireWire bus has no deck: its enumerator, made by the kernel, lists
// none, and the base catalog's tape recorder block, whose default device the
// kernel cannot find, warns once and writes nothing. (A device of an id that
// no deck has answers status 0 and timecode 0: video_tape_recorder_device_test.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "kernel/core/counted_ref.h"
#include "qev/IKernelServices.h"
#include "qev/IVideoTapeRecorderDevice.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace video_tape_recorder_machine_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kRecorder = "video_tape_recorder_device";

TEST(RecorderOnThisMachine, TheEnumeratorListsNoDeck)
{
    Held<IDeviceEnumerator> decks(Services().CreateDeviceEnumerator("system", kRecorder));
    ASSERT_NE(decks.get(), nullptr);
    EXPECT_EQ(decks->GetDeviceCount(), 0);
}

TEST(RecorderOnThisMachine, TheBaseBlockWarnsOnceAndWritesNothing)
{
    DrivenBlock block("video_tape_recorder");
    ASSERT_TRUE(block.Start());
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_THAT(block.messages[0], ::testing::StartsWith("2: The specified device () could not be opened."));
    SetRunning(block, true);
    ASSERT_TRUE(block.FireTrigger("play"));
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("status"));
    EXPECT_FALSE(block.Renewed("timecode"));
    SetRunning(block, false);
    block.Finish();
    EXPECT_EQ(block.messages.size(), 1u) << "one warning";
}

}  // namespace video_tape_recorder_machine_test
