#include "kernel/remote/wire_conversion.h"

#include <typeinfo>

#include <gtest/gtest.h>

namespace Qev::remote {
namespace wire_conversion_test {

using boost::posix_time::microseconds;
using boost::posix_time::seconds;

// One row per held alternative: what an integer, real, boolean, text and time
// parameter receive.
struct Row {
    const char* name;
    parameter_value value;
    std::int32_t integer;
    double real;
    bool boolean;
    std::string text;
    time_duration time;
};

TEST(WireConversionTest, ScalarTargetsTakeWhatTheTableSays)
{
    const time_duration zero(0, 0, 0);
    const Row rows[] = {
        {"trigger", trigger{}, 0, 0.0, false, "", zero},
        {"bool", true, 1, 1.0, true, "true", zero},
        {"int", 7, 7, 7.0, true, "7", seconds(7)},
        {"double", 0.1, 0, 0.1, true, "0.10000000000000001", microseconds(100000)},
        {"double -2.7", -2.7, -2, -2.7, true, "-2.7000000000000002", microseconds(-2700000)},
        {"string", std::string("42"), 42, 42.0, false, "42", zero},
        {"time", time_duration(microseconds(5)), 0, 0.0, false, "", microseconds(5)},
        {"point", point_value(point<int, 2>{}), 0, 0.0, false, "", zero},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ToInt(row.value), row.integer) << row.name;
        EXPECT_EQ(ToDouble(row.value), row.real) << row.name;
        EXPECT_EQ(ToBool(row.value), row.boolean) << row.name;
        EXPECT_EQ(ToText(row.value), row.text) << row.name;
        EXPECT_EQ(ToTime(row.value), row.time) << row.name;
    }
}

TEST(WireConversionTest, WorkedCases)
{
    // A time of 12,345,678 ticks reads as 1,234,567 microseconds; 1.5 seconds
    // written to a time is 15,000,000 ticks.
    EXPECT_EQ(Microseconds(12345678).total_microseconds(), 1234567);
    EXPECT_EQ(Ticks(ToTime(1.5)), 15000000);
    EXPECT_EQ(Microseconds(-15).total_microseconds(), -1);
    // Boolean texts: "TRUE" is true, "yes" is false.
    EXPECT_TRUE(ToBool(std::string("TRUE")));
    EXPECT_FALSE(ToBool(std::string("yes")));
    // A text that is no number fails the write.
    EXPECT_THROW(ToInt(std::string("12x")), std::bad_cast);
    EXPECT_THROW(ToDouble(std::string(" 1")), std::bad_cast);
    EXPECT_EQ(ToInt(-2.7), -2);
    EXPECT_EQ(ToInt(trigger{}), 0);
}

}  // namespace wire_conversion_test
}  // namespace Qev::remote
