// The 3D geometric objects: the chosen transformations, arithmetic, vertex access,
// and the text and binary forms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <tuple>
#include <vector>

#include "libs/lab_geometry/geometric_ellipse_3d.h"
#include "libs/lab_geometry/geometric_line_3d.h"
#include "libs/lab_geometry/geometric_rectangle_3d.h"
#include "libs/lab_geometry/test_support.h"

namespace KRLibs {
namespace geometric_3d_test {

using namespace test;
using std::numbers::pi;
using Matrix = std::array<double, 16>;

constexpr const char* kDivision = "CKRGeometricPoint3D<T>::operator /= -- Division by zero.\n";
constexpr Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr const char* kIdentityLines =
    "  1.00,  0.00,  0.00,  0.00\n  0.00,  1.00,  0.00,  0.00\n  0.00,  0.00,  1.00,  0.00\n  0.00,  0.00,  0.00,  1.00\n";

template <typename T>
Matrix MatrixOf(const CKRGeometricObject3D<T>& o) {
  Matrix m;
  o.GetTransformationMatrix(m);
  return m;
}

template <typename T>
std::tuple<T, T, T> At(const IVertex3D<T>& o, int index) {
  T x{}, y{}, z{};
  o.GetVertex(index, x, y, z);
  return {x, y, z};
}

std::tuple<double, double, double> Coordinates(const CKRGeometricPoint3D<double>& p) {
  return {p.GetComponent(0), p.GetComponent(1), p.GetComponent(2)};
}

// --- transformations ---------------------------------------------------------

struct Transformation3DCase {
  const char* name;
  std::function<void(CKRGeometricPoint3D<double>&)> steps;
  Matrix matrix;
  std::tuple<double, double, double> mapped;  // where (1, 2, 3) goes
};

const Transformation3DCase kCases[] = {
    {"new object", [](auto&) {}, kIdentity, {1, 2, 3}},
    {"rotate about z as in 2D", [](auto& p) { p.RotateZ(pi / 2); }, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
     {-2, 1, 3}},
    {"rotate about x takes y to z", [](auto& p) { p.RotateX(pi / 2); },
     {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}, {1, -3, 2}},
    {"rotate about y takes z to x", [](auto& p) { p.RotateY(pi / 2); },
     {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}, {3, 2, -1}},
    {"translate fills the last row", [](auto& p) { p.Translate(10, 20, 30); },
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}, {11, 22, 33}},
    {"scale fills the diagonal", [](auto& p) { p.Scale(2, -1, 0.5); },
     {2, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1}, {2, -2, 1.5}},
    {"translate, then rotate", [](auto& p) {
       p.Translate(1, 0, 0);
       p.RotateZ(pi / 2);
     },
     {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}, {-2, 2, 3}},
    {"rotate, then translate", [](auto& p) {
       p.RotateZ(pi / 2);
       p.Translate(1, 0, 0);
     },
     {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}, {-1, 1, 3}},
    {"the fourth column is not read", [](auto& p) {
       const Matrix m{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 9};
       p.SetTransformationMatrix(m);
     },
     {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 9}, {1, 2, 3}},
};

TEST(Object3D, TransformationsGiveTheHandComputedMatrices) {
  for (const Transformation3DCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CKRGeometricPoint3D<double> p(1, 2, 3);
    c.steps(p);
    const Matrix m = MatrixOf(p);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], c.matrix[i], 1e-12) << i;
    p.ApplyTransformation();
    const auto [x, y, z] = Coordinates(p);
    EXPECT_NEAR(x, std::get<0>(c.mapped), 1e-12);
    EXPECT_NEAR(y, std::get<1>(c.mapped), 1e-12);
    EXPECT_NEAR(z, std::get<2>(c.mapped), 1e-12);
    EXPECT_EQ(MatrixOf(p), kIdentity);
  }
}

TEST(Object3D, IntVerticesTruncateTowardZero) {
  CKRGeometricLine3D<int> line;
  line.SetLine(3, 0, -3, 7, 7, 7);
  line.Scale(0.5, 1, 0.5);
  line.ApplyTransformation();
  EXPECT_EQ(At(line, 0), std::make_tuple(1, 0, -1));
  EXPECT_EQ(At(line, 1), std::make_tuple(3, 7, 3));
}

TEST(Object3D, AssignObjectCopiesTheMatrixNotTheCount) {
  CKRGeometricPoint3D<int> a, b;
  a.Translate(1, 2, 3);
  a.SetNumberOfVertices(4);
  b.AssignObject(a);
  EXPECT_EQ(MatrixOf(b), MatrixOf(a));
  EXPECT_EQ(b.GetNumberOfVertices(), 1);
}

// --- arithmetic ----------------------------------------------------------------

