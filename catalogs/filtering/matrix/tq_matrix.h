#pragma once
// The dense matrices and vectors of doubles that the filtering catalog's
// signal blocks compute with (the linear Kalman filter's model and state).
//
// CTQMatrixT holds rows x cols elements in one owned row-major array: element
// (r, c) is at index r * cols + c. CTQVectorT holds `size` elements. Copies
// copy every element; assignment keeps its array when the counts are equal.
// Elements of a new matrix or vector without a source are 0.
//
// Every operation checks the shapes first and throws CTQMathException on a
// mismatch (or on a row outside the matrix), leaving its operands as they
// were. The value forms (a * b, a + b, Transpose, Inverse) return a new
// object. Inverse runs Gauss-Jordan elimination with partial pivoting on every
// column and throws CTQMatrixInversionException for a singular matrix (a zero
// pivot, tested exactly); a NaN pivot does not count as zero.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "common/base/exceptions.h"

namespace Qev::filtering {

// A zero pivot met while inverting: the pivot's value (0.0) is kept.
class CTQMatrixInversionException : public CTQMathException {
public:
    explicit CTQMatrixInversionException(double pivot) noexcept : m_pivot(pivot) {}
    CTQMatrixInversionException(const CTQMatrixInversionException& other) noexcept = default;
    // "<MatrixInversion Exception>".
    void FormatDescription(char* buffer, std::size_t size) const noexcept override;
    double GetPivot() const noexcept { return m_pivot; }

private:
    double m_pivot;
};

namespace matrix_detail {

// An element count of 2^29 or more is refused as an allocation failure (its
// byte size does not fit in 32 bits); negative counts are a shape error.
inline std::int32_t CheckedCount(std::int64_t count)
{
    if (count < 0)
        throw CTQMathException();
    if (count >= (std::int64_t{1} << 29))
        throw std::bad_alloc();
    return static_cast<std::int32_t>(count);
}

template <class T>
std::unique_ptr<T[]> Elements(std::int32_t count, const T* source)
{
    std::unique_ptr<T[]> elements(new T[static_cast<std::size_t>(count)]);
    if (source)
        std::copy_n(source, count, elements.get());
    else
        std::fill_n(elements.get(), count, T{});
    return elements;
}

inline void Require(bool condition)
{
    if (!condition)
        throw CTQMathException();
}

}  // namespace matrix_detail

template <class T>
class CTQVectorT {
public:
    explicit CTQVectorT(std::int32_t size, const T* source = nullptr)
        : m_size(matrix_detail::CheckedCount(size)), m_elements(matrix_detail::Elements(m_size, source))
    {
    }
    CTQVectorT(const CTQVectorT& other) : CTQVectorT(other.m_size, other.m_elements.get()) {}
    CTQVectorT(CTQVectorT&& other) noexcept : m_size(other.m_size), m_elements(std::move(other.m_elements))
    {
        other.m_size = 0;
    }
    virtual ~CTQVectorT() = default;

    CTQVectorT& operator=(const CTQVectorT& other)
    {
        if (this == &other)
            return *this;
        if (m_size != other.m_size) {
            m_elements = matrix_detail::Elements(other.m_size, other.m_elements.get());
            m_size = other.m_size;
        } else {
            std::copy_n(other.m_elements.get(), m_size, m_elements.get());
        }
        return *this;
    }
    CTQVectorT& operator=(CTQVectorT&& other) noexcept
    {
        std::swap(m_size, other.m_size);
        std::swap(m_elements, other.m_elements);
        return *this;
    }

    std::int32_t GetSize() const noexcept { return m_size; }
    T* GetData() noexcept { return m_elements.get(); }
    const T* GetData() const noexcept { return m_elements.get(); }
    // No range check: the caller stays within the size.
    T& operator()(std::int32_t i) noexcept { return m_elements[static_cast<std::size_t>(i)]; }
    const T& operator()(std::int32_t i) const noexcept { return m_elements[static_cast<std::size_t>(i)]; }

