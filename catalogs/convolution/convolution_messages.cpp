#include "catalogs/convolution/convolution_messages.h"

#include "common/text/string_table.h"

namespace Qev::convolution {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_INPUT_BUFFER, kEnglish, "Input buffer"},
    {IDS_INPUT_BUFFER_DESCRIPTION, kEnglish, "Input buffer"},
    {IDS_OUTPUT_BUFFER, kEnglish, "Output buffer"},
    {IDS_OUTPUT_BUFFER_DESCRIPTION, kEnglish, "Output buffer"},
    {IDS_GAIN, kEnglish, "Gain parameter "},
    {IDS_GAIN_DESCRIPTION, kEnglish, "Gain parameter "},
    {IDS_FILENAME_DESCRIPTION, kEnglish,
     "Input wave file name. When file name is specified, the format of audio buffer is readed from the heqader of "
     "this file."},
    {IDS_FILENAME, kEnglish, "filename parameter"},
    {IDS_IR_FILTER, kEnglish, "IR file (*.wav)|*.wav|All files (*.*)|*.*||"},
    {IDS_INPUT1_BUFFER, kEnglish, "Input1 buffer"},
    {IDS_INPUT1_BUFFER_DESCRIPTION, kEnglish, "First buffer"},
    {IDS_INPUT2_BUFFER, kEnglish, "Input2 buffer"},
    {IDS_INPUT2_BUFFER_DESCRIPTION, kEnglish, "Second buffer"},
    {IDS_LEARNING_MODE, kEnglish, "Learning mode"},
    {IDS_LEARNING_MODE_DESCRIPTION, kEnglish,
     "If in learning mode, the input buffer will be stored as reference signal"},
    {IDS_BALANCE, kEnglish, "balance parameter"},
    {IDS_BALANCE_DESCRIPTION, kEnglish, "balance parameter"},
    {IDS_ONE_CHANNEL_ONLY, kEnglish, "Input buffers must have only one channel\n"},
    {IDS_MAXIMUM_CORRELATION, kEnglish, "Maximum correlation index"},
    {IDS_MAXIMUM_CORRELATION_DESCRIPTION, kEnglish,
     "The maximum correlation index found by sliding the second buffer over the first one"},
    {IDS_OFFSET, kEnglish, "Offset"},
    {IDS_OFFSET_DESCRIPTION, kEnglish,
     "The offset that had to be applied to the second buffer to obtain the maximum correlation index"},
    {IDS_MAXIMUM_LAG, kEnglish, "Window size"},
    {IDS_MAXIMUM_LAG_DESCRIPTION, kEnglish,
     "This is the maximum offset that will be used when searching for the maximum correlation"},
    {IDS_CORRELATION, kEnglish, "Correlation"},
    {IDS_CORRELATION_DESCRIPTION, kEnglish, "The correlation between the input audio signal and the reference signal"},
    {IDS_NO_REFERENCE, kEnglish, "The reference audio buffer must be provided\n"},
};

}  // namespace

const char* LookUpConvolutionMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::convolution
