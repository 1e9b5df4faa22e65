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
};

}  // namespace

const char* LookUpFilteringMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::filtering
