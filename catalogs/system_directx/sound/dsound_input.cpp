#include "catalogs/system_directx/sound/dsound_input.h"

#include <limits>
#include <string>

#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IKernelServices.h"
#include "sdk/block_limits.h"

namespace Qev::directx {

namespace {

constexpr const char* kDevice = "device";
constexpr const char* kSamples = "samples";
constexpr const char* kRate = "samplingrate";
constexpr const char* kChannels = "num_channels";
constexpr const char* kPhysicalDuration = "physical_buffer_duration";
constexpr const char* kMaxDelay = "max_delay";
constexpr const char* kOutput = "audio_stream";

constexpr const char* kInitFailed = "Error occurred when initializing the %s block : %s\n";
constexpr const char* kNotPositive = "the parameter \"%s\" must be greater than 0 (it is %d)";
constexpr const char* kCaptureStopped = "%s: the capture endpoint stopped while capturing: %s\n";
constexpr const char* kNotOpened = "%s: the capture endpoint did not open: %s\n";

// The value of a parameter that divides the ring's sizes: refused unless
// positive, and past its limit (a patch file written before the parameter
// had its bound stores a domain without it).
std::int32_t Positive(const IInt* parameter, const char* id, std::int32_t fallback,
                      std::int32_t limit = std::numeric_limits<std::int32_t>::max())
{
    const std::int32_t value = parameter ? parameter->GetValue() : fallback;
    if (value <= 0)
        throw CLogicExceptionImpl(kNotPositive, id, value);
    if (value > limit)
        throw CLogicExceptionImpl("%s", limits::PastLimitText("the parameter \"" + std::string(id) + "\"", value,
                                                              limit)
                                            .c_str());
    return value;
}

}  // namespace

CDSoundInputImpl::CDSoundInputImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
    m_format = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
}

CDSoundInputImpl::~CDSoundInputImpl() { OnDone(); }

void CDSoundInputImpl::InitSignature()
{
    m_deviceName = RegisterStringParameter(
        pin_info(kDevice).opens(OPENED_DEVICE).name("Device").description("Virtual Device").run_time(false), "");
    pin_info samples(kSamples);
    samples.name("Samples").description("Samples").run_time(false);
    samples.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxBufferSamples, true).bounds(BOUNDED_MEMORY, limits::kMaxBufferSamples);
    m_samples = RegisterIntParameter(samples, kDefaultInputSamples);
    pin_info rate(kRate);
    rate.name("Sampling rate").description("Sampling rate").run_time(false);
    rate.int_domain(true).lower_bound(1, true).upper_bound(limits::kMaxSamplingRate, true).bounds(BOUNDED_MEMORY, limits::kMaxSamplingRate);
    m_rate = RegisterIntParameter(rate, kDefaultInputRate);
    pin_info channels(kChannels);
    channels.name("Num. channels").description("Number of audio channels").run_time(false);
    channels.int_domain(true).lower_bound(1, true);
    channels.bounds(BOUNDED_MEMORY, limits::kMaxAudioChannels);
    m_channels = RegisterIntParameter(channels, kDefaultInputChannels);
    m_physicalDuration = RegisterKernelParameter<ITime>(
        pin_info(kPhysicalDuration).name("Physical buffer duration").description("Physical buffer duration")
            .run_time(false)
            .bounds(BOUNDED_MEMORY, kLongestPhysicalBuffer),
        "time", kDefaultInputPhysicalDuration);
    // The captured buffers that wait for the block: as many as the delay holds.
    m_maxDelay = RegisterKernelParameter<ITime>(
        pin_info(kMaxDelay).name("Delay").description("Delay").run_time(false).bounds(BOUNDED_QUEUE, kLongestPhysicalBuffer),
        "time", kDefaultInputMaxDelay);
    RegisterOutput(pin_info(kOutput).name("Output").description("Output").audio_buffer_type());
}

