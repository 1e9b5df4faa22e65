#pragma once
// Compare-with-value: true when the chosen relation holds between the input
// datatype and a number held in a parameter.
//
// Pins:
//   parameter "op_type"                 (kernel, int)          0 <, 1 <=, 2 =, 3 !=, 4 >, 5 >=; default 0
//   parameter "value" | "scalar_value"  (kernel, double | int) the compared number; default 0
//   input     "input"                   (kernel, generic)      requires scalar_comparison_op_double | _int
//   output    "output"                  (kernel, bool)         the result
#include <cstdint>
#include <string>

#include "kernel/blocks/comparison_op.h"
#include "kernel/blocks/kernel_block.h"
#include "qev/IOperators.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

// What differs between the double and the int block.
template <class Scalar, class Operator>
struct compare_with_value_class {
    using comparison = bool (Operator::*)(Scalar);
    const char* valueID;
    const char* valueClassID;
    const char* valueDescription;
    const char* requiredInterfaceID;
    comparison comparisons[kComparisonCount];  // "Equal To" asks NotEqual, negated
    std::uint32_t bitmaps[kComparisonCount];
};

extern const compare_with_value_class<double, IScalarComparisonOpDouble> kCompareWithDouble;
extern const compare_with_value_class<std::int32_t, IScalarComparisonOpInt> kCompareWithInt;

template <class Scalar, class Operator, class ScalarDatatype,
          const compare_with_value_class<Scalar, Operator>& Kind>
class CCompareWithValueImpl : public CKernelBlock {
public:
    CCompareWithValueImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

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
        m_output.reset();
    }

private:
    counted<IInt> m_operation;
    counted<ScalarDatatype> m_value;
    IParameterPinSignature* m_operationParameter = nullptr;
    counted<IDatatype> m_input;
    Operator* m_operator = nullptr;
    counted<IBool> m_output;
};

using CComparisonOpDoubleImpl =
    CCompareWithValueImpl<double, IScalarComparisonOpDouble, IDouble, kCompareWithDouble>;
using CComparisonOpIntImpl = CCompareWithValueImpl<std::int32_t, IScalarComparisonOpInt, IInt, kCompareWithInt>;

}  // namespace Qev
