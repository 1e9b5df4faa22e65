#include "catalogs/system/devices/port_audio_stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <stdexcept>

#include "common/media/sound_libraries.h"

namespace Qev::system {

namespace {

constexpr auto kWatchPeriod = std::chrono::milliseconds(20);

[[noreturn]] void Fail(PaError error) { throw std::runtime_error(CaptureErrorText(error)); }

// PortAudio's devices as they are when asked; the devices without channels
// of the list's direction fail their query and are left out of the list.
class PortAudioDeviceList final : public IIndexedDeviceBackend {
public:
    explicit PortAudioDeviceList(bool inputs) : m_inputs(inputs) {}
    std::int32_t GetDeviceCount() override
    {
        Look();
        return static_cast<std::int32_t>(m_names.size());
    }
    std::optional<std::string> GetProductName(std::int32_t index) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_names.size())
            return std::nullopt;
        return m_names[static_cast<std::size_t>(index)];
    }

private:
    void Look()
    {
        m_names.clear();
        WithPortAudio([this] {
            for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
                const PaDeviceInfo* device = Pa_GetDeviceInfo(i);
                if (device && (m_inputs ? device->maxInputChannels : device->maxOutputChannels) > 0)
                    m_names.emplace_back(device->name ? device->name : "");
                else
                    m_names.emplace_back(std::nullopt);
            }
        });
    }

    bool m_inputs;
    std::vector<std::optional<std::string>> m_names;
};

}  // namespace

CPortAudioStream::CPortAudioStream(Direction direction, std::int32_t index, const CaptureFormat& format,
                                   PaStreamCallback* callback, void* data, StoppedCallback stopped)
    : m_stopped(std::move(stopped))
{
    if (const PaError error = media::StartPortAudio(); error != paNoError)
        Fail(error);
    try {
        // Zero frames would be PortAudio's variable buffer size.
        if (format.frames <= 0)
            throw std::runtime_error("Invalid number of samples per buffer");
        const bool capture = direction == Direction::kCapture;
        const PaDeviceInfo* device = index >= 0 && index < Pa_GetDeviceCount() ? Pa_GetDeviceInfo(index) : nullptr;
        if (!device || (capture ? device->maxInputChannels : device->maxOutputChannels) <= 0)
            Fail(paInvalidDevice);
        PaStreamParameters parameters{};
        parameters.device = index;
        parameters.channelCount = format.channels;
        parameters.sampleFormat = format.code == kCapture8BitsUnsigned ? paUInt8 : paInt16;
        // The device buffers as latency: all but the one being filled or played wait.
        const double queued = format.rate > 0 ? static_cast<double>(std::max(format.buffers - 1, 1)) *
                                                    format.frames / format.rate
                                              : 0.0;
        parameters.suggestedLatency =
            std::max(capture ? device->defaultLowInputLatency : device->defaultLowOutputLatency, queued);
        parameters.hostApiSpecificStreamInfo = nullptr;
        PaStream* stream = nullptr;
        if (const PaError error =
                Pa_OpenStream(&stream, capture ? &parameters : nullptr, capture ? nullptr : &parameters, format.rate,
                              static_cast<unsigned long>(format.frames), paClipOff, callback, data);
            error != paNoError)
            Fail(error);
        m_stream = stream;
        if (const PaError error = Pa_StartStream(m_stream); error != paNoError) {
            Pa_CloseStream(m_stream);
            Fail(error);
        }
    } catch (...) {
        Pa_Terminate();
        throw;
    }
    m_watch = std::thread([this] { Watch(); });
}

CPortAudioStream::~CPortAudioStream()
{
    {
        std::lock_guard guard(m_watchLock);
        m_closing = true;
    }
    m_wake.notify_all();
    m_watch.join();
    if (m_stoppedByItself) {
        // PortAudio's JACK layer waits forever for the process callback of a
        // server that went away, in the abort, the closing and the termination
        // alike: the stream is left to the dead host, PortAudio initialised.
        return;
    }
    Pa_AbortStream(m_stream);
    Pa_CloseStream(m_stream);
    Pa_Terminate();
}

void CPortAudioStream::Watch()
{
    std::unique_lock guard(m_watchLock);
    while (!m_wake.wait_for(guard, kWatchPeriod, [this] { return m_closing; })) {
        const PaError active = Pa_IsStreamActive(m_stream);
        if (active == 1)
            continue;
        m_stoppedByItself = true;
        guard.unlock();
        m_stopped(active < 0 ? CaptureErrorText(active) : "the stream ended");
        return;
    }
}

bool WithPortAudio(const std::function<void()>& look)
{
    if (media::StartPortAudio() != paNoError)
        return false;
    try {
        look();
    } catch (...) {
        Pa_Terminate();
        throw;
    }
    Pa_Terminate();
    return true;
}

std::string CaptureErrorText(int code)
{
    if (code == paUnanticipatedHostError) {
        const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
        if (host && host->errorText && *host->errorText)
            return host->errorText;
    }
    const char* text = Pa_GetErrorText(code);
    if (text && *text && std::strcmp(text, "Invalid error code") != 0)
        return text;
    if (text && *text)
        return "Specified error number is out of range.";
    switch (code) {
    case paNoDevice:
    case paHostApiNotFound:
        return "No device driver is present.";
    case paInsufficientMemory:
        return "Unable to allocate or lock memory.";
    default:
        return "Unexpected error";
    }
}

std::shared_ptr<IIndexedDeviceBackend> MakePortAudioInputList() { return std::make_shared<PortAudioDeviceList>(true); }

std::shared_ptr<IIndexedDeviceBackend> MakePortAudioOutputList()
{
    return std::make_shared<PortAudioDeviceList>(false);
}

}  // namespace Qev::system
