// OpenNI20Extractor's users, built from the frames of the fixture module's
// scripted tracker, which the test delivers on its own thread as the
// tracker's thread would: the joints each Skeleton_Type writes, the strict
// confidence threshold, the rotation angles and the 2D projection, the
// silhouette of a user whose id is above 255 beside the user whose low
// byte it shares, the status notices, a frame without users or whose read
// fails publishing nothing, and a bounding box past the map.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/sensor/joint_rotation.h"
#include "catalogs/rgbd_openni2/testing/labels.h"
#include "catalogs/rgbd_openni2/user_tracker_api.h"
#include "qev/IGeometric3D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace user_frames_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::openni2::TrackerUser;

constexpr const char* kFixtureCatalog = "openni2_fixture";
constexpr const char* kTracked = "ScriptedTrackedOpenNI20Extractor";
constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;

struct Tracker {
    Tracker()
    {
        void* module = ::dlopen(QEV_OPENNI2_FIXTURE_MODULE, RTLD_NOW);
        setDevices = reinterpret_cast<void (*)(const char* const*, const char* const*, std::int32_t)>(
            ::dlsym(module, "OpenNI2Fixture_SetDevices"));
        deliver = reinterpret_cast<bool (*)(const TrackerUser*, std::int32_t, const std::uint16_t*, std::int32_t,
                                            std::int32_t, bool)>(::dlsym(module, "OpenNI2Fixture_DeliverUserFrame"));
        counts = reinterpret_cast<void (*)(std::int32_t*, std::int32_t*, float*)>(
            ::dlsym(module, "OpenNI2Fixture_TrackerCounts"));
    }
    bool Deliver(const std::vector<TrackerUser>& users, const std::vector<std::uint16_t>& map,
                 bool readFails = false) const
    {
        return deliver(users.data(), static_cast<std::int32_t>(users.size()), map.data(), kWidth, kHeight, readFails);
    }
    std::int32_t Released() const
    {
        std::int32_t released = 0, started = 0;
        float smoothing = 0;
        counts(&released, &started, &smoothing);
        return released;
    }
    std::int32_t Started() const
    {
        std::int32_t released = 0, started = 0;
        float smoothing = 0;
        counts(&released, &started, &smoothing);
        return started;
    }

    void (*setDevices)(const char* const*, const char* const*, std::int32_t) = nullptr;
    bool (*deliver)(const TrackerUser*, std::int32_t, const std::uint16_t*, std::int32_t, std::int32_t, bool) = nullptr;
    void (*counts)(std::int32_t*, std::int32_t*, float*) = nullptr;
};

// A tracked user of that id whose box is (x, y, w, h) in pixels; joint j at
// pixel (10 + j, 20 + j) of the scripted projection, 1500 mm away, fully
// confident, with an identity orientation.
TrackerUser TrackedUser(std::uint16_t id, float x, float y, float w, float h)
{
    TrackerUser user;
    user.id = id;
    user.minX = x, user.minY = y, user.maxX = x + w, user.maxY = y + h;
    user.centreX = 1, user.centreY = 2, user.centreZ = 1500;
    user.state = 1;  // visible
    user.skeletonState = 2;
    for (std::size_t j = 0; j < user.joints.size(); ++j) {
        auto& joint = user.joints[j];
        joint.x = 10.0F + static_cast<float>(j), joint.y = 20.0F + static_cast<float>(j), joint.z = 1500;
        joint.positionConfidence = joint.orientationConfidence = 1.0F;
    }
    return user;
}

// A map of zeros with the rectangle filled with the id.
void Fill(std::vector<std::uint16_t>& map, std::uint16_t id, std::int32_t x, std::int32_t y, std::int32_t w,
          std::int32_t h)
{
    map.resize(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::int32_t row = y; row < y + h; ++row)
        for (std::int32_t column = x; column < x + w; ++column)
            map[static_cast<std::size_t>(row) * kWidth + column] = id;
}

using openni2::testing::Labels;

// The rotation angles about x, y and z of a 3D joint.
std::vector<double> Angles(IGeometricPoint3DDouble& point)
{
    double angles[3] = {};
    dynamic_cast<I3DRotate&>(point).GetAngles(angles);
    return {angles[0], angles[1], angles[2]};
}

