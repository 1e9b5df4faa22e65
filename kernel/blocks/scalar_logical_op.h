#pragma once
// Scalar logic: one logical operation between the input datatype and a bool
// scalar (element by element on containers such as the int matrix), in place.
//
// Pins:
//   parameter "op_type"      (kernel, int)      0 AND, 1 OR, 2 XOR, 3 NAND, 4 NOR, 5 NXOR; default 0
//   parameter "scalar_value" (kernel, bool)     the scalar; default false
//   input     "input"        (kernel, generic)  requires scalar_logic_op
//   output    "output"       (kernel, generic)  in place of "input"
#include "kernel/blocks/scalar_op.h"
#include "qev/IOperators.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

extern const scalar_op_class<bool, IScalarLogicOp> kScalarLogicalOp;

using CScalarLogicalOpImpl = CScalarOpImpl<bool, IScalarLogicOp, IBool, kScalarLogicalOp>;

}  // namespace Qev
