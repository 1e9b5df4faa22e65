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
};

}  // namespace

const char* LookUpBaseMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::base
