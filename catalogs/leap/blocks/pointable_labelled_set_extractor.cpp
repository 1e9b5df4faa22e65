#include "catalogs/leap/blocks/pointable_labelled_set_extractor.h"

#include "catalogs/leap/datatypes/leap_interfaces.h"

namespace Qev::leap {

namespace {

constexpr Feature kFeatures[] = {
    {"tp_param", "Activate Tips Positions", "If set to TRUE, the block will generate an output of Tips Positions",
     "tipPositionLS", "TipPositionLS", "LabelledSet of Tips Positions", "tipPositionLS",
     "LabelledSet of Tips Positions", FeatureKind::Point},
    {"stp_param", "Activate Stabilized Tips Positions",
     "If set to TRUE, the block will generate an output of Stabilized Tips Positions", "stabilizedTipPositionLS",
     "StabilizedTipPositionLS",
     "LabelledSet of Stabilized Tips Positions. Stabilized means fit for 2D user interface interaction",
     "stabilizedTipPositionLS",
     "LabelledSet of Stabilized Tips Positions. Stabilized means fit for 2D user interface interaction",
     FeatureKind::Point},
    {"vel_param", "Activate Velocities", "If set to TRUE, the block will generate an output of Velocities LabelledSet",
     "velocityLS", "VelocityLS", "LabelledSet of Velocities(Vector3DDouble)", "velocityLS",
     "LabelledSet of Velocities(Vector3DDouble)", FeatureKind::Vector},
    {"timevisibleparam", "Activate Times Visible",
     "If set to TRUE, the block will generate an output of Times Visible LabelledSet", "timeVisibleLS",
     "TimeVisibleLS", "LabelledSet of Times Visible(Double)", "timeVisibleLS", "LabelledSet of Times Visible(Double)",
     FeatureKind::Double},
    {"touchdistance_param", "Activate Touch Distances",
     "If set to TRUE, the block will generate an output of Touch Distances LabelledSet", "touchDistanceLS",
     "TouchDistanceLS", "LabelledSet of Touch Distances(Double)", "touchDistanceLS",
     "LabelledSet of Touch Distances(Double)", FeatureKind::Double},
    {"width_param", "Activate Widths", "If set to TRUE, the block will generate an output of Widths Labelled Set",
     "widthLS", "WidthLS", "LabelledSet of Widths(Double) of tips", "widthLS", "LabelledSet of Widths(Double)",
     FeatureKind::Double},
    {"length_param", "Activate Lengths", "If set to TRUE, the block will generate an output of Lengths Labelled Set",
     "lengthLS", "LengthLS", "LabelledSet of Lengths(Double) of tips", "lengthLS", "LabelledSet of Lengths(Double)",
     FeatureKind::Double},
};

constexpr ExtractorPins kPins{"pointablesLS", "Pointables LabelledSet", "LabelledSet of Pointables",
                              kPointableClassID, kFeatures, false};

}  // namespace

CExtractorfromPointableLabelledSet::CExtractorfromPointableLabelledSet(const OBJECT_CREATIONCTX* context)
    : CLabelledSetExtractor(context, kPins)
{
}

std::int32_t CExtractorfromPointableLabelledSet::ReadItem(IDatatype* item, std::vector<FeatureValue>& values)
{
    IPointable& pointable = *interface_cast<IPointable>(item);
    pointable.GetTipPosition(values[0].xyz[0], values[0].xyz[1], values[0].xyz[2]);
    pointable.GetStabilizedTipPosition(values[1].xyz[0], values[1].xyz[1], values[1].xyz[2]);
    pointable.GetTipVelocity(values[2].xyz[0], values[2].xyz[1], values[2].xyz[2]);
    values[3].number = pointable.GetTimeVisible();
    values[4].number = pointable.GetTouchDistance();
    values[5].number = pointable.GetWidth();
    values[6].number = pointable.GetLength();
    return pointable.GetID();
}

}  // namespace Qev::leap
