#include "sdk/audio_quantities.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Qev {
namespace audio_quantities_test {

TEST(AudioQuantities, SamplesToTimeTruncatesTheProductAndGivesInfinityWithoutARate)
{
    struct Case {
        std::int64_t count;
        std::int32_t rate;
        TIME time;
    } cases[] = {
        {44100, 44100, 10'000'000},
        {1, 44100, 226},  // 226.75... truncated
        {1764, 44100, 400'000},
        {-1, 44100, -226},
        {0, 48000, 0},
        {100, 0, TIME_INFINITE},
        {100, -1, TIME_INFINITE},
        // Beyond the range of TIME, and just within it at one sample a second.
        {INT64_MAX, 1, TIME_INFINITE},
        {TIME_INFINITE / 10'000'000, 1, TIME_INFINITE / 10'000'000 * 10'000'000},
        {INT64_MAX, 44100, TIME_INFINITE},
        // A count whose plain product would overflow while its time does not.
        {900'000'000'000'001, 44100, 204'081'632'653'061'451},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SamplesToTime(c.count, c.rate), c.time) << c.count << " at " << c.rate;
}

TEST(AudioQuantities, SampleFormatBitsByCode)
{
    const int bits[] = {8, 8, 16, 16, 32, 32, 24, 24, 32, 32, 32, 0, 0};
    for (std::uint32_t code = 0; code < sizeof(bits) / sizeof(bits[0]); ++code)
        EXPECT_EQ(GetSampleFormatBits(code), bits[code]) << code;
    EXPECT_EQ(GetSampleFormatBits(0xFFFFFFFFu), 0);
}

}  // namespace audio_quantities_test
}  // namespace Qev
