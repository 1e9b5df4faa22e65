#pragma once
// The string table of the module QevAudioTorvicTools (English alone): the
// names and descriptions of its pins and parameters and the file filter of
// its analysis file names.
#include <cstdint>

namespace Qev::torvic {

enum StringID : int {
    IDS_MIN_PITCH = 108,
    IDS_MIN_PITCH_DESCRIPTION = 109,
    IDS_MAX_PITCH = 110,
    IDS_MAX_PITCH_DESCRIPTION = 111,
    IDS_INPUT_BUFFER = 112,
    IDS_INPUT_BUFFER_DESCRIPTION = 113,
    IDS_OUTPUT_BUFFER = 114,
    IDS_OUTPUT_BUFFER_DESCRIPTION = 115,
    IDS_FILENAME_DESCRIPTION = 118,
    IDS_PARTIALS_DESCRIPTION = 120,
    IDS_PARTIALS = 125,
    IDS_FFT_SIZE = 129,
    IDS_FFT_SIZE_DESCRIPTION = 130,
    IDS_MODE_SWITCH = 131,
    IDS_MODE_SWITCH_DESCRIPTION = 132,
    IDS_SAMPLING_RATE = 133,
    IDS_SAMPLING_RATE_DESCRIPTION = 134,
    IDS_SAN2_FILENAME = 137,
    IDS_SAN2_FILENAME_DESCRIPTION = 138,
    IDS_SAN2_FILTER = 139,
    IDS_PITCH_SHIFT = 140,
    IDS_PITCH_SHIFT_DESCRIPTION = 141,
    IDS_TIME_STRETCH = 142,
    IDS_TIME_STRETCH_DESCRIPTION = 143,
    IDS_START_COMMAND = 144,
    IDS_START_COMMAND_DESCRIPTION = 145,
};

// The lookup the module registers as its string table.
const char* LookUpTorvicMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::torvic