TEST(Object3D, ScalarArithmeticOnAllThreeCoordinates) {
  CKRGeometricLine3D<int> line;
  line.SetLine(7, -7, 8, 1, 2, 3);
  line.Divide(2.9);  // by 2
  EXPECT_EQ(At(line, 0), std::make_tuple(3, -3, 4));
  line.Add(-1.5);  // -1
  line.LimitToMinimum(0);
  EXPECT_EQ(At(line, 0), std::make_tuple(2, 0, 3));
  EXPECT_EQ(At(line, 1), std::make_tuple(0, 0, 0));
  EXPECT_EQ(ThrownMessage([&] { line.InverseDivide(6); }), kDivision);
  EXPECT_EQ(ThrownMessage([&] { line.Divide(0.9); }), kDivision);
  EXPECT_EQ(At(line, 0), std::make_tuple(2, 0, 3));

  CKRGeometricVector3D<double> v;
  v.SetComponents(1, 0, -2);
  v.InverseDivide(1);
  EXPECT_EQ(At(v, 0), std::make_tuple(1.0, INFINITY, -0.5));
}

TEST(Object3D, VertexWiseArithmetic) {
  CKRGeometricLine3D<int> a, b;
  a.SetLine(10, 10, 10, 20, 20, 20);
  b.SetLine(2, 5, 1, 4, 0, 5);
  CKRGeometricLine3D<int> diff = a;
  diff.AbsoluteDifference(CKRGeometricPoint3D<int>(12, 5, 30));
  EXPECT_EQ(At(diff, 0), std::make_tuple(2, 5, 20));
  EXPECT_EQ(At(diff, 1), std::make_tuple(20, 20, 20));
  EXPECT_EQ(ThrownMessage([&] { a.Divide(b); }), kDivision);
  EXPECT_EQ(At(a, 0), std::make_tuple(5, 2, 10));  // divided before the zero
  EXPECT_EQ(At(a, 1), std::make_tuple(20, 20, 20));
  EXPECT_FALSE(CKRGeometricPoint3D<int>(5, 5, 1).IsGreaterOrEqual(CKRGeometricPoint3D<int>(1, 1, 2)));
  EXPECT_TRUE(CKRGeometricPoint3D<int>(5, 5, 1).IsLessOrEqual(CKRGeometricPoint3D<int>(5, 6, 1)));
}

// --- point and vector -----------------------------------------------------------

TEST(Point3D, ComparisonsComponentsAndVertexIndices) {
  CKRGeometricPoint3D<int> p(1, 2, 3), q(1, 5, 3);
  EXPECT_TRUE(p != q);
  EXPECT_FALSE(p == q);
  EXPECT_EQ(At(p, 1), std::make_tuple(1, 2, 3));
  EXPECT_EQ(At(p, 0), std::make_tuple(0, 0, 0));
  EXPECT_EQ(ThrownMessage([&] { p /= CKRGeometricPoint3D<int>(2, 0, 1); }), kDivision);
  EXPECT_EQ(p, CKRGeometricPoint3D<int>(1, 2, 3));
  p *= 2.9;
  EXPECT_EQ(p, CKRGeometricPoint3D<int>(2, 4, 6));
  EXPECT_EQ(p.GetComponent(2), 6);
  EXPECT_EQ(ThrownMessage([&] { p.GetComponent(3); }),
            "CKRGeometricPoint3D::GetComponent -- Component index is out of range.\n");
  EXPECT_EQ(ThrownMessage([&] { p.SetComponent(3, 0); }),
            "CKRGeometricPoint3D::SetComponent -- Component index is out of range.\n");
  p.RotateX(1);
  CKRGeometricPoint3D<int> assigned;
  assigned = p;
  EXPECT_EQ(MatrixOf(assigned), MatrixOf(p));
  EXPECT_EQ(MatrixOf(CKRGeometricPoint3D<int>(p)), kIdentity);
}

TEST(Vector3D, LengthsAndUnits) {
  CKRGeometricVector3D<int> v;
  v.SetComponents(0, 0, 5);
  EXPECT_EQ(v.GetUnitZ(), 1);
  EXPECT_EQ(v.GetUnitX(), 0);
  v.SetNorm(12);  // factor 2.4 truncates to 2
  EXPECT_EQ(At(v, 3), std::make_tuple(0, 0, 10));
  EXPECT_EQ(ThrownMessage([&] { v.GetComponent(3); }),
            "CKRGeometricVector3D::GetComponent -- Component index is out of range.\n");

  CKRGeometricVector3D<double> d;
  d.SetComponents(2, 3, 6);
  EXPECT_EQ(d.GetNorm(), 7);
  d.SetXKeepingNorm(0);
  EXPECT_NEAR(d.GetNorm(), 7, 1e-12);
  EXPECT_EQ(d.GetComponent(0), 0);
  d.SetYKeepingNorm(0);
  EXPECT_NEAR(d.GetComponent(2), 7, 1e-12);
  CKRGeometricVector3D<double> zero;
  zero.SetXKeepingNorm(3);
  zero.SetNorm(2);
  EXPECT_EQ(zero.GetUnitY(), 0);
  EXPECT_EQ(At(zero, 0), std::make_tuple(0.0, 0.0, 0.0));
}

