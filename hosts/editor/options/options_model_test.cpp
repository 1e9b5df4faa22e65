// The options' models without the toolkit: the page tree's paths and walks,
// the list control's cells, the aliases of the device page.
#include <gtest/gtest.h>

#include <sstream>

#include "hosts/editor/options/kernel_options.h"
#include "kernel/objects/property_impl.h"
#include "common/text/time_span.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/editor/options/list_cells.h"
#include "hosts/editor/options/page_tree.h"

namespace qev::editor {
namespace {

TEST(PageTreePath, TheFirstPartIsSplitOffAtAnUnescapedSeparator)
{
    struct Case {
        const char* path;
        const char* part;
        const char* rest;
    } cases[] = {
        {"Advanced::Kernel", "Advanced", "Kernel"},
        {"General", "General", ""},
        {"A\\::B", "A::B", ""},           // one backslash: escaped
        {"A\\\\::B", "A\\", "B"},         // two: a category ending in one backslash
        {"A\\\\\\::B::C", "A\\::B", "C"},  // three: escaped again
        {"::Lead", "::Lead", ""},         // a leading separator is shown as it stands
        {"::A::B", "::A::B", ""},
        {"A::", "A", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_EQ(TakeFirstPathPart(path), c.part) << c.path;
        EXPECT_EQ(path, c.rest) << c.path;
    }
}

const std::vector<std::string> kOptionsCaptions = {
    "General", "Editor", "Catalog View", "Catalog View::Filters", "Messages", "Messages::Logging", "Search",
    "Advanced", "Advanced::Catalog Classes", "Advanced::Kernel", "Advanced::Device Mapping"};

std::vector<std::string> Texts(const std::vector<CPageNode*>& nodes)
{
    std::vector<std::string> out;
    for (const CPageNode* n : nodes)
        out.push_back((n->parent && n->parent->parent ? "  " : "") + n->text + "#" + std::to_string(n->page));
    return out;
}

TEST(PageTree, TheOptionsCaptionsGiveTheirCategoriesAndSharedNodes)
{
    CPageTree tree;
    tree.Rebuild(kOptionsCaptions);
    EXPECT_EQ(Texts(tree.Flatten()),
              (std::vector<std::string>{"General#0", "Editor#1", "Catalog View#2", "  Filters#3", "Messages#4",
                                        "  Logging#5", "Search#6", "Advanced#7", "  Catalog Classes#8", "  Kernel#9",
                                        "  Device Mapping#10"}));
    // Two pages under a category of no page of its own; the escapes.
    tree.Rebuild({"A::B", "A::C", "X\\::Y", "P\\\\::Q", "::Lead"});
    EXPECT_EQ(Texts(tree.Flatten()),
              (std::vector<std::string>{"A#-1", "  B#0", "  C#1", "X::Y#2", "P\\#-1", "  Q#3", "::Lead#4"}));
    EXPECT_EQ(tree.FindPageItem(3)->text, "Q");
    EXPECT_EQ(tree.FindPageItem(5), nullptr);
    EXPECT_EQ(tree.FindPageItem(-1), nullptr);
}

TEST(PageTree, CtrlTabWalksInDisplayOrderBothWaysAndWraps)
{
    CPageTree tree;
    tree.Rebuild({"A::B", "A::C", "D", "E::F::G"});
    const std::vector<CPageNode*> order = tree.Flatten();
    ASSERT_EQ(Texts(order), (std::vector<std::string>{"A#-1", "  B#0", "  C#1", "D#2", "E#-1", "  F#-1", "  G#3"}));
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(tree.Next(order[i]), order[(i + 1) % order.size()]) << i;
        EXPECT_EQ(tree.Previous(order[(i + 1) % order.size()]), order[i]) << i;
    }
}

TEST(PageTree, CtrlTabWithoutTheTreeWalksTheTabsAndWraps)
{
    struct Case {
        int index, count;
        bool forward;
        int expected;
    } cases[] = {{0, 3, true, 1}, {2, 3, true, 0}, {0, 3, false, 2}, {1, 3, false, 0}, {0, 1, true, 0},
                 {0, 1, false, 0}, {-1, 3, true, 0}, {-1, 3, false, 2}, {5, 3, true, 0}, {0, 0, true, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(StepTabPage(c.index, c.count, c.forward), c.expected) << c.index << "/" << c.count << c.forward;
}

TEST(ListCells, ACheckCellTogglesOnAPressAndADisabledRowSwallowsIt)
{
    CListCells cells(2);
    for (int i = 0; i < 3; ++i) {
        cells.InsertRow(i, "row" + std::to_string(i));
        cells.SetCellCheck(i, 1, 0);
    }
    cells.EnableRow(0, false);
    bool notify = false;
    EXPECT_FALSE(cells.Press(0, 1, notify));
    EXPECT_FALSE(notify);
    EXPECT_EQ(cells.GetCellCheck(0, 1), 0);
    EXPECT_TRUE(cells.Press(1, 1, notify));
    EXPECT_TRUE(notify);
    EXPECT_EQ(cells.GetCellCheck(1, 1), 1);
    EXPECT_TRUE(cells.Press(1, 0, notify));  // a plain cell: selected, nothing toggled
    EXPECT_FALSE(notify);
    // Out of range: ignored.
    EXPECT_FALSE(cells.SetCellCheck(3, 1, 1));
    EXPECT_FALSE(cells.SetCellCheck(0, 2, 1));
    EXPECT_EQ(cells.GetCellCheck(9, 9), -1);
}

TEST(ListCells, AColumnClickChecksEveryCheckCellAndTheHeaderFollows)
{
    CListCells cells(2);
    for (int i = 0; i < 3; ++i)
        cells.InsertRow(i, "r");
    cells.SetCellCheck(0, 1, 0);
    cells.SetCellCheck(2, 1, 1);  // row 1 has no check box
    cells.SetHeaderCheckState(1, kHeaderSomeUnchecked);
    EXPECT_TRUE(cells.ColumnClick(1));
    EXPECT_EQ(cells.GetHeaderCheckState(1), kHeaderAllChecked);
    EXPECT_EQ(cells.GetCellCheck(0, 1), 1);
    EXPECT_EQ(cells.GetCellCheck(1, 1), -1);
    EXPECT_EQ(cells.GetCellCheck(2, 1), 1);
    EXPECT_TRUE(cells.ColumnClick(1));
    EXPECT_EQ(cells.GetHeaderCheckState(1), kHeaderSomeUnchecked);
    EXPECT_EQ(cells.CountCheckedInColumn(1), 0);
    EXPECT_FALSE(cells.ColumnClick(0));  // no header check box
}

TEST(ListCells, ToolIdsProgressTextsAndTheCheckBoxSquare)
{
    EXPECT_EQ(CListCells::ToolId(3, 2), 3003);
    EXPECT_EQ(CListCells::ToolId(0, 0), 1);
    SCellInfo cell;
    cell.percent = 50;
    EXPECT_EQ(CListCells::ProgressText(cell), "50%");
    cell.progressFormat = "%d of 100 %s %n";  // only the one integer is read
    EXPECT_EQ(CListCells::ProgressText(cell), "50 of 100 %s %n");
    const SCellRect r{10, 0, 60, 17};
    EXPECT_EQ(CListCells::CheckBoxRect(r, false).left, 19);
    EXPECT_EQ(CListCells::CheckBoxRect(r, true).left, 10 + 25 - 8 - 1);
    EXPECT_EQ(CListCells::CheckBoxRect(r, true).Width(), 16);
    EXPECT_EQ(CListCells::ProgressBarRight({0, 0, 102, 10}, 50), 52);
    EXPECT_EQ(CListCells::ProgressBarRight({0, 0, 102, 10}, 0), 2);
}

TEST(ListCells, EscapeInTheDropDownPutsBackTheTextOfItsOpeningAfterPreviews)
{
    CListCells cells(2);
    cells.InsertRow(0, "r");
    SCellInfo* cell = cells.Cell(0, 1);
    cell->combo = true;
    cell->comboEntries = {"low", "mid", "high"};
    cells.SetCellText(0, 1, "mid");
    EXPECT_TRUE(CListCells::InComboButton({0, 0, 100, 17}, 83));
    EXPECT_FALSE(CListCells::InComboButton({0, 0, 100, 17}, 82));
    EXPECT_EQ(cells.OpenCombo(0, 1), 1);  // the entry of the text
    EXPECT_TRUE(cell->comboOpen);
    // The button released: drawn up again, the drop-down still open.
    EXPECT_TRUE(cells.ReleaseComboButton());
    EXPECT_FALSE(cell->comboOpen);
    EXPECT_TRUE(cells.IsComboOpen());
    EXPECT_FALSE(cells.ReleaseComboButton());
    cells.PreviewCombo(2);
    EXPECT_EQ(*cells.Text(0, 1), "high");
    cells.PreviewCombo(0);
    cells.CancelCombo();
    EXPECT_EQ(*cells.Text(0, 1), "mid");
    EXPECT_FALSE(cell->comboOpen);
    EXPECT_FALSE(cells.IsComboOpen());
    // Committed: the entry stays. An empty text opens on the first entry.
    cells.SetCellText(0, 1, "");
    EXPECT_EQ(cells.OpenCombo(0, 1), 0);
    EXPECT_EQ(*cells.Text(0, 1), "low");
    EXPECT_TRUE(cells.CommitCombo(2));
    EXPECT_EQ(*cells.Text(0, 1), "high");
    // No combo cell, no drop-down.
    EXPECT_EQ(cells.OpenCombo(0, 0), -1);
    EXPECT_FALSE(cells.IsComboOpen());
}

// A page property's value as the kernel writes it as text.
std::string ShownText(const CTQProperty& p)
{
    const CTQValue& v = p.GetValue();
    std::ostringstream out;
    switch (p.GetKind()) {
    case CTQProperty::pkInteger: out << v.GetInt(); break;
    case CTQProperty::pkBoolean: out << (v.GetBool() ? 1 : 0); break;
    case CTQProperty::pkReal: out << v.GetDouble(); break;
    case CTQProperty::pkString: out << v.GetString(); break;
    case CTQProperty::pkLongInteger: out << v.GetLongInt(); break;
    case CTQProperty::pkDateTimeSpan: out << v.GetTime().GetTicks(); break;
    default: break;
    }
    return out.str();
}

TEST(KernelPropertiesPage, EachShownTypeIsReadAndWrittenAsItselfAndType6OrAnUnknownCodeIsLeftOut)
{
    struct Case {
        std::int32_t type;
        const char* text;   // the kernel's value
        int kind;           // the page's property, -1: not shown
        const char* typed;  // what the user gives the page
        const char* stored; // the kernel's value after the page's Apply
    } cases[] = {
        {Qev::PROPERTY_TYPE_INT, "7", CTQProperty::pkInteger, "8", "8"},
        {Qev::PROPERTY_TYPE_BOOL, "0", CTQProperty::pkBoolean, "1", "1"},
        {Qev::PROPERTY_TYPE_DOUBLE, "0.5", CTQProperty::pkReal, "1.5", "1.5"},
        {Qev::PROPERTY_TYPE_FLOAT, "0.25", CTQProperty::pkReal, "1.25", "1.25"},
        {Qev::PROPERTY_TYPE_STRING, "abc", CTQProperty::pkString, "abcx", "abcx"},
        {Qev::PROPERTY_TYPE_CHAR, "c", CTQProperty::pkString, "de", "d"},
        {6, nullptr, -1, "", ""},
        {Qev::PROPERTY_TYPE_SHORT, "12", CTQProperty::pkInteger, "13", "13"},
        {Qev::PROPERTY_TYPE_INT64, "5000000000", CTQProperty::pkLongInteger, "5000000001", "5000000001"},
        {Qev::PROPERTY_TYPE_TIME, "10000000", CTQProperty::pkDateTimeSpan, "20000000", "20000000"},
        {10, nullptr, -1, "", ""},
        {-1, nullptr, -1, "", ""},
        {Qev::PROPERTY_TYPE_SHORT, "-3", CTQProperty::pkInteger, "40000", "32767"},  // held at the end
    };
    const auto name = [](std::size_t i) { return "p" + std::to_string(i); };
    Qev::CPropertyCollectionImpl kernel("kernel");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        kernel.Add(new Qev::CPropertyImpl(cases[i].type, name(i).c_str(), cases[i].text));
    CTQPropertySet set;
    FillKernelProperties(kernel, set);
    std::vector<std::string> shown, expected;
    for (CTQProperty* p : set.GetProperties())
        shown.emplace_back(p->GetName().GetString());
    for (std::size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].kind >= 0)
            expected.push_back(name(i));
    EXPECT_EQ(shown, expected);
    // Each shown one with its kind and the kernel's value; then the typed value written back.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (c.kind < 0)
            continue;
        CTQProperty* p = set.GetProperty(name(i).c_str());
        ASSERT_NE(p, nullptr) << name(i);
        EXPECT_EQ(p->GetKind(), c.kind) << name(i);
        EXPECT_EQ(ShownText(*p), c.text) << name(i);
        const std::string w = c.typed;
        switch (c.kind) {
        case CTQProperty::pkInteger: p->SetValue(CTQValue(std::stol(w)), nullptr); break;
        case CTQProperty::pkBoolean: p->SetValue(CTQValue(w == "1"), nullptr); break;
        case CTQProperty::pkReal: p->SetValue(CTQValue(std::stod(w)), nullptr); break;
        case CTQProperty::pkString: p->SetValue(CTQValue(w.c_str()), nullptr); break;
        case CTQProperty::pkLongInteger: p->SetValue(CTQValue(std::stoll(w)), nullptr); break;
        case CTQProperty::pkDateTimeSpan: p->SetValue(CTQValue(CTQTimeSpan(std::stoll(w))), nullptr); break;
        default: break;
        }
    }
    // A page property under the name of one not shown is skipped on the way back.
    new CTQProperty_Integer(name(6).c_str(), name(6).c_str(), nullptr, nullptr, CTQValue(5L), &set);
    WriteKernelProperties(set, kernel);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        char text[64] = "";
        kernel.GetProperty(name(i).c_str())->GetValueAsText(text, sizeof text);
        EXPECT_STREQ(text, cases[i].stored) << name(i);
    }
    DeleteKernelProperties(set);
}

TEST(DeviceAliases, EmptyPiecesAndBlanksAreDropped)
{
    struct Case {
        const char* text;
        std::vector<std::string> aliases;
    } cases[] = {
        {"cam1; cam2", {"cam1", "cam2"}},
        {" ;;  front door ; ;back;", {"front door", "back"}},
        {"", {}},
        {" ; ", {}},
        {"one", {"one"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitAliases(c.text), c.aliases) << c.text;
}

}  // namespace
}  // namespace qev::editor
