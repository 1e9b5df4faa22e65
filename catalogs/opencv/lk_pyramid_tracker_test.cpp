// LukasKanadeTracker (the pyramidal Lucas-Kanade block over the primitives'
// pyramids and flow) made by the kernel from the module, on a texture the
// test draws and moves 3 pixels right a frame: the points followed, the
// maximum distance and the request for a new set, the reduction rates, the
// point sets it is given, a refusal of the primitives, and the frames it
// exchanges with its input; and the corners of the good-features block
// followed by it.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/opencv/testing/tracking_scenes.h"
#include "common/primitives/core.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"

namespace lk_pyramid_tracker_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_image";
constexpr const char* kSet = "input_geometric_labeled_set";
constexpr const char* kOutput = "output_geometric_labeled_set";
constexpr const char* kTrigger = "output_lost_points";
const cv::Size kFrame{320, 240};
constexpr int kStep = 3;

// A textured patch of 200 x 140 on black moved `shift` pixels right of
// (40, 50), and, where asked, a second patch of 40 x 40 at (250, 180) moved
// `fast` pixels a frame.
cv::Mat Scene(int frame, int fast = kStep)
{
    static const cv::Mat texture = Texture({200, 140}, 4);
    static const cv::Mat small = Texture({40, 40}, 8);
    cv::Mat picture = cv::Mat::zeros(kFrame, CV_8U);
    texture.copyTo(picture(cv::Rect(40 + kStep * frame, 50, 200, 140)));
    small.copyTo(picture(cv::Rect(250 - 3 * kStep + fast * frame, 180, 40, 40)));
    return picture;
}

// Ten strong corners of the first frame's big patch, as fractions.
std::vector<cv::Point2f> Corners(const cv::Mat& frame, int count = 10)
{
    std::vector<cv::Point2f> corners;
    cv::goodFeaturesToTrack(frame(cv::Rect(50, 60, 160, 120)), corners, count, 0.01, 10.0);
    for (cv::Point2f& c : corners)
        c = {(c.x + 50) / kFrame.width, (c.y + 60) / kFrame.height};
    return corners;
}

// A new labelled set of 2D double points "Label <i>" on the block's set
// input; a datatype given in place of a point keeps its place.
IDatatype* FeedSet(DrivenBlock& block, const std::vector<cv::Point2f>& points, int other = -1)
{
    IDatatype* set = block.Feed(kSet, "geometric_labelled_set_2d_double", "base");
    set->Init(nullptr);
    for (std::size_t i = 0; i < points.size(); ++i) {
        Held<IDatatype> item(Services().CreateDatatype("base", static_cast<int>(i) == other ? "rectangle_2d_double"
                                                                                               : "point_2d_double"));
        item->Init(nullptr);
        if (auto* point = dynamic_cast<IPoint2DDouble*>(item.get()))
            point->SetPoint(points[i].x, points[i].y);
        const Held<ILabelledSet::iterator_type> added(
            dynamic_cast<ILabelledSet&>(*set).AddItem(("Label " + std::to_string(i)).c_str(), item.get()));
    }
    Renew(set);
    return set;
}

class PyramidTracker {
public:
    explicit PyramidTracker(double maximumDistance = 5.0)
    {
        input = block.Feed(kInput, "image", "base");
        input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, kFrame.width, kFrame.height).get());
        // A 5 x 5 window; the defaults' 3 x 3 follows the texture less closely.
        if (maximumDistance >= 0) {
            EXPECT_TRUE(block.SetDouble("max_distance", maximumDistance));
            EXPECT_TRUE(block.SetInt("window_size", 5));
        }
    }
    std::vector<LabelledPoint> Frame(int frame, int fast = kStep)
    {
        Show(input, Scene(frame, fast));
        EXPECT_TRUE(block.Execute());
        return PointsOf(block.Output(kOutput));
    }

    DrivenBlock block{"Lukas_Kanade_Tracker"};
    IDatatype* input = nullptr;
};

void ExpectMovedBy(const std::vector<LabelledPoint>& before, const std::vector<LabelledPoint>& after, double dx)
{
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].label, before[i].label);
        EXPECT_NEAR((after[i].x - before[i].x) * kFrame.width, dx, 0.05) << after[i].label;
        EXPECT_NEAR((after[i].y - before[i].y) * kFrame.height, 0.0, 0.05) << after[i].label;
    }
}

struct RateCase {
    double rate;
    std::int32_t levels;
};
void PrintTo(const RateCase& c, std::ostream* out) { *out << "rate " << c.rate << ", " << c.levels << " levels"; }

class Rates : public ::testing::TestWithParam<RateCase> {};

