#include "common/graphics/axis_maps.h"

#include <cmath>

namespace Qev::detail {

void RotationMatrixFromAngles(const double angles[3], double m[9])
{
    const double cx = std::cos(angles[0]), sx = std::sin(angles[0]);
    const double cy = std::cos(angles[1]), sy = std::sin(angles[1]);
    const double cz = std::cos(angles[2]), sz = std::sin(angles[2]);
    m[0] = cz * cy, m[1] = cz * sy * sx - sz * cx, m[2] = cz * sy * cx + sz * sx;
    m[3] = sz * cy, m[4] = sz * sy * sx + cz * cx, m[5] = sz * sy * cx - cz * sx;
    m[6] = -sy, m[7] = cy * sx, m[8] = cy * cx;
}

double MapIntoRange(double v, double f0, double f1, double t0, double t1)
{
    if (f0 <= f1) {
        if (v < f0)
            return t0;
        if (v > f1)
            return t1;
    } else {
        if (v < f1)
            return t1;
        if (v > f0)
            return t0;
    }
    if (f0 == f1)
        return t0;
    return t0 + (t1 - t0) / (f1 - f0) * (v - f0);
}

}  // namespace Qev::detail
