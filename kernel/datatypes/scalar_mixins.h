#pragma once
// The operator mix-ins of the numeric scalars. The chain starts at
// CScalarValueImpl, which holds the value; each layer adds one operator interface
// working on it. T is unsigned char (byte), int, double (double, physical double)
// or 64-bit int (time).
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "kernel/datatypes/comparison_op_impl.h"
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/datatypes/datatype_messages.h"
#include "kernel/datatypes/scalar_arithmetic.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace datatypes {
inline constexpr const char* kScalarDivisionByZeroText = "Division by zero\n";

// v compared with a threshold of another type, both taken as numbers.
template <class T, class A>
bool Above(T v, A t)
{
    using Common = std::common_type_t<T, A>;
    return static_cast<Common>(v) > static_cast<Common>(t);
}
template <class T, class A>
bool Below(T v, A t)
{
    using Common = std::common_type_t<T, A>;
    return static_cast<Common>(v) < static_cast<Common>(t);
}
}  // namespace datatypes

template <class Base, class T>
class CScalarValueImpl : public Base {
public:
    using Base::Base;
    using value_type = T;

protected:
    T& Value() { return m_value; }
    const T& Value() const { return m_value; }

private:
    T m_value{};
};

template <class Base, class T>
class CKernelScalarArithOpIntDatatypeImpl : public Base {
public:
    using Base::Base;

    void AddInt(std::int32_t a) override { V() = datatypes::WrapAdd(V(), Arg(a)); }
    void SubtractInt(std::int32_t a) override { V() = datatypes::WrapSubtract(V(), Arg(a)); }
    void SubtractInverseInt(std::int32_t a) override { V() = datatypes::WrapSubtract(Arg(a), V()); }
    void MultiplyInt(std::int32_t a) override { V() = datatypes::WrapMultiply(V(), Arg(a)); }
    void DivideInt(std::int32_t a) override { V() = Quotient(V(), Arg(a)); }
    void DivideInverseInt(std::int32_t a) override { V() = Quotient(Arg(a), V()); }
    void MaxInt(std::int32_t a) override { V() = std::max(V(), Arg(a)); }
    void MinInt(std::int32_t a) override { V() = std::min(V(), Arg(a)); }
    void SetInt(std::int32_t a) override { V() = Arg(a); }

private:
    T& V() { return this->Value(); }
    static T Arg(std::int32_t a) { return datatypes::FromInt<T>(a); }
    static T Quotient(T a, T b)
    {
        if (b == T(0))
            throw CLogicExceptionImpl("%s", datatypes::kScalarDivisionByZeroText);
        return datatypes::CheckedDivide(a, b);
    }
};

template <class Base, class T>
class CKernelScalarArithOpDoubleDatatypeImpl : public Base {
public:
    using Base::Base;

    void AddDouble(double x) override { V() = datatypes::WrapAdd(V(), Arg(x)); }
    void SubtractDouble(double x) override { V() = datatypes::WrapSubtract(V(), Arg(x)); }
    void SubtractInverseDouble(double x) override { V() = datatypes::WrapSubtract(Arg(x), V()); }
    void MultiplyDouble(double x) override { V() = datatypes::WrapMultiply(V(), Arg(x)); }
    void DivideDouble(double x) override { V() = Quotient(V(), Arg(x)); }
    void DivideInverseDouble(double x) override { V() = Quotient(Arg(x), V()); }
    void MaxDouble(double x) override { V() = std::max(V(), Arg(x)); }
    void MinDouble(double x) override { V() = std::min(V(), Arg(x)); }
    void SetDouble(double x) override { V() = Arg(x); }

private:
    T& V() { return this->Value(); }
    static T Arg(double x) { return datatypes::FromDouble<T>(x); }
    static T Quotient(T a, T b)
    {
        if (b == T(0))
            throw CLogicExceptionImpl("%s", datatypes::kScalarDivisionByZeroText);
        return datatypes::CheckedDivide(a, b);
    }
};

template <class Base, class T>
class CKernelThresholdIntDatatypeImpl : public Base {
public:
    using Base::Base;

    void ThresholdAboveInt(std::int32_t t, std::int32_t x) override
    {
        if (datatypes::Above(V(), t))
            V() = datatypes::FromInt<T>(x);
    }
    void ThresholdBelowInt(std::int32_t t, std::int32_t x) override
    {
        if (datatypes::Below(V(), t))
            V() = datatypes::FromInt<T>(x);
    }
    // The high test sees the value the low test left, so a low replacement above
    // high is replaced again.
    void ThresholdOutsideInt(std::int32_t low, std::int32_t xLow, std::int32_t high, std::int32_t xHigh) override
    {
        ThresholdBelowInt(low, xLow);
        ThresholdAboveInt(high, xHigh);
    }

private:
    T& V() { return this->Value(); }
};

template <class Base, class T>
class CKernelThresholdDoubleDatatypeImpl : public Base {
public:
    using Base::Base;

    void ThresholdAboveDouble(double t, double x) override
    {
        if (static_cast<double>(V()) > t)
            V() = datatypes::FromDouble<T>(x);
    }
    void ThresholdBelowDouble(double t, double x) override
    {
        if (static_cast<double>(V()) < t)
            V() = datatypes::FromDouble<T>(x);
    }
    // At most one replacement; both tests see the value as it was.
    void ThresholdOutsideDouble(double low, double xLow, double high, double xHigh) override
    {
        const double v = static_cast<double>(V());
        if (v < low)
            V() = datatypes::FromDouble<T>(xLow);
        else if (v > high)
            V() = datatypes::FromDouble<T>(xHigh);
    }

private:
    T& V() { return this->Value(); }
};

