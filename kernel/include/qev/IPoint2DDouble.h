#pragma once
// The 2D point of real coordinates ("base", "point_2d_double") and its graphic
// variant ("base", "graphic_point_2d_double"): the operations of IPoint2D_T
// (IPoint2D.h) over doubles. The order of the operations is fixed, since
// modules call them by position.
#include "qev/IPoint2D.h"

namespace Qev {

class QEV_EXPORT IPoint2DDouble : public IPoint2D_T<double> {
protected:
    ~IPoint2DDouble() = default;
};

class QEV_EXPORT IGraphicPoint2DDouble : public IPoint2D_T<double> {
protected:
    ~IGraphicPoint2DDouble() = default;
};

}  // namespace Qev
