// The main window under the toolkit, driven as its user would: menus, keys,
// the zoom box, dropped files, the recent files, many windows, tabs, bars
// resized, floated and docked again, and the layout kept between starts.
#include "hosts/editor/frame/main_frame.h"

#include "hosts/editor/bars/window_list_dlg.h"

#include <gtest/gtest.h>

#include <array>

#include <QAbstractButton>
#include <QApplication>
#include <QStyleOptionMenuItem>
#include <QPainter>
#include <QDir>
#include <QDropEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QScreen>
#include <QTabBar>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "common/files/screenshot_path.h"
#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/widgets/draw_view_widget.h"

namespace qev::editor {
namespace {

namespace fs = std::filesystem;

class FakeDocument final : public IFrameDocument {
 public:
    explicit FakeDocument(std::string path) : path(std::move(path)) {}
    std::string GetTitle() const override { return fs::path(path).filename().string(); }
    std::string GetPathName() const override { return path; }
    bool IsModified() const override { return modified; }
    bool IsRunning() const override { return running; }
    std::int64_t GetRunTime() const override { return runTime; }
    std::string path;
    bool modified = false;
    bool running = false;
    std::int64_t runTime = 0;
    CTQDrawView view;
};

// The application's part: documents made for files that exist, errors recorded.
class FakeHost final : public IMainFrameHost {
 public:
    explicit FakeHost(const fs::path& store) : m_store(store.c_str(), false), m_app(m_store)
    {
        m_app.SetBaseKeyPath("Qevra");
    }
    CTQWinAppExt& GetProfile() override { return m_app; }
    bool ShiftAtStart() const override { return shiftAtStart; }
    bool IsShiftHeld() const override { return shiftAtClose; }
    bool OpenDocumentFile(const std::string& path) override
    {
        opened.push_back(path);
        if (!fs::is_regular_file(path)) {
            errors.push_back("cannot open " + path);
            return false;
        }
        documents.push_back(std::make_unique<FakeDocument>(path));
        frame->AddChildFrame(*documents.back(), documents.back()->view);
        return true;
    }
    bool OnCommand(unsigned id, IFrameDocument*) override
    {
        commands.push_back(id);
        return id == ID_SYSTEM_START;
    }
    std::optional<CommandState> GetCommandState(unsigned id, IFrameDocument* active) override
    {
        if (id == ID_SYSTEM_START)
            return CommandState{active != nullptr, false};
        return std::nullopt;
    }
    void ErrorBox(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> GetToolTitles() const override { return tools; }
    void OnChildFrameClosed(IFrameDocument& document) override
    {
        closed.push_back(document.GetTitle());
    }
    void Save() { m_store.Save(); }

    CMainFrame* frame = nullptr;
    bool shiftAtStart = false;
    bool shiftAtClose = false;
    std::vector<std::unique_ptr<FakeDocument>> documents;
    std::vector<std::string> opened, errors, closed, tools;
    std::vector<unsigned> commands;

 private:
    CTQXmlSettings m_store;
    CTQWinAppExt m_app;
};

class MainFrameTest : public ::testing::Test {
 protected:
    static void SetUpTestSuite()
    {
        tqc::XmlInitialize();
        RegisterEditorStrings(nullptr);
        QApplication::setStyle(new CTQMenuStyle);
    }
    static void TearDownTestSuite() { tqc::XmlTerminate(); }

    void SetUp() override
    {
        for (const char* name : {"a.qevx", "b.qevx", "c.qevx"})
            std::ofstream(folder / name) << "<patch/>";
    }

    // A main window on the store, made and shown.
    std::unique_ptr<CMainFrame> Start(FakeHost& host)
    {
        auto frame = std::make_unique<CMainFrame>(host);
        host.frame = frame.get();
        EXPECT_TRUE(frame->Create());
        frame->ShowFrame();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        return frame;
    }

    std::string Path(const char* name) const { return folder / name; }

