#include "kernel/blocks/scalar_arith_op.h"

namespace Qev {

namespace {

constexpr const char* kOperationDescription =
    "Select the type of operation that will be performed on the input datatype.";

constexpr operation_item kItems[] = {
    {"Sum", 197},      {"Subtract", 198}, {"Subtract inverse", 199}, {"Multiply", 202}, {"Divide", 200},
    {"Divide inverse", 201}, {"Max", 203},      {"Min", 204},              {"Set value", 205},
};

constexpr scalar_op_class<double, IScalarArithOpDouble>::operation kDoubleOperations[] = {
    &IScalarArithOpDouble::AddDouble,      &IScalarArithOpDouble::SubtractDouble,
    &IScalarArithOpDouble::SubtractInverseDouble, &IScalarArithOpDouble::MultiplyDouble,
    &IScalarArithOpDouble::DivideDouble,   &IScalarArithOpDouble::DivideInverseDouble,
    &IScalarArithOpDouble::MaxDouble,      &IScalarArithOpDouble::MinDouble,
    &IScalarArithOpDouble::SetDouble,
};

constexpr scalar_op_class<std::int32_t, IScalarArithOpInt>::operation kIntOperations[] = {
    &IScalarArithOpInt::AddInt,    &IScalarArithOpInt::SubtractInt,       &IScalarArithOpInt::SubtractInverseInt,
    &IScalarArithOpInt::MultiplyInt, &IScalarArithOpInt::DivideInt,      &IScalarArithOpInt::DivideInverseInt,
    &IScalarArithOpInt::MaxInt,    &IScalarArithOpInt::MinInt,            &IScalarArithOpInt::SetInt,
};

}  // namespace

const scalar_op_class<double, IScalarArithOpDouble> kScalarArithOpDouble{
    "double", "scalar_arith_op_double", kOperationDescription, 165, kItems, kDoubleOperations};

const scalar_op_class<std::int32_t, IScalarArithOpInt> kScalarArithOpInt{
    "int", "scalar_arith_op_int", kOperationDescription, 206, kItems, kIntOperations};

template class CScalarOpImpl<double, IScalarArithOpDouble, IDouble, kScalarArithOpDouble>;
template class CScalarOpImpl<std::int32_t, IScalarArithOpInt, IInt, kScalarArithOpInt>;

}  // namespace Qev
