#include "hosts/editor/widgets/draw_view_widget.h"

#include "common/drawing/bitmap.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/paint_dc.h"
#include "hosts/controls/shared_resources.h"

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QRect ToQRect(const CTQRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

}  // namespace

void CTQPainterSurface::UseDotPen(COLORREF color)
{
    // Grid dots come by the thousand in one colour: the pen is set only when it changes.
    if (!m_dotPen || color != m_dotColor) {
        m_painter.setPen(ToQColor(color));
        m_dotPen = true;
        m_dotColor = color;
    }
}

void CTQPainterSurface::SetPixel(int x, int y, COLORREF color)
{
    UseDotPen(color);
    m_painter.drawPoint(x, y);
}

void CTQPainterSurface::SetPixels(const std::vector<CTQPoint>& points, COLORREF color)
{
    UseDotPen(color);
    m_dots.resize(points.size());
    std::transform(points.begin(), points.end(), m_dots.begin(), [](CTQPoint p) { return QPoint(p.x, p.y); });
    m_painter.drawPoints(m_dots.data(), static_cast<int>(m_dots.size()));
}

void CTQPainterSurface::RoundRect(const CTQRect& rect, int cornerWidth, int cornerHeight, COLORREF color)
{
    const QColor c = ToQColor(color);
    m_dotPen = false;
    m_painter.setPen(QPen(c, 1));
    m_painter.setBrush(c);
    m_painter.drawRoundedRect(ToQRect(rect), cornerWidth / 2.0, cornerHeight / 2.0);
    m_painter.setBrush(Qt::NoBrush);
}

void CTQPainterSurface::DrawBitmap(const tqc::draw::CTQBitmap& bitmap, const CTQRect& rect, COLORREF key)
{
    if (bitmap.empty())
        return;
    // The pixels are straight-alpha BGRA, which is Qt's ARGB32 in memory.
    tqc::draw::CTQBitmap copy = bitmap;
    copy.makeTransparent({GetRValue(key), GetGValue(key), GetBValue(key), 255});
    const tqc::draw::ImageView pixels = copy.view();
    const QImage image(pixels.data, copy.width(), copy.height(), static_cast<qsizetype>(pixels.stride),
                       QImage::Format_ARGB32);
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter.drawImage(QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), image);
    m_painter.restore();
}

void CTQPainterSurface::Line(CTQPointReal from, CTQPointReal to, double width, COLORREF color)
{
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setPen(QPen(ToQColor(color), width));
    m_painter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
    m_painter.restore();
    m_dotPen = false;
}

void CTQPainterSurface::FillRect(const CTQRect& rect, COLORREF color)
{
    m_painter.fillRect(ToQRect(rect), ToQColor(color));
}

void CTQPainterSurface::Polyline(const std::vector<CTQPoint>& points, int penWidth, COLORREF color)
{
    QPolygon polygon;
    for (const CTQPoint& p : points)
        polygon << QPoint(p.x, p.y);
    m_dotPen = false;
    m_painter.setPen(QPen(ToQColor(color), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_painter.drawPolyline(polygon);
}

void CTQPainterSurface::Polygon(const std::vector<CTQPoint>& points, COLORREF pen, COLORREF fill)
{
    QPolygon polygon;
    for (const CTQPoint& p : points)
        polygon << QPoint(p.x, p.y);
    m_dotPen = false;
    m_painter.setPen(QPen(ToQColor(pen), 1));
    m_painter.setBrush(ToQColor(fill));
    m_painter.drawPolygon(polygon);
    m_painter.setBrush(Qt::NoBrush);
}

bool CTQPainterSurface::RectVisible(const CTQRect& rect) const
{
    return m_clip.intersects(QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)));
}

void CTQPainterSurface::FeedbackRect(const CTQRect& rect)
{
    m_dotPen = false;
    m_painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(ToQRect(rect));
}

void CTQPainterSurface::FeedbackLine(CTQPoint from, CTQPoint to)
{
    m_dotPen = false;
    m_painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    m_painter.drawLine(from.x, from.y, to.x, to.y);
}

