// The contour datatypes of catalog "QevGP" as blocks meet them: made by the
// kernel by (catalog, class), initialised, reached through their faces,
// written and read in their stored forms, copied, and drawn.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "catalogs/gesture/datatypes/contour_datatype_interfaces.h"
#include "catalogs/gesture/datatypes/datatype_test_support.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"

namespace contour_datatypes_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::gesture_testing;

constexpr const char* kCatalog = "QevGP";
using XY = std::pair<double, double>;

template <class I>
Held<I> Contour(const char* classID)
{
    return Initialised<I>(kCatalog, classID);
}

template <class I>
Held<I> BasePoint(const char* classID)
{
    return BaseDatatype<I>(classID);
}

// The contour kinds with their point and polygon classes.
template <class I, class PI, class PolyI, class GraphicPolyI>
struct Kind {
    using Contour = I;
    using Point = PI;
    using Polygon = PolyI;
    using GraphicPolygon = GraphicPolyI;
    using T = ContourCoordinate<PI>;
    static constexpr bool kInt = std::is_same_v<T, std::int32_t>;
};
struct IntGeometric : Kind<IIntGeometricContour2D, IPoint2DInt, IPolygon2DInt, IGraphicPolygon2DInt> {
    static constexpr const char* kClass = "IntGeometricContour";
    static constexpr const char* kPoint = "point_2d_int";
};
struct DoubleGeometric : Kind<IDoubleGeometricContour2D, IPoint2DDouble, IPolygon2DDouble, IGraphicPolygon2DDouble> {
    static constexpr const char* kClass = "DoubleGeometricContour";
    static constexpr const char* kPoint = "point_2d_double";
};
struct IntGraphic : Kind<IIntGraphicContour2D, IGraphicPoint2DInt, IPolygon2DInt, IGraphicPolygon2DInt> {
    static constexpr const char* kClass = "IntGraphicContour";
    static constexpr const char* kPoint = "graphic_point_2d_int";
};
struct DoubleGraphic
    : Kind<IDoubleGraphicContour2D, IGraphicPoint2DDouble, IPolygon2DDouble, IGraphicPolygon2DDouble> {
    static constexpr const char* kClass = "DoubleGraphicContour";
    static constexpr const char* kPoint = "graphic_point_2d_double";
};

template <class K>
void Add(typename K::Contour& contour, const std::vector<XY>& points)
{
    auto point = BasePoint<typename K::Point>(K::kPoint);
    for (const auto& [x, y] : points) {
        point->SetPoint(static_cast<typename K::T>(x), static_cast<typename K::T>(y));
        contour.AddPoint(point.get());
    }
}

template <class K>
std::vector<XY> PointsOf(typename K::Contour& contour)
{
    auto point = BasePoint<typename K::Point>(K::kPoint);
    std::vector<XY> out;
    for (std::int32_t i = 0; i < contour.GetNumberOfPoints(); ++i) {
        contour.GetPoint(static_cast<std::uint32_t>(i), point.get());
        out.emplace_back(point->GetX(), point->GetY());
    }
    return out;
}

template <class K>
class ContourDatatype : public ::testing::Test {};
using Kinds = ::testing::Types<IntGeometric, DoubleGeometric, IntGraphic, DoubleGraphic>;
TYPED_TEST_SUITE(ContourDatatype, Kinds);

