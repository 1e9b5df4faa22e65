// The rounding to significant digits of the feature standardisers.
#include <gtest/gtest.h>

#include "catalogs/machine_learning/tools/standardize.h"

namespace significant_digits_test {

using Qev::ml::Sig;

TEST(Standardize, SigKeepsTheSignificantDigitsRoundingHalfAwayFromZero)
{
    const struct {
        double value;
        std::int32_t digits;
        double expected;
    } cases[] = {
        {1234.5, 2, 1200},  {-0.0456, 1, -0.05}, {1234.5, 0, 0},      {6000, 0, 10000}, {0, 3, 0},
        {1234.5, 5, 1234.5}, {1234.5, 4, 1235},  {-1234.5, 4, -1235}, {0.00125, 2, 0.0013},
        {-2.5, 1, -3},       {2.5, 1, 3},        {99.96, 3, 100},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Sig(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
}

}  // namespace significant_digits_test
