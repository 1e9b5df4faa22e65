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
    // Image blocks.
    IDS_DURATION = 1212,
    IDS_ALGORITHMS = 2000,
    IDS_SQR_DISTANCE_FULL = 2001,
    IDS_SQR_DISTANCE_VALID = 2002,
    IDS_SQR_DISTANCE_SAME = 2003,
    IDS_CROSS_CORR_FULL = 2004,
    IDS_CROSS_CORR_VALID = 2005,
    IDS_CROSS_CORR_SAME = 2006,
    IDS_CROSS_CORR_FULL_LEVEL = 2007,
    IDS_CROSS_CORR_VALID_LEVEL = 2008,
    IDS_CROSS_CORR_SAME_LEVEL = 2009,
    IDS_INPUT_STREAM = 2010,
    IDS_TEMPLATE = 2011,
    IDS_OUTPUT_STREAM = 2012,
};

// The lookup the module registers as its string table.
const char* LookUpFilteringMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::filtering
