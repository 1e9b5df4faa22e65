#pragma once
// The render device's engine: the buffers queued by the block and the passes
// of the manager thread that place them on the ring (render_ring.h) so that
// each sounds at its presentation time plus the device delay on the block's
// clock. A pass reads the clock around the ring's cursors (the play cursor the
// frame sounding now, with its fraction, and its wraps: a ring that passed
// over frames the endpoint played without it may have moved on by more than
// its length between two passes), and maps times to ring frames through the
// ratio of clock time to sound time since the pass that synchronised: the
// slope of the line through every pass's two times since then (1 until there
// are three, and drawn towards 1 while the passes' scatter leaves it
// uncertain), held as a fraction. Each buffer's samples are stretched or
// squeezed onto its frames by index scaling; a buffer that goes on exactly
// where the last one ended keeps one frame a sample while it ends within three
// quarters of a frame, or six times the line's scatter, of its mapped end (as
// late as the stream began), so that only a true drift of the clocks moves a
// sample. Buffers wholly behind the written frames are dropped, those beyond
// the ring wait, and every gap is silence, at least one chunk (the lesser of I
// and S frames) ahead of the write cursor. A pass while stopped releases what
// it has, and clears the ring once after playing.
//
// Sample positions are computed with the device's rate R whatever a buffer's
// own format says. Mono buffers play on the left channel; channels beyond two
// are left out.
#include <boost/rational.hpp>

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

#include "catalogs/system_directx/sound/render_ring.h"
#include "catalogs/system_directx/sound/render_sizing.h"
#include "kernel/patch/counted.h"
#include "sdk/dropped_frames.h"
#include "qev/IAudioBuffer.h"
#include "qev/types.h"

namespace Qev::directx {

// The longest time of sound that the buffers queued for the device and
// waiting for the ring hold, and the fewest buffers they may be.
inline constexpr TIME kMostWaitingTime = 2 * 10000000;
inline constexpr std::size_t kFewestWaiting = 4;

class CRenderEngine {
public:
    // The ring's cursors, byte offsets into it.
    struct Cursors {
        std::uint32_t play = 0;
        std::uint32_t write = 0;
        double fraction = 0.0;  // of the frame after the play cursor, already sounded
        bool measured = true;   // the play cursor is the clock's, not held back
        std::uint64_t frame = 0;  // the play cursor's frame from the ring's start, its wraps counted
    };

    CRenderEngine(const RenderSizing& sizing, std::int32_t samples, std::int32_t rate, CRenderRing* ring);

    // ---- The block's side
    // The buffers queued and waiting are at most QueueBound(): past it the
    // oldest is dropped (a patch that gives more than the device plays) and
    // counted.
    void Queue(counted<IAudioBuffer> buffer);
    // The most buffers queued and waiting at once: kMostWaitingTime of
    // blocks of the device's size, at least kFewestWaiting.
    std::size_t QueueBound() const { return m_queueBound; }
    // The drops counted, said at most once a second (dropped_frames.h).
    DroppedFrames& Drops() { return m_drops; }
    // The buffers that went on from the last one in time but came after the
    // frames they were to sound at had been given silence (an underrun: the
    // patch or this thread was late by more than the delay ahead of the
    // device), each placed behind that silence; counted like the drops.
    DroppedFrames& Late() { return m_late; }
    // Started: queued buffers are placed at the next pass. Stopping drops the queue.
    void SetStarted(bool started);
    bool IsStarted() const { return m_started.load(); }

    // ---- The manager thread's side
    // The cursors of a ring drained to `drained` frames whose endpoint holds
    // `latency` frames beyond them. The play cursor is the frame `played`
    // sounding now on the endpoint's clock (held between the last play
    // cursor and the drained frames); without it, the drained frames.
    Cursors CursorsAt(std::uint64_t drained, std::int64_t latency, std::optional<double> played = std::nullopt);
    // One pass: c0 and c1 the clock read before and after the cursors
    // (nothing when they could not be read), delay added to presentation times.
    void Pass(TIME c0, TIME c1, std::optional<Cursors> cursors, TIME delay);

    // What the passes left: the last written frame W', buffers waiting,
    // whether the sync point is set, and the frame it is at.
    std::int64_t LastWritten() const { return m_lastWritten; }
    std::size_t Waiting() const { return m_working.size(); }
    bool IsSynchronised() const { return m_synchronised; }
    std::int64_t SyncFrame() const { return m_syncFrame; }

private:
    using Ratio = boost::rational<std::int64_t>;
    TIME FramesToTime(const Ratio& ratio, std::int64_t frames) const;
    std::int64_t TimeToFrames(const Ratio& ratio, TIME time) const;
    // The frames of a time through the ratio, unrounded.
    double MappedFrame(const Ratio& ratio, TIME time) const;

    // A least-squares line through (sound time, clock time) points.
    struct Fit {
        std::int64_t points = 0;
        double meanX = 0.0;
        double meanY = 0.0;
        double xx = 0.0;
        double xy = 0.0;
        double squares = 0.0;  // moving mean of the squared distances from the line
        std::int64_t distances = 0;
        void Add(double x, double y);
        std::optional<double> Slope() const;
        // The variance of the slope from the recent points' scatter (0 when
        // they lie on the line).
        double SlopeVariance() const;
        // How far the recent points' clock times lie from the line (root mean square).
        double Scatter() const;
    };

    const std::int64_t m_ringFrames;     // Q
    const std::int64_t m_ringBytes;
    const std::int64_t m_chunk;          // min(I, S)
    const std::int32_t m_rate;           // R
    const TIME m_blockDuration;          // D
    CRenderRing* const m_ring;

    std::atomic<bool> m_started{false};
    const std::size_t m_queueBound;
    std::mutex m_queueLock;
    std::list<counted<IAudioBuffer>> m_queue;
    // The manager thread's waiting buffers, for the block's side.
    std::atomic<std::size_t> m_waiting{0};
    DroppedFrames m_drops;
    DroppedFrames m_late;

    // The manager thread's own.
    std::list<counted<IAudioBuffer>> m_working;
    double m_lastPlayed = 0.0;
    bool m_synchronised = false;
    TIME m_syncTime = 0;          // t0
    std::int64_t m_syncFrame = 0; // P0
    TIME m_syncSoundTime = 0;     // tau0
    Ratio m_ratio{1};
    Ratio m_previousRatio{1};
    std::int64_t m_lastWritten = 0;  // W'
    TIME m_lastEnd = 0;              // T'
    std::int64_t m_pieces = 0;       // written since the sync point
    std::int64_t m_pieceEnd = 0;     // the frame after the last one written
    double m_lateness = 0.0;         // frames the stream going on began behind its time
    Fit m_fit;                       // the passes since the sync point
};

}  // namespace Qev::directx
