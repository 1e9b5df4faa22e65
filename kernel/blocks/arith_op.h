#pragma once
// Arithmetic over two or more inputs of one datatype: the output starts as a
// copy of input_1 and is combined, input after input, through the datatype's
// own arithmetic; "chosen_input" gives the position of the maximum or minimum.
//
// Pins:
//   parameter "op_type"    (kernel, int)      0 Sum, 1 Subtract, 2 Multiply, 3 Divide, 4 Max, 5 Min,
//                                             6 Absolute difference; default 0
//   parameter "num_inputs" (kernel, int)      2 ... 256, design time only; default 2
//   inputs    "input_1" ... "input_N" (kernel, generic)  require ("kernel", "arith_op")
//   output    "output"       (kernel, generic)  the datatype of input_1
//   output    "chosen_input" (kernel, int)      index of the max / min operand, else 0
#include <string>

#include "kernel/blocks/operand_inputs.h"

namespace Qev {

inline constexpr int kArithOpCount = 7;

class CArithOpImpl : public COperandInputsBlock {
public:
    CArithOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnCheck() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    counted<IInt> m_operation;
    counted<IDatatype> m_output;
    counted<IInt> m_index;
};

}  // namespace Qev
