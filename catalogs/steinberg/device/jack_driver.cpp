#include "catalogs/steinberg/device/jack_driver.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/media/jack_activation.h"
#include "common/media/jack_client_close.h"
#include "common/media/jack_client_opening.h"
#include "common/media/jack_server_gone.h"

namespace Qev::steinberg {

namespace {

constexpr const char* kClientName = "QevSteinberg";

std::vector<std::string> PhysicalPorts(jack_client_t* client, unsigned long flags)
{
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | flags);
    if (ports) {
        for (const char** port = ports; *port; ++port)
            names.emplace_back(*port);
        jack_free(ports);
    }
    return names;
}

class JackDriver final : public IAudioDriver {
public:
    explicit JackDriver(std::string server) : m_server(std::move(server)) {}
    ~JackDriver() override
    {
        Stop();
        DisposeBuffers();
        if (m_client && m_gone.load())
            media::CloseClientOfGoneServer(m_client, m_server);
        else if (m_client)
            media::CloseJackClient(m_client);
    }

    std::string GetDriverName() override { return "JACK (" + m_server + ")"; }
    bool Init(std::string& message) override
    {
        jack_status_t status{};
        const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
        {
            // Another process opening a client of this name, on any server,
            // would take its handshake socket.
            const media::JackClientOpening opening(kClientName);
            m_client = media::OpenWithItsOwnSynchro(
                [&] { return jack_client_open(opening.Name(), options, &status, m_server.c_str()); }, m_server);
        }
        media::CloseAtExit(m_client);
        if (!m_client) {
            message = "cannot reach the JACK server '" + m_server + "' (status 0x" + Hex(status) + ")";
            return false;
        }
        jack_on_info_shutdown(m_client, &JackDriver::Shutdown, this);
        m_captures = PhysicalPorts(m_client, JackPortIsOutput);
        m_playbacks = PhysicalPorts(m_client, JackPortIsInput);
        return true;
    }
    bool GetChannels(std::int32_t& inputs, std::int32_t& outputs) override
    {
        inputs = static_cast<std::int32_t>(m_captures.size());
        outputs = static_cast<std::int32_t>(m_playbacks.size());
        return m_client != nullptr;
    }
    bool GetChannelInfo(std::int32_t channel, bool input, DriverChannelInfo& info) override
    {
        const auto& ports = input ? m_captures : m_playbacks;
        if (channel < 0 || channel >= static_cast<std::int32_t>(ports.size()))
            return false;
        info = {0, ASIOSTFloat32LSB};
        return true;
    }
    bool GetBufferSize(DriverBufferSizes& sizes) override
    {
        const auto period = static_cast<std::int32_t>(jack_get_buffer_size(m_client));
        sizes = {period, period, period, 0};
        return period > 0;
    }
    std::int32_t CanSampleRate(double rate) override
    {
        return rate == static_cast<double>(jack_get_sample_rate(m_client)) ? kDriverOk : kDriverNoClock;
    }
    std::int32_t SetSampleRate(double rate) override { return CanSampleRate(rate); }
    bool OutputReady() override { return false; }
    bool CreateBuffers(std::vector<DriverBuffer>& buffers, std::int32_t size, IDriverHost* host) override
    {
        if (size != static_cast<std::int32_t>(jack_get_buffer_size(m_client)))
            return false;
        DisposeBuffers();
        m_size = size;
        for (DriverBuffer& buffer : buffers) {
            const std::string name = (buffer.input ? "in_" : "out_") + std::to_string(buffer.channel + 1);
            jack_port_t*& port = m_registered[name];
            if (!port)
                port = jack_port_register(m_client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                          buffer.input ? JackPortIsInput : JackPortIsOutput, 0);
            if (!port) {
                DisposeBuffers();
                return false;
            }
            Channel channel{port, buffer.input, buffer.channel, {}};
            for (auto& half : channel.halves)
                half.assign(static_cast<std::size_t>(size), 0.0f);
            m_channels.push_back(std::move(channel));
        }
        for (std::size_t i = 0; i < buffers.size(); ++i)
            for (int h = 0; h < 2; ++h)
                buffers[i].halves[h] = m_channels[i].halves[h].data();
        {
            const std::lock_guard lock(m_hostLock);
            m_host = host;
        }
        return media::SetJackProcessCallback(m_client, &JackDriver::Process, this) == 0;
    }
    bool GetLatencies(std::int32_t& input, std::int32_t& output) override
    {
        input = Latency(m_captures, JackCaptureLatency);
        output = Latency(m_playbacks, JackPlaybackLatency);
        return true;
    }
    bool Start() override
    {
        if (media::ActivateJackClient(m_client) != 0)
            return false;
        m_active = true;
        for (const Channel& channel : m_channels) {
            const auto& ports = channel.input ? m_captures : m_playbacks;
            const std::string& physical = ports[static_cast<std::size_t>(channel.channel)];
            const char* own = jack_port_name(channel.port);
            const int joined = channel.input ? jack_connect(m_client, physical.c_str(), own)
                                             : jack_connect(m_client, own, physical.c_str());
            if (joined != 0 && joined != EEXIST) {
                Stop();
                return false;
            }
        }
        return true;
    }
    // A client whose server went away is not deactivated: that would wait
    // for the server's answer. Its close ends it whole.
    void Stop() override
    {
        if (m_active && !m_gone.load())
            media::DeactivateJackClient(m_client);
        m_active = false;
    }
    // The ports stay registered, disconnected, for the next buffers, and go
    // with the client: libjack walks a client's port list on its
    // notification thread without a lock, so a port taken off it while the
    // client is open may crash the process.
    void DisposeBuffers() override
    {
        if (m_client && !m_gone.load())
            for (const Channel& channel : m_channels)
                jack_port_disconnect(m_client, channel.port);
        m_channels.clear();
        const std::lock_guard lock(m_hostLock);
        m_host = nullptr;
    }

private:
    struct Channel {
        jack_port_t* port;
        bool input;
        std::int32_t channel;
        std::vector<float> halves[2];
    };

