#include "catalogs/gesture/expressivity_space/triangle_symmetry_index.h"

#include <cmath>
#include <limits>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kUpper = "trianglesymmetryindexinput1";
constexpr const char* kLeft = "trianglesymmetryindexinput2";
constexpr const char* kRight = "trianglesymmetryindexinput3";
constexpr const char* kOutput = "trianglesymmetryoutput";

constexpr const char* kFlatHalves =
    "CTriangleSymmetryIndex::Execute -- The upper vertex lies at the mean height of the other two: the half "
    "triangles have no area and the index is 1.\n";

double Area(TrianglePoint a, TrianglePoint b, TrianglePoint c)
{
    return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5;
}

// Whether q lies in the half triangle (a, u, p) of area `area`: the three
// triangles q makes with its sides fill it.
bool Inside(TrianglePoint q, TrianglePoint a, TrianglePoint u, TrianglePoint p, double area, double tolerance)
{
    const double sum = Area(a, u, q) + Area(p, a, q) + Area(p, u, q);
    return tolerance == 0.0 ? sum == area : std::fabs(sum - area) <= tolerance * area;
}

// The crossing point of the line through a and b with the line through c and
// d (Cramer's rule); false for parallel lines.
bool Intersection(TrianglePoint a, TrianglePoint b, TrianglePoint c, TrianglePoint d, TrianglePoint& crossing)
{
    // a1 x + b1 y = c1 and a2 x + b2 y = c2.
    const double a1 = b.y - a.y, b1 = a.x - b.x, c1 = a1 * a.x + b1 * a.y;
    const double a2 = d.y - c.y, b2 = c.x - d.x, c2 = a2 * c.x + b2 * c.y;
    const double determinant = a1 * b2 - a2 * b1;
    if (determinant == 0.0)
        return false;
    crossing = {(c1 * b2 - c2 * b1) / determinant, (a1 * c2 - a2 * c1) / determinant};
    return true;
}

}  // namespace

TriangleSymmetry TriangleSymmetryIndex(TrianglePoint upper, TrianglePoint left, TrianglePoint right)
{
    for (double value : {upper.x, upper.y, left.x, left.y, right.x, right.y})
        if (!std::isfinite(value))
            return {std::numeric_limits<double>::quiet_NaN(), false};
    const double dl = left.x - upper.x;
    const double dr = right.x - upper.x;
    if ((dl >= 0 && dr >= 0) || (dl <= 0 && dr <= 0))
        return {1.0, false};

    const TrianglePoint u{0.0, upper.y};
    const TrianglePoint l{-dl, left.y};
    const TrianglePoint r{dr, right.y};
    const double ym = (left.y + right.y) * 0.5;
    const TrianglePoint p{0.0, ym};
    const double height = std::fabs(upper.y - ym);
    const double areaLeft = std::fabs(dl) * height * 0.5;
    const double areaRight = std::fabs(dr) * height * 0.5;
    if (!(areaLeft > 0.0) || !(areaRight > 0.0))
        return {1.0, true};

    for (double tolerance : {0.0, CTriangleSymmetryIndex::kContainmentTolerance}) {
        if (Inside(r, l, u, p, areaLeft, tolerance))
            return {(areaLeft - areaRight) / areaLeft, false};
        if (Inside(l, r, u, p, areaRight, tolerance))
            return {(areaRight - areaLeft) / areaRight, false};
    }

    // The halves cross: near is the base vertex on U's side of ym.
    const bool leftHigher = l.y > r.y;
    const bool nearIsLeft = ym <= upper.y ? leftHigher : !leftHigher;
    const TrianglePoint nearVertex = nearIsLeft ? l : r;
    const TrianglePoint farVertex = nearIsLeft ? r : l;
    TrianglePoint crossing{};
    if (!Intersection(p, nearVertex, u, farVertex, crossing)) {
        const double larger = std::fmax(areaLeft, areaRight);
        return {std::fabs(areaLeft - areaRight) / larger, false};
    }
    return {(Area(u, nearVertex, crossing) + Area(farVertex, p, crossing)) / (areaLeft + areaRight), false};
}

CTriangleSymmetryIndex::CTriangleSymmetryIndex(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kUpper, kLeft, kRight});
}

void CTriangleSymmetryIndex::InitSignature()
{
    RegisterInput(pin_info(kUpper).name("Triangle_Upper_Vertex")
                      .description("This is the upper vertex of the triangle on which we compute the symmetry index.")
                      .required(true).point_2d_double_type());
    RegisterInput(pin_info(kLeft).name("Triangle_Left_Vertex")
                      .description("This is the left vertex of the triangle on which we compute the symmetry index.")
                      .required(true).point_2d_double_type());
    RegisterInput(pin_info(kRight).name("Triangle_Right_Vertex")
                      .description("This is the right vertex of the triangle on which we compute the symmetry index.")
                      .required(true).point_2d_double_type());
    RegisterOutput(pin_info(kOutput).name("Triangle_Symmetry_Index")
                       .description("This is the symmetry index of the input triangle.").double_type());
}

void CTriangleSymmetryIndex::CheckSignature()
{
    for (const char* input : {kUpper, kLeft, kRight})
        GetInputSignature(input);
    GetOutputSignature(kOutput);
}

bool CTriangleSymmetryIndex::OnInit()
{
    try {
        m_upper = GetInputDatatype<IPoint2DDouble>(kUpper);
        m_left = GetInputDatatype<IPoint2DDouble>(kLeft);
        m_right = GetInputDatatype<IPoint2DDouble>(kRight);
        m_index = GetOutputDatatype<IDouble>(kOutput);
        m_flatTold = false;
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

bool CTriangleSymmetryIndex::OnExecute()
{
    try {
        const TriangleSymmetry result =
            TriangleSymmetryIndex({m_upper->GetX(), m_upper->GetY()}, {m_left->GetX(), m_left->GetY()},
                                  {m_right->GetX(), m_right->GetY()});
        if (result.flat && !m_flatTold) {
            NotifyDebug("%s", kFlatHalves);
            m_flatTold = true;
        }
        m_index->SetValue(result.index);
        Stamp(m_index);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

void CTriangleSymmetryIndex::OnDone()
{
    m_upper = m_left = m_right = nullptr;
    m_index = nullptr;
}

}  // namespace Qev
