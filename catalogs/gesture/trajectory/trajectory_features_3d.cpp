#include "catalogs/gesture/trajectory/trajectory_features_3d.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/primitives/stats.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

using namespace gesture;

constexpr int kOutputDimensions = 2;
constexpr int kFeatures = 6;

constexpr CKinematicFeaturesBlock::Shape kShape{
    3,
    CTrajectoryFeatures_3D::kInputMode,
    CTrajectoryFeatures_3D::kTimeMode,
    CTrajectoryFeatures_3D::kInputPoint,
    CTrajectoryFeatures_3D::kInputTrajectory,
    "InputTrajectory",
    "a Timeseries",
    "Filter Length",
    "The length of the Savitzky-Golay filter, can assume positive values only",
    CTrajectoryFeatures_3D::kNotThreeChannels,
    {"3D Trajectory Features: error initializing the internal filter for zero dervative component.\n",
     "3D Trajectory Features: error initializing the internal filter for first dervative component.\n",
     "3D Trajectory Features: error initializing the internal filter for second derivative component.\n",
     "3D Trajectory Features: error initializing the internal filter for third derivative component.\n"},
    "3D Trajectory Features: the stored feature combos do not hold the items of the block.\n",
    CTrajectoryFeatures_3D::kNoTimeStep,
};

constexpr const char* kTangentialFeatures[kFeatures] = {"Smoothed Magnitude",      "Tangential Velocity",
                                                        "Tangential Acceleration", "Tangential Jerk",
                                                        "3D Curvature Index",      "Smoothness Index"};
constexpr const char* kComponentFeatures[kFeatures] = {"Smoothed Components",        "Velocity Components",
                                                       "Acceleration Components",    "Jerk Components",
                                                       "Curvature Index Components", "Smoothness Components"};

pin_info InputModeInfo(const std::vector<std::string>& items)
{
    pin_info info(CTrajectoryFeatures_3D::kInputMode);
    info.name("Input Mode").description("the Datatype given as input").run_time(false);
    info.combo(items, true, true);
    return info;
}

pin_info OutputInfo(const char* description)
{
    return pin_info(CKinematicFeaturesBlock::kOutputFeature).name("Output Feature").description(description);
}

double VectorLength(const std::array<double, CKinematicFeaturesBlock::kMaxAxes>& x)
{
    return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
}

// |v x a| / |v|^3 when |v| is above the threshold, else 0.
double CurvatureIndex3D(const CKinematicFeaturesBlock::Kinematics& k, double threshold)
{
    const double speed = VectorLength(k.v);
    if (!(speed > threshold))
        return 0.0;
    const std::array<double, 3> cross{k.a[2] * k.v[1] - k.a[1] * k.v[2], k.a[0] * k.v[2] - k.a[2] * k.v[0],
                                      k.a[1] * k.v[0] - k.a[0] * k.v[1]};
    return VectorLength(cross) / (speed * speed * speed);
}

}  // namespace

CTrajectoryFeatures_3D::CTrajectoryFeatures_3D(const OBJECT_CREATIONCTX* context)
    : CKinematicFeaturesBlock(context, kShape)
{
}

void CTrajectoryFeatures_3D::InitSignature()
{
    RegisterParameter(pin_info(kReset)
                          .name("Reset")
                          .description("Resets the block's buffers")
                          .design_time(false)
                          .run_time(true)
                          .trigger_type());
    RegisterIntParameter(InputModeInfo({"3D Point", "Three Channel TimeSeries"}), 0);
    pin_info dimension(kOutputDimension);
    dimension.name("Output Dim").description("the desired dimension of the feature given in output").run_time(false);
    dimension.combo({"Components", "Tangential"}, true, true);
    RegisterIntParameter(dimension, kDefaultOutputDimension);
    pin_info type(kOutputType);
    type.name("Output Feature").description("the desired feature given in output").run_time(false);
    type.combo({"Smoothed Value", "Tangential Velocity", "Tangential Acceleration", "Tangential Jerk",
                "3D Curvature Index", "Smoothness Index"},
               true, true);
    RegisterIntParameter(type, kDefaultOutputType);
    RegisterTimingParameters();
    pin_info deviation(kDeviationLength);
    deviation.name("Standard deviation Length")
        .description("The length of the standard deviation used during the smoothness computation")
        .enabled(false);
    // The window of past curvatures and speeds the deviation is taken over.
    deviation.int_domain(true).lower_bound(kMinimumDeviationLength, true);
    deviation.bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    RegisterIntParameter(deviation, kDefaultDeviationLength);

    RegisterPointInput(false);
    SetActivatingInput(kInputPoint, true);
    RegisterKernelOutput(OutputInfo("The feature computed by the block"), "double");
    TakeOwnParameters();
}

void CTrajectoryFeatures_3D::TakeOwnParameters()
{
    TakeParameters();
    m_deviationLength = GetParameterDatatype<IInt>(kDeviationLength);
    GetParameterSignature(kReset);
}

void CTrajectoryFeatures_3D::CheckSignature()
{
    TakeOwnParameters();
    CheckFeatureCombos(kOutputDimensions, kFeatures);
    CheckPins();
}

void CTrajectoryFeatures_3D::DoneSignature()
{
    ReleaseParameters();
    m_deviationLength = nullptr;
}

void CTrajectoryFeatures_3D::RegisterPointInput(bool)
{
    RegisterInput(pin_info(kInputPoint)
                      .name("Input3DPoint")
                      .description("a 3D point")
                      .type_catalog_id("base")
                      .type_class_id("base_geometric_point_3d_double"));
}

