// The search bar over the real kernel's catalogs (the kernel's own blocks and
// the base catalogs): a search by each criterion typed into the combo box and
// run by Enter, the history kept over a restart through the user's store, a
// result dragged onto a canvas that adds the block to the patch. Off-screen and
// under Xvfb; screenshots go to the folder QEV_SCREENSHOT_DIR names.
#include "hosts/editor/bars/search_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "common/base/exceptions.h"
#include "common/files/scoped_env.h"
#include "common/files/xml_settings.h"
#include "hosts/controls/edit.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/bars/catalog_bar.h"
#include "hosts/editor/bars/testing_search_kernel.h"
#include "hosts/editor/canvas/draw_view.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/widgets/draw_view_widget.h"
#include "qev/IObjectClass.h"

namespace qev::editor {
namespace {

using S = SearchSettings;

void Save(QWidget& widget, const char* name)
{
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(widget, name);
}

// The application side: the kernel searched and a canvas that takes drops,
// adding a block of the class to the patch under the result's path text and
// recording the canvas objects it is asked for.
class Host final : public ISearchBarHost, public ICatalogDropTarget {
 public:
    Host(CEditorKernel& kernel, const CCatalogFilter& filter) : m_kernel(kernel), m_filter(filter) {}
    Qev::IKernelServices* GetSearchServices() override
    {
        if (throwing)
            throw CTQLogicException("the kernel is gone");
        return m_kernel.GetServices();
    }
    const CCatalogFilter& GetSearchFilter() override { return m_filter; }
    SearchSettings GetSearchSettings() override { return settings; }
    void ShowSearchOptions() override { ++optionsShown; }
    ICatalogDropTarget* CanvasDropTarget(QWidget* widget, QPoint globalPoint, QPointF& clientPoint) override
    {
        CTQDrawViewWidget* canvas = Canvas(widget);
        if (!canvas)
            return nullptr;
        clientPoint = canvas->mapFromGlobal(QPointF(globalPoint));
        return this;
    }
    bool AcceptsNewBlocks() const override { return !running; }
    void AddBlock(const char* catalogId, const char* classId, const char* label, double x, double y) override
    {
        Qev::counted_ref<Qev::IBlock> block(m_kernel.GetServices()->CreateBlock(catalogId, classId));
        dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block.get(), label);
        dropped.push_back({block, QPointF(x, y).toPoint()});
    }
    void AddGuiObject(int kind, double x, double y) override { objects.push_back({kind, QPointF(x, y).toPoint()}); }
    static CTQDrawViewWidget* Canvas(QWidget* widget)
    {
        for (; widget; widget = widget->parentWidget())
            if (auto* canvas = dynamic_cast<CTQDrawViewWidget*>(widget))
                return canvas;
        return nullptr;
    }

    SearchSettings settings;
    Qev::IPatch* patch = nullptr;
    int optionsShown = 0;
    bool throwing = false;
    bool running = false;  // the canvas's patch runs: nothing is dropped
    std::vector<std::pair<Qev::counted_ref<Qev::IBlock>, QPoint>> dropped;
    std::vector<std::pair<int, QPoint>> objects;

 private:
    CEditorKernel& m_kernel;
    const CCatalogFilter& m_filter;
};

SearchSettings Only(S::Criterion criterion)
{
    SearchSettings settings;
    settings.on.fill(false);
    settings.on[criterion] = true;
    return settings;
}

std::vector<std::string> TreeTexts(const CSearchBar& bar)
{
    std::vector<std::string> texts;
    for (int i = 0; i < bar.GetResultTree()->topLevelItemCount(); ++i)
        texts.push_back(bar.GetResultTree()->topLevelItem(i)->text(0).toStdString());
    return texts;
}

void TypeAndEnter(CSearchBar& bar, const std::string& text)
{
    QLineEdit* edit = bar.GetSearchBox()->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(text));
    QTest::keyClick(bar.GetSearchBox(), Qt::Key_Return);  // where a typed key arrives
}

class SearchBarTest : public testing::SearchKernelTest {
 protected:
    void SetUp() override
    {
        SearchKernelTest::SetUp();
        host.patch = patch.get();
    }
    Host host{kernel, settings.filters.GetAt(0)};
};

