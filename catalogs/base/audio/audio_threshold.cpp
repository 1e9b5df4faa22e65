#include "catalogs/base/audio/audio_threshold.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "kernel/objects/datatype_helpers.h"
#include "qev/IAudioBuffer.h"
#include "qev/ITemporalData.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "input_audio_stream";
constexpr const char* kSample = "output_sample";
constexpr const char* kValue = "output_value";
constexpr const char* kIndex = "output_samplendx";
constexpr const char* kChannel = "output_sample_channel";
constexpr double kTicksPerSecond = 10'000'000.0;
enum Direction : std::int32_t { kBoth = 0, kUp = 1, kDown = 2 };

bool Accepted(std::int32_t direction, double previous, double sample, double threshold)
{
    const bool up = threshold > previous && sample >= threshold;
    const bool down = previous > threshold && threshold >= sample;
    return direction == kBoth ? up || down : direction == kUp ? up : direction == kDown && down;
}

}  // namespace

CAudioThresholdMulti::CAudioThresholdMulti(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    ActivateOn({kInput});
}

void CAudioThresholdMulti::InitSignature()
{
    pin_info input(kInput);
    input.name("Audio input stream")
        .description("This is the audio stream where the threshold overcoming is searched for. Event if this might "
                     "also be a multichannel audio stream, only one channel is analized when looking for the "
                     "threshold (the channel is specified via the parameters of the block).");
    input.required_interfaces(false).static_time_series_type();
    RegisterKernelInput(input, "generic_datatype");
    RegisterKernelOutput(pin_info(kSample)
                             .name("Audio output sample")
                             .description("The audio sample that begins at the sample where the threshold has been "
                                          "crossed.")
                             .inherited_id(kInput),
                         "generic_datatype");
    RegisterKernelOutput(pin_info(kValue).name("Over-threshold value").description(
                             "Value of the first sample that exceeded the threshold. This is the original value, "
                             "even if the block is working in absolute (unsigned) mode. That is, it may also be a "
                             "negative value."),
                         "double");
    RegisterKernelOutput(pin_info(kIndex).name("Sample index").description(
                             "Index of the first sample that exceeded the threshold. Note that this output, as well "
                             "as the \"over-threshold value\" output, is generated only when the threshold is "
                             "exceeded. If the threshold is not exceeded, no output is generated."),
                         "int");
    RegisterKernelOutput(pin_info(kChannel).name("Sample Channel").description(
                             "Index of the channel that exceeded the threshold. Note that this output, as well as "
                             "the \"over-threshold value\" output, is generated only when the threshold is "
                             "exceeded. If the threshold is not exceeded, no output is generated."),
                         "int");
    RegisterDoubleParameter(pin_info("threshold")
                                .name("Threshold")
                                .description("Value to be compared to each sample in the specified channel.")
                                .design_time(true)
                                .run_time(true),
                            kDefaultThreshold);
    pin_info direction("direction");
    direction.name("Direction")
        .description("Direction in which the overcoming must occur for this block to generate an output. If "
                     "direction is \"Up\" then an output is generated only when the sample values is bigger or "
                     "equal than the threshold and the previous sample value is less than the threshold. The "
                     "\"Down\" direction mean that a sample is less or equal than the threshold and the previous "
                     "one is bigger than the threshold. The \"Both\" direction occurs in both cases.")
        .design_time(true)
        .run_time(true);
    direction.combo({"Both", "Up", "Down"}, true, true);
    RegisterIntParameter(direction, kDefaultDirection);
    pin_info sign("signmode");
    sign.name("Sign mode")
        .description("This parameter specifies wether the value of the sample is analyzed as it is, or if it "
                     "absolute value is kept into account.")
        .design_time(true)
        .run_time(true);
    sign.combo({"Absolute value", "Signed value (original value)"}, true, true);
    RegisterIntParameter(sign, kDefaultSignMode);
    // The delay and the length make the buffer every channel keeps: each up
    // to the longest window a block keeps.
    pin_info offset("sample_offset");
    offset.name("Sample delay")
        .description("The number of samples after the point where the threshold was crossed "
                     "from which the output sample will be extracted. It can be a negative "
                     "number.")
        .design_time(true)
        .run_time(false);
    offset.int_domain(true).lower_bound(-limits::kMaxWindowLength, true).upper_bound(limits::kMaxWindowLength, true);
    RegisterIntParameter(offset, kDefaultOffset);
    pin_info quiet("sample_offset_out");
    quiet.name("Under-threshold samples")
        .description("The output audio sample will contain at most N consecutive samples that are below the given "
                     "threshold, after which it will be silenced; when N==0, the original audio will be reported")
        .design_time(true)
        .run_time(false);
    quiet.int_domain(true).lower_bound(0, true);
    RegisterIntParameter(quiet, kDefaultQuietSamples);
    pin_info length("sample_length");
    length.name("Sample Length")
        .description("This value specifies the number of samples that will be extracted into the output audio "
                     "buffer, starting at the sample position where the threshold has been crossed.")
        .design_time(true)
        .run_time(false);
    length.int_domain(true).greater_than(0).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    RegisterIntParameter(length, kDefaultLength);
    RegisterBoolParameter(pin_info("normalize_sample")
                              .name("Normalize output signal")
                              .description("Specifies whether the output signal will be normalized, so that its "
                                           "energy will be equal to 1")
                              .design_time(true)
                              .run_time(true),
                          kDefaultNormalize);
    TakeParameters();
}

