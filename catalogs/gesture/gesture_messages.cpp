#include "catalogs/gesture/gesture_messages.h"

#include "common/text/string_table.h"

namespace Qev::gesture {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_TRAJECTORY_TYPE, kEnglish, "Trajectory type"},
    {IDS_TRAJECTORY_TYPE_DESCRIPTION, kEnglish,
     "The type of trajectory to be generated. It may be 2D, 3D or nD, geometric or graphical, interger or real."},
    {IDS_FROM_POINTS_INPUT_POINT, kEnglish, "Input 2D point."},
    {IDS_FROM_POINTS_INPUT_POINT_DESCRIPTION, kEnglish, "The input 2D point to be added to the generated trajectory."},
    {IDS_FROM_POINTS_OUTPUT_TRAJECTORY, kEnglish, "Output 2D trajectory"},
    {IDS_FROM_POINTS_OUTPUT_TRAJECTORY_DESCRIPTION, kEnglish, "The generated 2D trajectory"},
    {IDS_TRAJECTORY_LABEL, kEnglish, "Trajectory label"},
    {IDS_TRAJECTORY_LABEL_DESCRIPTION, kEnglish, "The label of the generated 2D trajectory."},
    {IDS_SAMPLING_RATE, kEnglish, "Sampling rate"},
    {IDS_SAMPLING_RATE_DESCRIPTION, kEnglish, "The sampling rate in Hz at which the input points are sampled."},
    {IDS_IS_SIZE_FIXED, kEnglish, "Is maximum of points fixed?"},
    {IDS_IS_SIZE_FIXED_DESCRIPTION, kEnglish,
     "Set this parameter to true if the maximum number of points belonging to the trajectory is fixed. When such "
     "number is reached the oldest points are removed from the trajectory."},
    {IDS_MAX_SIZE, kEnglish, "Maximum number of points"},
    {IDS_MAX_SIZE_DESCRIPTION, kEnglish,
     "The maximum number of points in the generated trajectory. This parameter is available only if the maximum "
     "number of points is fixed."},
    {IDS_RESET, kEnglish, "Reset"},
    {IDS_RESET_DESCRIPTION, kEnglish, "Reset the generated trajectory by removing all its points."},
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
    {IDS_COLOR, kEnglish, "Color"},
    {IDS_COLOR_DESCRIPTION, kEnglish,
     "The color of the generated trajectory. The value of this parameter is taken into account only if the "
     "generated trajectory is a graphic trajectory."},
    {IDS_THICKNESS, kEnglish, "Thickness"},
    {IDS_THICKNESS_DESCRIPTION, kEnglish,
     "The thickness of the generated trajectory. The value of this parameter is taken into account only if the "
     "generated trajectory is a graphic trajectory."},
    {IDS_REMOVE_OUTPUT_TRAJECTORY_DESCRIPTION, kEnglish, "The input trajectory without its oldest point."},
    {IDS_STEP, kEnglish, "Step"},
    {IDS_STEP_DESCRIPTION, kEnglish,
     "The step determining the overlap of subsequent trajectory buffers when a sliding window approach is used."},
};

}  // namespace

const char* LookUpGestureMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::gesture
