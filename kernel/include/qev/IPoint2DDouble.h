#pragma once
// The 2D point of real coordinates ("base", "point_2d_double"), as far as the
// catalog SDK and its users need it: the two coordinates, read and written.
// The point's catalog declares its further faces; the order of these
// operations is fixed, since modules call them by position.
#include "qev/IDatatype.h"

namespace Qev {

class QEV_EXPORT IPoint2DDouble : public IDatatype {
public:
    virtual double GetX() const = 0;
    virtual double GetY() const = 0;
    virtual void SetX(double x) = 0;
    virtual void SetY(double y) = 0;
    virtual void SetPoint(double x, double y) = 0;

protected:
    ~IPoint2DDouble() = default;
};

}  // namespace Qev
