#include "catalogs/system_directx/sound/render_ring.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "catalogs/system_directx/sound/render_volume.h"

namespace Qev::directx {

namespace {

constexpr std::size_t kChannels = 2;

}  // namespace

CRenderRing::CRenderRing(std::int64_t frames, std::int64_t notificationFrames, std::function<void()> notify)
    : m_frames(std::max<std::int64_t>(frames, 1)),
      m_notificationFrames(std::max<std::int64_t>(notificationFrames, 1)),
      m_notify(std::move(notify)),
      m_samples(static_cast<std::size_t>(m_frames) * kChannels, 0)
{
}

std::optional<CRenderRing::Span> CRenderRing::Lock(std::int64_t offset, std::int64_t frames)
{
    if (frames <= 0 || frames > m_frames)
        return std::nullopt;
    Span span;
    span.m_guard = std::unique_lock(m_lock);
    const std::int64_t start = ((offset % m_frames) + m_frames) % m_frames;
    span.first = m_samples.data() + start * kChannels;
    span.firstFrames = std::min(frames, m_frames - start);
    span.secondFrames = frames - span.firstFrames;
    span.second = span.secondFrames > 0 ? m_samples.data() : nullptr;
    return span;
}

void CRenderRing::Silence(std::int64_t offset, std::int64_t frames)
{
    const std::optional<Span> span = Lock(offset, frames);
    if (!span)
        return;
    std::memset(span->first, 0, static_cast<std::size_t>(span->firstFrames) * kChannels * sizeof(std::int16_t));
    if (span->second)
        std::memset(span->second, 0, static_cast<std::size_t>(span->secondFrames) * kChannels * sizeof(std::int16_t));
}

void CRenderRing::Clear()
{
    std::lock_guard guard(m_lock);
    std::fill(m_samples.begin(), m_samples.end(), std::int16_t{0});
}

void CRenderRing::Drain(std::int16_t* out, std::int64_t frames)
{
    const double gain = m_gain.load();
    const std::uint64_t before = m_drained.load();
    {
        std::lock_guard guard(m_lock);
        std::int64_t position = static_cast<std::int64_t>(before % static_cast<std::uint64_t>(m_frames));
        std::int64_t left = frames;
        while (left > 0) {
            const std::int64_t count = std::min(left, m_frames - position);
            std::int16_t* from = m_samples.data() + position * kChannels;
            const std::size_t samples = static_cast<std::size_t>(count) * kChannels;
            if (gain >= 1.0) {
                std::memcpy(out, from, samples * sizeof(std::int16_t));
            } else if (gain <= 0.0) {
                std::memset(out, 0, samples * sizeof(std::int16_t));
            } else {
                for (std::size_t i = 0; i < samples; ++i)
                    out[i] = static_cast<std::int16_t>(from[i] * gain);
            }
            // Played: a frame not written again before the ring comes round
            // to it is silence, not what it held a ring ago.
            std::memset(from, 0, samples * sizeof(std::int16_t));
            out += samples;
            left -= count;
            position = (position + count) % m_frames;
        }
    }
    MoveOn(before, frames);
}

void CRenderRing::DrainAt(std::int16_t* out, std::int64_t frames, std::int64_t clockFrame)
{
    const std::int64_t drained = static_cast<std::int64_t>(m_drained.load());
    if (m_clockKnown.load()) {
        const std::int64_t missed = clockFrame - m_clockOffset.load() - drained;
        if (missed > frames / 2) {
            // What was written for the frames passed over is not heard.
            Silence(drained, std::min(missed, m_frames));
            MoveOn(static_cast<std::uint64_t>(drained), missed);
            m_missed.Count(missed);
        }
    }
    m_clockOffset.store(clockFrame - static_cast<std::int64_t>(m_drained.load()));
    m_clockKnown.store(true);
    Drain(out, frames);
}

void CRenderRing::MoveOn(std::uint64_t before, std::int64_t frames)
{
    const std::uint64_t after = before + static_cast<std::uint64_t>(std::max<std::int64_t>(frames, 0));
    m_drained.store(after);
    const auto every = static_cast<std::uint64_t>(m_notificationFrames);
    if (m_notify && after / every != before / every)
        m_notify();
}

void CRenderRing::SetAttenuation(std::int32_t attenuation)
{
    m_attenuation.store(attenuation);
    m_gain.store(AttenuationGain(attenuation));
}

}  // namespace Qev::directx
