#include "hosts/controls/model/meas_units.h"

#include <gtest/gtest.h>

#include "common/base/exceptions.h"

namespace meas_units_test {

using Unit = CTQTimeMeasUnit;

TEST(MeasUnits, CountsConvertWithTruncationTowardZero)
{
    const struct {
        long long count;
        const Unit& from;
        const Unit& to;
        long long converted;
    } cases[] = {
        {1500, Unit::Millisecond, Unit::Second, 1},
        {1999, Unit::Millisecond, Unit::Second, 1},
        {-1500, Unit::Millisecond, Unit::Second, -1},
        {1000000000000000LL, Unit::Tick, Unit::Second, 100000000},
        {3, Unit::Hour, Unit::Minute, 180},
        {90, Unit::Second, Unit::Minute, 1},
        {1, Unit::Second, Unit::Tick, 10000000},
        {2500000000LL, Unit::PerformanceCounter, Unit::Millisecond, 2500},
        {1, Unit::Millisecond, Unit::PerformanceCounter, 1000000},
        // Beyond what c * e / d could hold: 9.2e18 ns is 9.2e15 µs.
        {9200000000000000000LL, Unit::PerformanceCounter, Unit::Microsecond, 9200000000000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.from.ConvertTo(c.count, c.to), c.converted) << c.count;
        EXPECT_EQ(c.to.ConvertFrom(c.count, c.from), c.converted) << c.count;
    }
}

TEST(MeasUnits, BaseUnitIsTheIdentity)
{
    EXPECT_EQ(Unit::Hour.ToBase(2), 7200);
    EXPECT_EQ(Unit::Millisecond.FromBase(3), 3000);
    EXPECT_EQ(Unit::Second.ToBase(42), 42);
    EXPECT_TRUE(Unit::Second == CTQMeasUnit<long long>::Identity);
    EXPECT_FALSE(CTQMeasUnit<int>(1, 1) == CTQMeasUnit<int>(2, 2));
    EXPECT_EQ(CTQMeasUnit<int>(2, 2).ConvertTo(5, CTQMeasUnit<int>::Identity), 5);
}

TEST(MeasUnits, ADivisorOfZeroThrowsExceptBetweenEqualUnits)
{
    const CTQMeasUnit<int> broken(1, 0);
    const CTQMeasUnit<int> none(0, 1);
    EXPECT_EQ(broken.ConvertTo(7, CTQMeasUnit<int>(1, 0)), 7);
    EXPECT_THROW(broken.ConvertTo(7, CTQMeasUnit<int>::Identity), CTQDivisionByZeroException);
    EXPECT_THROW(CTQMeasUnit<int>::Identity.ConvertTo(7, none), CTQDivisionByZeroException);
    // A product that wraps to 0 in the unit's type divides by nothing either.
    const CTQMeasUnit<int> fine(1, 65536);
    EXPECT_THROW(fine.ConvertTo(7, CTQMeasUnit<int>(65536, 1)), CTQDivisionByZeroException);
    const CTQMeasUnit<char> small(1, 16);
    EXPECT_THROW(small.ConvertTo(7, CTQMeasUnit<char>(16, 1)), CTQDivisionByZeroException);
}

TEST(MeasUnits, ProductsWrapInTheUnitsType)
{
    // 8-bit units cut d and e to 8 bits: 1/10 to 20/1 gives d = 200, -56 as char.
    EXPECT_EQ(CTQMeasUnit<char>(1, 10).ConvertTo(100, CTQMeasUnit<char>(20, 1)), static_cast<char>(100 / -56));
    EXPECT_EQ(CTQMeasUnit<unsigned char>(1, 10).ConvertTo(100, CTQMeasUnit<unsigned char>(20, 1)), 0);
    EXPECT_EQ(CTQMeasUnit<short>(3, 1).ConvertTo(10000, CTQMeasUnit<short>::Identity), static_cast<short>(30000));
    EXPECT_EQ(CTQMeasUnit<short>(4, 1).ConvertTo(10000, CTQMeasUnit<short>::Identity), static_cast<short>(-25536));
    // The lowest count by a divisor of -1 wraps to itself.
    EXPECT_EQ(CTQMeasUnit<int>(1, -1).ToBase(INT32_MIN), INT32_MIN);
    EXPECT_EQ(CTQMeasUnit<long long>(1, -1).ToBase(INT64_MIN), INT64_MIN);
    EXPECT_EQ(CTQMeasUnit<int>(1, -1).ToBase(5), -5);
    EXPECT_EQ(CTQMeasUnit<int>(INT32_MAX, 1).ToBase(3), 2147483645);  // 3 * (2^31 - 1) modulo 2^32
    // Unsigned units divide unsigned.
    EXPECT_EQ(CTQMeasUnit<unsigned long long>(1, 1000).ToBase(UINT64_MAX), UINT64_MAX / 1000);
    EXPECT_EQ(CTQMeasUnit<unsigned>(3, 1).ConvertTo(4000000000u, CTQMeasUnit<unsigned>(1, 1)), 3410065408u);  // modulo 2^32
}

}  // namespace meas_units_test
