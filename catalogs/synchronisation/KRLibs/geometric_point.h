#pragma once
// The lab library's point with a number of components chosen at run time: one
// multichannel sample of a time series for the recurrence engines. Its
// arithmetic, comparison and assignment are component-wise, offered through
// the small operator interfaces below, each a base of the point.
//
// A point carries two orders p, both 2.0 when it is built (every point an
// operator returns is built anew, so it has them too): the distance order,
// used by Distance, and the norm order, used by Norm. An order above 0 gives
// (sum |c_k|^p)^(1/p); an order of 0 or below gives max |c_k|. A point without
// components has norm and distance 0.
//
// Failures throw CKRLogicException; a failing in-place operation leaves the
// point as it was. Only assignment checks that both points have the same
// number of components: the other operations on two points take the
// components of this point and expect the other to have as many.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {

// ---- p-norms ------------------------------------------------------------------

// The p-norm of `count` magnitudes m(0) ... m(count - 1) (each already |x|):
// p > 0 gives (sum m^p)^(1/p), p <= 0 the largest m (0 without magnitudes).
// Orders 1 and 2 are summed and rooted directly: the same values as the powers.
template <class Magnitude>
inline double PNormOf(std::int32_t count, double p, Magnitude&& m)
{
    if (!(p > 0)) {
        double largest = 0.0;
        for (std::int32_t k = 0; k < count; ++k)
            largest = std::max(largest, m(k));
        return largest;
    }
    double sum = 0.0;
    if (p == 2.0) {
        for (std::int32_t k = 0; k < count; ++k) {
            const double v = m(k);
            sum += v * v;
        }
        return std::sqrt(sum);
    }
    if (p == 1.0) {
        for (std::int32_t k = 0; k < count; ++k)
            sum += m(k);
        return sum;
    }
    for (std::int32_t k = 0; k < count; ++k)
        sum += std::pow(m(k), p);
    return std::pow(sum, 1.0 / p);
}

// ---- Operator interfaces ----------------------------------------------------------

class IKRPointAttributes {
public:
    virtual std::int32_t GetNumComponents() const = 0;
    virtual ~IKRPointAttributes() = default;
};

template <class T>
class IKRPointOperations_T {
public:
    virtual T GetComponent(std::int32_t i) const = 0;
    virtual void SetComponent(std::int32_t i, T value) = 0;

protected:
    ~IKRPointOperations_T() = default;
};

template <class P, class S>
class IKRScalarArithmeticOperators_T {
public:
    virtual P operator+(S s) const = 0;
    virtual P operator-(S s) const = 0;
    virtual P operator*(S s) const = 0;
    virtual P operator/(S s) const = 0;

protected:
    ~IKRScalarArithmeticOperators_T() = default;
};

template <class P, class S>
class IKRScalarArithmeticAndAssignmentOperators_T {
public:
    virtual P& operator+=(S s) = 0;
    virtual P& operator-=(S s) = 0;
    virtual P& operator*=(S s) = 0;
    virtual P& operator/=(S s) = 0;

protected:
    ~IKRScalarArithmeticAndAssignmentOperators_T() = default;
};

template <class P>
class IKRUnaryArithmeticOperators_T {
public:
    virtual P operator-() const = 0;

protected:
    ~IKRUnaryArithmeticOperators_T() = default;
};

template <class P>
class IKRBinaryArithmeticOperators_T {
public:
    virtual P operator+(const P& b) const = 0;
    virtual P operator-(const P& b) const = 0;
    virtual P operator*(const P& b) const = 0;
    virtual P operator/(const P& b) const = 0;

protected:
    ~IKRBinaryArithmeticOperators_T() = default;
};

template <class P>
class IKRArithmeticAndAssignmentOperators_T {
public:
    virtual P& operator+=(const P& b) = 0;
    virtual P& operator-=(const P& b) = 0;
    virtual P& operator*=(const P& b) = 0;
    virtual P& operator/=(const P& b) = 0;

protected:
    ~IKRArithmeticAndAssignmentOperators_T() = default;
};

// The seven arithmetic interfaces together, with a double and an int scalar.
template <class P>
class IKRArithmeticOperators_T : public IKRScalarArithmeticOperators_T<P, double>,
                                 public IKRScalarArithmeticAndAssignmentOperators_T<P, double>,
                                 public IKRScalarArithmeticOperators_T<P, int>,
                                 public IKRScalarArithmeticAndAssignmentOperators_T<P, int>,
                                 public IKRUnaryArithmeticOperators_T<P>,
                                 public IKRBinaryArithmeticOperators_T<P>,
                                 public IKRArithmeticAndAssignmentOperators_T<P> {
protected:
    ~IKRArithmeticOperators_T() = default;
};

