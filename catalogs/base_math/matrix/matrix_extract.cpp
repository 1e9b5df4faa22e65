#include "catalogs/base_math/matrix/matrix_extract.h"

#include <algorithm>

#include "qev/IBlockLayoutOperations.h"

namespace Qev {

using namespace math;

namespace {

constexpr const char* kInputID = "input_matrix";
constexpr const char* kOutputID = "output_matrix";
constexpr const char* kOutOfBounds = "Row or column size is larger then matrix dimensions";

// An index parameter: an int from 0 up.
pin_info IndexParameter(const char* id, const char* name, const char* description, bool runTime)
{
    pin_info info(id);
    info.name(name).description(description).run_time(runTime).int_domain(true).lower_bound(0, true);
    return info;
}

}  // namespace

CMatrixExtract::CMatrixExtract(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    ActivateOn({kInputID}, true);
}

void CMatrixExtract::DeclarePins(const char* classID)
{
    RegisterKernelInput(pin_info(kInputID).name("Input matrix").description("Input matrix"), classID);
    RegisterKernelOutput(pin_info(kOutputID).name("Output matrix").description("Output matrix"), classID);
}

void CMatrixExtract::DeclareType(std::int32_t value)
{
    pin_info type("type");
    type.name("Type")
        .description("Domain of input and output matrix.")
        .run_time(false)
        .combo({"double", "integer"}, true, true);
    m_type = RegisterIntParameter(type, value);
}

void CMatrixExtract::InitSignature()
{
    DeclarePins(kDoubleMatrix);
    DeclareType(kDouble);
    m_startRow = RegisterIntParameter(IndexParameter("start_row", "StartRow", "Start index of row to extract", true), 0);
    m_startColumn = RegisterIntParameter(
        IndexParameter("start_column", "StartColumn", "Start index of column to extract", true), 0);
    m_sizeRow = RegisterIntParameter(
        IndexParameter("size_row", "RowSize", "Number of row to extract. If it's 0 nothing extract.", false), 0);
    m_sizeColumn = RegisterIntParameter(
        IndexParameter("size_column", "ColumnSize", "Number of column to extract. If it's 0 nothing extract.", false),
        0);
}

void CMatrixExtract::TakeParameters()
{
    m_type = GetParameterDatatype<IInt>("type");
    m_startRow = GetParameterDatatype<IInt>("start_row");
    m_startColumn = GetParameterDatatype<IInt>("start_column");
    m_sizeRow = GetParameterDatatype<IInt>("size_row");
    m_sizeColumn = GetParameterDatatype<IInt>("size_column");
}

void CMatrixExtract::CheckSignature()
{
    try {
        TakeParameters();
        GetInputSignature(kInputID);
        GetOutputSignature(kOutputID);
    } catch (const IException&) {
        // An older or damaged signature: declared again, keeping the kind of
        // its pins named by its type value.
        NotifyWarning("Please, verify MatrixExtract block!");
        const std::int32_t type = GetParameterDatatype<IInt>("type")->GetValue();
        Signature().Clear();
        if (auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout()))
            layout->RemoveAllParameterLayouts();
        DeclarePins(type == kDouble ? kIntMatrix : kDoubleMatrix);
        DeclareType(type == kDouble ? kInteger : kDouble);
        m_startRow = RegisterIntParameter(IndexParameter("start_row", "StartRow", "Start index of row", false), 0);
        m_startColumn =
            RegisterIntParameter(IndexParameter("start_column", "StartColumn", "Start index of column", false), 0);
        m_sizeRow = RegisterIntParameter(IndexParameter("size_row", "RowSize", "Number of row to extract", false), 0);
        m_sizeColumn =
            RegisterIntParameter(IndexParameter("size_column", "ColumnSize", "Number of column to extract", false), 0);
    }
}

bool CMatrixExtract::CheckExtractionBounds() const
{
    const Shape input = WithElement(m_element, [this]<class T>() { return ShapeOf(MatrixView<T>(m_input)); });
    const std::int64_t lastColumn = static_cast<std::int64_t>(m_startColumn->GetValue()) + m_window.columns;
    const std::int64_t lastRow = static_cast<std::int64_t>(m_startRow->GetValue()) + m_window.rows;
    return lastColumn <= input.columns && lastRow <= input.rows;
}

void CMatrixExtract::OnChangedParameter(const std::string& id)
{
    if (id == "start_row" || id == "start_column") {
        if (!IsRunning())
            return;
        if (CheckExtractionBounds())
            RequestActivation();
        else
            NotifyError("%s", kOutOfBounds);
    } else if (id == "type" && !IsRunning()) {
        RemoveInput(kInputID);
        Signature().RemoveOutput(kOutputID);
        DeclarePins(m_type->GetValue() == kDouble ? kDoubleMatrix : kIntMatrix);
        SetActivatingInput(kInputID, true);
        FireSignatureChanged();
    }
}

bool CMatrixExtract::OnInit()
{
    m_window = {m_sizeRow->GetValue(), m_sizeColumn->GetValue()};
    m_element = m_type->GetValue() != kDouble ? Element::Int : Element::Double;
    m_input = GetInputMatrix(kInputID, m_element);
    m_inputShape = WithElement(m_element, [this]<class T>() { return ShapeOf(MatrixView<T>(m_input)); });
    if (m_inputShape.rows < m_window.rows) {
        NotifyError("Row size is larger then number of rows of input matrix");
        return false;
    }
    if (m_inputShape.columns < m_window.columns) {
        NotifyError("Column size is larger then number of colums of input matrix");
        return false;
    }
    m_output = GetOutputMatrix(kOutputID, m_element);
    InitMatrix(m_output, MatrixClassID(m_element), m_window);
    if (!CheckExtractionBounds()) {
        NotifyError("%s", kOutOfBounds);
        return false;
    }
    return true;
}

template <class T>
bool CMatrixExtract::Extract()
{
    const IMatrix<T>& input = MatrixView<T>(m_input);
    if (!KeepsShape("Matrix Extract", m_inputShape, ShapeOf(input)))
        return false;
    if (!CheckExtractionBounds()) {
        NotifyError("%s", kOutOfBounds);
        return false;
    }
    const std::int32_t firstRow = m_startRow->GetValue();
    const std::int32_t firstColumn = m_startColumn->GetValue();
    IMatrix<T>& output = MatrixView<T>(m_output);
    for (std::int32_t i = 0; i < m_window.rows; ++i) {
        const T* from = input.GetRowData(firstRow + i) + firstColumn;
        std::copy(from, from + m_window.columns, output.GetRowData(i));
    }
    Stamp(m_output);
    return true;
}

bool CMatrixExtract::OnExecute()
{
    return WithElement(m_element, [this]<class T>() { return Extract<T>(); });
}

}  // namespace Qev
