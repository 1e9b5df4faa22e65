#include "catalogs/base_math/matrix/row_profiles.h"

#include <algorithm>

#include "catalogs/base_math/math_messages.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

using namespace math;

// ---- MinLeftRight -------------------------------------------------------------------------

CMinLeftRight::CMinLeftRight(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context) { ActivateOn({}); }

void CMinLeftRight::InitSignature()
{
    RegisterKernelInput(pin_info("input_matrix").name("Input Image").description("Input Image").required(true).read_write(
                            true),
                        kIntMatrix);
    SetActivatingInput("input_matrix", true);
    RegisterKernelOutput(pin_info("output_matrix").name("Pos Min").description("Pos Min"), kIntMatrix);
}

void CMinLeftRight::CheckSignature()
{
    GetInputSignature("input_matrix");
    GetOutputSignature("output_matrix");
    SetActivatingInput("input_matrix", true);
}

bool CMinLeftRight::OnInit()
{
    try {
        m_input = GetInputDatatype<IIntMatrix>("input_matrix");
        m_output = GetOutputDatatype<IIntMatrix>("output_matrix");
        m_shape = ShapeOf(MatrixView<int>(m_input));
        InitMatrix(m_output, kIntMatrix, {m_shape.rows, 2});
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CMinLeftRight::OnExecute()
{
    const IMatrix<int>& input = MatrixView<int>(m_input);
    if (!KeepsShape("MinLeftRight", m_shape, ShapeOf(input)))
        return false;
    int* out = MatrixView<int>(m_output).GetData();
    for (std::int32_t i = 0; i < m_shape.rows; ++i) {
        const int* s = input.GetRowData(i);
        const std::int32_t n = m_shape.columns;
        std::int32_t first = 0;
        std::int32_t last = n - 1;
        if (n > 0) {
            const int t = *std::max_element(s, s + n) / 100;
            const int* low = std::find_if(s, s + n, [t](int v) { return v >= t; });
            if (low != s + n) {
                first = static_cast<std::int32_t>(low - s);
                last = n - 1 - static_cast<std::int32_t>(std::find_if(std::make_reverse_iterator(s + n),
                                                                      std::make_reverse_iterator(s),
                                                                      [t](int v) { return v >= t; }) -
                                                         std::make_reverse_iterator(s + n));
            }
        }
        out[2 * i] = first;
        out[2 * i + 1] = last;
    }
    Stamp(m_output);
    return true;
}

void CMinLeftRight::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

// ---- RemoveIsolatedZeros ------------------------------------------------------------------

CRemoveIsolatedZeros::CRemoveIsolatedZeros(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    ActivateOn({});
}

void CRemoveIsolatedZeros::InitSignature()
{
    RegisterKernelInput(
        pin_info("input_matrix").name("InputMatrix").description("Input matrix").required(true).read_write(false),
        kDoubleMatrix);
    SetActivatingInput("input_matrix", true);
    RegisterKernelOutput(pin_info("output_matrix").name("OutputMAtrix").description("Output matrix"), kDoubleMatrix);
}

void CRemoveIsolatedZeros::CheckSignature()
{
    GetInputSignature("input_matrix");
    GetOutputSignature("output_matrix");
    SetActivatingInput("input_matrix", true);
}

bool CRemoveIsolatedZeros::OnInit()
{
    m_input = GetInputDatatype<IDoubleMatrix>("input_matrix");
    try {
        m_shape = InitShapeOf(m_input);
        m_output = GetOutputDatatype<IDoubleMatrix>("output_matrix");
        InitMatrix(m_output, kDoubleMatrix, m_shape);
        return true;
    } catch (const ILogicException& e) {
        NotifyError(LoadResourceString(IDS_WRITE_DOUBLE_FAILED).c_str(), e.GetDescription());
        return false;
    }
}

bool CRemoveIsolatedZeros::OnExecute()
{
    try {
        const IMatrix<double>& input = MatrixView<double>(m_input);
        if (!KeepsShape("RemoveIsolatedZeros", m_shape, ShapeOf(input)))
            return false;
        m_output->CopyFrom(m_input);
        IMatrix<double>& output = MatrixView<double>(m_output);
        for (std::int32_t i = 0; i < m_shape.rows; ++i) {
            const double* s = input.GetRowData(i);
            double* out = output.GetRowData(i);
            for (std::int32_t j = 1; j + 1 < m_shape.columns; ++j) {
                const double left = s[j - 1];
                const double right = s[j + 1];
                if (s[j] != 0.0 || (left == 0.0 && right == 0.0))
                    continue;
                const double half = (left + right) * 0.5;
                const double sum = left + right;
                const double all = sum + half;
                if (all == 0.0)
                    continue;
                const double k = sum / all;
                out[j - 1] = left * k;
                out[j] = k * half;
                out[j + 1] = right * k;
            }
        }
        Stamp(m_output);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CRemoveIsolatedZeros::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
