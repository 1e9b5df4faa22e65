// The contour blocks made by the kernel and driven through their hooks: the
// extraction of a blob's regions (ordering, labels, coordinates, a mask that
// touches its rectangle's edges, and OpenCV's own finder on padded masks),
// the curvature function, the Gaussian contour filter, the body parts of a
// curvature list and the convex hull.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/gesture/body_movement/contour_kinds.h"
#include "catalogs/gesture/body_movement/contour_measures.h"
#include "catalogs/gesture/testing/blob_masks.h"
#include "qev/IBlob2D.h"
#include "qev/ILabelledSet.h"
#include "qev/IList.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace contour_blocks_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
using Rows = std::vector<std::string>;
using XY = std::pair<double, double>;
using Points = std::vector<XY>;

template <class Contour>
Held<IDatatype> NewPoint()
{
    Held<IDatatype> point(Services().CreateDatatype("base", contour_kinds::Traits<Contour>::kPointClass));
    point->Init(nullptr);
    return point;
}

// The contour's points by index.
template <class Contour>
Points PointsOf(IDatatype* datatype)
{
    auto& contour = dynamic_cast<Contour&>(*datatype);
    Held<IDatatype> held = NewPoint<Contour>();
    auto& point = dynamic_cast<typename contour_kinds::Traits<Contour>::Point&>(*held.get());
    Points points;
    for (std::int32_t i = 0; i < contour.GetNumberOfPoints(); ++i) {
        contour.GetPoint(std::uint32_t(i), &point);
        points.emplace_back(double(point.GetX()), double(point.GetY()));
    }
    return points;
}

// Fills the contour so that index i holds points[i].
template <class Contour>
void FillContour(IDatatype* datatype, const Points& points)
{
    auto& contour = dynamic_cast<Contour&>(*datatype);
    Held<IDatatype> held = NewPoint<Contour>();
    auto& point = dynamic_cast<typename contour_kinds::Traits<Contour>::Point&>(*held.get());
    contour.Clear();
    for (auto at = points.rbegin(); at != points.rend(); ++at) {
        point.SetPointFromDoubles(at->first, at->second);
        contour.AddPoint(&point);
    }
}

template <class Contour>
IDatatype* FeedContour(DrivenBlock& block, const char* id, const Points& points)
{
    IDatatype* contour = block.Feed(id, contour_kinds::Traits<Contour>::kClassID, kCatalog);
    contour->Init(nullptr);
    FillContour<Contour>(contour, points);
    return contour;
}

std::vector<double> DoublesOf(IDatatype* datatype)
{
    auto& list = dynamic_cast<IList&>(*datatype);
    std::vector<double> values;
    counted<IList::iterator> item(list.Begin());
    const counted<IList::iterator> end(list.End());
    for (; !item->IsEqual(end.get()); item->Next())
        values.push_back(dynamic_cast<IDouble&>(*item->Get()).GetValue());
    return values;
}

std::vector<std::string> LabelsOf(IDatatype* datatype)
{
    auto& set = dynamic_cast<ILabelledSet&>(*datatype);
    std::vector<std::string> labels;
    counted<ILabelledSet::iterator_type> item(set.Begin());
    const counted<ILabelledSet::iterator_type> end(set.End());
    for (; !item->IsEqual(end.get()); item->Next())
        labels.emplace_back(item->GetLabel());
    return labels;
}

std::set<XY> AsSet(const Points& points) { return {points.begin(), points.end()}; }

// ---- Extraction ---------------------------------------------------------------------------

struct Extraction {
    Points outer;
    std::vector<std::string> labels;
    std::vector<Points> all;
};

Extraction Extract(const Rows& rows, std::int32_t x, std::int32_t y, std::int32_t type = 0,
                   std::int32_t method = 1, std::int32_t frameWidth = 40, std::int32_t frameHeight = 30)
{
    DrivenBlock block("ExtractContours", kCatalog);
    EXPECT_TRUE(block.SetBool("ExtractContours", true));
    EXPECT_TRUE(block.SetInt("ContourType", type));
    EXPECT_TRUE(block.SetInt("ApproxMethod", method));
    FeedBlobMask(block, "InputBlob", rows, x, y, frameWidth, frameHeight);
    EXPECT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    EXPECT_TRUE(block.Execute());
    Extraction e;
    const auto points = [type](IDatatype* d) {
        switch (type) {
        case 0:
            return PointsOf<IIntGeometricContour2D>(d);
        case 1:
            return PointsOf<IDoubleGeometricContour2D>(d);
        case 2:
            return PointsOf<IIntGraphicContour2D>(d);
        default:
            return PointsOf<IDoubleGraphicContour2D>(d);
        }
    };
    e.outer = points(block.Output("OuterContour"));
    e.labels = LabelsOf(block.Output("ExtractedContours"));
    auto& set = dynamic_cast<ILabelledSet&>(*block.Output("ExtractedContours"));
    for (const std::string& label : e.labels)
        e.all.push_back(points(set.GetItem(label.c_str())));
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    return e;
}