constexpr const char* kIntGenerator = "Math.Scalar.Generator.IntGenerator";

// A window with the bar on the left and a canvas on the right, shown.
struct BarBesideCanvas {
    explicit BarBesideCanvas(Host& host) : bar(&host, &window), canvas(&window)
    {
        window.resize(760, 420);
        bar.setGeometry(0, 0, 280, 420);
        canvas.setGeometry(290, 0, 470, 420);
        canvas.SetView(&view);
        window.show();
    }
    QWidget window;
    CSearchBar bar;
    CTQDrawView view;
    CTQDrawViewWidget canvas;
};

TEST_F(SearchBarTest, ASearchByEachCriterionTypedAndEnteredListsWhatTheModelFinds)
{
    CSearchBar bar(&host);
    bar.resize(300, 420);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // The kernel's integer generator (a block of a real patch) and its texts, one per criterion.
    Add("kernel", "int_generator", "counter");
    auto* generator = dynamic_cast<Qev::ISignedObjectClass*>(patch->GetBlock("counter")->GetClass());
    ASSERT_NE(generator, nullptr);
    const auto text = [](const char* t) { return std::string(t ? t : ""); };
    ASSERT_GT(generator->GetAuthors()->GetCount(), 0);
    ASSERT_NE(generator->GetCompany(), nullptr);
    ASSERT_NE(generator->GetLicence(), nullptr);
    const std::pair<S::Criterion, std::string> cases[] = {
        {S::kObjectName, "intGENERATOR"},
        {S::kObjectDescr, text(generator->GetDescription())},
        {S::kLibraryNames, "scalar.generator."},
        {S::kAuthorName, text(generator->GetAuthors()->GetAt(0)->GetName())},
        {S::kAuthorDescr, text(generator->GetAuthors()->GetAt(0)->GetDescription())},
        {S::kCompanyName, text(generator->GetCompany()->GetName())},
        {S::kCompanyDescr, text(generator->GetCompany()->GetDescription())},
        {S::kLicence, text(generator->GetLicence()->GetName())},
    };
    for (const auto& [criterion, searched] : cases) {
        SCOPED_TRACE(std::string(S::EntryName(criterion)) + ": " + searched);
        ASSERT_FALSE(searched.empty());
        host.settings = Only(criterion);
        TypeAndEnter(bar, searched);
        const std::vector<std::string> texts = TreeTexts(bar);
        EXPECT_NE(std::find(texts.begin(), texts.end(), kIntGenerator), texts.end());
        // The tree shows what the search finds, in its order, each with its description as tip.
        const auto found = SearchClasses(kernel.GetServices(), settings.filters.GetAt(0), host.settings,
                                         searched.c_str());
        ASSERT_EQ(texts.size(), found.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(texts[i], found[i].pathText);
            const auto tip = bar.GetResultTree()->GetItemTip(bar.GetResultTree()->topLevelItem(static_cast<int>(i)));
            ASSERT_EQ(tip.has_value(), !found[i].description.empty()) << texts[i];
            if (tip) {
                EXPECT_EQ(tip->toStdString(), found[i].description);
            }
        }
        if (criterion == S::kObjectName)
            Save(bar, "search_bar.png");
    }
    EXPECT_EQ(bar.GetHistory().Entries().size(), std::size(cases));
    EXPECT_EQ(bar.GetSearchBox()->count(), static_cast<int>(std::size(cases)));
    // The search button runs the same; the options button asks for the Search page.
    host.settings = SearchSettings{};
    bar.GetSearchBox()->lineEdit()->setText("IntGenerator");
    QTest::mouseClick(bar.GetSearchButton(), Qt::LeftButton);
    EXPECT_EQ(TreeTexts(bar).front(), kIntGenerator);
    bar.GetSearchBox()->lineEdit()->setText("generator");
    QTest::mouseClick(bar.GetSearchButton(), Qt::LeftButton);
    EXPECT_GT(bar.GetResultTree()->topLevelItemCount(), 3);
    Save(bar, "search_bar_generator.png");
    QTest::mouseClick(bar.GetOptionsButton(), Qt::LeftButton);
    EXPECT_EQ(host.optionsShown, 1);
    EXPECT_EQ(bar.GetOptionsButton()->toolTip(), "");
    bar.EnableBarToolTips(true);
    EXPECT_EQ(bar.GetOptionsButton()->toolTip(), "Search Options");
    EXPECT_EQ(bar.GetSearchButton()->toolTip(), "Search");
    bar.EnableBarToolTips(false);
    EXPECT_EQ(bar.GetSearchButton()->toolTip(), "");
    // Geometry of the parts: the box between the buttons, the tree below.
    EXPECT_EQ(bar.GetSearchBox()->geometry().left(), 28);
    EXPECT_EQ(bar.GetSearchBox()->width(), 300 - 56);
    EXPECT_EQ(bar.GetSearchButton()->geometry(), QRect(276, 2, 24, 24));
    EXPECT_EQ(bar.GetResultTree()->geometry(), QRect(0, 28, 300, 420 - 30));
}

