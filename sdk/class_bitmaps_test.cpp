#include "sdk/class_bitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/drawing/bitmap.h"

namespace Qev {
namespace {

TEST(ClassShortName, InitialsOfTheWordsOfTheName)
{
    const struct {
        const char* name;
        const char* shortName;
    } cases[] = {
        {"DoubleMatrixGenerator", "DMG"},
        {"Counter", "COU"},
        {"Point3DGenerator", "P3D"},
        {"RGBImageDisplay", "RID"},
        {"ImageToMatrix", "ITM"},
        {"matrix_value_display", "MVD"},
        {"Set-Reset", "SR"},
        {"AB", "AB"},
        {"", "?"},
        {"+*/", "?"},
        {"caf\xC3\xA9 au lait", "CAL"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ClassShortName(row.name), row.shortName) << row.name;
}

TEST(ClassShortName, CandidatesAreShortAndDistinct)
{
    for (const char* name : {"MatrixValueVsIndexDisplay", "Counter", "A", "", "X1"}) {
        const std::vector<std::string> candidates = ClassShortNameCandidates(name);
        ASSERT_GE(candidates.size(), 8u) << name;
        EXPECT_EQ(std::set<std::string>(candidates.begin(), candidates.end()).size(), candidates.size()) << name;
        for (const std::string& candidate : candidates)
            EXPECT_LE(candidate.size(), kMaxShortNameLength) << name;
    }
}

TEST(DrawClassBitmap, FramedColourWithTheShortNameInDarkLetters)
{
    const std::array<std::uint8_t, 3> green = {0x70, 0xC0, 0x70};
    const std::vector<std::uint8_t> dib =
        DrawClassBitmap({101, kClassBitmapSize, kClassBitmapSize, 24, green}, "DMG", "double_matrix_generator");
    const std::optional<tqc::draw::CTQBitmap> picture = tqc::draw::CTQBitmap::decode(dib);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), kClassBitmapSize);
    ASSERT_EQ(picture->height(), kClassBitmapSize);
    EXPECT_EQ(dib.size(), 40u + 32u * 32u * 3u);
    const tqc::draw::Rgba8 corner = picture->pixel(0, 0);
    EXPECT_EQ(corner.r, 0x60);
    const tqc::draw::Rgba8 inside = picture->pixel(2, 2);
    EXPECT_EQ(inside.b, 0x70);
    EXPECT_EQ(inside.g, 0xC0);
    EXPECT_EQ(inside.r, 0x70);
    // Dark pixels of the letters across the middle rows, none above them.
    int lettering = 0;
    for (int y = 0; y < kClassBitmapSize; ++y)
        for (int x = 1; x < kClassBitmapSize - 1; ++x) {
            const tqc::draw::Rgba8 p = picture->pixel(x, y);
            if (p.r < 0x40 && p.g < 0x40) {
                EXPECT_GE(y, 8) << x << "," << y;
                if (y < 20)
                    ++lettering;
            }
        }
    EXPECT_GE(lettering, 30);
}

TEST(DrawClassBitmap, EveryShortNameColourAndIdDrawsItsOwnPicture)
{
    const std::array<std::uint8_t, 3> blue = {0xE0, 0xB0, 0x70};
    const std::array<std::uint8_t, 3> orange = {0x50, 0xA0, 0xE0};
    const ModuleIcon blueIcon{101, 32, 32, 24, blue};
    const std::vector<std::uint8_t> base = DrawClassBitmap(blueIcon, "ID", "image_display");
    EXPECT_EQ(base, DrawClassBitmap(blueIcon, "ID", "image_display"));
    EXPECT_NE(base, DrawClassBitmap(blueIcon, "IDI", "image_display"));
    EXPECT_NE(base, DrawClassBitmap({101, 32, 32, 24, orange}, "ID", "image_display"));
    // The same short name and colour, another class id.
    EXPECT_NE(base, DrawClassBitmap(blueIcon, "ID", "integer_display"));
}

TEST(DrawClassBitmap, KeepsTheIconsSizeAndDepth)
{
    for (const ModuleIcon icon : {ModuleIcon{1, 16, 16, 24, icon_colours::kTeal}, ModuleIcon{2, 48, 48, 8, icon_colours::kBlue},
                                  ModuleIcon{3, 96, 48, 4, icon_colours::kGreen}}) {
        const std::vector<std::uint8_t> drawn = DrawClassBitmap(icon, "MVD", "matrix_value_display");
        const std::vector<std::uint8_t> plain = MakeIconBitmap(icon);
        ASSERT_EQ(drawn.size(), plain.size()) << icon.width << "x" << icon.height;
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.begin() + 40, plain.begin())) << "the same header";
        EXPECT_NE(drawn, plain);
    }
}

// A state's picture is the class's picture on the state icon's colour: the
// same lettering, the corner cut off at the top right, the state's number
// along the top; every state of the class its own, at the icon's size and depth.
TEST(DrawStateBitmap, TheClassPictureWithTheStatesMark)
{
    for (const ModuleIcon icon : {ModuleIcon{8217, 32, 32, 24, icon_colours::kOrange},
                                  ModuleIcon{103, 48, 48, 24, icon_colours::kGreen},
                                  ModuleIcon{7, 16, 16, 8, icon_colours::kBlue}}) {
        SCOPED_TRACE(icon.resourceID);
        const std::vector<std::uint8_t> state = DrawStateBitmap(icon, "AS", "audio_sum");
        const std::vector<std::uint8_t> plain = DrawClassBitmap(icon, "AS", "audio_sum");
        ASSERT_EQ(state.size(), plain.size());
        const std::optional<tqc::draw::CTQBitmap> shown = tqc::draw::CTQBitmap::decode(state);
        const std::optional<tqc::draw::CTQBitmap> own = tqc::draw::CTQBitmap::decode(plain);
        ASSERT_TRUE(shown && own);
        const int corner = std::max(2, icon.width / 5);
        int marked = 0;
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x) {
                const tqc::draw::Rgba8 p = shown->pixel(x, y);
                const tqc::draw::Rgba8 q = own->pixel(x, y);
                const bool same = p.r == q.r && p.g == q.g && p.b == q.b;
                // Below the top rows and left of the corner, the class's picture.
                if (y > std::max(2, corner)) {
                    EXPECT_TRUE(same) << x << "," << y;
                }
                marked += !same;
            }
        EXPECT_GE(marked, corner * (corner + 1) / 2);
        // The colour inside the frame is the state icon's, as the block's views read it.
        const tqc::draw::Rgba8 inside = shown->pixel(1, 1);
        EXPECT_EQ((std::array<std::uint8_t, 3>{inside.b, inside.g, inside.r}), icon.colour);
        const tqc::draw::Rgba8 cut = shown->pixel(icon.width - 2, 1);
        EXPECT_EQ(cut.r + cut.g + cut.b, 0);
        ModuleIcon other = icon;
        other.resourceID += 1;
        EXPECT_NE(state, DrawStateBitmap(other, "AS", "audio_sum"));
    }
}

}  // namespace
}  // namespace Qev
