#include "hosts/mobile/core/project/value_text.h"

#include "hosts/mobile/testing/test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace Qev::mobile {
namespace value_text_test {

TEST(ValueText, BooleansReadTrueOnlyFromTheirFirstCharacter)
{
    struct Case { const char* text; bool expected; };
    const Case cases[] = {
        {"1", true}, {"t", true}, {"T", true}, {"y", true}, {"Y", true},
        {"True", true}, {"yes", true}, {" \t\r\n true", true}, {"1 and more", true},
        {"0", false}, {"No", false}, {"off", false}, {"", false}, {"false", false},
        {"x1", false}, {"-1", false}, {"on", false}, {"\xc3\xbf", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boolFromText(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(boolToText(true), "1");
    EXPECT_EQ(boolToText(false), "0");
}

TEST(ValueText, IntegersReadTheirLeadingDigitsHeldInThe32BitRange)
{
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    struct Case { const char* text; int expected; };
    const Case cases[] = {
        {"7834", 7834}, {"  -5", -5}, {"+7", 7}, {"80abc", 80}, {"abc", 0}, {"", 0},
        {"- 3", 0}, {"1e5", 1}, {" 3 4", 3}, {"0x10", 0}, {"007", 7},
        {"-2147483648", lowest}, {"2147483647", highest},
        {"2147483648", highest}, {"-2147483649", lowest},
        {"99999999999999999999999", highest}, {"-99999999999999999999999", lowest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(intFromText(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ValueText, ColoursKeepTheLastEightHexDigitsOfTheText)
{
    struct Case { const char* text; juce::uint32 expected; };
    const Case cases[] = {
        {"ff000000", 0xff000000}, {"#FF112233", 0xff112233}, {"red", 0x000000ed},
        {"1ff00ff00", 0xff00ff00}, {"", 0}, {"none", 0x0000000e}, {"12", 0x12},
        {"0xFFfe0102", 0xfffe0102}, {"ff 00 00 ff", 0xff0000ff},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colourFromText(c.text).getARGB(), c.expected) << '"' << c.text << '"';

    struct Written { juce::uint32 argb; const char* text; };
    const Written written[] = {
        {0xff000000, "ff000000"}, {0xfff0ffff, "fff0ffff"}, {0x00000012, "12"}, {0, "0"},
    };
    for (const auto& w : written)
        EXPECT_EQ(colourToText(juce::Colour(w.argb)), w.text);
}

TEST(ValueText, RectanglesSplitAtEverySeparatorCharacter)
{
    struct Case { const char* text; juce::Rectangle<int> expected; };
    const Case cases[] = {
        {"10 20 300 200", {10, 20, 300, 200}},
        {"10,20,300,200", {10, 20, 300, 200}},
        {"10;20;300;200", {10, 20, 300, 200}},
        {"10, 20, 300, 200", {10, 0, 20, 0}},
        {"5 6", {5, 6, 0, 0}},
        {"  \t1 2 3 4", {1, 2, 3, 4}},
        {"1\t2\r\n3", {1, 2, 0, 3}},
        {"-5 -6 7 8 9", {-5, -6, 7, 8}},
        {"", {0, 0, 0, 0}},
        {"a b c d", {0, 0, 0, 0}},
        {"12px 3", {12, 3, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rectangleFromText(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(rectangleToText({10, 20, 300, 200}), "10 20 300 200");
    EXPECT_EQ(rectangleToText({-1, 0, 0, 5}), "-1 0 0 5");
}

TEST(ValueText, AnAbsentAttributeKeepsTheFieldAPresentOneSetsIt)
{
    juce::XmlElement element("Item");
    element.setAttribute("flag", "");
    element.setAttribute("colour", "red");

    bool flag = true;
    bool missingFlag = true;
    int number = 42;
    juce::String text = "kept";
    juce::Colour colour;
    juce::Rectangle<int> bounds(1, 2, 3, 4);
    readAttribute(element, "flag", flag);
    readAttribute(element, "other", missingFlag);
    readAttribute(element, "number", number);
    readAttribute(element, "text", text);
    readAttribute(element, "colour", colour);
    readAttribute(element, "bounds", bounds);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(missingFlag);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(colour.getARGB(), 0x000000edu);
    EXPECT_EQ(bounds, juce::Rectangle<int>(1, 2, 3, 4));
}

TEST(ValueText, WrittenAttributesReadBackInTheirForms)
{
    juce::XmlElement element("Item");
    writeAttribute(element, "flag", true);
    writeAttribute(element, "number", -2147483647 - 1);
    writeAttribute(element, "label", "a & \"b\"");  // a text, not a pointer taken for a boolean
    writeAttribute(element, "colour", juce::Colour(0xfff0ffffu));
    writeAttribute(element, "rectangle", juce::Rectangle<int>(10, 20, 300, 200));
    EXPECT_EQ(element.getStringAttribute("flag"), "1");
    EXPECT_EQ(element.getStringAttribute("number"), "-2147483648");
    EXPECT_EQ(element.getStringAttribute("label"), "a & \"b\"");
    EXPECT_EQ(element.getStringAttribute("colour"), "fff0ffff");
    EXPECT_EQ(element.getStringAttribute("rectangle"), "10 20 300 200");

    int number = 0;
    readAttribute(element, "number", number);
    EXPECT_EQ(number, std::numeric_limits<int>::min());
}

}  // namespace value_text_test
}  // namespace Qev::mobile
