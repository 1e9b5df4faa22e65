#include "catalogs/rgbd_kinectsdk/audio_fifo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qev::kinect {

AudioSizes AudioFifoSizes(std::int32_t bufferSize, std::int32_t channels, std::int32_t buffers)
{
    return {channels * bufferSize * 2, bufferSize * channels * buffers * 2};
}

CAudioFifo::CAudioFifo(std::int32_t blockBytes, std::int32_t fifoBytes)
    : m_block(blockBytes), m_bytes(static_cast<std::size_t>(std::max(fifoBytes, 0)))
{
}

void CAudioFifo::DeliverBlock(const Deliver& deliver)
{
    deliver(m_bytes.data());
    m_fill -= m_block;
    std::memmove(m_bytes.data(), m_bytes.data() + m_block, static_cast<std::size_t>(m_fill));
}

void CAudioFifo::Append(const std::uint8_t* data, std::int32_t length)
{
    std::memcpy(m_bytes.data() + m_fill, data, static_cast<std::size_t>(length));
    m_fill += length;
}

void CAudioFifo::Push(const std::uint8_t* data, std::int32_t length, const Deliver& deliver, const Lost& lost)
{
    const auto size = static_cast<std::int32_t>(m_bytes.size());
    bool delivered = false;
    if (m_block > 0 && m_fill >= m_block) {
        DeliverBlock(deliver);
        delivered = true;
    }
    if (m_fill + length > size) {
        const std::int32_t first = size - m_fill;
        Append(data, first);
        const std::uint8_t* rest = data + first;
        std::int32_t left = length - first;
        if (delivered || size < m_block || m_block <= 0) {
            lost(length);
            return;
        }
        DeliverBlock(deliver);
        delivered = true;
        const std::int32_t fits = std::min(left, size - m_fill);
        Append(rest, fits);
        if (fits < left)
            lost(length);
        return;
    }
    Append(data, length);
    if (!delivered && m_block > 0 && m_fill >= m_block)
        DeliverBlock(deliver);
}

void FloatToPcm16(const float* samples, std::int32_t count, std::int16_t* out)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const float scaled = samples[i] * 32768.0f;
        const float held = std::isnan(scaled) ? 0.0f : std::min(32767.0f, std::max(-32768.0f, scaled));
        out[i] = static_cast<std::int16_t>(std::lrint(held));
    }
}

std::int32_t AudioSystemMode(std::int32_t audioFormat)
{
    switch (audioFormat) {
    case 1: return 0;  // Single Channel AEC
    case 2: return 2;  // OptiBeam Only
    case 3: return 4;  // OptiBeam Array And AEC
    case 4: return 5;  // Single Channel NSAGC
    default: return -1;
    }
}

}  // namespace Qev::kinect
