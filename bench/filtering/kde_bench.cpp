// The kernel density background model on 320 x 240 RGB frames beside OpenCV's
// k-nearest-neighbours model (BackgroundSubtractorKNN) on the same synthetic
// sequence: a static textured background with Gaussian noise, a moving square
// and a shaded band. The kernel widths come from 30 frames of the empty
// scene, the samples of both models from the same frames. Each case reports
// frames per second (items_per_second) and the F-measure of its foreground
// mask against the known ground truth, over the measured frames in their
// first pass. The per-frame update of the kernel density model (sample
// selection, commits) is part of every measured frame, as in the block.
//
// Both run on one thread; OpenCV's model once more on all of them (its default).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "catalogs/filtering/kde_background/kde_model.h"
#include "bench/filtering/opencv_subtractor.h"
#include "catalogs/filtering/testing/synthetic_scene.h"

namespace {

using namespace Qev::filtering;
using Qev::filtering::testing::ForegroundScore;
using Qev::filtering::testing::MeasureOpenCVSubtractor;
using Qev::filtering::testing::SceneFrame;
using Qev::filtering::testing::SyntheticScene;

constexpr int kEstimationFrames = 30;
constexpr int kFillFrames = 10;
constexpr int kTestFrames = 64;

struct Sequence {
    SyntheticScene scene;
    std::vector<SceneFrame> empty;
    std::vector<SceneFrame> busy;
    Sequence()
    {
        for (unsigned i = 0; i < kEstimationFrames + kFillFrames; ++i)
            empty.push_back(scene.Empty(i));
        for (unsigned i = 0; i < kTestFrames; ++i)
            busy.push_back(scene.Busy(kEstimationFrames + kFillFrames + i));
    }
};

const Sequence& TheSequence()
{
    static const Sequence sequence;
    return sequence;
}

KdeSettings BenchSettings()
{
    KdeSettings settings;
    settings.normalize = false;
    settings.alpha = 0.45;  // the band is darkened to 0.55
    settings.threshold = 0.05;
    return settings;
}

void BM_KernelDensity(benchmark::State& state)
{
    const Sequence& s = TheSequence();
    const int w = s.scene.Width(), h = s.scene.Height();
    KernelDensityModel model;
    model.Configure(w, h, 3, true, false);
    model.StartEstimation();
    for (int i = 0; i < kEstimationFrames; ++i)
        model.AccumulateFrame({s.empty[static_cast<std::size_t>(i)].pixels.data(), w * 3});
    model.FinishEstimation();
    const KdeSettings settings = BenchSettings();
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h);
    for (int i = kEstimationFrames; i < kEstimationFrames + kFillFrames; ++i) {
        const KernelDensityModel::Image frame{s.empty[static_cast<std::size_t>(i)].pixels.data(), w * 3};
        model.Subtract(&frame, nullptr, std::nullopt, settings, mask.data(), w);
    }
    ForegroundScore score;
    for (const SceneFrame& frame : s.busy) {
        const KernelDensityModel::Image view{frame.pixels.data(), w * 3};
        model.Subtract(&view, nullptr, std::nullopt, settings, mask.data(), w);
        score.Add(mask.data(), w, frame, w, h);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const SceneFrame& frame = s.busy[i++ % s.busy.size()];
        const KernelDensityModel::Image view{frame.pixels.data(), w * 3};
        model.Subtract(&view, nullptr, std::nullopt, settings, mask.data(), w);
        benchmark::DoNotOptimize(mask.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["f_measure"] = score.FMeasure();
}

void BM_OpenCV_KNN(benchmark::State& state)
{
    const Sequence& s = TheSequence();
    // Shadow detection on; its shadows count as background.
    cv::Ptr<cv::BackgroundSubtractorKNN> knn = cv::createBackgroundSubtractorKNN(500, 400.0, true);
    MeasureOpenCVSubtractor(state, *knn, s.empty, s.busy, s.scene.Width(), s.scene.Height());
}

BENCHMARK(BM_KernelDensity)->Unit(benchmark::kMicrosecond);
// 1: one thread; 0: OpenCV's default (all threads).
BENCHMARK(BM_OpenCV_KNN)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
