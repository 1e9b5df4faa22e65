#pragma once
// The drawing view's window: a scroll area whose viewport paints the canvas
// model through a paint buffer, and a QPainter surface for the objects.
#include <QAbstractScrollArea>
#include <QPainter>

#include "hosts/editor/canvas/draw_view.h"

class QPrinter;

// Draws the canvas model's shapes with a QPainter, in canvas pixels.
class CTQPainterSurface : public IDrawSurface {
 public:
    CTQPainterSurface(QPainter& painter, const QRect& clip) : m_painter(painter), m_clip(clip) {}
    void SetPixel(int x, int y, COLORREF color) override;
    void RoundRect(const CTQRect& rect, int cornerWidth, int cornerHeight, COLORREF color) override;
    void FillRect(const CTQRect& rect, COLORREF color) override;
    void Polyline(const std::vector<CTQPoint>& points, int penWidth, COLORREF color) override;
    bool RectVisible(const CTQRect& rect) const override;

 private:
    QPainter& m_painter;
    QRect m_clip;
    bool m_dotPen = false;
    COLORREF m_dotColor = 0;
};

class CTQDrawViewWidget : public QAbstractScrollArea, public IDrawViewport {
 public:
    explicit CTQDrawViewWidget(QWidget* parent = nullptr);
    // The view the window shows; not owned.
    void SetView(CTQDrawView* view);
    CTQDrawView* GetView() const noexcept { return m_view; }
    // Prints the whole document at zoom 1, without the grid.
    void Print(QPrinter& printer);

    CTQSize GetClientSize() const override;
    CTQPoint GetScrollPosition() const override;
    void SetScrollSizes(CTQSize total) override;
    void ScrollToPosition(CTQPoint position) override;
    void InvalidateClient(const CTQRect* rect, bool erase) override;
    bool HasHorizontalScrollBar() const override { return true; }
    bool HasVerticalScrollBar() const override { return true; }
    void TakeFocus() override { setFocus(); }
    bool IsShiftDown() const override;
    bool IsCtrlDown() const override;

 protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

 private:
    void UpdateRanges();
    CTQDrawView* m_view = nullptr;
    CTQSize m_total{0, 0};
};