TYPED_TEST(ContourDatatype, KeepsTheLatestPointFirstAndRaisesTheContainersTexts)
{
    using K = TypeParam;
    auto contour = Contour<typename K::Contour>(K::kClass);
    EXPECT_STREQ(contour->GetContourClassID(), K::kClass);
    EXPECT_STREQ(contour->GetLabel(), "NoLabel");
    auto out = BasePoint<typename K::Point>(K::kPoint);
    EXPECT_EQ(Failure([&] { contour->GetLatestPoint(out.get()); }),
              "CKRContourBase_T::GetLatestPoint -- The contour is empty.\n");
    EXPECT_EQ(Failure([&] { contour->RemovePoint(out.get()); }),
              "CKRContourBase_T::RemovePoint -- The contour is empty.\n");
    Add<K>(*contour.get(), {{1, 2}, {3, 4}, {5, 6}});
    EXPECT_EQ(PointsOf<K>(*contour.get()), (std::vector<XY>{{5, 6}, {3, 4}, {1, 2}}));
    EXPECT_EQ(Failure([&] { contour->GetPoint(3, out.get()); }),
              "CKRContourBase_T::GetPoint -- Index out of range.\n");
    contour->GetOldestPoint(out.get());
    EXPECT_EQ(XY(out->GetX(), out->GetY()), XY(1, 2));
    contour->RemovePoint(out.get());
    EXPECT_EQ(XY(out->GetX(), out->GetY()), XY(1, 2));
    EXPECT_EQ(contour->GetNumberOfPoints(), 2);
    contour->SetLabel("hand");
    EXPECT_STREQ(contour->GetLabel(), "hand");
}

TYPED_TEST(ContourDatatype, BeforeInitAndAfterDoneEveryContourOperationIsRefused)
{
    using K = TypeParam;
    auto contour = Made<typename K::Contour>(kCatalog, K::kClass);
    auto point = BasePoint<typename K::Point>(K::kPoint);
    const std::function<void()> operations[] = {
        [&] { contour->GetNumberOfPoints(); },  [&] { contour->GetLabel(); },
        [&] { contour->AddPoint(point.get()); }, [&] { contour->GetLatestPoint(point.get()); },
        [&] { contour->Clear(); },               [&] { TextOf(*contour.get()); },
        [&] { contour->UnserializeFromText(""); },
    };
    for (const auto& operation : operations)
        EXPECT_EQ(Failure(operation), "The contour is not initialised.\n");
    contour->Init(nullptr);
    Add<K>(*contour.get(), {{1, 1}});
    contour->Done();
    for (const auto& operation : operations)
        EXPECT_EQ(Failure(operation), "The contour is not initialised.\n");
    contour->Init(nullptr);
    EXPECT_EQ(contour->GetNumberOfPoints(), 0);
}

TYPED_TEST(ContourDatatype, GivesItsConvexHullIntoPolygonsAndRefusesCoordinatesTheHullCannotHold)
{
    using K = TypeParam;
    auto contour = Contour<typename K::Contour>(K::kClass);
    Add<K>(*contour.get(), {{0, 0}, {10, 0}, {10, 10}, {5, 8}, {0, 10}});
    auto polygon = BasePoint<typename K::Polygon>(K::kInt ? "polygon_2d_int" : "polygon_2d_double");
    polygon->AddVertex(99, 99);
    contour->GetConvexHull(polygon.get());
    ASSERT_EQ(polygon->GetVertexCount(), 4);
    auto graphic = BasePoint<typename K::GraphicPolygon>(K::kInt ? "graphic_polygon_2d_int" : "graphic_polygon_2d_double");
    auto* stroke = dynamic_cast<IStrokeProperties*>(graphic.get());
    ASSERT_NE(stroke, nullptr);
    stroke->SetThickness(7);
    contour->GetConvexHull(graphic.get());
    ASSERT_EQ(graphic->GetVertexCount(), 4);
    EXPECT_EQ(stroke->GetThickness(), 7);
    std::vector<XY> a, b;
    for (std::int32_t i = 0; i < 4; ++i) {
        typename K::T x{}, y{};
        polygon->GetVertex(i, &x, &y);
        a.emplace_back(x, y);
        graphic->GetVertex(i, &x, &y);
        b.emplace_back(x, y);
        EXPECT_TRUE(x == 0 || x == 10) << x;
        EXPECT_TRUE(y == 0 || y == 10) << y;
    }
    EXPECT_EQ(a, b);

    Add<K>(*contour.get(), {{2147484, 0}});
    const std::string refusal = Failure([&] { contour->GetConvexHull(polygon.get()); });
    EXPECT_EQ(refusal.rfind("CKRGeometricContour2D_T::GetConvexHull -- The coordinates of point 0 lie beyond "
                            "+-2147483",
                            0),
              0u)
        << refusal;
    EXPECT_EQ(polygon->GetVertexCount(), 4);
}

