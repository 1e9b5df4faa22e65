// The Kinect SDK 1 extractor's work on every 640 x 480 depth frame with
// player index, six users in it: the depth split (raw >> 3 into the depth
// image, raw & 7 into the player map), then the player blobs (each player's
// pixel count and bounds over the labels, turned to bytes, and each one's
// mask within its bounds). Beside it OpenCV on the same frame: convertTo for
// the shift (a scale of 1/8), bitwise_and for the index and convertTo to
// bytes, then per player compare, boundingRect and countNonZero.
// Names: kinect_depth_split/640x480_6_users/<extractor|opencv>.
//
// Before timing, both must find the same bounds and counts for every player;
// a frame where they differ skips the case with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cstdint>
#include <vector>

#include "catalogs/rgbd_kinectsdk/depth_split.h"

namespace kinect_depth_split_bench {

using namespace Qev::kinect;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Six users standing side by side before a wall, each a column of its own
// with a head, at depths 1 .. 3.5 m.
std::vector<std::uint16_t> Frame()
{
    std::vector<std::uint16_t> raw(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int column = x / (kWidth / kPlayerCount);
            const int left = column * (kWidth / kPlayerCount);
            const bool body = x >= left + 20 && x < left + 86 && y >= 120 + column * 8 && y < 460;
            const bool head = (x - left - 53) * (x - left - 53) + (y - 90 - column * 8) * (y - 90 - column * 8) <= 400;
            const int player = body || head ? column + 1 : 0;
            const int depth = player ? 1000 + 500 * column : 4000;
            raw[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint16_t>(depth << 3 | player);
        }
    return raw;
}

struct Blobs {
    std::vector<LabelBounds> bounds;
    std::array<std::vector<std::uint8_t>, kPlayerCount> masks;
};

struct Extractor {
    std::vector<std::uint16_t> depth = std::vector<std::uint16_t>(kWidth * kHeight);
    std::vector<std::uint16_t> player = std::vector<std::uint16_t>(kWidth * kHeight);
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kWidth * kHeight);
    Blobs blobs;

    void Run(const std::vector<std::uint16_t>& raw)
    {
        SplitDepth(raw.data(), kWidth * 2, depth.data(), kWidth * 2, player.data(), kWidth * 2, kWidth, kHeight);
        blobs.bounds = FindPlayerBounds(player.data(), kWidth * 2, bytes.data(), kWidth, kWidth, kHeight);
        for (int s = 0; s < kPlayerCount; ++s) {
            const LabelBounds& b = blobs.bounds[static_cast<std::size_t>(s)];
            const int w = b.maxX - b.minX, h = b.maxY - b.minY;
            std::vector<std::uint8_t>& mask = blobs.masks[static_cast<std::size_t>(s)];
            mask.resize(static_cast<std::size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0));
            if (b.count > 0 && w >= 1 && h >= 1)
                FillLabelMask(bytes.data(), kWidth, b.minX, b.minY, w, h, static_cast<std::uint8_t>(s + 1),
                              mask.data(), w);
        }
    }
};

struct OpenCV {
    cv::Mat depth, player, bytes, mask;
    std::array<cv::Rect, kPlayerCount> rects;
    std::array<int, kPlayerCount> counts{};

    void Run(const cv::Mat& raw)
    {
        raw.convertTo(depth, CV_16U, 1.0 / 8);
        cv::bitwise_and(raw, cv::Scalar(7), player);
        player.convertTo(bytes, CV_8U);
        for (int s = 0; s < kPlayerCount; ++s) {
            cv::compare(bytes, cv::Scalar(s + 1), mask, cv::CMP_EQ);
            rects[static_cast<std::size_t>(s)] = cv::boundingRect(mask);
            counts[static_cast<std::size_t>(s)] = cv::countNonZero(mask);
        }
    }
};

bool Agree(const Extractor& ours, const OpenCV& theirs)
{
    for (int s = 0; s < kPlayerCount; ++s) {
        const LabelBounds& b = ours.blobs.bounds[static_cast<std::size_t>(s)];
        const cv::Rect& r = theirs.rects[static_cast<std::size_t>(s)];
        // The extractor's extent is maximum - minimum; the rectangle's one more.
        if (b.count != theirs.counts[static_cast<std::size_t>(s)] || b.minX != r.x || b.minY != r.y ||
            b.maxX - b.minX + 1 != r.width || b.maxY - b.minY + 1 != r.height)
            return false;
    }
    return true;
}

void BM_Extractor(benchmark::State& state)
{
    const std::vector<std::uint16_t> raw = Frame();
    Extractor ours;
    OpenCV theirs;
    ours.Run(raw);
    theirs.Run(cv::Mat(kHeight, kWidth, CV_16U, const_cast<std::uint16_t*>(raw.data())));
    if (!Agree(ours, theirs)) {
        state.SkipWithError("the extractor's blobs differ from OpenCV's");
        return;
    }
    for (auto _ : state) {
        ours.Run(raw);
        benchmark::DoNotOptimize(ours.blobs.masks[5].data());
        benchmark::ClobberMemory();
    }
}

void BM_OpenCV(benchmark::State& state)
{
    const std::vector<std::uint16_t> raw = Frame();
    const cv::Mat frame(kHeight, kWidth, CV_16U, const_cast<std::uint16_t*>(raw.data()));
    OpenCV theirs;
    for (auto _ : state) {
        theirs.Run(frame);
        benchmark::DoNotOptimize(theirs.counts.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Extractor)->Name("kinect_depth_split/640x480_6_users/extractor")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCV)->Name("kinect_depth_split/640x480_6_users/opencv")->Unit(benchmark::kMicrosecond);

}  // namespace kinect_depth_split_bench

BENCHMARK_MAIN();
