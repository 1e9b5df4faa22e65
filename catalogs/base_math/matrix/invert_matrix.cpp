#include "catalogs/base_math/matrix/invert_matrix.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace Qev {

namespace math {

InversionStatus InvertInPlace(std::vector<double>& matrix, std::int32_t n)
{
    const auto size = static_cast<std::size_t>(n);
    const auto at = [&matrix, size](std::size_t row, std::size_t column) -> double& {
        return matrix[row * size + column];
    };
    // Row scaling: the reciprocal of the largest item of each row.
    std::vector<double> scale(size);
    for (std::size_t i = 0; i < size; ++i) {
        double largest = 0;
        for (std::size_t j = 0; j < size; ++j)
            if (const double item = std::fabs(at(i, j)); item > largest)
                largest = item;
        if (largest == 0)
            return InversionStatus::CloseToSingular;
        scale[i] = 1.0 / largest;
    }

    // Crout's decomposition in place, rows exchanged for the largest scaled pivot.
    const double scaledPivotLimit = kScaledPivotRoundings * n * DBL_EPSILON;
    bool nearlySingular = false;
    double parity = 1;
    std::vector<std::size_t> pivots(size);
    for (std::size_t j = 0; j < size; ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            double sum = at(i, j);
            for (std::size_t k = 0; k < i; ++k)
                sum -= at(i, k) * at(k, j);
            at(i, j) = sum;
        }
        double largest = 0;
        std::size_t pivot = j;
        for (std::size_t i = j; i < size; ++i) {
            double sum = at(i, j);
            for (std::size_t k = 0; k < j; ++k)
                sum -= at(i, k) * at(k, j);
            at(i, j) = sum;
            // Ties go to the later row.
            if (const double scaled = scale[i] * std::fabs(sum); scaled >= largest) {
                largest = scaled;
                pivot = i;
            }
        }
        if (!(largest > scaledPivotLimit))
            nearlySingular = true;
        if (pivot != j) {
            for (std::size_t k = 0; k < size; ++k)
                std::swap(at(pivot, k), at(j, k));
            parity = -parity;
            scale[pivot] = scale[j];
        }
        pivots[j] = pivot;
        if (at(j, j) == 0)
            at(j, j) = kZeroPivot;
        for (std::size_t i = j + 1; i < size; ++i)
            at(i, j) /= at(j, j);
    }
    double determinant = parity;
    for (std::size_t j = 0; j < size; ++j)
        determinant *= at(j, j);

    // One forward and back substitution per column of the identity.
    std::vector<double> inverse(size * size);
    std::vector<double> column(size);
    for (std::size_t c = 0; c < size; ++c) {
        std::fill(column.begin(), column.end(), 0.0);
        column[c] = 1;
        bool started = false;
        std::size_t first = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t p = pivots[i];
            double sum = column[p];
            column[p] = column[i];
            if (started) {
                for (std::size_t k = first; k < i; ++k)
                    sum -= at(i, k) * column[k];
            } else if (sum != 0) {
                started = true;
                first = i;
            }
            column[i] = sum;
        }
        for (std::size_t i = size; i-- > 0;) {
            double sum = column[i];
            for (std::size_t k = i + 1; k < size; ++k)
                sum -= at(i, k) * column[k];
            column[i] = sum / at(i, i);
        }
        for (std::size_t i = 0; i < size; ++i)
            inverse[i * size + c] = column[i];
    }
    matrix.swap(inverse);
    return nearlySingular || std::fabs(determinant) <= kSingularDeterminant ? InversionStatus::CloseToSingular
                                                                             : InversionStatus::Inverted;
}

}  // namespace math

using namespace math;

CInvertMatrixImpl::CInvertMatrixImpl(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context) { ActivateOn({"In"}); }

void CInvertMatrixImpl::InitSignature()
{
    RegisterKernelInput(pin_info("In").name("Input matrix").description("The input matrix"), kDoubleMatrix);
    RegisterKernelOutput(pin_info("Out").name("Output matrix").description("The inversed matrix"), kDoubleMatrix);
}

void CInvertMatrixImpl::CheckSignature()
{
    GetInputSignature("In");
    GetOutputSignature("Out");
}

bool CInvertMatrixImpl::OnInit()
{
    m_input = GetInputDatatype<IDoubleMatrix>("In");
    const Shape shape = ShapeOf(MatrixView<double>(m_input));
    if (shape.rows != shape.columns) {
        NotifyError("MatrixInvert: input matrix is not a square matrix.\n");
        return false;
    }
    m_output = GetOutputDatatype<IDoubleMatrix>("Out");
    m_output->Init(m_input->GetInitInfo());
    m_shape = shape;
    return true;
}

bool CInvertMatrixImpl::OnExecute()
{
    const IMatrix<double>& input = MatrixView<double>(m_input);
    if (!KeepsShape("MatrixInvert", m_shape, ShapeOf(input)))
        return false;
    const double* items = input.GetData();
    m_work.assign(items, items + m_shape.Count());
    const InversionStatus status = InvertInPlace(m_work, m_shape.rows);
    MatrixView<double>(m_output).SetData(m_work.data());
    if (status == InversionStatus::CloseToSingular)
        NotifyError("Close to Singularity...\n");
    Stamp(m_output);
    return true;
}

void CInvertMatrixImpl::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
