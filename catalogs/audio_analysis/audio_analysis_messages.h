#pragma once
// The string table of the module QevAudioAnalysis (English alone): the names
// and descriptions of its pins and parameters, a pair of ids each, both with
// the same text.
#include <cstdint>

namespace Qev::audio_analysis {

enum StringID : int {
    IDS_INPUT_BUFFER = 112,
    IDS_INPUT_BUFFER_DESCRIPTION = 113,
    IDS_OUTPUT_BUFFER = 114,
    IDS_OUTPUT_BUFFER_DESCRIPTION = 115,
    IDS_WINDOW_TYPE = 116,
    IDS_WINDOW_TYPE_DESCRIPTION = 117,
    IDS_OUTPUT_SCALAR = 126,
    IDS_OUTPUT_SCALAR_DESCRIPTION = 127,
    IDS_OUTPUT_FFT_BUFFER = 129,
    IDS_OUTPUT_FFT_BUFFER_DESCRIPTION = 130,
    IDS_INPUT_FFT_BUFFER = 131,
    IDS_INPUT_FFT_BUFFER_DESCRIPTION = 132,
    IDS_MIN_PITCH = 136,
    IDS_MIN_PITCH_DESCRIPTION = 137,
    IDS_MAX_PITCH = 138,
    IDS_MAX_PITCH_DESCRIPTION = 139,
    // The filter flag's description comes before its name.
    IDS_FILTER_FLAG_DESCRIPTION = 140,
    IDS_FILTER_FLAG = 141,
    IDS_FFT_SIZE = 150,
    IDS_FFT_SIZE_DESCRIPTION = 151,
    IDS_WINDOW_SIZE = 152,
    IDS_WINDOW_SIZE_DESCRIPTION = 153,
    IDS_INPUT_SCALAR = 154,
    IDS_INPUT_SCALAR_DESCRIPTION = 155,
    IDS_FRAME_SIZE = 156,
    IDS_FRAME_SIZE_DESCRIPTION = 157,
    IDS_SAMPLING_RATE = 158,
    IDS_SAMPLING_RATE_DESCRIPTION = 159,
    IDS_MODULATION_TYPE = 160,
    IDS_MODULATION_TYPE_DESCRIPTION = 161,
    IDS_CARRIER_FREQUENCY = 162,
    IDS_CARRIER_FREQUENCY_DESCRIPTION = 163,
};

// The lookup the module registers as its string table.
const char* LookUpAudioAnalysisMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::audio_analysis
