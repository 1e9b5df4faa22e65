#include "common/files/accelerators.h"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "common/base/exceptions.h"

static bool operator==(const ACCEL& a, const ACCEL& b)
{
    return a.fVirt == b.fVirt && a.key == b.key && a.cmd == b.cmd;
}

namespace accelerators_test {

TEST(AcceleratorTexts, ParseAndFormat)
{
    struct Case {
        const char* text;
        BYTE flags;
        WORD key;
        const char* formatted;
    };
    const Case cases[] = {
        {"Ctrl+Shift+F5", FVIRTKEY | FSHIFT | FCONTROL, VK_F1 + 4, "Ctrl+Shift+F5"},
        {"alt+x", FVIRTKEY | FALT, 0x58, "Alt+X"},
        {"Ctrl++", FCONTROL, '+', "Ctrl++"},
        {"Ctrl+", FCONTROL, 0, "Ctrl+"},
        {"5", 0, 0x35, "5"},
        {"numpad 5", FVIRTKEY, VK_NUMPAD0 + 5, "NumPad 5"},
        {"Ctrl+a", FVIRTKEY | FCONTROL, 0x41, "Ctrl+A"},
        {"Shift+;", FSHIFT, ';', "Shift+;"},
        {"shift+alt+ctrl+PgDown", FVIRTKEY | FSHIFT | FALT | FCONTROL, VK_NEXT, "Ctrl+Shift+Alt+PgDown"},
        {"Ctrl+Left Win", FVIRTKEY | FCONTROL, VK_LWIN, "Ctrl+Left Win"},
        {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        const ACCEL accel = tqc::ParseAcceleratorText(c.text);
        EXPECT_EQ(accel.fVirt, c.flags) << c.text;
        EXPECT_EQ(accel.key, c.key) << c.text;
        EXPECT_EQ(accel.cmd, 0) << c.text;
        EXPECT_EQ(tqc::FormatAcceleratorText(accel), c.formatted) << c.text;
    }
}

TEST(AcceleratorTexts, MalformedTextsThrow)
{
    for (const char* text : {"Ctrl+Ctrl+A", "Ctrl+A+B", "A+Ctrl", "Ctrl+Foo", "Ctrl", "F5+F6", "Ctrl++A"})
        EXPECT_THROW(tqc::ParseAcceleratorText(text), CTQLogicException) << text;
}

TEST(AcceleratorTexts, UnknownVirtualKeysFormatAsTheModifiersAlone)
{
    EXPECT_EQ(tqc::FormatAcceleratorText(ACCEL{FVIRTKEY | FCONTROL, VK_LBUTTON, 0}), "Ctrl+");
    EXPECT_EQ(tqc::FormatAcceleratorText(ACCEL{FVIRTKEY, VK_LBUTTON, 0}), "");
}

// The text of any accelerator reads back into an accelerator of the same text,
// character keys included (a letter reads as its virtual key).
TEST(AcceleratorTexts, EveryTextWrittenReadsBackIntoItself)
{
    for (const BYTE modifiers : {BYTE{0}, BYTE(FCONTROL | FSHIFT | FALT)})
        for (const WORD key : {WORD{'t'}, WORD{'T'}, WORD{'5'}, WORD{'+'}, WORD{0xE9}, WORD{0x174}}) {
            const CTQString text = tqc::FormatAcceleratorText(ACCEL{modifiers, key, 0});
            EXPECT_EQ(tqc::FormatAcceleratorText(tqc::ParseAcceleratorText(text)), text) << text.GetString();
        }
    EXPECT_EQ(tqc::FormatAcceleratorText(ACCEL{FCONTROL, 't', 0}), "Ctrl+T");
}

TEST(AcceleratorTexts, EveryKeyNameParsesBackToTheSameAccelerator)
{
    std::list<std::string> names;
    for (char c = '0'; c <= '9'; ++c)
        names.emplace_back(1, c);
    for (WORD code = 0; code < 0x100; ++code) {
        try {
            names.emplace_back(tqc::VirtualKeyName(code).GetString());
        } catch (const CTQLogicException&) {
        }
    }
    EXPECT_EQ(names.size(), 10u + 10u + 26u + 75u);
    for (const std::string& name : names) {
        const ACCEL accel = tqc::ParseAcceleratorText(("Ctrl+Alt+" + name).c_str());
        EXPECT_EQ(tqc::ParseAcceleratorText(tqc::FormatAcceleratorText(accel)), accel) << name;
    }
}

TEST(VirtualKeys, NamesAndCodes)
{
    struct Case {
        const char* name;
        WORD code;
    };
    const Case cases[] = {{"A", 0x41}, {"7", 0x37}, {"F24", VK_F1 + 23}, {"esc", VK_ESCAPE}, {"\\", VK_OEM_5},
                          {"NUMPAD DOT", VK_DECIMAL}, {"Sleep", VK_SLEEP}};
    for (const Case& c : cases)
        EXPECT_EQ(tqc::VirtualKeyCode(c.name), c.code) << c.name;
    EXPECT_EQ(tqc::VirtualKeyName(VK_ESCAPE), "Esc");
    EXPECT_EQ(tqc::VirtualKeyName('Q'), "Q");
    EXPECT_THROW(tqc::VirtualKeyCode("Hyper"), CTQLogicException);
    EXPECT_THROW(tqc::VirtualKeyName(VK_LBUTTON), CTQLogicException);
}

TEST(AccelTable, CreatesCopiesAndAppends)
{
    const std::list<ACCEL> list{{FVIRTKEY | FCONTROL, 'S', 1}, {FVIRTKEY, VK_F1, 2}};
    CTQAccelTable table;
    EXPECT_EQ(table.GetEntries(), nullptr);
    EXPECT_FALSE(table.Create(nullptr, 0));
    ASSERT_TRUE(table.CreateFromList(list));
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetEntries()[1], (ACCEL{FVIRTKEY, VK_F1, 2}));

    HACCEL copy = CTQAccelTable::CopyHandle(table.GetHandle());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, table.GetHandle());

