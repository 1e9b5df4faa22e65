#include "catalogs/base_audio/output/playback_buffers.h"

#include <algorithm>
#include <cstring>

#include "common/primitives/alloc.h"

namespace Qev::base_audio {

bool PlaybackBuffers::Ring::Push(Buffer* buffer)
{
    if (m_size == m_items.size())
        return false;
    m_items[(m_head + m_size) % m_items.size()] = buffer;
    ++m_size;
    return true;
}

PlaybackBuffers::Buffer* PlaybackBuffers::Ring::Pop()
{
    if (m_size == 0)
        return nullptr;
    Buffer* buffer = m_items[m_head];
    m_head = (m_head + 1) % m_items.size();
    --m_size;
    return buffer;
}

void PlaybackBuffers::Allocate(std::int32_t frames, std::int32_t channels)
{
    Release();
    // The format stays known without buffers: Play then writes silence.
    m_frames = std::max(frames, 0);
    m_channels = std::max(channels, 0);
    if (frames <= 0 || channels <= 0)
        return;
    const std::size_t samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    for (Buffer& buffer : m_buffers) {
        buffer.samples = static_cast<float*>(prim::malloc_bytes(samples * sizeof(float)));
        if (!buffer.samples) {
            Release();
            throw std::bad_alloc();
        }
        buffer.bytes = samples * sizeof(float);
    }
    const std::lock_guard lock(m_freeLock);
    for (Buffer& buffer : m_buffers)
        m_free.Push(&buffer);
}

void PlaybackBuffers::Release()
{
    {
        const std::lock_guard lock(m_freeLock);
        m_free.Clear();
    }
    {
        const std::lock_guard lock(m_readyLock);
        m_ready.Clear();
    }
    for (Buffer& buffer : m_buffers) {
        prim::free_vector(buffer.samples);
        buffer = Buffer{};
    }
    m_playing = nullptr;
    m_playedFrames = 0;
}

PlaybackBuffers::Buffer* PlaybackBuffers::TakeFree()
{
    const std::lock_guard lock(m_freeLock);
    return m_free.Pop();
}

void PlaybackBuffers::PushReady(Buffer* buffer)
{
    const std::lock_guard lock(m_readyLock);
    m_ready.Push(buffer);
}

std::size_t PlaybackBuffers::Play(float* output, std::size_t frames)
{
    const auto channels = static_cast<std::size_t>(std::max(m_channels, 0));
    const auto bufferFrames = static_cast<std::size_t>(std::max(m_frames, 0));
    std::size_t written = 0;
    while (written < frames) {
        if (!m_playing) {
            const std::lock_guard lock(m_readyLock);
            m_playing = m_ready.Pop();
            m_playedFrames = 0;
        }
        if (!m_playing)
            break;
        const std::size_t count = std::min(frames - written, bufferFrames - m_playedFrames);
        std::memcpy(output + written * channels, m_playing->samples + m_playedFrames * channels,
                    count * channels * sizeof(float));
        written += count;
        m_playedFrames += count;
        if (m_playedFrames == bufferFrames) {
            Buffer* played = m_playing;
            m_playing = nullptr;
            const std::lock_guard lock(m_freeLock);
            m_free.Push(played);
        }
    }
    if (written < frames && channels > 0)
        std::memset(output + written * channels, 0, (frames - written) * channels * sizeof(float));
    return written;
}

}  // namespace Qev::base_audio