void CDSoundInputImpl::DoneSignature()
{
    m_deviceName = nullptr;
    m_samples = m_rate = m_channels = nullptr;
    m_physicalDuration = m_maxDelay = nullptr;
}

void CDSoundInputImpl::CheckSignature()
{
    DoneSignature();
    m_samples = GetParameterDatatype<IInt>(kSamples);
    m_rate = GetParameterDatatype<IInt>(kRate);
    m_deviceName = GetParameterDatatype<IString>(kDevice);
    m_physicalDuration = GetParameterDatatype<ITime>(kPhysicalDuration);
    m_maxDelay = GetParameterDatatype<ITime>(kMaxDelay);
    m_channels = GetParameterDatatype<IInt>(kChannels);
}

bool CDSoundInputImpl::OnInit()
{
    OnDone();
    try {
        const std::int32_t samples = Positive(m_samples, kSamples, kDefaultInputSamples, limits::kMaxBufferSamples);
        const std::int32_t rate = Positive(m_rate, kRate, kDefaultInputRate, limits::kMaxSamplingRate);
        const std::int32_t channels = Positive(m_channels, kChannels, kDefaultInputChannels);
        m_held.reset(GetKernelServices()->CreateDevice("system", "dsoundinput_device",
                                                       m_deviceName ? m_deviceName->GetValue() : ""));
        m_device = CheckCastResult(dynamic_cast<IDSoundInputDevice*>(m_held.get()));
        m_device->SetSamplesPerBuffer(samples);
        m_device->SetSamplingRate(rate);
        m_device->SetMaxDelay(m_maxDelay ? m_maxDelay->GetValue() : kDefaultInputMaxDelay);
        m_device->SetNumChannels(static_cast<std::uint16_t>(channels > 0xFFFF ? 0 : channels));
        m_device->SetPhysicalBufferDuration(m_physicalDuration ? m_physicalDuration->GetValue()
                                                               : kDefaultInputPhysicalDuration);
        m_device->Init(GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest());
        m_output = GetOutputDatatype<IAudioBuffer>(kOutput);
        m_format->SetChannels(channels);
        m_format->SetSamplesPerChannel(samples);
        m_format->SetSamplingRate(static_cast<double>(rate));
        m_output->Init(m_format.get());
    } catch (const IException& e) {
        NotifyError(kInitFailed, kInputBlockName, e.GetDescription());
        OnDone();
        return false;
    }
    m_failurePosted = false;
    return true;
}

bool CDSoundInputImpl::OnStart()
{
    if (!m_device)
        return false;
    if (m_device->Start())
        return true;
    auto* device = dynamic_cast<CDSoundInputDeviceImpl*>(m_device);
    NotifyError(kNotOpened, kInputBlockName, device ? device->StartFailure().c_str() : "");
    return false;
}

bool CDSoundInputImpl::OnExecute()
{
    if (!m_device || !m_output)
        return true;
    if (!m_failurePosted) {
        if (auto* device = dynamic_cast<CDSoundInputDeviceImpl*>(m_device)) {
            const std::string failure = device->Failure();
            if (!failure.empty()) {
                m_failurePosted = true;
                NotifyError(kCaptureStopped, kInputBlockName, failure.c_str());
                return true;
            }
        }
    }
    IAudioBuffer* buffer = m_device->GetBuffer();
    if (!buffer)
        return true;
    SwapDatatype(m_output, buffer);
    m_device->ReleaseBuffer(buffer);
    buffer->Release();  // GetBuffer's reference
    if (IClock* clock = GetClock())
        m_output->SetCreationTime(clock->GetTime());
    if (m_device->HasBuffers())
        RequestActivation();
    return true;
}

void CDSoundInputImpl::OnStop()
{
    if (m_device)
        m_device->Stop();
}

void CDSoundInputImpl::OnDone()
{
    if (m_device)
        m_device->Done();
    m_device = nullptr;
    m_held.reset();
    m_output = nullptr;
}

}  // namespace Qev::directx