    CTQVectorT& operator+=(const CTQVectorT& other)
    {
        matrix_detail::Require(m_size == other.m_size);
        for (std::int32_t i = 0; i < m_size; ++i)
            (*this)(i) += other(i);
        return *this;
    }
    CTQVectorT& operator-=(const CTQVectorT& other)
    {
        matrix_detail::Require(m_size == other.m_size);
        for (std::int32_t i = 0; i < m_size; ++i)
            (*this)(i) -= other(i);
        return *this;
    }

private:
    std::int32_t m_size;
    std::unique_ptr<T[]> m_elements;
};

template <class T>
class CTQMatrixT {
public:
    CTQMatrixT(std::int32_t rows, std::int32_t cols, const T* source = nullptr)
        : m_rows(rows), m_cols(cols), m_count(Count(rows, cols)), m_elements(matrix_detail::Elements(m_count, source))
    {
    }
    CTQMatrixT(const CTQMatrixT& other) : CTQMatrixT(other.m_rows, other.m_cols, other.m_elements.get()) {}
    CTQMatrixT(CTQMatrixT&& other) noexcept
        : m_rows(other.m_rows), m_cols(other.m_cols), m_count(other.m_count), m_elements(std::move(other.m_elements))
    {
        other.m_rows = other.m_cols = other.m_count = 0;
    }
    virtual ~CTQMatrixT() = default;

    CTQMatrixT& operator=(const CTQMatrixT& other)
    {
        if (this == &other)
            return *this;
        if (m_count != other.m_count) {
            m_elements = matrix_detail::Elements(other.m_count, other.m_elements.get());
            m_count = other.m_count;
        } else {
            std::copy_n(other.m_elements.get(), m_count, m_elements.get());
        }
        m_rows = other.m_rows;
        m_cols = other.m_cols;
        return *this;
    }
    CTQMatrixT& operator=(CTQMatrixT&& other) noexcept
    {
        std::swap(m_rows, other.m_rows);
        std::swap(m_cols, other.m_cols);
        std::swap(m_count, other.m_count);
        std::swap(m_elements, other.m_elements);
        return *this;
    }

    std::int32_t GetRows() const noexcept { return m_rows; }
    std::int32_t GetCols() const noexcept { return m_cols; }
    std::int32_t GetCount() const noexcept { return m_count; }
    T* GetData() noexcept { return m_elements.get(); }
    const T* GetData() const noexcept { return m_elements.get(); }
    // No range check: the caller stays within the shape.
    T& operator()(std::int32_t r, std::int32_t c) noexcept
    {
        return m_elements[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_cols) + static_cast<std::size_t>(c)];
    }
    const T& operator()(std::int32_t r, std::int32_t c) const noexcept
    {
        return m_elements[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_cols) + static_cast<std::size_t>(c)];
    }

    CTQMatrixT& operator+=(const CTQMatrixT& other)
    {
        RequireSameShape(other);
        for (std::int32_t i = 0; i < m_count; ++i)
            m_elements[static_cast<std::size_t>(i)] += other.m_elements[static_cast<std::size_t>(i)];
        return *this;
    }
    CTQMatrixT& operator-=(const CTQMatrixT& other)
    {
        RequireSameShape(other);
        for (std::int32_t i = 0; i < m_count; ++i)
            m_elements[static_cast<std::size_t>(i)] -= other.m_elements[static_cast<std::size_t>(i)];
        return *this;
    }

    void Fill(T value) { std::fill_n(m_elements.get(), m_count, value); }
    // Element (i, i) = value for every i; a matrix that is not square throws.
    void SetDiagonal(T value)
    {
        matrix_detail::Require(m_rows == m_cols);
        for (std::int32_t i = 0; i < m_rows; ++i)
            (*this)(i, i) = value;
    }
    // Row t += factor * row s.
    void AddRowMultiple(std::int32_t target, std::int32_t source, T factor)
    {
        RequireRow(target);
        RequireRow(source);
        T* to = &(*this)(target, 0);
        const T* from = &(*this)(source, 0);
        for (std::int32_t c = 0; c < m_cols; ++c)
            to[c] = factor * from[c] + to[c];
    }
    void ScaleRow(std::int32_t row, T factor)
    {
        RequireRow(row);
        T* values = &(*this)(row, 0);
        for (std::int32_t c = 0; c < m_cols; ++c)
            values[c] *= factor;
    }
    void SwapRows(std::int32_t a, std::int32_t b)
    {
        RequireRow(a);
        RequireRow(b);
        if (a != b)
            std::swap_ranges(&(*this)(a, 0), &(*this)(a, 0) + m_cols, &(*this)(b, 0));
    }

private:
    static std::int32_t Count(std::int32_t rows, std::int32_t cols)
    {
        matrix_detail::Require(rows >= 0 && cols >= 0);
        return matrix_detail::CheckedCount(std::int64_t{rows} * cols);
    }
    void RequireSameShape(const CTQMatrixT& other) const
    {
        matrix_detail::Require(m_rows == other.m_rows && m_cols == other.m_cols);
    }
    void RequireRow(std::int32_t row) const { matrix_detail::Require(row >= 0 && row < m_rows); }

    std::int32_t m_rows;
    std::int32_t m_cols;
    std::int32_t m_count;
    std::unique_ptr<T[]> m_elements;
};

