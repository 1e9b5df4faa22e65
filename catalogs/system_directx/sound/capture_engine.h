#pragma once
// The capture device's engine: a source of L blocks of E bytes (interleaved
// 16-bit samples of C channels), each with an auto-reset notification that
// is signalled once the source has written past the block's last byte, and
// the pool of audio buffers the blocks are copied into.
//
// A pass waits on the abort event and the L notifications. Block k is
// expected after the last one handled; when another block is signalled while
// the expected one is also pending, the expected one is handled first and
// the other's notification is signalled again. Blocks that were passed over
// add S samples each to the skipped samples. Every handled block takes a free
// buffer (a new one when none is free), is read at E x k and gets media time
// (skipped + first sample) x 10^7 / R, presentation time (first sample) x
// 10^7 / R, duration D and an infinite media duration. It is dropped back to
// the free list when more than N buffers already wait; otherwise it waits,
// and the activation request is fired when buffers were waiting before it.
//
// The waiting buffers are handed out inside new objects of their class
// (contents and times swapped), the pooled object released. A source that
// failed stops the engine: it hands out nothing more and drops what waits.
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

#include "catalogs/system_directx/sound/capture_sizing.h"
#include "common/threads/threads.h"
#include "kernel/patch/counted.h"
#include "qev/IAudioBuffer.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IKernelServices.h"

namespace Qev::directx {

inline constexpr TIME kInfiniteMediaDuration = 0x7FFFFFFFFFFFFFFF;

class ICaptureSource {
public:
    virtual ~ICaptureSource() = default;
    // The L notification events, in block order.
    virtual const std::vector<HANDLE>& Notifications() const = 0;
    // Block k's E bytes as samples, or null when they cannot be read; each
    // successful Lock is followed by one Unlock.
    virtual const std::int16_t* Lock(std::int32_t block) = 0;
    virtual void Unlock() = 0;
};

// The source the endpoint's callback fills: a ring of L blocks written at
// the card's pace.
class CCaptureRing final : public ICaptureSource {
public:
    CCaptureRing(std::int32_t blocks, std::int64_t blockBytes);
    ~CCaptureRing() override;
    CCaptureRing(const CCaptureRing&) = delete;
    CCaptureRing& operator=(const CCaptureRing&) = delete;

    // Whether every notification event could be made.
    bool IsValid() const { return m_valid; }
    // The endpoint's callback: `count` samples (all channels) at the write
    // position, which wraps; crossing a block's end signals its notification.
    void Write(const std::int16_t* samples, std::size_t count);
    // Back to the ring's start with no notification pending (no writer runs).
    void Reset();

    const std::vector<HANDLE>& Notifications() const override { return m_events; }
    const std::int16_t* Lock(std::int32_t block) override;
    void Unlock() override {}

private:
    const std::size_t m_blockSamples;
    std::vector<std::int16_t> m_data;
    std::size_t m_position = 0;
    std::vector<HANDLE> m_events;
    bool m_valid = true;
};

class CCaptureEngine {
public:
    // Makes the buffer format and the N pooled buffers through the services;
    // raises the memory exception when a buffer cannot be made.
    CCaptureEngine(const CaptureSizing& sizing, std::int32_t samples, std::int32_t rate, std::uint16_t channels,
                   IKernelServices* services, IBlockActivationRequest* request);
    ~CCaptureEngine();

    // ---- The manager thread's side
    // Waits up to `ms` for the abort event or a notification and handles the
    // block; false when the abort event (or a failed wait) ends the loop,
    // true otherwise (also on a time-out).
    bool Pass(ICaptureSource& source, HANDLE abort, DWORD ms);
    // Passes until the abort event.
    void Run(ICaptureSource& source, HANDLE abort);
    // The source starts again from its first block: the counters are cleared.
    void Restart();
    // The source failed: nothing more is delivered or handed out; the
    // activation request is fired once so that the block hears of it.
    void Fail();
    bool HasFailed() const { return m_failed.load(); }

    // ---- The block's side
    bool HasBuffers();
    // A new buffer holding the oldest waiting one's audio and times, the
    // caller owning one reference; null when none waits.
    IAudioBuffer* GetBuffer();
    // Takes the buffer back into the free list.
    void ReleaseBuffer(IAudioBuffer* buffer);

    // What the engine has counted (the manager thread's own: read them when
    // it does not run).
    std::int64_t CapturedSamples() const { return m_captured; }
    std::int64_t SkippedSamples() const { return m_skipped; }
    std::int32_t LastBlock() const { return m_lastBlock; }
    std::size_t FreeCount();
    std::size_t FilledCount();
    std::int64_t PoolSize() const { return m_pool; }

private:
    void HandleBlock(ICaptureSource& source, std::int32_t block, std::int32_t expected);
    counted<IAudioBuffer> NewBuffer();

    const std::int32_t m_samples;   // S
    const std::int32_t m_rate;      // R
    const std::uint16_t m_channels; // C
    const std::int32_t m_blocks;    // L
    const TIME m_blockDuration;     // D
    const std::int64_t m_pool;      // N
    IKernelServices* const m_services;
    IBlockActivationRequest* const m_request;
    counted<IAudioBufferInitInfo> m_format;

    std::recursive_mutex m_lock;
    std::list<counted<IAudioBuffer>> m_filled;
    std::list<counted<IAudioBuffer>> m_free;
    std::atomic<bool> m_failed{false};

    // The manager thread's own.
    std::int32_t m_lastBlock;
    std::int64_t m_captured = 0;
    std::int64_t m_skipped = 0;
};

}  // namespace Qev::directx
