#include "catalogs/system/blocks/wave_output.h"

#include <algorithm>

#include "catalogs/system/devices/device_backends.h"
#include "catalogs/system/system_messages.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"

namespace Qev::system {

namespace {

constexpr const char* kDevice = "device";
constexpr const char* kMinimumBuffers = "min_num_device_buffers";
constexpr const char* kDeviceBuffers = "num_device_buffers";
constexpr const char* kInput = "input";

constexpr const char* kDeviceFailed = "Failed to initialize the device: %s\n";
constexpr const char* kLostBuffer = "Lost buffer\n";

}  // namespace

CAudioSoundOutputImpl::CAudioSoundOutputImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
    // Every lost buffer is a warning of its own: the repeat filter would keep
    // all but the first of a run of them quiet.
    EnableRepeatFilter(false);
}

CAudioSoundOutputImpl::~CAudioSoundOutputImpl() { CloseDevice(); }

void CAudioSoundOutputImpl::InitSignature()
{
    m_device = RegisterStringParameter(
        pin_info(kDevice).opens(OPENED_DEVICE)
            .name("Device name")
            .description("The virtual name of the device. If none is specified the default device will be used"),
        "");
    pin_info minimum(kMinimumBuffers);
    minimum.name("Min num device buffers")
        .description("This value affects output latency. When the device is idle, and new data is available from "
                     "Qevra, the device might send this new data out immediately (thus reducing the latency to "
                     "zero) or wait for more buffers to be available. This increase the output latency but makes "
                     "audio more robust when the data is not provided with a stable datarate (e.g., due to high "
                     "computational load)");
    // The buffers the device's queue holds before it plays (0: none).
    minimum.int_domain(true).lower_bound(0, true);
    minimum.bounds(BOUNDED_QUEUE, limits::kMaxQueuedBuffers);
    m_minimumBuffers = RegisterIntParameter(minimum, kDefaultMinimumBuffers);
    pin_info buffers(kDeviceBuffers);
    buffers.name("Num device buffers")
        .description("The maximum number of buffers stored by the device. This may affect data loss");
    buffers.int_domain(true).lower_bound(2, true).upper_bound(limits::kMaxQueuedBuffers, true).bounds(BOUNDED_QUEUE, limits::kMaxQueuedBuffers);
    m_deviceBuffers = RegisterIntParameter(buffers, kDefaultDeviceBuffers);
    // The pool buffers exchange their memory with the input's: the input is
    // written, and other readers of the same output get values of their own.
    RegisterInput(pin_info(kInput)
                      .name(IDS_WAVE_INPUT_OUTPUT_NAME)
                      .description(IDS_WAVE_INPUT_OUTPUT_DESCRIPTION)
                      .required(true)
                      .read_write(true)
                      .pcm_audio_buffer_type());
}

void CAudioSoundOutputImpl::CheckSignature()
{
    DoneSignature();
    m_device = GetParameterDatatype<IString>(kDevice);
    m_deviceBuffers = GetParameterDatatype<IInt>(kDeviceBuffers);
    m_minimumBuffers = GetParameterDatatype<IInt>(kMinimumBuffers);
    GetInputSignature(kInput);
}

void CAudioSoundOutputImpl::DoneSignature()
{
    m_device = nullptr;
    m_minimumBuffers = m_deviceBuffers = nullptr;
}

void CAudioSoundOutputImpl::OnChangedParameter(const std::string& id)
{
    // A new minimum waits for the next opening. Before the first execution
    // the opening is still to come and takes the new values.
    if (!IsRunning() || (id != kDevice && id != kDeviceBuffers) || m_openPending)
        return;
    CloseDevice();
    OpenDevice();
}

bool CAudioSoundOutputImpl::OnInit()
{
    // What an Init before left without its Done.
    OnDone();
    try {
        m_input = GetInputDatatype<IPCMAudioBuffer>(kInput);
        auto* info = CheckCastResult(dynamic_cast<IPCMAudioBufferInitInfo*>(m_input->GetInitInfo()));
        m_rate = info->GetSampleRate();
        m_samples = info->GetNumberOfSamples();
        m_channels = info->GetChannels();
        m_format = info->GetSampleFormat();
    } catch (const IException& e) {
        m_input = nullptr;
        NotifyError("%s", e.GetDescription());
        return false;
    }
    if (!DeviceBuffersFit()) {
        m_input = nullptr;
        return false;
    }
    m_openPending = true;
    return true;
}

