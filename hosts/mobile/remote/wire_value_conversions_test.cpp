// How items read the kernel's values: every alternative through the four
// conversions, and the values no integer holds.
#include "hosts/mobile/remote/wire_value_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Qev::mobile {
namespace wire_value_conversions_test {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(WireValueConversions, EveryAlternativeAsFlagIntegerNumberAndText)
{
    struct Case {
        const char* what;
        Qev::parameter_value value;
        bool flag;
        int integer;
        double number;
        const char* text;
    };
    const Case cases[] = {
        {"true", true, true, 1, 1.0, "true"},
        {"false", false, false, 0, 0.0, "false"},
        {"int 2 (a check box is ticked)", 2, true, 2, 2.0, "2"},
        {"int 0", 0, false, 0, 0.0, "0"},
        {"int -7", -7, true, -7, -7.0, "-7"},
        {"double 2.75", 2.75, true, 2, 2.75, "2.75"},
        {"double -2.75 toward zero", -2.75, true, -2, -2.75, "-2.75"},
        {"double 0.1 with 17 digits", 0.1, true, 0, 0.1, "0.10000000000000001"},
        {"double 0", 0.0, false, 0, 0.0, "0"},
        {"string TRUE in capitals", std::string("TRUE"), true, 0, 0.0, "TRUE"},
        {"string True", std::string("True"), true, 0, 0.0, "True"},
        {"string yes", std::string("yes"), false, 0, 0.0, "yes"},
        {"string 1 (a level shows 0.1 of 0..10)", std::string("1"), false, 1, 1.0, "1"},
        {"string 42", std::string("42"), false, 42, 42.0, "42"},
        {"string 2.5", std::string("2.5"), false, 0, 2.5, "2.5"},
        {"string 12abc (not the whole text)", std::string("12abc"), false, 0, 0.0, "12abc"},
        {"string with a blank", std::string(" 3"), false, 0, 0.0, " 3"},
        {"empty string", std::string(), false, 0, 0.0, ""},
        {"trigger", Qev::trigger{}, false, 0, 0.0, ""},
        {"time", Qev::time_duration(1, 2, 3), false, 0, 0.0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueToBool(c.value), c.flag) << c.what;
        EXPECT_EQ(valueToInt(c.value), c.integer) << c.what;
        EXPECT_EQ(valueToDouble(c.value), c.number) << c.what;
        EXPECT_EQ(valueToText(c.value), juce::String(c.text)) << c.what;
        // The output values read the same.
        const Qev::output_value output = boost::apply_visitor(
            [](const auto& alternative) { return Qev::output_value(alternative); }, c.value);
        EXPECT_EQ(valueToBool(output), c.flag) << c.what;
        EXPECT_EQ(valueToInt(output), c.integer) << c.what;
        EXPECT_EQ(valueToDouble(output), c.number) << c.what;
        EXPECT_EQ(valueToText(output), juce::String(c.text)) << c.what;
    }
}

// Truncating these to an int was undefined; they read as the default 0, and
// the try form tells a control that keeps its state.
TEST(WireValueConversions, DoublesNoIntegerHoldsReadAsZero)
{
    for (double value : {std::nan(""), -std::nan(""), kInf, -kInf, 1e10, -1e10, 2147483648.0, -2147483649.0}) {
        EXPECT_EQ(valueToInt(Qev::parameter_value(value)), 0) << value;
        EXPECT_FALSE(tryValueToInt(Qev::parameter_value(value)).has_value()) << value;
    }
    EXPECT_EQ(valueToInt(Qev::parameter_value(2147483647.9)), 2147483647);
    EXPECT_EQ(valueToInt(Qev::parameter_value(-2147483648.9)), -2147483648);
    EXPECT_EQ(valueToInt(Qev::parameter_value(std::string("99999999999"))), 0);
    EXPECT_FALSE(tryValueToDouble(Qev::parameter_value(std::string("abc"))).has_value());
    EXPECT_FALSE(tryValueToInt(Qev::parameter_value(Qev::trigger{})).has_value());
}

TEST(WireValueConversions, NotANumberAndInfinitiesAsFlagsAndTexts)
{
    EXPECT_TRUE(valueToBool(Qev::parameter_value(std::nan(""))));  // a check box is ticked
    EXPECT_EQ(valueToText(Qev::parameter_value(kInf)), "inf");
    EXPECT_EQ(valueToText(Qev::parameter_value(-kInf)), "-inf");
    EXPECT_EQ(valueToText(Qev::parameter_value(std::nan(""))), "nan");
    EXPECT_EQ(valueToText(Qev::parameter_value(-std::nan(""))), "-nan");
    EXPECT_EQ(valueToText(Qev::parameter_value(1e300)), "1.0000000000000001e+300");
}

TEST(WireValueConversions, AMemoryBlockReadsTrueWhenItHoldsBytes)
{
    EXPECT_FALSE(valueToBool(Qev::output_value(Qev::memory_block{})));
    EXPECT_TRUE(valueToBool(Qev::output_value(Qev::memory_block{{0xff, 0xd8}})));
    EXPECT_EQ(valueToText(Qev::output_value(Qev::memory_block{{'4', '2'}})), "");
    EXPECT_EQ(valueToDouble(Qev::output_value(Qev::memory_block{{'4', '2'}})), 0.0);
}

}  // namespace wire_value_conversions_test
}  // namespace Qev::mobile
