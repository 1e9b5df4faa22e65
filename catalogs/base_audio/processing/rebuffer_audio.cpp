#include "catalogs/base_audio/processing/rebuffer_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/primitives/copy.h"
#include "qev/IEngineServices.h"
#include "qev/IPinSignatures.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kInput = "input_audio_stream";
constexpr const char* kOutput = "output_audio_stream";
constexpr const char* kReset = "reset";
constexpr const char* kDelay = "delay";
constexpr const char* kSliding = "sliding";
constexpr const char* kMode = "bufferinf type";
constexpr const char* kDurationID = "buffer_duration";
constexpr const char* kSamplesID = "number_of_samples";
constexpr const char* kFrameRateID = "frame per seconds";

using base_audio::kTicksPerSecond;
}  // namespace

CRebufferAudio::CRebufferAudio(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CRebufferAudio::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("Input audio stream")
                      .description("Input Audio Stream that must be rebuffered.")
                      .audio_buffer_type()
                      .required(true));
    RegisterOutput(
        pin_info(kOutput).name("Output audio stream").description("Output Audio Stream rebuffered.").audio_buffer_type());
    RegisterParameter(pin_info(kReset).name("Reset").description("Reset the buffering of input stream").trigger_type());
    m_delay = RegisterIntParameter(pin_info(kDelay).name("Delay").description("Delay"), kDefaultDelay);
    m_sliding = RegisterBoolParameter(pin_info(kSliding).name("Sliding").description("Sliding").run_time(false), false);
    pin_info mode(kMode);
    mode.name("Buffering type").description("Buffering description").run_time(false);
    mode.combo({"Buffer Time", "Number of sample", "Frame per second"}, true, false);
    m_mode = RegisterIntParameter(mode, kDefaultMode);
    RegisterKernelParameter<ITime>(
        pin_info(kDurationID)
            .name("Durate stream")
            .description("Durate Audio stream output")
            .run_time(false)
            .bounds(BOUNDED_MEMORY, limits::kMaxBufferDuration),
        "time", kDefaultDuration);
}

void CRebufferAudio::DeclareLength(std::int32_t mode)
{
    for (const char* id : {kDurationID, kSamplesID, kFrameRateID})
        RemoveParameter(id);
    switch (mode) {
    case kSamples: {
        pin_info samples(kSamplesID);
        samples.name("Number of samples").description("Specifies the number of samples of each buffer.").run_time(false);
        samples.int_domain(true).lower_bound(1, true).upper_bound(kMostSamples, true);
        samples.bounds(BOUNDED_MEMORY, kMostSamples);
        RegisterIntParameter(samples, kDefaultSamples);
        break;
    }
    case kFrameRate:
        RegisterDoubleParameter(pin_info(kFrameRateID)
                                    .name("FPS")
                                    .description("Frames per second of the output streams. Usually 25 (PAL) or 30 "
                                                 "(NTSC).")
                                    .run_time(false),
                                kDefaultFrameRate);
        break;
    default:
        RegisterKernelParameter<ITime>(
            pin_info(kDurationID)
                .name("Durate stream")
                .description("Durate stream")
                .run_time(false)
                .bounds(BOUNDED_MEMORY, limits::kMaxBufferDuration),
            "time", kModeDuration);
        break;
    }
}

