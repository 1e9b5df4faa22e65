#include "catalogs/system/devices/port_audio_stream.h"


#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/media/jack_device_stream.h"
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
                if (device && (m_inputs ? device->maxInputChannels : device->maxOutputChannels) > 0 &&
                    !IsOwnJackDevice(i))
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

// A stream of a device of PortAudio's JACK layer (jack_device_stream.h):
// JACK's float samples turned into the format's and gathered into buffers of
// format.frames frames for the callback, or the callback asked for each
// period's frames.
struct CPortAudioStream::JackStream final : media::IJackCycle {
    JackStream(bool capture, const std::string& device, const CaptureFormat& format, PaStreamCallback* callback,
               void* data)
        : capture(capture), format(format), callback(callback), data(data),
          frameBytes(static_cast<std::size_t>(format.channels) *
                     static_cast<std::size_t>(CaptureBytesPerSample(format.code))),
          buffer(static_cast<std::size_t>(format.frames) * frameBytes)
    {
        try {
            stream.emplace(capture, device, format.channels, format.rate, *this);
        } catch (const media::JackStreamRefused& refused) {
            Fail(refused.Code());
        }
    }

    bool Gone() const { return stream->Gone(); }
    std::optional<double> Time() const { return stream->Time(); }

    void Cycle(float* const* samples, std::size_t count, std::uint32_t frames, std::optional<double> clock) override
    {
        if (!capture) {
            // As many frames as the period takes: a buffer that comes late
            // leaves a part of one period silent, not a whole buffer.
            if (buffer.size() < frames * frameBytes)
                buffer.resize(frames * frameBytes);
            PaStreamCallbackTimeInfo time{};
            time.currentTime = clock.value_or(0.0);
            time.outputBufferDacTime = time.currentTime;
            callback(nullptr, buffer.data(), frames, clock ? &time : nullptr, 0, data);
            for (std::uint32_t f = 0; f < frames; ++f)
                for (std::size_t c = 0; c < count; ++c)
                    samples[c][f] = Load(buffer.data() + f * frameBytes, c);
            return;
        }
        const auto bufferFrames = static_cast<std::size_t>(format.frames);
        for (std::uint32_t f = 0; f < frames; ++f) {
            std::uint8_t* frame = buffer.data() + held * frameBytes;
            for (std::size_t c = 0; c < count; ++c)
                Store(frame, c, samples[c][f]);
            if (++held == bufferFrames) {
                callback(buffer.data(), nullptr, bufferFrames, nullptr, 0, data);
                held = 0;
            }
        }
    }

    void Store(std::uint8_t* frame, std::size_t channel, float sample) const
    {
        const float clamped = std::clamp(sample, -1.0f, 1.0f);
        if (format.code == kCapture8BitsUnsigned) {
            frame[channel] = static_cast<std::uint8_t>(std::lround(clamped * 127.0f) + 128);
        } else {
            const auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
            std::memcpy(frame + 2 * channel, &value, 2);
        }
    }
    float Load(const std::uint8_t* frame, std::size_t channel) const
    {
        if (format.code == kCapture8BitsUnsigned)
            return (static_cast<float>(frame[channel]) - 128.0f) / 128.0f;
        std::int16_t value = 0;
        std::memcpy(&value, frame + 2 * channel, 2);
        return static_cast<float>(value) / 32768.0f;
    }

    const bool capture;
    const CaptureFormat format;
    PaStreamCallback* const callback;
    void* const data;
    const std::size_t frameBytes;
    // The JACK thread's alone.
    std::vector<std::uint8_t> buffer;
    std::size_t held = 0;  // capture: the frames gathered
    // Last: destroyed first, so that no cycle runs on what goes before it.
    std::optional<media::JackDeviceStream> stream;
};

bool IsOwnJackDevice(PaDeviceIndex index)
{
    const PaDeviceInfo* device = index >= 0 && index < Pa_GetDeviceCount() ? Pa_GetDeviceInfo(index) : nullptr;
    const PaHostApiInfo* host = device ? Pa_GetHostApiInfo(device->hostApi) : nullptr;
    return host && host->type == paJACK && device->name && media::IsOwnJackClientName(device->name);
}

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
        const PaHostApiInfo* host = Pa_GetHostApiInfo(device->hostApi);
        if (host && host->type == paJACK) {
            // PortAudio is done with once the device is known.
            const std::string name = device->name ? device->name : "";
            media::StopPortAudio();
            m_terminated = true;
            m_jack = std::make_unique<JackStream>(capture, name, format, callback, data);
            m_watch = std::thread([this] { Watch(); });
            return;
        }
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
        if (!m_terminated)
            media::StopPortAudio();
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
    if (m_jack) {
        m_jack.reset();
        return;
    }
    Pa_AbortStream(m_stream);
    Pa_CloseStream(m_stream);
    media::StopPortAudio();
}

std::optional<double> CPortAudioStream::Time() const
{
    if (m_jack)
        return m_jack->Time();
    const PaTime time = Pa_GetStreamTime(m_stream);
    if (time <= 0.0)
        return std::nullopt;
    return time;
}

void CPortAudioStream::Watch()
{
    std::unique_lock guard(m_watchLock);
    while (!m_wake.wait_for(guard, kWatchPeriod, [this] { return m_closing; })) {
        if (m_jack) {
            if (!m_jack->Gone())
                continue;
            guard.unlock();
            m_stopped(media::kJackServerGone);
            return;
        }
        const PaError active = Pa_IsStreamActive(m_stream);
        if (active == 1)
            continue;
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
        media::StopPortAudio();
        throw;
    }
    media::StopPortAudio();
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
