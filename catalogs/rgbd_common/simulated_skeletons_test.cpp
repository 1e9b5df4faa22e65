// The simulated sensors of the RGB-D catalogs show one person: on the same
// frame, each simulation's skeleton (the OpenNI 1 sensor's, the OpenNI 2
// user tracker's, the iisu source's and both Kinect sensors') gives every
// joint its middleware knows at the synthetic scene's place of that joint,
// read back into the scene's camera space (metres: x right, y up, z away).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_common/synthetic_scene.h"
#include "catalogs/rgbd_common/wait_event.h"
#include "catalogs/rgbd_depthsense/iisu_frames.h"
#include "catalogs/rgbd_depthsense/iisu_middleware.h"
#include "catalogs/rgbd_depthsense/simulated_iisu.h"
#include "catalogs/rgbd_kinectsdk/sensor/simulated_sensor.h"
#include "catalogs/rgbd_kinectsdkv2/sensor/simulated_kinect2.h"
#include "catalogs/rgbd_openni/openni_context.h"
#include "catalogs/rgbd_openni2/user_tracker_api.h"

namespace simulated_skeletons_test {

using namespace Qev;
using rgbd::ScenePoint;
using rgbd::SceneJoint;

// One simulation's skeleton: each joint it has, by the scene's joint.
using Skeleton = std::map<SceneJoint, ScenePoint>;

constexpr float kMillimetre = 0.001f;
constexpr int kFrames = 3;

Skeleton KinectSkeleton()
{
    const auto& joints = kinect::SimulatedJoints();
    Skeleton skeleton;
    for (std::size_t j = 0; j < joints.size(); ++j) {
        const SceneJoint scene = j == 0   ? rgbd::kSceneSpineBase
                                 : j == 1 ? rgbd::kSceneSpineMid
                                 : j == 2 ? rgbd::kSceneSpineShoulder
                                          : static_cast<SceneJoint>(j);
        skeleton[scene] = {joints[j].x, joints[j].y, joints[j].z};
    }
    return skeleton;
}

Skeleton Kinect2Skeleton()
{
    const auto& joints = kinect2::SimulatedBodyJoints();
    Skeleton skeleton;
    for (std::size_t j = 0; j < joints.size(); ++j)
        skeleton[static_cast<SceneJoint>(j)] = {joints[j].x, joints[j].y, joints[j].z};
    return skeleton;
}

// Through the simulated context: the default scene's user tracked, its
// joints (OpenNI 1's numbers, millimetres) read after `frames` updates.
Skeleton OpenNISkeleton(int frames)
{
    using namespace openni;
    static const std::map<std::int32_t, SceneJoint> kJoints = {
        {1, rgbd::kSceneHead},           {2, rgbd::kSceneNeck},          {3, rgbd::kSceneSpineMid},
        {6, rgbd::kSceneLeftShoulder},   {7, rgbd::kSceneLeftElbow},     {9, rgbd::kSceneLeftHand},
        {12, rgbd::kSceneRightShoulder}, {13, rgbd::kSceneRightElbow},   {15, rgbd::kSceneRightHand},
        {17, rgbd::kSceneLeftHip},       {18, rgbd::kSceneLeftKnee},     {20, rgbd::kSceneLeftFoot},
        {21, rgbd::kSceneRightHip},      {22, rgbd::kSceneRightKnee},    {24, rgbd::kSceneRightFoot},
    };
    std::unique_ptr<ISensorContext> context = SimulatedSensorContext(1, 1, DefaultSimulatedScene());
    EXPECT_EQ(context->CreateDevice(0, ""), kStatusOK);
    std::vector<MapMode> modes;
    EXPECT_EQ(context->CreateMapGenerator(NodeType::kDepth, &modes), kStatusOK);
    if (modes.empty()) {
        ADD_FAILURE() << "no depth mode";
        return {};
    }
    EXPECT_EQ(context->SetMapMode(NodeType::kDepth, modes.front()), kStatusOK);
    EXPECT_EQ(context->CreateUserGenerator(0), kStatusOK);
    EXPECT_EQ(context->StartGenerating(NodeType::kDepth), kStatusOK);
    EXPECT_EQ(context->StartGenerating(NodeType::kUser), kStatusOK);
    Skeleton skeleton;
    for (int frame = 0; frame < frames; ++frame) {
        context->Update();
        for (std::uint16_t user : context->Users(4)) context->StartTracking(user);
    }
    const std::vector<std::uint16_t> users = context->Users(4);
    EXPECT_EQ(users.size(), 1u);
    if (users.empty()) return skeleton;
    for (const auto& [joint, scene] : kJoints) {
        SensorPoint p{};
        float confidence = 0;
        if (context->JointPosition(users.front(), joint, &p, &confidence))
            skeleton[scene] = {p.x * kMillimetre, p.y * kMillimetre, p.z * kMillimetre};
    }
    return skeleton;
}

// The simulated user tracker's frame number `frames` (joints in
// millimetres, in the tracker's order).
Skeleton OpenNI2Skeleton(int frames)
{
    using namespace openni2;
    UserTrackerApi* api = SystemUserTrackerApi();
    Skeleton skeleton;
    EXPECT_NE(api, nullptr);
    if (!api) return skeleton;
    EXPECT_TRUE(api->Simulated());
    UserTrackerApi::TrackerHandle tracker = nullptr;
    EXPECT_EQ(api->CreateTracker(nullptr, 320, 240, &tracker), 0);
    if (!tracker) return skeleton;
    UserTrackerFrame frame;
    for (int n = 0; n <= frames; ++n) {
        frame = {};
        EXPECT_EQ(api->ReadFrame(tracker, frame), 0);
        if (n == 0 && !frame.users.empty()) api->StartSkeletonTracking(tracker, frame.users.front().id);
        if (n < frames) api->ReleaseFrame(tracker, frame);
    }
    EXPECT_EQ(frame.users.size(), 1u);
    if (!frame.users.empty())
        for (std::size_t j = 0; j < kTrackerJointCount; ++j) {
            const TrackerJoint& joint = frame.users.front().joints[j];
            skeleton[kTrackerSceneJoints[j]] = {joint.x * kMillimetre, joint.y * kMillimetre, joint.z * kMillimetre};
        }
    api->ReleaseFrame(tracker, frame);
    api->DestroyTracker(tracker);
    return skeleton;
}

// The simulated iisu source's key points of user 1 (metres: x across, y
// away, z up from the floor the camera stands above).
Skeleton IisuSkeleton(int frames)
{
    using namespace iisu;
    Skeleton skeleton;
    std::string error;
    std::unique_ptr<IIisuHandle> handle = MakeSimulatedHandle();
    std::unique_ptr<IIisuDevice> device = handle->CreateDevice({}, error);
    EXPECT_NE(device, nullptr) << error;
    if (!device) return skeleton;
    const std::string path = "USER1.SKELETON.KeyPoints";
    EXPECT_TRUE(device->BindData(path));
    device->Start();
    for (int n = 0; n <= frames; ++n) EXPECT_TRUE(device->UpdateFrame(true, 2000));
    device->LockFrame();
    std::vector<Vector3> points;
    EXPECT_TRUE(device->ReadVector3Array(path, points));
    device->ReleaseFrame();
    device->Stop();
    EXPECT_EQ(points.size(), kJointCount);
    for (std::size_t j = 0; j < points.size() && j < kJointCount; ++j)
        skeleton[kKeyPointSceneJoints[j]] = {points[j].x, points[j].z - kSimulatedHeightAboveFloor, points[j].y};
    return skeleton;
}

TEST(SimulatedSkeletons, EverySimulationGivesTheScenesPersonJointForJointOnTheSameFrame)
{
    ::setenv("QEV_RGBD_SIMULATED", "1", 1);
    const std::vector<std::pair<std::string, Skeleton>> simulations = {
        {"OpenNI 1", OpenNISkeleton(kFrames)}, {"OpenNI 2", OpenNI2Skeleton(kFrames)},
        {"iisu", IisuSkeleton(kFrames)},       {"Kinect", KinectSkeleton()},
        {"Kinect 2", Kinect2Skeleton()},
    };
    for (const auto& [name, skeleton] : simulations) {
        SCOPED_TRACE(name);
        EXPECT_GE(skeleton.size(), 15u);
        for (const auto& [joint, at] : skeleton) {
            const ScenePoint expected = rgbd::ScenePersonPoint(joint);
            const std::string label(rgbd::ScenePersonJoints()[joint].name);
            EXPECT_NEAR(at.x, expected.x, 1e-4) << label;
            EXPECT_NEAR(at.y, expected.y, 1e-4) << label;
            EXPECT_NEAR(at.z, expected.z, 1e-4) << label;
        }
    }
    // The joints every simulation has agree between any two of them.
    for (const SceneJoint joint : {rgbd::kSceneHead, rgbd::kSceneLeftShoulder, rgbd::kSceneRightHand,
                                   rgbd::kSceneLeftHip, rgbd::kSceneRightFoot})
        for (const auto& [name, skeleton] : simulations)
            EXPECT_EQ(skeleton.count(joint), 1u) << name << " lacks " << rgbd::ScenePersonJoints()[joint].name;
    ::unsetenv("QEV_RGBD_SIMULATED");
}

// ---- The scene's maps -----------------------------------------------------------------------

// What a simulation's depth map and user map hold at the pixel that shows a
// point of the person's plane (found through the simulation's own
// projection): the depth in millimetres and whether the pixel is the user's.
struct ScenePixel {
    std::uint16_t depth = 0;
    bool user = false;
    bool operator==(const ScenePixel&) const = default;
};
using ScenePixels = std::vector<ScenePixel>;

// The points looked at: the person's centre, its head, and the wall beside
// the person's shoulder and below its feet.
const std::vector<ScenePoint>& LookedAt()
{
    constexpr float z = rgbd::kScenePersonDistance;
    static const std::vector<ScenePoint> points = {
        rgbd::ScenePersonPoint(rgbd::kSceneSpineMid), rgbd::ScenePersonPoint(rgbd::kSceneHead), {0.5f, 0.4f, z},
        {0.0f, -1.0f, z}};
    return points;
}

ScenePixels OpenNIScenePixels()
{
    using namespace openni;
    std::unique_ptr<ISensorContext> context = SimulatedSensorContext(1, 1, DefaultSimulatedScene());
    EXPECT_EQ(context->CreateDevice(0, ""), kStatusOK);
    EXPECT_EQ(context->CreateMapGenerator(NodeType::kDepth, nullptr), kStatusOK);
    EXPECT_EQ(context->SetMapMode(NodeType::kDepth, {640, 480, 30}), kStatusOK);
    EXPECT_EQ(context->Update(), kStatusOK);
    MapView depth, labels;
    ScenePixels pixels;
    if (!context->ReadMap(NodeType::kDepth, &depth) || !context->UserLabels(&labels)) {
        ADD_FAILURE() << "no maps";
        return pixels;
    }
    for (const ScenePoint& point : LookedAt()) {
        const SensorPoint at = context->ToProjective({point.x * 1000.0f, point.y * 1000.0f, point.z * 1000.0f});
        const auto i = static_cast<std::size_t>(at.y) * static_cast<std::size_t>(depth.xRes) +
                       static_cast<std::size_t>(at.x);
        pixels.push_back({static_cast<const std::uint16_t*>(depth.pixels)[i],
                          static_cast<const std::uint16_t*>(labels.pixels)[i] != 0});
    }
    return pixels;
}

ScenePixels KinectScenePixels()
{
    constexpr std::int32_t kWidth = 320, kHeight = 240;
    std::vector<std::uint16_t> raw(static_cast<std::size_t>(kWidth * kHeight));
    kinect::DrawSimulatedDepth(kWidth, kHeight, raw.data());
    ScenePixels pixels;
    for (const ScenePoint& point : LookedAt()) {
        std::int32_t x = 0, y = 0;
        kinect::TransformSkeletonToDepthImage({point.x, point.y, point.z, 1.0f}, &x, &y);
        const std::uint16_t value = raw[static_cast<std::size_t>(y * kWidth + x)];
        pixels.push_back({static_cast<std::uint16_t>(value >> 3), (value & 7) != 0});
    }
    return pixels;
}

ScenePixels Kinect2ScenePixels()
{
    using namespace kinect2;
    ScenePixels pixels;
    std::shared_ptr<IKinect2Runtime> runtime = MakeSimulatedKinect2Runtime();
    std::shared_ptr<IKinect2Sensor> sensor;
    EXPECT_EQ(runtime->GetSensor(0, &sensor), kK2Ok);
    if (!sensor)
        return pixels;
    EXPECT_EQ(sensor->Open(), kK2Ok);
    CWaitEvent depthArrived(true), indexArrived(true);
    EXPECT_EQ(sensor->OpenReader(K2Stream::kDepth, &depthArrived), kK2Ok);
    EXPECT_EQ(sensor->OpenReader(K2Stream::kBodyIndex, &indexArrived), kK2Ok);
    K2Frame depth, index;
    EXPECT_EQ(sensor->AcquireFrame(K2Stream::kDepth, &depth), kK2Ok);
    EXPECT_EQ(sensor->AcquireFrame(K2Stream::kBodyIndex, &index), kK2Ok);
    if (depth.data && index.data)
        for (const ScenePoint& point : LookedAt()) {
            float x = 0, y = 0;
            sensor->MapCameraPointToDepthSpace(point.x, point.y, point.z, &x, &y);
            const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(depth.width) +
                           static_cast<std::size_t>(x);
            pixels.push_back({reinterpret_cast<const std::uint16_t*>(depth.data)[i], index.data[i] != 0xFF});
        }
    sensor->Close();
    return pixels;
}

// The iisu and DepthSense simulations' maps (the scene as they draw it).
ScenePixels IisuScenePixels()
{
    constexpr int kWidth = iisu::kSimulatedWidth, kHeight = iisu::kSimulatedHeight;
    std::vector<std::uint16_t> depth(static_cast<std::size_t>(kWidth * kHeight));
    std::vector<std::uint8_t> labels(depth.size());
    rgbd::SyntheticDepth(kWidth, kHeight, kFrames, depth.data(), 2 * kWidth);
    rgbd::SyntheticLabels(kWidth, kHeight, kFrames, labels.data(), kWidth);
    ScenePixels pixels;
    for (const ScenePoint& point : LookedAt()) {
        float x = 0, y = 0;
        rgbd::SceneProject(rgbd::SyntheticSceneView(kWidth, kHeight), point, &x, &y);
        const auto i = static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
        pixels.push_back({depth[i], labels[i] == rgbd::kPersonLabel});
    }
    return pixels;
}

// The OpenNI 2 tracker's user map (its depth is the device's, not the
// scene's): whether each pixel is the user's.
std::vector<bool> OpenNI2SceneUsers()
{
    using namespace openni2;
    std::vector<bool> users;
    UserTrackerApi* api = SystemUserTrackerApi();
    if (!api) {
        ADD_FAILURE() << "no user tracker";
        return users;
    }
    UserTrackerApi::TrackerHandle tracker = nullptr;
    EXPECT_EQ(api->CreateTracker(nullptr, 320, 240, &tracker), 0);
    if (!tracker)
        return users;
    UserTrackerFrame frame;
    EXPECT_EQ(api->ReadFrame(tracker, frame), 0);
    for (const ScenePoint& point : LookedAt()) {
        float x = 0, y = 0;
        api->ConvertJointCoordinatesToDepth(tracker, point.x * 1000.0f, point.y * 1000.0f, point.z * 1000.0f, &x, &y);
        const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.stride / 2) +
                       static_cast<std::size_t>(x);
        users.push_back(frame.userMap && frame.userMap[i] != 0);
    }
    api->ReleaseFrame(tracker, frame);
    api->DestroyTracker(tracker);
    return users;
}

// The person's centre and head at its distance and the wall beside and below
// it, with the person's label only on the person, in every simulation that
// draws the scene's maps.
TEST(SimulatedSceneMaps, TheDepthAndTheUserAgreeAtThePersonsCentreAndAroundIt)
{
    const ScenePixels expected = {{rgbd::kScenePersonDepthMm, true},
                                  {rgbd::kScenePersonDepthMm, true},
                                  {rgbd::kSceneWallDepthMm, false},
                                  {rgbd::kSceneWallDepthMm, false}};
    EXPECT_EQ(OpenNIScenePixels(), expected) << "OpenNI 1";
    EXPECT_EQ(KinectScenePixels(), expected) << "Kinect";
    EXPECT_EQ(Kinect2ScenePixels(), expected) << "Kinect 2";
    EXPECT_EQ(IisuScenePixels(), expected) << "iisu and DepthSense";
    ::setenv("QEV_RGBD_SIMULATED", "1", 1);
    EXPECT_EQ(OpenNI2SceneUsers(), (std::vector<bool>{true, true, false, false})) << "OpenNI 2";
    ::unsetenv("QEV_RGBD_SIMULATED");
}

}  // namespace simulated_skeletons_test
