// The tree property sheet with category nodes and escaped captions, its page
// frame's areas, and the list control's cells and header, under Xvfb or
// off-screen, with screenshots.
#include <QApplication>
#include <QStyleOptionTabWidgetFrame>
#include <memory>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/options/list_ctrl.h"
#include "hosts/editor/options/tree_prop_sheet.h"

namespace qev::editor {
namespace sheet_and_list_test {

class TestSheet final : public CTQTreePropSheet {
 public:
    TestSheet() : CTQTreePropSheet("Sheet")
    {
        for (const char* caption : {"A::B", "A::C", "X\\::Y", "P\\\\::Q", "::Lead"})
            AddPage(new QLabel(QString("Page ") + caption), caption);
        resize(520, 320);
    }
    bool refuse = false;

 protected:
    bool OnKillActive(int) override { return !refuse; }
};

TEST(TreePropSheet, ACategoryShowsTheMessageAndTheCaptionsStandAsTheyShould)
{
    TestSheet sheet;
    ASSERT_TRUE(sheet.EnablePageTree(true, true, true, true));
    sheet.SetEmptyPageText("Please select a child item of '%s'.");
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // Shown: too late to switch the tree.
    EXPECT_FALSE(sheet.EnablePageTree(false, false, false, false));
    QTreeWidget* tree = sheet.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "A");
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "X::Y");
    EXPECT_EQ(tree->topLevelItem(2)->text(0), "P\\");
    EXPECT_EQ(tree->topLevelItem(2)->child(0)->text(0), "Q");
    EXPECT_EQ(tree->topLevelItem(3)->text(0), "::Lead");
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    tree->setCurrentItem(tree->topLevelItem(0));
    QApplication::processEvents();
    EXPECT_FALSE(sheet.Frame()->Pages()->isVisible());
    EXPECT_EQ(sheet.Frame()->GetMessageText(), "Please select a child item of 'A'.");
    EXPECT_EQ(sheet.Frame()->GetCaptionText(), "A");
    tqc::testing::SaveScreenshot(sheet.grab().toImage(), "tree_prop_sheet_category.png");
    // Ctrl+Tab from the category goes to its first page.
    sheet.StepToNextPage();
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(sheet.Frame()->Pages()->isVisible());
    EXPECT_TRUE(sheet.Frame()->GetMessageText().isEmpty());
    // A page that refuses to go keeps its place.
    sheet.refuse = true;
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(tree->currentItem()->text(0), "B");
    tqc::testing::SaveScreenshot(sheet.grab().toImage(), "tree_prop_sheet_page.png");
}

TEST(TreePropSheet, WithoutPageCaptionsTheSheetIsOneTabHeightShorterAndStaysCentred)
{
    QTabBar measure;
    measure.addTab(QString(" "));
    const int tab = measure.tabRect(0).height();
    ASSERT_GT(tab, 0);
    struct Case {
        bool captions;
        int height, top;
    } cases[] = {{true, 320, 100}, {false, 320 - tab, 100 + tab / 2}};
    for (const Case& c : cases) {
        TestSheet sheet;
        sheet.setGeometry(100, 100, 520, 320);
        ASSERT_TRUE(sheet.EnablePageTree(true, c.captions, true, true));
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        EXPECT_EQ(sheet.Frame()->IsCaptionVisible(), c.captions);
        EXPECT_EQ(sheet.geometry().height(), c.height) << c.captions;
        EXPECT_EQ(sheet.geometry().top(), c.top) << c.captions;
        EXPECT_EQ(sheet.geometry().width(), 520) << c.captions;
        // Its middle stays where it was, to the rounding of half a tab.
        EXPECT_NEAR(sheet.geometry().center().y(), QRect(100, 100, 520, 320).center().y(), 1) << c.captions;
    }
}

