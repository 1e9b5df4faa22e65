// The 2D geometric objects: transformations, arithmetic, vertex access, and the
// text and binary forms.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <span>
#include <vector>

#include "libs/lab_geometry/geometric_ellipse_2d.h"
#include "libs/lab_geometry/geometric_line_2d.h"
#include "libs/lab_geometry/geometric_polyline_2d.h"
#include "libs/lab_geometry/geometric_rectangle_2d.h"
#include "libs/lab_geometry/test_support.h"

namespace KRLibs {
namespace geometric_2d_test {

using namespace test;
using std::numbers::pi;

constexpr const char* kDivision = "CKRGeometricPoint2D<T>::operator /= -- Division by zero.\n";
constexpr const char* kIdentityLines = "  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n";

void ExpectMatrix(const TransformationMatrix2D& m, const TransformationMatrix2D& want) {
  EXPECT_NEAR(m.m11, want.m11, 1e-12);
  EXPECT_NEAR(m.m12, want.m12, 1e-12);
  EXPECT_NEAR(m.m21, want.m21, 1e-12);
  EXPECT_NEAR(m.m22, want.m22, 1e-12);
  EXPECT_NEAR(m.dx, want.dx, 1e-12);
  EXPECT_NEAR(m.dy, want.dy, 1e-12);
}

template <typename T>
std::pair<T, T> At(const IVertex2D<T>& object, int index) {
  T x{}, y{};
  object.GetVertex(index, x, y);
  return {x, y};
}

// --- transformations ---------------------------------------------------------

struct TransformationCase {
  const char* name;
  std::function<void(CKRGeometricPoint2D<double>&)> steps;
  TransformationMatrix2D matrix;
  double angle;
};

const double c3 = std::cos(0.3), s3 = std::sin(0.3);

const TransformationCase kTransformationCases[] = {
    {"new object", [](auto&) {}, {}, 0},
    {"reset keeps the angle",
     [](auto& p) {
       p.Rotate(0.5);
       p.ResetTransformation();
     },
     {},
     0.5},
    {"identity matrix caches 0", [](auto& p) { p.SetTransformationMatrix({}); }, {}, 0},
    {"quarter turn caches pi", [](auto& p) { p.SetTransformationMatrix({0, 1, -1, 0, 0, 0}); }, {0, 1, -1, 0, 0, 0}, pi},
    {"negative m12 caches the negated sum", [](auto& p) { p.SetTransformationMatrix({c3, -s3, s3, c3, 0, 0}); },
     {c3, -s3, s3, c3, 0, 0}, -0.6},
    {"positive m12 caches the sum", [](auto& p) { p.SetTransformationMatrix({c3, s3, -s3, c3, 1, 2}); },
     {c3, s3, -s3, c3, 1, 2}, 0.6},
    {"entries beyond 1 count as 1", [](auto& p) { p.SetTransformationMatrix({2, 0, 0, 2, 0, 0}); }, {2, 0, 0, 2, 0, 0},
     0},
    {"set rotation", [](auto& p) { p.SetRotation(0.3); }, {c3, -s3, s3, c3, 0, 0}, 0.3},
    {"translate then rotate turns the translation",
     [](auto& p) {
       p.Translate(3, 4);
       p.Rotate(pi / 2);
     },
     {0, 1, -1, 0, -4, 3},
     pi / 2},
    {"two rotations add up",
     [](auto& p) {
       p.Rotate(0.1);
       p.Rotate(0.2);
     },
     {c3, s3, -s3, c3, 0, 0},
     0.3},
    {"scale per axis",
     [](auto& p) {
       p.SetTransformationMatrix({1, 2, 3, 4, 5, 6});
       p.Scale(2, 3);
     },
     {2, 6, 6, 12, 10, 18},
     pi / 2},
    {"uniform scale",
     [](auto& p) {
       p.SetTransformationMatrix({1, 2, 3, 4, 5, 6});
       p.Scale(-2.0);
     },
     {-2, -4, -6, -8, -10, -12},
     pi / 2},
    {"shear uses the entries of before",
     [](auto& p) {
       p.Translate(5, 7);
       p.Shear(std::atan(2.0), std::atan(3.0));
     },
     {1, 3, 2, 1, 19, 22},
     0},
    {"rotate by a matrix's angle", [](auto& p) { p.RotateByMatrixAngle({0, 1, -1, 0, 9, 9}); }, {-1, 0, 0, -1, 0, 0},
     pi},
};

TEST(Object2D, TransformationSequencesGiveTheHandComputedMatrices) {
  for (const TransformationCase& c : kTransformationCases) {
    SCOPED_TRACE(c.name);
    CKRGeometricPoint2D<double> p(1, 2);
    c.steps(p);
    ExpectMatrix(p.GetTransformationMatrix(), c.matrix);
    EXPECT_NEAR(p.GetRotationAngle(), c.angle, 1e-12);
  }
}

TEST(Object2D, SetRotationAndRotateTurnOppositeWays) {
  CKRGeometricPoint2D<double> set(1, 0), rotated(1, 0);
  set.SetRotation(0.3);
  set.ApplyTransformation();
  rotated.Rotate(0.3);
  rotated.ApplyTransformation();
  EXPECT_NEAR(set.GetComponent(0), c3, 1e-12);
  EXPECT_NEAR(set.GetComponent(1), -s3, 1e-12);
  EXPECT_NEAR(rotated.GetComponent(0), c3, 1e-12);
  EXPECT_NEAR(rotated.GetComponent(1), s3, 1e-12);
  EXPECT_EQ(rotated.GetTransformationMatrix(), TransformationMatrix2D{});
  EXPECT_NEAR(rotated.GetRotationAngle(), 0.3, 1e-12);
}

TEST(Object2D, VertexMappingsWithAndWithoutTheTranslation) {
  CKRGeometricLine2D<double> line;
  line.SetLine(1, 2, 3, 4);
  line.SetTransformationMatrix({2, 0, 0, 3, 10, 20});
  line.TransformVertices();
  EXPECT_EQ(At(line, 0), std::make_pair(12.0, 26.0));
  EXPECT_EQ(At(line, 1), std::make_pair(16.0, 32.0));
  EXPECT_EQ(line.GetTransformationMatrix(), (TransformationMatrix2D{2, 0, 0, 3, 10, 20}));
  line.TransformVerticesLinear();
  EXPECT_EQ(At(line, 0), std::make_pair(24.0, 78.0));
  line.ApplyTransformation();
  EXPECT_EQ(At(line, 0), std::make_pair(58.0, 254.0));
  EXPECT_EQ(line.GetTransformationMatrix(), TransformationMatrix2D{});
}

TEST(Object2D, IntVerticesTruncateTowardZero) {
  const struct {
    int x, y;
    std::function<void(CKRGeometricPoint2D<int>&)> steps;
    int wantX, wantY;
  } cases[] = {
      {3, 0, [](auto& p) { p.Scale(0.5, 1); }, 1, 0},
      {-3, 0, [](auto& p) { p.Scale(0.5, 1); }, -1, 0},
      {100, 0, [](auto& p) { p.Rotate(0.1); }, 99, 9},
      {-7, 5, [](auto& p) { p.Translate(0.9, -0.9); }, -6, 4},
      {1, 1, [](auto& p) { p.Scale(1e12, -1e12); }, INT_MAX, INT_MIN},
      {1, 1, [](auto& p) { p.Scale(std::nan(""), 1); }, 0, 1},
  };
  for (const auto& c : cases) {
    CKRGeometricPoint2D<int> p(c.x, c.y);
    c.steps(p);
    p.ApplyTransformation();
    EXPECT_EQ(p.GetComponent(0), c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(p.GetComponent(1), c.wantY) << c.x << "," << c.y;
  }
}

TEST(Object2D, ApplyingWithoutVerticesStillResetsTheMatrix) {
  CKRGeometricPolyline2D<int> polyline;
  polyline.AddVertex({5, 5});
  polyline.Translate(1, 1);
  polyline.ApplyTransformation();  // the vertex count is still 0
  EXPECT_EQ(At(polyline, 0), std::make_pair(5, 5));
  EXPECT_EQ(polyline.GetTransformationMatrix(), TransformationMatrix2D{});
}

// --- arithmetic ----------------------------------------------------------------

struct ScalarCase {
  const char* name;
  std::function<void(IScalarArithOp&)> operation;
  double x, y;
  double wantX, wantY;
};

const ScalarCase kIntScalarCases[] = {
    {"Add 2.9 adds 2", [](auto& o) { o.Add(2.9); }, 7, -7, 9, -5},
    {"Add -2.9 adds -2", [](auto& o) { o.Add(-2.9); }, 7, -7, 5, -9},
    {"Add int", [](auto& o) { o.Add(2); }, 7, -7, 9, -5},
    {"Subtract", [](auto& o) { o.Subtract(2.9); }, 7, -7, 5, -9},
    {"InverseSubtract", [](auto& o) { o.InverseSubtract(10); }, 7, -7, 3, 17},
    {"Multiply 2.7 multiplies by 2", [](auto& o) { o.Multiply(2.7); }, 7, -7, 14, -14},
    {"Divide truncates toward zero", [](auto& o) { o.Divide(2); }, 7, -7, 3, -3},
    {"Divide 2.9 divides by 2", [](auto& o) { o.Divide(2.9); }, 7, -7, 3, -3},
    {"InverseDivide", [](auto& o) { o.InverseDivide(20); }, 7, -7, 2, -2},
    {"LimitToMaximum", [](auto& o) { o.LimitToMaximum(5); }, 7, -7, 5, -7},
    {"LimitToMinimum", [](auto& o) { o.LimitToMinimum(0.5); }, 7, -7, 7, 0},
    {"Set", [](auto& o) { o.Set(4.8); }, 7, -7, 4, 4},
    {"sums wrap", [](auto& o) { o.Add(1); }, INT_MAX, INT_MIN, INT_MIN, INT_MIN + 1},
    {"the one quotient that does not fit wraps", [](auto& o) { o.Divide(-1); }, INT_MIN, 6, INT_MIN, -6},
    {"huge arguments stay in range", [](auto& o) { o.Set(1e30); }, 0, 0, INT_MAX, INT_MAX},
};

const ScalarCase kDoubleScalarCases[] = {
    {"Add int", [](auto& o) { o.Add(2); }, 7.5, -2, 9.5, 0},
    {"Multiply", [](auto& o) { o.Multiply(0.5); }, 7.5, -2, 3.75, -1},
    {"Divide", [](auto& o) { o.Divide(2); }, 7.5, -2, 3.75, -1},
    {"InverseDivide", [](auto& o) { o.InverseDivide(3); }, 7.5, -2, 0.4, -1.5},
    {"InverseDivide by a zero coordinate", [](auto& o) { o.InverseDivide(3.0); }, 0, -2, INFINITY, -1.5},
    {"LimitToMaximum", [](auto& o) { o.LimitToMaximum(1.5); }, 7.5, -2, 1.5, -2},
    {"Set int", [](auto& o) { o.Set(3); }, 7.5, -2, 3, 3},
};

template <typename T>
void RunScalarCases(std::span<const ScalarCase> cases) {
  for (const ScalarCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both vertices of a line change alike.
    CKRGeometricLine2D<T> line;
    line.SetLine(static_cast<T>(c.x), static_cast<T>(c.y), static_cast<T>(c.x), static_cast<T>(c.y));
    c.operation(line);
    for (int i = 0; i < 2; ++i) {
      EXPECT_DOUBLE_EQ(At(line, i).first, c.wantX);
      EXPECT_DOUBLE_EQ(At(line, i).second, c.wantY);
    }
  }
}

TEST(Object2D, ScalarArithmeticOfTheIntInstance) { RunScalarCases<int>(kIntScalarCases); }
TEST(Object2D, ScalarArithmeticOfTheDoubleInstance) { RunScalarCases<double>(kDoubleScalarCases); }

TEST(Object2D, DivisionByZeroThrowsBeforeAnyVertexChanges) {
  CKRGeometricLine2D<int> line;
  line.SetLine(8, 6, 0, 4);
  EXPECT_EQ(ThrownMessage([&] { line.Divide(0.5); }), kDivision);  // truncates to 0
  EXPECT_EQ(ThrownMessage([&] { line.Divide(0); }), kDivision);
  // A zero coordinate of the second vertex stops the first one from changing too.
  EXPECT_EQ(ThrownMessage([&] { line.InverseDivide(24); }), kDivision);
  EXPECT_EQ(At(line, 0), std::make_pair(8, 6));
  EXPECT_EQ(At(line, 1), std::make_pair(0, 4));

  CKRGeometricPoint2D<double> point(1, 1);
  EXPECT_EQ(ThrownMessage([&] { point.Divide(0.0); }), kDivision);
  EXPECT_EQ(point.GetComponent(0), 1.0);

  CKRGeometricPolyline2D<int> empty;
  EXPECT_EQ(ThrownMessage([&] { empty.Divide(0); }), "<none>");
}

TEST(Object2D, VertexWiseArithmeticOverTheSmallerCount) {
  CKRGeometricPolyline2D<int> three;
  for (int i = 1; i <= 3; ++i) three.AddVertex({10 * i, 10 * i});
  three.SetNumberOfVertices(3);
  CKRGeometricLine2D<int> two;
  two.SetLine(1, 2, 3, 4);

  three.Add(two);
  EXPECT_EQ(At(three, 0), std::make_pair(11, 12));
  EXPECT_EQ(At(three, 1), std::make_pair(23, 24));
  EXPECT_EQ(At(three, 2), std::make_pair(30, 30));
  three.AbsoluteDifference(CKRGeometricPoint2D<int>(20, 20));
  EXPECT_EQ(At(three, 0), std::make_pair(9, 8));
  EXPECT_EQ(At(three, 1), std::make_pair(23, 24));

  EXPECT_TRUE(three.IsGreaterOrEqual(CKRGeometricPolyline2D<int>()));
  EXPECT_TRUE(three.IsGreaterOrEqual(two));
  EXPECT_FALSE(two.IsGreaterOrEqual(three));
  EXPECT_TRUE(two.IsLessOrEqual(three));

  // The first vertex is divided before the zero of the second one stops the rest.
  CKRGeometricLine2D<int> divisor;
  divisor.SetLine(3, 2, 5, 0);
  EXPECT_EQ(ThrownMessage([&] { three.Divide(divisor); }), kDivision);
  EXPECT_EQ(At(three, 0), std::make_pair(3, 4));
  EXPECT_EQ(At(three, 1), std::make_pair(23, 24));
}

TEST(Object2D, CountsBeyondTheHeldVerticesVisitOnlyThoseHeld) {
  CKRGeometricLine2D<int> line;
  line.SetLine(1, 1, 2, 2);
  line.SetNumberOfVertices(5);
  line.Translate(1, 0);
  line.ApplyTransformation();
  line.Add(3);
  EXPECT_EQ(At(line, 1), std::make_pair(6, 5));
  EXPECT_EQ(line.GetNumberOfVertices(), 5);
  EXPECT_EQ(ThrownMessage([&] { At(line, 2); }), "CKRGeometricObject2D::GetVertex -- Vertex index is out of range.\n");
  EXPECT_EQ(ThrownMessage([&] { line.GetVertexObject(-1); }), "CKRGeometricObject2D::GetVertexObject -- Vertex index is out of range.\n");
  EXPECT_EQ(ThrownMessage([&] { line.SetVertex(2, 0, 0); }), "CKRGeometricObject2D::SetVertex -- Vertex index is out of range.\n");

  // A point counts as its one vertex, whatever its count says.
  CKRGeometricPoint2D<int> point(1, 1);
  point.SetNumberOfVertices(4);
  point.Add(1);
  EXPECT_EQ(point.GetComponent(0), 2);
}

// --- point and vector -----------------------------------------------------------

TEST(Point2D, AnswersToVertexIndexOneOnly) {
  CKRGeometricPoint2D<int> p(3, 4);
  EXPECT_EQ(At(p, 1), std::make_pair(3, 4));
  EXPECT_EQ(At(p, 0), std::make_pair(0, 0));
  p.SetVertex(0, 7, 7);
  EXPECT_EQ(At(p, 1), std::make_pair(3, 4));
  p.SetVertex(1, CKRGeometricPoint2D<int>(5, 6));
  EXPECT_EQ(At(p, 1), std::make_pair(5, 6));
  EXPECT_EQ(&p.GetVertexObject(7), &p);
}

TEST(Point2D, CopyTakesTheCoordinatesAndAssignTheMatrixToo) {
  CKRGeometricPoint2D<double> p(1, 2);
  p.Rotate(0.5);
  p.SetNumberOfVertices(3);
  const CKRGeometricPoint2D<double> copy(p);
  EXPECT_EQ(copy.GetTransformationMatrix(), TransformationMatrix2D{});
  EXPECT_EQ(copy.GetNumberOfVertices(), 1);
  EXPECT_EQ(copy.GetRotationAngle(), 0);
  EXPECT_TRUE(copy == p);  // coordinates only
  CKRGeometricPoint2D<double> assigned;
  assigned.Assign(p);
  EXPECT_EQ(assigned.GetTransformationMatrix(), p.GetTransformationMatrix());
  EXPECT_EQ(assigned.GetRotationAngle(), 0.5);
  EXPECT_EQ(assigned.GetNumberOfVertices(), 3);
}

TEST(Point2D, OperatorsAndComponents) {
  CKRGeometricPoint2D<int> p(3, 4);
  p *= 2.7;
  EXPECT_EQ(At(p, 1), std::make_pair(6, 8));
  EXPECT_EQ(ThrownMessage([&] { p /= 0; }), kDivision);
  EXPECT_EQ(ThrownMessage([&] { p /= CKRGeometricPoint2D<int>(2, 0); }), kDivision);
  EXPECT_EQ(At(p, 1), std::make_pair(6, 8));
  p /= CKRGeometricPoint2D<int>(4, -3);
  EXPECT_EQ(At(p, 1), std::make_pair(1, -2));
  p += CKRGeometricPoint2D<int>(1, 1);
  p -= 3;
  EXPECT_EQ(At(p, 1), std::make_pair(-1, -4));
  EXPECT_EQ(ThrownMessage([&] { p.GetComponent(2); }),
            "CKRGeometricPoint2D::GetComponent -- Component index is out of range.\n");
  EXPECT_EQ(ThrownMessage([&] { p.GetComponent(static_cast<unsigned>(-1)); }),
            "CKRGeometricPoint2D::GetComponent -- Component index is out of range.\n");
  EXPECT_EQ(ThrownMessage([&] { p.SetComponent(2, 0); }),
            "CKRGeometricPoint2D::SetComponent -- Component index is out of range.\n");
  CKRGeometricPoint2D<double> nan(std::nan(""), 0);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
}

TEST(Vector2D, LengthsUnitsAndAngles) {
  CKRGeometricVector2D<int> v;
  v.SetComponents(3, 4);
  EXPECT_EQ(v.GetNorm(), 5);
  EXPECT_EQ(v.GetUnitX(), 0);
  EXPECT_EQ(v.GetUnitY(), 0);
  EXPECT_EQ(v.GetAngle(), 0);
  v.SetNorm(7);  // factor 1.4 truncates to 1
  EXPECT_EQ(v.GetEndPoint(), CKRGeometricPoint2D<int>(3, 4));
  v.SetNorm(10);
  EXPECT_EQ(v.GetEndPoint(), CKRGeometricPoint2D<int>(6, 8));
  v.SetComponents(0, 5);
  EXPECT_DOUBLE_EQ(v.GetAngle(), pi / 2);
  v.SetComponents(46341, 46341);  // squares beyond the int range
  EXPECT_NEAR(v.GetNorm(), 46341 * std::sqrt(2.0), 1e-6);

  CKRGeometricVector2D<double> d;
  d.SetComponents(3, 4);
  EXPECT_DOUBLE_EQ(d.GetAngle(), std::atan2(0.8, 0.6));
  double ux = 9, uy = 9;
  d.GetUnitVector(ux, uy);
  EXPECT_DOUBLE_EQ(ux, 0.6);
  EXPECT_DOUBLE_EQ(uy, 0.8);
  d.SetXKeepingNorm(0);
  EXPECT_EQ(d.GetEndPoint(), CKRGeometricPoint2D<double>(0, 5));
  d.SetComponents(3, 4);
  d.SetAngle(pi / 2);
  EXPECT_EQ(d.GetEndPoint(), CKRGeometricPoint2D<double>(std::cos(pi / 2) * 5, 5));
  d.SetYKeepingNorm(-1);
  EXPECT_NEAR(d.GetComponent(1), -5, 1e-12);
  EXPECT_EQ(ThrownMessage([&] { d.SetComponent(2, 1); }),
            "CKRGeometricVector2D::SetComponent -- Component index is out of range.\n");
}

TEST(Vector2D, TheZeroVectorStaysAsItIs) {
  CKRGeometricVector2D<double> v;
  v.SetDirection(1, 1);
  v.SetNorm(3);
  v.SetXKeepingNorm(2);
  EXPECT_EQ(v.GetEndPoint(), CKRGeometricPoint2D<double>(0, 0));
  double ux = 9, uy = 9;
  v.GetUnitVector(ux, uy);
  EXPECT_EQ(ux, 9);
  EXPECT_EQ(v.GetAngle(), 0);
}

TEST(Vector2D, AssignAndVertexAccessIgnoreIndices) {
  CKRGeometricVector2D<int> v, w;
  v.SetVertex(5, 2, 3);
  v.GetVertexObject(0).Rotate(1);  // the end point's own matrix
  v.Translate(1, 1);
  w.Assign(v);
  EXPECT_EQ(At(w, 9), std::make_pair(2, 3));
  EXPECT_EQ(w.GetVertexObject(0).GetTransformationMatrix(), TransformationMatrix2D{});
  EXPECT_EQ(w.GetTransformationMatrix(), v.GetTransformationMatrix());
  EXPECT_TRUE(w == v);
}

// --- line, rectangle, ellipse ---------------------------------------------------

TEST(Line2D, SetVertexFromAPointTakesItsMatrix) {
  CKRGeometricLine2D<int> line;
  CKRGeometricPoint2D<int> p(5, 6);
  p.Rotate(0.25);
  line.SetVertex(0, p);
  EXPECT_EQ(line.GetVertexObject(0).GetRotationAngle(), 0.25);
  EXPECT_EQ(line.GetStartPoint().GetTransformationMatrix(), TransformationMatrix2D{});
  int x1, y1, x2, y2;
  line.GetLine(x1, y1, x2, y2);
  EXPECT_EQ(x1, 5);
  EXPECT_EQ(y1, 6);
  CKRGeometricLine2D<int> other;
  other.Assign(line);
  EXPECT_TRUE(other == line);
  other.SetVertex(1, 0, 1);
  EXPECT_FALSE(other == line);
}

TEST(Rectangle2D, CornersAndTheKeptWidthAndHeight) {
  CKRGeometricRectangle2D<int> r;
  r.SetRectangle(10, 20, 30, 40);
  int x1, y1, x2, y2, w, h;
  r.GetCorners(x1, y1, x2, y2);
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({10, 20, 40, 60}));
  r.Translate(5, 5);
  r.ApplyTransformation();
  r.GetCorners(x1, y1, x2, y2);
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({15, 25, 45, 65}));
  r.GetRectangle(x1, y1, w, h);
  EXPECT_EQ(std::vector<int>({x1, y1, w, h}), std::vector<int>({15, 25, 30, 40}));

