// The arithmetic of the iisu extractor's frames: points of positions through
// the scene matrix (worked examples), points in the camera's plane left out,
// a singular matrix refused, the path list for 4 users, the labels, a user
// of one pixel and a user that is not there, and a frame larger than its
// buffer (run under AddressSanitizer in the sanitizer build).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/rgbd_depthsense/iisu_frames.h"

namespace iisu_frames_test {

using namespace Qev::iisu;

constexpr Matrix4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct PointCase {
    Matrix4 worldToCamera;
    Vector3 position;
    bool scene;
    JointPoints expected;
};

TEST(IisuFrames, PointsOfAPositionFollowTheSceneMatrix)
{
    // A camera 1 m above the scene's origin: the translation (0, 0, -1).
    constexpr Matrix4 kRaised = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1};
    // Turned a quarter about z: x' = -y, y' = x.
    constexpr Matrix4 kTurned = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<PointCase> cases = {
        // Straight ahead 2 m: the image centre.
        {kIdentity, {0, 2, 0}, false, {0, 2000, 0, 0.5, 0.5}},
        // 0.5 m right and 0.4 m up at 2 m: (0.25 + 0.5, 0.5 - 1.4 * 0.2).
        {kIdentity, {0.5f, 2, 0.4f}, false, {500, 2000, 400, 0.75, 0.22}},
        // The scene's own coordinates in 3D, the camera's in 2D.
        {kRaised, {0, 2, 1}, true, {0, 2000, 1000, 0.5, 0.5}},
        {kRaised, {0, 2, 1}, false, {0, 2000, 0, 0.5, 0.5}},
        {kTurned, {2, 0, 0}, false, {0, 2000, 0, 0.5, 0.5}},
    };
    for (const PointCase& c : cases) {
        const auto points = PointsOf(c.worldToCamera, c.position, c.scene);
        ASSERT_TRUE(points.has_value());
        EXPECT_NEAR(points->x3, c.expected.x3, 1e-3);
        EXPECT_NEAR(points->y3, c.expected.y3, 1e-3);
        EXPECT_NEAR(points->z3, c.expected.z3, 1e-3);
        EXPECT_NEAR(points->x2, c.expected.x2, 1e-6);
        EXPECT_NEAR(points->y2, c.expected.y2, 1e-6);
    }
}

TEST(IisuFrames, APositionInTheCameraPlaneHasNoPoints)
{
    EXPECT_FALSE(PointsOf(kIdentity, {0.3f, 0, 0.2f}, false).has_value());
    EXPECT_FALSE(PointsOf(kIdentity, {0.3f, 1e-9f, 0.2f}, true).has_value());
}

TEST(IisuFrames, TheInverseUndoesTheMatrixAndASingularOneIsRefused)
{
    const Matrix4 raised = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 1, 1};
    const auto inverse = Inverse(raised);
    ASSERT_TRUE(inverse.has_value());
    // The inverse maps the matrix's image of (1, 1, 1) back.
    const auto back = PointsOf(*inverse, {2.5f, 1, 2}, false);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->x3, 1000, 1e-3);
    EXPECT_NEAR(back->y3, 1000, 1e-3);
    EXPECT_NEAR(back->z3, 1000, 1e-3);
    EXPECT_FALSE(Inverse(Matrix4{}).has_value());
    // Two equal rows.
    EXPECT_FALSE(Inverse(Matrix4{1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 1, 0, 0, 0, 0, 1}).has_value());
}