// The first frame holds the set's points as they came; each later one moves
// them 3 pixels (3 / 320 of the width) within 0.05 pixels.
TEST_P(Rates, FollowTheTextureThreePixelsAFrame)
{
    PyramidTracker t;
    ASSERT_TRUE(t.block.SetDouble("rate", GetParam().rate));
    ASSERT_TRUE(t.block.SetInt("level", GetParam().levels));
    ASSERT_TRUE(t.block.Start());
    const std::vector<cv::Point2f> corners = Corners(Scene(0));
    FeedSet(t.block, corners);
    std::vector<LabelledPoint> last = t.Frame(0);
    ASSERT_EQ(last.size(), 10u);
    for (std::size_t i = 0; i < last.size(); ++i)
        EXPECT_NEAR(last[i].x, corners[i].x, 1e-6);
    for (int frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        const std::vector<LabelledPoint> now = t.Frame(frame);
        ExpectMovedBy(last, now, kStep);
        last = now;
    }
    EXPECT_FALSE(t.block.Renewed(kTrigger));
    EXPECT_TRUE(t.block.messages.empty()) << ::testing::PrintToString(t.block.messages);
}

INSTANTIATE_TEST_SUITE_P(Pyramids, Rates,
                         ::testing::Values(RateCase{2.0, 2}, RateCase{2.0, 3}, RateCase{1.5, 3}, RateCase{3.0, 2}));

// With the default maximum distance of a hundredth of a pixel every move is
// a loss: the points stay where they were, and with 10 points and 10 allowed
// the request never fires.
TEST(PyramidTracker, WithTheDefaultsEveryMovedPointStaysAndNoRequestFires)
{
    PyramidTracker t(-1);
    ASSERT_TRUE(t.block.Start());
    FeedSet(t.block, Corners(Scene(0)));
    const std::vector<LabelledPoint> first = t.Frame(0);
    for (int frame = 1; frame <= 4; ++frame)
        ExpectMovedBy(first, t.Frame(frame), 0.0);
    EXPECT_FALSE(t.block.Renewed(kTrigger));
}

// Ten points, six on the texture and four on a small patch moving 8 pixels a
// frame, more than the maximum distance of 5; two lost allowed. The frame
// that loses the four fires the request and still lists all ten (the four
// where they were); the block then waits: the output stays; a new set
// starts again, its labels ten higher.
TEST(PyramidTracker, MoreLostThanAllowedRequestsANewSetAndWaitsForIt)
{
    PyramidTracker t;
    ASSERT_TRUE(t.block.SetInt("LostPoints", 2));
    ASSERT_TRUE(t.block.SetInt("level", 3));
    ASSERT_TRUE(t.block.Start());
    std::vector<cv::Point2f> points = Corners(Scene(0, 8), 6);
    for (const cv::Point2f& c : {cv::Point2f(258, 188), cv::Point2f(270, 192), cv::Point2f(262, 205),
                                 cv::Point2f(276, 210)})
        points.emplace_back(c.x / kFrame.width, c.y / kFrame.height);
    FeedSet(t.block, points);
    const std::vector<LabelledPoint> first = t.Frame(0, 8);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_FALSE(t.block.Renewed(kTrigger));
    const std::vector<LabelledPoint> lost = t.Frame(1, 8);
    EXPECT_TRUE(t.block.Renewed(kTrigger));
    EXPECT_EQ(t.block.Output(kTrigger)->GetCreationTime(), t.block.Clock().now);
    ASSERT_EQ(lost.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        const double moved = (lost[i].x - first[i].x) * kFrame.width;
        EXPECT_NEAR(moved, i < 6 ? kStep : 0.0, 0.05) << lost[i].label;
    }
    EXPECT_TRUE(t.block.Renewed(kOutput));
    for (int frame = 2; frame <= 3; ++frame) {
        t.Frame(frame, 8);
        EXPECT_FALSE(t.block.Renewed(kOutput));
        EXPECT_FALSE(t.block.Renewed(kTrigger));
    }
    // The new set's frame is the start of a new history: its points come out
    // as given, and the next frame moves them.
    const std::vector<cv::Point2f> fresh = Corners(Scene(4, 8));
    FeedSet(t.block, fresh);
    const std::vector<LabelledPoint> again = t.Frame(4, 8);
    std::vector<std::string> labels;
    for (const LabelledPoint& p : again)
        labels.push_back(p.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Label 10", "Label 11", "Label 12", "Label 13", "Label 14",
                                                "Label 15", "Label 16", "Label 17", "Label 18", "Label 19"}));
    EXPECT_TRUE(t.block.Renewed(kOutput));
    ASSERT_EQ(again.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_NEAR(again[i].x, fresh[i].x, 1e-6) << again[i].label;
        EXPECT_NEAR(again[i].y, fresh[i].y, 1e-6) << again[i].label;
    }
    ExpectMovedBy(again, t.Frame(5), kStep);
}

