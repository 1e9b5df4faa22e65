#pragma once
// The playback buffers of an audio output: a fixed number of buffers of
// interleaved 32-bit float frames that cycle between two queues, "free" and
// "ready". The execution thread takes a free buffer, fills it and appends it
// to the ready queue; the audio thread plays the ready buffers in order and
// gives each back to the free queue once it has played all its frames.
//
// Each queue has a lock of its own, held only to move one pointer, and no code
// holds both. Playing allocates nothing: the queues are rings as large as the
// number of buffers, and the buffers are made once, by Allocate.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Qev::base_audio {

class PlaybackBuffers {
public:
    static constexpr std::size_t kBufferCount = 2;

    struct Buffer {
        float* samples = nullptr;  // frames x channels, interleaved
        std::size_t bytes = 0;     // frames x channels x 4
    };

    PlaybackBuffers() = default;
    PlaybackBuffers(const PlaybackBuffers&) = delete;
    PlaybackBuffers& operator=(const PlaybackBuffers&) = delete;
    ~PlaybackBuffers() { Release(); }

    // Frees every buffer and puts kBufferCount new silent buffers of that
    // format in the free queue (none when a count is not above 0). The audio
    // thread must not play meanwhile.
    void Allocate(std::int32_t frames, std::int32_t channels);
    // Frees every buffer and empties both queues, keeping the format; the
    // same condition.
    void Release();

    // Execution thread: the buffer at the head of the free queue, taken out of
    // it, or null when every buffer waits to be played.
    Buffer* TakeFree();
    // Execution thread: appends a filled buffer to the ready queue.
    void PushReady(Buffer* buffer);

    // Audio thread: writes exactly `frames` frames to `output`, from the ready
    // buffers in order and then silence when too few are ready; a buffer not
    // played to its end stays with the audio thread for the next call. The
    // number of frames that came from buffers.
    std::size_t Play(float* output, std::size_t frames);

    std::int32_t Frames() const { return m_frames; }
    std::int32_t Channels() const { return m_channels; }

private:
    // A queue of at most kBufferCount buffers.
    class Ring {
    public:
        bool Push(Buffer* buffer);
        Buffer* Pop();
        void Clear() { m_size = m_head = 0; }

    private:
        std::array<Buffer*, kBufferCount> m_items{};
        std::size_t m_head = 0;
        std::size_t m_size = 0;
    };

    std::mutex m_freeLock;
    Ring m_free;
    std::mutex m_readyLock;
    Ring m_ready;
    std::array<Buffer, kBufferCount> m_buffers{};
    std::int32_t m_frames = 0;
    std::int32_t m_channels = 0;
    // Audio thread only: the buffer being played and its next frame.
    Buffer* m_playing = nullptr;
    std::size_t m_playedFrames = 0;
};

}  // namespace Qev::base_audio
