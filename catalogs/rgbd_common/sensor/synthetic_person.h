#pragma once
// The person of the synthetic RGB-D scene that every simulated sensor shows,
// so that a patch moved from one sensor catalog to another sees the same
// person: standing kScenePersonDistance metres in front of the sensor, in
// front of a wall at kSceneWallDistance, arms hanging a little away from the
// body. Its skeleton is given in the sensor's camera space (metres; x to the
// right as the sensor sees it, y up, z away from the sensor), joint by joint
// under the names below; each simulation takes the joints its middleware
// knows, in its own units and axes. The person stands still: every frame
// shows the same skeleton.
#include <array>
#include <cstddef>
#include <string_view>

namespace Qev::rgbd {

inline constexpr float kScenePersonDistance = 2.5f;
inline constexpr float kSceneWallDistance = 3.5f;

// The joints, in this order.
enum SceneJoint : std::size_t {
    kSceneSpineBase,
    kSceneSpineMid,
    kSceneNeck,
    kSceneHead,
    kSceneLeftShoulder,
    kSceneLeftElbow,
    kSceneLeftWrist,
    kSceneLeftHand,
    kSceneRightShoulder,
    kSceneRightElbow,
    kSceneRightWrist,
    kSceneRightHand,
    kSceneLeftHip,
    kSceneLeftKnee,
    kSceneLeftAnkle,
    kSceneLeftFoot,
    kSceneRightHip,
    kSceneRightKnee,
    kSceneRightAnkle,
    kSceneRightFoot,
    kSceneSpineShoulder,
    kSceneLeftHandTip,
    kSceneLeftThumb,
    kSceneRightHandTip,
    kSceneRightThumb,
    kSceneJointCount
};

struct ScenePoint {
    float x, y, z;
};

struct ScenePersonJoint {
    std::string_view name;
    ScenePoint position;
};

// The person's joints by SceneJoint.
inline const std::array<ScenePersonJoint, kSceneJointCount>& ScenePersonJoints()
{
    constexpr float z = kScenePersonDistance;
    static const std::array<ScenePersonJoint, kSceneJointCount> joints = {{
        {"spine_base", {0.0f, -0.05f, z}},
        {"spine_mid", {0.0f, 0.2f, z}},
        {"neck", {0.0f, 0.5f, z}},
        {"head", {0.0f, 0.65f, z}},
        {"left_shoulder", {-0.2f, 0.42f, z}},
        {"left_elbow", {-0.25f, 0.15f, z}},
        {"left_wrist", {-0.27f, -0.05f, z}},
        {"left_hand", {-0.28f, -0.12f, z}},
        {"right_shoulder", {0.2f, 0.42f, z}},
        {"right_elbow", {0.25f, 0.15f, z}},
        {"right_wrist", {0.27f, -0.05f, z}},
        {"right_hand", {0.28f, -0.12f, z}},
        {"left_hip", {-0.1f, -0.1f, z}},
        {"left_knee", {-0.11f, -0.45f, z}},
        {"left_ankle", {-0.11f, -0.8f, z}},
        {"left_foot", {-0.11f, -0.85f, z}},
        {"right_hip", {0.1f, -0.1f, z}},
        {"right_knee", {0.11f, -0.45f, z}},
        {"right_ankle", {0.11f, -0.8f, z}},
        {"right_foot", {0.11f, -0.85f, z}},
        {"spine_shoulder", {0.0f, 0.42f, z}},
        {"left_hand_tip", {-0.29f, -0.18f, z}},
        {"left_thumb", {-0.26f, -0.13f, z}},
        {"right_hand_tip", {0.29f, -0.18f, z}},
        {"right_thumb", {0.26f, -0.13f, z}},
    }};
    return joints;
}

inline ScenePoint ScenePersonPoint(SceneJoint joint) { return ScenePersonJoints()[joint].position; }

}  // namespace Qev::rgbd
