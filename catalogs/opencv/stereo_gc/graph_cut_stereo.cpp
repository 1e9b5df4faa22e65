#include "catalogs/opencv/stereo_gc/graph_cut_stereo.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "catalogs/opencv/stereo_gc/max_flow.h"

namespace Qev::opencv::stereo_gc {

namespace {

using Capacity = MaxFlow::Capacity;

// A cost that no labelling pays: a match outside the other picture.
constexpr Capacity kForbidden = Capacity{1} << 40;

// Labels 0 .. n - 1 are disparities direction * label; label n is occluded.
struct Problem {
    const cv::Mat& reference;
    const cv::Mat& other;
    std::int32_t direction;
    std::int32_t labels;  // disparities + 1

    bool IsOccluded(std::int32_t label) const { return label == labels - 1; }
    // The data term of pixel x of a row, the rows of both pictures given.
    Capacity Data(const std::uint8_t* referenceRow, const std::uint8_t* otherRow, std::int32_t x,
                  std::int32_t label) const
    {
        if (IsOccluded(label))
            return kOcclusionCost;
        const std::int32_t match = x + direction * label;
        if (match < 0 || match >= other.cols)
            return kForbidden;
        const int difference = std::abs(int{referenceRow[x]} - int{otherRow[match]});
        return std::min(difference, kDataLimit);
    }
    Capacity Data(std::int32_t x, std::int32_t y, std::int32_t label) const
    {
        return Data(reference.ptr<std::uint8_t>(y), other.ptr<std::uint8_t>(y), x, label);
    }
    static Capacity Smooth(std::int32_t a, std::int32_t b) { return a == b ? 0 : kSmoothness; }
};

Capacity Energy(const Problem& problem, const cv::Mat& labels)
{
    Capacity total = 0;
    for (std::int32_t y = 0; y < labels.rows; ++y)
        for (std::int32_t x = 0; x < labels.cols; ++x) {
            const std::int32_t label = labels.at<std::int32_t>(y, x);
            total += problem.Data(x, y, label);
            if (x + 1 < labels.cols)
                total += Problem::Smooth(label, labels.at<std::int32_t>(y, x + 1));
            if (y + 1 < labels.rows)
                total += Problem::Smooth(label, labels.at<std::int32_t>(y + 1, x));
        }
    return total;
}

// Offers alpha to every pixel at once; the labels take the best choice when
// its energy is below `energy`, which then becomes it.
//
// Node p on the sink's side takes alpha (x_p = 1); on the source's side it
// keeps its label. A pair's term is E(x_p, x_q) = A + (C - A) x_p
// + (D - C) x_q + (B + C - A - D) (1 - x_p) x_q, with A = V(fp, fq),
// B = V(fp, alpha), C = V(alpha, fq), D = 0: an edge p -> q of B + C - A,
// C - A paid by p taking alpha, -C by q taking it, and A whatever is chosen.
// Each node's data and pair terms are summed before its terminal links are
// made; of its two sides only the difference matters, the smaller goes into
// the constant. The energy of a choice is that constant plus the capacity
// of its cut, so the best choice's energy is the constant plus the maximum
// flow.
void Expand(const Problem& problem, cv::Mat& labels, std::int32_t alpha, MaxFlow& graph, Capacity& energy)
{
    const std::int32_t width = labels.cols;
    const std::int32_t height = labels.rows;
    graph.Reset();
    Capacity constant = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        const auto* row = labels.ptr<std::int32_t>(y);
        const auto* below = y + 1 < height ? labels.ptr<std::int32_t>(y + 1) : nullptr;
        const auto* referenceRow = problem.reference.ptr<std::uint8_t>(y);
        const auto* otherRow = problem.other.ptr<std::uint8_t>(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int32_t label = row[x];
            const std::int32_t p = y * width + x;
            Capacity one = problem.Data(referenceRow, otherRow, x, alpha);
            // At alpha already, either choice leaves it there.
            Capacity zero = label == alpha ? one : problem.Data(referenceRow, otherRow, x, label);
            // As q of the pairs with its left and upper neighbours.
            one -= Problem::Smooth(alpha, label) * ((x > 0 ? 1 : 0) + (y > 0 ? 1 : 0));
            // As p of the pairs with its right and lower neighbours.
            const Capacity b = Problem::Smooth(label, alpha);
            const std::int32_t neighbours[2] = {x + 1 < width ? p + 1 : -1, below ? p + width : -1};
            const std::int32_t theirs[2] = {x + 1 < width ? row[x + 1] : 0, below ? below[x] : 0};
            for (int k = 0; k < 2; ++k) {
                if (neighbours[k] < 0)
                    continue;
                const Capacity a = Problem::Smooth(label, theirs[k]);
                const Capacity c = Problem::Smooth(alpha, theirs[k]);
                constant += a;
                one += c - a;
                graph.AddEdge(p, neighbours[k], b + c - a, 0);
            }
            const Capacity low = std::min(zero, one);
            constant += low;
            graph.AddTerminal(p, one - low, zero - low);
        }
    }
    const Capacity lower = constant + graph.Solve();
    if (lower >= energy)
        return;
    energy = lower;
    for (std::int32_t y = 0; y < height; ++y) {
        auto* row = labels.ptr<std::int32_t>(y);
        for (std::int32_t x = 0; x < width; ++x)
            if (!graph.OnSourceSide(y * width + x))
                row[x] = alpha;
    }
}

// No pixel matches at a disparity of the picture's width or more.
std::int32_t LabelledDisparities(const StereoSettings& settings, std::int32_t width)
{
    return std::clamp(settings.disparities, 1, std::max(width, 1));
}

void Require(const cv::Mat& left, const cv::Mat& right)
{
    if (left.type() != CV_8UC1 || right.type() != CV_8UC1 || left.size() != right.size())
        CV_Error(cv::Error::StsBadArg, "The stereo pictures must be 8-bit one-channel pictures of one size");
}

}  // namespace

