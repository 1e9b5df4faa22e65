#include "catalogs/system_directx/sound/render_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "qev/ITimeSeries.h"

namespace Qev::directx {

namespace {

constexpr std::int64_t kUnitsPerSecond = 10000000;
constexpr std::int32_t kChannels = 2;

// a + b, held at the ends of TIME rather than wrapping (a delay or a time
// near them).
TIME SaturatedSum(TIME a, TIME b)
{
    TIME sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<TIME>::max() : std::numeric_limits<TIME>::min();
    return sum;
}

// A buffer's presentation time; when it has none, its creation time rounded
// to the nearest multiple of its duration.
TIME PresentationTimeOf(const IAudioBuffer& buffer)
{
    const TIME presentation = buffer.GetPresentationTime();
    if (presentation != TIME_UNKNOWN)
        return presentation;
    const TIME created = buffer.GetCreationTime();
    const TIME duration = buffer.GetDuration();
    if (created == TIME_UNKNOWN || duration <= 0)
        return created == TIME_UNKNOWN ? 0 : created;
    return SaturatedSum(created, duration / 2) / duration * duration;
}

std::int32_t SamplesOf(const IAudioBuffer& buffer)
{
    const auto* series = dynamic_cast<const ITimeSeries*>(&buffer);
    return series ? series->GetNumSamples() : 0;
}

// Source samples first .. end - 1 of the buffer onto `frames` stereo frames;
// silence where the buffer has no such samples.
void PutSamples(const IAudioBuffer& buffer, std::int32_t samples, std::int16_t* destination, std::int64_t first,
                std::int64_t end, std::int64_t frames)
{
    if (frames <= 0)
        return;
    first = std::clamp<std::int64_t>(first, 0, samples);
    end = std::clamp<std::int64_t>(end, first, samples);
    if (end > first) {
        try {
            buffer.GetInterleavedInt16(destination, static_cast<std::int32_t>(first), static_cast<std::int32_t>(end),
                                       static_cast<std::int32_t>(frames), kChannels);
            return;
        } catch (...) {
            // Played as silence.
        }
    }
    std::memset(destination, 0, static_cast<std::size_t>(frames) * kChannels * sizeof(std::int16_t));
}

}  // namespace

CRenderEngine::CRenderEngine(const RenderSizing& sizing, std::int32_t samples, std::int32_t rate, CRenderRing* ring)
    : m_ringFrames(sizing.ringFrames),
      m_ringBytes(sizing.ringBytes),
      m_chunk(std::min<std::int64_t>(sizing.notificationFrames, samples)),
      m_rate(rate),
      m_blockDuration(sizing.blockDuration),
      m_ring(ring)
{
}

void CRenderEngine::Queue(counted<IAudioBuffer> buffer)
{
    std::lock_guard guard(m_queueLock);
    m_queue.push_back(std::move(buffer));
}

void CRenderEngine::SetStarted(bool started)
{
    m_started = started;
    if (!started) {
        std::list<counted<IAudioBuffer>> dropped;
        std::lock_guard guard(m_queueLock);
        dropped.swap(m_queue);
    }
}

CRenderEngine::Cursors CRenderEngine::CursorsAt(std::uint64_t drained, std::int64_t latency) const
{
    const auto frames = static_cast<std::uint64_t>(m_ringFrames);
    const std::uint64_t play = drained % frames;
    const std::uint64_t write = (drained + static_cast<std::uint64_t>(std::clamp<std::int64_t>(latency, 0, m_ringFrames - 1))) % frames;
    return {static_cast<std::uint32_t>(play * kRenderFrameBytes), static_cast<std::uint32_t>(write * kRenderFrameBytes)};
}

TIME CRenderEngine::FramesToTime(const Ratio& ratio, std::int64_t frames) const
{
    const double scaled = static_cast<double>(ratio.numerator()) / static_cast<double>(ratio.denominator()) *
                          static_cast<double>(frames);
    return static_cast<std::int64_t>(scaled) * kUnitsPerSecond / m_rate;
}

std::int64_t CRenderEngine::TimeToFrames(const Ratio& ratio, TIME time) const
{
    const double scaled = static_cast<double>(time) * static_cast<double>(ratio.denominator()) /
                          static_cast<double>(ratio.numerator());
    return static_cast<std::int64_t>(scaled) * m_rate / kUnitsPerSecond;
}

void CRenderEngine::Silence(std::int64_t from, std::int64_t frames)
{
    std::optional<CRenderRing::Span> span = m_ring->Lock(from, frames);
    if (!span)
        return;
    std::memset(span->first, 0, static_cast<std::size_t>(span->firstFrames) * kChannels * sizeof(std::int16_t));
    if (span->second)
        std::memset(span->second, 0, static_cast<std::size_t>(span->secondFrames) * kChannels * sizeof(std::int16_t));
}

void CRenderEngine::Pass(TIME c0, TIME c1, std::optional<Cursors> cursors, TIME delay)
{
    if (!cursors)
        return;
    const bool running = c1 > c0;
    const TIME tc = c0 + (c1 - c0) / 2;
    if (cursors->play < m_previousPlay)
        ++m_wraps;
    m_previousPlay = cursors->play;
    const std::int64_t margin = cursors->write >= cursors->play
                                    ? std::int64_t{cursors->write} - cursors->play
                                    : std::int64_t{cursors->write} + m_ringBytes - cursors->play;

    const std::int64_t playFrame = m_wraps * m_ringFrames + cursors->play / kRenderFrameBytes;  // Pp
    const std::int64_t writeFrame = playFrame + margin / kRenderFrameBytes;                     // Pw
    const std::int64_t target = writeFrame + m_chunk;
    std::int64_t written = std::max(writeFrame, m_lastWritten);                                 // W
    const std::int64_t limit = std::max(playFrame + m_ringFrames, written);
    const TIME soundTime = playFrame * kUnitsPerSecond / m_rate;                               // tau

    {
        std::lock_guard guard(m_queueLock);
        m_working.splice(m_working.end(), m_queue);
    }
    if (!m_started) {
        m_working.clear();
        if (m_synchronised) {
            m_ring->Clear();
            m_synchronised = false;
        }
        return;
    }
    if (!running)
        return;
    if (!m_synchronised) {
        m_syncTime = tc;
        m_syncFrame = playFrame;
        m_syncSoundTime = soundTime;
        m_lastEnd = 0;
        m_synchronised = true;
    }
    if (limit <= written)
        return;
    // A clock that went back against the card keeps the ratio it had.
    if (soundTime == m_syncSoundTime)
        m_ratio = Ratio(1);
    else if (tc > m_syncTime && soundTime > m_syncSoundTime)
        m_ratio = Ratio(tc - m_syncTime, soundTime - m_syncSoundTime);
    else
        m_ratio = m_previousRatio;

    const TIME timeLimit = FramesToTime(m_ratio, limit - m_syncFrame);
    const TIME timeStart = FramesToTime(m_previousRatio, written - m_syncFrame);
    for (auto it = m_working.begin(); it != m_working.end();) {
        const IAudioBuffer& buffer = **it;
        const TIME begins = SaturatedSum(PresentationTimeOf(buffer), delay);  // Tb
        const TIME duration = buffer.GetDuration() > 0 ? buffer.GetDuration() : m_blockDuration;
        const TIME ends = SaturatedSum(begins, duration);  // Te
        const TIME from = std::max(begins, m_lastEnd);
        const TIME to = std::max(from, std::min(ends, timeLimit));
        if (to == from) {
            if (ends > timeStart)
                break;  // this one and the later ones wait
            it = m_working.erase(it);
            continue;
        }
        std::int64_t frames = TimeToFrames(m_ratio, to - from);  // n
        std::int64_t at = std::max(TimeToFrames(m_ratio, from) + m_syncFrame, written);  // p
        if (at > written && from == m_lastEnd) {
            // Goes on exactly where the last written piece ended.
            frames += at - written;
            at = written;
        }
        m_lastEnd = to;
        if (at > written) {
            Silence(written, at - written);
            written = at;
        }
        if (written + frames == limit - 1)
            ++frames;
        if (std::optional<CRenderRing::Span> span = m_ring->Lock(written, frames)) {
            const std::int32_t samples = SamplesOf(buffer);
            const std::int64_t first = std::max<std::int64_t>(0, (from - begins) * m_rate / kUnitsPerSecond);  // s0
            const std::int64_t count = (to - from) * m_rate / kUnitsPerSecond;  // m
            const std::int64_t split = static_cast<std::int64_t>(
                                           static_cast<double>(count) * static_cast<double>(span->firstFrames) /
                                           static_cast<double>(span->firstFrames + span->secondFrames)) +
                                       first;
            PutSamples(buffer, samples, span->first, first, split, span->firstFrames);
            PutSamples(buffer, samples, span->second, split, first + count, span->secondFrames);
        }
        // Q is the ring's own frames: a piece that wraps moves W by the
        // frames it wrote, like any other.
        written += frames;
        if (to == ends) {
            it = m_working.erase(it);
            continue;
        }
        if (written >= limit)
            break;
        ++it;
    }
    if (written < target) {
        Silence(written, target - written);
        written = target;
    }
    m_previousRatio = m_ratio;
    m_lastWritten = written;
}

}  // namespace Qev::directx
