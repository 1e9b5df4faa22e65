#include "kernel/blocks/threshold_op.h"

#include <functional>

#include "kernel/blocks/operation_support.h"

namespace Qev {

namespace {

constexpr const char* kOperationID = "op_type";
constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";

struct scalar_parameter {
    const char* id;
    const char* name;
    const char* description;
};

constexpr scalar_parameter kScalars[] = {
    {"lower_threshold", "Lower/common threshold",
     "Specifies the lower threshold. It is used by the lower and the combined modes and, with \"Same lower and "
     "upper threshold\", as both thresholds (the upper threshold is then ignored)."},
    {"lower_value", "Lower value",
     "Specifies the value to be assigned to the datatype when its value is under the threshold."},
    {"upper_threshold", "Upper threshold", "Specifies the upper threshold."},
    {"upper_value", "Upper value",
     "Specifies the value to be assigned to the datatype when its value is over the threshold."},
};

constexpr operation_item kItems[kThresholdOpCount] = {
    {"Lower threshold", 208},
    {"Upper threshold", 209},
    {"Lower and upper threshold", 210},
    {"Same lower and upper threshold", 210},
};

}  // namespace

const threshold_op_class<double, IScalarThresholdOpDouble> kThresholdOpDouble{
    "double", "thresholdop_double", 211, 0.5, 0.0, 0.5, 1.0,
    &IScalarThresholdOpDouble::ThresholdBelowDouble, &IScalarThresholdOpDouble::ThresholdAboveDouble,
    &IScalarThresholdOpDouble::ThresholdOutsideDouble};

const threshold_op_class<std::int32_t, IScalarThresholdOpInt> kThresholdOpInt{
    "int", "thresholdop_int", 207, 127, 0, 127, 255,
    &IScalarThresholdOpInt::ThresholdBelowInt, &IScalarThresholdOpInt::ThresholdAboveInt,
    &IScalarThresholdOpInt::ThresholdOutsideInt};

#define QEV_THRESHOLD_TEMPLATE \
    template <class Scalar, class Operator, class ScalarDatatype, const threshold_op_class<Scalar, Operator>& Kind>
#define QEV_THRESHOLD CScalarThresholdOpImpl<Scalar, Operator, ScalarDatatype, Kind>

QEV_THRESHOLD_TEMPLATE
QEV_THRESHOLD::CScalarThresholdOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

QEV_THRESHOLD_TEMPLATE
void QEV_THRESHOLD::InitSignature()
{
    m_operationParameter = RegisterParameter(OperationParameter(
        kOperationID, "Operation type",
        "Specifies the type of thresholding performed.\nLower threshold: values under the lower threshold take "
        "the lower value.\nUpper threshold: values over the upper threshold take the upper value.\nLower and upper "
        "threshold: both.\nSame lower and upper threshold: both, with the lower threshold as the common one.",
        kItems));
    SetOperationDomain(m_operationParameter, kThresholdOpCount);
    m_operation.reset(interface_cast<IInt>(m_operationParameter->GetDatatype()));
    m_operation->SetValue(kThresholdOpDefault);
    for (const scalar_parameter& scalar : kScalars)
        RegisterParameter(pin_info(scalar.id)
                              .name(scalar.name)
                              .description(scalar.description)
                              .type_catalog_id(kKernelCatalogID)
                              .type_class_id(Kind.scalarClassID));
    BindScalars();
    m_lowerThreshold->SetValue(Kind.lowerThreshold);
    m_lowerValue->SetValue(Kind.lowerValue);
    m_upperThreshold->SetValue(Kind.upperThreshold);
    m_upperValue->SetValue(Kind.upperValue);
    RegisterInput(pin_info(kInputID)
                      .name("Input")
                      .description("Input value to be thresholded.")
                      .type_catalog_id(kKernelCatalogID)
                      .type_class_id("generic_datatype")
                      .required(true))
        ->GetRequiredInterfaces()
        ->Add(kKernelCatalogID, Kind.requiredInterfaceID);
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("Output value to be thresholded.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inplace_id(kInputID));
    OnChangedParameter(m_operationParameter);
}

QEV_THRESHOLD_TEMPLATE
void QEV_THRESHOLD::BindScalars()
{
    m_lowerThreshold.reset(GetParameterDatatype<ScalarDatatype>(kScalars[0].id));
    m_lowerValue.reset(GetParameterDatatype<ScalarDatatype>(kScalars[1].id));
    m_upperThreshold.reset(GetParameterDatatype<ScalarDatatype>(kScalars[2].id));
    m_upperValue.reset(GetParameterDatatype<ScalarDatatype>(kScalars[3].id));
}

QEV_THRESHOLD_TEMPLATE
void QEV_THRESHOLD::CheckSignature()
{
    m_operation.reset(GetParameterDatatype<IInt>(kOperationID));
    RequireComboItems(GetLayout(), kOperationID, kThresholdOpCount);
    BindScalars();
    RequireInterface(GetInputSignature(kInputID), Kind.requiredInterfaceID);
    GetInPlaceOutputSignature(kOutputID, kInputID);
    m_operationParameter = GetParameterSignature(kOperationID);
    OnChangedParameter(m_operationParameter);
}

QEV_THRESHOLD_TEMPLATE
void QEV_THRESHOLD::DoneSignature()
{
    m_operation.reset();
    m_lowerThreshold.reset();
    m_lowerValue.reset();
    m_upperThreshold.reset();
    m_upperValue.reset();
}

QEV_THRESHOLD_TEMPLATE
void QEV_THRESHOLD::OnChangedParameter(IParameterPinSignature* parameter)
{
    if (parameter != m_operationParameter || !m_operation)
        return;
    const std::int32_t operation = m_operation->GetValue();
    ShowBitmap(IsOperation(operation, kThresholdOpCount) ? kItems[operation].bitmap : Kind.classBitmap);
}

QEV_THRESHOLD_TEMPLATE
bool QEV_THRESHOLD::OnInit()
{
    return ReportingErrors([this] {
        IDatatype* input = GetInputSignature(kInputID)->GetDatatype();
        m_operator = interface_cast<Operator>(input);
        m_input.reset(input);
    });
}

QEV_THRESHOLD_TEMPLATE
bool QEV_THRESHOLD::OnExecute()
{
    const Scalar lower = m_lowerThreshold->GetValue();
    switch (m_operation->GetValue()) {
    case 0:
        std::invoke(Kind.below, m_operator, lower, m_lowerValue->GetValue());
        break;
    case 1:
        std::invoke(Kind.above, m_operator, m_upperThreshold->GetValue(), m_upperValue->GetValue());
        break;
    case 2:
        std::invoke(Kind.outside, m_operator, lower, m_lowerValue->GetValue(), m_upperThreshold->GetValue(),
                    m_upperValue->GetValue());
        break;
    case 3:
        std::invoke(Kind.outside, m_operator, lower, m_lowerValue->GetValue(), lower, m_upperValue->GetValue());
        break;
    default:
        break;
    }
    Stamp(m_input.get());
    return true;
}

#undef QEV_THRESHOLD
#undef QEV_THRESHOLD_TEMPLATE

template class CScalarThresholdOpImpl<double, IScalarThresholdOpDouble, IDouble, kThresholdOpDouble>;
template class CScalarThresholdOpImpl<std::int32_t, IScalarThresholdOpInt, IInt, kThresholdOpInt>;

}  // namespace Qev
