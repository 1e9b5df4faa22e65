// StereoCorrespondence: the minimum cut, the scaling of the disparities,
// Init's refusals, and the block made by the kernel from the module on
// random-dot stereograms drawn by the test.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/opencv/stereo_correspondence.h"
#include "catalogs/opencv/stereo_gc/graph_cut_stereo.h"
#include "catalogs/opencv/stereo_gc/max_flow.h"
#include "catalogs/opencv/testing/opencv_images.h"

namespace stereo_correspondence_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::opencv::StereoCorrespondence;
using Qev::opencv::stereo_gc::MaxFlow;

constexpr const char* kClass = "stereocorrespondence";
constexpr const char* kLeft = "sc_input1";
constexpr const char* kRight = "sc_input2";
constexpr const char* kOutput = "sc_output";

// ---- The minimum cut -----------------------------------------------------------------

TEST(StereoMaxFlow, TheFlowOfSmallGraphsAndTheSidesOfTheirCuts)
{
    // s -> 0 (3), s -> 1 (2), 0 -> 1 (1 each way), 0 -> t (2), 1 -> t (3):
    // the most that can flow is 5, every node on the sink's side.
    MaxFlow graph(2);
    graph.AddTerminal(0, 3, 2);
    graph.AddTerminal(1, 2, 3);
    graph.AddEdge(0, 1, 1, 1);
    EXPECT_EQ(graph.Solve(), 5);
    EXPECT_FALSE(graph.OnSourceSide(0));
    EXPECT_FALSE(graph.OnSourceSide(1));

    // A chain s -> 0 -> 1 -> 2 -> t whose narrowest edge is 1 -> 2.
    MaxFlow chain(3);
    chain.AddTerminal(0, 10, 0);
    chain.AddEdge(0, 1, 7, 0);
    chain.AddEdge(1, 2, 2, 0);
    chain.AddTerminal(2, 0, 9);
    EXPECT_EQ(chain.Solve(), 2);
    EXPECT_TRUE(chain.OnSourceSide(0));
    EXPECT_TRUE(chain.OnSourceSide(1));
    EXPECT_FALSE(chain.OnSourceSide(2));

    MaxFlow apart(2);
    apart.AddTerminal(0, 4, 0);
    apart.AddTerminal(1, 0, 4);
    EXPECT_EQ(apart.Solve(), 0);
    EXPECT_TRUE(apart.OnSourceSide(0));
    EXPECT_FALSE(apart.OnSourceSide(1));
}

// Random graphs against a plain augmenting-path search on a capacity matrix:
// the same flow, and the sides given make a cut of that capacity. Each graph
// is also built again in one graph reset after each solve (its nodes beyond
// the graph's own left apart), which gives the same flow and the same sides:
// the nodes the source reaches once the flow is greatest are the same for
// every greatest flow.
TEST(StereoMaxFlow, RandomGraphsHaveTheFlowOfAPlainSearchAndACutOfItsCapacity)
{
    constexpr int kMostNodes = 41;
    cv::RNG random(5);
    MaxFlow reused(kMostNodes);
    for (int round = 0; round < 300; ++round) {
        const int nodes = 1 + random.uniform(0, kMostNodes - 1);
        const int source = nodes, sink = nodes + 1;
        std::vector<std::vector<std::int64_t>> capacity(nodes + 2, std::vector<std::int64_t>(nodes + 2, 0));
        MaxFlow graph(nodes);
        reused.Reset();
        for (int n = 0; n < nodes; ++n) {
            // Some nodes get links twice, as the stereo graphs' nodes do.
            for (int twice = random.uniform(0, 3) == 0 ? 2 : 1; twice > 0; --twice) {
                const std::int64_t from = random.uniform(0, 3) == 0 ? 0 : random.uniform(0, 50);
                const std::int64_t to = random.uniform(0, 3) == 0 ? 0 : random.uniform(0, 50);
                graph.AddTerminal(n, from, to);
                reused.AddTerminal(n, from, to);
                capacity[source][n] += from;
                capacity[n][sink] += to;
            }
        }
        for (int e = random.uniform(0, 4 * nodes + 1); e > 0; --e) {
            const int a = random.uniform(0, nodes), b = random.uniform(0, nodes);
            if (a == b)
                continue;
            const std::int64_t forward = random.uniform(0, 30), backward = random.uniform(0, 2) ? 0 : random.uniform(0, 30);
            graph.AddEdge(a, b, forward, backward);
            reused.AddEdge(a, b, forward, backward);
            capacity[a][b] += forward;
            capacity[b][a] += backward;
        }
        // Breadth-first augmenting paths on the residual matrix.
        std::vector<std::vector<std::int64_t>> residual = capacity;
        std::int64_t expected = 0;
        for (;;) {
            std::vector<int> previous(nodes + 2, -1);
            previous[source] = source;
            std::vector<int> queue{source};
            for (std::size_t head = 0; head < queue.size() && previous[sink] < 0; ++head)
                for (int next = 0; next < nodes + 2; ++next)
                    if (previous[next] < 0 && residual[queue[head]][next] > 0) {
                        previous[next] = queue[head];
                        queue.push_back(next);
                    }
            if (previous[sink] < 0)
                break;
            std::int64_t bottleneck = std::numeric_limits<std::int64_t>::max();
            for (int v = sink; v != source; v = previous[v])
                bottleneck = std::min(bottleneck, residual[previous[v]][v]);
            for (int v = sink; v != source; v = previous[v]) {
                residual[previous[v]][v] -= bottleneck;
                residual[v][previous[v]] += bottleneck;
            }
            expected += bottleneck;
        }
        SCOPED_TRACE(round);
        ASSERT_EQ(graph.Solve(), expected);
        const auto sourceSide = [&](int v) { return v == source || (v != sink && graph.OnSourceSide(v)); };
        std::int64_t cut = 0;
        for (int a = 0; a < nodes + 2; ++a)
            for (int b = 0; b < nodes + 2; ++b)
                if (sourceSide(a) && !sourceSide(b))
                    cut += capacity[a][b];
        EXPECT_EQ(cut, expected);
        ASSERT_EQ(reused.Solve(), expected);
        for (int n = 0; n < nodes; ++n)
            EXPECT_EQ(reused.OnSourceSide(n), graph.OnSourceSide(n)) << n;
    }
    // An edge's capacity beyond what an arc holds is refused.
    MaxFlow wide(2);
    EXPECT_THROW(wide.AddEdge(0, 1, std::int64_t{1} << 31, 0), std::out_of_range);
    EXPECT_THROW(wide.AddEdge(0, 1, 0, -1), std::out_of_range);
}

