// The contour point containers: order and removal, the 32-bit float
// storage, the refusals and their texts, the convex hull and the convexity
// defects in thousandths (beside OpenCV's C calls on the same square), the
// matrix and its application, and the graphic container's properties and
// drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <numbers>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>

#include "catalogs/gesture/library/geometric_contour_2d.h"
#include "catalogs/gesture/library/graphic_contour_2d.h"
#include "libs/lab_geometry/test_support.h"

namespace KRLibs {
namespace contour_containers_test {

using test::Description;
using IntContour = CKRGeometricContour2D_T<CKRGeometricPoint2D<int>>;
using DoubleContour = CKRGeometricContour2D_T<CKRGeometricPoint2D<double>>;
using IntGraphic = CKRGraphicContour2D_T<CKRGraphicPoint2D<int>>;
using DoubleGraphic = CKRGraphicContour2D_T<CKRGraphicPoint2D<double>>;
using XY = std::pair<double, double>;

std::string Refusal(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CKRLogicException& e) {
        return Description(e);
    }
    return "<none>";
}

template <class C>
void Add(C& contour, const std::vector<XY>& points)
{
    for (const auto& [x, y] : points) {
        typename C::Point point;
        point.SetComponent(0, static_cast<typename C::Coordinate>(x));
        point.SetComponent(1, static_cast<typename C::Coordinate>(y));
        contour.AddPoint(point);
    }
}

template <class C>
std::vector<XY> PointsOf(const C& contour)
{
    std::vector<XY> out;
    for (int i = 0; i < contour.GetNumberOfPoints(); ++i) {
        const auto p = contour.GetPoint(static_cast<unsigned>(i));
        out.emplace_back(p.GetComponent(0), p.GetComponent(1));
    }
    return out;
}

template <class T>
std::vector<XY> VerticesOf(const CKRGeometricPolygon2D<T>& polygon)
{
    std::vector<XY> out;
    for (int i = 0; i < polygon.GetListedVertexCount(); ++i) {
        T x = 0, y = 0;
        polygon.GetVertex(i, x, y);
        out.emplace_back(x, y);
    }
    return out;
}

template <class T>
std::vector<XY> ListOf(const std::list<T>& points)
{
    std::vector<XY> out;
    for (const auto& p : points)
        out.emplace_back(p.GetComponent(0), p.GetComponent(1));
    return out;
}

template <class C>
class ContourContainer : public ::testing::Test {};
using Containers = ::testing::Types<IntContour, DoubleContour, IntGraphic, DoubleGraphic>;
TYPED_TEST_SUITE(ContourContainer, Containers);

TYPED_TEST(ContourContainer, KeepsTheLatestPointFirstAndRemovesTheOldest)
{
    TypeParam contour;
    EXPECT_STREQ(contour.GetLabel(), "NoLabel");
    Add(contour, {{1, 2}, {3, 4}, {5, 6}});
    const auto latest = contour.GetLatestPoint();
    const auto oldest = contour.GetOldestPoint();
    EXPECT_EQ(XY(latest.GetComponent(0), latest.GetComponent(1)), XY(5, 6));
    EXPECT_EQ(XY(oldest.GetComponent(0), oldest.GetComponent(1)), XY(1, 2));
    EXPECT_EQ(PointsOf(contour), (std::vector<XY>{{5, 6}, {3, 4}, {1, 2}}));
    const auto removed = contour.RemovePoint();
    EXPECT_EQ(XY(removed.GetComponent(0), removed.GetComponent(1)), XY(1, 2));
    EXPECT_EQ(PointsOf(contour), (std::vector<XY>{{5, 6}, {3, 4}}));
    contour.Clear();
    EXPECT_EQ(contour.GetNumberOfPoints(), 0);
}

TYPED_TEST(ContourContainer, RefusesWhatAnEmptyOrShortContourCannotGive)
{
    TypeParam contour;
    const struct {
        std::function<void()> action;
        const char* text;
    } cases[] = {
        {[&] { contour.RemovePoint(); }, "CKRContourBase_T::RemovePoint -- The contour is empty.\n"},
        {[&] { contour.GetLatestPoint(); }, "CKRContourBase_T::GetLatestPoint -- The contour is empty.\n"},
        {[&] { contour.GetOldestPoint(); }, "CKRContourBase_T::GetOldestPoint -- The contour is empty.\n"},
        {[&] { contour.GetPoint(0); }, "CKRContourBase_T::GetPoint -- The contour is empty.\n"},
        {[&] { contour.ConvexityDefects(0.0); },
         "CKRGeometricContour2D_T::ConvexityDefects -- The contour is empty.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(c.action), c.text);
    Add(contour, {{1, 2}, {3, 4}});
    EXPECT_EQ(Refusal([&] { contour.GetPoint(2); }), "CKRContourBase_T::GetPoint -- Index out of range.\n");
    EXPECT_EQ(Refusal([&] { contour.GetPoint(1); }), "<none>");
}

TEST(ContourStorage, KeepsCoordinatesAsThirtyTwoBitFloats)
{
    IntContour ints;
    Add(ints, {{16777217, -16777217}, {16777216, 3}});
    EXPECT_EQ(PointsOf(ints), (std::vector<XY>{{16777216, 3}, {16777216, -16777216}}));
    // The largest int is stored as 2^31, which comes back held at the bound.
    ints.Clear();
    Add(ints, {{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}});
    EXPECT_EQ(PointsOf(ints), (std::vector<XY>{{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}}));
    DoubleContour reals;
    Add(reals, {{0.1, -2.5}});
    const auto p = reals.GetLatestPoint();
    EXPECT_EQ(p.GetComponent(0), static_cast<double>(0.1f));
    EXPECT_NE(p.GetComponent(0), 0.1);
    EXPECT_EQ(p.GetComponent(1), -2.5);
}

// The square 0..10 whose top side is pushed 2 inward at (5, 8), added
// around the square.
const std::vector<XY> kPushedSquare = {{0, 0}, {10, 0}, {10, 10}, {5, 8}, {0, 10}};

TYPED_TEST(ContourContainer, FindsTheDefectsOfAPushedSquareAndRecomputesAfterAChange)
{
    TypeParam contour;
    Add(contour, kPushedSquare);
    EXPECT_EQ(ListOf(contour.ConvexityDefects(1.0)), (std::vector<XY>{{5, 8}}));
    EXPECT_EQ(ListOf(contour.ConvexityDefects(3.0)), std::vector<XY>{});
    EXPECT_EQ(ListOf(contour.ConvexityDefects(2.0)), (std::vector<XY>{{5, 8}}));
    // A new latest point between (0, 10) and (0, 0) pushes the left side 5 in.
    Add(contour, {{5, 4}});
    EXPECT_EQ(ListOf(contour.ConvexityDefects(3.0)), (std::vector<XY>{{5, 4}}));
    // Without the oldest point (0, 0), (5, 4) is a corner of the hull.
    static_cast<void>(contour.RemovePoint());
    EXPECT_EQ(ListOf(contour.ConvexityDefects(3.0)), std::vector<XY>{});
    EXPECT_EQ(ListOf(contour.ConvexityDefects(1.0)), (std::vector<XY>{{5, 8}}));
    contour.Clear();
    Add(contour, kPushedSquare);
    EXPECT_EQ(ListOf(contour.ConvexityDefects(1.0)), (std::vector<XY>{{5, 8}}));
    const auto defect = contour.ConvexityDefects(1.0).front();
    EXPECT_EQ(defect.GetTransformationMatrix(), TransformationMatrix2D{});
}

TYPED_TEST(ContourContainer, GivesTheConvexHullClockwise)
{
    TypeParam contour;
    EXPECT_EQ(VerticesOf(contour.GetConvexHull()), std::vector<XY>{});
    Add(contour, {{3, 4}});
    EXPECT_EQ(VerticesOf(contour.GetConvexHull()), (std::vector<XY>{{3, 4}}));
    contour.Clear();
    Add(contour, kPushedSquare);
    const std::vector<XY> hull = VerticesOf(contour.GetConvexHull());
    ASSERT_EQ(hull.size(), 4u);
    // The four corners, each once, turning one way all round.
    for (const XY& corner : std::vector<XY>{{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        EXPECT_EQ(std::count(hull.begin(), hull.end(), corner), 1);
    double turn = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const XY a = hull[i], b = hull[(i + 1) % 4], c = hull[(i + 2) % 4];
        const double cross = (b.first - a.first) * (c.second - b.second) - (b.second - a.second) * (c.first - b.first);
        EXPECT_NE(cross, 0);
        if (i == 0)
            turn = cross;
        EXPECT_GT(cross * turn, 0);
    }
}

TEST(ContourHull, WorksInThousandths)
{
    DoubleContour contour;
    Add(contour, {{0.0004, 0}});
    EXPECT_EQ(VerticesOf(contour.GetConvexHull()), (std::vector<XY>{{0, 0}}));
    contour.Clear();
    Add(contour, {{1.2345, -0.5}});
    const std::vector<XY> hull = VerticesOf(contour.GetConvexHull());
    ASSERT_EQ(hull.size(), 1u);
    EXPECT_EQ(hull[0], XY(1.234, -0.5));
}

TEST(ContourHull, RefusesCoordinatesBeyondWhatThousandthsHold)
{
    const struct {
        XY point;
        bool refused;
    } cases[] = {{{2147483, -2147483}, false}, {{2147484, 0}, true}, {{0, -2147484}, true},
                 {{16777216, 0}, true}};
    for (const auto& c : cases) {
        IntContour contour;
        Add(contour, {{0, 0}, c.point, {0, 1}});
        const std::string hull = Refusal([&] { contour.GetConvexHull(); });
        const std::string defects = Refusal([&] { contour.ConvexityDefects(0.0); });
        if (c.refused) {
            EXPECT_NE(hull.find("CKRGeometricContour2D_T::GetConvexHull -- The coordinates of point 1 lie beyond "
                                "+-2147483"),
                      std::string::npos)
                << hull;
            EXPECT_NE(defects.find("CKRGeometricContour2D_T::ConvexityDefects -- The coordinates of point 1 lie "
                                   "beyond +-2147483"),
                      std::string::npos)
                << defects;
            EXPECT_EQ(contour.GetNumberOfPoints(), 3);
        } else {
            EXPECT_EQ(hull, "<none>");
            EXPECT_EQ(defects, "<none>");
        }
    }
    DoubleContour reals;
    Add(reals, {{std::nan(""), 0}});
    EXPECT_NE(Refusal([&] { reals.GetConvexHull(); }), "<none>");
}

// The hull and defects of OpenCV's C calls on the same thousandths, as the
// container's algorithm was first written.
TEST(ContourHull, AgreesWithOpenCVsCCalls)
{
    DoubleContour contour;
    Add(contour, kPushedSquare);
    std::vector<CvPoint> points;
    for (const XY& p : PointsOf(contour))
        points.push_back(cvPoint(static_cast<int>(static_cast<float>(p.first) * 1000.0f),
                                 static_cast<int>(static_cast<float>(p.second) * 1000.0f)));
    const int n = static_cast<int>(points.size());
    CvMat pointMat = cvMat(1, n, CV_32SC2, points.data());
    std::vector<int> indices(points.size());
    CvMat hullMat = cvMat(1, n, CV_32SC1, indices.data());
    cvConvexHull2(&pointMat, &hullMat, CV_CLOCKWISE, 0);
    std::vector<XY> hull;
    for (int i = 0; i < hullMat.cols; ++i)
        hull.emplace_back(points[indices[i]].x / 1000.0, points[indices[i]].y / 1000.0);
    EXPECT_EQ(VerticesOf(contour.GetConvexHull()), hull);

    CvMemStorage* storage = cvCreateMemStorage(0);
    CvSeq* defects = cvConvexityDefects(&pointMat, &hullMat, storage);
    std::vector<XY> deep;
    for (int i = 0; i < defects->total; ++i) {
        const auto* d = reinterpret_cast<const CvConvexityDefect*>(cvGetSeqElem(defects, i));
        if (d->depth / 1000.0 >= 1.0)
            deep.emplace_back(d->depth_point->x / 1000.0, d->depth_point->y / 1000.0);
        EXPECT_EQ(d->depth_point->x, 5000);
    }
    cvReleaseMemStorage(&storage);
    EXPECT_EQ(ListOf(contour.ConvexityDefects(1.0)), deep);
    EXPECT_EQ(deep, (std::vector<XY>{{5, 8}}));
}

TYPED_TEST(ContourContainer, TransformsItsMatrixAndAppliesIt)
{
    TypeParam contour;
    Add(contour, {{1, 0}});
    contour.Rotate(std::numbers::pi / 2);
    const auto before = contour.GetLatestPoint();
    EXPECT_EQ(XY(before.GetComponent(0), before.GetComponent(1)), XY(1, 0));
    const TransformationMatrix2D m = before.GetTransformationMatrix();
    EXPECT_NEAR(m.m12, 1.0, 1e-15);
    contour.ApplyTransformation();
    const auto once = contour.GetLatestPoint();
    EXPECT_NEAR(once.GetComponent(0), 0.0, 1e-7);
    EXPECT_NEAR(once.GetComponent(1), 1.0, 1e-7);
    if constexpr (std::is_integral_v<typename TypeParam::Coordinate>) {
        EXPECT_EQ(once.GetComponent(0), 0);  // 6.1e-17 truncated
    }
    contour.ApplyTransformation();
    const auto twice = contour.GetLatestPoint();
    EXPECT_NEAR(twice.GetComponent(0), -1.0, 1e-7);
    EXPECT_NEAR(twice.GetComponent(1), 0.0, 1e-7);

    contour.ResetTransformation();
    contour.Translate(2, 3);
    const auto moved = contour.GetLatestPoint();
    EXPECT_NEAR(moved.GetComponent(0), -1.0, 1e-7);
    EXPECT_EQ(moved.GetTransformationMatrix(), (TransformationMatrix2D{1, 0, 0, 1, 2, 3}));
    contour.Scale(2, 5);
    double out[6] = {};
    EXPECT_EQ(contour.GetTransformationMatrix(out), out);
    EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>{2, 0, 0, 5, 4, 15}));
    const double set[6] = {0, 1, -1, 0, 7, 8};
    contour.SetTransformationMatrix(set);
    contour.SetTransformationMatrix(nullptr);
    EXPECT_EQ(contour.GetOldestPoint().GetTransformationMatrix(), (TransformationMatrix2D{0, 1, -1, 0, 7, 8}));
    EXPECT_EQ(contour.GetTransformationMatrix(nullptr), nullptr);
}

TEST(GraphicContour, HandsOutPointsWithItsStroke)
{
    IntGraphic contour;
    CKRGraphicPoint2D<int> red;
    red.SetComponent(0, 4);
    red.SetComponent(1, 5);
    red.Stroke().SetRed(1);
    red.Stroke().SetWidth(9);
    contour.AddPoint(red);
    contour.Stroke().SetGreen(0.5);
    contour.Stroke().SetWidth(2.5);
    const auto p = contour.GetLatestPoint();
    EXPECT_EQ(XY(p.GetComponent(0), p.GetComponent(1)), XY(4, 5));
    EXPECT_EQ(p.Stroke().GetRed(), 0);
    EXPECT_EQ(p.Stroke().GetGreen(), 0.5);
    EXPECT_EQ(p.Stroke().GetWidth(), 2.5);
    EXPECT_FALSE(contour.IsFilled());
    EXPECT_EQ(contour.Fill().GetAlpha(), 1);
}

constexpr int kSide = 16;

std::vector<std::uint8_t> Drawn(const IKRDrawing& shape, unsigned quality)
{
    std::vector<std::uint8_t> grey(kSide * kSide, 255);
    shape.Draw(grey.data(), kSide, kSide, kSide, 2, quality);
    return grey;
}

TEST(GraphicContour, DrawsNothingWithOnePoint)
{
    IntGraphic contour;
    Add(contour, {{5, 5}});
    contour.Stroke().SetWidth(4);
    contour.SetFilled(true);
    for (unsigned quality : {0u, 1u, 2u}) {
        std::vector<std::uint8_t> rgb(kSide * kSide * 3, 200);
        contour.Draw(rgb.data(), kSide, kSide, kSide * 3, 1, quality);
        EXPECT_EQ(rgb, std::vector<std::uint8_t>(kSide * kSide * 3, 200));
        EXPECT_EQ(Drawn(contour, quality), std::vector<std::uint8_t>(kSide * kSide, 255));
    }
}

TEST(GraphicContour, DrawsAFilledSquareAsTheLibraryPolygon)
{
    IntGraphic contour;
    Add(contour, {{3, 3}, {12, 3}, {12, 12}, {3, 12}});
    contour.Fill().SetColor(1, 0, 0, 1);  // grey 76
    contour.SetFilled(true);
    contour.Stroke().SetWidth(0);
    const std::vector<std::uint8_t> image = Drawn(contour, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::uint8_t value = image[static_cast<std::size_t>(y * kSide + x)];
            if (x >= 3 && x < 12 && y >= 3 && y < 12)
                EXPECT_EQ(value, 76) << x << "," << y;
            else
                EXPECT_EQ(value, 255) << x << "," << y;
        }

    // With an outline too, pixel for pixel what the lab library's polyline
    // and polygon through the same points draw.
    contour.Stroke().SetWidth(1.5);
    contour.Stroke().SetBlue(1);
    for (unsigned quality : {0u, 1u, 2u}) {
        std::vector<std::uint8_t> expected(kSide * kSide * 3, 255);
        CKRGraphicPolyline2D<int> outline;
        CKRGraphicPolygon2D<int> interior;
        for (const XY& p : PointsOf(contour)) {
            outline.AddVertex(CKRGeometricPoint2D<int>(static_cast<int>(p.first), static_cast<int>(p.second)));
            interior.AddVertex(CKRGeometricPoint2D<int>(static_cast<int>(p.first), static_cast<int>(p.second)));
        }
        outline.Stroke().SetBlue(1);
        outline.SetWidth(1.5);
        interior.SetWidth(0);
        interior.SetFilled(true);
        interior.Fill().SetColor(1, 0, 0, 1);
        outline.Draw(expected.data(), kSide, kSide, kSide * 3, 1, quality);
        interior.Draw(expected.data(), kSide, kSide, kSide * 3, 1, quality);
        std::vector<std::uint8_t> drawn(kSide * kSide * 3, 255);
        contour.Draw(drawn.data(), kSide, kSide, kSide * 3, 1, quality);
        EXPECT_EQ(drawn, expected) << "quality " << quality;
        EXPECT_NE(drawn, std::vector<std::uint8_t>(kSide * kSide * 3, 255));
    }
}

TEST(GraphicContour, DrawsRealPointsRelativeToTheImage)
{
    DoubleGraphic contour;
    Add(contour, {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}});
    contour.SetFilled(true);
    contour.Stroke().SetWidth(0);
    const std::vector<std::uint8_t> image = Drawn(contour, 0);
    EXPECT_EQ(image[8 * kSide + 8], 0);
    EXPECT_EQ(image[1 * kSide + 1], 255);
    EXPECT_EQ(image[14 * kSide + 8], 255);
}

}  // namespace contour_containers_test
}  // namespace KRLibs