    tqc::testing::TestFolder folder;
};

QAction* OpenMenu(CMainFrame& frame, const char* title)
{
    CTQMenu* menu = frame.GetMenu(title);
    EXPECT_NE(menu, nullptr) << title;
    if (!menu)
        return nullptr;
    QAction* entry = menu->menuAction();
    frame.menuBar()->setActiveAction(entry);
    QTest::qWait(150);
    return entry;
}

TEST_F(MainFrameTest, MenuTextsShowTheirKeysInTheMenusOrder)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    ASSERT_TRUE(host.OpenDocumentFile(Path("a.qevx")));
    CTQMenu* file = frame->GetMenu("&File");
    CTQMenu* edit = frame->GetMenu("&Edit");
    CTQMenu* system = frame->GetMenu("&System");
    ASSERT_TRUE(file && edit && system);
    EXPECT_EQ(file->FindCommand(ID_FILE_SAVE)->text(), "&Save\tCtrl+S");
    EXPECT_EQ(file->FindCommand(ID_SAVE_ALL)->text(), "Save A&ll\tCtrl+Shift+S");
    EXPECT_EQ(system->FindCommand(ID_SYSTEM_STOP)->text(), "&Stop\tCtrl+F5");
    EXPECT_FALSE(file->FindCommand(ID_FILE_SAVE)->icon().isNull());  // the toolbar's picture
    // The Edit menu holds the view's commands, each key once, the frame's first.
    ASSERT_NE(edit->FindCommand(ID_EDIT_UNDO), nullptr);
    EXPECT_EQ(edit->FindCommand(ID_EDIT_UNDO)->text(), "&Undo\tCtrl+Z, Alt+Backspace");
    EXPECT_EQ(edit->FindCommand(ID_EDIT_UNDO)->shortcuts().size(), 2);
    // A typed mnemonic runs the first item that has it: "&Stop" comes after "&Start".
    OpenMenu(*frame, "&System");
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_EQ(popup, system);
    host.commands.clear();
    QTest::keyClick(popup, Qt::Key_S);
    EXPECT_EQ(host.commands, std::vector<unsigned>{ID_SYSTEM_START});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}


// A menu item as the flat look draws it, on a picture of its own.
// A menu item of the option drawn by the application's style on a magenta ground.
QImage Drawn(QStyle::ControlElement element, QStyleOptionMenuItem& option)
{
    option.font = QApplication::font();
    option.palette = QApplication::palette();
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    QApplication::style()->drawControl(element, &option, &painter, nullptr);
    return image;
}

QImage DrawnMenuItem(const QString& text, const QIcon& icon, bool enabled, bool selected, bool checked)
{
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, 220, 22);
    option.state = QStyle::State_None;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    if (selected)
        option.state |= QStyle::State_Selected;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = checked ? QStyleOptionMenuItem::NonExclusive : QStyleOptionMenuItem::NotCheckable;
    option.checked = checked;
    option.icon = icon;
    option.text = text;
    return Drawn(QStyle::CE_MenuItem, option);
}

TEST_F(MainFrameTest, TheFlatLookDrawsTheTextsAroundTheTabsAndDisabledPicturesAsSilhouettes)
{
    const QIcon none;
    // The text before the first tab at the left, the part after the last tab at the right.
    const QImage twoTabs = DrawnMenuItem("&Open\tmiddle\tCtrl+O", none, true, false, false);
    EXPECT_EQ(twoTabs, DrawnMenuItem("&Open\t\tCtrl+O", none, true, false, false));
    EXPECT_NE(twoTabs, DrawnMenuItem("&Open\tCtrl+X", none, true, false, false));
    EXPECT_NE(twoTabs, DrawnMenuItem("&Open", none, true, false, false));

    // The picture's place in the icon column and the picture itself.
    const QIcon icon = ToolbarImage(IDR_MAINFRAME, 2);
    const QImage picture = icon.pixmap(QSize(16, 15), QIcon::Normal).toImage();
    ASSERT_FALSE(picture.isNull());
    const QPoint at(6, (22 - 15) / 2);
    const auto colours = [&](const QImage& drawn, QPoint offset) {
        std::set<QRgb> seen;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) == 255)
                    seen.insert(drawn.pixel(at + offset + QPoint(x, y)));
        return seen.size();
    };
    // Is the picture drawn as it is, at its place moved by `offset`?
    const auto asItIs = [&](const QImage& drawn, QPoint offset) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) == 255 && drawn.pixel(at + offset + QPoint(x, y)) != picture.pixel(x, y))
                    return false;
        return true;
    };
    ASSERT_GT(colours(picture, -at), 2u);  // a picture of several colours
    const struct {
        const char* item;
        bool enabled, selected, checked;
        bool flat;            // one colour where the picture is
        QPoint pictureShift;  // where the picture stands as it is (unless flat)
    } cases[] = {
        {"plain", true, false, false, false, {0, 0}},
        {"disabled", false, false, false, true, {}},
        {"disabled and selected", false, true, false, true, {}},
        {"selected: raised", true, true, false, false, {-1, -1}},
        {"selected and checked: not raised", true, true, true, false, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const QImage drawn = DrawnMenuItem("&Save\tCtrl+S", icon, c.enabled, c.selected, c.checked);
        if (c.flat) {
            EXPECT_EQ(colours(drawn, {}), 1u);
        } else {
            EXPECT_TRUE(asItIs(drawn, c.pictureShift));
        }
    }
}

