// The bars' models without the toolkit: the console's lines and tags, the
// dot-matrix grid and font, the undo drop-down, the window list, the property
// bar's tabs and description texts, the profiling tree and its export.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/base/exceptions.h"
#include "hosts/editor/bars/bar_strings.h"
#include "hosts/editor/bars/console_text.h"
#include "hosts/editor/bars/dot_matrix.h"
#include "hosts/editor/bars/profiling_report.h"
#include "hosts/editor/bars/property_bar_model.h"
#include "hosts/editor/bars/undo_history.h"
#include "hosts/editor/bars/window_list.h"
#include "hosts/editor/core/editor_strings.h"

namespace qev::editor {
namespace bars_model_test {

// ---- Console ----------------------------------------------------------------------------------

TEST(ConsoleText, The4097thLineRemovesTheFirstWithItsTagAndTheOtherTagsKeepTheirWords)
{
    CConsoleText console;
    EXPECT_EQ(console.Append(u"MSG> first ", nullptr), 0);
    EXPECT_EQ(console.Append(u"gain", "ref:gain"), 0);
    EXPECT_EQ(console.Append(u"\n", nullptr), 0);
    std::u16string text = u"MSG> first gain\n";
    for (int i = 2; i <= 4095; ++i) {
        ASSERT_EQ(console.Append(u"MSG> line\n", nullptr), 0);
        text += u"MSG> line\n";
    }
    ASSERT_EQ(console.Append(u"ERR> in ", nullptr), 0);
    ASSERT_EQ(console.Append(u"offset", "ref:offset"), 0);
    ASSERT_EQ(console.Append(u"\n", nullptr), 0);
    text += u"ERR> in offset\n";
    EXPECT_EQ(console.GetLineCount(), 4096);
    ASSERT_EQ(console.GetTags().size(), 2u);

    // The 4097th line: the first line (16 characters with its end) goes.
    const int removed = console.Append(u"MSG> last\n", nullptr);
    text += u"MSG> last\n";
    EXPECT_EQ(removed, 16);
    text.erase(0, static_cast<std::size_t>(removed));
    EXPECT_EQ(console.GetLineCount(), 4096);
    EXPECT_EQ(console.GetLength(), static_cast<int>(text.size()));
    ASSERT_EQ(console.GetTags().size(), 1u);
    const ConsoleTag& tag = console.GetTags().front();
    EXPECT_EQ(text.substr(static_cast<std::size_t>(tag.start), static_cast<std::size_t>(tag.end - tag.start)),
              u"offset");
    EXPECT_EQ(tag.tag, "ref:offset");
}

TEST(ConsoleText, TagsJoinLocateAndEndExclusively)
{
    CConsoleText console;
    console.Append(u"WRN> ", nullptr);                  // 0..5
    console.Append(u"scale ", "A:block:1");             // 5..11
    console.Append(u"overflow", "A:block:1");           // 11..19, joins the last
    console.Append(u" at ", nullptr);                   // 19..23
    console.Append(u"delay", "A:block:2");              // 23..28
    console.Append(u"delay2", "A:block:3");             // 28..34: another reference, its own range
    ASSERT_EQ(console.GetTags().size(), 3u);
    struct Case {
        int index;
        const char* tag;  // null: a beep
    };
    for (const Case& c : {Case{0, nullptr}, Case{4, nullptr}, Case{5, "A:block:1"}, Case{15, "A:block:1"},
                          Case{18, "A:block:1"}, Case{19, nullptr}, Case{23, "A:block:2"}, Case{27, "A:block:2"},
                          Case{28, "A:block:3"}, Case{33, "A:block:3"}, Case{34, nullptr}, Case{1000, nullptr}}) {
        const ConsoleTag* tag = console.TagAt(c.index);
        if (!c.tag) {
            EXPECT_EQ(tag, nullptr) << c.index;
        } else {
            ASSERT_NE(tag, nullptr) << c.index;
            EXPECT_EQ(tag->tag, c.tag) << c.index;
        }
    }
    EXPECT_EQ(console.TagAt(5)->end, 19) << "the two pieces are one range";
    console.Clear();
    EXPECT_EQ(console.TagAt(5), nullptr);
    EXPECT_EQ(console.GetLength(), 0);
    EXPECT_EQ(console.GetLineCount(), 0);
}

TEST(ConsoleText, OneAppendOfManyLinesTrimsTheLinesItBringsPastTheCap)
{
    CConsoleText console;
    std::u16string many;
    for (int i = 0; i < 5000; ++i)
        many += u"x\n";
    EXPECT_EQ(console.Append(many, "t"), 2 * (5000 - 4096));
    EXPECT_EQ(console.GetLineCount(), 4096);
    EXPECT_TRUE(console.GetTags().empty()) << "the tag started in the removed lines";
}

// ---- Dot-matrix display ----------------------------------------------------------------------

TEST(DotMatrix, SizesGridAndTextCells)
{
    CTQDotMatrixLayout layout;
    struct SizeCase {
        int size;
        int cellWidth, cellHeight, gap;
        unsigned bitmap;
    };
    for (const SizeCase& c : {SizeCase{0, 10, 14, 1, 133}, SizeCase{1, 14, 20, 2, 132}, SizeCase{2, 19, 27, 3, 131}}) {
        layout.SetDotSize(c.size);
        EXPECT_EQ(layout.GetCellWidth(), c.cellWidth);
        EXPECT_EQ(layout.GetCellHeight(), c.cellHeight);
        EXPECT_EQ(layout.GetGapX(), c.gap);
        EXPECT_EQ(layout.GetGapY(), c.gap);
        EXPECT_EQ(layout.GetBitmapId(), c.bitmap);
    }
    layout.SetDotSize(7);
    EXPECT_EQ(layout.GetDotSize(), 7);
    EXPECT_EQ(layout.GetBitmapId(), 131u) << "another size changes the index only";

    // The main frame's display: 13 columns, 1 row, small dots.
    layout.SetDotSize(0);
    layout.SetGrid(13, 1);
    EXPECT_EQ(layout.GridWidth(), 1 + 13 * 11);
    EXPECT_EQ(layout.GridHeight(), 1 + 15);
    const std::string time = "0001:02:03:04";
    layout.Measure(time);
    std::string shown;
    for (int j = 0; j < 13; ++j)
        shown += layout.CharAt(time, 0, j);
    EXPECT_EQ(shown, time);

    // A longer text shows the first columns of the first rows; a larger grid shows blanks.
    layout.SetGrid(3, 2);
    const std::string text = "abcdef\nxyz\nlast\n";
    layout.Measure(text);
    EXPECT_EQ(layout.GetTextLines(), 3);
    EXPECT_EQ(layout.GetTextWidth(), 6);
    EXPECT_EQ(std::string({layout.CharAt(text, 0, 0), layout.CharAt(text, 0, 1), layout.CharAt(text, 0, 2)}), "abc");
    EXPECT_EQ(std::string({layout.CharAt(text, 1, 0), layout.CharAt(text, 1, 1), layout.CharAt(text, 1, 2)}), "xyz");
    layout.SetGrid(5, 3);
    layout.SetBlankChar('.');
    const std::string small = "ab\nc";
    layout.Measure(small);
    std::string grid;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j)
            grid += layout.CharAt(small, i, j);
    EXPECT_EQ(grid, "ab..." "c...." ".....");
    layout.Measure("");
    EXPECT_EQ(layout.GetTextLines(), 0);
}

TEST(DotMatrix, TheFontBitmapsHoldEveryPrintableCodeAndMapTheirColours)
{
    for (const int size : {0, 1, 2}) {
        CTQDotMatrixLayout layout;
        layout.SetDotSize(size);
        DotMatrixBitmap font = LoadDotMatrixFont(layout.GetBitmapId());
        EXPECT_EQ(font.width, layout.GetGapX() + 32 * (layout.GetGapX() + layout.GetCellWidth()));
        EXPECT_EQ(font.height, layout.GetGapY() + 3 * (layout.GetGapY() + layout.GetCellHeight()));
        const std::set<std::uint32_t> colours(font.pixels.begin(), font.pixels.end());
        EXPECT_EQ(colours, (std::set<std::uint32_t>{kFontOnColour, kFontOffColour, kFontBackColour}));
        // Each code's cell holds its own dots: no two glyphs alike, the space unlit.
        std::set<std::vector<std::uint32_t>> glyphs;
        for (int code = 32; code < 128; ++code) {
            int x = -1, y = -1;
            ASSERT_TRUE(layout.SourceCell(static_cast<unsigned char>(code), x, y));
            std::vector<std::uint32_t> cell;
            for (int dy = 0; dy < layout.GetCellHeight(); ++dy)
                for (int dx = 0; dx < layout.GetCellWidth(); ++dx)
                    cell.push_back(font.At(x + dx, y + dy));
            if (code == ' ') {
                EXPECT_EQ(std::count(cell.begin(), cell.end(), kFontOnColour), 0);
            }
            glyphs.insert(cell);
        }
        EXPECT_GE(glyphs.size(), 94u) << "size " << size;  // "0"/"O" and "l"/"1"-like pairs may meet, not more
        int x = 0, y = 0;
        EXPECT_FALSE(layout.SourceCell(10, x, y));
        EXPECT_FALSE(layout.SourceCell(200, x, y));

        MapFontColours(font, Rgb(0, 255, 0), Rgb(52, 104, 52), Rgb(32, 62, 32));
        const std::set<std::uint32_t> mapped(font.pixels.begin(), font.pixels.end());
        EXPECT_EQ(mapped, (std::set<std::uint32_t>{Rgb(0, 255, 0), Rgb(52, 104, 52), Rgb(32, 62, 32)}));
    }
    EXPECT_TRUE(LoadDotMatrixFont(130).pixels.empty());
}

// ---- Undo drop-down --------------------------------------------------------------------------

TEST(UndoHistory, KeysMoveTheRunWithinTheListAndTheStatusNamesIt)
{
    RegisterEditorStrings();
    CTQUndoHistoryModel model;
    model.SetItems({"Move"}, true);
    EXPECT_EQ(model.GetRun(), 1);
    EXPECT_EQ(model.StatusText(model.GetRun()), "Undo 1 action(s)");
    EXPECT_EQ(model.OnKey(CTQUndoHistoryModel::Key::Up), CTQUndoHistoryModel::Outcome::None);
    EXPECT_EQ(model.GetRun(), 1) << "Up on the first item keeps one action";
    EXPECT_EQ(model.OnKey(CTQUndoHistoryModel::Key::Down), CTQUndoHistoryModel::Outcome::None);
    EXPECT_EQ(model.GetRun(), 1);
    EXPECT_EQ(model.OnKey(CTQUndoHistoryModel::Key::Enter), CTQUndoHistoryModel::Outcome::Choose);

    model.SetItems({"Add Link", "Move", "Add Block: scale", "Resize"}, false);
    EXPECT_EQ(model.StatusText(3), "Redo 3 action(s)");
    model.OnKey(CTQUndoHistoryModel::Key::Down);
    model.OnKey(CTQUndoHistoryModel::Key::Down);
    EXPECT_EQ(model.GetRun(), 3);
    EXPECT_TRUE(model.IsSelected(2));
    EXPECT_FALSE(model.IsSelected(3));
    model.OnKey(CTQUndoHistoryModel::Key::Down);
    model.OnKey(CTQUndoHistoryModel::Key::Down);
    EXPECT_EQ(model.GetRun(), 4) << "not past the last action";
    model.OnKey(CTQUndoHistoryModel::Key::Up);
    EXPECT_EQ(model.GetRun(), 3);
    EXPECT_EQ(model.OnKey(CTQUndoHistoryModel::Key::Escape), CTQUndoHistoryModel::Outcome::Close);
}

TEST(UndoHistory, TheListStopsAtAFifthOfTheWorkAreaAndTheWidthAtAQuarter)
{
    // 1024 x 768: at most 153 pixels of list; 16-pixel items -> 9 of them.
    const UndoHistorySize many = CTQUndoHistoryModel::Measure(50, 16, 900, 100, 1024, 768);
    EXPECT_EQ(many.listHeight, 9 * 16);
    EXPECT_EQ(many.width, 256);
    EXPECT_EQ(many.height, 9 * 16 + 16 + 10);
    const UndoHistorySize one = CTQUndoHistoryModel::Measure(1, 16, 40, 100, 1024, 768);
    EXPECT_EQ(one.listHeight, 16);
    EXPECT_EQ(one.width, 110) << "at least the status line for 9999";
}

// ---- Window list ----------------------------------------------------------------------------

class FakeArea final : public ITQWindowArea {
 public:
    struct Window {
        std::string title;
        bool minimized = false;
        bool refusesClose = false;
    };
    explicit FakeArea(std::vector<Window> windows) : m_windows(std::move(windows))
    {
        for (auto& w : m_windows)
            m_open.push_back(&w);
    }
    std::vector<ChildWindow> GetWindows() const override { return {m_open.begin(), m_open.end()}; }
    ChildWindow GetActive() const override { return active; }
    std::string GetTitle(ChildWindow w) const override { return At(w).title; }
    bool IsMinimized(ChildWindow w) const override { return At(w).minimized; }
    void Restore(ChildWindow w) override { At(w).minimized = false; log += "restore " + At(w).title + ";"; }
    void Minimize(ChildWindow w) override { At(w).minimized = true; log += "minimize " + At(w).title + ";"; }
    void Activate(ChildWindow w) override { active = w; log += "activate " + At(w).title + ";"; }
    void Close(ChildWindow w) override
    {
        log += "close " + At(w).title + ";";
        if (!At(w).refusesClose)
            std::erase(m_open, static_cast<const Window*>(w));
    }
    void Save(ChildWindow w) override { log += "save " + At(w).title + ";"; }
    void TileHorizontally() override { log += "tile h;"; }
    void TileVertically() override { log += "tile v;"; }
    void Cascade() override { log += "cascade;"; }
    void LockUpdates(bool lock) override { log += lock ? "lock;" : "unlock;"; }

