#include "catalogs/gesture/trajectory/trajectory_features_1d.h"

#include <cmath>

namespace Qev {

namespace {

using namespace gesture;

constexpr int kOutputDimensions = 2;
constexpr int kFeatures = 5;

constexpr CKinematicFeaturesBlock::Shape kShape{
    1,
    CTrajectoryFeatures::kInputMode,
    CTrajectoryFeatures::kTimeMode,
    CTrajectoryFeatures::kInputPoint,
    CTrajectoryFeatures::kInputTrajectory,
    "InputTrajectory",
    "a Timeserie ",
    "Filter Lenght",
    "The lenght of the Savitzky-Golay filter, can assume positive values only",
    CTrajectoryFeatures::kNotOneChannel,
    {"Trajectory Features: error initializing the internal filter for zero dervative component.\n",
     "Trajectory Features: error initializing the internal filter for first dervative component.\n",
     "Trajectory Features: error initializing the internal filter for second derivative component.\n",
     "Trajectory Features: error initializing the internal filter for third derivative component.\n"},
    "1D Features: the stored feature combos do not hold the items of the block.\n",
    CTrajectoryFeatures::kNoTimeStep,
};

constexpr const char* kSignedFeatures[kFeatures] = {"Smmothed Value", "Velocity", "Acceleration", "Jerk",
                                                    "Curvature Index"};
constexpr const char* kAbsoluteFeatures[kFeatures] = {"Smmothed Value", "Velocity Module", "Acceleration Module",
                                                      "Jerk Module", "Curvature Index"};

pin_info InputModeInfo(const char* description)
{
    pin_info info(CTrajectoryFeatures::kInputMode);
    info.name("Input Mode").description(description).run_time(false);
    info.combo({"Value", "Single Channel TimeSerie"}, true, true);
    return info;
}

}  // namespace

CTrajectoryFeatures::CTrajectoryFeatures(const OBJECT_CREATIONCTX* context) : CKinematicFeaturesBlock(context, kShape)
{
}

void CTrajectoryFeatures::InitSignature()
{
    RegisterIntParameter(InputModeInfo("the Datatype given as input"), 0);
    pin_info dimension(kOutputDimension);
    dimension.name("Output Dim").description("The desired type of the feature given in output").run_time(false);
    dimension.combo({"Value", "Absolute value"}, true, true);
    RegisterIntParameter(dimension, 0);
    pin_info type(kOutputType);
    type.name("Output Feature").description("the desired feature given in output").run_time(false);
    type.combo({"Smoothed Value", "Velocity", "Acceleration", "Jerk", "Curvature Index"}, true, true);
    RegisterIntParameter(type, kDefaultOutputType);
    RegisterTimingParameters();

    RegisterPointInput(false);
    SetActivatingInput(kInputPoint, true);
    RegisterKernelOutput(
        pin_info(kOutputFeature).name("Output Feature").description("The feature computed by the block"), "double");
    TakeParameters();
}

void CTrajectoryFeatures::CheckSignature()
{
    TakeParameters();
    CheckFeatureCombos(kOutputDimensions, kFeatures);
    CheckPins();
}

void CTrajectoryFeatures::DoneSignature() { ReleaseParameters(); }

void CTrajectoryFeatures::RegisterPointInput(bool again)
{
    // Declared again by the input mode, its description starts with a capital.
    const char* description = again ? "A double value" : "a double value";
    RegisterKernelInput(pin_info(kInputPoint).name("InputValue").description(description), "double");
}

void CTrajectoryFeatures::ConfigurePins()
{
    ConfigureInput(InputModeInfo("The Datatype given as input"));
    const char* const* items = m_outputDimension->GetValue() == 1 ? kAbsoluteFeatures : kSignedFeatures;
    for (int i = 0; i < kFeatures; ++i)
        SetComboItem(kOutputType, i, items[i]);
    RegisterKernelOutput(
        pin_info(kOutputFeature).name("Output Feature").description("The feature computed by the block"), "double");
}

void CTrajectoryFeatures::OnChangedParameter(const std::string& id)
{
    if (!OnChangedSharedParameter(id) && id == kOutputType && !IsRunning())
        EnableThreshold(m_outputType->GetValue() == kCurvatureIndex);
}

void CTrajectoryFeatures::BindPoint() { m_point = GetInputDatatype<IDouble>(kInputPoint); }

void CTrajectoryFeatures::BindOutput() { m_output = GetOutputDatatype<IDouble>(kOutputFeature); }

TIME CTrajectoryFeatures::ReadPoint(double* axes)
{
    axes[0] = m_point->GetValue();
    return m_point->GetCreationTime();
}

void CTrajectoryFeatures::Write(const Kinematics& k)
{
    std::array<double, kMaxAxes> values{};
    if (!AxisValues(k, values))
        return;
    // The curvature index is positive in both dimensions.
    m_output->SetValue(m_dimension == 1 && m_feature != kCurvatureIndex ? std::fabs(values[0]) : values[0]);
    Stamp(m_output);
}

}  // namespace Qev
