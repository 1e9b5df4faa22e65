#include "kernel/blocks/compare_with_value.h"

#include <functional>
#include <vector>

#include "kernel/blocks/operation_support.h"

namespace Qev {

namespace {

constexpr const char* kOperationID = "op_type";
constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";

template <std::size_t N>
std::vector<operation_item> Items(const std::uint32_t (&bitmaps)[N])
{
    std::vector<operation_item> items;
    for (std::size_t i = 0; i < N; ++i)
        items.push_back({kComparisonTexts[i], bitmaps[i]});
    return items;
}

}  // namespace

const compare_with_value_class<double, IScalarComparisonOpDouble> kCompareWithDouble{
    "value",
    "double",
    "Value to compare (double)",
    "scalar_comparison_op_double",
    {&IScalarComparisonOpDouble::LessDouble, &IScalarComparisonOpDouble::LessOrEqualDouble,
     &IScalarComparisonOpDouble::NotEqualDouble, &IScalarComparisonOpDouble::NotEqualDouble,
     &IScalarComparisonOpDouble::GreaterDouble, &IScalarComparisonOpDouble::GreaterOrEqualDouble},
    {1751, 1755, 1752, 1756, 1754, 1753}};

const compare_with_value_class<std::int32_t, IScalarComparisonOpInt> kCompareWithInt{
    "scalar_value",
    "int",
    "Value to compare with the input pin.",
    "scalar_comparison_op_int",
    {&IScalarComparisonOpInt::LessInt, &IScalarComparisonOpInt::LessOrEqualInt, &IScalarComparisonOpInt::NotEqualInt,
     &IScalarComparisonOpInt::NotEqualInt, &IScalarComparisonOpInt::GreaterInt,
     &IScalarComparisonOpInt::GreaterOrEqualInt},
    {1757, 1761, 1758, 1762, 1760, 1759}};

#define QEV_COMPARE_TEMPLATE                                              \
    template <class Scalar, class Operator, class ScalarDatatype,        \
              const compare_with_value_class<Scalar, Operator>& Kind>
#define QEV_COMPARE CCompareWithValueImpl<Scalar, Operator, ScalarDatatype, Kind>

QEV_COMPARE_TEMPLATE
QEV_COMPARE::CCompareWithValueImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

QEV_COMPARE_TEMPLATE
void QEV_COMPARE::InitSignature()
{
    m_operationParameter = RegisterParameter(
        OperationParameter(kOperationID, "Operation type",
                           "Select the type of operation that will be performed on the input datatype.",
                           Items(Kind.bitmaps)));
    SetOperationDomain(m_operationParameter, kComparisonCount);
    m_operation.reset(interface_cast<IInt>(m_operationParameter->GetDatatype()));
    m_operation->SetValue(0);
    IParameterPinSignature* value = RegisterParameter(pin_info(Kind.valueID)
                                                          .name("Value")
                                                          .description(Kind.valueDescription)
                                                          .type_catalog_id(kKernelCatalogID)
                                                          .type_class_id(Kind.valueClassID)
                                                          .layout_flag(true));
    m_value.reset(interface_cast<ScalarDatatype>(value->GetDatatype()));
    m_value->SetValue(0);
    RegisterInput(pin_info(kInputID)
                      .name("Input")
                      .description("Input before comparing datatype.")
                      .type_catalog_id(kKernelCatalogID)
                      .type_class_id("generic_datatype")
                      .required(true))
        ->GetRequiredInterfaces()
        ->Add(kKernelCatalogID, Kind.requiredInterfaceID);
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("Result of comparison operation.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("bool"));
    OnChangedParameter(m_operationParameter);
}

QEV_COMPARE_TEMPLATE
void QEV_COMPARE::CheckSignature()
{
    m_operation.reset(GetParameterDatatype<IInt>(kOperationID));
    RequireComboItems(GetLayout(), kOperationID, kComparisonCount);
    m_value.reset(GetParameterDatatype<ScalarDatatype>(Kind.valueID));
    RequireInterface(GetInputSignature(kInputID), Kind.requiredInterfaceID);
    GetOutputSignature(kOutputID);
    m_operationParameter = GetParameterSignature(kOperationID);
    OnChangedParameter(m_operationParameter);
}

QEV_COMPARE_TEMPLATE
void QEV_COMPARE::DoneSignature()
{
    m_operation.reset();
    m_value.reset();
}

QEV_COMPARE_TEMPLATE
void QEV_COMPARE::OnChangedParameter(IParameterPinSignature* parameter)
{
    if (parameter == m_operationParameter && m_operation) {
        if (const std::int32_t operation = m_operation->GetValue(); IsOperation(operation, kComparisonCount))
            SetBlockBitmap(Kind.bitmaps[operation]);
        NotifyBitmapChanged();
    }
    CKernelBlock::OnChangedParameter(parameter);
}

QEV_COMPARE_TEMPLATE
bool QEV_COMPARE::OnInit()
{
    return ReportingErrors([this] {
        IDatatype* input = GetInputDatatype<IDatatype>(kInputID);
        m_output.reset(GetOutputDatatype<IBool>(kOutputID));
        m_operator = interface_cast<Operator>(input);
        m_input.reset(input);
    });
}

QEV_COMPARE_TEMPLATE
bool QEV_COMPARE::OnExecute()
{
    return ReportingErrors([this] {
        bool result = false;
        if (const std::int32_t operation = m_operation->GetValue(); IsOperation(operation, kComparisonCount)) {
            const auto compare = Kind.comparisons[operation];
            result = std::invoke(compare, m_operator, m_value->GetValue());
            if (kComparisonCalls[operation] == comparison_call::not_equal_negated)
                result = !result;
        }
        Stamp(m_output.get());
        m_output->SetValue(result);
    });
}

#undef QEV_COMPARE
#undef QEV_COMPARE_TEMPLATE

template class CCompareWithValueImpl<double, IScalarComparisonOpDouble, IDouble, kCompareWithDouble>;
template class CCompareWithValueImpl<std::int32_t, IScalarComparisonOpInt, IInt, kCompareWithInt>;

}  // namespace Qev
