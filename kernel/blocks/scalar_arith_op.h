#pragma once
// Scalar arithmetic: one operation between the input datatype and a double or
// int scalar, in place.
//
// Pins:
//   parameter "op_type"      (kernel, int)          0 Sum, 1 Subtract, 2 Subtract inverse, 3 Multiply,
//                                                   4 Divide, 5 Divide inverse, 6 Max, 7 Min, 8 Set value;
//                                                   default 0
//   parameter "scalar_value" (kernel, double | int) the scalar; default 0
//   input     "input"        (kernel, generic)      requires scalar_arith_op_double | scalar_arith_op_int
//   output    "output"       (kernel, generic)      in place of "input"
#include <cstdint>

#include "kernel/blocks/scalar_op.h"
#include "qev/IOperators.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

extern const scalar_op_class<double, IScalarArithOpDouble> kScalarArithOpDouble;
extern const scalar_op_class<std::int32_t, IScalarArithOpInt> kScalarArithOpInt;

using CScalarArithOpDoubleImpl = CScalarOpImpl<double, IScalarArithOpDouble, IDouble, kScalarArithOpDouble>;
using CScalarArithOpIntImpl = CScalarOpImpl<std::int32_t, IScalarArithOpInt, IInt, kScalarArithOpInt>;

}  // namespace Qev
