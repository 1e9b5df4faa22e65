#pragma once
// The rotation angles of a joint orientation quaternion, as every RGB-D
// extractor stores them on its 3D joints: the bank about x, the heading
// about y and the attitude about z, in radians. Near the poles (the test
// value beyond 0.499 of the quaternion's squared norm) the heading takes the
// whole rotation and the bank is 0.
namespace Qev::rgbd {

struct EulerAngles {
    double bank;
    double heading;
    double attitude;
};

inline constexpr double kPoleThreshold = 0.499;

EulerAngles QuaternionToEuler(double x, double y, double z, double w);

}  // namespace Qev::rgbd
