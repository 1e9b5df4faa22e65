// Classification of 320 x 240 RGB frames by the brightness/chromaticity
// distortion model, beside OpenCV's Gaussian mixture model
// (BackgroundSubtractorMOG2) on the same synthetic sequence: a static textured
// background with Gaussian noise, a moving square and a shaded band. Both
// models learn from the same 100 frames of the empty scene; each case reports
// frames per second (items_per_second) and the F-measure of its foreground
// mask against the known ground truth over the measured frames.
//
// The brightness/chromaticity model runs on one thread; OpenCV's model once
// on one thread and once on all of them (its default).
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/video/background_segm.hpp>

#include <cstdint>
#include <thread>
#include <vector>

#include "bench/filtering/opencv_subtractor.h"
#include "catalogs/filtering/bc_distortion/bc_model.h"
#include "catalogs/filtering/testing/synthetic_scene.h"

namespace {

using namespace Qev::filtering;
using Qev::filtering::testing::ForegroundScore;
using Qev::filtering::testing::MeasureOpenCVSubtractor;
using Qev::filtering::testing::SceneFrame;
using Qev::filtering::testing::SyntheticScene;

constexpr int kTrainingFrames = 100;
constexpr int kTestFrames = 64;

struct Sequence {
    SyntheticScene scene;
    std::vector<SceneFrame> training;
    std::vector<SceneFrame> busy;
    Sequence()
    {
        for (unsigned i = 0; i < kTrainingFrames; ++i)
            training.push_back(scene.Empty(i));
        for (unsigned i = 0; i < kTestFrames; ++i)
            busy.push_back(scene.Busy(kTrainingFrames + i));
    }
};

const Sequence& TheSequence()
{
    static const Sequence sequence;
    return sequence;
}

void BM_BrightnessChromaticity(benchmark::State& state)
{
    const Sequence& s = TheSequence();
    const int w = s.scene.Width(), h = s.scene.Height();
    BrightnessChromaticityModel model;
    model.StartTraining(w, h);
    for (const SceneFrame& frame : s.training)
        model.AddTrainingImage({frame.pixels.data(), w * 3}, {w, h}, kTrainingFrames);
    model.ComputeStatistics({});
    // Without the dark correction, as the classic method (with it, shaded
    // pixels may count as foreground).
    const ClassifySettings settings{model.SuggestedThresholds(), false, 1.0};
    std::vector<std::uint8_t> foreground(static_cast<std::size_t>(w) * h), shaded(foreground.size()),
        highlighted(foreground.size());
    const MaskViews masks{{foreground.data(), w}, {shaded.data(), w}, {highlighted.data(), w}};

    ForegroundScore score;
    for (const SceneFrame& frame : s.busy) {
        model.SubtractBackground({frame.pixels.data(), w * 3}, {w, h}, masks, settings);
        score.Add(foreground.data(), w, frame, w, h);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const SceneFrame& frame = s.busy[i++ % s.busy.size()];
        model.SubtractBackground({frame.pixels.data(), w * 3}, {w, h}, masks, settings);
        benchmark::DoNotOptimize(foreground.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["f_measure"] = score.FMeasure();
}

void BM_OpenCV_MOG2(benchmark::State& state)
{
    const Sequence& s = TheSequence();
    cv::Ptr<cv::BackgroundSubtractorMOG2> mog = cv::createBackgroundSubtractorMOG2(kTrainingFrames, 16, true);
    MeasureOpenCVSubtractor(state, *mog, s.training, s.busy, s.scene.Width(), s.scene.Height());
}

BENCHMARK(BM_BrightnessChromaticity)->Unit(benchmark::kMicrosecond);
// 1: one thread; 0: OpenCV's default (all threads).
BENCHMARK(BM_OpenCV_MOG2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