// The screen kept as <name>.png in the screenshot folder, if there is one.
void Shot(QWidget& window, const char* name)
{
    const std::string path = tqc::testing::ScreenshotPath(std::string(name) + ".png");
    if (path.empty())
        return;
    QTest::qWait(300);
    QScreen* screen = window.screen();
    // The whole screen shows the open menus and floating bars too.
    screen->grabWindow(0).save(QString::fromStdString(path));
}

void CloseMenus(CMainFrame& frame)
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    frame.menuBar()->setActiveAction(nullptr);
    QApplication::processEvents();
}

// A menu-bar entry drawn by the flat look in a rectangle of its own.
QImage DrawnBarEntry(const QString& text, QStyle::State state, QSize size = {60, 22})
{
    QStyleOptionMenuItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = state;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = text;
    return Drawn(QStyle::CE_MenuBarItem, option);
}

// The drawing rules of the flat look read off its pixels, with the colours
// worked out from the rules themselves on the system colours: each channel
// of a mix or a darkening rounded to the nearest. (On the toolkit's own
// colours, window white, button face 239 and highlight (48, 140, 198), the
// unselected box is (215, 228, 236).)
TEST_F(MainFrameTest, TheFlatLookPaintsCheckBoxesPressedShadowsAndUnderlinesByItsRules)
{
    const auto mulDiv = [](int a, int b, int c) { return (a * b + c / 2) / c; };
    const auto rgb = [](const QImage& image, int x, int y) {
        const QColor pixel = image.pixelColor(x, y);
        return std::array<int, 3>{pixel.red(), pixel.green(), pixel.blue()};
    };
    const auto sys = [](int index) {
        const COLORREF c = tqc::GetSysColor(index);
        return std::array<int, 3>{GetRValue(c), GetGValue(c), GetBValue(c)};
    };
    const std::array<int, 3> window = sys(COLOR_WINDOW), face = sys(COLOR_BTNFACE), highlight = sys(COLOR_HIGHLIGHT);
    const auto mix = [&](std::array<int, 3> a, std::array<int, 3> b, int partOfA) {
        std::array<int, 3> out{};
        for (int i = 0; i < 3; ++i)
            out[i] = mulDiv(partOfA, a[i], partOfA == 86 ? 100 : 10) + mulDiv(partOfA == 86 ? 14 : 3, b[i], partOfA == 86 ? 100 : 10);
        return out;
    };
    const std::array<int, 3> column = mix(face, window, 86);           // C
    const std::array<int, 3> selection = mix(window, highlight, 7);    // S

    // A checked item's box: C mixed with the highlight, S mixed with it when
    // selected; its frame the highlight. (2, 2) is within the frame, clear
    // of the check mark.
    const QIcon none;
    const QImage plain = DrawnMenuItem("&Grid", none, true, false, true);
    const QImage selected = DrawnMenuItem("&Grid", none, true, true, true);
    EXPECT_EQ(rgb(plain, 3, 3), mix(column, highlight, 86));
    EXPECT_EQ(rgb(selected, 3, 3), mix(selection, highlight, 86));
    EXPECT_EQ(rgb(plain, 1, 1), highlight);
    EXPECT_EQ(rgb(selected, 1, 1), highlight);

    // The pressed entry's shadow in its 4 columns at the right: the first
    // four rows in the menu's colour, then darkened by 6 k, 12 k, 18 k, 24 k,
    // then 30 k to the bottom.
    const QSize size(60, 22);
    const QImage pressed =
        DrawnBarEntry("&Edit", QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Sunken, size);
    const auto darken = [&](int amount) {
        std::array<int, 3> out{};
        for (int i = 0; i < 3; ++i)
            out[i] = mulDiv(face[i], 255 - amount, 255);
        return out;
    };
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const int x = size.width() - k;
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(rgb(pressed, x, y), face) << y;
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(rgb(pressed, x, 4 + row), darken(6 * k * (row + 1))) << 4 + row;
        for (int y = 8; y < size.height(); ++y)
            EXPECT_EQ(rgb(pressed, x, y), darken(30 * k)) << y;
    }
    // Only the pressed entry has one.
    const QImage hot = DrawnBarEntry("&Edit", QStyle::State_Enabled | QStyle::State_Selected, size);
    EXPECT_EQ(rgb(hot, size.width() - 1, 12), face);

    // Underlines hidden until the keyboard is used: "&Edit" is drawn as
    // "Edit", then with its E underlined.
    CTQMenuStyle::ShowKeyboardCues(false);
    const QImage hidden = DrawnBarEntry("&Edit", QStyle::State_Enabled);
    EXPECT_EQ(hidden, DrawnBarEntry("Edit", QStyle::State_Enabled));
    EXPECT_EQ(DrawnMenuItem("&Open", none, true, false, false), DrawnMenuItem("Open", none, true, false, false));
    CTQMenuStyle::ShowKeyboardCues(true);
    EXPECT_NE(DrawnBarEntry("&Edit", QStyle::State_Enabled), hidden);
    EXPECT_NE(DrawnMenuItem("&Open", none, true, false, false), DrawnMenuItem("Open", none, true, false, false));
    CTQMenuStyle::ShowKeyboardCues(false);

    // In the window: the menu bar shows no underline until Alt is pressed.
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    QMenuBar* bar = frame->menuBar();
    const QImage before = bar->grab().toImage();
    QTest::keyPress(frame.get(), Qt::Key_Alt);
    QTest::keyRelease(frame.get(), Qt::Key_Alt);
    QApplication::processEvents();
    EXPECT_TRUE(CTQMenuStyle::KeyboardCuesShown());
    EXPECT_NE(bar->grab().toImage(), before);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 2, bar->height() / 2));
    QApplication::processEvents();
    EXPECT_FALSE(CTQMenuStyle::KeyboardCuesShown());
    CloseMenus(*frame);
}