    static std::string Hex(unsigned value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%x", value);
        return text;
    }

    std::int32_t Latency(const std::vector<std::string>& ports, jack_latency_callback_mode_t mode) const
    {
        jack_nframes_t latency = 0;
        for (const std::string& name : ports)
            if (jack_port_t* port = jack_port_by_name(m_client, name.c_str())) {
                jack_latency_range_t range{};
                jack_port_get_latency_range(port, mode, &range);
                latency = std::max(latency, range.max);
            }
        return static_cast<std::int32_t>(latency);
    }

    // The server's thread: the inputs into the half of this cycle, the
    // host's switch, that half out to the outputs.
    static int Process(jack_nframes_t frames, void* self)
    {
        auto& driver = *static_cast<JackDriver*>(self);
        if (static_cast<std::int32_t>(frames) != driver.m_size || !driver.m_host)
            return 0;
        const int index = driver.m_index;
        const std::size_t bytes = frames * sizeof(float);
        for (Channel& channel : driver.m_channels)
            if (channel.input)
                std::memcpy(channel.halves[index].data(), jack_port_get_buffer(channel.port, frames), bytes);
        driver.m_host->BufferSwitch(index, static_cast<std::int64_t>(jack_get_time()) * 1000);
        for (Channel& channel : driver.m_channels)
            if (!channel.input)
                std::memcpy(jack_port_get_buffer(channel.port, frames), channel.halves[index].data(), bytes);
        driver.m_index ^= 1;
        return 0;
    }

    // The server's thread, as it goes away: the host hears it once, with the
    // server's reason.
    static void Shutdown(jack_status_t, const char* reason, void* self)
    {
        auto& driver = *static_cast<JackDriver*>(self);
        if (driver.m_gone.exchange(true))
            return;
        const std::lock_guard lock(driver.m_hostLock);
        if (driver.m_host)
            driver.m_host->DriverStopped("the JACK server '" + driver.m_server + "' went away" +
                                         (reason && *reason ? std::string(" (") + reason + ")" : std::string()));
    }

    std::string m_server;
    jack_client_t* m_client = nullptr;
    std::atomic<bool> m_gone{false};
    std::mutex m_hostLock;  // m_host against the shutdown's thread
    std::map<std::string, jack_port_t*> m_registered;  // by name, for the client's life
    std::vector<std::string> m_captures, m_playbacks;
    std::vector<Channel> m_channels;
    IDriverHost* m_host = nullptr;
    std::int32_t m_size = 0;
    int m_index = 0;
    bool m_active = false;
};

}  // namespace

std::string DefaultJackServer()
{
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name && *name ? name : "default";
}

std::unique_ptr<IAudioDriver> MakeJackDriver(const std::string& server)
{
    return std::make_unique<JackDriver>(server);
}

}  // namespace Qev::steinberg
