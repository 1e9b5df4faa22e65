#include "hosts/controls/logic/color_palette.h"

#include <gtest/gtest.h>

#include "hosts/controls/testing/rect_matchers.h"

#include "hosts/controls/model/shared_strings.h"

namespace color_palette_test {

using tqc::CTQColorPaletteLayout;
using tqc::PaletteKey;
constexpr int kMore = tqc::TQCP_MORE_COLORS;
constexpr int kDefault = tqc::TQCP_DEFAULT_ENTRY;
constexpr int kNone = tqc::TQCP_NO_ENTRY;

CTQColorPaletteLayout Layout(bool defaultEntry, bool more)
{
    CTQColorPaletteLayout layout;
    layout.ShowEntries(defaultEntry, more);
    layout.CalcLayout({100, 200}, 2, {60, 14}, {80, 15}, {0, 0, 1024, 768});
    return layout;
}

TEST(ColorPalette, FortyColoursWithTheirNames)
{
    const auto& colors = tqc::PaletteColors();
    EXPECT_EQ(colors[0].color, RGB(0, 0, 0));
    EXPECT_EQ(colors[16].color, RGB(255, 0, 0));
    EXPECT_EQ(colors[16].nameId, 5016u);
    EXPECT_EQ(colors[39].color, RGB(255, 255, 255));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        EXPECT_EQ(colors[i].nameId, 5000 + i);
        EXPECT_EQ(tqc::FindPaletteColor(colors[i].color), static_cast<int>(i));
        CTQString name;
        EXPECT_NO_THROW(tqc::LoadSharedString(name, colors[i].nameId));
    }
    EXPECT_EQ(tqc::FindPaletteColor(RGB(1, 2, 3)), -1);
    EXPECT_EQ(tqc::FindPaletteColor(CLR_DEFAULT), -1);
}

TEST(ColorPalette, KeyboardMoves)
{
    const CTQColorPaletteLayout both = Layout(true, true);
    const CTQColorPaletteLayout colorsOnly = Layout(false, false);
    const CTQColorPaletteLayout moreOnly = Layout(false, true);
    const struct {
        const CTQColorPaletteLayout* layout;
        int from;
        PaletteKey key;
        int to;
    } cases[] = {
        {&both, 7, PaletteKey::Right, 8},            // the last column to the next row
        {&both, 39, PaletteKey::Right, kMore},       // beyond the last colour
        {&both, 35, PaletteKey::Down, kMore},        // below the last row
        {&both, 3, PaletteKey::Right, 4},
        {&both, 12, PaletteKey::Down, 20},
        {&both, 12, PaletteKey::Up, 4},
        {&both, 12, PaletteKey::Left, 11},
        {&both, 8, PaletteKey::Left, 7},             // column 0 to the last column of the row above
        {&both, 0, PaletteKey::Left, kDefault},
        {&both, 5, PaletteKey::Up, kDefault},
        {&both, kDefault, PaletteKey::Right, 0},
        {&both, kDefault, PaletteKey::Down, 0},
        {&both, kDefault, PaletteKey::Left, kMore},
        {&both, kDefault, PaletteKey::Up, kMore},
        {&both, kMore, PaletteKey::Left, 39},
        {&both, kMore, PaletteKey::Up, 39},
        {&both, kMore, PaletteKey::Right, kDefault},
        {&both, kMore, PaletteKey::Down, kDefault},
        {&both, kNone, PaletteKey::Right, kDefault},
        {&both, kNone, PaletteKey::Down, kDefault},
        {&both, kNone, PaletteKey::Left, kMore},
        {&both, kNone, PaletteKey::Up, kMore},
        {&colorsOnly, 39, PaletteKey::Right, 0},     // neither entry: round to colour 0
        {&colorsOnly, 36, PaletteKey::Down, 0},
        {&colorsOnly, 0, PaletteKey::Left, 39},
        {&colorsOnly, 2, PaletteKey::Up, 39},
        {&colorsOnly, kNone, PaletteKey::Left, 39},
        {&colorsOnly, kNone, PaletteKey::Right, 0},
        {&moreOnly, 0, PaletteKey::Left, kMore},
        {&moreOnly, kMore, PaletteKey::Right, 0},
        {&moreOnly, 39, PaletteKey::Right, kMore},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.layout->Move(c.from, c.key), c.to) << c.from << " key " << static_cast<int>(c.key);
}

TEST(ColorPalette, LayoutWithBothEntries)
{
    const CTQColorPaletteLayout layout = Layout(true, true);
    // Texts: width 80 + 4 = 84 (below the grid's 148), height 15 + 8 + 2 = 25.
    EXPECT_EQ(layout.GetDefaultRect(), (CTQRect{2, 2, 146, 29}));
    EXPECT_EQ(layout.EntryRect(0), (CTQRect{2, 31, 20, 49}));
    EXPECT_EQ(layout.EntryRect(9), (CTQRect{20, 49, 38, 67}));
    EXPECT_EQ(layout.EntryRect(39), (CTQRect{128, 103, 146, 121}));
    EXPECT_EQ(layout.GetPaletteRect(), (CTQRect{2, 31, 146, 121}));
    // 18 x 5 + 4 = 94, + 27 + 2 for the default entry = 123; the more entry from there.
    EXPECT_EQ(layout.GetMoreColorsRect(), (CTQRect{2, 123, 146, 150}));
    EXPECT_EQ(layout.GetWindowRect(), (CTQRect{100, 200, 248, 352}));
}

