#include "kernel/blocks/output_selector.h"


#include "kernel/objects/datatype_helpers.h"
#include "qev/IDatatypeDomains.h"

namespace Qev {

namespace {

constexpr const char* kCountID = "num_outputs";
constexpr const char* kActiveID = "active_output";
constexpr const char* kInputID = "input";
constexpr const char* kOutputsMismatch =
    "The number of outputs does not match the value of the corresponding parameter.\n";

pin_info IntParameter(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name)
        .description(description)
        .type_catalog_id(kKernelCatalogID)
        .type_class_id("int")
        .domain_catalog_id(kKernelCatalogID)
        .domain_class_id("int-domain");
    return info;
}

}  // namespace

COutputSelectorImpl::COutputSelectorImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

void COutputSelectorImpl::InitSignature()
{
    IParameterPinSignature* count = RegisterParameter(
        IntParameter(kCountID, "# outputs",
                     "Specifies the number of outputs of the block. The minimum is 1, even if this case is "
                     "meaningless. At least two inputs should be used for normal operations.")
            .bounds(BOUNDED_COUNT, kOutputSelectorMaxOutputs));
    count->SetRunTime(false);
    interface_cast<IIntDomain>(count->GetDomain())
        ->SetBounds(1, DOMAIN_BOUND_INCLUSIVE, kOutputSelectorMaxOutputs, DOMAIN_BOUND_INCLUSIVE);
    m_count.reset(interface_cast<IInt>(count->GetDatatype()));
    m_pinCount = kOutputSelectorDefaultOutputs;
    m_count->SetValue(kOutputSelectorDefaultOutputs);
    RegisterParameter(IntParameter(kActiveID, "Active output",
                                   "Zero-based index of the active output. The selected output is activated."))
        ->SetRunTime(true);
    m_active.reset(GetParameterDatatype<IInt>(kActiveID));
    SetActiveDomain(m_pinCount);
    m_active->SetValue(0);
    for (int position = 0; position < m_pinCount; ++position)
        AddOutput(position);
    RegisterInput(pin_info(kInputID)
                      .name("Input")
                      .description("Input of the selector. The input is propagated to the choosen output.")
                      .type_catalog_id(kKernelCatalogID)
                      .type_class_id("generic_datatype")
                      .required(true)
                      .read_write(true));
}

void COutputSelectorImpl::AddOutput(int position)
{
    RegisterOutput(pin_info(Formatted("output_%d", position + 1))
                       .name(Formatted("Output %d", position + 1))
                       .description(Formatted("%d output of the block.", position))
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inherited_id(kInputID));
}

void COutputSelectorImpl::SetActiveDomain(std::int32_t count)
{
    interface_cast<IIntDomain>(GetParameterSignature(kActiveID)->GetDomain())
        ->SetBounds(0, DOMAIN_BOUND_INCLUSIVE, count - 1, DOMAIN_BOUND_INCLUSIVE);
}

void COutputSelectorImpl::CheckSignature()
{
    m_count.reset(GetParameterDatatype<IInt>(kCountID));
    m_pinCount = m_count->GetValue();
    m_active.reset(GetParameterDatatype<IInt>(kActiveID));
    if (m_pinCount < 1 || m_pinCount > kOutputSelectorMaxOutputs)
        throw CLogicExceptionImpl(kOutputsMismatch);
    for (int position = 0; position < m_pinCount; ++position)
        if (!GetOutputSignature(Formatted("output_%d", position + 1).c_str())->HasInheritedId())
            throw CLogicExceptionImpl();
    if (Signature().GetOutputs()->GetCount() != m_pinCount)
        throw CLogicExceptionImpl(kOutputsMismatch);
    GetInputSignature(kInputID);
}

bool COutputSelectorImpl::OnChangingParameter(const std::string&, IDatatype*)
{
    if (m_count)
        m_pinCount = m_count->GetValue();
    return true;
}

void COutputSelectorImpl::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kActiveID)
            m_activeIndex = ActiveOutputIndex();
        else if (id == kCountID)
            ResizeOutputs();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void COutputSelectorImpl::ResizeOutputs()
{
    const std::int32_t wanted = m_count->GetValue();
    if (wanted == m_pinCount)
        return;
    for (int position = m_pinCount; position < wanted; ++position)
        AddOutput(position);
    for (int position = wanted; position < m_pinCount; ++position)
        Signature().RemoveOutput(Formatted("output_%d", position + 1).c_str());
    SetActiveDomain(wanted);
    m_pinCount = wanted;
    FireSignatureChanged();
}

// The index that "active_output" names; an output the signature lacks fails
// with the collection's not-found exception.
std::int32_t COutputSelectorImpl::ActiveOutputIndex()
{
    const std::int32_t active = m_active->GetValue();
    GetOutputSignature(Formatted("output_%d", active + 1).c_str());
    return active;
}

bool COutputSelectorImpl::OnInit()
{
    return ReportingErrors([this] {
        m_input = interface_cast<IDatatype>(GetInputSignature(kInputID)->GetDatatype());
        const std::int32_t count = Signature().GetOutputs()->GetCount();
        m_outputs.clear();
        for (int position = 0; position < count; ++position) {
            IDatatype* output = interface_cast<IDatatype>(
                GetOutputSignature(Formatted("output_%d", position + 1).c_str())->GetDatatype());
            output->Init(m_input->GetInitInfo());
            m_outputs.push_back(output);
        }
        m_activeIndex = ActiveOutputIndex();
    });
}

bool COutputSelectorImpl::OnExecute()
{
    const std::int32_t active = m_activeIndex;
    if (active >= 0 && static_cast<std::size_t>(active) < m_outputs.size())
        SwapDatatype(m_input, m_outputs[static_cast<std::size_t>(active)]);
    return true;
}

}  // namespace Qev
