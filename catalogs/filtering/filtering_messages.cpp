#include "catalogs/filtering/filtering_messages.h"

#include "common/text/string_table.h"

namespace Qev::filtering {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_BC_COLOR_MODEL, kEnglish, "BC distrosion backgound subtraction blocks only works on RGB or RGBA images."},
    {IDS_BC_WORKING_MODE, kEnglish, "Working mode."},
    {IDS_BC_WORKING_MODE_DESCRIPTION, kEnglish,
     "In training mode the block grabs the statistics about the background. In running mode the blocks uses these "
     "statistics to distinguish between background and forground."},
    {IDS_BC_TRAINING, kEnglish, "Training"},
    {IDS_BC_RUNNING, kEnglish, "Running"},
    {IDS_BC_INPUT, kEnglish, "Input image"},
    {IDS_BC_INPUT_DESCRIPTION, kEnglish,
     "Input image containing the full image (background + forground), or the background only (during the trainig "
     "period)."},
    {IDS_BC_FOREGROUND, kEnglish, "Output foreground image"},
    {IDS_BC_FOREGROUND_DESCRIPTION, kEnglish, "Output containing the foreground image only."},
    {IDS_DURATION, kEnglish, "Duration"},
    {IDS_ALGORITHMS, kEnglish, "Algorithms"},
    {IDS_SQR_DISTANCE_FULL, kEnglish, "Sqr Distance Full Norm"},
    {IDS_SQR_DISTANCE_VALID, kEnglish, "Sqr Distance Valid Norm"},
    {IDS_SQR_DISTANCE_SAME, kEnglish, "Sqr Distance Same Norm"},
    {IDS_CROSS_CORR_FULL, kEnglish, "Cross Corr Full Norm"},
    {IDS_CROSS_CORR_VALID, kEnglish, "Cross Corr Vald Norm"},
    {IDS_CROSS_CORR_SAME, kEnglish, "Cross Corr Same Norm"},
    {IDS_CROSS_CORR_FULL_LEVEL, kEnglish, "Cross Corr Full Norm Level"},
    {IDS_CROSS_CORR_VALID_LEVEL, kEnglish, "Cross Corr Vald Norm Level"},
    {IDS_CROSS_CORR_SAME_LEVEL, kEnglish, "Cross Corr Same Norm Level"},
    {IDS_INPUT_STREAM, kEnglish, "Input stream"},
    {IDS_TEMPLATE, kEnglish, "Template"},
    {IDS_OUTPUT_STREAM, kEnglish, "Output stream"},
};

}  // namespace

const char* LookUpFilteringMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::filtering