// Sqrt, Sqr and Exp; Abs belongs to each concrete class.
template <class Base, class T>
class CKernelMonadicArithOpDatatypeImpl : public Base {
public:
    using Base::Base;

    void Sqrt() override { V() = datatypes::FromDouble<T>(std::sqrt(static_cast<double>(V()))); }
    void Sqr() override { V() = datatypes::WrapMultiply(V(), V()); }
    void Exp() override { V() = datatypes::FromDouble<T>(std::exp(static_cast<double>(V()))); }

private:
    T& V() { return this->Value(); }
};

template <class Base, class T>
class CKernelScalarComparisonOpIntDatatypeImpl : public Base {
public:
    using Base::Base;

    bool GreaterInt(std::int32_t a) override { return this->Value() > datatypes::FromInt<T>(a); }
    bool GreaterOrEqualInt(std::int32_t a) override { return this->Value() >= datatypes::FromInt<T>(a); }
    bool NotEqualInt(std::int32_t a) override { return this->Value() != datatypes::FromInt<T>(a); }
    bool LessInt(std::int32_t a) override { return this->Value() < datatypes::FromInt<T>(a); }
    bool LessOrEqualInt(std::int32_t a) override { return this->Value() <= datatypes::FromInt<T>(a); }
};

template <class Base, class T>
class CKernelScalarComparisonOpDoubleDatatypeImpl : public Base {
public:
    using Base::Base;

    bool GreaterDouble(double x) override { return this->Value() > datatypes::FromDouble<T>(x); }
    bool GreaterOrEqualDouble(double x) override { return this->Value() >= datatypes::FromDouble<T>(x); }
    bool NotEqualDouble(double x) override { return this->Value() != datatypes::FromDouble<T>(x); }
    bool LessDouble(double x) override { return this->Value() < datatypes::FromDouble<T>(x); }
    bool LessOrEqualDouble(double x) override { return this->Value() <= datatypes::FromDouble<T>(x); }
};

// The operations each numeric scalar class writes itself, on its own class:
// IArithOp, Less and Abs. C is the concrete class; the other datatype must be one.
template <class Base, class T, class C>
class CKernelScalarOwnOpsImpl : public Base {
public:
    using Base::Base;

    void Add(IDatatype* other) override { V() = datatypes::WrapAdd(V(), O(other)); }
    void Subtract(IDatatype* other) override { V() = datatypes::WrapSubtract(V(), O(other)); }
    void SubtractAbsolute(IDatatype* other) override { V() = C::AbsoluteDifference(V(), O(other)); }
    void Multiply(IDatatype* other) override { V() = datatypes::WrapMultiply(V(), O(other)); }
    void Divide(IDatatype* other) override
    {
        const T o = O(other);
        if (o == T(0))
            throw CLogicExceptionImpl(LoadResourceString(datatype_messages::kDivisionByZero));
        V() = datatypes::CheckedDivide(V(), o);
    }
    bool Max(IDatatype* other) override
    {
        const T o = O(other);
        if (!(o > V()))
            return false;
        V() = o;
        return true;
    }
    bool Min(IDatatype* other) override
    {
        const T o = O(other);
        if (!(o < V()))
            return false;
        V() = o;
        return true;
    }
    bool Less(IDatatype* other) override { return V() < O(other); }
    void Abs() override { V() = datatypes::AbsoluteValue(V()); }

protected:
    // The other datatype's value; the cast exception unless it is a C.
    static T O(IDatatype* other) { return datatypes::CastToSameClass<C>(other).Value(); }

private:
    T& V() { return this->Value(); }
};

// ILogicOp of the integral scalars (byte, int, time): bitwise And, Or, Xor; the
// negated forms give 0 or 1.
template <class Base, class T, class C>
class CKernelIntegralLogicOpImpl : public Base {
public:
    using Base::Base;

    void And(IDatatype* other) override { V() = static_cast<T>(V() & O(other)); }
    void Or(IDatatype* other) override { V() = static_cast<T>(V() | O(other)); }
    void Xor(IDatatype* other) override { V() = static_cast<T>(V() ^ O(other)); }
    void Nand(IDatatype* other) override { V() = (V() & O(other)) == 0 ? 1 : 0; }
    void Nor(IDatatype* other) override { V() = (V() | O(other)) == 0 ? 1 : 0; }
    void Xnor(IDatatype* other) override { V() = V() == O(other) ? 1 : 0; }

private:
    T& V() { return this->Value(); }
    static T O(IDatatype* other) { return datatypes::CastToSameClass<C>(other).Value(); }
};

// The mix-ins every numeric scalar has, time included, over interface I with
// value type T.
template <class I, class T>
using CKernelScalarCoreChain = CKernelMonadicArithOpDatatypeImpl<
    CKernelThresholdDoubleDatatypeImpl<
        CKernelScalarArithOpDoubleDatatypeImpl<
            CKernelScalarArithOpIntDatatypeImpl<
                CScalarValueImpl<CKernelDatatypeImpl<CInterfaceComparisonOpImpl<I>>, T>, T>,
            T>,
        T>,
    T>;

// The full chain of the numeric scalars but time, which scales its integer
// thresholds and scalar comparisons itself.
template <class I, class T>
using CKernelNumericScalarChain = CKernelScalarComparisonOpDoubleDatatypeImpl<
    CKernelScalarComparisonOpIntDatatypeImpl<CKernelThresholdIntDatatypeImpl<CKernelScalarCoreChain<I, T>, T>, T>,
    T>;

}  // namespace Qev
