#pragma once
// Thresholds, in place on the input datatype: values below a lower threshold
// become the lower value, values above an upper threshold the upper value, or
// both. The thresholding is the datatype's own.
//
// Pins:
//   parameter "op_type"         (kernel, int)   0 Lower, 1 Upper, 2 Lower and upper, 3 Same lower and upper;
//                                               default 2
//   parameter "lower_threshold" (kernel, double | int)  default 0.5 | 127 (also the common threshold)
//   parameter "lower_value"     (kernel, double | int)  default 0.0 | 0
//   parameter "upper_threshold" (kernel, double | int)  default 0.5 | 127
//   parameter "upper_value"     (kernel, double | int)  default 1.0 | 255
//   input     "input"           (kernel, generic)  requires thresholdop_double | thresholdop_int
//   output    "output"          (kernel, generic)  in place of "input"
#include <cstdint>
#include <string>

#include "kernel/blocks/kernel_block.h"
#include "qev/IOperators.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

inline constexpr int kThresholdOpCount = 4;
inline constexpr std::int32_t kThresholdOpDefault = 2;

// What differs between the double and the int block.
template <class Scalar, class Operator>
struct threshold_op_class {
    const char* scalarClassID;
    const char* requiredInterfaceID;
    std::uint32_t classBitmap;
    Scalar lowerThreshold, lowerValue, upperThreshold, upperValue;  // defaults
    void (Operator::*below)(Scalar threshold, Scalar value);
    void (Operator::*above)(Scalar threshold, Scalar value);
    void (Operator::*outside)(Scalar low, Scalar lowValue, Scalar high, Scalar highValue);
};

extern const threshold_op_class<double, IScalarThresholdOpDouble> kThresholdOpDouble;
extern const threshold_op_class<std::int32_t, IScalarThresholdOpInt> kThresholdOpInt;

template <class Scalar, class Operator, class ScalarDatatype, const threshold_op_class<Scalar, Operator>& Kind>
class CScalarThresholdOpImpl : public CKernelBlock {
public:
    CScalarThresholdOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(IParameterPinSignature* parameter) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override
    {
        m_operator = nullptr;
        m_input.reset();
    }

private:
    void BindScalars();

    counted<IInt> m_operation;
    counted<ScalarDatatype> m_lowerThreshold, m_lowerValue, m_upperThreshold, m_upperValue;
    IParameterPinSignature* m_operationParameter = nullptr;
    counted<IDatatype> m_input;
    Operator* m_operator = nullptr;
};

using CScalarThresholdOpDoubleImpl =
    CScalarThresholdOpImpl<double, IScalarThresholdOpDouble, IDouble, kThresholdOpDouble>;
using CScalarThresholdOpIntImpl =
    CScalarThresholdOpImpl<std::int32_t, IScalarThresholdOpInt, IInt, kThresholdOpInt>;

}  // namespace Qev
