#pragma once
// CTQMatrixT: the dense row-major matrix of the property model, for int and
// double elements; CTQMatrix is the real matrix.
//
// Element (r, c) is at index c + r * columns. The element count is rows times
// columns after every operation that sets the shape. A shape with a negative
// dimension, or with more elements than the 32-bit count holds, throws
// CTQLogicException and leaves the matrix as it was.
//
// Text form: rows joined by "; ", the elements of a row by one space, each as
// "%i" (int) or "%g" (double): "1 2 3; 4 5 6".
#include <cstdint>
#include <memory>

#include "common/base/export.h"
#include "common/text/tq_string.h"
#include "hosts/controls/model/geometry.h"

template <class T>
class QEV_EXPORT CTQMatrixT {
 public:
    // That shape, its elements copied from `elements` when given, else 0.
    CTQMatrixT(std::int32_t rows, std::int32_t columns, const T* elements = nullptr);
    CTQMatrixT(const CTQMatrixT& other);
    // Reads the text form; runs of spaces and a ';' after the last row are
    // accepted, a ';' directly after a space does not end a row. An empty text, a
    // text without numbers, a token that is not a number (base 10 for int, as
    // strtod for double) or rows of unequal length throw CTQLogicException.
    explicit CTQMatrixT(const char* text);
    virtual ~CTQMatrixT();

    // Takes the other's shape and elements (the element array is kept when the
    // counts are equal).
    CTQMatrixT& operator=(const CTQMatrixT& other);
    // Takes the shape of a matrix of the other element type, each element
    // converted: to int truncated toward zero (NaN and values out of range give
    // INT32_MIN), to double exactly.
    template <class U>
    void Assign(const CTQMatrixT<U>& other);

    // Same shape and the same element bytes (0.0 and -0.0 differ).
    bool operator==(const CTQMatrixT& other) const noexcept;
    bool operator!=(const CTQMatrixT& other) const noexcept { return !(*this == other); }

    // The new shape is size.cx columns by size.cy rows; element (r, c) keeps its
    // value where it existed, every other element is 0.
    void Resize(const CTQSize& size);
    void SetRows(std::int32_t rows);
    void SetColumns(std::int32_t columns);

    // No range check: the caller keeps row and column within the shape.
    T& operator()(std::int32_t row, std::int32_t column) noexcept { return m_elements[column + row * m_columns]; }
    const T& operator()(std::int32_t row, std::int32_t column) const noexcept
    {
        return m_elements[column + row * m_columns];
    }

    std::int32_t GetRows() const noexcept { return m_rows; }
    std::int32_t GetColumns() const noexcept { return m_columns; }
    std::int32_t GetCount() const noexcept { return m_count; }
    T* GetData() noexcept { return m_elements.get(); }
    const T* GetData() const noexcept { return m_elements.get(); }

    // Real elements in `realFormat` (null: "%g"); int elements always as "%i".
    CTQString Format(const char* realFormat = nullptr) const;

 private:
    // Takes the shape and the elements made for it.
    void Adopt(std::int32_t rows, std::int32_t columns, std::int32_t count, std::unique_ptr<T[]> elements) noexcept;

    template <class U>
    friend class CTQMatrixT;

    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
    std::int32_t m_count = 0;
    std::unique_ptr<T[]> m_elements;
};

extern template class CTQMatrixT<int>;
extern template class CTQMatrixT<double>;
extern template void CTQMatrixT<int>::Assign(const CTQMatrixT<double>&);
extern template void CTQMatrixT<double>::Assign(const CTQMatrixT<int>&);

// The real matrix.
class QEV_EXPORT CTQMatrix : public CTQMatrixT<double> {
 public:
    using CTQMatrixT<double>::CTQMatrixT;
    CTQMatrix(const CTQMatrixT<double>& other) : CTQMatrixT<double>(other) {}
    CTQMatrix& operator=(const CTQMatrixT<double>& other)
    {
        CTQMatrixT<double>::operator=(other);
        return *this;
    }
    ~CTQMatrix() override;
};
