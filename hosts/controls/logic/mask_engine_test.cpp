#include "hosts/controls/logic/mask_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>

namespace tqc {
namespace mask_engine_test {

// A "##/##" edit with prompt "0", as the date and time rows use.
MaskEngine DateMask(const char* mask = "##/##")
{
    MaskEngine engine;
    engine.SetPromptChar('0');
    engine.SetMask(mask);
    return engine;
}

// Types a text from a caret, as key presses without a selection do.
int TypeText(MaskEngine& engine, int caret, const std::string& text, int* refused = nullptr)
{
    for (char c : text) {
        const MaskEditResult result = engine.Type(caret, caret, c);
        if (result.refused && refused != nullptr)
            ++*refused;
        caret = engine.NextInputPos(result.caret);
    }
    return caret;
}

TEST(MaskEngine, ShowsThePromptInEveryInputPosition)
{
    EXPECT_EQ(DateMask().GetDisplayText(), "00/00");
    EXPECT_EQ(DateMask().GetInputText(), "0000");
}

TEST(MaskEngine, OverwriteTypingFillsTheMaskAndLeavesTheCaretAfterTheLastDigit)
{
    MaskEngine engine = DateMask();
    EXPECT_EQ(TypeText(engine, 0, "1234"), 5);
    EXPECT_EQ(engine.GetDisplayText(), "12/34");
}

TEST(MaskEngine, InsertTypingMovesTheFollowingCharactersRight)
{
    MaskEngine engine = DateMask();
    TypeText(engine, 0, "1234");
    engine.SetInsertMode(true);
    const MaskEditResult result = engine.Type(0, 0, '9');
    EXPECT_EQ(engine.GetDisplayText(), "91/23");
    EXPECT_EQ(engine.NextInputPos(result.caret), 1);
}

// The worked cases: each row types or deletes on "12/34" (prompt "0").
struct EditCase {
    const char* name;
    int s, e;
    char key;  // a character, '\b' backspace, 0x7F the Delete key
    const char* shown;
    int caret;
    bool refused;
};

class MaskEditCases : public ::testing::TestWithParam<EditCase> {};

TEST_P(MaskEditCases, GiveTheShownTextAndTheCaret)
{
    const EditCase& c = GetParam();
    MaskEngine engine = DateMask();
    engine.Assign("12/34");
    const MaskEditResult result = c.key == 0x7F ? engine.DeleteKey(c.s, c.e) : engine.Type(c.s, c.e, c.key);
    EXPECT_EQ(engine.GetDisplayText(), c.shown);
    EXPECT_EQ(result.caret, c.caret);
    EXPECT_EQ(result.refused, c.refused);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaskEditCases,
    ::testing::Values(EditCase{"LetterIntoADigit", 0, 0, 'x', "12/34", 0, true},
                      EditCase{"OnTheSeparator", 2, 2, '5', "12/34", 3, true},
                      EditCase{"BackspaceAfterTheSeparator", 3, 3, '\b', "13/40", 1, false},
                      EditCase{"BackspaceAtTheStart", 0, 0, '\b', "12/34", -1, false},
                      EditCase{"BackspaceOverTheSeparatorOnly", 2, 3, '\b', "13/40", 1, false},
                      EditCase{"DeleteOnTheSeparator", 2, 2, 0x7F, "12/40", 3, false},
                      EditCase{"DeleteASelection", 0, 4, 0x7F, "40/00", 0, false},
                      EditCase{"TypeOverASelection", 0, 2, '7', "73/40", 1, false},
                      EditCase{"TypeOverOnlyTheSeparator", 2, 3, '7', "12/34", 2, true},
                      EditCase{"OverwriteTheLastDigit", 4, 4, '9', "12/39", 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct AssignCase {
    const char* mask;
    const char* assigned;
    const char* shown;
};

class MaskAssignCases : public ::testing::TestWithParam<AssignCase> {};

TEST_P(MaskAssignCases, StripTheLiteralsThatStandInTheirPlace)
{
    MaskEngine engine = DateMask(GetParam().mask);
    engine.Assign(GetParam().assigned);
    EXPECT_EQ(engine.GetDisplayText(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, MaskAssignCases,
                         ::testing::Values(AssignCase{"##/##", "12/34", "12/34"},
                                           AssignCase{"##/##", "1234", "12/34"},
                                           AssignCase{"##/##", "1", "10/00"},
                                           AssignCase{"##:##:##", "01:30:00", "01:30:00"},
                                           AssignCase{"##/##/#### ##:##:##", "24/12/2026 18:05:09",
                                                      "24/12/2026 18:05:09"},
                                           AssignCase{">?<", "abc", "Abc"},
                                           AssignCase{"\\##\\#", "5", "#5#"}));

TEST(MaskEngine, ASpecialValueIsShownUntilTypingReplacesIt)
{
    MaskEngine engine = DateMask("##:##");
    engine.SetSpecialValues({"Infinite", "Unknown"});
    EXPECT_EQ(engine.SetInputText("Infinite", 0, false), 1);
    EXPECT_EQ(engine.GetDisplayText(), "Infinite");
    EXPECT_EQ(engine.GetInputText(), "Infinite");
    engine.Assign("12:00");  // an assignment keeps the special value on show
    EXPECT_EQ(engine.GetDisplayText(), "Infinite");
    engine.Type(0, 0, '5');
    EXPECT_EQ(engine.GetDisplayText(), "50:00");
}

TEST(MaskEngine, AMaskOfOnlyLiteralsRefusesEveryKey)
{
    MaskEngine engine = DateMask("ab-");
    int refused = 0;
    TypeText(engine, 0, "x1-", &refused);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(engine.GetDisplayText(), "ab-");
}

TEST(MaskEngine, BackslashesMakeLiteralsAndALoneOneAtTheEndAddsNothing)
{
    MaskEngine engine = DateMask("\\#\\#");
    EXPECT_EQ(engine.GetDisplayText(), "##");
    EXPECT_FALSE(engine.IsInputPos(0));
    engine.SetMask("#\\");
    EXPECT_EQ(engine.GetCount(), 1);
}

TEST(MaskEngine, AnEmptyMaskIsNoMask)
{
    MaskEngine engine;
    engine.SetMask("");
    EXPECT_FALSE(engine.HasMask());
    engine.SetMask(nullptr);
    EXPECT_FALSE(engine.HasMask());
}

TEST(MaskEngine, PastedTextDropsPromptsAndSkipsWhatFitsNowhere)
{
    MaskEngine engine;  // prompt " "
    engine.SetMask("##/##");
    // "5x6" pasted at the start of the empty "  /  ".
    const MaskEditResult result = engine.Paste("5x6  /  ", 0);
    EXPECT_EQ(engine.GetDisplayText(), "56/  ");
    EXPECT_EQ(result.caret, 3);
}

TEST(MaskEngine, CaretMovesSkipLiterals)
{
    MaskEngine engine = DateMask("##/##");
    EXPECT_EQ(engine.NextInputPos(2), 3);
    EXPECT_EQ(engine.NextInputPos(-4), 0);
    EXPECT_EQ(engine.NextInputPos(5), 5);
    EXPECT_EQ(engine.PrevCaretPos(2), 2);  // just after the "2"
    EXPECT_EQ(engine.PrevCaretPos(1), 1);
    EXPECT_EQ(engine.PrevCaretPos(5), 5);
    engine.SetMask("--#");
    EXPECT_EQ(engine.PrevCaretPos(1), 2);  // no input before: the next one
}

TEST(MaskEngine, APromptOfNulLineBreakOrDelIsRefused)
{
    MaskEngine engine = DateMask();
    for (char prompt : {'\0', '\n', '\r', '\x7f'})
        EXPECT_FALSE(engine.SetPromptChar(prompt));
    EXPECT_TRUE(engine.SetPromptChar('_'));
    EXPECT_EQ(engine.GetDisplayText(), "__/__");
}

TEST(MaskEngine, CaseKindsStoreTheirCase)
{
    MaskEngine engine;
    engine.SetMask(">?<&A");
    EXPECT_EQ(engine.SetInputText("abCD~9", 0, true), 0);  // "~" fits no "A"
    EXPECT_EQ(engine.GetDisplayText(), "AbcD9");
    EXPECT_EQ(engine.SetInputText("1", 0, true), 0);  // no letter for ">"
}

struct FormatCase {
    const char* format;
    char separator;
};

class FormatSeparators : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatSeparators, AreTheFirstSeparatorOfTheFormat)
{
    EXPECT_EQ(FirstFormatSeparator(GetParam().format, '?'), GetParam().separator);
}

INSTANTIATE_TEST_SUITE_P(Table, FormatSeparators,
                         ::testing::Values(FormatCase{"%m/%d/%Y", '/'}, FormatCase{"%d.%m.%Y", '.'},
                                           FormatCase{"%Y-%m-%d", '-'}, FormatCase{"%T", ':'},
                                           FormatCase{"%r", ':'}, FormatCase{"%R", ':'},
                                           FormatCase{"%D", '/'}, FormatCase{"%H.%M.%S", '.'},
                                           FormatCase{"%Ey", '?'}, FormatCase{"", '?'},
                                           FormatCase{"%", '?'}));

// The process locale gives the separators; both locales have "/" and ":".
TEST(LocaleSeparators, ComeFromTheProcessLocale)
{
    struct Row {
        const char* locale;
        MaskSeparators expected;
    };
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const Row& row : {Row{"en_US.UTF-8", {'.', ',', ':', '/'}}, Row{"it_IT.UTF-8", {',', '.', ':', '/'}},
                           Row{"C", {'.', ',', ':', '/'}}}) {
        ASSERT_NE(std::setlocale(LC_ALL, row.locale), nullptr) << row.locale;
        const MaskSeparators s = ReadLocaleSeparators();
        EXPECT_EQ(s.decimal, row.expected.decimal) << row.locale;
        EXPECT_EQ(s.thousands, row.expected.thousands) << row.locale;
        EXPECT_EQ(s.time, row.expected.time) << row.locale;
        EXPECT_EQ(s.date, row.expected.date) << row.locale;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(MaskEngine, SeparatorsOfTheLocaleStandInTheMask)
{
    MaskEngine engine({',', '.', '.', '-'});
    engine.SetMask("#.#,#:#/#");
    EXPECT_EQ(engine.GetDisplayText(), " , . . - ");
}

}  // namespace mask_engine_test
}  // namespace tqc

namespace tqc {
namespace mask_engine_test {

// Random keys, selections, pastes and assignments on random masks: the shown
// text keeps one character per position, input positions hold only what they
// take, and the carets stay inside the text.
TEST(MaskEngine, RandomEditingKeepsTheMasksShape)
{
    const char* masks[] = {"##/##/####", "##:##:##", ">?<&A", "\\##\\#", "ab-", "(###) ###-####", "#", ""};
    const char alphabet[] = "0123456789aZ/: -\\#\x7f~";
    unsigned seed = 12345;
    auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return bound == 0 ? 0u : (seed >> 16) % bound;
    };
    for (const char* mask : masks) {
        MaskEngine engine;
        engine.SetPromptChar('_');
        engine.SetMask(mask);
        engine.SetSpecialValues({"Unknown"});
        for (int step = 0; step < 2000; ++step) {
            const int count = engine.GetCount();
            const int length = static_cast<int>(engine.GetDisplayText().size());
            int s = static_cast<int>(next(static_cast<unsigned>(length + 2))) - 1;
            int e = s + static_cast<int>(next(3));
            s = std::clamp(s, 0, length);
            e = std::clamp(e, s, length);
            std::string text;
            for (unsigned i = next(8); i > 0; --i)
                text += alphabet[next(sizeof alphabet - 1)];
            MaskEditResult result;
            switch (next(7)) {
            case 0: result = engine.Backspace(s, e); break;
            case 1: result = engine.DeleteKey(s, e); break;
            case 2: result = engine.Paste(engine.GetDisplayText().substr(0, s) + text + engine.GetDisplayText().substr(e), s); break;
            case 3: engine.Assign(next(10) == 0 ? "Unknown" : text); break;
            case 4: engine.SetInsertMode(!engine.GetInsertMode()); break;
            default: result = engine.Type(s, e, text.empty() ? 'x' : text[0]); break;
            }
            ASSERT_GE(result.caret, -1);
            ASSERT_LE(result.caret, std::max(count, length) + 1);
            if (!engine.GetSpecialText().empty())
                continue;
            const std::string shown = engine.GetDisplayText();
            ASSERT_EQ(static_cast<int>(shown.size()), count) << mask;
            for (int p = 0; p < count; ++p) {
                if (engine.IsInputPos(p)) {
                    ASSERT_TRUE(engine.Accepts(engine.GetPositions()[p].kind, shown[p])) << mask << " " << shown;
                }
            }
        }
    }
}

}  // namespace mask_engine_test
}  // namespace tqc
