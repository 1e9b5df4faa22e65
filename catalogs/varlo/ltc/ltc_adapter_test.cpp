// The time of a timecode word and the frame-rate fractions, without a kernel.
#include <gtest/gtest.h>

#include "catalogs/varlo/ltc/ltc_adapter.h"

namespace ltc_adapter_test {

using namespace Qev::varlo::ltc;

TEST(LtcWordTime, CountsTheFramesFromMidnightInMilliseconds)
{
    struct Case {
        double rate;
        int hours, minutes, seconds, frames;
        Qev::TIME time;
    };
    const Case cases[] = {
        {25.0, 1, 0, 0, 0, 36'000'000'000},
        {25.0, 0, 0, 1, 12, 14'800'000},
        {24.0, 10, 0, 0, 23, 360'009'580'000},
        {30.0, 0, 1, 0, 2, 600'660'000},
        // Drop frames at 29.97: 00:01:00:02 is frame 1800, 60060 ms.
        {29.97, 0, 1, 0, 2, 600'600'000},
        // 00:10:00:00 is frame 17982, 599.9994 s of real time.
        {29.97, 0, 10, 0, 0, 5'999'990'000},
        {29.97, 1, 0, 0, 0, 35'999'960'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " " << c.hours << ":" << c.minutes << ":" << c.seconds << ":"
                                          << c.frames);
        Word word;
        word.hours = c.hours;
        word.minutes = c.minutes;
        word.seconds = c.seconds;
        word.frames = c.frames;
        EXPECT_EQ(WordTime(word, MakeFrameRate(c.rate)), c.time);
    }
}

TEST(LtcFrameRate, IsAFractionWithDropFramesAt2997Only)
{
    const FrameRate ntsc = MakeFrameRate(29.97);
    EXPECT_EQ(ntsc.numerator, 30000);
    EXPECT_EQ(ntsc.denominator, 1001);
    EXPECT_TRUE(ntsc.drop);
    EXPECT_EQ(ntsc.WholeFrames(), 30);
    EXPECT_TRUE(MakeFrameRate(29.971).drop);
    EXPECT_FALSE(MakeFrameRate(29.98).drop);
    EXPECT_EQ(MakeFrameRate(25.0).WholeFrames(), 25);
    EXPECT_EQ(MakeFrameRate(23.976).WholeFrames(), 24);
    EXPECT_EQ(MakeFrameRate(12.4).WholeFrames(), 12);
    EXPECT_FALSE(MakeFrameRate(30.0).drop);
}

}  // namespace ltc_adapter_test
