#pragma once
// A joint orientation quaternion (x, y, z, w) as its three rotation angles in
// radians: bank (about x), heading (about y) and attitude (about z), with
// the poles (|x y + z w| above 0.499 of the norm) taken apart.
#include <cmath>

namespace Qev::rgbd {

struct EulerAngles {
    double bank = 0, heading = 0, attitude = 0;
};

inline EulerAngles QuaternionToEuler(double x, double y, double z, double w)
{
    constexpr double kHalfPi = 1.57079632679489661923;
    const double test = x * y + z * w;
    const double unit = x * x + y * y + z * z + w * w;
    EulerAngles angles;
    if (test > 0.499 * unit) {
        angles.heading = 2.0 * std::atan2(static_cast<float>(x), static_cast<float>(w));
        angles.attitude = kHalfPi;
    } else if (test < -0.499 * unit) {
        angles.heading = -2.0 * std::atan2(static_cast<float>(x), static_cast<float>(w));
        angles.attitude = -kHalfPi;
    } else {
        angles.heading = std::atan2(2 * y * w - 2 * x * z, x * x - y * y - z * z + w * w);
        angles.attitude = std::asin(2 * test / unit);
        angles.bank = std::atan2(2 * x * w - 2 * y * z, -x * x + y * y - z * z + w * w);
    }
    return angles;
}

}  // namespace Qev::rgbd
