// The extractor "OpenNIExtractor" on a recording played as its sensor
// through the OpenNI 1 run time (QEV_OPENNI_DEVICE_RECORDING), made at test
// time by the run time's own recorder from mock generators (depth and image
// at 640 x 480 @ 30, every frame's pixels known): the depth and image it
// outputs are the recorded frames, and what "RecordCapturedStreams" writes,
// in the kernel library and in the console host, the player "OniPlayer"
// plays back frame for frame, pixel for pixel. Also the recorder's refusals
// and a damaged recording named as the sensor.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "common/files/testing/small_disk.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/busy_cores.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"
#include "catalogs/rgbd_openni/testing/block_pins.h"

namespace openni_device_recording_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::testing::rgbd_openni;

constexpr const char* kCatalog = "RGB-D_OpenNI";
constexpr const char* kVariable = "QEV_OPENNI_DEVICE_RECORDING";
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 20;

// The frames the mock recorder writes (testing/mock_recorder.cpp).
std::vector<std::uint16_t> RecordedDepth(int n)
{
    std::vector<std::uint16_t> depth(static_cast<std::size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            depth[static_cast<std::size_t>(y * kWidth + x)] =
                static_cast<std::uint16_t>(500 + (7 * x + 3 * y + 11 * n) % 3000);
    return depth;
}
std::vector<std::uint8_t> RecordedImage(int n)
{
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kWidth * kHeight * 3));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* pixel = &image[static_cast<std::size_t>((y * kWidth + x) * 3)];
            pixel[0] = static_cast<std::uint8_t>(x + n);
            pixel[1] = static_cast<std::uint8_t>(y);
            pixel[2] = static_cast<std::uint8_t>((x ^ y) + 5 * n);
        }
    return image;
}

bool Run(std::vector<std::string> arguments)
{
    tqc::ProgramOptions quiet;
    quiet.out = tqc::ProgramStream::kDiscard;
    return tqc::RunProgram(std::move(arguments), quiet) == 0;
}

// The recording of that many frames in the folder ("" when it could not be
// made): a template of the tests' recorder program gives the mock
// generators their properties.
std::string MakeRecording(const tqc::testing::TestFolder& folder, int frames)
{
    const std::string templatePath = folder / "template.oni";
    const std::string path = folder / "sensor.oni";
    if (!Run({QEV_OPENNI1_TEST_RECORDER, templatePath, "1", "colour"}) ||
        !Run({QEV_OPENNI1_MOCK_RECORDER, templatePath, path, std::to_string(frames)}))
        return {};
    return path;
}

// An output image's rows, without their padding, as values of T.
template <class T>
std::vector<T> Rows(DrivenBlock& block, const char* output, int channels)
{
    auto& image = dynamic_cast<IImage&>(*block.Output(output));
    std::vector<T> values;
    const auto* data = static_cast<const std::uint8_t*>(image.GetRoiData());
    for (std::int32_t row = 0; row < image.GetHeight(); ++row) {
        const auto* line = reinterpret_cast<const T*>(data + static_cast<std::ptrdiff_t>(row) * image.GetStep());
        values.insert(values.end(), line, line + image.GetWidth() * channels);
    }
    return values;
}

// The frame numbers of the depth and the image that a block output, each
// checked pixel for pixel against the recorded frame (depth scaled by
// `depthScale`, as the player outputs it); a frame output again by the next
// execution (the tests execute without waiting for a notice) is counted
// once.
struct Frames {
    std::vector<int> depth;
    std::vector<int> image;
};

void Take(DrivenBlock& block, const char* depthOutput, const char* imageOutput, int depthScale, Frames* frames)
{
    if (block.Renewed(depthOutput)) {
        std::vector<std::uint16_t> depth = Rows<std::uint16_t>(block, depthOutput, 1);
        ASSERT_EQ(depth.size(), static_cast<std::size_t>(kWidth * kHeight));
        for (std::uint16_t& value : depth)
            value = static_cast<std::uint16_t>(value / depthScale);
        const int n = (depth[0] - 500) / 11;
        if (frames->depth.empty() || frames->depth.back() != n) {
            EXPECT_EQ(depth, RecordedDepth(n)) << depthOutput << " frame " << n;
            frames->depth.push_back(n);
        }
    }
    if (block.Renewed(imageOutput)) {
        const std::vector<std::uint8_t> image = Rows<std::uint8_t>(block, imageOutput, 3);
        ASSERT_EQ(image.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
        const int n = image[0];
        if (frames->image.empty() || frames->image.back() != n) {
            EXPECT_EQ(image, RecordedImage(n)) << imageOutput << " frame " << n;
            frames->image.push_back(n);
        }
    }
}

// In a process of its own (the sensor is chosen when the first block is
// made), with a recording of that many frames in a folder of its own and no
// simulated sensor asked for.
void WithRecording(int frames, const std::function<void(const tqc::testing::TestFolder&, const std::string&)>& checks)
{
    InOwnProcess([&] {
        const tqc::testing::TestFolder folder;
        const std::string source = MakeRecording(folder, frames);
        ASSERT_FALSE(source.empty());
        ::unsetenv("QEV_RGBD_SIMULATED");
        checks(folder, source);
    });
}

bool StrictlyRising(const std::vector<int>& frames)
{
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i] <= frames[i - 1])
            return false;
    return true;
}

