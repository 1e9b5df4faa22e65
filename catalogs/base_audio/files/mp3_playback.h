#pragma once
// Playback of an MP3 file (MPEG audio layer III) in real time: the file is
// read and decoded by one thread of its own, which hands each decoded frame
// to a sink as interleaved signed 16-bit samples, no earlier than the frame's
// end time less kRenderLead on the render clock (the clock reads 0 at Start).
// The frames therefore reach the sink at playback speed, kRenderLead ahead.
//
// Open gives the channel count and the sampling frequency; Start starts (or
// resumes) the thread, Stop stops it where it is, IsPlaying is false once
// the file has been played to its end, Close lets the file go.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qev/types.h"

namespace Qev::base_audio {

// How far ahead of its end time a frame reaches the sink: 0.1 s.
inline constexpr TIME kRenderLead = 1'000'000;

// The clock that paces playback, in 100-ns ticks since its Start.
class IRenderClock {
public:
    virtual ~IRenderClock() = default;
    // The clock reads 0 now; waits end their interruption.
    virtual void Start() = 0;
    // Waits until the clock reads at least `time`; false when interrupted
    // before.
    virtual bool WaitUntil(TIME time) = 0;
    // Ends the present wait and makes every later one fail, until Start.
    virtual void Interrupt() = 0;
};

// The render clock of the machine's steady clock.
class CSteadyRenderClock final : public IRenderClock {
public:
    void Start() override;
    bool WaitUntil(TIME time) override;
    void Interrupt() override;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    bool m_interrupted = false;
};

// Where the decoded frames go: called on the decoding thread, with the
// frame's interleaved samples.
using ChunkSink = std::function<void(std::vector<std::int16_t>&& samples)>;

class CMp3Playback {
public:
    explicit CMp3Playback(ChunkSink sink, std::unique_ptr<IRenderClock> clock = std::make_unique<CSteadyRenderClock>());
    ~CMp3Playback();
    CMp3Playback(const CMp3Playback&) = delete;
    CMp3Playback& operator=(const CMp3Playback&) = delete;

    // Opens the file (closing the one open before) and decodes its first
    // frame, which tells its format; an empty text, or why it cannot be
    // played: the media libraries' failure text. Only regular files are
    // opened (a FIFO with nobody writing to it would never answer).
    std::string Open(const std::string& path);
    std::int32_t Channels() const { return m_channels; }
    std::int32_t Rate() const { return m_rate; }

    // Starts the decoding thread from where playback stands (at the end of
    // the file it ends at once), the render clock from 0; nothing without an
    // open file or while playing.
    void Start();
    // Ends the thread, keeping the position (the frame it held is kept too).
    void Stop();
    // Whether the thread still has frames to hand over.
    bool IsPlaying() const { return m_playing; }
    void Close();

private:
    struct Decoder;

    void Run();

    ChunkSink m_sink;
    std::unique_ptr<IRenderClock> m_clock;
    std::unique_ptr<Decoder> m_decoder;
    std::int32_t m_channels = 0;
    std::int32_t m_rate = 0;
    // The decoded frame not yet handed over (the first, or one whose wait an
    // interruption ended).
    std::vector<std::int16_t> m_pending;
    // Frames handed over since the thread last started.
    std::int64_t m_framesSinceStart = 0;
    std::thread m_thread;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_stopping{false};
};

}  // namespace Qev::base_audio