void CTrajectoryFeatures_3D::ConfigurePins()
{
    ConfigureInput(InputModeInfo({"3D point", "Three Channels TimeSeries"}));
    const bool tangential = m_outputDimension->GetValue() == 1;
    const char* const* items = tangential ? kTangentialFeatures : kComponentFeatures;
    for (int i = 0; i < kFeatures; ++i)
        SetComboItem(kOutputType, i, items[i]);
    if (tangential)
        RegisterKernelOutput(OutputInfo("The feature computed by the block"), "double");
    else
        RegisterOutput(OutputInfo("The feature computed by the block.")
                           .type_catalog_id("base")
                           .type_class_id("base_geometric_point_3d_double"));
}

void CTrajectoryFeatures_3D::OnChangedParameter(const std::string& id)
{
    if (OnChangedSharedParameter(id))
        return;
    if (id == kReset) {
        RestartBuffer();
    } else if (id == kOutputType) {
        const std::int32_t feature = m_outputType->GetValue();
        const bool running = IsRunning();
        if (!running)
            EnableThreshold(feature == kCurvatureIndex || feature == kSmoothnessIndex);
        if (feature == kSmoothnessIndex && !running) {
            // The smoothness index is a magnitude only.
            m_outputDimension->SetValue(1);
            IParameterPinSignature* dimension = GetParameterSignature(kOutputDimension);
            if (auto* events = dynamic_cast<IPatchModelEvents*>(GetEventDispatcher()))
                events->FireParameterValueChanged(this, dimension, dimension->GetDatatype());
            EnableParameter(kOutputDimension, false);
            EnableParameter(kDeviationLength, true);
            ConfigurePins();
            FireSignatureChanged();
        } else {
            EnableParameter(kOutputDimension, true);
            EnableParameter(kDeviationLength, false);
        }
    } else if (id == kDeviationLength) {
        if (m_feature == kSmoothnessIndex && IsRunning()) {
            const std::lock_guard<std::mutex> lock(m_historyLock);
            m_curvatures.assign(static_cast<std::size_t>(m_deviationLength->GetValue()), 0.0);
            m_speeds.assign(m_curvatures.size(), 0.0);
        }
    }
}

void CTrajectoryFeatures_3D::BindPoint() { m_point = GetInputDatatype<IGeometricPoint3DDouble>(kInputPoint); }

void CTrajectoryFeatures_3D::BindOutput()
{
    m_magnitude = nullptr;
    m_components = nullptr;
    if (m_dimension == 1)
        m_magnitude = GetOutputDatatype<IDouble>(kOutputFeature);
    else
        m_components = GetOutputDatatype<IGeometricPoint3DDouble>(kOutputFeature);
}

bool CTrajectoryFeatures_3D::InitFeature()
{
    const std::lock_guard<std::mutex> lock(m_historyLock);
    m_curvatures.clear();
    m_speeds.clear();
    if (m_feature == kSmoothnessIndex) {
        m_curvatures.assign(static_cast<std::size_t>(std::max(m_deviationLength->GetValue(), 1)), 0.0);
        m_speeds.assign(m_curvatures.size(), 0.0);
    }
    return true;
}

void CTrajectoryFeatures_3D::DoneFeature()
{
    const std::lock_guard<std::mutex> lock(m_historyLock);
    m_curvatures = {};
    m_speeds = {};
}

TIME CTrajectoryFeatures_3D::ReadPoint(double* axes)
{
    m_point->GetPoint(axes);
    return m_point->GetCreationTime();
}

double CTrajectoryFeatures_3D::SmoothnessIndex(const Kinematics& k, double curvature)
{
    const std::lock_guard<std::mutex> lock(m_historyLock);
    if (m_curvatures.empty())
        return 1.0;
    std::move(m_curvatures.begin() + 1, m_curvatures.end(), m_curvatures.begin());
    std::move(m_speeds.begin() + 1, m_speeds.end(), m_speeds.begin());
    const double speed = VectorLength(k.v);
    if (!(speed > m_movementThreshold->GetValue())) {
        m_curvatures.back() = 0.0;
        m_speeds.back() = speed * k.dt;
        return 1.0;
    }
    m_curvatures.back() = curvature;
    m_speeds.back() = speed;
    const auto n = static_cast<int>(m_curvatures.size());
    double sumK = 0.0, mean = 0.0, sd = 0.0, sumV = 0.0;
    prim::vsum(m_curvatures.data(), n, &sumK);
    prim::vmean(m_curvatures.data(), n, &mean);
    prim::vstddev(m_curvatures.data(), n, &sd);
    prim::vsum(m_speeds.data(), n, &sumV);
    // A history without curvature (a straight movement) is perfectly smooth
    // in curvature terms: 0, not 0 / 0.
    if (sumK == 0.0)
        return 0.0;
    return (2.0 * sd + mean) * sumV / sumK;
}

void CTrajectoryFeatures_3D::Write(const Kinematics& k)
{
    const double threshold = m_movementThreshold->GetValue();
    std::array<double, kMaxAxes> values{};
    if (m_feature == kSmoothnessIndex) {
        // A magnitude only: nothing is written in components.
        if (m_magnitude) {
            m_magnitude->SetValue(SmoothnessIndex(k, CurvatureIndex3D(k, threshold)));
            Stamp(m_magnitude);
        }
    } else if (!AxisValues(k, values)) {
        return;
    } else if (m_magnitude) {
        m_magnitude->SetValue(m_feature == kCurvatureIndex ? CurvatureIndex3D(k, threshold) : Length(values));
        Stamp(m_magnitude);
    } else if (m_components) {
        m_components->SetPoint(values[0], values[1], values[2]);
        Stamp(m_components);
    }
}

}  // namespace Qev