  r.SetCorners(40, 60, 10, 20);
  r.GetRectangle(x1, y1, w, h);
  EXPECT_EQ(std::vector<int>({x1, y1, w, h}), std::vector<int>({40, 60, 30, 40}));

  r.SetVertex(0, CKRGeometricPoint2D<int>(1, 1));  // changes nothing
  EXPECT_EQ(At(r, 0), std::make_pair(40, 60));
  EXPECT_EQ(r.GetSecondCorner(), CKRGeometricPoint2D<int>(10, 20));
}

TEST(Rectangle2D, IntersectAndUniteKeepWidthAndHeight) {
  CKRGeometricRectangle2D<int> a, b;
  a.SetCorners(0, 0, 10, 10);
  b.SetCorners(5, 5, 20, 20);
  CKRGeometricRectangle2D<int> both = a;
  both.IntersectWith(b);
  int x1, y1, x2, y2, w, h;
  both.GetCorners(x1, y1, x2, y2);
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({5, 5, 10, 10}));
  both.GetRectangle(x1, y1, w, h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 10);
  a.UniteWith(b);
  a.GetCorners(x1, y1, x2, y2);
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({0, 0, 20, 20}));
  CKRGeometricRectangle2D<int> c;
  c.Assign(a);
  EXPECT_TRUE(c == a);
  c.SetCorners(0, 0, 20, 20);  // same corners, new width and height
  EXPECT_FALSE(c == a);
}