TYPED_TEST(ContourDatatype, SwapExchangesLabelsAndPoints)
{
    using K = TypeParam;
    auto a = Contour<typename K::Contour>(K::kClass);
    auto b = Contour<typename K::Contour>(K::kClass);
    a->SetLabel("a");
    b->SetLabel("b");
    Add<K>(*a.get(), {{1, 2}});
    Add<K>(*b.get(), {{4, 5}, {7, 8}});
    a->Swap(b.get());
    EXPECT_STREQ(a->GetLabel(), "b");
    EXPECT_EQ(PointsOf<K>(*a.get()), (std::vector<XY>{{7, 8}, {4, 5}}));
    EXPECT_STREQ(b->GetLabel(), "a");
    EXPECT_EQ(PointsOf<K>(*b.get()), (std::vector<XY>{{1, 2}}));
}

// ---- Geometric contours: forms, copies, transformations ---------------------------------

void ExpectEscapedPointItemsRoundTrip();

template <class K>
class GeometricContour : public ::testing::Test {};
using GeometricKinds = ::testing::Types<IntGeometric, DoubleGeometric>;
TYPED_TEST_SUITE(GeometricContour, GeometricKinds);

TYPED_TEST(GeometricContour, AnEmptyContourHasTheEmptyTextNoBlockAndEmptyFormsEmptyIt)
{
    using K = TypeParam;
    auto contour = Contour<typename K::Contour>(K::kClass);
    auto other = Contour<typename K::Contour>(K::kClass);
    EXPECT_EQ(TextOf(*contour.get()), "");
    EXPECT_TRUE(BytesOf(*contour.get()).empty());
    EXPECT_TRUE(contour->IsEqual(other.get()));
    Add<K>(*contour.get(), {{1, 2}});
    EXPECT_FALSE(contour->IsEqual(other.get()));
    EXPECT_TRUE(contour->Unserialize(nullptr));
    EXPECT_EQ(contour->GetNumberOfPoints(), 0);
    Add<K>(*contour.get(), {{1, 2}});
    EXPECT_TRUE(contour->UnserializeFromText(""));
    EXPECT_EQ(contour->GetNumberOfPoints(), 0);
}

TEST(GeometricContourForms, WriteEscapedPointItemsLatestFirstAndReadThemBackInOrderInEveryLocale)
{
    for (const char* locale : {"C", "it_IT.UTF-8"}) {
        const ProcessLocale scope(locale);
        ASSERT_TRUE(scope.Set()) << locale;
        ExpectEscapedPointItemsRoundTrip();
    }
}

void ExpectEscapedPointItemsRoundTrip()
{
    auto contour = Contour<IDoubleGeometricContour2D>("DoubleGeometricContour");
    Add<DoubleGeometric>(*contour.get(), {{1, 2}, {3.5, 4}});
    const std::string matrix = "  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n";
    const std::string text = TextOf(*contour.get());
    EXPECT_EQ(text, "Geometric Point 2D\n(  3.50\\;  4.00)\n" + matrix + ";Geometric Point 2D\n(  1.00\\;  2.00)\n" +
                        matrix);
    const std::vector<std::uint8_t> bytes = BytesOf(*contour.get());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);

    auto read = Contour<IDoubleGeometricContour2D>("DoubleGeometricContour");
    Add<DoubleGeometric>(*read.get(), {{7, 7}, {8, 8}, {9, 9}});  // replaced by the text's points
    ASSERT_TRUE(read->UnserializeFromText(text.c_str()));
    EXPECT_EQ(PointsOf<DoubleGeometric>(*read.get()), (std::vector<XY>{{3.5, 4}, {1, 2}}));
    EXPECT_TRUE(read->IsEqual(contour.get()));
}