TEST(TreePropSheet, WithTheTreeOffThePagesArePlainTabsThatCtrlTabWalks)
{
    TestSheet sheet;
    ASSERT_TRUE(sheet.EnablePageTree(false, true, true, true));
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_FALSE(sheet.IsTreeMode());
    EXPECT_FALSE(sheet.Tree()->isVisible());
    QTabBar* tabs = sheet.Tabs();
    ASSERT_TRUE(tabs->isVisible());
    // The captions as they stand, one tab each; no caption strip above the page.
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(0), "A::B");
    EXPECT_EQ(tabs->tabText(2), "X\\::Y");
    EXPECT_EQ(tabs->tabText(4), "::Lead");
    EXPECT_FALSE(sheet.Frame()->IsCaptionVisible());
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // A click on a tab shows its page.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_EQ(sheet.Frame()->Pages()->currentIndex(), 2);
    tqc::testing::SaveScreenshot(sheet.grab().toImage(), "tree_prop_sheet_tabs.png");
    // Ctrl+Tab and Ctrl+Shift+Tab on the window: tab order, wrapping at both ends.
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    sheet.SetActivePage(4);
    QTest::keyClick(sheet.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    QTest::keyClick(sheet.windowHandle(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(sheet.GetActiveIndex(), 4);
    EXPECT_EQ(tabs->currentIndex(), 4);
    // A page that refuses to go keeps its tab.
    sheet.refuse = true;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(sheet.GetActiveIndex(), 4);
    EXPECT_EQ(tabs->currentIndex(), 4);
    // A page added later gets its tab.
    sheet.refuse = false;
    sheet.AddPage(new QLabel("late"), "Late");
    EXPECT_EQ(tabs->count(), 6);
    EXPECT_EQ(tabs->currentIndex(), 4);
}

// Columns of an image whose pixels have the colour, in a rectangle.
static std::vector<int> ColumnsWith(const QImage& image, const QRect& area, const QColor& colour)
{
    std::vector<int> columns;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.pixelColor(x, y) == colour) {
                columns.push_back(x);
                break;
            }
    return columns;
}

static QFont Unsmoothed(QFont font)
{
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A 300 x 200 frame with a 24 pixel caption strip, and the two looks' styles.
class PropPageFrameTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ASSERT_NE(themed, nullptr);
        ASSERT_NE(classic, nullptr);
        frame.resize(300, 200);
        frame.SetCaptionBarHeight(24);
    }
    std::unique_ptr<QStyle> themed{QStyleFactory::create("Fusion")};
    std::unique_ptr<QStyle> classic{QStyleFactory::create("Windows")};
    CTQPropPageFrame frame;
};

TEST_F(PropPageFrameTest, TheCaptionAndMessageAreasFollowTheCaptionSwitch)
{
    // The classic style: the plain look.
    frame.setStyle(classic.get());
    ASSERT_FALSE(frame.IsThemed());
    struct Case {
        bool shown;
        QRect caption;
        int messageTop;
    } cases[] = {{false, QRect(0, 0, 300, 0), 0}, {true, QRect(0, 0, 300, 24), 25}};
    for (const Case& c : cases) {
        frame.SetCaptionVisible(c.shown);
        EXPECT_EQ(frame.GetCaptionRect(), c.caption) << c.shown;
        EXPECT_EQ(frame.GetMessageRect().top(), c.messageTop) << c.shown;
        EXPECT_EQ(frame.Pages()->geometry(), frame.GetMessageRect()) << c.shown;
    }
}

// The pixel colour of a frame painted with its caption strip.
static QColor PixelAt(CTQPropPageFrame& frame, QPoint point)
{
    return frame.grab().toImage().pixelColor(point * frame.devicePixelRatioF());
}