TEST(IisuFrames, PathsAreBoundPerUserForWhatIsTracked)
{
    EXPECT_TRUE(UserPaths(kTrackNone, 4).empty());
    EXPECT_EQ(UserPaths(kBlobOnly, 4).size(), 16u);
    EXPECT_EQ(UserPaths(kSkeleton, 4).size(), 28u);
    EXPECT_EQ(UserPaths(kCentroids, 4).size(), 20u);
    const std::vector<std::string> all = UserPaths(kTrackAll, 4);
    ASSERT_EQ(all.size(), 32u);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 4),
              (std::vector<std::string>{"USER1.SceneObjectID", "USER1.IsActive", "USER1.MassCenter",
                                        "USER1.VertexArray"}));
    EXPECT_EQ(all[15], "USER4.VertexArray");
    EXPECT_EQ(all[16], "USER1.SKELETON.Status");
    EXPECT_EQ(all[27], "USER4.SKELETON.KeyPointsConfidence");
    EXPECT_EQ(all[28], "USER1.SHAPE.CENTROIDS.Positions");
    EXPECT_EQ(all[31], "USER4.SHAPE.CENTROIDS.Positions");
    for (const std::string& path : all)
        EXPECT_EQ(path.find("USER5"), std::string::npos);
}

TEST(IisuFrames, LabelsOfUsersJointsAndCentroids)
{
    EXPECT_EQ(UserLabel(1), "User 1");
    EXPECT_EQ(UserLabel(10), "User 10");
    EXPECT_STREQ(JointLabel(0), "pelvis");
    EXPECT_STREQ(JointLabel(4), "head");
    EXPECT_STREQ(JointLabel(13), "left_shoulder");
    EXPECT_STREQ(JointLabel(20), "left_foot");
    EXPECT_STREQ(JointLabel(21), "center_of_mass");
    EXPECT_EQ(CentroidLabel(0), "centroid0");
}

TEST(IisuFrames, AUserOfOnePixelHasABlobOfOnePixelAtItsPlace)
{
    constexpr int kWidth = 7, kHeight = 5;
    std::vector<std::uint8_t> labels(kWidth * kHeight, 0);
    labels[3 * kWidth + 4] = 9;  // (x 4, y 3)
    labels[1 * kWidth + 1] = 2;  // another user
    std::vector<std::uint8_t> a, b;
    const BlobBox one = FindBlob(labels.data(), kWidth, kHeight, 9, a, b);
    EXPECT_EQ(one.left, 4);
    EXPECT_EQ(one.top, 3);
    EXPECT_EQ(one.width, 1);
    EXPECT_EQ(one.height, 1);
    EXPECT_EQ(one.pixels, 1);
    EXPECT_EQ(a[3 * kWidth + 4], 255);
    EXPECT_EQ(b[4 * kHeight + 3], 255);
    const BlobBox none = FindBlob(labels.data(), kWidth, kHeight, 7, a, b);
    EXPECT_EQ(none.pixels, 0);
    EXPECT_EQ(none.width, 0);
    // An L of three pixels: its box.
    labels.assign(kWidth * kHeight, 0);
    labels[0 * kWidth + 6] = labels[4 * kWidth + 6] = labels[4 * kWidth + 2] = 5;
    const BlobBox l = FindBlob(labels.data(), kWidth, kHeight, 5, a, b);
    EXPECT_EQ(l.left, 2);
    EXPECT_EQ(l.top, 0);
    EXPECT_EQ(l.width, 5);
    EXPECT_EQ(l.height, 5);
    EXPECT_EQ(l.pixels, 3);
}

TEST(IisuFrames, AFrameLargerThanItsBufferFillsTheBufferAlone)
{
    std::vector<std::uint16_t> buffer(160 * 120, 0);
    const std::vector<std::uint16_t> frame(320 * 240, 1500);
    EXPECT_EQ(CopyFrame(buffer.data(), buffer.size(), frame.data(), frame.size(), sizeof(std::uint16_t)),
              buffer.size());
    EXPECT_EQ(buffer.back(), 1500);
    const std::vector<std::uint16_t> small(10, 7);
    EXPECT_EQ(CopyFrame(buffer.data(), buffer.size(), small.data(), small.size(), sizeof(std::uint16_t)), 10u);
    EXPECT_EQ(buffer[9], 7);
    EXPECT_EQ(buffer[10], 1500);
}

}  // namespace iisu_frames_test
