#include "catalogs/gesture/body_movement/motion_duration.h"

#include <cmath>
#include <exception>
#include <string>

#include "catalogs/gesture/gesture_messages.h"

namespace Qev {

namespace {

constexpr const char* kInput = "SegmentationSignal";
constexpr const char* kMotion = "MotionDuration";
constexpr const char* kPause = "PauseDuration";
constexpr const char* kUnit = "MeasureUnit";
constexpr const char* kRate = "SamplingRate";
constexpr const char* kContinuous = "ContinuousOutput";

// A rate the durations in milliseconds can be divided by.
bool UsableRate(double rate) { return std::isfinite(rate) && rate > 0.0; }

std::string BadRate(double rate)
{
    return "The sampling rate " + std::to_string(rate) +
           " is not a finite number of executions per second above 0.";
}

pin_info Parameter(const char* id, int name)
{
    return std::move(pin_info(id).name(name).description(name + 1).design_time(true).run_time(true));
}

}  // namespace

CMotionDurationImpl::CMotionDurationImpl(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
    ResetPhases();
}

void CMotionDurationImpl::InitSignature()
{
    using namespace gesture;
    RegisterInput(pin_info(kInput).name(IDS_SEGMENTATION_SIGNAL).description(IDS_SEGMENTATION_SIGNAL_DESCRIPTION)
                      .required(true).double_type());
    RegisterOutput(pin_info(kMotion).name(IDS_MOTION_DURATION).description(IDS_MOTION_DURATION_DESCRIPTION)
                       .double_type());
    RegisterOutput(pin_info(kPause).name(IDS_PAUSE_DURATION).description(IDS_PAUSE_DURATION_DESCRIPTION)
                       .double_type());
    pin_info unit = Parameter(kUnit, IDS_MEASURE_UNIT);
    unit.combo({"Frames", "Milliseconds"}, true, true);
    m_unit = RegisterIntParameter(unit, kDefaultMeasureUnit);
    pin_info rate = Parameter(kRate, IDS_DURATION_SAMPLING_RATE);
    rate.double_domain(true).greater_than(0.0);
    m_rate = RegisterDoubleParameter(rate.enabled(false), kDefaultSamplingRate);
    m_continuous = RegisterBoolParameter(Parameter(kContinuous, IDS_CONTINUOUS_OUTPUT), kDefaultContinuousOutput);
}

void CMotionDurationImpl::CheckSignature()
{
    m_unit = GetParameterDatatype<IInt>(kUnit);
    m_rate = GetParameterDatatype<IDouble>(kRate);
    m_continuous = GetParameterDatatype<IBool>(kContinuous);
}

void CMotionDurationImpl::DoneSignature()
{
    m_unit = nullptr;
    m_rate = nullptr;
    m_continuous = nullptr;
}

bool CMotionDurationImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    // Also where a patch file stored the parameter without its domain.
    if (id == kRate && !UsableRate(dynamic_cast<IDouble&>(*value).GetValue())) {
        NotifyError("%s", BadRate(dynamic_cast<IDouble&>(*value).GetValue()).c_str());
        return false;
    }
    return true;
}

void CMotionDurationImpl::OnChangedParameter(const std::string& id)
{
    if (id == kUnit)
        EnableParameter(kRate, GetParameterDatatype<IInt>(kUnit)->GetValue() != kFrames);
}

void CMotionDurationImpl::ResetPhases()
{
    m_first = true;
    m_moving = false;
    m_count = 0;
    m_lastPause = 0;
    m_lastMotion = 0;
}

bool CMotionDurationImpl::OnInit()
{
    try {
        // The durations in milliseconds divide by the rate.
        if (m_unit->GetValue() == kMilliseconds && !UsableRate(m_rate->GetValue())) {
            NotifyError("%s", BadRate(m_rate->GetValue()).c_str());
            return false;
        }
        m_input = GetInputDatatype<IDouble>(kInput);
        m_motion = GetOutputDatatype<IDouble>(kMotion);
        m_pause = GetOutputDatatype<IDouble>(kPause);
        m_motion->Init(nullptr);
        m_pause->Init(nullptr);
        ResetPhases();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyDebug("%s", e.what());
    }
    return false;
}

double CMotionDurationImpl::Converted(int count) const
{
    if (m_unit->GetValue() == kMilliseconds)
        return count * 1000.0 / m_rate->GetValue();
    return static_cast<double>(count);
}

void CMotionDurationImpl::Write(IDouble* output, int count)
{
    output->SetValue(Converted(count));
    Stamp(output);
}

bool CMotionDurationImpl::OnExecute()
{
    const bool nonzero = m_input->GetValue() != 0.0;
    const bool continuous = m_continuous->GetValue();
    if (m_first) {
        m_moving = nonzero;
        m_first = false;
    }
    if (nonzero == m_moving) {
        ++m_count;
    } else if (nonzero) {
        m_lastPause = m_count;
        m_moving = true;
        m_count = 1;
        if (!continuous)
            Write(m_pause, m_lastPause);
    } else {
        m_lastMotion = m_count;
        m_moving = false;
        m_count = 1;
        if (!continuous)
            Write(m_motion, m_lastMotion);
    }
    if (continuous) {
        Write(m_pause, m_lastPause);
        Write(m_motion, m_lastMotion);
    }
    return true;
}

void CMotionDurationImpl::OnDone()
{
    m_input = nullptr;
    m_motion = nullptr;
    m_pause = nullptr;
}

}  // namespace Qev
