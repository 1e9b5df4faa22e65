#include "catalogs/base_datatypes/geometry_2d/geometric_2d.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/base_datatypes/base_messages.h"
#include "kernel/datatypes/test_support.h"
#include "kernel/objects/module.h"
#include "kernel/patch/counted.h"

namespace Qev {
namespace geometric_2d_test {

using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

class Geometric2DTest : public ::testing::Test {
protected:
    Geometric2DTest()
    {
        m_services.Register<CPoint2DIntImpl>("base", "point_2d_int");
        m_services.Register<CPoint2DDoubleImpl>("base", "point_2d_double");
        m_services.Register<CVector2DIntImpl>("base", "vector_2d_int");
        m_services.Register<CLine2DDoubleImpl>("base", "line_2d_double");
        m_services.Register<CLine2DIntImpl>("base", "line_2d_int");
        m_services.Register<CRectangle2DIntImpl>("base", "rectangle_2d_int");
        m_services.Register<CEllipse2DDoubleImpl>("base", "ellipse_2d_double");
        m_services.Register<CPolyline2DIntImpl>("base", "polyline_2d_int");
        m_services.Register<CPolygon2DDoubleImpl>("base", "polygon_2d_double");
        m_services.Register<CGraphicRectangle2DIntImpl>("base", "graphic_rectangle_2d_int");
        m_services.Register<CGraphicLine2DDoubleImpl>("base", "graphic_line_2d_double");
        SetModuleStringTable(&base::LookUpBaseMessage);
    }
    template <class C>
    counted<C> New(const char* classID)
    {
        return counted<C>(dynamic_cast<C*>(m_services.CreateDatatype("base", classID)));
    }

