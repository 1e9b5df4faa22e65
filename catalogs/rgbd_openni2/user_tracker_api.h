#pragma once
// The user tracker the OpenNI 2 blocks drive, behind one interface of their
// own: a NiTE 2 library bound when the first block needs it and one is
// present, else the simulated tracker over the shared synthetic scene when
// QEV_RGBD_SIMULATED=1, else none (the blocks then report that NiTE 2 is
// not installed).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_openni2/openni2_api.h"

namespace Qev::openni2 {

inline constexpr const char* kSimulatedVariable = "QEV_RGBD_SIMULATED";

inline constexpr std::int32_t kTrackerJointCount = 15;

// One joint of a user's skeleton: real-world position in millimetres, its
// orientation quaternion, and the confidences of both (0 to 1).
struct TrackerJoint {
    float x = 0, y = 0, z = 0;
    float positionConfidence = 0;
    float qx = 0, qy = 0, qz = 0, qw = 1;
    float orientationConfidence = 0;
};

// One user of a tracker frame. The bounding box's x and y are depth-image
// pixels; `state` holds the visible (1), new (2) and lost (4) flags.
struct TrackerUser {
    std::uint16_t id = 0;
    float minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
    float centreX = 0, centreY = 0, centreZ = 0;
    std::int32_t state = 0;
    std::int32_t skeletonState = 0;  // 0 none, 1 calibrating, 2 tracked, 3 to 7 calibration errors
    std::array<TrackerJoint, kTrackerJointCount> joints{};
};

// A frame read from a tracker: its users in the tracker's order and its user
// map, one 16-bit user id per depth pixel, rows `stride` bytes apart. The
// map stays valid until the frame is released.
struct UserTrackerFrame {
    std::vector<TrackerUser> users;
    const std::uint16_t* userMap = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    void* native = nullptr;  // the tracker's own frame, for the release
};

// Told on the tracker's thread that a new frame can be read.
class IUserFrameListener {
public:
    virtual void OnNewUserFrame() = 0;

protected:
    ~IUserFrameListener() = default;
};

class UserTrackerApi {
public:
    using TrackerHandle = void*;
    using ListenerHandle = void*;

    virtual ~UserTrackerApi() = default;
    virtual bool Simulated() const = 0;
    virtual int Initialize() = 0;
    virtual void Shutdown() = 0;
    // A tracker of the device, whose depth stream has that size (the
    // simulated tracker's user map takes it; NiTE finds it itself).
    virtual int CreateTracker(OpenNI2Api::DeviceHandle device, std::int32_t width, std::int32_t height,
                              TrackerHandle* tracker) = 0;
    virtual void DestroyTracker(TrackerHandle tracker) = 0;
    virtual int SetSmoothing(TrackerHandle tracker, float factor) = 0;
    // The listener is told of every new frame until it is unregistered;
    // the unregistration returns once no notice is in hand.
    virtual int RegisterListener(TrackerHandle tracker, IUserFrameListener& listener, ListenerHandle* handle) = 0;
    virtual void UnregisterListener(TrackerHandle tracker, ListenerHandle handle) = 0;
    virtual int ReadFrame(TrackerHandle tracker, UserTrackerFrame& frame) = 0;
    virtual void ReleaseFrame(TrackerHandle tracker, UserTrackerFrame& frame) = 0;
    virtual int StartSkeletonTracking(TrackerHandle tracker, std::uint16_t id) = 0;
    // A real-world position's place in the depth image, in pixels.
    virtual int ConvertJointCoordinatesToDepth(TrackerHandle tracker, float x, float y, float z, float* depthX,
                                               float* depthY) = 0;
};

// The simulated tracker's joints in the tracker's order, as the synthetic
// scene's joints: head, neck, shoulders, elbows, hands,
// torso, hips, knees, feet (left before right).
inline constexpr std::array<rgbd::SceneJoint, kTrackerJointCount> kTrackerSceneJoints = {
    rgbd::kSceneHead,      rgbd::kSceneNeck,      rgbd::kSceneLeftShoulder, rgbd::kSceneRightShoulder,
    rgbd::kSceneLeftElbow, rgbd::kSceneRightElbow, rgbd::kSceneLeftHand,    rgbd::kSceneRightHand,
    rgbd::kSceneSpineMid,  rgbd::kSceneLeftHip,    rgbd::kSceneRightHip,    rgbd::kSceneLeftKnee,
    rgbd::kSceneRightKnee, rgbd::kSceneLeftFoot,   rgbd::kSceneRightFoot,
};

// The simulated tracker's focal length in pixels for a depth image of that
// width (its real-world coordinates and their projection use it).
double SimulatedFocalLength(std::int32_t width);

// The process's user tracker (null when there is none), bound on the first
// call.
UserTrackerApi* SystemUserTrackerApi();

// Whether QEV_RGBD_SIMULATED is "1".
bool RgbdSimulated();

}  // namespace Qev::openni2
