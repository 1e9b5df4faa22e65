#include "catalogs/varlo/ltc/smpte_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/objects/exception_impl.h"

namespace Qev {

using namespace varlo;

namespace {

constexpr const char* kInput = "input";
constexpr const char* kOutput = "output";
constexpr const char* kOffsetOutput = "output_offset";
constexpr const char* kLockedOutput = "output_locked";
constexpr const char* kTrack = "time_code_track";
constexpr const char* kCorrection = "output_correction_mode";
constexpr const char* kEnableLocked = "enable_output_locked";
constexpr const char* kOlderOffsetSwitch = "enable_output_offset";

constexpr std::int32_t kDefaultFrameRate = kPalFrameRate;
constexpr double kDefaultCustomRate = 25.0;
constexpr std::size_t kChunk = 1024;
constexpr std::uint32_t kClassBitmap = 102;
constexpr std::uint32_t kLockedBitmap = 103;
constexpr std::uint32_t kUnlockedBitmap = 104;

// The rate of each choice as the decoder reads it (NSTC at 29.97).
double DecoderRate(std::int32_t choice, double custom)
{
    switch (choice) {
    case kCustomFrameRate: return custom;
    case kFilmFrameRate: return 24.0;
    case kNtscFrameRate: return 29.97;
    case kPalFrameRate: return 25.0;
    case kAtsc30FrameRate: return 30.0;
    default: return 0.0;
    }
}

}  // namespace

CSMPTEDecoder::CSMPTEDecoder(const OBJECT_CREATIONCTX* context) : CTimecodeBlock(context) { ActivateOn({kInput}); }

void CSMPTEDecoder::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Audio Stream")
                      .description("The input audio stream which should contain the SMPTE timecode track")
                      .type_catalog_id("base")
                      .type_class_id("pcm_audio_buffer")
                      .required(true));
    RegisterKernelOutput(pin_info(kOutput).name("Timecode").description("The decoded timecode"), "time");
    pin_info track(kTrack);
    track.name("TimeCode Track")
        .description("The zero-based index of the timecode track. If it is greater than the number of available "
                     "channels, the last channel will be used.");
    track.int_domain(true).lower_bound(0, true);
    m_track = RegisterIntParameter(track, 0);
    pin_info mode(kCorrection);
    mode.name("Output correction mode")
        .description("In general the SMPTE timecode might be not aligned with the audio buffer. This parameter "
                     "specifies how to cope with this issue.\r\nNone: the error caused by this misalignemnt is "
                     "neglected\r\nOutput offset: an addition output is added to the block. The output specifies "
                     "where the SMPTE timecode started with respecte to first sample of the audio buffer. The offset "
                     "might be negative\r\nBuffer start: the output timeoeis adjusted such that it can be "
                     "interpreted as the timecode assigned to the first sample of the buffer\r\n")
        .run_time(false);
    mode.combo({"None", "Output offset", "Buffer start"}, true, true);
    m_correctionMode = RegisterIntParameter(mode, m_rememberedMode);
    m_enableLocked = RegisterBoolParameter(
        pin_info(kEnableLocked).name("Enable Output Locked")
            .description("Enable/disable an output providing info about whether the SMPTE signale has beed locked")
            .run_time(false),
        false);
    DeclareFrameRateParameter(kDefaultFrameRate);
    DeclareCustomFrameRateParameter(kDefaultCustomRate);
    DeclareOptionalOutputs();
}

void CSMPTEDecoder::DeclareOptionalOutputs()
{
    const bool offset = m_correctionMode->GetValue() == kOutputOffset;
    const bool locked = m_enableLocked->GetValue();
    if (offset && !FindOutputSignature(kOffsetOutput))
        RegisterKernelOutput(pin_info(kOffsetOutput).name("Offset")
                                 .description("The offset (in samples) of the SMPTE frame with respect to the buffer "
                                              "start"),
                             "int");
    else if (!offset && FindOutputSignature(kOffsetOutput))
        Signature().RemoveOutput(kOffsetOutput);
    if (locked && !FindOutputSignature(kLockedOutput))
        RegisterKernelOutput(pin_info(kLockedOutput).name("Locked")
                                 .description("Provide a flag specifying whether the SMPTE has been detected (output "
                                              "is TRUE) or not (output is FALSE)"),
                             "bool");
    else if (!locked && FindOutputSignature(kLockedOutput))
        Signature().RemoveOutput(kLockedOutput);
}

void CSMPTEDecoder::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    m_track = GetParameterDatatype<IInt>(kTrack);
    if (auto* older = FindParameterDatatype<IBool>(kOlderOffsetSwitch)) {
        m_rememberedMode = older->GetValue() ? kOutputOffset : kNoCorrection;
        throw CLogicExceptionImpl("ILogicException");
    }
    m_correctionMode = GetParameterDatatype<IInt>(kCorrection);
    m_enableLocked = GetParameterDatatype<IBool>(kEnableLocked);
    BindTimecodeParameters(false);
    if (m_correctionMode->GetValue() == kOutputOffset)
        GetOutputSignature(kOffsetOutput);
    if (m_enableLocked->GetValue())
        GetOutputSignature(kLockedOutput);
}

void CSMPTEDecoder::DoneSignature()
{
    m_track = nullptr;
    m_correctionMode = nullptr;
    m_enableLocked = nullptr;
    ReleaseTimecodeParameters();
    for (const char* id : {kOffsetOutput, kLockedOutput})
        if (FindOutputSignature(id))
            Signature().RemoveOutput(id);
}

