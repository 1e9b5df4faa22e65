// The builders of the 3D object: what each writes into the arrays Init made,
// and that each leaves an object without the elements it needs untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <tuple>
#include <string>

#include "catalogs/3d/testing/services_3d.h"
#include "catalogs/base_datatypes/geometry_3d/geometric_3d.h"
#include "kernel/datatypes/test_support.h"

namespace obj_3d_builders_test {

using namespace Qev;
using namespace Qev::testing;

// With the boxes of the base datatypes.
FakeDatatypeServices& Services()
{
    static FakeDatatypeServices& services = []() -> FakeDatatypeServices& {
        Services3D().Register<CBaseGeometricRectangle3DDoubleImpl>("base", "base_geometric_rectangle_3d_double");
        return Services3D();
    }();
    return services;
}

counted<IObj3D> NewObject(const Obj3DCounts& counts) { return Qev::testing::NewObject(Services(), counts); }
std::string BytesOf(IObj3D& object) { return PayloadOf(object).bytes; }

counted<IGeometricRectangle3DDouble> NewBox()
{
    counted<IGeometricRectangle3DDouble> box(dynamic_cast<IGeometricRectangle3DDouble*>(
        Services().CreateDatatype("base", "base_geometric_rectangle_3d_double")));
    box->Init(nullptr);
    box->SetRectangle(1, 2, 3, 2, 4, 6);
    return box;
}

constexpr PackedColor kRed = PackColor(255, 0, 0, 255);
constexpr double kUnit = 0.99999988f;

// ---- MakeRectangle --------------------------------------------------------------------------

// The generator block's shape for c cells a side.
Obj3DCounts RectangleCounts(std::int32_t cells)
{
    const std::int32_t n = cells + 1;
    return {n * n, true, 1, n * n, 2 * cells * cells, 0, 0, 0, 0};
}

TEST(MakeRectangle, FillsAGridOfTwoByTwoCells)
{
    counted<IObj3D> object = NewObject(RectangleCounts(2));
    object->MakeRectangle(0, 0, 0, 2, 1, kRed);
    const SObjVector* vertices = object->GetVertices();
    EXPECT_EQ(vertices[0].x, 0);
    EXPECT_EQ(vertices[0].y, 0);
    EXPECT_EQ(vertices[8].x, 2 * kUnit);
    EXPECT_EQ(vertices[8].y, kUnit);
    EXPECT_EQ(vertices[8].z, 0);
    EXPECT_EQ(vertices[1].x, kUnit);
    EXPECT_EQ(vertices[3].y, kUnit / 2);
    EXPECT_EQ(object->GetTexCoords()[0].u, 0);
    EXPECT_EQ(object->GetTexCoords()[0].v, kUnit);
    EXPECT_EQ(object->GetTexCoords()[8].u, kUnit);
    EXPECT_EQ(object->GetTexCoords()[8].v, 0);
    // Red from u, green from v.
    EXPECT_EQ(object->GetVertexColors()[0], PackColor(0, 254, 0, 0));
    EXPECT_EQ(object->GetVertexColors()[2], PackColor(254, 254, 0, 0));
    EXPECT_EQ(object->GetNormals()[0].z, 1);
    const SObjFace* faces = object->GetFaces();
    const std::int32_t expected[8][3] = {{0, 1, 4}, {0, 3, 4}, {1, 2, 5}, {1, 4, 5},
                                         {3, 4, 7}, {3, 6, 7}, {4, 5, 8}, {4, 7, 8}};
    for (int f = 0; f < 8; ++f)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(faces[f].vertex[k], expected[f][k]) << f;
            EXPECT_EQ(faces[f].texCoord[k], expected[f][k]) << f;
            EXPECT_EQ(faces[f].normal[k], 0) << f;
        }
    EXPECT_EQ(faces[7].color, kRed);
}

TEST(MakeRectangle, LaysTheGridInThePlaneFromItsCorner)
{
    counted<IObj3D> object = NewObject(RectangleCounts(1));
    object->MakeRectangle(-1, 2, 5, 4, 2, kRed);
    const SObjVector* v = object->GetVertices();
    EXPECT_EQ(v[0].x, -1);
    EXPECT_EQ(v[0].y, 2);
    EXPECT_EQ(v[3].x, static_cast<float>(-1 + 4 * kUnit));
    EXPECT_EQ(v[3].y, static_cast<float>(2 + 2 * kUnit));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[i].z, 5);
}

// Shapes whose needs are not met: the object stays as it was.
struct UnmetCase {
    const char* name;
    Obj3DCounts counts;
    std::function<void(IObj3D&)> build;
};
void PrintTo(const UnmetCase& c, std::ostream* out) { *out << c.name; }

