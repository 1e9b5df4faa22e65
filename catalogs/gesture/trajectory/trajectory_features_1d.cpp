#include "catalogs/gesture/trajectory/trajectory_features_1d.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"

namespace Qev {

namespace {

using namespace gesture;

constexpr int kOutputDimensions = 2;
constexpr int kFeatures = 5;

constexpr const char* kFilterRefused[KinematicFilters::kOrders] = {
    "Trajectory Features: error initializing the internal filter for zero dervative component.\n",
    "Trajectory Features: error initializing the internal filter for first dervative component.\n",
    "Trajectory Features: error initializing the internal filter for second derivative component.\n",
    "Trajectory Features: error initializing the internal filter for third derivative component.\n",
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

// |a| / (1 + |v|)^(3/2) when |v| is above the threshold, else 0.
double CurvatureIndex(double v, double a, double threshold)
{
    if (!(std::fabs(v) > threshold))
        return 0.0;
    const double root = std::sqrt(1.0 + std::fabs(v));
    return std::fabs(a) / (root * root * root);
}

}  // namespace

CTrajectoryFeatures::CTrajectoryFeatures(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({});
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
    pin_info time(kTimeMode);
    time.name("Time Mode").description("The mode in which the frequency of the incoming data is computed");
    time.combo({"Ignore", "User defined", "Automatic"}, true, true);
    RegisterIntParameter(time, kIgnoreTime);
    pin_info frequency(kNominalFrequency);
    frequency.name("Nominal Frequency")
        .description("The nominal Frequency of the input if the value is 0 the frequency will be automatically "
                     "calculated")
        .run_time(false)
        .enabled(false);
    frequency.int_domain(true).lower_bound(0, true);
    RegisterIntParameter(frequency, kDefaultNominalFrequency);
    pin_info order(kFilterOrder);
    order.name("Filter Order")
        .description("The order of the Savitzky-Golay filter, can assume positive odd vales only ")
        .run_time(false);
    order.int_domain(true).lower_bound(kMinimumFilterSize, true);
    RegisterIntParameter(order, kDefaultFilterOrder);
    pin_info length(kFilterLength);
    length.name("Filter Lenght")
        .description("The lenght of the Savitzky-Golay filter, can assume positive values only")
        .run_time(false);
    length.int_domain(true).lower_bound(kMinimumFilterSize, true);
    RegisterIntParameter(length, kDefaultFilterLength);
    pin_info threshold(kMovementThreshold);
    threshold.name("Movement Threshold")
        .description("If the input movement is less than this threshold the feature is not computed and is set to 0")
        .enabled(false);
    threshold.double_domain(true).lower_bound(0.0, true);
    RegisterDoubleParameter(threshold, kDefaultMovementThreshold);

    RegisterKernelInput(pin_info(kInputPoint).name("InputValue").description("a double value"), "double");
    SetActivatingInput(kInputPoint, true);
    RegisterKernelOutput(
        pin_info(kOutputFeature).name("Output Feature").description("The feature computed by the block"), "double");
    TakeParameters();
}

void CTrajectoryFeatures::TakeParameters()
{
    m_inputMode = GetParameterDatatype<IInt>(kInputMode);
    m_outputType = GetParameterDatatype<IInt>(kOutputType);
    m_outputDimension = GetParameterDatatype<IInt>(kOutputDimension);
    m_filterOrder = GetParameterDatatype<IInt>(kFilterOrder);
    m_movementThreshold = GetParameterDatatype<IDouble>(kMovementThreshold);
    m_timeMode = GetParameterDatatype<IInt>(kTimeMode);
    m_nominalFrequency = GetParameterDatatype<IInt>(kNominalFrequency);
    m_filterLength = GetParameterDatatype<IInt>(kFilterLength);
}

void CTrajectoryFeatures::CheckSignature()
{
    TakeParameters();
    if (GetComboLayout(kOutputDimension)->GetItemCount() != kOutputDimensions ||
        GetComboLayout(kOutputType)->GetItemCount() != kFeatures)
        throw CLogicExceptionImpl("1D Features: the stored feature combos do not hold the items of the block.\n");
    if (m_inputMode->GetValue() != 0) {
        GetInputSignature(kInputTrajectory);
        SetActivatingInput(kInputTrajectory, true);
    } else {
        GetInputSignature(kInputPoint);
        SetActivatingInput(kInputPoint, true);
    }
    GetOutputSignature(kOutputFeature);
}

void CTrajectoryFeatures::DoneSignature()
{
    m_inputMode = nullptr;
    m_outputType = nullptr;
    m_outputDimension = nullptr;
    m_filterOrder = nullptr;
    m_movementThreshold = nullptr;
    m_timeMode = nullptr;
    m_nominalFrequency = nullptr;
    m_filterLength = nullptr;
}

void CTrajectoryFeatures::ConfigurePins()
{
    const std::int32_t mode = m_inputMode->GetValue();
    if (mode == 1) {
        RemoveInput(kInputPoint);
        GetParameterSignature(kFilterLength)->SetEnabled(false);
        RegisterInput(pin_info(kInputTrajectory).name("InputTrajectory").description("a Timeserie ").temporal_data_type());
        SetActivatingInput(kInputTrajectory, true);
    } else if (mode == 0) {
        if (GetSchedulingInfo()->IsEventBasedActivation())
            SetActivatingInput(kInputTrajectory, false);
        RemoveInput(kInputTrajectory);
        RegisterKernelInput(pin_info(kInputPoint).name("InputValue").description("A double value"), "double");
        RegisterParameter(InputModeInfo("The Datatype given as input"));
        GetParameterSignature(kFilterLength)->SetEnabled(true);
        SetActivatingInput(kInputPoint, true);
    }
    const char* const* items = m_outputDimension->GetValue() == 1 ? kAbsoluteFeatures : kSignedFeatures;
    for (int i = 0; i < kFeatures; ++i)
        SetComboItem(kOutputType, i, items[i]);
    RegisterKernelOutput(
        pin_info(kOutputFeature).name("Output Feature").description("The feature computed by the block"), "double");
}

void CTrajectoryFeatures::OnChangedParameter(const std::string& id)
{
    if (id == kFilterOrder) {
        const std::int32_t order = m_filterOrder->GetValue();
        if (order % 2 == 0) {
            m_filterOrder->SetValue(order + 1);
            FireSignatureChanged();
        }
    } else if (id == kInputMode || id == kOutputDimension) {
        ConfigurePins();
        FireSignatureChanged();
    } else if (id == kOutputType) {
        if (!IsRunning())
            EnableParameter(kMovementThreshold, m_outputType->GetValue() == kCurvatureIndex);
    } else if (id == kTimeMode) {
        EnableParameter(kNominalFrequency, m_timeMode->GetValue() == kUserDefinedTime);
    }
}

bool CTrajectoryFeatures::OnInit()
{
    try {
        m_previousTime = 0;
        m_toldNoTimeStep = false;
        m_seriesMode = m_inputMode->GetValue() == 1;
        std::int32_t samples = 0;
        if (m_seriesMode) {
            m_seriesDatatype = GetInputDatatype<IDatatype>(kInputTrajectory);
            m_series = interface_cast<IStaticTimeSeries>(m_seriesDatatype);
            if (m_series->GetNumChannels() != 1) {
                NotifyError("%s", kNotOneChannel);
                return false;
            }
            samples = m_series->GetNumSamples();
        } else {
            m_point = GetInputDatatype<IDouble>(kInputPoint);
            samples = m_filterLength->GetValue();
        }
        m_output = GetOutputDatatype<IDouble>(kOutputFeature);
        m_feature = m_outputType->GetValue();
        m_absolute = m_outputDimension->GetValue() == 1;
        const int refused = m_filters.Build(GetKernelServices(), 1, samples, m_nominalFrequency->GetValue(),
                                            m_filterOrder->GetValue());
        if (refused >= 0) {
            NotifyError("%s", kFilterRefused[refused]);
            m_filters.Release();
            return false;
        }
        if (!m_seriesMode)
            m_buffer.assign(static_cast<std::size_t>(samples), 0.0);
        m_points = 0;
        return true;
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    m_filters.Release();
    return false;
}

bool CTrajectoryFeatures::Gather(TIME& created)
{
    if (m_seriesMode) {
        created = m_seriesDatatype->GetCreationTime();
        const std::int32_t samples = m_series->GetNumSamples();
        if (samples != m_filters.Samples()) {
            // A series of another length than at Init: internal series of its
            // length, the filters started again.
            if (m_filters.Build(GetKernelServices(), 1, samples, m_nominalFrequency->GetValue(),
                                m_filterOrder->GetValue()) >= 0) {
                m_filters.Release();
                return false;
            }
        }
        m_filters.Load(m_feature, 0, m_series->GetChannelData(0));
        return true;
    }
    if (m_buffer.empty())
        return false;
    created = m_point->GetCreationTime();
    const auto size = static_cast<std::int32_t>(m_buffer.size());
    if (m_points < size) {
        m_buffer[static_cast<std::size_t>(m_points++)] = m_point->GetValue();
    } else {
        std::move(m_buffer.begin() + 1, m_buffer.end(), m_buffer.begin());
        m_buffer.back() = m_point->GetValue();
    }
    if (m_points == size)
        m_filters.Load(m_feature, 0, m_buffer.data());
    return true;
}

bool CTrajectoryFeatures::OnExecute()
{
    try {
        TIME created = 0;
        if (!Gather(created))
            return true;
        const double dt = TimeStep(m_timeMode->GetValue(), m_nominalFrequency->GetValue(), created, m_previousTime);
        m_filters.Apply(m_feature);
        m_previousTime = created;
        if (!(dt > 0.0)) {
            if (!m_toldNoTimeStep)
                NotifyDebug("%s", kNoTimeStep);
            m_toldNoTimeStep = true;
            return true;
        }
        const double s = m_filters.Last(0, 0);
        const double v = m_filters.Last(1, 0) / dt;
        const double a = m_filters.Last(2, 0) / (dt * dt);
        const double j = m_filters.Last(3, 0) / (dt * dt * dt);
        WriteFeature(s, v, a, j);
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return true;
}

void CTrajectoryFeatures::WriteFeature(double s, double v, double a, double j)
{
    double value = 0.0;
    switch (m_feature) {
    case kSmoothedValue:
        value = s;
        break;
    case kVelocity:
        value = v;
        break;
    case kAcceleration:
        value = a;
        break;
    case kJerk:
        value = j;
        break;
    case kCurvatureIndex:
        m_output->SetValue(CurvatureIndex(v, a, m_movementThreshold->GetValue()));
        m_output->SetCreationTime(Now());
        return;
    default:
        return;
    }
    m_output->SetValue(m_absolute ? std::fabs(value) : value);
    m_output->SetCreationTime(Now());
}

void CTrajectoryFeatures::OnDone()
{
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_filters.Release();
    m_point = nullptr;
    m_seriesDatatype = nullptr;
    m_series = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
