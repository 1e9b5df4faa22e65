#include "kernel/blocks/logical_op.h"

#include <functional>

#include "kernel/blocks/operation_support.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IOperators.h"

namespace Qev {

namespace {

constexpr const char* kOperationID = "op_type";
constexpr const char* kOutputID = "output";

constexpr operation_item kItems[kLogicalOpCount] = {
    {"AND", 149}, {"OR", 157}, {"XOR", 166}, {"NAND", 175}, {"NOR", 184}, {"NXOR", 215},
};

using logic_operation = void (ILogicOp::*)(IDatatype*);
constexpr logic_operation kOperations[kLogicalOpCount] = {
    &ILogicOp::And, &ILogicOp::Or, &ILogicOp::Xor, &ILogicOp::Nand, &ILogicOp::Nor, &ILogicOp::Xnor,
};

const operand_inputs_class kOperands{
    "Input %d",
    "This input represent the %dth operand involved in the operation.",
    true,
    true,
    "logic_op",
    "Input types are different: input %s is of type (%s,%s), whereas input %s is of type (%s,%s).\n",
    "Input types are of the same type but have been initialized with different caracteristics: input %s is set "
    "to [%s], whereas input %s is set to [%s].\n",
};

}  // namespace

CLogicalOpImpl::CLogicalOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : COperandInputsBlock(context, kernel, kOperands)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CLogicalOpImpl::InitSignature()
{
    IParameterPinSignature* operation = RegisterParameter(OperationParameter(
        kOperationID, "Operation type",
        "Select the type of logic operation that will be performed on the input datatypes.", kItems));
    SetOperationDomain(operation, kLogicalOpCount);
    m_operation.reset(interface_cast<IInt>(operation->GetDatatype()));
    DeclareOperandInputs();
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("Block output. It contains the result of the specified operation.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inherited_id(OperandID(0)));
}

void CLogicalOpImpl::CheckSignature()
{
    m_operation.reset(GetParameterDatatype<IInt>(kOperationID));
    AttachOperandInputs();
    if (!GetOutputSignature(kOutputID)->HasInheritedId())
        throw CLogicExceptionImpl();
    OnChangedParameter(kOperationID);
}

void CLogicalOpImpl::DoneSignature()
{
    m_operation.reset();
    ReleaseOperandCount();
}

void CLogicalOpImpl::OnChangedParameter(const std::string& id)
{
    ReportingErrors([&] {
        OnOperandCountChanged(id);
        if (id == kOperationID && IsRunning())
            RequestActivationNow();
        const std::int32_t operation = m_operation->GetValue();
        if (IsOperation(operation, kLogicalOpCount))
            SetBlockBitmap(kItems[operation].bitmap);
        NotifyBitmapChanged();
    });
}

bool CLogicalOpImpl::OnInit()
{
    return ReportingErrors([this] { m_output.reset(PrepareFold(kOutputID)); });
}

bool CLogicalOpImpl::OnCheck()
{
    return ReportingErrors([this] { CollectOperands(); });
}

bool CLogicalOpImpl::OnExecute()
{
    return ReportingErrors([this] {
        const auto& operands = Operands();
        IDatatype* output = m_output.get();
        CopyDatatype(output, operands.front().get());
        ILogicOp& result = *interface_cast<ILogicOp>(output);
        for (std::size_t k = 1; k < operands.size(); ++k)
            if (const std::int32_t operation = m_operation->GetValue(); IsOperation(operation, kLogicalOpCount))
                std::invoke(kOperations[operation], result, operands[k].get());
        Stamp(output);
    });
}

void CLogicalOpImpl::OnDone()
{
    ReleaseOperands();
    m_output.reset();
}

}  // namespace Qev