// What the player plays of a recording, as fast as it reads, to its end (a
// recording its recorder did not live to end gives no end: what it played
// in 400 executions).
Frames Played(const std::string& path, bool ended = true)
{
    Frames frames;
    DrivenBlock player("OniPlayer", kCatalog);
    EXPECT_TRUE(player.SetString("File_Path", path));
    EXPECT_TRUE(player.SetInt("Skeleton_Type", 0));
    EXPECT_TRUE(player.SetBool("Repeat", false));
    EXPECT_TRUE(player.SetDouble("Playback_Speed", 0.0));
    EXPECT_TRUE(player.Start()) << ::testing::PrintToString(player.Messages());
    SetRunning(player, true);
    for (int i = 0; i < 400 && !Heard(player, "Eof Reached\n"); ++i) {
        EXPECT_TRUE(player.Execute());
        Take(player, "DepthMap", "WebcamImage", 4, &frames);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(!ended || Heard(player, "Eof Reached\n"));
    // What was read before the end of the file (an execution waits up to
    // 1 s for a read).
    EXPECT_TRUE(player.Execute());
    Take(player, "DepthMap", "WebcamImage", 4, &frames);
    SetRunning(player, false);
    player.Finish();
    return frames;
}

// The extractor recording what it captures into `captured`, on the
// recording played as its sensor, read once through at its recorded pace
// (20 frames in 0.63 s): the frames it took; `during` sees the block before
// its end.
Frames Capture(const std::string& source, const std::string& captured,
               const std::function<void(DrivenBlock&)>& during = nullptr)
{
    ::setenv(kVariable, source.c_str(), 1);
    Frames taken;
    DrivenBlock block("OpenNIExtractor", kCatalog);
    EXPECT_EQ(block.GetInt("Kinect_ID"), 1);
    EXPECT_TRUE(block.SetInt("Skeleton_Type", 0));
    EXPECT_TRUE(block.SetBool("RecordCapturedStreams", true));
    EXPECT_TRUE(block.SetString("Record_Path", captured));
    if (!block.Start()) {
        ADD_FAILURE() << ::testing::PrintToString(block.Messages());
        return taken;
    }
    SetRunning(block, true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((taken.depth.empty() || taken.depth.back() < kFrames - 1) && std::chrono::steady_clock::now() < end) {
        EXPECT_TRUE(block.Execute());
        Take(block, "Map_1", "Image_1", 1, &taken);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    if (during)
        during(block);
    SetRunning(block, false);
    block.Finish();
    return taken;
}

// A patch of the extractor recording into `captured`, saved to `path`.
void SaveRecordingPatch(const std::string& path, const std::string& captured)
{
    RunningPatch patch;
    IBlock* sensor = patch.Add(kCatalog, "OpenNIExtractor", "sensor");
    ASSERT_TRUE(SetInt(sensor, "Skeleton_Type", 0));
    ASSERT_TRUE(SetBool(sensor, "RecordCapturedStreams", true));
    ASSERT_TRUE(SetString(sensor, "Record_Path", captured));
    patch.Patch().SavePatch(path.c_str(), "base", "qevx");
}

TEST(OpenNIDeviceRecording, TheExtractorOutputsTheRecordedFramesAndRecordsThemForThePlayer)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
    WithRecording(kFrames, [](const tqc::testing::TestFolder& folder, const std::string& source) {
        const std::string captured = folder / "captured.oni";
        const Frames taken = Capture(source, captured);
        ASSERT_FALSE(taken.depth.empty());
        EXPECT_EQ(taken.depth.back(), kFrames - 1);
        EXPECT_TRUE(StrictlyRising(taken.depth)) << ::testing::PrintToString(taken.depth);
        EXPECT_TRUE(StrictlyRising(taken.image)) << ::testing::PrintToString(taken.image);
        // Paced by the recording: most frames are seen.
        EXPECT_GE(taken.depth.size(), static_cast<std::size_t>(kFrames / 2));
        std::printf("the extractor took %zu depth and %zu image frames of %d\n", taken.depth.size(),
                    taken.image.size(), kFrames);
        // What it recorded are the frames it took, each once.
        const Frames played = Played(captured);
        EXPECT_EQ(played.depth, taken.depth);
        EXPECT_EQ(played.image, taken.image);
    });
}

// The recording of 60 frames as the sensor, with eight threads keeping the
// machine's cores busy: every frame reaches the outputs once, its depth
// beside its own image (the recorded frame numbers the pixels carry), none
// dropped.
TEST(OpenNIDeviceRecording, EveryDepthFrameComesBesideItsOwnImageUnderLoad)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
    constexpr int kLongRecording = 60;
    WithRecording(kLongRecording, [](const tqc::testing::TestFolder&, const std::string& source) {
        ::setenv(kVariable, source.c_str(), 1);
        std::vector<std::pair<int, int>> pairs;
        {
            const BusyCores busy(8, std::chrono::seconds(30));
            DrivenBlock block("OpenNIExtractor", kCatalog);
            ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
            ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
            SetRunning(block, true);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while ((pairs.empty() || pairs.back().first < kLongRecording - 1) &&
                   std::chrono::steady_clock::now() < end) {
                ASSERT_TRUE(block.Execute());
                const bool depth = block.Renewed("Map_1");
                const bool image = block.Renewed("Image_1");
                if (depth) {
                    const std::vector<std::uint16_t> map = Rows<std::uint16_t>(block, "Map_1", 1);
                    const int n = (map[0] - 500) / 11;
                    const int m = image ? Rows<std::uint8_t>(block, "Image_1", 3)[0] : -1;
                    if (pairs.empty() || pairs.back().first != n)
                        pairs.emplace_back(n, m);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            SetRunning(block, false);
            block.Finish();
            EXPECT_FALSE(Heard(block, "dropped")) << ::testing::PrintToString(block.Messages());
        }
        std::vector<std::pair<int, int>> expected;
        for (int n = 0; n < kLongRecording; ++n)
            expected.emplace_back(n, n);
        EXPECT_EQ(pairs, expected);
    });
}

// The extractor saved in a patch, recording what it captures, run twice by
// the console host on the recording played as its sensor: the file of the
// second run plays back as the recording's frames, in order, the last one
// among them.
TEST(OpenNIDeviceRecording, TheConsoleHostRecordsTheRecordingPlayedAsItsSensor)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
    WithRecording(kFrames, [](const tqc::testing::TestFolder& folder, const std::string& source) {
        const std::string captured = folder / "captured.oni";
        const std::string patchPath = folder / "openni1_recording.qevx";
        SaveRecordingPatch(patchPath, captured);
        // The console's runs choose the sensor; this process keeps its own.
        ::setenv(kVariable, source.c_str(), 1);
        ExpectRunsInConsole(QEV_CONSOLE, patchPath, folder, {}, 2.0);
        ::unsetenv(kVariable);
        const Frames played = Played(captured);
        ASSERT_FALSE(played.depth.empty());
        EXPECT_EQ(played.depth.back(), kFrames - 1);
        EXPECT_GE(played.depth.size(), static_cast<std::size_t>(kFrames / 2));
        EXPECT_TRUE(StrictlyRising(played.depth)) << ::testing::PrintToString(played.depth);
        EXPECT_TRUE(StrictlyRising(played.image)) << ::testing::PrintToString(played.image);
        std::printf("the console recorded %zu depth and %zu image frames of %d\n", played.depth.size(),
                    played.image.size(), kFrames);
    });
}

// A recording whose disk fills (a file system of 4 MB of its own, two or
// three frames): no signal (the run time's recorder is not called once its
// writes are refused), the refusal told with the file and the system's
// reason, and what reached the file plays in the player, every frame in it
// whole, up to the last.
TEST(OpenNIDeviceRecording, ADiskThatFillsEndsTheRecordingToldAndWholeToItsLastFrame)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
    WithRecording(kFrames, [](const tqc::testing::TestFolder& folder, const std::string& source) {
        const tqc::testing::SmallDisk disk(folder / "disk", 4 * 1024 * 1024);
        if (disk.Path().empty()) {
            std::printf("skipped: %s\n", disk.Reason().c_str());
            return;
        }
        const std::string captured = disk / "captured.oni";
        Capture(source, captured, [&](DrivenBlock& block) {
            EXPECT_TRUE(Heard(block, "No space left on device")) << ::testing::PrintToString(block.Messages());
            EXPECT_TRUE(Heard(block, captured)) << ::testing::PrintToString(block.Messages());
        });
        const Frames played = Played(captured);
        ASSERT_FALSE(played.depth.empty());
        EXPECT_LT(played.depth.size(), static_cast<std::size_t>(kFrames));
        EXPECT_TRUE(StrictlyRising(played.depth)) << ::testing::PrintToString(played.depth);
        std::printf("the full disk kept %zu depth and %zu image frames\n", played.depth.size(), played.image.size());
    });
}

// Over an existing recording the take is written beside it, as
// "<name>.partial", and put in its place once ended whole: while it runs,
// and when the console running it is killed, the earlier recording is as
// it was.
TEST(OpenNIDeviceRecording, ATakeOverAnEarlierRecordingIsWrittenBesideItAndReplacesItWhole)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
    WithRecording(kFrames, [](const tqc::testing::TestFolder& folder, const std::string& source) {
        const std::string captured = folder.Write("captured.oni", "an earlier recording");
        const Frames taken = Capture(source, captured, [&](DrivenBlock&) {
            std::ifstream earlier(captured, std::ios::binary);
            EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(earlier), {}) == "an earlier recording")
                << "the earlier recording changed while the take ran";
            struct stat partial {};
            EXPECT_EQ(::stat((captured + ".partial").c_str(), &partial), 0);
        });
        struct stat left {};
        EXPECT_NE(::stat((captured + ".partial").c_str(), &left), 0);
        const Frames played = Played(captured);
        EXPECT_EQ(played.depth, taken.depth);
    });
}