TEST(Ellipse2D, RadiusPointsAreSetOnlyWithTheRadii) {
  CKRGeometricEllipse2D<int> e;
  e.SetCentre(10, 10);
  e.SetRX(4);
  EXPECT_EQ(At(e, 1), std::make_pair(14, 10));
  e.SetCentre(0, 0);
  EXPECT_EQ(At(e, 1), std::make_pair(14, 10));
  e.SetRY(2);
  EXPECT_EQ(At(e, 2), std::make_pair(0, 2));
  e.SetCentreX(3);
  e.SetCentreY(-1);
  int x, y;
  e.GetCentre(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, -1);
  CKRGeometricEllipse2D<int> copy;
  copy.Assign(e);
  EXPECT_EQ(At(copy, 1), std::make_pair(0, 0));  // the radius points stay
  EXPECT_EQ(copy.GetRX(), 4);
  EXPECT_FALSE(copy == e);  // the vertex lists differ
}

TEST(Ellipse2D, AreaAndEccentricityAsImagingBlocksCompareThem) {
  CKRGeometricEllipse2D<double> e;
  e.SetRX(4);
  e.SetRY(2);
  EXPECT_DOUBLE_EQ(e.GetArea(), 2 * 3.1415 * 1);
  EXPECT_NEAR(e.GetEccentricity(), 0.866, 1e-3);
  CKRGeometricEllipse2D<int> zero;
  EXPECT_EQ(zero.GetEccentricity(), 0);
  EXPECT_EQ(zero.GetArea(), 0);
}

