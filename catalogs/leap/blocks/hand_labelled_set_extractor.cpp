#include "catalogs/leap/blocks/hand_labelled_set_extractor.h"

#include "catalogs/leap/datatypes/leap_interfaces.h"

namespace Qev::leap {

namespace {

constexpr Feature kFeatures[] = {
    {"Positions Parameter", "Activate Positions",
     "If set to TRUE, the block will generate an output of Palms Positions LabelledSet", "Palms Position",
     "Palms Positions", "LabelledSet of Palms Positions", "Palms Positions", "LabelledSet of Palms Positions",
     FeatureKind::Point},
    {"Stabilized Positions Parameter", "Activate Stabilized Positions",
     "If set to TRUE, the block will generate an output of Stabilized Palms Positions LabelledSet",
     "Stabilized Palms Position", "Stabilized Palms Positions", "LabelledSet of Stabilized Palms Positions",
     "Stabilized Palms Positions", "LabelledSet of Stabilized Palms Positions", FeatureKind::Point},
    {"Velocities Parameter", "Activate Velocities",
     "If set to TRUE, the block will generate an output of Palms Velocities LabelledSet", "Palms Velocities",
     "Palms Velocities", "LabelledSet of Palms Velocities(Vector3DDouble)", "Palms Velocities",
     "LabelledSet of Palms Velocities(Vector3DDouble)", FeatureKind::Vector},
    {"Sphere Radius Parameter", "Activate Sphere Radius",
     "If set to TRUE, the block will generate an output of Palms Spheres Radius Labelled Set", "Palms Sphere Radius",
     "Palms Spheres Radius", "LabelledSet of Palms Spheres Radius(Double)", "Palms Spheres Radius",
     "LabelledSet of Palms Sphere Radius(Double)", FeatureKind::Double},
};

constexpr ExtractorPins kPins{"Input Hands", "Hands LabelledSet", "LabelledSet of Hands", kHandClassID, kFeatures,
                              false};

}  // namespace

CExtractorFromHandLabelledSet::CExtractorFromHandLabelledSet(const OBJECT_CREATIONCTX* context)
    : CLabelledSetExtractor(context, kPins)
{
}

std::int32_t CExtractorFromHandLabelledSet::ReadItem(IDatatype* item, std::vector<FeatureValue>& values)
{
    IHand& hand = *interface_cast<IHand>(item);
    hand.GetPalmPosition(values[0].xyz[0], values[0].xyz[1], values[0].xyz[2]);
    hand.GetStabilizedPalmPosition(values[1].xyz[0], values[1].xyz[1], values[1].xyz[2]);
    hand.GetPalmVelocity(values[2].xyz[0], values[2].xyz[1], values[2].xyz[2]);
    values[3].number = hand.GetSphereRadius();
    return hand.GetID();
}

}  // namespace Qev::leap
