#include "catalogs/base/base_messages.h"

#include "common/text/string_table.h"

namespace Qev::base {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_THRESHOLD_INPUT, kEnglish, "Input"},
    {IDS_THRESHOLD_INPUT_DESCRIPTION, kEnglish, "Input value."},
    {IDS_THRESHOLD_OUTPUT, kEnglish, "Output"},
    {IDS_THRESHOLD_OUTPUT_DESCRIPTION, kEnglish,
     "An output bang is returned whenever the given threshold is crossed."},
    {IDS_THRESHOLD_MODE, kEnglish, "Crossing direction"},
    {IDS_THRESHOLD_MODE_DESCRIPTION, kEnglish,
     "Three directions for threshold crossing are available: upward, downward,and both."},
    {IDS_THRESHOLD_VALUE, kEnglish, "Threshold"},
    {IDS_THRESHOLD_VALUE_DESCRIPTION, kEnglish, "The value of the threshold."},
    {IDS_SPECIAL_CHAR_TYPE, kEnglish, "Special Char"},
    {IDS_SPECIAL_CHAR_TYPE_DESCRIPTION, kEnglish, "Special Char"},
    {IDS_SPECIAL_CHAR_OUTPUT, kEnglish, "String"},
    {IDS_SPECIAL_CHAR_OUTPUT_DESCRIPTION, kEnglish, "String"},
    {IDS_COUNTER_INPUT, kEnglish, "Input"},
    {IDS_COUNTER_INPUT_DESCRIPTION, kEnglish, "Input Descrption"},
    {IDS_COUNTER_OUTPUT, kEnglish, "Output"},
    {IDS_COUNTER_OUTPUT_DESCRIPTION, kEnglish, "Output Description"},
    {IDS_COUNTER_TYPE, kEnglish, "Type"},
    {IDS_COUNTER_TYPE_DESCRIPTION, kEnglish, "Type Description"},
    {IDS_COUNTER_INTEGER, kEnglish, "Integer"},
    {IDS_COUNTER_REAL, kEnglish, "Real"},
    {IDS_COUNTER_RESET, kEnglish, "Reset"},
    {IDS_COUNTER_RESET_DESCRIPTION, kEnglish, "Reset Description"},
    {IDS_COUNTER_START, kEnglish, "Start"},
    {IDS_COUNTER_START_DESCRIPTION, kEnglish, "Start Description"},
    {IDS_COUNTER_STEP, kEnglish, "Step"},
    {IDS_COUNTER_STEP_DESCRIPTION, kEnglish, "Step Description"},
    {IDS_COUNTER_BEGIN, kEnglish, "Begin"},
    {IDS_COUNTER_BEGIN_DESCRIPTION, kEnglish, "Begin Description"},
    {IDS_COUNTER_END, kEnglish, "End"},
    {IDS_COUNTER_END_DESCRIPTION, kEnglish, "End Description"},
    {IDS_COUNTER_BOUNDING, kEnglish, "Bounding mode"},
    {IDS_COUNTER_BOUNDING_DESCRIPTION, kEnglish,
     "Specifies whether the counter is bounded (stops counting after a given bound is reached), unbounded (counts "
     "forever) or circular (restart from the beginning after a given bound is reached)."},
    {IDS_COUNTER_STOP_DESCRIPTION, kEnglish, "Stop Description"},
    {IDS_COUNTER_UNBOUNDED, kEnglish, "Unbounded counter"},
    {IDS_COUNTER_BOUNDED, kEnglish, "Bounded counter"},
    {IDS_COUNTER_CIRCULAR, kEnglish, "Circular counter"},
    {IDS_COUNTER_STOP, kEnglish, "Stop"},
    {IDS_COUNTER_CUSTOM_RESET, kEnglish, "Custom reset value"},
    {IDS_COUNTER_CUSTOM_RESET_DESCRIPTION, kEnglish,
     "When the counter is reset, and the reset mode is set to custom value, this value is used."},
    {IDS_COUNTER_RESET_MODE, kEnglish, "Reset mode"},
    {IDS_COUNTER_START_MODE, kEnglish, "Start mode"},
    {IDS_COUNTER_SPECIAL_EVENTS, kEnglish, "ActivateOnSpecialEvents"},
    {IDS_COUNTER_SPECIAL_EVENTS_DESCRIPTION, kEnglish,
     "Specifies whether the block activates on special events such as PatchStart, or triggering the Reset command. "
     "If true, these events causes a block activation, if false the block just activates when an input changes. "
     "Note that the events are not actually counted (e.g., on patch start a zero count is generated), however, the "
     "number of activation of the blocks will differ from the number of inputs."},
    {IDS_COUNTER_RESET_MODE_DESCRIPTION, kEnglish,
     "Specifies the behaviour when the counter is reset. The counter can reset to the initial value (Begin) or to a "
     "custom value."},
    {IDS_COUNTER_START_MODE_DESCRIPTION, kEnglish,
     "Specifies whether the counter automatically start counting when the patch is initialized (Auto) or whether "
     "counting must be explicitelly started via the Start command."},
    {IDS_SETRESET_SET, kEnglish, "Set"},
    {IDS_SETRESET_SET_DESCRIPTION, kEnglish, "Set the output to true."},
    {IDS_SETRESET_RESET, kEnglish, "Reset"},
    {IDS_SETRESET_RESET_DESCRIPTION, kEnglish, "Reset the output to false."},
    {IDS_SETRESET_OUTPUT, kEnglish, "Output"},
    {IDS_SETRESET_OUTPUT_DESCRIPTION, kEnglish, "Active"},
    {IDS_SETRESET_INITIAL, kEnglish, "Initial state"},
    {IDS_SETRESET_INITIAL_DESCRIPTION, kEnglish,
     "Use this parameter to set the initial state of the flip-flop, i.e., whether at the start of the patch it "
     "should be set or reset."},
    {IDS_SETRESET_UNDEFINED, kEnglish, "Undefined behaviour"},
    {IDS_SETRESET_UNDEFINED_DESCRIPTION, kEnglish,
     "This option let you manually specify the behaviour of the block in cases where the behaviour is usually "
     "undefined (set-reset bot specified at the same time). If set to ignore the behaviour is undefined, thus, a "
     "warning is given and no output is generated. The other options let you choose which is the prioritary "
     "input."},
    {IDS_SETRESET_IGNORE, kEnglish, "Ignore"},
    {IDS_SETRESET_SET_WINS, kEnglish, "Set"},
    {IDS_SETRESET_RESET_WINS, kEnglish, "Reset"},
    {IDS_TRIGGER_INPUT, kEnglish, "Trigger name"},
    {IDS_TRIGGER_INPUT_DESCRIPTION, kEnglish, "Trigger input description"},
    {IDS_TRIGGER_OUTPUT, kEnglish, "Trigger Output name"},
    {IDS_TRIGGER_OUTPUT_DESCRIPTION, kEnglish, "Trigger Output description"},
    {IDS_TRIGGER_PARAMETER, kEnglish, "Trigger close parameter"},
    {IDS_TRIGGER_PARAMETER_DESCRIPTION, kEnglish, "Trigger close parameter description"},
    {IDS_GRAY_INPUT, kEnglish, "InputImage"},
    {IDS_GRAY_INPUT_DESCRIPTION, kEnglish, "Gray scaled input image"},
    {IDS_GRAY_RED, kEnglish, "FractionRed"},
    {IDS_GRAY_RED_DESCRIPTION, kEnglish, "Red component of the output image"},
    {IDS_GRAY_GREEN, kEnglish, "FractionGreen"},
    {IDS_GRAY_GREEN_DESCRIPTION, kEnglish, "Green component of the output image"},
    {IDS_GRAY_BLUE, kEnglish, "FractionBlue"},
    {IDS_GRAY_BLUE_DESCRIPTION, kEnglish, "Blue component of the output image"},
    {IDS_GRAY_OUTPUT, kEnglish, "OutputImage"},
    {IDS_GRAY_OUTPUT_DESCRIPTION, kEnglish, "RGB colored output image"},
    {IDS_GRAY_COLOR_MODEL, kEnglish, "Color model"},
    {IDS_GRAY_COLOR_MODEL_DESCRIPTION, kEnglish, "Color model of the output image."},
    {IDS_GRAY_RGB, kEnglish, "RGB"},
    {IDS_GRAY_BGR, kEnglish, "BGR"},
    {IDS_HISTOGRAM_INPUT, kEnglish, "Input Image"},
    {IDS_HISTOGRAM_INPUT_DESCRIPTION, kEnglish, "Input Image"},
    {IDS_HISTOGRAM_OUTPUT, kEnglish, "Matrix"},
    {IDS_HISTOGRAM_OUTPUT_DESCRIPTION, kEnglish, "Histogram of image"},
};

}  // namespace

const char* LookUpBaseMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::base