TEST(ColorPalette, LayoutWithoutEntriesAndWithAWideText)
{
    const CTQColorPaletteLayout plain = Layout(false, false);
    EXPECT_EQ(plain.EntryRect(0), (CTQRect{2, 2, 20, 20}));
    EXPECT_EQ(plain.GetWindowRect(), (CTQRect{100, 200, 248, 294}));

    // A text wider than the grid widens the popup; the grid is centred under it.
    CTQColorPaletteLayout wide;
    wide.CalcLayout({0, 0}, 2, {60, 14}, {196, 15}, {0, 0, 1024, 768});
    EXPECT_EQ(wide.GetWindowRect().right, 200);
    EXPECT_EQ(wide.GetMoreColorsRect(), (CTQRect{2, 123, 198, 150}));
    EXPECT_EQ(wide.GetDefaultRect().right, 198);
    EXPECT_EQ(wide.EntryRect(0).left, 28);
    EXPECT_EQ(wide.HitTest({29, 40}), 0);
    EXPECT_EQ(wide.HitTest({10, 40}), kNone);

    // A larger edge raises the cell size to 2 x edge + 7.
    CTQColorPaletteLayout thick;
    thick.ShowEntries(false, false);
    thick.CalcLayout({0, 0}, 6, {0, 0}, {0, 0}, {0, 0, 1024, 768});
    EXPECT_EQ(thick.GetCellSize(), 19);
}

TEST(ColorPalette, ThePopupStaysInsideTheWorkArea)
{
    CTQColorPaletteLayout layout;
    layout.CalcLayout({950, 700}, 2, {60, 14}, {80, 15}, {0, 0, 1024, 768});
    EXPECT_EQ(layout.GetWindowRect(), (CTQRect{876, 616, 1024, 768}));
}

TEST(ColorPalette, HitTesting)
{
    const CTQColorPaletteLayout layout = Layout(true, true);
    EXPECT_EQ(layout.HitTest({10, 10}), kDefault);
    EXPECT_EQ(layout.HitTest({10, 130}), kMore);
    EXPECT_EQ(layout.HitTest({2, 31}), 0);
    EXPECT_EQ(layout.HitTest({19, 48}), 0);
    EXPECT_EQ(layout.HitTest({20, 48}), 1);
    EXPECT_EQ(layout.HitTest({145, 120}), 39);
    EXPECT_EQ(layout.HitTest({0, 0}), kNone);     // the border
    EXPECT_EQ(layout.HitTest({147, 60}), kNone);
    EXPECT_EQ(layout.HitTest({-5, 60}), kNone);
}

TEST(ColorPalette, PickedEntries)
{
    const CTQColorPaletteLayout both = Layout(true, true);
    EXPECT_EQ(both.PickedIndex(CLR_DEFAULT), kDefault);
    EXPECT_EQ(both.PickedIndex(RGB(255, 0, 0)), 16);
    EXPECT_EQ(both.PickedIndex(RGB(1, 2, 3)), kMore);
    const CTQColorPaletteLayout colorsOnly = Layout(false, false);
    EXPECT_EQ(colorsOnly.PickedIndex(CLR_DEFAULT), kNone);
    EXPECT_EQ(colorsOnly.PickedIndex(RGB(1, 2, 3)), kNone);
}

TEST(ColorPalette, PickedFillMixesMenuAndHighlight)
{
    EXPECT_EQ(tqc::PickedEntryFill(RGB(240, 240, 240), RGB(0, 120, 215)), RGB(194, 216, 234));
    EXPECT_EQ(tqc::PickedEntryFill(RGB(255, 255, 255), RGB(255, 255, 255)), RGB(254, 254, 254));
}

TEST(ColorPopupSelection, EntriesAndTheirColours)
{
    tqc::CTQColorPopupSelection selection;
    selection.Open(RGB(1, 2, 3), kMore);
    EXPECT_EQ(selection.GetCurrentIndex(), kNone);
    EXPECT_EQ(selection.GetCurrentColor(), RGB(1, 2, 3));
    EXPECT_EQ(selection.SetCurrent(16), RGB(255, 0, 0));
    EXPECT_EQ(selection.SetCurrent(kDefault), CLR_DEFAULT);
    EXPECT_EQ(selection.GetCurrentColor(), CLR_DEFAULT);
    EXPECT_EQ(selection.SetCurrent(kMore), RGB(1, 2, 3));
    EXPECT_EQ(selection.GetCurrentColor(), RGB(1, 2, 3));
    EXPECT_TRUE(selection.NeedsColorDialog(TQCPN_SELENDOK));
    EXPECT_FALSE(selection.NeedsColorDialog(TQCPN_SELENDCANCEL));
    // None: the change reports the initial colour, an OK carries 0xFFFFFFFF.
    EXPECT_EQ(selection.SetCurrent(kNone), RGB(1, 2, 3));
    EXPECT_EQ(selection.Result(TQCPN_SELENDOK), 0xFFFFFFFFu);
    EXPECT_EQ(selection.Result(TQCPN_SELENDCANCEL), RGB(1, 2, 3));
    EXPECT_EQ(selection.SetCurrent(123), RGB(1, 2, 3));  // no such entry: none
    EXPECT_EQ(selection.GetCurrentIndex(), kNone);
    selection.SetCurrent(7);
    EXPECT_EQ(selection.Result(TQCPN_SELENDOK), RGB(40, 40, 40));
}

}  // namespace color_palette_test
