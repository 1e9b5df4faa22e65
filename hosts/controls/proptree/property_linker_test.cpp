#include "hosts/controls/proptree/property_linker.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "common/base/exceptions.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/controls/model/property_test_support.h"
#include "hosts/controls/proptree/row_refusals.h"

namespace tqc {
namespace property_linker_test {

using testing::Int;
using testing::RecordingHandler;

// A control without windows that counts what a derived control learns.
class CountingLinker : public CTQPropertyLinker {
 public:
    using CTQPropertyLinker::CTQPropertyLinker;
    void OnChangedProperty(CTQProperty* property, const CTQValue& value) override
    {
        ++changes;
        CTQPropertyLinker::OnChangedProperty(property, value);
    }
    int changes = 0;
};

class LinkerFixture : public ::testing::Test {
 protected:
    ~LinkerFixture() override
    {
        linker.Cleanup();
        for (CTQPropertySet* s : sets)
            s->DeleteWithProperties();
    }
    // A set with an integer "Count", a text "Name" (categorized "General"), a
    // boolean "On" with a selector and a trigger "Go" (category "Actions").
    CTQPropertySet* MakeSet(int count, const char* name, bool on)
    {
        auto* set = new CTQPropertySet("Set");
        sets.push_back(set);
        new CTQProperty_Integer("Count", "Count", "How many", &general, Int(count), set);
        new CTQProperty_String("Name", "name", "", &general, CTQValue(name), set);
        auto* flag = new CTQProperty_Boolean("On", "On", "", &actions, CTQValue(on), set);
        flag->SetSelectable(true, nullptr);
        new CTQProperty_Trigger("Go", "Go", "", &actions, set);
        return set;
    }
    std::vector<std::string> Rows(CTQPropTreeItem* parent = nullptr)
    {
        std::vector<std::string> labels;
        if (!parent)
            parent = tree.GetRootItem();
        for (CTQPropTreeItem* r = parent->GetFirstChild(); r; r = r->GetNextSibling())
            labels.push_back(r->GetLabel().GetString());
        return labels;
    }
    CTQPropTreeItem* RowOf(const char* name)
    {
        return linker.GetItemFromProperty(sets.front()->GetProperty(name));
    }
    std::string Shown(const char* name)
    {
        auto* row = dynamic_cast<CTQPropTreeValueItem*>(RowOf(name));
        return row ? row->GetValueText().GetString() : "(no row)";
    }

