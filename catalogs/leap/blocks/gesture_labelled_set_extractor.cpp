#include "catalogs/leap/blocks/gesture_labelled_set_extractor.h"

#include "catalogs/leap/datatypes/leap_interfaces.h"

namespace Qev::leap {

namespace {

constexpr Feature kFeatures[] = {
    {"type_param", "Activate Types Output",
     "If set to TRUE, the block will generate an output of Types LabelledSet", "type", "Types",
     "LabelledSet of Types(String)", "Types", "LabelledSet of Types(String)", FeatureKind::String},
    {"duration_param", "Activate Durations Output",
     "If set to TRUE, the block will generate an output of Durations LabelledSet", "duration", "Durations",
     "LabelledSet of Durations(Double)", "Durations", "LabelledSet of Durations(Double)", FeatureKind::Int},
    {"state_param", "Activate States Output",
     "If set to TRUE, the block will generate an output of States LabelledSet", "state", "States",
     "LabelledSet of States(String)", "States", "LabelledSet of States(String)", FeatureKind::String},
};

constexpr ExtractorPins kPins{"gestureLS", "gestureLS", "LabelledSet of Gestures", kGestureClassID, kFeatures, true};

}  // namespace

CExtractorFromGestureLabelledSet::CExtractorFromGestureLabelledSet(const OBJECT_CREATIONCTX* context)
    : CLabelledSetExtractor(context, kPins)
{
}

std::int32_t CExtractorFromGestureLabelledSet::ReadItem(IDatatype* item, std::vector<FeatureValue>& values)
{
    IGesture& gesture = *interface_cast<IGesture>(item);
    values[0].text = gesture.GetType();
    values[1].integer = gesture.GetDuration();
    values[2].text = gesture.GetState();
    return gesture.GetID();
}

}  // namespace Qev::leap
