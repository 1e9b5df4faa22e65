// The OniPlayer's work on recorded frames. The per-frame conversions on a
// 640 x 480 frame, each from the recorded buffer into the block's own: the
// recorded depth x 4 (a shift by 2) and the infrared map widened from its 10
// recorded bits (a shift by 6, saturated), beside a plain loop and OpenCV's
// convertTo with the same scale. Then the frames a
// second of a 300-frame Dummy recording (320 x 240, made by the tests'
// recorder program before the run) played through the block made by the
// kernel library, read as fast as it goes (no delay, no pause between
// reads), beside a bare loop over the same recording through the run time's
// player: read the next data, take it, copy it.
// Names: oni_player/640x480/<depth_shift|infrared_widening>/<block|loop|opencv>,
// oni_player/recording_300/<block|bare_loop>.
//
// Before timing, the conversions must agree with OpenCV on the frame; the
// recording must have been made.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/rgbd_openni/oni_playback.h"
#include "catalogs/rgbd_openni/openni_context.h"
#include "catalogs/rgbd_openni/openni_users.h"
#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace oni_player_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRecordedFrames = 300;
constexpr std::int32_t kInfraredBits = 10;

// Depth 500 .. 4500 mm and infrared 0 .. 1023 across the frame.
std::vector<std::uint16_t> Frame(int largest)
{
    std::vector<std::uint16_t> values(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            values[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint16_t>((x * 7 + y * 3) % largest);
    return values;
}

// The obvious loop, built as the benchmark is.
void ShiftLoop(const std::uint16_t* recorded, std::uint16_t* shifted, std::size_t count, int shift)
{
    for (std::size_t i = 0; i < count; ++i)
        shifted[i] = static_cast<std::uint16_t>(recorded[i] << shift);
}

enum class Way { kBlock, kLoop, kOpenCV };

void Convert(benchmark::State& state, bool infrared, Way way)
{
    const std::vector<std::uint16_t> recorded = Frame(infrared ? 1024 : 4000);
    std::vector<std::uint16_t> work(recorded.size());
    const int shift = infrared ? 16 - kInfraredBits : 2;
    // The same values every way.
    std::vector<std::uint16_t> ours(recorded.size());
    if (infrared)
        openni::WidenInfrared(recorded.data(), ours.data(), ours.size(), kInfraredBits);
    else
        openni::ShiftRecordedDepth(recorded.data(), ours.data(), ours.size());
    cv::Mat reference;
    cv::Mat(kHeight, kWidth, CV_16UC1, const_cast<std::uint16_t*>(recorded.data())).convertTo(reference, CV_16U, 1 << shift);
    if (std::memcmp(reference.data, ours.data(), ours.size() * 2) != 0) {
        state.SkipWithError("the conversion differs from OpenCV's");
        return;
    }
    cv::Mat source(kHeight, kWidth, CV_16UC1, const_cast<std::uint16_t*>(recorded.data()));
    cv::Mat target(kHeight, kWidth, CV_16UC1, work.data());
    for (auto _ : state) {
        switch (way) {
        case Way::kBlock:
            if (infrared)
                openni::WidenInfrared(recorded.data(), work.data(), work.size(), kInfraredBits);
            else
                openni::ShiftRecordedDepth(recorded.data(), work.data(), work.size());
            break;
        case Way::kLoop:
            ShiftLoop(recorded.data(), work.data(), work.size(), shift);
            break;
        case Way::kOpenCV:
            source.convertTo(target, CV_16U, 1 << shift);
            break;
        }
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 2);
}

// The recording of the run, made once.
const std::string& Recording()
{
    static const tqc::testing::TestFolder folder;
    static const std::string path = [] {
        const std::string file = folder / "recording_300.oni";
        tqc::ProgramOptions quiet;
        quiet.out = tqc::ProgramStream::kDiscard;
        return tqc::RunProgram({QEV_OPENNI1_TEST_RECORDER, file, std::to_string(kRecordedFrames)}, quiet) == 0
                   ? file
                   : std::string();
    }();
    return path;
}

bool Ended(DrivenBlock& block)
{
    for (const std::string& message : block.Messages())
        if (message.find("Eof Reached") != std::string::npos)
            return true;
    return false;
}

void BM_RecordingThroughTheBlock(benchmark::State& state)
{
    if (Recording().empty()) {
        state.SkipWithError("no recording");
        return;
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        DrivenBlock block("OniPlayer", "RGB-D_OpenNI");
        block.SetString("File_Path", Recording());
        block.SetInt("Skeleton_Type", 0);
        block.SetBool("Repeat", false);
        block.SetDouble("Playback_Speed", 0.0);
        block.SetInt("NominalFrequency", 1000);
        if (!block.Start()) {
            state.SkipWithError("the player did not start");
            return;
        }
        SetRunning(block, true);
        while (!Ended(block)) {
            block.Execute();
            if (block.Renewed("DepthMap"))
                ++frames;
        }
        block.Finish();
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_run"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void BM_RecordingBareLoop(benchmark::State& state)
{
    if (Recording().empty()) {
        state.SkipWithError("no recording");
        return;
    }
    std::int64_t frames = 0;
    std::vector<std::uint16_t> copy(320 * 240);
    for (auto _ : state) {
        openni::Status status = openni::kStatusOK;
        openni::RecordingStep failed = openni::RecordingStep::kNone;
        auto recording = openni::OpenRecording(Recording(), &status, &failed);
        if (!recording || recording->FindStream(openni::NodeType::kDepth) != openni::kStatusOK) {
            state.SkipWithError("the recording did not open");
            return;
        }
        bool ended = false;
        bool fresh = false;
        recording->SetNewDataListener(openni::NodeType::kDepth, [&] { fresh = true; });
        recording->SetEndOfFileListener([&] { ended = true; });
        recording->SetPlaybackSpeed(0.0);
        recording->StartGeneratingAll();
        while (!ended) {
            fresh = false;
            recording->ReadNext();
            openni::MapView map;
            if (fresh && recording->UpdateAndRead(openni::NodeType::kDepth, &map) == openni::kStatusOK) {
                std::memcpy(copy.data(), map.pixels, copy.size() * 2);
                ++frames;
            }
        }
        recording->StopGeneratingAll();
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_run"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(Convert, depth_shift_block, false, Way::kBlock)->Name("oni_player/640x480/depth_shift/block");
BENCHMARK_CAPTURE(Convert, depth_shift_loop, false, Way::kLoop)->Name("oni_player/640x480/depth_shift/loop");
BENCHMARK_CAPTURE(Convert, depth_shift_opencv, false, Way::kOpenCV)->Name("oni_player/640x480/depth_shift/opencv");
BENCHMARK_CAPTURE(Convert, infrared_block, true, Way::kBlock)->Name("oni_player/640x480/infrared_widening/block");
BENCHMARK_CAPTURE(Convert, infrared_loop, true, Way::kLoop)->Name("oni_player/640x480/infrared_widening/loop");
BENCHMARK_CAPTURE(Convert, infrared_opencv, true, Way::kOpenCV)->Name("oni_player/640x480/infrared_widening/opencv");
BENCHMARK(BM_RecordingThroughTheBlock)->Name("oni_player/recording_300/block")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordingBareLoop)->Name("oni_player/recording_300/bare_loop")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace oni_player_bench

BENCHMARK_MAIN();
