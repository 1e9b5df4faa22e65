#include "catalogs/steinberg/blocks/asio_output.h"

#include <string>
#include <utility>

#include "catalogs/steinberg/catalog/steinberg_texts.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IKernelServices.h"
#include "sdk/block_limits.h"
#include "sdk/dropped_frames.h"

namespace Qev::steinberg {

namespace {

constexpr const char* kDevice = "device";
constexpr const char* kMinEnqueueSize = "min_enque_size";
constexpr const char* kMaxEnqueueSize = "max_enque_size";
constexpr const char* kInputType = "type_of_input";
constexpr const char* kAudioInput = "audio_stream";
constexpr const char* kPCMInput = "input_pcm_buffer";

constexpr const char* kInitFailed = "Error occurred when initializing the ASIO device : %s\n";
constexpr const char* kWriteFailed = "Writing to ASIO device failed: %s\r\n";
constexpr const char* kDeviceStopped = "The ASIO device \"%s\" stopped playing: %s\n";
constexpr const char* kPreferredSize = "The ASIO preferred buffer size is %d samples.\r\n";
constexpr const char* kPCMUnsupported =
    "The PCM format of input datatype is not supported by ASIO output channels.\r\n";

pin_info QueueBound(const char* id, const char* name, const char* description, std::int32_t unlimited)
{
    pin_info info(id);
    info.name(name).description(description).run_time(true).int_domain(true).lower_bound(0, true);
    info.bounds(BOUNDED_QUEUE, limits::kMaxQueuedBuffers, unlimited);
    return info;
}

}  // namespace

CASIOOutputImpl::CASIOOutputImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

CASIOOutputImpl::~CASIOOutputImpl() { OnDone(); }

bool CASIOOutputImpl::PCM() const { return m_inputType && m_inputType->GetValue() != 0; }

void CASIOOutputImpl::InitSignature()
{
    m_device = RegisterStringParameter(pin_info(kDevice).opens(OPENED_DEVICE).name(kDeviceName).description(kDeviceDescription), "");
    m_minEnqueue = RegisterIntParameter(
        QueueBound(kMinEnqueueSize, "MinQueueSize",
                   "Specifies the minimum number of buffers that are stored by the device.", 0),
        kDefaultMinEnqueueSize);
    m_maxEnqueue = RegisterIntParameter(
        QueueBound(kMaxEnqueueSize, "MaxQueueSize",
                   "Specifies the maximum number of buffers that are stored by the device.", kNoLimitQueueSize),
        kDefaultMaxEnqueueSize);
    pin_info type(kInputType);
    type.name("Input type")
        .description("Specifies the type of output (Audio or PCM)")
        .run_time(false)
        .combo({"Audio buffer", "PCM audio buffer"}, true, true);
    m_inputType = RegisterIntParameter(type, 0);
    DeclareInputOfType();
}

void CASIOOutputImpl::DeclareInputOfType()
{
    if (PCM())
        RegisterInput(pin_info(kPCMInput).name("PCM Buffer").description(kOutputStreamDescription).pcm_audio_buffer_type());
    else
        RegisterInput(pin_info(kAudioInput)
                          .name(kOutputStreamName)
                          .description(kOutputStreamDescription)
                          .required(true)
                          .audio_buffer_type());
    SetActivatingInput(PCM() ? kPCMInput : kAudioInput, true);
}

void CASIOOutputImpl::DoneSignature()
{
    m_device = nullptr;
    m_minEnqueue = m_maxEnqueue = m_inputType = nullptr;
}

void CASIOOutputImpl::CheckSignature()
{
    DoneSignature();
    m_device = GetParameterDatatype<IString>(kDevice);
    m_minEnqueue = GetParameterDatatype<IInt>(kMinEnqueueSize);
    m_maxEnqueue = GetParameterDatatype<IInt>(kMaxEnqueueSize);
    m_inputType = GetParameterDatatype<IInt>(kInputType);
    SetActivatingInput(PCM() ? kPCMInput : kAudioInput, true);
}

void CASIOOutputImpl::OnChangedParameter(const std::string& id)
{
    if (id == kMinEnqueueSize || id == kMaxEnqueueSize) {
        if (IsRunning() && m_asio && m_minEnqueue && m_maxEnqueue) {
            if (id == kMinEnqueueSize)
                m_asio->SetMinEnqueueSize(m_minEnqueue->GetValue());
            else
                m_asio->SetMaxEnqueueSize(m_maxEnqueue->GetValue());
        }
        return;
    }
    if (id != kInputType || IsRunning())
        return;
    auto& signature = Signature();
    for (const char* input : {kAudioInput, kPCMInput})
        if (signature.GetInputs()->Contains(input)) {
            SetActivatingInput(input, false);
            signature.RemoveInput(input);
        }
    DeclareInputOfType();
    FireSignatureChanged();
}

bool CASIOOutputImpl::OnInit()
{
    m_stoppedTold = false;
    OnDone();
    try {
        std::int32_t samples = 0;
        std::int32_t rate = 0;
        if (PCM()) {
            m_pcm = GetInputDatatype<IPCMAudioBuffer>(kPCMInput);
            auto* format = CheckCastResult(dynamic_cast<IPCMAudioBufferInitInfo*>(m_pcm->GetInitInfo()));
            samples = format->GetNumberOfSamples();
            rate = format->GetSampleRate();
        } else {
            m_audio = GetInputDatatype<IAudioBuffer>(kAudioInput);
            auto* format = CheckCastResult(dynamic_cast<IAudioBufferInitInfo*>(m_audio->GetInitInfo()));
            samples = format->GetSamplesPerChannel();
            rate = static_cast<std::int32_t>(format->GetSamplingRate());
        }
        m_held.reset(GetKernelServices()->CreateDevice("Steinberg", "asio_device", m_device ? m_device->GetValue() : ""));
        m_asio = CheckCastResult(dynamic_cast<IASIODevice*>(m_held.get()));
        m_asio->SetBufferSize(samples);
        m_asio->SetSampleRate(rate);
        m_asio->SetMinEnqueueSize(m_minEnqueue ? m_minEnqueue->GetValue() : kDefaultMinEnqueueSize);
        m_asio->SetMaxEnqueueSize(m_maxEnqueue ? m_maxEnqueue->GetValue() : kDefaultMaxEnqueueSize);
        // Open counts this block as a user even when the driver fails to start.
        m_opened = true;
        m_asio->Open(false);
        NotifyInfo(kPreferredSize, m_asio->GetBufferSize());
        if (m_pcm && !m_asio->IsOutputPCMFormatSupported(m_pcm))
            NotifyWarning("%s", kPCMUnsupported);
    } catch (const IException& e) {
        NotifyError(kInitFailed, e.GetDescription());
        OnDone();
        return false;
    }
    return true;
}

bool CASIOOutputImpl::OnExecute()
{
    if (!m_asio)
        return true;
    if (DeviceStopped())
        return true;
    try {
        if (m_pcm)
            m_asio->WritePCM(m_pcm);
        else if (m_audio)
            m_asio->WriteAudio(m_audio);
    } catch (const IException& e) {
        NotifyError(kWriteFailed, e.GetDescription());
    }
    std::int64_t total = 0;
    if (const std::int64_t dropped = m_asio->DroppedOutputBuffers(&total))
        NotifyWarning("%s", DroppedFramesText("ASIO output", "buffers", dropped, total, m_asio->OutputQueueBound(),
                                              kPatchGivesMore)
                                .c_str());
    return true;
}

bool CASIOOutputImpl::DeviceStopped()
{
    const std::string reason = m_asio->GetStoppedReason();
    if (!reason.empty() && !std::exchange(m_stoppedTold, true))
        NotifyError(kDeviceStopped, m_device ? m_device->GetValue() : "", reason.c_str());
    return !reason.empty();
}

void CASIOOutputImpl::OnDone()
{
    if (m_asio && m_opened)
        m_asio->Close(false);
    m_opened = false;
    m_asio = nullptr;
    m_held.reset();
    m_audio = nullptr;
    m_pcm = nullptr;
}

}  // namespace Qev::steinberg
