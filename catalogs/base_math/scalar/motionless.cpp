#include "catalogs/base_math/scalar/motionless.h"

#include <cstdlib>

namespace Qev {

CMotionless::CMotionless(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({}, true);
    GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
}

void CMotionless::InitSignature()
{
    const auto input = [this](const char* id, const char* name, const char* description) {
        RegisterKernelInput(pin_info(id).name(name).description(description).required(true).read_write(false), "int");
    };
    input("InputX", "X", "Y");
    input("InputY", "Y", "Y");
    SetActivatingInput("InputX", true);
    SetActivatingInput("InputY", true);
    RegisterKernelOutput(pin_info("OutputMotionLess").name("Motion").description("Motion"), "bool");
    const auto delta = [this](const char* id, const char* name, const char* description) {
        pin_info info(id);
        info.name(name).description(description).design_time(true).run_time(true);
        info.int_domain(true).lower_bound(0, true);
        RegisterIntParameter(info, 0);
    };
    delta("ParameterDeltaX", "DX", "DS");
    delta("ParameterDeltaY", "DY", "DY");
    RegisterParameter(pin_info("ParameterDuration")
                          .name("Duration")
                          .description("Duration")
                          .type_catalog_id("kernel")
                          .type_class_id("time")
                          .design_time(true)
                          .run_time(false));
    RegisterBoolParameter(pin_info("ParameterActive").name("Active").description("Active").design_time(true).run_time(
                              true),
                          true);
    TakeParameters();
}

void CMotionless::TakeParameters()
{
    m_deltaXParameter = GetParameterDatatype<IInt>("ParameterDeltaX");
    m_deltaYParameter = GetParameterDatatype<IInt>("ParameterDeltaY");
    m_durationParameter = GetParameterDatatype<ITime>("ParameterDuration");
    m_activeParameter = GetParameterDatatype<IBool>("ParameterActive");
}

void CMotionless::CheckSignature()
{
    GetInputSignature("InputX");
    GetInputSignature("InputY");
    GetOutputSignature("OutputMotionLess");
    TakeParameters();
    SetActivatingInput("InputX", true);
    SetActivatingInput("InputY", true);
}

void CMotionless::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "ParameterDeltaX")
            m_deltaX = m_deltaXParameter->GetValue();
        else if (id == "ParameterDeltaY")
            m_deltaY = m_deltaYParameter->GetValue();
        else if (id == "ParameterActive")
            m_active = m_activeParameter->GetValue();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CMotionless::OnInit()
{
    try {
        m_inputX = GetInputDatatype<IInt>("InputX");
        m_inputY = GetInputDatatype<IInt>("InputY");
        m_referenceX = m_referenceY = m_previousX = m_previousY = 0;
        m_output = GetOutputDatatype<IBool>("OutputMotionLess");
        m_deltaX = m_deltaXParameter->GetValue();
        m_deltaY = m_deltaYParameter->GetValue();
        m_active = m_activeParameter->GetValue();
        m_duration = m_durationParameter->GetValue();
        m_deadline = m_duration;
        m_requested = -1;
        m_output->SetValue(false);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CMotionless::RequestAt(TIME deadline)
{
    if (m_requested == deadline)
        return;
    m_requested = deadline;
    // The engine adds the delay to the time of the pass, not to the clock's
    // time now, which a busy machine puts well after it: a delay from now
    // would wake the block before its deadline, and it asks only once.
    GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation(deadline -
                                                                                                 PassTime());
}

bool CMotionless::OnExecute()
{
    try {
        const std::int32_t x = m_inputX->GetValue();
        const std::int32_t y = m_inputY->GetValue();
        const TIME now = Now();
        // In 64 bits: the difference of two ints does not overflow there.
        const bool inside = m_active && std::llabs(static_cast<long long>(x) - m_referenceX) <= m_deltaX &&
                            std::llabs(static_cast<long long>(y) - m_referenceY) <= m_deltaY;
        if (inside) {
            if (now < m_deadline) {
                RequestAt(m_deadline);
            } else {
                m_output->SetValue(true);
                m_output->SetCreationTime(now);
            }
        } else {
            m_referenceX = m_previousX;
            m_referenceY = m_previousY;
            m_output->SetValue(false);
            m_deadline = now + m_duration;
            RequestAt(m_deadline);
            m_output->SetCreationTime(now);
        }
        m_previousX = x;
        m_previousY = y;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

}  // namespace Qev