TEST_F(PropPageFrameTest, TheThemedLookPutsCaptionAndPagesIntoThePaneAndFallsBackAtTheNextPaint)
{
    frame.setStyle(themed.get());
    ASSERT_TRUE(frame.IsThemed());
    frame.SetCaptionContent("Editor", QIcon());
    // Themed: both areas lie within the pane's contents.
    QStyleOptionTabWidgetFrame option;
    option.initFrom(&frame);
    option.rect = frame.rect();
    option.lineWidth = themed->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &frame);
    const QRect content = themed->subElementRect(QStyle::SE_TabWidgetTabContents, &option, &frame);
    ASSERT_TRUE(frame.rect().contains(content));
    ASSERT_NE(content, frame.rect());
    frame.SetCaptionVisible(false);
    EXPECT_TRUE(frame.GetCaptionRect().isEmpty());
    EXPECT_EQ(frame.GetMessageRect(), content);
    frame.SetCaptionVisible(true);
    EXPECT_EQ(frame.GetCaptionRect(), QRect(content.left(), content.top(), content.width(), 24 - content.top()));
    EXPECT_EQ(frame.GetMessageRect(), QRect(content.left(), 25, content.width(), content.bottom() - 24));
    EXPECT_EQ(frame.Pages()->geometry(), frame.GetMessageRect());
    // The strip starts in the inactive caption colour and fades into what lies
    // beneath its right end.
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QColor start = frame.palette().color(QPalette::Inactive, QPalette::Highlight);
    const QRect strip = frame.GetCaptionRect();
    EXPECT_EQ(PixelAt(frame, QPoint(strip.left(), strip.bottom())), start);
    const QColor beneath = PixelAt(frame, QPoint(strip.right() + 1, strip.top()));
    const QColor end = PixelAt(frame, QPoint(strip.right() - 1, strip.bottom()));
    EXPECT_NEAR(end.red(), beneath.red(), 4);
    EXPECT_NEAR(end.green(), beneath.green(), 4);
    EXPECT_NEAR(end.blue(), beneath.blue(), 4);
    tqc::testing::SaveScreenshot(frame.grab().toImage(), "prop_page_frame_themed.png");
    // Another style at run time: the plain look at the next paint, the pages follow.
    frame.setStyle(classic.get());
    EXPECT_FALSE(frame.IsThemed());
    EXPECT_EQ(frame.GetCaptionRect(), QRect(0, 0, 300, 24));
    EXPECT_EQ(frame.GetMessageRect(), QRect(0, 25, 300, 175));
    EXPECT_EQ(frame.Pages()->geometry(), frame.GetMessageRect());
    frame.Pages()->hide();
    EXPECT_EQ(PixelAt(frame, QPoint(150, 150)), frame.palette().color(QPalette::Button));
    EXPECT_EQ(PixelAt(frame, QPoint(0, 0)), start);
    tqc::testing::SaveScreenshot(frame.grab().toImage(), "prop_page_frame_classic.png");
}

TEST_F(PropPageFrameTest, TheCaptionTextStartsTwoPixelsInOrAfterTheIconAtThree)
{
    frame.setStyle(classic.get());
    frame.SetCaptionVisible(true);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QPixmap red(16, 16);
    red.fill(QColor(255, 0, 0));
    const QColor ink = frame.palette().color(QPalette::Inactive, QPalette::HighlightedText);
    struct Case {
        QIcon icon;
        int iconLeft;  // -1 none
        int textLeft;
    } cases[] = {{QIcon(), -1, 2}, {QIcon(red), 3, 16 + 5}};
    // Where the same text drawn from x = 0 in the caption's font shows its first ink.
    const int bearing = [&] {
        QImage reference(frame.size(), QImage::Format_RGB32);
        reference.fill(Qt::black);
        QPainter p(&reference);
        QFont bold = p.font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(ink);
        p.drawText(QRect(0, 0, 200, frame.GetCaptionRect().height()), Qt::AlignLeft | Qt::AlignVCenter, "|||");
        p.end();
        const std::vector<int> columns = ColumnsWith(reference, reference.rect(), ink);
        return columns.empty() ? -100 : columns.front();
    }();
    std::vector<int> starts;
    for (const Case& c : cases) {
        frame.SetCaptionContent("|||", c.icon);
        const QImage image = frame.grab().toImage().scaled(frame.size());
        const QRect strip = frame.GetCaptionRect();
        const std::vector<int> text = ColumnsWith(image, strip, ink);
        ASSERT_FALSE(text.empty()) << c.textLeft;
        // The first glyph's own side bearing comes on top of the start.
        EXPECT_EQ(text.front(), strip.left() + c.textLeft + bearing) << c.textLeft;
        starts.push_back(text.front());
        const std::vector<int> icon = ColumnsWith(image, strip, QColor(255, 0, 0));
        if (c.iconLeft < 0) {
            EXPECT_TRUE(icon.empty());
        } else {
            ASSERT_FALSE(icon.empty());
            EXPECT_EQ(icon.front(), c.iconLeft);
            EXPECT_EQ(icon.back(), c.iconLeft + 15);
        }
    }
    // The same glyph: the icon moves the text by exactly its width and three pixels.
    EXPECT_EQ(starts[1] - starts[0], 16 + 3);
    tqc::testing::SaveScreenshot(frame.grab().toImage(), "prop_page_frame_caption_icon.png");
}

