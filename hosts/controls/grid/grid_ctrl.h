#pragma once
// The grid control on Qt: a scroll area whose viewport shows the cells of a
// CTQGridModel. The widget passes its events to the model and paints what the
// model holds (background, fixed and ordinary cells, grid lines) through a paint
// buffer; it owns the in-place edit, the title tip, the clipboard and drag and
// drop of cell text (text/plain in UTF-8), the timers and printing.
#include <QAbstractScrollArea>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/base/export.h"
#include "hosts/controls/grid/grid_model.h"
#include "hosts/controls/grid/grid_schedule.h"

class QLabel;
class QMimeData;
class QPainter;
class QPrinter;

namespace tqc {

class CTQInPlaceEdit;

class QEV_EXPORT CTQGridCtrl : public QAbstractScrollArea, public CTQGridHost {
    Q_OBJECT
 public:
    explicit CTQGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0, QWidget* parent = nullptr);
    ~CTQGridCtrl() override;

    CTQGridModel& Model() noexcept { return m_model; }
    const CTQGridModel& Model() const noexcept { return m_model; }

    // Answers notifications: a negative answer to -105 or -106 vetoes. Every
    // notification is also emitted as `notification`.
    using NotifyHandler = std::function<long(int code, CTQCellID cell)>;
    void SetNotifyHandler(NotifyHandler handler) { m_notifyHandler = std::move(handler); }
    void SetDoubleBuffering(bool on) noexcept { m_doubleBuffer = on; }
    void SetTitleTips(bool on) noexcept { m_titleTips = on; }
    void SetGridLineColor(COLORREF c);
    void SetBkColor(COLORREF c);
    void SetPrintToScale(bool on) noexcept { m_printToScale = on; }
    void SetPrintColours(bool on) noexcept { m_printColours = on; }
    // Sets the margins of printing in characters; negative values keep the stored ones.
    void SetPrintMarginInfo(int header, int footer, int left, int right, int top, int bottom, int gap);
    // Drop hovering: notification 1 after the drag rests over one cell for the delay.
    void SetDropHover(bool on) noexcept { m_dropHover = on; }
    // The application title printed in the header (top right).
    void SetPrintTitle(const QString& title) { m_printTitle = title; }

    // Prints every page; the page count (0 when the printer cannot be painted on).
    int Print(QPrinter& printer);
    // Lays the pages out for a page of the given device size and resolution; the page count.
    int BeginPrinting(QSize devicePage, int dpiX, int dpiY);
    // Paints page p (from 1) of the last layout onto a painter over a page of
    // that size, or (a preview) into the target rectangle of the painter's device.
    void PrintPage(QPainter& painter, int page, const QRect& target = QRect());
    const CTQGridPagination* Pagination() const { return m_pagination.get(); }
    // The footer text of a page.
    static QString PageText(int page, int pages);

    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    CTQInPlaceEdit* InPlaceEdit() const { return m_edit; }
    QLabel* TitleTip() const { return m_tip; }
    const CTQDragScrollSchedule& DragScroll() const noexcept { return m_dragScroll; }
    QTimer& DragScrollTimer() noexcept { return m_dragScrollTimer; }
    QColor ResolveTextColor(const CTQGridCell& cell) const;
    QColor ResolveBackColor(const CTQGridCell& cell) const;

 signals:
    void notification(int code, int row, int col);
    // A left button release over a valid cell.
    void command();

 protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

    // CTQGridHost.
    long Notify(int code, CTQCellID cell) override;
    void InvalidateCell(CTQCellID cell) override;
    void InvalidateAll() override;
    void ScrollBarsChanged() override;
    void StartEdit(CTQCellID cell, const CTQRect& rect, CTQPoint point, unsigned character) override;
    void EndEdit() override;
    void HideTitleTip() override;
    void EditCopy() override { OnEditCopy(); }
    void EditCut() override { OnEditCut(); }
    void EditPaste() override { OnEditPaste(); }
    void BeginDrag() override;
    void SizingLineChanged() override { viewport()->update(); }
    CTQSize MeasureText(std::string_view text, const CTQCellFont* font) override;
    int MeasureWrappedHeight(std::string_view text, const CTQCellFont* font, int width) override;
    void PostCommand() override { emit command(); }

 private:
    QFont FontOf(const CTQCellFont* font) const;
    void SetDefaultColours();
    void OnDraw(QPainter& p, const QRect& clip);
    bool DrawCell(QPainter& p, int row, int col, const CTQRect& rect, bool erase);
    void PrintCell(QPainter& p, int row, int col, const CTQRect& rect, bool colourPrinter);
    void ShowTitleTip(CTQCellID cell);
    void UpdateCursor();
    void OnEditEnded(int row, int col, const QString& text, unsigned lastKey);
    void DragScrollTick();
    void ClearDropTarget();
    bool DropAllowed(const QMimeData* data) const;

    CTQGridModel m_model;
    NotifyHandler m_notifyHandler;
    bool m_doubleBuffer = true;
    bool m_titleTips = true;
    bool m_printToScale = false;
    bool m_printColours = true;
    bool m_dropHover = false;
    bool m_syncingBars = false;
    COLORREF m_gridLineColor = 0xC0C0C0;
    COLORREF m_bkColor;
    CTQGridPrintMetrics m_printMargins;
    std::unique_ptr<CTQGridPagination> m_pagination;
    QSize m_printDevicePage;
    QFont m_printerFont;
    QString m_printTitle;
    QPointer<CTQInPlaceEdit> m_edit;
    QLabel* m_tip = nullptr;
    CTQCellID m_tipCell;
    QTimer m_autoScrollTimer;
    QTimer m_dragScrollTimer;
    QTimer m_hoverTimer;
    CTQDragScrollSchedule m_dragScroll;
    CTQCellID m_dropCell;
    QPoint m_lastDragPoint;
    bool m_dragFromHere = false;
};

// The single-line editor a cell opens over itself. It ends when it loses the
// focus and reports its text and the key that ended it (Escape puts the text it
// began with back); Alt+key combinations stay in the editor while it edits.
class QEV_EXPORT CTQInPlaceEdit : public QLineEdit {
    Q_OBJECT
 public:
    // `character` 1 stands for a start by the mouse.
    CTQInPlaceEdit(QWidget* parent, const QRect& rect, Qt::Alignment alignment, int row, int col,
                   const QString& text, unsigned character);
    void EndEdit();
    unsigned LastKey() const noexcept { return m_lastKey; }

 signals:
    void editEnded(int row, int col, const QString& text, unsigned lastKey);

 protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

 private:
    void Leave(unsigned key);
    void Grow();
    int m_row, m_col;
    QString m_initial;
    unsigned m_lastKey = 0;
    bool m_exitOnArrows;
    bool m_ending = false;
};

}  // namespace tqc
