// The render engine over a virtual card: a ring drained by the test a number
// of frames at a time, behind a fixed latency, with the block's clock running
// at an adjustable ratio to the card. Each buffer holds one value of its own,
// so the frame where a buffer starts sounding is where its value first comes
// out of the ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "catalogs/base_datatypes/media/audio_buffer.h"
#include "catalogs/base_datatypes/testing/media_fixture.h"
#include "catalogs/system_directx/sound/render_engine.h"

namespace {

using namespace Qev;
using namespace Qev::directx;

constexpr std::int32_t kRate = 44100;
constexpr TIME kSecond = 10000000;
constexpr std::int64_t kLatency = 512;

// The 16-bit value a buffer of index k plays: (k + 1.5) / 32767 exports as k + 1.
double ValueOf(std::int64_t k) { return (static_cast<double>(k) + 1.5) / 32767.0; }

class VirtualCard {
public:
    VirtualCard(std::int32_t samples, TIME duration, double clockRatio = 1.0)
        : sizing(*SizeRender(samples, kRate, duration)),
          ring(sizing.ringFrames, sizing.notificationFrames),
          engine(sizing, samples, kRate, &ring),
          m_clockRatio(clockRatio)
    {
    }

    // The block's clock at the frames the card has played so far, read
    // `jitter` units early or late at random when asked.
    TIME Clock()
    {
        const TIME at = static_cast<TIME>(static_cast<double>(m_played) * kSecond / kRate * m_clockRatio);
        if (jitter == 0)
            return at;
        m_noise = m_noise * 6364136223846793005ULL + 1442695040888963407ULL;
        return at + static_cast<TIME>(m_noise >> 33) % (2 * jitter + 1) - jitter;
    }
    // The card plays `frames` frames; the left and right samples are kept
    // when asked, and each value's first frame.
    void Advance(std::int64_t frames)
    {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
        ring.DrainAt(out.data(), frames, m_played);
        const std::uint64_t at = ring.Drained() - static_cast<std::uint64_t>(frames);
        m_played += frames;
        for (std::int64_t i = 0; i < frames; ++i) {
            const std::int16_t left = out[static_cast<std::size_t>(i) * 2];
            if (keep) {
                lefts.push_back(left);
                rights.push_back(out[static_cast<std::size_t>(i) * 2 + 1]);
            }
            if (left != 0 && left != m_previous)
                firstFrame.try_emplace(left, static_cast<std::int64_t>(at) + i);
            m_previous = left;
        }
    }
    // The card plays `frames` frames without the ring (a sound server that
    // went on without a late client).
    void Miss(std::int64_t frames) { m_played += frames; }
    void Pass(TIME delay = 0)
    {
        const TIME c0 = Clock();
        engine.Pass(c0, c0 + 2, engine.CursorsAt(ring.Drained(), kLatency), delay);
    }
    // Passes at every notification until `frames` frames have played.
    void Play(std::int64_t frames, TIME delay = 0)
    {
        for (std::int64_t played = 0; played < frames; played += sizing.notificationFrames) {
            Pass(delay);
            Advance(sizing.notificationFrames);
        }
    }

    RenderSizing sizing;
    CRenderRing ring;
    CRenderEngine engine;
    bool keep = true;
    TIME jitter = 0;
    std::vector<std::int16_t> lefts;
    std::vector<std::int16_t> rights;
    std::map<std::int16_t, std::int64_t> firstFrame;

private:
    double m_clockRatio;
    std::int64_t m_played = 0;
    std::int16_t m_previous = 0;
    std::uint64_t m_noise = 1;
};

class RenderEngineTest : public ::testing::Test {
protected:
    // A buffer of the channels' values (one vector per channel) at the rate.
    counted<IAudioBuffer> BufferOf(const std::vector<std::vector<double>>& channels, TIME presentation, TIME duration,
                                   double rate = kRate)
    {
        counted<CAudioBufferInitInfoImpl> info = m_services.NewInitInfo<CAudioBufferInitInfoImpl>("audio_buffer");
        info->SetChannels(static_cast<std::int32_t>(channels.size()));
        info->SetSamplesPerChannel(static_cast<std::int32_t>(channels[0].size()));
        info->SetSamplingRate(rate);
        counted<CAudioBufferImpl> buffer = m_services.New<CAudioBufferImpl>("audio_buffer");
        buffer->Init(info.get());
        for (std::size_t c = 0; c < channels.size(); ++c)
            buffer->SetChannelData(static_cast<std::int32_t>(c), channels[c].data());
        buffer->SetPresentationTime(presentation);
        buffer->SetDuration(duration);
        return counted<IAudioBuffer>(buffer.get());
    }
    // A stereo buffer of the k-th value.
    counted<IAudioBuffer> Numbered(std::int64_t k, std::int32_t samples, TIME presentation, TIME duration)
    {
        const std::vector<double> channel(static_cast<std::size_t>(samples), ValueOf(k));
        return BufferOf({channel, channel}, presentation, duration);
    }

