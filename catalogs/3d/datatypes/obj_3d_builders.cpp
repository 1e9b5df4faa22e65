// The builders of CObj3DImpl: they write into the arrays Init allocated and
// do nothing when the object lacks an element they write.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "catalogs/3d/datatypes/obj_3d.h"

namespace Qev {

namespace {

// 1 - 2^-23 in single precision: the rectangle's coordinates stay below 1.
constexpr float kRectangleUnit = 0.99999988f;

// The regular icosahedron of unit circumradius.
constexpr float kIcosahedronX = 0.525731112119133606f;
constexpr float kIcosahedronZ = 0.850650808352039932f;
constexpr float kIcosahedronVertices[12][3] = {
    {-kIcosahedronX, 0, kIcosahedronZ},  {kIcosahedronX, 0, kIcosahedronZ},   {-kIcosahedronX, 0, -kIcosahedronZ},
    {kIcosahedronX, 0, -kIcosahedronZ},  {0, kIcosahedronZ, kIcosahedronX},   {0, kIcosahedronZ, -kIcosahedronX},
    {0, -kIcosahedronZ, kIcosahedronX},  {0, -kIcosahedronZ, -kIcosahedronX}, {kIcosahedronZ, kIcosahedronX, 0},
    {-kIcosahedronZ, kIcosahedronX, 0},  {kIcosahedronZ, -kIcosahedronX, 0},  {-kIcosahedronZ, -kIcosahedronX, 0},
};
constexpr std::int32_t kIcosahedronFaces[20][3] = {
    {0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},
    {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},  {6, 1, 10}, {9, 0, 11}, {9, 11, 2},
    {9, 2, 5},  {7, 2, 11},
};
constexpr std::int32_t kIcosahedronFaceCount = 20;
// Past this depth the faces of a sphere no longer fit in 4 GiB.
constexpr std::int32_t kDeepestSphere = 11;

// The box's normals and its faces (three corners and one normal each).
constexpr SObjVector kBoxNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
struct BoxFace {
    std::int32_t corners[3];
    std::int32_t normal;
};
constexpr BoxFace kBoxFaces[12] = {
    {{2, 1, 0}, 2}, {{2, 3, 0}, 2}, {{6, 5, 4}, 3}, {{4, 7, 6}, 3}, {{0, 3, 4}, 0}, {{3, 4, 7}, 0},
    {{1, 2, 5}, 1}, {{2, 5, 6}, 1}, {{0, 1, 4}, 4}, {{1, 4, 5}, 4}, {{2, 3, 6}, 5}, {{3, 6, 7}, 5},
};

template <class T>
bool Holds(const std::vector<T>& array, std::int64_t count)
{
    return static_cast<std::int64_t>(array.size()) >= count;
}

SObjVector Vector(float x, float y, float z) { return {x, y, z}; }

SObjFace Face(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t texA, std::int32_t texB,
              std::int32_t texC, std::int32_t normalA, std::int32_t normalB, std::int32_t normalC, PackedColor color)
{
    return {{a, b, c}, {texA, texB, texC}, {normalA, normalB, normalC}, color};
}

// The arrays of the object a sphere's faces go into, and how many the
// triangle still to divide needs: 4^depth faces from the counter on, three
// vertices and three normals each.
struct SphereTarget {
    SObjVector* vertices;
    std::int64_t vertexCount;
    SObjVector* normals;
    std::int64_t normalCount;
    SObjFace* faces;
    std::int64_t faceCount;

