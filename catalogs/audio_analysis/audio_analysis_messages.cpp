#include "catalogs/audio_analysis/audio_analysis_messages.h"

#include "common/text/string_table.h"

namespace Qev::audio_analysis {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_INPUT_BUFFER, kEnglish, "Input buffer"},
    {IDS_INPUT_BUFFER_DESCRIPTION, kEnglish, "Input buffer"},
    {IDS_OUTPUT_BUFFER, kEnglish, "Output buffer"},
    {IDS_OUTPUT_BUFFER_DESCRIPTION, kEnglish, "Output buffer"},
    {IDS_WINDOW_TYPE, kEnglish, "window type"},
    {IDS_WINDOW_TYPE_DESCRIPTION, kEnglish, "window type"},
    {IDS_OUTPUT_SCALAR, kEnglish, "Output scalar"},
    {IDS_OUTPUT_SCALAR_DESCRIPTION, kEnglish, "Output scalar"},
    {IDS_OUTPUT_FFT_BUFFER, kEnglish, "Output Fft buffer"},
    {IDS_OUTPUT_FFT_BUFFER_DESCRIPTION, kEnglish, "Output Fft buffer"},
    {IDS_INPUT_FFT_BUFFER, kEnglish, "Input Fft buffer"},
    {IDS_INPUT_FFT_BUFFER_DESCRIPTION, kEnglish, "Input Fft buffer"},
    {IDS_MIN_PITCH, kEnglish, "min pitch"},
    {IDS_MIN_PITCH_DESCRIPTION, kEnglish, "min pitch"},
    {IDS_MAX_PITCH, kEnglish, "max pitch"},
    {IDS_MAX_PITCH_DESCRIPTION, kEnglish, "max pitch"},
    {IDS_FILTER_FLAG_DESCRIPTION, kEnglish, "filter flag"},
    {IDS_FILTER_FLAG, kEnglish, "filter flag"},
    {IDS_FFT_SIZE, kEnglish, "fft size"},
    {IDS_FFT_SIZE_DESCRIPTION, kEnglish, "fft size"},
    {IDS_WINDOW_SIZE, kEnglish, "window size"},
    {IDS_WINDOW_SIZE_DESCRIPTION, kEnglish, "window size"},
    {IDS_INPUT_SCALAR, kEnglish, "Input scalar"},
    {IDS_INPUT_SCALAR_DESCRIPTION, kEnglish, "Input scalar"},
    {IDS_FRAME_SIZE, kEnglish, "frame size"},
    {IDS_FRAME_SIZE_DESCRIPTION, kEnglish, "frame size"},
    {IDS_SAMPLING_RATE, kEnglish, "sampling rate"},
    {IDS_SAMPLING_RATE_DESCRIPTION, kEnglish, "sampling rate"},
    {IDS_MODULATION_TYPE, kEnglish, "modulation type"},
    {IDS_MODULATION_TYPE_DESCRIPTION, kEnglish, "modulation type"},
    {IDS_CARRIER_FREQUENCY, kEnglish, "carrier frequency"},
    {IDS_CARRIER_FREQUENCY_DESCRIPTION, kEnglish, "carrier frequency"},
};

}  // namespace

const char* LookUpAudioAnalysisMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::audio_analysis
