#pragma once
// Operator interfaces of the datatypes. Blocks that do not know the datatype they
// work on cast it to one of these and call it. Each interface is a secondary base
// of the datatype object; its Destroy is the object's. Operations keep this order:
// catalog modules call them by position.
#include <cstdint>

#include "common/base/export.h"

namespace Qev {

class IDatatype;

// Arithmetic with another datatype of the same class; the result is stored in
// this one. Max and Min tell whether this value changed.
class QEV_EXPORT IArithOp {
public:
    virtual void Destroy() = 0;
    virtual void Add(IDatatype* other) = 0;
    virtual void Subtract(IDatatype* other) = 0;
    virtual void SubtractAbsolute(IDatatype* other) = 0;
    virtual void Multiply(IDatatype* other) = 0;
    virtual void Divide(IDatatype* other) = 0;
    virtual bool Max(IDatatype* other) = 0;
    virtual bool Min(IDatatype* other) = 0;

protected:
    ~IArithOp() = default;
};

class QEV_EXPORT ILogicOp {
public:
    virtual void Destroy() = 0;
    virtual void And(IDatatype* other) = 0;
    virtual void Or(IDatatype* other) = 0;
    virtual void Xor(IDatatype* other) = 0;
    virtual void Nand(IDatatype* other) = 0;
    virtual void Nor(IDatatype* other) = 0;
    virtual void Xnor(IDatatype* other) = 0;

protected:
    ~ILogicOp() = default;
};

// This value compared with the other.
class QEV_EXPORT IComparisonOp {
public:
    virtual void Destroy() = 0;
    virtual bool Greater(IDatatype* other) = 0;
    virtual bool GreaterOrEqual(IDatatype* other) = 0;
    virtual bool NotEqual(IDatatype* other) = 0;
    virtual bool Less(IDatatype* other) = 0;
    virtual bool LessOrEqual(IDatatype* other) = 0;

protected:
    ~IComparisonOp() = default;
};

// Inverse operations put the argument first: SubtractInverseInt(a) stores a - value.
class QEV_EXPORT IScalarArithOpInt {
public:
    virtual void Destroy() = 0;
    virtual void AddInt(std::int32_t value) = 0;
    virtual void SubtractInt(std::int32_t value) = 0;
    virtual void SubtractInverseInt(std::int32_t value) = 0;
    virtual void MultiplyInt(std::int32_t value) = 0;
    virtual void DivideInt(std::int32_t value) = 0;
    virtual void DivideInverseInt(std::int32_t value) = 0;
    virtual void MaxInt(std::int32_t value) = 0;
    virtual void MinInt(std::int32_t value) = 0;
    virtual void SetInt(std::int32_t value) = 0;

protected:
    ~IScalarArithOpInt() = default;
};

class QEV_EXPORT IScalarArithOpDouble {
public:
    virtual void Destroy() = 0;
    virtual void AddDouble(double value) = 0;
    virtual void SubtractDouble(double value) = 0;
    virtual void SubtractInverseDouble(double value) = 0;
    virtual void MultiplyDouble(double value) = 0;
    virtual void DivideDouble(double value) = 0;
    virtual void DivideInverseDouble(double value) = 0;
    virtual void MaxDouble(double value) = 0;
    virtual void MinDouble(double value) = 0;
    virtual void SetDouble(double value) = 0;

protected:
    ~IScalarArithOpDouble() = default;
};

class QEV_EXPORT IScalarThresholdOpInt {
public:
    virtual void Destroy() = 0;
    virtual void ThresholdAboveInt(std::int32_t threshold, std::int32_t value) = 0;
    virtual void ThresholdBelowInt(std::int32_t threshold, std::int32_t value) = 0;
    virtual void ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                                     std::int32_t highValue) = 0;

protected:
    ~IScalarThresholdOpInt() = default;
};

class QEV_EXPORT IScalarThresholdOpDouble {
public:
    virtual void Destroy() = 0;
    virtual void ThresholdAboveDouble(double threshold, double value) = 0;
    virtual void ThresholdBelowDouble(double threshold, double value) = 0;
    virtual void ThresholdOutsideDouble(double low, double lowValue, double high, double highValue) = 0;

protected:
    ~IScalarThresholdOpDouble() = default;
};

class QEV_EXPORT IMonadicArithOp {
public:
    virtual void Destroy() = 0;
    virtual void Sqrt() = 0;
    virtual void Sqr() = 0;
    virtual void Abs() = 0;
    virtual void Exp() = 0;

protected:
    ~IMonadicArithOp() = default;
};

class QEV_EXPORT IScalarComparisonOpDouble {
public:
    virtual void Destroy() = 0;
    virtual bool GreaterDouble(double value) = 0;
    virtual bool GreaterOrEqualDouble(double value) = 0;
    virtual bool NotEqualDouble(double value) = 0;
    virtual bool LessDouble(double value) = 0;
    virtual bool LessOrEqualDouble(double value) = 0;

protected:
    ~IScalarComparisonOpDouble() = default;
};

class QEV_EXPORT IScalarComparisonOpInt {
public:
    virtual void Destroy() = 0;
    virtual bool GreaterInt(std::int32_t value) = 0;
    virtual bool GreaterOrEqualInt(std::int32_t value) = 0;
    virtual bool NotEqualInt(std::int32_t value) = 0;
    virtual bool LessInt(std::int32_t value) = 0;
    virtual bool LessOrEqualInt(std::int32_t value) = 0;

protected:
    ~IScalarComparisonOpInt() = default;
};

class QEV_EXPORT IMonadicLogicOp {
public:
    virtual void Destroy() = 0;
    virtual void Not() = 0;

protected:
    ~IMonadicLogicOp() = default;
};

class QEV_EXPORT IScalarLogicOp {
public:
    virtual void Destroy() = 0;
    virtual void AndBool(bool value) = 0;
    virtual void OrBool(bool value) = 0;
    virtual void XorBool(bool value) = 0;
    virtual void NandBool(bool value) = 0;
    virtual void NorBool(bool value) = 0;
    virtual void XnorBool(bool value) = 0;

protected:
    ~IScalarLogicOp() = default;
};

// Datatype-interface ids under which the kernel catalog registers them.
namespace datatype_interface_ids {
inline constexpr const char* kArithOp = "arith_op";
inline constexpr const char* kLogicOp = "logic_op";
inline constexpr const char* kScalarArithOpDouble = "scalar_arith_op_double";
inline constexpr const char* kScalarArithOpInt = "scalar_arith_op_int";
inline constexpr const char* kComparisonOp = "comparison_op";
inline constexpr const char* kThresholdOpDouble = "thresholdop_double";
inline constexpr const char* kThresholdOpInt = "thresholdop_int";
inline constexpr const char* kMonadicArithOp = "monadic_arith_op";
inline constexpr const char* kScalarComparisonOpInt = "scalar_comparison_op_int";
inline constexpr const char* kScalarComparisonOpDouble = "scalar_comparison_op_double";
inline constexpr const char* kMonadicLogicOp = "monadic_logic_op";
inline constexpr const char* kScalarLogicOp = "scalar_logic_op";
inline constexpr const char* kContainer = "container";
}  // namespace datatype_interface_ids

}  // namespace Qev
