#pragma once
// The kernel catalog's "double-matrix" and "int-matrix" datatypes: one template
// over the element type. Element-wise operations need operands of this matrix's
// shape (message 405 otherwise); the logic operations stop at the shorter one.
#include <cstdint>
#include <vector>

#include "kernel/datatypes/datatype_impl.h"
#include "kernel/objects/init_info_impl.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"

namespace Qev {

namespace datatypes {
// The interfaces of each matrix class, in their fixed order.
class IDoubleMatrixObject : public IDoubleMatrix, public IMatrix<double> {
protected:
    ~IDoubleMatrixObject() = default;
};
class IIntMatrixObject : public IIntMatrix,
                         public ILogicOp,
                         public IMonadicLogicOp,
                         public IScalarLogicOp,
                         public IMatrix<int> {
protected:
    ~IIntMatrixObject() = default;
};
}  // namespace datatypes

template <class I, class InitInfo, class T>
class CMatrixImpl : public CKernelDatatypeImpl<I> {
public:
    explicit CMatrixImpl(const OBJECT_CREATIONCTX* context);
    ~CMatrixImpl() override;

    // ---- IDatatype and ISerialize
    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo; }
    void Swap(IDatatype* other) override;
    void CopyFrom(ISerialize* other) override;
    // The elements, row-major; no block without elements.
    SERIALIZATION_BUFFER* Serialize() override;
    // Only a block of this matrix's byte size (or none for an empty matrix).
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    // One line per row, cells separated by one space.
    char* SerializeAsText() override;
    // Rows separated by ";" or a line feed, cells by blanks or tabs; the text must
    // have this matrix's shape.
    bool UnserializeFromText(const char* text) override;

    // ---- IMatrix
    std::int32_t GetRows() const override { return static_cast<std::int32_t>(m_rows); }
    std::int32_t GetCols() const override { return static_cast<std::int32_t>(m_cols); }
    std::int32_t GetIndex(std::int32_t row, std::int32_t col) const override;
    std::int32_t GetDataSize() const override;
    T* GetData() override { return m_elements.empty() ? nullptr : m_elements.data(); }
    const T* GetData() const override { return m_elements.empty() ? nullptr : m_elements.data(); }
    T* GetRowData(std::int32_t row) override { return GetData() + static_cast<std::size_t>(row) * m_cols; }
    const T* GetRowData(std::int32_t row) const override
    {
        return GetData() + static_cast<std::size_t>(row) * m_cols;
    }
    T GetValue(std::int32_t row, std::int32_t col) const override { return GetRowData(row)[col]; }
    void SetValue(std::int32_t row, std::int32_t col, T value) override { GetRowData(row)[col] = value; }
    void SetData(const T* values) override;
    void Sort(std::int32_t mode, std::int32_t order) override;
    void Transpose(IMatrix<T>* source) override;
    void MultiplyMatrices(IMatrix<T>* a, IMatrix<T>* b) override;

    // ---- IArithOp
    void Add(IDatatype* other) override;
    void Subtract(IDatatype* other) override;
    void SubtractAbsolute(IDatatype* other) override;
    void Multiply(IDatatype* other) override;
    void Divide(IDatatype* other) override;
    bool Max(IDatatype* other) override;
    bool Min(IDatatype* other) override;

    // ---- IScalarArithOpInt and IScalarArithOpDouble
    void AddInt(std::int32_t value) override { AddScalar(Scalar(value)); }
    void SubtractInt(std::int32_t value) override { SubtractScalar(Scalar(value)); }
    void SubtractInverseInt(std::int32_t value) override { SubtractFromScalar(Scalar(value)); }
    void MultiplyInt(std::int32_t value) override { MultiplyScalar(Scalar(value)); }
    void DivideInt(std::int32_t value) override;
    void DivideInverseInt(std::int32_t value) override { DivideScalarBy(Scalar(value)); }
    void MaxInt(std::int32_t value) override { MaxScalar(Scalar(value)); }
    void MinInt(std::int32_t value) override { MinScalar(Scalar(value)); }
    void SetInt(std::int32_t value) override { SetScalar(Scalar(value)); }
    void AddDouble(double value) override { AddScalar(Scalar(value)); }
    void SubtractDouble(double value) override { SubtractScalar(Scalar(value)); }
    void SubtractInverseDouble(double value) override { SubtractFromScalar(Scalar(value)); }
    void MultiplyDouble(double value) override { MultiplyScalar(Scalar(value)); }
    void DivideDouble(double value) override;
    void DivideInverseDouble(double value) override { DivideScalarBy(Scalar(value)); }
    void MaxDouble(double value) override { MaxScalar(Scalar(value)); }
    void MinDouble(double value) override { MinScalar(Scalar(value)); }
    void SetDouble(double value) override { SetScalar(Scalar(value)); }

