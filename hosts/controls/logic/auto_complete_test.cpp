#include "hosts/controls/logic/auto_complete.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tqc {
namespace auto_complete_test {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::list<CTQString> Strings(std::initializer_list<const char*> texts)
{
    std::list<CTQString> list;
    for (const char* text : texts)
        list.emplace_back(text);
    return list;
}

std::vector<std::string> Texts(const std::list<CTQString>& list)
{
    std::vector<std::string> texts;
    for (const CTQString& s : list)
        texts.emplace_back(s.GetString());
    return texts;
}

TEST(StringListEnumerator, SortsWithoutRegardToCaseAndProposesInThatOrder)
{
    CTQAutoCompleteEnumerator_StringList list(true);
    list.SetStrings(Strings({"beta", "Alpha", "alphabet"}));
    EXPECT_THAT(Texts(list.GetStrings()), ElementsAre("Alpha", "alphabet", "beta"));
    std::list<CTQString> out;
    EXPECT_TRUE(list.Enumerate("AL", out));
    EXPECT_THAT(Texts(out), ElementsAre("Alpha", "alphabet"));
}

TEST(StringListEnumerator, KeepsTheOrderOfStringsThatDifferOnlyInCase)
{
    CTQAutoCompleteEnumerator_StringList list(false);
    list.SetStrings(Strings({"b", "ABC", "abc", "Abc"}));
    EXPECT_THAT(Texts(list.GetStrings()), ElementsAre("ABC", "abc", "Abc", "b"));
}

struct EnumerateCase {
    const char* text;
    std::vector<std::string> proposals;
};

class StringListProposals : public ::testing::TestWithParam<EnumerateCase> {};

TEST_P(StringListProposals, MatchTheStrippedText)
{
    CTQAutoCompleteEnumerator_StringList list(true);
    list.SetPrefixes(Strings({"pre-"}));
    list.SetStrings(Strings({"pre-example", "example", "other"}));
    std::list<CTQString> out{CTQString("stale")};
    EXPECT_EQ(list.Enumerate(GetParam().text, out), !GetParam().proposals.empty());
    EXPECT_EQ(Texts(out), GetParam().proposals);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StringListProposals,
    ::testing::Values(EnumerateCase{"ex", {"example", "pre-example"}},
                      EnumerateCase{"PRE-EX", {"example", "pre-example"}},
                      EnumerateCase{"", {"example", "other", "pre-example"}},
                      EnumerateCase{nullptr, {"example", "other", "pre-example"}},
                      EnumerateCase{"examples-and-more", {}}, EnumerateCase{"pre", {}}));

TEST(StringListEnumerator, AnEmptyListProposesNothingForAnEmptyText)
{
    CTQAutoCompleteEnumerator_StringList list(true);
    std::list<CTQString> out;
    EXPECT_FALSE(list.Enumerate("", out));
    EXPECT_THAT(out, IsEmpty());
}

TEST(StringListEnumerator, StripsOnlyWithTheFlagAndOnlyOnePrefix)
{
    CTQAutoCompleteEnumerator_StringList off(false);
    off.SetPrefixes(Strings({"a"}));
    CTQString text("aab");
    off.StripPrefix(text);
    EXPECT_STREQ(text, "aab");
    CTQAutoCompleteEnumerator_StringList on(true);
    on.SetPrefixes(Strings({"x", "A"}));
    on.StripPrefix(text);
    EXPECT_STREQ(text, "ab");
}

// A fake edit and list that records what the completion does.
class FakeView : public AutoCompleteView {
 public:
    std::string EditText() const override { return text; }
    void SetEditText(const std::string& t, int selectFrom) override
    {
        text = t;
        selection = selectFrom;
    }
    void ListChanged() override {}
    void ShowList() override { visible = true; }
    void HideList(bool) override { visible = false; }
    bool IsListVisible() const override { return visible; }
    void PageList(bool) override { ++pages; }

