#include "catalogs/audio_torvic_tools/torvic_messages.h"

#include "common/text/string_table.h"

namespace Qev::torvic {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_MIN_PITCH, kEnglish, "min pitch"},
    {IDS_MIN_PITCH_DESCRIPTION, kEnglish, "min pitch"},
    {IDS_MAX_PITCH, kEnglish, "max pitch"},
    {IDS_MAX_PITCH_DESCRIPTION, kEnglish, "max pitch"},
    {IDS_INPUT_BUFFER, kEnglish, "Input buffer"},
    {IDS_INPUT_BUFFER_DESCRIPTION, kEnglish, "Input buffer"},
    {IDS_OUTPUT_BUFFER, kEnglish, "Output buffer"},
    {IDS_OUTPUT_BUFFER_DESCRIPTION, kEnglish, "Output buffer"},
    {IDS_FILENAME_DESCRIPTION, kEnglish, "filename parameter"},
    {IDS_PARTIALS_DESCRIPTION, kEnglish, "n. of partials"},
    {IDS_PARTIALS, kEnglish, "n. of partials "},
    {IDS_FFT_SIZE, kEnglish, "FFT Size"},
    {IDS_FFT_SIZE_DESCRIPTION, kEnglish, "FFT Size"},
    {IDS_MODE_SWITCH, kEnglish, "mode switch"},
    {IDS_MODE_SWITCH_DESCRIPTION, kEnglish, "mode switch"},
    {IDS_SAMPLING_RATE, kEnglish, "sampling rate"},
    {IDS_SAMPLING_RATE_DESCRIPTION, kEnglish, "sampling rate"},
    {IDS_SAN2_FILENAME, kEnglish, "san2 file name"},
    {IDS_SAN2_FILENAME_DESCRIPTION, kEnglish, "san2 file name"},
    {IDS_SAN2_FILTER, kEnglish, "San2 file (*.san2)|*.san2|All files (*.*)|*.*||"},
    {IDS_PITCH_SHIFT, kEnglish, "pitch shift"},
    {IDS_PITCH_SHIFT_DESCRIPTION, kEnglish, "pitch shift"},
    {IDS_TIME_STRETCH, kEnglish, "time stretch"},
    {IDS_TIME_STRETCH_DESCRIPTION, kEnglish, "time stretch"},
    {IDS_START_COMMAND, kEnglish, "start command"},
    {IDS_START_COMMAND_DESCRIPTION, kEnglish, "start command"},
};

}  // namespace

const char* LookUpTorvicMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::torvic
