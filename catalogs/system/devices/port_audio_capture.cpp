// The capture layer over PortAudio (ALSA and JACK host APIs). Each stream
// initialises PortAudio for itself and terminates it when it closes, so that
// a stream opened later sees the devices of that moment. PortAudio reports a
// stream that its host stopped (a JACK server that went away) only as an
// inactive stream: a watch thread looks at it every few milliseconds and
// tells the sink once. The sound libraries under PortAudio are kept quiet.
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "catalogs/system/devices/pcm_capture.h"
#include "common/media/sound_libraries.h"

namespace Qev::system {

namespace {

constexpr auto kWatchPeriod = std::chrono::milliseconds(20);

// PortAudio initialised for the lifetime of the object.
class PortAudioSession {
public:
    PortAudioSession() : m_error(Initialize()) {}
    ~PortAudioSession()
    {
        if (m_error == paNoError)
            Pa_Terminate();
    }
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;
    PaError Error() const { return m_error; }
    // Leaves PortAudio initialised.
    void Abandon() { m_error = paNotInitialized; }

private:
    static PaError Initialize()
    {
        media::QuietSoundLibraries();
        return Pa_Initialize();
    }

    PaError m_error;
};

[[noreturn]] void Fail(PaError error) { throw std::runtime_error(CaptureErrorText(error)); }

class PortAudioStream final : public ICaptureStream {
public:
    PortAudioStream(std::int32_t index, const CaptureFormat& format, ICaptureSink* sink)
        : m_sink(sink), m_bytes(format.BufferBytes())
    {
        if (m_session.Error() != paNoError)
            Fail(m_session.Error());
        // Zero frames would be PortAudio's variable buffer size.
        if (format.frames <= 0)
            throw std::runtime_error("Invalid number of samples per buffer");
        const PaDeviceInfo* device = index >= 0 && index < Pa_GetDeviceCount() ? Pa_GetDeviceInfo(index) : nullptr;
        if (!device || device->maxInputChannels <= 0)
            Fail(paInvalidDevice);
        PaStreamParameters input{};
        input.device = index;
        input.channelCount = format.channels;
        input.sampleFormat = format.code == kCapture8BitsUnsigned ? paUInt8 : paInt16;
        // The device buffers as latency: all but the one being filled wait.
        const double queued = format.rate > 0 ? static_cast<double>(std::max(format.buffers - 1, 1)) *
                                                    format.frames / format.rate
                                              : 0.0;
        input.suggestedLatency = std::max(device->defaultLowInputLatency, queued);
        input.hostApiSpecificStreamInfo = nullptr;
        PaStream* stream = nullptr;
        if (const PaError error = Pa_OpenStream(&stream, &input, nullptr, format.rate,
                                                static_cast<unsigned long>(format.frames), paClipOff, &Captured, this);
            error != paNoError)
            Fail(error);
        m_stream = stream;
        if (const PaError error = Pa_StartStream(m_stream); error != paNoError) {
            Pa_CloseStream(m_stream);
            Fail(error);
        }
        m_watch = std::thread([this] { Watch(); });
    }

    ~PortAudioStream() override
    {
        {
            std::lock_guard guard(m_watchLock);
            m_closing = true;
        }
        m_wake.notify_all();
        m_watch.join();
        if (m_stoppedByItself) {
            // PortAudio's JACK layer waits forever for the process callback of
            // a server that went away, in the abort, the closing and the
            // termination alike: the stream is left to the dead host.
            m_session.Abandon();
            return;
        }
        Pa_AbortStream(m_stream);
        Pa_CloseStream(m_stream);
    }

private:
    static int Captured(const void* input, void*, unsigned long, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* data)
    {
        auto& stream = *static_cast<PortAudioStream*>(data);
        if (input)
            stream.m_sink->OnCaptured(input, stream.m_bytes);
        return paContinue;
    }

    void Watch()
    {
        std::unique_lock guard(m_watchLock);
        while (!m_wake.wait_for(guard, kWatchPeriod, [this] { return m_closing; })) {
            const PaError active = Pa_IsStreamActive(m_stream);
            if (active == 1)
                continue;
            m_stoppedByItself = true;
            guard.unlock();
            m_sink->OnCaptureStopped(active < 0 ? CaptureErrorText(active) : "the stream ended");
            return;
        }
    }

    PortAudioSession m_session;
    ICaptureSink* m_sink;
    std::size_t m_bytes;
    PaStream* m_stream = nullptr;
    std::mutex m_watchLock;
    std::condition_variable m_wake;
    bool m_closing = false;
    bool m_stoppedByItself = false;  // seen by the watch; read after it has ended
    std::thread m_watch;
};

class PortAudioCapture final : public ICaptureBackend {
public:
    std::unique_ptr<ICaptureStream> Open(std::int32_t index, const CaptureFormat& format, ICaptureSink* sink) override
    {
        return std::make_unique<PortAudioStream>(index, format, sink);
    }
};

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
        PortAudioSession session;
        if (session.Error() != paNoError)
            return;
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* device = Pa_GetDeviceInfo(i);
            if (device && (m_inputs ? device->maxInputChannels : device->maxOutputChannels) > 0)
                m_names.emplace_back(device->name ? device->name : "");
            else
                m_names.emplace_back(std::nullopt);
        }
    }

    bool m_inputs;
    std::vector<std::optional<std::string>> m_names;
};

}  // namespace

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

std::shared_ptr<ICaptureBackend> MakePortAudioCapture() { return std::make_shared<PortAudioCapture>(); }

std::shared_ptr<IIndexedDeviceBackend> MakePortAudioInputList() { return std::make_shared<PortAudioDeviceList>(true); }

std::shared_ptr<IIndexedDeviceBackend> MakePortAudioOutputList()
{
    return std::make_shared<PortAudioDeviceList>(false);
}

}  // namespace Qev::system
