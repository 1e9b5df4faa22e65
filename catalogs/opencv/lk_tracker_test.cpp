// LukasKanade (the Lucas-Kanade tracker block) made by the kernel from the
// module: points followed on a texture moved by whole pixels, the weights in
// each point's reliability, the lost-point rules of the tracking core on a
// scene of textured islands, the window and level settings beside OpenCV's own
// detection, refinement and flow, the blob and list inputs, and the refusals.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/opencv/testing/tracking_scenes.h"
#include "qev/IInitInfos.h"
#include "qev/IList.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/run_state.h"

namespace lk_tracker_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_video_stream";
constexpr const char* kOutput = "output_point_list";
const cv::Size kFrame{320, 240};

// A textured patch of 160 x 120 on black, moved `shift` pixels right of
// (60, 60).
cv::Mat PatchScene(int shift)
{
    static const cv::Mat texture = Texture({160, 120});
    cv::Mat frame = cv::Mat::zeros(kFrame, CV_8U);
    texture.copyTo(frame(cv::Rect(60 + shift, 60, 160, 120)));
    return frame;
}

// Ten textured islands of 24 x 24 on black, far apart, moved `shift` pixels
// right; the islands `gone` are left out (black).
const std::vector<cv::Point> kIslands = {{20, 30},  {90, 30},  {160, 30},  {230, 30},  {20, 110},
                                         {90, 110}, {160, 110}, {230, 110}, {20, 180}, {160, 180}};
cv::Mat IslandScene(int shift, const std::vector<int>& gone = {})
{
    static const cv::Mat texture = Texture({24, 24}, 9);
    cv::Mat frame = cv::Mat::zeros(kFrame, CV_8U);
    for (std::size_t i = 0; i < kIslands.size(); ++i)
        if (std::find(gone.begin(), gone.end(), static_cast<int>(i)) == gone.end())
            texture.copyTo(frame(cv::Rect(kIslands[i].x + shift, kIslands[i].y, 24, 24)));
    return frame;
}

cv::Point2d Pixels(const LabelledPoint& p) { return {p.x * kFrame.width, p.y * kFrame.height}; }

class Tracker {
public:
    Tracker() : m_link(block, kOutput)
    {
        image = block.Feed(kInput, "image", "base");
        image->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, kFrame.width, kFrame.height).get());
    }
    void Start()
    {
        SetRunning(block, true);
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    }
    std::vector<LabelledPoint> Frame(const cv::Mat& frame)
    {
        Show(image, frame);
        EXPECT_TRUE(block.Execute());
        return PointsOf(block.Output(kOutput));
    }

    DrivenBlock block{"LKTracker"};
    IDatatype* image = nullptr;

private:
    LinkedOutput m_link;
};

// A list of 2D double points (pixels) on the block's list input.
void FeedList(DrivenBlock& block, const std::vector<cv::Point2f>& points, const char* classID = "point_2d_double")
{
    IDatatype* list = block.Feed("Input_list", "list");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", "list"));
    dynamic_cast<IListInitInfo&>(*info.get()).SetCatalogID("base");
    dynamic_cast<IListInitInfo&>(*info.get()).SetClassID(classID);
    list->Init(info.get());
    for (const cv::Point2f& p : points) {
        Held<IDatatype> point(Services().CreateDatatype("base", classID));
        point->Init(nullptr);
        if (auto* real = dynamic_cast<IPoint2DDouble*>(point.get()))
            real->SetPoint(p.x, p.y);
        else
            dynamic_cast<IPoint2DInt&>(*point.get()).SetPoint(static_cast<int>(p.x), static_cast<int>(p.y));
        dynamic_cast<IList&>(*list).PushBack(point.get());
    }
}

// The points of the islands' middles.
std::vector<cv::Point2f> IslandMiddles()
{
    std::vector<cv::Point2f> middles;
    for (const cv::Point& island : kIslands)
        middles.emplace_back(island.x + 12.0f, island.y + 12.0f);
    return middles;
}

std::string Label(int id) { return "Label " + std::to_string(id); }