// --- polyline and polygon -------------------------------------------------------

TEST(Polyline2D, TheCountAndTheListAreSeparate) {
  CKRGeometricPolyline2D<int> p;
  for (int i = 0; i < 3; ++i) p.AddVertex({i, i});
  EXPECT_EQ(p.GetNumberOfVertices(), 0);
  p.Translate(10, 0);
  p.ApplyTransformation();
  EXPECT_EQ(At(p, 2), std::make_pair(2, 2));
  p.SetNumberOfVertices(3);
  p.Translate(10, 0);
  p.ApplyTransformation();
  EXPECT_EQ(At(p, 2), std::make_pair(12, 2));
  p.RemoveAllVertices();
  EXPECT_EQ(p.GetNumberOfVertices(), 3);
  EXPECT_EQ(p.GetListedVertexCount(), 0);
  EXPECT_EQ(ThrownMessage([&] { p.GetVertexObject(0); }), "CKRGeometricObject2D::GetVertexObject -- Vertex index is out of range.\n");
}

TEST(Polyline2D, AssignCopiesCoordinatesAndTheCountField) {
  CKRGeometricPolyline2D<double> source, target;
  for (int i = 0; i < 4; ++i) source.AddVertex({double(i), 1});
  source.GetVertexObject(1).Rotate(1);
  source.SetNumberOfVertices(2);
  source.Scale(2.0);
  target.AddVertex({9, 9});
  target.Assign(source);
  EXPECT_EQ(target.GetNumberOfVertices(), 2);
  EXPECT_EQ(target.GetListedVertexCount(), 4);
  EXPECT_EQ(target.GetVertexObject(1).GetTransformationMatrix(), TransformationMatrix2D{});
  EXPECT_EQ(target.GetTransformationMatrix(), source.GetTransformationMatrix());
  EXPECT_TRUE(target == source);
  target.SetVertex(3, 7, 7);  // beyond the count: not compared
  EXPECT_TRUE(target == source);
  target.SetVertex(1, 7, 7);
  EXPECT_FALSE(target == source);
}