class OpenNI2Users : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(tracker.deliver, nullptr) << ::dlerror();
        const char* uri = "scripted://tracked";
        const char* name = "Tracked";
        tracker.setDevices(&uri, &name, 1);
        block = std::make_unique<DrivenBlock>(kTracked, kFixtureCatalog);
        ASSERT_TRUE(block->SetInt("Depth_Format", 0));
        ASSERT_TRUE(block->SetInt("Image_Format", 0));
        ASSERT_TRUE(block->SetValue("Depth_Size", "size2d_int", nullptr, [](IDatatype* size) {
            dynamic_cast<ISize2DInt&>(*size).SetValue(kWidth, kHeight);
        }, "base"));
    }
    void TearDown() override
    {
        if (block)
            block->Finish();
    }
    void Start()
    {
        ASSERT_TRUE(block->Start()) << Joined();
        block->Renewed("Users_1");
    }
    // The frame delivered and one activation: whether Users_1 got new users.
    bool Frame(const std::vector<TrackerUser>& users, const std::vector<std::uint16_t>& map, bool readFails = false)
    {
        EXPECT_TRUE(tracker.Deliver(users, map, readFails));
        block->Execute();
        return block->Renewed("Users_1");
    }
    ILabelledSet& Users() const { return dynamic_cast<ILabelledSet&>(*block->Output("Users_1")); }
    IK_User& User(const char* label) const { return dynamic_cast<IK_User&>(*Users().GetItem(label)); }
    std::string Joined()
    {
        std::string all;
        for (const std::string& message : block->Messages())
            all += message + "\n";
        return all;
    }

    Tracker tracker;
    std::unique_ptr<DrivenBlock> block;
    std::vector<std::uint16_t> map = std::vector<std::uint16_t>(static_cast<std::size_t>(kWidth) * kHeight);
};

struct SkeletonCase {
    std::int32_t skeletonType;
    std::vector<std::string> joints3D;  // in label order
};
void PrintTo(const SkeletonCase& c, std::ostream* out) { *out << "type " << c.skeletonType; }

class OpenNI2SkeletonType : public OpenNI2Users, public ::testing::WithParamInterface<SkeletonCase> {};

TEST_P(OpenNI2SkeletonType, WritesItsJointsAndTheCentreOfMass)
{
    const SkeletonCase& c = GetParam();
    ASSERT_TRUE(block->SetInt("Skeleton_Type", c.skeletonType == 0 ? 1 : c.skeletonType));
    Start();
    if (c.skeletonType == 0) {
        ASSERT_TRUE(block->SetInt("Skeleton_Type", 0)) << "read at every frame";
    }
    ASSERT_TRUE(Frame({TrackedUser(3, 4, 5, 10, 12)}, map));
    ASSERT_EQ(Labels(Users()), std::vector<std::string>{"User 3"});
    EXPECT_EQ(Labels(*User("User 3").GetSkeleton3D()), c.joints3D);
    std::vector<std::string> joints2D = c.joints3D;
    std::erase(joints2D, "center_of_mass");
    EXPECT_EQ(Labels(*User("User 3").GetSkeleton2D()), joints2D);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenNI2SkeletonType,
    ::testing::Values(
        SkeletonCase{0, {"center_of_mass"}}, SkeletonCase{1, {"center_of_mass"}},
        SkeletonCase{2, {"center_of_mass", "head", "left_elbow", "left_foot", "left_hand", "left_hip", "left_knee",
                         "left_shoulder", "neck", "right_elbow", "right_foot", "right_hand", "right_hip", "right_knee",
                         "right_shoulder", "torso"}},
        SkeletonCase{3, {"center_of_mass", "head", "left_elbow", "left_hand", "left_shoulder", "neck", "right_elbow",
                         "right_hand", "right_shoulder", "torso"}},
        SkeletonCase{4, {"center_of_mass", "left_foot", "left_hip", "left_knee", "right_foot", "right_hip",
                         "right_knee"}},
        SkeletonCase{5, {"center_of_mass", "head", "left_hand", "right_hand"}}),
    [](const auto& info) { return "Type" + std::to_string(info.param.skeletonType); });

