// The capture engine over a scripted card: a ring written by the test a
// number of frames at a time (each frame's samples numbered by the frame and
// channel), with notifications the test can take away (missed) or leave
// pending while the card goes on (late), and blocks that cannot be read.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <set>
#include <vector>

#include "catalogs/base_datatypes/media/audio_buffer.h"
#include "catalogs/base_datatypes/testing/media_fixture.h"
#include "catalogs/system_directx/sound/capture_engine.h"
#include "common/threads/waits.h"
#include "qev/reference_counted.h"

namespace {

using namespace Qev;
using namespace Qev::directx;

constexpr std::int32_t kRate = 44100;
constexpr TIME kSecond = 10000000;

// The 16-bit sample of frame f, channel c.
std::int16_t SampleOf(std::int64_t frame, std::int32_t channel)
{
    return static_cast<std::int16_t>((frame * 3 + channel * 1000) % 30000);
}

class CountingRequest final
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IBlockActivationRequest>>> {
public:
    void RequestActivation() override { ++requests; }
    void RequestActivation(TIME) override { ++requests; }
    std::atomic<int> requests{0};
};

class ScriptedCard final : public ICaptureSource {
public:
    ScriptedCard(const CaptureSizing& sizing, std::int32_t samples, std::uint16_t channels)
        : ring(sizing.blocks, sizing.blockBytes), m_samples(samples), m_channels(channels)
    {
    }
    // The card captures `blocks` more blocks.
    void Capture(std::int32_t blocks = 1)
    {
        std::vector<std::int16_t> frames(static_cast<std::size_t>(m_samples) * m_channels);
        for (std::int32_t b = 0; b < blocks; ++b) {
            for (std::int32_t i = 0; i < m_samples; ++i)
                for (std::int32_t c = 0; c < m_channels; ++c)
                    frames[static_cast<std::size_t>(i) * m_channels + c] = SampleOf(m_frame + i, c);
            ring.Write(frames.data(), frames.size());
            m_frame += m_samples;
        }
    }
    // The notification of block k is lost.
    void Miss(std::int32_t k) { ResetEvent(ring.Notifications()[static_cast<std::size_t>(k)]); }

    const std::vector<HANDLE>& Notifications() const override { return ring.Notifications(); }
    const std::int16_t* Lock(std::int32_t block) override
    {
        locked.push_back(block);
        return failLocks ? nullptr : ring.Lock(block);
    }
    void Unlock() override { ring.Unlock(); }

    CCaptureRing ring;
    bool failLocks = false;
    std::vector<std::int32_t> locked;

private:
    std::int32_t m_samples;
    std::int32_t m_channels;
    std::int64_t m_frame = 0;
};

class CaptureEngineTest : public ::testing::Test {
protected:
    void Make(std::int32_t samples, std::uint16_t channels, TIME duration, TIME maxDelay)
    {
        sizing = *SizeCapture(samples, kRate, channels, duration, maxDelay);
        card = std::make_unique<ScriptedCard>(sizing, samples, channels);
        engine = std::make_unique<CCaptureEngine>(sizing, samples, kRate, channels, m_services.Get(), &request);
        m_abort = CreateEventQ(TRUE, FALSE);
    }
    void TearDown() override
    {
        engine.reset();
        if (m_abort)
            CloseHandle(m_abort);
    }
    // Handles whatever is pending, one block a pass.
    int Drain()
    {
        int passes = 0;
        while (engine->FilledCount() + engine->FreeCount() < 1000) {
            const std::int64_t before = engine->CapturedSamples();
            EXPECT_TRUE(engine->Pass(*card, m_abort, 0));
            if (engine->CapturedSamples() == before)
                break;
            ++passes;
        }
        return passes;
    }
    struct Taken {
        TIME media, presentation, duration, mediaDuration;
        std::int16_t first;  // channel 0 of the buffer's first sample
    };
    std::vector<Taken> TakeAll()
    {
        std::vector<Taken> taken;
        while (IAudioBuffer* buffer = engine->GetBuffer()) {
            std::vector<double> left(static_cast<std::size_t>(dynamic_cast<IAudioBufferInitInfo*>(buffer->GetInitInfo())
                                                     ->GetSamplesPerChannel()));
            buffer->GetChannelData(0, left.data());
            taken.push_back({buffer->GetMediaTime(), buffer->GetPresentationTime(), buffer->GetDuration(),
                             buffer->GetMediaDuration(), static_cast<std::int16_t>(std::lround(left[0] * 32768.0))});
            engine->ReleaseBuffer(buffer);
            buffer->Release();
        }
        return taken;
    }