TEST(ContourExtractionBlock, RegionsOrderedByPointCountUnderTheirLabels)
{
    struct Case {
        const char* name;
        Rows rows;
        std::vector<std::size_t> counts;  // by label
    };
    // With "None" every boundary pixel is a point.
    const Case cases[] = {
        {"one region", {"......", ".####.", ".####.", "......"}, {8}},
        {"two regions, the larger on the right",
         {"..........", ".##..###..", ".##..###..", ".....###..", ".........."},
         {8, 4}},
        {"two regions, the larger on the left",
         {"..........", ".####..#..", ".####..#..", ".####.....", ".........."},
         {10, 2}},
        {"no region", {"....", "....", "...."}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Extraction e = Extract(c.rows, 0, 0, 0, 0);
        std::vector<std::string> labels;
        for (std::size_t i = 0; i < c.counts.size(); ++i)
            labels.push_back("Contour" + std::to_string(i));
        EXPECT_EQ(e.labels, labels);
        ASSERT_EQ(e.all.size(), c.counts.size());
        for (std::size_t i = 0; i < c.counts.size(); ++i)
            EXPECT_EQ(e.all[i].size(), c.counts[i]) << i;
        if (!c.counts.empty())
            EXPECT_EQ(e.outer, e.all[0]);
        else
            EXPECT_TRUE(e.outer.empty());
    }
}

TEST(ContourExtractionBlock, IntegerTypesHoldFramePixelsAndRealTypesTheirShareOfTheFrame)
{
    const Rows square = {"......", ".####.", ".####.", ".####.", ".####.", "......"};
    const std::set<XY> corners = {{1, 1}, {1, 4}, {4, 4}, {4, 1}};
    std::set<XY> framed, normalised;
    for (const XY& p : corners) {
        framed.insert({p.first + 7, p.second + 3});
        normalised.insert({(p.first + 7) / 40.0, (p.second + 3) / 30.0});
    }
    for (std::int32_t type : {0, 2})
        EXPECT_EQ(AsSet(Extract(square, 7, 3, type).outer), framed) << type;
    for (std::int32_t type : {1, 3}) {
        const Points outer = Extract(square, 7, 3, type).outer;
        ASSERT_EQ(outer.size(), 4u) << type;
        for (const XY& p : outer)
            EXPECT_TRUE(std::any_of(normalised.begin(), normalised.end(), [&](const XY& q) {
                return std::fabs(p.first - q.first) < 1e-7 && std::fabs(p.second - q.second) < 1e-7;
            })) << p.first << ", " << p.second;
    }
}

// The finder clears the image's border first: a mask that touches its
// rectangle's edges loses its outermost pixels.
TEST(ContourExtractionBlock, AMaskTouchingItsEdgesLosesItsBorderPixels)
{
    const Rows filled = {"#######", "#######", "#######", "#######", "#######"};
    EXPECT_EQ(Extract(filled, 0, 0, 0, 0).outer,
              (Points{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}, {4, 3}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {1, 1}}));
    const Rows bar = {"###", "###"};
    EXPECT_TRUE(Extract(bar, 0, 0).outer.empty()) << "nothing is left inside the border";
}

