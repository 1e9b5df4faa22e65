#pragma once
// The string table of the gesture module (English, 1033): the names and
// descriptions of the trajectory blocks' pins and parameters, by resource id.
#include <cstdint>

namespace Qev::gesture {

enum StringID : int {
    IDS_GET_INPUT_TRAJECTORY = 207,
    IDS_GET_INPUT_TRAJECTORY_DESCRIPTION = 208,
    IDS_ADD_INPUT_TRAJECTORY = 224,
    IDS_ADD_INPUT_TRAJECTORY_DESCRIPTION = 225,
    IDS_ADD_INPUT_POINT = 226,
    IDS_ADD_INPUT_POINT_DESCRIPTION = 227,
    IDS_ADD_OUTPUT_TRAJECTORY = 228,
    IDS_ADD_OUTPUT_TRAJECTORY_DESCRIPTION = 229,
    IDS_OUTPUT_POINT = 230,
    IDS_OUTPUT_POINT_DESCRIPTION = 231,
    IDS_GET_POINT_MODE = 232,
    IDS_GET_POINT_MODE_DESCRIPTION = 233,
    IDS_INDEX = 234,
    IDS_INDEX_DESCRIPTION = 235,
    IDS_REMOVE_OUTPUT_TRAJECTORY_DESCRIPTION = 300,
};

// The lookup the module registers as its string table.
const char* LookUpGestureMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::gesture
