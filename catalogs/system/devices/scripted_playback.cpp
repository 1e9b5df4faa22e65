#include "catalogs/system/devices/scripted_playback.h"

#include <deque>
#include <mutex>
#include <string>

#include "catalogs/system/devices/scripted_devices.h"

namespace Qev::system {

namespace {

struct PlayedDevice {
    IPlaybackSink* sink = nullptr;
    CaptureFormat format;
    std::vector<std::vector<std::uint8_t>> written;
    std::deque<const void*> queued;
    bool stopped = false;
    std::string refusal;
};

class CScriptedPlayback final : public IPlaybackBackend,
                                public CScriptedDevices<IScriptedPlayback, PlayedDevice> {
public:
    std::unique_ptr<IPlaybackStream> Open(std::int32_t index, const CaptureFormat& format,
                                          IPlaybackSink* sink) override
    {
        std::lock_guard guard(m_lock);
        Opening(index) = PlayedDevice{sink, format, {}, {}, false, {}};
        return std::make_unique<Stream>(*this, index);
    }
    std::vector<std::vector<std::uint8_t>> Written(std::int32_t index) override
    {
        std::lock_guard guard(m_lock);
        return m_devices[index].written;
    }
    std::size_t Queued(std::int32_t index) override
    {
        std::lock_guard guard(m_lock);
        return m_devices[index].queued.size();
    }
    // The layer's thread is the caller's: the stream is not closed while it
    // plays (m_playLock), as a real layer's closing waits for its callback.
    std::size_t Play(std::int32_t index, std::size_t count) override
    {
        std::lock_guard play(m_playLock);
        std::size_t played = 0;
        for (; played < count; ++played) {
            IPlaybackSink* sink = nullptr;
            const void* data = nullptr;
            {
                std::lock_guard guard(m_lock);
                PlayedDevice& device = m_devices[index];
                if (!device.sink || device.queued.empty())
                    break;
                sink = device.sink;
                data = device.queued.front();
                device.queued.pop_front();
            }
            sink->OnPlayed(data);
        }
        return played;
    }
    bool Stop(std::int32_t index, const char* reason) override
    {
        std::lock_guard play(m_playLock);
        IPlaybackSink* sink = nullptr;
        {
            std::lock_guard guard(m_lock);
            PlayedDevice& device = m_devices[index];
            if (!device.sink)
                return false;
            device.stopped = true;
            sink = device.sink;
        }
        sink->OnPlaybackStopped(reason ? reason : "");
        return true;
    }

private:
    class Stream final : public IPlaybackStream {
    public:
        Stream(CScriptedPlayback& layer, std::int32_t index) : m_layer(layer), m_index(index) {}
        ~Stream() override
        {
            std::lock_guard play(m_layer.m_playLock);
            std::lock_guard guard(m_layer.m_lock);
            PlayedDevice& device = m_layer.m_devices[m_index];
            device.sink = nullptr;
            device.queued.clear();
        }
        bool Write(const void* data) override
        {
            std::lock_guard guard(m_layer.m_lock);
            PlayedDevice& device = m_layer.m_devices[m_index];
            if (device.stopped)
                return false;
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            device.written.emplace_back(bytes, bytes + device.format.BufferBytes());
            device.queued.push_back(data);
            return true;
        }

    private:
        CScriptedPlayback& m_layer;
        std::int32_t m_index;
    };

    std::mutex m_playLock;
};

}  // namespace

}  // namespace Qev::system

extern "C" __attribute__((visibility("default"))) Qev::system::IScriptedPlayback* QevSystem_ScriptPlayback()
{
    static const auto layer = [] {
        auto scripted = std::make_shared<Qev::system::CScriptedPlayback>();
        Qev::system::SetPlaybackBackend(scripted);
        return scripted;
    }();
    return layer.get();
}