// OpenCV's C++ finder called directly on the same masks, each with a clear
// border so that both finders see the same pixels.
TEST(ContourExtractionBlock, PaddedMasksGiveTheContoursOfOpenCvsOwnFinder)
{
    const std::vector<Rows> masks = {
        {".........", ".###.....", ".#####...", "..####...", "....#....", "........."},
        {"..........", ".##...##..", ".##..###..", "......#...", ".#.....#..", ".........."},
        {"...........", ".#########.", ".#.......#.", ".#..###..#.", ".#.......#.", ".#########.", "..........."},
    };
    for (std::int32_t method = 0; method < 4; ++method)
        for (const Rows& rows : masks) {
            SCOPED_TRACE(::testing::PrintToString(rows) + " method " + std::to_string(method));
            cv::Mat mask(int(rows.size()), int(rows[0].size()), CV_8UC1);
            for (int r = 0; r < mask.rows; ++r)
                for (int c = 0; c < mask.cols; ++c)
                    mask.at<std::uint8_t>(r, c) = rows[std::size_t(r)][std::size_t(c)] == '#' ? 255 : 0;
            std::vector<std::vector<cv::Point>> found;
            const int methods[] = {cv::CHAIN_APPROX_NONE, cv::CHAIN_APPROX_SIMPLE, cv::CHAIN_APPROX_TC89_L1,
                                   cv::CHAIN_APPROX_TC89_KCOS};
            cv::findContours(mask, found, cv::RETR_EXTERNAL, methods[method]);
            std::multiset<std::set<XY>> expected, got;
            for (const auto& contour : found) {
                std::set<XY> points;
                for (const cv::Point& p : contour)
                    points.insert({double(p.x + 2), double(p.y + 5)});
                if (contour.size() > 1)
                    expected.insert(points);
            }
            for (const Points& contour : Extract(rows, 2, 5, 0, method).all)
                got.insert(AsSet(contour));
            EXPECT_EQ(got, expected);
        }
}

TEST(ContourExtractionBlock, TheLastOutputCannotBeSwitchedOff)
{
    DrivenBlock block("ExtractContours", kCatalog);
    auto& outputs = *Pins(block.Block()).GetOutputs();
    EXPECT_EQ(outputs.GetCount(), 1);
    EXPECT_STREQ(outputs.GetItem("OuterContour")->GetDatatypeClass()->GetID(), "IntGeometricContour");
    EXPECT_FALSE(block.SetBool("ExtractOuterContours", false));
    EXPECT_EQ(block.messages, (std::vector<std::string>{"3: The block must have at least one output.\n"}));
    ASSERT_TRUE(block.SetBool("ExtractContours", true));
    ASSERT_TRUE(block.SetInt("ContourType", 3));
    EXPECT_STREQ(outputs.GetItem("OuterContour")->GetDatatypeClass()->GetID(), "DoubleGraphicContour");
    ASSERT_TRUE(block.SetBool("ExtractOuterContours", false));
    EXPECT_FALSE(outputs.Contains("OuterContour"));
    EXPECT_FALSE(block.SetBool("ExtractContours", false));
    EXPECT_TRUE(outputs.Contains("ExtractedContours"));
}

TEST(ContourExtractionBlock, ContoursOfNoMorePointsThanTheMinimumAreLeftOut)
{
    const Rows rows = {"......", ".####.", ".####.", "......"};  // 8 points with "None"
    for (const auto& [minimum, count] : {std::pair{7, 1u}, std::pair{8, 0u}}) {
        DrivenBlock block("ExtractContours", kCatalog);
        ASSERT_TRUE(block.SetInt("ApproxMethod", 0));
        ASSERT_TRUE(block.SetInt("MinNumOfPoints", minimum));
        FeedBlobMask(block, "InputBlob", rows, 0, 0, 10, 10);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.Renewed("OuterContour"), count == 1) << minimum;
        EXPECT_EQ(PointsOf<IIntGeometricContour2D>(block.Output("OuterContour")).size(), count == 1 ? 8u : 0u);
    }
}

