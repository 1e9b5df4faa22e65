// The readers' times: the seconds-to-ticks rule, the SMPTE texts of the TSV
// files and the time map.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "catalogs/varlo/readers/reader_times.h"

namespace reader_times_test {

using namespace Qev;
using namespace Qev::varlo;

struct TicksCase {
    double seconds;
    std::optional<TIME> ticks;
};

TEST(SecondsToTicks, AddsOneTickToTheWholeAndFractionalTicks)
{
    const TicksCase cases[] = {
        {0.5, 5'000'001},
        {2.0, 20'000'001},
        {1.5, 15'000'001},
        {0.0, 1},
        // Truncated toward zero: the fraction is negative too.
        {-0.5, -4'999'999},
        {-2.25, -22'499'999},
        {3723.21, 37'232'100'001},
        {std::nan(""), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {1e300, std::nullopt},
    };
    for (const TicksCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(SecondsToTicks(c.seconds), c.ticks);
    }
}

struct SmpteCase {
    const char* text;
    std::int32_t frequency;
    std::optional<double> seconds;
};

TEST(SmpteText, IsUsableAtFourteenCharactersOnly)
{
    const SmpteCase cases[] = {
        {"01:02:03:04:05", 100, 3723.21},
        {"00:00:00:00:00", 100, 0.0},
        {"00:00:01:12:50", 100, 1.98},
        // The separators are not examined.
        {"01-02-03-04-05", 100, 3723.21},
        {"01:02:03:04:5", 100, std::nullopt},
        {"101:02:03:04:05", 100, std::nullopt},
        {"", 100, std::nullopt},
        // Subframes of no length.
        {"01:02:03:04:05", 0, 3723.16},
    };
    for (const SmpteCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> seconds = SmpteTextSeconds(c.text, c.frequency);
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
        if (seconds) {
            EXPECT_NEAR(*seconds, *c.seconds, 1e-9);
        }
    }
}

TEST(TimeMap, KeepsTheFirstRecordOfAKeyAndFindsTheFirstKeyNotBelow)
{
    TimeMap map;
    map.Add(10, 0);
    map.Add(20, 1);
    map.Add(20, 2);
    map.Add(5, 3);
    map.Add(30, 4);
    ASSERT_EQ(map.Size(), 4);
    EXPECT_EQ(map.At(0), (TimeMap::Entry{5, 3}));
    EXPECT_EQ(map.At(2), (TimeMap::Entry{20, 1}));
    EXPECT_EQ(map.LowerBound(4), 0);
    EXPECT_EQ(map.LowerBound(11), 2);
    EXPECT_EQ(map.LowerBound(20), 2);
    EXPECT_EQ(map.LowerBound(31), 4);
}

}  // namespace reader_times_test
