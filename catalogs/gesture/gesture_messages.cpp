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
    {IDS_ELLIPSE_INPUT_BLOB, kEnglish, "Input_Blob"},
    {IDS_ELLIPSE_INPUT_BLOB_DESCRIPTION, kEnglish,
     "The input image containing the blob to be approximated by an ellipse. It must be a black & white image."},
    {IDS_ELLIPSE_OUTPUT, kEnglish, "Output_Ellipse"},
    {IDS_ELLIPSE_OUTPUT_DESCRIPTION, kEnglish, "The ellipse approximating the input block."},
    {IDS_SEGMENTATION_SIGNAL, kEnglish, "Input segmentation signal"},
    {IDS_SEGMENTATION_SIGNAL_DESCRIPTION, kEnglish,
     "The input segmentation signal. It should be 0 during pause phases and different from 0 during "
     "motion phases."},
    {IDS_MOTION_DURATION, kEnglish, "Motion duration"},
    {IDS_MOTION_DURATION_DESCRIPTION, kEnglish, "The duration of the last motion phase."},
    {IDS_PAUSE_DURATION, kEnglish, "Pause duration"},
    {IDS_PAUSE_DURATION_DESCRIPTION, kEnglish, "The duration of the last pause phase."},
    {IDS_MEASURE_UNIT, kEnglish, "Measure unit"},
    {IDS_MEASURE_UNIT_DESCRIPTION, kEnglish,
     "The measure unit for the output durations. It can be frames or milliseconds."},
    {IDS_DURATION_SAMPLING_RATE, kEnglish, "Sampling rate"},
    {IDS_DURATION_SAMPLING_RATE_DESCRIPTION, kEnglish,
     "The sampling rate of the input segmentation signal. This parameter is enabled only if the output "
     "measure unit is milliseconds."},
    {IDS_CONTINUOUS_OUTPUT, kEnglish, "Continuous output"},
    {IDS_CONTINUOUS_OUTPUT_DESCRIPTION, kEnglish,
     "If this parameter is set to false the output is returned only at the end of a motion or pause "
     "phase. Otherwise, the last value is continuously returned."},
    {IDS_CONTRACTION_INPUT_BLOB, kEnglish, "Input blob"},
    {IDS_CONTRACTION_INPUT_BLOB_DESCRIPTION, kEnglish, "The input blob whose Contraction Index has to be computed."},
    {IDS_CONTRACTION_OUTPUT_INDEX, kEnglish, "Contraction Index"},
    {IDS_CONTRACTION_OUTPUT_INDEX_DESCRIPTION, kEnglish, "The computed Contraction Index."},
    {IDS_REMOVE_OUTPUT_TRAJECTORY_DESCRIPTION, kEnglish, "The input trajectory without its oldest point."},
    {IDS_SET_INPUT_TRAJECTORY, kEnglish, "Input trajectory"},
    {IDS_SET_INPUT_TRAJECTORY_DESCRIPTION, kEnglish, "The input trajectory whose properties have to be changed."},
    {IDS_PROPERTIES_INPUT_TRAJECTORY, kEnglish, "Input trajectory"},
    {IDS_PROPERTIES_INPUT_TRAJECTORY_DESCRIPTION, kEnglish,
     "The input trajectory whose propeties have to be retrieved and returned."},
    {IDS_PROPERTY_TYPE, kEnglish, "Type"},
    {IDS_PROPERTY_TYPE_DESCRIPTION, kEnglish, "The type of the input trajectory: it may be either integer or real."},
    {IDS_PROPERTY_LABEL, kEnglish, "Label"},
    {IDS_PROPERTY_LABEL_DESCRIPTION, kEnglish, "The label of the input trajectory."},
    {IDS_PROPERTY_SAMPLING_RATE, kEnglish, "Sampling rate"},
    {IDS_PROPERTY_SAMPLING_RATE_DESCRIPTION, kEnglish, "The sampling rate of the input trajectory."},
    {IDS_PROPERTY_IS_SIZE_FIXED, kEnglish, "Is number of points fixed?"},
    {IDS_PROPERTY_IS_SIZE_FIXED_DESCRIPTION, kEnglish,
     "True if the number of points in the input trajectory is fixed, false otherwise."},
    {IDS_PROPERTY_MAX_SIZE, kEnglish, "Maximum number of points"},
    {IDS_PROPERTY_MAX_SIZE_DESCRIPTION, kEnglish,
     "The maximum number of points in the input trajectory. This output is not returned if the maximum number of "
     "points is not fixed."},
    {IDS_PROPERTY_SIZE, kEnglish, "Number of points"},
    {IDS_PROPERTY_SIZE_DESCRIPTION, kEnglish, "The current number of points in the input trajectory."},
    {IDS_KINEMATICS_FEATURE_DESCRIPTION, kEnglish, "The kinematical feature to be extracted."},
    {IDS_NUMERIC_DERIVATIVE, kEnglish, "Numeric derivative"},
    {IDS_NUMERIC_DERIVATIVE_DESCRIPTION, kEnglish, "The numeric derivative algorithm to be applied."},
    {IDS_GENERATOR_OUTPUT_TRAJECTORY, kEnglish, "Output trajectory"},
    {IDS_GENERATOR_OUTPUT_TRAJECTORY_DESCRIPTION, kEnglish,
     "The generated trajectory. It will be an empty trajectory."},
    {IDS_KINEMATICS_INPUT_TRAJECTORY, kEnglish, "Input trajectory"},
    {IDS_KINEMATICS_INPUT_TRAJECTORY_DESCRIPTION, kEnglish,
     "The input trajectory on which kinematical features have to be computed."},
    {IDS_KINEMATICS_OUTPUT, kEnglish, "Output vector"},
    {IDS_KINEMATICS_OUTPUT_DESCRIPTION, kEnglish, "The vector of the extracted kinematical feature."},
    {IDS_KINEMATICS_FEATURE, kEnglish, "Feature"},
    {IDS_GENERATOR_LABEL, kEnglish, "Trajectory label"},
    {IDS_GENERATOR_SAMPLING_RATE, kEnglish, "Sampling rate"},
    {IDS_GENERATOR_LABEL_DESCRIPTION, kEnglish, "The label of the generated 2D trajectory."},
    {IDS_GENERATOR_SAMPLING_RATE_DESCRIPTION, kEnglish,
     "The sampling rate in Hz at which the trajectory is generated and its points are sampled."},
    {IDS_GENERATOR_IS_SIZE_FIXED, kEnglish, "Is maximum of points fixed?"},
    {IDS_GENERATOR_IS_SIZE_FIXED_DESCRIPTION, kEnglish,
     "Set this parameter to true if the maximum number of points belonging to the trajectory is fixed. When such "
     "number is reached the oldest points are removed from the trajectory."},
    {IDS_GENERATOR_MAX_SIZE, kEnglish, "Maximum number of points"},
    {IDS_GENERATOR_MAX_SIZE_DESCRIPTION, kEnglish,
     "The maximum number of points in the generated trajectory. This parameter is available only if the maximum number "
     "of points is fixed."},
    {IDS_GENERATOR_RESET, kEnglish, "Reset"},
    {IDS_GENERATOR_RESET_DESCRIPTION, kEnglish, "Reset the generated trajectory by removing all its points."},
    {IDS_FEATURES_INPUT_TRAJECTORY, kEnglish, "Input_Trajectory"},
    {IDS_FEATURES_INPUT_TRAJECTORY_DESCRIPTION, kEnglish, "The input trajectory whose features have to be computed."},
    {IDS_FEATURES_OUTPUT, kEnglish, "Output_Feature"},
    {IDS_FEATURES_OUTPUT_DESCRIPTION, kEnglish, "The computed output feature."},
    {IDS_FEATURE_TO_EXTRACT, kEnglish, "Feature to extract"},
    {IDS_FEATURE_TO_EXTRACT_DESCRIPTION, kEnglish, "The feature to be extracted."},
    {IDS_SET_OUTPUT_TRAJECTORY, kEnglish, "Output trajectory"},
    {IDS_SET_OUTPUT_TRAJECTORY_DESCRIPTION, kEnglish, "The output trajectory with the modified properties."},
    {IDS_SET_LABEL, kEnglish, "Trajectory label"},
    {IDS_SET_LABEL_DESCRIPTION, kEnglish, "The label of the trajectory."},
    {IDS_SET_IS_SIZE_FIXED, kEnglish, "Is maximum of points fixed?"},
    {IDS_SET_IS_SIZE_FIXED_DESCRIPTION, kEnglish,
     "Set this parameter to true if the maximum number of points belonging to the trajectory is fixed. When such "
     "number is reached the oldest points are removed from the trajectory."},
    {IDS_SET_MAX_SIZE, kEnglish, "Maximum number of points"},
    {IDS_SET_MAX_SIZE_DESCRIPTION, kEnglish,
     "The maximum number of points in the generated trajectory. This parameter is available only if the maximum number "
     "of points is fixed."},
    {IDS_MODIFY_LABEL, kEnglish, "Modify label"},
    {IDS_MODIFY_LABEL_DESCRIPTION, kEnglish, "Set this parameter to true if you want to change the trajectory label."},
    {IDS_MODIFY_SIZE, kEnglish, "Modify size"},
    {IDS_MODIFY_SIZE_DESCRIPTION, kEnglish, "Set this parameter to true if you want to change the trajectory sizel."},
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