// The console recording over an earlier recording, killed in the middle of
// its take: the earlier recording is as it was, and the take beside it
// (its counts put in from its first frame) plays its frames in order.
TEST(OpenNIDeviceRecording, AKilledConsoleLeavesTheEarlierRecordingAndItsTakeBeside)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
    WithRecording(kFrames, [](const tqc::testing::TestFolder& folder, const std::string& source) {
        const std::string captured = folder.Write("captured.oni", "an earlier recording");
        const std::string patchPath = folder / "openni1_recording.qevx";
        SaveRecordingPatch(patchPath, captured);
        tqc::testing::TestProcess console({QEV_CONSOLE, patchPath, "--nowindow"}, folder / "run.out",
                                          folder / "run.err", {std::string(kVariable) + "=" + source});
        ASSERT_TRUE(console.Started());
        // Killed once the take holds a few frames (the recording plays 20 in
        // 0.63 s).
        const std::string partial = captured + ".partial";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        struct stat taken {};
        while ((::stat(partial.c_str(), &taken) != 0 || taken.st_size < 3'000'000) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A checkpoint of its counts past.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        console.Signal(SIGKILL);
        console.Wait();
        std::ifstream earlier(captured, std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(earlier), {}) == "an earlier recording")
            << "the earlier recording changed";
        const Frames played = Played(partial, false);
        ASSERT_FALSE(played.depth.empty());
        EXPECT_TRUE(StrictlyRising(played.depth)) << ::testing::PrintToString(played.depth);
        std::printf("the killed take kept %zu depth and %zu image frames\n", played.depth.size(),
                    played.image.size());
    });
}

