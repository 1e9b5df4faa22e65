#pragma once
// The string table of the module QevBaseAudio: the texts its blocks take by
// id, each in English (1033) and Italian (1040).
#include <cstdint>

namespace Qev::base_audio {

enum StringID : int {
    // AudioMixer ("mixing_channel").
    IDS_MIXING_MATRIX = 1511,
    IDS_MIXING_MATRIX_DESCRIPTION = 1512,
    IDS_MIXING_NO_COLUMN = 1513,
    IDS_MIXING_INPUT = 1514,
    IDS_MIXING_OUTPUT = 1540,
    IDS_MIXING_OUTPUT_DESCRIPTION = 1541,
};

// The lookup the module registers as its string table.
const char* LookUpBaseAudioMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::base_audio
