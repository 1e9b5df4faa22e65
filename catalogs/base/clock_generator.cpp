#include "catalogs/base/clock_generator.h"

#include "catalogs/base/base_messages.h"
#include "kernel/patch/timed_activation.h"

namespace Qev {

using namespace base;

void CClockGenerator::InitSignature()
{
    RegisterParameter(pin_info("Bang")
                          .name(IDS_CLOCK_BANG)
                          .description(IDS_CLOCK_BANG_DESCRIPTION)
                          .trigger_type()
                          .design_time(true)
                          .run_time(true));
    m_patchStart = RegisterBoolParameter(
        pin_info("PatchStart").name(IDS_CLOCK_PATCH_START).description(IDS_CLOCK_PATCH_START_DESCRIPTION), false);
    m_periodic = RegisterBoolParameter(
        pin_info("Periodic").name(IDS_CLOCK_PERIODIC).description(IDS_CLOCK_PERIODIC_DESCRIPTION), true);
    m_period = RegisterKernelParameter<ITime>(
        pin_info("Period").name(IDS_CLOCK_PERIOD).description(IDS_CLOCK_PERIOD_DESCRIPTION), "time", kDefaultPeriod);
    m_phase = RegisterKernelParameter<ITime>(
        pin_info("Phase").name(IDS_CLOCK_PHASE).description(IDS_CLOCK_PHASE_DESCRIPTION), "time", TIME{0});
    m_absolute = RegisterBoolParameter(
        pin_info("Absolute").name(IDS_CLOCK_ABSOLUTE).description(IDS_CLOCK_ABSOLUTE_DESCRIPTION), false);
    m_absoluteTime = RegisterKernelParameter<ITime>(
        pin_info("AbsoluteTime").name(IDS_CLOCK_ABSOLUTE_TIME).description(IDS_CLOCK_ABSOLUTE_TIME_DESCRIPTION),
        "time", TIME{0});
    RegisterKernelOutput(pin_info("BangOut").name(IDS_CLOCK_OUTPUT).description(IDS_CLOCK_OUTPUT_DESCRIPTION),
                         "trigger");
    ConfigureActivation();
}

void CClockGenerator::BindParameters()
{
    GetParameterDatatype<ITrigger>("Bang");
    m_patchStart = GetParameterDatatype<IBool>("PatchStart");
    m_periodic = GetParameterDatatype<IBool>("Periodic");
    m_period = GetParameterDatatype<ITime>("Period");
    m_phase = GetParameterDatatype<ITime>("Phase");
    m_absolute = GetParameterDatatype<IBool>("Absolute");
    m_absoluteTime = GetParameterDatatype<ITime>("AbsoluteTime");
}

void CClockGenerator::CheckSignature()
{
    GetOutputSignature("BangOut");
    BindParameters();
    ConfigureActivation();
}

void CClockGenerator::DoneSignature()
{
    m_patchStart = m_periodic = m_absolute = nullptr;
    m_period = m_phase = m_absoluteTime = nullptr;
}

void CClockGenerator::ConfigureActivation()
{
    // A period shorter than a clock's shortest (a stored one; a set that is
    // not positive is refused) is raised to it.
    const TIME period = m_periodic->GetValue() ? ClockPeriodAtLeastTheShortest(*this, "Period") : m_period->GetValue();
    ApplyTimedActivation(*GetSchedulingInfo(), {m_patchStart->GetValue(), m_periodic->GetValue(), period,
                                                m_phase->GetValue(), m_absolute->GetValue(), m_absoluteTime->GetValue()});
}

// A period that is not positive would give no grid of activations: refused.
bool CClockGenerator::OnChangingParameter(const std::string& id, IDatatype* value)
{
    auto* period = dynamic_cast<ITime*>(value);
    return id != "Period" || !period || period->GetValue() > 0;
}

void CClockGenerator::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "Bang")
            RequestActivation();
        else if (id == "PatchStart" || id == "Period" || id == "Periodic" || id == "Absolute" || id == "AbsoluteTime")
            ConfigureActivation();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CClockGenerator::OnInit()
{
    return Guarded(
        [&] {
            m_output = GetOutputDatatype<ITrigger>("BangOut");
            ConfigureActivation();
            return true;
        },
        false);
}

bool CClockGenerator::OnExecute()
{
    Stamp(m_output);
    return true;
}

void CClockGenerator::OnDone() { m_output = nullptr; }

}  // namespace Qev