    Qev::testing::MediaServices m_services;
    CountingRequest request;
    CaptureSizing sizing;
    std::unique_ptr<ScriptedCard> card;
    std::unique_ptr<CCaptureEngine> engine;
    HANDLE m_abort = nullptr;
};

TEST_F(CaptureEngineTest, AnEmptyEngineHandsOutNothingAndChangesNothing)
{
    Make(1102, 2, kSecond, kSecond);
    EXPECT_EQ(engine->PoolSize(), 41);
    EXPECT_EQ(engine->GetBuffer(), nullptr);
    EXPECT_FALSE(engine->HasBuffers());
    EXPECT_EQ(engine->FreeCount(), 41u);
    EXPECT_EQ(engine->FilledCount(), 0u);
    // A pass with nothing signalled times out and goes on; the abort ends the loop.
    EXPECT_TRUE(engine->Pass(*card, m_abort, 0));
    EXPECT_EQ(engine->CapturedSamples(), 0);
    SetEvent(m_abort);
    EXPECT_FALSE(engine->Pass(*card, m_abort, 0));
}

TEST_F(CaptureEngineTest, BlocksInOrderCarryTheirSamplesAndTheTimesOfTheirSampleCounts)
{
    Make(1102, 2, kSecond, kSecond);
    card->Capture(3);
    EXPECT_EQ(Drain(), 3);
    EXPECT_EQ(request.requests.load(), 2);  // fired when buffers were already waiting
    ASSERT_TRUE(engine->HasBuffers());
    IAudioBuffer* buffer = engine->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    // Each sample is the card's value x 2^-15.
    for (std::int32_t c = 0; c < 2; ++c) {
        std::vector<double> channel(1102);
        buffer->GetChannelData(c, channel.data());
        for (std::int32_t i = 0; i < 1102; ++i)
            ASSERT_DOUBLE_EQ(channel[static_cast<std::size_t>(i)], SampleOf(i, c) / 32768.0) << i << " " << c;
    }
    engine->ReleaseBuffer(buffer);
    buffer->Release();
    const std::vector<Taken> rest = TakeAll();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].presentation, 249886);
    EXPECT_EQ(rest[1].presentation, 499773);
    for (const Taken& t : rest) {
        EXPECT_EQ(t.media, t.presentation);
        EXPECT_EQ(t.duration, 249886);
        EXPECT_EQ(t.mediaDuration, kInfiniteMediaDuration);
    }
    // The pool is whole again: nothing was made beyond it.
    EXPECT_EQ(engine->FreeCount(), 41u);
}

TEST_F(CaptureEngineTest, TheWrapWithBothEventsPendingIsHandledInOrder)
{
    Make(100, 1, 0, kSecond);  // L = 3
    ASSERT_EQ(sizing.blocks, 3);
    card->Capture(2);
    EXPECT_EQ(Drain(), 2);
    EXPECT_EQ(engine->LastBlock(), 1);
    // Block 2 and, after the wrap, block 0 complete before the next pass:
    // the wait reports block 0 first, block 2 is the one expected.
    card->Capture(2);
    card->locked.clear();
    EXPECT_EQ(Drain(), 2);
    EXPECT_EQ(card->locked, (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(engine->SkippedSamples(), 0);
    const std::vector<Taken> taken = TakeAll();
    ASSERT_EQ(taken.size(), 4u);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].presentation, static_cast<TIME>(i) * 100 * kSecond / kRate);
        EXPECT_EQ(taken[i].first, SampleOf(static_cast<std::int64_t>(i) * 100, 0));
    }
}

