#include "catalogs/gesture/trajectory/kinematic_features_block.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace gesture;

CKinematicFeaturesBlock::CKinematicFeaturesBlock(const OBJECT_CREATIONCTX* context, const Shape& shape)
    : CGestureProcessingBlock(context), m_shape(shape)
{
    ActivateOn({});
}

void CKinematicFeaturesBlock::RegisterTimingParameters()
{
    pin_info time(m_shape.timeMode);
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
    order.int_domain(true).lower_bound(kMinimumFilterSize, true).upper_bound(limits::kMaxFilterOrder, true).bounds(BOUNDED_COUNT, limits::kMaxFilterOrder);
    RegisterIntParameter(order, kDefaultFilterOrder);
    pin_info length(kFilterLength);
    length.name(m_shape.lengthName).description(m_shape.lengthDescription).run_time(false);
    length.int_domain(true).lower_bound(kMinimumFilterSize, true).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    RegisterIntParameter(length, kDefaultFilterLength);
    pin_info threshold(kMovementThreshold);
    threshold.name("Movement Threshold")
        .description("If the input movement is less than this threshold the feature is not computed and is set to 0")
        .enabled(false);
    threshold.double_domain(true).lower_bound(0.0, true);
    RegisterDoubleParameter(threshold, kDefaultMovementThreshold);
}

void CKinematicFeaturesBlock::TakeParameters()
{
    m_inputMode = GetParameterDatatype<IInt>(m_shape.inputMode);
    m_outputType = GetParameterDatatype<IInt>(kOutputType);
    m_outputDimension = GetParameterDatatype<IInt>(kOutputDimension);
    m_filterOrder = GetParameterDatatype<IInt>(kFilterOrder);
    m_movementThreshold = GetParameterDatatype<IDouble>(kMovementThreshold);
    m_timeMode = GetParameterDatatype<IInt>(m_shape.timeMode);
    m_nominalFrequency = GetParameterDatatype<IInt>(kNominalFrequency);
    m_filterLength = GetParameterDatatype<IInt>(kFilterLength);
}

void CKinematicFeaturesBlock::CheckFeatureCombos(int dimensions, int features)
{
    if (GetComboLayout(kOutputDimension)->GetItemCount() != dimensions ||
        GetComboLayout(kOutputType)->GetItemCount() != features)
        throw CLogicExceptionImpl("%s", m_shape.wrongCombos);
}

void CKinematicFeaturesBlock::ReleaseParameters()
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

void CKinematicFeaturesBlock::CheckPins()
{
    const char* input = m_inputMode->GetValue() != 0 ? m_shape.seriesInput : m_shape.pointInput;
    GetInputSignature(input);
    SetActivatingInput(input, true);
    GetOutputSignature(kOutputFeature);
}

void CKinematicFeaturesBlock::ConfigureInput(const pin_info& inputModeAgain)
{
    const std::int32_t mode = m_inputMode->GetValue();
    if (mode == 1) {
        RemoveInput(m_shape.pointInput);
        GetParameterSignature(kFilterLength)->SetEnabled(false);
        RegisterInput(pin_info(m_shape.seriesInput)
                          .name(m_shape.seriesName)
                          .description(m_shape.seriesDescription)
                          .temporal_data_type());
        SetActivatingInput(m_shape.seriesInput, true);
    } else if (mode == 0) {
        if (GetSchedulingInfo()->IsEventBasedActivation())
            SetActivatingInput(m_shape.seriesInput, false);
        RemoveInput(m_shape.seriesInput);
        RegisterPointInput(true);
        RegisterParameter(inputModeAgain);
        GetParameterSignature(kFilterLength)->SetEnabled(true);
        SetActivatingInput(m_shape.pointInput, true);
    }
}

bool CKinematicFeaturesBlock::OnChangedSharedParameter(const std::string& id)
{
    if (id == kFilterOrder) {
        const std::int32_t order = m_filterOrder->GetValue();
        if (order != limits::OddFilterOrder(order)) {
            m_filterOrder->SetValue(limits::OddFilterOrder(order));
            FireSignatureChanged();
        }
        return true;
    }
    if (id == m_shape.timeMode) {
        EnableParameter(kNominalFrequency, m_timeMode->GetValue() == kUserDefinedTime);
        return true;
    }
    if (id == m_shape.inputMode || id == kOutputDimension) {
        ConfigurePins();
        FireSignatureChanged();
        return true;
    }
    return false;
}

void CKinematicFeaturesBlock::EnableThreshold(bool enabled) { EnableParameter(kMovementThreshold, enabled); }

bool CKinematicFeaturesBlock::BuildFilters(std::int32_t samples)
{
    const int refused = m_filters.Build(GetKernelServices(), m_shape.axes, samples, m_nominalFrequency->GetValue(),
                                        m_filterOrder->GetValue());
    if (refused < 0)
        return true;
    NotifyError("%s", m_shape.filterRefused[refused]);
    m_filters.Release();
    return false;
}

