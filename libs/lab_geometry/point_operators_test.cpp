// The value operators of the points and vectors (new points from *, + and -,
// the in-place division, distances, unit vectors), the constructors of
// vectors, polylines and ellipses from points, and the graphic objects made
// from their geometric and drawing parts.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "libs/lab_geometry/geometric_ellipse_2d.h"
#include "libs/lab_geometry/geometric_point_2d.h"
#include "libs/lab_geometry/geometric_point_3d.h"
#include "libs/lab_geometry/geometric_polyline_2d.h"
#include "libs/lab_geometry/graphic_point_2d.h"
#include "libs/lab_geometry/graphic_polygon_2d.h"
#include "libs/lab_geometry/graphic_polyline_2d.h"
#include "libs/lab_geometry/test_support.h"

namespace KRLibs {
namespace point_operators_test {

using namespace test;

template <typename T>
std::vector<T> Coordinates(const CKRGeometricPoint2D<T>& p) {
  return {p.GetComponent(0), p.GetComponent(1)};
}
template <typename T>
std::vector<T> Coordinates(const CKRGeometricPoint3D<T>& p) {
  return {p.GetComponent(0), p.GetComponent(1), p.GetComponent(2)};
}
template <typename T>
std::vector<T> Coordinates(const CKRGeometricVector2D<T>& v) {
  return {v.GetComponent(0), v.GetComponent(1)};
}
template <typename T>
std::vector<T> Coordinates(const CKRGeometricVector3D<T>& v) {
  return {v.GetComponent(0), v.GetComponent(1), v.GetComponent(2)};
}

TEST(PointOperators, TheIntInstanceTruncatesTheFactorAndEachQuotient) {
  const CKRGeometricPoint2D<int> p(3, 4);
  EXPECT_EQ(Coordinates(p * 2.9), (std::vector<int>{6, 8}));
  EXPECT_EQ(Coordinates(p * -1.5), (std::vector<int>{-3, -4}));
  EXPECT_EQ(Coordinates(p), (std::vector<int>{3, 4})) << "the operand is unchanged";

  CKRGeometricPoint2D<int> q(7, 9);
  CKRGeometricPoint2D<int>& divided = q / 2.0;
  EXPECT_EQ(&divided, &q) << "the point itself is divided";
  EXPECT_EQ(Coordinates(q), (std::vector<int>{3, 4}));
  q / 0.4;  // 7.5 and 10 in double, then truncated
  EXPECT_EQ(Coordinates(q), (std::vector<int>{7, 10}));

  CKRGeometricPoint3D<int> r(7, 9, -5);
  r / 2.0;
  EXPECT_EQ(Coordinates(r), (std::vector<int>{3, 4, -2}));
  EXPECT_EQ(Coordinates(CKRGeometricPoint3D<int>(1, 2, 3) * 2.9), (std::vector<int>{2, 4, 6}));
}

TEST(PointOperators, TheDoubleInstanceUsesTheFactorAsItIs) {
  const CKRGeometricPoint2D<double> p(3, 4);
  EXPECT_EQ(Coordinates(p * 2.5), (std::vector<double>{7.5, 10}));
  CKRGeometricPoint2D<double> q(7, 9);
  q / 2.0;
  EXPECT_EQ(Coordinates(q), (std::vector<double>{3.5, 4.5}));
  EXPECT_EQ(Coordinates(CKRGeometricPoint3D<double>(1, 2, 3) * 0.5), (std::vector<double>{0.5, 1, 1.5}));
}

TEST(PointOperators, SumsAndDifferencesAreNewPoints) {
  const CKRGeometricPoint2D<int> a(5, 7), b(2, 10);
  EXPECT_EQ(Coordinates(a + b), (std::vector<int>{7, 17}));
  EXPECT_EQ(Coordinates(a - b), (std::vector<int>{3, -3}));
  EXPECT_EQ(Coordinates(a), (std::vector<int>{5, 7}));
  const CKRGeometricPoint3D<double> c(1.5, 2, 3), d(0.5, -1, 4);
  EXPECT_EQ(Coordinates(c + d), (std::vector<double>{2, 1, 7}));
  EXPECT_EQ(Coordinates(c - d), (std::vector<double>{1, 3, -1}));
}

TEST(PointOperators, DivisionByZeroIsRefusedAndThePointKept) {
  CKRGeometricPoint2D<int> p(3, 4);
  EXPECT_EQ(ThrownMessage([&] { p / 0.0; }), "CKRGeometricPoint2D<T>::operator / -- Division by zero.\n");
  EXPECT_EQ(Coordinates(p), (std::vector<int>{3, 4}));
  CKRGeometricPoint2D<double> q(3, 4);
  EXPECT_EQ(ThrownMessage([&] { q / -0.0; }), "CKRGeometricPoint2D<T>::operator / -- Division by zero.\n");
  CKRGeometricPoint3D<double> r(1, 2, 3);
  EXPECT_EQ(ThrownMessage([&] { r / 0.0; }), "CKRGeometricPoint3D<T>::operator / -- Division by zero.\n");
  EXPECT_EQ(Coordinates(r), (std::vector<double>{1, 2, 3}));
}

TEST(PointOperators, Distances) {
  EXPECT_DOUBLE_EQ(CKRGeometricPoint2D<int>(1, 2).GetDistance(CKRGeometricPoint2D<int>(4, 6)), 5.0);
  EXPECT_DOUBLE_EQ(CKRGeometricPoint2D<double>(0.5, 0).GetDistance(CKRGeometricPoint2D<double>(0.5, -2)), 2.0);
  EXPECT_DOUBLE_EQ(CKRGeometricPoint3D<int>(1, 2, 3).GetDistance(CKRGeometricPoint3D<int>(3, 5, 9)), 7.0);
  // Differences that leave the int range as squares are squared in double.
  EXPECT_DOUBLE_EQ(CKRGeometricPoint2D<int>(100000, 0).GetDistance(CKRGeometricPoint2D<int>(0, 0)), 100000.0);
}

TEST(PointOperators, UnitVectors) {
  CKRGeometricVector2D<double> v;
  v.SetComponents(3, 4);
  const CKRGeometricVector2D<double> u = v.GetUnitVector();
  EXPECT_DOUBLE_EQ(u.GetComponent(0), 0.6);
  EXPECT_DOUBLE_EQ(u.GetComponent(1), 0.8);
  EXPECT_EQ(Coordinates(v), (std::vector<double>{3, 4}));

  CKRGeometricVector2D<int> w;
  w.SetComponents(3, 4);
  EXPECT_EQ(Coordinates(w.GetUnitVector()), (std::vector<int>{0, 0}));
  w.SetComponents(0, -7);
  EXPECT_EQ(Coordinates(w.GetUnitVector()), (std::vector<int>{0, -1}));
  w.SetComponents(INT_MAX, INT_MAX);  // squares summed without overflow
  EXPECT_EQ(Coordinates(w.GetUnitVector()), (std::vector<int>{0, 0}));
  w.SetComponents(INT_MIN, 0);
  EXPECT_EQ(Coordinates(w.GetUnitVector()), (std::vector<int>{-1, 0}));

  CKRGeometricVector3D<double> t;
  t.SetComponents(2, 3, 6);
  const CKRGeometricVector3D<double> tu = t.GetUnitVector();
  EXPECT_DOUBLE_EQ(tu.GetComponent(0), 2.0 / 7);
  EXPECT_DOUBLE_EQ(tu.GetComponent(1), 3.0 / 7);
  EXPECT_DOUBLE_EQ(tu.GetComponent(2), 6.0 / 7);

  // The zero vector: non-finite double components, 0 for int ones.
  const CKRGeometricVector2D<double> zero;
  EXPECT_TRUE(std::isnan(zero.GetUnitVector().GetComponent(0)));
  EXPECT_EQ(Coordinates(CKRGeometricVector3D<int>().GetUnitVector()), (std::vector<int>{0, 0, 0}));
}

TEST(PointOperators, VectorsPolylinesAndEllipsesFromPoints) {
  EXPECT_EQ(Coordinates(CKRGeometricVector2D<int>(CKRGeometricPoint2D<int>(-2, 5))), (std::vector<int>{-2, 5}));
  EXPECT_EQ(Coordinates(CKRGeometricVector3D<double>(CKRGeometricPoint3D<double>(1, 2, 3))),
            (std::vector<double>{1, 2, 3}));

  const std::vector<CKRGeometricPoint2D<int>> points{{1, 2}, {3, 4}, {5, 6}};
  const CKRGeometricPolyline2D<int> line(points);
  EXPECT_EQ(line.GetNumberOfVertices(), 3);
  ASSERT_EQ(line.GetListedVertexCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Coordinates(line.GetVertexObject(i)), Coordinates(points[i]));
  EXPECT_EQ(CKRGeometricPolygon2D<int>(points).GetListedVertexCount(), 3);
  EXPECT_EQ(CKRGeometricPolyline2D<int>(std::vector<CKRGeometricPoint2D<int>>{}).GetNumberOfVertices(), 0);

  const CKRGeometricEllipse2D<double> e(CKRGeometricPoint2D<double>(10, 20), 3, 4);
  double x = 0, y = 0;
  e.GetCentre(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(e.GetRX(), 3);
  EXPECT_EQ(e.GetRY(), 4);
  EXPECT_EQ(Coordinates(e.GetVertexObject(1)), (std::vector<double>{15, 20}));
  EXPECT_EQ(Coordinates(e.GetVertexObject(2)), (std::vector<double>{5, 20}));
}

TEST(PointOperators, GraphicObjectsFromTheirParts) {
  const CKRGraphicPoint2D<int> fromPoint(CKRGeometricPoint2D<int>(4, 5));
  EXPECT_EQ(Coordinates<int>(fromPoint), (std::vector<int>{4, 5}));
  EXPECT_TRUE(fromPoint.CKRGraphicObject2D::operator==(CKRGraphicPoint2D<int>())) << "default drawing properties";
  const CKRGraphicPoint2D<double> fromCoordinates(1.5, -2);
  EXPECT_EQ(Coordinates<double>(fromCoordinates), (std::vector<double>{1.5, -2}));

  CKRGraphicPolyline2D<double> drawing;
  drawing.SetWidth(3.5);
  drawing.SetRed(0.75);
  const CKRGeometricPolyline2D<double> path(std::vector<CKRGeometricPoint2D<double>>{{0, 0}, {1, 1}});
  const CKRGraphicPolyline2D<double> line(drawing, path);
  EXPECT_EQ(line.GetWidth(), 3.5);
  EXPECT_EQ(line.GetRed(), 0.75);
  EXPECT_EQ(line.GetListedVertexCount(), 2);

  CKRGraphicPolygon2D<int> shape;
  shape.Fill().SetFilled(true);
  shape.Fill().SetGreen(0.25);
  shape.SetWidth(2);
  const CKRGeometricPolygon2D<int> corners(std::vector<CKRGeometricPoint2D<int>>{{0, 0}, {4, 0}, {0, 3}});
  const CKRGraphicPolygon2D<int> polygon(shape, corners);
  EXPECT_TRUE(polygon.Fill().IsFilled());
  EXPECT_EQ(polygon.Fill().GetGreen(), 0.25);
  EXPECT_EQ(polygon.GetWidth(), 2);
  EXPECT_EQ(polygon.GetNumberOfVertices(), 3);
}

}  // namespace point_operators_test
}  // namespace KRLibs
