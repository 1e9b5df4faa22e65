#include "kernel/remote/wire_conversion.h"

#include <cmath>
#include <limits>
#include <optional>
#include <typeinfo>

#include <gtest/gtest.h>

namespace Qev::remote {
namespace wire_conversion_test {

using boost::posix_time::microseconds;
using boost::posix_time::seconds;

// One row per held alternative: what an integer, real, boolean, text and time
// parameter receive; nothing where the parameter refuses the value (its
// type cannot hold it as it is).
struct Row {
    const char* name;
    parameter_value value;
    std::optional<std::int32_t> integer;
    std::optional<double> real;
    std::optional<bool> boolean;
    std::string text;
    std::optional<time_duration> time;
};

template <class T, class F>
std::optional<T> Taken(F&& convert)
{
    try {
        return convert();
    } catch (const ValueRefused&) {
        return std::nullopt;
    }
}

TEST(WireConversionTest, ScalarTargetsTakeWhatTheTableSaysAndRefuseTheRest)
{
    const time_duration zero(0, 0, 0);
    const std::nullopt_t no = std::nullopt;
    const Row rows[] = {
        {"trigger", trigger{}, 0, 0.0, false, "", zero},
        {"bool", true, 1, 1.0, true, "true", no},
        {"int", 7, 7, 7.0, no, "7", seconds(7)},
        {"int 1", 1, 1, 1.0, true, "1", seconds(1)},
        {"double", 0.1, no, 0.1, no, "0.10000000000000001", microseconds(100000)},
        {"double -2.7", -2.7, no, -2.7, no, "-2.7000000000000002", microseconds(-2700000)},
        {"double -3", -3.0, -3, -3.0, no, "-3", seconds(-3)},
        {"double 2^40", 1099511627776.0, no, 1099511627776.0, no, "1099511627776", no},
        {"double nan", std::nan(""), no, std::nan(""), no, "nan", no},
        {"string", std::string("42"), 42, 42.0, no, "42", seconds(42)},
        {"string 99999999999", std::string("99999999999"), no, 99999999999.0, no, "99999999999",
         seconds(99999999999)},
        {"string 0", std::string("0"), 0, 0.0, false, "0", zero},
        {"string yes", std::string("yes"), no, no, no, "yes", no},
        {"string of get's time", std::string("250000 us"), no, no, no, "250000 us", microseconds(250000)},
        {"time", time_duration(microseconds(5)), no, no, no, "", microseconds(5)},
        {"point", point_value(point<int, 2>{}), no, no, no, "", no},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Taken<std::int32_t>([&] { return ToInt(row.value); }), row.integer);
        const std::optional<double> real = Taken<double>([&] { return ToDouble(row.value); });
        ASSERT_EQ(real.has_value(), row.real.has_value());
        if (real && !std::isnan(*row.real)) {
            EXPECT_EQ(*real, *row.real);
        }
        EXPECT_EQ(Taken<bool>([&] { return ToBool(row.value); }), row.boolean);
        EXPECT_EQ(ToText(row.value), row.text);
        EXPECT_EQ(Taken<time_duration>([&] { return ToTime(row.value); }), row.time);
    }
}

TEST(WireConversionTest, WorkedCases)
{
    // A time of 12,345,678 ticks reads as 1,234,567 microseconds; 1.5 seconds
    // written to a time is 15,000,000 ticks; get's own form reads back.
    EXPECT_EQ(Microseconds(12345678).total_microseconds(), 1234567);
    EXPECT_EQ(Ticks(ToTime(1.5)), 15000000);
    EXPECT_EQ(Microseconds(-15).total_microseconds(), -1);
    EXPECT_EQ(Ticks(ToTime(std::string("123457 us"))), 1234570);
    // Boolean texts: "TRUE", "true" and "1" are true, "0" and "False" false,
    // "yes" is refused.
    EXPECT_TRUE(ToBool(std::string("TRUE")));
    EXPECT_TRUE(ToBool(std::string("1")));
    EXPECT_FALSE(ToBool(std::string("False")));
    EXPECT_THROW(ToBool(std::string("yes")), ValueRefused);
    EXPECT_THROW(ToBool(2), ValueRefused);
    // A text that is no number fails the write; so do a fraction, a number
    // past 32 bits and infinity for an integer.
    EXPECT_THROW(ToInt(std::string("12x")), ValueRefused);
    EXPECT_THROW(ToDouble(std::string(" 1")), ValueRefused);
    EXPECT_THROW(ToInt(-2.7), ValueRefused);
    EXPECT_THROW(ToInt(2147483648.0), ValueRefused);
    EXPECT_THROW(ToInt(std::numeric_limits<double>::infinity()), ValueRefused);
    EXPECT_EQ(ToInt(-2147483648.0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ToInt(trigger{}), 0);
    // A time past what 64 bits of ticks hold.
    EXPECT_THROW(ToTime(1e300), ValueRefused);
}

}  // namespace wire_conversion_test
}  // namespace Qev::remote