TEST_F(OpenNI2Users, AJointIsWrittenOnlyAboveTheThreshold)
{
    Start();
    TrackerUser user = TrackedUser(2, 4, 5, 10, 12);
    user.joints[0].positionConfidence = 0.5F;  // at the threshold: left out
    user.joints[1].positionConfidence = 0.51F;
    user.joints[1].orientationConfidence = 0.5F;  // written, without angles
    // The other joints turned a quarter about y.
    for (std::size_t j = 2; j < user.joints.size(); ++j)
        user.joints[j].qy = user.joints[j].qw = static_cast<float>(std::sqrt(0.5));
    ASSERT_TRUE(Frame({user}, map));
    ILabelledSet& joints = *User("User 2").GetSkeleton3D();
    EXPECT_FALSE(joints.Contains("head"));
    EXPECT_FALSE(User("User 2").GetSkeleton2D()->Contains("head"));
    auto& neck = dynamic_cast<IGeometricPoint3DDouble&>(*joints.GetItem("neck"));
    EXPECT_DOUBLE_EQ(neck.GetReliability(), 0.51F);
    EXPECT_EQ(Angles(neck), (std::vector<double>{0, 0, 0}));
    auto& torso = dynamic_cast<IGeometricPoint3DDouble&>(*joints.GetItem("torso"));
    EXPECT_DOUBLE_EQ(torso.GetX(), 18.0);
    EXPECT_DOUBLE_EQ(torso.GetZ(), 1500.0);
    const double s = static_cast<float>(std::sqrt(0.5));
    const rgbd::EulerAngles turn = rgbd::QuaternionToEuler(0, s, 0, s);
    EXPECT_EQ(Angles(torso), (std::vector<double>{turn.bank, turn.heading, turn.attitude}));
    EXPECT_NEAR(Angles(torso)[1], M_PI / 2, 1e-6);
    // 2D: the projection over the map's size.
    auto& torso2D = dynamic_cast<IPoint2DDouble&>(*User("User 2").GetSkeleton2D()->GetItem("torso"));
    EXPECT_DOUBLE_EQ(torso2D.GetX(), 18.0F / 64.0F);
    EXPECT_DOUBLE_EQ(torso2D.GetY(), 28.0F / 48.0F);

    ASSERT_TRUE(block->SetDouble("Confidence_Threshold", 1.0));
    ASSERT_TRUE(Frame({TrackedUser(2, 4, 5, 10, 12)}, map));
    EXPECT_EQ(Labels(*User("User 2").GetSkeleton3D()), std::vector<std::string>{"center_of_mass"});
    EXPECT_EQ(User("User 2").GetSkeleton2D()->GetCount(), 0);
}

TEST_F(OpenNI2Users, AJointWithoutAPlaceInTheImageIsMissingIn2DOnly)
{
    Start();
    TrackerUser user = TrackedUser(2, 4, 5, 10, 12);
    user.joints[7].z = -1.0F;  // right_hand
    ASSERT_TRUE(Frame({user}, map));
    EXPECT_TRUE(User("User 2").GetSkeleton3D()->Contains("right_hand"));
    EXPECT_FALSE(User("User 2").GetSkeleton2D()->Contains("right_hand"));
    EXPECT_EQ(User("User 2").GetSkeleton2D()->GetCount(), 14);
}

// 300 and 44 share their low byte: each has its own silhouette.
TEST_F(OpenNI2Users, AUserAbove255HasItsOwnSilhouette)
{
    Start();
    Fill(map, 300, 2, 3, 10, 8);
    Fill(map, 44, 30, 10, 6, 20);
    ASSERT_TRUE(Frame({TrackedUser(300, 2, 3, 10, 8), TrackedUser(44, 30, 10, 6, 20)}, map));
    IBlob2D& big = *User("User 300").GetBlob();
    EXPECT_EQ(big.GetPixelCount(), 80);
    std::int32_t rect[4];
    big.GetBoundingRect(rect);
    EXPECT_EQ(std::vector<std::int32_t>(rect, rect + 4), (std::vector<std::int32_t>{2, 3, 10, 8}));
    std::int32_t x = 0, y = 0;
    big.GetCentroid(&x, &y);
    EXPECT_EQ(x, 6) << "columns 2 to 11, mean 6.5";
    EXPECT_EQ(y, 6) << "rows 3 to 10, mean 6.5";
    EXPECT_EQ(User("User 44").GetBlob()->GetPixelCount(), 120);
    // A box over both counts only its own user's pixels.
    ASSERT_TRUE(Frame({TrackedUser(300, 0, 0, 40, 40)}, map));
    EXPECT_EQ(User("User 300").GetBlob()->GetPixelCount(), 80);
}

