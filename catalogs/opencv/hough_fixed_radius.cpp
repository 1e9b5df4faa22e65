#include "catalogs/opencv/hough_fixed_radius.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Qev::opencv::hough {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr std::uint8_t kEdge = 255;
constexpr int kCannyAperture = 3;

bool Asked(const StopAsked& stop) { return stop && stop(); }

// The bytes of a row that the scans visit: the whole row step.
std::size_t ScanWidth(const cv::Mat& picture) { return picture.step[0]; }

}  // namespace

std::vector<Offset> CircleOffsets(std::int32_t radius)
{
    std::vector<Offset> offsets;
    if (radius < 1)
        return offsets;
    if (radius > kLargestRadius)
        throw std::invalid_argument("The circle's radius " + std::to_string(radius) + " is beyond " +
                                    std::to_string(kLargestRadius));
    const std::int32_t steps = 8 * radius;
    offsets.reserve(static_cast<std::size_t>(steps));
    const double r = radius;
    for (std::int32_t j = 0; j < steps; ++j) {
        const double angle = j * kTwoPi / steps;
        const Offset offset{static_cast<std::int32_t>(std::ceil(r * std::cos(angle))),
                            static_cast<std::int32_t>(std::ceil(r * std::sin(angle)))};
        if (offsets.empty() || offsets.back() != offset)
            offsets.push_back(offset);
    }
    return offsets;
}

Accumulator AccumulateCircle(const cv::Mat& edges, const std::vector<Offset>& offsets, const StopAsked& stop)
{
    CV_Assert(edges.type() == CV_8UC1);
    Accumulator accumulator;
    accumulator.width = edges.cols;
    accumulator.height = edges.rows;
    accumulator.step = ScanWidth(edges);
    accumulator.cells.assign(accumulator.step * static_cast<std::size_t>(edges.rows), 0);
    const std::int32_t width = edges.cols;
    const std::int32_t height = edges.rows;
    const auto scan = static_cast<std::int32_t>(accumulator.step);
    for (std::int32_t y = 0; y < height; ++y) {
        if (Asked(stop))
            break;
        const std::uint8_t* row = edges.ptr<std::uint8_t>(y);
        for (std::int32_t x = 0; x < scan; ++x) {
            if (row[x] != kEdge)
                continue;
            for (const Offset& offset : offsets) {
                const std::int32_t cy = y + offset.dy;
                const std::int32_t cx = x + offset.dx;
                if (cx >= 0 && cx < width && cy >= 0 && cy < height)
                    ++accumulator.cells[static_cast<std::size_t>(cy) * accumulator.step + cx];  // wraps at 256
            }
        }
    }
    return accumulator;
}

std::vector<Candidate> FindCircleMaxima(const Accumulator& accumulator, std::int32_t count, std::int32_t minDistance,
                                        const StopAsked& stop)
{
    std::vector<Candidate> list(static_cast<std::size_t>(std::max(count, 0)));
    if (list.empty())
        return list;
    const std::int64_t reach = static_cast<std::int64_t>(minDistance) * minDistance;
    std::int32_t weakest = 0;
    std::size_t target = 0;
    const auto scan = static_cast<std::int32_t>(accumulator.step);
    for (std::int32_t y = 0; y < accumulator.height; ++y) {
        if (Asked(stop))
            break;
        const std::uint8_t* row = accumulator.cells.data() + static_cast<std::size_t>(y) * accumulator.step;
        for (std::int32_t x = 0; x < scan; ++x) {
            const std::int32_t votes = row[x];
            if (votes <= weakest)
                continue;
            bool keep = true;
            for (std::size_t k = 0; k < list.size(); ++k) {
                const std::int64_t ex = list[k].x - x;
                const std::int64_t ey = list[k].y - y;
                if (ex * ex + ey * ey > reach)
                    continue;
                if (votes > list[k].votes) {
                    list[k] = Candidate{};
                    target = k;
                } else {
                    keep = false;
                }
            }
            if (keep)
                list[target] = Candidate{x, y, votes};
            weakest = list[0].votes;
            target = 0;
            for (std::size_t k = 1; k < list.size(); ++k)
                if (list[k].votes < weakest) {
                    weakest = list[k].votes;
                    target = k;
                }
        }
    }
    return list;
}

void NormalizeVotes(std::vector<Candidate>& candidates)
{
    std::int32_t best = 1;
    for (const Candidate& c : candidates)
        best = std::max(best, c.votes);
    for (Candidate& c : candidates)
        c.votes = static_cast<std::int32_t>(static_cast<double>(c.votes) / best * 255.0);
}

void RejectWeakCircles(std::vector<Candidate>& candidates, std::int32_t threshold)
{
    for (Candidate& c : candidates)
        if (c.votes < threshold) {
            c.x = -1;
            c.y = -1;
        }
}

std::vector<cv::Vec3f> HoughCirclesFixedRadius(cv::Mat& picture, std::int32_t radius, std::int32_t minDistance,
                                               std::int32_t cannyThreshold, std::int32_t accumulatorThreshold,
                                               std::int32_t maximumCircles, const StopAsked& stop)
{
    CV_Assert(picture.type() == CV_8UC1);
    cv::Mat edges;
    cv::Canny(picture, edges, cannyThreshold / 2, cannyThreshold, kCannyAperture);
    edges.copyTo(picture);
    if (static_cast<std::int64_t>(radius) > static_cast<std::int64_t>(picture.cols) + picture.rows)
        return {};
    const Accumulator accumulator = AccumulateCircle(picture, CircleOffsets(radius), stop);
    std::vector<Candidate> candidates = FindCircleMaxima(accumulator, maximumCircles, minDistance, stop);
    NormalizeVotes(candidates);
    RejectWeakCircles(candidates, accumulatorThreshold);
    std::vector<cv::Vec3f> circles;
    for (const Candidate& c : candidates)
        if (c.x > 0 && c.y > 0)
            circles.emplace_back(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(radius));
    return circles;
}

}  // namespace Qev::opencv::hough