    testing::FakeDatatypeServices m_services;
};

std::vector<double> MatrixOf(const ITransformations2D& shape)
{
    double m[6];
    const double* returned = shape.GetTransformationMatrix(m);
    EXPECT_EQ(returned, m);
    return std::vector<double>(m, m + 6);
}

// The carried transformation x' = a x + c y + e, y' = b x + d y + f: each
// operation from (a, b, c, d, e, f) = (1, 2, 3, 4, 5, 6).
TEST_F(Geometric2DTest, TransformationsComposeAfterTheCarriedMatrix)
{
    const double c = std::cos(0.5), s = std::sin(0.5);
    struct Case {
        const char* what;
        void (*apply)(ITransformations2D&);
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"rotate", [](ITransformations2D& t) { t.Rotate(0.5); },
         {c * 1 - s * 2, s * 1 + c * 2, c * 3 - s * 4, s * 3 + c * 4, c * 5 - s * 6, s * 5 + c * 6}},
        {"scale", [](ITransformations2D& t) { t.Scale(2, 10); }, {2, 20, 6, 40, 10, 60}},
        {"translate", [](ITransformations2D& t) { t.Translate(-1, 0.5); }, {1, 2, 3, 4, 4, 6.5}},
        {"reset", [](ITransformations2D& t) { t.ResetTransformation(); }, {1, 0, 0, 1, 0, 0}},
    };
    for (const Case& test : cases) {
        counted<CLine2DDoubleImpl> line = New<CLine2DDoubleImpl>("line_2d_double");
        ITransformations2D& face = *line;
        const double start[] = {1, 2, 3, 4, 5, 6};
        face.SetTransformationMatrix(start);
        test.apply(face);
        const std::vector<double> matrix = MatrixOf(face);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(matrix[i], test.expected[i], 1e-12) << test.what << " " << i;
    }
    // Applying moves every vertex and makes the matrix the identity again.
    counted<CLine2DDoubleImpl> line = New<CLine2DDoubleImpl>("line_2d_double");
    line->SetPoints(1, 0, -2, 3);
    const double start[] = {1, 2, 3, 4, 5, 6};
    line->SetTransformationMatrix(start);
    line->ApplyTransformation();
    EXPECT_EQ(line->GetX1(), 1 * 1 + 3 * 0 + 5);
    EXPECT_EQ(line->GetY1(), 2 * 1 + 4 * 0 + 6);
    EXPECT_EQ(line->GetX2(), 1 * -2 + 3 * 3 + 5);
    EXPECT_EQ(line->GetY2(), 2 * -2 + 4 * 3 + 6);
    EXPECT_EQ(MatrixOf(*line), (std::vector<double>{1, 0, 0, 1, 0, 0}));
    // A quarter turn takes (1, 0) to (0, 1).
    counted<CPoint2DDoubleImpl> point = New<CPoint2DDoubleImpl>("point_2d_double");
    point->Set(1, 0);
    point->Rotate(std::numbers::pi / 2);
    point->ApplyTransformation();
    EXPECT_NEAR(point->GetX(), 0, 1e-12);
    EXPECT_NEAR(point->GetY(), 1, 1e-12);
}

TEST_F(Geometric2DTest, PointsAsTheirCallersUseThem)
{
    counted<CPoint2DIntImpl> point = New<CPoint2DIntImpl>("point_2d_int");
    IPoint2DInt& face = *point;
    face.Set(3, -4);
    std::int32_t pair[2];
    face.GetPointAsInts(pair);
    EXPECT_EQ(pair[0], 3);
    EXPECT_EQ(pair[1], -4);
    face.SetValueFromDoubles(2.9, -7.9);
    EXPECT_EQ(face.GetX(), 2);
    EXPECT_EQ(face.GetY(), -7);
    face.SetValueFromDoubles(std::nan(""), 1e300);
    EXPECT_EQ(face.GetX(), 0);
    EXPECT_EQ(face.GetY(), 2147483647);
    face.SetComponent(1, 9);
    EXPECT_EQ(face.GetComponent(1), 9);
    EXPECT_FALSE(ThrownText([&] { face.GetComponent(2); }).empty());
    EXPECT_FALSE(ThrownText([&] { face.SetComponent(-1, 0); }).empty());

    // The lab object's forms: 8 bytes for an int point, the text with the matrix.
    face.SetPoint(1, 2);
    EXPECT_EQ(PayloadOf(*point).bytes, std::string("\x01\0\0\0\x02\0\0\0", 8));
    EXPECT_EQ(TextOf(*point), "Geometric Point 2D\n(  1.00;  2.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n");
    counted<CPoint2DIntImpl> copy = New<CPoint2DIntImpl>("point_2d_int");
    ASSERT_TRUE(copy->UnserializeFromText(TextOf(*point).c_str()));
    EXPECT_TRUE(copy->IsEqual(point.get()));
    EXPECT_FALSE(copy->UnserializeFromText("Geometric Line 2D\n"));
    EXPECT_EQ(copy->GetX(), 1);
}

// Copy and swap take the matrix too, which the point's binary form leaves out.
TEST_F(Geometric2DTest, CopyAndSwapTakeTheWholeObject)
{
    counted<CPoint2DDoubleImpl> first = New<CPoint2DDoubleImpl>("point_2d_double");
    counted<CPoint2DDoubleImpl> second = New<CPoint2DDoubleImpl>("point_2d_double");
    first->Set(1.5, 2.5);
    first->Translate(10, 20);
    second->CopyFrom(first.get());
    EXPECT_EQ(second->GetX(), 1.5);
    EXPECT_EQ(MatrixOf(*second), (std::vector<double>{1, 0, 0, 1, 10, 20}));
    second->Set(-1, -2);
    second->ResetTransformation();
    first->Swap(second.get());
    EXPECT_EQ(first->GetX(), -1);
    EXPECT_EQ(MatrixOf(*first), (std::vector<double>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(second->GetY(), 2.5);
    EXPECT_EQ(MatrixOf(*second), (std::vector<double>{1, 0, 0, 1, 10, 20}));
    counted<CPoint2DIntImpl> other = New<CPoint2DIntImpl>("point_2d_int");
    EXPECT_FALSE(ThrownText([&] { first->Swap(other.get()); }).empty());
    // A line's end points survive its stored form (the text).
    counted<CLine2DIntImpl> line = New<CLine2DIntImpl>("line_2d_int");
    line->SetLine(1, 2, 3, 4);
    EXPECT_EQ(PayloadOf(*line).bytes, TextOf(*line));
    counted<CLine2DIntImpl> stored = New<CLine2DIntImpl>("line_2d_int");
    testing::BlockHolder block(PayloadOf(*line).bytes);
    ASSERT_TRUE(stored->Unserialize(block.block));
    EXPECT_EQ(stored->GetY2(), 4);
}

// Centre, box and area of each kind of shape.
TEST_F(Geometric2DTest, ShapeFaces)
{
    {
        counted<CRectangle2DIntImpl> rectangle = New<CRectangle2DIntImpl>("rectangle_2d_int");
        rectangle->SetCorners(10, 20, 4, 7);
        std::int32_t x, y, w, h, cx, cy, area;
        IShape2DInt& shape = *rectangle;
        shape.GetBoundingBox(&x, &y, &w, &h);
        shape.GetCenter(&cx, &cy);
        shape.GetArea(&area);
        EXPECT_EQ((std::vector<std::int32_t>{x, y, w, h, cx, cy, area}),
                  (std::vector<std::int32_t>{4, 7, 6, 13, 7, 13, 78}));
    }
    {
        counted<CEllipse2DDoubleImpl> ellipse = New<CEllipse2DDoubleImpl>("ellipse_2d_double");
        ellipse->SetEllipse(1, 2, 3, -1);
        double x, y, w, h, cx, cy, area;
        IShape2DDouble& shape = *ellipse;
        shape.GetBoundingBox(&x, &y, &w, &h);
        shape.GetCenter(&cx, &cy);
        shape.GetArea(&area);
        EXPECT_EQ((std::vector<double>{x, y, w, h, cx, cy}), (std::vector<double>{-2, 1, 6, 2, 1, 2}));
        EXPECT_NEAR(area, 3 * std::numbers::pi, 1e-12);
        EXPECT_EQ(ellipse->GetRadiusY(), -1);
    }
    {
        counted<CPolygon2DDoubleImpl> polygon = New<CPolygon2DDoubleImpl>("polygon_2d_double");
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {4, 0}, {4, 3}, {0, 3}})
            polygon->AddVertex(x, y);
        double area = 0, cx = 0, cy = 0;
        polygon->GetArea(&area);
        polygon->GetCenter(&cx, &cy);
        EXPECT_EQ(area, 12);
        EXPECT_EQ(cx, 2);
        EXPECT_EQ(cy, 1.5);
        EXPECT_EQ(polygon->GetVertexCount(), 4);
        // The form lists the vertices, and reads back into an equal polygon.
        counted<CPolygon2DDoubleImpl> copy = New<CPolygon2DDoubleImpl>("polygon_2d_double");
        ASSERT_TRUE(copy->UnserializeFromText(TextOf(*polygon).c_str()));
        EXPECT_TRUE(copy->IsEqual(polygon.get()));
        polygon->RemoveAllVertices();
        polygon->GetArea(&area);
        EXPECT_EQ(area, 0);
        EXPECT_EQ(polygon->GetVertexCount(), 0);
        EXPECT_FALSE(ThrownText([&] {
            double vx, vy;
            polygon->GetVertex(0, &vx, &vy);
        }).empty());
    }
    {
        counted<CPolyline2DIntImpl> polyline = New<CPolyline2DIntImpl>("polyline_2d_int");
        polyline->AddVertex(-1, 5);
        polyline->AddVertex(3, -2);
        std::int32_t x, y, w, h, area = -1;
        polyline->GetBoundingBox(&x, &y, &w, &h);
        polyline->GetArea(&area);
        EXPECT_EQ((std::vector<std::int32_t>{x, y, w, h, area}), (std::vector<std::int32_t>{-1, -2, 4, 7, 0}));
        EXPECT_EQ(TextOf(*polyline).substr(0, 30), "Geometric Polyline 2D (     2)");
    }
}

TEST_F(Geometric2DTest, ArithmeticFaces)
{
    counted<CPoint2DIntImpl> point = New<CPoint2DIntImpl>("point_2d_int");
    point->Set(7, -3);
    IScalarArithOpInt& ints = *point;
    IScalarArithOpDouble& doubles = *point;
    ints.AddInt(3);  // every coordinate
    EXPECT_EQ(point->GetX(), 10);
    EXPECT_EQ(point->GetY(), 0);
    doubles.MultiplyDouble(1.9);  // the factor truncated first
    EXPECT_EQ(point->GetX(), 10);
    ints.MaxInt(2);
    EXPECT_EQ(point->GetY(), 2);
    ints.MinInt(5);
    EXPECT_EQ(point->GetX(), 5);
    EXPECT_EQ(point->GetY(), 2);
    EXPECT_FALSE(ThrownText([&] { ints.DivideInt(0); }).empty());
    EXPECT_EQ(point->GetX(), 5);

    counted<CPoint2DIntImpl> other = New<CPoint2DIntImpl>("point_2d_int");
    other->Set(2, 4);
    IArithOp& arith = *point;
    arith.Subtract(other.get());
    EXPECT_EQ(point->GetX(), 3);
    EXPECT_EQ(point->GetY(), -2);
    EXPECT_FALSE(arith.Max(other.get()));  // (2, 4) is below (3, -2) in x: taken only when it dominates
    EXPECT_EQ(point->GetY(), -2);
    other->Set(3, 4);
    EXPECT_TRUE(arith.Max(other.get()));
    EXPECT_EQ(point->GetY(), 4);
    EXPECT_FALSE(arith.Max(other.get()));
    other->Set(0, 0);
    EXPECT_FALSE(ThrownText([&] { arith.Divide(other.get()); }).empty());
    counted<CLine2DIntImpl> line = New<CLine2DIntImpl>("line_2d_int");
    EXPECT_FALSE(ThrownText([&] { arith.Add(line.get()); }).empty());
}

TEST_F(Geometric2DTest, GraphicShapesCarryStrokeAndFillAndDraw)
{
    counted<CGraphicRectangle2DIntImpl> rectangle = New<CGraphicRectangle2DIntImpl>("graphic_rectangle_2d_int");
    rectangle->SetRectangle(2, 2, 4, 3);
    IGraphicShape2D& fill = *rectangle;
    fill.SetFilled(true);
    fill.SetRed(1.0);
    fill.SetAlpha(1.0);
    IStrokeProperties& stroke = *rectangle;
    stroke.SetWidth(0.0);
    EXPECT_EQ(rectangle->GetFillRed(), 1.0);
    EXPECT_EQ(rectangle->GetRed(), 0.0);
    std::vector<std::uint8_t> pixels(10 * 8 * 3, 0);
    static_cast<IDrawing&>(*rectangle).Draw(pixels.data(), 10, 8, 30, DRAWING_FORMAT_RGB, 0);
    EXPECT_EQ(pixels[(4 * 10 + 4) * 3], 255);  // inside: red
    EXPECT_EQ(pixels[(4 * 10 + 4) * 3 + 1], 0);
    EXPECT_EQ(pixels[(0 * 10 + 0) * 3], 0);  // outside
    // Copies keep the graphic properties; equality compares them.
    counted<CGraphicRectangle2DIntImpl> copy = New<CGraphicRectangle2DIntImpl>("graphic_rectangle_2d_int");
    copy->CopyFrom(rectangle.get());
    EXPECT_TRUE(copy->IsFilled());
    EXPECT_TRUE(copy->IsEqual(rectangle.get()));
    copy->SetFillGreen(0.5);
    EXPECT_FALSE(copy->IsEqual(rectangle.get()));

    counted<CGraphicLine2DDoubleImpl> line = New<CGraphicLine2DDoubleImpl>("graphic_line_2d_double");
    line->SetPoints(0.1, 0.5, 0.9, 0.5);
    line->SetThickness(2.0);
    line->SetGreen(1.0);
    std::vector<std::uint8_t> grey(20 * 10, 0);
    line->Draw(grey.data(), 20, 10, 20, DRAWING_FORMAT_GREY, 0);
    EXPECT_GT(grey[5 * 20 + 10], 100);
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(TextOf(*line).substr(0, 16), "Graphic Line 2D\n");
}

}  // namespace geometric_2d_test
}  // namespace Qev
