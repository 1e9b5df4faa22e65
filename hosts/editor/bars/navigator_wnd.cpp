#include "hosts/editor/bars/navigator_wnd.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/editor/canvas/draw_view.h"
#include "hosts/editor/widgets/draw_view_widget.h"

namespace qev::editor {

namespace {

QRect ToQRect(const CTQRect& rect)
{
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

bool IsEmpty(const CTQRect& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

NavigatorView ViewState(const CTQDrawView& view)
{
    NavigatorView state;
    state.docSize = view.GetDocSize();
    state.zoom = view.GetZoom();
    if (const IDrawViewport* viewport = view.GetViewport()) {
        state.clientSize = viewport->GetClientSize();
        state.scrollPosition = viewport->GetScrollPosition();
    }
    return state;
}

QWidget* ViewWindow(CTQDrawView& view)
{
    auto* area = dynamic_cast<QAbstractScrollArea*>(view.GetViewport());
    return area ? area->viewport() : nullptr;
}

}  // namespace

CNavigationWnd::CNavigationWnd(ActiveView activeView, QWidget* parent)
    : QWidget(parent), m_activeView(std::move(activeView))
{
    // The paint covers the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void CNavigationWnd::paintEvent(QPaintEvent*)
{
    tqc::CatchBoundary("navigator paint", [&] {
        CTQDrawView* view = m_activeView ? m_activeView() : nullptr;
        Watch(view);
        const NavigatorView state = view ? ViewState(*view) : NavigatorView{};
        m_layout = LayoutNavigator({width(), height()}, view ? &state : nullptr);
        // Drawn off-screen, shown at once.
        QImage buffer(size() * devicePixelRatioF(), QImage::Format_RGB32);
        buffer.setDevicePixelRatio(devicePixelRatioF());
        buffer.fill(palette().color(QPalette::Button));
        if (view && !IsEmpty(m_layout.picture)) {
            QPainter painter(&buffer);
            painter.setClipRect(ToQRect(m_layout.picture));
            painter.fillRect(ToQRect(m_layout.picture), Qt::white);
            painter.save();
            painter.scale(m_layout.scale, m_layout.scale);
            const CTQRect clip{0, 0, RoundPixel(state.docSize.cx), RoundPixel(state.docSize.cy)};
            CTQPainterSurface surface(painter, ToQRect(clip));
            view->OnDraw(surface, clip, true);
            painter.restore();
            if (!IsEmpty(m_layout.frame)) {
                painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                // A one-pixel outline is drawn one pixel past a rectangle's right and bottom edges.
                const CTQRect& frame = m_layout.frame;
                painter.drawRect(frame.left, frame.top, frame.right - frame.left - 1, frame.bottom - frame.top - 1);
            }
        }
        QPainter(this).drawImage(0, 0, buffer);
    });
}

void CNavigationWnd::Watch(CTQDrawView* view)
{
    QWidget* window = view ? ViewWindow(*view) : nullptr;
    if (window == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = window;
    if (window)
        window->installEventFilter(this);
}

bool CNavigationWnd::eventFilter(QObject* watched, QEvent* event)
{
    // The view repainted: its picture or its scroll position changed.
    if (watched == m_watched && event->type() == QEvent::Paint)
        update();
    return QWidget::eventFilter(watched, event);
}

void CNavigationWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The window keeps the mouse while the button is held.
    grabMouse();
    m_dragging = true;
    Centre(event->position().toPoint());
}

void CNavigationWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Another window took the mouse (or the button went up unseen): the drag is over.
    if (QWidget::mouseGrabber() != this || !(event->buttons() & Qt::LeftButton)) {
        EndDrag();
        return;
    }
    Centre(event->position().toPoint());
}

void CNavigationWnd::mouseReleaseEvent(QMouseEvent*)
{
    EndDrag();
}

void CNavigationWnd::EndDrag()
{
    m_dragging = false;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void CNavigationWnd::Centre(QPoint point)
{
    tqc::CatchBoundary("navigator click", [&] {
        CTQDrawView* view = m_activeView ? m_activeView() : nullptr;
        if (!view || IsEmpty(m_layout.picture))
            return;
        view->CenterOn(NavigatorPointToPatch({point.x(), point.y()}, m_layout.scale));
        // The frame follows the mouse while it drags.
        if (QWidget* window = ViewWindow(*view))
            window->repaint();
        repaint();
    });
}

QWidget* CreateNavigatorPane(CNavigationWnd::ActiveView activeView, CNavigationWnd** overview)
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* window = new CNavigationWnd(std::move(activeView), pane);
    layout->addWidget(window);
    if (overview)
        *overview = window;
    return pane;
}

}  // namespace qev::editor
