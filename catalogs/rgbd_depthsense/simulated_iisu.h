#pragma once
// The simulated iisu source (QEV_RGBD_SIMULATED=1): depth, colour and label
// frames of the shared synthetic scene at kSimulatedWidth x kSimulatedHeight,
// 30 frames a second, with one active user (user 1, the scene's person)
// whose centre of mass stands kSimulatedDistance metres in front of the
// camera, 21 key points of which all but the left foot are confident
// (kSimulatedConfidence, the left foot kSimulatedLowConfidence), three
// centroids, and a scene whose camera stands kSimulatedHeightAboveFloor
// metres above the floor.
#include <memory>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_depthsense/iisu_frames.h"
#include "catalogs/rgbd_depthsense/iisu_middleware.h"

namespace Qev::iisu {

inline constexpr int kSimulatedWidth = 160;
inline constexpr int kSimulatedHeight = 120;
inline constexpr float kSimulatedDistance = rgbd::kScenePersonDistance;
inline constexpr float kSimulatedHeightAboveFloor = 1.0f;
inline constexpr float kSimulatedConfidence = 0.9f;
inline constexpr float kSimulatedLowConfidence = 0.2f;
inline constexpr int kSimulatedCentroids = 3;

// The key points in the middleware's order (pelvis, waist, collar, neck,
// head, the right arm and leg, the left arm and leg) as the scene's joints.
inline constexpr rgbd::SceneJoint kKeyPointSceneJoints[kJointCount] = {
    rgbd::kSceneSpineBase,     rgbd::kSceneSpineMid,     rgbd::kSceneSpineShoulder, rgbd::kSceneNeck,
    rgbd::kSceneHead,          rgbd::kSceneRightShoulder, rgbd::kSceneRightElbow,   rgbd::kSceneRightWrist,
    rgbd::kSceneRightHand,     rgbd::kSceneRightHip,     rgbd::kSceneRightKnee,     rgbd::kSceneRightAnkle,
    rgbd::kSceneRightFoot,     rgbd::kSceneLeftShoulder, rgbd::kSceneLeftElbow,     rgbd::kSceneLeftWrist,
    rgbd::kSceneLeftHand,      rgbd::kSceneLeftHip,      rgbd::kSceneLeftKnee,      rgbd::kSceneLeftAnkle,
    rgbd::kSceneLeftFoot,
};

std::unique_ptr<IIisuHandle> MakeSimulatedHandle();

}  // namespace Qev::iisu
