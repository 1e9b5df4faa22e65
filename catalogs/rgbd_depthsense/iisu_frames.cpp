#include "catalogs/rgbd_depthsense/iisu_frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qev::iisu {

namespace {

constexpr const char* kJointLabels[] = {
    "pelvis",     "waist",       "collar",      "neck",          "head",       "right_shoulder", "right_elbow",
    "right_wrist", "right_hand", "right_hip",   "right_knee",    "right_ankle", "right_foot",    "left_shoulder",
    "left_elbow", "left_wrist",  "left_hand",   "left_hip",      "left_knee",  "left_ankle",     "left_foot",
    "center_of_mass",
};

constexpr const char* kBaseSuffixes[] = {".SceneObjectID", ".IsActive", ".MassCenter", ".VertexArray"};
constexpr const char* kSkeletonSuffixes[] = {".SKELETON.Status", ".SKELETON.KeyPoints",
                                             ".SKELETON.KeyPointsConfidence"};
constexpr const char* kCentroidSuffixes[] = {".SHAPE.CENTROIDS.Positions"};

// Below this a determinant or a depth is taken as zero.
constexpr float kSingular = 1e-12f;
constexpr float kInCameraPlane = 1e-6f;

template <std::size_t N>
void AddUserPaths(std::vector<std::string>& paths, std::int32_t users, const char* const (&suffixes)[N])
{
    for (std::int32_t k = 1; k <= users; ++k)
        for (const char* suffix : suffixes)
            paths.push_back("USER" + std::to_string(k) + suffix);
}

// The row of the first 255 of a rows x columns mask, from the top or from
// the bottom (-1 when there is none).
std::int32_t FirstRow(const std::vector<std::uint8_t>& mask, std::int32_t rows, std::int32_t columns, bool fromBottom)
{
    for (std::int32_t i = 0; i < rows; ++i) {
        const std::int32_t r = fromBottom ? rows - 1 - i : i;
        const std::uint8_t* row = mask.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
        if (std::find(row, row + columns, std::uint8_t{255}) != row + columns)
            return i;
    }
    return -1;
}

}  // namespace

const char* JointLabel(std::size_t joint) { return joint < std::size(kJointLabels) ? kJointLabels[joint] : ""; }

std::string UserLabel(std::int32_t user) { return "User " + std::to_string(user); }

std::string CentroidLabel(std::size_t index) { return "centroid" + std::to_string(index); }

std::vector<std::string> UserPaths(std::int32_t thingsToTrack, std::int32_t users)
{
    std::vector<std::string> paths;
    if (thingsToTrack == kTrackNone)
        return paths;
    AddUserPaths(paths, users, kBaseSuffixes);
    if (thingsToTrack == kSkeleton || thingsToTrack == kTrackAll)
        AddUserPaths(paths, users, kSkeletonSuffixes);
    if (thingsToTrack == kCentroids || thingsToTrack == kTrackAll)
        AddUserPaths(paths, users, kCentroidSuffixes);
    return paths;
}

std::optional<Matrix4> Inverse(const Matrix4& m)
{
    Matrix4 inv;
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (!std::isfinite(determinant) || std::fabs(determinant) < kSingular)
        return std::nullopt;
    for (float& value : inv)
        value /= determinant;
    return inv;
}

std::optional<JointPoints> PointsOf(const Matrix4& m, const Vector3& p, bool sceneReference)
{
    const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float cz = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    if (!std::isfinite(cy) || std::fabs(cy) < kInCameraPlane)
        return std::nullopt;
    JointPoints points{};
    if (sceneReference) {
        points.x3 = 1000.0f * p.x;
        points.y3 = 1000.0f * p.y;
        points.z3 = 1000.0f * p.z;
    } else {
        points.x3 = 1000.0f * cx;
        points.y3 = 1000.0f * cy;
        points.z3 = 1000.0f * cz;
    }
    points.x2 = cx / cy + 0.5f;
    points.y2 = 0.5f - 1.4f * cz / cy;
    return points;
}

BlobBox FindBlob(const std::uint8_t* labels, std::int32_t width, std::int32_t height, std::uint8_t label,
                 std::vector<std::uint8_t>& maskA, std::vector<std::uint8_t>& maskB)
{
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    maskA.resize(w * h);
    maskB.resize(w * h);
    BlobBox box;
    for (std::size_t i = 0; i < w * h; ++i) {
        maskA[i] = labels[i] == label ? 255 : 0;
        box.pixels += maskA[i] == 255;
    }
    if (box.pixels == 0)
        return BlobBox{};
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            maskB[x * h + y] = maskA[y * w + x];
    // Rows from the top and the bottom of mask A; those of mask B are the
    // columns from the left and the right.
    box.top = FirstRow(maskA, height, width, false);
    const std::int32_t bottom = height - FirstRow(maskA, height, width, true);
    box.left = FirstRow(maskB, width, height, false);
    const std::int32_t right = width - FirstRow(maskB, width, height, true);
    box.width = right - box.left;
    box.height = bottom - box.top;
    return box;
}

std::size_t CopyFrame(void* buffer, std::size_t bufferPixels, const void* frame, std::size_t framePixels,
                      std::size_t pixelBytes)
{
    const std::size_t pixels = std::min(bufferPixels, framePixels);
    if (buffer && frame && pixels > 0)
        std::memcpy(buffer, frame, pixels * pixelBytes);
    return pixels;
}

}  // namespace Qev::iisu
