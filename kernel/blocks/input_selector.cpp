#include "kernel/blocks/input_selector.h"

#include "kernel/objects/datatype_helpers.h"
#include "qev/IDatatypeDomains.h"

namespace Qev {

namespace {

constexpr const char* kActiveID = "active_input";
constexpr const char* kActivateID = "activate_on_selection_change";
constexpr const char* kOutputID = "output";

const operand_inputs_class kSelectorInputs = [] {
    operand_inputs_class kind{
        "Input %d",
        "%d input of the block.",
        true,
        false,
        nullptr,
        "Input types are different: input %s is of type (%s,%s), whereas input %s is of type (%s,%s).\n",
        "Input types are of the same type but have been initialized with different caracteristics: input %s is set "
        "to [%s], whereas input %s is set to [%s].\n",
    };
    kind.minimumCount = 1;
    kind.allReadWrite = true;
    kind.everyInputTriggers = false;
    kind.countName = "# inputs";
    kind.countDescription =
        "Specifies the number of inputs of the block. The minimum is 1, even if this case is meaningless. At least "
        "two inputs should be used for normal operations.";
    kind.unlinkedMessage =
        "The input %s of the block is NULL. This is usually caused by a disconnected input or by blocks excluded "
        "from execution.";
    return kind;
}();

}  // namespace

CInputSelectorImpl::CInputSelectorImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : COperandInputsBlock(context, kernel, kSelectorInputs)
{
}

void CInputSelectorImpl::InitSignature()
{
    DeclareOperandInputs();
    RegisterParameter(pin_info(kActiveID)
                          .name("Active input")
                          .description("Zero-based index of the active input. The selected input is propagated to "
                                       "the output.")
                          .type_catalog_id(kKernelCatalogID)
                          .type_class_id("int")
                          .domain_catalog_id(kKernelCatalogID)
                          .domain_class_id("int-domain")
                          .run_time(true));
    m_active.reset(GetParameterDatatype<IInt>(kActiveID));
    SetActiveDomain(kInputSelectorDefaultInputs);
    m_active->SetValue(0);
    RegisterParameter(pin_info(kActivateID)
                          .name("Activate on selector change")
                          .description("If true, the block is activated when \"active input\" parameter changes "
                                       "value, even if the input is not changed.")
                          .type_catalog_id(kKernelCatalogID)
                          .type_class_id("bool")
                          .run_time(false));
    m_activateOnChange.reset(GetParameterDatatype<IBool>(kActivateID));
    m_activateOnChange->SetValue(false);
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("Output of the selector. It is equal to the specified input.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inherited_id(OperandID(0)));
    ApplyTriggeringInput(0);
}

void CInputSelectorImpl::CheckSignature()
{
    AttachOperandInputs();
    m_active.reset(GetParameterDatatype<IInt>(kActiveID));
    m_activateOnChange.reset(GetParameterDatatype<IBool>(kActivateID));
    if (!GetOutputSignature(kOutputID)->HasInheritedId())
        throw CLogicExceptionImpl();
    ApplyTriggeringInput(m_active->GetValue());
}

void CInputSelectorImpl::DoneSignature()
{
    ReleaseOperandCount();
    m_active.reset();
    m_activateOnChange.reset();
}

void CInputSelectorImpl::SetActiveDomain(std::int32_t count)
{
    interface_cast<IIntDomain>(GetParameterSignature(kActiveID)->GetDomain())
        ->SetBounds(0, DOMAIN_BOUND_INCLUSIVE, count, DOMAIN_BOUND_EXCLUSIVE);
}

void CInputSelectorImpl::ApplyTriggeringInput(std::int32_t active)
{
    const std::int32_t count = Signature().GetInputs()->GetCount();
    for (int position = 0; position < count; ++position)
        SetTriggeringInput(OperandID(position).c_str(), position == active);
    m_appliedIndex = active;
}

void CInputSelectorImpl::OnChangedParameter(const std::string& id)
{
    try {
        if (OnOperandCountChanged(id)) {
            SetActiveDomain(Signature().GetInputs()->GetCount());
        } else if (id == kActiveID) {
            const std::int32_t active = m_active->GetValue();
            if (active == m_appliedIndex)
                return;
            ApplyTriggeringInput(active);
            if (m_requestOnChange && IsRunning())
                RequestActivationNow();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CInputSelectorImpl::OnInit()
{
    return ReportingErrors([this] {
        IDatatype* first = interface_cast<IDatatype>(GetInputSignature(OperandID(0).c_str())->GetDatatype());
        m_output = interface_cast<IDatatype>(GetOutputSignature(kOutputID)->GetDatatype());
        m_output->Init(first->GetInitInfo());
        m_requestOnChange = m_activateOnChange->GetValue();
        if (m_requestOnChange)
            GetSchedulingInfo()->SetOnRequestActivation(true);
    });
}

bool CInputSelectorImpl::OnCheck()
{
    return ReportingErrors([this] {
        if (!GetInputSignature(OperandID(0).c_str())->GetDatatype())
            throw CLogicExceptionImpl(Formatted(kSelectorInputs.unlinkedMessage, OperandID(0).c_str()));
        PrepareOperands();
        CollectOperands();
        ApplyTriggeringInput(m_active->GetValue());
        const std::int32_t count = Signature().GetInputs()->GetCount();
        m_records.clear();
        m_records.resize(static_cast<std::size_t>(count));
        IKernelServices* services = GetKernelServices();
        for (int position = 0; position < count; ++position) {
            input_record& record = m_records[static_cast<std::size_t>(position)];
            record.input = Signature().GetInputs()->GetAt(position);
            record.value.reset(record.input->GetDatatype());
            record.store.reset(CloneOf(services, record.value.get()));
            // An input that never received a value has nothing pending.
            if (record.store->GetCreationTime() == TIME_UNKNOWN)
                record.store->SetCreationTime(0);
        }
        ReleaseOperands();
    });
}

bool CInputSelectorImpl::OnExecute()
{
    const TIME now = Now();
    const std::int32_t active = m_active->GetValue();
    for (std::size_t position = 0; position < m_records.size(); ++position) {
        input_record& record = m_records[position];
        const bool arrived = HasNewValue(record.input);
        if (static_cast<std::int32_t>(position) != active) {
            if (arrived) {
                SwapDatatype(record.value.get(), record.store.get());
                record.store->SetCreationTime(now);
            }
            continue;
        }
        if (arrived)
            SwapDatatype(m_output, record.value.get());
        else if (record.store->GetCreationTime() != 0)
            SwapDatatype(record.store.get(), m_output);
        else
            continue;
        m_output->SetCreationTime(now);
        record.store->SetCreationTime(0);
    }
    return true;
}

void CInputSelectorImpl::OnDone()
{
    m_output = nullptr;
    m_records.clear();
}

}  // namespace Qev
