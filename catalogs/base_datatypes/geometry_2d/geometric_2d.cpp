#include "catalogs/base_datatypes/geometry_2d/geometric_2d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <type_traits>

namespace Qev {

namespace geometry_2d {

namespace {

template <class T>
T Stored(double value)
{
    if constexpr (std::is_same_v<T, std::int32_t>)
        return detail::TruncateToInt32(value);
    else
        return value;
}

// The box of the given bounds, its centre and the area given.
template <class T>
Shape<T> Boxed(double left, double top, double right, double bottom, double area)
{
    Shape<T> shape;
    shape.x = Stored<T>(left);
    shape.y = Stored<T>(top);
    shape.width = Stored<T>(right - left);
    shape.height = Stored<T>(bottom - top);
    if constexpr (std::is_same_v<T, std::int32_t>) {
        shape.centreX = Stored<T>(left + std::trunc((right - left) / 2));
        shape.centreY = Stored<T>(top + std::trunc((bottom - top) / 2));
    } else {
        shape.centreX = (left + right) / 2;
        shape.centreY = (top + bottom) / 2;
    }
    shape.area = Stored<T>(area);
    return shape;
}

// The vertices held (the list, for polylines) as reals.
template <class T>
void ForEachVertex(const KRLibs::CKRGeometricObject2D<T>& object, auto&& visit)
{
    const int count = object.GetVisitedVertexCount();
    for (int i = 0; i < count; ++i) {
        T x = 0, y = 0;
        object.GetVertex(i, x, y);
        visit(static_cast<double>(x), static_cast<double>(y));
    }
}

template <class T>
Shape<T> VertexBox(const KRLibs::CKRGeometricObject2D<T>& object, double area)
{
    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    bool any = false;
    ForEachVertex(object, [&](double x, double y) {
        any = true;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    });
    return any ? Boxed<T>(left, top, right, bottom, area) : Shape<T>();
}

}  // namespace

template <class T>
Shape<T> ShapeOf(const KRLibs::CKRGeometricObject2D<T>& object)
{
    return VertexBox(object, 0.0);
}

template <class T>
Shape<T> ShapeOf(const KRLibs::CKRGeometricRectangle2D<T>& rectangle)
{
    T x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    rectangle.GetCorners(x1, y1, x2, y2);
    const double left = std::min<double>(x1, x2), right = std::max<double>(x1, x2);
    const double top = std::min<double>(y1, y2), bottom = std::max<double>(y1, y2);
    return Boxed<T>(left, top, right, bottom, (right - left) * (bottom - top));
}

template <class T>
Shape<T> ShapeOf(const KRLibs::CKRGeometricEllipse2D<T>& ellipse)
{
    T cx = 0, cy = 0;
    ellipse.GetCentre(cx, cy);
    const double rx = std::abs(static_cast<double>(ellipse.GetRX()));
    const double ry = std::abs(static_cast<double>(ellipse.GetRY()));
    return Boxed<T>(cx - rx, cy - ry, cx + rx, cy + ry, std::numbers::pi * rx * ry);
}

template <class T>
Shape<T> ShapeOf(const KRLibs::CKRGeometricPolygon2D<T>& polygon)
{
    double twice = 0, firstX = 0, firstY = 0, lastX = 0, lastY = 0;
    bool first = true;
    ForEachVertex(polygon, [&](double x, double y) {
        if (first)
            firstX = x, firstY = y, first = false;
        else
            twice += lastX * y - x * lastY;
        lastX = x, lastY = y;
    });
    twice += lastX * firstY - firstX * lastY;
    return VertexBox(polygon, std::abs(twice) / 2);
}

#define QEV_SHAPE_OF(T)                                                                     \
    template Shape<T> ShapeOf(const KRLibs::CKRGeometricObject2D<T>&);                     \
    template Shape<T> ShapeOf(const KRLibs::CKRGeometricRectangle2D<T>&);                  \
    template Shape<T> ShapeOf(const KRLibs::CKRGeometricEllipse2D<T>&);                    \
    template Shape<T> ShapeOf(const KRLibs::CKRGeometricPolygon2D<T>&);
QEV_SHAPE_OF(std::int32_t)
QEV_SHAPE_OF(double)
#undef QEV_SHAPE_OF

}  // namespace geometry_2d

}  // namespace Qev
