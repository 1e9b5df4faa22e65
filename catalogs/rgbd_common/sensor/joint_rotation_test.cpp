// The rotation angles of joint orientations: the identity, quarter and half
// turns about each axis, a quaternion that is not of unit length, and both
// poles with the cases just inside them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

#include "catalogs/rgbd_common/sensor/joint_rotation.h"

namespace joint_rotation_test {

using namespace Qev::rgbd;

constexpr double kPi = std::numbers::pi;
const double kHalf = std::sqrt(0.5);

struct RotationCase {
    const char* name;
    double x, y, z, w;
    double bank, heading, attitude;
};
void PrintTo(const RotationCase& c, std::ostream* out) { *out << c.name; }

class QuaternionAngles : public ::testing::TestWithParam<RotationCase> {};

TEST_P(QuaternionAngles, GiveBankHeadingAndAttitude)
{
    const RotationCase& c = GetParam();
    const EulerAngles angles = QuaternionToEuler(c.x, c.y, c.z, c.w);
    EXPECT_NEAR(angles.bank, c.bank, 1e-6);
    EXPECT_NEAR(angles.heading, c.heading, 1e-6);
    EXPECT_NEAR(angles.attitude, c.attitude, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuaternionAngles,
    ::testing::Values(RotationCase{"identity", 0, 0, 0, 1, 0, 0, 0},
                      RotationCase{"quarter_about_x", kHalf, 0, 0, kHalf, kPi / 2, 0, 0},
                      RotationCase{"quarter_about_y", 0, kHalf, 0, kHalf, 0, kPi / 2, 0},
                      RotationCase{"half_about_y", 0, 1, 0, 0, 0, kPi, 0},
                      RotationCase{"not_unit_length", 0, 2, 0, 2, 0, kPi / 2, 0},
                      // x·y + z·w = 0.5 · unit: the north pole, heading 2·atan2(x, w).
                      RotationCase{"north_pole", 0, 0, kHalf, kHalf, 0, 0, kPi / 2},
                      RotationCase{"north_pole_turned", 0.5, 0.5, 0.5, 0.5, 0, kPi / 2, kPi / 2},
                      RotationCase{"south_pole", 0, 0, -kHalf, kHalf, 0, 0, -kPi / 2},
                      RotationCase{"south_pole_turned", 0.5, -0.5, -0.5, 0.5, 0, -kPi / 2, -kPi / 2}),
    [](const auto& info) { return std::string(info.param.name); });

// About z by 2a: x·y + z·w = sin(a)·cos(a) = sin(2a) / 2 of a unit
// quaternion, so sin(2a) = 2 · 0.499 is the threshold.
EulerAngles AboutZWithTest(double twiceTest)
{
    const double a = std::asin(twiceTest) / 2;
    return QuaternionToEuler(0, 0, std::sin(a), std::cos(a));
}

TEST(QuaternionToEuler, OnlyBeyondTheThresholdIsAPole)
{
    const EulerAngles beyond = AboutZWithTest(2 * 0.4995);
    EXPECT_DOUBLE_EQ(beyond.attitude, kPi / 2);
    EXPECT_EQ(beyond.bank, 0.0);
    const EulerAngles inside = AboutZWithTest(2 * 0.4985);
    EXPECT_NEAR(inside.attitude, std::asin(0.997), 1e-9);
    EXPECT_LT(inside.attitude, kPi / 2 - 0.05);
    const EulerAngles south = QuaternionToEuler(0, 0, -std::sin(std::asin(0.999) / 2), std::cos(std::asin(0.999) / 2));
    EXPECT_DOUBLE_EQ(south.attitude, -kPi / 2);
}

}  // namespace joint_rotation_test
