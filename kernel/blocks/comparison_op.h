#pragma once
// Chained comparison: true when every adjacent pair of inputs satisfies the
// chosen relation (a < b and b < c ...), through the datatype's own comparison.
//
// Pins:
//   parameter "op_type"    (kernel, int)   0 <, 1 <=, 2 =, 3 !=, 4 >, 5 >=; default 0
//   parameter "num_inputs" (kernel, int)   2 ... 256, design time only; default 2
//   inputs    "input_1" ... "input_N" (kernel, generic)  require ("kernel", "comparison_op")
//   output    "output"     (kernel, bool)  the result
#include <string>

#include "kernel/blocks/operand_inputs.h"
#include "kernel/blocks/operation_support.h"

namespace Qev {

inline constexpr int kComparisonCount = 6;
// The six relations' item texts, shared with the compare-with-value blocks.
extern const char* const kComparisonTexts[kComparisonCount];

// Whether the relation holds between the two answers the comparison interfaces
// give: each relation asks one question; "Equal To" negates NotEqual.
enum class comparison_call { less, less_or_equal, not_equal_negated, not_equal, greater, greater_or_equal };
inline constexpr comparison_call kComparisonCalls[kComparisonCount] = {
    comparison_call::less,      comparison_call::less_or_equal, comparison_call::not_equal_negated,
    comparison_call::not_equal, comparison_call::greater,       comparison_call::greater_or_equal,
};

class CComparisonOpImpl : public COperandInputsBlock {
public:
    CComparisonOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    counted<IInt> m_operation;
    counted<IBool> m_output;
};

}  // namespace Qev
