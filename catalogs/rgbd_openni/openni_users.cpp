#include "catalogs/rgbd_openni/openni_users.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Qev::openni {

namespace {

constexpr const char* kJointLabels[kLastJoint + 1] = {
    nullptr,          "head",           "neck",           "torso",          "waist",
    "left_collar",    "left_shoulder",  "left_elbow",     "left_wrist",     "left_hand",
    "left_fingertip", "right_collar",   "right_shoulder", "right_elbow",    "right_wrist",
    "right_hand",     "right_fingertip", "left_hip",      "left_knee",      "left_ankle",
    "left_foot",      "right_hip",      "right_knee",     "right_ankle",    "right_foot",
};

// The joint on the other side: 5-10 with 11-16, 17-20 with 21-24.
std::int32_t OtherSide(std::int32_t joint)
{
    if (joint >= 5 && joint <= 10)
        return joint + 6;
    if (joint >= 11 && joint <= 16)
        return joint - 6;
    if (joint >= 17 && joint <= 20)
        return joint + 4;
    if (joint >= 21 && joint <= 24)
        return joint - 4;
    return joint;
}

constexpr float kDepthOrigin = 200.0f;
constexpr float kDepthRange = 5000.0f;
constexpr int kSampleBits = 16;

}  // namespace

const char* JointLabel(std::int32_t joint, bool mirrored)
{
    if (joint < kFirstJoint || joint > kLastJoint)
        return nullptr;
    return kJointLabels[mirrored ? joint : OtherSide(joint)];
}

EulerAngles RotationMatrixToEuler(const std::array<float, 9>& m)
{
    const double r11 = m[0], r12 = m[1], r13 = m[2];
    const double r21 = m[3];
    const double r31 = m[6], r32 = m[7], r33 = m[8];
    EulerAngles angles;
    if (r31 > -1.0 && r31 < 1.0) {
        angles.y = -static_cast<double>(static_cast<float>(std::asin(r31)));
        const double c = std::cos(angles.y);
        angles.x = std::atan2(r32 / c, r33 / c);
        angles.z = std::atan2(r21 / c, r11 / c);
    } else if (r31 <= -1.0) {
        angles.y = std::numbers::pi / 2.0;
        angles.x = static_cast<float>(std::atan2(r12, r13));
    } else {
        angles.y = -std::numbers::pi / 2.0;
        angles.x = static_cast<float>(std::atan2(-r12, -r13));
    }
    return angles;
}

ImagePoint NormalisedImagePoint(float x, float y, float depth, std::int32_t xOffset, std::int32_t yOffset,
                                std::int32_t width, std::int32_t height)
{
    ImagePoint point;
    point.x = (static_cast<float>(xOffset) + x) / static_cast<float>(width);
    point.y = (static_cast<float>(yOffset) + y) / static_cast<float>(height);
    point.z = (depth - kDepthOrigin) / kDepthRange;
    return point;
}

CoveredArea ScanUserRuns(const std::uint16_t* labels, std::int32_t width, std::int32_t height,
                         std::uint16_t user, std::uint8_t* mask, std::ptrdiff_t maskStep)
{
    CoveredArea area;
    area.firstColumn = width;
    area.firstRow = height;
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint16_t* line = labels + static_cast<std::ptrdiff_t>(row) * width;
        std::uint8_t* maskLine = mask + row * maskStep;
        std::int32_t column = 0;
        while (column < width) {
            if (line[column] != user) {
                ++column;
                continue;
            }
            const std::int32_t start = column;
            while (column < width && line[column] == user)
                ++column;
            std::fill(maskLine + start, maskLine + column, std::uint8_t{255});
            area.pixels += column - start;
            area.firstColumn = std::min(area.firstColumn, start);
            area.lastColumn = std::max(area.lastColumn, column - 1);
            area.firstRow = std::min(area.firstRow, row);
            area.lastRow = row;
        }
    }
    if (area.Empty())
        area = CoveredArea{};
    return area;
}

bool DroppedByDistance(std::int32_t filter, float z, std::int32_t maxDistance)
{
    return (filter == kFilterDistance || filter == kFilterBoth) && z > static_cast<float>(maxDistance);
}

bool DroppedByArea(std::int32_t filter, std::int64_t area, std::int32_t minArea)
{
    return (filter == kFilterArea || filter == kFilterBoth) && area < minArea;
}

void WidenInfrared(const std::uint16_t* __restrict recorded, std::uint16_t* __restrict widened, std::size_t count,
                   std::int32_t bitDepth)
{
    const std::int32_t depth = std::clamp(bitDepth, 1, kSampleBits);
    const int shift = kSampleBits - depth;
    const auto largest = static_cast<std::uint16_t>((1u << depth) - 1u);
    // In 16-bit lanes, so that the loop vectorises.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t value = recorded[i] < largest ? recorded[i] : largest;
        widened[i] = static_cast<std::uint16_t>(value << shift);
    }
}

}  // namespace Qev::openni
