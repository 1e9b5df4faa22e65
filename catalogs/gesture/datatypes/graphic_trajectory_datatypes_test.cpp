// The graphic trajectory datatypes of catalog "QevGP" as blocks meet them:
// made by the kernel by (catalog, class), initialised, given points, a
// stroke and a matrix, written and read in their stored forms, copied, and
// drawn (against the lab library's own polyline).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "catalogs/gesture/datatypes/datatype_test_support.h"
#include "catalogs/gesture/datatypes/trajectory_datatype_interfaces.h"
#include "kernel/objects/serialize_impl.h"
#include "libs/lab_geometry/graphic_point_2d.h"
#include "libs/lab_geometry/graphic_polyline_2d.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"

namespace graphic_trajectory_datatypes_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::gesture_testing;

constexpr const char* kCatalog = "QevGP";
using XY = std::array<double, 2>;

template <class I>
Held<I> Trajectory(const char* classID)
{
    return Initialised<I>(kCatalog, classID);
}

// The two graphic kinds with their point classes.
template <class I, class PI, class T_>
struct Kind {
    using Trajectory = I;
    using Point = PI;
    using T = T_;
};
struct IntGraphic : Kind<IIntGraphicTrajectory2D, IGraphicPoint2DInt, std::int32_t> {
    static constexpr const char* kClass = "IntGraphicTrajectory2D";
    static constexpr const char* kPoint = "graphic_point_2d_int";
    static constexpr const char* kOther = "DoubleGraphicTrajectory2D";
};
struct DoubleGraphic : Kind<IDoubleGraphicTrajectory2D, IGraphicPoint2DDouble, double> {
    static constexpr const char* kClass = "DoubleGraphicTrajectory2D";
    static constexpr const char* kPoint = "graphic_point_2d_double";
    static constexpr const char* kOther = "IntGraphicTrajectory2D";
};

template <class K>
Held<typename K::Point> GraphicPoint()
{
    return BaseDatatype<typename K::Point>(K::kPoint);
}

// Adds the points in the order given: the last becomes the latest.
template <class K>
void Add(typename K::Trajectory& trajectory, const std::vector<XY>& points)
{
    auto point = GraphicPoint<K>();
    for (const auto& [x, y] : points) {
        point->SetPointFromDoubles(x, y);
        trajectory.AddPoint(point.get());
    }
}

// The points, the latest first.
template <class K>
std::vector<XY> PointsOf(typename K::Trajectory& trajectory)
{
    auto point = GraphicPoint<K>();
    std::vector<XY> out;
    for (std::int32_t i = 0; i < trajectory.GetNumberOfPoints(); ++i) {
        trajectory.GetPoint(i, point.get());
        out.push_back({static_cast<double>(point->GetX()), static_cast<double>(point->GetY())});
    }
    return out;
}

std::array<double, 5> StrokeOf(IStrokeProperties& stroke)
{
    return {stroke.GetRed(), stroke.GetGreen(), stroke.GetBlue(), stroke.GetAlpha(), stroke.GetThickness()};
}
void SetStroke(IStrokeProperties& stroke, const std::array<double, 5>& values)
{
    stroke.SetRed(values[0]);
    stroke.SetGreen(values[1]);
    stroke.SetBlue(values[2]);
    stroke.SetAlpha(values[3]);
    stroke.SetThickness(values[4]);
}

std::array<double, 6> MatrixOf(ITransformations2D& trajectory)
{
    std::array<double, 6> m{};
    trajectory.GetTransformationMatrix(m.data());
    return m;
}

constexpr std::array<double, 5> kDefaultStroke = {0, 0, 0, 1, 1};
constexpr const char* kDefaultRecord = "0.000000 0.000000 0.000000 1.000000 1.000000";

template <class K>
class GraphicTrajectory : public ::testing::Test {};
using Kinds = ::testing::Types<IntGraphic, DoubleGraphic>;
TYPED_TEST_SUITE(GraphicTrajectory, Kinds);