// A set of more than N elements is read for its first N; an element that is
// no point (a rectangle) leaves its slot as it was (0, 0 after Init).
TEST(PyramidTracker, ItReadsTheFirstNPointsOfASet)
{
    PyramidTracker t;
    ASSERT_TRUE(t.block.SetInt("points_to_tracks", 4));
    ASSERT_TRUE(t.block.Start());
    const std::vector<cv::Point2f> corners = Corners(Scene(0));
    FeedSet(t.block, corners, 1);
    const std::vector<LabelledPoint> points = t.Frame(0);
    ASSERT_EQ(points.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].label, "Label " + std::to_string(i));
        EXPECT_NEAR(points[i].x, i == 1 ? 0.0 : corners[i].x, 1e-6);
        EXPECT_NEAR(points[i].y, i == 1 ? 0.0 : corners[i].y, 1e-6);
    }
}

// Without a set the block waits: nothing is output.
TEST(PyramidTracker, WithoutASetItWaits)
{
    PyramidTracker t;
    ASSERT_TRUE(t.block.Start());
    for (int frame = 0; frame < 3; ++frame) {
        t.Frame(frame);
        EXPECT_FALSE(t.block.Renewed(kOutput));
    }
}

// The frames are exchanged, not copied, round the input, the current and
// the previous frame: after an execution the input holds the frame that came
// two executions before (the first one, seeded into both, at the start).
TEST(PyramidTracker, TheInputIsLeftHoldingAnOlderFrame)
{
    PyramidTracker t;
    ASSERT_TRUE(t.block.Start());
    FeedSet(t.block, Corners(Scene(0)));
    for (int frame = 0; frame <= 4; ++frame) {
        t.Frame(frame);
        EXPECT_TRUE(SameSamples(MatOf(t.input), Scene(std::max(frame - 2, 0)))) << frame;
    }
}

// Values the parameters take that the primitives refuse: a rate of 1 (in
// the parameter's range, but no pyramid reduces by it) at the pyramid of the
// first frame, no iteration or a window of 0 at the flow of the second. The
// refusal is told once a run and no frame past it is output.
struct RefusalCase {
    const char* parameter;
    double value;
    int outputFrames;
    const char* text;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.parameter << " " << c.value; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, AreToldOnceARunAndOutputNothing)
{
    const RefusalCase& c = GetParam();
    PyramidTracker t;
    ASSERT_TRUE(std::string(c.parameter) == "rate" ? t.block.SetDouble(c.parameter, c.value)
                                                   : t.block.SetInt(c.parameter, static_cast<int>(c.value)));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        t.block.messages.clear();
        ASSERT_TRUE(t.block.Start());
        FeedSet(t.block, Corners(Scene(0)));
        for (int frame = 0; frame < 3; ++frame) {
            t.Frame(frame);
            EXPECT_EQ(t.block.Renewed(kOutput), frame < c.outputFrames) << frame;
        }
        ASSERT_EQ(t.block.messages.size(), 1u);
        EXPECT_EQ(t.block.messages[0],
                  "3: " + std::string(c.text) + ": " + prim::status_text(prim::Status::RangeErr) + "\n");
        t.block.Finish();
    }
}

INSTANTIATE_TEST_SUITE_P(
    PyramidTracker, Refusals,
    ::testing::Values(RefusalCase{"rate", 1.0, 0, "The pyramid of the frame could not be built"},
                      RefusalCase{"num_iteration", 0, 1, "The optical flow could not be computed"},
                      RefusalCase{"window_size", 0, 1, "The optical flow could not be computed"}));

// The good-features block's double output given to this block: its corners
// followed frame to frame.
TEST(PyramidTracker, FollowsTheCornersOfTheGoodFeaturesBlock)
{
    DrivenBlock features("Good_Features");
    IDatatype* picture = features.Feed("input_image", "image", "base");
    picture->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, kFrame.width, kFrame.height).get());
    Show(picture, Scene(0));
    ASSERT_TRUE(features.Start());
    ASSERT_TRUE(features.FireTrigger("load"));
    ASSERT_TRUE(features.Execute());

    PyramidTracker t;
    ASSERT_TRUE(t.block.Start());
    Pins(t.block.Block()).GetInputs()->GetItem(kSet)->SetDatatype(features.Output("output_geometric_labeled_set"));
    std::vector<LabelledPoint> last = t.Frame(0);
    ASSERT_EQ(last.size(), 10u);
    EXPECT_EQ(last[0].label, "Label 0");
    for (int frame = 1; frame <= 4; ++frame) {
        const std::vector<LabelledPoint> now = t.Frame(frame);
        ExpectMovedBy(last, now, kStep);
        last = now;
    }
}

}  // namespace lk_pyramid_tracker_test