class UnmetNeeds : public ::testing::TestWithParam<UnmetCase> {};

TEST_P(UnmetNeeds, LeaveTheObjectUntouched)
{
    counted<IObj3D> object = NewObject(GetParam().counts);
    // Marks in every array.
    for (std::int32_t i = 0; i < object->GetVertexCount(); ++i)
        object->GetVertices()[i] = {7, 7, 7};
    const std::string before = BytesOf(*object);
    GetParam().build(*object);
    EXPECT_EQ(BytesOf(*object), before);
}

const auto kRectangle = [](IObj3D& object) { object.MakeRectangle(0, 0, 0, 2, 1, kRed); };
const auto kSphere = [](IObj3D& object) { object.MakeSphere(1, 1, kRed); };

INSTANTIATE_TEST_SUITE_P(
    Builders, UnmetNeeds,
    ::testing::Values(
        UnmetCase{"RectangleOfSixFaces", {9, true, 1, 9, 6, 0, 0, 0, 0}, kRectangle},
        UnmetCase{"RectangleWithoutColours", {9, false, 1, 9, 8, 0, 0, 0, 0}, kRectangle},
        UnmetCase{"RectangleWithFewTexCoords", {9, true, 1, 8, 8, 0, 0, 0, 0}, kRectangle},
        UnmetCase{"RectangleWithoutNormals", {9, true, 0, 9, 8, 0, 0, 0, 0}, kRectangle},
        UnmetCase{"RectangleWithoutFaces", {1, true, 1, 1, 0, 0, 0, 0, 0}, kRectangle},
        UnmetCase{"SphereOf79Faces", {240, false, 240, 0, 79, 0, 0, 0, 0}, kSphere},
        UnmetCase{"SphereOf239Vertices", {239, false, 240, 0, 80, 0, 0, 0, 0}, kSphere},
        UnmetCase{"SphereOf239Normals", {240, false, 239, 0, 80, 0, 0, 0, 0}, kSphere},
        UnmetCase{"SphereTooDeep",
                  {60, false, 60, 0, 20, 0, 0, 0, 0},
                  [](IObj3D& object) { object.MakeSphere(40, 1, kRed); }},
        UnmetCase{"SpherePrimitiveWithoutSpheres",
                  {1, false, 0, 0, 0, 0, 0, 0, 0},
                  [](IObj3D& object) { object.MakeSpherePrimitive(1, 2, 3, 4, kRed); }},
        UnmetCase{"TriangleOfTwoVertices",
                  {2, false, 0, 0, 0, 0, 0, 0, 1},
                  [](IObj3D& object) { object.MakeTriangle(1, 2, 3, 4, 5, 6, 7, 8, 9, kRed); }},
        UnmetCase{"TriangleWithoutRecords",
                  {3, false, 0, 0, 0, 0, 0, 0, 0},
                  [](IObj3D& object) { object.MakeTriangle(1, 2, 3, 4, 5, 6, 7, 8, 9, kRed); }},
        UnmetCase{"EllipseWithoutRecords",
                  {1, false, 0, 0, 0, 0, 0, 0, 0},
                  [](IObj3D& object) { object.MakeEllipse(1, 2, 3, 4, 5, 6, kRed, 0, 0, 0); }},
        UnmetCase{"LineOfOneVertex",
                  {1, false, 0, 0, 0, 1, 0, 0, 0},
                  [](IObj3D& object) { object.MakeLine(1, 2, 3, 4, 5, 6, 1, kRed, 0); }},
        UnmetCase{"PolylineOfOneVertex",
                  {1, false, 0, 0, 0, 0, 0, 0, 0},
                  [](IObj3D& object) { object.SetPolylinePoint(0, 1, 2, 3, 1, kRed, 0); }},
        UnmetCase{"PolylineWithTooManyLines",
                  {3, false, 0, 0, 0, 3, 0, 0, 0},
                  [](IObj3D& object) { object.SetPolylinePoint(1, 1, 2, 3, 1, kRed, 0); }},
        UnmetCase{"PolylineIndexPastItsEnd",
                  {3, false, 0, 0, 0, 2, 0, 0, 0},
                  [](IObj3D& object) { object.SetPolylinePoint(3, 1, 2, 3, 1, kRed, 0); }},
        UnmetCase{"PolylineNegativeIndex",
                  {3, false, 0, 0, 0, 2, 0, 0, 0},
                  [](IObj3D& object) { object.SetPolylinePoint(-1, 1, 2, 3, 1, kRed, 0); }},
        UnmetCase{"BoxOfSevenVertices",
                  {7, false, 6, 0, 12, 0, 0, 0, 0},
                  [](IObj3D& object) { object.MakeBox(NewBox().get(), kRed); }},
        UnmetCase{"BoxWithoutABox",
                  {8, false, 6, 0, 12, 0, 0, 0, 0},
                  [](IObj3D& object) { object.MakeBox(nullptr, kRed); }},
        UnmetCase{"SubdivisionPastTheFaces",
                  {12, false, 12, 0, 4, 0, 0, 0, 0},
                  [](IObj3D& object) {
                      std::int32_t counter = 1;
                      const float a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1};
                      object.SubdivideTriangle(nullptr, &counter, a, b, c, 1, 1, kRed);
                  }}),
    [](const ::testing::TestParamInfo<UnmetCase>& info) { return std::string(info.param.name); });