TEST(LKTracker, FollowsEachFeatureOnATextureMovedTwoPixelsAFrame)
{
    Tracker t;
    t.Start();
    const std::vector<LabelledPoint> first = t.Frame(PatchScene(0));
    ASSERT_EQ(first.size(), 10u);
    for (int id = 0; id < 10; ++id) {
        EXPECT_EQ(first[static_cast<std::size_t>(id)].label, Label(id));
        EXPECT_EQ(first[static_cast<std::size_t>(id)].weight, 1.0) << id;
    }
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const std::vector<LabelledPoint> points = t.Frame(PatchScene(2 * k));
        ASSERT_EQ(points.size(), 10u);
        for (int id = 0; id < 10; ++id) {
            const cv::Point2d was = Pixels(PointOf(first, Label(id)));
            const LabelledPoint now = PointOf(points, Label(id));
            EXPECT_NEAR(Pixels(now).x, was.x + 2 * k, 0.5) << id;
            EXPECT_NEAR(Pixels(now).y, was.y, 0.5) << id;
            EXPECT_EQ(now.weight, 1.0) << id;
        }
    }
    EXPECT_EQ(t.block.Output(kOutput)->GetCreationTime(), t.block.Clock().now);
}

// Followed across a jump of 60 pixels (five levels and a 9 x 9 window
// reach that far; no point is replaced), each point is further than 50 pixels
// from its last place: weight 0.0, and its last place becomes the origin, so
// the next small move still weighs 0.0. A reset starts again: labels from 0,
// weights 1.0.
TEST(LKTracker, AJumpPastTheDistanceWeighsNothingUntilAReset)
{
    Tracker t;
    ASSERT_TRUE(t.block.SetInt("Level", 5));
    ASSERT_TRUE(t.block.SetInt("Window_size", 4));
    ASSERT_TRUE(t.block.SetInt("parameter_lost_points", 0));
    t.Start();
    const std::vector<LabelledPoint> first = t.Frame(PatchScene(-30));
    const std::vector<LabelledPoint> jumped = t.Frame(PatchScene(30));
    const std::vector<LabelledPoint> after = t.Frame(PatchScene(32));
    int followed = 0;
    for (int id = 0; id < 10; ++id) {
        const LabelledPoint now = PointOf(jumped, Label(id));
        if (std::abs(Pixels(now).x - Pixels(PointOf(first, Label(id))).x - 60) > 0.5)
            continue;  // lost in the jump: weight 0.0 as well
        ++followed;
        EXPECT_EQ(now.weight, 0.0) << id;
        EXPECT_EQ(PointOf(after, Label(id)).weight, 0.0) << id;
    }
    EXPECT_GE(followed, 5);
    for (const LabelledPoint& p : jumped)
        EXPECT_EQ(p.weight, 0.0) << p.label;

    ASSERT_TRUE(t.block.FireTrigger("reset"));
    EXPECT_TRUE(PointsOf(t.block.Output(kOutput)).empty());
    const std::vector<LabelledPoint> again = t.Frame(PatchScene(34));
    ASSERT_EQ(again.size(), 10u);
    for (int id = 0; id < 10; ++id) {
        EXPECT_EQ(again[static_cast<std::size_t>(id)].label, Label(id));
        EXPECT_EQ(again[static_cast<std::size_t>(id)].weight, 1.0) << id;
    }
}

// OpenCV's detection and refinement on one frame and its flow to the next,
// with the window side of the item and the level count: the block's points.
struct WindowCase {
    std::int32_t item, side, level;
};
void PrintTo(const WindowCase& c, std::ostream* out) { *out << "item " << c.item << ", level " << c.level; }