void CRebufferAudio::CheckSignature()
{
    m_mode = GetParameterDatatype<IInt>(kMode);
    switch (m_mode->GetValue()) {
    case kSamples:
        GetParameterDatatype<IInt>(kSamplesID);
        break;
    case kFrameRate:
        GetParameterDatatype<IDouble>(kFrameRateID);
        break;
    default:
        GetParameterDatatype<ITime>(kDurationID);
        break;
    }
    m_delay = GetParameterDatatype<IInt>(kDelay);
    m_sliding = GetParameterDatatype<IBool>(kSliding);
    GetParameterDatatype<ITrigger>(kReset);
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

void CRebufferAudio::OnChangedParameter(const std::string& id)
{
    if (m_initialised) {
        if (id == kReset) {
            m_write = 0;
            m_presentation = TIME_UNKNOWN;
        } else if (id == kDelay) {
            const std::int64_t delay = m_delay->GetValue();
            m_write += delay - m_appliedDelay;
            m_appliedDelay = delay;
        }
        return;
    }
    if (id != kMode || IsRunning())
        return;
    DeclareLength(m_mode->GetValue());
    FireSignatureChanged();
}

double CRebufferAudio::RequestedDuration(double rate) const
{
    switch (m_mode->GetValue()) {
    case kDuration:
        return static_cast<double>(GetParameterDatatype<ITime>(kDurationID)->GetValue());
    case kSamples:
        return kTicksPerSecond / (rate / GetParameterDatatype<IInt>(kSamplesID)->GetValue());
    case kFrameRate:
        return kTicksPerSecond / GetParameterDatatype<IDouble>(kFrameRateID)->GetValue();
    default:
        throw CLogicExceptionImpl("Unknown buffering type %d\n", m_mode->GetValue());
    }
}

bool CRebufferAudio::OnInit()
{
    OnDone();
    return base_audio::PostingErrors(
        *this,
        [&] {
            m_input = GetInputDatatype<IAudioBuffer>(kInput);
            m_output = GetOutputDatatype<IAudioBuffer>(kOutput);
            m_outputPin = GetOutputSignature(kOutput)->GetPin();
            m_inputSeries = interface_cast<ITimeSeries>(m_input);
            m_outputSeries = interface_cast<ITimeSeries>(m_output);
            const ITimeSeries& input = *m_inputSeries;
            counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
            const double rate = input.GetSamplingRate();
            const double samples = RequestedDuration(rate) * rate / kTicksPerSecond;
            // A length past the largest buffer (all channels together) is
            // refused as such, not as a buffer of no samples.
            const std::int32_t channels = std::max(input.GetNumChannels(), 1);
            if (samples >= 1.0 && !(samples < static_cast<double>(kMostSamples / channels + 1))) {
                NotifyError("The output buffer of %.0f samples per channel, %d channels, is past the largest buffer "
                            "of %llu bytes.\n",
                            samples, channels, static_cast<unsigned long long>(limits::kMaxBufferBytes));
                return false;
            }
            // A length that is no count of samples (not finite or below zero)
            // is 0, which the audio buffer refuses.
            const std::int32_t outputSamples = samples >= 0.0 ? static_cast<std::int32_t>(samples) : 0;
            if (std::ceil(samples) != samples)
                NotifyWarning("The output buffer has %d instead of %f samples\n", outputSamples, samples);
            info->SetSamplesPerChannel(outputSamples);
            info->SetSamplingRate(rate);
            info->SetChannels(input.GetNumChannels());
            m_outputDuration = static_cast<TIME>(outputSamples / (rate / kTicksPerSecond));
            m_output->Done();
            m_output->Init(info.get());
            m_appliedDelay = m_delay->GetValue();
            m_write = m_appliedDelay;
            if (m_sliding->GetValue())
                m_window.assign(static_cast<std::size_t>(input.GetNumChannels()),
                                std::vector<double>(static_cast<std::size_t>(outputSamples), 0.0));
            m_format = {input.GetNumChannels(), input.GetNumSamples()};
            m_outputSamples = m_outputSeries->GetNumSamples();
            m_presentation = TIME_UNKNOWN;
            m_initialised = true;
            return true;
        },
        false);
}

bool CRebufferAudio::OnExecute()
{
    ITimeSeries& input = *m_inputSeries;
    ITimeSeries& output = *m_outputSeries;
    if (!base_audio::KeepsFormat(*this, input, m_format))
        return true;
    if (!m_window.empty())
        ExecuteSliding(input, output);
    else
        ExecuteNormal(input, output);
    return true;
}

void CRebufferAudio::Copy(std::int64_t from, std::int64_t to, std::int64_t count)
{
    for (std::size_t c = 0; c < m_channelData.size(); ++c)
        std::memcpy(m_channelData[c].second + to, m_channelData[c].first + from,
                    static_cast<std::size_t>(count) * sizeof(double));
}

void CRebufferAudio::ExecuteSliding(ITimeSeries& input, ITimeSeries& output)
{
    const std::int64_t in = m_format.samples;
    const std::int64_t out = m_outputSamples;
    for (std::int32_t c = 0; c < m_format.channels; ++c) {
        double* window = m_window[static_cast<std::size_t>(c)].data();
        const double* samples = input.GetChannelData(c);
        if (in >= out) {
            CheckIppStatus(prim::vcopy<prim::f64>(samples + (in - out), window, static_cast<int>(out)));
        } else {
            CheckIppStatus(prim::vmove<prim::f64>(window + in, window, static_cast<int>(out - in)));
            CheckIppStatus(prim::vcopy<prim::f64>(samples, window + (out - in), static_cast<int>(in)));
        }
        CheckIppStatus(prim::vcopy<prim::f64>(window, output.GetChannelData(c), static_cast<int>(out)));
    }
    m_output->SetCreationTime(Now());
    m_output->SetPresentationTime(m_input->GetPresentationTime());
    m_output->SetMediaTime(m_input->GetMediaTime());
    m_output->SetDuration(m_outputDuration);
    m_output->SetMediaDuration(m_input->GetMediaDuration());
}

void CRebufferAudio::ExecuteNormal(ITimeSeries& input, ITimeSeries& output)
{
    // The channels' samples, asked once for every copy of this buffer.
    m_channelData.resize(static_cast<std::size_t>(m_format.channels));
    for (std::int32_t c = 0; c < m_format.channels; ++c)
        m_channelData[static_cast<std::size_t>(c)] = {input.GetChannelData(c), output.GetChannelData(c)};
    const std::int64_t in = m_format.samples;
    std::int64_t read = 0;
    if (m_write < 0) {
        // Samples still to be skipped: those beyond this buffer are skipped
        // from the next ones.
        read = -m_write;
        m_write = read > in ? m_write + in : 0;
    }
    while (read < in) {
        if (m_write >= m_outputSamples) {
            // A delay beyond the output buffer: the gap completes it.
            Complete();
            m_write -= m_outputSamples;
            continue;
        }
        if (m_write == m_appliedDelay)
            StampStart(read);
        const std::int64_t rest = in - read;
        const std::int64_t room = m_outputSamples - m_write;
        if (rest < room) {
            Copy(read, m_write, rest);
            read += rest;
            m_write += rest;
        } else {
            Copy(read, m_write, room);
            read += room;
            Complete();
            m_write = 0;
        }
    }
}

void CRebufferAudio::StampStart(std::int64_t read)
{
    if (read > 0) {
        if (m_presentation != TIME_UNKNOWN)
            m_presentation += m_outputDuration;
        m_output->SetPresentationTime(m_presentation);
    } else {
        m_presentation = m_input->GetPresentationTime();
        // Without a known presentation time the buffer takes the input's
        // creation time, and the buffers that start later inside this input
        // have none.
        m_output->SetPresentationTime(m_presentation != TIME_UNKNOWN ? m_presentation : m_input->GetCreationTime());
    }
    m_output->SetMediaTime(m_input->GetMediaTime());
    m_output->SetDuration(m_outputDuration);
    m_output->SetMediaDuration(m_input->GetMediaDuration());
}

void CRebufferAudio::Complete()
{
    m_output->SetCreationTime(Now());
    if (IEngineServices* engine = GetEngineServices())
        engine->ExecuteAfterPin(m_outputPin);
}

void CRebufferAudio::OnDone()
{
    m_initialised = false;
    m_input = nullptr;
    m_output = nullptr;
    m_inputSeries = nullptr;
    m_outputSeries = nullptr;
    m_outputPin = nullptr;
    m_window.clear();
    m_window.shrink_to_fit();
}

}  // namespace Qev
