#pragma once
// The joint labellings that the skeleton blocks offer through their label
// preset parameter (an int with a combo of three items, in the order of
// SkeletonLabelPreset): the labels of each predefined preset, its centre
// joint and its skeleton tree (every joint but the centre has one parent).
//
// Labels are lower-case snake_case and compared exactly with the keys of a
// labelled set (case-sensitive, no trimming): "Torso" is not the OpenNI
// centre. CustomLabels names no joint at all; every lookup of it answers
// nothing. Only labels are named here: no tracker is involved, and a set may
// lack any joint of its preset (the blocks test a label before reading it).
//
// The 24-joint OpenNI labelling is the 15 core joints and nine more; the tree
// covers the core joints only.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace Qev::gesture {

enum SkeletonLabelPreset : std::int32_t { OpenNiLabels = 0, MicrosoftSdkLabels = 1, CustomLabels = 2 };
inline constexpr std::int32_t kSkeletonLabelPresetCount = 3;

// A joint of a preset and its parent in the tree (null for the centre).
struct SkeletonJoint {
    const char* label;
    const char* parent;
};

// The 15 core joints, in the order the trackers list them.
inline constexpr SkeletonJoint kOpenNiJoints[] = {
    {"torso", nullptr},
    {"neck", "torso"},
    {"head", "neck"},
    {"left_shoulder", "neck"},
    {"left_elbow", "left_shoulder"},
    {"left_hand", "left_elbow"},
    {"right_shoulder", "neck"},
    {"right_elbow", "right_shoulder"},
    {"right_hand", "right_elbow"},
    {"left_hip", "torso"},
    {"left_knee", "left_hip"},
    {"left_foot", "left_knee"},
    {"right_hip", "torso"},
    {"right_knee", "right_hip"},
    {"right_foot", "right_knee"},
};

// What the finer OpenNI labelling adds to the core joints.
inline constexpr const char* kOpenNiFineExtraLabels[] = {
    "waist",      "left_collar",    "right_collar",    "left_wrist", "right_wrist",
    "left_fingertip", "right_fingertip", "left_ankle", "right_ankle",
};

// "spine" is a leaf; "hip_center" hangs from the shoulder centre.
inline constexpr SkeletonJoint kMicrosoftSdkJoints[] = {
    {"shoulder_center", nullptr},
    {"head", "shoulder_center"},
    {"spine", "shoulder_center"},
    {"hip_center", "shoulder_center"},
    {"left_shoulder", "shoulder_center"},
    {"left_elbow", "left_shoulder"},
    {"left_wrist", "left_elbow"},
    {"left_hand", "left_wrist"},
    {"right_shoulder", "shoulder_center"},
    {"right_elbow", "right_shoulder"},
    {"right_wrist", "right_elbow"},
    {"right_hand", "right_wrist"},
    {"left_hip", "hip_center"},
    {"left_knee", "left_hip"},
    {"left_ankle", "left_knee"},
    {"left_foot", "left_ankle"},
    {"right_hip", "hip_center"},
    {"right_knee", "right_hip"},
    {"right_ankle", "right_knee"},
    {"right_foot", "right_ankle"},
};

// The joints of a preset (none for CustomLabels or an unknown value).
constexpr std::span<const SkeletonJoint> PresetJoints(std::int32_t preset)
{
    switch (preset) {
    case OpenNiLabels:
        return kOpenNiJoints;
    case MicrosoftSdkLabels:
        return kMicrosoftSdkJoints;
    default:
        return {};
    }
}

// The joint of that label in the preset, or null.
inline const SkeletonJoint* FindPresetJoint(std::int32_t preset, const char* label)
{
    for (const SkeletonJoint& joint : PresetJoints(preset))
        if (std::strcmp(joint.label, label) == 0)
            return &joint;
    return nullptr;
}

// The root of the preset's tree ("torso", "shoulder_center"), or null.
inline const char* CentreJoint(std::int32_t preset)
{
    const std::span<const SkeletonJoint> joints = PresetJoints(preset);
    return joints.empty() ? nullptr : joints.front().label;
}

// The parent of the joint, or null for the centre and for a label the preset
// does not have.
inline const char* ParentJoint(std::int32_t preset, const char* label)
{
    const SkeletonJoint* joint = FindPresetJoint(preset, label);
    return joint ? joint->parent : nullptr;
}

// Whether `label` lies below `ancestor` in the preset's tree.
inline bool IsDescendantJoint(std::int32_t preset, const char* label, const char* ancestor)
{
    for (const char* up = ParentJoint(preset, label); up; up = ParentJoint(preset, up))
        if (std::strcmp(up, ancestor) == 0)
            return true;
    return false;
}

// The joints below `label`, in the preset's order.
inline std::vector<const char*> DescendantJoints(std::int32_t preset, const char* label)
{
    std::vector<const char*> below;
    for (const SkeletonJoint& joint : PresetJoints(preset))
        if (IsDescendantJoint(preset, joint.label, label))
            below.push_back(joint.label);
    return below;
}

// The 24 labels of the finer OpenNI labelling: the core joints, then the rest.
inline std::vector<const char*> OpenNiFineLabels()
{
    std::vector<const char*> labels;
    for (const SkeletonJoint& joint : kOpenNiJoints)
        labels.push_back(joint.label);
    for (const char* label : kOpenNiFineExtraLabels)
        labels.push_back(label);
    return labels;
}

}  // namespace Qev::gesture
