#include "catalogs/varlo/ltc/smpte_encoder.h"

#include <algorithm>
#include <cmath>

#include "kernel/objects/exception_impl.h"
#include "sdk/audio_quantities.h"

namespace Qev {

using namespace varlo;

namespace {

// The samples an LTC frame needs at least: 80 bits of two half-bits.
constexpr double kLeastSamplesPerFrame = 160.0;

constexpr const char* kInput = "input";
constexpr const char* kOutput = "output";
constexpr const char* kTimeCode = "time_code";
constexpr const char* kReset = "reset";
constexpr const char* kEnableTimecode = "enable_timecode_output";
constexpr const char* kTimecodeOutput = "timecode_output";

constexpr std::int32_t kDefaultFrameRate = kPalFrameRate;
constexpr double kDefaultCustomRate = 25.0;
constexpr int kWordBytes = 10;
constexpr TIME kTicksPerSecond = 10'000'000;

// The rate of each choice as the encoder writes it (NSTC at 30).
double EncoderRate(std::int32_t choice, double custom)
{
    switch (choice) {
    case kCustomFrameRate: return custom;
    case kFilmFrameRate: return 24.0;
    case kNtscFrameRate:
    case kAtsc30FrameRate: return 30.0;
    case kPalFrameRate: return 25.0;
    default: return 0.0;
    }
}

// The pins that the encoder and the generator share.
pin_info ClockInput()
{
    return pin_info(kInput).name("Audio clock").description("The input audio clock").type_catalog_id("base")
        .type_class_id("audio_clock").required(true);
}
pin_info TimeCodeParameter() { return pin_info(kTimeCode).name("TimeCode").description("The initial timeocde."); }
pin_info ResetParameter()
{
    return pin_info(kReset).name("Reset").description("Reset the encoder to the initial timecode value")
        .trigger_type().design_time(false);
}
pin_info TimecodeOutput()
{
    return pin_info(kTimecodeOutput).name("Timecode output")
        .description("The timecode virtually assigned to the sample 0 of the output buffer");
}

IAudioClockInitInfo& ClockInfo(IDatatype* clock)
{
    auto* info = dynamic_cast<IAudioClockInitInfo*>(clock->GetInitInfo());
    if (!info)
        throw CCastExceptionImpl();
    return *info;
}

}  // namespace

// ---- Encoder -------------------------------------------------------------------------

CSMPTEEncoder::CSMPTEEncoder(const OBJECT_CREATIONCTX* context) : CTimecodeBlock(context) { ActivateOn({kInput}); }

void CSMPTEEncoder::InitSignature()
{
    RegisterInput(ClockInput());
    RegisterOutput(pin_info(kOutput).name("Output").description("The encoded timecode")
                       .type_catalog_id("base")
                       .type_class_id("pcm_audio_buffer"));
    m_timeCode = RegisterKernelParameter<ITime>(TimeCodeParameter(), "time", TIME{0});
    RegisterParameter(ResetParameter());
    DeclareFrameRateParameter(kDefaultFrameRate);
    DeclareCustomFrameRateParameter(kDefaultCustomRate);
    m_enableTimecode = RegisterBoolParameter(
        pin_info(kEnableTimecode).name("Enable timecode output")
            .description("If this parameter is true, an additional output is added to the block which provides the "
                         "interpolated timecode of the begining of the audiobuffer (i.e., the timecode virtually "
                         "assigned to sample 0 of the buffer)")
            .run_time(false),
        false);
    UpdateTimecodeOutput();
}

void CSMPTEEncoder::UpdateTimecodeOutput()
{
    const bool wanted = m_enableTimecode->GetValue();
    if (wanted && !FindOutputSignature(kTimecodeOutput))
        RegisterKernelOutput(TimecodeOutput(), "time");
    else if (!wanted && FindOutputSignature(kTimecodeOutput))
        Signature().RemoveOutput(kTimecodeOutput);
}

void CSMPTEEncoder::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    m_timeCode = GetParameterDatatype<ITime>(kTimeCode);
    GetParameterSignature(kReset);
    BindTimecodeParameters(false);
    m_enableTimecode = GetParameterDatatype<IBool>(kEnableTimecode);
    if (m_enableTimecode->GetValue())
        GetOutputSignature(kTimecodeOutput);
}

void CSMPTEEncoder::DoneSignature()
{
    m_timeCode = nullptr;
    m_enableTimecode = nullptr;
    ReleaseTimecodeParameters();
}