    const ACCEL extra{FALT, 'x', 3};
    ASSERT_TRUE(table.Append(&extra, 1));
    ASSERT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.GetEntries()[2], extra);
    ASSERT_TRUE(table.AppendTable(copy));
    EXPECT_EQ(table.GetCount(), 5);
    EXPECT_EQ(CopyAcceleratorTable(copy, nullptr, 0), 2);  // the appended table stays as it is

    CTQAccelTable other;
    other.Attach(copy);
    ASSERT_TRUE(other.AppendList(list));
    EXPECT_EQ(other.GetCount(), 4);
    ASSERT_TRUE(other.CreateCopy(table.GetHandle()));
    EXPECT_EQ(other.GetCount(), 5);

    HACCEL detached = table.Detach();
    EXPECT_EQ(table.GetHandle(), nullptr);
    EXPECT_EQ(CopyAcceleratorTable(detached, nullptr, 0), 5);
    EXPECT_TRUE(DestroyAcceleratorTable(detached));
}

// Commands that a test window received.
std::vector<WPARAM> g_commands;

LRESULT RecordCommands(HWND, UINT message, WPARAM wparam, LPARAM)
{
    if (message == WM_COMMAND)
        g_commands.push_back(wparam);
    return 0;
}

TEST(AccelTable, TranslatesTheKeyMessagesOfTheWindowLayer)
{
    constexpr WORD kF4 = VK_F1 + 3;
    const ACCEL entries[] = {
        {FVIRTKEY | FCONTROL, 'S', 1},
        {FVIRTKEY | FCONTROL | FSHIFT, 'S', 2},
        {FVIRTKEY | FALT, kF4, 3},
        {FVIRTKEY, VK_F1, 4},
        {0, '+', 5},
        {FALT, 'x', 6},
    };
    CTQAccelTable table;
    ASSERT_TRUE(table.Create(entries, static_cast<int>(std::size(entries))));
    HWND window = QevCreateWindow(&RecordCommands, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const auto message = [window](UINT type, WPARAM key, LPARAM modifiers) {
        return MSG{window, type, key, modifiers, 0, {}};
    };
    const struct {
        MSG message;
        int command;  // 0: not translated
    } cases[] = {
        {message(WM_KEYDOWN, 'S', MK_CONTROL), 1},
        {message(WM_KEYDOWN, 'S', MK_CONTROL | MK_SHIFT), 2},
        {message(WM_KEYDOWN, 'S', 0), 0},                       // Ctrl not held
        {message(WM_KEYDOWN, 'S', MK_CONTROL | KEY_MESSAGE_ALT), 0},  // one modifier too many
        {message(WM_SYSKEYDOWN, kF4, 0), 3},                  // the Sys message stands for Alt
        {message(WM_KEYDOWN, kF4, KEY_MESSAGE_ALT), 3},
        {message(WM_KEYDOWN, kF4, 0), 0},
        {message(WM_KEYDOWN, VK_F1, 0), 4},
        {message(WM_KEYUP, VK_F1, 0), 0},                       // only key-downs
        {message(WM_CHAR, '+', MK_SHIFT), 5},                   // Shift made the character
        {message(WM_KEYDOWN, '+', 0), 0},                       // a character entry needs the character
        {message(WM_SYSCHAR, 'x', 0), 6},
        {message(WM_CHAR, 'x', 0), 0},                          // Alt not held
        {message(WM_TIMER, VK_F1, 0), 0},
    };
    for (const auto& c : cases) {
        g_commands.clear();
        EXPECT_EQ(table.Translate(window, &c.message), c.command != 0) << c.message.message << " " << c.message.wParam;
        if (c.command != 0)
            EXPECT_EQ(g_commands, std::vector<WPARAM>{MAKEWPARAM(static_cast<WORD>(c.command), 1)});
        else
            EXPECT_TRUE(g_commands.empty());
    }
    const MSG f1 = message(WM_KEYDOWN, VK_F1, 0);
    EXPECT_FALSE(table.Translate(nullptr, &f1));
    EXPECT_FALSE(table.Translate(window, nullptr));
    EXPECT_FALSE(CTQAccelTable().Translate(window, &f1));
    DestroyWindow(window);
}

}  // namespace accelerators_test
