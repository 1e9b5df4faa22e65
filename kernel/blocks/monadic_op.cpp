#include "kernel/blocks/monadic_op.h"

#include <functional>

namespace Qev {

namespace {

constexpr const char* kOperationID = "op_type";
constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";

constexpr operation_item kArithItems[] = {{"Sqr", 1377}, {"Sqrt", 1382}, {"Absolute", 1811}};
constexpr monadic_op_class<IMonadicArithOp>::operation kArithOperations[] = {
    &IMonadicArithOp::Sqr, &IMonadicArithOp::Sqrt, &IMonadicArithOp::Abs};
// The negation has no bitmap of its own: the block keeps its class bitmap.
constexpr operation_item kLogicItems[] = {{"Not", 245}};
constexpr monadic_op_class<IMonadicLogicOp>::operation kLogicOperations[] = {&IMonadicLogicOp::Not};

}  // namespace

const monadic_op_class<IMonadicArithOp> kMonadicArithOp{
    "Select the type of operation that will be performed on the input datatypes.",
    "Input value.",
    "monadic_arith_op",
    2,
    kArithItems,
    kArithOperations};

const monadic_op_class<IMonadicLogicOp> kMonadicLogicOp{
    "Select the type of operation that will be performed on the input datatypes. At the moment the block compute "
    "only not operation.",
    "Input value",
    "monadic_logic_op",
    0,
    kLogicItems,
    kLogicOperations};

template <class Operator, const monadic_op_class<Operator>& Kind>
CMonadicOpImpl<Operator, Kind>::CMonadicOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

template <class Operator, const monadic_op_class<Operator>& Kind>
void CMonadicOpImpl<Operator, Kind>::InitSignature()
{
    IParameterPinSignature* operation =
        RegisterParameter(OperationParameter(kOperationID, "Operation type", Kind.operationDescription, Kind.items));
    const int count = static_cast<int>(Kind.items.size());
    SetOperationDomain(operation, count);
    m_operation.reset(interface_cast<IInt>(operation->GetDatatype()));
    m_operation->SetValue(Kind.defaultOperation);
    RegisterInput(pin_info(kInputID)
                      .name("Input")
                      .description(Kind.inputDescription)
                      .type_catalog_id(kKernelCatalogID)
                      .type_class_id("generic_datatype")
                      .required(true))
        ->GetRequiredInterfaces()
        ->Add(kKernelCatalogID, Kind.requiredInterfaceID);
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("Block output. It contains the result of the specified operation.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inplace_id(kInputID)
                       .inherited_id(kInputID));
}

template <class Operator, const monadic_op_class<Operator>& Kind>
void CMonadicOpImpl<Operator, Kind>::CheckSignature()
{
    m_operation.reset(GetParameterDatatype<IInt>(kOperationID));
    RequireInterface(GetInputSignature(kInputID), Kind.requiredInterfaceID);
    this->GetInPlaceOutputSignature(kOutputID, kInputID);
    OnChangedParameter(kOperationID);
}

template <class Operator, const monadic_op_class<Operator>& Kind>
void CMonadicOpImpl<Operator, Kind>::OnChangedParameter(const std::string&)
{
    ReportingErrors([this] {
        const std::int32_t operation = m_operation->GetValue();
        if (IsOperation(operation, static_cast<int>(Kind.items.size())))
            SetBlockBitmap(Kind.items[static_cast<std::size_t>(operation)].bitmap);
        NotifyBitmapChanged();
    });
}

template <class Operator, const monadic_op_class<Operator>& Kind>
bool CMonadicOpImpl<Operator, Kind>::OnInit()
{
    return ReportingErrors([this] {
        IDatatype* output = GetOutputSignature(kOutputID)->GetDatatype();
        m_operator = interface_cast<Operator>(output);
        m_output.reset(output);
    });
}

template <class Operator, const monadic_op_class<Operator>& Kind>
bool CMonadicOpImpl<Operator, Kind>::OnExecute()
{
    return ReportingErrors([this] {
        const std::int32_t operation = m_operation->GetValue();
        if (IsOperation(operation, static_cast<int>(Kind.operations.size())))
            std::invoke(Kind.operations[static_cast<std::size_t>(operation)], m_operator);
        Stamp(m_output.get());
    });
}

template <class Operator, const monadic_op_class<Operator>& Kind>
void CMonadicOpImpl<Operator, Kind>::OnDone()
{
    if (m_output)
        m_output->Done();
    m_operator = nullptr;
    m_output.reset();
}

template class CMonadicOpImpl<IMonadicArithOp, kMonadicArithOp>;
template class CMonadicOpImpl<IMonadicLogicOp, kMonadicLogicOp>;

}  // namespace Qev