    CTQPropertyCategory general{"General", "The usual", false};
    CTQPropertyCategory actions{"Actions", "Things to do", true};
    std::vector<CTQPropertySet*> sets;
    CTQPropTreeModel tree;
    CTQLogicRowSink sink;
    CountingLinker linker{tree, sink};
};

TEST_F(LinkerFixture, NothingLinkedLeavesAnEmptyTreeAndAggregatesAreThePropertysOwn)
{
    CTQPropertySet* set = MakeSet(5, "x", true);
    linker.LinkPropertySetCollection({});
    EXPECT_TRUE(Rows().empty());
    linker.LinkPropertySet(nullptr);
    EXPECT_TRUE(Rows().empty());
    CTQProperty* on = set->GetProperty("On");
    on->SetSelected(true, nullptr);
    EXPECT_EQ(linker.CalcAggregateValue(set->GetProperty("Count")).GetInt(), 5);
    EXPECT_EQ(linker.GetAggregateSelectedState(on), CTQPropertyLinker::StateTrue);
    on->SetEnabled(false, nullptr);
    EXPECT_EQ(linker.GetAggregateEnabledState(on), CTQPropertyLinker::StateFalse);
}

TEST_F(LinkerFixture, OneSetShowsEveryPropertyInCategoriesOfTheirFirstProperty)
{
    linker.LinkPropertySet(MakeSet(5, "x", true));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"General", "Actions"}));
    EXPECT_EQ(Rows(linker.GetItemFromCategory(&general)), (std::vector<std::string>{"Count", "name"}));
    EXPECT_EQ(Shown("Count"), "5");
    EXPECT_EQ(Shown("Name"), "x");
    EXPECT_EQ(Shown("On"), "True");
    EXPECT_TRUE(RowOf("On")->IsCheckShown());
    EXPECT_FALSE(RowOf("Count")->IsCheckShown());
    EXPECT_TRUE(linker.GetItemFromCategory(&general)->IsExpanded());
    EXPECT_EQ(linker.GetItemInfo(linker.GetItemFromCategory(&general))->kind, 0);
    EXPECT_EQ(linker.GetItemInfo(RowOf("Count"))->kind, 1);
    EXPECT_STREQ(RowOf("Count")->GetInfoText(), sets[0]->GetProperty("Count")->GetInfoText());
    // Plain view: no category rows; with sorting the top-level rows sort without case.
    linker.SetViewCategorized(false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Count", "name", "On", "Go"}));
    linker.EnableSorting(true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Count", "Go", "name", "On"}));
    // Categorized with sorting on: only the category that asks sorts.
    linker.SetViewCategorized(true);
    EXPECT_EQ(Rows(linker.GetItemFromCategory(&general)), (std::vector<std::string>{"Count", "name"}));
    EXPECT_EQ(Rows(linker.GetItemFromCategory(&actions)), (std::vector<std::string>{"Go", "On"}));
    EXPECT_FALSE(linker.IsSortingEnabled() && tree.GetRootItem()->SortsChildren());
}

TEST_F(LinkerFixture, ThreeSetsEditedTogether)
{
    CTQPropertySet* a = MakeSet(5, "x", true);
    CTQPropertySet* b = MakeSet(5, "y", true);
    CTQPropertySet* c = MakeSet(5, "x", false);
    RecordingHandler other;
    other.Attach(b->GetProperty("Count"));
    linker.LinkPropertySetCollection({a, b, c});
    EXPECT_EQ(Shown("Count"), "5");
    EXPECT_EQ(Shown("Name"), "");  // differing: the null form
    EXPECT_EQ(Shown("On"), "");
    // The user types 7 into the count row.
    auto* count = dynamic_cast<CTQPropTreeItemEditBase*>(RowOf("Count"));
    ASSERT_NE(count, nullptr);
    count->StartEditing();
    count->m_editorText = "7";
    ASSERT_TRUE(count->ApplyEdit());
    linker.OnItemChanged(count);
    for (CTQPropertySet* s : {a, b, c})
        EXPECT_EQ(s->GetProperty("Count")->GetValue().GetInt(), 7);
    EXPECT_EQ(Shown("Count"), "7");
    EXPECT_EQ(linker.changes, 1);
    EXPECT_EQ(other.events, (std::vector<std::string>{"value Count was 5"}));
    // A change made elsewhere to the second set shows as the new aggregate.
    b->GetProperty("Count")->SetValue(Int(8), nullptr);
    EXPECT_EQ(Shown("Count"), "");
    a->GetProperty("Count")->SetValue(Int(8), nullptr);
    c->GetProperty("Count")->SetValue(Int(8), nullptr);
    EXPECT_EQ(Shown("Count"), "8");
    // The same sets given back relink them.
    linker.LinkPropertySetCollection(linker.GetPropertySetCollection());
    EXPECT_EQ(linker.GetPropertySetCollection().size(), 3u);
    EXPECT_EQ(Shown("Count"), "8");
    other.DetachAll();
}

// Changes told one set at a time over many linked sets, each followed by the
// aggregate worked out from every set: the row agrees with it after each step,
// whichever set changes (the reference one among them) and when a linked
// property goes away.
TEST_F(LinkerFixture, ChangesToldSetBySetOverManySetsShowWhatEverySetAgreesOn)
{
    std::list<CTQPropertySet*> linked;
    for (int i = 0; i < 40; ++i)
        linked.push_back(MakeSet(3, "x", true));
    linker.LinkPropertySetCollection(linked);
    const auto count = [&](int i) { return sets[static_cast<std::size_t>(i)]->GetProperty("Count"); };
    const auto on = [&](int i) { return sets[static_cast<std::size_t>(i)]->GetProperty("On"); };
    const auto expected = [&] {
        for (CTQPropertySet* s : sets)
            if (s->Find("Count") && s->GetProperty("Count")->GetValue().GetInt() != count(0)->GetValue().GetInt())
                return std::string();
        return std::to_string(count(0)->GetValue().GetInt());
    };
    const auto expectedEnabled = [&] {
        for (CTQPropertySet* s : sets)
            if (s->GetProperty("On")->IsEnabled() != on(0)->IsEnabled())
                return CTQPropertyLinker::StateMixed;
        return on(0)->IsEnabled() ? CTQPropertyLinker::StateTrue : CTQPropertyLinker::StateFalse;
    };
    struct Step {
        int set;
        int value;
    } steps[] = {{5, 3}, {5, 4}, {7, 4}, {5, 3}, {7, 3}, {0, 3}, {0, 9}, {12, 9}, {0, 3}, {12, 3}, {39, 3}};
    for (const Step& step : steps) {
        count(step.set)->SetValue(Int(step.value), nullptr);
        EXPECT_EQ(Shown("Count"), expected()) << step.set << " " << step.value;
        on(step.set)->SetEnabled(step.value == 3, nullptr);
        EXPECT_EQ(RowOf("On")->IsReadOnly(), expectedEnabled() == CTQPropertyLinker::StateFalse) << step.set;
    }
    // Every set agrees on 3 but one, whose property then goes away.
    count(20)->SetValue(Int(5), nullptr);
    EXPECT_EQ(Shown("Count"), "");
    delete count(20);
    count(21)->SetValue(Int(3), nullptr);
    EXPECT_EQ(Shown("Count"), "3");
    // Written through the control into every set, then told changes.
    linker.SetMultipleValues(count(0), Int(6));
    EXPECT_EQ(Shown("Count"), "6");
    count(30)->SetValue(Int(6), nullptr);
    EXPECT_EQ(Shown("Count"), "6");
    count(30)->SetValue(Int(2), nullptr);
    EXPECT_EQ(Shown("Count"), expected());
    EXPECT_EQ(Shown("Count"), "");
}

TEST_F(LinkerFixture, DifferingSelectorsAreMixedAndAToggleSelectsEverySet)
{
    CTQPropertySet* a = MakeSet(1, "x", true);
    CTQPropertySet* b = MakeSet(1, "x", true);
    a->GetProperty("On")->SetSelected(true, nullptr);
    linker.LinkPropertySetCollection({a, b});
    CTQPropTreeItem* on = RowOf("On");
    EXPECT_TRUE(on->IsMixed());
    on->SetChecked(true);  // the user's click
    linker.OnCheckClicked(on);
    EXPECT_TRUE(a->GetProperty("On")->IsSelected());
    EXPECT_TRUE(b->GetProperty("On")->IsSelected());
    EXPECT_TRUE(on->IsChecked());
    EXPECT_FALSE(on->IsMixed());
    // Disabled in one set: the row stays editable (mixed), in both: read-only.
    b->GetProperty("Count")->SetEnabled(false, nullptr);
    EXPECT_FALSE(RowOf("Count")->IsReadOnly());
    a->GetProperty("Count")->SetEnabled(false, nullptr);
    EXPECT_TRUE(RowOf("Count")->IsReadOnly());
}

TEST_F(LinkerFixture, ATriggerRowPressedFiresEverySetOnce)
{
    std::vector<CTQPropertySet*> three{MakeSet(1, "x", true), MakeSet(1, "x", true), MakeSet(1, "x", true)};
    RecordingHandler listeners[3];
    for (int i = 0; i < 3; ++i)
        listeners[i].Attach(three[i]->GetProperty("Go"));
    linker.LinkPropertySetCollection({three.begin(), three.end()});
    linker.OnBtnItemClicked(RowOf("Go"));
    for (RecordingHandler& l : listeners) {
        EXPECT_EQ(l.events, (std::vector<std::string>{"value Go was empty"}));
        l.DetachAll();
    }
    EXPECT_EQ(linker.changes, 1);
}

TEST_F(LinkerFixture, OnlyPropertiesOfTheSameShapeInEverySetAreShownInTheReferenceOrder)
{
    CTQPropertySet* a = MakeSet(1, "x", true);
    CTQPropertySet* b = MakeSet(1, "x", true);
    new CTQProperty_Integer("Extra", "Extra", "", &general, Int(1), b);
    b->GetProperty("Name")->DeleteTree();                                   // absent by name
    b->GetProperty("On")->DeleteTree();
    new CTQProperty_Integer("On", "On", "", &actions, Int(1), b);           // another kind
    auto* fa = new CTQProperty_Font("Font", "Font", "", &general, CTQValue(static_cast<const LOGFONTA*>(nullptr)), a);
    new CTQProperty_Integer("Font", "Font", "", &general, Int(0), b);
    ASSERT_TRUE(fa->HasChildren());
    linker.LinkPropertySetCollection({a, b});
    EXPECT_EQ(Rows(linker.GetItemFromCategory(&general)), (std::vector<std::string>{"Count"}));
    EXPECT_EQ(Rows(linker.GetItemFromCategory(&actions)), (std::vector<std::string>{"Go"}));
}

TEST_F(LinkerFixture, ClearingAnIntegerRowWithoutNullifyBeepsAndShowsTheOldText)
{
    CTQPropertySet* a = MakeSet(5, "x", true);
    RecordingHandler other;
    other.Attach(a->GetProperty("Count"));
    linker.LinkPropertySet(a);
    auto* count = dynamic_cast<CTQPropTreeItemEditBase*>(RowOf("Count"));
    count->StartEditing();
    count->m_editorText = "";
    ASSERT_TRUE(count->ApplyEdit());
    linker.OnItemChanged(count);
    EXPECT_EQ(sink.beeps, 1);
    EXPECT_EQ(Shown("Count"), "5");
    EXPECT_TRUE(other.events.empty());
    // With nullify the null value is written.
    linker.SetCanNullifyProperty(true);
    count->StartEditing();
    count->m_editorText = "";
    count->ApplyEdit();
    linker.OnItemChanged(count);
    EXPECT_TRUE(a->GetProperty("Count")->GetValue().IsNull());
    EXPECT_EQ(sink.beeps, 1);
    other.DetachAll();
}

TEST_F(LinkerFixture, ASetThatRefusesTheValueLeavesTheOthersWrittenAndTheRowNull)
{
    CTQPropertySet* a = MakeSet(5, "x", true);
    CTQPropertySet* b = new CTQPropertySet("Narrow");
    sets.push_back(b);
    auto* narrow = new CTQProperty_Integer("Count", "Count", "", &general, Int(5), b);
    using Domain = CTQDomainT<std::int32_t>;
    narrow->SetDomain(Domain{Domain::bdInclusive, 0, Domain::bdInclusive, 9});
    linker.LinkPropertySetCollection({a, b});
    linker.SetMultipleValues(a->GetProperty("Count"), Int(50));
    EXPECT_EQ(a->GetProperty("Count")->GetValue().GetInt(), 50);
    EXPECT_EQ(narrow->GetValue().GetInt(), 5);
    EXPECT_EQ(Shown("Count"), "");
}

TEST_F(LinkerFixture, RowKindsTakeTheirPropertysAttributes)
{
    auto* set = new CTQPropertySet("Kinds");
    sets.push_back(set);
    auto* text = new CTQProperty_String("Secret", "Secret", "", &general, CTQValue("abc"), set);
    text->SetMultiline(true);
    text->SetPassword(true);
    auto* file = new CTQProperty_File("Out", "Output", "", &general, CTQValue("/tmp/a.txt"), set);
    file->SetSaveMode(true);
    file->SetDefaultExtension("txt");
    new CTQProperty_Folder("Dir", "Folder", "", &general, CTQValue("/tmp"), set);
    auto* choice = new CTQProperty_Enum("Mode", "Mode", "", &general, Int(1), set);
    choice->AddItem("Slow");
    choice->AddItem("Fast");
    auto* span = new CTQProperty_DateTimeSpan("Wait", "Wait", "", &general, CTQValue(CTQTimeSpan(5400LL * 10000000)), set);
    span->SetFormat(1);
    auto* date = new CTQProperty_DateTime("When", "When", "", &general, CTQValue(CTQValue::vtDateTime), set);
    date->SetShown(true, false);
    CTQValue when(CTQValue::vtDateTime);
    when.SetDateTime(CTQDateTime(2025, 4, 3));
    date->SetValue(when, nullptr);
    linker.LinkPropertySet(set);
    auto* secret = dynamic_cast<CTQPropTreeItemEditBase*>(RowOf("Secret"));
    EXPECT_EQ(secret->GetEditStyle(), CTQPropTreeItemEditBase::StylePassword);
    EXPECT_EQ(Shown("Secret"), "***");
    auto* out = dynamic_cast<CTQPropTreeItemFileEditBase*>(RowOf("Out"));
    EXPECT_STREQ(out->m_dialogTitle, "Save: Output");
    EXPECT_STREQ(out->m_defaultExtension, "txt");
    EXPECT_STREQ(dynamic_cast<CTQPropTreeItemFileEditBase*>(RowOf("Dir"))->m_dialogTitle, "Browse: Folder");
    EXPECT_EQ(Shown("Mode"), "Fast");
    EXPECT_EQ(Shown("Wait"), "01:30:00");
    EXPECT_EQ(Shown("When"), "03/04/2025");
    // The user picks Slow: the enumeration gets the entry's id.
    auto* mode = dynamic_cast<CTQPropTreeItemComboBase*>(RowOf("Mode"));
    mode->StartEditing();
    mode->m_selected = 0;
    mode->FinishEditing();
    linker.OnItemChanged(mode);
    EXPECT_EQ(choice->GetValue().GetInt(), 0);
    // Choosing the entry already chosen reports no change.
    mode->StartEditing();
    EXPECT_FALSE(mode->ApplyEdit());
}

// A row sink that gives every kind a text row.
class WrongRows : public CTQLogicRowSink {
 public:
    CTQPropTreeItem* CreateRow(int) override { return new CTQPropTreeItemEditBase; }
};

// A typed value that its row or its property refuses keeps the value and says
// why: the text, the row's caption and the form and bounds the row takes. A
// whole number beyond its type's range is refused, not held at the range's end.
TEST_F(LinkerFixture, ARefusedTypedValueKeepsTheValueAndSaysTheTextAndTheRowsRule)
{
    auto* set = new CTQPropertySet("Block");
    sets.push_back(set);
    using IntDomain = CTQDomainT<std::int32_t>;
    using RealDomain = CTQDomainT<double>;
    new CTQProperty_Integer("Count", "Count", "", &general, Int(5), set);
    (new CTQProperty_Integer("Level", "Level", "", &general, Int(7), set))
        ->SetDomain(IntDomain{IntDomain::bdInclusive, 0, IntDomain::bdInclusive, 255});
    new CTQProperty_LongInteger("Frames", "Frames", "", &general, CTQValue(12LL), set);
    (new CTQProperty_Real("Gain", "Gain", "", &general, CTQValue(0.5), set))
        ->SetDomain(RealDomain{RealDomain::bdExclusive, 0, RealDomain::bdNone, 0});
    const RealDomain canvas{RealDomain::bdInclusive, -1e6, RealDomain::bdInclusive, 1e6};
    (new CTQProperty_PointReal("Pos", "Position", "", &general, CTQValue(CTQPointReal{1, 2}), set))
        ->SetDomains(canvas, canvas);
    CTQMatrix kernel(2, 2);
    (new CTQProperty_MatrixReal("Kernel", "Kernel", "", &general, CTQValue(kernel), set))->SetFixedRows(2);
    (new CTQProperty_String("Key", "Password", "", &general, CTQValue("hunter2"), set))->SetPassword(true);
    linker.LinkPropertySet(set);

    struct Case {
        const char* property;
        const char* typed;
        const char* shown;   // what the row shows afterwards
        const char* reason;  // empty: taken
    };
    const Case cases[] = {
        {"Count", "42", "42", ""},
        {"Count", "abc", "42", "Count: \"abc\" is refused: the row takes a whole number in [ -2147483648, 2147483647 ]"},
        {"Count", "99999999999", "42",
         "Count: \"99999999999\" is refused: the row takes a whole number in [ -2147483648, 2147483647 ]"},
        {"Count", "-2147483649", "42",
         "Count: \"-2147483649\" is refused: the row takes a whole number in [ -2147483648, 2147483647 ]"},
        {"Count", "2147483647", "2147483647", ""},
        {"Count", "", "2147483647", "Count: \"\" is refused: the row takes a whole number in [ -2147483648, 2147483647 ]"},
        {"Level", "256", "7", "Level: \"256\" is refused: the row takes a whole number in [ 0, 255 ]"},
        {"Level", "12x", "7", "Level: \"12x\" is refused: the row takes a whole number in [ 0, 255 ]"},
        {"Frames", "99999999999", "99999999999", ""},
        {"Frames", "99999999999999999999", "99999999999",
         "Frames: \"99999999999999999999\" is refused: the row takes a whole number in "
         "[ -9223372036854775808, 9223372036854775807 ]"},
        {"Gain", "0", "0.5", "Gain: \"0\" is refused: the row takes a number in ( 0, +Inf )"},
        {"Gain", "nan", "0.5", "Gain: \"nan\" is refused: the row takes a number in ( 0, +Inf )"},
        {"Pos", "1e9;5", "1; 2",
         "Position: \"1e9;5\" is refused: the row takes two numbers separated by ';', X a number in "
         "[ -1e+06, 1e+06 ] and Y a number in [ -1e+06, 1e+06 ]"},
        {"Pos", "abc", "1; 2",
         "Position: \"abc\" is refused: the row takes two numbers separated by ';', X a number in "
         "[ -1e+06, 1e+06 ] and Y a number in [ -1e+06, 1e+06 ]"},
        {"Kernel", "1 2; 3", "0 0; 0 0",
         "Kernel: \"1 2; 3\" is refused: the row takes rows of numbers of one length, the numbers of a row "
         "separated by spaces and the rows by ';', 2 rows"},
        {"Kernel", "1 2 3", "0 0; 0 0",
         "Kernel: \"1 2 3\" is refused: the row takes rows of numbers of one length, the numbers of a row "
         "separated by spaces and the rows by ';', 2 rows"},
        {"Kernel", "1 2; 3 4", "1 2; 3 4", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " <- " + c.typed);
        sink.refusals.clear();
        CTQPropTreeItem* row = RowOf(c.property);
        row->StartEditing();
        if (auto* edit = dynamic_cast<CTQPropTreeItemEditBase*>(row))
            edit->m_editorText = c.typed;
        else
            dynamic_cast<CTQPropTreeItemMatrixBase&>(*row).m_editorText = c.typed;
        row->FinishEditing();
        if (row->GetRefusedText().IsEmpty())
            linker.OnItemChanged(row);
        else
            linker.OnItemRefused(row);
        EXPECT_EQ(Shown(c.property), c.shown);
        if (*c.reason == '\0') {
            EXPECT_TRUE(sink.refusals.empty()) << sink.refusals.front();
        } else {
            ASSERT_EQ(sink.refusals.size(), 1U);
            EXPECT_EQ(sink.refusals.front(), c.reason);
        }
    }
    // A password is refused without being repeated.
    EXPECT_EQ(std::string(RefusalText(*set->GetProperty("Key"), "secret").GetString()), "Password: the text is refused");
}

TEST(LinkerFailures, ARowOfAnotherClassIsACastError)
{
    CTQPropertyCategory none("", "", false);
    CTQPropertySet set("S");
    CTQProperty_Color color("Colour", "Colour", "", &none, CTQValue(COLORREF{0x0000FF}), &set);
    CTQPropTreeModel tree;
    WrongRows rows;
    CTQPropertyLinker linker(tree, rows);
    EXPECT_THROW(linker.LinkPropertySet(&set), CTQCastException);
    linker.Cleanup();
}

}  // namespace property_linker_test
}  // namespace tqc
