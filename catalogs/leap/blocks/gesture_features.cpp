#include "catalogs/leap/blocks/gesture_features.h"

namespace Qev::leap {

namespace {

enum Parameter : std::int32_t { kDuration, kState, kType, kHands, kPointables };

constexpr ItemParameter kParameters[] = {
    {"durationparam", "Activate Duration",
     "If set to TRUE, the block will generate an output showing the Gesture's duration in milliseconds", true},
    {"stateparam", "Activate State", "If set to TRUE, the block will generate an output showing the state of the Gesture",
     true},
    {"typeparam", "Activate Type",
     "If set to TRUE, the block will generate an output showing the type of the Gesture performed ", true},
    {"handlistparam", "Activate Hands List ID",
     "If set to TRUE, the block will generate an output showing the IDs of the Hands involved in the Gesture", true},
    {"pointlistparam", "Activate Pointables List ID",
     "If set to TRUE, the block will generate an output showing the IDs of the Pointables involved in the Gesture ",
     true},
};

constexpr const char* kStateText = "State of the Gesture. It could be : INVALID, START, PROGRESS, STOP";
constexpr const char* kTypeText = "Type of the Gesture. It could be: Invalid, Swipe, Circle, Screen Tap, Key Tap";
constexpr const char* kHandsText = "List of the IDs of the associated Hands to the Gesture";
constexpr const char* kPointablesText = "List of the IDs of the associated Pointables to the Gesture";

constexpr ItemOutput kOutputs[] = {
    {"Id", "ID", "ID of the Gesture", "ID of the Gesture", FeatureKind::String, -1},
    {"Duration", "Duration", "Duration of the Gesture, in milliseconds", "Duration of the Gesture, in milliseconds",
     FeatureKind::Int, kDuration},
    {"State", "State", kStateText, kStateText, FeatureKind::String, kState},
    {"Type", "Type", kTypeText, kTypeText, FeatureKind::String, kType},
    {"HandsIDList", "Hands ID List", kHandsText, kHandsText, FeatureKind::List, kHands},
    {"PointablesIDList", "Pointables ID List", kPointablesText, kPointablesText, FeatureKind::List, kPointables},
};

constexpr ItemPins kPins{"Gesture", "Gesture", "Input Gesture", kGestureClassID, kParameters, kOutputs, false};

}  // namespace

CGestureFeatures::CGestureFeatures(const OBJECT_CREATIONCTX* context) : CItemFeatures(context, kPins) {}

std::int32_t CGestureFeatures::ReadItem(std::vector<FeatureValue>& values)
{
    IGesture& gesture = *m_gesture;
    values[1].integer = gesture.GetDuration();
    values[2].text = gesture.GetState();
    values[3].text = gesture.GetType();
    values[4].ids = gesture.GetHandIDs();
    values[5].ids = gesture.GetPointableIDs();
    return gesture.GetID();
}

}  // namespace Qev::leap