TEST(ListCtrl, CellsPaintTheirOwnKindsAndTheHeaderCheckFollowsTheColumn)
{
    CTQListCtrl list;
    list.resize(420, 200);
    list.InsertColumn(0, "Name", Qt::AlignLeft, 120);
    list.InsertColumn(1, "On", Qt::AlignHCenter, 60);
    list.InsertColumn(2, "Progress", Qt::AlignLeft, 120);
    list.InsertColumn(3, "Right", Qt::AlignRight, 100);
    QPixmap dot(12, 12);
    dot.fill(Qt::darkGreen);
    list.SetImages({dot});
    const char* names[] = {"plain", "bold red", "image", "disabled"};
    for (int i = 0; i < 4; ++i) {
        list.InsertRow(i, names[i]);
        list.SetCellCheck(i, 1, i % 2);
        list.SetCellText(i, 3, QString::number(i * 10));
        SCellInfo* p = list.Cells().Cell(i, 2);
        p->progress = true;
        p->percent = i * 33;
    }
    list.Cells().Cell(1, 0)->bold = true;
    list.SetCellTextAndColours(1, 0, nullptr, 0x0000FF, kDefaultColour);
    list.Cells().Cell(2, 0)->image = 0;
    list.Cells().Cell(2, 0)->toolTip = "an image cell";
    list.EnableRow(3, false);
    list.SetHeaderCheckState(1, kHeaderSomeUnchecked);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    tqc::testing::SaveScreenshot(list.grab().toImage(), "list_ctrl_cells.png");
    // A click on the header checks every check cell, the disabled row's too.
    QSignalSpy clicked(&list, &CTQListCtrl::checkBoxClicked);
    const int x = list.header()->sectionViewportPosition(1) + 30;
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, QPoint(x, list.header()->height() / 2));
    EXPECT_EQ(list.GetHeaderCheckState(1), kHeaderAllChecked);
    EXPECT_EQ(list.CountCheckedInColumn(1), 4);
    EXPECT_EQ(clicked.count(), 0);
    tqc::testing::SaveScreenshot(list.grab().toImage(), "list_ctrl_header_checked.png");
    // A click on a check cell clears it, says so, and the header follows.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(0, 1)).center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(list.GetCellCheck(0, 1), 0);
    EXPECT_EQ(list.GetHeaderCheckState(1), kHeaderSomeUnchecked);
    // The disabled row: neither toggled, nor said, nor selected.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(3, 1)).center());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(list.GetCellCheck(3, 1), 1);
    EXPECT_EQ(list.GetFirstSelectedRow(), 0);
}

TEST(ListCtrl, ProgressAndCheckCellsPaintTheirStatesPixelForPixel)
{
    CTQListCtrl list;
    list.setFont(Unsmoothed(list.font()));
    list.resize(360, 120);
    list.InsertColumn(0, "Done", Qt::AlignLeft, 160);
    list.InsertColumn(1, "On", Qt::AlignHCenter, 60);
    const int percents[] = {0, 50};
    for (int row = 0; row < 3; ++row) {
        list.InsertRow(row, "");
        SCellInfo* p = list.Cells().Cell(row, 0);
        p->progress = true;
        p->percent = percents[row % 2];
        list.SetCellCheck(row, 1, 1);
    }
    list.EnableRow(2, false);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // No row selected: each cell in its own colours.
    list.setCurrentItem(nullptr);
    list.clearSelection();
    QApplication::processEvents();
    const QImage image = list.viewport()->grab().toImage();
    const qreal ratio = list.viewport()->devicePixelRatioF();
    const auto cellRect = [&](int row, int column) {
        const QRect r = list.visualRect(list.model()->index(row, column));
        return QRect(r.topLeft() * ratio, r.size() * ratio);
    };
    const QPalette& pal = list.palette();
    const QColor bar = pal.color(QPalette::Highlight);
    const QColor base = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    tqc::testing::SaveScreenshot(image, "list_ctrl_progress_and_checks.png");
    // At 0 percent: the empty frame, neither bar nor text.
    const QRect empty = cellRect(0, 0).adjusted(3, 3, -4, -3);
    EXPECT_TRUE(ColumnsWith(image, empty, bar).empty());
    EXPECT_TRUE(ColumnsWith(image, empty, text).empty());
    // At 50 percent the bar ends in the middle; the text over it is in the
    // cell's background colour, the rest in the text colour.
    const QRect half = cellRect(1, 0).adjusted(3, 3, -4, -3);
    const std::vector<int> barColumns = ColumnsWith(image, half, bar);
    ASSERT_FALSE(barColumns.empty());
    const int barEnd = barColumns.back();
    EXPECT_NEAR(barEnd, half.center().x(), 3 * ratio);
    const std::vector<int> overBar = ColumnsWith(image, QRect(QPoint(half.left(), half.top()), QPoint(barEnd, half.bottom())), base);
    const std::vector<int> besideBar = ColumnsWith(image, QRect(QPoint(barEnd + 1, half.top()), half.bottomRight()), text);
    EXPECT_FALSE(overBar.empty());
    EXPECT_FALSE(besideBar.empty());
    EXPECT_TRUE(ColumnsWith(image, QRect(QPoint(half.left(), half.top()), QPoint(barEnd, half.bottom())), text).empty());
    // A checked box: black in an enabled row, grey in a disabled one.
    const QRect enabledBox = cellRect(0, 1);
    const QRect disabledBox = cellRect(2, 1);
    const QColor grey = pal.color(QPalette::Disabled, QPalette::Text);
    ASSERT_NE(grey, QColor(Qt::black));
    EXPECT_FALSE(ColumnsWith(image, enabledBox, Qt::black).empty());
    EXPECT_TRUE(ColumnsWith(image, disabledBox, Qt::black).empty());
    EXPECT_FALSE(ColumnsWith(image, disabledBox, grey).empty());
    // With empty text the box sits in the middle of its cell.
    const std::vector<int> tick = ColumnsWith(image, enabledBox, Qt::black);
    ASSERT_FALSE(tick.empty());
    EXPECT_NEAR((tick.front() + tick.back()) / 2.0, enabledBox.center().x(), 3 * ratio);
}