TEST(GeometricContourForms, KeepEveryDigitAndIntegersPrintWithTwoDecimals)
{
    auto reals = Contour<IDoubleGeometricContour2D>("DoubleGeometricContour");
    Add<DoubleGeometric>(*reals.get(), {{1.234, -0.5}});
    auto back = Contour<IDoubleGeometricContour2D>("DoubleGeometricContour");
    ASSERT_TRUE(back->UnserializeFromText(TextOf(*reals.get()).c_str()));
    // The contour holds its points in single precision; its text keeps every digit of them.
    EXPECT_EQ(PointsOf<DoubleGeometric>(*back.get()), (std::vector<XY>{{static_cast<float>(1.234), -0.5}}))
        << TextOf(*reals.get());

    auto ints = Contour<IIntGeometricContour2D>("IntGeometricContour");
    Add<IntGeometric>(*ints.get(), {{3, -4}});
    const std::string text = TextOf(*ints.get());
    EXPECT_NE(text.find("(  3.00\\; -4.00)"), std::string::npos) << text;
    auto intsBack = Contour<IIntGeometricContour2D>("IntGeometricContour");
    ASSERT_TRUE(intsBack->UnserializeFromText(text.c_str()));
    EXPECT_EQ(PointsOf<IntGeometric>(*intsBack.get()), (std::vector<XY>{{3, -4}}));
}

TEST(GeometricContourForms, AnItemThatIsNoPointTextIsRefusedAndTheContourKeepsItsPoints)
{
    auto contour = Contour<IIntGeometricContour2D>("IntGeometricContour");
    Add<IntGeometric>(*contour.get(), {{1, 2}, {3, 4}});
    auto source = Contour<IIntGeometricContour2D>("IntGeometricContour");
    Add<IntGeometric>(*source.get(), {{5, 6}});
    const std::string good = TextOf(*source.get());
    for (const std::string& bad : {std::string("hello"), good + ";hello", good + ";;" + good, good + "\\",
                                   std::string("Graphic Point 2D\n(  1.00\\;  2.00)\n")}) {
        EXPECT_FALSE(contour->UnserializeFromText(bad.c_str())) << bad;
        EXPECT_EQ(PointsOf<IntGeometric>(*contour.get()), (std::vector<XY>{{3, 4}, {1, 2}})) << bad;
    }
}

TEST(GeometricContourCopy, TakesLabelAndPointsInOrderButKeepsItsOwnMatrix)
{
    auto source = Contour<IIntGeometricContour2D>("IntGeometricContour");
    Add<IntGeometric>(*source.get(), {{1, 1}, {2, 2}, {3, 3}});
    source->SetLabel("left hand");
    source->Translate(5, 5);
    auto copy = Contour<IIntGeometricContour2D>("IntGeometricContour");
    copy->Scale(2, 2);
    copy->CopyFrom(source.get());
    EXPECT_STREQ(copy->GetLabel(), "left hand");
    EXPECT_EQ(PointsOf<IntGeometric>(*copy.get()), (std::vector<XY>{{3, 3}, {2, 2}, {1, 1}}));
    double m[6];
    copy->GetTransformationMatrix(m);
    EXPECT_EQ(std::vector<double>(m, m + 6), (std::vector<double>{2, 0, 0, 2, 0, 0}));
}

TEST(GeometricContourCopy, FromAnotherClassIsTheCastExceptionAndLeavesTheDestinationEmpty)
{
    auto source = Contour<IDoubleGeometricContour2D>("DoubleGeometricContour");
    Add<DoubleGeometric>(*source.get(), {{1, 1}});
    auto copy = Contour<IIntGeometricContour2D>("IntGeometricContour");
    Add<IntGeometric>(*copy.get(), {{4, 4}});
    EXPECT_EQ(Failure([&] { copy->CopyFrom(source.get()); }), "Invalid type cast.\n");
    EXPECT_EQ(copy->GetNumberOfPoints(), 0);
}