void CAudioThresholdMulti::TakeParameters()
{
    m_threshold = GetParameterDatatype<IDouble>("threshold");
    m_direction = GetParameterDatatype<IInt>("direction");
    m_signMode = GetParameterDatatype<IInt>("signmode");
    m_offsetParameter = GetParameterDatatype<IInt>("sample_offset");
    m_quietParameter = GetParameterDatatype<IInt>("sample_offset_out");
    m_lengthParameter = GetParameterDatatype<IInt>("sample_length");
    m_normalize = GetParameterDatatype<IBool>("normalize_sample");
}

void CAudioThresholdMulti::CheckSignature()
{
    TakeParameters();
    const auto* interfaces = GetInputSignature(kInput)->GetRequiredInterfaces();
    if (!interfaces || interfaces->GetCount() < 1)
        throw CLogicExceptionImpl("The audio input stream must require the time-series interface.\n");
    GetOutputSignature(kSample);
    const auto classOf = [this](const char* id) {
        return std::string(GetOutputSignature(id)->GetDatatypeClass()->GetID());
    };
    if (classOf(kValue) != "double" || classOf(kIndex) != "int" || classOf(kChannel) != "int")
        throw CCastExceptionImpl();
}

void CAudioThresholdMulti::Prepare()
{
    counted<IStaticTimeSeriesInitInfo> info;
    if (dynamic_cast<IAudioBuffer*>(m_inputDatatype)) {
        info = NewInitInfo<IStaticTimeSeriesInitInfo>("base", "audio_buffer");
    } else if (dynamic_cast<ITemporalData*>(m_inputDatatype)) {
        info = NewInitInfo<IStaticTimeSeriesInitInfo>("base", "temporal_data");
        double low = 0.0, high = 0.0;
        m_input->GetRange(&low, &high);
        info->SetRange(low, high);
    } else {
        throw CLogicExceptionImpl("Unsupported time series datatype");
    }
    m_channels = m_input->GetNumChannels();
    m_rate = m_input->GetSamplingRate();
    info->SetChannels(m_channels);
    info->SetSamplingRate(m_rate);
    info->SetSamplesPerChannel(static_cast<std::int32_t>(m_length));
    m_outputDatatype->Done();
    m_outputDatatype->Init(info.get());
    m_records.assign(static_cast<std::size_t>(std::max(m_channels, 0)), Capture{});
    for (Capture& record : m_records) {
        record.buffer.assign(m_capacity, 0.0);
        ResetRecord(record);
    }
    m_capturing = false;
}

