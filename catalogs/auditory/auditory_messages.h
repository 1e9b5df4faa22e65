#pragma once
// The string table of the module QevAuditory (English alone): the names and
// descriptions of its pins and parameters, and the text of its primitives'
// errors.
#include <cstdint>

namespace Qev::auditory {

enum StringID : int {
    IDS_BANK_INPUT = 108,
    IDS_BANK_INPUT_DESCRIPTION = 109,
    IDS_BANK_OUTPUT = 110,
    IDS_BANK_OUTPUT_DESCRIPTION = 111,
    IDS_FILTER = 118,
    IDS_FILTER_DESCRIPTION = 119,
    IDS_COCHLEOGRAM_MATRIX = 120,
    IDS_COCHLEOGRAM_MATRIX_DESCRIPTION = 121,
    IDS_COCHLEOGRAM_INPUT = 122,
    IDS_COCHLEOGRAM_INPUT_DESCRIPTION = 123,
    IDS_CHANNEL_INDEX = 129,
    IDS_CHANNEL_INDEX_DESCRIPTION = 130,
    IDS_GAIN = 131,
    IDS_GAIN_DESCRIPTION = 132,
    IDS_CUSTOM_FILTER = 133,
    IDS_CUSTOM_FILTER_DESCRIPTION = 134,
    IDS_PRIMITIVES_ERROR = 135,
    IDS_COCHLEOGRAM_IMAGE = 136,
    IDS_COCHLEOGRAM_IMAGE_DESCRIPTION = 137,
};

// The lookup the module registers as its string table.
const char* LookUpAuditoryMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::auditory
