#include "hosts/editor/widgets/draw_view_widget.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>

#include "hosts/controls/paint_dc.h"

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QRect ToQRect(const CTQRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

}  // namespace

void CTQPainterSurface::SetPixel(int x, int y, COLORREF color)
{
    // Grid dots come by the thousand in one colour: the pen is set only when it changes.
    if (!m_dotPen || color != m_dotColor) {
        m_painter.setPen(ToQColor(color));
        m_dotPen = true;
        m_dotColor = color;
    }
    m_painter.drawPoint(x, y);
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

bool CTQPainterSurface::RectVisible(const CTQRect& rect) const
{
    return m_clip.intersects(QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)));
}

CTQDrawViewWidget::CTQDrawViewWidget(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void CTQDrawViewWidget::SetView(CTQDrawView* view)
{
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