TEST_F(SearchBarTest, EnterOnAnEmptyTextBeepsAndTheSameTextInAnotherCaseIsOneHistoryEntry)
{
    CSearchBar bar(&host);
    bar.resize(300, 300);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    TypeAndEnter(bar, "");
    EXPECT_EQ(bar.BeepCount(), 1);
    EXPECT_TRUE(bar.GetHistory().Entries().empty());
    EXPECT_EQ(bar.GetResultTree()->topLevelItemCount(), 0);
    TypeAndEnter(bar, "intgenerator");
    const int listed = bar.GetResultTree()->topLevelItemCount();
    EXPECT_GT(listed, 0);
    TypeAndEnter(bar, "INTGENERATOR");
    EXPECT_EQ(bar.GetHistory().Entries().size(), 1u);
    EXPECT_EQ(bar.GetSearchBox()->count(), 1);
    EXPECT_EQ(bar.GetResultTree()->topLevelItemCount(), listed);
    // Only the release of Enter runs a search (the hook takes it): a press alone does nothing.
    bar.GetSearchBox()->lineEdit()->setText("zz-none");
    QTest::keyPress(bar.GetSearchBox(), Qt::Key_Return);
    EXPECT_EQ(bar.GetResultTree()->topLevelItemCount(), listed);
    QTest::keyRelease(bar.GetSearchBox(), Qt::Key_Return);
    EXPECT_EQ(bar.GetResultTree()->topLevelItemCount(), 0);
    // A user's Enter: through the window to the focus, press and release
    // (nothing was searched while the hook sat on the combo box's edit).
    bar.activateWindow();
    bar.GetSearchBox()->lineEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    bar.GetSearchBox()->lineEdit()->setText("intgenerator");
    QTest::keyClick(bar.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(bar.GetResultTree()->topLevelItemCount(), listed);
    bar.ClearHistory();
    EXPECT_TRUE(bar.GetHistory().Entries().empty());
    EXPECT_EQ(bar.GetSearchBox()->count(), 0);
    // A search the kernel breaks off leaves neither the tree locked nor the wait cursor on.
    host.throwing = true;
    bar.GetSearchBox()->lineEdit()->setText("intgenerator");
    EXPECT_THROW(bar.RunSearch(), CTQLogicException);
    EXPECT_TRUE(bar.GetResultTree()->updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SearchBarTest, TheHistoryWithSeparatorsAndEscapesIsKeptOverARestart)
{
    tqc::testing::TestFolder folder;
    tqc::testing::ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").c_str());
    const std::vector<std::string> typed = {"gain;mix", "c:\\temp\\", "a\\;b", "intgenerator"};
    {
        CTQXmlSettings store;
        OpenUserStore(store);
        CTQWinAppExt app(store);
        app.SetBaseKeyPath("Qevra");
        CSearchBar bar(&host);
        bar.show();
        for (const std::string& text : typed)
            TypeAndEnter(bar, text);
        bar.SaveHistory(app);
        store.Close();
    }
    CTQXmlSettings store;
    OpenUserStore(store);
    CTQWinAppExt app(store);
    app.SetBaseKeyPath("Qevra");
    CSearchBar bar(&host);
    bar.resize(300, 200);
    bar.LoadHistory(app);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_EQ(bar.GetSearchBox()->count(), static_cast<int>(typed.size()));
    for (std::size_t i = 0; i < typed.size(); ++i) {
        EXPECT_EQ(bar.GetSearchBox()->itemText(static_cast<int>(i)).toStdString(), typed[i]);
        EXPECT_STREQ(bar.GetHistory().Entries()[i], typed[i].c_str());
    }
    EXPECT_EQ(bar.GetSearchBox()->lineEdit()->text(), "");
    // A text already in the history adds nothing after the restart either.
    TypeAndEnter(bar, "GAIN;MIX");
    EXPECT_EQ(bar.GetSearchBox()->count(), static_cast<int>(typed.size()));
    bar.GetSearchBox()->showPopup();
    QApplication::processEvents();
    EXPECT_TRUE(bar.GetSearchBox()->view()->isVisible());
    Save(*bar.GetSearchBox()->view()->window(), "search_bar_history.png");
    bar.GetSearchBox()->hidePopup();
}

TEST_F(SearchBarTest, AResultDraggedOntoACanvasAddsItsBlockLabelledWithThePath)
{
    BarBesideCanvas shown(host);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    QWidget& window = shown.window;
    CSearchBar& bar = shown.bar;
    CTQDrawViewWidget& canvas = shown.canvas;
    TypeAndEnter(bar, "IntGenerator");
    CTreeCtrlEx* tree = bar.GetResultTree();
    QTreeWidgetItem* item = tree->findItems(kIntGenerator, Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    const QPoint start = tree->visualItemRect(item).center();
    QWidget* viewport = tree->viewport();
    const QPoint onCanvas = viewport->mapFromGlobal(canvas.mapToGlobal(QPoint(200, 150)));
    const QPoint onBar = viewport->mapFromGlobal(bar.mapToGlobal(QPoint(140, 200)));

    // Released over the bar itself: nothing is added.
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(12, 0));
    ASSERT_NE(bar.GetDragItem(), nullptr);
    EXPECT_EQ(bar.GetDragItem()->pathText, kIntGenerator);
    QTest::mouseMove(viewport, onBar);
    EXPECT_EQ(tree->viewport()->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onBar);
    EXPECT_EQ(bar.GetDragItem(), nullptr);
    EXPECT_TRUE(host.dropped.empty());

    // Escape ends a drag; the release afterwards adds nothing.
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(12, 0));
    ASSERT_NE(bar.GetDragItem(), nullptr);
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_EQ(bar.GetDragItem(), nullptr);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onCanvas);
    EXPECT_TRUE(host.dropped.empty());

    // Onto the canvas: the block of the class, under the path text, where it was released.
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(12, 0));
    QTest::mouseMove(viewport, onCanvas);
    EXPECT_EQ(tree->viewport()->cursor().shape(), Qt::DragCopyCursor);
    // The result's icon follows the pointer over the window, its middle on the pointer's point.
    ASSERT_NE(bar.GetDragImage(), nullptr);
    EXPECT_TRUE(bar.GetDragImage()->isVisible());
    EXPECT_EQ(bar.GetDragImage()->parentWidget(), &window);
    EXPECT_EQ(bar.GetDragImage()->geometry(),
              QRect(canvas.mapTo(&window, QPoint(200, 150)) - QPoint(8, 8), QSize(16, 16)));
    Save(window, "search_bar_drag.png");
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onCanvas);
    EXPECT_EQ(bar.GetDragImage(), nullptr);
    ASSERT_EQ(host.dropped.size(), 1u);
    EXPECT_EQ(host.dropped[0].second, QPoint(200, 150));
    Qev::IBlock* added = patch->GetBlock(kIntGenerator);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added, host.dropped[0].first.get());
    EXPECT_STREQ(added->GetClass()->GetID(), "int_generator");
    EXPECT_EQ(patch->GetBlocks()->GetCount(), 1);
    host.dropped.clear();
}

