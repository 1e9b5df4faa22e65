#include "hosts/mobile/core/items/constant_value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

namespace Qev::mobile {
namespace constant_value_test {

ConstantIntMatrix intMatrix(int rows, int columns, std::vector<std::int32_t> elements)
{
    return {rows, columns, std::move(elements)};
}

ConstantDoubleMatrix doubleMatrix(int rows, int columns, std::vector<double> elements)
{
    return {rows, columns, std::move(elements)};
}

std::string describe(const ConstantValue& value)
{
    return "kind " + std::to_string(value.index()) + ": " + constantValueToText(value).toStdString();
}

TEST(ConstantValue, TextsReadAsTheirKindAndValue)
{
    struct Case { const char* text; ConstantValue expected; };
    const Case cases[] = {
        // The worked examples.
        {"3 two words", juce::String("two words")},
        {"3 ", juce::String()},
        {"0 1", true},
        {"", false},
        {"9 5", false},
        {"1 7", std::int32_t{7}},
        {"4 2 2 1 2 3 4", intMatrix(2, 2, {1, 2, 3, 4})},
        {"4 0 3", intMatrix(0, 3, {})},
        // Each kind's edges.
        {"0 0", false},
        {"0 2", false},   // a boolean is 0 or 1 in the stream's numeric form
        {"0 true", false},
        {"1 -2147483648", std::int32_t{std::numeric_limits<std::int32_t>::min()}},
        {"1 2147483648", false},  // beyond the 32-bit range: a failed read
        {"1 7abc", std::int32_t{7}},
        {"1 x", false},
        {"1", false},
        {"2 0.1", 0.1},
        {"2 1.23457e+06", 1234570.0},
        {"2 -3", -3.0},
        {"2 1e999", false},
        {"2 nan", false},
        {"3  leading blank", juce::String(" leading blank")},
        {"3", juce::String()},
        {"3x", juce::String()},  // the character after the kind is dropped, whatever it is
        {"3\xc3\xa9t\xc3\xa9", juce::String::fromUTF8("t\xc3\xa9")},
        {" 3 padded", juce::String("padded")},
        {"5 1 2 0.5 -1e3", doubleMatrix(1, 2, {0.5, -1000.0})},
        {"4 2 2 1 2", intMatrix(2, 2, {1, 2, 0, 0})},  // elements the text lacks are 0
        {"4 1 3 1 x 3", intMatrix(1, 3, {1, 0, 0})},   // so are those after one that is no number
        {"4 -1 2", false},
        {"4 2", false},
        {"4 70000 70000", false},  // far beyond what a constant is: read as a failed allocation
        {"5 1024 1024", doubleMatrix(1024, 1024, std::vector<double>(1024 * 1024, 0.0))},
        {"6 1", false},
        {"-1 1", false},
        {"abc", false},
    };
    for (const auto& c : cases) {
        const auto read = constantValueFromText(juce::String::fromUTF8(c.text));
        EXPECT_EQ(read, c.expected) << '"' << c.text << "\" read as " << describe(read);
    }
}

TEST(ConstantValue, ValuesWriteAsKindBlankValue)
{
    struct Case { ConstantValue value; const char* text; };
    const Case cases[] = {
        {true, "0 1"},
        {false, "0 0"},
        {std::int32_t{7}, "1 7"},
        {std::int32_t{-42}, "1 -42"},
        {0.1, "2 0.1"},
        {1234.5, "2 1234.5"},
        {1234567.0, "2 1.23457e+06"},
        {1e-7, "2 1e-07"},
        {juce::String("abc"), "3 abc"},
        {juce::String("two words"), "3 two words"},
        {juce::String(), "3 "},
        {intMatrix(2, 2, {1, 2, 3, 4}), "4 2 2 1 2 3 4"},
        {intMatrix(0, 3, {}), "4 0 3"},
        {doubleMatrix(1, 2, {0.5, 1234567.0}), "5 1 2 0.5 1.23457e+06"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(constantValueToText(c.value), c.text);
    EXPECT_EQ(ConstantValue(), ConstantValue(false));
}

TEST(ConstantValue, WrittenValuesReadBackWithSixSignificantDigits)
{
    const ConstantValue values[] = {
        true, std::int32_t{std::numeric_limits<std::int32_t>::max()}, 0.1, juce::String::fromUTF8("caf\xc3\xa9 & co"),
        intMatrix(2, 3, {1, -2, 3, -4, 5, -6}), doubleMatrix(2, 1, {0.25, -8.5}), intMatrix(0, 3, {}),
    };
    for (const auto& value : values)
        EXPECT_EQ(constantValueFromText(constantValueToText(value)), value) << describe(value);
    EXPECT_EQ(constantValueFromText(constantValueToText(1234567.0)), ConstantValue(1234570.0));
}

TEST(ConstantValue, TheTextFormIgnoresTheProcesssNumberLocale)
{
    // A process with a decimal comma (where the system has such a locale).
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool changed = std::setlocale(LC_NUMERIC, "it_IT.UTF-8") != nullptr || std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(constantValueToText(0.5), "2 0.5");
    EXPECT_EQ(constantValueFromText("2 0.5"), ConstantValue(0.5));
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!changed)
        GTEST_SKIP() << "no locale with a decimal comma here; the C locale was checked";
}

}  // namespace constant_value_test
}  // namespace Qev::mobile