void CSMPTEDecoder::OnChangedParameter(const std::string& id)
{
    if (id == kCorrection || id == kEnableLocked) {
        if (!m_initialised)
            DeclareOptionalOutputs();
        FireSignatureChanged();
    } else if ((id == "frame_rate" || (id == "custom_frame_rate" && m_frameRate->GetValue() == kCustomFrameRate)) &&
               m_initialised) {
        m_decoder.reset();
        InitSmpteDecoder();
    }
}

bool CSMPTEDecoder::OnInit()
{
    m_input = GetInputDatatype<IPCMAudioBuffer>(kInput);
    m_output = GetOutputDatatype<ITime>(kOutput);
    auto* info = dynamic_cast<IPCMAudioBufferInitInfo*>(m_input->GetInitInfo());
    if (!info)
        throw CCastExceptionImpl();
    m_sampleRate = info->GetSampleRate();
    m_channels = std::max<std::int32_t>(info->GetChannels(), 1);
    m_samples = std::max(info->GetNumberOfSamples(), 0);
    m_converted.assign(static_cast<std::size_t>(m_samples) * static_cast<std::size_t>(m_channels), 0);
    m_track16.assign(m_channels > 1 ? static_cast<std::size_t>(m_samples) : 0, 0);
    m_initialised = true;
    m_locked = false;
    InitSmpteDecoder();
    m_offsetOutput = m_correctionMode->GetValue() == kOutputOffset ? GetOutputDatatype<IInt>(kOffsetOutput) : nullptr;
    m_lockedOutput = m_enableLocked->GetValue() ? GetOutputDatatype<IBool>(kLockedOutput) : nullptr;
    ShowLockState();
    return true;
}

bool CSMPTEDecoder::InitSmpteDecoder()
{
    m_decoder.reset();
    const double rate = DecoderRate(m_frameRate->GetValue(), m_customRate->GetValue());
    if (!(rate > 0)) {
        NotifyError("CSMPTEDecoder::InitSmpteDecoder - invalid framerate (%f)\n", rate);
        return false;
    }
    m_rate = ltc::MakeFrameRate(rate);
    const double perChunk =
        static_cast<double>(std::min<std::int32_t>(m_samples, kChunk)) * rate / static_cast<double>(m_sampleRate);
    if (!(perChunk > 0) || !std::isfinite(perChunk)) {
        NotifyError("CSMPTEDecoder::InitSmpteDecoder - invalid numFramesPerBuffer (%f)\n", perChunk);
        return false;
    }
    const double queue = perChunk >= 1 ? std::ceil(perChunk) : std::ceil(1.0 / perChunk);
    m_frameSamples = static_cast<std::int64_t>(std::trunc(m_sampleRate / rate));
    m_written = m_bufferStart = m_lastEnd = 0;
    if (queue <= 1e6 && m_frameSamples >= 1 && m_frameSamples <= 0x7FFFFFFF)
        m_decoder = ltc::Decoder::Create(static_cast<int>(m_frameSamples), static_cast<int>(queue));
    if (!m_decoder) {
        NotifyError("CSMPTEDecoder::InitSmpteDecoder - SMPTEDecoderCreate failed\n");
        return false;
    }
    return true;
}

bool CSMPTEDecoder::OnExecute()
{
    if (!m_decoder)
        return false;
    const TIME now = PassTime();
    const std::int32_t track = std::min(m_track->GetValue(), m_channels - 1);
    m_input->ConvertTo16s(m_converted.data(), m_channels);
    std::int16_t* samples = m_converted.data();
    if (m_channels > 1) {
        for (std::size_t k = 0; k < m_track16.size(); ++k)
            m_track16[k] = m_converted[k * static_cast<std::size_t>(m_channels) + static_cast<std::size_t>(track)];
        samples = m_track16.data();
    }
    const auto count = static_cast<std::size_t>(m_samples);
    bool completed = false;
    std::int64_t offset = 0;
    TIME time = 0;
    ltc::Word word;
    for (std::size_t at = 0; at < count; at += kChunk) {
        const std::size_t chunk = std::min(kChunk, count - at);
        m_decoder->Write(samples + at, chunk, m_written);
        m_written += static_cast<std::int64_t>(chunk);
        while (m_decoder->Read(word)) {
            m_lastEnd = word.end;
            if (!completed) {
                completed = true;
                offset = word.start - m_bufferStart;
                time = ltc::WordTime(word, m_rate);
            }
        }
    }
    m_bufferStart += m_samples;
    const bool locked =
        m_bufferStart > 3 * m_frameSamples && std::llabs(m_bufferStart - m_lastEnd) < 3 * m_frameSamples;
    if (locked && completed) {
        if (m_offsetOutput) {
            m_offsetOutput->SetValue(static_cast<std::int32_t>(offset));
            m_offsetOutput->SetCreationTime(now);
        } else if (m_correctionMode->GetValue() == kBufferStart) {
            time += static_cast<TIME>(std::trunc(static_cast<double>(offset) / m_sampleRate * 10'000'000.0));
        }
        m_output->SetValue(time);
        m_output->SetCreationTime(now);
    }
    if (locked != m_locked) {
        m_locked = locked;
        ShowLockState();
    }
    if (m_lockedOutput) {
        m_lockedOutput->SetValue(m_locked);
        m_lockedOutput->SetCreationTime(now);
    }
    return true;
}

void CSMPTEDecoder::ShowLockState()
{
    SetBlockBitmap(m_initialised ? (m_locked ? kLockedBitmap : kUnlockedBitmap) : kClassBitmap);
    NotifyBitmapChanged();
}

void CSMPTEDecoder::OnDone()
{
    m_decoder.reset();
    m_input = nullptr;
    m_output = nullptr;
    m_offsetOutput = nullptr;
    m_lockedOutput = nullptr;
    m_converted.clear();
    m_track16.clear();
    m_initialised = false;
    m_locked = false;
    ShowLockState();
}

}  // namespace Qev
