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

TEST(ClassShortName, ASmallPictureTakesShorterCandidates)
{
    EXPECT_EQ(MostShortNameLetters(16), 3u);
    EXPECT_EQ(MostShortNameLetters(32), kMaxShortNameLength);
    EXPECT_EQ(MostShortNameLetters(8), 1u);
    for (const char* name : {"DirectSoundOutput", "AudioFileReader", "Joystick", "X1"}) {
        const std::vector<std::string> candidates = ClassShortNameCandidates(name, 3);
        ASSERT_GE(candidates.size(), 8u) << name;
        EXPECT_EQ(std::set<std::string>(candidates.begin(), candidates.end()).size(), candidates.size()) << name;
        for (const std::string& candidate : candidates)
            EXPECT_LE(candidate.size(), 3u) << name;
    }
    ClassShortNames names;
    EXPECT_EQ(names.Pick("DirectSoundOutput", icon_colours::kTeal, 3), "DSO");
    EXPECT_LE(names.Pick("DirectSoundOutput", icon_colours::kTeal, 3).size(), 3u);
}

// The letters of a picture as a reader finds them: runs of columns holding
// dark pixels above the marks, each run a letter.
struct LetterColumns {
    int runs = 0;
    int first = -1;
    int last = -1;
};
LetterColumns LettersOf(const tqc::draw::CTQBitmap& picture)
{
    LetterColumns found;
    bool inRun = false;
    for (int x = 0; x < picture.width(); ++x) {
        bool dark = false;
        for (int y = 1; y < picture.height() - 4; ++y) {
            const tqc::draw::Rgba8 p = picture.pixel(x, y);
            dark = dark || (p.r == 0 && p.g == 0 && p.b == 0);
        }
        if (dark && !inRun) {
            ++found.runs;
            if (found.first < 0)
                found.first = x;
        }
        if (dark)
            found.last = x;
        inRun = dark;
    }
    return found;
}