struct RefusalCase {
    const char* name;
    const char* recordPath;  // in the folder; a folder itself, a FIFO
    bool fifo;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RecorderRefusals : public ::testing::TestWithParam<RefusalCase> {};

// A destination that is no regular file never reaches the run time's
// recorder: Init fails at once with the destination's text.
TEST_P(RecorderRefusals, FailInitAtTheDestination)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
    const RefusalCase c = GetParam();
    WithRecording(2, [&c](const tqc::testing::TestFolder& folder, const std::string& source) {
        const std::string path = folder / c.recordPath;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        }
        ::setenv(kVariable, source.c_str(), 1);
        DrivenBlock block("OpenNIExtractor", kCatalog);
        ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
        ASSERT_TRUE(block.SetBool("RecordCapturedStreams", true));
        ASSERT_TRUE(block.SetString("Record_Path", path));
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(Heard(block, "Kinect 1 Error: setting recorder destination failed: Cannot write the recording "))
            << ::testing::PrintToString(block.Messages());
        EXPECT_TRUE(Heard(block, c.message)) << ::testing::PrintToString(block.Messages());
        block.Finish();
    });
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RecorderRefusals,
    ::testing::Values(RefusalCase{"folder", ".", false, "it is a folder, not a file"},
                      RefusalCase{"fifo", "pipe.oni", true, "pipe.oni"},
                      RefusalCase{"missing_folder", "no/such/folder/x.oni", false, "\" does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

// A recording named as the sensor that is damaged or no file fails Init
// with the reason, before the run time's player sees it.
TEST(OpenNIDeviceRecording, ADamagedRecordingAsTheSensorFailsInit)
{
    InOwnProcess([] {
        const tqc::testing::TestFolder folder;
        const std::string path = folder / "broken.oni";
        std::ofstream(path, std::ios::binary) << "garbagegarbage";
        ::unsetenv("QEV_RGBD_SIMULATED");
        ::setenv(kVariable, path.c_str(), 1);
        DrivenBlock block("OpenNIExtractor", kCatalog);
        ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(Heard(block, "Error: error initializing Kinect: the recording \"" + path + "\" is damaged at offset 0"))
            << ::testing::PrintToString(block.Messages());
        block.Finish();
    });
}

}  // namespace openni_device_recording_test
