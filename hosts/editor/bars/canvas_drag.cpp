#include "hosts/editor/bars/canvas_drag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "hosts/controls/logic/catch_boundary.h"

namespace qev::editor {

// Escape ends the drag wherever the keyboard focus is, and goes no further.
class CCanvasDrag::CEscapeFilter final : public QObject {
 public:
    explicit CEscapeFilter(CCanvasDrag& drag) : m_drag(drag) {}

 protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        m_drag.EndDrag();
        return true;
    }

 private:
    CCanvasDrag& m_drag;
};

CCanvasDrag::CCanvasDrag(QTreeWidget& tree, ICanvasDropHost* host, ItemReader itemOf)
    : m_tree(tree),
      m_viewport(tree.viewport()),
      m_host(host),
      m_itemOf(std::move(itemOf)),
      m_escape(std::make_unique<CEscapeFilter>(*this))
{
    m_viewport->installEventFilter(this);
}

CCanvasDrag::~CCanvasDrag()
{
    EndDrag();
    if (m_viewport)
        m_viewport->removeEventFilter(this);
}

void CCanvasDrag::EndDrag()
{
    m_item = nullptr;
    if (!m_dragging)
        return;
    m_dragging = false;
    qApp->removeEventFilter(m_escape.get());
    if (m_viewport) {
        m_viewport->releaseMouse();
        m_viewport->unsetCursor();
        m_viewport->update();
    }
}

ICatalogDropTarget* CCanvasDrag::TargetAt(QPoint globalPoint, QPointF& clientPoint) const
{
    QWidget* widget = QApplication::widgetAt(globalPoint);
    return widget && m_host ? m_host->CanvasDropTarget(widget, globalPoint, clientPoint) : nullptr;
}

void CCanvasDrag::Move(QPoint globalPoint)
{
    QPointF client;
    const bool accepted = CanvasAccepts(TargetAt(globalPoint, client));
    m_viewport->setCursor(accepted ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
}

void CCanvasDrag::Drop(QPoint globalPoint)
{
    const CanvasDropItem carried = m_carried;
    EndDrag();
    QPointF client;
    if (ICatalogDropTarget* target = TargetAt(globalPoint, client))
        tqc::CatchBoundary("drop on a canvas", [&] { DropOnCanvas(carried, target, client.x(), client.y()); });
}

bool CCanvasDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_dragging) {  // a click ends the drag, nothing is dropped
            EndDrag();
            return true;
        }
        m_item = mouse->button() == Qt::LeftButton ? m_tree.itemAt(mouse->position().toPoint()) : nullptr;
        m_pressPoint = mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_dragging) {
            // Another window took the mouse: the drag is over.
            if (QWidget::mouseGrabber() != m_viewport)
                EndDrag();
            else
                Move(mouse->globalPosition().toPoint());
            return true;
        }
        if (!m_item || !(mouse->buttons() & Qt::LeftButton) ||
            (mouse->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
            return false;
        std::optional<CanvasDropItem> carried = m_itemOf ? m_itemOf(m_item) : std::nullopt;
        if (!carried) {
            m_item = nullptr;
            return false;
        }
        m_carried = std::move(*carried);
        m_dragging = true;
        m_tree.setCurrentItem(m_item);
        m_viewport->grabMouse();
        qApp->installEventFilter(m_escape.get());
        Move(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragging) {
            m_item = nullptr;
            return false;
        }
        Drop(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    default:
        return false;
    }
}

}  // namespace qev::editor
