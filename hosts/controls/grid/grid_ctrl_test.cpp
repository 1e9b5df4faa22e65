// The grid control driven by QTest events: selection, keyboard moves, in-place
// editing, column sizing, the clipboard with a plain text widget, drag
// scrolling at an edge, printing to PDF, and its screenshots.
#include "hosts/controls/grid/grid_ctrl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/screenshots.h"

namespace tqc {
namespace grid_ctrl_test {

using testing::SaveScreenshot;
using testing::TestWindow;

// A grid of 20 × 8 cells, 1 fixed row and column, filled with "r<row>c<col>".
struct GridWindow {
    explicit GridWindow(QSize size = QSize(420, 260), int rows = 20, int cols = 8)
        : window(size), grid(new CTQGridCtrl(rows, cols, 1, 1, &window))
    {
        grid->setGeometry(0, 0, size.width(), size.height());
        CTQGridModel& m = grid->Model();
        for (int c = 0; c < cols; ++c)
            m.SetColumnWidth(c, 60);
        for (int r = 0; r < rows; ++r)
            m.SetRowHeight(r, 22);
        for (int c = 1; c < cols; ++c)
            m.SetItemText(0, c, "Col " + std::to_string(c));
        for (int r = 1; r < rows; ++r) {
            m.SetItemText(r, 0, std::to_string(r));
            for (int c = 1; c < cols; ++c)
                m.SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
        }
        m.SetModified(false);
        window.ShowAndWait();
        grid->setFocus();
        QApplication::processEvents();
    }
    QPoint Centre(int row, int col) const
    {
        CTQRect r;
        EXPECT_TRUE(grid->Model().GetCellRect(row, col, r));
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    QWidget* Viewport() const { return grid->viewport(); }
    TestWindow window;
    CTQGridCtrl* grid;
};

// A pointer move without buttons, delivered at once (QTest moves the real
// pointer under X, whose move arrives later).
void Hover(QWidget* widget, QPoint p)
{
    QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST(GridCtrl, DraggingTheMouseSelectsARangeAndTellsTheOwner)
{
    GridWindow w;
    std::vector<int> codes;
    QObject::connect(w.grid, &CTQGridCtrl::notification, [&](int code, int, int) { codes.push_back(code); });
    QTest::mousePress(w.Viewport(), Qt::LeftButton, {}, w.Centre(2, 2));
    QTest::mouseMove(w.Viewport(), w.Centre(3, 3));
    QTest::mouseMove(w.Viewport(), w.Centre(4, 3));
    QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, w.Centre(4, 3));
    EXPECT_EQ(w.grid->Model().GetSelectedRange(), (CTQCellRange{2, 2, 4, 3}));
    EXPECT_EQ(w.grid->Model().GetFocusCell(), (CTQCellID{4, 3}));
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), GVN_SELCHANGING);
    EXPECT_EQ(codes.back(), GVN_CLICK);
    // A right click on the empty space below the cells: -5 with (-1, -1).
    int row = 0, col = 0;
    QObject::connect(w.grid, &CTQGridCtrl::notification, [&](int code, int r, int c) {
        if (code == GVN_RCLICK) {
            row = r;
            col = c;
        }
    });
    GridWindow small(QSize(420, 260), 3, 3);
    QObject::connect(small.grid, &CTQGridCtrl::notification, [&](int code, int r, int c) {
        if (code == GVN_RCLICK) {
            row = r;
            col = c;
        }
    });
    QTest::mouseClick(small.Viewport(), Qt::RightButton, {}, QPoint(400, 240));
    EXPECT_EQ(row, -1);
    EXPECT_EQ(col, -1);
}

TEST(GridCtrl, KeyboardMovesAndShiftExtends)
{
    GridWindow w;
    CTQGridModel& m = w.grid->Model();
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.Centre(1, 1));
    QTest::keyClick(w.grid, Qt::Key_Right);
    QTest::keyClick(w.grid, Qt::Key_Down);
    EXPECT_EQ(m.GetFocusCell(), (CTQCellID{2, 2}));
    QTest::keyClick(w.grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(w.grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(m.GetSelectedRange(), (CTQCellRange{2, 2, 3, 3}));
    QTest::keyClick(w.grid, Qt::Key_Tab);
    EXPECT_EQ(m.GetFocusCell(), (CTQCellID{3, 4}));
    EXPECT_EQ(m.GetSelectedCount(), 1u);
    EXPECT_TRUE(w.grid->hasFocus());  // Tab stayed in the grid
    // Moving down past the visible rows scrolls.
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(w.grid, Qt::Key_Down);
    EXPECT_EQ(m.GetFocusCell(), (CTQCellID{18, 4}));
    EXPECT_GT(w.grid->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(m.IsCellVisible(18, 4));
    QTest::keyClick(w.grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(m.GetFocusCell(), (CTQCellID{1, 1}));
    EXPECT_EQ(w.grid->verticalScrollBar()->value(), 0);
}

TEST(GridCtrl, InPlaceEditingStartsEndsAndKeepsAltKeys)
{
    GridWindow w;
    CTQGridModel& m = w.grid->Model();
    int altF = 0;
    auto* action = new QAction(&w.window);
    action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
    action->setShortcutContext(Qt::WindowShortcut);
    w.window.addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++altF; });
    // Without an editor, Alt+F reaches the window's shortcut.
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.Centre(2, 2));
    QTest::keyClick(w.grid, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(altF, 1);

    // Typing a letter replaces the text with it.
    QTest::keyClicks(w.grid, "x");
    ASSERT_NE(w.grid->InPlaceEdit(), nullptr);
    CTQInPlaceEdit* edit = w.grid->InPlaceEdit();
    EXPECT_EQ(edit->text(), "x");
    // Alt+F is kept by the editor while it edits.
    QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(altF, 1);
    ASSERT_EQ(w.grid->InPlaceEdit(), edit);
    QTest::keyClicks(edit, "yz");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(w.grid->InPlaceEdit(), nullptr);
    EXPECT_EQ(m.GetItemText(2, 2), "xyz");
    EXPECT_TRUE(m.GetItemState(2, 2) & GVIS_MODIFIED);
    EXPECT_TRUE(w.grid->hasFocus());

    // F2 keeps the text with the caret at the end; Escape puts it back.
    QTest::keyClick(w.grid, Qt::Key_F2);
    edit = w.grid->InPlaceEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "xyz");
    EXPECT_EQ(edit->cursorPosition(), 3);
    unsigned lastKey = 0;
    QObject::connect(edit, &CTQInPlaceEdit::editEnded, [&](int, int, const QString&, unsigned key) { lastKey = key; });
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(lastKey, 27u);
    EXPECT_EQ(m.GetItemText(2, 2), "xyz");

    // Backspace starts an edit without the last character; an arrow key ends an
    // edit started by typing and moves on.
    QTest::keyClick(w.grid, Qt::Key_Backspace);
    edit = w.grid->InPlaceEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "xy");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(m.GetItemText(2, 2), "xy");
    EXPECT_EQ(m.GetFocusCell(), (CTQCellID{3, 2}));

