// What the OpenNI extractor computes per user and frame: joint labels by the
// mirror, rotation angles of joint orientations, normalised image points, the
// silhouette's covered rectangle, the user filters and the infrared values
// widened to 16 bits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "catalogs/rgbd_openni/openni_users.h"

namespace openni_users_test {

using namespace Qev::openni;

struct LabelCase {
    std::int32_t joint;
    const char* mirrored;
    const char* unmirrored;
};

class JointLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(JointLabels, KeepTheirSideOnlyWhileMirrored)
{
    EXPECT_STREQ(JointLabel(GetParam().joint, true), GetParam().mirrored);
    EXPECT_STREQ(JointLabel(GetParam().joint, false), GetParam().unmirrored);
}

INSTANTIATE_TEST_SUITE_P(Joints, JointLabels,
                         ::testing::Values(LabelCase{1, "head", "head"}, LabelCase{4, "waist", "waist"},
                                           LabelCase{5, "left_collar", "right_collar"},
                                           LabelCase{6, "left_shoulder", "right_shoulder"},
                                           LabelCase{10, "left_fingertip", "right_fingertip"},
                                           LabelCase{12, "right_shoulder", "left_shoulder"},
                                           LabelCase{16, "right_fingertip", "left_fingertip"},
                                           LabelCase{17, "left_hip", "right_hip"},
                                           LabelCase{20, "left_foot", "right_foot"},
                                           LabelCase{21, "right_hip", "left_hip"},
                                           LabelCase{24, "right_foot", "left_foot"}));

TEST(JointLabels, NumbersOutsideTheTableHaveNone)
{
    EXPECT_EQ(JointLabel(0, true), nullptr);
    EXPECT_EQ(JointLabel(25, false), nullptr);
}

struct EulerCase {
    const char* name;
    std::array<float, 9> matrix;
    EulerAngles expected;
};

void PrintTo(const EulerCase& c, std::ostream* out) { *out << c.name; }

class RotationAngles : public ::testing::TestWithParam<EulerCase> {};

TEST_P(RotationAngles, FollowTheMatrix)
{
    const EulerAngles angles = RotationMatrixToEuler(GetParam().matrix);
    EXPECT_NEAR(angles.x, GetParam().expected.x, 1e-6);
    EXPECT_NEAR(angles.y, GetParam().expected.y, 1e-6);
    EXPECT_NEAR(angles.z, GetParam().expected.z, 1e-6);
}

constexpr double kPi = std::numbers::pi;
const float kC = static_cast<float>(std::cos(0.5)), kS = static_cast<float>(std::sin(0.5));

INSTANTIATE_TEST_SUITE_P(
    Matrices, RotationAngles,
    ::testing::Values(EulerCase{"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}},
                      // 0.5 rad about z: r21 = sin, r11 = cos.
                      EulerCase{"about_z", {kC, -kS, 0, kS, kC, 0, 0, 0, 1}, {0, 0, 0.5}},
                      // 0.5 rad about x.
                      EulerCase{"about_x", {1, 0, 0, 0, kC, -kS, 0, kS, kC}, {0.5, 0, 0}},
                      // 0.5 rad about y: r31 = -sin.
                      EulerCase{"about_y", {kC, 0, kS, 0, 1, 0, -kS, 0, kC}, {0, 0.5, 0}},
                      // r31 = -1: y = pi/2, x = atan2(r12, r13), z = 0.
                      EulerCase{"r31_minus_one", {0, 1, 1, 0, 1, 0, -1, 0, 0}, {kPi / 4, kPi / 2, 0}},
                      // r31 = +1: y = -pi/2, x = atan2(-r12, -r13).
                      EulerCase{"r31_plus_one", {0, 1, 0, 0, 1, 0, 1, 0, 0}, {-kPi / 2, -kPi / 2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImagePoints, DepthMapsToTheUnitRangeBy200And5000)
{
    const ImagePoint point = NormalisedImagePoint(320.0f, 120.0f, 2700.0f, 0, 0, 640, 480);
    EXPECT_DOUBLE_EQ(point.x, 0.5);
    EXPECT_DOUBLE_EQ(point.y, 0.25);
    EXPECT_DOUBLE_EQ(point.z, 0.5);
    const ImagePoint offset = NormalisedImagePoint(0.0f, 0.0f, 200.0f, 64, 48, 640, 480);
    EXPECT_FLOAT_EQ(static_cast<float>(offset.x), 0.1f);
    EXPECT_FLOAT_EQ(static_cast<float>(offset.y), 0.1f);
    EXPECT_DOUBLE_EQ(offset.z, 0.0);
}

struct ScanCase {
    const char* name;
    std::vector<std::string> rows;  // '1' the user's pixels, '2' another user's, '.' none
    CoveredArea expected;
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class UserRuns : public ::testing::TestWithParam<ScanCase> {};

TEST_P(UserRuns, CoverTheUsersPixelsOnly)
{
    const auto& rows = GetParam().rows;
    const auto height = static_cast<std::int32_t>(rows.size());
    const auto width = static_cast<std::int32_t>(rows[0].size());
    std::vector<std::uint16_t> labels;
    for (const std::string& row : rows)
        for (char c : row)
            labels.push_back(c == '.' ? 0 : static_cast<std::uint16_t>(c - '0'));
    const std::ptrdiff_t step = width + 3;  // a mask row longer than the map's
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(step * height), 0);
    const CoveredArea area = ScanUserRuns(labels.data(), width, height, 1, mask.data(), step);
    const CoveredArea& expected = GetParam().expected;
    EXPECT_EQ(area.pixels, expected.pixels);
    EXPECT_EQ(area.Width(), expected.Width());
    EXPECT_EQ(area.Height(), expected.Height());
    if (!expected.Empty()) {
        EXPECT_EQ(area.firstColumn, expected.firstColumn);
        EXPECT_EQ(area.firstRow, expected.firstRow);
    }
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < step; ++x)
            EXPECT_EQ(mask[static_cast<std::size_t>(y * step + x)],
                      x < width && rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '1' ? 255 : 0)
                << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Maps, UserRuns,
    ::testing::Values(ScanCase{"one_row", {"......", "..111.", "......"}, {2, 1, 4, 1, 3}},
                      ScanCase{"one_column", {"...1", "...1", "...1"}, {3, 0, 3, 2, 3}},
                      ScanCase{"two_runs_and_another_user", {"11.211", "..22..", ".1...."}, {0, 0, 5, 2, 5}},
                      ScanCase{"nobody", {"..2", "22."}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FilterCase {
    std::int32_t filter;
    float z;
    std::int64_t area;
    bool byDistance;
    bool byArea;
};

class UserFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(UserFilters, DropWhatTheirModeNames)
{
    const FilterCase& c = GetParam();
    EXPECT_EQ(DroppedByDistance(c.filter, c.z, 5000), c.byDistance);
    EXPECT_EQ(DroppedByArea(c.filter, c.area, 50000), c.byArea);
}

INSTANTIATE_TEST_SUITE_P(Modes, UserFilters,
                         ::testing::Values(FilterCase{0, 9000.0f, 10, false, false},
                                           FilterCase{1, 5000.5f, 10, true, false},
                                           FilterCase{1, 5000.0f, 10, false, false},
                                           FilterCase{2, 9000.0f, 49999, false, true},
                                           FilterCase{2, 9000.0f, 50000, false, false},
                                           FilterCase{3, 9000.0f, 60000, true, false},
                                           FilterCase{3, 100.0f, 0, false, true}));

struct InfraredCase {
    std::int32_t bitDepth;
    std::uint16_t value;
    std::uint16_t widened;
};

class InfraredValues : public ::testing::TestWithParam<InfraredCase> {};

TEST_P(InfraredValues, KeepTheirTopBits)
{
    const std::uint16_t value = GetParam().value;
    std::uint16_t widened = 0;
    WidenInfrared(&value, &widened, 1, GetParam().bitDepth);
    EXPECT_EQ(widened, GetParam().widened);
}

INSTANTIATE_TEST_SUITE_P(Depths, InfraredValues,
                         ::testing::Values(InfraredCase{10, 1023, 0xFFC0},  // << 8 wrapped it to 0xFF00
                                           InfraredCase{10, 512, 0x8000},
                                           InfraredCase{10, 1, 0x0040},
                                           InfraredCase{10, 4000, 0xFFC0},  // beyond 10 bits: saturated
                                           InfraredCase{8, 255, 0xFF00},
                                           InfraredCase{16, 0xABCD, 0xABCD}));

}  // namespace openni_users_test
