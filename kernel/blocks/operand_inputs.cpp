#include "kernel/blocks/operand_inputs.h"

#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev {

namespace {

constexpr const char* kNotConnected =
    "failed to complete block initialization. Input (%s,%s) has not been connected.\n";
constexpr const char* kCountMismatch =
    "The number of inputs of the signature does not match the value specified by the parameter of the block.\n";

}  // namespace

COperandInputsBlock::COperandInputsBlock(const OBJECT_CREATIONCTX* context, IKernel* kernel,
                                         const operand_inputs_class& kind)
    : CKernelBlock(context, kernel), m_kind(kind)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

std::string COperandInputsBlock::OperandID(int position) { return Formatted("input_%d", position + 1); }

void COperandInputsBlock::DeclareOperandInputs()
{
    pin_info count(kNumInputsID);
    count.name(m_kind.countName)
        .description(m_kind.countDescription)
        .type_catalog_id(kKernelCatalogID)
        .type_class_id("int")
        .run_time(false)
        .int_domain(false)
        .lower_bound(m_kind.minimumCount, true)
        .upper_bound(kMaxOperandInputs, true)
        .bounds(BOUNDED_COUNT, kMaxOperandInputs);
    m_count.reset(interface_cast<IInt>(RegisterParameter(count)->GetDatatype()));
    m_pinCount = kMinOperandInputs;
    m_count->SetValue(kMinOperandInputs);
    for (int position = 0; position < kMinOperandInputs; ++position)
        AddOperandInput(position);
}

void COperandInputsBlock::AttachOperandInputs()
{
    m_count.reset(GetParameterDatatype<IInt>(kNumInputsID));
    const std::int32_t count = m_count->GetValue();
    if (count < m_kind.minimumCount || count > kMaxOperandInputs)
        throw CLogicExceptionImpl(kCountMismatch);
    m_pinCount = count;
    for (int position = 0; position < m_pinCount; ++position)
        AttachOperandInput(position);
    if (Signature().GetInputs()->GetCount() != m_pinCount)
        throw CLogicExceptionImpl(kCountMismatch);
}

void COperandInputsBlock::AddOperandInput(int position)
{
    const std::string id = OperandID(position);
    IInputPinSignature* input = RegisterInput(pin_info(id)
                                                  .name(Formatted(m_kind.nameFormat, position + 1))
                                                  .description(Formatted(m_kind.descriptionFormat, position))
                                                  .type_catalog_id(kKernelCatalogID)
                                                  .type_class_id("generic_datatype")
                                                  .required(position == 0)
                                                  .read_write(m_kind.allReadWrite ||
                                                              (position == 0 && m_kind.firstReadWrite)));
    if (m_kind.requiredInterfaceID)
        input->GetRequiredInterfaces()->Add(kKernelCatalogID, m_kind.requiredInterfaceID);
    if (m_kind.everyInputTriggers)
        SetTriggeringInput(id.c_str(), true);
}

void COperandInputsBlock::AttachOperandInput(int position)
{
    const std::string id = OperandID(position);
    IInputPinSignature* input = GetInputSignature(id.c_str());
    if (m_kind.storedOptionalRequired && position != 0 && input->IsRequired())
        throw CLogicExceptionImpl();
    if (m_kind.allReadWrite && !input->IsReadWrite())
        throw CLogicExceptionImpl();
    if (m_kind.requiredInterfaceID &&
        !input->GetRequiredInterfaces()->Find(kKernelCatalogID, m_kind.requiredInterfaceID))
        throw CCollectionExceptionImpl(m_kind.requiredInterfaceID);
    if (m_kind.everyInputTriggers)
        SetTriggeringInput(id.c_str(), true);
}

bool COperandInputsBlock::OnChangingParameter(const std::string&, IDatatype*)
{
    if (m_count)
        m_pinCount = m_count->GetValue();
    return true;
}

bool COperandInputsBlock::OnOperandCountChanged(const std::string& id)
{
    if (id != kNumInputsID)
        return false;
    const std::int32_t wanted = m_count->GetValue();
    if (wanted == m_pinCount)
        return true;
    for (int position = m_pinCount; position < wanted; ++position)
        AddOperandInput(position);
    for (int position = wanted; position < m_pinCount; ++position)
        Signature().RemoveInput(OperandID(position).c_str());
    m_pinCount = wanted;
    FireSignatureChanged();
    return true;
}

IDatatype* COperandInputsBlock::FirstOperand()
{
    return interface_cast<IDatatype>(GetInputSignature(OperandID(0).c_str())->GetDatatype());
}

IDatatype* COperandInputsBlock::PrepareOperands()
{
    m_operands.clear();
    m_operands.resize(static_cast<std::size_t>(Signature().GetInputs()->GetCount()));
    IDatatype* first = FirstOperand();
    m_operands.front().reset(first);
    return first;
}

IDatatype* COperandInputsBlock::PrepareFold(const char* outputID)
{
    IDatatype* first = PrepareOperands();
    IDatatype* output = interface_cast<IDatatype>(GetOutputSignature(outputID)->GetDatatype());
    output->Init(first->GetInitInfo());
    return output;
}

void COperandInputsBlock::CollectOperands()
{
    FirstOperand();
    const std::int32_t count = Signature().GetInputs()->GetCount();
    m_operands.resize(static_cast<std::size_t>(count));
    for (int position = 1; position < count; ++position) {
        const std::string id = OperandID(position);
        IInputPinSignature* input = nullptr;
        IDatatype* datatype = nullptr;
        try {
            input = GetInputSignature(id.c_str());
            datatype = input->GetDatatype();
        } catch (const IException&) {
            datatype = nullptr;
        }
        if (!datatype && m_kind.unlinkedMessage)
            throw CLogicExceptionImpl(Formatted(m_kind.unlinkedMessage, id.c_str()));
        if (!datatype)
            throw CLogicExceptionImpl(Formatted(kNotConnected, id.c_str(), input ? input->GetName() : ""));
        m_operands[static_cast<std::size_t>(position)].reset(datatype);
        CheckOperandTypes(position);
    }
}

void COperandInputsBlock::CheckOperandTypes(int position)
{
    IInputPinSignature* first = GetInputSignature(OperandID(0).c_str());
    IInputPinSignature* other = GetInputSignature(OperandID(position).c_str());
    IDatatype* a = first->GetDatatype();
    IDatatype* b = other->GetDatatype();
    IKernelServices* services = GetKernelServices();
    const std::string catalogA = CatalogIDOf(services, a->GetClass());
    const std::string catalogB = CatalogIDOf(services, b->GetClass());
    const std::string classA = a->GetClass() ? a->GetClass()->GetID() : "";
    const std::string classB = b->GetClass() ? b->GetClass()->GetID() : "";
    if (catalogA != catalogB || classA != classB)
        throw CLogicExceptionImpl(Formatted(m_kind.typesMessage, first->GetName(), catalogA.c_str(), classA.c_str(),
                                            other->GetName(), catalogB.c_str(), classB.c_str()));
    if (!SerializablesEqual(a->GetInitInfo(), b->GetInitInfo(), true))
        throw CLogicExceptionImpl(Formatted(m_kind.initInfoMessage, first->GetName(),
                                            SerializeToString(a->GetInitInfo(), true).c_str(), other->GetName(),
                                            SerializeToString(b->GetInitInfo(), true).c_str()));
}

}  // namespace Qev
