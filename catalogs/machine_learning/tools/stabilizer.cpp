#include "catalogs/machine_learning/tools/stabilizer.h"

#include "catalogs/machine_learning/ml_messages.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

using namespace ml;
namespace defaults = stabilizer_defaults;

constexpr const char* kInput = "InputValue";
constexpr const char* kRecognizedOutput = "Recognized";
constexpr const char* kValueOutput = "OutputValue";
constexpr const char* kBufferOutput = "buffer";
constexpr const char* kMaxFrequencyOutput = "max_freq";
constexpr const char* kMaxFrequencyValueOutput = "max_freq_val";
constexpr const char* kNValuesID = "NValues";
constexpr const char* kThresholdID = "Threshold";
constexpr const char* kNotRecValueID = "NotRecValue";

}  // namespace

CStabilizer::CStabilizer(const OBJECT_CREATIONCTX* context) : CMachineLearningBlock(context) { ActivateOn({}); }

void CStabilizer::InitSignature()
{
    RegisterInput(kInput, IDS_STABILIZER_INPUT, IDS_STABILIZER_INPUT_DESCRIPTION, kKernel, "double", true);
    RegisterOutput(kRecognizedOutput, IDS_STABILIZER_RECOGNIZED, IDS_STABILIZER_RECOGNIZED_DESCRIPTION, kKernel,
                   "int");
    RegisterOutput(kValueOutput, IDS_STABILIZER_OUTPUT, IDS_STABILIZER_OUTPUT_DESCRIPTION, kKernel, "double");
    RegisterKernelOutput(pin_info(kBufferOutput).name("Buffer").description("Buffer"), kDoubleMatrix);
    RegisterKernelOutput(pin_info(kMaxFrequencyOutput).name("MaxFreq").description("Maximum frequency"), "double");
    RegisterKernelOutput(
        pin_info(kMaxFrequencyValueOutput).name("MaxFreqVal").description("Value having maximum frequency"), "double");
    pin_info n(kNValuesID);
    n.name(IDS_STABILIZER_NVALUES).description(IDS_STABILIZER_NVALUES_DESCRIPTION);
    n.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    RegisterIntParameter(n, defaults::kNValues);
    pin_info threshold(kThresholdID);
    threshold.name(IDS_STABILIZER_THRESHOLD).description(IDS_STABILIZER_THRESHOLD_DESCRIPTION);
    threshold.double_domain(true).lower_bound(0.0, true).upper_bound(100.0, true);
    RegisterDoubleParameter(threshold, defaults::kThreshold);
    RegisterDoubleParameter(pin_info(kNotRecValueID)
                                .name(IDS_STABILIZER_NOT_RECOGNIZED_VALUE)
                                .description(IDS_STABILIZER_NOT_RECOGNIZED_VALUE_DESCRIPTION),
                            defaults::kNotRecValue);
    SetActivatingInput(kInput, true);
    BindParameters();
}

void CStabilizer::BindParameters()
{
    m_nValues = GetParameterDatatype<IInt>(kNValuesID);
    m_threshold = GetParameterDatatype<IDouble>(kThresholdID);
    m_notRecValue = GetParameterDatatype<IDouble>(kNotRecValueID);
}

void CStabilizer::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kRecognizedOutput);
    GetOutputSignature(kValueOutput);
    BindParameters();
    SetActivatingInput(kInput, true);
}

void CStabilizer::DoneSignature()
{
    m_nValues = nullptr;
    m_threshold = m_notRecValue = nullptr;
}

bool CStabilizer::OnInit()
{
    try {
        m_input = GetInputDatatype<IDouble>(kInput);
        m_recognized = GetOutputDatatype<IInt>(kRecognizedOutput);
        m_outputValue = GetOutputDatatype<IDouble>(kValueOutput);
        const std::int32_t n = m_nValues->GetValue();
        m_window.assign(static_cast<std::size_t>(n > 0 ? n : 1), Entry{});
        m_buffer = GetOutputDatatype<IDoubleMatrix>(kBufferOutput);
        InitMatrix(m_buffer, kDoubleMatrix, 1, static_cast<std::int32_t>(m_window.size()));
        m_maxFrequency = GetOutputDatatype<IDouble>(kMaxFrequencyOutput);
        m_maxFrequencyValue = GetOutputDatatype<IDouble>(kMaxFrequencyValueOutput);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CStabilizer::OnExecute()
{
    const auto n = static_cast<std::int32_t>(m_window.size());
    const double x = m_input->GetValue();
    const auto percent = [n](std::int32_t count) { return static_cast<double>(count) / n * 100.0; };
    // The oldest entry leaves the window; the others move one place on.
    const double leaving = m_window[static_cast<std::size_t>(n - 1)].value;
    std::int32_t cx = 1;
    double fx = 1.0 / n * 100.0;
    for (std::int32_t i = n - 2; i >= 0; --i) {
        Entry& entry = m_window[static_cast<std::size_t>(i)];
        if (entry.value == x) {
            ++entry.count;
            entry.frequency = percent(entry.count);
            cx = entry.count;
            fx = percent(cx);
        }
        if (entry.value == leaving) {
            --entry.count;
            entry.frequency = percent(entry.count);
        }
        if (entry.value == x && entry.value == leaving) {
            cx = entry.count;
            fx = percent(cx);
        }
        m_window[static_cast<std::size_t>(i + 1)] = entry;
    }
    m_window[0] = {x, cx, fx};

    std::int32_t best = -1;
    double maximum = 0.0;
    for (std::int32_t i = 0; i < n; ++i)
        if (m_window[static_cast<std::size_t>(i)].frequency > maximum) {
            maximum = m_window[static_cast<std::size_t>(i)].frequency;
            best = i;
        }
    // No entry of positive frequency: nothing is recognised, and no entry
    // outside the window is read.
    const double notRecognised = m_notRecValue->GetValue();
    const double bestValue = best >= 0 ? m_window[static_cast<std::size_t>(best)].value : notRecognised;
    const bool recognised = best >= 0 && maximum >= m_threshold->GetValue();
    m_recognized->SetValue(recognised ? 1 : 0);
    m_outputValue->SetValue(recognised ? bestValue : notRecognised);
    IMatrix<double>& buffer = MatrixView<double>(m_buffer);
    for (std::int32_t i = 0; i < n && i < buffer.GetCols(); ++i)
        buffer.SetValue(0, i, m_window[static_cast<std::size_t>(i)].value);
    m_maxFrequency->SetValue(maximum);
    m_maxFrequencyValue->SetValue(bestValue);
    Stamp(m_recognized);
    Stamp(m_outputValue);
    Stamp(m_buffer);
    Stamp(m_maxFrequency);
    Stamp(m_maxFrequencyValue);
    return true;
}

void CStabilizer::OnDone()
{
    m_input = nullptr;
    m_recognized = nullptr;
    m_outputValue = nullptr;
    m_buffer = nullptr;
    m_maxFrequency = m_maxFrequencyValue = nullptr;
    m_window.clear();
}

}  // namespace Qev
