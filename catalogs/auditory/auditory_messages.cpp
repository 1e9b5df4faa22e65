#include "catalogs/auditory/auditory_messages.h"

#include "common/text/string_table.h"
#include "sdk/ipp_exception.h"

namespace Qev::auditory {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_BANK_INPUT, kEnglish, "Input buffer"},
    {IDS_BANK_INPUT_DESCRIPTION, kEnglish, "Input buffer"},
    {IDS_BANK_OUTPUT, kEnglish, "Output buffer"},
    {IDS_BANK_OUTPUT_DESCRIPTION, kEnglish, "Output buffer"},
    {IDS_FILTER, kEnglish, "Filter type"},
    {IDS_FILTER_DESCRIPTION, kEnglish,
     "Let's you select the filter type. The custome choise let's you specify the coefficents of the filter in the "
     "custom_filter parameter."},
    {IDS_COCHLEOGRAM_MATRIX, kEnglish, "Output matrix"},
    {IDS_COCHLEOGRAM_MATRIX_DESCRIPTION, kEnglish, "Output matrix"},
    {IDS_COCHLEOGRAM_INPUT, kEnglish, "Input buffer"},
    {IDS_COCHLEOGRAM_INPUT_DESCRIPTION, kEnglish, "Input buffer"},
    {IDS_CHANNEL_INDEX, kEnglish, "Channel index"},
    {IDS_CHANNEL_INDEX_DESCRIPTION, kEnglish,
     "The filter works on a single channel of the audio buffer, even if the input buffer is multichannel. This "
     "parameter let the user choose which channel to use."},
    {IDS_GAIN, kEnglish, "Gain"},
    {IDS_GAIN_DESCRIPTION, kEnglish, "Output gain"},
    {IDS_CUSTOM_FILTER, kEnglish, "Custom filter"},
    {IDS_CUSTOM_FILTER_DESCRIPTION, kEnglish,
     "Let you specify the coefficents of the filter. The proposed coefficents are from the first built-in filter."},
    {IDS_PRIMITIVES_ERROR, kEnglish, kIppErrorTemplate},
    {IDS_COCHLEOGRAM_IMAGE, kEnglish, "Output image"},
    {IDS_COCHLEOGRAM_IMAGE_DESCRIPTION, kEnglish,
     "This is the same as the matrix output, but in image format. Since the cochleogram is used to get a visual "
     "representation of the elaboration that the audio signal is undergone in the cochlea, an image is an "
     "appropriate \"alternative\" to the mathematical format."},
};

}  // namespace

const char* LookUpAuditoryMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::auditory