// --- text forms -----------------------------------------------------------------

TEST(TextForms2D, TextsAsTheyAreWritten) {
  CKRGeometricPoint2D<int> point(10, 20);
  EXPECT_EQ(Text(point), std::string("Geometric Point 2D\n( 10.00; 20.00)\n") + kIdentityLines);

  CKRGeometricPoint2D<double> precise(1.0 / 3, -2.5);
  precise.SetTransformationMatrix({1, 0, 0, 1, 0.125, 100000.4});
  // Two decimals while they hold the value, else the digits that do.
  EXPECT_EQ(Text(precise),
            "Geometric Point 2D\n(0.3333333333333333; -2.50)\n  1.00,  0.00\n  0.00,  1.00\n 0.125,100000.40\n");

  CKRGeometricVector2D<int> vector;
  vector.SetComponents(3, 4);
  EXPECT_EQ(Text(vector), std::string("Geometric Vector 2D\n(  3.00;  4.00)\n") + kIdentityLines);

  CKRGeometricLine2D<int> line;
  line.SetLine(16777217, 2, -3, 4);  // beyond single precision: as it is
  EXPECT_EQ(Text(line), std::string("Geometric Line 2D\n(16777217.00;  2.00)-( -3.00;  4.00)\n") + kIdentityLines);

  CKRGeometricRectangle2D<int> rectangle;
  rectangle.SetRectangle(10, 20, 30, 40);
  EXPECT_EQ(Text(rectangle), std::string("Geometric Rectangle 2D\n( 10.00; 20.00)-( 40.00; 60.00)\n") + kIdentityLines);

  CKRGeometricEllipse2D<int> ellipse;
  ellipse.SetCentre(10, 20);
  ellipse.SetRX(5);
  ellipse.SetRY(3);
  EXPECT_EQ(Text(ellipse),
            std::string("Geometric Ellipse 2D\nC( 10.00; 20.00)-RX(  5.00)-RY(  3.00)\n") + kIdentityLines);

  CKRGeometricPolyline2D<int> polyline;
  EXPECT_EQ(Text(polyline), std::string("Geometric Polyline 2D (     0)\n") + kIdentityLines);
  for (int i = 0; i < 3; ++i) polyline.AddVertex({i, i % 2});
  polyline.SetNumberOfVertices(3);
  EXPECT_EQ(Text(polyline), std::string("Geometric Polyline 2D (     3)\n(  0.00;  0.00)-(  1.00;  1.00)-(  2.00;  0.00)\n") +
                                kIdentityLines);
  polyline.SetNumberOfVertices(-2);
  EXPECT_EQ(Text(polyline), std::string("Geometric Polyline 2D (    -2)\n") + kIdentityLines);

  CKRGeometricPolygon2D<int> polygon;
  polygon.AddVertex({1, 2});
  polygon.SetNumberOfVertices(1);
  EXPECT_EQ(Text(polygon), std::string("Geometric Polygon 2D (     1)\n(  1.00;  2.00)\n") + kIdentityLines);
}