template <class P>
class IKREquivalenceOperators_T {
public:
    virtual bool operator==(const P& b) const = 0;
    virtual bool operator!=(const P& b) const = 0;

protected:
    ~IKREquivalenceOperators_T() = default;
};

template <class P>
class IKRAssignmentOperator_T {
public:
    virtual P& operator=(const P& b) = 0;

protected:
    ~IKRAssignmentOperator_T() = default;
};

template <class P>
class IKRPDistance_T {
public:
    virtual double GetOrder() const = 0;
    virtual void SetOrder(double p) = 0;
    virtual double Distance(const P& b) const = 0;

protected:
    ~IKRPDistance_T() = default;
};

class IKRPNorm {
public:
    virtual double GetOrder() const = 0;
    virtual void SetOrder(double p) = 0;
    virtual double Norm() const = 0;

protected:
    ~IKRPNorm() = default;
};

// The order p that a new point has for its distance and for its norm.
inline constexpr double kDefaultPointOrder = 2.0;

// The two orders: both interfaces name theirs GetOrder and SetOrder, so each
// is kept by a base of its own.
template <class P>
class CKRPDistanceOrder_T : public IKRPDistance_T<P> {
public:
    double GetOrder() const override { return m_order; }
    void SetOrder(double p) override { m_order = p; }

protected:
    ~CKRPDistanceOrder_T() = default;
    double m_order = kDefaultPointOrder;  // the distance order
};

class CKRPNormOrder : public IKRPNorm {
public:
    double GetOrder() const override { return m_order; }
    void SetOrder(double p) override { m_order = p; }

protected:
    ~CKRPNormOrder() = default;
    double m_order = kDefaultPointOrder;
};

// ---- The point ---------------------------------------------------------------------

