#include "catalogs/system/devices/port_audio_stream.h"

#include <jack/jack.h>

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

// The process's client of the JACK server for the wave streams of JACK
// devices, named as PortAudio's JACK layer names its own ("PortAudio"): opened
// for the first stream and closed when the last one leaves, also when its
// server went away, so that a stream opened once the server is back has a new
// client on it. The client's process callback runs every stream's.
class JackWaveClient {
public:
    class Stream {
    public:
        virtual void Run(jack_nframes_t frames) = 0;
        virtual void Gone() = 0;

    protected:
        ~Stream() = default;
    };

    // The client, opened when none is; null when it does not open.
    static std::shared_ptr<JackWaveClient> Acquire()
    {
        static std::mutex lock;
        static std::weak_ptr<JackWaveClient> shared;
        std::lock_guard guard(lock);
        std::shared_ptr<JackWaveClient> client = shared.lock();
        if (!client) {
            jack_client_t* opened = media::OpenJackClient("PortAudio");
            if (!opened)
                return nullptr;
            client = std::make_shared<JackWaveClient>(opened);
            shared = client;
        }
        return client;
    }

    // Whether the name is the one this process's client has on its server
    // now: a device of that name is the process's own streams, never one to
    // capture from or play to.
    static bool IsOwn(const std::string& name)
    {
        std::lock_guard guard(NameLock());
        return !OwnName().empty() && OwnName() == name;
    }

    explicit JackWaveClient(jack_client_t* client) : m_client(client)
    {
        jack_set_process_callback(m_client, &Process, this);
        jack_on_shutdown(m_client, &Shutdown, this);
        m_active = jack_activate(m_client) == 0;
        std::lock_guard guard(NameLock());
        OwnName() = jack_get_client_name(m_client);
    }
    ~JackWaveClient()
    {
        {
            std::lock_guard guard(NameLock());
            OwnName().clear();
        }
        if (m_active && !m_gone.load())
            jack_deactivate(m_client);
        media::CloseJackClient(m_client);
    }
    JackWaveClient(const JackWaveClient&) = delete;
    JackWaveClient& operator=(const JackWaveClient&) = delete;

    jack_client_t* Client() const { return m_client; }
    bool Usable() const { return m_active && !m_gone.load(); }

    // A port of the client for a stream: one a closed stream left, else a
    // new one ("in_1", "out_2"...); null when JACK refuses it.
    jack_port_t* TakePort(bool input)
    {
        std::string name;
        {
            // The process thread takes the lock too: the server is not asked
            // for a port while it is held.
            std::lock_guard guard(m_portsLock);
            std::vector<jack_port_t*>& idle = input ? m_idleInputs : m_idleOutputs;
            if (!idle.empty()) {
                jack_port_t* port = idle.back();
                idle.pop_back();
                return port;
            }
            name = (input ? "in_" : "out_") + std::to_string(++m_ports);
        }
        return jack_port_register(m_client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                  input ? JackPortIsInput : JackPortIsOutput, 0);
    }
    // A stream's port off every port it is joined to.
    void Disconnect(jack_port_t* port)
    {
        if (Usable())
            jack_port_disconnect(m_client, port);
    }

    void Add(Stream* stream)
    {
        std::lock_guard guard(m_lock);
        m_streams.push_back(stream);
        if (m_gone.load())
            stream->Gone();
    }
    // The stream off the process thread and its ports (disconnected already)
    // back for the next stream, in one step: no cycle finds a port that
    // neither writes. Ports are not unregistered while the client is open:
    // libjack walks a client's port list on its notification thread without
    // a lock (for the latency of a graph change), so a port taken off the
    // list meanwhile crashes it. They go with the client. An idle output
    // port plays silence: JACK leaves in a buffer that nobody writes what
    // was written last.
    void Release(Stream* stream, const std::vector<jack_port_t*>& ports, bool input)
    {
        std::lock_guard guard(m_lock);
        std::erase(m_streams, stream);
        std::lock_guard idle(m_portsLock);
        std::vector<jack_port_t*>& list = input ? m_idleInputs : m_idleOutputs;
        list.insert(list.end(), ports.begin(), ports.end());
    }

private:
    static std::mutex& NameLock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::string& OwnName()
    {
        static std::string name;
        return name;
    }