// ---- Spheres --------------------------------------------------------------------------------

void ExpectSphere(IObj3D& object, std::int32_t faces, float radius)
{
    for (std::int32_t t = 0; t < faces; ++t) {
        const SObjFace& face = object.GetFaces()[t];
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(face.vertex[k], 3 * t + k);
            ASSERT_EQ(face.normal[k], 3 * t + k);
            ASSERT_EQ(face.texCoord[k], kNoIndex);
            const SObjVector& v = object.GetVertices()[3 * t + k];
            const SObjVector& n = object.GetNormals()[3 * t + k];
            ASSERT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), radius, 1e-5 * radius);
            ASSERT_NEAR(v.x, n.x * radius, 1e-5 * radius);
        }
        ASSERT_EQ(face.color, kRed);
    }
}

TEST(MakeSphere, DepthZeroIsTheIcosahedron)
{
    counted<IObj3D> object = NewObject({60, false, 60, 0, 20, 0, 0, 0, 0});
    object->MakeSphere(0, 2, kRed);
    ExpectSphere(*object, 20, 2);
    // The twelve corners, each in five faces.
    std::set<std::tuple<double, double, double>> corners;
    for (std::int32_t i = 0; i < 60; ++i)
        corners.insert({object->GetVertices()[i].x, object->GetVertices()[i].y, object->GetVertices()[i].z});
    EXPECT_EQ(corners.size(), 12u);
    // The first face is corners 0, 4 and 1.
    EXPECT_EQ(object->GetNormals()[0].x, -0.525731112119133606f);
    EXPECT_EQ(object->GetNormals()[1].y, 0.850650808352039932f);
    EXPECT_EQ(object->GetNormals()[2].z, 0.850650808352039932f);
}

TEST(MakeSphere, EachDepthDividesEveryTriangleInFour)
{
    counted<IObj3D> object = NewObject({240, false, 240, 0, 80, 0, 0, 0, 0});
    object->MakeSphere(1, 0.5f, kRed);
    ExpectSphere(*object, 80, 0.5f);
    counted<IObj3D> deeper = NewObject({960, false, 960, 0, 320, 0, 0, 0, 0});
    deeper->MakeSphere(2, 1, kRed);
    ExpectSphere(*deeper, 320, 1);
    // A negative depth is the icosahedron; more room than needed is left as it was.
    counted<IObj3D> roomy = NewObject({61, false, 61, 0, 21, 0, 0, 0, 0});
    roomy->GetFaces()[20].color = 5;
    roomy->MakeSphere(-3, 1, kRed);
    ExpectSphere(*roomy, 20, 1);
    EXPECT_EQ(roomy->GetFaces()[20].color, 5u);
}

TEST(SubdivideTriangle, WritesIntoTheTargetFromItsCounter)
{
    counted<IObj3D> builder = NewObject({1, false, 0, 0, 0, 0, 0, 0, 0});
    counted<IObj3D> target = NewObject({15, false, 15, 0, 5, 0, 0, 0, 0});
    std::int32_t counter = 1;
    const float a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1};
    builder->SubdivideTriangle(target.get(), &counter, a, b, c, 1, 3, kRed);
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(target->GetFaces()[1].vertex[0], 3);
    EXPECT_EQ(target->GetVertices()[3].x, 3);
    // The second corner of the first quarter is the midpoint of a and b, on the sphere.
    EXPECT_NEAR(target->GetVertices()[4].x, 3 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(target->GetVertices()[4].y, 3 / std::sqrt(2.0), 1e-6);
    EXPECT_EQ(target->GetFaces()[0].color, 0u);
    builder->SubdivideTriangle(target.get(), nullptr, a, b, c, 0, 3, kRed);
}

// ---- Single primitives ----------------------------------------------------------------------

