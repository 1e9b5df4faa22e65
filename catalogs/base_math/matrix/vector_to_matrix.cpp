#include "catalogs/base_math/matrix/vector_to_matrix.h"

#include <algorithm>

#include "sdk/block_limits.h"

using namespace Qev;
using namespace Qev::math;

CVectorToMatrix::CVectorToMatrix(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context) { ActivateOn({"vector"}); }

void CVectorToMatrix::InitSignature()
{
    m_length = RegisterIntParameter(pin_info("length").bounds(BOUNDED_MEMORY, limits::kMaxWindowLength)
                                        .name("length")
                                        .description("Number of vectors needed to build a full matrix")
                                        .run_time(false),
                                    kDefaultLength);
    pin_info mode("mode");
    mode.name("Mode")
        .description("Specifies whether the vectors are concatenated horizontally or vertically")
        .run_time(false)
        .combo({"Horizontal", "Vertical"}, true, true);
    m_mode = RegisterIntParameter(mode, kHorizontal);
    pin_info direction("direction");
    direction.name("Direction")
        .description("Specifies whether the videogram is computed from left to right or viceversa")
        .combo({"LeftToRight", "RightToLeft"}, true, true);
    m_direction = RegisterIntParameter(direction, kLeftToRight);
    RegisterKernelInput(pin_info("vector").name("Vector").description("Input vector"), kDoubleMatrix);
    RegisterKernelOutput(pin_info("matrix").name("Matrix").description("Output matrix"), kDoubleMatrix);
}

void CVectorToMatrix::TakeParameters()
{
    m_length = GetParameterDatatype<IInt>("length");
    m_mode = GetParameterDatatype<IInt>("mode");
    m_direction = GetParameterDatatype<IInt>("direction");
}

void CVectorToMatrix::CheckSignature()
{
    TakeParameters();
    GetInputSignature("vector");
    GetOutputSignature("matrix");
}

void CVectorToMatrix::DoneSignature()
{
    m_length = nullptr;
    m_mode = nullptr;
    m_direction = nullptr;
}

bool CVectorToMatrix::OnInit()
{
    m_input = GetInputDatatype<IDoubleMatrix>("vector");
    m_output = GetOutputDatatype<IDoubleMatrix>("matrix");
    m_count = m_length->GetValue();
    if (m_count < 1) {
        NotifyError("DoubleVectorToMatrix: the length must be at least 1, it is %d.\n", m_count);
        return false;
    }
    m_store = NewDatatype<IDoubleMatrix>(kKernel, kDoubleMatrix);
    m_inputShape = InitShapeOf(m_input);
    m_vectorLength = std::max(m_inputShape.rows, m_inputShape.columns);
    m_storeMode = m_mode->GetValue();
    const Shape shape = m_storeMode == kHorizontal ? Shape{m_vectorLength, m_count} : Shape{m_count, m_vectorLength};
    InitMatrix(m_output, kDoubleMatrix, shape);
    m_store->Init(m_output->GetInitInfo());
    m_position = 0;
    return true;
}

bool CVectorToMatrix::OnExecute()
{
    const IMatrix<double>& input = MatrixView<double>(m_input);
    if (!KeepsShape("DoubleVectorToMatrix", m_inputShape, ShapeOf(input)))
        return false;
    if (m_direction->GetValue() == kRightToLeft)
        m_position = m_position - 1 < 0 ? m_count - 1 : m_position - 1;
    else
        m_position = m_position + 1 >= m_count ? 0 : m_position + 1;
    IMatrix<double>& store = MatrixView<double>(m_store.get());
    const double* vector = input.GetData();
    if (m_storeMode == kHorizontal) {
        for (std::int32_t k = 0; k < m_vectorLength; ++k)
            store.SetValue(k, m_position, vector[k]);
    } else if (m_storeMode == kVertical) {
        std::copy(vector, vector + m_vectorLength, store.GetRowData(m_position));
    }
    m_output->CopyFrom(m_store.get());
    Stamp(m_output);
    return true;
}

void CVectorToMatrix::OnDone()
{
    m_store.reset();
    m_input = nullptr;
    m_output = nullptr;
}
