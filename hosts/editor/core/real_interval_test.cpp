#include "hosts/editor/core/real_interval.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/base/exceptions.h"

namespace real_interval_test {

constexpr int kNone = CTQRealInterval::kNoBound;
constexpr int kOpen = CTQRealInterval::kOpen;
constexpr int kClosed = CTQRealInterval::kClosed;

struct IntervalCase {
    int lowerKind;
    double lower;
    int upperKind;
    double upper;
    bool valid;
};

TEST(RealInterval, HoldsAValueOrIsRefused)
{
    const IntervalCase cases[] = {
        {kClosed, 1.0, kClosed, 1.0, true},   // the single value
        {kOpen, 1.0, kClosed, 1.0, false},
        {kClosed, 1.0, kOpen, 1.0, false},
        {kOpen, 1.0, kOpen, 1.0, false},
        {kClosed, 2.0, kClosed, 1.0, false},
        {kNone, 2.0, kClosed, 1.0, true},     // an absent end's value is ignored
        {kOpen, 0.0, kNone, 0.0, true},       // everything above 0
        {kOpen, 0.0, kOpen, 0.5, true},
        {7, 1.0, 9, 1.0, true},               // any other kind is closed
        {7, 1.0, kOpen, 1.0, false},
        {kClosed, NAN, kClosed, 1.0, false},  // a bound that is not a number holds nothing
        {kClosed, 0.0, kOpen, NAN, false},
        {kNone, NAN, kClosed, 1.0, true},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowerKind << " " << c.lower << " " << c.upperKind << " " << c.upper);
        if (c.valid) {
            const CTQRealInterval interval(c.lowerKind, c.lower, c.upperKind, c.upper);
            EXPECT_EQ(interval.GetLowerKind(), c.lowerKind);
            EXPECT_EQ(interval.GetUpperKind(), c.upperKind);
            EXPECT_EQ(interval.GetUpperValue(), c.upper);
        } else {
            EXPECT_THROW(CTQRealInterval(c.lowerKind, c.lower, c.upperKind, c.upper), CTQLogicException);
        }
    }
}

}  // namespace real_interval_test