    // A click on the focus cell's text opens the editor by the mouse: the arrows then move the caret.
    QTest::keyClick(w.grid, Qt::Key_Escape);
    if (w.grid->InPlaceEdit())
        QTest::keyClick(w.grid->InPlaceEdit(), Qt::Key_Escape);
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.Centre(5, 3));
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.Centre(5, 3));
    edit = w.grid->InPlaceEdit();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(w.grid->InPlaceEdit(), edit);
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(m.GetFocusCell(), (CTQCellID{5, 4}));
    ASSERT_NE(w.grid->InPlaceEdit(), nullptr);  // Tab goes on editing in the next cell
    QTest::keyClick(w.grid->InPlaceEdit(), Qt::Key_Escape);
}

TEST(GridCtrl, AVetoedEditKeepsTheOldText)
{
    GridWindow w;
    w.grid->SetNotifyHandler([](int code, CTQCellID) { return code == GVN_ENDLABELEDIT ? -1L : 0L; });
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.Centre(2, 2));
    QTest::keyClicks(w.grid, "q");
    ASSERT_NE(w.grid->InPlaceEdit(), nullptr);
    QTest::keyClick(w.grid->InPlaceEdit(), Qt::Key_Return);
    EXPECT_EQ(w.grid->Model().GetItemText(2, 2), "r2c2");
}