// The matrix the filter works with, and the one Inverse returns.
class CTQMatrix : public CTQMatrixT<double> {
public:
    using CTQMatrixT<double>::CTQMatrixT;
    CTQMatrix(const CTQMatrixT<double>& other) : CTQMatrixT<double>(other) {}  // NOLINT: a copy of the base
    CTQMatrix(CTQMatrixT<double>&& other) noexcept : CTQMatrixT<double>(std::move(other)) {}  // NOLINT
    ~CTQMatrix() override = default;
    CTQMatrix(const CTQMatrix&) = default;
    CTQMatrix(CTQMatrix&&) noexcept = default;
    CTQMatrix& operator=(const CTQMatrix&) = default;
    CTQMatrix& operator=(CTQMatrix&&) noexcept = default;
    // The n x n identity.
    static CTQMatrix Identity(std::int32_t n)
    {
        CTQMatrix identity(n, n);
        identity.SetDiagonal(1.0);
        return identity;
    }
};

class CTQVector : public CTQVectorT<double> {
public:
    using CTQVectorT<double>::CTQVectorT;
    CTQVector(const CTQVectorT<double>& other) : CTQVectorT<double>(other) {}  // NOLINT: a copy of the base
    CTQVector(CTQVectorT<double>&& other) noexcept : CTQVectorT<double>(std::move(other)) {}  // NOLINT
    ~CTQVector() override = default;
    CTQVector(const CTQVector&) = default;
    CTQVector(CTQVector&&) noexcept = default;
    CTQVector& operator=(const CTQVector&) = default;
    CTQVector& operator=(CTQVector&&) noexcept = default;
};

// a (r x n) * b (n x c): element (i, j) sums a(i, k) * b(k, j) in ascending k
// from 0.0.
template <class T>
CTQMatrixT<T> operator*(const CTQMatrixT<T>& a, const CTQMatrixT<T>& b)
{
    matrix_detail::Require(a.GetCols() == b.GetRows());
    const std::int32_t n = a.GetCols();
    CTQMatrixT<T> product(a.GetRows(), b.GetCols());
    for (std::int32_t i = 0; i < a.GetRows(); ++i)
        for (std::int32_t j = 0; j < b.GetCols(); ++j) {
            T sum = 0.0;
            for (std::int32_t k = 0; k < n; ++k)
                sum += a(i, k) * b(k, j);
            product(i, j) = sum;
        }
    return product;
}

// a (r x n) * v (n): element i sums a(i, k) * v(k) in ascending k from 0.0.
template <class T>
CTQVectorT<T> operator*(const CTQMatrixT<T>& a, const CTQVectorT<T>& v)
{
    matrix_detail::Require(a.GetCols() == v.GetSize());
    CTQVectorT<T> product(a.GetRows());
    for (std::int32_t i = 0; i < a.GetRows(); ++i) {
        T sum = 0.0;
        for (std::int32_t k = 0; k < a.GetCols(); ++k)
            sum += a(i, k) * v(k);
        product(i) = sum;
    }
    return product;
}

template <class T>
CTQMatrixT<T> operator+(const CTQMatrixT<T>& a, const CTQMatrixT<T>& b)
{
    CTQMatrixT<T> sum(a);
    sum += b;
    return sum;
}
template <class T>
CTQMatrixT<T> operator-(const CTQMatrixT<T>& a, const CTQMatrixT<T>& b)
{
    CTQMatrixT<T> difference(a);
    difference -= b;
    return difference;
}
template <class T>
CTQVectorT<T> operator+(const CTQVectorT<T>& u, const CTQVectorT<T>& v)
{
    CTQVectorT<T> sum(u);
    sum += v;
    return sum;
}
template <class T>
CTQVectorT<T> operator-(const CTQVectorT<T>& u, const CTQVectorT<T>& v)
{
    CTQVectorT<T> difference(u);
    difference -= v;
    return difference;
}

// The c x r matrix with element (j, i) = a(i, j).
template <class T>
CTQMatrixT<T> Transpose(const CTQMatrixT<T>& a)
{
    CTQMatrixT<T> transposed(a.GetCols(), a.GetRows());
    for (std::int32_t i = 0; i < a.GetRows(); ++i)
        for (std::int32_t j = 0; j < a.GetCols(); ++j)
            transposed(j, i) = a(i, j);
    return transposed;
}

// The inverse of a square matrix (a is left unchanged).
CTQMatrix Inverse(const CTQMatrixT<double>& a);

}  // namespace Qev::filtering
