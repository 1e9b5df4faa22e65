#pragma once
// The drawing view's window: a scroll area whose viewport paints the canvas
// model through a paint buffer, and a QPainter surface for the objects.
#include <QAbstractScrollArea>
#include <QPainter>
#include <string>

#include "hosts/editor/canvas/draw_view.h"

class QPrinter;

// The size of a text as the painter surface draws it (the canvas's text measurer).
CTQSizeReal MeasureCanvasText(const std::string& text, const char* fontFamily, double fontSize, double maxWidth);
// Makes it the canvas's text measurer; every canvas window does when it is made.
void InstallCanvasTextMeasurer();

// Draws the canvas model's shapes with a QPainter, in canvas pixels.
class CTQPainterSurface : public IDrawSurface {
 public:
    CTQPainterSurface(QPainter& painter, const QRect& clip) : m_painter(painter), m_clip(clip) {}
    void SetPixel(int x, int y, COLORREF color) override;
    void SetPixels(const std::vector<CTQPoint>& points, COLORREF color) override;
    void RoundRect(const CTQRect& rect, int cornerWidth, int cornerHeight, COLORREF color) override;
    void FillRect(const CTQRect& rect, COLORREF color) override;
    void Polyline(const std::vector<CTQPoint>& points, int penWidth, COLORREF color) override;
    void Polygon(const std::vector<CTQPoint>& points, COLORREF pen, COLORREF fill) override;
    bool RectVisible(const CTQRect& rect) const override;
    void FeedbackRect(const CTQRect& rect) override;
    void FeedbackLine(CTQPoint from, CTQPoint to) override;
    void DrawTextInRect(const CTQTextInRect& text, double zoom) override;
    void DrawBitmap(const tqc::draw::CTQBitmap& bitmap, const CTQRect& rect, COLORREF key) override;
    void Line(CTQPointReal from, CTQPointReal to, double width, COLORREF color) override;

 private:
    void UseDotPen(COLORREF color);

    QPainter& m_painter;
    QRect m_clip;
    bool m_dotPen = false;
    std::vector<QPoint> m_dots;
    COLORREF m_dotColor = 0;
};

class CTQDrawViewWidget : public QAbstractScrollArea, public IDrawViewport {
 public:
    explicit CTQDrawViewWidget(QWidget* parent = nullptr);
    // The view forgets the window.
    ~CTQDrawViewWidget() override;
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
    void SetCursorKind(int kind) override;
    void RefreshPointer() override;

 protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

 private:
    void UpdateRanges();
    // Runs an event's work on the model; no exception leaves the handler.
    template <class Body>
    void Handle(const char* where, Body&& body);
    // Holds the mouse while the model tracks without a pressed button (a link
    // across presses, a drag started by a command) and lets it go after.
    void SyncGrab();
    CTQDrawView* m_view = nullptr;
    CTQSize m_total{0, 0};
    bool m_grabbing = false;
    bool m_releasing = false;
};

// The model's modifier bits (CTQDrawTrackInfo::kShift, kCtrl) of Qt's modifiers.
int TrackFlags(Qt::KeyboardModifiers modifiers) noexcept;
// The model's key code of a Qt key, 0 for keys the view does not handle.
int ViewKeyCode(int qtKey) noexcept;
