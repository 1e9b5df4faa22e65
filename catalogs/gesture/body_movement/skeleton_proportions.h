#pragma once
// Skeleton proportion normalisation: every bone of a preset skeleton gets a
// standard length, a fixed fraction of one body size N, while keeping its
// direction; the preset's centre joint keeps its place.
//
// The bone steps run in their table's order. A step (parent P, child C,
// fraction k) runs only when the set holds both joints (the OpenNI trunk
// steps also need "torso"): with L the current distance from P to C, C moves
// to P + (N k / L)(C - P), and every joint below C in the preset's tree that
// the set holds moves by the same offset. A child's step therefore sees its
// parent already placed. Only positions change: labels, the set of joints
// and every point's angles stay as they are.
//
// A bone of length 0 (or of coordinates that are not numbers) has no
// direction to keep: its step is skipped, the child stays where it is, and
// the count of such steps is returned so that the caller can tell its user.
// CustomLabels has no steps.
#include <cstdint>
#include <span>

#include "qev/ILabelledSet.h"

namespace Qev::gesture {

// The fractions of the body size.
inline constexpr double kTrunkFraction = 0.2;
inline constexpr double kShoulderFraction = 0.17;
inline constexpr double kArmFraction = 0.3;
inline constexpr double kHandFraction = 0.28;
inline constexpr double kLegFraction = 0.35;

struct BoneStep {
    const char* parent;
    const char* child;
    double fraction;
    bool needsCentre;  // runs only when the set holds the preset's centre joint
};

std::span<const BoneStep> ProportionSteps(std::int32_t preset);

// The Euclidean distance between two joints' coordinates.
double JointDistance(const double a[3], const double b[3]);

// Normalises the skeleton (a labelled set of 3D double points) in place; the
// number of steps skipped for a bone of length 0. An item under a preset
// label that is not a 3D double point raises the cast exception.
int NormaliseProportions(ILabelledSet& skeleton, std::int32_t preset, double size);

}  // namespace Qev::gesture
