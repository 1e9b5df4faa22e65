// The menus' model: accelerator texts, mnemonics, colours and toolbar pictures.
#include "hosts/editor/frame/model/menu_model.h"

#include <gtest/gtest.h>

namespace qev::editor {
namespace menu_model_test {

constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;

TEST(MenuItemText, KeysAreJoinedInTableOrderWithTheModifiersAltCtrlShift)
{
    const std::vector<ACCEL> table = {
        {kCtrl, 'S', 57603},
        {FVIRTKEY | FALT, 'S', 57603},
        {FVIRTKEY | FCONTROL | FSHIFT | FALT, VK_F1 + 4, 57603},
        {FVIRTKEY, VK_DELETE, 57632},
        {FCONTROL, 'x', 57635},  // a character key
        {kCtrl, 'O', 57601},
    };
    struct Case {
        const char* text;
        bool popup;
        unsigned command;
        const char* shown;
    } cases[] = {
        {"&Save", false, 57603, "&Save\tCtrl+S, Alt+S, Alt+Ctrl+Shift+F5"},
        {"&Delete", false, 57632, "&Delete\tDelete"},
        {"Cu&t", false, 57635, "Cu&t\tCtrl+x"},
        // the high bits of the command are not compared
        {"&Open...", false, 0x10000u + 57601, "&Open...\tCtrl+O"},
        // a text with its own keys keeps them
        {"&Save\tF2", false, 57603, "&Save\tF2"},
        // sub-menu items never get keys, and lose what follows a tab
        {"&File\tx", true, 57603, "&File"},
        {"&Nothing", false, 40000, "&Nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuItemText(c.text, c.popup, &table, c.command), c.shown) << c.text;
    EXPECT_EQ(MenuItemText("&Save\tCtrl+S", false, nullptr, 57603), "&Save");
}

TEST(MenuCharResult, TheFirstItemWithTheMnemonicIgnoringCaseElseZero)
{
    const std::vector<std::string> texts = {"&File", "&Edit", "E&xit", "&find"};
    EXPECT_EQ(MenuCharResult(texts, 'e'), 0x20001);
    EXPECT_EQ(MenuCharResult(texts, 'X'), 0x20002);
    EXPECT_EQ(MenuCharResult(texts, 'F'), 0x20000);  // "&File" before "&find"
    EXPECT_EQ(MenuCharResult(texts, 'q'), 0);
    EXPECT_EQ(MenuCharResult({}, 'a'), 0);
}

TEST(MenuColours, TheTableOfTheFlatLook)
{
    const COLORREF face = RGB(212, 208, 200);
    const COLORREF window = RGB(255, 255, 255);
    const COLORREF highlight = RGB(10, 36, 106);
    struct Case {
        const char* name;
        COLORREF got, expected;
    } cases[] = {
        {"darken 40", DarkenColour(40, face), RGB(179, 175, 169)},  // 212 x 215 / 255 = 178.75
        {"darken 128", DarkenColour(128, RGB(255, 0, 100)), RGB(127, 0, 50)},
        {"lighten 115", LightenColour(115, face), RGB(231, 229, 225)},
        {"shadow", ShadowColour(face), RGB(148, 146, 179)},  // blue (200 + 55) x 0.7 = 178.5
        {"mix 70", MixColour70(window, highlight), RGB(182, 190, 211)},
        {"mix 86 window/face", MixColour86(window, face), RGB(249, 248, 247)},
        {"mix 86 face/window", MixColour86(face, window), RGB(218, 215, 208)},
        {"grey 110", GreyPixel(RGB(30, 60, 90), 110, LightenColour(115, face)), RGB(156, 155, 153)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name << std::hex << " got " << c.got;
}

TEST(ToolbarResource, SeparatorsTakeNoImageAndTheLastToolbarAppliedWins)
{
    const ToolbarResource main{130, 16, 15, {57600, 57601, 0, 57603, 0, 32797}};
    const ToolbarResource system{146, 16, 15, {32797, 0, 32798}};
    EXPECT_EQ(main.ImageCount(), 4);
    EXPECT_EQ(main.GetCommandImage(57603), 2);
    EXPECT_EQ(main.GetCommandImage(32797), 3);
    EXPECT_EQ(main.GetCommandImage(1), -1);

    CTQMenuIconMap icons;
    icons.ApplyToolbar(main);
    icons.ApplyToolbar(system);
    EXPECT_EQ(icons.Find(57601), (std::pair<unsigned, int>{130, 1}));
    EXPECT_EQ(icons.Find(32797), (std::pair<unsigned, int>{146, 0}));
    EXPECT_EQ(icons.Find(32798), (std::pair<unsigned, int>{146, 1}));
    EXPECT_EQ(icons.Find(0), (std::pair<unsigned, int>{0, -1}));
}

}  // namespace menu_model_test
}  // namespace qev::editor