// A value comes back from its text as it went: every coordinate of a double
// point and of its matrix to the last bit, every int coordinate exactly (where
// two decimals in single precision gave 1/100 of a unit, and ints beyond 2^24
// came back rounded).
TEST(TextForms2D, EveryValueReadsBackAsItWasWritten) {
  for (const double v : {0.1, 1.0 / 3, -2.5, 1e-9, 6.02214076e23, -123456.789012345, 0.005, 99.995}) {
    CKRGeometricPoint2D<double> point(v, -v);
    point.SetTransformationMatrix({v, 1, 0, 1, -v, 2 * v});
    CKRGeometricPoint2D<double> back;
    ASSERT_TRUE(back.ReadText(Text(point).c_str())) << Text(point);
    EXPECT_EQ(back.GetComponent(0), v) << Text(point);
    EXPECT_EQ(back.GetComponent(1), -v) << Text(point);
    EXPECT_EQ(back.GetTransformationMatrix(), point.GetTransformationMatrix()) << Text(point);
    CKRGeometricEllipse2D<double> ellipse;
    ellipse.SetCentre(v, 1);
    ellipse.SetRX(v);
    CKRGeometricEllipse2D<double> ellipseBack;
    ASSERT_TRUE(ellipseBack.ReadText(Text(ellipse).c_str())) << Text(ellipse);
    EXPECT_EQ(Text(ellipseBack), Text(ellipse));
  }
  for (const int v : {16777217, -2147483647, 7}) {
    CKRGeometricPoint2D<int> point(v, 40);
    CKRGeometricPoint2D<int> back;
    ASSERT_TRUE(back.ReadText(Text(point).c_str())) << Text(point);
    EXPECT_EQ(back.GetComponent(0), v) << Text(point);
  }
  // A text of two decimals, as stored patches hold them, reads as before.
  CKRGeometricPoint2D<double> stored;
  ASSERT_TRUE(stored.ReadText("Geometric Point 2D\n(  0.33; -2.50)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n"));
  EXPECT_EQ(stored.GetComponent(0), 0.33);
  EXPECT_EQ(stored.GetComponent(1), -2.5);
}

TEST(TextForms2D, NumbersAreWrittenWithAPointInAnyLocale) {
  CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no it_IT.UTF-8 locale";
  CKRGeometricPoint2D<double> p(1.5, -0.25);
  const std::string text = Text(p);
  EXPECT_EQ(text, std::string("Geometric Point 2D\n(  1.50; -0.25)\n") + kIdentityLines);
  CKRGeometricPoint2D<double> back;
  EXPECT_TRUE(back.ReadText(text.c_str()));
  EXPECT_EQ(back, p);
}

// Every 2D class, set to values that print exactly, written, read into a new object
// and written again.
template <typename Object>
void ExpectRoundTrip(const Object& source) {
  const std::string text = Text(source);
  Object copy;
  ASSERT_TRUE(copy.ReadText(text.c_str())) << text;
  EXPECT_EQ(Text(copy), text);
  EXPECT_EQ(copy.GetTransformationMatrix(), source.GetTransformationMatrix());
}

