// What the Kinect SDK 1 extractor computes apart from the kernel: the
// stream format and initialisation flag table, the depth split of a scripted
// frame, the player blobs, the stable user numbering, the smoothing sets,
// the device list items, the events and the simulated sensor's frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/rgbd_kinectsdk/audio_fifo.h"
#include "catalogs/rgbd_kinectsdk/sensor/face_tracker.h"
#include "catalogs/rgbd_kinectsdk/sensor/static_media_buffer.h"
#include "catalogs/rgbd_kinectsdk/depth_split.h"
#include "catalogs/rgbd_kinectsdk/kinect_extractor_sdk.h"
#include "catalogs/rgbd_kinectsdk/sensor/nui_runtime.h"
#include "catalogs/rgbd_kinectsdk/sensor/simulated_sensor.h"
#include "catalogs/rgbd_common/wait_event.h"
#include "catalogs/rgbd_kinectsdk/skeleton_smoothing.h"
#include "catalogs/rgbd_kinectsdk/stream_formats.h"
#include "catalogs/rgbd_common/user_numbering.h"

namespace kinect_sdk_logic_test {

using namespace Qev;
using namespace Qev::kinect;
using Qev::rgbd::CUserNumbering;

// ---- Formats and flags ---------------------------------------------------------------------

struct FormatCase {
    bool color;  // the image table, else the depth table
    std::int32_t value;
    bool enabled;
    std::int32_t width, height, colorModel, pixelModel, imageType, resolution;
    std::uint32_t flag;
};
void PrintTo(const FormatCase& c, std::ostream* out) { *out << (c.color ? "Image_Format " : "DepthMap_Format ") << c.value; }

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, GiveTheStreamItsSizeLayoutTypeAndFlag)
{
    const FormatCase& c = GetParam();
    const StreamFormat f = c.color ? ColorFormat(c.value) : DepthFormat(c.value);
    EXPECT_EQ(f.enabled, c.enabled);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    EXPECT_EQ(f.colorModel, c.colorModel);
    EXPECT_EQ(f.pixelModel, c.pixelModel);
    if (c.enabled) {
        EXPECT_EQ(f.imageType, c.imageType);
        EXPECT_EQ(f.resolution, c.resolution);
    }
    EXPECT_EQ(f.initFlag, c.flag);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Formats,
    ::testing::Values(FormatCase{true, 0, false, 640, 480, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 0, 0, 0},
                      FormatCase{true, 1, true, 640, 480, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 1, 2, 0x2},
                      FormatCase{true, 2, true, 640, 480, COLOR_MODEL_BW, PIXEL_MODEL_16U, 5, 2, 0x2},
                      FormatCase{true, 3, true, 1280, 960, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 1, 3, 0x2},
                      FormatCase{false, 0, false, 640, 480, COLOR_MODEL_BW, PIXEL_MODEL_16U, 0, 0, 0},
                      FormatCase{false, 1, true, 80, 60, COLOR_MODEL_BW, PIXEL_MODEL_16U, 0, 0, 0x1},
                      FormatCase{false, 2, true, 320, 240, COLOR_MODEL_BW, PIXEL_MODEL_16U, 0, 1, 0x1},
                      FormatCase{false, 3, true, 640, 480, COLOR_MODEL_BW, PIXEL_MODEL_16U, 4, 2, 0x20}));

struct FlagsCase {
    std::int32_t image, depth, skeleton, audio;
    std::uint32_t flags;
};
void PrintTo(const FlagsCase& c, std::ostream* out)
{
    *out << c.image << "/" << c.depth << "/" << c.skeleton << "/" << c.audio;
}
class Flags : public ::testing::TestWithParam<FlagsCase> {};
TEST_P(Flags, AddUpTheStreamsSkeletonAndAudio)
{
    const FlagsCase& c = GetParam();
    EXPECT_EQ(InitializationFlags(c.image, c.depth, c.skeleton, c.audio), c.flags);
}
INSTANTIATE_TEST_SUITE_P(Table, Flags,
                         ::testing::Values(FlagsCase{0, 0, 0, 0, 0x0}, FlagsCase{1, 2, 3, 0, 0x2 | 0x1 | 0x8},
                                           FlagsCase{2, 3, 2, 1, 0x2 | 0x20 | 0x8 | 0x10000000},
                                           FlagsCase{0, 1, 1, 4, 0x1 | 0x10000000},
                                           FlagsCase{3, 0, 0, 5, 0x2}, FlagsCase{0, 0, 0, 6, 0x0}));