    // A started card, one pass in, with `count` touching buffers of 1102
    // samples queued from eight block durations on (the k-th value each).
    void StartWithTouching(VirtualCard& card, std::int64_t count)
    {
        card.engine.SetStarted(true);
        card.Pass();
        const TIME d = card.sizing.blockDuration;
        for (std::int64_t k = 0; k < count; ++k)
            card.engine.Queue(Numbered(k, 1102, 8 * d + k * d, d));
    }

    Qev::testing::MediaServices m_services;
};

TEST_F(RenderEngineTest, WithNoBuffersTheRingPlaysSilenceAChunkAheadOfTheWriteCursor)
{
    VirtualCard card(1102, kSecond);
    // Whatever was in the ring is overwritten before it plays.
    if (auto span = card.ring.Lock(0, card.sizing.ringFrames))
        std::fill(span->first, span->first + span->firstFrames * 2, std::int16_t{1234});
    card.engine.SetStarted(true);
    card.Play(3 * card.sizing.ringFrames);
    // All but the frames the card held at the first pass (its latency).
    for (std::size_t i = kLatency; i < card.lefts.size(); ++i)
        ASSERT_EQ(card.lefts[i], 0) << i;
    EXPECT_EQ(card.lefts[0], 1234);
    const std::int64_t played = static_cast<std::int64_t>(card.ring.Drained()) - card.sizing.notificationFrames;
    EXPECT_EQ(card.engine.LastWritten(), played + kLatency + std::min<std::int64_t>(card.sizing.notificationFrames, 1102));
}

TEST_F(RenderEngineTest, ABufferOfNoDurationTakesOneBlockDuration)
{
    VirtualCard card(1102, kSecond);
    card.engine.SetStarted(true);
    card.Pass();
    const TIME at = card.sizing.blockDuration * 8;
    card.engine.Queue(Numbered(0, 1102, at, 0));
    card.Play(card.sizing.ringFrames);
    // D = 249 886 is 1101 whole frames at 44100 Hz.
    EXPECT_EQ(std::count(card.lefts.begin(), card.lefts.end(), 1), 1101);
    EXPECT_EQ(card.firstFrame.at(1), at * kRate / kSecond);
    EXPECT_EQ(card.engine.Waiting(), 0u);
}

TEST_F(RenderEngineTest, StopClearsTheRingOnceAndForgetsTheSyncPoint)
{
    VirtualCard card(1102, kSecond);
    card.engine.SetStarted(true);
    card.Pass();
    for (std::int64_t k = 0; k < 40; ++k)
        card.engine.Queue(Numbered(k, 1102, k * card.sizing.blockDuration, card.sizing.blockDuration));
    card.Play(2 * card.sizing.notificationFrames);
    ASSERT_TRUE(card.engine.IsSynchronised());
    card.engine.Queue(Numbered(99, 1102, 0, card.sizing.blockDuration));
    card.engine.SetStarted(false);
    card.Pass();
    EXPECT_FALSE(card.engine.IsSynchronised());
    EXPECT_EQ(card.engine.Waiting(), 0u);
    // Cleared: the rest of the ring plays silence.
    card.lefts.clear();
    card.Play(card.sizing.ringFrames);
    EXPECT_EQ(std::count(card.lefts.begin(), card.lefts.end(), 0), card.sizing.ringFrames);
    // Once: what is written into the ring now stays there through later stopped passes.
    if (auto span = card.ring.Lock(0, card.sizing.ringFrames))
        std::fill(span->first, span->first + span->firstFrames * 2, std::int16_t{77});
    card.lefts.clear();
    card.Play(card.sizing.ringFrames);
    EXPECT_EQ(std::count(card.lefts.begin(), card.lefts.end(), 77), card.sizing.ringFrames);
    // A new start synchronises again: presentation time 0 is that moment.
    card.engine.SetStarted(true);
    const std::int64_t restart = static_cast<std::int64_t>(card.ring.Drained());
    card.Pass();
    EXPECT_EQ(card.engine.SyncFrame(), restart);
}

TEST_F(RenderEngineTest, TouchingBuffersAreWrittenWithoutAGapAndLateOnesDropped)
{
    VirtualCard card(1102, kSecond);
    // D truncates 1101.997 frames to 1101: by time alone every buffer would
    // start a frame after the previous one ended now and then.
    StartWithTouching(card, 30);
    const TIME d = card.sizing.blockDuration;
    card.Play(card.sizing.ringFrames);
    const std::int64_t first = card.firstFrame.at(1);
    EXPECT_EQ(first, 8 * d * kRate / kSecond);
    const std::int64_t last = card.firstFrame.at(30);
    for (std::int64_t frame = first; frame < last + 1000; ++frame)
        ASSERT_NE(card.lefts[static_cast<std::size_t>(frame)], 0) << "a gap at frame " << frame;
    EXPECT_EQ(card.engine.Late().Total(), 0);
    // A buffer whose whole span is behind the written frames is dropped.
    card.engine.Queue(Numbered(40, 1102, d, d));
    card.Pass();
    EXPECT_EQ(card.engine.Waiting(), 0u);
    card.Play(card.sizing.ringFrames);
    EXPECT_EQ(card.firstFrame.count(41), 0u);
}

// A buffer that goes on in time from the last but comes after silence was
// put in its place plays behind that silence, counted as late once; the
// buffers after it go on from it, and a stream on time counts none.
TEST_F(RenderEngineTest, ABufferThatComesAfterItsFramesGotSilenceIsCountedLate)
{
    VirtualCard card(1102, kSecond);
    StartWithTouching(card, 4);
    card.Play(card.sizing.ringFrames);
    EXPECT_EQ(card.engine.Late().Total(), 0);
    const TIME d = card.sizing.blockDuration;
    // The next two, a second after their time.
    const auto due = static_cast<std::int64_t>(card.ring.Drained());
    card.engine.Queue(Numbered(4, 1102, 12 * d, d));
    card.engine.Queue(Numbered(5, 1102, 13 * d, d));
    card.Play(card.sizing.ringFrames);
    EXPECT_EQ(card.engine.Late().Total(), 1);
    EXPECT_EQ(card.engine.Late().TakeDue(), 1);
    ASSERT_EQ(card.firstFrame.count(5), 1u);
    EXPECT_GE(card.firstFrame.at(5), due);
    // D is 1101 whole frames and a fraction.
    EXPECT_NEAR(static_cast<double>(card.firstFrame.at(6) - card.firstFrame.at(5)), 1102.0, 1.0);
}

TEST_F(RenderEngineTest, AnEarlyBufferWaitsUntilItsTimeIsWithinTheRing)
{
    VirtualCard card(1102, kSecond);
    card.engine.SetStarted(true);
    card.Pass();
    const TIME at = 3 * kSecond;
    card.engine.Queue(Numbered(0, 1102, at, card.sizing.blockDuration));
    card.Play(kRate);
    EXPECT_EQ(card.engine.Waiting(), 1u);
    EXPECT_EQ(card.firstFrame.count(1), 0u);
    card.Play(3 * kRate);
    EXPECT_EQ(card.engine.Waiting(), 0u);
    EXPECT_EQ(card.firstFrame.at(1), at * kRate / kSecond);
}

TEST_F(RenderEngineTest, TheDelayMovesEveryBufferLaterOnTheClock)
{
    for (const TIME delay : {TIME{0}, TIME{400000}, TIME{kSecond / 2}}) {
        SCOPED_TRACE(delay);
        VirtualCard card(1102, kSecond);
        card.engine.SetStarted(true);
        card.Pass(delay);
        const TIME at = kSecond / 10;
        card.engine.Queue(Numbered(0, 1102, at, card.sizing.blockDuration));
        card.Play(kRate, delay);
        // 400 000 units are 40 ms: 1764 frames at 44100 Hz.
        EXPECT_EQ(card.firstFrame.at(1), (at + delay) * kRate / kSecond);
    }
}

TEST_F(RenderEngineTest, DelaysAndTimesAtTheEndsOfTimeNeitherPlayNorWrap)
{
    const struct {
        const char* what;
        TIME presentation;
        TIME delay;
        std::size_t waiting;
    } cases[] = {
        {"the longest delay waits", kSecond, std::numeric_limits<TIME>::max(), 1},
        {"the latest time waits", std::numeric_limits<TIME>::max() - 1, kSecond, 1},
        {"the most negative delay is dropped", kSecond, std::numeric_limits<TIME>::min(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualCard card(1102, kSecond);
        card.engine.SetStarted(true);
        card.Pass(c.delay);
        card.engine.Queue(Numbered(0, 1102, c.presentation, card.sizing.blockDuration));
        card.Play(kRate / 2, c.delay);
        EXPECT_EQ(card.engine.Waiting(), c.waiting);
        EXPECT_EQ(card.firstFrame.count(1), 0u);
    }
}

TEST_F(RenderEngineTest, ABufferOfAnotherRateIsPlayedSampleBySampleAtTheDeviceRate)
{
    VirtualCard card(1102, kSecond);
    card.engine.SetStarted(true);
    card.Pass();
    std::vector<double> ramp(1102);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (static_cast<double>(i) + 1.5) / 32767.0;
    const TIME duration = 1102 * kSecond / 48000;  // 229 583
    const TIME at = kSecond / 10;
    card.engine.Queue(BufferOf({ramp, ramp}, at, duration, 48000.0));
    card.Play(kRate);
    const std::int64_t start = at * kRate / kSecond;
    const std::int64_t frames = duration * kRate / kSecond;  // 1012
    for (std::int64_t i = 0; i < frames; ++i)
        ASSERT_EQ(card.lefts[static_cast<std::size_t>(start + i)], i + 1) << "frame " << i;
    EXPECT_EQ(card.lefts[static_cast<std::size_t>(start + frames)], 0);
}

TEST_F(RenderEngineTest, MonoPlaysOnTheLeftAndChannelsBeyondTwoAreLeftOut)
{
    const struct {
        const char* what;
        std::vector<std::vector<double>> channels;
        std::int16_t left;
        std::int16_t right;
    } cases[] = {
        {"mono", {std::vector<double>(1102, 0.5)}, 16383, 0},
        {"three channels",
         {std::vector<double>(1102, 0.5), std::vector<double>(1102, -0.25), std::vector<double>(1102, 1.0)},
         16383,
         -8191},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualCard card(1102, kSecond);
        card.engine.SetStarted(true);
        card.Pass();
        const TIME at = kSecond / 10;
        card.engine.Queue(BufferOf(c.channels, at, card.sizing.blockDuration));
        card.Play(kRate / 2);
        const std::size_t start = static_cast<std::size_t>(at * kRate / kSecond);
        for (std::size_t i = start; i < start + 1101; ++i) {
            ASSERT_EQ(card.lefts[i], c.left) << i;
            ASSERT_EQ(card.rights[i], c.right) << i;
        }
    }
}

TEST_F(RenderEngineTest, TheVolumeScalesWhatTheCardIsHanded)
{
    VirtualCard card(1102, kSecond);
    card.engine.SetStarted(true);
    card.Pass();
    std::vector<double> loud(44100, 0.5);
    card.engine.Queue(BufferOf({loud, loud}, 0, kSecond));
    card.Play(kRate / 4);
    card.ring.SetAttenuation(VolumeToAttenuation(0.0));
    card.lefts.clear();
    card.Play(kRate / 4);
    EXPECT_EQ(std::count(card.lefts.begin(), card.lefts.end(), 0), static_cast<std::ptrdiff_t>(card.lefts.size()));
    card.ring.SetAttenuation(-600);  // -6 dB
    card.lefts.clear();
    card.Play(kRate / 4);
    EXPECT_EQ(card.lefts.front(), static_cast<std::int16_t>(16383 * AttenuationGain(-600)));
    card.ring.SetAttenuation(VolumeToAttenuation(1.0));
    card.lefts.clear();
    card.Play(kRate / 8);
    EXPECT_EQ(card.lefts.front(), 16383);
}

// Touching buffers of 100 ms (4410 samples, a whole number of frames) on a
// clock read up to 30 us early or late, begun on time or behind the write
// cursor: after the first second each buffer sounds on exactly as many frames
// as it has samples (the clock's reading noise moves no sample), and the ones
// after a late start keep that lateness rather than squeezing samples out.
// Begun at the first passes, before these have a line, every buffer after
// the first does so too: the first pieces are not placed through a ratio of
// a few noisy reads.
TEST_F(RenderEngineTest, ANoisyClockMovesNoSampleOfBuffersThatGoOnFromOneAnother)
{
    const struct {
        const char* what;
        TIME delay;
        TIME start;
        std::int64_t first;  // the first buffer counted
    } cases[] = {
        {"begun on time", 400000, kSecond / 2, 10},
        {"begun behind the write cursor", -200000, kSecond / 2, 10},
        {"begun at the first passes", 400000, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualCard card(4410, kSecond);
        card.jitter = 300;
        card.engine.SetStarted(true);
        card.Pass(c.delay);
        const TIME d = kSecond / 10;
        const TIME start = c.start;
        constexpr std::int64_t kBuffers = 150;
        std::int64_t queued = 0;
        while (static_cast<TIME>(card.ring.Drained()) * kSecond / kRate < start + kBuffers * d + kSecond) {
            for (; queued < kBuffers && start + queued * d < card.Clock() + kSecond / 5; ++queued)
                card.engine.Queue(Numbered(queued, 4410, start + queued * d, d));
            card.Pass(c.delay);
            card.Advance(card.sizing.notificationFrames / 4);
        }
        for (std::int64_t k = c.first; k + 1 < kBuffers; ++k)
            ASSERT_EQ(std::count(card.lefts.begin(), card.lefts.end(), static_cast<std::int16_t>(k + 1)), 4410)
                << "buffer " << k;
    }
}

// Buffers of S samples, each D long and touching the next, played over a long
// run: every buffer starts within one frame of the frame its presentation
// time plus the delay falls in, mapped onto the card through the ratio of the
// clock to the card.
TEST_F(RenderEngineTest, BufferStartsKeepToTheirTimesThroughWrapsAndDrift)
{
    const struct {
        const char* what;
        double clockRatio;
        TIME delay;
        TIME run;
    } cases[] = {
        {"ten wraps of a ring of 45 182 frames", 1.0, 0, 45182 * 10 * kSecond / kRate + kSecond},
        {"a clock 0.1 % fast, ten minutes", 1.001, 400000, 600 * kSecond},
        {"a clock 0.1 % slow, ten minutes", 0.999, 400000, 600 * kSecond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualCard card(1102, kSecond, c.clockRatio);
        card.keep = false;
        card.engine.SetStarted(true);
        card.Pass(c.delay);
        // The buffers start once the passes have measured the ratio, and
        // are queued a little ahead of their time, as a patch makes them.
        const TIME d = card.sizing.blockDuration;
        const TIME start = kSecond / 2;
        const std::int64_t buffers = c.run / d;
        ASSERT_LT(buffers, 32000);
        std::int64_t queued = 0;
        while (static_cast<TIME>(card.ring.Drained()) * kSecond / kRate < start + c.run + kSecond) {
            for (; queued < buffers && start + queued * d < card.Clock() + kSecond / 5; ++queued)
                card.engine.Queue(Numbered(queued, 1102, start + queued * d, d));
            card.Pass(c.delay);
            card.Advance(card.sizing.notificationFrames);
        }
        ASSERT_EQ(static_cast<std::int64_t>(card.firstFrame.size()), buffers);
        std::int64_t worst = 0;
        for (std::int64_t k = 0; k < buffers; ++k) {
            const double due = static_cast<double>(start + k * d + c.delay) / c.clockRatio * kRate / kSecond;
            const std::int64_t off = std::llabs(card.firstFrame.at(static_cast<std::int16_t>(k + 1)) -
                                                static_cast<std::int64_t>(std::floor(due)));
            worst = std::max(worst, off);
        }
        EXPECT_LE(worst, 1);
    }
}

// A card that plays cycles without the ring (a client late for them): the
// ring passes over their frames and counts them, and every buffer that
// starts after them still starts within a frame of its time (without the
// passing over, the rest of the stream sounded the missed frames late, or
// was squeezed back to its times a sample at a time). Passed over beyond the
// frames written ahead, the stream goes on after them as late as it comes,
// said so, each buffer once and right after the one before (beyond the
// ring, it was written past the play cursor and played out of its order).
TEST_F(RenderEngineTest, FramesTheCardPlayedWithoutTheRingArePassedOverAndTheStreamStaysInTime)
{
    const struct {
        const char* what;
        std::vector<std::int64_t> misses;  // frames missed at each of the seconds from 2 on
        bool inTime;
    } cases[] = {
        {"a cycle", {1102}, true},
        {"a cycle and then three", {1102, 3 * 1102}, true},
        {"more than the frames written ahead", {30000}, false},
        {"more than the ring", {50000}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualCard card(1102, kSecond);
        card.keep = false;
        card.engine.SetStarted(true);
        constexpr TIME kDelay = 4000000;
        card.Pass(kDelay);
        const TIME d = card.sizing.blockDuration;
        const TIME start = kSecond / 2;
        const std::int64_t buffers = 8 * kSecond / d;
        std::int64_t queued = 0;
        std::int64_t missed = 0;
        std::vector<std::pair<std::int64_t, std::int64_t>> gaps;  // the frames missed
        while (card.Clock() < start + 8 * kSecond + kDelay + kSecond) {
            for (; queued < buffers && start + queued * d < card.Clock() + kSecond / 5; ++queued)
                card.engine.Queue(Numbered(queued, 1102, start + queued * d, d));
            card.Pass(kDelay);
            const std::size_t at = gaps.size();
            if (at < c.misses.size() && card.Clock() >= (2 + static_cast<TIME>(at)) * kSecond + kDelay) {
                const std::int64_t from = card.Clock() * kRate / kSecond;
                card.Miss(c.misses[at]);
                gaps.emplace_back(from, from + c.misses[at]);
                missed += c.misses[at];
            }
            card.Advance(card.sizing.notificationFrames);
        }
        EXPECT_EQ(card.ring.Missed().Total(), missed);
        EXPECT_EQ(card.engine.Late().Total() > 0, !c.inTime);
        std::int64_t heard = 0;
        std::optional<std::int64_t> previous;
        for (std::int64_t k = 0; k < buffers; ++k) {
            const std::int64_t due = (start + k * d + kDelay) * kRate / kSecond;
            if (std::any_of(gaps.begin(), gaps.end(), [&](const auto& gap) {
                    return due + 1102 > gap.first && due < gap.second + (c.inTime ? 1102 : 2 * kRate);
                }))
                continue;
            const auto found = card.firstFrame.find(static_cast<std::int16_t>(k + 1));
            ASSERT_NE(found, card.firstFrame.end()) << "buffer " << k;
            if (c.inTime || found->second < gaps[0].first) {
                EXPECT_LE(std::llabs(found->second - due), 1) << "buffer " << k;
            } else if (previous && *previous > gaps[0].second) {
                EXPECT_LE(std::llabs(found->second - *previous - 1102), 1) << "buffer " << k;
            }
            previous = found->second;
            ++heard;
        }
        EXPECT_GT(heard, buffers - (c.inTime ? 60 : 150));
    }
}

}  // namespace