namespace {

// The lines of a text as the canvas draws them: broken at its line feeds and,
// within a line, at spaces where it is wider than the width.
struct TextLines {
    TextLines(const char* text, const char* family, double size)
        : layout(QString::fromUtf8(text != nullptr ? text : "")
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                     .replace(QChar('\n'), QChar::LineSeparator))
    {
        QFont font(family != nullptr ? QString::fromUtf8(family) : QString());
        font.setPixelSize(std::max(1, RoundPixel(size)));
        layout.setFont(font);
    }
    void Lay(double width)
    {
        layout.beginLayout();
        height = 0;
        widest = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
    }
    QTextLayout layout;
    double height = 0;
    double widest = 0;
};

}  // namespace

CTQSizeReal MeasureCanvasText(const std::string& text, const char* fontFamily, double fontSize, double maxWidth)
{
    TextLines lines(text.c_str(), fontFamily, fontSize);
    lines.Lay(1.0e9);
    if (lines.widest > maxWidth)
        lines.Lay(maxWidth);
    return {std::ceil(std::min(lines.widest, maxWidth)), std::ceil(lines.height)};
}

void InstallCanvasTextMeasurer() { SetTextMeasurer(MeasureCanvasText); }

void CTQPainterSurface::DrawTextInRect(const CTQTextInRect& text, double zoom)
{
    const CTQTextInRectLayout layout = LayoutTextInRect(text);
    if (layout.empty)
        return;
    // The text is laid out once at document scale, so its line breaks are the
    // same at every zoom; the final stretch scales it.
    const QColor back = ToQColor(text.backColor);
    QImage image(layout.width, layout.height, QImage::Format_ARGB32);
    image.fill(back);
    const CTQRect& area = layout.area;
    const int areaWidth = area.right - area.left;
    TextLines lines(text.text, text.fontFamily, text.fontSize);
    QTextOption option(text.hAlign == 1 ? Qt::AlignRight : text.hAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    lines.layout.setTextOption(option);
    lines.Lay(areaWidth);
    const double height = lines.height;
    const CTQRect box = PlaceTextBox(area, static_cast<int>(std::ceil(height)), text.vAlign);
    {
        QPainter painter(&image);
        painter.setPen(ToQColor(text.textColor));
        painter.setClipRect(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top));
        lines.layout.draw(&painter, QPointF(box.left, box.top));
    }
    if (text.orientation == 2)
        image = image.transformed(QTransform().rotate(90));
    else if (text.orientation == 4)
        image = image.transformed(QTransform().rotate(270));
    else if (text.orientation == 3 && text.mirror)
        image = image.mirrored(true, false);
    // Pixels of the background colour turn transparent, those of the text as well.
    const QRgb key = back.rgba();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == key)
                row[x] = 0;
    }
    const CTQRectReal& r = text.rect;
    const QRect target(QPoint(RoundPixel(r.left * zoom), RoundPixel(r.top * zoom)),
                       QPoint(RoundPixel(r.right * zoom) - 1, RoundPixel(r.bottom * zoom) - 1));
    m_painter.drawImage(target, image);
}

int TrackFlags(Qt::KeyboardModifiers modifiers) noexcept
{
    return ((modifiers & Qt::ShiftModifier) ? CTQDrawTrackInfo::kShift : 0) |
           ((modifiers & Qt::ControlModifier) ? CTQDrawTrackInfo::kCtrl : 0);
}

int ViewKeyCode(int qtKey) noexcept
{
    switch (qtKey) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Control: return kVkControl;
    case Qt::Key_Shift: return kVkShift;
    default: return 0;
    }
}