TEST(ContourExtractionBlock, GraphicContoursTakeTheStrokeAndFillOfTheParameters)
{
    DrivenBlock block("ExtractContours", kCatalog);
    EnabledEvents enabled(block.Block());
    ASSERT_TRUE(block.SetInt("ContourType", 2));
    ASSERT_TRUE(block.SetBool("IsFilled", true));
    ASSERT_TRUE(block.SetInt("ContourType", 0));
    ASSERT_TRUE(block.SetInt("ContourType", 3));
    EXPECT_EQ(enabled.events, (std::vector<std::string>{"Color+", "Thickness+", "FillColor+", "Color-", "Thickness-",
                                                        "Color+", "Thickness+"}));
    const auto colour = [](double r, double g, double b) {
        return [=](IDatatype* value) {
            const RGB_COLOR_VALUE rgb{r, g, b};
            dynamic_cast<IRGBColor&>(*value).SetValue(&rgb);
        };
    };
    ASSERT_TRUE(block.SetValue("Color", "rgbcolor", nullptr, colour(1.0, 0.5, 0.25)));
    ASSERT_TRUE(block.SetValue("FillColor", "rgbcolor", nullptr, colour(0.0, 0.75, 1.0)));
    ASSERT_TRUE(block.SetDouble("Thickness", 3.0));
    FeedBlobMask(block, "InputBlob", {"....", ".##.", ".##.", "...."}, 2, 2, 10, 10);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    auto& contour = dynamic_cast<IDoubleGraphicContour2D&>(*block.Output("OuterContour"));
    const IStrokeProperties& stroke = contour;
    const IGraphicShape2D& shape = contour;
    EXPECT_EQ((std::vector<double>{stroke.GetRed(), stroke.GetGreen(), stroke.GetBlue(), stroke.GetThickness()}),
              (std::vector<double>{1.0, 0.5, 0.25, 3.0}));
    EXPECT_TRUE(shape.IsFilled());
    EXPECT_EQ((std::vector<double>{shape.GetFillRed(), shape.GetFillGreen(), shape.GetFillBlue()}),
              (std::vector<double>{0.0, 0.75, 1.0}));
}

// ---- Curvature ----------------------------------------------------------------------------

template <class Contour>
std::vector<double> CurvatureThroughTheBlock(const Points& points)
{
    DrivenBlock block("contourstolist", kCatalog);
    FeedContour<Contour>(block, "input_contours", points);
    EXPECT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    EXPECT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("output_list"));
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    return DoublesOf(block.Output("output_list"));
}

Points Circle(double r, int n, bool counterClockwise)
{
    Points points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n * (counterClockwise ? 1 : -1);
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return points;
}

TEST(CurvatureFunctionBlock, DiscreteCurvatureAtEveryPointOfTheClosedContour)
{
    struct Case {
        const char* name;
        Points points;
        std::vector<double> kappa;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"one point", {{3, 4}}, {}},
        {"two points", {{0, 0}, {2, 1}}, {0, 0}},
        {"three collinear", {{0, 0}, {1, 1}, {2, 2}}, {0, 0, 0}},
        {"left turn", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CurvatureThroughTheBlock<IDoubleGeometricContour2D>(c.points), c.kappa);
        EXPECT_EQ(CurvatureThroughTheBlock<IIntGeometricContour2D>(c.points), c.kappa);
        EXPECT_EQ(CurvatureThroughTheBlock<IDoubleGraphicContour2D>(c.points), c.kappa);
        EXPECT_EQ(CurvatureThroughTheBlock<IIntGraphicContour2D>(c.points), c.kappa);
    }
    // Two equal points: no division by zero.
    EXPECT_EQ(CurvatureThroughTheBlock<IDoubleGeometricContour2D>({{0, 0}, {0, 0}, {1, 0}, {1, 1}})[0], 0.0);
    // ((0, 0), (1, 0), (1, 1)): dx 1, dy 0, ddx -1, ddy 1.
    EXPECT_EQ(CurvatureThroughTheBlock<IDoubleGeometricContour2D>({{0, 0}, {1, 0}, {1, 1}, {5, 7}})[0], 1.0);
}

TEST(CurvatureFunctionBlock, APolygonOfACircleHasOneOverItsRadiusSignedByItsOrientation)
{
    for (const double r : {5.0, 20.0})
        for (const bool ccw : {true, false}) {
            SCOPED_TRACE(std::to_string(r) + (ccw ? " counter-clockwise" : " clockwise"));
            const std::vector<double> kappa = CurvatureThroughTheBlock<IDoubleGraphicContour2D>(Circle(r, 90, ccw));
            ASSERT_EQ(kappa.size(), 90u);
            for (const double k : kappa)
                EXPECT_NEAR(k, (ccw ? 1 : -1) / r, 1e-3 / r);
        }
}

TEST(CurvatureFunctionBlock, ADatatypeThatIsNoContourFailsInit)
{
    DrivenBlock block("contourstolist", kCatalog);
    block.Feed("input_contours", "double");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages[0], "3: Invalid contained datatype");
}

// ---- Filter -------------------------------------------------------------------------------

