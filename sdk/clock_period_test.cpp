#include "sdk/clock_period.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Qev {
namespace clock_period_test {

TEST(ClockPeriod, APeriodOfAtLeastOneTickWithinTimeIsTruncatedAndOthersAreNone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double ticks;
        std::optional<TIME> period;
    } cases[] = {
        {400000.0, 400000},
        {333333.9, 333333},
        {1.0, 1},
        {1.9, 1},
        {0.999, std::nullopt},
        {0.0, std::nullopt},
        {-5.0, std::nullopt},
        {nan, std::nullopt},
        {infinity, std::nullopt},
        {9.2e18, TIME{9'200'000'000'000'000'000}},
        {9223372036854775808.0, std::nullopt},
        {1e300, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClockPeriodOf(c.ticks), c.period) << c.ticks;
}

}  // namespace clock_period_test
}  // namespace Qev