TYPED_TEST(GeometricContour, RotationChangesTheMatrixLinesAndApplyMovesThePoints)
{
    using K = TypeParam;
    auto contour = Contour<typename K::Contour>(K::kClass);
    Add<K>(*contour.get(), {{1, 0}});
    const std::string before = TextOf(*contour.get());
    ITransformations2D* transformations = dynamic_cast<ITransformations2D*>(contour.get());
    ASSERT_NE(transformations, nullptr);
    transformations->Rotate(std::numbers::pi / 2);
    EXPECT_NE(TextOf(*contour.get()), before);
    // cos(pi / 2) as it is, not rounded to 0.
    EXPECT_NE(TextOf(*contour.get()).find("\n6.123233995736766e-17,  1.00\n -1.00,6.123233995736766e-17\n"),
              std::string::npos)
        << TextOf(*contour.get());
    EXPECT_EQ(PointsOf<K>(*contour.get()), (std::vector<XY>{{1, 0}}));
    transformations->ApplyTransformation();
    const XY once = PointsOf<K>(*contour.get())[0];
    EXPECT_NEAR(once.first, 0, 1e-7);
    EXPECT_EQ(once.second, 1);
    transformations->ApplyTransformation();
    EXPECT_EQ(PointsOf<K>(*contour.get())[0].first, -1);
}

// ---- Graphic contours ----------------------------------------------------------------------

template <class K>
class GraphicContour : public ::testing::Test {};
using GraphicKinds = ::testing::Types<IntGraphic, DoubleGraphic>;
TYPED_TEST_SUITE(GraphicContour, GraphicKinds);

constexpr const char* kDefaultGraphicValues =
    "0.000000 0.000000 0.000000 1.000000 1.000000 0.000000 0.000000 0.000000 0.000000 1.000000";

TYPED_TEST(GraphicContour, WritesItsTenGraphicValuesAfterThePoints)
{
    using K = TypeParam;
    auto contour = Contour<typename K::Contour>(K::kClass);
    EXPECT_EQ(TextOf(*contour.get()), kDefaultGraphicValues);
    const ProcessLocale scope("it_IT.UTF-8");
    ASSERT_TRUE(scope.Set());
    contour->SetThickness(2.5);
    contour->SetFilled(true);
    contour->SetFillGreen(0.1);
    EXPECT_EQ(TextOf(*contour.get()),
              "0.000000 0.000000 0.000000 1.000000 2.500000 1.000000 0.000000 0.100000 0.000000 1.000000");
    Add<K>(*contour.get(), {{1, 2}});
    EXPECT_EQ(TextOf(*contour.get()),
              "Graphic Point 2D\n(  1.00\\;  2.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n;"
              "0.000000 0.000000 0.000000 1.000000 2.500000 1.000000 0.000000 0.100000 0.000000 1.000000");
    EXPECT_EQ(dynamic_cast<ITransformations2D*>(contour.get()), nullptr);
}

TYPED_TEST(GraphicContour, CopiesLabelPointsStrokeAndFillAndInitAfterDoneResetsThem)
{
    using K = TypeParam;
    auto source = Contour<typename K::Contour>(K::kClass);
    Add<K>(*source.get(), {{1, 2}, {3, 4}});
    source->SetLabel("outline");
    static_cast<IStrokeProperties*>(source.get())->SetRed(1);
    source->SetThickness(3);
    source->SetFilled(true);
    source->SetFillBlue(0.5);
    auto copy = Contour<typename K::Contour>(K::kClass);
    copy->CopyFrom(source.get());
    EXPECT_EQ(TextOf(*copy.get()), TextOf(*source.get()));
    EXPECT_STREQ(copy->GetLabel(), "outline");
    EXPECT_TRUE(copy->IsEqual(source.get()));

    source->Done();
    source->Init(nullptr);
    EXPECT_EQ(TextOf(*source.get()), kDefaultGraphicValues);
    EXPECT_FALSE(copy->IsEqual(source.get()));
}

// The ten graphic values: stroke colour, width, filled, fill colour.
using GraphicValues = std::array<double, 10>;
constexpr GraphicValues kDefaults = {0, 0, 0, 1, 1, 0, 0, 0, 0, 1};

