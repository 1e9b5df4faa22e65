#include "catalogs/steinberg/device/simulated_driver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace Qev::steinberg {

class SimulatedDriver;

namespace {

std::mutex g_running_lock;
SimulatedDriver* g_running = nullptr;
std::atomic<std::int64_t> g_ticks{0};

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SimulatedDriverSettings& SimulatedSettings()
{
    static SimulatedDriverSettings settings;
    return settings;
}

class SimulatedDriver final : public IAudioDriver {
public:
    SimulatedDriver() : m_settings(SimulatedSettings()) {}
    ~SimulatedDriver() override
    {
        Stop();
        DisposeBuffers();
    }

    std::string GetDriverName() override { return kSimulatedDriverName; }
    bool Init(std::string& message) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_settings.initDelayMs));
        if (Fails("init")) {
            message = "simulated failure";
            return false;
        }
        return true;
    }
    bool GetChannels(std::int32_t& inputs, std::int32_t& outputs) override
    {
        inputs = static_cast<std::int32_t>(m_settings.inputs.size());
        outputs = static_cast<std::int32_t>(m_settings.outputs.size());
        return !Fails("getChannels");
    }
    bool GetChannelInfo(std::int32_t channel, bool input, DriverChannelInfo& info) override
    {
        const bool failing = m_settings.failing == "getChannelInfo" && m_infoCalls++ == m_settings.failingCall;
        const auto& list = input ? m_settings.inputs : m_settings.outputs;
        if (failing || channel < 0 || channel >= static_cast<std::int32_t>(list.size()))
            return false;
        info = list[static_cast<std::size_t>(channel)];
        return true;
    }
    bool GetBufferSize(DriverBufferSizes& sizes) override
    {
        sizes = m_settings.sizes;
        return !Fails("getBufferSize");
    }
    std::int32_t CanSampleRate(double rate) override
    {
        if (Fails("canSampleRate"))
            return m_settings.failingCode;
        return rate == m_settings.rate ? kDriverOk : kDriverNoClock;
    }
    std::int32_t SetSampleRate(double rate) override
    {
        if (Fails("setSampleRate"))
            return m_settings.failingCode;
        return rate == m_settings.rate ? kDriverOk : kDriverNoClock;
    }
    bool OutputReady() override { return m_settings.outputReady; }
    bool CreateBuffers(std::vector<DriverBuffer>& buffers, std::int32_t size, IDriverHost* host) override
    {
        if (Fails("createBuffers") || size <= 0)
            return false;
        DisposeBuffers();
        m_host = host;
        m_size = size;
        for (DriverBuffer& buffer : buffers) {
            const auto& list = buffer.input ? m_settings.inputs : m_settings.outputs;
            if (buffer.channel < 0 || buffer.channel >= static_cast<std::int32_t>(list.size()))
                return false;
            const std::int32_t bytes =
                std::max<std::int32_t>(1, SampleTypeBytes(list[static_cast<std::size_t>(buffer.channel)].type));
            Channel channel{buffer.input, buffer.channel, {}, {}};
            for (auto& half : channel.halves)
                half.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(bytes), 0);
            channel.played.assign(channel.halves[0].size(), 0);
            m_channels.push_back(std::move(channel));
        }
        for (std::size_t i = 0; i < buffers.size(); ++i)
            for (int h = 0; h < 2; ++h)
                buffers[i].halves[h] = m_channels[i].halves[h].data();
        return true;
    }
    bool GetLatencies(std::int32_t& input, std::int32_t& output) override
    {
        input = m_settings.inputLatency;
        output = m_settings.outputLatency;
        return !Fails("getLatencies");
    }
    bool Start() override
    {
        if (Fails("start") || !m_host)
            return false;
        {
            std::lock_guard lock(g_running_lock);
            g_running = this;
        }
        if (m_settings.paced) {
            m_stopping = false;
            m_thread = std::thread([this] { Pace(); });
        }
        return true;
    }
    void Stop() override
    {
        {
            std::lock_guard lock(m_pace_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        std::lock_guard lock(g_running_lock);
        if (g_running == this)
            g_running = nullptr;
    }
    void DisposeBuffers() override
    {
        m_channels.clear();
        m_host = nullptr;
    }

    // One buffer: the inputs get what the outputs played a buffer ago.
    void Tick(std::int64_t systemTimeNs)
    {
        for (Channel& input : m_channels) {
            if (!input.input)
                continue;
            auto& half = input.halves[m_index];
            std::fill(half.begin(), half.end(), 0);
            for (const Channel& output : m_channels)
                if (!output.input && output.channel == input.channel)
                    std::memcpy(half.data(), output.played.data(), std::min(half.size(), output.played.size()));
        }
        m_host->BufferSwitch(m_index, systemTimeNs);
        g_ticks.fetch_add(1);
        for (Channel& output : m_channels)
            if (!output.input)
                output.played = output.halves[m_index];
        m_index ^= 1;
    }
    bool Paced() const { return m_settings.paced; }

private:
    struct Channel {
        bool input;
        std::int32_t channel;
        std::vector<std::uint8_t> halves[2];
        std::vector<std::uint8_t> played;
    };

    bool Fails(const char* call) const { return m_settings.failing == call; }

    void Pace()
    {
        const auto period = std::chrono::nanoseconds(
            static_cast<std::int64_t>(1e9 * m_size / (m_settings.rate > 0 ? m_settings.rate : 44100.0)));
        auto next = std::chrono::steady_clock::now() + period;
        std::unique_lock lock(m_pace_lock);
        while (!m_wake.wait_until(lock, next, [this] { return m_stopping; })) {
            lock.unlock();
            Tick(NowNs());
            lock.lock();
            next += period;
        }
    }

    const SimulatedDriverSettings m_settings;
    std::int32_t m_infoCalls = 0;
    IDriverHost* m_host = nullptr;
    std::int32_t m_size = 0;
    std::int32_t m_index = 0;
    std::vector<Channel> m_channels;
    std::thread m_thread;
    std::mutex m_pace_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

std::int64_t SimulatedDriverTicks() { return g_ticks.load(); }

bool SimulatedDriverRunning()
{
    std::lock_guard lock(g_running_lock);
    return g_running != nullptr;
}

bool TickSimulatedDriver(std::int64_t systemTimeNs)
{
    std::lock_guard lock(g_running_lock);
    if (!g_running || g_running->Paced())
        return false;
    g_running->Tick(systemTimeNs);
    return true;
}

std::unique_ptr<IAudioDriver> MakeSimulatedDriver() { return std::make_unique<SimulatedDriver>(); }

}  // namespace Qev::steinberg