TEST(ContourFilterBlock, GaussianWindows)
{
    const std::vector<double> defaults = contour_measures::MakeGaussianWindow(3.0, 3);
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_NEAR(defaults[0], 0.3271, 5e-5);
    EXPECT_NEAR(defaults[1], 0.3458, 5e-5);
    EXPECT_NEAR(defaults[2], 0.3271, 5e-5);
    EXPECT_NEAR(defaults[0], std::exp(-1.0 / 18) / (1 + 2 * std::exp(-1.0 / 18)), 1e-15);
    EXPECT_EQ(contour_measures::MakeGaussianWindow(3.0, 1), std::vector<double>{1.0});
    EXPECT_EQ(contour_measures::MakeGaussianWindow(0.01, 3), (std::vector<double>{0.0, 1.0, 0.0}));
    EXPECT_EQ(contour_measures::MakeGaussianWindow(1e160, 3), (std::vector<double>{0.0, 0.0, 0.0}));
    const std::vector<double> even = contour_measures::MakeGaussianWindow(1.0, 4);
    // Offsets -2, -1, 0, +1: one more weight before the centre than after it.
    EXPECT_DOUBLE_EQ(even[1], even[3]);
    EXPECT_DOUBLE_EQ(even[0] / even[2], std::exp(-2.0));
}

template <class Contour>
struct Filtered {
    Points output;
    Points inputAfterDone;
    std::size_t outputAfterDone;
    bool renewed;
};

template <class Contour>
Filtered<Contour> FilterThroughTheBlock(const Points& points, std::int32_t window, double sigma)
{
    DrivenBlock block("filter_contour", kCatalog);
    EXPECT_TRUE(block.SetInt("window_lenght", window));
    EXPECT_TRUE(block.SetDouble("sigma_value", sigma));
    IDatatype* input = FeedContour<Contour>(block, "input_contours", points);
    FeedBlobMask(block, "input_blob", {"#"}, 0, 0, 320, 240);
    EXPECT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    EXPECT_TRUE(block.Execute());
    Filtered<Contour> f;
    f.renewed = block.Renewed("output_contours");
    f.output = PointsOf<Contour>(block.Output("output_contours"));
    IDatatype* output = block.Output("output_contours");
    block.Finish();
    f.inputAfterDone = PointsOf<Contour>(input);
    f.outputAfterDone = std::size_t(dynamic_cast<Contour&>(*output).GetNumberOfPoints());
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    return f;
}

