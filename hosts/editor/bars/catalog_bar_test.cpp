// The library view over a real kernel with the base catalogs: the tree and its
// tips, the filter combo, a locate, the description of the selection and the
// expansion brought back by a new bar. Off-screen and under Xvfb; screenshots
// go to the folder QEV_SCREENSHOT_DIR names.
#include "hosts/editor/bars/catalog_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>

#include <functional>

#include "common/files/scoped_env.h"
#include "common/files/settings_locations.h"
#include "common/files/xml_settings.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/testing_kernel.h"
#include "hosts/editor/interaction/tree_ctrl_ex.h"
#include "qev/ICatalog.h"
#include "qev/IKernel.h"
#include "qev/IKernelServices.h"

namespace qev::editor {
namespace {

using testing::EditorKernelTest;

void Save(QWidget& widget, const char* name)
{
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(widget, name);
}

class CatalogBarTest : public EditorKernelTest {
 protected:
    static void SetUpTestSuite()
    {
        EditorKernelTest::SetUpTestSuite();
        // The window fixture's blocks have no picture of their own, as every class of the others has.
        for (const char* module : {QEV_BASE_DATATYPES_MODULE, QEV_BASE_MODULE, QEV_BASE_MATH_MODULE, QEV_FIXTURE_MODULE})
            s_folder->Register(module);
    }
    void SetUp() override { ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text; }
    void TearDown() override { kernel.Shutdown(); }
    Qev::IKernelServices* Services() { return kernel.GetKernel()->GetKernelServices(); }

    CEditorKernel kernel{console};
};

TEST_F(CatalogBarTest, TheTreeShowsTheCatalogsFiltersThemAndLocatesAClass)
{
    CCatalogBar bar(settings);
    std::vector<CatalogDescription> descriptions;
    bar.onDescription = [&](const CatalogDescription& d) { descriptions.push_back(d); };
    int filterButton = 0;
    bar.onFilterButton = [&] { ++filterButton; };
    bar.resize(260, 420);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.windowTitle(), "Library View");
    EXPECT_EQ(bar.FilterCombo()->count(), settings.filters.GetCount());
    EXPECT_EQ(bar.FilterCombo()->currentText(), "(No Filter)");
    EXPECT_EQ(bar.Tree()->topLevelItemCount(), 0);  // empty until the catalogs are loaded

    bar.LoadCatalogs(Services(), nullptr);
    const int all = bar.Tree()->topLevelItemCount();
    ASSERT_GT(all, 2);
    QTreeWidgetItem* gui = bar.Tree()->topLevelItem(0);
    EXPECT_EQ(gui->text(0), "GUI Objects");
    EXPECT_EQ(bar.Tree()->GetItemTip(gui).value_or(""), "Decoration objects, not intervening in the patch execution");
    gui->setExpanded(true);
    if (QTreeWidgetItem* last = bar.Tree()->topLevelItem(all - 1))
        last->setExpanded(true);
    Save(bar, "catalog_bar.png");

    // A class of a base catalog: located, selected, described.
    Qev::IBlockClass* cls = Services()->GetBlockClass("kernel", "int_generator");
    ASSERT_NE(cls, nullptr);
    ASSERT_TRUE(bar.LocateClass(cls));
    EXPECT_EQ(bar.Tree()->currentItem()->text(0), cls->GetName());
    ASSERT_FALSE(descriptions.empty());
    EXPECT_EQ(descriptions.back().title, std::string("Block: ") + cls->GetName());

    // The kernel catalog's filter: fewer folders; the user catalogs: the kernel's libraries go.
    bar.FilterCombo()->setCurrentText("User Catalogs");
    EXPECT_EQ(settings.GetCurrentFilter().GetName().GetString(), std::string("User Catalogs"));
    EXPECT_LT(bar.Tree()->topLevelItemCount(), all);
    EXPECT_TRUE(bar.Tree()->topLevelItem(0)->isExpanded());  // kept through the rebuild
    Save(bar, "catalog_bar_user_catalogs.png");
    bar.FilterCombo()->setCurrentText("(No Filter)");
    EXPECT_EQ(bar.Tree()->topLevelItemCount(), all);

    QTest::mouseClick(bar.FilterButton(), Qt::LeftButton);
    EXPECT_EQ(filterButton, 1);