TEST(GridCtrl, ColumnsAreSizedByDraggingTheirDividers)
{
    GridWindow w;
    CTQGridModel& m = w.grid->Model();
    // Column 2 spans 120..179 on screen; its right divider is at 179.
    const QPoint divider(178, 10);
    Hover(w.Viewport(), divider);
    EXPECT_EQ(m.GetMouseMode(), GridMouseMode::OverColDivide);
    EXPECT_EQ(w.Viewport()->cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(w.Viewport(), Qt::LeftButton, {}, divider);
    QTest::mouseMove(w.Viewport(), QPoint(230, 10));
    EXPECT_EQ(m.GetSizingLine(), 230);
    QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, QPoint(230, 10));
    EXPECT_EQ(m.GetColumnWidth(2), 110);
    // Past the column's start: 0 with column hiding, 1 without.
    for (const auto& [hide, width] : {std::pair{false, 1}, std::pair{true, 0}}) {
        m.SetColumnWidth(3, 60);
        m.EnableColumnHide(hide);
        const QPoint right(120 + 110 + 59, 10);
        Hover(w.Viewport(), right);
        QTest::mousePress(w.Viewport(), Qt::LeftButton, {}, right);
        QTest::mouseMove(w.Viewport(), QPoint(100, 10));
        QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, QPoint(100, 10));
        EXPECT_EQ(m.GetColumnWidth(3), width) << hide;
    }
}

TEST(GridCtrl, TheClipboardCarriesCellsToAPlainTextWidgetAndBack)
{
    GridWindow w;
    CTQGridModel& m = w.grid->Model();
    QTest::mousePress(w.Viewport(), Qt::LeftButton, {}, w.Centre(1, 1));
    QTest::mouseMove(w.Viewport(), w.Centre(2, 3));
    QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, w.Centre(2, 3));
    QTest::keyClick(w.grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "r1c1\tr1c2\tr1c3\nr2c1\tr2c2\tr2c3");

    auto* text = new QPlainTextEdit(&w.window);
    text->setGeometry(0, 200, 300, 50);
    text->show();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->toPlainText(), "r1c1\tr1c2\tr1c3\nr2c1\tr2c2\tr2c3");
    // Back: a text written in the plain widget, copied there, pasted at the focus cell.
    text->setPlainText(QString::fromUtf8("één\tzwei\r\ndrei"));
    text->selectAll();
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    w.grid->setFocus();
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.Centre(5, 2));
    QTest::keyClick(w.grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m.GetItemText(5, 2), "één");
    EXPECT_EQ(m.GetItemText(5, 3), "zwei");
    EXPECT_EQ(m.GetItemText(6, 2), "drei");
    EXPECT_EQ(m.GetSelectedRange(), (CTQCellRange{5, 2, 6, 3}));
    // Ctrl+X empties the cells it copies.
    QTest::keyClick(w.grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(m.GetItemText(5, 2), "");
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("één\tzwei\ndrei\tr6c3"));
}

// A drag from outside resting over the last visible row: the grid scrolls after
// 2000 ms, then after 1995 ms, 1990 ms...
TEST(GridCtrl, ADragHeldStillAtTheBottomEdgeScrollsOnTheSchedule)
{
    GridWindow w;
    CTQGridModel& m = w.grid->Model();
    m.EnableDragAndDrop(true);
    QMimeData data;
    data.setText("dropped");
    const CTQCellRange visible = m.GetVisibleNonFixedCellRange();
    const QPoint bottom = w.Centre(visible.maxRow, 3);
    QElapsedTimer clock;
    clock.start();
    QDragEnterEvent enter(bottom, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w.Viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(w.grid->DragScrollTimer().isActive());
    EXPECT_EQ(w.grid->DragScrollTimer().interval(), 2000);
    // Each tick scrolls one line and arms the next one, 5 ms sooner. The times
    // are taken at the ticks: a loaded machine can make a tick late, never early.
    std::vector<qint64> ticks;
    std::vector<int> nextDelays;
    std::vector<int> rows;
    QObject::connect(&w.grid->DragScrollTimer(), &QTimer::timeout, [&] {
        ticks.push_back(clock.elapsed());
        nextDelays.push_back(w.grid->DragScrollTimer().interval());
        rows.push_back(m.GetTopLeftNonFixedCell().row);
    });
    while (ticks.size() < 3 && clock.elapsed() < 30000)
        QTest::qWait(10);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(nextDelays, (std::vector<int>{1995, 1990, 1985}));
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 4}));
    EXPECT_GE(ticks[0], 2000 - 20);
    EXPECT_GE(ticks[1] - ticks[0], 1995 - 20);
    EXPECT_GE(ticks[2] - ticks[1], 1990 - 20);
    EXPECT_GT(m.GetTopLeftNonFixedCell().row, 1);
    // Moving off the edge stops it and the delay starts over.
    QDragMoveEvent move(w.Centre(m.GetVisibleNonFixedCellRange().minRow + 2, 3), Qt::CopyAction | Qt::MoveAction,
                        &data, Qt::LeftButton, {});
    QApplication::sendEvent(w.Viewport(), &move);
    EXPECT_FALSE(w.grid->DragScrollTimer().isActive());
    EXPECT_EQ(w.grid->DragScroll().Delay(), 2000);
    // A move dropped from elsewhere pastes and cuts nothing of the grid's own selection.
    m.SetSelectedRange(1, 1, 1, 1);
    const QPoint target = w.Centre(m.GetVisibleNonFixedCellRange().minRow + 2, 3);
    const CTQCellID targetCell = m.GetCellFromPt({target.x(), target.y()}, false);
    QDragMoveEvent over(target, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w.Viewport(), &over);
    QDropEvent drop(target, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w.Viewport(), &drop);
    EXPECT_EQ(m.GetItemText(targetCell.row, targetCell.col), "dropped");
    EXPECT_EQ(m.GetItemText(1, 1), "r1c1");
}

