#pragma once
// The joint names of the two motion-capture layouts that CreateSkeleton3D
// reads, in vector order, written out for the tests and the gallery, which
// check the block against them.
#include <string>
#include <vector>

namespace Qev::testing {

inline const std::vector<std::string> kXsensJointNames = {
    "PELVIS", "L5", "L3", "T12", "T8", "NECK", "HEAD", "RIGHT_SHOULDER", "RIGHT_UPPER_ARM", "RIGHT_FOREARM",
    "RIGHT_HAND", "LEFT_SHOULDER", "LEFT_UPPER_ARM", "LEFT_FOREARM", "LEFT_HAND", "RIGHT_UPPER_LEG",
    "RIGHT_LOWER_LEG", "RIGHT_FOOT", "RIGHT_TOE", "LEFT_UPPER_LEG", "LEFT_LOWER_LEG", "LEFT_FOOT", "LEFT_TOE",
    "PROP1", "PROP2", "PROP3", "PROP4",
};

// "Right_Ankle" names joints 8 and 9.
inline const std::vector<std::string> kAnimazooJointNames = {
    "Hip", "Left_Upper_Leg", "Left_Lower_Leg", "Left_Ankle", "Left_Heel", "Left_Toe", "Right_Upper_Leg",
    "Right_Lower_Leg", "Right_Ankle", "Right_Ankle", "Right_Heel", "Right_Toe", "Lower_Spine", "Upper_Spine",
    "Left_Shoulder", "Left_Upper_Arm", "Left_Lower_Arm", "Left_Hand", "Right_Shoulder", "Right_Upper_Arm",
    "Right_Lower_Arm", "Right_Hand", "Right_Fingers", "Neck", "Head", "Crown",
};

}  // namespace Qev::testing
