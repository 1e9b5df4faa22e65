#include "catalogs/rgbd_common/sensor/joint_rotation.h"

#include <cmath>
#include <numbers>

namespace Qev::rgbd {

EulerAngles QuaternionToEuler(double x, double y, double z, double w)
{
    const double test = x * y + z * w;
    const double unit = x * x + y * y + z * z + w * w;
    if (test > kPoleThreshold * unit)
        return {0.0, 2.0 * std::atan2(static_cast<float>(x), static_cast<float>(w)), std::numbers::pi / 2};
    if (test < -kPoleThreshold * unit)
        return {0.0, -2.0 * std::atan2(static_cast<float>(x), static_cast<float>(w)), -std::numbers::pi / 2};
    return {std::atan2(2 * x * w - 2 * y * z, -x * x + y * y - z * z + w * w),
            std::atan2(2 * y * w - 2 * x * z, x * x - y * y - z * z + w * w), std::asin(2 * test / unit)};
}

}  // namespace Qev::rgbd
