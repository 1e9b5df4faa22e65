#pragma once
// The string table of the module QevFiltering (language 1033): the texts that
// its blocks load by number.
#include <cstdint>

namespace Qev::filtering {

enum StringID : int {
    // Brightness/chromaticity background subtraction.
    IDS_BC_COLOR_MODEL = 1201,
    IDS_BC_WORKING_MODE = 1202,
    IDS_BC_WORKING_MODE_DESCRIPTION = 1203,
    IDS_BC_TRAINING = 1204,
    IDS_BC_RUNNING = 1205,
    IDS_BC_INPUT = 5068,
    IDS_BC_INPUT_DESCRIPTION = 5069,
    IDS_BC_FOREGROUND = 5070,
    IDS_BC_FOREGROUND_DESCRIPTION = 5071,
};

// The lookup the module registers as its string table.
const char* LookUpFilteringMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::filtering