TEST(ContourFilterBlock, SmoothsRoundTheClosedContourAndKeepsTheInput)
{
    const Points square = {{0, 0}, {4, 0}, {8, 0}, {8, 4}, {8, 8}, {4, 8}, {0, 8}, {0, 4}};
    struct Case {
        const char* name;
        std::int32_t window;
        double sigma;
        Points expected;
    };
    const Case cases[] = {
        {"a window of one", 1, 3.0, square},
        {"a very small sigma", 3, 0.01, square},
        {"a window as long as the contour", 8, 3.0, {}},
        {"a window longer than the contour", 9, 3.0, {}},
        // Means of three (a huge sigma) round the seam.
        {"means of three", 3, 1e6,
         {{4.0 / 3, 4.0 / 3}, {4, 0}, {20.0 / 3, 4.0 / 3}, {8, 4}, {20.0 / 3, 20.0 / 3}, {4, 8}, {4.0 / 3, 20.0 / 3},
          {0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = FilterThroughTheBlock<IDoubleGeometricContour2D>(square, c.window, c.sigma);
        EXPECT_TRUE(f.renewed);
        ASSERT_EQ(f.output.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(f.output[i].first, c.expected[i].first, 1e-5) << i;
            EXPECT_NEAR(f.output[i].second, c.expected[i].second, 1e-5) << i;
        }
        EXPECT_EQ(f.inputAfterDone, square) << "the upstream contour is intact after Done";
        EXPECT_EQ(f.outputAfterDone, 0u);
    }
}

TEST(ContourFilterBlock, IntegerContoursTruncateTowardZero)
{
    // A window of two, the weights 0.3 and 0.7 of the point before and the
    // point itself: point 1 becomes 0.3 * 3 + 0.7 * 4 = 3.7 (and -3.7).
    const double sigma = std::sqrt(1 / (2 * std::log(7.0 / 3)));
    const std::vector<double> window = contour_measures::MakeGaussianWindow(sigma, 2);
    ASSERT_EQ(window.size(), 2u);
    EXPECT_NEAR(window[0], 0.3, 1e-12);
    const Points points = {{3, -3}, {4, -4}, {4, -4}, {4, -4}};
    EXPECT_NEAR(contour_measures::FilterClosed({3, 4, 4, 4}, window)[1], 3.7, 1e-12);
    const auto f = FilterThroughTheBlock<IIntGraphicContour2D>(points, 2, sigma);
    EXPECT_EQ(f.output, (Points{{3, -3}, {3, -3}, {4, -4}, {4, -4}}));
}

TEST(ContourFilterBlock, AWindowChangedWhileRunningAppliesFromTheNextExecution)
{
    const Points square = {{0, 0}, {4, 0}, {8, 0}, {8, 4}, {8, 8}, {4, 8}, {0, 8}, {0, 4}};
    DrivenBlock block("filter_contour", kCatalog);
    ASSERT_TRUE(block.SetDouble("sigma_value", 1e6));
    FeedContour<IDoubleGeometricContour2D>(block, "input_contours", square);
    FeedBlobMask(block, "input_blob", {"#"}, 0, 0, 320, 240);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_NEAR(PointsOf<IDoubleGeometricContour2D>(block.Output("output_contours"))[0].first, 4.0 / 3, 1e-5);
    ASSERT_TRUE(block.SetInt("window_lenght", 1));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(PointsOf<IDoubleGeometricContour2D>(block.Output("output_contours")), square);
}

// ---- Body parts ---------------------------------------------------------------------------

TEST(BodyPartsFromCurvatureBlock, SignChangesKeptAtTheMinimumDistance)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        std::int32_t distance;
        std::vector<std::size_t> crossings;
    };
    std::vector<double> spaced(30, 1.0);
    for (std::size_t i = 11; i <= 12; ++i)
        spaced[i] = -1;
    for (std::size_t i = 21; i < 30; ++i)
        spaced[i] = -1;
    const Case cases[] = {
        {"worked example", {1, 2, -1, -3, -1, 1}, 1, {1, 4}},
        {"one sign", {1, 2, 3, 0.5}, 1, {}},
        {"zeros", {1, 0, -1, 0, 1}, 1, {}},
        {"empty", {}, 5, {}},
        // 12 is too close to 10 (and 13 is not looked at), 20 and 29 are not.
        {"d = 5", spaced, 5, {10, 20, 29}},
        {"d = 1", spaced, 1, {10, 12, 20, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contour_measures::Crossings(c.values, c.distance), c.crossings);
    }
}

TEST(BodyPartsFromCurvatureBlock, TheWorkedExampleThroughTheBlock)
{
    DrivenBlock block("body_parts_from_curvature", kCatalog);
    ASSERT_TRUE(block.SetInt("minimum_distance", 1));
    IDatatype* list = block.Feed("input", "list");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", "list"));
    dynamic_cast<IListInitInfo&>(*info.get()).SetCatalogID("kernel");
    dynamic_cast<IListInitInfo&>(*info.get()).SetClassID("double");
    list->Init(info.get());
    Held<IDatatype> value(Services().CreateDatatype("kernel", "double"));
    for (const double v : {1.0, 2.0, -1.0, -3.0, -1.0, 1.0}) {
        dynamic_cast<IDouble&>(*value.get()).SetValue(v);
        dynamic_cast<IList&>(*list).PushBack(value.get());
    }
    const Points p = {{0, 10}, {1, 11}, {2, 12}, {3, 13}, {4, 14}, {5, 15}};
    FeedContour<IDoubleGraphicContour2D>(block, "input_contours", p);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute()) << ::testing::PrintToString(block.messages);
    EXPECT_TRUE(block.Renewed("output_min"));
    EXPECT_TRUE(block.Renewed("output_max"));
    EXPECT_EQ(LabelsOf(block.Output("output_min")), std::vector<std::string>{"label_min0"});
    EXPECT_EQ(LabelsOf(block.Output("output_max")), std::vector<std::string>{"label_max1"});
    auto& minimum = dynamic_cast<IPoint2DDouble&>(
        *dynamic_cast<ILabelledSet&>(*block.Output("output_min")).GetItem("label_min0"));
    auto& maximum = dynamic_cast<IPoint2DDouble&>(
        *dynamic_cast<ILabelledSet&>(*block.Output("output_max")).GetItem("label_max1"));
    EXPECT_EQ(XY(minimum.GetX(), minimum.GetY()), p[3]);
    EXPECT_EQ(XY(maximum.GetX(), maximum.GetY()), p[0]);

    // A list longer than the contour: the contour's index error.
    dynamic_cast<IList&>(*list).PushBack(value.get());
    dynamic_cast<IList&>(*list).PushBack(value.get());
    dynamic_cast<IDouble&>(*value.get()).SetValue(-5);
    dynamic_cast<IList&>(*list).PushBack(value.get());
    Renew(list);
    EXPECT_FALSE(block.Execute());
    EXPECT_TRUE(std::any_of(block.messages.begin(), block.messages.end(), [](const std::string& m) {
        return m.starts_with("3: ") && m.find("Index out of range") != std::string::npos;
    })) << ::testing::PrintToString(block.messages);
}

TEST(BodyPartsFromCurvatureBlock, LobesOfEachKind)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<std::pair<std::string, std::size_t>> parts;
    };
    const Case cases[] = {
        {"worked example", {1, 2, -1, -3, -1, 1}, {{"label_min0", 3}, {"label_max1", 0}}},
        // One change (zeros make none): one lobe joining both ends of the list,
        // its maximum found before the change.
        {"one change", {1, 3, -1, -2, 0}, {{"label_max0", 0}}},
        // A change at position 0: the lobe after the last change wraps.
        {"change at 0", {2, -1, -4, -1, 1, 5, 3}, {{"label_min0", 2}, {"label_max1", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::size_t>> parts;
        for (const auto& part : contour_measures::BodyParts(c.values, 1))
            parts.emplace_back(part.label, part.position);
        EXPECT_EQ(parts, c.parts);
    }
}

// ---- Convex hull --------------------------------------------------------------------------

TEST(ConvexHullBlock, TheHullOfASquareContourIsItsFourCorners)
{
    DrivenBlock block("ConvexHull", kCatalog);
    auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem("ConvexHullInContour")->GetName(), "Graphic_Integer_2D");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("IntGraphicPolygon2D")->GetName(), "Computed_Convex_Hull");
    ASSERT_TRUE(block.SetInt("input type", 3));
    EXPECT_STREQ(pins.GetInputs()->GetItem("ConvexHullInContour")->GetName(), "Geometric Real 2D");
    EXPECT_STREQ(pins.GetInputs()->GetItem("ConvexHullInContour")->GetDatatypeClass()->GetID(),
                 "DoubleGeometricContour");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("DoubleGeometricPolygon2D")->GetName(), "Computed Convex Hull.");
    EXPECT_FALSE(pins.GetOutputs()->Contains("IntGraphicPolygon2D"));
    FeedContour<IDoubleGeometricContour2D>(block, "ConvexHullInContour",
                                           {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {2, 1}, {4, 4}, {2, 4}, {0, 4}, {0, 2}});
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("DoubleGeometricPolygon2D"));
    auto& hull = dynamic_cast<IPolygon2DDouble&>(*block.Output("DoubleGeometricPolygon2D"));
    std::set<XY> vertices;
    for (std::int32_t i = 0; i < hull.GetVertexCount(); ++i) {
        double x = 0, y = 0;
        hull.GetVertex(i, &x, &y);
        vertices.insert({x, y});
    }
    EXPECT_EQ(hull.GetVertexCount(), 4);
    EXPECT_EQ(vertices, (std::set<XY>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    // While the patch runs the type stays.
    EXPECT_FALSE(block.SetInt("input type", 2));
    EXPECT_EQ(block.messages,
              (std::vector<std::string>{"3: ConvexHull: the input type can be changed only while the patch is stopped.\n"}));
    ASSERT_TRUE(block.Execute());
    block.Finish();
    EXPECT_TRUE(block.SetInt("input type", 2));
    EXPECT_TRUE(pins.GetOutputs()->Contains("IntGeometricPolygon2D"));
    EXPECT_FALSE(pins.GetOutputs()->Contains("DoubleGeometricPolygon2D"));
    EXPECT_TRUE(block.SetInt("input type", 0));
    EXPECT_STREQ(pins.GetInputs()->GetItem("ConvexHullInContour")->GetName(), "Graphic Integer 2D");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("IntGraphicPolygon2D")->GetName(), "Computed Convex Hull.");
    EXPECT_EQ(pins.GetOutputs()->GetCount(), 1);
}

}  // namespace contour_blocks_test
