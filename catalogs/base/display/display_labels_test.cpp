// What the scalar display shows of a value, and its label dialog's model.
#include "catalogs/base/display/display_labels.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace display_labels_test {

using namespace Qev::base;

TEST(ScalarDisplayValue, TheDigitsAreCutNotRounded)
{
    struct Case {
        double value;
        int decimals;
        const char* shown;
    } cases[] = {
        {0.3, 2, "0.29"},  // 0.29999999999999998890
        {0.3, 0, "0"},
        {5, 10, "5.0000000000"},
        {1, 10, "1.0000000000"},
        {-2.75, 1, "-2.7"},
        {0.3, 20, "0.29999999999999998890"},
        {0.3, 25, "0.29999999999999998890"},
        {0.3, -1, "0.29999999999999998890"},
        {1e22, 0, "10000000000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), 3, "nan"},
        {-std::numeric_limits<double>::infinity(), 3, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayedValue(c.value, c.decimals), c.shown) << c.value << " " << c.decimals;
    // The largest values keep all their 309 digits before the point.
    const std::string largest = DisplayedValue(std::numeric_limits<double>::max(), 3);
    EXPECT_EQ(largest.size(), 309u + 4u);
    EXPECT_EQ(largest.substr(0, 6), "179769");
}

TEST(ScalarDisplayLabels, TheDialogWalksTheRowsCyclically)
{
    CDisplayLabelEditor editor({"Input 0", "Input 1", "Input 2"});
    EXPECT_EQ(editor.Caption(), "Label 1/3");
    EXPECT_EQ(editor.Text(), "Input 0");
    editor.Previous();  // "<" on the first row: the last
    EXPECT_EQ(editor.Caption(), "Label 3/3");
    EXPECT_EQ(editor.Text(), "Input 2");
    editor.SetText("speed");
    editor.Next();  // ">" on the last row: the first
    EXPECT_EQ(editor.Caption(), "Label 1/3");
    editor.Next();
    EXPECT_EQ(editor.Caption(), "Label 2/3");
    EXPECT_EQ(editor.Labels(), (std::vector<std::string>{"Input 0", "Input 1", "speed"}));
}

TEST(ScalarDisplayLabels, ALabelHoldsSixtyThreeBytesOfWholeCharacters)
{
    CDisplayLabelEditor editor({""});
    editor.SetText(std::string(100, 'x'));
    EXPECT_EQ(editor.Text(), std::string(63, 'x'));
    // "é" is two bytes: the 32nd would end at byte 64, so 31 are kept.
    std::string accents;
    for (int i = 0; i < 40; ++i)
        accents += "\xC3\xA9";
    editor.SetText(accents);
    EXPECT_EQ(editor.Text().size(), 62u);
    EXPECT_EQ(LabelText("short"), "short");
}

}  // namespace display_labels_test
