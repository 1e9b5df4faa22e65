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
// How far the end of a piece that goes on from the last may be from its
// mapped frame and still keep one frame a sample, at least: less than one
// frame, so that on a steady clock every buffer starts within one frame of
// its time.
constexpr double kFrameTolerance = 0.75;
// How many times the passes' scatter about the fitted line the end of a
// piece that goes on may lie from its mapped frame.
constexpr double kScatterTolerance = 6.0;
// The square of how far from 1 a ratio of a clock to a sound card is
// taken to lie (20 ppm; crystals are made within tens of ppm).
constexpr double kRatioSpread = 20e-6 * 20e-6;
// The longest the clock reads around the cursors may lie apart for the pass
// to count in the line (200 us).
constexpr TIME kLongestRead = 2000;
// The weight of a pass in the moving mean of the squared distances from the line.
constexpr double kScatterWeight = 1.0 / 64.0;
// A piece that goes on from the last is stretched or squeezed by at most
// this fraction of its samples.
constexpr std::int64_t kMostStretch = 16;
// The denominator of a fitted ratio.
constexpr std::int64_t kSlopeScale = std::int64_t{1} << 40;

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
      m_ring(ring),
      m_queueBound(std::max<std::size_t>(
          kFewestWaiting, sizing.blockDuration > 0
                              ? static_cast<std::size_t>((kMostWaitingTime + sizing.blockDuration - 1) / sizing.blockDuration)
                              : kFewestWaiting))
{
}

void CRenderEngine::Queue(counted<IAudioBuffer> buffer)
{
    counted<IAudioBuffer> dropped;
    std::lock_guard guard(m_queueLock);
    // The manager thread drops the oldest of those waiting; here only the
    // queue's own, when the thread has not taken them.
    if (!m_queue.empty() && m_queue.size() + m_waiting.load() >= m_queueBound) {
        dropped = std::move(m_queue.front());
        m_queue.pop_front();
        m_drops.Count(1);
    }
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

CRenderEngine::Cursors CRenderEngine::CursorsAt(std::uint64_t drained, std::int64_t latency,
                                                std::optional<double> played)
{
    const auto frames = static_cast<std::uint64_t>(m_ringFrames);
    std::uint64_t playing = drained;
    double fraction = 0.0;
    bool measured = true;
    if (played && std::isfinite(*played)) {
        const double at = std::clamp(*played, m_lastPlayed, static_cast<double>(drained));
        measured = at == *played;
        m_lastPlayed = at;
        playing = static_cast<std::uint64_t>(at);
        fraction = at - static_cast<double>(playing);
    }
    // The write cursor stays within the ring ahead of the play cursor.
    const std::int64_t ahead = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(drained - playing) + std::max<std::int64_t>(latency, 0), 0, m_ringFrames - 1);
    const std::uint64_t play = playing % frames;
    const std::uint64_t write = (playing + static_cast<std::uint64_t>(ahead)) % frames;
    return {static_cast<std::uint32_t>(play * kRenderFrameBytes), static_cast<std::uint32_t>(write * kRenderFrameBytes),
            fraction, measured, playing};
}

TIME CRenderEngine::FramesToTime(const Ratio& ratio, std::int64_t frames) const
{
    const double scaled = static_cast<double>(ratio.numerator()) / static_cast<double>(ratio.denominator()) *
                          static_cast<double>(frames);
    return static_cast<std::int64_t>(scaled) * kUnitsPerSecond / m_rate;
}

double CRenderEngine::MappedFrame(const Ratio& ratio, TIME time) const
{
    return static_cast<double>(time) * static_cast<double>(ratio.denominator()) /
           static_cast<double>(ratio.numerator()) * m_rate / static_cast<double>(kUnitsPerSecond);
}

void CRenderEngine::Fit::Add(double x, double y)
{
    // The point's distance from the line so far, into a moving mean of its
    // square (the plain mean of the first ones).
    if (const std::optional<double> slope = Slope(); slope && points >= 2) {
        const double off = y - (meanY + *slope * (x - meanX));
        ++distances;
        squares += std::max(kScatterWeight, 1.0 / static_cast<double>(distances)) * (off * off - squares);
    }
    ++points;
    const double dx = x - meanX;
    meanX += dx / static_cast<double>(points);
    meanY += (y - meanY) / static_cast<double>(points);
    xx += dx * (x - meanX);
    xy += dx * (y - meanY);
}

