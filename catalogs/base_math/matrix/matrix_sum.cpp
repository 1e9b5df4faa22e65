#include "catalogs/base_math/matrix/matrix_sum.h"

#include <algorithm>

namespace Qev {

using namespace math;

template <class T>
CMatrixSum_T<T>::CMatrixSum_T(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    ActivateOn({"matrix"});
}

template <class T>
void CMatrixSum_T<T>::RegisterOutputs(std::int32_t over)
{
    if (over == kOverRows || over == kOverColumns) {
        RegisterKernelOutput(
            pin_info("matrix").name("Output Vector").description("The sum of the columns/rows of the input matrix"),
            ElementTraits<T>::matrixClass);
        Signature().RemoveOutput("scalar");
    } else if (over == kOverAll) {
        RegisterKernelOutput(
            pin_info("scalar").name("Output Scalar").description("The sum of all the items in the matrix"),
            ElementTraits<T>::scalarClass);
        Signature().RemoveOutput("matrix");
    }
}

template <class T>
void CMatrixSum_T<T>::InitSignature()
{
    m_over = RegisterIntParameter(
        OverParameter("sum_over", "Sum Over", "Specifies whether to sum items overs rows, columns, or all items"),
        kOverRows);
    ShowOverBitmap(kOverRows);
    m_begin = RegisterIntParameter(pin_info("begin").name("StartIndex").description("Start index of sum"), 0);
    m_end = RegisterIntParameter(pin_info("end").name("FinalIndex").description("Final index of sum"), 0);
    RegisterKernelInput(pin_info("matrix").name("Input Matrix").description("Matrix to be summed"),
                        ElementTraits<T>::matrixClass);
    RegisterOutputs(kOverRows);
}

template <class T>
void CMatrixSum_T<T>::CheckSignature()
{
    m_over = GetParameterDatatype<IInt>("sum_over");
    m_begin = GetParameterDatatype<IInt>("begin");
    m_end = GetParameterDatatype<IInt>("end");
    const std::int32_t over = m_over->GetValue();
    ShowOverBitmap(over);
    GetInputSignature("matrix");
    if (over == kOverRows || over == kOverColumns)
        GetOutputSignature("matrix");
    else if (over == kOverAll)
        GetOutputSignature("scalar");
}

template <class T>
void CMatrixSum_T<T>::DoneSignature()
{
    m_over = nullptr;
    m_begin = nullptr;
    m_end = nullptr;
}

template <class T>
void CMatrixSum_T<T>::OnChangedSumOver(const std::string& id)
{
    // "sum_over" is design-time only: the outputs never change while the patch runs.
    if (id != "sum_over" || IsRunning())
        return;
    const std::int32_t over = m_over->GetValue();
    ShowOverBitmap(over);
    NotifyBitmapChanged();
    RegisterOutputs(over);
    FireSignatureChanged();
}

template <class T>
void CMatrixSum_T<T>::OnChangedParameter(const std::string& id)
{
    OnChangedSumOver(id);
}

template <class T>
std::int64_t CMatrixSum_T<T>::Limit(std::int32_t over) const
{
    switch (over) {
    case kOverRows:
        return static_cast<std::int64_t>(m_shape.columns) - 1;
    case kOverColumns:
        return static_cast<std::int64_t>(m_shape.rows) - 1;
    case kOverAll:
        return static_cast<std::int64_t>(std::min(m_shape.rows, m_shape.columns)) - 1;
    default:
        return -1;
    }
}

template <class T>
bool CMatrixSum_T<T>::IsStartIndexValid(std::int32_t begin, std::int32_t end) const
{
    return begin >= 0 && begin <= end && begin <= Limit(m_sumOver);
}

template <class T>
bool CMatrixSum_T<T>::IsEndIndexValid(std::int32_t begin, std::int32_t end) const
{
    return end >= 0 && begin <= end && end <= Limit(m_sumOver);
}

template <class T>
bool CMatrixSum_T<T>::OnInit()
{
    m_input = GetInputMatrix("matrix", ElementTraits<T>::element);
    m_shape = InitShapeOf(m_input);
    m_sumOver = m_over->GetValue();
    m_vector = nullptr;
    m_scalar = nullptr;
    if (m_sumOver == kOverRows || m_sumOver == kOverColumns) {
        m_vector = GetOutputMatrix("matrix", ElementTraits<T>::element);
        InitMatrix(m_vector, ElementTraits<T>::matrixClass,
                   m_sumOver == kOverRows ? Shape{m_shape.rows, 1} : Shape{1, m_shape.columns});
    } else if (m_sumOver == kOverAll) {
        m_scalar = GetOutputDatatype<typename ElementTraits<T>::Scalar>("scalar");
    }
    return true;
}

template <class T>
bool CMatrixSum_T<T>::OnExecute()
{
    const IMatrix<T>& input = MatrixView<T>(m_input);
    if (!KeepsShape(ElementTraits<T>::element == Element::Int ? "MatrixSumInt" : "MatrixSumDouble", m_shape,
                    ShapeOf(input)))
        return false;
    const std::int32_t begin = m_begin->GetValue();
    const std::int32_t end = m_end->GetValue();
    if (!IsStartIndexValid(begin, end) || !IsEndIndexValid(begin, end)) {
        NotifyError("\nMatrixSum: Start or Final parameter out of bound.\n");
        return false;
    }
    const T* items = input.GetData();
    const auto columns = static_cast<std::size_t>(m_shape.columns);
    if (m_sumOver == kOverRows) {
        T* sums = MatrixView<T>(m_vector).GetData();
        for (std::size_t r = 0; r < static_cast<std::size_t>(m_shape.rows); ++r) {
            T sum{};
            for (auto c = static_cast<std::size_t>(begin); c <= static_cast<std::size_t>(end); ++c)
                sum = AddItems(sum, items[r * columns + c]);
            sums[r] = sum;
        }
        Stamp(m_vector);
    } else if (m_sumOver == kOverColumns) {
        T* sums = MatrixView<T>(m_vector).GetData();
        for (std::size_t c = 0; c < columns; ++c) {
            T sum{};
            for (auto r = static_cast<std::size_t>(begin); r <= static_cast<std::size_t>(end); ++r)
                sum = AddItems(sum, items[r * columns + c]);
            sums[c] = sum;
        }
        Stamp(m_vector);
    } else {
        T sum{};
        const std::int64_t count = m_shape.Count();
        for (std::int64_t k = 0; k < count; ++k)
            sum = AddItems(sum, items[k]);
        interface_cast<typename ElementTraits<T>::Scalar>(m_scalar)->SetValue(sum);
        Stamp(m_scalar);
    }
    return true;
}

template <class T>
void CMatrixSum_T<T>::OnDone()
{
    m_input = m_vector = m_scalar = nullptr;
}

template class CMatrixSum_T<int>;
template class CMatrixSum_T<double>;

}  // namespace Qev
