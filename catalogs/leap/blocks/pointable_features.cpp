#include "catalogs/leap/blocks/pointable_features.h"

namespace Qev::leap {

namespace {

enum Parameter : std::int32_t { kAngles, kPosition, kStabilized, kTime, kVelocity, kTouch, kLength, kWidth };

constexpr ItemParameter kParameters[] = {
    {"Angles", "Show Angles",
     "If set to TRUE, the block will generate 3 more outputs, showing the 3 angles formed by the Hand with the 3 "
     "plane created by the axis",
     false},
    {"Position", "Activate Position", "If set to TRUE, the block will generate an output showing the position of the point",
     true},
    {"StabilizedPosition", "Activate Stabilized Position",
     "If set to TRUE, the block will generate an output showing the stabilized position of the point", true},
    {"TimeVisible", "Activate Time Visible",
     "If set to TRUE, the block will generate an output showing the time visibile since the point has been tracked",
     true},
    {"Velocity", "Activate Velocity", "If set to TRUE, the block will generate an output showing the velocity of the point",
     true},
    {"TouchDistance", "Activate Touch Distance",
     "If set to TRUE, the block will generate an output showing the touch distance from an imaginary vertical plane, "
     "positioned above the device ",
     true},
    {"Length", "Activate Length",
     "If set to TRUE, the block will generate an output showing the estimated length of the finger/tool", true},
    {"Width", "Activate Width",
     "If set to TRUE, the block will generate an output showing the estimated width of the finger/tool", true},
};

constexpr const char* kPitch = "Rotation angle(in degrees) with respect to X-axis";
constexpr const char* kRoll = "Rotation angle(in degrees) with respect to Z-axis";
constexpr const char* kYaw = "Rotation angle(in degrees) with respect to Y-axis";
constexpr const char* kStabilizedText =
    "Stabilized Position of the Pointable. Stabilized position is optimized to get better performance in 2D "
    "applications";

constexpr ItemOutput kOutputs[] = {
    {"ID", "ID", "ID of the Pointable", "ID of the Pointable", FeatureKind::String, -1},
    {"Position", "Position", "Position of the Pointable", "Position of the Pointable", FeatureKind::Point,
     kPosition},
    {"StabPosition", "Stabilized Position", kStabilizedText, kStabilizedText, FeatureKind::Point, kStabilized},
    {"TimeVisible", "Time Visible", "The time of visibility of the Pointable", "The time of visibility of the Pointable",
     FeatureKind::Double, kTime},
    {"Velocity", "Velocity", "Velocity Vector of the Pointable", "Velocity Vector of the Pointable",
     FeatureKind::Vector, kVelocity},
    {"TouchDistance", "Touch Distance", "Touch Distance of the Pointable", "Touch Distance of the Pointable",
     FeatureKind::Double, kTouch},
    {"Length", "Length", "Estimated length of the Pointable", "Estimated length of the Pointable",
     FeatureKind::Double, kLength},
    {"Width", "Width", "Estimated width of the Pointable", "Estimated width of the Pointable", FeatureKind::Double,
     kWidth},
    {"Pitch", "Pitch", kPitch, kPitch, FeatureKind::Double, kAngles},
    {"Roll", "Roll", kRoll, kRoll, FeatureKind::Double, kAngles},
    {"Yaw", "Yaw", kYaw, kYaw, FeatureKind::Double, kAngles},
};

constexpr ItemPins kPins{"Pointable", "Pointable", "Pointable tracked by Leap Motion", kPointableClassID, kParameters,
                         kOutputs, false};

}  // namespace

CPointableFeatures::CPointableFeatures(const OBJECT_CREATIONCTX* context) : CItemFeatures(context, kPins) {}

std::int32_t CPointableFeatures::ReadItem(std::vector<FeatureValue>& values)
{
    IPointable& pointable = *m_pointable;
    pointable.GetTipPosition(values[1].xyz[0], values[1].xyz[1], values[1].xyz[2]);
    pointable.GetStabilizedTipPosition(values[2].xyz[0], values[2].xyz[1], values[2].xyz[2]);
    values[3].number = pointable.GetTimeVisible();
    pointable.GetTipVelocity(values[4].xyz[0], values[4].xyz[1], values[4].xyz[2]);
    values[5].number = pointable.GetTouchDistance();
    values[6].number = pointable.GetLength();
    values[7].number = pointable.GetWidth();
    values[8].number = pointable.GetPitch();
    values[9].number = pointable.GetRoll();
    values[10].number = pointable.GetYaw();
    return pointable.GetID();
}

}  // namespace Qev::leap
