// The synthetic scene's depth map as the simulated sensors draw it on every
// frame (the person's outline through the sensor's view, 640 x 480, 16-bit)
// beside OpenCV drawing the same outline (a filled rectangle for the body and
// a filled circle for the head on a wall-filled image) and beside a plain
// fill of the wall (the least a frame costs).
// Names: synthetic_scene/640x480/<scene|opencv|fill>.
//
// Before timing, the scene's and OpenCV's maps must agree at the person's
// centre and head and on the wall beside it; otherwise the case is skipped
// with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"

namespace synthetic_scene_bench {

using namespace Qev::rgbd;

constexpr SceneView kView = {640, 480, 525.0f, 320.0f, 240.0f};

std::int32_t Pixels(float metres) { return static_cast<std::int32_t>(std::lround(metres * kView.focal / kScenePersonDistance)); }

void DrawWithOpenCV(cv::Mat& map)
{
    map.setTo(kSceneWallDepthMm);
    const ScenePoint head = ScenePersonPoint(kSceneHead);
    const cv::Point topLeft(static_cast<int>(kView.centreX) - Pixels(kSceneBodyHalfWidth),
                            static_cast<int>(kView.centreY) - Pixels(kSceneBodyTop));
    const cv::Point bottomRight(static_cast<int>(kView.centreX) + Pixels(kSceneBodyHalfWidth) - 1,
                                static_cast<int>(kView.centreY) - Pixels(kSceneBodyBottom) - 1);
    cv::rectangle(map, topLeft, bottomRight, cv::Scalar(kScenePersonDepthMm), cv::FILLED);
    cv::circle(map, cv::Point(static_cast<int>(kView.centreX), static_cast<int>(kView.centreY) - Pixels(head.y)),
               Pixels(kSceneHeadRadius), cv::Scalar(kScenePersonDepthMm), cv::FILLED);
}

bool Agree(const std::vector<std::uint16_t>& scene, const cv::Mat& opencv)
{
    const ScenePoint head = ScenePersonPoint(kSceneHead);
    const std::vector<ScenePoint> points = {ScenePersonPoint(kSceneSpineMid), head,
                                            {0.5f, 0.2f, kScenePersonDistance}};
    for (const ScenePoint& point : points) {
        float x = 0, y = 0;
        SceneProject(kView, point, &x, &y);
        const auto column = static_cast<int>(x), row = static_cast<int>(y);
        if (scene[static_cast<std::size_t>(row * kView.width + column)] != opencv.at<std::uint16_t>(row, column))
            return false;
    }
    return true;
}

void Scene(benchmark::State& state)
{
    std::vector<std::uint16_t> map(static_cast<std::size_t>(kView.width * kView.height));
    cv::Mat opencv(kView.height, kView.width, CV_16UC1);
    DrawSceneMap(kView, kScenePersonDepthMm, kSceneWallDepthMm, map.data(), kView.width * sizeof(std::uint16_t));
    DrawWithOpenCV(opencv);
    if (!Agree(map, opencv)) {
        state.SkipWithError("the scene and OpenCV disagree");
        return;
    }
    for (auto _ : state) {
        DrawSceneMap(kView, kScenePersonDepthMm, kSceneWallDepthMm, map.data(), kView.width * sizeof(std::uint16_t));
        benchmark::DoNotOptimize(map.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kView.width * kView.height);
}

void OpenCV(benchmark::State& state)
{
    cv::Mat map(kView.height, kView.width, CV_16UC1);
    for (auto _ : state) {
        DrawWithOpenCV(map);
        benchmark::DoNotOptimize(map.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kView.width * kView.height);
}

void Fill(benchmark::State& state)
{
    std::vector<std::uint16_t> map(static_cast<std::size_t>(kView.width * kView.height));
    for (auto _ : state) {
        std::fill(map.begin(), map.end(), kSceneWallDepthMm);
        benchmark::DoNotOptimize(map.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kView.width * kView.height);
}

BENCHMARK(Scene)->Name("synthetic_scene/640x480/scene");
BENCHMARK(OpenCV)->Name("synthetic_scene/640x480/opencv");
BENCHMARK(Fill)->Name("synthetic_scene/640x480/fill");

}  // namespace synthetic_scene_bench

BENCHMARK_MAIN();
