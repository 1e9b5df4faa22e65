// The graphic objects as values: stroke and fill properties, assignment, equality
// and their text forms.
#include <gtest/gtest.h>

#include <string>

#include "libs/lab_geometry/graphic_ellipse_2d.h"
#include "libs/lab_geometry/graphic_line_2d.h"
#include "libs/lab_geometry/graphic_point_2d.h"
#include "libs/lab_geometry/graphic_polygon_2d.h"
#include "libs/lab_geometry/graphic_polyline_2d.h"
#include "libs/lab_geometry/graphic_rectangle_2d.h"
#include "libs/lab_geometry/test_support.h"

namespace KRLibs {
namespace graphic_objects_test {

using namespace test;

constexpr const char* kIdentityLines = "  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n";

TEST(GraphicObjects, DefaultsAreAnOpaqueBlackStrokeOnePixelWideAndNoFill) {
  const CKRGraphicPolygon2D<int> p;
  EXPECT_EQ(p.Stroke().GetRed(), 0);
  EXPECT_EQ(p.Stroke().GetAlpha(), 1);
  EXPECT_EQ(p.Stroke().GetWidth(), 1);
  EXPECT_FALSE(p.IsFilled());
  EXPECT_EQ(p.Fill().GetBlue(), 0);
  EXPECT_EQ(p.Fill().GetAlpha(), 1);
  EXPECT_EQ(p.GetNumberOfVertices(), 0);
}

TEST(GraphicObjects, StrokeAndFillAreSeparate) {
  CKRGraphicEllipse2D<double> e;
  e.Stroke().SetRed(0.25);
  e.Fill().SetColor(0.5, 0.6, 0.7, 0.8);
  e.CKRGraphicObject2D::SetColor(0.1, 0.2, 0.3, 0.4);
  EXPECT_EQ(e.Stroke().GetRed(), 0.1);
  EXPECT_EQ(e.Stroke().GetAlpha(), 0.4);
  EXPECT_EQ(e.Fill().GetRed(), 0.5);
  EXPECT_EQ(e.Fill().GetAlpha(), 0.8);
  const IKRFillingProperties& fill = e;
  EXPECT_EQ(fill.GetGreen(), 0.6);
}

TEST(GraphicObjects, AssignAndEquality) {
  CKRGraphicPoint2D<int> a, b;
  a.SetVertex(1, 3, 4);
  a.SetWidth(2.5);
  a.Rotate(0.5);
  b.Assign(a);
  EXPECT_TRUE(b == a);
  EXPECT_EQ(b.GetTransformationMatrix(), a.GetTransformationMatrix());
  b.Assign(b);
  EXPECT_TRUE(b == a);
  b.SetAlpha(0.5);  // only the stroke alpha differs
  EXPECT_FALSE(b == a);

  CKRGraphicPolygon2D<double> filled, target;
  filled.SetFilled(true);
  filled.Fill().SetColor(0.1, 0.2, 0.3, 0.4);
  filled.AddVertex({0.5, 0.5});
  filled.SetNumberOfVertices(1);
  target.Assign(filled);
  EXPECT_TRUE(target.IsFilled());
  EXPECT_EQ(target.Fill().GetBlue(), 0.3);
  EXPECT_EQ(target.GetListedVertexCount(), 1);
  EXPECT_TRUE(target == filled);
  target.Fill().SetRed(0.9);  // only the fill colour differs
  EXPECT_FALSE(target == filled);

  CKRGraphicLine2D<int> l1, l2;
  l1.SetLine(1, 2, 3, 4);
  l2.Assign(l1);
  EXPECT_TRUE(l2 == l1);
  l2.SetVertex(1, 3, 5);
  EXPECT_FALSE(l2 == l1);
}

TEST(GraphicObjects, TextsAsTheyAreWritten) {
  CKRGraphicPoint2D<int> point;
  point.SetVertex(1, 10, 20);
  EXPECT_EQ(Text(point), "Graphic Point 2D\n( 10.00; 20.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n");

  CKRGraphicEllipse2D<int> ellipse;
  ellipse.SetCentre(10, 20);
  ellipse.SetRX(5);
  ellipse.SetRY(3);
  EXPECT_EQ(Text(ellipse), "Graphic Ellipse 2D\nC( 10.00; 20.00)-RX(  5.00)-RY(  3.00)\n  1.00,  0.00\n  0.00,  1.00\n"
                           "  0.00,  0.00\n");

  CKRGraphicLine2D<double> line;
  line.SetLine(0.5, 0.25, 1, 0);
  EXPECT_EQ(Text(line), std::string("Graphic Line 2D\n(  0.50;  0.25)-(  1.00;  0.00)\n") + kIdentityLines);

  CKRGraphicRectangle2D<int> rectangle;
  rectangle.SetRectangle(1, 2, 3, 4);
  EXPECT_EQ(Text(rectangle), std::string("Graphic Rectangle 2D\n(  1.00;  2.00)-(  4.00;  6.00)\n") + kIdentityLines);

  CKRGraphicPolyline2D<int> polyline;
  polyline.AddVertex({1, 1});
  polyline.AddVertex({2, 3});
  polyline.SetNumberOfVertices(2);
  EXPECT_EQ(Text(polyline), std::string("Graphic Polyline 2D (     2)\n(  1.00;  1.00)-(  2.00;  3.00)\n") + kIdentityLines);

  CKRGraphicPolygon2D<int> polygon;
  EXPECT_EQ(Text(polygon), std::string("Graphic Polygon 2D (     0)\n") + kIdentityLines);
}

template <typename Object>
void ExpectRoundTrip(Object& source) {
  source.SetTransformationMatrix({1.5, 0, -0.25, 2, 10, -20});
  const std::string text = Text(source);
  Object copy;
  ASSERT_TRUE(copy.ReadText(text.c_str())) << text;
  EXPECT_EQ(Text(copy), text);
  // The geometric forms are not the graphic ones.
  EXPECT_FALSE(copy.ReadText(text.substr(text.find(' ')).insert(0, "Geometric").c_str()));
  EXPECT_EQ(Text(copy), text);
}

TEST(GraphicObjects, EveryClassReadsTheFormItWrites) {
  CKRGraphicPoint2D<double> point;
  point.SetVertex(1, 0.25, 0.75);
  CKRGraphicLine2D<int> line;
  line.SetLine(-1, 2, 30, 40);
  CKRGraphicPolyline2D<double> polyline;
  CKRGraphicPolygon2D<int> polygon;
  for (int i = 0; i < 70; ++i) {  // beyond the 1024 characters of the old text buffer
    polyline.AddVertex({i * 0.5, 1.0});
    polygon.AddVertex({i, -i});
  }
  polyline.SetNumberOfVertices(70);
  polygon.SetNumberOfVertices(70);
  CKRGraphicRectangle2D<double> rectangle;
  rectangle.SetCorners(0.1, 0.2, 0.3, 0.4);
  CKRGraphicEllipse2D<int> ellipse;
  ellipse.SetCentre(5, 6);
  ellipse.SetRX(7);
  ellipse.SetRY(8);
  ExpectRoundTrip(point);
  ExpectRoundTrip(line);
  ExpectRoundTrip(polyline);
  ExpectRoundTrip(polygon);
  ExpectRoundTrip(rectangle);
  ExpectRoundTrip(ellipse);

  CKRGraphicPolygon2D<int> back;
  ASSERT_TRUE(back.ReadText(Text(polygon).c_str()));
  EXPECT_EQ(back.GetListedVertexCount(), 70);
  EXPECT_TRUE(static_cast<const CKRGeometricPolyline2D<int>&>(back) == polygon);
}

}  // namespace graphic_objects_test
}  // namespace KRLibs