TEST_F(MainFrameTest, ATypedZoomOutsideTenTo800IsRefusedAndAValidOneZoomsEveryViewOfTheDocument)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    ASSERT_TRUE(host.OpenDocumentFile(Path("a.qevx")));
    QLineEdit* edit = frame->GetZoomBox()->lineEdit();
    struct Case {
        const char* typed;
        bool refused;
        double zoom;
    } cases[] = {{"5", true, 1.0}, {"abc", true, 1.0}, {"150 %", false, 1.5}, {"801", true, 1.5}, {"10", false, 0.1}};
    for (const Case& c : cases) {
        host.errors.clear();
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(!host.errors.empty(), c.refused) << c.typed;
        if (c.refused) {
            EXPECT_EQ(host.errors.front(), "Insert a valid number between 10 and 800");
        }
        EXPECT_DOUBLE_EQ(frame->GetActiveView()->GetZoom(), c.zoom) << c.typed;
    }
    EXPECT_EQ(frame->GetZoomBox()->currentText(), "10%");
}

// Typed as a user types: the zoom box clicked, its text selected and the keys
// given to the window, where the toolkit's completion would see them.
TEST_F(MainFrameTest, ZoomsTypedThroughTheWindowAreReadAsTypedAndOutsideTenTo800Refused)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    ASSERT_TRUE(host.OpenDocumentFile(Path("a.qevx")));
    QComboBox* box = frame->GetZoomBox();
    QLineEdit* edit = box->lineEdit();
    QWindow* window = frame->windowHandle();
    struct Case {
        const char* typed;
        bool refused;
        double zoom;
    } cases[] = {{"5", true, 1.0}, {"15", false, 0.15}, {"20", false, 0.2}, {"250", false, 2.5}, {"900", true, 2.5}};
    for (const Case& c : cases) {
        host.errors.clear();
        tqc::testing::ClickAt(edit, edit->rect().center());
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const char* k = c.typed; *k; ++k)
            QTest::keyClick(window, *k);
        EXPECT_EQ(edit->text(), c.typed);
        QTest::keyClick(window, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(host.errors, c.refused ? std::vector<std::string>{"Insert a valid number between 10 and 800"}
                                         : std::vector<std::string>{})
            << c.typed;
        EXPECT_DOUBLE_EQ(frame->GetActiveView()->GetZoom(), c.zoom) << c.typed;
        // The box shows the view's zoom again, refused or not.
        EXPECT_EQ(box->currentText().toStdString(), std::to_string(static_cast<int>(c.zoom * 100)) + "%") << c.typed;
    }
}

TEST_F(MainFrameTest, AFileDroppedOnTheWindowOpensAndOpensAgainFromTheRecentFiles)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    auto drop = [&](const std::vector<std::string>& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const auto& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        data->setUrls(urls);
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(200, 200), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &event);
        delete data;
    };
    drop({Path("a.qevx"), Path("missing.qevx")});
    ASSERT_EQ(frame->GetChildFrames().size(), 1u);
    EXPECT_EQ(frame->GetActiveChild()->windowTitle(), "a.qevx");
    EXPECT_EQ(host.errors, std::vector<std::string>{"cannot open " + Path("missing.qevx")});
    EXPECT_EQ(frame->GetRecentFiles().GetFiles(), std::vector<std::string>{Path("a.qevx")});
    // Closed, then opened from the File menu's recent files.
    frame->GetActiveChild()->close();
    QTest::qWait(50);
    EXPECT_TRUE(frame->GetChildFrames().empty());
    EXPECT_EQ(host.closed, std::vector<std::string>{"a.qevx"});
    OpenMenu(*frame, "&File");
    QAction* recent = frame->GetMenu("&File")->FindCommand(ID_FILE_MRU_FILE1);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), "&1 a.qevx");
    EXPECT_TRUE(recent->isEnabled());
    Shot(*frame, "recent_files");
    CTQMenu* fileMenu = frame->GetMenu("&File");
    tqc::testing::MoveTo(fileMenu, fileMenu->actionGeometry(recent).center());
    tqc::testing::ClickAt(fileMenu, fileMenu->actionGeometry(recent).center());
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    CloseMenus(*frame);
    ASSERT_EQ(frame->GetChildFrames().size(), 1u);
    EXPECT_EQ(host.opened.back(), Path("a.qevx"));
    // The Open button's drop-down lists the same files.
    frame->GetOpenMenu()->popup(frame->mapToGlobal(QPoint(40, 60)));
    QTest::qWait(100);
    ASSERT_NE(frame->GetOpenMenu()->FindCommand(ID_FILE_MRU_FILE1), nullptr);
    EXPECT_EQ(frame->GetOpenMenu()->FindCommand(ID_FILE_MRU_FILE1)->text(), "&1 a.qevx");
    Shot(*frame, "open_drop_down");
    frame->GetOpenMenu()->close();
}

