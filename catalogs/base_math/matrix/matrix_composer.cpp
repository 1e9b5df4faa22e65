#include "catalogs/base_math/matrix/matrix_composer.h"

#include <cstdio>

#include "sdk/block_limits.h"

namespace Qev {

using namespace math;

namespace {

std::string InputID(std::int32_t i)
{
    char id[64];
    std::snprintf(id, sizeof id, "input_%02d", i);
    return id;
}

}  // namespace

CDoubleToMatrix::CDoubleToMatrix(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context) { ActivateOn({}); }

void CDoubleToMatrix::AddInput(std::int32_t i)
{
    char name[64];
    char description[128];
    std::snprintf(name, sizeof name, "Input%02d", i);
    std::snprintf(description, sizeof description, "Input %02d block double to matrix.", i);
    const std::string id = InputID(i);
    Signature().AddInputEx(id.c_str(), name, description, kKernel, "double", true, true, false, 0);
    SetActivatingInput(id.c_str(), true);
}

void CDoubleToMatrix::SetInputCount(std::int32_t count)
{
    const std::int32_t old = m_inputCount;
    for (std::int32_t i = old; i < count; ++i)
        AddInput(i);
    for (std::int32_t i = count; i < old; ++i)
        RemoveInput(InputID(i).c_str());
    m_inputCount = count;
    if (count != old)
        FireSignatureChanged();
}

std::int64_t CDoubleToMatrix::NeededInputs() const
{
    return NeededInputs(m_mode->GetValue(), m_rows->GetValue(), m_columns->GetValue());
}

std::int64_t CDoubleToMatrix::NeededInputs(std::int32_t mode, std::int64_t rows, std::int64_t columns)
{
    switch (mode) {
    case kByColumn:
        return rows;
    case kAllItems:
        return rows * columns;
    default:
        return columns;
    }
}

void CDoubleToMatrix::InitSignature()
{
    m_inputCount = 1;
    AddInput(0);
    RegisterKernelOutput(
        pin_info("output").name("Output").description("This is the output matrix which contains the input matrices"),
        kDoubleMatrix);
    pin_info mode("mode");
    mode.name("Mode")
        .description("Defines how the matrices are composed:\n"
                     "'By row' fill the matrix copying the inputs into one row per single execute. The matrix is "
                     "given on output only when last row is written.\n"
                     "'By column' fill the matrix copying the inputs into one column per single execute. The matrix "
                     "is given on output only when last column is written.'All items at once' fill the matrix "
                     "copying the inputs into all items (row order). The matrix is filled and given on output at "
                     "each activation.")
        .run_time(false)
        .combo({"By row", "By column", "All items at once"}, true, true);
    m_mode = RegisterIntParameter(mode, kByRow);
    pin_info rows("Rows");
    rows.name("rows").description("Specifies the output matrix number of row.").run_time(false);
    rows.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    m_rows = RegisterIntParameter(rows, 1);
    pin_info columns("Columns");
    columns.name("columns").description("Specifies the output matrix number of column.").run_time(false);
    columns.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    m_columns = RegisterIntParameter(columns, 1);
}

void CDoubleToMatrix::TakeParameters()
{
    m_rows = GetParameterDatatype<IInt>("Rows");
    m_columns = GetParameterDatatype<IInt>("Columns");
    m_mode = GetParameterDatatype<IInt>("mode");
}

void CDoubleToMatrix::CheckSignature()
{
    TakeParameters();
    const std::int64_t needed = NeededInputs();
    limits::CheckStoredCount("The number of inputs", needed, 1, limits::kMaxDeclaredPins);
    m_inputCount = static_cast<std::int32_t>(needed);
    for (std::int32_t i = 0; i < m_inputCount; ++i) {
        const std::string id = InputID(i);
        GetInputSignature(id.c_str());
        SetActivatingInput(id.c_str(), true);
    }
    GetOutputSignature("output");
}

bool CDoubleToMatrix::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id != "mode" && id != "Rows" && id != "Columns")
        return true;
    const auto* number = interface_cast<IInt>(value);
    if (!number)
        return true;
    const std::int32_t mode = id == "mode" ? number->GetValue() : m_mode->GetValue();
    const std::int64_t rows = id == "Rows" ? number->GetValue() : m_rows->GetValue();
    const std::int64_t columns = id == "Columns" ? number->GetValue() : m_columns->GetValue();
    const std::int64_t needed = NeededInputs(mode, rows, columns);
    if (needed > limits::kMaxDeclaredPins) {
        NotifyError("MatrixComposer: %lld inputs are more than a block can have (%d at most).\n",
                    static_cast<long long>(needed), limits::kMaxDeclaredPins);
        return false;
    }
    return true;
}

void CDoubleToMatrix::OnChangedParameter(const std::string& id)
{
    // All three parameters are design-time only: the inputs never change while the patch runs.
    if (IsRunning())
        return;
    const std::int32_t mode = m_mode->GetValue();
    const bool counts = id == "mode" || (id == "Columns" && mode != kByColumn) || (id == "Rows" && mode != kByRow);
    if (!counts)
        return;
    const std::int64_t needed = NeededInputs();
    SetInputCount(static_cast<std::int32_t>(needed));
}

bool CDoubleToMatrix::OnInit()
{
    m_inputs.assign(static_cast<std::size_t>(m_inputCount), nullptr);
    for (std::int32_t i = 0; i < m_inputCount; ++i)
        m_inputs[static_cast<std::size_t>(i)] = GetInputDatatype<IDouble>(InputID(i).c_str());
    m_shape = {m_rows->GetValue(), m_columns->GetValue()};
    m_composeMode = m_mode->GetValue();
    if (NeededInputs() != m_inputCount) {
        NotifyError("MatrixComposer: the block has %d inputs, its parameters ask for %lld.\n", m_inputCount,
                    static_cast<long long>(NeededInputs()));
        return false;
    }
    m_output = GetOutputDatatype<IDoubleMatrix>("output");
    InitMatrix(m_output, kDoubleMatrix, m_shape);
    m_position = 0;
    return true;
}

bool CDoubleToMatrix::OnExecute()
{
    IMatrix<double>& output = MatrixView<double>(m_output);
    switch (m_composeMode) {
    case kByRow:
        for (std::int32_t j = 0; j < m_shape.columns; ++j)
            output.SetValue(m_position, j, m_inputs[static_cast<std::size_t>(j)]->GetValue());
        if (++m_position >= m_shape.rows) {
            Stamp(m_output);
            m_position = 0;
        }
        break;
    case kByColumn:
        for (std::int32_t i = 0; i < m_shape.rows; ++i)
            output.SetValue(i, m_position, m_inputs[static_cast<std::size_t>(i)]->GetValue());
        if (++m_position >= m_shape.columns) {
            Stamp(m_output);
            m_position = 0;
        }
        break;
    case kAllItems: {
        double* items = output.GetData();
        for (std::size_t k = 0; k < m_inputs.size(); ++k)
            items[k] = m_inputs[k]->GetValue();
        Stamp(m_output);
        break;
    }
    default:
        break;
    }
    return true;
}

void CDoubleToMatrix::OnDone()
{
    m_inputs.clear();
    m_output = nullptr;
}

}  // namespace Qev
