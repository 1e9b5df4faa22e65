#include "catalogs/base_math/matrix/matrix_transpose.h"

namespace Qev {

using namespace math;

CMatrixOperation::CMatrixOperation(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context) { ActivateOn({}, true); }

void CMatrixOperation::TypePins()
{
    const std::int32_t type = m_type->GetValue();
    if (type == kInteger || type == kDouble) {
        const char* classID = type == kDouble ? kDoubleMatrix : kIntMatrix;
        RegisterKernelInput(pin_info("input").name("Input").description("This is the input matrix"), classID);
        SetActivatingInput("input", true);
        RegisterKernelOutput(pin_info("output").name("Output").description("This is the output "), classID);
    }
    FireSignatureChanged();
}

void CMatrixOperation::InitSignature()
{
    m_type = RegisterIntParameter(MatrixTypeParameter(), kInteger);
    TypePins();
}

void CMatrixOperation::CheckSignature()
{
    m_type = GetParameterDatatype<IInt>("type");
    TypePins();
    SetActivatingInput("input", true);
}

void CMatrixOperation::OnChangedParameter(const std::string& id)
{
    // "type" is design-time only: the pins never change while the patch runs.
    if (id == "type" && !IsRunning())
        TypePins();
}

bool CMatrixOperation::OnInit()
{
    m_type = GetParameterDatatype<IInt>("type");
    m_element = m_type->GetValue() == kDouble ? Element::Double : Element::Int;
    m_input = GetInputMatrix("input", m_element);
    m_output = GetOutputMatrix("output", m_element);
    m_inputShape = InitShapeOf(m_input);
    InitMatrix(m_output, MatrixClassID(m_element), {m_inputShape.columns, m_inputShape.rows});
    return true;
}

template <class T>
bool CMatrixOperation::Transpose()
{
    const IMatrix<T>& input = MatrixView<T>(m_input);
    if (!KeepsShape("MatrixArithmeticOperations", m_inputShape, ShapeOf(input)))
        return false;
    const T* from = input.GetData();
    T* to = MatrixView<T>(m_output).GetData();
    const std::size_t rows = static_cast<std::size_t>(m_inputShape.rows);
    const std::size_t columns = static_cast<std::size_t>(m_inputShape.columns);
    for (std::size_t i = 0; i < columns; ++i)
        for (std::size_t j = 0; j < rows; ++j)
            to[i * rows + j] = from[j * columns + i];
    Stamp(m_output);
    return true;
}

bool CMatrixOperation::OnExecute()
{
    return WithElement(m_element, [this]<class T>() { return Transpose<T>(); });
}

}  // namespace Qev
