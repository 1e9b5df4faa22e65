// The file player's outputs on the machine's render endpoints: a playback
// stream of the endpoint, fed from a queue of a quarter of a second that its
// callback drains.
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <stdexcept>

#include "catalogs/system/devices/port_audio_stream.h"
#include "catalogs/system_directx/player/player_output.h"
#include "catalogs/system_directx/sound/dsound_endpoints.h"

namespace Qev::directx {

namespace {

constexpr std::int32_t kDefaultRate = 44100;
constexpr std::int32_t kFramesPerBuffer = 512;
constexpr std::int32_t kQueueDivisor = 4;  // a quarter of a second queued at most

class CEndpointSink final : public IPlayerSink {
public:
    CEndpointSink(const Endpoint& endpoint, std::int32_t rate)
        : m_rate(rate), m_capacity(std::size_t(rate / kQueueDivisor))
    {
        system::CaptureFormat format;
        format.rate = rate;
        format.frames = kFramesPerBuffer;
        format.channels = 2;
        format.code = system::kCapture16BitsSigned;
        m_stream = std::make_unique<system::CPortAudioStream>(system::CPortAudioStream::Direction::kPlayback,
                                                              endpoint.index, format, &CEndpointSink::Callback,
                                                              this, [this](const std::string& reason) {
                                                                  std::lock_guard lock(m_lock);
                                                                  m_stopped = reason;
                                                              });
    }
    ~CEndpointSink() override { m_stream.reset(); }

    std::int32_t Rate() const override { return m_rate; }
    std::size_t Write(const std::int16_t* frames, std::size_t count) override
    {
        std::lock_guard lock(m_lock);
        const std::size_t taken = std::min(count, m_capacity - std::min(m_capacity, m_queue.size() / 2));
        m_queue.insert(m_queue.end(), frames, frames + taken * 2);
        return taken;
    }
    std::uint64_t Played() const override { return m_played.load(); }
    std::size_t Queued() const override
    {
        std::lock_guard lock(m_lock);
        return m_queue.size() / 2;
    }
    void Flush() override
    {
        std::lock_guard lock(m_lock);
        m_queue.clear();
        m_played = 0;
    }
    void SetPaused(bool paused) override { m_paused = paused; }
    std::string Stopped() const override
    {
        std::lock_guard lock(m_lock);
        return m_stopped;
    }

private:
    static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* data)
    {
        auto& sink = *static_cast<CEndpointSink*>(data);
        auto* out = static_cast<std::int16_t*>(output);
        std::fill(out, out + frames * 2, std::int16_t(0));
        if (sink.m_paused)
            return paContinue;
        std::lock_guard lock(sink.m_lock);
        const std::size_t given = std::min<std::size_t>(frames, sink.m_queue.size() / 2);
        std::copy(sink.m_queue.begin(), sink.m_queue.begin() + std::ptrdiff_t(given * 2), out);
        sink.m_queue.erase(sink.m_queue.begin(), sink.m_queue.begin() + std::ptrdiff_t(given * 2));
        sink.m_played += given;
        return paContinue;
    }

    const std::int32_t m_rate;
    const std::size_t m_capacity;
    mutable std::mutex m_lock;
    std::deque<std::int16_t> m_queue;
    std::atomic<std::uint64_t> m_played{0};
    std::atomic<bool> m_paused{false};
    std::string m_stopped;  // the stream's host stopped it: why
    std::unique_ptr<system::CPortAudioStream> m_stream;
};

class CEndpointOutputs final : public IPlayerOutputs {
public:
    std::vector<std::string> List() override
    {
        std::vector<std::string> names;
        for (const Endpoint& endpoint : ListEndpoints(EndpointKind::kRender))
            names.push_back(endpoint.name);
        return names;
    }

    std::unique_ptr<IPlayerSink> Open(const std::string& name, std::string* reason) override
    {
        for (const Endpoint& endpoint : ListEndpoints(EndpointKind::kRender)) {
            if (endpoint.name != name)
                continue;
            std::int32_t rate = kDefaultRate;
            system::WithPortAudio([&] {
                if (const PaDeviceInfo* info = Pa_GetDeviceInfo(endpoint.index); info && info->defaultSampleRate > 0)
                    rate = static_cast<std::int32_t>(info->defaultSampleRate);
            });
            try {
                return std::make_unique<CEndpointSink>(endpoint, rate);
            } catch (const std::exception& e) {
                if (reason)
                    *reason = e.what();
                return nullptr;
            }
        }
        if (reason)
            *reason = "no output named " + name;
        return nullptr;
    }
};

}  // namespace

std::shared_ptr<IPlayerOutputs> OpenEndpointOutputs() { return std::make_shared<CEndpointOutputs>(); }

}  // namespace Qev::directx
