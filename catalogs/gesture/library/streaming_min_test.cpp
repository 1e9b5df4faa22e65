// The running minimum: its initial delay, its timeout, its reset and the
// settings it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/gesture/library/streaming_min.h"
#include "libs/lab_geometry/test_support.h"

namespace streaming_min_test {

using KRLibs::CKRStreamingMin_T;

struct MinCase {
    const char* name;
    int delay, timeout;
    std::vector<double> values;
    // The minimum answered for each value; NaN where the call throws "not ready".
    std::vector<double> minima;
};

constexpr double kNotReady = -1e300;

TEST(StreamingMin, AnswersTheRunningMinimumAfterTheDelay)
{
    const MinCase cases[] = {
        {"no delay", -1, -1, {3, 5, 2, 4, 1}, {3, 3, 2, 2, 1}},
        {"delay 0", 0, 0, {4, 6, 1}, {4, 4, 1}},
        {"delay 2", 2, -1, {1, 0, 7, 9, 5}, {kNotReady, kNotReady, 7, 7, 5}},
        // From the fourth value on the minimum stays.
        {"timeout 4", -1, 4, {5, 4, 3, 2, 1}, {5, 4, 3, 3, 3}},
    };
    for (const MinCase& c : cases) {
        SCOPED_TRACE(c.name);
        CKRStreamingMin_T<double> minimum(c.delay, c.timeout);
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            if (c.minima[k] == kNotReady) {
                try {
                    minimum(c.values[k]);
                    ADD_FAILURE() << "value " << k << " answered before the delay";
                } catch (const KRLibs::CKRObjectNotReadyException& e) {
                    EXPECT_EQ(KRLibs::test::Description(e),
                              "The initial delay for computing the minimum is not elapsed yet.\n");
                }
            } else {
                EXPECT_EQ(minimum(c.values[k]), c.minima[k]) << "value " << k;
            }
        }
    }
}

TEST(StreamingMin, ResetStartsTheDelayAgain)
{
    CKRStreamingMin_T<double> minimum(1, -1);
    EXPECT_THROW(minimum(1.0), KRLibs::CKRObjectNotReadyException);
    EXPECT_EQ(minimum(2.0), 2.0);
    EXPECT_EQ(minimum(0.5), 0.5);
    minimum.Reset();
    EXPECT_THROW(minimum(0.1), KRLibs::CKRObjectNotReadyException);
    EXPECT_EQ(minimum(3.0), 3.0);
}

TEST(StreamingMin, RefusesADelayAboveTheTimeoutAndKeepsTheOldValues)
{
    CKRStreamingMin_T<double> minimum(1, 5);
    try {
        minimum.SetInitialDelay(6);
        ADD_FAILURE() << "a delay above the timeout was taken";
    } catch (const KRLibs::CKRLogicException& e) {
        EXPECT_EQ(KRLibs::test::Description(e), "Initial delay cannot be higher than timeout. The old values will be kept.\n");
    }
    try {
        minimum.SetTimeout(0);
        ADD_FAILURE() << "a timeout below the delay was taken";
    } catch (const KRLibs::CKRLogicException& e) {
        EXPECT_EQ(KRLibs::test::Description(e), "Timeout cannot be lower than initial delay. The old values will be kept.\n");
    }
    EXPECT_EQ(minimum.GetInitialDelay(), 1);
    EXPECT_EQ(minimum.GetTimeout(), 5);
    minimum.SetInitialDelay(5);
    minimum.SetTimeout(7);
    EXPECT_EQ(minimum.GetInitialDelay(), 5);
    EXPECT_EQ(minimum.GetTimeout(), 7);
}

}  // namespace streaming_min_test