    bool Fits(std::int64_t counter, std::int32_t depth) const
    {
        if (!vertices || !normals || !faces || counter < 0 || depth > kDeepestSphere)
            return false;
        const std::int64_t last = counter + (std::int64_t{1} << (2 * std::max(depth, 0)));
        return last <= faceCount && 3 * last <= vertexCount && 3 * last <= normalCount;
    }
};

using Point = std::array<float, 3>;

Point UnitMidpoint(const Point& a, const Point& b)
{
    Point middle{(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f};
    const float length = std::sqrt(middle[0] * middle[0] + middle[1] * middle[1] + middle[2] * middle[2]);
    if (length > 0)
        for (float& coordinate : middle)
            coordinate /= length;
    return middle;
}

void Subdivide(const SphereTarget& target, std::int32_t& counter, const Point& a, const Point& b, const Point& c,
               std::int32_t depth, float radius, PackedColor color)
{
    if (depth > 0) {
        const Point ab = UnitMidpoint(a, b), ac = UnitMidpoint(a, c), bc = UnitMidpoint(b, c);
        Subdivide(target, counter, a, ab, ac, depth - 1, radius, color);
        Subdivide(target, counter, b, bc, ab, depth - 1, radius, color);
        Subdivide(target, counter, c, ac, bc, depth - 1, radius, color);
        Subdivide(target, counter, ab, bc, ac, depth - 1, radius, color);
        return;
    }
    const std::int32_t t = counter;
    const std::int32_t first = 3 * t;
    const Point* corners[3] = {&a, &b, &c};
    for (std::int32_t k = 0; k < 3; ++k) {
        const Point& corner = *corners[k];
        target.normals[first + k] = Vector(corner[0], corner[1], corner[2]);
        target.vertices[first + k] = Vector(corner[0] * radius, corner[1] * radius, corner[2] * radius);
    }
    target.faces[t] = Face(first, first + 1, first + 2, kNoIndex, kNoIndex, kNoIndex, first, first + 1, first + 2,
                           color);
    ++counter;
}

Point PointOf(const float* coordinates) { return {coordinates[0], coordinates[1], coordinates[2]}; }

}  // namespace

void CObj3DImpl::MakeRectangle(float x0, float y0, float z, float width, float height, PackedColor color)
{
    const auto n = static_cast<std::int32_t>(std::sqrt(static_cast<double>(m_arrays.vertices.size())));
    const auto c = static_cast<std::int32_t>(std::sqrt(static_cast<double>(m_arrays.faces.size() / 2)));
    if (c <= 0 || n != c + 1 || m_arrays.colors.empty() || !Holds(m_arrays.texCoords, static_cast<std::int64_t>(m_arrays.vertices.size())) ||
        m_arrays.normals.empty())
        return;
    const float step = kRectangleUnit / static_cast<float>(c);
    const float dx = step * width;
    const float dy = step * height;
    float y = y0;
    for (std::int32_t r = 0; r < n; ++r, y += dy) {
        float x = x0;
        for (std::int32_t k = 0; k < n; ++k, x += dx) {
            const auto i = static_cast<std::size_t>(r * n + k);
            const float u = static_cast<float>(k) * step;
            const float v = kRectangleUnit - static_cast<float>(r) * step;
            m_arrays.vertices[i] = {x, y, z};
            m_arrays.texCoords[i] = {u, v};
            m_arrays.colors[i] = PackColor(static_cast<std::uint8_t>(static_cast<int>(u * 255)),
                                           static_cast<std::uint8_t>(static_cast<int>(v * 255)), 0, 0);
        }
    }
    m_arrays.normals[0] = {0, 0, 1};
    std::size_t face = 0;
    for (std::int32_t r = 0; r < c; ++r)
        for (std::int32_t k = 0; k < c; ++k) {
            const std::int32_t i = r * n + k;
            m_arrays.faces[face++] = Face(i, i + 1, i + n + 1, i, i + 1, i + n + 1, 0, 0, 0, color);
            m_arrays.faces[face++] = Face(i, i + n, i + n + 1, i, i + n, i + n + 1, 0, 0, 0, color);
        }
}

void CObj3DImpl::MakeSphere(std::int32_t depth, float radius, PackedColor color)
{
    // All twenty triangles' faces, or none.
    if (depth > kDeepestSphere)
        return;
    const std::int64_t faces = std::int64_t{kIcosahedronFaceCount} << (2 * std::max(depth, 0));
    if (!Holds(m_arrays.faces, faces) || !Holds(m_arrays.vertices, 3 * faces) || !Holds(m_arrays.normals, 3 * faces))
        return;
    const SphereTarget target{m_arrays.vertices.data(), static_cast<std::int64_t>(m_arrays.vertices.size()),
                              m_arrays.normals.data(),  static_cast<std::int64_t>(m_arrays.normals.size()),
                              m_arrays.faces.data(),    static_cast<std::int64_t>(m_arrays.faces.size())};
    std::int32_t counter = 0;
    for (const auto& face : kIcosahedronFaces)
        Subdivide(target, counter, PointOf(kIcosahedronVertices[face[0]]), PointOf(kIcosahedronVertices[face[1]]),
                  PointOf(kIcosahedronVertices[face[2]]), depth, radius, color);
}

void CObj3DImpl::SubdivideTriangle(IObj3D* target, std::int32_t* counter, const float* a, const float* b,
                                   const float* c, std::int32_t depth, float radius, PackedColor color)
{
    IObj3D& object = target ? *target : *this;
    if (!counter || !a || !b || !c || !object.GetFaces())
        return;
    const SphereTarget arrays{object.GetVertices(), object.GetVertexCount(), object.GetNormals(),
                              object.GetNormalCount(), object.GetFaces(),    object.GetFaceCount()};
    if (!arrays.Fits(*counter, depth))
        return;
    Subdivide(arrays, *counter, PointOf(a), PointOf(b), PointOf(c), depth, radius, color);
}

void CObj3DImpl::MakeSpherePrimitive(float x, float y, float z, float radius, PackedColor color)
{
    if (m_arrays.vertices.empty() || m_arrays.spheres.empty())
        return;
    m_arrays.vertices[0] = Vector(x, y, z);
    m_arrays.spheres[0] = {0, radius, color};
}

void CObj3DImpl::MakeTriangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                              float z3, PackedColor color)
{
    if (!Holds(m_arrays.vertices, 3) || m_arrays.triangles.empty())
        return;
    m_arrays.vertices[0] = Vector(x1, y1, z1);
    m_arrays.vertices[1] = Vector(x2, y2, z2);
    m_arrays.vertices[2] = Vector(x3, y3, z3);
    m_arrays.triangles[0] = {{0, 1, 2}, color};
}

void CObj3DImpl::MakeEllipse(float cx, float cy, float cz, float rx, float ry, float rz, PackedColor color,
                             float ax, float ay, float az)
{
    if (m_arrays.vertices.empty() || m_arrays.ellipses.empty())
        return;
    m_arrays.vertices[0] = Vector(cx, cy, cz);
    m_arrays.ellipses[0] = {0, rx, ry, rz, color, ax, ay, az};
}

void CObj3DImpl::MakeLine(float x1, float y1, float z1, float x2, float y2, float z2, float width,
                          PackedColor color, std::int32_t arrows)
{
    if (!Holds(m_arrays.vertices, 2) || m_arrays.lines.empty())
        return;
    m_arrays.vertices[0] = Vector(x1, y1, z1);
    m_arrays.vertices[1] = Vector(x2, y2, z2);
    m_arrays.lines[0] = {0, 1, width, color, arrows};
}

void CObj3DImpl::SetPolylinePoint(std::int32_t index, float x, float y, float z, float width, PackedColor color,
                                  std::int32_t arrows)
{
    const auto vertices = static_cast<std::int64_t>(m_arrays.vertices.size());
    if (vertices <= 1 || static_cast<std::int64_t>(m_arrays.lines.size()) != vertices - 1 || index < 0 ||
        index >= vertices)
        return;
    m_arrays.vertices[static_cast<std::size_t>(index)] = Vector(x, y, z);
    if (index > 0)
        m_arrays.lines[static_cast<std::size_t>(index - 1)] = {index - 1, index, width, color, arrows};
}

void CObj3DImpl::MakeBox(IGeometricRectangle3DDouble* box, PackedColor color)
{
    if (!box || !Holds(m_arrays.vertices, 8) || !Holds(m_arrays.normals, 6) || !Holds(m_arrays.faces, 12))
        return;
    double corners[24];
    box->GetVertices(corners);
    for (std::size_t i = 0; i < 8; ++i)
        m_arrays.vertices[i] = {corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]};
    for (std::size_t i = 0; i < 6; ++i)
        m_arrays.normals[i] = kBoxNormals[i];
    for (std::size_t i = 0; i < 12; ++i) {
        const BoxFace& face = kBoxFaces[i];
        m_arrays.faces[i] = Face(face.corners[0], face.corners[1], face.corners[2], kNoIndex, kNoIndex, kNoIndex,
                                 face.normal, face.normal, face.normal, color);
    }
}

}  // namespace Qev
