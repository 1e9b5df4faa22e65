// The capture device's ring and pool sizes, as a table of cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "catalogs/system_directx/sound/capture_sizing.h"

namespace {

using namespace Qev::directx;

struct SizingCase {
    const char* what;
    std::int32_t samples;
    std::int32_t rate;
    std::uint16_t channels;
    Qev::TIME duration;
    Qev::TIME maxDelay;
    std::int64_t blockBytes;
    std::int64_t frames;
    std::int32_t blocks;
    Qev::TIME actual;
    Qev::TIME block;
    std::int64_t pool;
};

TEST(CaptureSizing, RingAndPoolSizesFollowTheSamplesRateChannelsDurationAndDelay)
{
    const SizingCase cases[] = {
        {"the block's defaults", 1102, 44100, 2, 10000000, 10000000, 4408, 44100, 41, 10245351, 249886, 41},
        {"no delay keeps one buffer", 1102, 44100, 2, 10000000, 0, 4408, 44100, 41, 10245351, 249886, 1},
        {"mono", 1102, 44100, 1, 10000000, 0, 2204, 44100, 41, 10245351, 249886, 1},
        {"a whole number of blocks", 4410, 44100, 2, 10000000, 10000000, 17640, 44100, 10, 10000000, 1000000, 11},
        {"shorter than three blocks, whole", 1000, 10000, 2, 2000000, 0, 4000, 2000, 3, 3000000, 1000000, 1},
        {"shorter than three blocks, not whole", 1102, 44100, 2, 100000, 0, 4408, 441, 4, 999546, 249886, 1},
        {"no duration", 1102, 44100, 2, 0, 0, 4408, 0, 3, 749659, 249886, 1},
        {"a negative duration", 1102, 44100, 2, -5, -5, 4408, 0, 3, 749659, 249886, 1},
        {"a long one is capped", 1102, 44100, 2, 600000000, 0, 4408, 2646000, 63, 15742857, 249886, 1},
        {"one beyond 64 bits", 1102, 44100, 2, std::numeric_limits<std::int64_t>::max(), 0, 4408,
         std::numeric_limits<std::int64_t>::max(), 63, 15742857, 249886, 1},
        {"a block under a time unit", 1, 96000000, 2, 10000000, 100, 4, 96000000, 63, 6, 0, 101},
    };
    for (const SizingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<CaptureSizing> sizing = SizeCapture(c.samples, c.rate, c.channels, c.duration, c.maxDelay);
        ASSERT_TRUE(sizing);
        EXPECT_EQ(sizing->blockBytes, c.blockBytes);
        EXPECT_EQ(sizing->wantedFrames, c.frames);
        EXPECT_EQ(sizing->blocks, c.blocks);
        EXPECT_EQ(sizing->actualDuration, c.actual);
        EXPECT_EQ(sizing->blockDuration, c.block);
        EXPECT_EQ(sizing->poolSize, c.pool);
    }
}

TEST(CaptureSizing, SamplesOrRateOfZeroOrLessOrNoChannelsHaveNoSizes)
{
    EXPECT_FALSE(SizeCapture(0, 44100, 2, 10000000, 0));
    EXPECT_FALSE(SizeCapture(-1102, 44100, 2, 10000000, 0));
    EXPECT_FALSE(SizeCapture(1102, 0, 2, 10000000, 0));
    EXPECT_FALSE(SizeCapture(1102, -44100, 2, 10000000, 0));
    EXPECT_FALSE(SizeCapture(1102, 44100, 0, 10000000, 0));
}

}  // namespace
