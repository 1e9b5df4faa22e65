#include "kernel/blocks/switch_block.h"

#include "kernel/objects/datatype_helpers.h"

namespace Qev {

namespace {

constexpr const char* kConditionID = "condition";
constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";

pin_info Trigger(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description).type_catalog_id(kKernelCatalogID).type_class_id("trigger");
    return info;
}

}  // namespace

CSwitchImpl::CSwitchImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

void CSwitchImpl::InitSignature()
{
    interface_cast<IBool>(RegisterParameter(pin_info(kConditionID)
                                                .name("Condition")
                                                .description("Specifies whether the channel is opened or closed, "
                                                             "i.e., if inputs are propagated to the output or not.")
                                                .type_catalog_id(kKernelCatalogID)
                                                .type_class_id("bool"))
                              ->GetDatatype())
        ->SetValue(kSwitchConditionDefault);
    RegisterParameter(Trigger("toggle", "Toggle status",
                              "Switch the state of the block. If it's opened it close it, otherwise it open it."));
    RegisterParameter(Trigger("open", "Open", "Open the switch."));
    RegisterParameter(Trigger("close", "Close", "Close the switch."));
    RegisterInput(pin_info(kInputID)
                      .name("Input")
                      .description("It is propagated to the output only if condition is true.")
                      .type_catalog_id(kKernelCatalogID)
                      .type_class_id("generic_datatype")
                      .required(true)
                      .read_write(true));
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("It is generated only if condition is true.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inherited_id(kInputID));
    Bind();
}

void CSwitchImpl::Bind()
{
    m_conditionParameter = GetParameterSignature(kConditionID);
    m_condition.reset(GetParameterDatatype<IBool>(kConditionID));
    m_toggle = GetParameterSignature("toggle");
    m_open = GetParameterSignature("open");
    m_close = GetParameterSignature("close");
}

void CSwitchImpl::CheckSignature()
{
    Bind();
    GetInputSignature(kInputID);
    if (!GetOutputSignature(kOutputID)->HasInheritedId())
        throw CLogicExceptionImpl();
}

void CSwitchImpl::SetCondition(bool value)
{
    m_condition->SetValue(value);
    FireParameterValueChanged(m_conditionParameter);
}

void CSwitchImpl::OnChangedParameter(IParameterPinSignature* parameter)
{
    if (parameter != m_toggle && parameter != m_open && parameter != m_close)
        return;
    if (!m_condition)
        throw CLogicExceptionImpl();
    const bool flowing = m_condition->GetValue();
    if (parameter == m_toggle)
        SetCondition(!flowing);
    else if (parameter == m_open && flowing)
        SetCondition(false);
    else if (parameter == m_close && !flowing)
        SetCondition(true);
}

bool CSwitchImpl::OnInit()
{
    return ReportingErrors([this] {
        m_input = interface_cast<IDatatype>(GetInputSignature(kInputID)->GetDatatype());
        m_output = interface_cast<IDatatype>(GetOutputSignature(kOutputID)->GetDatatype());
        m_output->Init(m_input->GetInitInfo());
    });
}

bool CSwitchImpl::OnExecute()
{
    return ReportingErrors([this] {
        if (!m_condition->GetValue())
            return;
        SwapDatatype(m_output, m_input);
        Stamp(m_output);
    });
}

}  // namespace Qev
