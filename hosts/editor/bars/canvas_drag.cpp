#include "hosts/editor/bars/canvas_drag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>

#include "hosts/controls/logic/catch_boundary.h"

namespace qev::editor {

// The application's events while a drag runs, handed to the drag.
class CCanvasDrag::CEscapeFilter final : public QObject {
 public:
    explicit CEscapeFilter(CCanvasDrag& drag) : m_drag(drag) {}

 protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_drag.AppEvent(event); }

 private:
    CCanvasDrag& m_drag;
};

CCanvasDrag::CCanvasDrag(QTreeWidget& tree, ICanvasDropHost* host, ItemReader itemOf, Qt::CursorShape acceptCursor)
    : m_tree(tree),
      m_viewport(tree.viewport()),
      m_host(host),
      m_itemOf(std::move(itemOf)),
      m_acceptCursor(acceptCursor),
      m_escape(std::make_unique<CEscapeFilter>(*this))
{
    m_viewport->installEventFilter(this);
}

CCanvasDrag::~CCanvasDrag()
{
    m_eatEscapeRelease = false;
    EndDrag();
    if (m_viewport)
        m_viewport->removeEventFilter(this);
}

QWidget* CCanvasDrag::DragImage() const noexcept { return m_image; }

void CCanvasDrag::EndDrag()
{
    m_item = nullptr;
    if (m_escapeFilterOn && !m_eatEscapeRelease && qApp) {
        qApp->removeEventFilter(m_escape.get());
        m_escapeFilterOn = false;
    }
    if (!m_dragging)
        return;
    m_dragging = false;
    QApplication::restoreOverrideCursor();
    delete m_image;
    if (m_viewport) {
        m_viewport->releaseMouse();
        m_viewport->unsetCursor();
        m_viewport->update();
    }
}

bool CCanvasDrag::AppEvent(QEvent* event)
{
    // Another application took the pointer and the keyboard: the drag is over.
    if (event->type() == QEvent::ApplicationDeactivate && m_dragging)
        EndDrag();
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!key || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    if (event->type() == QEvent::KeyPress && m_dragging) {
        m_eatEscapeRelease = true;
        EndDrag();
        return true;
    }
    if (event->type() == QEvent::KeyRelease && m_eatEscapeRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        m_eatEscapeRelease = false;
        if (!m_dragging)
            EndDrag();  // takes the filter away
        return true;
    }
    return m_dragging;
}

ICatalogDropTarget* CCanvasDrag::TargetAt(QPoint globalPoint, QPointF& clientPoint) const
{
    QWidget* widget = QApplication::widgetAt(globalPoint);
    return widget && m_host ? m_host->CanvasDropTarget(widget, globalPoint, clientPoint) : nullptr;
}

void CCanvasDrag::SetCursor(Qt::CursorShape shape)
{
    m_viewport->setCursor(shape);
    QApplication::changeOverrideCursor(shape);
}

void CCanvasDrag::Start(QPoint globalPoint)
{
    m_dragging = true;
    m_eatEscapeRelease = false;
    m_tree.setCurrentItem(m_item);
    QWidget* window = m_tree.window();
    m_image = new QLabel(window);
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_image->setPixmap(m_item->icon(0).pixmap(kImageSize, kImageSize));
    m_image->resize(kImageSize, kImageSize);
    QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    if (!m_escapeFilterOn)
        qApp->installEventFilter(m_escape.get());
    m_escapeFilterOn = true;
    m_viewport->grabMouse();
    Move(globalPoint);
}

void CCanvasDrag::Move(QPoint globalPoint)
{
    // Another window took the mouse: the drag is over.
    if (QWidget::mouseGrabber() != m_viewport) {
        EndDrag();
        return;
    }
    if (m_image && m_image->parentWidget()) {
        m_image->move(m_image->parentWidget()->mapFromGlobal(globalPoint) - QPoint(kImageSize / 2, kImageSize / 2));
        m_image->raise();
        m_image->show();
    }
    QPointF client;
    SetCursor(CanvasAccepts(TargetAt(globalPoint, client)) ? m_acceptCursor : Qt::ForbiddenCursor);
}

void CCanvasDrag::Drop(QPoint globalPoint)
{
    const CanvasDropItem carried = m_carried;
    EndDrag();
    QPointF client;
    if (ICatalogDropTarget* target = TargetAt(globalPoint, client))
        DropOnCanvas(carried, target, client.x(), client.y());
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
        // The press selects the item as any press does; an item that carries
        // nothing is left to the tree.
        m_item = mouse->button() == Qt::LeftButton ? m_tree.itemAt(mouse->position().toPoint()) : nullptr;
        m_pressPoint = mouse->position().toPoint();
        if (m_item) {
            std::optional<CanvasDropItem> carried;
            tqc::CatchBoundary("drag onto a canvas", [&] { carried = m_itemOf ? m_itemOf(m_item) : std::nullopt; });
            if (carried)
                m_carried = std::move(*carried);
            else
                m_item = nullptr;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_dragging) {
            tqc::CatchBoundary("drag onto a canvas", [&] { Move(mouse->globalPosition().toPoint()); });
            return true;
        }
        if (!m_item || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // The moves of a press on an item that carries something are the drag's:
        // the tree would take them for a selection by the mouse and go on
        // selecting and scrolling by itself after the drop, which it never sees.
        if ((mouse->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
            tqc::CatchBoundary("drag onto a canvas", [&] { Start(mouse->globalPosition().toPoint()); });
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dragging) {
            m_item = nullptr;
            return false;
        }
        if (mouse->button() == Qt::LeftButton)
            tqc::CatchBoundary("drop on a canvas", [&] { Drop(mouse->globalPosition().toPoint()); });
        return true;
    }
    default:
        return false;
    }
}

}  // namespace qev::editor