    // ---- Thresholds: every element at or above (below) the threshold is replaced.
    void ThresholdAboveInt(std::int32_t t, std::int32_t v) override { Above(Scalar(t), Scalar(v)); }
    void ThresholdBelowInt(std::int32_t t, std::int32_t v) override { Below(Scalar(t), Scalar(v)); }
    void ThresholdOutsideInt(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) override
    {
        Outside(Scalar(a), Scalar(b), Scalar(c), Scalar(d));
    }
    void ThresholdAboveDouble(double t, double v) override { Above(Scalar(t), Scalar(v)); }
    void ThresholdBelowDouble(double t, double v) override { Below(Scalar(t), Scalar(v)); }
    void ThresholdOutsideDouble(double a, double b, double c, double d) override
    {
        Outside(Scalar(a), Scalar(b), Scalar(c), Scalar(d));
    }

    // ---- IMonadicArithOp
    void Sqrt() override;
    void Sqr() override;
    void Abs() override;
    void Exp() override;

protected:
    std::vector<T>& Elements() { return m_elements; }
    // The other operand as a matrix of this class; the cast exception otherwise.
    static CMatrixImpl& Other(IDatatype* other);
    static const CMatrixImpl& OtherMatrix(IMatrix<T>* other);
    // Throws 405 unless the two have the same shape.
    void CheckSameShape(const CMatrixImpl& other) const;

private:
    static T Scalar(std::int32_t value);
    static T Scalar(double value);
    template <class F>
    void ForEach(F&& f);
    template <class F>
    void ZipWith(IDatatype* other, F&& f);
    template <class F>
    bool Select(IDatatype* other, F&& better);
    void AddScalar(T x);
    void SubtractScalar(T x);
    void SubtractFromScalar(T x);
    void MultiplyScalar(T x);
    void DivideByScalar(T x);
    void DivideScalarBy(T x);
    void MaxScalar(T x);
    void MinScalar(T x);
    void SetScalar(T x);
    void Above(T t, T v);
    void Below(T t, T v);
    void Outside(T a, T b, T c, T d);

    InitInfo* m_initInfo = nullptr;
    std::uint32_t m_rows = 0;
    std::uint32_t m_cols = 0;
    bool m_hasStore = false;
    std::vector<T> m_elements;
};

class CDoubleMatrixImpl final
    : public CMatrixImpl<datatypes::IDoubleMatrixObject, CDoubleMatrixInitInfoImpl, double> {
public:
    explicit CDoubleMatrixImpl(const OBJECT_CREATIONCTX* context);
};

class CIntMatrixImpl final : public CMatrixImpl<datatypes::IIntMatrixObject, CIntMatrixInitInfoImpl, int> {
public:
    explicit CIntMatrixImpl(const OBJECT_CREATIONCTX* context);

    // Element by element up to the end of the shorter matrix.
    void And(IDatatype* other) override;
    void Or(IDatatype* other) override;
    void Xor(IDatatype* other) override;
    void Nand(IDatatype* other) override;
    void Nor(IDatatype* other) override;
    void Xnor(IDatatype* other) override;
    void Not() override;
    void AndBool(bool value) override;
    void OrBool(bool value) override;
    void XorBool(bool value) override;
    void NandBool(bool value) override;
    void NorBool(bool value) override;
    void XnorBool(bool value) override;

private:
    template <class F>
    void Logic(IDatatype* other, F&& f);
    template <class F>
    void LogicWith(bool value, F&& f);
};

}  // namespace Qev