    std::string text;
    int selection = -1;
    bool visible = false;
    int pages = 0;
};

struct CompletionFixture : ::testing::Test {
    void SetUp() override
    {
        items.SetStrings(Strings({"Kernel", "keyboard", "Key", "mouse"}));
        logic.Attach(&items, ACO_APPEND_INLINE | ACO_LIST_ON_STEP);
    }
    // The user types: the edit's text changes and the completion hears of it.
    void Type(const std::string& t)
    {
        logic.KeyDown(CompletionKey::Other);
        view.text = t;
        logic.Update(t);
    }
    FakeView view;
    CTQAutoCompleteEnumerator_StringList items{false};
    AutoCompleteLogic logic{view};
};

TEST_F(CompletionFixture, AppendsTheFirstProposalInlineInItsOwnCaseWithTheRestSelected)
{
    Type("ke");
    EXPECT_EQ(view.text, "Kernel");
    EXPECT_EQ(view.selection, 2);
    EXPECT_EQ(logic.GetTypedText(), "ke");
    EXPECT_FALSE(view.visible);
}

TEST_F(CompletionFixture, AfterBackspaceTheListIsRefreshedWithoutAppending)
{
    Type("key");
    logic.KeyDown(CompletionKey::Backspace);
    view.text = "ke";
    logic.Update("ke");
    EXPECT_EQ(view.text, "ke");
    EXPECT_THAT(logic.GetEntries(), ElementsAre("Kernel", "Key", "keyboard"));
}

TEST_F(CompletionFixture, EscapePutsBackWhatWasTyped)
{
    Type("k");
    ASSERT_EQ(view.text, "Kernel");
    EXPECT_TRUE(logic.KeyDown(CompletionKey::Escape));
    EXPECT_EQ(view.text, "k");
    EXPECT_FALSE(logic.HasCandidates());
    EXPECT_FALSE(logic.KeyDown(CompletionKey::Escape));  // nothing to cancel: the dialog's
}

TEST_F(CompletionFixture, UpAndDownWalkTheListAndStopAtItsEnds)
{
    Type("k");
    std::vector<std::string> walked;
    for (CompletionKey key : {CompletionKey::Up, CompletionKey::Down, CompletionKey::Down, CompletionKey::Down,
                              CompletionKey::Down, CompletionKey::Up}) {
        EXPECT_TRUE(logic.KeyDown(key));
        walked.push_back(view.text);
    }
    EXPECT_TRUE(view.visible);
    EXPECT_THAT(walked, ElementsAre("Kernel", "Key", "keyboard", "keyboard", "keyboard", "Key"));
    EXPECT_TRUE(logic.KeyDown(CompletionKey::Enter));
    EXPECT_EQ(view.text, "Key");
    EXPECT_FALSE(view.visible);
}

TEST_F(CompletionFixture, ClearingTheEditHidesTheList)
{
    Type("k");
    logic.Step(true);
    ASSERT_TRUE(view.visible);
    Type("");
    EXPECT_FALSE(view.visible);
}

TEST_F(CompletionFixture, TextItSetsItselfStartsNoSearch)
{
    Type("m");
    EXPECT_EQ(view.text, "mouse");
    EXPECT_FALSE(logic.IsSettingText());
    Type("x");
    EXPECT_FALSE(logic.HasCandidates());
    EXPECT_FALSE(logic.KeyDown(CompletionKey::Down));  // no candidates: the edit's own
}

TEST_F(CompletionFixture, PagesGoToTheListOnlyWhileItIsShown)
{
    Type("k");
    EXPECT_FALSE(logic.KeyDown(CompletionKey::PageDown));
    logic.Step(true);
    EXPECT_TRUE(logic.KeyDown(CompletionKey::PageDown));
    EXPECT_EQ(view.pages, 1);
}

TEST(Completion, WithoutOptionsNothingIsProposed)
{
    FakeView view;
    CTQAutoCompleteEnumerator_StringList items(false);
    items.SetStrings(Strings({"abc"}));
    AutoCompleteLogic logic(view);
    logic.Attach(&items, 0);
    logic.Update("a");
    EXPECT_FALSE(logic.HasCandidates());
}

TEST(Completion, TheListAlwaysOptionShowsItAtOnce)
{
    FakeView view;
    CTQAutoCompleteEnumerator_StringList items(false);
    items.SetStrings(Strings({"abc", "abd"}));
    AutoCompleteLogic logic(view);
    logic.Attach(&items, ACO_LIST_ALWAYS);
    view.text = "ab";
    logic.Update("ab");
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.text, "ab");
    EXPECT_EQ(logic.GetSelection(), 0);
}

}  // namespace auto_complete_test
}  // namespace tqc
