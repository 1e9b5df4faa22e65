// The layout of a text drawn into a CUDA image, with characters of known
// advances: line breaks, word wrap, the alignments, and the pens given to the
// glyphs.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "catalogs/cuda/cuda_text_layout.h"

namespace {

using namespace Qev;
using namespace Qev::text_layout;

struct Drawn {
    char c;
    ROI_2D_INT pen;
};

std::vector<Drawn> LaidOut(const std::string& text, const ROI_2D_INT& region, const overlay_text_info& info,
                           std::int32_t advance = 10, double fw = 10, double fh = 20)
{
    std::vector<Drawn> drawn;
    LayOut(text, region, {0, 0}, info, fw, fh, [&](char) { return advance; },
           [&](char c, const ROI_2D_INT& pen) {
               drawn.push_back({c, pen});
               return advance;
           });
    return drawn;
}

TEST(CudaTextLayout, LinesBreakAtRunsOfLineFeeds)
{
    struct Row {
        const char* text;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"", {""}},
        {"ab", {"ab"}},
        {"ab\n\ncd", {"ab", "cd"}},
        {"\nab", {"", "ab"}},
        {"ab\n", {"ab", ""}},
        {"a\nb\n\n\nc", {"a", "b", "c"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SplitLines(row.text), row.lines) << row.text;
}

TEST(CudaTextLayout, AnEmptyTextDrawsNothing)
{
    EXPECT_TRUE(LaidOut("", {0, 0, 100, 100}, {}).empty());
    EXPECT_TRUE(LaidOut(" \r", {0, 0, 100, 100}, {}).empty());
}

TEST(CudaTextLayout, LineFeedsPutLettersOnTheirLines)
{
    // Two letters, two line feeds, two letters: two lines, fh 20 apart.
    const std::vector<Drawn> two = LaidOut("ab\n\ncd", {0, 0, 100, 100}, {});
    ASSERT_EQ(two.size(), 4u);
    EXPECT_EQ(two[1].pen, (ROI_2D_INT{10, 0, 90, 100}));
    EXPECT_EQ(two[2].c, 'c');
    EXPECT_EQ(two[2].pen, (ROI_2D_INT{0, 20, 100, 80}));
    // A leading line feed: an empty first line, the letters on the second.
    const std::vector<Drawn> second = LaidOut("\nab", {5, 5, 100, 100}, {});
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].pen, (ROI_2D_INT{5, 25, 100, 80}));
}

TEST(CudaTextLayout, WordWrapBreaksBeforeTheWordThatNoLongerFits)
{
    // Region 100, fw 10, three words of advance 40: 50 then 0 remain, the
    // third starts a line (60 remain).
    const std::string wrapped = WrapWords("abcd efgh ijkl", 100, 10, [](char) { return 10; });
    EXPECT_EQ(wrapped, "abcd efgh \nijkl ");
    EXPECT_EQ(SplitLines(wrapped).size(), 2u);
    overlay_text_info info;
    info.wordWrap = true;
    const std::vector<Drawn> drawn = LaidOut("abcd efgh ijkl", {0, 0, 100, 100}, info);
    ASSERT_EQ(drawn.size(), 12u);
    EXPECT_EQ(drawn[4].pen.x, 50);  // after one space step
    EXPECT_EQ(drawn[8].pen, (ROI_2D_INT{0, 20, 100, 80}));
    // A leading space gives an empty first word; a word's line feed starts
    // the width again.
    EXPECT_EQ(WrapWords(" ab", 100, 10, [](char) { return 10; }), " ab ");
    EXPECT_EQ(WrapWords("aaaaaaaa\nbbbbbbbbb cc", 100, 10, [](char) { return 10; }), "aaaaaaaa\nbbbbbbbbb \ncc ");
}

TEST(CudaTextLayout, LinesAreAlignedInTheRegion)
{
    struct Row {
        std::int32_t horizontal, vertical;
        ROI_2D_INT region;
        double lineWidth;
        std::int32_t index, count;
        POINT_2D_INT origin;
    };
    const Row rows[] = {
        {1, 0, {0, 0, 100, 50}, 41, 0, 1, {29, 0}},
        {2, 0, {0, 0, 100, 50}, 41, 0, 1, {59, 0}},
        {3, 0, {7, 0, 100, 50}, 41, 0, 1, {7, 0}},
        {-1, 0, {7, 0, 100, 50}, 41, 0, 1, {7, 0}},
        {0, 2, {0, 0, 100, 100}, 10, 0, 2, {0, 60}},
        {0, 2, {0, 0, 100, 100}, 10, 1, 2, {0, 80}},
        {0, 1, {0, 0, 100, 100}, 10, 0, 2, {0, 30}},
        {0, 1, {0, 0, 100, 100}, 10, 1, 2, {0, 50}},
        {0, 0, {0, 3, 100, 100}, 10, 1, 2, {0, 23}},
        {0, 9, {0, 3, 100, 100}, 10, 1, 2, {0, 23}},
    };
    for (const Row& row : rows) {
        overlay_text_info info;
        info.horizontalAlignment = row.horizontal;
        info.verticalAlignment = row.vertical;
        EXPECT_EQ(LineOrigin(row.region, {0, 0}, info, row.lineWidth, 20, row.index, row.count), row.origin)
            << row.horizontal << " " << row.vertical << " " << row.index;
    }
    overlay_text_info centred;
    centred.horizontalAlignment = 1;
    EXPECT_EQ(LineOrigin({0, 0, 100, 50}, {3, 4}, centred, 41, 20, 0, 1), (POINT_2D_INT{32, 4}));
}

TEST(CudaTextLayout, TheLineWidthLeavesOutTheLastWhiteSpace)
{
    const auto advance = [](char) { return 7; };
    EXPECT_EQ(LineWidth("ab ", 10, advance), 14);
    EXPECT_EQ(LineWidth("a b", 10, advance), 24);
    EXPECT_EQ(LineWidth("a\rb", 10, advance), 14);
    EXPECT_EQ(LineWidth("", 10, advance), 0);
    // Codes 128 to 255 are characters, not white space.
    EXPECT_FALSE(IsWhiteSpace('\xA0'));
    EXPECT_TRUE(IsWhiteSpace('\t'));
}

TEST(CudaTextLayout, DrawingStopsWhereTheRegionHasNoRoomLeft)
{
    // 25 wide: the third letter's pen would be 5 wide, the fourth -5.
    const std::vector<Drawn> drawn = LaidOut("abcd", {0, 0, 25, 100}, {});
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2].pen.width, 5);
    // A line below the region: nothing of it.
    EXPECT_EQ(LaidOut("a\nb", {0, 0, 100, 20}, {}).size(), 1u);
}

TEST(CudaTextLayout, PensAtTheEndsOfTheRangeAreHeldToIt)
{
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    overlay_text_info info;
    info.horizontalAlignment = 2;
    std::vector<Drawn> drawn;
    LayOut("ab\nc", {kMost - 5, kMost - 5, kMost, kMost}, {kMost, kMost}, info, 65535, 65535, [](char) { return 40000; },
           [&](char c, const ROI_2D_INT& pen) {
               drawn.push_back({c, pen});
               return 40000;
           });
    for (const Drawn& d : drawn)
        EXPECT_EQ(d.pen.x, kMost) << d.c;
    info.verticalAlignment = 1;
    EXPECT_EQ(LineOrigin({kLeast, kLeast, kMost, kMost}, {kLeast, kLeast}, info, 1e12, 1e9, 0, 100000),
              (POINT_2D_INT{kLeast, kLeast}));
}

}  // namespace