bool CKinematicFeaturesBlock::OnInit()
{
    try {
        m_previousTime = 0;
        m_toldNoTimeStep = false;
        m_seriesMode = m_inputMode->GetValue() == 1;
        m_feature = m_outputType->GetValue();
        m_dimension = m_outputDimension->GetValue();
        // Stored values past the limits (a patch file may hold domains without them).
        for (const auto& [value, limit, what] :
             {std::tuple{m_filterOrder->GetValue(), limits::kMaxFilterOrder, "The filter order"},
              std::tuple{m_filterLength->GetValue(), limits::kMaxWindowLength, "The filter length"}})
            if (value < kMinimumFilterSize || value > limit) {
                NotifyError("%s is %d: it must lie between %d and %d.", what, value, kMinimumFilterSize, limit);
                return false;
            }
        std::int32_t samples = 0;
        if (m_seriesMode) {
            m_seriesDatatype = GetInputDatatype<IDatatype>(m_shape.seriesInput);
            m_series = interface_cast<IStaticTimeSeries>(m_seriesDatatype);
            if (m_series->GetNumChannels() != m_shape.axes) {
                NotifyError("%s", m_shape.wrongChannels);
                return false;
            }
            samples = m_series->GetNumSamples();
        } else {
            BindPoint();
            samples = m_filterLength->GetValue();
        }
        BindOutput();
        if (!BuildFilters(samples))
            return false;
        if (!m_seriesMode)
            m_buffer.assign(static_cast<std::size_t>(samples) * static_cast<std::size_t>(m_shape.axes), 0.0);
        m_points = 0;
        if (InitFeature())
            return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    m_filters.Release();
    return false;
}

bool CKinematicFeaturesBlock::Gather(TIME& created)
{
    if (m_seriesMode) {
        created = m_seriesDatatype->GetCreationTime();
        if (m_series->GetNumChannels() != m_shape.axes)
            return false;
        const std::int32_t samples = m_series->GetNumSamples();
        // A series of another length than at Init: internal series of its
        // length, the filters started again.
        if (samples != m_filters.Samples() &&
            m_filters.Build(GetKernelServices(), m_shape.axes, samples, m_nominalFrequency->GetValue(),
                            m_filterOrder->GetValue()) >= 0) {
            m_filters.Release();
            return false;
        }
        for (std::int32_t axis = 0; axis < m_shape.axes; ++axis)
            m_filters.Load(m_feature, axis, m_series->GetChannelData(axis));
        return true;
    }
    if (m_buffer.empty())
        return false;
    std::array<double, kMaxAxes> point{};
    created = ReadPoint(point.data());
    const std::int32_t size = m_filters.Samples();
    for (std::int32_t axis = 0; axis < m_shape.axes; ++axis) {
        const auto first = m_buffer.begin() + static_cast<std::ptrdiff_t>(axis) * size;
        const double value = point[static_cast<std::size_t>(axis)];
        if (m_points == 0 && FillsBufferAtStart())
            std::fill(first, first + size, value);
        else if (m_points < size)
            first[m_points] = value;
        else {
            std::move(first + 1, first + size, first);
            first[size - 1] = value;
        }
    }
    if (m_points == 0 && FillsBufferAtStart())
        m_points = size;
    else if (m_points < size)
        ++m_points;
    if (m_points == size)
        for (std::int32_t axis = 0; axis < m_shape.axes; ++axis)
            m_filters.Load(m_feature, axis, m_buffer.data() + static_cast<std::ptrdiff_t>(axis) * size);
    return true;
}

bool CKinematicFeaturesBlock::OnExecute()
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
                NotifyDebug("%s", m_shape.noTimeStep);
            m_toldNoTimeStep = true;
            return true;
        }
        Kinematics k;
        k.dt = dt;
        for (std::int32_t axis = 0; axis < m_shape.axes; ++axis) {
            const auto i = static_cast<std::size_t>(axis);
            k.s[i] = m_filters.Last(0, axis);
            k.v[i] = m_filters.Last(1, axis) / dt;
            k.a[i] = m_filters.Last(2, axis) / (dt * dt);
            k.j[i] = m_filters.Last(3, axis) / (dt * dt * dt);
        }
        Write(k);
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return true;
}

bool CKinematicFeaturesBlock::AxisValues(const Kinematics& k, std::array<double, kMaxAxes>& values) const
{
    switch (m_feature) {
    case kSmoothedValue:
        values = k.s;
        return true;
    case kVelocity:
        values = k.v;
        return true;
    case kAcceleration:
        values = k.a;
        return true;
    case kJerk:
        values = k.j;
        return true;
    case kCurvatureIndex: {
        const double threshold = m_movementThreshold->GetValue();
        for (std::size_t i = 0; i < kMaxAxes; ++i)
            values[i] = AxisCurvatureIndex(k.v[i], k.a[i], threshold);
        return true;
    }
    default:
        return false;
    }
}

double CKinematicFeaturesBlock::Length(const std::array<double, kMaxAxes>& values) const
{
    double sum = 0.0;
    for (std::int32_t axis = 0; axis < m_shape.axes; ++axis)
        sum += values[static_cast<std::size_t>(axis)] * values[static_cast<std::size_t>(axis)];
    return std::sqrt(sum);
}

void CKinematicFeaturesBlock::OnDone()
{
    DoneFeature();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_filters.Release();
    m_seriesDatatype = nullptr;
    m_series = nullptr;
}

}  // namespace Qev