TEST(ListCtrl, TheHeaderCentresItsTextsShowsNoImageForStateZeroAndNoFrameWithoutWidth)
{
    CTQListCtrl list;
    list.header()->setFont(Unsmoothed(list.header()->font()));
    list.resize(420, 100);
    list.InsertColumn(0, "Left", Qt::AlignLeft, 140);
    list.InsertColumn(1, "Right", Qt::AlignRight, 140);
    list.InsertColumn(2, "On", Qt::AlignHCenter, 100);
    list.InsertRow(0, "row");
    list.SetCellCheck(0, 2, 0);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    CTQHeaderCtrl* header = list.Header();
    const QPalette& pal = header->palette();
    const auto grab = [&] {
        QApplication::processEvents();
        return header->viewport()->grab().toImage();
    };
    const qreal ratio = header->viewport()->devicePixelRatioF();
    const auto section = [&](int column) {
        const QRect r(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
        return QRect(r.topLeft() * ratio, r.size() * ratio).adjusted(2, 2, -3, -3);
    };
    QImage image = grab();
    tqc::testing::SaveScreenshot(image, "list_ctrl_header_alignments.png");
    // The texts stand in the middle whatever the item's alignment.
    for (int column : {0, 1}) {
        const std::vector<int> ink = ColumnsWith(image, section(column), pal.color(QPalette::ButtonText));
        ASSERT_FALSE(ink.empty()) << column;
        EXPECT_NEAR((ink.front() + ink.back()) / 2.0, section(column).center().x(), 3 * ratio) << column;
    }
    // State 0 shows no image (no box of the base colour); states 1 and 2 do.
    const QColor box = pal.color(QPalette::Base);
    ASSERT_NE(box, pal.color(QPalette::Button));
    EXPECT_TRUE(ColumnsWith(image, section(2), box).empty());
    for (int state : {kHeaderSomeUnchecked, kHeaderAllChecked}) {
        list.SetHeaderCheckState(2, state);
        image = grab();
        EXPECT_FALSE(ColumnsWith(image, section(2), box).empty()) << state;
    }
    // The outer frame: its light top-left corner with width, none without.
    EXPECT_EQ(image.pixelColor(0, 0), pal.color(QPalette::Light));
    for (int column = 0; column < 3; ++column)
        header->resizeSection(column, 0);
    image = grab();
    tqc::testing::SaveScreenshot(image, "list_ctrl_header_no_width.png");
    EXPECT_NE(image.pixelColor(0, 0), pal.color(QPalette::Light));
    EXPECT_TRUE(ColumnsWith(image, image.rect(), pal.color(QPalette::Light)).empty());
}

TEST(ListCtrl, ACellsToolTipIsItsOwnCutAtEightyCharactersNeverInsideOne)
{
    CTQListCtrl list;
    list.resize(300, 120);
    list.InsertColumn(0, "Name", Qt::AlignLeft, 150);
    list.InsertColumn(1, "Other", Qt::AlignLeft, 150);
    list.InsertRow(0, "tip");
    list.InsertRow(1, "long");
    list.Cells().Cell(0, 0)->toolTip = "first cell";
    std::string accents;
    for (int i = 0; i < 100; ++i)
        accents += "\xc3\xa9";  // é, two bytes each
    list.Cells().Cell(1, 0)->toolTip = accents;
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const auto tipAt = [&](int row, int column) {
        const QPoint point = list.visualRect(list.model()->index(row, column)).center();
        QHelpEvent help(QEvent::ToolTip, point, list.viewport()->mapToGlobal(point));
        QApplication::sendEvent(list.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(0, 0), "first cell");
    // Its neighbour has none: the tip goes (after its own short fade).
    tipAt(0, 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(tipAt(1, 0), QString(80, QChar(0xE9)));
    // Characters beyond the basic plane are not split either.
    std::string clefs;
    for (int i = 0; i < 50; ++i)
        clefs += "\xf0\x9d\x84\x9e";  // one character, two UTF-16 units
    EXPECT_EQ(CTQListCtrl::ToolTipText(clefs).size(), 80);
    EXPECT_EQ(CTQListCtrl::ToolTipText("x" + clefs).size(), 79);
    EXPECT_EQ(CTQListCtrl::ToolTipText("short"), "short");
    QToolTip::hideText();
}

// A list with one combo cell per row ("low", "mid", "high", showing "mid").
class ComboListTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        list.resize(300, 160);
        list.InsertColumn(0, "Name", Qt::AlignLeft, 100);
        list.InsertColumn(1, "Mode", Qt::AlignLeft, 120);
        for (int i = 0; i < 3; ++i) {
            list.InsertRow(i, QString("row %1").arg(i));
            SCellInfo* cell = list.Cells().Cell(i, 1);
            cell->combo = true;
            cell->comboEntries = {"low", "mid", "high"};
            list.SetCellText(i, 1, "mid");
        }
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    void Open(int row)
    {
        const QRect cell = list.visualRect(list.model()->index(row, 1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 3, cell.center().y()));
    }
    CTQListCtrl list;
};

TEST_F(ComboListTest, AComboCellOpensItsDropDownFromTheButtonPreviewsAndCommitsOrCancels)
{
    QSignalSpy chosen(&list, &CTQListCtrl::comboSelection);
    const QRect cell = list.visualRect(list.model()->index(1, 1));
    // Beside the button: selected, no drop-down.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 5, cell.center().y()));
    EXPECT_EQ(list.DropDown(), nullptr);
    EXPECT_EQ(list.GetFirstSelectedRow(), 1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 3, cell.center().y()));
    ASSERT_NE(list.DropDown(), nullptr);
    EXPECT_EQ(list.DropDown()->currentRow(), 1);
    tqc::testing::SaveScreenshot(list.grab().toImage(), "list_ctrl_combo_open.png");
    QTest::keyClick(list.DropDown(), Qt::Key_Down);
    EXPECT_EQ(*list.Cells().Text(1, 1), "high");  // previewed at once
    QTest::keyClick(list.DropDown(), Qt::Key_Escape);
    EXPECT_EQ(list.DropDown(), nullptr);
    EXPECT_EQ(*list.Cells().Text(1, 1), "mid");
    EXPECT_EQ(chosen.count(), 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 3, cell.center().y()));
    ASSERT_NE(list.DropDown(), nullptr);
    QTest::keyClick(list.DropDown(), Qt::Key_Up);
    QTest::keyClick(list.DropDown(), Qt::Key_Return);
    EXPECT_EQ(list.DropDown(), nullptr);
    EXPECT_EQ(*list.Cells().Text(1, 1), "low");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.front().at(0).toInt(), 1);
    EXPECT_EQ(chosen.front().at(1).toInt(), 1);
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(list.grab().toImage(), "list_ctrl_combo_chosen.png");
}

