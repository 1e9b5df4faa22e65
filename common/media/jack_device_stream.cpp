#include "common/media/jack_device_stream.h"

#include <jack/jack.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

#include "common/media/jack_activation.h"
#include "common/media/jack_server_gone.h"
#include "common/media/sound_libraries.h"

namespace Qev::media {

// Named, not anonymous: the stream's state derives from the client's stream.
namespace jack_device_detail {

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
            jack_client_t* opened = OpenJackClient("PortAudio");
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
        SetJackProcessCallback(m_client, &Process, this);
        jack_on_shutdown(m_client, &Shutdown, this);
        m_active = ActivateJackClient(m_client) == 0;
        std::lock_guard guard(NameLock());
        OwnName() = jack_get_client_name(m_client);
    }
    ~JackWaveClient()
    {
        {
            std::lock_guard guard(NameLock());
            OwnName().clear();
        }
        if (!m_gone.load()) {
            if (m_active)
                DeactivateJackClient(m_client);
            CloseJackClient(m_client);
        } else {
            CloseClientOfGoneServer(m_client);
        }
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

}  // namespace jack_device_detail

using jack_device_detail::JackWaveClient;

struct JackDeviceStream::State final : JackWaveClient::Stream {
    State(bool capture, std::int32_t rate, IJackCycle& cycle) : capture(capture), rate(rate), cycle(cycle) {}

    void Run(jack_nframes_t frames) override
    {
        samples.clear();
        for (jack_port_t* port : ports)
            samples.push_back(static_cast<float*>(jack_port_get_buffer(port, frames)));
        std::optional<double> time;
        if (!capture) {
            KeepCycle(client->Client(), frames);
            if (cycles > 0)
                time = static_cast<double>(cycleFrames) / rate;
        }
        cycle.Cycle(samples.data(), samples.size(), frames, time);
    }
    void Gone() override { gone = true; }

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
        return position / rate;
    }

    const bool capture;
    const std::int32_t rate;
    IJackCycle& cycle;
    // The JACK thread's alone.
    std::vector<float*> samples;
    std::uint64_t cycles = 0;      // playback: the cycles whose times were kept
    std::int64_t cycleFrames = 0;  // their last's first frame, from the first's
    jack_nframes_t lastFirst = 0;  // its frame time
    // The clock as the process thread last kept it.
    std::atomic<std::uint64_t> clockSequence{0};
    std::atomic<std::int64_t> clockFrames{0};
    std::atomic<jack_time_t> clockBegan{0};
    std::atomic<jack_time_t> clockNext{0};
    std::atomic<jack_nframes_t> clockPeriod{0};
    std::shared_ptr<JackWaveClient> client;
    std::vector<jack_port_t*> ports;
    std::atomic<bool> gone{false};
};

JackDeviceStream::JackDeviceStream(bool capture, const std::string& device, std::int32_t channels, std::int32_t rate,
                                   IJackCycle& cycle)
    : m_state(std::make_unique<State>(capture, rate, cycle))
{
    State& state = *m_state;
    state.client = JackWaveClient::Acquire();
    if (!state.client || !state.client->Usable())
        throw JackStreamRefused(paNoDevice);
    jack_client_t* jack = state.client->Client();
    try {
        if (static_cast<std::int32_t>(jack_get_sample_rate(jack)) != rate)
            throw JackStreamRefused(paInvalidSampleRate);
        const char** devicePorts = jack_get_ports(jack, (device + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                  capture ? JackPortIsOutput : JackPortIsInput);
        // The device's ports, never the process's own (a device of its own
        // client's name would feed its playback to its capture).
        std::vector<std::string> theirs;
        for (std::size_t i = 0; devicePorts && devicePorts[i]; ++i)
            if (!jack_port_is_mine(jack, jack_port_by_name(jack, devicePorts[i])))
                theirs.emplace_back(devicePorts[i]);
        jack_free(devicePorts);
        if (channels <= 0 || theirs.size() < static_cast<std::size_t>(channels))
            throw JackStreamRefused(paInvalidChannelCount);
        for (std::int32_t c = 0; c < channels; ++c) {
            jack_port_t* port = state.client->TakePort(capture);
            if (!port)
                throw JackStreamRefused(paInsufficientMemory);
            state.ports.push_back(port);
        }
        state.client->Add(&state);
        for (std::size_t c = 0; c < state.ports.size(); ++c) {
            const std::string ours = jack_port_name(state.ports[c]);
            const int connected = capture ? jack_connect(jack, theirs[c].c_str(), ours.c_str())
                                          : jack_connect(jack, ours.c_str(), theirs[c].c_str());
            if (connected != 0 && connected != EEXIST)
                throw JackStreamRefused(paUnanticipatedHostError);
        }
    } catch (...) {
        state.Close();
        throw;
    }
}

bool IsOwnJackClientName(const std::string& name) { return JackWaveClient::IsOwn(name); }

JackDeviceStream::~JackDeviceStream() { m_state->Close(); }

bool JackDeviceStream::Gone() const { return m_state->gone.load(); }

std::optional<double> JackDeviceStream::Time() const { return m_state->Time(); }

}  // namespace Qev::media