double CRenderEngine::Fit::SlopeVariance() const
{
    const double variance = xx > 0.0 ? squares / xx : 0.0;
    return std::isfinite(variance) && variance > 0.0 ? variance : 0.0;
}

double CRenderEngine::Fit::Scatter() const { return squares > 0.0 && std::isfinite(squares) ? std::sqrt(squares) : 0.0; }

std::optional<double> CRenderEngine::Fit::Slope() const
{
    if (points < 2 || !(xx > 0.0))
        return std::nullopt;
    const double slope = xy / xx;
    if (!std::isfinite(slope) || !(slope > 0.0))
        return std::nullopt;
    return slope;
}

std::int64_t CRenderEngine::TimeToFrames(const Ratio& ratio, TIME time) const
{
    const double scaled = static_cast<double>(time) * static_cast<double>(ratio.denominator()) /
                          static_cast<double>(ratio.numerator());
    return static_cast<std::int64_t>(scaled) * m_rate / kUnitsPerSecond;
}

void CRenderEngine::Pass(TIME c0, TIME c1, std::optional<Cursors> cursors, TIME delay)
{
    if (!cursors)
        return;
    const bool running = c1 > c0;
    const TIME tc = c0 + (c1 - c0) / 2;
    const std::int64_t margin = cursors->write >= cursors->play
                                    ? std::int64_t{cursors->write} - cursors->play
                                    : std::int64_t{cursors->write} + m_ringBytes - cursors->play;

    const auto playFrame = static_cast<std::int64_t>(cursors->frame);  // Pp
    const std::int64_t writeFrame = playFrame + margin / kRenderFrameBytes;                     // Pw
    const std::int64_t target = writeFrame + m_chunk;
    std::int64_t written = std::max(writeFrame, m_lastWritten);                                 // W
    const std::int64_t limit = std::max(playFrame + m_ringFrames, written);
    const TIME soundTime = playFrame * kUnitsPerSecond / m_rate +
                           static_cast<TIME>(cursors->fraction * static_cast<double>(kUnitsPerSecond) / m_rate);  // tau

    {
        std::lock_guard guard(m_queueLock);
        m_working.splice(m_working.end(), m_queue);
    }
    std::int64_t dropped = 0;
    while (m_working.size() > m_queueBound) {
        m_working.pop_front();
        ++dropped;
    }
    if (dropped > 0)
        m_drops.Count(dropped);
    m_waiting = m_working.size();
    if (!m_started) {
        m_working.clear();
        m_waiting = 0;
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
        m_pieces = 0;
        m_lateness = 0.0;
        m_fit = Fit{};
        m_fit.Add(0.0, 0.0);
        m_synchronised = true;
    }
    if (limit <= written)
        return;
    // A clock that went back against the card keeps the ratio it had. The
    // ratio is the slope of the line through every pass's clock and sound
    // times since the sync point (least squares), so that one pass's reads,
    // a few microseconds off, do not move the frames the buffers map to.
    if (soundTime == m_syncSoundTime) {
        m_ratio = Ratio(1);
    } else if (tc > m_syncTime && soundTime > m_syncSoundTime) {
        // Until the passes have a line (three points), the card is taken to
        // run at the clock's rate: the ratio of two passes a few cycles
        // apart on a jittery endpoint is hundreds of ppm off.
        m_ratio = Ratio(1);
        // A pass whose reads took long (the thread was put aside between
        // them) says little of when the cursors were read: not in the line.
        if (cursors->measured && c1 - c0 <= kLongestRead)
            m_fit.Add(static_cast<double>(soundTime - m_syncSoundTime), static_cast<double>(tc - m_syncTime));
        if (const std::optional<double> slope = m_fit.Slope(); slope && m_fit.points > 2) {
            // Drawn towards 1 by as much as the slope is uncertain: the
            // first passes of a jittery endpoint (a few, over a short time)
            // leave the ratio near 1 rather than tens of ppm off, which
            // would place the stream's first pieces frames away from where
            // the later, steadier ratio maps them.
            const double variance = m_fit.SlopeVariance();
            const double weight = kRatioSpread / (kRatioSpread + variance);
            m_ratio = Ratio(std::llround((1.0 + (*slope - 1.0) * weight) * kSlopeScale), kSlopeScale);
        }
    } else {
        m_ratio = m_previousRatio;
    }

    // Six times the fit's scatter, in frames: the endpoint's clock
    // wandering about the block's by that much moves no sample (the output
    // delay takes it up).
    const double tolerance = std::max(kFrameTolerance, kScatterTolerance * m_fit.Scatter() * m_rate / kUnitsPerSecond);
    const TIME timeLimit = FramesToTime(m_ratio, limit - m_syncFrame);
    const TIME timeStart = FramesToTime(m_previousRatio, written - m_syncFrame);
    for (auto it = m_working.begin(); it != m_working.end();) {
        const IAudioBuffer& buffer = **it;
        const TIME begins = SaturatedSum(PresentationTimeOf(buffer), delay);  // Tb
        const TIME duration = buffer.GetDuration() > 0 ? buffer.GetDuration() : m_blockDuration;
        const TIME ends = SaturatedSum(begins, duration);  // Te
        const TIME from = std::max(begins, m_lastEnd);
        // A piece that goes on from the last sounds as late as its stream
        // began: its frames, not only its times, stay within the ring (ahead
        // of the play cursor by less than the ring's length).
        const bool goesOn = m_pieces > 0 && from == m_lastEnd && written == m_pieceEnd;
        const auto late = static_cast<std::int64_t>(std::ceil(m_lateness));
        const TIME bound = goesOn && late > 0 ? FramesToTime(m_ratio, limit - m_syncFrame - late) : timeLimit;
        const TIME to = std::max(from, std::min(ends, bound));
        if (to == from) {
            if (ends > timeStart)
                break;  // this one and the later ones wait
            it = m_working.erase(it);
            continue;
        }
        std::int64_t frames = TimeToFrames(m_ratio, to - from);  // n
        std::int64_t at = std::max(TimeToFrames(m_ratio, from) + m_syncFrame, written);  // p
        if (goesOn) {
            // Goes on exactly where the last written piece ended, one frame
            // a sample while that ends within the tolerance of its mapped
            // end (as late as the stream began), else stretched or squeezed
            // back to the tolerance's edge: not its length mapped and
            // truncated, which loses a frame a piece whenever the ratio is
            // above 1.
            const std::int64_t count = (to - from) * m_rate / kUnitsPerSecond;
            const double end = MappedFrame(m_ratio, to) + static_cast<double>(m_syncFrame) + m_lateness;
            const double off = end - static_cast<double>(written + count);  // frames short of the mapped end
            // A piece moves by a sixteenth of its samples at the most.
            const double most = static_cast<double>(count / kMostStretch);
            frames = count;
            if (off > tolerance)
                frames += static_cast<std::int64_t>(std::ceil(std::min(off - tolerance, most)));
            else if (off < -tolerance)
                frames += static_cast<std::int64_t>(std::floor(std::max(off + tolerance, -most)));
            at = written;
        } else {
            // A stream that cannot begin on its frame (behind the write
            // cursor), or goes on after silence, stays that late while it
            // goes on. One that goes on in time where silence was put in
            // its place came too late: an underrun, counted.
            if (m_pieces > 0 && from == m_lastEnd && written > m_pieceEnd)
                m_late.Count(1);
            m_lateness = static_cast<double>(at) - (MappedFrame(m_ratio, from) + static_cast<double>(m_syncFrame));
        }
        ++m_pieces;
        m_lastEnd = to;
        if (at > written) {
            m_ring->Silence(written, at - written);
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
        m_pieceEnd = written;
        if (to == ends) {
            it = m_working.erase(it);
            continue;
        }
        if (written >= limit)
            break;
        ++it;
    }
    if (written < target) {
        m_ring->Silence(written, target - written);
        written = target;
    }
    m_previousRatio = m_ratio;
    m_lastWritten = written;
    m_waiting = m_working.size();
}

}  // namespace Qev::directx