TEST_F(ComboListTest, TheEntryUnderARestingPointerBecomesTheSelectionWithoutAPreview)
{
    QSignalSpy chosen(&list, &CTQListCtrl::comboSelection);
    Open(1);
    CTQComboList* dropDown = list.DropDown();
    ASSERT_NE(dropDown, nullptr);
    ASSERT_EQ(dropDown->currentRow(), 1);
    // All three entries in sight, none cut.
    for (int entry = 0; entry < 3; ++entry)
        EXPECT_TRUE(dropDown->viewport()->rect().contains(dropDown->visualItemRect(dropDown->item(entry)))) << entry;
    // The pointer rests on "high": within a few hover periods it is selected,
    // the cell still shows the text it had. The list's hover timer reads the
    // pointer's place, and the move itself (the entry's hover in the picture)
    // is delivered through the window at once; a warp's own comes back later.
    tqc::testing::PointerTo(dropDown->viewport(), dropDown->visualItemRect(dropDown->item(2)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dropDown->currentRow() == 2; }, 20 * CTQComboList::kHoverMs));
    EXPECT_EQ(*list.Cells().Text(1, 1), "mid");
    EXPECT_EQ(chosen.count(), 0);
    tqc::testing::SaveScreenshot(dropDown->grab().toImage(), "list_ctrl_combo_hover.png");
    // Off the entries: the selection stays.
    QCursor::setPos(list.mapToGlobal(QPoint(5, 5)));
    QTest::qWait(3 * CTQComboList::kHoverMs);
    EXPECT_EQ(dropDown->currentRow(), 2);
    // Enter takes the hovered entry.
    QTest::keyClick(dropDown, Qt::Key_Return);
    EXPECT_EQ(list.DropDown(), nullptr);
    EXPECT_EQ(*list.Cells().Text(1, 1), "high");
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(ComboListTest, TheReleaseOfThePressThatOpenedTheDropDownLeavesItOpenAndTheButtonUp)
{
    // Through the window, as the system delivers them: the release goes to the open popup.
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    const QRect cell = list.visualRect(list.model()->index(1, 1));
    const QPoint button = list.viewport()->mapTo(&list, QPoint(cell.right() - 3, cell.center().y()));
    QTest::mousePress(list.windowHandle(), Qt::LeftButton, {}, button);
    ASSERT_NE(list.DropDown(), nullptr);
    EXPECT_TRUE(list.Cells().Cell(1, 1)->comboOpen);  // the button drawn pressed while held
    QTest::mouseRelease(list.windowHandle(), Qt::LeftButton, {}, button);
    ASSERT_NE(list.DropDown(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.Cells().Cell(1, 1)->comboOpen; }, 1000));
    ASSERT_NE(list.DropDown(), nullptr);
    EXPECT_EQ(*list.Cells().Text(1, 1), "mid");
    // A click on an entry commits it.
    CTQComboList* dropDown = list.DropDown();
    const QPoint high = dropDown->visualItemRect(dropDown->item(2)).center();
    QTest::mouseClick(dropDown->viewport(), Qt::LeftButton, {}, high);
    EXPECT_EQ(list.DropDown(), nullptr);
    EXPECT_EQ(*list.Cells().Text(1, 1), "high");
}

TEST_F(ComboListTest, TheDropDownTakesTheFocusBackTwiceAndTheThirdLossCancels)
{
    QSignalSpy chosen(&list, &CTQListCtrl::comboSelection);
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    Open(2);
    CTQComboList* dropDown = list.DropDown();
    ASSERT_NE(dropDown, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropDown->hasFocus(); }, 1000));
    QTest::keyClick(dropDown, Qt::Key_Up);
    ASSERT_EQ(*list.Cells().Text(2, 1), "low");  // previewed
    for (int loss = 1; loss < CTQComboList::kCancelFocusLoss; ++loss) {
        list.setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(dropDown->FocusLosses(), loss);
        ASSERT_EQ(list.DropDown(), dropDown) << loss;
        // Within the list's refocus period the drop-down has the focus again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dropDown->hasFocus(); }, 1000)) << loss;
    }
    list.setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(list.DropDown(), nullptr);
    EXPECT_EQ(*list.Cells().Text(2, 1), "mid");  // the text it had when it opened
    EXPECT_EQ(chosen.count(), 0);
}

}  // namespace sheet_and_list_test
}  // namespace qev::editor
