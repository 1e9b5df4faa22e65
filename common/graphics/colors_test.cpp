#include "common/graphics/colors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace colors_test {

using Qev::RGBColor;

struct ColorCase {
    RGBColor color;
    COLORREF expected;
};

TEST(RGBToCOLORREF, TruncatesEachChannelToItsByte)
{
    const ColorCase cases[] = {
        {{1.0, 0.5, 0.0}, 0x7FFF},
        {{0.0, 0.0, 1.0}, 0xFF0000},
        {{0.0, 1.0, 0.0}, 0x00FF00},
        {{0.999, 0.999, 0.999}, 0xFEFEFE},
        {{0.0, 0.502, 0.502}, 0x808000},
        // Outside [0, 1] the low 8 bits of the truncated product are kept.
        {{2.0, 0.0, 0.0}, 0xFE},
        {{-1.0, 0.0, 0.0}, 0x01},
        {{std::nan(""), 0.0, 0.0}, 0x00},
    };
    for (const ColorCase& c : cases)
        EXPECT_EQ(Qev::RGBToCOLORREF(c.color), c.expected)
            << c.color.red << ", " << c.color.green << ", " << c.color.blue;
}

TEST(COLORREFToRGB, DividesEachByteBy255)
{
    const RGBColor color = Qev::COLORREFToRGB(0xAA7FFF);
    EXPECT_DOUBLE_EQ(color.red, 1.0);
    EXPECT_DOUBLE_EQ(color.green, 127 / 255.0);
    EXPECT_DOUBLE_EQ(color.blue, 170 / 255.0);
    // The fourth byte plays no part, and the round trip keeps every byte.
    EXPECT_EQ(Qev::RGBToCOLORREF(Qev::COLORREFToRGB(0xFF123456)), 0x123456u);
}

}  // namespace colors_test
