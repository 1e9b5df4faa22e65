#include "catalogs/base/monostable.h"

namespace Qev {

using namespace base;

namespace {
constexpr const char* kInput = "Input Gneric";
}  // namespace

CMonostable::CMonostable(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({kInput}, true); }

void CMonostable::InitSignature()
{
    RegisterKernelInput(pin_info(kInput).name("GenericInput").description("Generic input that set monostable"),
                        "generic_datatype");
    RegisterKernelOutput(pin_info("OutputMonostable").name("Output").description("Output of monostable"), "int");
    m_duration = RegisterKernelParameter<ITime>(
        pin_info("ParameterDuration").name("Time").description("Time of high level"), "time", kDefaultDuration);
}

void CMonostable::CheckSignature()
{
    Checked([&] {
        GetInputSignature(kInput);
        GetOutputSignature("OutputMonostable");
        m_duration = GetParameterDatatype<ITime>("ParameterDuration");
    });
}

bool CMonostable::OnInit()
{
    return Guarded(
        [&] {
            GetInputDatatype<IDatatype>(kInput);
            m_input.Bind(GetInputSignature(kInput));
            m_output = GetOutputDatatype<IInt>("OutputMonostable");
            m_duration = GetParameterDatatype<ITime>("ParameterDuration");
            m_state = kIdle;
            m_start = 0;
            return true;
        },
        false);
}

void CMonostable::RequestActivationAfter(TIME delay)
{
    GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation(delay);
}

void CMonostable::Trigger()
{
    m_start = GetClock()->GetTime();
    RequestActivationAfter(m_duration->GetValue());
    m_state = kActive;
    m_output->SetValue(1);
    Stamp(m_output);
}

bool CMonostable::OnExecute()
{
    return Guarded(
        [&] {
            const bool fresh = m_input.Fresh();
            if (m_state == kIdle) {
                // Only a new value starts a pulse: an activation asked for
                // by a pulse that was retriggered may come after its end.
                if (fresh)
                    Trigger();
                return true;
            }
            if (m_state != kActive)
                return true;
            const TIME now = GetClock()->GetTime();
            const TIME end = m_start + m_duration->GetValue();
            if (now >= end) {
                m_state = kIdle;
                m_output->SetValue(0);
                Stamp(m_output);
            } else if (fresh) {
                Trigger();
            } else {
                // An early activation: ask again for the time left.
                RequestActivationAfter(end - now);
            }
            return true;
        },
        false);
}

void CMonostable::OnDone()
{
    m_input.Release();
    m_output = nullptr;
}

}  // namespace Qev
