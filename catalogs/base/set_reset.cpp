#include "catalogs/base/set_reset.h"

#include "catalogs/base/base_messages.h"

namespace Qev {

using namespace base;

CSetReset::CSetReset(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({"Set", "Reset"}); }

void CSetReset::InitSignature()
{
    RegisterKernelInput(pin_info("Set").name(IDS_SETRESET_SET).description(IDS_SETRESET_SET_DESCRIPTION), "bool");
    RegisterKernelInput(pin_info("Reset")
                            .name(IDS_SETRESET_RESET)
                            .description(IDS_SETRESET_RESET_DESCRIPTION)
                            .required_for_initialization(false),
                        "bool");
    RegisterKernelOutput(pin_info("Output").name(IDS_SETRESET_OUTPUT).description(IDS_SETRESET_OUTPUT_DESCRIPTION),
                         "bool");
    m_initialState = RegisterBoolParameter(
        pin_info("InitialState").name(IDS_SETRESET_INITIAL).description(IDS_SETRESET_INITIAL_DESCRIPTION),
        kDefaultInitialState);
    pin_info undefined("UndefinedBehaviour");
    undefined.name(IDS_SETRESET_UNDEFINED)
        .description(IDS_SETRESET_UNDEFINED_DESCRIPTION)
        .combo(3, true, true)
        .item(kIgnore, IDS_SETRESET_IGNORE)
        .item(kSet, IDS_SETRESET_SET_WINS)
        .item(kReset, IDS_SETRESET_RESET_WINS);
    m_undefined = RegisterIntParameter(undefined, kDefaultUndefined);
}

void CSetReset::CheckSignature()
{
    m_initialState = GetParameterDatatype<IBool>("InitialState");
    m_undefined = GetParameterDatatype<IInt>("UndefinedBehaviour");
    // Signatures stored by older versions made Reset required for
    // initialization: they are declared again.
    if (GetInputSignature("Reset")->IsRequiredForInitialization())
        throw CLogicExceptionImpl();
}

void CSetReset::DoneSignature()
{
    m_initialState = nullptr;
    m_undefined = nullptr;
}

bool CSetReset::OnInit()
{
    return Guarded(
        [&] {
            GetInputDatatype<IBool>("Set");
            m_set.Bind(GetInputSignature("Set"));
            m_reset.Bind(GetInputSignature("Reset"));
            m_output = GetOutputDatatype<IBool>("Output");
            m_output->Init(nullptr);
            m_lastSet = false;
            m_lastReset = false;
            m_q = m_initialState->GetValue();
            return true;
        },
        false);
}

bool CSetReset::Step()
{
    if (m_set.Fresh())
        if (IBool* set = m_set.Get<IBool>())
            m_lastSet = set->GetValue();
    if (m_reset.Fresh())
        if (IBool* reset = m_reset.Get<IBool>())
            m_lastReset = reset->GetValue();
    if (m_lastSet && m_lastReset) {
        switch (m_undefined->GetValue()) {
        case kSet:
            m_q = true;
            return true;
        case kReset:
            m_q = false;
            return true;
        case kIgnore:
            NotifyDebug("%s", "CSetReset::Execute -- Set and reset should not be true at the same time.\n");
            return false;
        default:
            return false;
        }
    }
    if (m_lastSet)
        m_q = true;
    else if (m_lastReset)
        m_q = false;
    return true;
}

bool CSetReset::OnExecute()
{
    return Guarded(
        [&] {
            if (!Step())
                return true;
            m_output->SetValue(m_q);
            Stamp(m_output);
            return true;
        },
        true);
}

void CSetReset::OnDone()
{
    m_output = nullptr;
    m_set.Release();
    m_reset.Release();
}

}  // namespace Qev