template <class I>
GraphicValues GraphicValuesOf(I& contour)
{
    const IStrokeProperties& s = contour;
    const IGraphicShape2D& f = contour;
    return {s.GetRed(),  s.GetGreen(),   s.GetBlue(),     s.GetAlpha(),     s.GetThickness(),
            f.IsFilled() ? 1.0 : 0.0, f.GetFillRed(), f.GetFillGreen(), f.GetFillBlue(), f.GetFillAlpha()};
}
template <class I>
void SetGraphicValues(I& contour, const GraphicValues& v)
{
    IStrokeProperties& s = contour;
    IGraphicShape2D& f = contour;
    s.SetRed(v[0]);
    s.SetGreen(v[1]);
    s.SetBlue(v[2]);
    s.SetAlpha(v[3]);
    s.SetThickness(v[4]);
    f.SetFilled(v[5] != 0);
    f.SetFillRed(v[6]);
    f.SetFillGreen(v[7]);
    f.SetFillBlue(v[8]);
    f.SetFillAlpha(v[9]);
}

TYPED_TEST(GraphicContour, RoundTripsThroughTextAndBinaryWithOrderStrokeAndFillInEveryLocale)
{
    using K = TypeParam;
    for (const char* locale : {"C", "it_IT.UTF-8"}) {
        const ProcessLocale scope(locale);
        ASSERT_TRUE(scope.Set()) << locale;
        auto source = Contour<typename K::Contour>(K::kClass);
        Add<K>(*source.get(), {{1, 2}, {7, 3}, {4, 9}});
        SetGraphicValues(*source.get(), {0.5, 0.25, 1, 0.75, 2.5, 1, 0.125, 0.5, 0.375, 0.625});
        const std::string text = TextOf(*source.get());
        EXPECT_EQ(text.substr(text.rfind(';') + 1),
                  "0.500000 0.250000 1.000000 0.750000 2.500000 1.000000 0.125000 0.500000 0.375000 0.625000");

        auto fromText = Contour<typename K::Contour>(K::kClass);
        Add<K>(*fromText.get(), {{9, 9}});
        ASSERT_TRUE(fromText->UnserializeFromText(text.c_str())) << locale;
        auto fromBlock = Contour<typename K::Contour>(K::kClass);
        SERIALIZATION_BUFFER* block = source->Serialize();
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(fromBlock->Unserialize(block)) << locale;
        source->FreeSerializeBuffer(block);
        for (typename K::Contour* read : {fromText.get(), fromBlock.get()}) {
            EXPECT_EQ(PointsOf<K>(*read), PointsOf<K>(*source.get())) << locale;
            EXPECT_EQ(GraphicValuesOf(*read), GraphicValuesOf(*source.get())) << locale;
            EXPECT_EQ(TextOf(*read), text) << locale;
            EXPECT_TRUE(read->IsEqual(source.get())) << locale;
        }
    }
}

TYPED_TEST(GraphicContour, ReadsItsTenValuesOrTheDefaultsAndKeepsEverythingWhenAPointIsUnreadable)
{
    using K = TypeParam;
    const std::string point =
        "Graphic Point 2D\n(  3.00\\;  4.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n";
    struct Case {
        const char* what;
        std::string text;
        GraphicValues values;
        std::vector<XY> points;
    };
    const Case cases[] = {
        {"ten numbers, the sixth 2", "1 0 0 1 3 2 0 1 0 0.5", {1, 0, 0, 1, 3, 1, 0, 1, 0, 0.5}, {}},
        {"the defaults", kDefaultGraphicValues, kDefaults, {}},
        {"three numbers", point + ";0.5 0.5 0.5", kDefaults, {{3, 4}}},
        {"five numbers", point + ";0.5 0.5 0.5 1 2", kDefaults, {{3, 4}}},
    };
    const GraphicValues held = {1, 1, 1, 0.5, 7, 1, 0.5, 0.5, 0.5, 0.5};
    for (const Case& c : cases) {
        auto contour = Contour<typename K::Contour>(K::kClass);
        Add<K>(*contour.get(), {{5, 5}, {6, 6}});
        SetGraphicValues(*contour.get(), held);
        ASSERT_TRUE(contour->UnserializeFromText(c.text.c_str())) << c.what;
        EXPECT_EQ(GraphicValuesOf(*contour.get()), c.values) << c.what;
        EXPECT_EQ(PointsOf<K>(*contour.get()), c.points) << c.what;
    }

    auto contour = Contour<typename K::Contour>(K::kClass);
    Add<K>(*contour.get(), {{5, 5}, {6, 6}});
    SetGraphicValues(*contour.get(), held);
    const std::string before = TextOf(*contour.get());
    const std::string bad = point + ";" +
                            "Graphic Point 2D\n(  x.00\\;  4.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n;" +
                            kDefaultGraphicValues;
    EXPECT_FALSE(contour->UnserializeFromText(bad.c_str()));
    EXPECT_EQ(TextOf(*contour.get()), before);

    // A block of no bytes empties the contour and keeps its stroke and fill.
    SERIALIZATION_BUFFER* empty = AllocSerializationBuffer(0);
    EXPECT_TRUE(contour->Unserialize(empty));
    FreeSerializationBuffer(&empty);
    EXPECT_EQ(contour->GetNumberOfPoints(), 0);
    EXPECT_EQ(GraphicValuesOf(*contour.get()), held);
}