TEST(GridCtrl, ADragRestingOverACellTellsTheOwnerAfterTheHoverDelay)
{
    GridWindow w;
    CTQGridModel& m = w.grid->Model();
    m.EnableDragAndDrop(true);
    w.grid->SetDropHover(true);
    std::vector<CTQCellID> hovered;
    qint64 toldAfter = -1;
    QElapsedTimer clock;
    QObject::connect(w.grid, &CTQGridCtrl::notification, [&](int code, int row, int col) {
        if (code == GVN_DROPHOVER) {
            hovered.push_back({row, col});
            toldAfter = clock.elapsed();
        }
    });
    QMimeData data;
    data.setText("x");
    clock.start();
    QDragEnterEvent enter(w.Centre(3, 3), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w.Viewport(), &enter);
    EXPECT_TRUE(m.GetItemState(3, 3) & GVIS_DROPHILITED);
    while (hovered.empty() && clock.elapsed() < 10000)
        QTest::qWait(10);
    EXPECT_EQ(hovered, (std::vector<CTQCellID>{{3, 3}}));
    EXPECT_GE(toldAfter, 1000 - 20);  // a loaded machine makes it late, never early
    QDragLeaveEvent leave;
    QApplication::sendEvent(w.Viewport(), &leave);
    EXPECT_FALSE(m.GetItemState(3, 3) & GVIS_DROPHILITED);
    // Read-only cells and a grid without drag and drop take no drop.
    m.SetItemState(4, 4, GVIS_READONLY);
    QDragEnterEvent readOnly(w.Centre(4, 4), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w.Viewport(), &readOnly);
    EXPECT_FALSE(m.GetItemState(4, 4) & GVIS_DROPHILITED);
    m.EnableDragAndDrop(false);
    QDragEnterEvent off(w.Centre(3, 3), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w.Viewport(), &off);
    EXPECT_FALSE(off.isAccepted());
}

int PdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    int pages = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        if (pdf.mid(at + 11, 1) != "s")
            ++pages;
    return pages;
}