TEST_F(OpenNI2Users, ABoxPastTheMapIsCutAtItsEdges)
{
    Start();
    Fill(map, 5, 50, 40, 14, 8);
    ASSERT_TRUE(Frame({TrackedUser(5, 50, 40, 400, 300)}, map));
    IBlob2D& blob = *User("User 5").GetBlob();
    EXPECT_EQ(blob.GetWidth(), 14);
    EXPECT_EQ(blob.GetHeight(), 8);
    EXPECT_EQ(blob.GetPixelCount(), 14 * 8);
    ASSERT_TRUE(Frame({TrackedUser(5, -20, 200, 10, 10)}, map));
    EXPECT_EQ(User("User 5").GetBlob()->GetPixelCount(), 0);
}

TEST_F(OpenNI2Users, WithoutOutputBlobOrOutOfSightTheBlobIsEmpty)
{
    Start();
    Fill(map, 5, 4, 4, 10, 10);
    TrackerUser hidden = TrackedUser(5, 4, 4, 10, 10);
    hidden.state = 0;
    ASSERT_TRUE(Frame({hidden}, map));
    EXPECT_EQ(User("User 5").GetBlob()->GetPixelCount(), 0);
    EXPECT_EQ(User("User 5").GetBlob()->GetWidth(), 0);
    ASSERT_TRUE(block->SetBool("Output_Blob", false));
    ASSERT_TRUE(Frame({TrackedUser(5, 4, 4, 10, 10)}, map));
    EXPECT_EQ(User("User 5").GetBlob()->GetPixelCount(), 0);
}

TEST_F(OpenNI2Users, OnlyTheFirstNumberOfUsersAreWritten)
{
    ASSERT_TRUE(block->SetInt("Number_Of_Users", 2));
    Start();
    ASSERT_TRUE(Frame({TrackedUser(9, 0, 0, 1, 1), TrackedUser(4, 0, 0, 1, 1), TrackedUser(1, 0, 0, 1, 1)}, map));
    EXPECT_EQ(Labels(Users()), (std::vector<std::string>{"User 4", "User 9"}));
}

TEST_F(OpenNI2Users, AFrameWithoutUsersOrWhoseReadFailsPublishesNothing)
{
    Start();
    EXPECT_FALSE(Frame({}, map)) << "after Init the set is empty";
    EXPECT_EQ(Users().GetCount(), 0);
    ASSERT_TRUE(Frame({TrackedUser(6, 0, 0, 1, 1)}, map));
    EXPECT_FALSE(Frame({}, map));
    EXPECT_EQ(Labels(Users()), std::vector<std::string>{"User 6"});
    const std::int32_t released = tracker.Released();
    EXPECT_FALSE(Frame({TrackedUser(7, 0, 0, 1, 1)}, map, true));
    EXPECT_EQ(Labels(Users()), std::vector<std::string>{"User 6"});
    EXPECT_NE(Joined().find(":\nGet next frame failed\n"), std::string::npos) << Joined();
    EXPECT_EQ(tracker.Released(), released + 1) << "a failed read releases its frame too";
}

// The status and notices of one user through its life, frame by frame.
TEST_F(OpenNI2Users, ANewUserStartsTrackingAndItsStatusFollowsItsStates)
{
    Start();
    struct Step {
        std::int32_t state;
        std::int32_t skeleton;
        std::int32_t status;
        const char* notice;  // at level Debug (0), or an Error's end
    };
    const std::vector<Step> steps = {
        {3, 0, 0, "0: Device 1: New User 8\n"},
        {1, 1, 4, "0: Device 1: Calibrating User 8\n"},
        {1, 2, 5, "0: Device 1: Tracking User 8\n"},
        {0, 2, 0, "0: Device 1: User 8 exited the scene\n"},
        {1, 2, 3, "0: Device 1: User 8 entered the scene\n"},
        {1, 3, 3, ":\nDevice 1: Calibrating User 8 Failed\n"},
    };
    const std::int32_t started = tracker.Started();
    for (const Step& step : steps) {
        TrackerUser user = TrackedUser(8, 0, 0, 1, 1);
        user.state = step.state;
        user.skeletonState = step.skeleton;
        ASSERT_TRUE(Frame({user}, map));
        EXPECT_EQ(User("User 8").GetStatus(), step.status) << step.notice;
        EXPECT_TRUE(block->WaitForMessage(step.notice)) << Joined();
        if (step.state & 2) {
            EXPECT_EQ(Labels(*User("User 8").GetSkeleton3D()), std::vector<std::string>{"center_of_mass"})
                << "a new user's joints wait for the next frame";
        }
    }
    EXPECT_EQ(tracker.Started(), started + 1);
}

}  // namespace user_frames_test