    // A GUI object's Locate: its item under every filter.
    bar.FilterCombo()->setCurrentText("User Catalogs");
    ASSERT_TRUE(bar.LocateGuiObject(1));
    EXPECT_EQ(bar.CatalogItemOf(bar.Tree()->currentItem()), bar.Model().FindGuiObject(1));
    EXPECT_FALSE(bar.LocateGuiObject(7));
    bar.FilterCombo()->setCurrentText("(No Filter)");
}

TEST_F(CatalogBarTest, ANewBarShowsTheBranchesTheLastOneLeftExpanded)
{
    tqc::testing::TestFolder folder;
    tqc::testing::ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").c_str());
    CTQXmlSettings store;
    OpenUserStore(store);
    CTQWinAppExt app(store);
    app.SetBaseKeyPath("Qevra");
    QString expanded;
    {
        CCatalogBar bar(settings);
        bar.LoadCatalogs(Services(), &app);
        QTreeWidgetItem* last = bar.Tree()->topLevelItem(bar.Tree()->topLevelItemCount() - 1);
        ASSERT_GT(last->childCount(), 0);
        last->setExpanded(true);
        expanded = last->text(0);
        bar.SaveTreeState(app);
    }
    EXPECT_TRUE(app.HasProfileEntry("CatalogBar\\ExpandedStatus", expanded.toUtf8().constData()));
    CCatalogBar bar(settings);
    bar.LoadCatalogs(Services(), &app);
    int shown = 0;
    for (int i = 0; i < bar.Tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = bar.Tree()->topLevelItem(i);
        EXPECT_EQ(item->isExpanded(), item->text(0) == expanded) << item->text(0).toStdString();
        shown += item->isExpanded();
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(CatalogBarTest, LocatingAClassTheFilterHidesAsksAndOnYesClearsTheFilter)
{
    CCatalogBar bar(settings);
    bar.LoadCatalogs(Services(), nullptr);
    // A class of a base catalog.
    const Qev::IObjectClass* base = nullptr;
    std::function<void(const std::vector<std::unique_ptr<CatalogItem>>&)> find = [&](const auto& items) {
        for (const auto& item : items) {
            if (!base && item->kind == CatalogItemKind::BlockClass &&
                std::string(item->object->GetCatalog()->GetID()) != "kernel")
                base = item->object;
            find(item->children);
        }
    };
    find(bar.Model().Roots());
    ASSERT_NE(base, nullptr);
    int asked = 0;
    bool answer = false;
    bar.askClearFilter = [&] {
        ++asked;
        return answer;
    };
    bar.FilterCombo()->setCurrentText("Kernel Catalog");
    EXPECT_FALSE(bar.LocateClass(base));  // No: the filter stays
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(bar.FilterCombo()->currentText(), "Kernel Catalog");
    answer = true;
    EXPECT_TRUE(bar.LocateClass(base));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(bar.FilterCombo()->currentText(), "(No Filter)");
    EXPECT_EQ(bar.CatalogItemOf(bar.Tree()->currentItem())->object, base);
}

// What the canvas of the drag tests takes and what drops added to it.
struct CanvasState {
    bool running = false;
    std::vector<std::string> calls;
};

class RecordingCanvas final : public ICatalogDropTarget {
 public:
    explicit RecordingCanvas(CanvasState& state) : m_state(state) {}
    bool AcceptsNewBlocks() const override { return !m_state.running; }
    void AddBlock(const char* catalogId, const char* classId, const char* label, double x, double y) override
    {
        m_state.calls.push_back(std::string(catalogId) + " " + classId + " " + label + " @" + std::to_string(int(x)) +
                                "," + std::to_string(int(y)));
    }
    void AddGuiObject(int kind, double x, double y) override
    {
        m_state.calls.push_back("gui " + std::to_string(kind) + " @" + std::to_string(int(x)) + "," +
                                std::to_string(int(y)));
    }

 private:
    CanvasState& m_state;
};

// Counts the Escape keys that reach a widget.
class EscapeCounter final : public QObject {
 public:
    int count = 0;

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The bar beside a canvas in one window, its tree open.
class DragScene {
 public:
    explicit DragScene(EditorSettings& settings, Qev::IKernelServices* services) : bar(settings, &window)
    {
        window.resize(700, 480);
        bar.setGeometry(0, 0, 300, 480);
        canvas.setGeometry(320, 0, 380, 480);
        canvas.setAutoFillBackground(true);
        bar.dropPlaceAt = [this](QWidget* widget, QPoint global) {
            CatalogDropPlace place;
            if (widget == &canvas) {
                const QPoint point = canvas.mapFromGlobal(global);
                place = {std::make_unique<RecordingCanvas>(target), double(point.x()), double(point.y())};
            }
            return place;
        };
        bar.LoadCatalogs(services, nullptr);
        bar.Tree()->expandAll();
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    ~DragScene() { bar.EndDrag(); }
    QWidget* Viewport() const { return bar.Tree()->viewport(); }
    QPoint OnCanvas(QPoint point) const { return Viewport()->mapFromGlobal(canvas.mapToGlobal(point)); }
    // Presses on the item and moves until the tree starts its drag.
    void StartDrag(QTreeWidgetItem* item)
    {
        bar.Tree()->scrollToItem(item);
        const QPoint start = bar.Tree()->visualItemRect(item).center();
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(Viewport(), start + QPoint(2, 0));
        QTest::mouseMove(Viewport(), start + QPoint(QApplication::startDragDistance() + 8, 0));
    }
    static Qt::CursorShape Cursor()
    {
        return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::BitmapCursor;
    }

    QWidget window;
    CCatalogBar bar;
    QWidget canvas{&window};
    CanvasState target;
    bool exposed = false;
};

TEST_F(CatalogBarTest, AClassDraggedOntoACanvasAddsItsBlockUnderItsPathWhereItWasReleased)
{
    DragScene scene(settings, Services());
    ASSERT_TRUE(scene.exposed);
    [[maybe_unused]] auto& [window, bar, canvas, target, exposed] = scene;
    Qev::IBlockClass* cls = Services()->GetBlockClass("kernel", "int_generator");
    ASSERT_NE(cls, nullptr);
    QTreeWidgetItem* item = bar.ItemOf(bar.Model().FindClass(cls));
    ASSERT_NE(item, nullptr);

    // A folder does not go.
    scene.StartDrag(bar.Tree()->topLevelItem(0));
    EXPECT_EQ(bar.DragItem(), nullptr);
    QTest::mouseRelease(scene.Viewport(), Qt::LeftButton, {}, scene.OnCanvas({50, 50}));

    scene.StartDrag(item);
    ASSERT_NE(bar.DragItem(), nullptr);
    EXPECT_EQ(bar.DragItem()->object, cls);
    EXPECT_EQ(bar.Tree()->currentItem(), item);  // the dragged item is selected
    EXPECT_EQ(QWidget::mouseGrabber(), scene.Viewport());
    EXPECT_EQ(DragScene::Cursor(), Qt::ForbiddenCursor);  // over the tree
    // The item's icon follows the pointer over the window, its middle on the pointer's point.
    QTest::mouseMove(scene.Viewport(), scene.OnCanvas({120, 90}));
    ASSERT_NE(bar.DragImage(), nullptr);
    EXPECT_TRUE(bar.DragImage()->isVisible());
    EXPECT_EQ(bar.DragImage()->parentWidget(), &window);
    EXPECT_EQ(bar.DragImage()->geometry(), QRect(canvas.mapTo(&window, QPoint(120, 90)) - QPoint(8, 8), QSize(16, 16)));
    EXPECT_EQ(DragScene::Cursor(), Qt::ArrowCursor);  // over a canvas that takes it
    Save(window, "catalog_bar_drag.png");
    QTest::mouseRelease(scene.Viewport(), Qt::LeftButton, {}, scene.OnCanvas({120, 90}));
    EXPECT_EQ(bar.DragItem(), nullptr);
    EXPECT_EQ(bar.DragImage(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(QWidget::mouseGrabber(), scene.Viewport());
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{std::string("kernel int_generator GUI Objects.") + cls->GetName() + " @120,90"}));
}

TEST_F(CatalogBarTest, EscapeAClickOrARunningPatchEndTheDragWithoutADropAndALabelGoesWhereReleased)
{
    DragScene scene(settings, Services());
    ASSERT_TRUE(scene.exposed);
    [[maybe_unused]] auto& [window, bar, canvas, target, exposed] = scene;
    Qev::IBlockClass* cls = Services()->GetBlockClass("kernel", "int_generator");
    QTreeWidgetItem* item = bar.ItemOf(bar.Model().FindClass(cls));
    ASSERT_NE(item, nullptr);
    QLineEdit other(&window);
    other.setGeometry(320, 440, 100, 30);
    other.show();
    other.setFocus();
    EscapeCounter escapes;
    other.installEventFilter(&escapes);

    // Escape, wherever the focus is, ends the drag; the key reaches no window.
    scene.StartDrag(item);
    ASSERT_NE(bar.DragItem(), nullptr);
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_EQ(bar.DragItem(), nullptr);
    EXPECT_EQ(escapes.count, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::mouseRelease(scene.Viewport(), Qt::LeftButton, {}, scene.OnCanvas({60, 60}));
    // After the drag Escape goes where it goes.
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_EQ(escapes.count, 2);

    // A second button press ends it.
    scene.StartDrag(item);
    ASSERT_NE(bar.DragItem(), nullptr);
    QTest::mousePress(scene.Viewport(), Qt::LeftButton, {}, scene.OnCanvas({60, 60}));
    EXPECT_EQ(bar.DragItem(), nullptr);
    QTest::mouseRelease(scene.Viewport(), Qt::LeftButton, {}, scene.OnCanvas({60, 60}));

    // Another application taking over ends it.
    scene.StartDrag(item);
    ASSERT_NE(bar.DragItem(), nullptr);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_EQ(bar.DragItem(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::mouseRelease(scene.Viewport(), Qt::LeftButton, {}, scene.OnCanvas({60, 60}));

    // Over the canvas of a running patch: "no", and the release adds nothing.
    target.running = true;
    scene.StartDrag(item);
    QTest::mouseMove(scene.Viewport(), scene.OnCanvas({70, 70}));
    EXPECT_EQ(DragScene::Cursor(), Qt::ForbiddenCursor);
    QTest::mouseRelease(scene.Viewport(), Qt::LeftButton, {}, scene.OnCanvas({70, 70}));
    EXPECT_EQ(bar.DragItem(), nullptr);

    EXPECT_TRUE(target.calls.empty());

    // A GUI object: the label where it was released.
    target.running = false;
    scene.StartDrag(bar.ItemOf(bar.Model().FindGuiObject(0)));
    QTest::mouseMove(scene.Viewport(), scene.OnCanvas({80, 80}));
    EXPECT_EQ(DragScene::Cursor(), Qt::ArrowCursor);
    QTest::mouseRelease(scene.Viewport(), Qt::LeftButton, {}, scene.OnCanvas({80, 80}));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"gui 0 @80,80"}));
}

// An item pressed at the tree's edge and dragged away leaves the tree as it
// was after the drop: the tree neither scrolls by itself nor selects another
// item, where it went on scrolling, a row every few hundredths of a second (the
// press and the first move had started its own selection by the mouse, which
// the drop, never seen by it, did not end).
TEST_F(CatalogBarTest, AnItemDraggedFromTheTreesEdgeLeavesTheTreeStillAfterTheDrop)
{
    DragScene scene(settings, Services());
    ASSERT_TRUE(scene.exposed);
    [[maybe_unused]] auto& [window, bar, canvas, target, exposed] = scene;
    QTreeWidget& tree = *bar.Tree();
    // A class in the middle of the tree, on the last row of a short tree,
    std::vector<const CatalogItem*> classes;
    std::function<void(const std::vector<std::unique_ptr<CatalogItem>>&)> walk = [&](const auto& items) {
        for (const auto& entry : items) {
            if (entry->kind == CatalogItemKind::BlockClass)
                classes.push_back(entry.get());
            walk(entry->children);
        }
    };
    walk(bar.Model().Roots());
    ASSERT_GE(classes.size(), 10u);
    QTreeWidgetItem* item = bar.ItemOf(classes[classes.size() / 2]);
    ASSERT_NE(item, nullptr);
    // the item's row, within the margin where the tree scrolls towards the pointer.
    bar.resize(bar.width(), 160);
    QApplication::processEvents();
    tree.scrollToItem(item, QAbstractItemView::PositionAtBottom);
    ASSERT_GT(tree.verticalScrollBar()->value(), 0);
    ASSERT_LT(scene.Viewport()->height() - tree.visualItemRect(item).center().y(), tree.autoScrollMargin());
    scene.StartDrag(item);
    ASSERT_NE(bar.DragItem(), nullptr);
    QTest::mouseMove(scene.Viewport(), scene.OnCanvas({60, 5}));
    QTest::mouseRelease(scene.Viewport(), Qt::LeftButton, {}, scene.OnCanvas({60, 5}));
    ASSERT_EQ(target.calls.size(), 1u);
    // The pointer stays on the canvas, level with the tree's first row.
    QCursor::setPos(canvas.mapToGlobal(QPoint(60, 5)));
    const int scrolled = tree.verticalScrollBar()->value();
    EXPECT_FALSE(QTest::qWaitFor(
        [&] { return tree.verticalScrollBar()->value() != scrolled || tree.currentItem() != item; }, 400))
        << "scrolled from " << scrolled << " to " << tree.verticalScrollBar()->value();
}

TEST_F(CatalogBarTest, TheIconsAreTheBarsPicturesOrTheClassesOwnAndTheTipsComeWithTheToolTips)
{
    DragScene scene(settings, Services());
    ASSERT_TRUE(scene.exposed);
    [[maybe_unused]] auto& [window, sceneBar, canvas, target, exposed] = scene;
    auto& bar = sceneBar;  // a plain name for the lambdas: clang 14 lambdas capture no structured binding
    const auto iconImage = [&](const CatalogItem* item) {
        return bar.ItemOf(item)->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const CatalogItem* folder = bar.Model().Roots().front().get();
    const QImage gui = iconImage(folder);
    ASSERT_EQ(gui.size(), QSize(16, 16));
    EXPECT_EQ(gui.pixel(0, 0), qRgb(255, 255, 255)) << "the key colour shows white";
    EXPECT_EQ(gui.pixel(5, 8), qRgb(255, 255, 255)) << "the GUI objects folder's window";
    EXPECT_EQ(gui.pixel(1, 5), qRgb(240, 200, 80)) << "the folder";
    const CatalogItem* library = bar.Model().Roots().back().get();
    ASSERT_EQ(library->kind, CatalogItemKind::Library);
    EXPECT_EQ(iconImage(library).pixel(5, 8), qRgb(240, 200, 80)) << "a plain folder";
    EXPECT_NE(iconImage(bar.Model().FindGuiObject(0)), iconImage(bar.Model().FindGuiObject(1)));
    // Every block class has a picture of its own, and the tree shows it: two
    // classes read apart.
    const CatalogItem* own = nullptr;
    const CatalogItem* other = nullptr;
    const CatalogItem* plain = nullptr;
    std::function<void(const std::vector<std::unique_ptr<CatalogItem>>&)> find = [&](const auto& items) {
        for (const auto& item : items) {
            if (item->kind == CatalogItemKind::BlockClass && item->object->GetBitmap()) {
                if (!own)
                    own = item.get();
                else if (!other && item->object != own->object)
                    other = item.get();
            }
            if (item->kind == CatalogItemKind::BlockClass && !item->object->GetBitmap() && !plain)
                plain = item.get();
            find(item->children);
        }
    };
    find(bar.Model().Roots());
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(plain, nullptr) << plain->object->GetID();
    EXPECT_EQ(CCatalogTree::IconBitmap(*own), 0u);
    EXPECT_EQ(CCatalogTree::IconBitmap(*other), 0u);
    EXPECT_NE(iconImage(own), iconImage(other));
    Save(bar, "catalog_bar_icons.png");

    // The tips: off at first, on with the bar's tooltips.
    QTreeWidgetItem* item = bar.ItemOf(folder);
    const QPoint at = bar.Tree()->visualItemRect(item).topLeft() + QPoint(30, 5);
    const auto hover = [&] {
        QHelpEvent help(QEvent::ToolTip, at, scene.Viewport()->mapToGlobal(at));
        QApplication::sendEvent(scene.Viewport(), &help);
        return bar.Tree()->ShownTip() != nullptr;
    };
    EXPECT_FALSE(hover());
    EXPECT_EQ(bar.FilterButton()->toolTip(), "");
    bar.EnableBarToolTips(true);
    EXPECT_TRUE(hover());
    EXPECT_EQ(bar.FilterButton()->toolTip(), "Manage Filters");
    bar.onFilterButton = [&] { bar.FilterButton()->setToolTip("changed"); };
    QTest::mouseClick(bar.FilterButton(), Qt::LeftButton);
    EXPECT_EQ(bar.FilterButton()->toolTip(), "Manage Filters");  // applied again after the options
    bar.EnableBarToolTips(false);
    EXPECT_FALSE(hover());
    EXPECT_EQ(bar.FilterButton()->toolTip(), "");

    // A rebuild leaves no wait cursor and the tree painting again; a drag running then ends.
    scene.StartDrag(bar.ItemOf(own));
    ASSERT_NE(bar.DragItem(), nullptr);
    bar.RefreshTree();
    EXPECT_EQ(bar.DragItem(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(bar.Tree()->updatesEnabled());
}

}  // namespace
}  // namespace qev::editor
