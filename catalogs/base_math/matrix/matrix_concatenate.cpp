#include "catalogs/base_math/matrix/matrix_concatenate.h"
#include "sdk/block_limits.h"

#include <algorithm>

namespace Qev {

using namespace math;

namespace {

std::string InputID(std::int32_t k) { return "input" + std::to_string(k); }

// The description of "order" for mode m is entry m; its items are entries
// m + 2 and m + 4.
constexpr const char* kOrderTexts[] = {
    "Defines how the input is concatenated:\n'left to right' input matrices are concatenated starting from the left "
    "side of output matrix;\n'right to left' input matrices are concatenated starting from the right side of output "
    "matrix.\n",
    "Defines how the input is concatenated:\n'top to bottom' input matrices are concatenated starting from the top "
    "side of output matrix;\n'bottom to top' input matrices are concatenated starting from the bottom side of output "
    "matrix.\n",
    "left to right",
    "top to bottom",
    "right to left",
    "bottom to top",
};

}  // namespace

CMatrixConcatenate::CMatrixConcatenate(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    ActivateOn({}, true);
}

const char* CMatrixConcatenate::ClassID() const
{
    return m_type->GetValue() != kInteger ? kDoubleMatrix : kIntMatrix;
}

void CMatrixConcatenate::RegisterInputPin(std::int32_t k)
{
    const std::string number = std::to_string(k);
    const std::string id = InputID(k);
    RegisterKernelInput(pin_info(id).name("Input " + number).description("This is input matrix " + number), ClassID());
    SetActivatingInput(id.c_str(), true);
}

void CMatrixConcatenate::RegisterOrder(std::int32_t mode, std::int32_t value)
{
    const std::size_t m = mode == kByColumn ? 1 : 0;
    pin_info order("order");
    order.name("Order").description(kOrderTexts[m]).combo(2, true, true).item(0, kOrderTexts[m + 2]).item(
        1, kOrderTexts[m + 4]);
    m_order = RegisterIntParameter(order, value);
}

void CMatrixConcatenate::InitSignature()
{
    RegisterKernelOutput(
        pin_info("output").name("Output").description("This is the output matrix which contains the input matrices"),
        kIntMatrix);
    pin_info type("type");
    type.name("Output type")
        .description("Defines the type of the output matrix (integer or double):\n"
                     "integer: the output matrix will be of integer values.\n"
                     "double : the output matrix will be of double  values.")
        .run_time(false)
        .combo({"Integer", "Double"}, true, true);
    m_type = RegisterIntParameter(type, kInteger);
    pin_info mode("mode");
    mode.name("Mode")
        .description("Defines how the matrices are placed:\n"
                     "'by row' places the matrices one by the other one. The number of columns increases, whereas "
                     "the number of rows is unchanged.\n"
                     "'by column' places the matrices one over the other one. The number of rows increases, whereas "
                     "the number of columns is unchanged.")
        .run_time(false)
        .combo({"By row", "By column"}, true, true);
    m_mode = RegisterIntParameter(mode, kByRow);
    pin_info count("num_inputs");
    count.name("Number of inputs")
        .description("Specifies the number of input matrices that the block will accept")
        .run_time(false)
        .int_domain(true)
        .lower_bound(1, true)
        .upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_count = RegisterIntParameter(count, m_declaredCount);
    RegisterOrder(kByRow, 0);
    for (const char* id : {"num_inputs", "mode", "type"})
        OnChangedParameter(id);
}

void CMatrixConcatenate::TakeParameters()
{
    m_type = GetParameterDatatype<IInt>("type");
    m_mode = GetParameterDatatype<IInt>("mode");
    m_count = GetParameterDatatype<IInt>("num_inputs");
    m_order = GetParameterDatatype<IInt>("order");
}

void CMatrixConcatenate::CheckSignature()
{
    TakeParameters();
    m_declaredCount = m_count->GetValue();
    limits::CheckStoredCount("The number of inputs", m_declaredCount, 1, limits::kMaxDeclaredPins);
    for (std::int32_t k = 1; k <= m_declaredCount; ++k)
        SetActivatingInput(InputID(k).c_str(), true);
    for (const char* id : {"num_inputs", "mode", "type"})
        OnChangedParameter(id);
}

void CMatrixConcatenate::DoneSignature()
{
    m_type = nullptr;
    m_mode = nullptr;
    m_count = nullptr;
    m_order = nullptr;
}

void CMatrixConcatenate::OnChangedParameter(const std::string& id)
{
    if (id == "order") {
        if (IsRunning())
            RequestActivation();
        return;
    }
    // The other parameters are design-time only: the pins never change while the patch runs.
    if (IsRunning())
        return;
    if (id == "mode") {
        const std::int32_t mode = m_mode->GetValue();
        SetBlockBitmap(mode == kByColumn ? kByColumnBitmap : kByRowBitmap);
        RegisterOrder(mode, m_order->GetValue());
        NotifyBitmapChanged();
        FireSignatureChanged();
    } else if (id == "num_inputs") {
        for (std::int32_t k = 1; k <= m_declaredCount; ++k)
            RemoveInput(InputID(k).c_str());
        m_declaredCount = m_count->GetValue();
        for (std::int32_t k = 1; k <= m_declaredCount; ++k)
            RegisterInputPin(k);
        FireSignatureChanged();
    } else if (id == "type") {
        for (std::int32_t k = 1; k <= m_declaredCount; ++k)
            RegisterInputPin(k);
        RegisterKernelOutput(pin_info("output")
                                 .name("Output")
                                 .description("This is the output matrix which contains the input matrices"),
                             ClassID());
        FireSignatureChanged();
    }
}

bool CMatrixConcatenate::OnInit()
{
    m_element = m_type->GetValue() != kInteger ? Element::Double : Element::Int;
    m_inputs.assign(static_cast<std::size_t>(m_declaredCount), Input{});
    for (std::int32_t k = 1; k <= m_declaredCount; ++k) {
        Input& input = m_inputs[static_cast<std::size_t>(k - 1)];
        input.datatype = GetInputMatrix(InputID(k).c_str(), m_element);
        input.shape = InitShapeOf(input.datatype);
        input.copy = NewDatatype<IDatatype>(kKernel, MatrixClassID(m_element));
        input.copy->Init(input.datatype->GetInitInfo());
        input.seen = input.datatype->GetCreationTime();
    }
    m_output = GetOutputMatrix("output", m_element);
    m_joinMode = m_mode->GetValue();
    const Shape first = m_inputs.front().shape;
    m_total = first;
    for (std::size_t k = 1; k < m_inputs.size(); ++k) {
        const Shape shape = m_inputs[k].shape;
        if (m_joinMode == kByRow) {
            if (shape.rows != first.rows) {
                NotifyError("\nThe matrices must have the same number of rows. Current values are %d, %d\n",
                            shape.rows, first.rows);
                return false;
            }
            m_total.columns += shape.columns;
        } else if (m_joinMode == kByColumn) {
            if (shape.columns != first.columns) {
                NotifyError("\nThe matrices must have the same number of columns. Current values are %d, %d\n",
                            shape.columns, first.columns);
                return false;
            }
            m_total.rows += shape.rows;
        }
    }
    InitMatrix(m_output, MatrixClassID(m_element), m_total);
    return true;
}

template <class T>
bool CMatrixConcatenate::Join()
{
    for (const Input& input : m_inputs)
        if (!KeepsShape("MatrixConcatenate", input.shape, ShapeOf(MatrixView<T>(input.datatype))))
            return false;
    const bool reversed = m_order->GetValue() != 0;
    const std::size_t count = m_inputs.size();
    IMatrix<T>& output = MatrixView<T>(m_output);
    std::int32_t offset = 0;
    for (std::size_t step = 0; step < count; ++step) {
        Input& input = m_inputs[reversed ? count - 1 - step : step];
        if (const TIME created = input.datatype->GetCreationTime(); created != input.seen) {
            input.copy->CopyFrom(input.datatype);
            input.seen = created;
        }
        const IMatrix<T>& copy = MatrixView<T>(input.copy.get());
        const std::int32_t rowOffset = m_joinMode == kByColumn ? offset : 0;
        const std::int32_t columnOffset = m_joinMode == kByRow ? offset : 0;
        for (std::int32_t r = 0; r < input.shape.rows; ++r) {
            const T* from = copy.GetRowData(r);
            std::copy(from, from + input.shape.columns, output.GetRowData(r + rowOffset) + columnOffset);
        }
        offset += m_joinMode == kByRow ? input.shape.columns : input.shape.rows;
    }
    Stamp(m_output);
    return true;
}

bool CMatrixConcatenate::OnExecute()
{
    return WithElement(m_element, [this]<class T>() { return Join<T>(); });
}

void CMatrixConcatenate::OnDone()
{
    m_inputs.clear();
    m_output = nullptr;
    m_total = {};
}

}  // namespace Qev