void CSMPTEEncoder::OnChangedParameter(const std::string& id)
{
    if (id == kReset) {
        if (m_initialised)
            ResetToTimeCode();
    } else if (id == "frame_rate" || (id == "custom_frame_rate" && m_frameRate->GetValue() == kCustomFrameRate)) {
        if (m_initialised)
            InitSmpteEncoder();
    } else if (id == kEnableTimecode) {
        UpdateTimecodeOutput();
        FireSignatureChanged();
    }
}

bool CSMPTEEncoder::OnInit()
{
    IDatatype* input = GetInputSignature(kInput)->GetDatatype();
    m_output = GetOutputDatatype<IPCMAudioBuffer>(kOutput);
    m_timecodeOutput = m_enableTimecode->GetValue() ? GetOutputDatatype<ITime>(kTimecodeOutput) : nullptr;
    const IAudioClockInitInfo& clock = ClockInfo(input);
    m_sampleRate = static_cast<std::int32_t>(clock.GetSamplingRate());
    m_samples = std::max(clock.GetNumSamples(), 0);
    counted<IPCMAudioBufferInitInfo> info = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
    info->SetNumberOfSamples(m_samples);
    info->SetSampleRate(m_sampleRate);
    info->SetChannels(1);
    m_output->Done();
    m_output->Init(info.get());
    m_bufferDuration = SamplesToTime(m_samples, m_sampleRate);
    m_initialised = true;
    if (InitSmpteEncoder())
        ResetToTimeCode();
    return true;
}

bool CSMPTEEncoder::InitSmpteEncoder()
{
    m_encoder.reset();
    m_scratch.clear();
    const double rate = EncoderRate(m_frameRate->GetValue(), m_customRate->GetValue());
    if (!(rate > 0)) {
        NotifyError("CSMPTEEncoder::InitSmpteEncoder  - invalid framerate (%f)\n", rate);
        return false;
    }
    const double duration = std::trunc(10'000'000.0 / rate);
    m_frameDuration = duration < 9.2e18 ? static_cast<TIME>(duration) : TIME_INFINITE;
    if (m_frameDuration <= 0) {
        NotifyError("CSMPTEEncoder::InitSmpteEncoder  - invalid smpte frame duration (%lld)\n",
                    static_cast<long long>(m_frameDuration));
        return false;
    }
    const ltc::FrameRate fraction = ltc::MakeFrameRate(rate);
    const int wholeFrames = fraction.WholeFrames();
    // A bit of the 80 of a frame is two half-bits, each at least a sample:
    // a faster rate at this sampling rate would give audio that is no LTC.
    const bool carried = m_sampleRate >= kLeastSamplesPerFrame * rate;
    if (m_sampleRate > 0 && wholeFrames >= 1 && carried)
        m_encoder = ltc::Encoder::Create(m_sampleRate, rate, wholeFrames, fraction.drop);
    if (!m_encoder) {
        NotifyError("CSMPTEEncoder::InitSmpteEncoder - SMPTEDecoderCreate failed\n");
        return false;
    }
    m_scratch.assign(m_encoder->BufferSize(), 0);
    m_byte = 0;
    m_leftover = m_leftoverStart = 0;
    m_encoder->GetTime(m_hours, m_minutes, m_seconds, m_frames);
    return true;
}

void CSMPTEEncoder::ResetToTimeCode()
{
    if (!m_encoder)
        return;
    TIME rest = m_timeCode->GetValue();
    constexpr TIME kHour = 3600 * kTicksPerSecond;
    constexpr TIME kMinute = 60 * kTicksPerSecond;
    m_hours = static_cast<int>(rest / kHour);
    rest -= TIME{m_hours} * kHour;
    m_minutes = static_cast<int>(rest / kMinute);
    rest -= TIME{m_minutes} * kMinute;
    m_seconds = static_cast<int>(rest / kTicksPerSecond);
    rest -= TIME{m_seconds} * kTicksPerSecond;
    m_frames = m_frameDuration > 0 ? static_cast<int>(rest / m_frameDuration) : 0;
    m_encoder->SetTime(m_hours, m_minutes, m_seconds, m_frames);
    m_wordSamplesBefore = 0;
}

