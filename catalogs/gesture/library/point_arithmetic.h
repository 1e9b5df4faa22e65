#pragma once
// What the trajectory containers compute on their points and vectors, for
// the 2D and 3D lab-library points (and the graphic points derived from
// them): the number of coordinates, the Euclidean distance, the difference
// quotient, and vectors made from components.
#include <cmath>
#include <type_traits>

#include "libs/lab_geometry/detail/arithmetic.h"
#include "libs/lab_geometry/geometric_point_2d.h"
#include "libs/lab_geometry/geometric_point_3d.h"
#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {

// 3 for the points of a 3D shape, 2 for the others.
template <class T, class P>
inline constexpr int kPointDimension = std::is_base_of_v<CKRGeometricObject3D<T>, P> ? 3 : 2;

// The Euclidean distance of the coordinates, in double precision.
template <class T, class P>
class CKRDistance_T {
public:
    double operator()(const P& a, const P& b) const
    {
        double sum = 0.0;
        for (unsigned i = 0; i < kPointDimension<T, P>; ++i) {
            const double d = static_cast<double>(a.GetComponent(i)) - static_cast<double>(b.GetComponent(i));
            sum += d * d;
        }
        return std::sqrt(sum);
    }
};

// (a - b) / h over a secant length h: the difference exact (integer
// coordinates differ by less than 2^32, which a double holds), the quotient
// in double precision, truncated toward zero for integer points.
template <class T, class P>
class CKRDifferenceQuotient_T {
public:
    explicit CKRDifferenceQuotient_T(double h) : m_h(h)
    {
        if (!(h > 0.0))
            throw CKRLogicException(
                "CKRDifferenceQuotient_T::CKRDifferenceQuotient_T -- The secant length must be a positive number.\n");
    }
    P operator()(const P& a, const P& b) const
    {
        P result;
        for (unsigned i = 0; i < kPointDimension<T, P>; ++i) {
            const double difference =
                static_cast<double>(a.GetComponent(i)) - static_cast<double>(b.GetComponent(i));
            result.SetComponent(i, detail::FromReal<T>(difference / m_h));
        }
        return result;
    }

private:
    double m_h;
};

// A vector V with the point's coordinates as components.
template <class T, class P, class V>
V VectorOf(const P& point)
{
    V vector;
    for (unsigned i = 0; i < kPointDimension<T, P>; ++i)
        vector.SetComponent(i, point.GetComponent(i));
    return vector;
}

// The unit vector by the vector's own normalisation; the zero vector stays
// the zero vector.
template <class T, class V>
V UnitOf(const V& vector)
{
    V unit;
    if constexpr (std::is_base_of_v<CKRGeometricObject3D<T>, V>)
        unit.SetComponents(vector.GetUnitX(), vector.GetUnitY(), vector.GetUnitZ());
    else
        unit.SetComponents(vector.GetUnitX(), vector.GetUnitY());
    return unit;
}

}  // namespace KRLibs
