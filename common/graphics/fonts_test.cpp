#include "common/graphics/fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace fonts_test {

using Qev::FontValue;

FontValue MakeFont(const std::string& face)
{
    FontValue font;
    std::strncpy(font.faceName, face.c_str(), sizeof font.faceName - 1);
    return font;
}

TEST(FontToLOGFONT, ConvertsNumbersFlagsAndFixedFields)
{
    FontValue font = MakeFont("Arial");
    font.height = -12.7;
    font.width = 5.9;
    font.escapement = 900;
    font.orientation = -450.5;
    font.weight = 700.9;
    font.italic = true;
    font.strikeOut = true;
    const LOGFONTA logFont = Qev::FontToLOGFONT(font);
    EXPECT_EQ(logFont.lfHeight, -12);
    EXPECT_EQ(logFont.lfWidth, 5);
    EXPECT_EQ(logFont.lfEscapement, 900);
    EXPECT_EQ(logFont.lfOrientation, -450);
    EXPECT_EQ(logFont.lfWeight, 700);
    EXPECT_EQ(logFont.lfItalic, 1);
    EXPECT_EQ(logFont.lfUnderline, 0);
    EXPECT_EQ(logFont.lfStrikeOut, 1);
    EXPECT_EQ(logFont.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(logFont.lfOutPrecision, OUT_DEFAULT_PRECIS);
    EXPECT_EQ(logFont.lfClipPrecision, CLIP_DEFAULT_PRECIS);
    EXPECT_EQ(logFont.lfQuality, 4);
    EXPECT_EQ(logFont.lfPitchAndFamily, 0);
    // "Arial" followed by zeros to the end of the field.
    char expected[LF_FACESIZE] = "Arial";
    EXPECT_EQ(std::memcmp(logFont.lfFaceName, expected, LF_FACESIZE), 0);
}

TEST(FontToLOGFONT, DegenerateNumbersStayDefined)
{
    FontValue font = MakeFont("Arial");
    font.height = std::nan("");
    font.weight = 1e12;
    font.width = -1e12;
    const LOGFONTA logFont = Qev::FontToLOGFONT(font);
    EXPECT_EQ(logFont.lfHeight, 0);
    EXPECT_EQ(logFont.lfWeight, 2147483647);
    EXPECT_EQ(logFont.lfWidth, -2147483647 - 1);
}

struct FaceCase {
    std::size_t length;     // of the value's face name
    std::size_t kept;       // in the logical font
};

TEST(FontToLOGFONT, LongFaceNamesAreCutAndTerminated)
{
    const FaceCase cases[] = {{0, 0}, {30, 30}, {31, 31}, {32, 31}, {40, 31}, {255, 31}};
    for (const FaceCase& c : cases) {
        std::string face;
        for (std::size_t k = 0; k < c.length; ++k)
            face += char('a' + k % 26);
        const LOGFONTA logFont = Qev::FontToLOGFONT(MakeFont(face));
        EXPECT_EQ(std::string(logFont.lfFaceName), face.substr(0, c.kept)) << c.length;
        EXPECT_EQ(logFont.lfFaceName[LF_FACESIZE - 1], '\0') << c.length;
    }
}

LOGFONTA MakeLogFont()
{
    LOGFONTA logFont{};
    logFont.lfHeight = -20;
    logFont.lfWidth = 8;
    logFont.lfEscapement = 1800;
    logFont.lfOrientation = 900;
    logFont.lfWeight = 400;
    std::strcpy(logFont.lfFaceName, "Liberation Sans");
    return logFont;
}

TEST(LOGFONTToFont, ConvertsNumbersAndFace)
{
    const FontValue font = Qev::LOGFONTToFont(MakeLogFont());
    EXPECT_EQ(font.height, -20.0);
    EXPECT_EQ(font.width, 8.0);
    EXPECT_EQ(font.escapement, 1800.0);
    EXPECT_EQ(font.orientation, 900.0);
    EXPECT_EQ(font.weight, 400.0);
    EXPECT_STREQ(font.faceName, "Liberation Sans");
}

TEST(LOGFONTToFont, OnlyTheByteOneSetsAFlag)
{
    struct FlagCase {
        BYTE byte;
        bool set;
    };
    for (const FlagCase c : {FlagCase{0, false}, FlagCase{1, true}, FlagCase{2, false}, FlagCase{255, false}}) {
        LOGFONTA logFont = MakeLogFont();
        logFont.lfItalic = c.byte;
        logFont.lfUnderline = c.byte;
        logFont.lfStrikeOut = c.byte;
        const FontValue font = Qev::LOGFONTToFont(logFont);
        EXPECT_EQ(font.italic, c.set) << int(c.byte);
        EXPECT_EQ(font.underline, c.set) << int(c.byte);
        EXPECT_EQ(font.strikeOut, c.set) << int(c.byte);
    }
}

TEST(LOGFONTToFont, AnUnterminatedFaceFieldGivesItsCharacters)
{
    LOGFONTA logFont = MakeLogFont();
    std::memset(logFont.lfFaceName, 'x', LF_FACESIZE);
    const FontValue font = Qev::LOGFONTToFont(logFont);
    EXPECT_EQ(std::string(font.faceName), std::string(LF_FACESIZE, 'x'));
}

TEST(FontConversions, RoundTripKeepsWholeNumbers)
{
    FontValue font = MakeFont("Times New Roman");
    font.height = -16;
    font.weight = 700;
    font.underline = true;
    const FontValue back = Qev::LOGFONTToFont(Qev::FontToLOGFONT(font));
    EXPECT_EQ(back.height, -16.0);
    EXPECT_EQ(back.weight, 700.0);
    EXPECT_FALSE(back.italic);
    EXPECT_TRUE(back.underline);
    EXPECT_STREQ(back.faceName, "Times New Roman");
}

}  // namespace fonts_test