// --- shapes -------------------------------------------------------------------

TEST(Shapes3D, RectangleCornersWidthAndHeight) {
  CKRGeometricRectangle3D<int> r;
  r.SetRectangle(1, 2, 3, 10, 20);
  EXPECT_EQ(At(r, 0), std::make_tuple(1, 2, 3));
  EXPECT_EQ(At(r, 1), std::make_tuple(11, 22, 3));
  EXPECT_EQ(r.GetNumberOfVertices(), 2);
  r.SetCorners(5, 5, 1, 1);
  int x, y, z, w, h;
  r.GetRectangle(x, y, z, w, h);
  EXPECT_EQ(std::vector<int>({x, y, z, w, h}), std::vector<int>({5, 5, 0, 4, 4}));
  EXPECT_EQ(At(r, 1), std::make_tuple(1, 1, 0));
  r.SetVertex(0, CKRGeometricPoint3D<int>(9, 9, 9));
  EXPECT_EQ(At(r, 0), std::make_tuple(5, 5, 0));

  CKRGeometricRectangle3D<int> a, b;
  a.SetRectangle(0, 0, 0, 10, 10);
  b.SetRectangle(5, -5, 2, 10, 10);
  CKRGeometricRectangle3D<int> both = a;
  both.IntersectWith(b);
  EXPECT_EQ(At(both, 0), std::make_tuple(5, 0, 2));
  EXPECT_EQ(At(both, 1), std::make_tuple(10, 5, 0));
  a.UniteWith(b);
  EXPECT_EQ(At(a, 0), std::make_tuple(0, -5, 0));
  EXPECT_EQ(At(a, 1), std::make_tuple(15, 10, 2));
  CKRGeometricRectangle3D<int> c;
  c.Assign(a);
  EXPECT_TRUE(c == a);
}

TEST(Shapes3D, EllipseHasThreeVertexPoints) {
  CKRGeometricEllipse3D<double> e;
  e.SetVertex(2, 1, 2, 3);
  EXPECT_EQ(Coordinates(e.GetVertexObject(2)), std::make_tuple(1.0, 2.0, 3.0));
  EXPECT_EQ(ThrownMessage([&] { e.GetVertexObject(3); }),
            "CKRGeometricObject3D::GetVertexObject -- Vertex index is out of range.\n");
  CKRGeometricEllipse3D<double> f;
  f.Assign(e);  // the radius points are not copied
  EXPECT_FALSE(f == e);
  f.SetVertex(2, 1, 2, 3);
  EXPECT_TRUE(f == e);
}

