#pragma once
// What the OpenNI extractor computes for each tracked user and frame, apart
// from the calls that read the user generator: joint labels, rotation angles,
// normalised image coordinates, the silhouette's covered rectangle, the user
// filters, and the infrared values widened to 16 bits.
#include <array>
#include <cstddef>
#include <cstdint>

namespace Qev::openni {

inline constexpr std::int32_t kFirstJoint = 1;
inline constexpr std::int32_t kLastJoint = 24;
inline constexpr const char* kCenterOfMassLabel = "center_of_mass";

// The label of an OpenNI joint (1 to 24); while the image is not mirrored the
// left and right joints exchange their labels. Null for another number.
const char* JointLabel(std::int32_t joint, bool mirrored);

// The rotation angles about x, y and z (radians) of a row-major 3 x 3
// rotation matrix.
struct EulerAngles {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
EulerAngles RotationMatrixToEuler(const std::array<float, 9>& matrix);

// A projective position (pixels and depth in millimetres) as image
// coordinates: x and y by the depth image's size, after the map's offsets,
// z as (depth - 200) / 5000; in single precision.
struct ImagePoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
ImagePoint NormalisedImagePoint(float x, float y, float depth, std::int32_t xOffset, std::int32_t yOffset,
                                std::int32_t width, std::int32_t height);

// The rectangle a user's pixels cover in a label map and their number; empty
// when no pixel carries the id.
struct CoveredArea {
    std::int32_t firstColumn = 0;
    std::int32_t firstRow = 0;
    std::int32_t lastColumn = -1;
    std::int32_t lastRow = -1;
    std::int64_t pixels = 0;
    bool Empty() const { return pixels == 0; }
    std::int32_t Width() const { return Empty() ? 0 : lastColumn - firstColumn + 1; }
    std::int32_t Height() const { return Empty() ? 0 : lastRow - firstRow + 1; }
};
// Scans the map run by run and writes 255 into the mask (same size, its own
// row step in bytes) over every run of the user's pixels.
CoveredArea ScanUserRuns(const std::uint16_t* labels, std::int32_t width, std::int32_t height,
                         std::uint16_t user, std::uint8_t* mask, std::ptrdiff_t maskStep);

// "FilterUsers": 0 none, 1 by distance, 2 by blob area, 3 by both.
inline constexpr std::int32_t kFilterNone = 0;
inline constexpr std::int32_t kFilterDistance = 1;
inline constexpr std::int32_t kFilterArea = 2;
inline constexpr std::int32_t kFilterBoth = 3;
// Whether a user whose centre of mass lies at z millimetres is dropped.
bool DroppedByDistance(std::int32_t filter, float z, std::int32_t maxDistance);
// Whether a user whose cropped blob covers that many pixels is dropped.
bool DroppedByArea(std::int32_t filter, std::int64_t area, std::int32_t minArea);

// Infrared values of `bitDepth` significant bits widened to 16 bits into
// another buffer: shifted left by 16 - bitDepth, a value beyond the depth
// saturated.
void WidenInfrared(const std::uint16_t* recorded, std::uint16_t* widened, std::size_t count, std::int32_t bitDepth);

}  // namespace Qev::openni
