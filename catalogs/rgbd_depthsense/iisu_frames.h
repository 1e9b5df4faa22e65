#pragma once
// The arithmetic of the iisu extractor's frames: the data paths it binds,
// the labels of users, joints and centroids, the scene-to-camera matrix and
// the points of a position, the bounding box of a user in the label image,
// and the copy of a frame's image into a buffer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/rgbd_depthsense/iisu_middleware.h"

namespace Qev::iisu {

inline constexpr std::size_t kJointCount = 21;

enum ThingsToTrack : std::int32_t { kTrackNone = 0, kBlobOnly = 1, kSkeleton = 2, kCentroids = 3, kTrackAll = 4 };

// Joint j of the key-point arrays (0 to 20), and 21 "center_of_mass".
const char* JointLabel(std::size_t joint);
std::string UserLabel(std::int32_t user);      // "User " + k
std::string CentroidLabel(std::size_t index);  // "centroid" + i

// The user data paths bound for that choice, users 1 to `users`, in the
// order they are bound: the four base paths of every user, then the
// skeleton paths of every user, then the centroid paths of every user.
std::vector<std::string> UserPaths(std::int32_t thingsToTrack, std::int32_t users);

// The inverse of a 4 x 4 matrix (cofactors over the determinant); none when
// the matrix is singular (its determinant too small to divide by).
std::optional<Matrix4> Inverse(const Matrix4& matrix);

// A position's points: 3D in millimetres (of the scene, or of the camera),
// 2D from the camera-space position, (cx / cy + 0.5, 0.5 - 1.4 cz / cy).
struct JointPoints {
    double x3, y3, z3;
    double x2, y2;
};
// None when the position lies in the camera's plane (cy near 0), where the
// projection has no value.
std::optional<JointPoints> PointsOf(const Matrix4& worldToCamera, const Vector3& position, bool sceneReference);

// The bounding box and pixel count of the pixels of the label in a
// width x height label image (rows `width` bytes); maskA (width x height)
// gets 255 on them, maskB (height x width) its transpose.
struct BlobBox {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    std::int32_t pixels = 0;
};
BlobBox FindBlob(const std::uint8_t* labels, std::int32_t width, std::int32_t height, std::uint8_t label,
                 std::vector<std::uint8_t>& maskA, std::vector<std::uint8_t>& maskB);

// Copies a frame's image of `framePixels` pixels into a buffer of
// `bufferPixels`: never more than the buffer holds. The pixels copied.
std::size_t CopyFrame(void* buffer, std::size_t bufferPixels, const void* frame, std::size_t framePixels,
                      std::size_t pixelBytes);

}  // namespace Qev::iisu
