#include "catalogs/steinberg/blocks/asio_input.h"

#include <string>
#include <utility>

#include <limits>

#include "catalogs/steinberg/catalog/steinberg_texts.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IClock.h"
#include "qev/IKernelServices.h"
#include "sdk/block_limits.h"
#include "sdk/dropped_frames.h"

namespace Qev::steinberg {

namespace {

constexpr const char* kDevice = "device";
constexpr const char* kSampleRate = "sample_rate";
constexpr const char* kBufferSizeMode = "buffersizemode";
constexpr const char* kMaxDequeSize = "max_deque_size";
constexpr const char* kOutputType = "type_of_output";
constexpr const char* kPCMType = "pcm_type";
constexpr const char* kAudioOutput = "audio_stream";
constexpr const char* kPCMOutput = "output_pcm_buffer";

constexpr const char* kInitFailed = "Error occurred when initializing the ASIO device : %s\n";
constexpr const char* kReadFailed = "Reading from ASIO device failed: %s\r\n";
constexpr const char* kDeviceStopped = "The ASIO device \"%s\" stopped capturing: %s\n";
constexpr const char* kPreferredSize = "The ASIO preferred buffer size is %d samples.\r\n";
constexpr const char* kPCMUnsupported =
    "The PCM format of output datatype is not supported by ASIO input channels.\r\n";
constexpr TIME kInfiniteTime = std::numeric_limits<TIME>::max();
constexpr double kTimeUnitsPerSecond = 10000000.0;

}  // namespace

CASIOInputImpl::CASIOInputImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CASIOInputImpl::~CASIOInputImpl() { OnDone(); }

bool CASIOInputImpl::PCM() const { return m_outputType && m_outputType->GetValue() != 0; }

void CASIOInputImpl::InitSignature()
{
    m_device = RegisterStringParameter(pin_info(kDevice).opens(OPENED_DEVICE).name(kDeviceName).description(kDeviceDescription), "");
    pin_info rate(kSampleRate);
    rate.name(kSampleRateName).description(kSampleRateDescription);
    rate.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxSamplingRate, true).bounds(BOUNDED_MEMORY, limits::kMaxSamplingRate);
    m_sampleRate = RegisterIntParameter(rate, kDefaultInputSampleRate);
    pin_info mode(kBufferSizeMode);
    mode.name("BufferSizeMode")
        .description("The ASIO driver provides some hints about the available buffer sizes. This option let the user "
                     "choose among the provided alternatives (min, max, preferred).\nThe auto setting let the Qevra "
                     "device choose a buffer size which might not match any of the ASIO options.")
        .run_time(false)
        .combo({"Min", "Max", "Preferred", "Auto"}, true, true);
    m_bufferSizeMode = RegisterIntParameter(mode, kDefaultBufferSizeMode);
    pin_info queue(kMaxDequeSize);
    queue.name("MaxQueueSize")
        .description("Specifies the maximum number of buffers that are stored by the device. During normal "
                     "operations the device should not need to store buffers, as the block should be activated "
                     "once for each incoming buffer. However, under load conditions, the block might be activated "
                     "at a slower rate, thus, the device can store some buffers waiting for their later "
                     "processing. Use 0 to specify the default bound of 64 buffers, any positive number to specify "
                     "a bound for the queue.")
        .run_time(true)
        .bounds(BOUNDED_QUEUE, limits::kMaxQueuedBuffers, kNoLimitQueueSize)
        .int_domain(true)
        .lower_bound(0, true);
    m_maxDequeSize = RegisterIntParameter(queue, kDefaultMaxDequeSize);
    pin_info type(kOutputType);
    type.name("Output type")
        .description("Specifies the type of output (Audio or PCM)")
        .run_time(false)
        .combo({"Audio buffer", "PCM audio buffer"}, true, true);
    m_outputType = RegisterIntParameter(type, kDefaultPinType);
    DeclareOutputOfType();
}

void CASIOInputImpl::DeclareOutputOfType()
{
    if (PCM()) {
        pin_info format(kPCMType);
        format.name("PCMSampleFormat")
            .description("Specifies the format of each sample of the output PCM audio buffer")
            .run_time(false)
            .combo({"8 bits unsigned", "8 bits signed", "16 bits unsigned", "16 bits signed",
                    "24 bits unsigned (unpacked, 32bits storage)", "24 bits signed (unpacked, 32bits storage)",
                    "24 bits unsigned (packed, 24bits storage)", "24 bits signed (packed, 24bits storage)",
                    "32 bits unsigned", "32 bits signed", "32 bits float"},
                   true, true);
        m_pcmType = RegisterIntParameter(format, kDefaultPCMType);
        RegisterOutput(pin_info(kPCMOutput).name("PCM Buffer").description(kInputStreamDescription).pcm_audio_buffer_type());
    } else {
        m_pcmType = nullptr;
        RegisterOutput(
            pin_info(kAudioOutput).name(kInputStreamName).description(kInputStreamDescription).audio_buffer_type());
    }
}

void CASIOInputImpl::DoneSignature()
{
    m_device = nullptr;
    m_sampleRate = m_bufferSizeMode = m_maxDequeSize = m_outputType = m_pcmType = nullptr;
}

void CASIOInputImpl::CheckSignature()
{
    DoneSignature();
    m_device = GetParameterDatatype<IString>(kDevice);
    m_sampleRate = GetParameterDatatype<IInt>(kSampleRate);
    m_bufferSizeMode = GetParameterDatatype<IInt>(kBufferSizeMode);
    m_maxDequeSize = GetParameterDatatype<IInt>(kMaxDequeSize);
    m_outputType = GetParameterDatatype<IInt>(kOutputType);
    if (PCM())
        m_pcmType = GetParameterDatatype<IInt>(kPCMType);
}

