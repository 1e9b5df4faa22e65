// The MP3 playback on a render clock that the test moves by hand: no frame
// reaches the sink before its end time less 0.1 s, every frame whose time
// has come has reached it, and what reaches it, through a stop and a start
// again too, is the ffmpeg command's decoding of the file bit for bit.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "catalogs/base_audio/files/mp3_playback.h"
#include "catalogs/base_audio/testing/mp3_files.h"

namespace mp3_playback_test {

using namespace Qev;
using namespace Qev::base_audio;
namespace mp3 = Qev::testing::mp3;

// A render clock that stands until the test sets it.
class HandClock final : public IRenderClock {
public:
    void Start() override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_now = 0;
        m_interrupted = false;
    }
    bool WaitUntil(TIME time) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_waitingFor = time;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_now >= time || m_interrupted; });
        m_waitingFor = -1;
        return !m_interrupted;
    }
    void Interrupt() override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_interrupted = true;
        m_changed.notify_all();
    }

    void Set(TIME now)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_now = now;
        m_changed.notify_all();
    }
    TIME Now()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_now;
    }
    // Waits (up to 10 s) until the decoding thread waits for a time still to
    // come, or has ended.
    bool WaitForIdle(const CMp3Playback& playback)
    {
        // The thread's end wakes nobody: looked at every millisecond.
        std::unique_lock<std::mutex> lock(m_lock);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(m_waitingFor > m_now || !playback.IsPlaying()))
            if (m_changed.wait_for(lock, std::chrono::milliseconds(1)) == std::cv_status::timeout &&
                std::chrono::steady_clock::now() > until)
                return false;
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    TIME m_now = 0;
    TIME m_waitingFor = -1;
    bool m_interrupted = false;
};

// A frame as it reached the sink: its samples and the clock's time then.
struct Delivered {
    std::vector<std::int16_t> samples;
    TIME at;
};

struct HandPlayback {
    HandPlayback()
    {
        auto owned = std::make_unique<HandClock>();
        clock = owned.get();
        playback = std::make_unique<CMp3Playback>(
            [this](std::vector<std::int16_t>&& samples) {
                const std::lock_guard<std::mutex> lock(m_lock);
                delivered.push_back({std::move(samples), clock->Now()});
            },
            std::move(owned));
    }
    // The frames delivered so far, joined.
    std::vector<std::int16_t> Joined()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        std::vector<std::int16_t> all;
        for (const Delivered& d : delivered)
            all.insert(all.end(), d.samples.begin(), d.samples.end());
        return all;
    }
    std::size_t Count()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return delivered.size();
    }

    HandClock* clock = nullptr;
    std::unique_ptr<CMp3Playback> playback;
    std::vector<Delivered> delivered;

private:
    std::mutex m_lock;
};

TEST(Mp3Playback, OpenGivesTheChannelsAndRateOfTheFile)
{
    struct Case {
        const char* file;
        std::int32_t channels;
        std::int32_t rate;
    };
    for (const Case& c : {Case{"tone.mp3", 2, 44100}, Case{"mono.mp3", 1, 22050}}) {
        HandPlayback hand;
        EXPECT_EQ(hand.playback->Open(mp3::File(c.file)), "") << c.file;
        EXPECT_EQ(hand.playback->Channels(), c.channels) << c.file;
        EXPECT_EQ(hand.playback->Rate(), c.rate) << c.file;
        EXPECT_FALSE(hand.playback->IsPlaying());
    }
}

// The clock moved 10 ms at a time: after each step every frame delivered has
// an end time at most 0.1 s past the clock, and the next frame's would be
// beyond that.
TEST(Mp3Playback, FramesReachTheSinkAtTheirEndTimeLessATenthOfASecond)
{
    HandPlayback hand;
    ASSERT_EQ(hand.playback->Open(mp3::File("tone.mp3")), "");
    hand.playback->Start();
    ASSERT_TRUE(hand.clock->WaitForIdle(*hand.playback));
    for (TIME now = 0; hand.playback->IsPlaying(); now += 100000) {
        ASSERT_LT(now, 30'000'000) << "still playing after 3 s of a 2 s file";
        hand.clock->Set(now);
        ASSERT_TRUE(hand.clock->WaitForIdle(*hand.playback));
        std::int64_t frames = 0;
        for (std::size_t i = 0; i < hand.Count(); ++i) {
            frames += static_cast<std::int64_t>(hand.delivered[i].samples.size() / 2);
            EXPECT_GE(hand.delivered[i].at, frames * 10'000'000 / 44100 - kRenderLead) << "frame " << i;
        }
        // Everything due has been delivered: the file's frames are 1152 long.
        if (hand.playback->IsPlaying()) {
            EXPECT_GT((frames + 1152) * 10'000'000 / 44100 - kRenderLead, now);
        }
    }
    EXPECT_GT(hand.Count(), 70u);
    EXPECT_EQ(hand.Joined(), mp3::Decoded(mp3::File("tone.mp3")));
}

// A stop in the middle keeps the position and the frame it waited with; the
// start again plays on from there on a clock started afresh.
TEST(Mp3Playback, StopAndStartAgainLoseAndRepeatNothing)
{
    HandPlayback hand;
    ASSERT_EQ(hand.playback->Open(mp3::File("mono.mp3")), "");
    hand.playback->Start();
    hand.clock->Set(3'000'000);
    ASSERT_TRUE(hand.clock->WaitForIdle(*hand.playback));
    hand.playback->Stop();
    EXPECT_FALSE(hand.playback->IsPlaying());
    const std::size_t before = hand.Count();
    EXPECT_GT(before, 0u);
    hand.playback->Start();
    EXPECT_TRUE(hand.playback->IsPlaying());
    // The clock reads 0 again: the frames within the first 0.1 s of the rest.
    ASSERT_TRUE(hand.clock->WaitForIdle(*hand.playback));
    EXPECT_GT(hand.Count(), before);
    hand.clock->Set(20'000'000);
    ASSERT_TRUE(hand.clock->WaitForIdle(*hand.playback));
    EXPECT_FALSE(hand.playback->IsPlaying());
    EXPECT_EQ(hand.Joined(), mp3::Decoded(mp3::File("mono.mp3")));
}

// With nobody taking frames the clock far ahead gives the whole file at
// once, in order.
TEST(Mp3Playback, AClockFarAheadGivesTheWholeFileInOrder)
{
    HandPlayback hand;
    ASSERT_EQ(hand.playback->Open(mp3::File("tone.mp3")), "");
    hand.playback->Start();
    hand.clock->Set(1'000'000'000);
    ASSERT_TRUE(hand.clock->WaitForIdle(*hand.playback));
    EXPECT_FALSE(hand.playback->IsPlaying());
    EXPECT_EQ(hand.Joined(), mp3::Decoded(mp3::File("tone.mp3")));
}

}  // namespace mp3_playback_test
