// The imaging module's string table and bitmaps, as the module registers
// them: every id the blocks name, in English and, for some, in Italian; every
// bitmap a well-formed device-independent bitmap.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "catalogs/imaging/imaging_icons.h"
#include "catalogs/imaging/imaging_messages.h"

namespace imaging_resources_test {

using namespace Qev;
using namespace Qev::imaging;

std::set<unsigned> Range(unsigned first, unsigned last)
{
    std::set<unsigned> ids;
    for (unsigned id = first; id <= last; ++id)
        ids.insert(id);
    return ids;
}
std::set<unsigned> Union(std::initializer_list<std::set<unsigned>> sets)
{
    std::set<unsigned> all;
    for (const auto& s : sets)
        all.insert(s.begin(), s.end());
    return all;
}

// The ids by block: colour to RGB, the two filters, get ROI, converter,
// generator, merge, mirror, statistics, interlace, set ROI, rotate, bounding
// rectangle, histograms, matrix to image, extract and compose channels,
// histogram, picture in picture, and further pin texts.
const std::set<unsigned>& EnglishIDs()
{
    static const std::set<unsigned> ids = Union({
        Range(110, 113),
        {109, 114, 115, 116, 1597, 1598, 1609}, Range(1548, 1553),
        {144, 145, 230, 231},
        Range(146, 168),
        Range(170, 199),
        Range(217, 219), {228, 229, 232, 234, 235, 240, 241, 1555, 1556},
        {236},
        Range(1412, 1443),
        Range(1520, 1532),
        Range(1535, 1539), Range(1545, 1547), Range(1624, 1627),
        {1565}, Range(1700, 1703),
        {1606, 1607, 1638, 1668},
        {1621},
        {2009, 2010},
        Range(7087, 7092),
        Range(7093, 7109),
        Range(8000, 8027),
        Range(8031, 8050),
        {102, 142, 143, 237, 238, 239},
    });
    return ids;
}

const std::set<unsigned>& ItalianIDs()
{
    static const std::set<unsigned> ids = Union({
        {114, 230}, Range(1412, 1443), Range(1520, 1532), Range(1535, 1539), Range(1545, 1553),
        {1555, 1565, 1597, 1598, 1606, 1607, 1609, 1621}, Range(1624, 1627), Range(1700, 1703),
        Range(7087, 7106), Range(8000, 8027),
    });
    return ids;
}

TEST(ImagingMessages, EnglishForTheIdsOfEveryBlockItalianForSome)
{
    EXPECT_EQ(EnglishIDs().size(), 233u);
    EXPECT_EQ(ItalianIDs().size(), 125u);
    std::map<std::uint16_t, std::multiset<unsigned>> byLanguage;
    for (const tqc::StringTableEntry& entry : Messages()) {
        byLanguage[entry.language].insert(entry.id);
        EXPECT_NE(std::string(entry.text), "") << entry.id;
    }
    EXPECT_EQ(byLanguage.size(), 2u);
    EXPECT_EQ(byLanguage[1033], std::multiset<unsigned>(EnglishIDs().begin(), EnglishIDs().end()));
    EXPECT_EQ(byLanguage[1040], std::multiset<unsigned>(ItalianIDs().begin(), ItalianIDs().end()));
    for (unsigned id : EnglishIDs()) {
        EXPECT_NE(LookUpImagingMessage(id, 1033), nullptr) << id;
        // The neutral language gives the English text.
        EXPECT_STREQ(LookUpImagingMessage(id, 0), LookUpImagingMessage(id, 1033)) << id;
        EXPECT_EQ(LookUpImagingMessage(id, 1040) != nullptr, ItalianIDs().count(id) == 1) << id;
    }
    EXPECT_EQ(LookUpImagingMessage(169, 1033), nullptr);
    EXPECT_EQ(LookUpImagingMessage(110, 1031), nullptr);
}

TEST(ImagingMessages, TextsTheBlocksQuote)
{
    struct Case {
        unsigned id;
        std::uint16_t language;
        const char* text;
    };
    const Case cases[] = {
        {110, 1033, "Input Type"},
        {111, 1033, "Type of the input"},
        {112, 1033, "Output Type"},
        {113, 1033, "Type of the output"},
        {102, 1033, "input"},
        {114, 1033, "The image after the filtering. "},
        {1609, 1033, "Pixel Modelnot supported.\n"},
        {1565, 1033, "Immagine"},
        {1565, 1040, "Immagine"},
        {1621, 1033, "Invalid PixelModel"},
        {146, 1033, "Input image"},
        {169 - 1, 1033, "Cubic"},
        {191, 1033, "Seed"},
        {8001, 1033,
         "Input image to be analyzed. The image can be both single channel or multichannel. The settings of the "
         "block let you ignore the alpha channel, in the case that you do not need to compute its histogram."},
        {1555, 1033, "Input 1 on Input 2"},
        {1627, 1033, "Floating-point coordinates"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(LookUpImagingMessage(c.id, c.language), c.text) << c.id;
}

std::uint32_t Read32(const std::uint8_t* bytes) { return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24; }
std::uint16_t Read16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

TEST(ImagingIcons, SixtySevenBitmapsOfFourEightOrTwentyFourBits)
{
    ASSERT_EQ(Icons().size(), 67u);
    std::set<std::uint32_t> ids;
    std::map<int, int> depths;
    for (const ModuleIcon& icon : Icons()) {
        SCOPED_TRACE(icon.resourceID);
        EXPECT_TRUE(ids.insert(icon.resourceID).second);
        ++depths[icon.bitsPerPixel];
        EXPECT_TRUE((icon.width == 48 || icon.width == 96) && icon.height == 48);
        const std::vector<std::uint8_t> bitmap = MakeIconBitmap(icon);
        ASSERT_GE(bitmap.size(), 40u);
        const std::uint8_t* bytes = bitmap.data();
        EXPECT_EQ(Read32(bytes), 40u);
        EXPECT_EQ(static_cast<std::int32_t>(Read32(bytes + 4)), icon.width);
        EXPECT_EQ(static_cast<std::int32_t>(Read32(bytes + 8)), icon.height);
        EXPECT_EQ(Read16(bytes + 12), 1);
        EXPECT_EQ(Read16(bytes + 14), icon.bitsPerPixel);
        EXPECT_EQ(Read32(bytes + 16), 0u);
        const std::uint32_t rowBytes = (static_cast<std::uint32_t>(icon.width) * icon.bitsPerPixel + 31) / 32 * 4;
        EXPECT_EQ(Read32(bytes + 20), rowBytes * 48);
        const std::uint32_t palette = Read32(bytes + 32);
        EXPECT_EQ(palette, icon.bitsPerPixel == 24 ? 0u : 1u << icon.bitsPerPixel);
        ASSERT_EQ(bitmap.size(), 40 + 4 * palette + rowBytes * 48);
        // The frame is grey, the middle of the first row inside it has the
        // icon's colour (blue, green, red), read through the palette.
        const std::uint8_t* pixels = bytes + 40 + 4 * palette;
        const std::uint8_t* row = pixels + rowBytes * 46;  // second row from the top
        const auto colourAt = [&](const std::uint8_t* line, int x) -> std::array<std::uint8_t, 3> {
            if (icon.bitsPerPixel == 24)
                return {line[3 * x], line[3 * x + 1], line[3 * x + 2]};
            const int index = icon.bitsPerPixel == 8 ? line[x] : (x % 2 ? line[x / 2] & 0x0F : line[x / 2] >> 4);
            const std::uint8_t* entry = bytes + 40 + 4 * index;
            return {entry[0], entry[1], entry[2]};
        };
        EXPECT_EQ(colourAt(row, 0), (std::array<std::uint8_t, 3>{0x60, 0x60, 0x60}));
        EXPECT_EQ(colourAt(row, icon.width / 2), icon.colour);
    }
    EXPECT_EQ(depths.size(), 3u);
    for (const auto& [bits, count] : depths)
        EXPECT_TRUE(bits == 4 || bits == 8 || bits == 24) << bits;
}

}  // namespace imaging_resources_test
