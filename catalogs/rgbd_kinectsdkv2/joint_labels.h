#pragma once
// The labels of a tracked body's 25 joints, by joint index.
#include "catalogs/rgbd_kinectsdkv2/sensor/kinect2_runtime.h"

namespace Qev::kinect2 {

inline constexpr const char* kJointLabels[kJointCount] = {
    "spine_base", "spine", "neck", "head", "left_shoulder", "left_elbow", "left_wrist", "left_hand",
    "right_shoulder", "right_elbow", "right_wrist", "right_hand", "left_hip", "left_knee", "left_ankle",
    "left_foot", "right_hip", "right_knee", "right_ankle", "right_foot", "spine_shoulder", "left_fingertip",
    "left_thumb", "right_fingertip", "right_thumb"};

}  // namespace Qev::kinect2
