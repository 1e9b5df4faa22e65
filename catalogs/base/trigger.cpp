#include "catalogs/base/trigger.h"

#include "catalogs/base/base_messages.h"

namespace Qev {

using namespace base;

CTrigger::CTrigger(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({"Input"}); }

void CTrigger::InitSignature()
{
    RegisterKernelInput(pin_info("Input").name(IDS_TRIGGER_INPUT).description(IDS_TRIGGER_INPUT_DESCRIPTION),
                        "generic_datatype");
    RegisterKernelOutput(pin_info("Output").name(IDS_TRIGGER_OUTPUT).description(IDS_TRIGGER_OUTPUT_DESCRIPTION),
                         "generic_datatype");
    RegisterParameter(pin_info("Parameter")
                          .name(IDS_TRIGGER_PARAMETER)
                          .description(IDS_TRIGGER_PARAMETER_DESCRIPTION)
                          .type_catalog_id("kernel")
                          .type_class_id("trigger")
                          .run_time(true));
}

void CTrigger::CheckSignature()
{
    Checked([&] {
        GetInputSignature("Input");
        GetOutputSignature("Output");
        GetParameterDatatype<ITrigger>("Parameter");
    });
}

void CTrigger::Show(std::uint32_t bitmap)
{
    if (!GetLayout())
        return;
    SetBlockBitmap(bitmap);
    NotifyBitmapChanged();
}

void CTrigger::OnChangedParameter(const std::string& id)
{
    if (id != "Parameter" || m_armed)
        return;
    try {
        m_armed = true;
        Show(kClosedBitmap);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CTrigger::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputSignature("Input")->GetDatatype();
            m_output = TakeClassOf("Output", m_input);
            m_armed = false;
            return true;
        },
        false);
}

bool CTrigger::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_armed)
                return true;
            if (!m_output || !m_input)
                throw CLogicExceptionImpl();
            m_output->CopyFrom(m_input);
            Stamp(m_output);
            Show(kOpenBitmap);
            m_armed = false;
            return true;
        },
        true);
}

void CTrigger::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
