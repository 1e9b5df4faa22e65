#include "kernel/blocks/arith_op.h"

#include "kernel/blocks/operation_support.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IOperators.h"

namespace Qev {

namespace {

constexpr const char* kOperationID = "op_type";
constexpr const char* kOutputID = "output";
constexpr const char* kIndexID = "chosen_input";
enum : std::int32_t { kMax = 4, kMin = 5 };

constexpr operation_item kItems[kArithOpCount] = {
    {"Sum", 131}, {"Subtract", 134}, {"Multiply", 138}, {"Divide", 133},
    {"Max", 140}, {"Min", 146},      {"Absolute difference", 136},
};

const operand_inputs_class kOperands{
    "Input %d",
    "This input represent the %dth operand involved in the operation.",
    false,
    true,
    "arith_op",
    "Input types are different: input %s is of type (%s,%s), whereas input %s is of type (%s,%s).\n",
    "Input types are of the same type but have been initialized with different caracteristics: input %s is set "
    "to [%s], whereas input %s is set to [%s].\n",
};

// Applies one operation; true when Max or Min took the operand.
bool Apply(IArithOp& result, std::int32_t operation, IDatatype* operand)
{
    switch (operation) {
    case 0:
        result.Add(operand);
        return false;
    case 1:
        result.Subtract(operand);
        return false;
    case 2:
        result.Multiply(operand);
        return false;
    case 3:
        result.Divide(operand);
        return false;
    case kMax:
        return result.Max(operand);
    case kMin:
        return result.Min(operand);
    case 6:
        result.SubtractAbsolute(operand);
        return false;
    default:
        return false;
    }
}

}  // namespace

CArithOpImpl::CArithOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : COperandInputsBlock(context, kernel, kOperands)
{
}

void CArithOpImpl::InitSignature()
{
    IParameterPinSignature* operation = RegisterParameter(OperationParameter(
        kOperationID, "Operation type",
        "Select the type of operation that will be performed on the input datatypes.\nThe absolute subtraction "
        "operation subtracts the operand from the current datatype if the current. The result is always written "
        "to the current datatype.",
        kItems));
    SetOperationDomain(operation, kArithOpCount);
    m_operation.reset(interface_cast<IInt>(operation->GetDatatype()));
    DeclareOperandInputs();
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("Block output. It contains the result of the specified operation.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inherited_id(OperandID(0)));
    RegisterOutput(pin_info(kIndexID)
                       .name("Output index")
                       .description("Index of the max/min value. Has not meaning for the other options.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("int"));
}

void CArithOpImpl::CheckSignature()
{
    m_operation.reset(GetParameterDatatype<IInt>(kOperationID));
    AttachOperandInputs();
    GetOutputSignature(kIndexID);
    if (!GetOutputSignature(kOutputID)->HasInheritedId())
        throw CLogicExceptionImpl();
    OnChangedParameter(kOperationID);
}

void CArithOpImpl::DoneSignature()
{
    m_operation.reset();
    ReleaseOperandCount();
}

void CArithOpImpl::OnChangedParameter(const std::string& id)
{
    ReportingErrors([&] {
        if (OnOperandCountChanged(id) || id != kOperationID)
            return;
        const std::int32_t operation = m_operation->GetValue();
        if (IsOperation(operation, kArithOpCount))
            SetBlockBitmap(kItems[operation].bitmap);
        NotifyBitmapChanged();
    });
}

bool CArithOpImpl::OnInit()
{
    return ReportingErrors([this] {
        m_output.reset(PrepareFold(kOutputID));
        m_index.reset(GetOutputDatatype<IInt>(kIndexID));
    });
}

bool CArithOpImpl::OnCheck()
{
    return ReportingErrors([this] { CollectOperands(); });
}

bool CArithOpImpl::OnExecute()
{
    // A datatype's own failure (a device that refused the operation) is the
    // block's error, with the datatype's text.
    return ReportingAllErrors([this] {
        const auto& operands = Operands();
        IDatatype* output = m_output.get();
        CopyDatatype(output, operands.front().get());
        IArithOp& result = *interface_cast<IArithOp>(output);
        std::int32_t index = 0;
        for (std::size_t k = 1; k < operands.size(); ++k)
            if (Apply(result, m_operation->GetValue(), operands[k].get()))
                index = static_cast<std::int32_t>(k);
        Stamp(output);
        m_index->SetValue(index);
        Stamp(m_index.get());
    });
}

void CArithOpImpl::OnDone()
{
    ReleaseOperands();
    m_output.reset();
    m_index.reset();
}

}  // namespace Qev