TEST_F(CaptureEngineTest, SkippedBlocksMoveTheMediaTimeButNotThePresentationTime)
{
    Make(1102, 2, kSecond, kSecond);
    card->Capture(1);
    Drain();
    // Blocks 1 and 2 complete but their notifications are lost; block 3 is seen.
    card->Capture(3);
    card->Miss(1);
    card->Miss(2);
    EXPECT_EQ(Drain(), 1);
    EXPECT_EQ(engine->SkippedSamples(), 2 * 1102);
    EXPECT_EQ(engine->LastBlock(), 3);
    const std::vector<Taken> taken = TakeAll();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].presentation, 249886);
    EXPECT_EQ(taken[1].media, 3 * 1102 * kSecond / kRate);
    EXPECT_EQ(taken[1].first, SampleOf(3 * 1102, 0));
    // A skip across the wrap: from block 3 to block 1 of 41 is 38 blocks.
    card->Capture(39);
    for (std::int32_t k = 4; k < 41; ++k)
        card->Miss(k);
    card->Miss(0);
    EXPECT_EQ(Drain(), 1);
    EXPECT_EQ(engine->SkippedSamples(), (2 + 38) * 1102);
}

TEST_F(CaptureEngineTest, NoDelayKeepsTwoWaitingBuffersAndDropsTheThird)
{
    Make(1102, 2, kSecond, 0);
    EXPECT_EQ(engine->PoolSize(), 1);
    card->Capture(3);
    EXPECT_EQ(Drain(), 3);
    EXPECT_EQ(engine->FilledCount(), 2u);
    // The third took a new buffer (the pool had one) and went to the free list.
    EXPECT_EQ(engine->FreeCount(), 1u);
    card->Capture(1);
    Drain();
    const std::vector<Taken> taken = TakeAll();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].presentation, 249886);
    // Later buffers' times go on: the gap shows in the presentation time.
    card->Capture(1);
    Drain();
    const std::vector<Taken> later = TakeAll();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].presentation, 4 * 1102 * kSecond / kRate);
}

TEST_F(CaptureEngineTest, ABlockThatCannotBeReadIsLostButCounted)
{
    Make(1102, 2, kSecond, kSecond);
    card->failLocks = true;
    card->Capture(1);
    Drain();
    EXPECT_FALSE(engine->HasBuffers());
    EXPECT_EQ(engine->CapturedSamples(), 1102);
    EXPECT_EQ(engine->FreeCount(), 40u);  // the taken buffer was dropped
    card->failLocks = false;
    card->Capture(1);
    Drain();
    const std::vector<Taken> taken = TakeAll();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].presentation, 249886);
}

TEST_F(CaptureEngineTest, ARestartBringsTheTimesBackToZero)
{
    Make(1102, 2, kSecond, kSecond);
    card->Capture(5);
    Drain();
    TakeAll();
    card->ring.Reset();
    engine->Restart();
    EXPECT_EQ(engine->CapturedSamples(), 0);
    EXPECT_EQ(engine->LastBlock(), 40);
    card->Capture(2);
    Drain();
    const std::vector<Taken> taken = TakeAll();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].presentation, 0);
    EXPECT_EQ(taken[1].presentation, 249886);
    EXPECT_EQ(engine->SkippedSamples(), 0);
}

TEST_F(CaptureEngineTest, AFailedSourceStopsTheEngineAndTellsTheBlockOnce)
{
    Make(1102, 2, kSecond, kSecond);
    card->Capture(2);
    Drain();
    const int before = request.requests.load();
    engine->Fail();
    engine->Fail();
    EXPECT_EQ(request.requests.load(), before + 1);
    EXPECT_TRUE(engine->HasFailed());
    EXPECT_FALSE(engine->HasBuffers());
    EXPECT_EQ(engine->GetBuffer(), nullptr);
    card->Capture(2);
    Drain();
    EXPECT_EQ(engine->FilledCount(), 0u);
    EXPECT_EQ(engine->FreeCount(), 41u);
}

TEST_F(CaptureEngineTest, TheRunLoopEndsAtTheAbortEvent)
{
    Make(1102, 2, kSecond, kSecond);
    std::thread runner([&] { engine->Run(*card, m_abort); });
    card->Capture(2);
    SetEvent(m_abort);
    runner.join();
    SUCCEED();
}

}  // namespace
