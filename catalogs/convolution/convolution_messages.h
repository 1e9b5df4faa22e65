#pragma once
// The string table of the module QevConvolution (English alone): the names
// and descriptions of its pins and parameters, the file filter of its file
// names and the texts of its correlation blocks' errors.
#include <cstdint>

namespace Qev::convolution {

enum StringID : int {
    IDS_INPUT_BUFFER = 112,
    IDS_INPUT_BUFFER_DESCRIPTION = 113,
    IDS_OUTPUT_BUFFER = 114,
    IDS_OUTPUT_BUFFER_DESCRIPTION = 115,
    IDS_GAIN = 116,
    IDS_GAIN_DESCRIPTION = 117,
    // A file name's description comes before its name.
    IDS_FILENAME_DESCRIPTION = 118,
    IDS_FILENAME = 119,
    IDS_IR_FILTER = 120,
    IDS_INPUT1_BUFFER = 121,
    IDS_INPUT1_BUFFER_DESCRIPTION = 122,
    IDS_INPUT2_BUFFER = 123,
    IDS_INPUT2_BUFFER_DESCRIPTION = 124,
    IDS_LEARNING_MODE = 125,
    IDS_LEARNING_MODE_DESCRIPTION = 126,
    IDS_BALANCE = 127,
    IDS_BALANCE_DESCRIPTION = 128,
    IDS_ONE_CHANNEL_ONLY = 129,
    IDS_MAXIMUM_CORRELATION = 130,
    IDS_MAXIMUM_CORRELATION_DESCRIPTION = 131,
    IDS_OFFSET = 132,
    IDS_OFFSET_DESCRIPTION = 133,
    IDS_MAXIMUM_LAG = 134,
    IDS_MAXIMUM_LAG_DESCRIPTION = 135,
    IDS_CORRELATION = 136,
    IDS_CORRELATION_DESCRIPTION = 137,
    IDS_NO_REFERENCE = 138,
};

// The lookup the module registers as its string table.
const char* LookUpConvolutionMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::convolution
