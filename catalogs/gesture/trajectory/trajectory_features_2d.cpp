#include "catalogs/gesture/trajectory/trajectory_features_2d.h"

#include <cmath>
#include <string>
#include <vector>

namespace Qev {

namespace {

using namespace gesture;

constexpr int kOutputDimensions = 2;
constexpr int kFeatures = 5;

constexpr CKinematicFeaturesBlock::Shape kShape{
    2,
    CTrajectoryFeatures_2D::kInputMode,
    CTrajectoryFeatures_2D::kTimeMode,
    CTrajectoryFeatures_2D::kInputPoint,
    CTrajectoryFeatures_2D::kInputTrajectory,
    "InputTrajectory",
    "a Timeserie ",
    "Filter Length",
    "The length of the Savitzky-Golay filter, can assume positive values only",
    CTrajectoryFeatures_2D::kNotTwoChannels,
    {"2D Trajectory Features: error initializing the internal filter for zero dervative component.\n",
     "2D Trajectory Features: error initializing the internal filter for first dervative component.\n",
     "2D Trajectory Features: error initializing the internal filter for second derivative component.\n",
     "2D Trajectory Features: error initializing the internal filter for third derivative component.\n"},
    "2D Trajectory Features: the stored feature combos do not hold the items of the block.\n",
    CTrajectoryFeatures_2D::kNoTimeStep,
};

constexpr const char* kTangentialFeatures[kFeatures] = {"Smoothed Magnitude", "Tangential Velocity",
                                                        "Tangential Acceleration", "Tangential Jerk",
                                                        "2D Curvature Index"};
constexpr const char* kComponentFeatures[kFeatures] = {"Smoothed Components", "Velocity Components",
                                                       "Acceleration Components", "Jerk Components",
                                                       "Curvature Index Components"};

pin_info InputModeInfo(const std::vector<std::string>& items)
{
    pin_info info(CTrajectoryFeatures_2D::kInputMode);
    info.name("Input Mode").description("the Datatype given as input").run_time(false);
    info.combo(items, true, true);
    return info;
}

pin_info OutputInfo()
{
    return pin_info(CKinematicFeaturesBlock::kOutputFeature)
        .name("Output Feature")
        .description("The feature computed by the block");
}

// |vx ay - vy ax| / |v|^3 when |v|^3 is above the threshold, else 0.
double CurvatureIndex2D(const CKinematicFeaturesBlock::Kinematics& k, double threshold)
{
    const double speed = std::hypot(k.v[0], k.v[1]);
    const double cube = speed * speed * speed;
    if (!(cube > threshold))
        return 0.0;
    return std::fabs(k.v[0] * k.a[1] - k.v[1] * k.a[0]) / cube;
}

}  // namespace

CTrajectoryFeatures_2D::CTrajectoryFeatures_2D(const OBJECT_CREATIONCTX* context)
    : CKinematicFeaturesBlock(context, kShape)
{
}

void CTrajectoryFeatures_2D::InitSignature()
{
    RegisterIntParameter(InputModeInfo({"2D Point", "Two Channel TimeSeries"}), 0);
    pin_info dimension(kOutputDimension);
    dimension.name("Output Dim").description("The desired dimension of the feature given in output").run_time(false);
    dimension.combo({"Components", "Tangential"}, true, true);
    RegisterIntParameter(dimension, kDefaultOutputDimension);
    pin_info type(kOutputType);
    type.name("Output Feature").description("the desired feature given in output").run_time(false);
    type.combo({"Smoothed Value", "Tangential Velocity", "Tangential Acceleration", "Tangential Jerk",
                "2D Curvature Index"},
               true, true);
    RegisterIntParameter(type, kDefaultOutputType);
    RegisterTimingParameters();

    RegisterPointInput(false);
    SetActivatingInput(kInputPoint, true);
    RegisterKernelOutput(OutputInfo(), "double");
    TakeParameters();
}

void CTrajectoryFeatures_2D::CheckSignature()
{
    TakeParameters();
    CheckFeatureCombos(kOutputDimensions, kFeatures);
    CheckPins();
}

void CTrajectoryFeatures_2D::DoneSignature() { ReleaseParameters(); }

void CTrajectoryFeatures_2D::RegisterPointInput(bool)
{
    RegisterInput(pin_info(kInputPoint).name("Input2DPoint").description("a 2D point").point_2d_double_type());
}

void CTrajectoryFeatures_2D::ConfigurePins()
{
    ConfigureInput(InputModeInfo({"2D point", "Two Channels TimeSerie"}));
    const bool tangential = m_outputDimension->GetValue() == 1;
    const char* const* items = tangential ? kTangentialFeatures : kComponentFeatures;
    for (int i = 0; i < kFeatures; ++i)
        SetComboItem(kOutputType, i, items[i]);
    if (tangential)
        RegisterKernelOutput(OutputInfo(), "double");
    else
        RegisterOutput(OutputInfo().point_2d_double_type());
}

void CTrajectoryFeatures_2D::OnChangedParameter(const std::string& id)
{
    if (!OnChangedSharedParameter(id) && id == kOutputType && !IsRunning())
        EnableThreshold(m_outputType->GetValue() == kCurvatureIndex);
}

void CTrajectoryFeatures_2D::BindPoint() { m_point = GetInputDatatype<IPoint2DDouble>(kInputPoint); }

void CTrajectoryFeatures_2D::BindOutput()
{
    m_magnitude = nullptr;
    m_components = nullptr;
    if (m_dimension == 1)
        m_magnitude = GetOutputDatatype<IDouble>(kOutputFeature);
    else
        m_components = GetOutputDatatype<IPoint2DDouble>(kOutputFeature);
}

TIME CTrajectoryFeatures_2D::ReadPoint(double* axes)
{
    axes[0] = m_point->GetX();
    axes[1] = m_point->GetY();
    return m_point->GetCreationTime();
}

void CTrajectoryFeatures_2D::Write(const Kinematics& k)
{
    std::array<double, kMaxAxes> values{};
    if (!AxisValues(k, values))
        return;
    if (m_magnitude) {
        m_magnitude->SetValue(m_feature == kCurvatureIndex ? CurvatureIndex2D(k, m_movementThreshold->GetValue())
                                                           : Length(values));
        Stamp(m_magnitude);
    } else if (m_components) {
        m_components->SetPoint(values[0], values[1]);
        Stamp(m_components);
    }
}

}  // namespace Qev
