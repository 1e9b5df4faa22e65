#include "catalogs/gesture/gesture_messages.h"

#include "common/text/string_table.h"

namespace Qev::gesture {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_GET_INPUT_TRAJECTORY, kEnglish, "Input trajectory"},
    {IDS_GET_INPUT_TRAJECTORY_DESCRIPTION, kEnglish,
     "The input trajectory from where the indicated point will be retrieved."},
    {IDS_ADD_INPUT_TRAJECTORY, kEnglish, "Input trajectory"},
    {IDS_ADD_INPUT_TRAJECTORY_DESCRIPTION, kEnglish, "The trajectory to which the input point has to be added."},
    {IDS_ADD_INPUT_POINT, kEnglish, "Input point"},
    {IDS_ADD_INPUT_POINT_DESCRIPTION, kEnglish, "The point to be added to the input trajectory."},
    {IDS_ADD_OUTPUT_TRAJECTORY, kEnglish, "Output trajectory"},
    {IDS_ADD_OUTPUT_TRAJECTORY_DESCRIPTION, kEnglish, "The output trajectory including the added point."},
    {IDS_OUTPUT_POINT, kEnglish, "Output point"},
    {IDS_OUTPUT_POINT_DESCRIPTION, kEnglish, "The retrieved output point."},
    {IDS_GET_POINT_MODE, kEnglish, "Point to extract"},
    {IDS_GET_POINT_MODE_DESCRIPTION, kEnglish,
     "Indicate here which point you want to extract: the latest, the oldest, or a point to be identified by its "
     "numerical index."},
    {IDS_INDEX, kEnglish, "Index"},
    {IDS_INDEX_DESCRIPTION, kEnglish,
     "The index of the point to be retrieved. It ranges from 0 to the current size of the trajectory - 1. This "
     "parameter is enabled only if the \"Point to extract\" parameter is set to \"Get point with index\"."},
    {IDS_REMOVE_OUTPUT_TRAJECTORY_DESCRIPTION, kEnglish, "The input trajectory without its oldest point."},
};

}  // namespace

const char* LookUpGestureMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::gesture
