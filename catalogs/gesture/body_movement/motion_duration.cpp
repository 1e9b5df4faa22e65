#include "catalogs/gesture/body_movement/motion_duration.h"

#include <exception>

namespace Qev {

namespace {

constexpr const char* kInput = "SegmentationSignal";
constexpr const char* kMotion = "MotionDuration";
constexpr const char* kPause = "PauseDuration";
constexpr const char* kUnit = "MeasureUnit";
constexpr const char* kRate = "SamplingRate";
constexpr const char* kContinuous = "ContinuousOutput";

pin_info Parameter(const char* id, const char* name, const char* description)
{
    return std::move(pin_info(id).name(name).description(description).design_time(true).run_time(true));
}

}  // namespace

CMotionDurationImpl::CMotionDurationImpl(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
    ResetPhases();
}

void CMotionDurationImpl::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Input segmentation signal")
                      .description("The input segmentation signal. It should be 0 during pause phases and different "
                                   "from 0 during motion phases.")
                      .required(true).double_type());
    RegisterOutput(pin_info(kMotion).name("Motion duration").description("The duration of the last motion phase.")
                       .double_type());
    RegisterOutput(pin_info(kPause).name("Pause duration").description("The duration of the last pause phase.")
                       .double_type());
    pin_info unit = Parameter(kUnit, "Measure unit",
                              "The measure unit for the output durations. It can be frames or milliseconds.");
    unit.combo({"Frames", "Milliseconds"}, true, true);
    m_unit = RegisterIntParameter(unit, kDefaultMeasureUnit);
    pin_info rate = Parameter(kRate, "Sampling rate",
                              "The sampling rate of the input segmentation signal. This parameter is enabled only if "
                              "the output measure unit is milliseconds.");
    m_rate = RegisterDoubleParameter(rate.enabled(false), kDefaultSamplingRate);
    m_continuous = RegisterBoolParameter(
        Parameter(kContinuous, "Continuous output",
                  "If this parameter is set to false the output is returned only at the end of a motion or pause "
                  "phase. Otherwise, the last value is continuously returned."),
        kDefaultContinuousOutput);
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