    static int Process(jack_nframes_t frames, void* self)
    {
        auto& client = *static_cast<JackWaveClient*>(self);
        {
            std::lock_guard guard(client.m_lock);
            for (Stream* stream : client.m_streams)
                stream->Run(frames);
        }
        std::lock_guard ports(client.m_portsLock);
        for (jack_port_t* port : client.m_idleOutputs)
            std::fill_n(static_cast<float*>(jack_port_get_buffer(port, frames)), frames, 0.0f);
        return 0;
    }
    static void Shutdown(void* self)
    {
        auto& client = *static_cast<JackWaveClient*>(self);
        client.m_gone = true;
        std::lock_guard guard(client.m_lock);
        for (Stream* stream : client.m_streams)
            stream->Gone();
    }

    jack_client_t* const m_client;
    bool m_active = false;
    std::atomic<bool> m_gone{false};
    std::mutex m_portsLock;  // guards the idle ports and the count; held by the process thread too
    unsigned m_ports = 0;
    std::vector<jack_port_t*> m_idleInputs;
    std::vector<jack_port_t*> m_idleOutputs;
    std::mutex m_lock;  // guards the streams; held while they run
    std::vector<Stream*> m_streams;
};

bool IsOwnJackDevice(PaDeviceIndex index)
{
    const PaDeviceInfo* device = index >= 0 && index < Pa_GetDeviceCount() ? Pa_GetDeviceInfo(index) : nullptr;
    const PaHostApiInfo* host = device ? Pa_GetHostApiInfo(device->hostApi) : nullptr;
    return host && host->type == paJACK && device->name && JackWaveClient::IsOwn(device->name);
}

