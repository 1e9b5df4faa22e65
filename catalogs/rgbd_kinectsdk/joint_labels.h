#pragma once
// The labels of a tracked user's joints, by skeleton position index.
#include "catalogs/rgbd_kinectsdk/sensor/nui_runtime.h"

namespace Qev::kinect {

inline constexpr const char* kJointLabels[kJointCount] = {
    "hip_center", "spine", "shoulder_center", "head", "left_shoulder", "left_elbow", "left_wrist",
    "left_hand", "right_shoulder", "right_elbow", "right_wrist", "right_hand", "left_hip", "left_knee",
    "left_ankle", "left_foot", "right_hip", "right_knee", "right_ankle", "right_foot"};

}  // namespace Qev::kinect
