#include "catalogs/machine_learning/tools/sub_sampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/graphics/truncation.h"
#include "kernel/objects/exception_impl.h"
#include "qev/ITemporalData.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

using namespace ml;
namespace defaults = sub_sampler_defaults;

constexpr const char* kSamplesID = "Number Of Samples";
constexpr const char* kMaximumDimensionID = "Maximum Dimension";
constexpr const char* kModeID = "SamplingMode";
constexpr const char* kOutput = "OutputSequence";
constexpr std::int32_t kModes = 5;

}  // namespace

std::vector<std::size_t> ml::WindowStarts(std::size_t length, std::int32_t n)
{
    std::vector<std::size_t> starts;
    if (n < 1 || length < static_cast<std::size_t>(n))
        return starts;
    const auto windows = static_cast<std::size_t>(n);
    const std::size_t c = length / windows;
    const double g = static_cast<double>(length - c * windows) / static_cast<double>(windows);
    for (std::size_t i = 0; i < windows; ++i)
        starts.push_back(static_cast<std::size_t>(std::trunc(static_cast<double>(i) * g)) + i * c);
    return starts;
}

std::vector<double> ml::Subsample(const std::deque<double>& values, std::int32_t n, std::int32_t mode)
{
    std::vector<double> samples(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    if (n < 1)
        return samples;
    const std::size_t length = values.size();
    if (length < samples.size()) {
        if (mode == defaults::kSample)
            std::copy(values.begin(), values.end(), samples.begin());
        return samples;
    }
    const std::size_t c = length / samples.size();
    const std::vector<std::size_t> starts = WindowStarts(length, n);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto first = values.begin() + static_cast<std::ptrdiff_t>(starts[i]);
        const auto last = first + static_cast<std::ptrdiff_t>(c);
        double sum = 0.0;
        double squares = 0.0;
        double minimum = std::numeric_limits<double>::infinity();
        double maximum = -std::numeric_limits<double>::infinity();
        for (auto v = first; v != last; ++v) {
            sum += *v;
            squares += *v * *v;
            minimum = std::min(minimum, *v);
            maximum = std::max(maximum, *v);
        }
        const double count = static_cast<double>(c);
        switch (mode) {
        case defaults::kMean:
            samples[i] = sum / count;
            break;
        case defaults::kVariance:
            samples[i] = squares / count - (sum / count) * (sum / count);
            break;
        case defaults::kMin:
            samples[i] = minimum;
            break;
        case defaults::kMax:
            samples[i] = maximum;
            break;
        case defaults::kSample:
            samples[i] = *first;
            break;
        default:
            break;
        }
    }
    return samples;
}

void CSubSampler::InitSignature()
{
    RegisterResetTrigger();
    pin_info samples(kSamplesID);
    samples.name("Number Of Samples").description("The number of samples tha will be produced");
    samples.int_domain(true).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    RegisterIntParameter(samples, defaults::kNumberOfSamples);
    RegisterGenerateTrigger(true);
    RegisterResetOnGeneration(
        "Rsed to tell the block if it has to resets the block's buffers after the generation of an histrogram");
    pin_info mode(kModeID);
    mode.name("Sampling Mode").description("The sampling modality");
    mode.combo({"Mean", "Variance", "Min", "Max", "Sample"}, true, true);
    RegisterIntParameter(mode, defaults::kSamplingMode);
    RegisterIntParameter(
        pin_info(kMaximumDimensionID).name("Maximum Dimension").description("The maximum lenght of the sequence"),
        defaults::kMaximumDimension);
    RegisterSequenceInput();
    RegisterOutput(
        pin_info(kOutput).name("OutputSequence").description("The subsampled sequence").temporal_data_type());
    BindParameters();
}

void CSubSampler::BindParameters()
{
    GetParameterDatatype<ITrigger>(kResetID);
    m_samples = GetParameterDatatype<IInt>(kSamplesID);
    GetParameterDatatype<ITrigger>(kGenerateID);
    m_resetOnGeneration = GetParameterDatatype<IBool>(kResetOnGenerationID);
    m_mode = GetParameterDatatype<IInt>(kModeID);
    m_maximumDimension = GetParameterDatatype<IInt>(kMaximumDimensionID);
}

void CSubSampler::CheckSignature()
{
    BindParameters();
    GetInputSignature(kSequenceInput);
    GetOutputSignature(kOutput);
    // A stored signature of an older version, whose combo had other items, is
    // declared afresh.
    IComboDatatypeLayout* combo = GetComboLayout(kModeID);
    if (!combo || combo->GetItemCount() != kModes)
        throw CLogicExceptionImpl("Reset signature");
    SetActivatingInput(kSequenceInput, true);
}

void CSubSampler::DoneSignature()
{
    m_samples = m_maximumDimension = m_mode = nullptr;
    m_resetOnGeneration = nullptr;
}

bool CSubSampler::OnInit()
{
    try {
        m_input = GetInputDatatype<IDouble>(kSequenceInput);
        m_output = GetOutputSignature(kOutput)->GetDatatype();
        m_series = interface_cast<IStaticTimeSeries>(m_output);
        counted<ITemporalDataInitInfo> info = NewInitInfo<ITemporalDataInitInfo>("base", "temporal_data");
        info->SetChannels(1);
        info->SetSamplesPerChannel(m_samples->GetValue());
        info->SetSamplingRate(defaults::kSamplingRate);
        info->SetRange(-defaults::kRange, defaults::kRange);
        // The engine keeps an output's object from one run to the next.
        m_output->Done();
        m_output->Init(info.get());
        StartSequence();
        m_dropSaid = false;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CSubSampler::OnExecute()
{
    try {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (!m_pending) {
            // The sequence keeps its newest values: the first that goes is said.
            if (IsNewInput(m_input, true) && Keep(m_input->GetValue(), false, kLongestSequence) && !m_dropSaid) {
                NotifyWarning("The sequence holds its most values, %d: the oldest go as new ones come.\n",
                              kLongestSequence);
                m_dropSaid = true;
            }
            return true;
        }
        const std::vector<double> samples = Subsample(m_sequence, m_samples->GetValue(), m_mode->GetValue());
        // The output keeps the length that Init gave it.
        const auto length = static_cast<std::size_t>(std::max(m_series->GetNumSamples(), 0));
        std::copy_n(samples.begin(), std::min(samples.size(), length), m_series->GetChannelData(0));
        Stamp(m_output);
        if (m_resetOnGeneration->GetValue())
            m_sequence.clear();
        m_pending = false;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CSubSampler::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_series = nullptr;
}

}  // namespace Qev