// A stream of a device of PortAudio's JACK layer: ports of the device's
// channels on the process's client, connected to the device's ports (the
// device's name is its JACK client's), JACK's float samples turned into the
// format's and gathered into buffers of format.frames frames for the
// callback, or the callback asked for each period's frames.
struct CPortAudioStream::JackStream final : JackWaveClient::Stream {
    JackStream(bool capture, const std::string& device, const CaptureFormat& format, PaStreamCallback* callback,
               void* data)
        : capture(capture), format(format), callback(callback), data(data),
          frameBytes(static_cast<std::size_t>(format.channels) *
                     static_cast<std::size_t>(CaptureBytesPerSample(format.code))),
          buffer(static_cast<std::size_t>(format.frames) * frameBytes)
    {
        client = JackWaveClient::Acquire();
        if (!client || !client->Usable())
            Fail(paNoDevice);
        jack_client_t* jack = client->Client();
        try {
            if (static_cast<std::int32_t>(jack_get_sample_rate(jack)) != format.rate)
                Fail(paInvalidSampleRate);
            const char** devicePorts = jack_get_ports(jack, (device + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                      capture ? JackPortIsOutput : JackPortIsInput);
            // The device's ports, never the process's own (a device of
            // its own client's name would feed its playback to its capture).
            std::vector<std::string> theirs;
            for (std::size_t i = 0; devicePorts && devicePorts[i]; ++i)
                if (!jack_port_is_mine(jack, jack_port_by_name(jack, devicePorts[i])))
                    theirs.emplace_back(devicePorts[i]);
            jack_free(devicePorts);
            if (theirs.size() < static_cast<std::size_t>(format.channels))
                Fail(paInvalidChannelCount);
            for (std::int32_t c = 0; c < format.channels; ++c) {
                jack_port_t* port = client->TakePort(capture);
                if (!port)
                    Fail(paInsufficientMemory);
                ports.push_back(port);
            }
            client->Add(this);
            for (std::size_t c = 0; c < ports.size(); ++c) {
                const std::string ours = jack_port_name(ports[c]);
                const int connected = capture ? jack_connect(jack, theirs[c].c_str(), ours.c_str())
                                              : jack_connect(jack, ours.c_str(), theirs[c].c_str());
                if (connected != 0 && connected != EEXIST)
                    Fail(paUnanticipatedHostError);
            }
        } catch (...) {
            Close();
            throw;
        }
    }
    ~JackStream() { Close(); }

    // Gives the stream's ports back to the client, and lets the client go
    // (the last stream's closes it, also one whose server went away).
    void Close()
    {
        if (!client)
            return;
        // Off the device's ports while the stream still writes them: a port
        // joined to them that nobody writes any more would play its last
        // period again and again until it is off.
        for (jack_port_t* port : ports)
            client->Disconnect(port);
        client->Release(this, ports, capture);
        ports.clear();
        client.reset();
    }

    void Gone() override { gone = true; }

    // The clock: the cycle's first frame counted from the first cycle's, and
    // the server's estimate of when the cycle began and the next begins,
    // written by the process thread under a sequence count (odd while it
    // writes).
    void KeepCycle(jack_client_t* jack, jack_nframes_t frames)
    {
        jack_nframes_t first = 0;
        jack_time_t began = 0;
        jack_time_t next = 0;
        float period = 0.0f;
        if (jack_get_cycle_times(jack, &first, &began, &next, &period) != 0 || next <= began) {
            // The frames still move on by the cycle's, unpublished.
            if (cycles > 0) {
                cycleFrames += frames;
                lastFirst += frames;
            }
            return;
        }
        if (cycles == 0)
            cycleFrames = 0;
        else
            cycleFrames += static_cast<std::uint32_t>(first - lastFirst);
        lastFirst = first;
        ++cycles;
        clockSequence.fetch_add(1, std::memory_order_acq_rel);
        clockFrames.store(cycleFrames, std::memory_order_relaxed);
        clockBegan.store(began, std::memory_order_relaxed);
        clockNext.store(next, std::memory_order_relaxed);
        clockPeriod.store(frames, std::memory_order_relaxed);
        clockSequence.fetch_add(1, std::memory_order_release);
    }
    std::optional<double> Time() const
    {
        if (!client || !client->Usable())
            return std::nullopt;
        std::int64_t frames = 0;
        jack_time_t began = 0;
        jack_time_t next = 0;
        jack_nframes_t period = 0;
        for (;;) {
            const std::uint64_t sequence = clockSequence.load(std::memory_order_acquire);
            if (sequence == 0)
                return std::nullopt;
            if (sequence % 2 != 0)
                continue;
            frames = clockFrames.load(std::memory_order_relaxed);
            began = clockBegan.load(std::memory_order_relaxed);
            next = clockNext.load(std::memory_order_relaxed);
            period = clockPeriod.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (clockSequence.load(std::memory_order_relaxed) == sequence)
                break;
        }
        const jack_time_t now = jack_get_time();
        const double elapsed = now >= began ? static_cast<double>(now - began) : -static_cast<double>(began - now);
        const double position = static_cast<double>(frames) +
                                elapsed * static_cast<double>(period) / static_cast<double>(next - began);
        return position / format.rate;
    }

    void Run(jack_nframes_t frames) override
    {
        samples.clear();
        for (jack_port_t* port : ports)
            samples.push_back(static_cast<float*>(jack_port_get_buffer(port, frames)));
        if (!capture) {
            // As many frames as the period takes: a buffer that comes late
            // leaves a part of one period silent, not a whole buffer.
            if (buffer.size() < frames * frameBytes)
                buffer.resize(frames * frameBytes);
            KeepCycle(client->Client(), frames);
            PaStreamCallbackTimeInfo time{};
            time.currentTime = static_cast<double>(cycleFrames) / format.rate;
            time.outputBufferDacTime = time.currentTime;
            callback(nullptr, buffer.data(), frames, cycles > 0 ? &time : nullptr, 0, data);
            for (jack_nframes_t f = 0; f < frames; ++f)
                for (std::size_t c = 0; c < samples.size(); ++c)
                    samples[c][f] = Load(buffer.data() + f * frameBytes, c);
            return;
        }
        const auto bufferFrames = static_cast<std::size_t>(format.frames);
        for (jack_nframes_t f = 0; f < frames; ++f) {
            std::uint8_t* frame = buffer.data() + held * frameBytes;
            for (std::size_t c = 0; c < samples.size(); ++c)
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
    std::uint64_t cycles = 0;        // playback: the cycles whose times were kept
    std::int64_t cycleFrames = 0;    // their last's first frame, from the first's
    jack_nframes_t lastFirst = 0;    // its frame time
    // The clock as the process thread last kept it.
    std::atomic<std::uint64_t> clockSequence{0};
    std::atomic<std::int64_t> clockFrames{0};
    std::atomic<jack_time_t> clockBegan{0};
    std::atomic<jack_time_t> clockNext{0};
    std::atomic<jack_nframes_t> clockPeriod{0};
    std::vector<float*> samples;
    std::shared_ptr<JackWaveClient> client;
    std::vector<jack_port_t*> ports;
    std::atomic<bool> gone{false};
};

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
            if (!m_jack->gone.load())
                continue;
            guard.unlock();
            m_stopped("the JACK server went away");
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