void CASIOInputImpl::OnChangedParameter(const std::string& id)
{
    if (id == kMaxDequeSize) {
        if (IsRunning() && m_asio && m_maxDequeSize)
            m_asio->SetMaxDequeSize(m_maxDequeSize->GetValue());
        return;
    }
    if (id != kOutputType || IsRunning())
        return;
    auto& signature = Signature();
    if (signature.GetParameters()->Contains(kPCMType))
        signature.RemoveParameter(kPCMType);
    for (const char* output : {kAudioOutput, kPCMOutput})
        if (signature.GetOutputs()->Contains(output))
            signature.RemoveOutput(output);
    DeclareOutputOfType();
    FireSignatureChanged();
}

bool CASIOInputImpl::OnInit()
{
    m_stoppedTold = false;
    OnDone();
    try {
        IKernelServices* services = GetKernelServices();
        m_held.reset(services->CreateDevice("Steinberg", "asio_device", m_device ? m_device->GetValue() : ""));
        m_asio = CheckCastResult(dynamic_cast<IASIODevice*>(m_held.get()));
        m_asio->SetSampleRate(m_sampleRate ? m_sampleRate->GetValue() : kDefaultInputSampleRate);
        const std::int32_t mode = m_bufferSizeMode ? m_bufferSizeMode->GetValue() : kDefaultBufferSizeMode;
        m_asio->SetBufferSizeMode(mode);
        m_asio->SetMaxDequeSize(m_maxDequeSize ? m_maxDequeSize->GetValue() : kDefaultMaxDequeSize);
        // Open counts this block as a user even when the driver fails to start.
        m_opened = true;
        m_asio->Open(true);
        const std::int32_t channels = m_asio->GetInputChannelCount();
        const std::int32_t rate = m_asio->GetSampleRate();
        const std::int32_t size = m_asio->GetBufferSize();
        if (PCM()) {
            m_pcm = GetOutputDatatype<IPCMAudioBuffer>(kPCMOutput);
            counted<IPCMAudioBufferInitInfo> info = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
            info->SetChannels(static_cast<std::uint16_t>(channels));
            info->SetSampleRate(rate);
            info->SetNumberOfSamples(size);
            info->SetSampleFormat(m_pcmType ? m_pcmType->GetValue() : kDefaultPCMType);
            m_pcm->Done();
            m_pcm->Init(info.get());
            m_output = m_pcm;
        } else {
            m_audio = GetOutputDatatype<IAudioBuffer>(kAudioOutput);
            counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
            info->SetChannels(channels);
            info->SetSamplingRate(rate);
            info->SetSamplesPerChannel(size);
            m_audio->Done();
            m_audio->Init(info.get());
            m_output = m_audio;
        }
        if (mode == kBufferSizePreferred)
            NotifyInfo(kPreferredSize, size);
        if (m_pcm && !m_asio->IsInputPCMFormatSupported(m_pcm))
            NotifyWarning("%s", kPCMUnsupported);
        m_bufferDuration = rate > 0 ? static_cast<TIME>(static_cast<double>(size) * kTimeUnitsPerSecond / rate) : 0;
        m_nextPresentation = 0;
    } catch (const IException& e) {
        NotifyError(kInitFailed, e.GetDescription());
        OnDone();
        return false;
    }
    return true;
}

bool CASIOInputImpl::OnStart()
{
    if (m_asio)
        m_asio->SetActivationRequest(GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest());
    return true;
}

bool CASIOInputImpl::OnExecute()
{
    if (!m_asio || !m_output)
        return true;
    if (DeviceStopped())
        return true;
    std::int64_t total = 0;
    if (const std::int64_t dropped = m_asio->DroppedInputBuffers(&total))
        NotifyWarning("%s",
                      DroppedFramesText("ASIO input", "buffers", dropped, total, m_asio->InputQueueBound()).c_str());
    try {
        const bool read = m_pcm ? m_asio->ReadPCM(m_pcm) : m_asio->ReadAudio(m_audio);
        if (!read)
            return true;
        m_output->SetPresentationTime(m_nextPresentation);
        m_output->SetDuration(m_bufferDuration);
        m_output->SetMediaDuration(kInfiniteTime);
        m_output->SetMediaTime(m_bufferDuration);
        if (IClock* clock = GetClock())
            m_output->SetCreationTime(clock->GetTime());
        m_nextPresentation += m_bufferDuration;
        if (m_asio->GetQueuedInputBufferCount() >= 1)
            RequestActivation();
    } catch (const IException& e) {
        NotifyError(kReadFailed, e.GetDescription());
    }
    return true;
}

bool CASIOInputImpl::DeviceStopped()
{
    const std::string reason = m_asio->GetStoppedReason();
    if (!reason.empty() && !std::exchange(m_stoppedTold, true))
        NotifyError(kDeviceStopped, m_device ? m_device->GetValue() : "", reason.c_str());
    return !reason.empty();
}

// A stopped block is activated no more: the device forgets the request.
void CASIOInputImpl::OnStop()
{
    if (m_asio)
        m_asio->SetActivationRequest(nullptr);
}

void CASIOInputImpl::OnDone()
{
    if (m_asio) {
        m_asio->SetActivationRequest(nullptr);
        if (m_opened)
            m_asio->Close(true);
    }
    m_opened = false;
    m_asio = nullptr;
    m_held.reset();
    m_output = nullptr;
    m_audio = nullptr;
    m_pcm = nullptr;
}

}  // namespace Qev::steinberg