// ---- The scaling -----------------------------------------------------------------------

TEST(StereoCorrespondence, DisparitiesAreScaledByMinusSixteenAndSaturated)
{
    const std::int16_t disparities[] = {-3, -20, 0, 5, -16, -1, Qev::opencv::stereo_gc::kOccluded};
    const std::uint8_t expected[] = {48, 255, 0, 0, 255, 16, 0};
    const cv::Mat in(1, 7, CV_16SC1, const_cast<std::int16_t*>(disparities));
    cv::Mat out(1, 7, CV_8UC1, cv::Scalar(99));
    StereoCorrespondence::ScaleDisparities(in, out);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out.at<std::uint8_t>(0, i), expected[i]) << disparities[i];
}

// ---- The block -----------------------------------------------------------------------

IImage& FeedPicture(DrivenBlock& block, const char* input, std::int32_t width, std::int32_t height,
                    std::int32_t colorModel = COLOR_MODEL_BW, std::int32_t pixelModel = PIXEL_MODEL_8U)
{
    IDatatype* image = block.Feed(input, "image", "base");
    image->Init(ImageInfo(colorModel, pixelModel, width, height).get());
    return Image(image);
}

struct InitCase {
    const char* name;
    cv::Size left, right;
    std::int32_t colorModel, pixelModel;
    const char* text;  // null: accepted
};

TEST(StereoCorrespondence, InitRefusesPairsItCannotMatch)
{
    const InitCase cases[] = {
        {"sizes", {320, 240}, {320, 200}, COLOR_MODEL_BW, PIXEL_MODEL_8U,
         "StereoCorrespondence: Input images must have the same size\n"},
        {"colour", {32, 24}, {32, 24}, COLOR_MODEL_BGR, PIXEL_MODEL_8U,
         "StereoCorrespondence: Input images color model must be BW\n"},
        {"16 bits", {32, 24}, {32, 24}, COLOR_MODEL_BW, PIXEL_MODEL_16U,
         "StereoCorrespondence: Input images pixel model must be 8u or float\n"},
        {"bytes", {32, 24}, {32, 24}, COLOR_MODEL_BW, PIXEL_MODEL_8U, nullptr},
        {"floats", {32, 24}, {32, 24}, COLOR_MODEL_BW, PIXEL_MODEL_32F, nullptr},
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block(kClass);
        FeedPicture(block, kLeft, c.left.width, c.left.height, c.colorModel, c.pixelModel);
        FeedPicture(block, kRight, c.right.width, c.right.height, c.colorModel, c.pixelModel);
        EXPECT_EQ(block.Start(), c.text == nullptr);
        if (c.text) {
            EXPECT_EQ(block.messages.front(), std::string("3: ") + c.text)
                << ::testing::PrintToString(block.messages);
        } else {
            IImage& output = Image(block.Output(kOutput));
            EXPECT_EQ(output.GetPixelModel(), PIXEL_MODEL_8U);
            EXPECT_EQ(output.GetColorModel(), COLOR_MODEL_BW);
            EXPECT_EQ(output.GetWidth(), c.left.width);
        }
    }
}

