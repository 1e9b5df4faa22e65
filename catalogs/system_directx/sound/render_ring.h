#pragma once
// The render device's looping ring: Q frames of interleaved 16-bit stereo that
// the endpoint's output callback drains, in order and round, while the manager
// thread writes ahead of it. The play cursor is the frames drained so far (mod
// Q); a notification fires each time the drained frames pass a multiple of I.
// Drained frames are cleared: a frame the writer did not write again before
// the ring came round to it plays as silence. The ring's attenuation
// (hundredths of a decibel) scales the samples as they are drained, so a
// change of volume is heard at the next callback. Writers lock a span of
// frames, which the ring hands out in one or two parts (the second from the
// ring's start when the span wraps).
//
// The ring keeps in step with the stream's clock as a card's play cursor
// keeps to its hardware: frames the stream's clock went on by without the
// ring being drained (a sound server that played a cycle without a client
// late for it) are passed over, not played a cycle late, so that the frames
// written for a time sound at that time and the manager thread's line of
// the clock against the ring stays straight.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "sdk/dropped_frames.h"

namespace Qev::directx {

class CRenderRing {
public:
    // A ring of `frames` frames, zeroed; `notify` is called (on the
    // draining thread) for every notificationFrames frames drained.
    CRenderRing(std::int64_t frames, std::int64_t notificationFrames, std::function<void()> notify = {});
    CRenderRing(const CRenderRing&) = delete;
    CRenderRing& operator=(const CRenderRing&) = delete;

    std::int64_t Frames() const { return m_frames; }

    // A locked span: its parts stay the writer's until it is destroyed.
    class Span {
    public:
        std::int16_t* first = nullptr;
        std::int64_t firstFrames = 0;
        std::int16_t* second = nullptr;
        std::int64_t secondFrames = 0;

    private:
        friend class CRenderRing;
        std::unique_lock<std::mutex> m_guard;
    };
    // The span of `frames` frames from ring frame offset mod Q; nothing for
    // no frames, or more than the ring holds.
    std::optional<Span> Lock(std::int64_t offset, std::int64_t frames);
    // Zeroes `frames` frames from ring frame offset mod Q (none where Lock
    // gives no span).
    void Silence(std::int64_t offset, std::int64_t frames);
    // Zeroes the whole ring.
    void Clear();

    // The endpoint's side: the next `frames` frames into `out` (stereo),
    // scaled by the attenuation's gain, then the play position moves on.
    void Drain(std::int16_t* out, std::int64_t frames);
    // As Drain, for a buffer whose first frame the stream's clock places at
    // `clockFrame`: the frames that clock went on by since the last buffer
    // beyond those drained, when more than half this buffer's, are passed
    // over first and counted in Missed(). The first buffer after a
    // ForgetClock() only sets where the clock stands against the ring.
    void DrainAt(std::int16_t* out, std::int64_t frames, std::int64_t clockFrame);
    // The stream's clock is another's from now on (a stream opened again).
    void ForgetClock() { m_clockKnown = false; }
    // The stream clock's frame at the ring's frame 0 (once a DrainAt set it).
    std::int64_t ClockOffset() const { return m_clockOffset.load(); }
    bool IsClockKnown() const { return m_clockKnown.load(); }
    // The frames passed over, counted on the draining thread, said at most
    // once a second by the block.
    DroppedFrames& Missed() { return m_missed; }
    // Frames drained since the ring was made.
    std::uint64_t Drained() const { return m_drained.load(); }

    void SetAttenuation(std::int32_t attenuation);
    std::int32_t GetAttenuation() const { return m_attenuation.load(); }

private:
    // Moves the play position on by `frames`, firing the notifications passed.
    void MoveOn(std::uint64_t before, std::int64_t frames);

    const std::int64_t m_frames;
    const std::int64_t m_notificationFrames;
    const std::function<void()> m_notify;
    std::vector<std::int16_t> m_samples;
    std::mutex m_lock;
    std::atomic<std::uint64_t> m_drained{0};
    std::atomic<std::int32_t> m_attenuation{0};
    std::atomic<double> m_gain{1.0};
    std::atomic<std::int64_t> m_clockOffset{0};
    std::atomic<bool> m_clockKnown{false};
    DroppedFrames m_missed;
};

}  // namespace Qev::directx
