#pragma once
// The module's string table (English): the texts that blocks name by id.
#include <cstdint>

namespace Qev::opencv {

enum OpenCVMessage : unsigned {
    IDS_FLOW_DX = 3060,
    IDS_FLOW_DX_DESCRIPTION = 3061,
    IDS_FLOW_DY = 3062,
    IDS_FLOW_DY_DESCRIPTION = 3063,
    IDS_FLOW_TEMPLATE_SIZE = 3064,
    IDS_FLOW_TEMPLATE_SIZE_DESCRIPTION = 3065,
    IDS_FLOW_SEARCH_AREA = 3066,
    IDS_FLOW_SEARCH_AREA_DESCRIPTION = 3067,
    IDS_FLOW_INPUT = 3068,
    IDS_FLOW_INPUT_DESCRIPTION = 3069,
    IDS_FLOW_ALGORITHM = 3070,
    IDS_FLOW_ALGORITHM_DESCRIPTION = 3071,
    IDS_FLOW_WINDOW_DESCRIPTION = 3072,
    IDS_FLOW_WINDOW = 3073,
    IDS_FLOW_INPUT2 = 3074,
    IDS_FLOW_INPUT2_DESCRIPTION = 3075,
};

// The module's lookup, registered as its string table.
const char* LookUpOpenCVMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::opencv