class Windows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Windows, AreOpenCVsWindowForTheFlowAndTheRefinement)
{
    const WindowCase& c = GetParam();
    Tracker t;
    ASSERT_TRUE(t.block.SetInt("Window_size", c.item));
    ASSERT_TRUE(t.block.SetInt("Level", c.level));
    t.Start();
    const cv::Mat frame0 = PatchScene(0), frame1 = PatchScene(2);
    std::vector<cv::Point2f> corners;
    cv::goodFeaturesToTrack(frame0, corners, 10, 0.01, 10.0, cv::noArray(), 3, false, 0.04);
    cv::cornerSubPix(frame0, corners, {c.side, c.side}, {-1, -1}, {cv::TermCriteria::COUNT, 10, 0.1});
    std::vector<cv::Mat> pyramid0, pyramid1;
    cv::buildOpticalFlowPyramid(frame0, pyramid0, {c.side, c.side}, c.level);
    cv::buildOpticalFlowPyramid(frame1, pyramid1, {c.side, c.side}, c.level);
    std::vector<cv::Point2f> next;
    std::vector<std::uint8_t> status;
    std::vector<float> errors;
    cv::calcOpticalFlowPyrLK(pyramid0, pyramid1, corners, next, status, errors, {c.side, c.side}, c.level,
                             {cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.1});
    ASSERT_EQ(corners.size(), 10u);
    ASSERT_EQ(std::count(status.begin(), status.end(), 1), 10);
    const std::vector<LabelledPoint> first = t.Frame(frame0);
    const std::vector<LabelledPoint> second = t.Frame(frame1);
    for (int id = 0; id < 10; ++id) {
        const auto i = static_cast<std::size_t>(id);
        EXPECT_NEAR(Pixels(PointOf(first, Label(id))).x, corners[i].x, 1e-3) << id;
        EXPECT_NEAR(Pixels(PointOf(first, Label(id))).y, corners[i].y, 1e-3) << id;
        EXPECT_NEAR(Pixels(PointOf(second, Label(id))).x, next[i].x, 1e-3) << id;
        EXPECT_NEAR(Pixels(PointOf(second, Label(id))).y, next[i].y, 1e-3) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Items, Windows,
                         ::testing::Values(WindowCase{1, 3, 3}, WindowCase{2, 5, 3}, WindowCase{4, 9, 3},
                                           WindowCase{2, 5, 0}));

// Item "1": a window of one pixel carries no gradient; OpenCV's flow takes
// none below 3, so the block does not run it and every point is lost.
TEST(LKTracker, AWindowOfOnePixelLosesEveryPoint)
{
    Tracker t;
    ASSERT_TRUE(t.block.SetInt("Window_size", 0));
    ASSERT_TRUE(t.block.SetInt("parameter_lost_points", 0));
    t.Start();
    ASSERT_EQ(t.Frame(PatchScene(0)).size(), 10u);
    for (const LabelledPoint& p : t.Frame(PatchScene(2)))
        EXPECT_EQ(p.weight, 0.0) << p.label;
}

// The flow judges a point by the frame it comes from: a feature that is gone
// from a frame is lost at the frame after it.
//
// With L = 1 the first point lost makes the next frame find every point
// afresh (OpenCV's strongest corners of that frame, refined, in their order).
TEST(LKTracker, OnePointLostWithOneAllowedFindsAllAgainAtTheNextFrame)
{
    Tracker t;
    ASSERT_TRUE(t.block.SetInt("Level", 0));
    t.Start();
    // The island of the point labelled 0 taken away.
    const cv::Point2d first = Pixels(PointOf(t.Frame(IslandScene(0)), Label(0)));
    int gone = -1;
    for (std::size_t i = 0; i < kIslands.size(); ++i)
        // The corners lie on the islands' edges, refined to within a pixel or two.
        if (cv::Rect(kIslands[i] - cv::Point(3, 3), cv::Size(30, 30))
                .contains(cv::Point(static_cast<int>(first.x), static_cast<int>(first.y))))
            gone = static_cast<int>(i);
    ASSERT_GE(gone, 0);
    int shift = 0;
    bool lost = false;
    while (!lost && shift < 8) {
        shift += 2;
        for (const LabelledPoint& p : t.Frame(IslandScene(shift, {gone})))
            lost = lost || p.weight == 0.0;
    }
    ASSERT_TRUE(lost);
    const cv::Mat next = IslandScene(shift + 2, {gone});
    std::vector<cv::Point2f> corners;
    cv::goodFeaturesToTrack(next, corners, 10, 0.01, 10.0, cv::noArray(), 3, false, 0.04);
    cv::cornerSubPix(next, corners, {5, 5}, {-1, -1}, {cv::TermCriteria::COUNT, 10, 0.1});
    const std::vector<LabelledPoint> found = t.Frame(next);
    ASSERT_EQ(corners.size(), 10u);
    for (int id = 0; id < 10; ++id) {
        EXPECT_NEAR(Pixels(PointOf(found, Label(id))).x, corners[static_cast<std::size_t>(id)].x, 1e-3) << id;
        EXPECT_NEAR(Pixels(PointOf(found, Label(id))).y, corners[static_cast<std::size_t>(id)].y, 1e-3) << id;
    }
}

// One point in the middle of each island (a list, unrefined); the islands 1
// and 6 taken away from the second frame, their points lost at the third.
// L = 3: the two points are replaced by corners found apart from the eight
// still followed. L = 0: they stay lost. The flow runs on the full-size
// frames only (a coarser level may carry a point to an island nearby).
TEST(LKTracker, TwoPointsLostAreToppedUpWithThreeAllowedAndNeverWithNone)
{
    for (const std::int32_t limit : {3, 0}) {
        SCOPED_TRACE(limit);
        Tracker t;
        ASSERT_TRUE(t.block.SetInt("Input_type", 2));
        ASSERT_TRUE(t.block.SetInt("parameter_lost_points", limit));
        ASSERT_TRUE(t.block.SetBool("refine", false));
        ASSERT_TRUE(t.block.SetInt("Level", 0));
        FeedList(t.block, IslandMiddles());
        t.Start();
        t.Frame(IslandScene(0));
        t.Frame(IslandScene(2, {1, 6}));
        const std::vector<LabelledPoint> points = t.Frame(IslandScene(4, {1, 6}));
        const std::vector<LabelledPoint> later = t.Frame(IslandScene(6, {1, 6}));
        ASSERT_EQ(points.size(), 10u);
        std::vector<cv::Point2d> followed, others;
        for (const LabelledPoint& p : points) {
            const cv::Point2d at = Pixels(p);
            bool onAMiddle = false;
            for (const cv::Point2f& middle : IslandMiddles())
                onAMiddle = onAMiddle || std::hypot(at.x - middle.x - 4, at.y - middle.y) < 0.5;
            (onAMiddle ? followed : others).push_back(at);
        }
        EXPECT_EQ(followed.size(), 8u);
        ASSERT_EQ(others.size(), 2u);
        int weightless = 0;
        for (const LabelledPoint& p : later)
            weightless += p.weight == 0.0;
        if (limit == 3) {
            // Two new corners, each ten pixels at least from the points followed.
            for (const cv::Point2d& added : others)
                for (const cv::Point2d& kept : followed)
                    EXPECT_GE(std::hypot(added.x - kept.x, added.y - kept.y), 10.0);
            EXPECT_LE(weightless, 2);
        } else {
            EXPECT_EQ(weightless, 2);
        }
    }
}

// The list gives the count and the first frame's points; elements of
// another class are passed over.
TEST(LKTracker, AListOfMPointsGivesMSlots)
{
    Tracker t;
    ASSERT_TRUE(t.block.SetInt("Input_type", 2));
    ASSERT_TRUE(t.block.SetBool("refine", false));
    const std::vector<cv::Point2f> all = IslandMiddles();
    const std::vector<cv::Point2f> middles(all.begin(), all.begin() + 4);
    FeedList(t.block, middles);
    t.Start();
    const std::vector<LabelledPoint> points = t.Frame(IslandScene(0));
    ASSERT_EQ(points.size(), 4u);
    for (int id = 0; id < 4; ++id) {
        EXPECT_NEAR(Pixels(PointOf(points, Label(id))).x, middles[static_cast<std::size_t>(id)].x, 1e-4);
        EXPECT_NEAR(Pixels(PointOf(points, Label(id))).y, middles[static_cast<std::size_t>(id)].y, 1e-4);
    }

    Tracker ints;
    ASSERT_TRUE(ints.block.SetInt("Input_type", 2));
    FeedList(ints.block, middles, "point_2d_int");
    ints.Start();
    for (const LabelledPoint& p : ints.Frame(IslandScene(0))) {
        EXPECT_EQ(p.x, 0.0) << p.label;
        EXPECT_EQ(p.y, 0.0) << p.label;
    }
}

// The blob's mask, drawn on black, is the source: the corners of its
// silhouette, a 40 x 40 square.
TEST(LKTracker, WithABlobItFollowsTheCornersOfTheSilhouette)
{
    Tracker t;
    ASSERT_TRUE(t.block.SetInt("Input_type", 1));
    const Held<IDatatype> blob = MakeBlob(kFrame, 100, 80, cv::Mat(40, 40, CV_8U, cv::Scalar(255)));
    Pins(t.block.Block()).GetInputs()->GetItem("Input_blob")->SetDatatype(blob.get());
    t.Start();
    int found = 0;
    for (const LabelledPoint& p : t.Frame(PatchScene(0))) {
        if (p.weight == 0.0)
            continue;
        ++found;
        const cv::Point2d at = Pixels(p);
        double nearest = 1e9;
        for (const cv::Point corner : {cv::Point(100, 80), cv::Point(139, 80), cv::Point(100, 119), cv::Point(139, 119)})
            nearest = std::min(nearest, std::hypot(at.x - corner.x, at.y - corner.y));
        EXPECT_LE(nearest, 2.0) << p.label;
    }
    EXPECT_EQ(found, 4);
}

TEST(LKTracker, AnUnlinkedOutputComputesNothing)
{
    DrivenBlock block("LKTracker");
    Show(&FeedImage(block, kInput, COLOR_MODEL_BW, PIXEL_MODEL_8U, kFrame.width, kFrame.height), PatchScene(0));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed(kOutput));
    EXPECT_TRUE(PointsOf(block.Output(kOutput)).empty());
}

