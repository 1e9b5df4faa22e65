// The playback layer over PortAudio: each stream plays the queued buffers
// from PortAudio's callback, one stream buffer of the format's frames at a
// time, and tells its sink of each buffer as its last byte is taken
// (port_audio_stream.h).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "catalogs/system/devices/pcm_playback.h"
#include "catalogs/system/devices/port_audio_stream.h"

namespace Qev::system {

namespace {

// The silence of the two sample formats: mid-scale for 8 bits unsigned.
constexpr std::uint8_t kSilence8BitsUnsigned = 0x80;

class PortAudioPlaybackStream final : public IPlaybackStream {
public:
    PortAudioPlaybackStream(std::int32_t index, const CaptureFormat& format, IPlaybackSink* sink)
        : m_sink(sink),
          m_bytes(format.BufferBytes()),
          m_frameBytes(static_cast<std::size_t>(format.channels) *
                       static_cast<std::size_t>(CaptureBytesPerSample(format.code))),
          m_silence(format.code == kCapture8BitsUnsigned ? kSilence8BitsUnsigned : 0),
          m_stream(CPortAudioStream::Direction::kPlayback, index, format, &Play, this,
                   [this](const std::string& reason) { Stopped(reason); })
    {
    }

    bool Write(const void* data) override
    {
        std::lock_guard guard(m_lock);
        if (m_stopped)
            return false;
        m_queue.push_back(static_cast<const std::uint8_t*>(data));
        return true;
    }

private:
    static int Play(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                    PaStreamCallbackFlags, void* data)
    {
        static_cast<PortAudioPlaybackStream*>(data)->Fill(static_cast<std::uint8_t*>(output),
                                                          static_cast<std::size_t>(frames));
        return paContinue;
    }

    // Only this thread takes buffers off the queue: the front one stays
    // valid while it is copied outside the lock.
    void Fill(std::uint8_t* output, std::size_t frames)
    {
        const std::size_t wanted = frames * m_frameBytes;
        std::size_t filled = 0;
        while (filled < wanted) {
            const std::uint8_t* buffer = nullptr;
            std::size_t offset = 0;
            {
                std::lock_guard guard(m_lock);
                if (m_queue.empty())
                    break;
                buffer = m_queue.front();
                offset = m_offset;
            }
            const std::size_t taken = std::min(wanted - filled, m_bytes - offset);
            std::memcpy(output + filled, buffer + offset, taken);
            filled += taken;
            bool played = false;
            {
                std::lock_guard guard(m_lock);
                m_offset += taken;
                played = m_offset == m_bytes;
                if (played) {
                    m_queue.pop_front();
                    m_offset = 0;
                }
            }
            if (played)
                m_sink->OnPlayed(buffer);
        }
        std::memset(output + filled, m_silence, wanted - filled);
    }

    void Stopped(const std::string& reason)
    {
        {
            std::lock_guard guard(m_lock);
            m_stopped = true;
        }
        m_sink->OnPlaybackStopped(reason);
    }

    IPlaybackSink* m_sink;
    std::size_t m_bytes;
    std::size_t m_frameBytes;
    std::uint8_t m_silence;
    // Guards the queue, the position in its front buffer and the stop.
    std::mutex m_lock;
    std::deque<const std::uint8_t*> m_queue;
    std::size_t m_offset = 0;
    bool m_stopped = false;
    CPortAudioStream m_stream;  // last: closed first
};

class PortAudioPlayback final : public IPlaybackBackend {
public:
    std::unique_ptr<IPlaybackStream> Open(std::int32_t index, const CaptureFormat& format,
                                          IPlaybackSink* sink) override
    {
        return std::make_unique<PortAudioPlaybackStream>(index, format, sink);
    }
};

}  // namespace

std::shared_ptr<IPlaybackBackend> MakePortAudioPlayback() { return std::make_shared<PortAudioPlayback>(); }

}  // namespace Qev::system
