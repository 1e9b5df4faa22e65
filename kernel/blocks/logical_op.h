#pragma once
// Logic over two or more inputs of one datatype: the output starts as a copy
// of input_1 and is combined, input after input, through the datatype's own
// logic operations. A change of the operation while running recomputes at once.
//
// Pins:
//   parameter "op_type"    (kernel, int)   0 AND, 1 OR, 2 XOR, 3 NAND, 4 NOR, 5 NXOR; default 0
//   parameter "num_inputs" (kernel, int)   2 ... 256, design time only; default 2
//   inputs    "input_1" (read-write) ... "input_N" (kernel, generic)  require ("kernel", "logic_op")
//   output    "output"     (kernel, generic)  the datatype of input_1
#include <string>

#include "kernel/blocks/operand_inputs.h"

namespace Qev {

inline constexpr int kLogicalOpCount = 6;

class CLogicalOpImpl : public COperandInputsBlock {
public:
    CLogicalOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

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
};

}  // namespace Qev
