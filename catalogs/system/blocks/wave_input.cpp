#include "catalogs/system/blocks/wave_input.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "catalogs/system/devices/device_backends.h"
#include "catalogs/system/system_messages.h"
#include "sdk/audio_quantities.h"
#include "sdk/block_limits.h"

namespace Qev::system {

namespace {

constexpr const char* kDevice = "device";
constexpr const char* kRate = "samplingrate";
constexpr const char* kSamples = "samples";
constexpr const char* kChannels = "numchannels";
constexpr const char* kFormat = "pcm_format";
constexpr const char* kDeviceBuffers = "num_device_buffers";
constexpr const char* kBlockBuffers = "num_block_buffers";
constexpr const char* kLostMode = "lost_buffers_mode";
constexpr const char* kLostCountEnabled = "enable_lost_buffers_count";
constexpr const char* kLostCountReset = "reset_lost_buffers_count";
constexpr const char* kOutput = "output";
constexpr const char* kLostCountOutput = "lost_buffers_count";

constexpr const char* kDeviceFailed = "Failed to initialize the device: %s\n";

}  // namespace

CAudioSoundInputImpl::CAudioSoundInputImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CAudioSoundInputImpl::~CAudioSoundInputImpl() { Detach(); }

void CAudioSoundInputImpl::InitSignature()
{
    m_device = RegisterStringParameter(
        pin_info(kDevice).opens(OPENED_DEVICE)
            .name("Device")
            .description("The audio input device to be used. If none is specified (empty string) the default one "
                         "will be used"),
        "");
    m_rate = RegisterIntParameter(
        pin_info(kRate).name("Sampling rate").description("Sampling frequency of the audio signal").run_time(false),
        kDefaultRate);
    m_samples = RegisterIntParameter(pin_info(kSamples)
                                         .name("Samples per buffer")
                                         .description("The number of samples per each audio buffer")
                                         .run_time(false)
                                         .bounds(BOUNDED_MEMORY, limits::kMaxBufferSamples),
                                     kDefaultSamples);
    m_channels = RegisterIntParameter(
        pin_info(kChannels)
            .name("Number of channels")
            .description("Number of channels of the audio signal. Most devices only support mono (1) or setere (2) "
                         "audio")
            .run_time(false)
            .bounds(BOUNDED_MEMORY, limits::kMaxAudioChannels),
        kDefaultChannels);
    std::vector<std::string> formats;
    for (std::int32_t code = 0; code <= PCM_FORMAT_32F; ++code)
        formats.emplace_back(GetPCMSampleFormatLabel(code));
    pin_info format(kFormat);
    format.name("PCM format")
        .description("Specifies the format of the output buffer. The format used internally by the device might "
                     "differ from this; however, the block will try to use the most similar format supported by "
                     "the device")
        .run_time(false);
    format.combo(formats, true, true);
    m_format = RegisterIntParameter(format, kDefaultFormat);
    // A count of buffers, 2 to the most a device's ring holds, changeable
    // while running.
    const auto registerBuffers = [this](const char* id, const char* name, const char* description, std::int32_t value) {
        pin_info buffers(id);
        buffers.name(name).description(description);
        buffers.int_domain(true).lower_bound(2, true).upper_bound(limits::kMaxQueuedBuffers, true).bounds(BOUNDED_QUEUE, limits::kMaxQueuedBuffers);
        return RegisterIntParameter(buffers, value);
    };
    m_deviceBuffers = registerBuffers(
        kDeviceBuffers, "Number of device buffers",
        "The number of buffers affects the internal storage of the device. Increasing this number makes acquisition "
        "more robust with respect to data loss, however it may increase device latency (which may raise up to number "
        "of buffers - 1)",
        kDefaultDeviceBuffers);
    m_blockBuffers = registerBuffers(
        kBlockBuffers, "Number of block buffers",
        "The number of buffers affects the storage of the block. Increasing this number makes acquisition more "
        "robust with respect to data loss, however it may increase block latency (which may raise up to number of "
        "buffers - 1)",
        kDefaultBlockBuffers);
    pin_info lostMode(kLostMode);
    lostMode.name("Lost buffers mode")
        .description("Specifies how to handle the case where buffers are lost. Minimizing delay more buffers are "
                     "lost at the same time, but latency is kept small. Minimizing loss less data is lost, but "
                     "latency remains near its upper bound.");
    lostMode.combo({"Minimize delay", "Minimize data loss"}, true, true);
    m_lostMode = RegisterIntParameter(lostMode, kMinimizeDelay);
    m_lostCountEnabled = RegisterBoolParameter(
        pin_info(kLostCountEnabled)
            .name("Enable lost buffers count")
            .description("If set to true, the block will have an additional output to count the buffers lost by "
                         "the block. Note that the buffers lost by the device are not counted")
            .run_time(false),
        false);
    RegisterOutput(pin_info(kOutput)
                       .name(IDS_WAVE_INPUT_OUTPUT_NAME)
                       .description(IDS_WAVE_INPUT_OUTPUT_DESCRIPTION)
                       .pcm_audio_buffer_type());
    DeclareLostCount(m_lostCountEnabled->GetValue());
}

void CAudioSoundInputImpl::DeclareLostCount(bool enabled)
{
    const bool declared = FindOutputSignature(kLostCountOutput) != nullptr;
    if (enabled && !declared) {
        RegisterParameter(pin_info(kLostCountReset)
                              .name("Reset lost buffers count")
                              .description("Reset the count of audio buffers lost by the block")
                              .design_time(false)
                              .type_catalog_id("kernel")
                              .type_class_id("trigger"));
        RegisterKernelOutput(pin_info(kLostCountOutput)
                                 .name("Lost buffers count")
                                 .description("Output containing the current number of lost buffers"),
                             "int");
    } else if (!enabled && declared) {
        RemoveParameter(kLostCountReset);
        Signature().RemoveOutput(kLostCountOutput);
    }
}

void CAudioSoundInputImpl::CheckSignature()
{
    DoneSignature();
    m_device = GetParameterDatatype<IString>(kDevice);
    m_rate = GetParameterDatatype<IInt>(kRate);
    m_samples = GetParameterDatatype<IInt>(kSamples);
    m_channels = GetParameterDatatype<IInt>(kChannels);
    m_format = GetParameterDatatype<IInt>(kFormat);
    m_deviceBuffers = GetParameterDatatype<IInt>(kDeviceBuffers);
    m_blockBuffers = GetParameterDatatype<IInt>(kBlockBuffers);
    m_lostMode = GetParameterDatatype<IInt>(kLostMode);
    m_lostCountEnabled = GetParameterDatatype<IBool>(kLostCountEnabled);
    if (m_lostCountEnabled->GetValue()) {
        GetParameterDatatype<ITrigger>(kLostCountReset);
        GetOutputDatatype<IInt>(kLostCountOutput);
    }
    GetOutputSignature(kOutput);
}

void CAudioSoundInputImpl::DoneSignature()
{
    m_device = nullptr;
    m_rate = m_samples = m_channels = m_format = m_deviceBuffers = m_blockBuffers = m_lostMode = nullptr;
    m_lostCountEnabled = nullptr;
}

void CAudioSoundInputImpl::OnChangedParameter(const std::string& id)
{
    if (IsRunning()) {
        if (id == kDevice || id == kDeviceBuffers) {
            Detach();
            Attach();
        } else if (id == kLostCountReset) {
            std::lock_guard guard(m_lock);
            m_lost = 0;
        } else if (id == kLostMode && m_lostMode) {
            std::lock_guard guard(m_lock);
            m_lostModeValue = m_lostMode->GetValue();
        }
        return;
    }
    if (id == kLostCountEnabled && m_lostCountEnabled) {
        DeclareLostCount(m_lostCountEnabled->GetValue());
        FireSignatureChanged();
    }
}

bool CAudioSoundInputImpl::OnInit()
{
    // What an Init before left without its Done.
    OnDone();
    try {
        m_output = GetOutputDatatype<IPCMAudioBuffer>(kOutput);
        counted<IPCMAudioBufferInitInfo> info = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
        info->SetSampleRate(m_rate->GetValue());
        info->SetNumberOfSamples(m_samples->GetValue());
        info->SetChannels(static_cast<std::uint16_t>(m_channels->GetValue()));
        info->SetSampleFormat(m_format->GetValue());
        m_lostOutput = m_lostCountEnabled->GetValue() ? GetOutputDatatype<IInt>(kLostCountOutput) : nullptr;
        m_duration = SamplesToTime(m_samples->GetValue(), m_rate->GetValue());
        m_output->Init(info.get());
        const std::int32_t count = std::max(m_blockBuffers->GetValue() - 1, 1);
        // The ring is made at once: past the largest buffer it is refused
        // (a sample takes 8 bytes at most).
        if (!limits::FitsBuffer(std::uint64_t(count),
                                std::uint64_t(std::max(m_samples->GetValue(), 1)) *
                                    std::uint64_t(std::max(m_channels->GetValue(), 1)) * 8)) {
            NotifyError("The %d block buffers of %d samples are past the largest buffer of %llu bytes.\n",
                        m_blockBuffers->GetValue(), m_samples->GetValue(),
                        static_cast<unsigned long long>(limits::kMaxBufferBytes));
            return false;
        }
        std::vector<counted<IPCMAudioBuffer>> ring;
        for (std::int32_t i = 0; i < count; ++i) {
            counted<IPCMAudioBuffer> buffer = NewDatatype<IPCMAudioBuffer>("base", "pcm_audio_buffer");
            buffer->Init(info.get());
            buffer->SetCreationTime(TIME_UNKNOWN);
            ring.push_back(std::move(buffer));
        }
        std::lock_guard guard(m_lock);
        m_ring = std::move(ring);
        m_read = m_write = m_queued = 0;
        m_lostModeValue = m_lostMode->GetValue();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
    Attach();
    return true;
}

void CAudioSoundInputImpl::Attach()
{
    {
        // A device attached again may stop again, and is said again.
        std::lock_guard guard(m_lock);
        m_stopped.clear();
        m_stopTold = false;
    }
    try {
        IDevice* device = GetKernelServices()->CreateDevice("system", device_classes::kWaveInput,
                                                            m_device ? m_device->GetValue() : "");
        m_attached = dynamic_cast<IWaveInputDevice*>(device);
        if (!m_attached)
            return;
        // A refused format is not reported: the block only stays silent.
        m_attached->AddCallback(m_rate->GetValue(), m_samples->GetValue(), m_channels->GetValue(),
                                m_format->GetValue(), m_deviceBuffers->GetValue(), &m_callback);
    } catch (const IException& e) {
        NotifyError(kDeviceFailed, e.GetDescription());
    }
}

void CAudioSoundInputImpl::Detach()
{
    // A device whose opening failed still counts this block among its users.
    if (m_attached)
        m_attached->RemoveCallback(&m_callback);
    m_attached = nullptr;
}

bool CAudioSoundInputImpl::OnStart()
{
    std::lock_guard guard(m_lock);
    m_lost = 0;
    m_read = m_write = m_queued = 0;
    m_stopTold = false;
    return true;
}

bool CAudioSoundInputImpl::OnExecute()
{
    try {
        const TIME now = GetClock()->GetTime();
        bool more = false;
        std::int64_t lost = 0;
        std::string stopped;
        {
            std::lock_guard guard(m_lock);
            if (!m_stopTold && !m_stopped.empty()) {
                stopped.swap(m_stopped);
                m_stopTold = true;
            }
        }
        if (!stopped.empty())
            NotifyError("%s", stopped.c_str());
        {
            std::lock_guard guard(m_lock);
            if (m_queued == 0)
                return true;
            SwapDatatype(m_ring[m_read].get(), m_output);
            m_output->SetCreationTime(now);
            m_output->SetDuration(m_duration);
            m_read = (m_read + 1) % m_ring.size();
            --m_queued;
            more = m_queued > 0;
            lost = m_lost;
        }
        if (more)
            RequestActivation();
        if (m_lostOutput) {
            m_lostOutput->SetValue(static_cast<std::int32_t>(lost));
            m_lostOutput->SetCreationTime(now);
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CAudioSoundInputImpl::OnDone()
{
    Detach();
    m_output = nullptr;
    m_lostOutput = nullptr;
    std::lock_guard guard(m_lock);
    m_ring.clear();
    m_read = m_write = m_queued = 0;
}

void CAudioSoundInputImpl::Captured(const void* data)
{
    {
        std::lock_guard guard(m_lock);
        if (m_ring.empty())
            return;
        const std::size_t capacity = m_ring.size();
        if (m_queued == capacity) {
            if (m_lostModeValue == kMinimizeDataLoss) {
                m_read = (m_read + 1) % capacity;
                --m_queued;
                ++m_lost;
            } else {
                m_lost += static_cast<std::int64_t>(m_queued);
                m_read = m_write;
                m_queued = 0;
            }
        }
        IPCMAudioBuffer* buffer = m_ring[m_write].get();
        try {
            buffer->ConvertFromPCMBuffer(data, m_deviceFormat, m_deviceChannels);
        } catch (const IException&) {
            // Nothing leaves the device's thread: a buffer that cannot be converted is skipped.
            return;
        }
        buffer->SetCreationTime(GetClock()->GetTime());
        m_write = (m_write + 1) % capacity;
        ++m_queued;
    }
    RequestActivation();
}

bool CAudioSoundInputImpl::CCallback::IsFormatAccepted(std::int32_t rate, std::int32_t samples, std::int32_t,
                                                       std::int32_t, std::int32_t)
{
    return m_block.m_rate && m_block.m_samples && rate == m_block.m_rate->GetValue() &&
           samples == m_block.m_samples->GetValue();
}

void CAudioSoundInputImpl::CCallback::OnFormat(std::int32_t, std::int32_t, std::int32_t channels, std::int32_t format,
                                               std::int32_t)
{
    std::lock_guard guard(m_block.m_lock);
    m_block.m_deviceFormat = format;
    m_block.m_deviceChannels = channels;
}

void CAudioSoundInputImpl::CCallback::OnBuffer(const void* data) { m_block.Captured(data); }

void CAudioSoundInputImpl::CCallback::OnStopped(const char* text)
{
    {
        std::lock_guard guard(m_block.m_lock);
        if (m_block.m_stopped.empty())
            m_block.m_stopped = text;
    }
    // Said on the block's thread, at the execution it asks for.
    m_block.RequestActivation();
}

}  // namespace Qev::system