bool CAudioSoundOutputImpl::DeviceBuffersFit()
{
    // The block's pool and the device's playback buffers are made at once
    // when the device opens. The domain bounds the count (checked again,
    // like every pool's); their bytes follow from the input's size, known
    // only here.
    const std::int32_t buffers = m_deviceBuffers->GetValue();
    if (buffers > limits::kMaxQueuedBuffers) {
        NotifyError("%s.\n",
                    limits::PastLimitText("\"num_device_buffers\"", buffers, limits::kMaxQueuedBuffers).c_str());
        return false;
    }
    // A pool buffer holds the input's samples, of 8 bytes at most.
    if (!limits::FitsBuffer(static_cast<std::uint64_t>(std::max(buffers, 2)),
                            static_cast<std::uint64_t>(std::max(m_samples, 1)) *
                                static_cast<std::uint64_t>(std::max(m_channels, 1)) * 8)) {
        NotifyError("The %d device buffers of %d samples are past the largest buffer of %llu bytes.\n", buffers,
                    m_samples, static_cast<unsigned long long>(limits::kMaxBufferBytes));
        return false;
    }
    return true;
}

void CAudioSoundOutputImpl::OpenDevice()
{
    // Nothing is played with a count that cannot be made.
    if (!DeviceBuffersFit())
        return;
    try {
        // A device of its own: held here, released at the closing.
        const counted<IDevice> device(GetKernelServices()->CreateDevice("system", device_classes::kWaveOutput,
                                                                        m_device ? m_device->GetValue() : ""));
        m_output.reset(dynamic_cast<IWaveOutputDevice*>(device.get()));
        if (!m_output)
            return;
        // A format the block refuses opens nothing, and nothing is played.
        if (!m_output->Open(m_rate, m_samples, m_channels, kDeviceFormat, m_minimumBuffers->GetValue(),
                            m_deviceBuffers->GetValue(), &m_callback))
            m_output.reset();
    } catch (const IException& e) {
        NotifyError(kDeviceFailed, e.GetDescription());
        m_output.reset();
    }
}

void CAudioSoundOutputImpl::CloseDevice()
{
    // Closing discards what the device has not played; no buffer comes back afterwards.
    if (m_output)
        m_output->Close(&m_callback);
    m_output.reset();
    m_free.clear();
    m_inDevice.clear();
}

bool CAudioSoundOutputImpl::OnExecute()
{
    try {
        if (m_openPending) {
            m_openPending = false;
            OpenDevice();
        }
        if (m_output)
            Play();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CAudioSoundOutputImpl::Play()
{
    // Gives back what the device has copied since.
    m_output->Flush();
    if (m_free.empty()) {
        NotifyWarning(kLostBuffer);
        return;
    }
    IPCMAudioBuffer* buffer = m_free.front().get();
    if (m_convert) {
        buffer->ConvertFrom(m_input);
    } else {
        // The samples change hands without a copy; the input keeps its
        // times, so that the engine sees no new value in it.
        buffer->Swap(m_input);
    }
    const void* data = buffer->GetBuffer();
    m_inDevice[data] = std::move(m_free.front());
    m_free.pop_front();
    try {
        m_output->Write(data);
    } catch (const IException&) {
        // Not handed over: the buffer is free again.
        m_free.push_front(std::move(m_inDevice[data]));
        m_inDevice.erase(data);
        throw;
    }
}

void CAudioSoundOutputImpl::OnStop()
{
    // A stop of the device since the last execution is told within the run.
    if (m_output)
        m_output->Flush();
}

void CAudioSoundOutputImpl::OnDone()
{
    CloseDevice();
    m_openPending = false;
    m_input = nullptr;
}

void CAudioSoundOutputImpl::CCallback::OnBufferReturned(const void* data)
{
    const auto found = m_block.m_inDevice.find(data);
    if (found == m_block.m_inDevice.end())
        return;
    m_block.m_free.push_back(std::move(found->second));
    m_block.m_inDevice.erase(found);
}

void CAudioSoundOutputImpl::CCallback::OnStopped(const char* text) { m_block.NotifyError("%s", text); }

bool CAudioSoundOutputImpl::CCallback::IsFormatAccepted(std::int32_t rate, std::int32_t samples, std::int32_t,
                                                        std::int32_t, std::int32_t, std::int32_t)
{
    return rate == m_block.m_rate && samples == m_block.m_samples;
}

void CAudioSoundOutputImpl::CCallback::OnFormat(std::int32_t rate, std::int32_t samples, std::int32_t channels,
                                                std::int32_t format, std::int32_t, std::int32_t buffers)
{
    CAudioSoundOutputImpl& block = m_block;
    block.m_convert = rate != block.m_rate || samples != block.m_samples || channels != block.m_channels ||
                      format != block.m_format;
    counted<IPCMAudioBufferInitInfo> info = block.NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
    info->SetChannels(static_cast<std::uint16_t>(channels));
    info->SetNumberOfSamples(samples);
    info->SetSampleRate(rate);
    info->SetSampleFormat(format);
    block.m_free.clear();
    block.m_inDevice.clear();
    for (std::int32_t i = 0; i < buffers; ++i) {
        counted<IPCMAudioBuffer> buffer = block.NewDatatype<IPCMAudioBuffer>("base", "pcm_audio_buffer");
        buffer->Init(info.get());
        block.m_free.push_back(std::move(buffer));
    }
}

}  // namespace Qev::system