template <class T>
class CKRGeometricPoint_T : public IKRPointAttributes,
                            public IKRPointOperations_T<T>,
                            public IKRArithmeticOperators_T<CKRGeometricPoint_T<T>>,
                            public IKREquivalenceOperators_T<CKRGeometricPoint_T<T>>,
                            public IKRAssignmentOperator_T<CKRGeometricPoint_T<T>>,
                            public CKRPDistanceOrder_T<CKRGeometricPoint_T<T>>,
                            public CKRPNormOrder {
    using P = CKRGeometricPoint_T<T>;
    using DistanceOrder = CKRPDistanceOrder_T<P>;

public:
    // Copies `count` values (none when count <= 0 or values is null: all 0).
    CKRGeometricPoint_T(std::int32_t count, const T* values)
        : m_components(static_cast<std::size_t>(std::max(count, 0))), m_count(std::max(count, 0))
    {
        if (values)
            std::copy(values, values + m_count, m_components.begin());
    }
    CKRGeometricPoint_T(const P& b) = default;
    ~CKRGeometricPoint_T() override = default;

    // ---- IKRPointAttributes, IKRPointOperations_T
    std::int32_t GetNumComponents() const override { return m_count; }
    T GetComponent(std::int32_t i) const override
    {
        if (i < 0 || i >= m_count)
            throw CKRLogicException("CKRGeometricPoint_T::GetComponent -- Component index is out of range.\n");
        return m_components[static_cast<std::size_t>(i)];
    }
    void SetComponent(std::int32_t i, T value) override
    {
        if (i < 0 || i >= m_count)
            throw CKRLogicException("CKRGeometricPoint_T::SetComponent -- Component index is out of range.\n");
        m_components[static_cast<std::size_t>(i)] = value;
    }

    // ---- With a scalar
    P operator+(double s) const override { return Mapped([s](T c) { return c + s; }); }
    P operator-(double s) const override { return Mapped([s](T c) { return c - s; }); }
    P operator*(double s) const override { return Mapped([s](T c) { return c * s; }); }
    P operator/(double s) const override
    {
        if (s == 0)
            throw CKRLogicException("CKRGeometricPoint_T::operator / -- Division by zero.\n");
        return Mapped([s](T c) { return c / s; });
    }
    P& operator+=(double s) override { return Apply([s](T& c) { c += s; }); }
    P& operator-=(double s) override { return Apply([s](T& c) { c -= s; }); }
    P& operator*=(double s) override { return Apply([s](T& c) { c *= s; }); }
    P& operator/=(double s) override
    {
        if (s == 0)
            throw CKRLogicException("CKRGeometricPoint_T::operator /= -- Division by zero.\n");
        return Apply([s](T& c) { c /= s; });
    }
    P operator+(int s) const override { return *this + static_cast<double>(s); }
    P operator-(int s) const override { return *this - static_cast<double>(s); }
    P operator*(int s) const override { return *this * static_cast<double>(s); }
    P operator/(int s) const override { return *this / static_cast<double>(s); }
    P& operator+=(int s) override { return *this += static_cast<double>(s); }
    P& operator-=(int s) override { return *this -= static_cast<double>(s); }
    P& operator*=(int s) override { return *this *= static_cast<double>(s); }
    P& operator/=(int s) override { return *this /= static_cast<double>(s); }

    // ---- Unary and with a point
    P operator-() const override { return Mapped([](T c) { return -c; }); }
    P operator+(const P& b) const override { return Combined(b, [](T x, T y) { return x + y; }); }
    P operator-(const P& b) const override { return Combined(b, [](T x, T y) { return x - y; }); }
    P operator*(const P& b) const override { return Combined(b, [](T x, T y) { return x * y; }); }
    P operator/(const P& b) const override
    {
        P result(m_count, m_components.data());
        for (std::int32_t k = 0; k < m_count; ++k) {
            if (b.At(k) == 0)
                throw CKRLogicException("CKRGeometricPoint_T::operator / -- Division by zero.\n");
            result.At(k) /= b.At(k);
        }
        return result;
    }
    P& operator+=(const P& b) override { return ApplyWith(b, [](T& x, T y) { x += y; }); }
    P& operator-=(const P& b) override { return ApplyWith(b, [](T& x, T y) { x -= y; }); }
    P& operator*=(const P& b) override { return ApplyWith(b, [](T& x, T y) { x *= y; }); }
    P& operator/=(const P& b) override
    {
        for (std::int32_t k = 0; k < m_count; ++k)
            if (b.At(k) == 0)
                throw CKRLogicException("CKRGeometricPoint_T::operator /= -- Division by zero.\n");
        return ApplyWith(b, [](T& x, T y) { x /= y; });
    }

    // ---- Comparison and assignment
    bool operator==(const P& b) const override
    {
        for (std::int32_t k = 0; k < m_count; ++k)
            if (At(k) != b.At(k))
                return false;
        return true;
    }
    bool operator!=(const P& b) const override { return m_count > 0 && !(*this == b); }
    P& operator=(const P& b) override
    {
        if (b.m_count != m_count)
            throw CKRLogicException(
                "CKRGeometricPoint_T::operator = -- Points must have the same number of components.\n");
        if (&b != this) {
            std::copy(b.m_components.begin(), b.m_components.end(), m_components.begin());
            DistanceOrder::m_order = b.DistanceOrder::m_order;
            CKRPNormOrder::m_order = b.CKRPNormOrder::m_order;
        }
        return *this;
    }

    // ---- Distance (the distance order) and norm (the norm order): through
    // their interfaces, or by these names.
    double GetDistanceOrder() const { return DistanceOrder::GetOrder(); }
    void SetDistanceOrder(double p) { DistanceOrder::SetOrder(p); }
    double GetNormOrder() const { return CKRPNormOrder::GetOrder(); }
    void SetNormOrder(double p) { CKRPNormOrder::SetOrder(p); }
    double Distance(const P& b) const override
    {
        return PNormOf(m_count, GetDistanceOrder(), [&](std::int32_t k) { return std::fabs(At(k) - b.At(k)); });
    }
    double Norm() const override
    {
        return PNormOf(m_count, GetNormOrder(), [&](std::int32_t k) { return std::fabs(At(k)); });
    }

private:

    T At(std::int32_t k) const { return m_components[static_cast<std::size_t>(k)]; }
    T& At(std::int32_t k) { return m_components[static_cast<std::size_t>(k)]; }

    template <class F>
    P Mapped(F f) const
    {
        P result(m_count, m_components.data());
        for (T& c : result.m_components)
            c = f(c);
        return result;
    }
    template <class F>
    P& Apply(F f)
    {
        for (T& c : m_components)
            f(c);
        return *this;
    }
    template <class F>
    P Combined(const P& b, F f) const
    {
        P result(m_count, m_components.data());
        for (std::int32_t k = 0; k < m_count; ++k)
            result.At(k) = f(At(k), b.At(k));
        return result;
    }
    template <class F>
    P& ApplyWith(const P& b, F f)
    {
        for (std::int32_t k = 0; k < m_count; ++k)
            f(At(k), b.At(k));
        return *this;
    }

    std::vector<T> m_components;
    std::int32_t m_count;
};

}  // namespace KRLibs
