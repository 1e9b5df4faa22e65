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
    Capacity Data(std::int32_t x, std::int32_t y, std::int32_t label) const
    {
        if (IsOccluded(label))
            return kOcclusionCost;
        const std::int32_t match = x + direction * label;
        if (match < 0 || match >= other.cols)
            return kForbidden;
        const int difference = std::abs(int{reference.at<std::uint8_t>(y, x)} - int{other.at<std::uint8_t>(y, match)});
        return std::min(difference, kDataLimit);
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

// Node p on the sink's side takes alpha (x_p = 1); on the source's side it
// keeps its label. E(x_p, x_q) = A + (C - A) x_p + (D - C) x_q
// + (B + C - A - D) (1 - x_p) x_q, with A = V(fp, fq), B = V(fp, alpha),
// C = V(alpha, fq), D = 0.
class Expansion {
public:
    Expansion(std::int32_t nodes) : m_graph(nodes), m_one(static_cast<std::size_t>(nodes), 0),
                                    m_zero(static_cast<std::size_t>(nodes), 0)
    {
    }
    void Unary(std::int32_t p, Capacity zero, Capacity one)
    {
        m_zero[static_cast<std::size_t>(p)] += zero;
        m_one[static_cast<std::size_t>(p)] += one;
    }
    void Pair(std::int32_t p, std::int32_t q, Capacity a, Capacity b, Capacity c, Capacity d)
    {
        Unary(p, 0, c - a);
        Unary(q, 0, d - c);
        m_graph.AddEdge(p, q, b + c - a - d, 0);
    }
    void Finish()
    {
        for (std::size_t p = 0; p < m_one.size(); ++p) {
            // Only the difference matters: the smaller side is taken off both.
            const Capacity low = std::min(m_zero[p], m_one[p]);
            m_graph.AddTerminal(static_cast<std::int32_t>(p), m_one[p] - low, m_zero[p] - low);
        }
        m_graph.Solve();
    }
    bool TakesAlpha(std::int32_t p) const { return !m_graph.OnSourceSide(p); }

private:
    MaxFlow m_graph;
    std::vector<Capacity> m_one;   // paid on the sink's side: capacity from the source
    std::vector<Capacity> m_zero;  // paid on the source's side: capacity to the sink
};

bool Expand(const Problem& problem, cv::Mat& labels, std::int32_t alpha)
{
    const std::int32_t width = labels.cols;
    const std::int32_t height = labels.rows;
    Expansion graph(width * height);
    const auto node = [width](std::int32_t x, std::int32_t y) { return y * width + x; };
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int32_t label = labels.at<std::int32_t>(y, x);
            const std::int32_t p = node(x, y);
            if (label == alpha) {
                // Either choice leaves it at alpha.
                const Capacity cost = problem.Data(x, y, alpha);
                graph.Unary(p, cost, cost);
            } else {
                graph.Unary(p, problem.Data(x, y, label), problem.Data(x, y, alpha));
            }
            const auto pair = [&](std::int32_t qx, std::int32_t qy) {
                const std::int32_t other = labels.at<std::int32_t>(qy, qx);
                const Capacity a = Problem::Smooth(label, other);
                const Capacity b = Problem::Smooth(label, alpha);
                const Capacity c = Problem::Smooth(alpha, other);
                graph.Pair(p, node(qx, qy), a, b, c, 0);
            };
            if (x + 1 < width)
                pair(x + 1, y);
            if (y + 1 < height)
                pair(x, y + 1);
        }
    graph.Finish();
    bool changed = false;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            std::int32_t& label = labels.at<std::int32_t>(y, x);
            if (label != alpha && graph.TakesAlpha(node(x, y))) {
                label = alpha;
                changed = true;
            }
        }
    return changed;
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
    for (std::int32_t round = 0; round < settings.iterations; ++round) {
        bool changed = false;
        for (std::int32_t alpha = 0; alpha < problem.labels; ++alpha) {
            if (stop && stop())
                return labels;
            cv::Mat tried = labels.clone();
            if (!Expand(problem, tried, alpha))
                continue;
            const Capacity lower = Energy(problem, tried);
            if (lower < energy) {
                energy = lower;
                labels = tried;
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