// Renders the pages of the last layout into pictures, side by side.
QImage PagePictures(CTQGridCtrl& grid, QSize page, int pages)
{
    QImage sheet(page.width() * std::min(pages, 4) + 10 * std::min(pages, 4), page.height() * ((pages + 3) / 4),
                 QImage::Format_RGB32);
    sheet.fill(Qt::darkGray);
    for (int p = 1; p <= pages; ++p) {
        QImage image(page, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        grid.PrintPage(painter, p, image.rect());
        painter.end();
        QPainter onto(&sheet);
        onto.drawImage(((p - 1) % 4) * (page.width() + 10), ((p - 1) / 4) * page.height(), image);
    }
    return sheet;
}

TEST(GridCtrl, PrintingToPdfPagesAcrossOnlyWithPrintToScale)
{
    GridWindow w(QSize(420, 260), 60, 9);
    w.window.setWindowTitle("Printed grid");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());

    // With print to scale: columns twice the usable width give two pages a band.
    w.grid->SetPrintToScale(true);
    w.grid->BeginPrinting(paint.size(), printer.logicalDpiX(), printer.logicalDpiY());
    const int usable = w.grid->Pagination()->UsableWidth();
    ASSERT_GT(usable, 100);
    for (int c = 1; c < 9; ++c)
        w.grid->Model().SetColumnWidth(c, usable / 4 + (c % 4 == 0 ? usable % 4 : 0));
    ASSERT_EQ(w.grid->Model().GetVirtualWidth() - w.grid->Model().GetFixedColumnWidth(), 2 * usable);
    const int scaledPages = w.grid->BeginPrinting(paint.size(), printer.logicalDpiX(), printer.logicalDpiY());
    const int bands = w.grid->Pagination()->PagesDown();
    EXPECT_EQ(w.grid->Pagination()->PagesAcross(), 2);
    EXPECT_EQ(scaledPages, 2 * bands);
    SaveScreenshot(
        PagePictures(*w.grid, QSize(420, 594), std::min(scaledPages, 4)).scaled(1720, 600, Qt::KeepAspectRatio),
        "grid_print_to_scale.png");
    printer.setOutputFileName(dir.filePath("scaled.pdf"));
    EXPECT_EQ(w.grid->Print(printer), scaledPages);
    EXPECT_EQ(PdfPages(dir.filePath("scaled.pdf")), scaledPages);

    // Without it the whole width goes on one page across.
    w.grid->SetPrintToScale(false);
    QPrinter fitted(QPrinter::HighResolution);
    fitted.setOutputFormat(QPrinter::PdfFormat);
    fitted.setPageSize(QPageSize(QPageSize::A4));
    fitted.setOutputFileName(dir.filePath("fitted.pdf"));
    const int fittedPages = w.grid->BeginPrinting(paint.size(), printer.logicalDpiX(), printer.logicalDpiY());
    EXPECT_EQ(w.grid->Pagination()->PagesAcross(), 1);
    SaveScreenshot(PagePictures(*w.grid, QSize(420, 594), std::min(fittedPages, 4)), "grid_print_fitted.png");
    EXPECT_EQ(w.grid->Print(fitted), fittedPages);
    EXPECT_EQ(PdfPages(dir.filePath("fitted.pdf")), fittedPages);
    EXPECT_EQ(CTQGridCtrl::PageText(2, 5), "Page 2 of 5");
}

TEST(GridCtrl, ATitleTipShowsTheWholeTextOfACellThatIsTooNarrow)
{
    GridWindow w;
    CTQGridModel& m = w.grid->Model();
    m.SetItemText(3, 2, "a text far too long for its cell");
    Hover(w.Viewport(), w.Centre(3, 1));
    EXPECT_TRUE(!w.grid->TitleTip() || !w.grid->TitleTip()->isVisible());  // "r3c1" fits
    Hover(w.Viewport(), w.Centre(3, 2));
    ASSERT_NE(w.grid->TitleTip(), nullptr);
    EXPECT_TRUE(w.grid->TitleTip()->isVisible());
    EXPECT_EQ(w.grid->TitleTip()->text(), " a text far too long for its cell ");
    QTest::keyClick(w.grid, Qt::Key_Down);
    EXPECT_FALSE(w.grid->TitleTip()->isVisible());
}

TEST(Gallery, TheGridWithHeadersSelectionAndATitleTip)
{
    GridWindow w(QSize(480, 280));
    CTQGridModel& m = w.grid->Model();
    m.SortTextItems(4, true);
    m.SetItemText(4, 3, "a text far too long for its cell");
    m.SetItemBkColour(6, 5, RGB(255, 230, 160));
    m.SetItemFgColour(6, 5, RGB(160, 0, 0));
    m.SetItemFormat(7, 2, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    QTest::mousePress(w.Viewport(), Qt::LeftButton, {}, w.Centre(2, 2));
    QTest::mouseMove(w.Viewport(), w.Centre(3, 4));
    QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, w.Centre(3, 4));
    Hover(w.Viewport(), w.Centre(4, 3));
    QApplication::processEvents();
    QImage shot = w.window.grab().toImage();
    if (QLabel* tip = w.grid->TitleTip(); tip && tip->isVisible()) {
        QPainter p(&shot);
        p.drawImage(w.window.mapFromGlobal(tip->pos()), tip->grab().toImage());
        SaveScreenshot(tip->grab().toImage().scaled(tip->width() * 4, tip->height() * 4), "grid_tip.png");
    }
    SaveScreenshot(shot, "grid.png");
    SaveScreenshot(shot.copy(170, 0, 200, 110).scaled(800, 440), "grid_zoom.png");
    // The selection is drawn in the highlight colour, the headers in the button face.
    const QPoint selected = w.Centre(2, 3) + QPoint(20, 0);
    EXPECT_EQ(shot.pixelColor(selected), SysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(shot.pixelColor(w.Centre(0, 1) + QPoint(25, 0)), SysColor(COLOR_BTNFACE));
    EXPECT_EQ(shot.pixelColor(w.Centre(6, 5) + QPoint(25, 0)), QColor(255, 230, 160));
}

}  // namespace grid_ctrl_test
}  // namespace tqc
