#pragma once
// An OpenCV background subtractor measured on the synthetic sequence, the
// baseline of the background model benchmarks: it learns from the frames of
// the empty scene, keeps learning as it classifies (its normal use), and
// reports frames per second and the F-measure of its foreground (255; its
// shadows, 127, count as background) over the measured frames in their first
// pass. The case's argument is its thread count, 0 for OpenCV's default (all).
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/video/background_segm.hpp>

#include <cstdint>
#include <vector>

#include "catalogs/filtering/testing/synthetic_scene.h"

namespace Qev::filtering::testing {

inline void MeasureOpenCVSubtractor(benchmark::State& state, cv::BackgroundSubtractor& model,
                                    const std::vector<SceneFrame>& learning, const std::vector<SceneFrame>& measured,
                                    int width, int height)
{
    const int threads = static_cast<int>(state.range(0));
    cv::setNumThreads(threads == 0 ? -1 : threads);
    const auto mat = [&](const SceneFrame& frame) {
        return cv::Mat(height, width, CV_8UC3, const_cast<std::uint8_t*>(frame.pixels.data()));
    };
    cv::Mat mask;
    for (const SceneFrame& frame : learning)
        model.apply(mat(frame), mask);
    ForegroundScore score;
    std::vector<std::uint8_t> foreground(static_cast<std::size_t>(width) * height);
    for (const SceneFrame& frame : measured) {
        model.apply(mat(frame), mask);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                foreground[static_cast<std::size_t>(y) * width + x] = mask.at<std::uint8_t>(y, x) == 255 ? 255 : 0;
        score.Add(foreground.data(), width, frame, width, height);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        model.apply(mat(measured[i++ % measured.size()]), mask);
        benchmark::DoNotOptimize(mask.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["f_measure"] = score.FMeasure();
    cv::setNumThreads(-1);
}

}  // namespace Qev::filtering::testing