TEST_F(SearchBarTest, TheCanvasObjectsFoundComeFirstWithTheLibraryViewsIconsAndADropAddsThem)
{
    BarBesideCanvas shown(host);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    CSearchBar& bar = shown.bar;
    CTreeCtrlEx* tree = bar.GetResultTree();
    const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };

    // "a" is in both names: the patch pin, then the label, then the classes.
    TypeAndEnter(bar, "a");
    ASSERT_GT(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "PatchPin");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Label");
    EXPECT_EQ(tree->GetItemTip(tree->topLevelItem(0)).value_or(""), QString::fromStdString(GuiObjectDescription(1)));
    EXPECT_EQ(tree->GetItemTip(tree->topLevelItem(1)).value_or(""), QString::fromStdString(GuiObjectDescription(0)));
    // The library view's pictures: the pin's and the label's, then each class's.
    EXPECT_EQ(image(tree->topLevelItem(0)->icon(0)), image(CatalogItemIcon(kPatchPinObjectBitmap, nullptr)));
    EXPECT_EQ(image(tree->topLevelItem(1)->icon(0)), image(CatalogItemIcon(kLabelObjectBitmap, nullptr)));
    EXPECT_NE(image(CatalogItemIcon(kPatchPinObjectBitmap, nullptr)), image(CatalogItemIcon(kLabelObjectBitmap, nullptr)));
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const SearchResult& result = bar.GetResults()[i];
        EXPECT_EQ(result.kind == CatalogItemKind::GuiObject, i < 2) << result.pathText;
        if (i >= 2) {
            const unsigned bitmap = CCatalogTree::IconBitmap(result.kind, result.guiObject, result.objectClass);
            EXPECT_EQ(image(tree->topLevelItem(i)->icon(0)), image(CatalogItemIcon(bitmap, result.objectClass)))
                << result.pathText;
        }
    }
    // By the description: only the patch pin, above the classes whose texts hold it.
    TypeAndEnter(bar, "input link");
    ASSERT_GE(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "PatchPin");
    TypeAndEnter(bar, "pin");
    ASSERT_GT(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "PatchPin");
    EXPECT_NE(tree->topLevelItem(1)->text(0), "Label");
    Save(bar, "search_bar_gui_objects.png");

    QWidget* viewport = tree->viewport();
    const QPoint start = tree->visualItemRect(tree->topLevelItem(0)).center();
    const QPoint onCanvas = viewport->mapFromGlobal(shown.canvas.mapToGlobal(QPoint(120, 90)));
    const auto dragToCanvas = [&] {
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + QPoint(12, 0));
        QTest::mouseMove(viewport, onCanvas);
    };
    // A canvas whose patch runs refuses them: the "no" cursor, nothing added.
    host.running = true;
    dragToCanvas();
    ASSERT_NE(bar.GetDragItem(), nullptr);
    EXPECT_EQ(bar.GetDragItem()->guiObject, 1);
    EXPECT_EQ(viewport->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onCanvas);
    EXPECT_TRUE(host.objects.empty());

    // Escape ends the drag wherever the keyboard focus is.
    host.running = false;
    dragToCanvas();
    ASSERT_NE(bar.GetDragItem(), nullptr);
    QTest::keyClick(bar.GetSearchBox()->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(bar.GetDragItem(), nullptr);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onCanvas);
    EXPECT_TRUE(host.objects.empty());
    // Another window taking the mouse ends it too.
    dragToCanvas();
    ASSERT_NE(bar.GetDragItem(), nullptr);
    shown.canvas.grabMouse();
    QTest::mouseMove(viewport, onCanvas + QPoint(5, 5));
    shown.canvas.releaseMouse();
    EXPECT_EQ(bar.GetDragItem(), nullptr);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onCanvas);
    EXPECT_TRUE(host.objects.empty());

    // Dropped: the patch pin where it was released, and no block.
    dragToCanvas();
    EXPECT_EQ(viewport->cursor().shape(), Qt::DragCopyCursor);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onCanvas);
    EXPECT_EQ(host.objects, (std::vector<std::pair<int, QPoint>>{{1, QPoint(120, 90)}}));
    EXPECT_TRUE(host.dropped.empty());
    EXPECT_EQ(patch->GetBlocks()->GetCount(), 0);
}

}  // namespace
}  // namespace qev::editor