// ---- Depth split and blobs -----------------------------------------------------------------

TEST(DepthSplit, ShiftsOutThePlayerIndexAndKeepsItsLowThreeBits)
{
    // Depths 0, 1, 800, 4000 and 8191 mm with players 0 .. 7, in rows wider
    // than the image (padding left alone).
    const std::vector<std::uint16_t> raw = {0 << 3 | 0, 1 << 3 | 1, 800 << 3 | 2, 4000 << 3 | 7, 0xffff, 0xaaaa,
                                            8191 << 3 | 6, 2 << 3 | 3, 9 << 3 | 4, 3 << 3 | 5, 0x1234, 0xaaaa};
    std::vector<std::uint16_t> depth(12, 0x5555), player(12, 0x5555);
    SplitDepth(raw.data(), 6 * 2, depth.data(), 6 * 2, player.data(), 6 * 2, 5, 2);
    EXPECT_EQ(depth, (std::vector<std::uint16_t>{0, 1, 800, 4000, 8191, 0x5555, 8191, 2, 9, 3, 0x1234 >> 3, 0x5555}));
    EXPECT_EQ(player, (std::vector<std::uint16_t>{0, 1, 2, 7, 7, 0x5555, 6, 3, 4, 5, 4, 0x5555}));
}

TEST(LabelBoundsOf, EachPlayerCountsItsPixelsAndBounds)
{
    // 6 x 4: player 1 a 2 x 2 square, player 2 one pixel, player 3 one row,
    // 7 (no player) ignored, players 4 .. 6 absent.
    const std::vector<std::uint16_t> labels = {1, 1, 0, 0, 7, 0,  //
                                               1, 1, 0, 2, 0, 0,  //
                                               0, 0, 0, 0, 0, 0,  //
                                               3, 3, 3, 0, 0, 0};
    std::vector<std::uint8_t> bytes(24, 99);
    const auto bounds = FindPlayerBounds(labels.data(), 12, bytes.data(), 6, 6, 4);
    ASSERT_EQ(bounds.size(), 6u);
    EXPECT_EQ(bytes[4], 7);
    EXPECT_EQ(bytes[9], 2);
    const LabelBounds& one = bounds[0];
    EXPECT_EQ(one.count, 4);
    EXPECT_EQ(one.minX, 0);
    EXPECT_EQ(one.maxX, 1);
    EXPECT_EQ(one.minY, 0);
    EXPECT_EQ(one.maxY, 1);
    EXPECT_EQ(bounds[1].count, 1);
    EXPECT_EQ(bounds[1].maxX - bounds[1].minX, 0);  // a single pixel: a blob of 0 x 0
    EXPECT_EQ(bounds[1].maxY - bounds[1].minY, 0);
    EXPECT_EQ(bounds[2].count, 3);
    EXPECT_EQ(bounds[2].maxX - bounds[2].minX, 2);
    EXPECT_EQ(bounds[2].maxY - bounds[2].minY, 0);  // a single row
    EXPECT_EQ(bounds[3].count, 0);
    EXPECT_EQ(bounds[3].minX, 6);  // start values kept: width, height, 0, 0
    EXPECT_EQ(bounds[3].minY, 4);

    std::vector<std::uint8_t> mask(4, 1);
    FillLabelMask(bytes.data(), 6, 0, 0, 2, 2, 1, mask.data(), 2);
    EXPECT_EQ(mask, (std::vector<std::uint8_t>{255, 255, 255, 255}));
    FillLabelMask(bytes.data(), 6, 2, 0, 2, 2, 2, mask.data(), 2);
    EXPECT_EQ(mask, (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

// ---- User numbering ------------------------------------------------------------------------

struct NumberingCase {
    const char* name;
    std::vector<std::vector<std::int32_t>> passes;  // the slots seen in each pass
    // Per pass: "slot:number" of the users, then "+n" new and "-n" lost.
    std::vector<std::string> expected;
    std::int32_t next;
};
void PrintTo(const NumberingCase& c, std::ostream* out) { *out << c.name; }

std::string Describe(const CUserNumbering::Pass& pass)
{
    std::string text;
    for (const auto& [slot, number] : pass.users)
        text += std::to_string(slot) + ":" + std::to_string(number) + " ";
    for (std::int32_t number : pass.newNumbers)
        text += "+" + std::to_string(number) + " ";
    for (std::int32_t number : pass.lostNumbers)
        text += "-" + std::to_string(number) + " ";
    return text;
}

class Numbering : public ::testing::TestWithParam<NumberingCase> {};
TEST_P(Numbering, KeepsNumbersAndHandsALostOneOutFirst)
{
    CUserNumbering numbering;
    std::vector<std::string> seen;
    for (const auto& slots : GetParam().passes)
        seen.push_back(Describe(numbering.Update(slots)));
    EXPECT_EQ(seen, GetParam().expected);
    EXPECT_EQ(numbering.Next(), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Numbering,
    ::testing::Values(
        NumberingCase{"nobody", {{}, {}}, {"", ""}, 1},
        NumberingCase{"two users, the first leaves, a newcomer takes its number",
                      {{1, 2}, {2}, {2, 4}},
                      {"1:1 2:2 +1 +2 ", "2:2 -1 ", "2:2 4:1 +1 "},
                      3},
        NumberingCase{"one leaves as another enters in the same pass",
                      {{1, 2}, {2, 3}, {2, 3, 5}},
                      {"1:1 2:2 +1 +2 ", "2:2 3:3 +3 -1 ", "2:2 3:3 5:1 +1 "},
                      4},
        NumberingCase{"two lost in one pass: the last in slot order comes first",
                      {{1, 2, 3}, {2}, {2, 6}, {2, 5, 6}},
                      {"1:1 2:2 3:3 +1 +2 +3 ", "2:2 -1 -3 ", "2:2 6:3 +3 ", "2:2 5:1 6:3 +1 "},
                      4},
        NumberingCase{"a newcomer before a slot that keeps its number does not hand that number out",
                      {{6}, {1, 6}, {1, 5, 6}},
                      {"6:1 +1 ", "1:2 6:1 +2 ", "1:2 5:3 6:1 +3 "},
                      4},
        NumberingCase{"a slot kept across passes keeps its number",
                      {{3}, {3}, {3}},
                      {"3:1 +1 ", "3:1 ", "3:1 "},
                      2}));

// ---- Smoothing -----------------------------------------------------------------------------

TEST(Smoothing, EachLevelRunsFromItsSetToTheLast)
{
    EXPECT_EQ(SmoothingSequence(0), std::vector<std::int32_t>{});
    EXPECT_EQ(SmoothingSequence(1), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(SmoothingSequence(2), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(SmoothingSequence(3), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(SmoothingSequence(4), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(SmoothingSequence(5), std::vector<std::int32_t>{});
    EXPECT_FLOAT_EQ(kSmoothingSets[1].jitterRadius, 0.05f);
    EXPECT_FLOAT_EQ(kSmoothingSets[1].maxDeviationRadius, 0.04f);
    EXPECT_FLOAT_EQ(kSmoothingSets[3].prediction, 1.0f);
}

// ---- Device list ---------------------------------------------------------------------------

TEST(DeviceList, DeclaredAndRefreshedItems)
{
    EXPECT_EQ(DeclaredSensorItems(0), std::vector<std::string>{"No Kinect Found"});
    EXPECT_EQ(DeclaredSensorItems(2), (std::vector<std::string>{"None", "Kinect 1", "Kinect 2"}));
    EXPECT_EQ(RefreshedSensorItems(2), (std::vector<std::string>{"No Kinect Found", "Kinect 1", "Kinect 2"}));
    EXPECT_EQ(RefreshedSensorItems(0), std::vector<std::string>{"No Kinect Found"});
    EXPECT_EQ(RefreshedSensorValue(2, 2), 2);  // kept
    EXPECT_EQ(RefreshedSensorValue(2, 1), 1);  // its sensor unplugged
    EXPECT_EQ(RefreshedSensorValue(0, 1), 1);
    EXPECT_EQ(RefreshedSensorValue(1, 0), 0);
}

// ---- Events --------------------------------------------------------------------------------

TEST(WaitEvents, AutoResetIsTakenOnceManualStaysSet)
{
    CWaitEvent automatic(false), manual(true);
    automatic.Set();
    EXPECT_TRUE(automatic.TryTake());
    EXPECT_FALSE(automatic.TryTake());
    manual.Set();
    EXPECT_EQ(CWaitEvent::WaitAny({&automatic, &manual}), 1u);
    EXPECT_TRUE(manual.TryTake());
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());
}

TEST(WaitEvents, AWaiterWakesOnTheEventSetFromAnotherThread)
{
    CWaitEvent frame(true), stop(true);
    std::atomic<std::size_t> woke{99};
    std::thread waiter([&] { woke = CWaitEvent::WaitAny({&frame, &stop}); });
    stop.Set();
    waiter.join();
    EXPECT_EQ(woke.load(), 1u);
}

// ---- Sensor layer --------------------------------------------------------------------------

TEST(SensorLayer, ProjectsOntoTheSmallDepthImage)
{
    std::int32_t x = -1, y = -1;
    TransformSkeletonToDepthImage({0.5f, 0.25f, 2.0f, 1}, &x, &y);
    EXPECT_EQ(x, static_cast<std::int32_t>(160.0f + 0.5f * 285.63f / 2.0f + 0.5f));
    EXPECT_EQ(y, static_cast<std::int32_t>(120.0f - 0.25f * 285.63f / 2.0f + 0.5f));
    TransformSkeletonToDepthImage({0.5f, 0.25f, 0.0f, 1}, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(SimulatedSensor, SignalsFramesOfThePersonAndItsSkeleton)
{
    std::shared_ptr<INuiRuntime> runtime = MakeSimulatedRuntime();
    std::int32_t count = 0;
    ASSERT_EQ(runtime->GetSensorCount(&count), kNuiOk);
    EXPECT_EQ(count, 1);
    std::shared_ptr<INuiSensor> sensor;
    EXPECT_NE(runtime->CreateSensorByIndex(1, &sensor), kNuiOk);
    ASSERT_EQ(runtime->CreateSensorByIndex(0, &sensor), kNuiOk);
    ASSERT_EQ(sensor->Initialize(kNuiUsesDepthAndPlayerIndex | kNuiUsesSkeleton), kNuiOk);
    CWaitEvent depthFrame(true), skeletonFrame(true), never(true);
    NuiStream stream = -1;
    EXPECT_NE(sensor->ImageStreamOpen(kImageColor, kResolution640x480, 0, 2, &never, &stream), kNuiOk);
    ASSERT_EQ(sensor->ImageStreamOpen(kImageDepthAndPlayerIndex, kResolution320x240, 0, 2, &depthFrame, &stream),
              kNuiOk);
    ASSERT_EQ(sensor->SkeletonTrackingEnable(&skeletonFrame, 0), kNuiOk);
    EXPECT_EQ(CWaitEvent::WaitAny({&depthFrame}), 0u);
    NuiImageFrame frame;
    ASSERT_EQ(sensor->ImageStreamGetNextFrame(stream, 0, &frame), kNuiOk);
    EXPECT_FALSE(depthFrame.IsSet());
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.pitch, 640);
    const auto* raw = reinterpret_cast<const std::uint16_t*>(frame.pixels);
    EXPECT_EQ(raw[120 * 320 + 160], kSimulatedPersonDepth << 3 | 1);  // the body
    EXPECT_EQ(raw[10 * 320 + 10], kSimulatedWallDepth << 3);          // the wall
    sensor->ImageStreamReleaseFrame(stream, &frame);
    EXPECT_EQ(CWaitEvent::WaitAny({&skeletonFrame}), 0u);
    NuiSkeletonFrame skeletons;
    ASSERT_EQ(sensor->SkeletonGetNextFrame(0, &skeletons), kNuiOk);
    EXPECT_EQ(skeletons.skeletons[0].trackingState, kSkeletonTracked);
    EXPECT_EQ(skeletons.skeletons[1].trackingState, kSkeletonNotTracked);
    EXPECT_FLOAT_EQ(skeletons.skeletons[0].joints[3].y, kSimulatedHead.y);
    // The head projects into the person's outline.
    std::int32_t x = 0, y = 0;
    TransformSkeletonToDepthImage(skeletons.skeletons[0].joints[3], &x, &y);
    EXPECT_EQ(raw[y * 320 + x] & 7, 1);
    sensor->Shutdown();
}

TEST(SensorLayer, WithoutTheSwitchThereIsNoSensor)
{
    ::unsetenv("QEV_RGBD_SIMULATED");
    std::int32_t count = -1;
    ASSERT_EQ(OpenNuiRuntime()->GetSensorCount(&count), kNuiOk);
    EXPECT_EQ(count, 0);
    ::setenv("QEV_RGBD_SIMULATED", "1", 1);
    ASSERT_EQ(OpenNuiRuntime()->GetSensorCount(&count), kNuiOk);
    EXPECT_EQ(count, 1);
    ::unsetenv("QEV_RGBD_SIMULATED");
}

// ---- Audio FIFO ----------------------------------------------------------------------------

TEST(AudioFifo, BuffersOf1024SamplesTwiceMakeBlocksOf2048BytesEvery64Ms)
{
    const AudioSizes sizes = AudioFifoSizes(1024, 1, 2);
    EXPECT_EQ(sizes.blockBytes, 2048);
    EXPECT_EQ(sizes.fifoBytes, 4096);
    // 16 000 samples of 2 bytes a second: one block of 1024 samples is 64 ms.
    EXPECT_EQ(1024 * 1000 / 16000, 64);

    CAudioFifo fifo(sizes.blockBytes, sizes.fifoBytes);
    std::vector<std::uint8_t> pass(640);  // 20 ms of audio
    std::int32_t blocks = 0, losses = 0;
    std::vector<std::uint8_t> first;
    for (int i = 0; i < 10; ++i) {  // 200 ms
        for (std::size_t b = 0; b < pass.size(); ++b)
            pass[b] = static_cast<std::uint8_t>(i * 640 + b);
        fifo.Push(pass.data(), 640, [&](const std::uint8_t* block) {
            if (blocks++ == 0)
                first.assign(block, block + 2048);
        }, [&](std::int32_t) { ++losses; });
    }
    EXPECT_EQ(blocks, 3);  // 6400 bytes: three blocks of 2048, 256 left
    EXPECT_EQ(fifo.Fill(), 6400 - 3 * 2048);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(first[641], static_cast<std::uint8_t>(640 + 1));  // in arrival order
}

TEST(AudioFifo, APassLargerThanTheFreeSpaceAfterADeliveryLosesTheRestOnce)
{
    CAudioFifo fifo(2048, 4096);
    std::vector<std::uint8_t> bytes(8000, 1);
    std::int32_t blocks = 0;
    std::vector<std::int32_t> lost;
    const auto deliver = [&](const std::uint8_t*) { ++blocks; };
    const auto loss = [&](std::int32_t n) { lost.push_back(n); };
    fifo.Push(bytes.data(), 3000, deliver, loss);  // 3000 held: one block out, 952 held
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(fifo.Fill(), 952);
    fifo.Push(bytes.data(), 8000, deliver, loss);  // fills, delivers once, fills again, the rest lost
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(fifo.Fill(), 4096);
    EXPECT_EQ(lost, std::vector<std::int32_t>{8000});
}

// The source's system mode by "Audio_Format", as its property takes it.
TEST(AudioSystemMode, EachProcessedFormatHasItsMode)
{
    const std::pair<std::int32_t, std::int32_t> table[] = {{0, -1}, {1, 0}, {2, 2}, {3, 4}, {4, 5}, {5, -1}};
    for (const auto& [format, mode] : table)
        EXPECT_EQ(AudioSystemMode(format), mode) << "Audio_Format " << format;
    EXPECT_STREQ(kAudioSystemModeKey, "{6F52C567-0360-4BD2-9617-CCBF1421C939}");
    EXPECT_EQ(kAudioSystemModeId, 2);
    EXPECT_EQ(kCaptureStreamFlags, 0x80000u);
    EXPECT_EQ(kCaptureBufferDuration, 300000);
}

// The media buffer's slots as the audio source calls them.
TEST(StaticMediaBuffer, AnswersItsSlotsWithoutCountingOrFreeing)
{
    CStaticMediaBuffer buffer;
    void* object = nullptr;
    EXPECT_EQ(buffer.QueryInterface(kUnknownIid, &object), kMediaOk);
    EXPECT_EQ(object, &buffer);
    EXPECT_EQ(buffer.QueryInterface(kMediaBufferIid, &object), kMediaOk);
    EXPECT_EQ(object, &buffer);
    EXPECT_EQ(buffer.QueryInterface("{6F52C567-0360-4BD2-9617-CCBF1421C939}", &object), kMediaNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(buffer.AddRef(), 2u);
    EXPECT_EQ(buffer.AddRef(), 2u);
    EXPECT_EQ(buffer.Release(), 1u);
    std::uint32_t length = 1;
    EXPECT_EQ(buffer.GetMaxLength(&length), kMediaOk);
    EXPECT_EQ(length, 32000u);
    std::uint8_t* data = nullptr;
    EXPECT_EQ(buffer.GetBufferAndLength(&data, &length), kMediaOk);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(length, 0u) << "empty once made";
    buffer.SetLength(640);
    EXPECT_EQ(buffer.GetBufferAndLength(nullptr, &length), kMediaOk);
    EXPECT_EQ(length, 640u);
    EXPECT_EQ(buffer.GetBufferAndLength(&data, nullptr), kMediaOk);
    buffer.SetLength(40000);
    EXPECT_EQ(buffer.Length(), 32000u) << "never past its storage";
}

// ---- Face tracking ------------------------------------------------------------------------

TEST(FaceCameras, EachStreamSettingHasItsCamera)
{
    struct Row {
        bool video;
        std::int32_t format;
        std::int32_t width, height;
        float focal;
    };
    const Row rows[] = {{true, 1, 640, 480, 531.15f},  {true, 3, 1280, 960, 1062.3f}, {true, 2, 0, 0, 0},
                        {true, 0, 0, 0, 0},            {false, 1, 80, 60, 71.4075f},  {false, 2, 320, 240, 285.63f},
                        {false, 3, 640, 480, 571.26f}, {false, 0, 0, 0, 0}};
    for (const Row& row : rows) {
        const FtCameraConfig camera = row.video ? VideoCameraConfig(row.format) : DepthCameraConfig(row.format);
        EXPECT_EQ(camera.width, row.width) << row.video << " " << row.format;
        EXPECT_EQ(camera.height, row.height) << row.video << " " << row.format;
        EXPECT_EQ(camera.focalLength, row.focal) << row.video << " " << row.format;
    }
}

TEST(FaceTrackerErrors, EachInitialisationCodeHasItsText)
{
    const std::pair<std::uint32_t, const char*> rows[] = {
        {0x80004003, "Kinect 2: Wrong Pointer\n"},      {0x8007000E, "Kinect 2: Out Of Memory\n"},
        {0x80070057, "Kinect 2: Invalid Args\n"},       {0x8FAC0001, "Kinect 2: Invalid Models\n"},
        {0x8FAC0007, "Kinect 2: Invalid Model Path\n"}, {0x80004005, "Kinect 2: Unknown error, code: 0x80004005\n"}};
    for (const auto& [code, text] : rows)
        EXPECT_EQ(FaceTrackerInitErrorText(2, code), text);
    EXPECT_EQ(std::vector<std::string>(kAnimationUnitLabels.begin(), kAnimationUnitLabels.end()),
              (std::vector<std::string>{"upper_lip_raiser", "jaw_lowerer", "lip_stretcher", "brow_lowerer",
                                        "lip_corner_depressor", "outer_brow_raiser"}));
}

TEST(FloatToPcm16, ConvertsWithClippingInsteadOfCopyingTheBytes)
{
    const float samples[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -2.0f, 1e-5f, std::numeric_limits<float>::quiet_NaN()};
    std::int16_t out[9] = {};
    FloatToPcm16(samples, 9, out);
    const std::int16_t expected[] = {0, 16384, -16384, 32767, -32768, 32767, -32768, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], expected[i]) << "sample " << i;
}

}  // namespace kinect_sdk_logic_test