TEST(LKTrackerInit, RefusesWhatItCannotTrack)
{
    const struct {
        const char* name;
        std::int32_t colorModel, pixelModel, inputType, windowItem;
        const char* message;
    } cases[] = {
        {"colour", COLOR_MODEL_BGR, PIXEL_MODEL_8U, 0, 2,
         "3: CLKTracker::Init -- The input image must have one color channel.\n"},
        {"16 bits", COLOR_MODEL_BW, PIXEL_MODEL_16U, 0, 2,
         "3: CLKTracker::Init -- The input image must have 8 bits per channel.\n"},
        {"no list", COLOR_MODEL_BW, PIXEL_MODEL_8U, 2, 2, "3: CLKTracker::Init -- Error while loading input list.\n"},
        {"no blob", COLOR_MODEL_BW, PIXEL_MODEL_8U, 1, 2, "3: CLKTracker::Init -- Error while loading input blob.\n"},
        {"a stored window item past the five", COLOR_MODEL_BW, PIXEL_MODEL_8U, 0, 5,
         "3: CLKTracker::Init -- Can't create a tracking core oblect.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("LKTracker");
        FeedImage(block, kInput, c.colorModel, c.pixelModel, 32, 24);
        ASSERT_TRUE(block.SetInt("Input_type", c.inputType));
        dynamic_cast<IInt&>(*Pins(block.Block()).GetParameters()->GetItem("Window_size")->GetDatatype())
            .SetValue(c.windowItem);
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages[0], c.message);
    }
}

TEST(LKTrackerSignature, TheInputTypeDeclaresItsOptionalInput)
{
    DrivenBlock block("LKTracker");
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{kInput});
    ASSERT_TRUE(block.SetInt("Input_type", 1));
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{kInput, "Input_blob"}));
    ASSERT_TRUE(block.SetInt("Input_type", 2));
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{kInput, "Input_list"}));
    ASSERT_TRUE(block.SetInt("Input_type", 0));
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{kInput});
    EXPECT_EQ(block.signatureChanges, 3);
}

}  // namespace lk_tracker_test
