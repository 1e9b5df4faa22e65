#pragma once
// The kernel catalog's dense row-major matrices of doubles and of 32-bit ints.
// A matrix takes its shape from its init info (IMatrixInitInfo) in Init.
#include <cstdint>

#include "qev/IDatatype.h"
#include "qev/IOperators.h"

namespace Qev {

template <class T>
class QEV_EXPORT IMatrix : public IArithOp,
                           public IScalarArithOpInt,
                           public IScalarArithOpDouble,
                           public IScalarThresholdOpInt,
                           public IScalarThresholdOpDouble,
                           public IMonadicArithOp {
public:
    virtual std::int32_t GetRows() const = 0;
    virtual std::int32_t GetCols() const = 0;
    // row * columns + col; raises for a row or column outside the shape.
    virtual std::int32_t GetIndex(std::int32_t row, std::int32_t col) const = 0;
    // Bytes of the elements.
    virtual std::int32_t GetDataSize() const = 0;
    virtual T* GetData() = 0;
    virtual const T* GetData() const = 0;
    // Unchecked: the caller stays within the shape.
    virtual T* GetRowData(std::int32_t row) = 0;
    virtual const T* GetRowData(std::int32_t row) const = 0;
    virtual T GetValue(std::int32_t row, std::int32_t col) const = 0;
    virtual void SetValue(std::int32_t row, std::int32_t col, T value) = 0;
    // Copies rows * columns values, row-major.
    virtual void SetData(const T* values) = 0;
    // Mode 0 each row, 1 each column, other all elements; order 1 descending,
    // 2 shuffled, other ascending.
    virtual void Sort(std::int32_t mode, std::int32_t order) = 0;
    virtual void Transpose(IMatrix<T>* source) = 0;
    // this = a * b.
    virtual void MultiplyMatrices(IMatrix<T>* a, IMatrix<T>* b) = 0;

protected:
    ~IMatrix() = default;
};

class QEV_EXPORT IDoubleMatrix : public IDatatype {
protected:
    ~IDoubleMatrix() = default;
};

class QEV_EXPORT IIntMatrix : public IDatatype {
protected:
    ~IIntMatrix() = default;
};

}  // namespace Qev