bool CSMPTEEncoder::OnExecute()
{
    if (!m_encoder)
        return false;
    const TIME now = PassTime();
    if (m_timecodeOutput) {
        m_timecodeOutput->SetValue(((TIME{m_hours} * 60 + m_minutes) * 60 + m_seconds) * kTicksPerSecond +
                                   TIME{m_frames} * m_frameDuration +
                                   (m_wordSamplesBefore != 0 ? SamplesToTime(m_wordSamplesBefore, m_sampleRate) : 0));
        m_timecodeOutput->SetCreationTime(now);
    }
    const auto samples = static_cast<std::size_t>(m_samples);
    std::size_t at = std::min(samples, m_leftover);
    if (at > 0)
        m_output->ConvertFrom16s(m_scratch.data() + m_leftoverStart, 0, static_cast<std::int32_t>(at), 1);
    m_leftoverStart += at;
    m_leftover -= at;
    // Samples of the word in hand that this buffer gives before its end: the
    // next buffer's first sample is that far into it.
    std::int64_t wordSamples = m_wordSamplesBefore + static_cast<std::int64_t>(samples);
    while (at < samples) {
        const std::size_t made = m_encoder->EncodeByte(m_byte, m_scratch.data());
        const std::size_t given = std::min(samples - at, made);
        m_output->ConvertFrom16s(m_scratch.data(), static_cast<std::int32_t>(at), static_cast<std::int32_t>(at + given),
                                 1);
        at += given;
        m_leftoverStart = given;
        m_leftover = made - given;
        if (++m_byte == kWordBytes) {
            m_byte = 0;
            m_encoder->NextFrame();
            m_encoder->GetTime(m_hours, m_minutes, m_seconds, m_frames);
            // The samples after the word's end (before it, when some of
            // its last ones wait for the next buffer).
            wordSamples = static_cast<std::int64_t>(samples - at) - static_cast<std::int64_t>(m_leftover);
        }
    }
    m_wordSamplesBefore = wordSamples;
    m_output->SetCreationTime(now);
    m_output->SetDuration(m_bufferDuration);
    return true;
}

void CSMPTEEncoder::OnDone()
{
    m_encoder.reset();
    m_scratch.clear();
    m_output = nullptr;
    m_timecodeOutput = nullptr;
    m_initialised = false;
}

// ---- Generator -----------------------------------------------------------------------

CTimeCodeGenerator::CTimeCodeGenerator(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CTimeCodeGenerator::InitSignature()
{
    RegisterInput(ClockInput());
    m_timeCode = RegisterKernelParameter<ITime>(TimeCodeParameter(), "time", TIME{0});
    RegisterParameter(ResetParameter());
    RegisterKernelOutput(TimecodeOutput(), "time");
}

void CTimeCodeGenerator::CheckSignature()
{
    GetInputSignature(kInput);
    m_timeCode = GetParameterDatatype<ITime>(kTimeCode);
    GetParameterSignature(kReset);
    GetOutputSignature(kTimecodeOutput);
}

void CTimeCodeGenerator::DoneSignature() { m_timeCode = nullptr; }

void CTimeCodeGenerator::OnChangedParameter(const std::string& id)
{
    if (id == kReset && m_initialised) {
        m_counted = 0;
        m_start = m_timeCode->GetValue();
    }
}

bool CTimeCodeGenerator::OnInit()
{
    m_input = GetInputDatatype<IAudioClock>(kInput);
    m_output = GetOutputDatatype<ITime>(kTimecodeOutput);
    const IAudioClockInitInfo& clock = ClockInfo(m_input);
    m_sampleRate = static_cast<std::int32_t>(clock.GetSamplingRate());
    m_samples = clock.GetNumSamples();
    m_counted = 0;
    m_start = m_timeCode->GetValue();
    m_initialised = true;
    return true;
}

bool CTimeCodeGenerator::OnExecute()
{
    const TIME now = PassTime();
    // The infinite time without a rate, and at the end of TIME.
    TIME value = SamplesToTime(m_counted, m_sampleRate);
    if (value != TIME_INFINITE && __builtin_add_overflow(m_start, value, &value))
        value = m_start > 0 ? TIME_INFINITE : -TIME_INFINITE;
    m_output->SetValue(value);
    m_counted += m_samples;
    // The clock's times, the pass's creation time.
    m_output->SetCreationTime(now);
    m_output->SetPresentationTime(m_input->GetPresentationTime());
    m_output->SetMediaTime(m_input->GetMediaTime());
    m_output->SetDuration(m_input->GetDuration());
    m_output->SetMediaDuration(m_input->GetMediaDuration());
    return true;
}

void CTimeCodeGenerator::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_initialised = false;
}

}  // namespace Qev