// Every short name a picture's size takes is drawn whole: as many separate
// letters as it has, none of them touching the frame.
TEST(DrawClassBitmap, EveryLetterOfTheShortNameShowsWholeAtEverySize)
{
    for (const ModuleIcon icon : {ModuleIcon{1, 16, 16, 24, icon_colours::kTeal}, ModuleIcon{2, 16, 16, 4, icon_colours::kOrange},
                                  ModuleIcon{3, 32, 32, 24, icon_colours::kBlue}, ModuleIcon{4, 49, 16, 24, icon_colours::kGreen},
                                  ModuleIcon{5, 48, 48, 8, icon_colours::kViolet}, ModuleIcon{6, 96, 48, 24, icon_colours::kTeal}}) {
        for (const char* name : {"DSO", "AFF", "VFF", "DAN", "JOY", "MW", "W", "DSO2", "QRSTUVWXYZ", "0123456789"}) {
            const std::string shortName = std::string(name).substr(0, MostShortNameLetters(icon.width));
            SCOPED_TRACE(std::to_string(icon.width) + "x" + std::to_string(icon.height) + " " + shortName);
            const std::optional<tqc::draw::CTQBitmap> picture =
                tqc::draw::CTQBitmap::decode(DrawClassBitmap(icon, shortName, "some_class"));
            ASSERT_TRUE(picture);
            const LetterColumns letters = LettersOf(*picture);
            EXPECT_EQ(letters.runs, static_cast<int>(shortName.size()));
            EXPECT_GE(letters.first, 2);
            EXPECT_LE(letters.last, icon.width - 3);
        }
    }
    // A name longer than the picture takes shows the characters that fit, whole.
    const std::optional<tqc::draw::CTQBitmap> cut =
        tqc::draw::CTQBitmap::decode(DrawClassBitmap({1, 16, 16, 24, icon_colours::kTeal}, "DSOX", "some_class"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(LettersOf(*cut).runs, 3);
    EXPECT_LE(LettersOf(*cut).last, 13);
}

// A drawn picture reads as its letters and colour, at its size and depth; a
// hand-made picture, or another class's, reads as nothing.
TEST(ReadClassPicture, TheLettersAndColourOfTheClasssDrawnPicture)
{
    ClassShortNames names;
    names.Pick("FaceDetection", icon_colours::kTeal);
    const std::string second = names.Pick("FaceDetection", icon_colours::kTeal);
    ASSERT_NE(second, "FD");
    for (const ModuleIcon icon : {ModuleIcon{1, 32, 32, 24, icon_colours::kTeal}, ModuleIcon{2, 16, 16, 4, icon_colours::kTeal},
                                  ModuleIcon{3, 48, 48, 8, icon_colours::kTeal}}) {
        SCOPED_TRACE(icon.width);
        for (const std::string& letters : {std::string(ClassShortName("FaceDetection")), second}) {
            const std::string shown = letters.substr(0, MostShortNameLetters(icon.width));
            const auto picture = tqc::draw::CTQBitmap::decode(DrawClassBitmap(icon, shown, "FaceDetection"));
            ASSERT_TRUE(picture);
            const std::optional<ClassPictureReading> reading = ReadClassPicture(*picture, "FaceDetection", "FaceDetection");
            ASSERT_TRUE(reading);
            EXPECT_EQ(reading->letters, shown);
            EXPECT_EQ(reading->colour, icon_colours::kTeal);
            EXPECT_FALSE(ReadClassPicture(*picture, "FFTDisplay", "FFTDisplay"));
        }
        const auto plain = tqc::draw::CTQBitmap::decode(MakeIconBitmap(icon));
        ASSERT_TRUE(plain);
        EXPECT_FALSE(ReadClassPicture(*plain, "FaceDetection", "FaceDetection"));
    }
}

// A drawn picture that reads as one shown already is drawn again with the
// class's next short name not shown, at its size, depth and colour.
TEST(DrawClassBitmapApart, TheNextShortNameNotShownAtTheSameSizeDepthAndColour)
{
    for (const ModuleIcon icon : {ModuleIcon{1, 32, 32, 24, icon_colours::kTeal}, ModuleIcon{2, 16, 16, 4, icon_colours::kBlue}}) {
        SCOPED_TRACE(icon.width);
        const std::vector<std::uint8_t> dib = DrawClassBitmap(icon, "FD", "FaceDetection");
        std::set<ClassPictureReading> shown{{"FD", icon.colour}};
        const auto taken = [&shown](const ClassPictureReading& reading) { return shown.count(reading) != 0; };
        const std::optional<std::vector<std::uint8_t>> apart = DrawClassBitmapApart(dib, "FaceDetection", "FaceDetection", taken);
        ASSERT_TRUE(apart);
        ASSERT_EQ(apart->size(), dib.size());
        EXPECT_TRUE(std::equal(dib.begin(), dib.begin() + 40, apart->begin())) << "the same header";
        const auto picture = tqc::draw::CTQBitmap::decode(*apart);
        ASSERT_TRUE(picture);
        const std::optional<ClassPictureReading> reading = ReadClassPicture(*picture, "FaceDetection", "FaceDetection");
        ASSERT_TRUE(reading);
        EXPECT_NE(reading->letters, "FD");
        EXPECT_EQ(reading->colour, icon.colour);
        // Every short name taken, or a picture that is no drawn one: nothing.
        for (const std::string& letters : ClassShortNameCandidates("FaceDetection", MostShortNameLetters(icon.width)))
            shown.insert({letters, icon.colour});
        EXPECT_FALSE(DrawClassBitmapApart(dib, "FaceDetection", "FaceDetection", taken));
        EXPECT_FALSE(DrawClassBitmapApart(MakeIconBitmap(icon), "FaceDetection", "FaceDetection",
                                          [](const ClassPictureReading&) { return true; }));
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