TEST_F(MainFrameTest, TenPatchesOpenGiveTheWindowListEntry)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    for (int i = 0; i < 10; ++i) {
        const std::string name = "p" + std::to_string(i) + ".qevx";
        std::ofstream(folder / name) << "<patch/>";
        ASSERT_TRUE(host.OpenDocumentFile(Path(name.c_str())));
        CTQMenu* window = frame->GetMenu("&Window");
        ASSERT_NE(window, nullptr);
        OpenMenu(*frame, "&Window");
        QAction* list = window->FindCommand(ID_WINDOW_LIST);
        EXPECT_EQ(list != nullptr, i == 9) << i + 1 << " windows";
        if (i == 9) {
            EXPECT_EQ(list->text(), "&Windows...");
            EXPECT_TRUE(list->isEnabled());
            Shot(*frame, "window_menu_ten");
        }
        CloseMenus(*frame);
    }
    // The list dialog activates the window chosen.
    QTimer::singleShot(200, [] {
        auto* dialog = qobject_cast<CTQMDIWindowListDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetList()->count(), 10);
        dialog->GetList()->clearSelection();
        dialog->GetList()->item(2)->setSelected(true);
        dialog->GetButton(1008)->click();
    });
    frame->OnCommand(ID_WINDOW_LIST);
    EXPECT_EQ(frame->GetActiveChild()->windowTitle(), "p2.qevx");
}

TEST_F(MainFrameTest, TabsGoOnAndOffAndNewChildrenFollowTheMaximiseRule)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    ASSERT_TRUE(frame->AreMDITabsOn());
    ASSERT_TRUE(host.OpenDocumentFile(Path("a.qevx")));
    ASSERT_TRUE(host.OpenDocumentFile(Path("b.qevx")));
    auto* tabs = frame->GetWorkspace()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "b.qevx");
    // Titles follow the document within the title interval.
    host.documents[1]->modified = true;
    host.documents[1]->running = true;
    QTest::qWait(700);
    EXPECT_EQ(tabs->tabText(1), "b.qevx* - <RUNNING>");
    Shot(*frame, "tabs_on");
    frame->OnCommand(ID_VIEW_MDI_TABS);
    QTest::qWait(50);
    EXPECT_FALSE(frame->AreMDITabsOn());
    EXPECT_FALSE(frame->GetCommandState(ID_VIEW_MDI_TABS).checked);
    for (QTabBar* bar : frame->GetWorkspace()->findChildren<QTabBar*>())
        EXPECT_FALSE(bar->isVisible());
    // Restoring the maximised child: the next one opens at its normal size.
    CChildFrame* b = frame->GetActiveChild();
    ASSERT_TRUE(b->isMaximized());
    b->showNormal();
    EXPECT_FALSE(frame->GetMaximizeRule().MaximizeChildren());
    ASSERT_TRUE(host.OpenDocumentFile(Path("c.qevx")));
    EXPECT_FALSE(frame->GetActiveChild()->isMaximized());
    frame->GetActiveChild()->showMaximized();
    EXPECT_TRUE(frame->GetMaximizeRule().MaximizeChildren());
    Shot(*frame, "tabs_off");
    frame->OnCommand(ID_VIEW_MDI_TABS);
    QTest::qWait(50);
    EXPECT_TRUE(frame->AreMDITabsOn());
    tabs = frame->GetWorkspace()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 3);
}

