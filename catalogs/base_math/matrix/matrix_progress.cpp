#include "catalogs/base_math/matrix/matrix_progress.h"

#include <exception>

#include <boost/tokenizer.hpp>

#include "common/text/text_conversions.h"

namespace Qev {

namespace math {

std::vector<std::string> SplitProgressFields(const std::string& text)
{
    const boost::escaped_list_separator<char> separator("", ";", " ");
    const boost::tokenizer<boost::escaped_list_separator<char>> fields(text, separator);
    return {fields.begin(), fields.end()};
}

}  // namespace math

using namespace math;

template <class M, class MI, class S>
CMatrixProgressImpl<M, MI, S>::CMatrixProgressImpl(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context)
{
    ActivateOn({"input_matrix"}, true);
}

template <class M, class MI, class S>
void CMatrixProgressImpl<M, MI, S>::InitSignature()
{
    const char* matrixClass = ElementTraits<Item>::matrixClass;
    RegisterKernelInput(pin_info("input_matrix").name("InputMatrix").description("Input Matrix"), matrixClass);
    RegisterKernelOutput(pin_info("output_matrix").name("OutputMatrix").description("Output Matrix"), matrixClass);
    RegisterKernelOutput(pin_info("output_bool").name("OutputBool").description("Output Bool"), "bool");
    RegisterKernelOutput(pin_info("output_type").name("OutputType").description("Output Type"), "int");
    m_parameterString = RegisterStringParameter(pin_info("parameter_string").name("string").description("string"), "");
    m_singleTime = RegisterKernelParameter<ITime>(
        pin_info("time_single").name("TimeSingle").description("Time for a single spike."), "time", kDefaultTime);
    m_multipleTime = RegisterKernelParameter<ITime>(
        pin_info("time_multiple").name("TimeMultiple").description("Time for multiple spikes."), "time",
        kDefaultTime);
}

template <class M, class MI, class S>
void CMatrixProgressImpl<M, MI, S>::TakeParameters()
{
    m_parameterString = GetParameterDatatype<IString>("parameter_string");
    m_singleTime = GetParameterDatatype<ITime>("time_single");
    m_multipleTime = GetParameterDatatype<ITime>("time_multiple");
}

template <class M, class MI, class S>
void CMatrixProgressImpl<M, MI, S>::CheckSignature()
{
    TakeParameters();
    GetOutputSignature("output_matrix");
    GetOutputSignature("output_bool");
    GetOutputSignature("output_type");
    GetInputSignature("input_matrix");
}

template <class M, class MI, class S>
void CMatrixProgressImpl<M, MI, S>::OnChangedParameter(const std::string& id)
{
    if (!m_executed || id != "parameter_string")
        return;
    m_multipleStart = true;
    m_singleRunning = false;
    m_reference = Clock::now();
}

template <class M, class MI, class S>
bool CMatrixProgressImpl<M, MI, S>::OnInit()
{
    try {
        m_input = GetInputDatatype<M>("input_matrix");
        m_outputMatrix = GetOutputDatatype<M>("output_matrix");
        m_outputMatrix->Init(m_input->GetInitInfo());
        m_outputBool = GetOutputDatatype<IBool>("output_bool");
        m_outputType = GetOutputDatatype<IInt>("output_type");
        m_shape = InitShapeOf(m_input);
        m_multipleStart = true;
        m_singleRunning = false;
        m_executed = false;
        m_work = NewDatatype<M>(kKernel, ElementTraits<Item>::matrixClass);
        m_work->Init(m_input->GetInitInfo());
        m_firstExecute = true;
        m_step = 1;
        m_reference = Clock::now();
        return true;
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
        return false;
    }
}

template <class M, class MI, class S>
void CMatrixProgressImpl<M, MI, S>::Publish(bool matrix, bool flag, bool type)
{
    const TIME now = GetClock()->GetTime();
    if (flag)
        m_outputBool->SetCreationTime(now);
    if (matrix)
        m_outputMatrix->SetCreationTime(now);
    if (type)
        m_outputType->SetCreationTime(now);
}

template <class M, class MI, class S>
void CMatrixProgressImpl<M, MI, S>::SetCell(std::int32_t row, std::int32_t column, Item value)
{
    if (row >= 0 && row < m_shape.rows && column >= 0 && column < m_shape.columns)
        MatrixView<Item>(m_work.get()).SetValue(row, column, value);
}

template <class M, class MI, class S>
std::int32_t CMatrixProgressImpl<M, MI, S>::Field(std::size_t index) const
{
    // atoi's reading: leading digits, 0 without them, held to the int range.
    int value = 0;
    tqc::ParseInt(m_fields[index].c_str(), value);
    return value;
}

template <class M, class MI, class S>
bool CMatrixProgressImpl<M, MI, S>::OnExecute()
{
    if (!KeepsShape(ElementTraits<Item>::element == Element::Int ? "MatrixProgress - int" : "MatrixProgress - double",
                    m_shape, ShapeOf(MatrixView<Item>(m_input))))
        return false;
    if (m_firstExecute) {
        m_firstExecute = false;
        m_work->CopyFrom(m_input);
        m_reference = Clock::now();
    }
    m_executed = true;
    m_fields = SplitProgressFields(m_parameterString->GetValue());
    const std::size_t n = m_fields.size();
    // Seconds from the reference instant to the last one; none while either is unset.
    std::optional<double> elapsed;
    if (m_last && m_reference)
        elapsed = std::chrono::duration<double>(*m_last - *m_reference).count();
    const auto reached = [&elapsed](double seconds) { return !elapsed || *elapsed >= seconds; };

    if (n == 0) {
        m_multipleStart = true;
        m_singleRunning = false;
        m_outputMatrix->CopyFrom(m_work.get());
        m_outputBool->SetValue(false);
        m_outputType->SetValue(0);
        Publish(true, true, true);
    } else if (n == 1) {
        m_multipleStart = true;
        m_work->CopyFrom(m_input);
        m_outputMatrix->CopyFrom(m_input);
        m_outputType->SetValue(0);
        if (m_singleRunning) {
            m_last = Clock::now();
            m_outputBool->SetValue(reached(m_singleSeconds));
            Publish(true, true, true);
        } else {
            m_outputBool->SetValue(false);
            Publish(true, true, false);
            m_singleRunning = true;
            m_singleSeconds = static_cast<std::int32_t>(m_singleTime->GetValue() / 10000000);
            m_reference = Clock::now();
        }
    } else if (n >= 3) {
        m_outputType->SetValue(1);
        m_singleRunning = false;
        m_last = Clock::now();
        if (m_multipleStart) {
            m_outputBool->SetValue(false);
            m_multipleStart = false;
            m_step = 1;
        }
        if (reached(static_cast<double>(m_multipleTime->GetValue()) / kTicksPerSecond)) {
            m_reference = Clock::now();
            const std::int32_t r = Field(0);
            if (m_step == 1) {
                if (r >= 1 && r <= m_shape.columns)
                    for (std::int32_t i = 0; i < m_shape.rows; ++i)
                        SetCell(i, r - 1, 0);
                m_step = 2;
            }
            if (m_step < n) {
                const std::int32_t c = Field(m_step);
                const std::int32_t p = Field(m_step - 1);
                const std::int32_t l = c <= 8 ? c : c - 2;
                if (c >= 1 && r >= 1 && p >= 1 && c <= m_shape.columns && p <= m_shape.columns &&
                    r <= m_shape.rows && l <= m_shape.rows) {
                    SetCell(l - 1, c - 1, 0);
                    SetCell(r - 1, c - 1, 1);
                    SetCell(r - 1, p - 1, 0);
                }
                ++m_step;
            } else {
                const std::int32_t c = Field(n - 1);
                if (c >= 1 && r >= 1 && c <= m_shape.columns && r <= m_shape.rows)
                    SetCell(r - 1, c - 1, 0);
                m_outputBool->SetValue(true);
            }
        }
        m_outputMatrix->CopyFrom(m_work.get());
        Publish(true, true, true);
    }
    return true;
}

template <class M, class MI, class S>
void CMatrixProgressImpl<M, MI, S>::OnDone()
{
    m_singleRunning = false;
    m_executed = false;
    m_multipleStart = true;
}

template class CMatrixProgressImpl<IDoubleMatrix, IDoubleMatrixInitInfo, IDouble>;
template class CMatrixProgressImpl<IIntMatrix, IIntMatrixInitInfo, IInt>;

}  // namespace Qev