// A random-dot stereogram: the right picture shows at x + d what the left
// shows at x (d <= 0). `depth` gives each left pixel's disparity; what the
// left picture hides comes from new dots.
struct Stereogram {
    cv::Mat left, right;
};
Stereogram Dots(cv::Size size, const std::function<int(int x, int y)>& depth, unsigned seed = 17)
{
    cv::RNG random(seed);
    Stereogram s{cv::Mat(size, CV_8UC1), cv::Mat(size, CV_8UC1)};
    random.fill(s.left, cv::RNG::UNIFORM, 0, 256);
    random.fill(s.right, cv::RNG::UNIFORM, 0, 256);
    // The nearer surfaces last, so that they cover the farther ones.
    cv::Mat depthOfRight(size, CV_32SC1, cv::Scalar(1));
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const int d = depth(x, y);
            const int target = x + d;
            if (target < 0 || target >= size.width)
                continue;
            if (depthOfRight.at<int>(y, target) <= 0 && depthOfRight.at<int>(y, target) < d)
                continue;  // a nearer surface is already there
            depthOfRight.at<int>(y, target) = d;
            s.right.at<std::uint8_t>(y, target) = s.left.at<std::uint8_t>(y, x);
        }
    return s;
}

cv::Mat DepthOf(const Stereogram& pair, std::int32_t disparities = 16, std::int32_t pixelModel = PIXEL_MODEL_8U)
{
    DrivenBlock block(kClass);
    IImage& left = FeedPicture(block, kLeft, pair.left.cols, pair.left.rows, COLOR_MODEL_BW, pixelModel);
    IImage& right = FeedPicture(block, kRight, pair.left.cols, pair.left.rows, COLOR_MODEL_BW, pixelModel);
    if (pixelModel == PIXEL_MODEL_32F) {
        pair.left.convertTo(MatOf(&left), CV_32F, 1.0 / 255.0);
        pair.right.convertTo(MatOf(&right), CV_32F, 1.0 / 255.0);
    } else {
        pair.left.copyTo(MatOf(&left));
        pair.right.copyTo(MatOf(&right));
    }
    EXPECT_TRUE(block.SetInt("sc_disparities", disparities));
    EXPECT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    EXPECT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kOutput));
    return MatOf(block.Output(kOutput)).clone();
}

double ShareOf(const cv::Mat& output, const cv::Rect& area, std::uint8_t value)
{
    const cv::Mat inside = output(area);
    return static_cast<double>(cv::countNonZero(inside == value)) / inside.total();
}

TEST(StereoCorrespondence, AConstantShiftIsFound)
{
    const Stereogram pair = Dots({64, 40}, [](int, int) { return -4; });
    const cv::Mat depth = DepthOf(pair);
    // The first 4 columns have no match in the right picture.
    EXPECT_GE(ShareOf(depth, cv::Rect(4, 0, 60, 40), 64), 0.9);
    EXPECT_GE(ShareOf(depth, cv::Rect(0, 0, 3, 40), 0), 0.9);
}

TEST(StereoCorrespondence, ARaisedSquareOverAFartherBackground)
{
    const cv::Rect square(30, 12, 24, 20);
    const Stereogram pair = Dots({80, 44}, [&](int x, int y) { return square.contains({x, y}) ? -8 : -2; });
    const cv::Mat depth = DepthOf(pair);
    EXPECT_GE(ShareOf(depth, cv::Rect(33, 15, 18, 14), 128), 0.85);
    const double background = (ShareOf(depth, cv::Rect(4, 2, 20, 40), 32) + ShareOf(depth, cv::Rect(60, 2, 18, 40), 32)) / 2;
    EXPECT_GE(background, 0.85);
    // What the square hides in the right picture: the 6 columns of the
    // background left of it; and the 2 columns at the left edge.
    EXPECT_GE(ShareOf(depth, cv::Rect(square.x - 6, 14, 5, 16), 0), 0.8);
    EXPECT_GE(ShareOf(depth, cv::Rect(0, 2, 2, 40), 0), 0.9);

    // The same pair as floats gives the same depth map; two runs are the same.
    EXPECT_TRUE(SameSamples(DepthOf(pair, 16, PIXEL_MODEL_32F), depth));
    EXPECT_TRUE(SameSamples(DepthOf(pair), depth));
}

TEST(StereoCorrespondence, AShiftBeyondTheDisparitiesIsNotFound)
{
    const Stereogram pair = Dots({48, 32}, [](int, int) { return -6; });
    const cv::Mat depth = DepthOf(pair, 4);
    double largest = 0.0;
    cv::minMaxLoc(depth, nullptr, &largest);
    EXPECT_LE(largest, 48.0);
}

// More disparities than the picture has columns match nothing more.
TEST(StereoCorrespondence, DisparitiesBeyondTheWidthAreNoFurtherLabels)
{
    const Stereogram pair = Dots({24, 16}, [](int, int) { return -3; });
    // The most a set takes (and a patch may hold), far past the 24 columns.
    EXPECT_TRUE(SameSamples(DepthOf(pair, 1024), DepthOf(pair, 24)));
}

}  // namespace stereo_correspondence_test