// ---- Init and faces ---------------------------------------------------------------------

TYPED_TEST(GraphicTrajectory, StartsEmptyWithTheDefaultsAndABlackOpaqueStrokeOfWidthOne)
{
    using K = TypeParam;
    auto trajectory = Trajectory<typename K::Trajectory>(K::kClass);
    EXPECT_STREQ(trajectory->GetTrajectoryClassID(), K::kClass);
    EXPECT_STREQ(trajectory->GetLabel(), "No label");
    EXPECT_EQ(trajectory->GetSampleRate(), 25.0);
    EXPECT_EQ(trajectory->GetMaxNumPoints(), 250);
    EXPECT_FALSE(trajectory->IsSizeFixed());
    EXPECT_EQ(trajectory->GetDimension(), 2);
    EXPECT_EQ(trajectory->GetNumberOfPoints(), 0);
    EXPECT_EQ(StrokeOf(*trajectory.get()), kDefaultStroke);
    EXPECT_EQ(MatrixOf(*trajectory.get()), (std::array<double, 6>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(Failure([&] { static_cast<void>(trajectory->AverageCurvature()); }),
              "CKRTrajectoryBase_T::AverageCurvature -- This method is not yet implemented for 2D trajectories.\n");
    EXPECT_EQ(Failure([&] { trajectory->Set3DCurvatureSearchRadius(0); }),
              "CKRTrajectoryBase_T::Set3DCurvatureSearchRadius -- The selected radius should be a positive number.\n");
    // Stroke values are kept as given, never clamped.
    SetStroke(*trajectory.get(), {255, -1, 0.25, 2, 0});
    EXPECT_EQ(StrokeOf(*trajectory.get()), (std::array<double, 5>{255, -1, 0.25, 2, 0}));

    trajectory->Done();
    trajectory->Init(Held<IDatatypeInitInfo>(Services().CreateDatatypeInitInfo(kCatalog, K::kClass)).get());
    EXPECT_EQ(StrokeOf(*trajectory.get()), kDefaultStroke) << "every Init starts from the default stroke";
}

TYPED_TEST(GraphicTrajectory, TakesAndGivesOnlyTheCoordinatesOfGraphicPointsAndSharesTheLatestMatrix)
{
    using K = TypeParam;
    auto trajectory = Trajectory<typename K::Trajectory>(K::kClass);
    auto red = GraphicPoint<K>();
    red->SetPointFromDoubles(3, 4);
    auto* redStroke = dynamic_cast<IStrokeProperties*>(red.get());
    ASSERT_NE(redStroke, nullptr);
    redStroke->SetRed(1);
    redStroke->SetThickness(5);
    trajectory->AddPoint(red.get());
    EXPECT_EQ(StrokeOf(*trajectory.get()), kDefaultStroke);

    auto out = GraphicPoint<K>();
    auto* outStroke = dynamic_cast<IStrokeProperties*>(out.get());
    outStroke->SetGreen(1);
    const std::array<double, 5> before = StrokeOf(*outStroke);
    trajectory->GetLatestPoint(out.get());
    EXPECT_EQ((XY{static_cast<double>(out->GetX()), static_cast<double>(out->GetY())}), (XY{3, 4}));
    EXPECT_EQ(StrokeOf(*outStroke), before);

    trajectory->Rotate(std::numbers::pi / 2);
    Add<K>(*trajectory.get(), {{6, 8}});
    EXPECT_EQ(trajectory->GetNumberOfPoints(), 2);
    const std::array<double, 6> m = MatrixOf(*trajectory.get());
    EXPECT_NEAR(m[0], 0, 1e-12);
    EXPECT_NEAR(m[1], 1, 1e-12);
    EXPECT_DOUBLE_EQ(trajectory->GetLength(), 5.0);
}

// ---- Text and binary forms ----------------------------------------------------------------

TEST(GraphicTrajectoryForms, WriteTheLabPointTextsLatestFirstThenTheStrokeRecord)
{
    auto trajectory = Trajectory<IIntGraphicTrajectory2D>("IntGraphicTrajectory2D");
    EXPECT_EQ(TextOf(*trajectory.get()), kDefaultRecord);
    EXPECT_EQ(BytesOf(*trajectory.get()), std::vector<std::uint8_t>(kDefaultRecord, kDefaultRecord + 44));

    Add<IntGraphic>(*trajectory.get(), {{1, 2}});
    const std::string golden =
        "Graphic Point 2D\n(  1.00\\;  2.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n;"
        "0.000000 0.000000 0.000000 1.000000 1.000000";
    EXPECT_EQ(TextOf(*trajectory.get()), golden);
    // The point item is the lab library's own text of that point.
    KRLibs::CKRGraphicPoint2D<int> point;
    point.SetComponent(0, 1);
    point.SetComponent(1, 2);
    char* lab = point.WriteText();
    EXPECT_EQ(golden, Escaped(lab) + ";" + kDefaultRecord);
    std::free(lab);

    // Each stroke value through a 32-bit float, six decimals.
    SetStroke(*trajectory.get(), {0.1, 255, 0.5, 1, 2});
    trajectory->Clear();
    EXPECT_EQ(TextOf(*trajectory.get()), "0.100000 255.000000 0.500000 1.000000 2.000000");
    trajectory->SetRed(1.0 / 3.0);
    EXPECT_EQ(TextOf(*trajectory.get()).substr(0, 9), "0.333333 ");
}

TYPED_TEST(GraphicTrajectory, ReadsTheStrokeRecordOrItsDefaultsAndReplacesThePoints)
{
    using K = TypeParam;
    struct Case {
        const char* what;
        std::string text;
        std::array<double, 5> stroke;
        std::vector<XY> points;
    };
    const std::string p12 = Escaped("Graphic Point 2D\n(  1.00;  2.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n");
    const std::string p34 = Escaped("Graphic Point 2D\n(  3.00;  4.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n");
    const Case cases[] = {
        {"the default record alone", kDefaultRecord, kDefaultStroke, {}},
        {"five numbers", "0.5 0.5 0.5 1 2", {0.5, 0.5, 0.5, 1, 2}, {}},
        {"three numbers", "0.5 0.5 0.5", kDefaultStroke, {}},
        {"no number", "red", kDefaultStroke, {}},
        {"no item", "", kDefaultStroke, {}},
        {"points and a record", p34 + ";" + p12 + ";0.25  0.5\t0.75 1 3", {0.25, 0.5, 0.75, 1, 3}, {{3, 4}, {1, 2}}},
        {"points and a short record", p34 + ";" + p12 + ";1 1", kDefaultStroke, {{3, 4}, {1, 2}}},
        {"a point in the record's place", p34 + ";" + p12, kDefaultStroke, {{3, 4}}},
    };
    for (const char* locale : {"C", "it_IT.UTF-8"}) {
        const ProcessLocale scope(locale);
        ASSERT_TRUE(scope.Set()) << locale;
        for (const Case& c : cases) {
            auto trajectory = Trajectory<typename K::Trajectory>(K::kClass);
            Add<K>(*trajectory.get(), {{9, 9}, {8, 8}, {7, 7}});
            SetStroke(*trajectory.get(), {1, 1, 1, 0.5, 7});
            ASSERT_TRUE(trajectory->UnserializeFromText(c.text.c_str())) << c.what << " " << locale;
            EXPECT_EQ(StrokeOf(*trajectory.get()), c.stroke) << c.what << " " << locale;
            EXPECT_EQ(PointsOf<K>(*trajectory.get()), c.points) << c.what << " " << locale;
        }
    }
}

TYPED_TEST(GraphicTrajectory, RoundTripsThroughTextAndBinaryWithOrderStrokeAndMatrixInEveryLocale)
{
    using K = TypeParam;
    for (const char* locale : {"C", "it_IT.UTF-8"}) {
        const ProcessLocale scope(locale);
        ASSERT_TRUE(scope.Set()) << locale;
        auto source = Trajectory<typename K::Trajectory>(K::kClass);
        Add<K>(*source.get(), {{1, 2}, {4, 6}, {-2, 3}});
        source->Translate(2.5, -1);
        SetStroke(*source.get(), {0.5, 0.25, 0.125, 0.75, 3});
        const std::string text = TextOf(*source.get());
        EXPECT_EQ(BytesOf(*source.get()), std::vector<std::uint8_t>(text.begin(), text.end()));
        EXPECT_NE(text.find("  2.50, -1.00\n"), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.rfind(';') + 1), "0.500000 0.250000 0.125000 0.750000 3.000000") << locale;

        auto fromText = Trajectory<typename K::Trajectory>(K::kClass);
        Add<K>(*fromText.get(), {{9, 9}});
        ASSERT_TRUE(fromText->UnserializeFromText(text.c_str())) << locale;
        auto fromBlock = Trajectory<typename K::Trajectory>(K::kClass);
        SERIALIZATION_BUFFER* block = source->Serialize();
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(fromBlock->Unserialize(block)) << locale;
        source->FreeSerializeBuffer(block);
        for (typename K::Trajectory* read : {fromText.get(), fromBlock.get()}) {
            EXPECT_EQ(PointsOf<K>(*read), (std::vector<XY>{{-2, 3}, {4, 6}, {1, 2}})) << locale;
            EXPECT_EQ(StrokeOf(*read), StrokeOf(*source.get())) << locale;
            EXPECT_EQ(MatrixOf(*read), MatrixOf(*source.get())) << locale;
            EXPECT_DOUBLE_EQ(read->GetLength(), source->GetLength());
            EXPECT_EQ(TextOf(*read), text) << locale;
            EXPECT_TRUE(read->IsEqual(source.get())) << locale;
        }
        // The velocity keeps its sign through the round trip: (-2,3) - (4,6) at 25 Hz.
        auto velocity = BaseDatatype<
            std::conditional_t<std::is_same_v<typename K::T, std::int32_t>, IVector2DInt, IVector2DDouble>>(
            std::is_same_v<typename K::T, std::int32_t> ? "vector_2d_int" : "vector_2d_double");
        fromText->Velocity(velocity.get());
        EXPECT_EQ(velocity->GetComponent(0), -150) << locale;
        EXPECT_EQ(velocity->GetComponent(1), -75) << locale;
    }
}

TYPED_TEST(GraphicTrajectory, AnUnreadablePointLeavesPointsAndStrokeAsTheyWere)
{
    using K = TypeParam;
    auto trajectory = Trajectory<typename K::Trajectory>(K::kClass);
    Add<K>(*trajectory.get(), {{5, 5}, {6, 7}});
    SetStroke(*trajectory.get(), {1, 0, 0, 1, 4});
    const std::string before = TextOf(*trajectory.get());
    const std::string good = Escaped("Graphic Point 2D\n(  1.00;  2.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n");
    const std::string cases[] = {
        good + ";" + Escaped("Geometric Point 2D\n(  1.00;  2.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n") +
            ";" + kDefaultRecord,
        good + ";" + Escaped("Graphic Point 2D\n(  x.00;  2.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n") + ";" +
            kDefaultRecord,
        good + ";;" + kDefaultRecord,
        good + ";" + kDefaultRecord + "\\",
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(trajectory->UnserializeFromText(text.c_str())) << text;
        EXPECT_EQ(TextOf(*trajectory.get()), before) << text;
    }
    SERIALIZATION_BUFFER* block = detail::TextToBlock(cases[0].c_str());
    EXPECT_FALSE(trajectory->Unserialize(block));
    FreeSerializationBuffer(&block);
    EXPECT_EQ(TextOf(*trajectory.get()), before);

    // A block of no bytes empties the trajectory and keeps its stroke.
    SERIALIZATION_BUFFER* empty = AllocSerializationBuffer(0);
    EXPECT_TRUE(trajectory->Unserialize(empty));
    FreeSerializationBuffer(&empty);
    EXPECT_EQ(trajectory->GetNumberOfPoints(), 0);
    EXPECT_EQ(StrokeOf(*trajectory.get()), (std::array<double, 5>{1, 0, 0, 1, 4}));
}

// ---- Copies -------------------------------------------------------------------------------

TYPED_TEST(GraphicTrajectory, CopiesAttributesPointsInOrderStrokeAndMatrixButNotTheCurvatureParameters)
{
    using K = TypeParam;
    auto source = Trajectory<typename K::Trajectory>(K::kClass);
    Add<K>(*source.get(), {{1, 1}, {2, 3}, {5, 7}});
    source->SetLabel("hand");
    source->SetMaxNumPoints(9);
    source->SetSizeFixed(true);
    source->SetSampleRate(50);
    source->SetNumericDerivative(1);
    source->Set3DCurvatureSearchRadius(5);
    source->Rotate(0.5);
    SetStroke(*source.get(), {0.2, 0.4, 0.6, 0.8, 2});
    auto copy = Trajectory<typename K::Trajectory>(K::kClass);
    Add<K>(*copy.get(), {{9, 9}});
    copy->CopyFrom(source.get());
    EXPECT_EQ(PointsOf<K>(*copy.get()), (std::vector<XY>{{5, 7}, {2, 3}, {1, 1}}));
    EXPECT_STREQ(copy->GetLabel(), "hand");
    EXPECT_EQ(copy->GetMaxNumPoints(), 9);
    EXPECT_TRUE(copy->IsSizeFixed());
    EXPECT_EQ(copy->GetSampleRate(), 50);
    EXPECT_EQ(copy->GetNumericDerivative(), 1);
    EXPECT_EQ(copy->Get3DCurvatureSearchRadius(), 100.0);
    EXPECT_EQ(StrokeOf(*copy.get()), StrokeOf(*source.get()));
    EXPECT_EQ(MatrixOf(*copy.get()), MatrixOf(*source.get()));
    EXPECT_EQ(TextOf(*copy.get()), TextOf(*source.get()));
}

TYPED_TEST(GraphicTrajectory, ACopyFromAnotherClassIsTheCastExceptionAndKeepsThePointsAndStroke)
{
    using K = TypeParam;
    auto destination = Trajectory<typename K::Trajectory>(K::kClass);
    Add<K>(*destination.get(), {{1, 1}, {2, 2}});
    destination->SetThickness(6);
    const std::string before = TextOf(*destination.get());
    auto other = Trajectory<IDatatype>(K::kOther);
    auto geometric = Trajectory<IDatatype>(std::is_same_v<typename K::T, std::int32_t> ? "IntGeometricTrajectory2D"
                                                                                      : "DoubleGeometricTrajectory2D");
    for (ISerialize* source : {static_cast<ISerialize*>(other.get()), static_cast<ISerialize*>(geometric.get()),
                               static_cast<ISerialize*>(nullptr)}) {
        EXPECT_EQ(Failure([&] { destination->CopyFrom(source); }), "Invalid type cast.\n");
        EXPECT_EQ(TextOf(*destination.get()), before);
    }
}

// ---- Drawing ------------------------------------------------------------------------------

constexpr int kSide = 16;
constexpr std::uint8_t kBackground = 40;

std::vector<std::uint8_t> Blank() { return std::vector<std::uint8_t>(kSide * kSide * 3, kBackground); }

// The lab library's own polyline through the points with the stroke.
template <class T>
std::vector<std::uint8_t> LabPolyline(const std::vector<XY>& points, double width, std::int32_t quality)
{
    KRLibs::CKRGraphicPolyline2D<T> polyline;
    for (const auto& [x, y] : points)
        polyline.AddVertex(KRLibs::CKRGeometricPoint2D<T>(static_cast<T>(x), static_cast<T>(y)));
    polyline.SetColor(0, 1, 0, 1);
    polyline.SetWidth(width);
    std::vector<std::uint8_t> image = Blank();
    polyline.Draw(image.data(), kSide, kSide, kSide * 3, DRAWING_FORMAT_BGR, static_cast<unsigned>(quality));
    return image;
}

// The distance from (px, py) to the segment from a to b.
double SegmentDistance(double px, double py, const XY& a, const XY& b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double t = std::clamp(((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (a[0] + t * dx), py - (a[1] + t * dy));
}

TYPED_TEST(GraphicTrajectory, DrawsThePolylineThroughItsPointsAsTheLabLibraryDoes)
{
    using K = TypeParam;
    constexpr bool kInt = std::is_same_v<typename K::T, std::int32_t>;
    // Pixels for the int trajectory, fractions of the image for the real one.
    const double unit = kInt ? 1.0 : 1.0 / kSide;
    const std::vector<XY> pixels = {{2, 3}, {13, 4}, {7, 13}};  // oldest first
    std::vector<XY> points;
    for (const auto& [x, y] : pixels)
        points.push_back({x * unit, y * unit});
    constexpr double kWidth = 2;

    auto trajectory = Trajectory<typename K::Trajectory>(K::kClass);
    SetStroke(*trajectory.get(), {0, 1, 0, 1, kWidth});
    Add<K>(*trajectory.get(), {points[0]});
    for (std::int32_t quality : {0, 1, 2}) {
        std::vector<std::uint8_t> image = Blank();
        trajectory->Draw(image.data(), kSide, kSide, kSide * 3, DRAWING_FORMAT_BGR, quality);
        EXPECT_EQ(image, Blank()) << "one point, quality " << quality;
    }

    Add<K>(*trajectory.get(), {points[1], points[2]});
    const std::vector<XY> latestFirst(points.rbegin(), points.rend());
    for (std::int32_t quality : {0, 1, 2}) {
        std::vector<std::uint8_t> image = Blank();
        trajectory->Draw(image.data(), kSide, kSide, kSide * 3, DRAWING_FORMAT_BGR, quality);
        EXPECT_EQ(image, LabPolyline<typename K::T>(latestFirst, kWidth, quality))
            << "quality " << quality;
        EXPECT_NE(image, Blank()) << "quality " << quality;
        if (quality != 0 || !kInt)
            continue;
        // The rasteriser's pixels: set along every segment, and none beyond
        // half the width (and the pixel's own half diagonal) from the chain.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const std::uint8_t* pixel = &image[static_cast<std::size_t>((y * kSide + x) * 3)];
                const double cx = x + 0.5, cy = y + 0.5;
                const double d = std::min(SegmentDistance(cx, cy, pixels[2], pixels[1]),
                                          SegmentDistance(cx, cy, pixels[1], pixels[0]));
                if (d > kWidth / 2 + std::numbers::sqrt2 / 2) {
                    EXPECT_EQ(pixel[1], kBackground) << x << "," << y;
                }
                if (d < 0.25) {
                    EXPECT_GT(pixel[1], kBackground) << x << "," << y;
                }
                EXPECT_EQ(pixel[0], pixel[2]) << "only green is added, " << x << "," << y;
            }
    }

    trajectory->SetThickness(0);
    std::vector<std::uint8_t> image = Blank();
    trajectory->Draw(image.data(), kSide, kSide, kSide * 3, DRAWING_FORMAT_BGR, 0);
    EXPECT_EQ(image, Blank()) << "width 0";
}

}  // namespace graphic_trajectory_datatypes_test
