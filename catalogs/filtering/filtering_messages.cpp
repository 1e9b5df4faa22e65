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
    {IDS_KF_STATE_DIMENSION, kEnglish, "System state dimension"},
    {IDS_KF_STATE_DIMENSION_DESCRIPTION, kEnglish,
     "This value represents the dimension of the system state, i.e., the number of items of the vector that you want "
     "to estimate."},
    {IDS_KF_MEASURE_DIMENSION, kEnglish, "Measure dimension"},
    {IDS_KF_MEASURE_DIMENSION_DESCRIPTION, kEnglish,
     "Specifies the dimension of the measurement vector. It affects the dimension of the measure matrix."},
    {IDS_KF_CONTROL_DIMENSION, kEnglish, "Control dimension"},
    {IDS_KF_CONTROL_DIMENSION_DESCRIPTION, kEnglish,
     "Specifies the dimension of the contrl vector. It affects the dimension of the control matrix."},
    {IDS_KF_SYSTEM_MATRIX, kEnglish, "Filtering matrix"},
    {IDS_KF_MEASURE_MATRIX, kEnglish, "Measure matrix"},
    {IDS_KF_MEASURE_MATRIX_DESCRIPTION, kEnglish,
     "This is the matrix describing the measurement channel. The number of rwos must be equal to the dimension of "
     "the measure, the number of columns must be equal to the dimension of the system state."},
    {IDS_KF_CONTROL_MATRIX, kEnglish, "Control matrix"},
    {IDS_KF_CONTROL_MATRIX_DESCRIPTION, kEnglish,
     "This is the matrix describing the control channel. It describes how the control vector, which is supposed to "
     "be know, affects the system state.. The control vectory input is not mandatory, i.e., the block can work even "
     "if no control vector is available. In such case, this parameter is ignored."},
    {IDS_KF_STATE_NOISE, kEnglish, "State noise covariance"},
    {IDS_KF_STATE_NOISE_DESCRIPTION, kEnglish, "Covariance of the noise affecting system state."},
    {IDS_KF_MEASURE_NOISE, kEnglish, "Measure noise covariance"},
    {IDS_KF_MEASURE_NOISE_DESCRIPTION, kEnglish, "Covariance of the noise affecting the measurement channel."},
    {IDS_KF_INITIAL_STATE, kEnglish, "Initial state estimate"},
    {IDS_KF_INITIAL_STATE_DESCRIPTION, kEnglish, "This vector represents the initial state estimation"},
    {IDS_KF_INITIAL_COVARIANCE, kEnglish, "Initial state covariance"},
    {IDS_KF_INITIAL_COVARIANCE_DESCRIPTION, kEnglish, "This matrix represents the initial state error covariance"},
    {IDS_KF_INPUT_MEASURE, kEnglish, "Input measure vector"},
    {IDS_KF_INPUT_CONTROL, kEnglish, "Control measure vector"},
    {IDS_KF_ESTIMATED_STATE, kEnglish, "Output estimated vector"},
    {IDS_KF_ESTIMATED_MEASURE, kEnglish, "Output estimated measure vector"},
    {IDS_KF_ERROR_COVARIANCE, kEnglish, "Error covariance matrix"},
    {IDS_KF_GAIN, kEnglish, "Gain matrix"},
    {IDS_KF_RESIDUAL, kEnglish, "Residual vector"},
    {IDS_KF_CONTROL_NOT_COLUMN, kEnglish, "The input control vector (if available) must be a column vector.\n"},
    {IDS_KF_MEASURE_NOT_COLUMN, kEnglish, "The input measure vector must be a column vector.\n"},
    {IDS_KF_CONTROL_SIZE, kEnglish,
     "The size of the input control vector does not match with the size of the control matrix.\n"},
    {IDS_KF_MEASURE_SIZE, kEnglish,
     "The size of the input measure vector does not match with the size of the measure matrix.\n"},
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
