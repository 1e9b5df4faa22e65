#include "catalogs/gesture/body_movement/skeleton_proportions.h"

#include <cmath>

#include "catalogs/gesture/body_movement/skeleton_label_presets.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IGeometric3D.h"

namespace Qev::gesture {

namespace {

constexpr BoneStep kOpenNiSteps[] = {
    {"torso", "left_hip", kTrunkFraction, true},
    {"torso", "right_hip", kTrunkFraction, true},
    {"torso", "neck", kTrunkFraction, true},
    {"neck", "head", kTrunkFraction, true},
    {"neck", "left_shoulder", kShoulderFraction, true},
    {"neck", "right_shoulder", kShoulderFraction, true},
    {"left_shoulder", "left_elbow", kArmFraction, false},
    {"right_shoulder", "right_elbow", kArmFraction, false},
    {"left_elbow", "left_hand", kHandFraction, false},
    {"right_elbow", "right_hand", kHandFraction, false},
    {"left_hip", "left_knee", kLegFraction, false},
    {"right_hip", "right_knee", kLegFraction, false},
    {"right_knee", "right_foot", kLegFraction, false},
    {"left_knee", "left_foot", kLegFraction, false},
};

constexpr BoneStep kMicrosoftSdkSteps[] = {
    {"shoulder_center", "head", kTrunkFraction, false},
    {"shoulder_center", "spine", kTrunkFraction, false},
    {"shoulder_center", "left_shoulder", kTrunkFraction, false},
    {"shoulder_center", "right_shoulder", kTrunkFraction, false},
    {"shoulder_center", "hip_center", kTrunkFraction, false},
    {"left_shoulder", "left_elbow", kArmFraction, false},
    {"right_shoulder", "right_elbow", kArmFraction, false},
    {"left_elbow", "left_wrist", kArmFraction, false},
    {"right_elbow", "right_wrist", kArmFraction, false},
    {"left_wrist", "left_hand", kHandFraction, false},
    {"right_wrist", "right_hand", kHandFraction, false},
    {"hip_center", "left_hip", kArmFraction, false},
    {"hip_center", "right_hip", kArmFraction, false},
    {"left_hip", "left_knee", kLegFraction, false},
    {"right_hip", "right_knee", kLegFraction, false},
    {"right_knee", "right_ankle", kLegFraction, false},
    {"left_knee", "left_ankle", kLegFraction, false},
    {"right_ankle", "right_foot", kLegFraction, false},
    {"left_ankle", "left_foot", kLegFraction, false},
};

IGeometricPoint3DDouble& PointOf(ILabelledSet& skeleton, const char* label)
{
    return *CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(skeleton.GetItem(label)));
}

void Move(ILabelledSet& skeleton, const char* label, const double offset[3])
{
    CheckCastResult(dynamic_cast<I3DTranslate_T<double>*>(skeleton.GetItem(label)))
        ->Translate(offset[0], offset[1], offset[2]);
}

}  // namespace

std::span<const BoneStep> ProportionSteps(std::int32_t preset)
{
    switch (preset) {
    case OpenNiLabels:
        return kOpenNiSteps;
    case MicrosoftSdkLabels:
        return kMicrosoftSdkSteps;
    default:
        return {};
    }
}

double JointDistance(const double a[3], const double b[3])
{
    return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
}

int NormaliseProportions(ILabelledSet& skeleton, std::int32_t preset, double size)
{
    int zeroBones = 0;
    const char* centre = CentreJoint(preset);
    for (const BoneStep& step : ProportionSteps(preset)) {
        if (step.needsCentre && !skeleton.Contains(centre))
            continue;
        if (!skeleton.Contains(step.parent) || !skeleton.Contains(step.child))
            continue;
        double p[3], c[3];
        PointOf(skeleton, step.parent).GetPoint(p);
        PointOf(skeleton, step.child).GetPoint(c);
        const double length = JointDistance(p, c);
        if (!(length > 0.0) || !std::isfinite(length)) {
            ++zeroBones;
            continue;
        }
        const double f = size * step.fraction / length;
        double offset[3];
        for (int axis = 0; axis < 3; ++axis)
            offset[axis] = p[axis] + f * (c[axis] - p[axis]) - c[axis];
        Move(skeleton, step.child, offset);
        for (const SkeletonJoint& joint : PresetJoints(preset))
            if (IsDescendantJoint(preset, joint.label, step.child) && skeleton.Contains(joint.label))
                Move(skeleton, joint.label, offset);
    }
    return zeroBones;
}

}  // namespace Qev::gesture