TEST(Shapes3D, LineEndPointsAndAssign) {
  CKRGeometricLine3D<int> l;
  l.SetLine(1, 2, 3, 4, 5, 6);
  int v[6];
  l.GetLine(v[0], v[1], v[2], v[3], v[4], v[5]);
  EXPECT_EQ(std::vector<int>(v, v + 6), std::vector<int>({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(l.GetEndPoint(), CKRGeometricPoint3D<int>(4, 5, 6));
  CKRGeometricLine3D<int> m;
  m.Assign(l);
  EXPECT_TRUE(m == l);
}

// --- text forms -----------------------------------------------------------------

TEST(TextForms3D, TextsAsTheyAreWritten) {
  EXPECT_EQ(Text(CKRGeometricPoint3D<int>(1, 2, 3)),
            std::string("Geometric Point 3D\n(  1.00;  2.00;  3.00)\n") + kIdentityLines);
  CKRGeometricVector3D<double> v;
  v.SetComponents(0.5, -1, 100);
  v.Translate(1, 2, 3);
  EXPECT_EQ(Text(v), "Geometric Vector 3D\n(  0.50; -1.00;100.00)\n  1.00,  0.00,  0.00,  0.00\n"
                     "  0.00,  1.00,  0.00,  0.00\n  0.00,  0.00,  1.00,  0.00\n  1.00,  2.00,  3.00,  1.00\n");
  CKRGeometricLine3D<int> l;
  l.SetLine(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(Text(l), std::string("Geometric Line 3D\n(  1.00;  2.00;  3.00)-(  4.00;  5.00;  6.00)\n") + kIdentityLines);
  CKRGeometricRectangle3D<int> r;
  r.SetRectangle(1, 2, 3, 10, 20);
  EXPECT_EQ(Text(r),
            std::string("Geometric Rectangle 3D\n(  1.00;  2.00;  3.00)-( 11.00; 22.00;  3.00)\n") + kIdentityLines);
  CKRGeometricEllipse3D<int> e;
  e.SetVertex(0, 1, 1, 1);
  e.SetVertex(1, 2, 2, 2);
  e.SetVertex(2, 3, 3, 3);
  EXPECT_EQ(Text(e), std::string("Geometric Ellipse 3D\nC(  1.00;  1.00;  1.00)-RX(  2.00;  2.00;  2.00)-RY(  3.00;  3.00;  "
                                 "3.00)\n") +
                         kIdentityLines);
}

template <typename Object>
void ExpectRoundTrip(Object& source) {
  const Matrix m{0.5, 1, 2, 0, -1, 0.25, 3, 0, 4, 5, 6, 0, -12.5, 8, 9.75, 1};
  source.SetTransformationMatrix(m);
  const std::string text = Text(source);
  Object copy;
  ASSERT_TRUE(copy.ReadText(text.c_str())) << text;
  EXPECT_EQ(Text(copy), text);
  EXPECT_EQ(MatrixOf(copy), m);
  EXPECT_TRUE(copy.VertexListsEqual(source));
}

TEST(TextForms3D, EveryClassReadsTheFormItWrites) {
  CKRGeometricPoint3D<double> point(1.5, -2.25, 1e3);
  CKRGeometricVector3D<int> vector;
  vector.SetComponents(-3, 9, 0);
  CKRGeometricLine3D<double> line;
  line.SetLine(-1, 2, 3, -4, 0.5, 6);
  CKRGeometricRectangle3D<int> rectangle;
  rectangle.SetRectangle(1, 2, 3, 4, 5);
  CKRGeometricEllipse3D<int> ellipse;
  for (int i = 0; i < 3; ++i) ellipse.SetVertex(i, i, -i, 10 * i);
  ExpectRoundTrip(point);
  ExpectRoundTrip(vector);
  ExpectRoundTrip(line);
  ExpectRoundTrip(rectangle);
  ExpectRoundTrip(ellipse);
}

TEST(TextForms3D, BadTextsChangeNothing) {
  CKRGeometricPoint3D<int> point(1, 2, 3);
  CKRGeometricEllipse3D<int> ellipse;
  const char* bad[] = {
      "Geometric Point 3D\n(1;2;3)\n1,0,0,0\n0,1,0,0\n0,0,1,0\n",  // a matrix line short
      "Geometric Point 3D\n(1;2)\n1,0,0,0\n0,1,0,0\n0,0,1,0\n0,0,0,1\n",
      "Geometric Point 3D\n(1;2;3)\n1,0,0,0\n0,1,0,0\n0,0,1,0\n0,0,0;1\n",
      "Geometric Ellipse 3D\nC(1;2;3)-RX(1;2;3)\n1,0,0,0\n0,1,0,0\n0,0,1,0\n0,0,0,1\n",
      "Geometric Point 2D\n(1;2)\n1,0\n0,1\n0,0\n",
      nullptr,
  };
  for (ISerialize* o : std::initializer_list<ISerialize*>{&point, &ellipse}) {
    const std::string before = Text(*o);
    for (const char* text : bad) EXPECT_FALSE(o->ReadText(text)) << (text ? text : "null");
    EXPECT_TRUE(o->ReadText(""));
    EXPECT_EQ(Text(*o), before);
  }
}

// --- binary forms ---------------------------------------------------------------

TEST(BinaryForms3D, VectorLayoutAndSizes) {
  CKRGeometricVector3D<int> v;
  v.SetComponents(1, -2, 3);
  v.Translate(4, 5, 6);
  ASSERT_EQ(v.GetBinarySize(), 140);
  std::vector<uint8_t> bytes(140);
  v.WriteBinary(bytes.data());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12),
            std::vector<uint8_t>({1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}));
  double translationX;
  std::memcpy(&translationX, bytes.data() + 12 + 8 * 12, 8);
  EXPECT_EQ(translationX, 4);

  CKRGeometricVector3D<int> back;
  EXPECT_FALSE(back.ReadBinary(bytes.data(), 139));
  EXPECT_TRUE(back.ReadBinary(bytes.data(), 140));
  EXPECT_TRUE(back == v);
  EXPECT_EQ(MatrixOf(back), MatrixOf(v));

  EXPECT_EQ(CKRGeometricVector3D<double>().GetBinarySize(), 152);
  EXPECT_EQ(CKRGeometricPoint3D<double>().GetBinarySize(), 0);
  EXPECT_TRUE(CKRGeometricPoint3D<double>().ReadBinary(nullptr, 3));
}

}  // namespace geometric_3d_test
}  // namespace KRLibs
