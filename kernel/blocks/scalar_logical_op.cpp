#include "kernel/blocks/scalar_logical_op.h"

namespace Qev {

namespace {

constexpr operation_item kItems[] = {
    {"AND", 214}, {"OR", 217}, {"XOR", 218}, {"NAND", 219}, {"NOR", 225}, {"NXOR", 226},
};

constexpr scalar_op_class<bool, IScalarLogicOp>::operation kOperations[] = {
    &IScalarLogicOp::AndBool,  &IScalarLogicOp::OrBool,  &IScalarLogicOp::XorBool,
    &IScalarLogicOp::NandBool, &IScalarLogicOp::NorBool, &IScalarLogicOp::XnorBool,
};

}  // namespace

const scalar_op_class<bool, IScalarLogicOp> kScalarLogicalOp{
    "bool", "scalar_logic_op", "Select the type of logic operation that will be performed on the input datatypes.",
    213,    kItems,            kOperations};

template class CScalarOpImpl<bool, IScalarLogicOp, IBool, kScalarLogicalOp>;

}  // namespace Qev
