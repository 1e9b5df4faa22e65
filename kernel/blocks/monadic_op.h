#pragma once
// Monadic operations, in place on the input datatype: square, square root or
// absolute value ("monadic_arith_op"), or negation ("monadic_logic_op").
//
// Pins:
//   parameter "op_type" (kernel, int)      arithmetic: 0 Sqr, 1 Sqrt, 2 Absolute (default 2);
//                                          logical: 0 Not (default 0)
//   input     "input"   (kernel, generic)  requires monadic_arith_op | monadic_logic_op
//   output    "output"  (kernel, generic)  in place of, and inherited from, "input"
#include <cstdint>
#include <span>

#include "kernel/blocks/kernel_block.h"
#include "kernel/blocks/operation_support.h"
#include "qev/IOperators.h"

namespace Qev {

template <class Operator>
struct monadic_op_class {
    using operation = void (Operator::*)();
    const char* operationDescription;
    const char* inputDescription;
    const char* requiredInterfaceID;
    std::int32_t defaultOperation;
    std::span<const operation_item> items;
    std::span<const operation> operations;
};

extern const monadic_op_class<IMonadicArithOp> kMonadicArithOp;
extern const monadic_op_class<IMonadicLogicOp> kMonadicLogicOp;

template <class Operator, const monadic_op_class<Operator>& Kind>
class CMonadicOpImpl : public CKernelBlock {
public:
    CMonadicOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_operation.reset(); }
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    counted<IInt> m_operation;
    counted<IDatatype> m_output;
    Operator* m_operator = nullptr;
};

using CMonadicArithOpImpl = CMonadicOpImpl<IMonadicArithOp, kMonadicArithOp>;
using CMonadicLogicalOpImpl = CMonadicOpImpl<IMonadicLogicOp, kMonadicLogicOp>;

}  // namespace Qev
