#include "kernel/blocks/comparison_op.h"

#include "kernel/objects/datatype_helpers.h"
#include "qev/IOperators.h"

namespace Qev {

const char* const kComparisonTexts[kComparisonCount] = {
    "Less Than (<)",  "Less Than or Equal To (<=)", "Equal To (=)", "Different From (!= or <>)",
    "Greater Than (>)", "Greater Than or Equal To (>=)",
};

namespace {

constexpr const char* kOperationID = "op_type";
constexpr const char* kOutputID = "output";

// Not constexpr: the texts are read out of an array that other files see.
const operation_item kItems[kComparisonCount] = {
    {kComparisonTexts[0], 227}, {kComparisonTexts[1], 228}, {kComparisonTexts[2], 230},
    {kComparisonTexts[3], 232}, {kComparisonTexts[4], 234}, {kComparisonTexts[5], 238},
};

const operand_inputs_class kOperands{
    "Input %d",
    "This input represent the %dth operand involved in the comparison.",
    false,
    false,
    "comparison_op",
    "Input types are different: input %s is of type (%s,%s), whereas input %s is of type (%s,%s).\n",
    "Input types are of the same type but have been initialized with different caracteristics: input %s is set "
    "to [%s], whereas input %s is set to [%s].\n",
};

bool Holds(IComparisonOp& earlier, comparison_call call, IDatatype* later)
{
    switch (call) {
    case comparison_call::less:
        return earlier.Less(later);
    case comparison_call::less_or_equal:
        return earlier.LessOrEqual(later);
    case comparison_call::not_equal_negated:
        return !earlier.NotEqual(later);
    case comparison_call::not_equal:
        return earlier.NotEqual(later);
    case comparison_call::greater:
        return earlier.Greater(later);
    case comparison_call::greater_or_equal:
        return earlier.GreaterOrEqual(later);
    }
    return false;
}

}  // namespace

CComparisonOpImpl::CComparisonOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : COperandInputsBlock(context, kernel, kOperands)
{
}

void CComparisonOpImpl::InitSignature()
{
    IParameterPinSignature* operation = RegisterParameter(OperationParameter(
        kOperationID, "Operation type", "Select the type of comparison that will be performed on the input datatypes.",
        kItems));
    SetOperationDomain(operation, kComparisonCount);
    m_operation.reset(interface_cast<IInt>(operation->GetDatatype()));
    DeclareOperandInputs();
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("Block output. It contains the result of the specified operation.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("bool"));
}

void CComparisonOpImpl::CheckSignature()
{
    m_operation.reset(GetParameterDatatype<IInt>(kOperationID));
    AttachOperandInputs();
    OnChangedParameter(kOperationID);
}

void CComparisonOpImpl::DoneSignature()
{
    m_operation.reset();
    ReleaseOperandCount();
}

void CComparisonOpImpl::OnChangedParameter(const std::string& id)
{
    ReportingErrors([&] {
        OnOperandCountChanged(id);
        const std::int32_t operation = m_operation->GetValue();
        if (IsOperation(operation, kComparisonCount))
            SetBlockBitmap(kItems[operation].bitmap);
        NotifyBitmapChanged();
    });
}

bool CComparisonOpImpl::OnInit()
{
    return ReportingErrors([this] {
        m_output.reset(GetOutputDatatype<IBool>(kOutputID));
        PrepareOperands();
        CollectOperands();
    });
}

bool CComparisonOpImpl::OnExecute()
{
    return ReportingErrors([this] {
        const auto& operands = Operands();
        bool result = true;
        for (std::size_t k = 1; k < operands.size(); ++k) {
            const std::int32_t operation = m_operation->GetValue();
            if (!IsOperation(operation, kComparisonCount))
                throw CLogicExceptionImpl();
            IComparisonOp& earlier = *interface_cast<IComparisonOp>(operands[k - 1].get());
            // Every pair is compared, also after the result has become false.
            result = Holds(earlier, kComparisonCalls[operation], operands[k].get()) && result;
        }
        // The output is stamped only once the comparison has succeeded.
        CopyTimeAttributes(m_output.get(), operands.front().get(), PassTime());
        m_output->SetValue(result);
    });
}

void CComparisonOpImpl::OnDone()
{
    ReleaseOperands();
    if (m_output)
        m_output->Done();
    m_output.reset();
}

}  // namespace Qev