TEST(Primitives, EachWritesItsVerticesAndItsFirstRecord)
{
    counted<IObj3D> object = NewObject({3, false, 0, 0, 0, 1, 1, 1, 1});
    object->MakeSpherePrimitive(1, 2, 3, 0.5f, kRed);
    EXPECT_EQ(object->GetVertices()[0].z, 3);
    EXPECT_EQ(object->GetSpheres()[0].center, 0);
    EXPECT_EQ(object->GetSpheres()[0].radius, 0.5f);
    EXPECT_EQ(object->GetSpheres()[0].color, kRed);
    object->MakeTriangle(1, 2, 3, 4, 5, 6, 7, 8, 9, 42);
    EXPECT_EQ(object->GetVertices()[2].x, 7);
    EXPECT_EQ(object->GetTriangles()[0].vertex[2], 2);
    EXPECT_EQ(object->GetTriangles()[0].color, 42u);
    object->MakeEllipse(-1, -2, -3, 4, 5, 6, 43, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(object->GetVertices()[0].x, -1);
    const SObjEllipse& ellipse = object->GetEllipses()[0];
    EXPECT_EQ(ellipse.radiusY, 5);
    EXPECT_EQ(ellipse.angleZ, 0.3f);
    EXPECT_EQ(ellipse.color, 43u);
    object->MakeLine(1, 1, 1, 2, 2, 2, 3, 44, kArrowAtEnd);
    EXPECT_EQ(object->GetVertices()[1].y, 2);
    EXPECT_EQ(object->GetLines()[0].second, 1);
    EXPECT_EQ(object->GetLines()[0].width, 3);
    EXPECT_EQ(object->GetLineArrowMode(), kArrowAtEnd);
}

TEST(SetPolylinePoint, BuildsAnOpenPolylineOnePointAtATime)
{
    counted<IObj3D> object = NewObject({4, false, 0, 0, 0, 3, 0, 0, 0});
    const std::string before = BytesOf(*object);
    object->SetPolylinePoint(0, 1, 2, 3, 2, kRed, kArrowAtBeginning);
    EXPECT_EQ(object->GetVertices()[0].y, 2);
    // Only vertex 0.
    EXPECT_EQ(object->GetLines()[0].width, 0);
    object->SetPolylinePoint(3, 4, 5, 6, 1.5f, 7, kNoArrow);
    EXPECT_EQ(object->GetVertices()[3].z, 6);
    const SObjLine& last = object->GetLines()[2];
    EXPECT_EQ(last.first, 2);
    EXPECT_EQ(last.second, 3);
    EXPECT_EQ(last.width, 1.5f);
    EXPECT_EQ(last.color, 7u);
    EXPECT_EQ(object->GetLines()[1].width, 0);
}

// ---- MakeBox --------------------------------------------------------------------------------

TEST(MakeBox, TakesTheCornersInTheBoxsOrderWithSixNormalsAndTwelveFaces)
{
    counted<IGeometricRectangle3DDouble> box = NewBox();
    double corners[24];
    box->GetVertices(corners);
    counted<IObj3D> object = NewObject({8, false, 6, 0, 12, 0, 0, 0, 0});
    object->MakeBox(box.get(), kRed);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(object->GetVertices()[i].x, corners[3 * i]) << i;
        EXPECT_EQ(object->GetVertices()[i].y, corners[3 * i + 1]) << i;
        EXPECT_EQ(object->GetVertices()[i].z, corners[3 * i + 2]) << i;
    }
    const SObjVector normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(object->GetNormals()[i].x, normals[i].x) << i;
        EXPECT_EQ(object->GetNormals()[i].y, normals[i].y) << i;
        EXPECT_EQ(object->GetNormals()[i].z, normals[i].z) << i;
    }
    const std::int32_t faces[12][4] = {{2, 1, 0, 2}, {2, 3, 0, 2}, {6, 5, 4, 3}, {4, 7, 6, 3},
                                       {0, 3, 4, 0}, {3, 4, 7, 0}, {1, 2, 5, 1}, {2, 5, 6, 1},
                                       {0, 1, 4, 4}, {1, 4, 5, 4}, {2, 3, 6, 5}, {3, 6, 7, 5}};
    for (int f = 0; f < 12; ++f) {
        const SObjFace& face = object->GetFaces()[f];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(face.vertex[k], faces[f][k]) << f;
            EXPECT_EQ(face.normal[k], faces[f][3]) << f;
            EXPECT_EQ(face.texCoord[k], kNoIndex) << f;
        }
        EXPECT_EQ(face.color, kRed);
    }
}

}  // namespace obj_3d_builders_test
