#include "catalogs/base_math/matrix/matrix_extract_with_index.h"

#include <algorithm>

namespace Qev {

using namespace math;

CMatrixExtractWithIndex::CMatrixExtractWithIndex(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    ActivateOn({}, true);
}

void CMatrixExtractWithIndex::InitSignature()
{
    m_type = RegisterIntParameter(MatrixTypeParameter(), kInteger);
    OnChangedParameter("type");
    pin_info mode("mode");
    mode.name("Mode")
        .description("Defines if to extract a row or a column from the input matrix:\n"
                     "a row   : extracts a row    from the input matrix at the 'Index' position.\n"
                     "a column: extracts a column from the input matrix at the 'Index' position.")
        .run_time(false)
        .combo({"Extracts a row", "Extracts a column"}, true, true);
    m_mode = RegisterIntParameter(mode, kRow);
    pin_info index("index");
    index.name("Index").description("Specifies the position of the row/column extracted");
    index.int_domain(true).lower_bound(0, true);
    m_index = RegisterIntParameter(index, 0);
}

void CMatrixExtractWithIndex::CheckSignature()
{
    m_index = GetParameterDatatype<IInt>("index");
    m_mode = GetParameterDatatype<IInt>("mode");
    m_type = GetParameterDatatype<IInt>("type");
    OnChangedParameter("type");
    SetActivatingInput("input", true);
}

void CMatrixExtractWithIndex::OnChangedParameter(const std::string& id)
{
    if (id == "index") {
        RequestActivation();
    } else if (id == "type" && !IsRunning()) {
        // Existing pins keep their links and take the new datatype.
        const std::int32_t type = m_type->GetValue();
        if (type == kInteger || type == kDouble) {
            const char* classID = type == kDouble ? kDoubleMatrix : kIntMatrix;
            RegisterKernelInput(pin_info("input").name("Input").description(
                                    "This is the input matrix from which will be extracted the 1-dimensional output "
                                    "matrix at the 'Index' position"),
                                classID);
            SetActivatingInput("input", true);
            RegisterKernelOutput(pin_info("output").name("Output").description(
                                     "This is the output 1-dimensional matrix extracted from the 'Index' position"),
                                 classID);
        }
        FireSignatureChanged();
    }
}

bool CMatrixExtractWithIndex::OnInit()
{
    m_element = m_type->GetValue() == kDouble ? Element::Double : Element::Int;
    m_input = GetInputMatrix("input", m_element);
    m_inputShape = InitShapeOf(m_input);
    m_output = GetOutputMatrix("output", m_element);
    m_extractMode = m_mode->GetValue();
    InitMatrix(m_output, MatrixClassID(m_element),
               m_extractMode == kColumn ? Shape{m_inputShape.rows, 1} : Shape{1, m_inputShape.columns});
    return true;
}

template <class T>
bool CMatrixExtractWithIndex::ExtractRowOrColumn()
{
    const IMatrix<T>& input = MatrixView<T>(m_input);
    if (!KeepsShape("MatrixExtractWithIndex", m_inputShape, ShapeOf(input)))
        return false;
    const std::int32_t k = m_index->GetValue();
    IMatrix<T>& output = MatrixView<T>(m_output);
    if (m_extractMode == kRow) {
        if (k < 0 || k >= m_inputShape.rows) {
            NotifyWarning("Row index out of bound\n");
            return false;
        }
        const T* row = input.GetRowData(k);
        std::copy(row, row + m_inputShape.columns, output.GetData());
    } else if (m_extractMode == kColumn) {
        if (k < 0 || k >= m_inputShape.columns) {
            NotifyWarning("Column index out of bound\n");
            return false;
        }
        T* column = output.GetData();
        for (std::int32_t i = 0; i < m_inputShape.rows; ++i)
            column[i] = input.GetValue(i, k);
    }
    Stamp(m_output);
    return true;
}

bool CMatrixExtractWithIndex::OnExecute()
{
    return WithElement(m_element, [this]<class T>() { return ExtractRowOrColumn<T>(); });
}

}  // namespace Qev
