#include "catalogs/base_math/matrix/matrix_statistics.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Qev {

using namespace math;

namespace {

constexpr double kDefaultPercent = 0.5;
constexpr const char* kParameterDescription = "Specifies whether to evaluate items overs rows, columns, or all items";

// One row, one column or the whole matrix: its items in visiting order.
struct Unit {
    std::int32_t row = 0;     // of the first item
    std::int32_t column = 0;  // of the first item
    std::int32_t count = 0;
    std::int32_t rowStep = 0;  // from one item to the next
    std::int32_t columnStep = 0;
    std::int32_t columns = 0;  // whole matrix: the row length
    // The position of item k.
    void At(std::int32_t k, std::int32_t& r, std::int32_t& c) const
    {
        if (columns > 0) {
            r = k / columns;
            c = k % columns;
        } else {
            r = row + k * rowStep;
            c = column + k * columnStep;
        }
    }
};

// The threshold of a unit as the matrix's items hold it: an int threshold
// is cut toward zero, held to the int range.
template <class T>
T Threshold(double percent, T sum)
{
    const double threshold = percent * sum;
    if constexpr (std::is_same_v<T, int>) {
        if (!(threshold > std::numeric_limits<int>::min()))
            return threshold < 0 ? std::numeric_limits<int>::min() : 0;
        if (threshold >= std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        return static_cast<int>(threshold);
    } else {
        return threshold;
    }
}

}  // namespace

template <class T>
CMatrixStatOp_T<T>::CMatrixStatOp_T(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    ActivateOn({"matrix"});
}

template <class T>
void CMatrixStatOp_T<T>::RegisterPercent()
{
    RegisterDoubleParameter(
        pin_info("percent")
            .name("Percent")
            .description("If Operation type is PERCENT the block sum the items of the matrix according to EVALUATE "
                         "OVER parameter and then multiplies this value to PERCENT value parameter and. store it "
                         "into OUTPUT MATRIX. After this the block sum again the items of the input matrix until "
                         "OUTPUT MATRIX value is reached. When this value is reached ROW and COLUMN output store the "
                         "indexes of the last item summed."),
        kDefaultPercent);
}

template <class T>
void CMatrixStatOp_T<T>::InitSignature()
{
    const char* matrixClass = ElementTraits<T>::matrixClass;
    RegisterKernelInput(pin_info("matrix").name("Input Matrix").description("Matrix to be evaluated"), matrixClass);
    RegisterKernelOutput(
        pin_info("matrix").name("Output Matrix").description("Evaluation of the columns/rows of the input matrix"),
        matrixClass);
    RegisterKernelOutput(pin_info("row").name("Row").description("Row index of max/min/percent value in the matrix"),
                         kIntMatrix);
    RegisterKernelOutput(
        pin_info("column").name("Column").description("Column index of max/min/percent value in the matrix"),
        kIntMatrix);
    m_over = RegisterIntParameter(OverParameter("evaluate_over", "Evaluate Over", kParameterDescription), kOverRows);
    pin_info operation("operation_type");
    operation.name("Operation type")
        .description(kParameterDescription)
        .run_time(false)
        .combo({"Max", "Min", "Percent"}, true, true);
    m_operation = RegisterIntParameter(operation, kMax);
}

template <class T>
void CMatrixStatOp_T<T>::CheckSignature()
{
    m_over = GetParameterDatatype<IInt>("evaluate_over");
    m_operation = GetParameterDatatype<IInt>("operation_type");
    if (m_operation->GetValue() == kPercent)
        GetParameterDatatype<IDouble>("percent");
    GetInputSignature("matrix");
    GetOutputSignature("row");
    GetOutputSignature("column");
    ShowOverBitmap(m_over->GetValue());
    NotifyBitmapChanged();
}

template <class T>
void CMatrixStatOp_T<T>::DoneSignature()
{
    m_over = nullptr;
}

template <class T>
void CMatrixStatOp_T<T>::OnChangedParameter(const std::string& id)
{
    // "evaluate_over" and "operation_type" are design-time only: the pins never change while the patch runs.
    if (!IsRunning()) {
        if (id == "evaluate_over") {
            ShowOverBitmap(m_over->GetValue());
            NotifyBitmapChanged();
        } else if (id == "operation_type") {
            if (m_operation->GetValue() == kPercent)
                RegisterPercent();
            else
                RemoveParameter("percent");
        }
    }
    FireSignatureChanged();
}

template <class T>
bool CMatrixStatOp_T<T>::OnInit()
{
    m_input = GetInputMatrix("matrix", ElementTraits<T>::element);
    m_shape = InitShapeOf(m_input);
    m_rows = GetOutputDatatype<IIntMatrix>("row");
    m_columns = GetOutputDatatype<IIntMatrix>("column");
    m_evaluateOver = m_over->GetValue();
    Shape results;
    switch (m_evaluateOver) {
    case kOverRows:
        results = {m_shape.rows, 1};
        break;
    case kOverColumns:
        results = {1, m_shape.columns};
        break;
    case kOverAll:
        results = {1, 1};
        break;
    default:
        return true;
    }
    m_values = GetOutputMatrix("matrix", ElementTraits<T>::element);
    InitMatrix(m_values, ElementTraits<T>::matrixClass, results);
    InitMatrix(m_rows, kIntMatrix, results);
    InitMatrix(m_columns, kIntMatrix, results);
    return true;
}

template <class T>
bool CMatrixStatOp_T<T>::OnExecute()
{
    const IMatrix<T>& input = MatrixView<T>(m_input);
    if (!KeepsShape(ElementTraits<T>::element == Element::Int ? "MatrixStatInt" : "MatrixStatDouble", m_shape,
                    ShapeOf(input)))
        return false;
    // The units and the position of their results.
    std::vector<Unit> units;
    switch (m_evaluateOver) {
    case kOverRows:
        for (std::int32_t r = 0; r < m_shape.rows; ++r)
            units.push_back({r, 0, m_shape.columns, 0, 1, 0});
        break;
    case kOverColumns:
        for (std::int32_t c = 0; c < m_shape.columns; ++c)
            units.push_back({0, c, m_shape.rows, 1, 0, 0});
        break;
    case kOverAll:
        units.push_back({0, 0, m_shape.rows * m_shape.columns, 0, 0, m_shape.columns});
        break;
    default:
        return true;
    }
    const T* items = input.GetData();
    const auto item = [&](const Unit& unit, std::int32_t k, std::int32_t& r, std::int32_t& c) {
        unit.At(k, r, c);
        return items[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_shape.columns) +
                     static_cast<std::size_t>(c)];
    };
    const std::int32_t operation = m_operation->GetValue();
    const double percent = operation == kPercent ? GetParameterDatatype<IDouble>("percent")->GetValue() : 0;
    T* values = MatrixView<T>(m_values).GetData();
    int* rows = MatrixView<int>(m_rows).GetData();
    int* columns = MatrixView<int>(m_columns).GetData();
    for (std::size_t u = 0; u < units.size(); ++u) {
        const Unit& unit = units[u];
        T value{};
        // A unit without items: no column (row) to name.
        std::int32_t row = m_evaluateOver == kOverRows || unit.count > 0 ? unit.row : -1;
        std::int32_t column = m_evaluateOver == kOverColumns || unit.count > 0 ? unit.column : -1;
        if (m_evaluateOver == kOverAll && unit.count == 0)
            row = column = operation == kPercent ? 0 : -1;
        if (operation == kMax || operation == kMin) {
            for (std::int32_t k = 0; k < unit.count; ++k) {
                std::int32_t r = 0, c = 0;
                const T candidate = item(unit, k, r, c);
                if (k == 0 || (operation == kMax ? candidate > value : candidate < value)) {
                    value = candidate;
                    row = r;
                    column = c;
                }
            }
        } else if (operation == kPercent) {
            T sum{};
            for (std::int32_t k = 0; k < unit.count; ++k) {
                std::int32_t r = 0, c = 0;
                sum = AddItems(sum, item(unit, k, r, c));
            }
            value = Threshold(percent, sum);
            if (value > T{}) {
                T running{};
                for (std::int32_t k = 0; k < unit.count; ++k) {
                    std::int32_t r = 0, c = 0;
                    running = AddItems(running, item(unit, k, r, c));
                    if (running >= value) {
                        row = r;
                        column = c;
                        break;
                    }
                }
            }
        } else {
            continue;
        }
        values[u] = value;
        rows[u] = row;
        columns[u] = column;
    }
    Stamp(m_values);
    Stamp(m_rows);
    Stamp(m_columns);
    return true;
}

template <class T>
void CMatrixStatOp_T<T>::OnDone()
{
    m_input = m_values = m_rows = m_columns = nullptr;
}

template class CMatrixStatOp_T<int>;
template class CMatrixStatOp_T<double>;

}  // namespace Qev