    Window& At(ChildWindow w) const { return *const_cast<Window*>(static_cast<const Window*>(w)); }
    ChildWindow Nth(int i) const { return &m_windows[static_cast<std::size_t>(i)]; }

    ChildWindow active = nullptr;
    std::string log;

 private:
    std::vector<Window> m_windows;
    std::vector<const Window*> m_open;
};

TEST(WindowList, ButtonsFollowTheSelectionAndTilingRestoresTheChosenMinimisesTheRest)
{
    FakeArea area({{"a.qevx"}, {"b.qevx", true}, {"c.qevx"}, {std::string(300, 'x')}});
    area.active = area.Nth(2);
    CTQWindowListModel model(area);
    model.Fill();
    ASSERT_EQ(model.GetEntries().size(), 4u);
    EXPECT_EQ(model.GetEntries()[3].title.size(), 255u);
    EXPECT_EQ(model.GetSelectedCount(), 1);
    EXPECT_TRUE(model.GetEntries()[2].selected) << "the active window";
    struct Case {
        int button;
        bool oneSelected, twoSelected;
    };
    const Case cases[] = {{kActivate, true, false},        {kSave, true, true},          {kCloseWindows, true, true},
                          {kMinimize, true, true},         {kTileHorizontally, false, true},
                          {kTileVertically, false, true}, {kCascade, false, true}};
    for (const Case& c : cases)
        EXPECT_EQ(model.IsEnabled(c.button), c.oneSelected) << c.button;
    model.SetSelected(1, true);
    for (const Case& c : cases)
        EXPECT_EQ(model.IsEnabled(c.button), c.twoSelected) << c.button;

    EXPECT_FALSE(model.Run(kTileHorizontally));
    EXPECT_EQ(area.log, "lock;minimize " + std::string(300, 'x') + ";restore c.qevx;restore b.qevx;minimize a.qevx;"
                        "tile h;unlock;");
    model.SetSelected(0, false);
    model.SetSelected(1, false);
    model.SetSelected(3, false);
    model.SetSelected(2, false);
    model.SetSelected(1, true);
    area.log.clear();
    EXPECT_TRUE(model.Run(kActivate)) << "an activation ends the dialog";
    EXPECT_EQ(area.log, "activate b.qevx;");
}

TEST(WindowList, ARefusedCloseStopsTheClosingThere)
{
    FakeArea area({{"a.qevx"}, {"b.qevx", false, true}, {"c.qevx"}});
    CTQWindowListModel model(area);
    model.Fill();
    for (int i = 0; i < 3; ++i)
        model.SetSelected(i, true);
    model.Run(kCloseWindows);
    EXPECT_EQ(area.log, "close c.qevx;close b.qevx;");
    ASSERT_EQ(model.GetEntries().size(), 2u) << "the list is filled again";
    EXPECT_EQ(model.GetEntries()[0].title, "a.qevx");
    EXPECT_EQ(model.GetEntries()[1].title, "b.qevx");
}

// ---- Property bar ---------------------------------------------------------------------------

TEST(PropertyBarTabs, TheProfilingTabComesAndGoes)
{
    CPropertyBarTabs tabs;
    tabs.ShowStoredTab(2);
    EXPECT_EQ(tabs.GetTabCount(), 2);
    EXPECT_EQ(tabs.GetShownPage(), CPropertyBarTabs::kParams) << "a stored 2 without the tab shows Params";
    EXPECT_TRUE(tabs.ShowProfilingTab(true));
    EXPECT_FALSE(tabs.ShowProfilingTab(true));
    tabs.ShowStoredTab(9);
    EXPECT_EQ(tabs.GetShownPage(), CPropertyBarTabs::kProfiling) << "clamped to 2";
    tabs.SelectTab(-1);
    EXPECT_EQ(tabs.GetShownPage(), CPropertyBarTabs::kProfiling);
    EXPECT_TRUE(tabs.ShowProfilingTab(false));
    EXPECT_EQ(tabs.GetShownPage(), CPropertyBarTabs::kParams) << "turning profiling off shows Params";
    tabs.SelectTab(1);
    tabs.ShowProfilingTab(true);
    tabs.ShowProfilingTab(false);
    EXPECT_EQ(tabs.GetShownPage(), CPropertyBarTabs::kDescr);
}

TEST(DescriptionPage, TheCatalogTextsStayWhileThePatchSelectionIsShown)
{
    CDescriptionPageModel page;
    page.SetSelectionTexts({"scale", "Multiplies.", "Multiplies its input by a factor."});
    page.SetCatalogTexts({"Block: double_generator", "A generator.", "Outputs its value parameter."});
    EXPECT_TRUE(page.SetSource(CDescriptionPageModel::kCatalog));
    EXPECT_FALSE(page.SetSource(CDescriptionPageModel::kCatalog));
    EXPECT_EQ(page.GetTitle(), "Block: double_generator");
    EXPECT_EQ(page.GetText(), "A generator.");
    page.SetDetailed(true);
    EXPECT_EQ(page.GetText(), "Outputs its value parameter.");
    page.SetSource(CDescriptionPageModel::kSelection);
    EXPECT_EQ(page.GetTitle(), "scale");
    page.SetSource(CDescriptionPageModel::kCatalog);
    EXPECT_EQ(page.GetTitle(), "Block: double_generator");
}

TEST(DescriptionPage, CreditsNameTheCompanyAndEveryAuthor)
{
    RegisterEditorStrings();
    EXPECT_EQ(CreditsTitle("scale"), "Credits for scale");
    EXPECT_EQ(CreditsText(nullptr, {}), "<No Company Information>\n\n<No Author Information>\n");
    const CreditEntry company{"Tenquil", "Makers of things."};
    EXPECT_EQ(CreditsText(&company, {{"Ann", "Wrote it."}, {"Bo", "Tested it."}}),
              "Company:\nTenquil\nMakers of things.\n\nAuthors:\n\nAnn\nWrote it.\n\nBo\nTested it.\n");
}

TEST(BarStrings, AMissingTextThrows)
{
    EXPECT_THROW(BarString(4), CTQLogicException);
    EXPECT_EQ(BarString(10002), "Profiling");
}

// ---- Profiling -----------------------------------------------------------------------------

ProfilingEntry Entry(const char* classId, const char* name, std::int64_t mean, std::int64_t count)
{
    ProfilingEntry e;
    e.classId = classId;
    e.className = std::string(classId) == "profiler::user" ? "User" : "All";
    e.name = name;
    e.mean = mean;
    e.min = 2500;
    e.max = mean * 2;
    e.stdDev = 1234.0;
    e.count = count;
    return e;
}

ProfiledObject Block(const char* label, std::int64_t meanMs)
{
    ProfiledObject object;
    object.view = label;
    object.isBlock = true;
    object.label = label;
    object.className = "Double Scale";
    object.infos = {Entry("profiler::user", "object::execute", meanMs * 10000, 4)};
    return object;
}

ProfilingSnapshot ThreeBlocks()
{
    ProfilingSnapshot snapshot;
    snapshot.kernel = {Entry("profiler::all", "kernel::dispatch", 5000, 1)};
    snapshot.hasActiveView = true;
    snapshot.patchTitle = "demo.qevx";
    snapshot.patch = {Entry("profiler::user", "object::execute", 200000, 2),
                      Entry("profiler::all", "object::init", 0, 0)};
    snapshot.objects = {Block("two", 2), Block("five", 5), Block("one", 1)};
    ProfiledObject label;
    label.view = "label";
    label.className = "Label";
    label.infos = {Entry("profiler::all", "object::paint", 100, 1)};
    snapshot.objects.push_back(label);
    return snapshot;
}

std::vector<std::string> RootTexts(const std::vector<ProfilingItem>& roots)
{
    std::vector<std::string> texts;
    for (const ProfilingItem& item : roots)
        texts.push_back(item.text);
    return texts;
}

TEST(ProfilingReport, RootsComeKernelPatchThenTheObjectsFromTheSlowest)
{
    const ProfilingSnapshot snapshot = ThreeBlocks();
    const std::vector<ProfilingItem> roots = BuildProfilingTree(snapshot, false);
    EXPECT_EQ(RootTexts(roots), (std::vector<std::string>{"Kernel", "Patch: demo.qevx", "Label", "five (5.00 ms)",
                                                          "two (2.00 ms)", "one (1.00 ms)"}));
    // The patch's own lines carry no percentage; a block's carry the patch's share.
    const ProfilingItem& patch = roots[1];
    ASSERT_EQ(patch.children.size(), 2u);
    EXPECT_EQ(patch.children[0].text, "All") << "groups by class id";
    EXPECT_EQ(patch.children[0].children[0].text, "object::init: <empty>");
    EXPECT_EQ(patch.children[1].children[0].text, "Mean: object::execute: 20.000 ms");
    EXPECT_EQ(roots[3].children[0].children[0].text, "Mean: object::execute: 5.000 ms (25.0%)");
    EXPECT_EQ(roots[3].time, 50000);
    EXPECT_EQ(roots[2].time, kUnknownTime);
    EXPECT_EQ(roots[3].object, snapshot.objects[1].view) << "the item hands back the object's view";
}

TEST(ProfilingReport, DetailedLinesCountSamplesAndTheLastInfoOfANameWins)
{
    ProfilingSnapshot snapshot;
    snapshot.hasActiveView = true;
    snapshot.patchTitle = "p";
    snapshot.patch = {Entry("profiler::user", "a", 10000, 1), Entry("profiler::user", "b", 20000, 2),
                      Entry("profiler::user", "a", 30000, 3)};
    const std::vector<ProfilingItem> roots = BuildProfilingTree(snapshot, true);
    ASSERT_EQ(roots.size(), 1u);
    const ProfilingItem& group = roots[0].children.at(0);
    ASSERT_EQ(group.children.size(), 2u);
    EXPECT_EQ(group.children[0].text, "a");
    EXPECT_EQ(group.children[0].kind, kProfilingEntryItem);
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> texts;
        for (const ProfilingItem& line : group.children[0].children)
            texts.push_back(line.text);
        return texts;
    }();
    EXPECT_EQ(lines, (std::vector<std::string>{"Mean: : 3.000 ms", "Min: : 0.250 ms", "Max: : 6.000 ms",
                                               "StdDev: : 0.123 ms", "Samples: 3 samples"}));
    EXPECT_EQ(group.children[1].children.back().text, "Samples: 2 samples");
    snapshot.patch = {Entry("profiler::user", "one", 10000, 1)};
    EXPECT_EQ(BuildProfilingTree(snapshot, true)[0].children[0].children[0].children.back().text, "Samples: 1 sample");
}

TEST(ProfilingReport, TheExportIndentsByLevelAndLeavesTheKernelOut)
{
    ProfilingSnapshot snapshot = ThreeBlocks();
    snapshot.objects.resize(1);
    EXPECT_EQ(ExportProfilingText(snapshot, false),
              "Patch: demo.qevx\n"
              "    All\n"
              "        object::init: <empty>\n"
              "    User\n"
              "        Mean: object::execute: 20.000 ms\n"
              "two\n"
              "    User\n"
              "        Mean: object::execute: 2.000 ms (10.0%)\n");
    const std::string detailed = ExportProfilingText(snapshot, true);
    EXPECT_NE(detailed.find("two (Double Scale)\n    User\n        object::execute\n            Mean: : 2.000 ms (10.0%)\n"
                            "            Min: : 0.250 ms\n            Max: : 4.000 ms\n            StdDev: : 0.123 ms\n"
                            "            Samples: 4 samples\n"),
              std::string::npos)
        << detailed;
    snapshot.hasActiveView = false;
    EXPECT_EQ(ExportProfilingText(snapshot, false), "");
    EXPECT_TRUE(BuildProfilingTree(ProfilingSnapshot{}, false).empty());
}

}  // namespace bars_model_test
}  // namespace qev::editor
