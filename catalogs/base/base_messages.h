#pragma once
// The string table of the base blocks module (language 1033): the pin and
// parameter names, descriptions and combo items that its blocks take by id.
#include <cstdint>

namespace Qev::base {

enum StringID : int {
    // ThresholdCrossingDetector.
    IDS_THRESHOLD_INPUT = 110,
    IDS_THRESHOLD_INPUT_DESCRIPTION = 111,
    IDS_THRESHOLD_OUTPUT = 112,
    IDS_THRESHOLD_OUTPUT_DESCRIPTION = 113,
    IDS_THRESHOLD_MODE = 114,
    IDS_THRESHOLD_MODE_DESCRIPTION = 115,
    IDS_THRESHOLD_VALUE = 116,
    IDS_THRESHOLD_VALUE_DESCRIPTION = 117,
    // Set-Reset.
    IDS_SETRESET_SET = 8064,
    IDS_SETRESET_SET_DESCRIPTION = 8065,
    IDS_SETRESET_RESET = 8066,
    IDS_SETRESET_RESET_DESCRIPTION = 8067,
    IDS_SETRESET_OUTPUT = 8068,
    IDS_SETRESET_OUTPUT_DESCRIPTION = 8069,
    IDS_SETRESET_INITIAL = 8070,
    IDS_SETRESET_INITIAL_DESCRIPTION = 8071,
    IDS_SETRESET_UNDEFINED = 8086,
    IDS_SETRESET_UNDEFINED_DESCRIPTION = 8087,
    IDS_SETRESET_IGNORE = 8088,
    IDS_SETRESET_SET_WINS = 8089,
    IDS_SETRESET_RESET_WINS = 8090,
};

// The lookup the module registers as its string table.
const char* LookUpBaseMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::base