cv::Mat LabelDisparities(const cv::Mat& reference, const cv::Mat& other, std::int32_t direction,
                         const StereoSettings& settings, const StopAsked& stop)
{
    Require(reference, other);
    const std::int32_t disparities = LabelledDisparities(settings, reference.cols);
    const Problem problem{reference, other, direction, disparities + 1};
    // From every pixel occluded, which every pixel may be.
    cv::Mat labels(reference.size(), CV_32SC1, cv::Scalar(disparities));
    Capacity energy = Energy(problem, labels);
    MaxFlow graph(labels.rows * labels.cols);
    // A label offered again with no change since it was last offered cannot
    // lower the energy: the labellings one expansion reaches from its result
    // are among those it chose from. Steps count the expansions.
    std::vector<std::int64_t> offeredAt(static_cast<std::size_t>(problem.labels), -1);
    std::int64_t step = 0;
    std::int64_t changedAt = -1;
    for (std::int32_t round = 0; round < settings.iterations; ++round) {
        bool changed = false;
        for (std::int32_t alpha = 0; alpha < problem.labels; ++alpha, ++step) {
            std::int64_t& offered = offeredAt[static_cast<std::size_t>(alpha)];
            if (offered >= 0 && changedAt <= offered)
                continue;
            if (stop && stop())
                return labels;
            const Capacity before = energy;
            Expand(problem, labels, alpha, graph, energy);
            offered = step;
            if (energy < before) {
                changedAt = step;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    return labels;
}

void FindStereoCorrespondence(const cv::Mat& left, const cv::Mat& right, const StereoSettings& settings,
                              cv::Mat& leftDisparity, cv::Mat& rightDisparity, const StopAsked& stop)
{
    Require(left, right);
    const std::int32_t disparities = LabelledDisparities(settings, left.cols);
    const cv::Mat leftLabels = LabelDisparities(left, right, -1, settings, stop);
    const cv::Mat rightLabels = LabelDisparities(right, left, +1, settings, stop);
    leftDisparity.create(left.size(), CV_16SC1);
    rightDisparity.create(left.size(), CV_16SC1);
    for (std::int32_t y = 0; y < left.rows; ++y)
        for (std::int32_t x = 0; x < left.cols; ++x) {
            const std::int32_t r = rightLabels.at<std::int32_t>(y, x);
            rightDisparity.at<std::int16_t>(y, x) = r == disparities ? kOccluded : static_cast<std::int16_t>(r);
        }
    for (std::int32_t y = 0; y < left.rows; ++y)
        for (std::int32_t x = 0; x < left.cols; ++x) {
            const std::int32_t l = leftLabels.at<std::int32_t>(y, x);
            std::int16_t value = kOccluded;
            if (l != disparities) {
                const std::int32_t match = x - l;
                // The right pixel must point back: its disparity is the same.
                if (match >= 0 && rightLabels.at<std::int32_t>(y, match) == l)
                    value = static_cast<std::int16_t>(-l);
            }
            leftDisparity.at<std::int16_t>(y, x) = value;
        }
}

}  // namespace Qev::opencv::stereo_gc
