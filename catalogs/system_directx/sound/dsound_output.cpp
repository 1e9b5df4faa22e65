#include "catalogs/system_directx/sound/dsound_output.h"

#include "catalogs/system_directx/sound/render_sizing.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IKernelServices.h"
#include "sdk/dropped_frames.h"

namespace Qev::directx {

namespace {

constexpr const char* kDevice = "device";
constexpr const char* kVolume = "volume";
constexpr const char* kPhysicalDuration = "physical_buffer_duration";
constexpr const char* kDelay = "delay";
constexpr const char* kInput = "audio_stream";

constexpr const char* kInitFailed = "Error occurred when initializing the %s block : %s\n";
constexpr const char* kNotReadWrite = "ILogicException";
constexpr const char* kRenderStopped = "%s: the render endpoint stopped while playing: %s\n";
constexpr const char* kLateBuffers = "%s: %lld buffers came after their time since the last report (%lld in all): "
                                     "each played behind silence in its place, an underrun (a longer delay leaves "
                                     "the patch more time)\n";
constexpr const char* kMissedFrames = "%s: the sound server played %lld frames without the stream since the last "
                                      "report (%lld in all): the stream's callback was late for them and they "
                                      "were passed over, an underrun; what follows plays in time\n";

}  // namespace

CDSoundOutputImpl::CDSoundOutputImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    m_blockFlag = true;
    ActivateOn({kInput});
}

CDSoundOutputImpl::~CDSoundOutputImpl() { OnDone(); }

void CDSoundOutputImpl::InitSignature()
{
    m_deviceName = RegisterStringParameter(
        pin_info(kDevice).opens(OPENED_DEVICE)
            .name("Device")
            .description("Virtual directsound output device. If this field is empty the output device is selected "
                         "according to Qevra Control Panel")
            .run_time(false),
        "");
    pin_info volume(kVolume);
    volume.name("Volume").description(
        "Volume of audio stream. It's normalized and the value must be included in [0,1] ");
    volume.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_volume = RegisterDoubleParameter(volume, kDefaultOutputVolume);
    m_physicalDuration = RegisterKernelParameter<ITime>(pin_info(kPhysicalDuration)
                                                            .name("Physical buffer duration")
                                                            .description("Physical buffer duration expressed in time units")
                                                            .run_time(false)
                                                            .bounds(BOUNDED_MEMORY, kLongestPhysicalBuffer),
                                                        "time", kDefaultPhysicalBufferDuration);
    m_delay = RegisterKernelParameter<ITime>(
        pin_info(kDelay).name("Delay").description("Delay of output buffer compared to the input stream"), "time",
        kDefaultOutputDelay);
    RegisterInput(pin_info(kInput)
                      .name("Input")
                      .description("Input audio buffer")
                      .required(true)
                      .read_write(true)
                      .audio_buffer_type());
}

void CDSoundOutputImpl::DoneSignature()
{
    m_deviceName = nullptr;
    m_volume = nullptr;
    m_physicalDuration = m_delay = nullptr;
}

void CDSoundOutputImpl::CheckSignature()
{
    DoneSignature();
    m_volume = GetParameterDatatype<IDouble>(kVolume);
    m_deviceName = GetParameterDatatype<IString>(kDevice);
    m_physicalDuration = GetParameterDatatype<ITime>(kPhysicalDuration);
    m_delay = GetParameterDatatype<ITime>(kDelay);
    if (!GetInputSignature(kInput)->IsReadWrite())
        throw CLogicExceptionImpl("%s", kNotReadWrite);
}

void CDSoundOutputImpl::OnChangedParameter(const std::string& id)
{
    if (id != kVolume || !m_device || !m_volume)
        return;
    try {
        m_device->SetVolume(m_volume->GetValue());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CDSoundOutputImpl::OnInit()
{
    OnDone();
    try {
        m_input = GetInputDatatype<IAudioBuffer>(kInput);
        auto* format = CheckCastResult(dynamic_cast<IAudioBufferInitInfo*>(m_input->GetInitInfo()));
        m_held.reset(GetKernelServices()->CreateDevice("system", "dsoundoutput_device",
                                                       m_deviceName ? m_deviceName->GetValue() : ""));
        m_device = CheckCastResult(dynamic_cast<IDSoundOutputDevice*>(m_held.get()));
        m_device->SetSamplesPerBuffer(format->GetSamplesPerChannel());
        m_device->SetSamplingRate(WholeSamplingRate(format->GetSamplingRate()));
        m_device->SetVolume(m_volume ? m_volume->GetValue() : kDefaultOutputVolume);
        m_device->SetPhysicalBufferDuration(m_physicalDuration ? m_physicalDuration->GetValue()
                                                               : kDefaultPhysicalBufferDuration);
        m_device->SetDelay(m_delay ? m_delay->GetValue() : kDefaultOutputDelay);
        m_device->SetClock(GetClock());
        m_device->Init();
        m_failurePosted = false;
    } catch (const IException& e) {
        NotifyError(kInitFailed, kOutputBlockName, e.GetDescription());
        OnDone();
        return false;
    }
    return true;
}

bool CDSoundOutputImpl::OnStart()
{
    if (m_device)
        m_device->Start();
    return true;
}

bool CDSoundOutputImpl::OnExecute()
{
    if (!m_device || !m_input)
        return true;
    if (!m_failurePosted) {
        if (auto* device = dynamic_cast<CDSoundOutputDeviceImpl*>(m_device)) {
            const std::string failure = device->Failure();
            if (!failure.empty()) {
                m_failurePosted = true;
                NotifyError(kRenderStopped, kOutputBlockName, failure.c_str());
            }
        }
    }
    m_device->PlayBuffer(m_input);
    if (auto* device = dynamic_cast<CDSoundOutputDeviceImpl*>(m_device)) {
        std::int64_t total = 0, bound = 0;
        if (const std::int64_t dropped = device->DroppedBuffers(&total, &bound))
            NotifyWarning("%s", DroppedFramesText(kOutputBlockName, "buffers", dropped, total, bound, kPatchGivesMore).c_str());
        if (const std::int64_t late = device->LateBuffers(&total))
            NotifyWarning(kLateBuffers, kOutputBlockName, static_cast<long long>(late), static_cast<long long>(total));
        if (const std::int64_t missed = device->MissedFrames(&total))
            NotifyWarning(kMissedFrames, kOutputBlockName, static_cast<long long>(missed), static_cast<long long>(total));
    }
    return true;
}

void CDSoundOutputImpl::OnStop()
{
    if (m_device)
        m_device->Stop();
}

void CDSoundOutputImpl::OnDone()
{
    if (m_device)
        m_device->Done();
    m_device = nullptr;
    m_held.reset();
    m_input = nullptr;
}

}  // namespace Qev::directx
