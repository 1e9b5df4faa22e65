#include "catalogs/base_math/matrix/matrix_deconcatenate.h"
#include "sdk/block_limits.h"

#include <algorithm>

namespace Qev {

using namespace math;

namespace {

std::string OutputID(std::int32_t k) { return "output" + std::to_string(k); }
std::string SizeID(std::int32_t k) { return "parameter_index" + std::to_string(k); }

}  // namespace

CMatrixDeconcatenate::CMatrixDeconcatenate(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    ActivateOn({"input"}, true);
}

const char* CMatrixDeconcatenate::ClassID() const
{
    return m_type->GetValue() == kInteger ? kIntMatrix : kDoubleMatrix;
}

void CMatrixDeconcatenate::RegisterInputPin(const char* classID)
{
    RegisterKernelInput(pin_info("input").name("Input").description(
                            "This is the input matrix from which will be deconcatenated the 1-dimensional output "
                            "matrices"),
                        classID);
    SetActivatingInput("input", true);
}

void CMatrixDeconcatenate::RegisterOutputPin(std::int32_t k, const char* classID)
{
    const std::string number = std::to_string(k);
    RegisterKernelOutput(pin_info(OutputID(k)).name("Output " + number).description("This is output matrix " + number),
                         classID);
}

void CMatrixDeconcatenate::RegisterSizeParameter(std::int32_t k)
{
    const std::string number = std::to_string(k);
    pin_info size(SizeID(k));
    size.name("Deconcatenated matrix size " + number)
        .description("This is deconcatentate matrix size " + number)
        .run_time(false)
        .int_domain(true)
        .lower_bound(1, true);
    RegisterIntParameter(size, kDefaultSize);
}

void CMatrixDeconcatenate::InitSignature()
{
    RegisterInputPin(kDoubleMatrix);
    RegisterOutputPin(1, kDoubleMatrix);
    pin_info type("type");
    type.name("Matrix type")
        .description("Defines the type of the output matrices (integer or double):\n"
                     "integer: the matrices are of integer type.\n"
                     "double : the matrices are of double  type.")
        .run_time(false)
        .combo({"Double", "Integer"}, true, true);
    m_type = RegisterIntParameter(type, kDouble);
    pin_info mode("mode");
    mode.name("Mode")
        .description("Defines if to extract a row or a column sub-matrix from the input matrix:\n"
                     "by column: extracts a sub-column-matrix from the input matrix specified by the 'Size' "
                     "parameter.\n"
                     "by row   : extracts a sub-row-matrix from the input matrix specified by the 'Size' "
                     "parameter.\n")
        .run_time(false)
        .combo({"by column", "by row"}, true, true);
    m_mode = RegisterIntParameter(mode, kByColumn);
    pin_info count("num_outputs");
    count.name("Number of output matrices")
        .description("Specifies how many matrices from the input matrix to be deconcatenated")
        .run_time(false)
        .int_domain(true)
        .lower_bound(1, true)
        .upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_count = RegisterIntParameter(count, 1);
    m_declaredCount = 1;
    RegisterSizeParameter(1);
}

void CMatrixDeconcatenate::CheckSignature()
{
    m_type = GetParameterDatatype<IInt>("type");
    GetInputSignature("input");
    m_mode = GetParameterDatatype<IInt>("mode");
    m_count = GetParameterDatatype<IInt>("num_outputs");
    m_declaredCount = m_count->GetValue();
    limits::CheckStoredCount("The number of outputs", m_declaredCount, 1, limits::kMaxDeclaredPins);
    for (std::int32_t k = 1; k <= m_declaredCount; ++k) {
        GetParameterDatatype<IInt>(SizeID(k).c_str());
        GetOutputSignature(OutputID(k).c_str());
    }
    SetActivatingInput("input", true);
}

void CMatrixDeconcatenate::Retype(const char* classID)
{
    RemoveInput("input");
    RegisterInputPin(classID);
    for (std::int32_t k = 1; k <= m_declaredCount; ++k) {
        Signature().RemoveOutput(OutputID(k).c_str());
        RegisterOutputPin(k, classID);
    }
}

void CMatrixDeconcatenate::Resize(const char* classID, std::int32_t count)
{
    const std::int32_t old = m_declaredCount;
    for (std::int32_t k = old + 1; k <= count; ++k) {
        RegisterSizeParameter(k);
        RegisterOutputPin(k, classID);
    }
    for (std::int32_t k = count + 1; k <= old; ++k) {
        RemoveParameter(SizeID(k).c_str());
        Signature().RemoveOutput(OutputID(k).c_str());
    }
    m_declaredCount = count;
}

void CMatrixDeconcatenate::OnChangedParameter(const std::string& id)
{
    // The pins follow design-time parameters only: nothing changes while the patch runs.
    if (IsRunning())
        return;
    if (id == "type") {
        const std::int32_t type = m_type->GetValue();
        if (type == kDouble || type == kInteger)
            Retype(type == kInteger ? kIntMatrix : kDoubleMatrix);
    } else if (id == "mode") {
        const std::int32_t mode = m_mode->GetValue();
        if (mode == kByColumn || mode == kByRow)
            SetBlockBitmap(mode == kByRow ? kByRowBitmap : kByColumnBitmap);
        NotifyBitmapChanged();
    } else if (id == "num_outputs") {
        const std::int32_t type = m_type->GetValue();
        if (type == kDouble || type == kInteger)
            Resize(ClassID(), m_count->GetValue());
    } else {
        for (std::int32_t k = 1; k <= m_declaredCount; ++k)
            RequestActivation();
    }
    FireSignatureChanged();
}

bool CMatrixDeconcatenate::OnInit()
{
    m_element = m_type->GetValue() == kInteger ? Element::Int : Element::Double;
    m_input = GetInputMatrix("input", m_element);
    m_inputShape = InitShapeOf(m_input);
    m_cutMode = m_mode->GetValue();
    const std::int32_t count = m_count->GetValue();
    m_outputs.assign(static_cast<std::size_t>(count), nullptr);
    m_sizes.assign(static_cast<std::size_t>(count), 0);
    for (std::int32_t k = 1; k <= count; ++k) {
        const auto at = static_cast<std::size_t>(k - 1);
        m_outputs[at] = GetOutputMatrix(OutputID(k).c_str(), m_element);
        m_sizes[at] = GetParameterDatatype<IInt>(SizeID(k).c_str())->GetValue();
        const Shape band = m_cutMode == kByRow ? Shape{m_sizes[at], m_inputShape.columns}
                                               : Shape{m_inputShape.rows, m_sizes[at]};
        InitMatrix(m_outputs[at], MatrixClassID(m_element), band);
    }
    return true;
}

template <class T>
bool CMatrixDeconcatenate::Cut()
{
    const IMatrix<T>& input = MatrixView<T>(m_input);
    if (!KeepsShape("DeconcatenateMatrix", m_inputShape, ShapeOf(input)))
        return false;
    std::int64_t offset = 0;
    for (std::size_t k = 0; k < m_outputs.size(); ++k) {
        const std::int32_t size = m_sizes[k];
        IMatrix<T>& output = MatrixView<T>(m_outputs[k]);
        if (m_cutMode == kByColumn) {
            if (offset + size > m_inputShape.columns) {
                NotifyWarning("Column size out of bound\n");
                return false;
            }
            for (std::int32_t r = 0; r < m_inputShape.rows; ++r) {
                const T* from = input.GetRowData(r) + offset;
                std::copy(from, from + size, output.GetRowData(r));
            }
        } else if (m_cutMode == kByRow) {
            if (offset + size > m_inputShape.rows) {
                NotifyWarning("Row size out of bound\n");
                return false;
            }
            const T* from = input.GetRowData(static_cast<std::int32_t>(offset));
            std::copy(from, from + static_cast<std::int64_t>(size) * m_inputShape.columns, output.GetData());
        }
        offset += size;
        Stamp(m_outputs[k]);
    }
    return true;
}

bool CMatrixDeconcatenate::OnExecute()
{
    return WithElement(m_element, [this]<class T>() { return Cut<T>(); });
}

void CMatrixDeconcatenate::OnDone()
{
    m_input = nullptr;
    m_outputs.clear();
}

}  // namespace Qev