bool CAudioThresholdMulti::OnInit()
{
    try {
        m_inputDatatype = GetInputDatatype<IDatatype>(kInput);
        m_input = GetInputDatatype<IStaticTimeSeries>(kInput);
        m_outputDatatype = GetOutputDatatype<IDatatype>(kSample);
        m_output = GetOutputDatatype<IStaticTimeSeries>(kSample);
        m_value = GetOutputDatatype<IDouble>(kValue);
        m_index = GetOutputDatatype<IInt>(kIndex);
        m_channel = GetOutputDatatype<IInt>(kChannel);
        TakeParameters();
        m_offset = m_offsetParameter->GetValue();
        m_length = static_cast<std::size_t>(std::max(m_lengthParameter->GetValue(), 1));
        m_history = m_offset < 0 ? static_cast<std::size_t>(-m_offset) : 0;
        m_skip = m_offset > 0 ? static_cast<std::size_t>(m_offset) : 0;
        m_capacity = m_length + m_history + m_skip;
        Prepare();
        m_sampleCount = 0;
        m_pendingPresentation = 0;
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CAudioThresholdMulti::ResetRecord(Capture& record) const
{
    record.write = m_history;
    std::fill(record.buffer.begin() + static_cast<std::ptrdiff_t>(record.write), record.buffer.end(), 0.0);
}

bool CAudioThresholdMulti::Append(Capture& record, const double* samples, std::size_t count) const
{
    const std::size_t n = std::min(m_capacity - record.write, count);
    std::copy_n(samples, n, record.buffer.data() + record.write);
    record.write += n;
    // Complete once the excerpt's L samples from the skip are there.
    return record.write >= m_skip + m_length;
}

void CAudioThresholdMulti::KeepHistory(Capture& record, const double* samples, std::size_t count) const
{
    double* history = record.buffer.data();
    if (count >= m_history) {
        std::copy_n(samples + (count - m_history), m_history, history);
    } else {
        std::copy(history + count, history + m_history, history);
        std::copy_n(samples, count, history + (m_history - count));
    }
}

void CAudioThresholdMulti::Emit()
{
    const std::int32_t quiet = m_quietParameter->GetValue();
    const double threshold = m_threshold->GetValue();
    const bool normalize = m_normalize->GetValue();
    for (std::size_t c = 0; c < m_records.size(); ++c) {
        Capture& record = m_records[c];
        double* buffer = record.buffer.data();
        if (quiet > 0) {
            std::int64_t run = 0;
            for (std::size_t j = m_history + m_skip; j < m_capacity; ++j) {
                run = std::abs(buffer[j]) < threshold ? run + 1 : 0;
                if (run > quiet) {
                    std::fill(buffer + j, buffer + m_capacity, 0.0);
                    break;
                }
            }
        }
        const double* excerpt = buffer + m_skip;
        double* out = m_output->GetChannelData(static_cast<std::int32_t>(c));
        if (normalize) {
            double energy = 0.0;
            for (std::size_t j = 0; j < m_length; ++j)
                energy += excerpt[j] * excerpt[j];
            // A silent excerpt stays silent.
            const double norm = std::sqrt(energy);
            for (std::size_t j = 0; j < m_length; ++j)
                out[j] = norm > 0.0 ? excerpt[j] / norm : 0.0;
        } else {
            std::copy_n(excerpt, m_length, out);
        }
        ResetRecord(record);
    }
    Stamp(m_outputDatatype);
    m_outputDatatype->SetPresentationTime(m_pendingPresentation);
}

bool CAudioThresholdMulti::OnExecute()
{
    try {
        // The shape of this buffer, which may differ from the first one's:
        // another channel count or rate starts the records afresh.
        if (m_input->GetNumChannels() != m_channels || m_input->GetSamplingRate() != m_rate)
            Prepare();
        const auto count = static_cast<std::size_t>(std::max(m_input->GetNumSamples(), 0));
        if (m_capturing) {
            bool complete = true;
            for (std::size_t c = 0; c < m_records.size(); ++c)
                complete = Append(m_records[c], m_input->GetChannelData(static_cast<std::int32_t>(c)), count) &&
                           complete;
            if (complete) {
                Emit();
                m_capturing = false;
            }
        } else {
            const double threshold = m_threshold->GetValue();
            const bool absolute = m_signMode->GetValue() == 0;
            const std::int32_t direction = m_direction->GetValue();
            std::size_t limit = count;
            std::int32_t found = -1;
            double value = 0.0;
            for (std::int32_t c = 0; c < m_channels; ++c) {
                const double* x = m_input->GetChannelData(c);
                for (std::size_t j = 1; j < limit; ++j) {
                    const double p = absolute ? std::abs(x[j - 1]) : x[j - 1];
                    const double s = absolute ? std::abs(x[j]) : x[j];
                    if (Accepted(direction, p, s, threshold)) {
                        found = c;
                        value = x[j];
                        limit = j;
                        break;
                    }
                }
            }
            if (found >= 0) {
                const std::size_t i = limit;
                const double shift =
                    m_rate > 0.0 ? std::trunc((static_cast<double>(i) + static_cast<double>(m_offset)) *
                                              kTicksPerSecond / m_rate)
                                 : 0.0;
                m_pendingPresentation = m_inputDatatype->GetPresentationTime() + static_cast<TIME>(shift);
                m_value->SetValue(value);
                // The absolute index saturates at the int range (13.5 hours at 44100 Hz).
                m_index->SetValue(static_cast<std::int32_t>(std::min<std::int64_t>(
                    m_sampleCount + static_cast<std::int64_t>(i), std::numeric_limits<std::int32_t>::max())));
                m_channel->SetValue(found);
                Stamp(m_value);
                Stamp(m_index);
                Stamp(m_channel);
                bool complete = true;
                for (std::size_t c = 0; c < m_records.size(); ++c) {
                    Capture& record = m_records[c];
                    const double* x = m_input->GetChannelData(static_cast<std::int32_t>(c));
                    if (m_history > 0)
                        KeepHistory(record, x, i);
                    complete = Append(record, x + i, count - i) && complete;
                }
                if (complete)
                    Emit();
                else
                    m_capturing = true;
            }
        }
        if (!m_capturing && m_history > 0)
            for (std::size_t c = 0; c < m_records.size(); ++c)
                KeepHistory(m_records[c], m_input->GetChannelData(static_cast<std::int32_t>(c)), count);
        m_sampleCount += static_cast<std::int64_t>(count);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CAudioThresholdMulti::OnDone()
{
    m_records.clear();
    m_inputDatatype = nullptr;
    m_input = nullptr;
    m_outputDatatype = nullptr;
    m_output = nullptr;
    m_value = nullptr;
    m_index = nullptr;
    m_channel = nullptr;
}

}  // namespace Qev