CTQDrawViewWidget::CTQDrawViewWidget(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The posted calls of the canvas (repeated undo steps, requests that wait for
    // a step to end) run from the event loop, after the handler that posted them.
    static const bool queueWired = [] {
        CTQPostedQueue::Instance().SetWakeUp([] {
            QMetaObject::invokeMethod(
                qApp, [] { tqc::CatchBoundary("posted canvas call", [] { CTQPostedQueue::Instance().RunPending(); }); },
                Qt::QueuedConnection);
        });
        // Labels measure their texts as this window draws them.
        InstallCanvasTextMeasurer();
        return true;
    }();
    (void)queueWired;
}

CTQDrawViewWidget::~CTQDrawViewWidget()
{
    if (m_view != nullptr && m_view->GetViewport() == this)
        m_view->SetViewport(nullptr);
}

template <class Body>
void CTQDrawViewWidget::Handle(const char* where, Body&& body)
{
    if (m_view == nullptr)
        return;
    tqc::CatchBoundary(where, [&] { body(*m_view); });
    SyncGrab();
}

void CTQDrawViewWidget::SyncGrab()
{
    const bool hold = m_view != nullptr && m_view->IsTracking() && QApplication::mouseButtons() == Qt::NoButton;
    if (hold && !m_grabbing) {
        viewport()->grabMouse();
        m_grabbing = true;
    } else if (!(m_view != nullptr && m_view->IsTracking()) && m_grabbing) {
        m_releasing = true;
        viewport()->releaseMouse();
        m_releasing = false;
        m_grabbing = false;
    }
}

void CTQDrawViewWidget::SetCursorKind(int kind)
{
    static constexpr Qt::CursorShape kShapes[] = {Qt::ArrowCursor,     Qt::ForbiddenCursor, Qt::SizeAllCursor,
                                                  Qt::ArrowCursor,     Qt::UpArrowCursor,   Qt::CrossCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeVerCursor,   Qt::SizeFDiagCursor,
                                                  Qt::SizeHorCursor};
    if (kind == 3)
        viewport()->setCursor(tqc::LoadSharedCursor(102));
    else if (kind == 10)
        viewport()->setCursor(tqc::LoadSharedCursor(109));
    else if (kind >= 0 && kind < 10)
        viewport()->setCursor(kShapes[kind]);
    else
        viewport()->setCursor(Qt::BlankCursor);
}

void CTQDrawViewWidget::RefreshPointer()
{
    // The pointer put where it is gives the window a mouse move.
    const QPoint at = QCursor::pos();
    QCursor::setPos(at);
    if (viewport()->rect().contains(viewport()->mapFromGlobal(at))) {
        QMetaObject::invokeMethod(
            this,
            [this, at] {
                if (m_view != nullptr && m_view->IsTracking()) {
                    const QPoint local = viewport()->mapFromGlobal(at);
                    Handle("mouse move", [&](CTQDrawView& view) {
                        view.OnMouseMove({double(local.x()), double(local.y())},
                                         TrackFlags(QApplication::keyboardModifiers()));
                    });
                }
            },
            Qt::QueuedConnection);
    }
}

bool CTQDrawViewWidget::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::UngrabMouse && m_grabbing && !m_releasing) {
        // Another window took the mouse: a drag or a link ends cancelled, as a lost capture ends it.
        m_grabbing = false;
        Handle("lost mouse", [](CTQDrawView& view) { view.OnCaptureLost(); });
    }
    if (event->type() == QEvent::ToolTip)
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

namespace {

CTQPointReal ClientPoint(const QMouseEvent* event) { return {event->position().x(), event->position().y()}; }

CTQPointReal ScreenPoint(const QMouseEvent* event)
{
    return {event->globalPosition().x(), event->globalPosition().y()};
}

}  // namespace

void CTQDrawViewWidget::mousePressEvent(QMouseEvent* event)
{
    const int flags = TrackFlags(event->modifiers());
    if (event->button() == Qt::LeftButton)
        Handle("left press", [&](CTQDrawView& view) { view.OnLButtonDown(ClientPoint(event), flags); });
    else if (event->button() == Qt::RightButton)
        Handle("right press", [&](CTQDrawView& view) { view.OnRButtonDown(ClientPoint(event), flags); });
    event->accept();
}

void CTQDrawViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Handle("left release",
               [&](CTQDrawView& view) { view.OnLButtonUp(ClientPoint(event), TrackFlags(event->modifiers())); });
    else if (event->button() == Qt::RightButton)
        Handle("right release", [&](CTQDrawView& view) { view.OnRButtonUp(ClientPoint(event), ScreenPoint(event)); });
    event->accept();
}

void CTQDrawViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    Handle("mouse move", [&](CTQDrawView& view) {
        view.OnMouseMove(ClientPoint(event), TrackFlags(event->modifiers()));
        view.OnSetCursor(ClientPoint(event));
    });
    event->accept();
}

void CTQDrawViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_view != nullptr && !m_view->IsTracking())
        Handle("double click", [&](CTQDrawView& view) { view.OnLButtonDblClk(ClientPoint(event), ScreenPoint(event)); });
    else
        mousePressEvent(event);
}

void CTQDrawViewWidget::wheelEvent(QWheelEvent* event)
{
    // The wheel does not scroll while a drag or a link runs.
    if (m_view != nullptr && m_view->IsTracking()) {
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void CTQDrawViewWidget::keyPressEvent(QKeyEvent* event)
{
    const int key = ViewKeyCode(event->key());
    bool used = false;
    if (key != 0)
        Handle("key press", [&](CTQDrawView& view) { used = view.OnKeyDown(key, TrackFlags(event->modifiers())); });
    if (used)
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void CTQDrawViewWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (const int key = ViewKeyCode(event->key()); key != 0)
        Handle("key release", [&](CTQDrawView& view) { view.OnKeyUp(key, TrackFlags(event->modifiers())); });
    QAbstractScrollArea::keyReleaseEvent(event);
}

void CTQDrawViewWidget::SetView(CTQDrawView* view)
{
    if (m_view != nullptr && m_view != view && m_view->GetViewport() == this)
        m_view->SetViewport(nullptr);
    m_view = view;
    if (m_view != nullptr) {
        m_view->SetViewport(this);
        m_view->UpdateScrollSizes();
    }
    viewport()->update();
}

CTQSize CTQDrawViewWidget::GetClientSize() const { return {viewport()->width(), viewport()->height()}; }

CTQPoint CTQDrawViewWidget::GetScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CTQDrawViewWidget::UpdateRanges()
{
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(m_total.cx - client.width(), 0));
    verticalScrollBar()->setRange(0, std::max(m_total.cy - client.height(), 0));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
}

void CTQDrawViewWidget::SetScrollSizes(CTQSize total)
{
    m_total = total;
    UpdateRanges();
}

void CTQDrawViewWidget::ScrollToPosition(CTQPoint position)
{
    horizontalScrollBar()->setValue(position.x);
    verticalScrollBar()->setValue(position.y);
}

void CTQDrawViewWidget::InvalidateClient(const CTQRect* rect, bool /*erase*/)
{
    if (rect == nullptr)
        viewport()->update();
    else
        viewport()->update(ToQRect(*rect));
}

bool CTQDrawViewWidget::IsShiftDown() const { return QApplication::keyboardModifiers() & Qt::ShiftModifier; }

bool CTQDrawViewWidget::IsCtrlDown() const { return QApplication::keyboardModifiers() & Qt::ControlModifier; }

void CTQDrawViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter target(viewport());
    if (m_view == nullptr) {
        target.fillRect(event->rect(), Qt::white);
        return;
    }
    // No exception leaves the handler: a failing paint leaves the area white.
    try {
        CTQMemDC buffer(target, event->rect(), true);
        const CTQPoint scroll = GetScrollPosition();
        buffer->translate(-scroll.x, -scroll.y);
        const QRect clip = event->rect().translated(scroll.x, scroll.y);
        CTQPainterSurface surface(*buffer, clip);
        m_view->OnDraw(surface, {clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1}, false);
    } catch (...) {
        target.fillRect(event->rect(), Qt::white);
    }
}

void CTQDrawViewWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateRanges();
}

void CTQDrawViewWidget::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    if (m_view != nullptr)
        for (CTQDrawObject* object : m_view->GetObjects())
            object->OnScroll();
    viewport()->update();
}

void CTQDrawViewWidget::Print(QPrinter& printer)
{
    if (m_view == nullptr)
        return;
    QPainter painter(&printer);
    const CTQSizeReal size = m_view->GetDocSize();
    const QRect page = painter.viewport();
    // Screen pixels at the printer's resolution, shrunk when the document is larger than the page.
    const double scale = std::min({page.width() / size.cx, page.height() / size.cy, printer.resolution() / 96.0});
    painter.scale(scale, scale);
    const CTQRect clip{0, 0, RoundPixel(size.cx), RoundPixel(size.cy)};
    CTQPainterSurface surface(painter, ToQRect(clip));
    m_view->OnDraw(surface, clip, true);
}