TYPED_TEST(GraphicContour, TakesAndGivesOnlyTheCoordinatesOfGraphicPoints)
{
    using K = TypeParam;
    auto contour = Contour<typename K::Contour>(K::kClass);
    contour->SetThickness(4);
    auto red = BasePoint<typename K::Point>(K::kPoint);
    red->SetPoint(1, 1);
    dynamic_cast<IStrokeProperties*>(red.get())->SetRed(1);
    contour->AddPoint(red.get());
    auto out = BasePoint<typename K::Point>(K::kPoint);
    auto* outStroke = dynamic_cast<IStrokeProperties*>(out.get());
    ASSERT_NE(outStroke, nullptr);
    outStroke->SetGreen(1);
    const double width = outStroke->GetThickness();
    contour->GetLatestPoint(out.get());
    EXPECT_EQ(XY(out->GetX(), out->GetY()), XY(1, 1));
    EXPECT_EQ(outStroke->GetGreen(), 1);
    EXPECT_EQ(outStroke->GetRed(), 0);
    EXPECT_EQ(outStroke->GetThickness(), width);
    EXPECT_EQ(static_cast<IStrokeProperties*>(contour.get())->GetRed(), 0);
}

constexpr int kSide = 12;

TEST(GraphicContourDrawing, OnePointLeavesTheImageUnchangedAndAFilledSquareFillsItsInside)
{
    auto contour = Contour<IIntGraphicContour2D>("IntGraphicContour");
    Add<IntGraphic>(*contour.get(), {{6, 6}});
    contour->SetFilled(true);
    contour->SetThickness(3);
    for (std::int32_t quality : {0, 1, 2}) {
        std::vector<std::uint8_t> image(kSide * kSide * 3, 90);
        contour->Draw(image.data(), kSide, kSide, kSide * 3, DRAWING_FORMAT_BGR, quality);
        EXPECT_EQ(image, std::vector<std::uint8_t>(kSide * kSide * 3, 90)) << quality;
    }

    contour->Clear();
    Add<IntGraphic>(*contour.get(), {{2, 2}, {9, 2}, {9, 9}, {2, 9}});
    contour->SetThickness(0);
    contour->SetFillRed(1);
    std::vector<std::uint8_t> image(kSide * kSide * 3, 90);
    contour->Draw(image.data(), kSide, kSide, kSide * 3, DRAWING_FORMAT_BGR, 0);
    std::vector<std::uint8_t> expected(kSide * kSide * 3, 90);
    for (int y = 2; y < 9; ++y)
        for (int x = 2; x < 9; ++x) {
            std::uint8_t* pixel = &expected[static_cast<std::size_t>((y * kSide + x) * 3)];
            pixel[0] = 0;    // blue
            pixel[1] = 0;    // green
            pixel[2] = 255;  // red
        }
    EXPECT_EQ(image, expected);
}

}  // namespace contour_datatypes_test