// A hidden window loses its tab at the next update; shown again, it gets a new
// tab at the end.
TEST_F(MainFrameTest, AHiddenWindowLosesItsTabAndShownAgainGetsOneAtTheEnd)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    for (const char* name : {"a.qevx", "b.qevx", "c.qevx"})
        ASSERT_TRUE(host.OpenDocumentFile(Path(name)));
    auto* tabs = frame->GetWorkspace()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    const auto texts = [&] {
        std::vector<std::string> shown;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                shown.push_back(tabs->tabText(i).toStdString());
        return shown;
    };
    ASSERT_EQ(texts(), (std::vector<std::string>{"a.qevx", "b.qevx", "c.qevx"}));
    CChildFrame* b = frame->GetChildFrames()[1];
    ASSERT_EQ(b->windowTitle(), "b.qevx");
    b->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts() == std::vector<std::string>{"a.qevx", "c.qevx"}; }, 1000));

    // Tabs off and on again: still no tab for it.
    frame->OnCommand(ID_VIEW_MDI_TABS);
    frame->OnCommand(ID_VIEW_MDI_TABS);
    tabs = frame->GetWorkspace()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"a.qevx", "c.qevx"}));
    b->show();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return texts() == std::vector<std::string>{"a.qevx", "c.qevx", "b.qevx"}; }, 1000));
    // A click on its new tab activates it.
    tabs->setCurrentIndex(2);
    EXPECT_EQ(frame->GetActiveChild(), b);
    Shot(*frame, "tabs_shown_again");
}

// A docked bar's close button: pushed while the pointer is on it with the
// button held, it hides the bar when let go over it, and nothing happens when
// let go elsewhere.
TEST_F(MainFrameTest, ABarsCloseButtonHidesItOnlyWhenLetGoOverIt)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    CTQSizingControlBar* console = frame->GetSizingBar(ID_CONSOLE_BAR);
    ASSERT_NE(console, nullptr);
    auto* close = console->findChild<QAbstractButton*>("qt_dockwidget_closebutton");
    ASSERT_NE(close, nullptr);
    const QPoint on = close->rect().center();
    const QPoint away = close->mapFrom(console, console->rect().center());
    for (const bool overIt : {false, true}) {
        SCOPED_TRACE(overIt ? "let go over it" : "let go elsewhere");
        tqc::testing::MoveTo(close, on);
        tqc::testing::PressAt(close, on);
        EXPECT_TRUE(close->isDown());
        tqc::testing::MoveTo(close, away);
        EXPECT_FALSE(close->isDown());
        if (overIt) {
            tqc::testing::MoveTo(close, on);
            EXPECT_TRUE(close->isDown());
        }
        tqc::testing::ReleaseAt(close, overIt ? on : away);
        QTest::qWait(50);
        EXPECT_EQ(console->isVisible(), !overIt);
        EXPECT_EQ(frame->GetCommandState(ID_CONSOLE_BAR).checked, !overIt);
    }
}

// A disabled toolbar button shows the greyed copy of its picture, and the
// pointer over it draws no hot background.
TEST_F(MainFrameTest, ADisabledButtonShowsItsGreyedPictureAndNoHotLookUnderThePointer)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    CTQToolBar* main = frame->GetToolBar(ID_MAIN_TOOLBAR);
    ASSERT_NE(main, nullptr);
    QAction* save = main->FindButton(ID_FILE_SAVE);
    QAction* open = main->FindButton(ID_FILE_OPEN);
    ASSERT_TRUE(save && open);
    frame->UpdateCommandStates();
    ASSERT_FALSE(save->isEnabled());  // no document
    ASSERT_TRUE(open->isEnabled());
    const QImage greyed = save->icon().pixmap(QSize(16, 15), QIcon::Disabled).toImage();
    const QImage coloured = save->icon().pixmap(QSize(16, 15), QIcon::Normal).toImage();
    EXPECT_NE(greyed, coloured);
    for (int y = 0; y < greyed.height(); ++y)
        for (int x = 0; x < greyed.width(); ++x) {
            const QColor pixel = greyed.pixelColor(x, y);
            if (pixel.alpha() > 0) {
                ASSERT_TRUE(pixel.red() == pixel.green() && pixel.green() == pixel.blue())
                    << x << "," << y << " " << pixel.name().toStdString();
            }
        }
    struct Case {
        QAction* button;
        bool hot;
    } cases[] = {{save, false}, {open, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        QWidget* button = main->widgetForAction(c.button);
        ASSERT_NE(button, nullptr);
        tqc::testing::PointerTo(frame->GetWorkspace(), frame->GetWorkspace()->rect().center());
        QTest::qWait(50);
        const QImage resting = button->grab().toImage();
        tqc::testing::PointerTo(button, button->rect().center());
        QTest::qWait(50);
        const QImage hovered = button->grab().toImage();
        EXPECT_EQ(hovered != resting, c.hot);
    }
    tqc::testing::PointerTo(frame->GetWorkspace(), frame->GetWorkspace()->rect().center());
}