// The text form keeps the two corners only; the width and height come back from
// them, as from the binary form, so a stored rectangle is the one saved.
TEST(TextForms2D, ARectangleReadsBackItsWidthAndHeight) {
  CKRGeometricRectangle2D<int> rectangle;
  rectangle.SetRectangle(10, 20, 30, 40);
  CKRGeometricRectangle2D<int> back;
  ASSERT_TRUE(back.ReadText(Text(rectangle).c_str()));
  int x = 0, y = 0, w = 0, h = 0;
  back.GetRectangle(x, y, w, h);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{10, 20, 30, 40}));
  EXPECT_TRUE(back == rectangle);
  CKRGeometricRectangle2D<double> corners;
  corners.SetCorners(0.5, 1.5, -2.5, 3.5);
  CKRGeometricRectangle2D<double> doubles;
  ASSERT_TRUE(doubles.ReadText(Text(corners).c_str()));
  EXPECT_TRUE(doubles == corners);
  // An empty text leaves the rectangle, width and height included, as it was.
  ASSERT_TRUE(back.ReadText(""));
  back.GetRectangle(x, y, w, h);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{10, 20, 30, 40}));
}

TEST(TextForms2D, EveryClassReadsTheFormItWrites) {
  const TransformationMatrix2D m{0.5, -1.25, 2, 0.75, -12.5, 300.25};
  CKRGeometricPoint2D<double> point(1.5, -2.25);
  CKRGeometricVector2D<int> vector;
  vector.SetComponents(-3, 9);
  CKRGeometricLine2D<int> line;
  line.SetLine(-1, 2, 3, -4);
  CKRGeometricRectangle2D<double> rectangle;
  rectangle.SetCorners(0.5, 1.5, -2.5, 3.5);
  CKRGeometricEllipse2D<int> ellipse;
  ellipse.SetCentre(7, -8);
  ellipse.SetRX(3);
  ellipse.SetRY(9);
  CKRGeometricPolyline2D<double> polyline;
  CKRGeometricPolygon2D<int> polygon;
  for (int i = 0; i < 5; ++i) {
    polyline.AddVertex({i * 0.25, -i * 1.5});
    polygon.AddVertex({i * 3, 100 - i});
  }
  polyline.SetNumberOfVertices(5);
  polygon.SetNumberOfVertices(4);
  for (CKRGeometricObject2D<int>* o : std::initializer_list<CKRGeometricObject2D<int>*>{&vector, &line, &ellipse, &polygon})
    o->SetTransformationMatrix(m);
  for (CKRGeometricObject2D<double>* o : std::initializer_list<CKRGeometricObject2D<double>*>{&point, &rectangle, &polyline})
    o->SetTransformationMatrix(m);
  ExpectRoundTrip(point);
  ExpectRoundTrip(vector);
  ExpectRoundTrip(line);
  ExpectRoundTrip(rectangle);
  ExpectRoundTrip(ellipse);
  ExpectRoundTrip(polyline);
  ExpectRoundTrip(polygon);

  // The polyline comes back whole, not empty.
  CKRGeometricPolyline2D<double> back;
  ASSERT_TRUE(back.ReadText(Text(polyline).c_str()));
  EXPECT_TRUE(back == polyline);
  EXPECT_EQ(back.GetListedVertexCount(), 5);
  // Reading keeps the cached angle; the ellipse's radius points stay.
  CKRGeometricEllipse2D<int> e;
  e.Rotate(0.75);
  ASSERT_TRUE(e.ReadText(Text(ellipse).c_str()));
  EXPECT_EQ(e.GetRotationAngle(), 0.75);
  EXPECT_EQ(e.GetRX(), 3);
  EXPECT_EQ(At(e, 1), std::make_pair(0, 0));
}

TEST(TextForms2D, AHundredVertexPolylineWritesAndReadsEveryVertex) {
  CKRGeometricPolyline2D<double> p;
  for (int i = 0; i < 100; ++i) p.AddVertex({i * 10.5, -i * 7.25});
  p.SetNumberOfVertices(100);
  const std::string text = Text(p);
  EXPECT_GT(text.size(), 1024u);
  EXPECT_NE(text.find("(1039.50;-717.75)\n"), std::string::npos);
  CKRGeometricPolyline2D<double> back;
  ASSERT_TRUE(back.ReadText(text.c_str()));
  EXPECT_TRUE(back == p);
}

TEST(TextForms2D, AnInconsistentPolylineReadsBackAsItWasWritten) {
  CKRGeometricPolygon2D<int> p;
  p.AddVertex({1, 1});
  p.AddVertex({2, 2});
  p.SetNumberOfVertices(5);
  const std::string text = Text(p);
  CKRGeometricPolygon2D<int> back;
  ASSERT_TRUE(back.ReadText(text.c_str()));
  EXPECT_EQ(back.GetNumberOfVertices(), 5);
  EXPECT_EQ(back.GetListedVertexCount(), 2);
  EXPECT_EQ(Text(back), text);
}

// Texts that do not hold a whole form: false, and the object keeps its value.
TEST(TextForms2D, BadTextsChangeNothing) {
  CKRGeometricPoint2D<int> point(1, 2);
  CKRGeometricLine2D<int> line;
  line.SetLine(1, 2, 3, 4);
  CKRGeometricEllipse2D<double> ellipse;
  ellipse.SetRX(2);
  CKRGeometricPolyline2D<int> polyline;
  polyline.AddVertex({4, 4});
  polyline.SetNumberOfVertices(1);
  const std::vector<const char*> bad = {
      "hello",
      "Geometric Point 2D\n(1;2)\n1,0\n0,1\n",                  // a matrix line short
      "Geometric Rectangle 2D\n(1;2)-(3;4)\n1,0\n0,1\n0,0\n",   // another class
      "Geometric Point 2D\n(1;x)\n1,0\n0,1\n0,0\n",
      "Geometric Polyline 2D (2)\n(1;1)-(2;2)-(3;3)\n1,0\n0,1\n0,0\n",  // more vertices than the count
      "Geometric Polyline 2D (99999999999)\n1,0\n0,1\n0,0\n",
      "Geometric Ellipse 2D\nC(1;1)-RX(2)\n1,0\n0,1\n0,0\n",
      nullptr,
  };
  ISerialize* objects[] = {&point, &line, &ellipse, &polyline};
  for (ISerialize* o : objects) {
    const std::string before = Text(*o);
    for (const char* text : bad) {
      EXPECT_FALSE(o->ReadText(text)) << (text ? text : "null");
      EXPECT_EQ(Text(*o), before);
    }
    EXPECT_TRUE(o->ReadText(""));
    EXPECT_EQ(Text(*o), before);
  }
}

