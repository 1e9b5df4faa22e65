#include "hosts/controls/model/colors.h"

#include <gtest/gtest.h>

#include "common/base/exceptions.h"

namespace colors_test {

TEST(Colors, TranslateColorResolvesOleColors)
{
    tqc::SetSysColor(COLOR_WINDOW, RGB(1, 2, 3));
    tqc::SetSysColor(COLOR_MENUBAR, RGB(4, 5, 6));
    const struct {
        COLORREF color;
        COLORREF replacement;
        COLORREF translated;
    } cases[] = {
        {RGB(255, 2, 3), CLR_DEFAULT, RGB(255, 2, 3)},                       // plain RGB
        {OLE_SYSTEM_COLOR_FLAG | COLOR_WINDOW, CLR_DEFAULT, RGB(1, 2, 3)},    // system colour
        {OLE_SYSTEM_COLOR_FLAG | COLOR_MENUBAR, CLR_DEFAULT, RGB(4, 5, 6)},
        {0x01000007u, CLR_DEFAULT, 0x01000007u},                             // palette index, no palette
        {0x02112233u, CLR_DEFAULT, 0x02112233u},                             // palette-relative RGB
        // The replace flag: the replacement, or with CLR_DEFAULT the colour without the flag.
        {0x04112233u, CLR_DEFAULT, 0x00112233u},
        {0x04112233u, RGB(9, 9, 9), RGB(9, 9, 9)},
        {0x04112233u, OLE_SYSTEM_COLOR_FLAG | COLOR_WINDOW, RGB(1, 2, 3)},
        {CLR_DEFAULT, RGB(7, 8, 9), RGB(7, 8, 9)},                           // CLR_DEFAULT carries the flag
    };
    for (const auto& c : cases)
        EXPECT_EQ(tqc::TranslateColor(c.color, nullptr, c.replacement), c.translated) << std::hex << c.color;
}

TEST(Colors, ColorsTheTranslationRefusesThrow)
{
    const COLORREF refused[] = {
        CLR_DEFAULT,                             // 0xFB000000 once the flag is gone
        0x10000000u,                             // no such form
        0xFF00FF00u,
        OLE_SYSTEM_COLOR_FLAG | 31,              // no such system colour
        OLE_SYSTEM_COLOR_FLAG | 0xFF,
    };
    for (COLORREF color : refused) {
        try {
            tqc::TranslateColor(color, nullptr, CLR_DEFAULT);
            ADD_FAILURE() << std::hex << color;
        } catch (const CTQCOMException& e) {
            EXPECT_EQ(e.GetHResult(), E_INVALIDARG);
        }
    }
}

TEST(Colors, APaletteMakesColorsPaletteRelative)
{
    const COLORREF entries[] = {RGB(1, 1, 1), RGB(2, 2, 2)};
    const TQPalette palette{entries, 2};
    EXPECT_EQ(tqc::TranslateColor(RGB(10, 20, 30), &palette, CLR_DEFAULT), 0x02000000u | RGB(10, 20, 30));
    EXPECT_EQ(tqc::TranslateColor(0x01000001u, &palette, CLR_DEFAULT), 0x01000001u);
    EXPECT_THROW(tqc::TranslateColor(0x01000002u, &palette, CLR_DEFAULT), CTQCOMException);
}

TEST(Colors, SystemColorTable)
{
    tqc::SetSysColor(COLOR_BTNFACE, RGB(10, 11, 12));
    EXPECT_EQ(tqc::GetSysColor(COLOR_BTNFACE), RGB(10, 11, 12));
    EXPECT_EQ(tqc::GetSysColor(-1), 0u);
    EXPECT_EQ(tqc::GetSysColor(kSystemColorCount), 0u);
    EXPECT_THROW(tqc::SetSysColor(kSystemColorCount, 0), CTQIndexException);
    EXPECT_THROW(tqc::SetSysColor(-1, 0), CTQIndexException);
}

}  // namespace colors_test