TEST_F(MainFrameTest, ABarIsResizedFloatedAndDockedAgainKeepingItsSizes)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    CTQSizingControlBar* library = frame->GetSizingBar(ID_CATALOG_BAR);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(frame->dockWidgetArea(library), Qt::LeftDockWidgetArea);
    // At the first start the side is as wide as the property bar's names need.
    const int nameColumn =
        frame->GetPropertyBar()->GetPropertyCtrl()->NameColumnFor(QString(kLongParameterName), 0, true);
    const int first = FirstSideBarWidth(220, nameColumn, frame->width());
    EXPECT_EQ(library->width(), first);
    EXPECT_EQ(frame->dockWidgetArea(frame->GetSizingBar(ID_NAVIGATOR_BAR)), Qt::BottomDockWidgetArea);
    // Resized with the mouse on the edge beside it: the side's width follows,
    // and the bar remembers it.
    const int edge = library->geometry().right() + 1 +
                     frame->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, frame.get()) / 2;
    const int y = library->geometry().center().y();
    tqc::testing::MoveTo(frame.get(), QPoint(edge, y));
    tqc::testing::PressAt(frame.get(), QPoint(edge, y));
    for (int dx = 10; dx <= 80; dx += 10)
        tqc::testing::MoveTo(frame.get(), QPoint(edge + dx, y));
    tqc::testing::ReleaseAt(frame.get(), QPoint(edge + 80, y));
    QTest::qWait(50);
    EXPECT_EQ(library->width(), first + 80);
    EXPECT_EQ(library->Sizes().sizeVert.cx, first + 80);
    // Floated through its context menu, then resized as a floating bar.
    QTimer::singleShot(150, [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        auto* menu = qobject_cast<QMenu*>(popup);
        ASSERT_NE(menu, nullptr);
        QAction* docking = static_cast<CTQMenu*>(menu)->FindCommand(40029);
        ASSERT_NE(docking, nullptr);
        EXPECT_FALSE(docking->isChecked());
        menu->setActiveAction(docking);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    library->ShowContextMenu(library->mapToGlobal(QPoint(20, 8)));
    QTest::qWait(100);
    ASSERT_TRUE(library->isFloating());
    library->resize(260, 330);
    QTest::qWait(100);
    EXPECT_EQ(library->Sizes().sizeFloat.cx, 260);
    EXPECT_EQ(library->Sizes().sizeFloat.cy, 330);
    library->move(frame->geometry().center());
    Shot(*frame, "bar_floating");
    // Below its minimum the floating size stays at the minimum.
    library->resize(40, 40);
    QTest::qWait(100);
    EXPECT_GE(library->Sizes().sizeFloat.cx, 150);
    // Docked again by a double click on its title: back at the left with its
    // docked width. (The off-screen platform has the floating bar's title drawn
    // by a window manager, which it does not have: there it is docked by call.)
    const QPoint title(library->width() / 3, library->widget()->geometry().top() / 2);
    if (title.y() > 0)
        QTest::mouseDClick(library->windowHandle(), Qt::LeftButton, {}, title);
    else
        library->setFloating(false);
    QTest::qWait(100);
    EXPECT_EQ(frame->dockWidgetArea(library), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(library->isFloating());
    EXPECT_EQ(library->Sizes().sizeVert.cx, first + 80);
    Shot(*frame, "bar_docked_again");
}

TEST_F(MainFrameTest, TheLayoutAndPlacementComeBackAtTheNextStartAndStayAfterACloseWithShift)
{
    const QRect placed(20, 20, 700, 520);  // inside the 800 x 600 screen of the off-screen platform too
    {
        FakeHost host(folder / "settings.xml");
        auto frame = Start(host);
        frame->setGeometry(placed);
        frame->GetSizingBar(ID_NAVIGATOR_BAR)->setFloating(true);
        frame->GetSizingBar(ID_NAVIGATOR_BAR)->resize(310, 240);
        frame->GetSizingBar(ID_SEARCH_BAR)->hide();
        frame->GetToolBar(ID_WINDOW_TOOLBAR)->hide();
        QTest::qWait(100);
        EXPECT_TRUE(frame->close());
        host.Save();
    }
    QRect firstGeometry;
    {
        FakeHost host(folder / "settings.xml");
        auto frame = Start(host);
        QTest::qWait(100);
        EXPECT_TRUE(frame->GetSizingBar(ID_NAVIGATOR_BAR)->isFloating());
        EXPECT_EQ(frame->GetSizingBar(ID_NAVIGATOR_BAR)->Sizes().sizeFloat.cx, 310);
        EXPECT_FALSE(frame->GetSizingBar(ID_SEARCH_BAR)->isVisible());
        EXPECT_FALSE(frame->GetToolBar(ID_WINDOW_TOOLBAR)->isVisible());
        EXPECT_EQ(frame->normalGeometry(), placed);
        firstGeometry = frame->normalGeometry();
        Shot(*frame, "layout_restored");
        // Changed, then closed with Shift held: nothing of it is kept.
        frame->GetSizingBar(ID_NAVIGATOR_BAR)->setFloating(false);
        frame->GetSizingBar(ID_SEARCH_BAR)->show();
        frame->setGeometry(60, 40, 640, 480);
        host.shiftAtClose = true;
        EXPECT_TRUE(frame->close());
        host.Save();
    }
    {
        FakeHost host(folder / "settings.xml");
        auto frame = Start(host);
        QTest::qWait(100);
        EXPECT_TRUE(frame->GetSizingBar(ID_NAVIGATOR_BAR)->isFloating());
        EXPECT_FALSE(frame->GetSizingBar(ID_SEARCH_BAR)->isVisible());
        EXPECT_EQ(frame->normalGeometry(), firstGeometry);
        frame->close();
    }
    {
        // Shift held at start: the default layout.
        FakeHost host(folder / "settings.xml");
        host.shiftAtStart = true;
        host.shiftAtClose = true;
        auto frame = Start(host);
        EXPECT_FALSE(frame->GetSizingBar(ID_NAVIGATOR_BAR)->isFloating());
        EXPECT_TRUE(frame->GetSizingBar(ID_SEARCH_BAR)->isVisible());
        frame->close();
    }
}

TEST_F(MainFrameTest, CommandsWithoutAHandlerAreDisabledAndRoutesComeFirst)
{
    FakeHost host(folder / "settings.xml");
    host.tools = {"one", "two", "three", "four"};
    auto frame = Start(host);
    EXPECT_FALSE(frame->GetCommandState(ID_SYSTEM_START).enabled);  // no document
    ASSERT_TRUE(host.OpenDocumentFile(Path("a.qevx")));
    EXPECT_TRUE(frame->GetCommandState(ID_SYSTEM_START).enabled);
    EXPECT_FALSE(frame->GetCommandState(ID_OPTIONS).enabled);  // nobody handles it yet
    // The Tools menu: the tools between the separator and External Tools, 39000-39003.
    CTQMenu* tools = frame->GetMenu("&Tools");
    ASSERT_NE(tools, nullptr);
    std::vector<unsigned> ids;
    for (QAction* action : tools->actions())
        ids.push_back(CTQMenu::CommandOf(action));
    EXPECT_EQ(ids, (std::vector<unsigned>{ID_OPTIONS, 0, 39000, 39001, 39002, 39003, ID_EXTERNAL_TOOLS}));
    // A route takes the command first; an exclusive one that does not handle it ends it.
    int routed = 0;
    frame->GetRoutes().AddRoute(&routed, [&](unsigned) { ++routed; return false; }, ID_SYSTEM_START,
                                ID_SYSTEM_START, true);
    host.commands.clear();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_F5);
    EXPECT_EQ(routed, 1);
    EXPECT_TRUE(host.commands.empty());
    frame->GetRoutes().RemoveRoutes(&routed);
    QTest::keyClick(frame.get(), Qt::Key_F5);
    EXPECT_EQ(host.commands, std::vector<unsigned>{ID_SYSTEM_START});
    // The run time of the active document in the time display.
    host.documents[0]->runTime = 3723004;
    QTest::qWait(300);
    EXPECT_EQ(frame->GetTimeDisplay()->GetText(), "0001:02:03:04");
    EXPECT_EQ(frame->GetStatusPane()->text(), "Ready");
}

TEST_F(MainFrameTest, ScreenshotsOfTheMenusAndBars)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    ASSERT_TRUE(host.OpenDocumentFile(Path("a.qevx")));
    ASSERT_TRUE(host.OpenDocumentFile(Path("b.qevx")));
    for (const char* menu : {"&File", "&Edit", "&View", "&System", "&Window"}) {
        OpenMenu(*frame, menu);
        EXPECT_NE(QApplication::activePopupWidget(), nullptr) << menu;
        Shot(*frame, (QString("menu_") + QString(menu).remove('&').toLower()).toUtf8().constData());
        CloseMenus(*frame);
    }
    // The toolbar docked at the right: its controls hidden.
    CTQToolBar* system = frame->GetToolBar(ID_SYSTEM_TOOLBAR);
    frame->addToolBar(Qt::RightToolBarArea, system);
    QTest::qWait(100);
    EXPECT_FALSE(frame->GetRunLevelBox()->isVisible());
    Shot(*frame, "toolbar_vertical");
    frame->addToolBar(Qt::TopToolBarArea, system);
    QTest::qWait(100);
    EXPECT_TRUE(frame->GetRunLevelBox()->isVisible());
}
}  // namespace
}  // namespace qev::editor