TEST(TextForms2D, ScanfRulesForWhiteSpace) {
  CKRGeometricLine2D<double> line;
  // Any run of white space where the form has one, none before a number.
  ASSERT_TRUE(line.ReadText("Geometric  Line\t2D(1.5;  -2)-(3e1;4)\r\n\n1,0\n0,1\n 7,8 trailing"));
  EXPECT_EQ(At(line, 0), std::make_pair(1.5, -2.0));
  EXPECT_EQ(At(line, 1), std::make_pair(30.0, 4.0));
  EXPECT_EQ(line.GetTransformationMatrix(), (TransformationMatrix2D{1, 0, 0, 1, 7, 8}));
  // Numbers are read in double precision.
  ASSERT_TRUE(line.ReadText("Geometric Line 2D\n(0.1;0)-(0;0)\n1,0\n0,1\n0,0\n"));
  EXPECT_EQ(At(line, 0).first, 0.1);
}

// --- binary forms ---------------------------------------------------------------

template <typename Object>
std::vector<uint8_t> Binary(const Object& o) {
  std::vector<uint8_t> bytes(static_cast<size_t>(o.GetBinarySize()), 0xEE);
  o.WriteBinary(bytes.data());
  return bytes;
}

std::vector<uint8_t> LittleEndian(std::initializer_list<int32_t> ints, std::initializer_list<double> doubles) {
  std::vector<uint8_t> bytes;
  for (int32_t v : ints)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  for (double d : doubles) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  return bytes;
}

TEST(BinaryForms2D, BytesAsTheyAreWritten) {
  CKRGeometricPoint2D<int> point(-2, 300);
  EXPECT_EQ(Binary(point), LittleEndian({-2, 300}, {}));
  CKRGeometricPoint2D<double> dpoint(0.5, -1);
  EXPECT_EQ(Binary(dpoint), LittleEndian({}, {0.5, -1}));

  CKRGeometricVector2D<int> vector;
  vector.SetComponents(7, -8);
  vector.SetTransformationMatrix({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(Binary(vector), LittleEndian({7, -8}, {1, 2, 3, 4, 5, 6}));
  CKRGeometricVector2D<double> dvector;
  EXPECT_EQ(dvector.GetBinarySize(), 64);

  CKRGeometricRectangle2D<int> rectangle;
  rectangle.SetRectangle(1, 2, 30, 40);
  std::vector<uint8_t> want = LittleEndian({1, 2, 31, 42, 30, 40}, {});
  want.resize(180, 0);
  EXPECT_EQ(Binary(rectangle), want);
  CKRGeometricRectangle2D<double> drectangle;
  drectangle.SetRectangle(0.5, 0, 1, 2);
  want = LittleEndian({}, {0.5, 0, 1.5, 2, 1, 2});
  want.resize(200, 0);
  EXPECT_EQ(Binary(drectangle), want);

  CKRGeometricLine2D<int> line;
  CKRGeometricPolygon2D<double> polygon;
  EXPECT_EQ(line.GetBinarySize(), 0);
  EXPECT_EQ(polygon.GetBinarySize(), 0);
  EXPECT_TRUE(line.ReadBinary(nullptr, 0));
}

TEST(BinaryForms2D, SizesAreCheckedAndTheFormsRoundTrip) {
  CKRGeometricPoint2D<int> point(1, 1);
  const std::vector<uint8_t> pointBytes = LittleEndian({5, -6}, {});
  EXPECT_FALSE(point.ReadBinary(pointBytes.data(), 7));
  EXPECT_FALSE(point.ReadBinary(pointBytes.data(), 9));
  EXPECT_EQ(point, CKRGeometricPoint2D<int>(1, 1));
  EXPECT_TRUE(point.ReadBinary(pointBytes.data(), 8));
  EXPECT_EQ(point, CKRGeometricPoint2D<int>(5, -6));

  // The vector reads from any buffer large enough, never past a shorter one.
  CKRGeometricVector2D<double> vector, back;
  vector.SetComponents(1.25, -3);
  vector.Rotate(1);
  std::vector<uint8_t> bytes = Binary(vector);
  EXPECT_FALSE(back.ReadBinary(bytes.data(), 63));
  bytes.resize(100);
  EXPECT_TRUE(back.ReadBinary(bytes.data(), 100));
  EXPECT_TRUE(back == vector);
  EXPECT_EQ(back.GetTransformationMatrix(), vector.GetTransformationMatrix());
  EXPECT_EQ(back.GetRotationAngle(), 0);  // the angle is in no form

  // The rectangle takes width and height from its corners, not from the bytes.
  CKRGeometricRectangle2D<int> rectangle;
  std::vector<uint8_t> rect = LittleEndian({40, 60, 10, 20, 1, 1}, {});
  EXPECT_FALSE(rectangle.ReadBinary(rect.data(), 24));
  rect.resize(180, 0);
  EXPECT_TRUE(rectangle.ReadBinary(rect.data(), 180));
  int x, y, w, h;
  rectangle.GetRectangle(x, y, w, h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({40, 60, 30, 40}));
}

}  // namespace geometric_2d_test
}  // namespace KRLibs
