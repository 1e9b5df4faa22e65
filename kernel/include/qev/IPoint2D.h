#pragma once
// The 2D points ("base", "point_2d_int") and ("base", "point_2d_double"), and
// their graphic variants ("base", "graphic_point_2d_int"/"_double"), which
// add the stroke and drawing faces of IGeometric2D.h. Every 2D geometric
// datatype also offers ITransformations2D and IShape2D_T of its coordinate
// type. The order of the operations is fixed, since modules call them by
// position.
#include <cstdint>

#include "qev/IDatatype.h"

namespace Qev {

template <class T>
class IPoint2D_T : public IDatatype {
public:
    virtual T GetX() const = 0;
    virtual T GetY() const = 0;
    virtual void SetX(T x) = 0;
    virtual void SetY(T y) = 0;
    virtual void SetPoint(T x, T y) = 0;
    // Index 0 is x, 1 is y; any other index raises a logic exception.
    virtual T GetComponent(std::int32_t index) const = 0;
    virtual void SetComponent(std::int32_t index, T value) = 0;
    // Both from reals: the int point truncates toward zero into its range
    // (NaN gives 0).
    virtual void SetPointFromDoubles(double x, double y) = 0;

    // The same under the names some callers use.
    void Set(T x, T y) { SetPoint(x, y); }
    void SetXY(T x, T y) { SetPoint(x, y); }
    void SetValue(T x, T y) { SetPoint(x, y); }
    void SetValueFromDoubles(double x, double y) { SetPointFromDoubles(x, y); }
    void SetValueFromInts(std::int32_t x, std::int32_t y) { SetPoint(static_cast<T>(x), static_cast<T>(y)); }
    // x then y into the caller's pair.
    void GetValue(T* pair) const
    {
        pair[0] = GetX();
        pair[1] = GetY();
    }
    void GetXY(T* pair) const { GetValue(pair); }
    void GetPointAsDoubles(double* pair) const
    {
        pair[0] = static_cast<double>(GetX());
        pair[1] = static_cast<double>(GetY());
    }

protected:
    ~IPoint2D_T() = default;
};

class QEV_EXPORT IPoint2DInt : public IPoint2D_T<std::int32_t> {
public:
    void GetPointAsInts(std::int32_t* pair) const { GetValue(pair); }

protected:
    ~IPoint2DInt() = default;
};

class QEV_EXPORT IGraphicPoint2DInt : public IPoint2D_T<std::int32_t> {
protected:
    ~IGraphicPoint2DInt() = default;
};

}  // namespace Qev
