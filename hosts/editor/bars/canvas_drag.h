#pragma once
// The in-process drag of a tree's items onto a patch view's canvas, shared by
// the library view and the search bar. A press on an item that carries
// something (a block class, a library's other class, a canvas object) and a
// move past the drag distance start it; the tree's viewport then holds the
// mouse, the item's icon follows the pointer over the tree's window, the cursor
// tells whether the canvas under the pointer takes the item, the left button's
// release drops it there. Escape (wherever the keyboard focus is; the key, its
// release too, goes no further), another press or a double click, the mouse
// taken by another window or another application taking over end it without a
// drop.
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "hosts/editor/bars/canvas_drop.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace qev::editor {

// The application's canvases as the drag sees them.
class ICanvasDropHost {
 public:
    virtual ~ICanvasDropHost() = default;
    // The canvas holding the widget (the one under the pointer) as a drop
    // target, null where there is none; `clientPoint` gets the global point in
    // that canvas's client coordinates. The target lives until the next call.
    virtual ICatalogDropTarget* CanvasDropTarget(QWidget* widget, QPoint globalPoint, QPointF& clientPoint) = 0;
};

// Made for one tree, and owned beside it.
class CCanvasDrag final : public QObject {
 public:
    // What an item carries; nothing for an item that is not dragged (a folder).
    using ItemReader = std::function<std::optional<CanvasDropItem>(QTreeWidgetItem*)>;

    static constexpr int kImageSize = 16;  // the icon following the pointer, its middle on the pointer

    // `acceptCursor` shows over a canvas that takes the item, "no" elsewhere
    // (the viewport's cursor and the application's override while the drag runs).
    CCanvasDrag(QTreeWidget& tree, ICanvasDropHost* host, ItemReader itemOf,
                Qt::CursorShape acceptCursor = Qt::DragCopyCursor);
    ~CCanvasDrag() override;

    // The item being dragged, null when no drag runs.
    QTreeWidgetItem* DragItem() const noexcept { return m_dragging ? m_item : nullptr; }
    // The picture that follows the pointer, null when no drag runs.
    QWidget* DragImage() const noexcept;
    // Ends a running drag without a drop (also when the tree's items go).
    void EndDrag();

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

 private:
    class CEscapeFilter;

    void Start(QPoint globalPoint);
    void Move(QPoint globalPoint);
    void Drop(QPoint globalPoint);
    void SetCursor(Qt::CursorShape shape);
    // What reaches the application while a drag runs (true swallows it).
    bool AppEvent(QEvent* event);
    ICatalogDropTarget* TargetAt(QPoint globalPoint, QPointF& clientPoint) const;

    QTreeWidget& m_tree;
    QPointer<QWidget> m_viewport;
    ICanvasDropHost* m_host;
    ItemReader m_itemOf;
    Qt::CursorShape m_acceptCursor;
    std::unique_ptr<CEscapeFilter> m_escape;
    QPointer<QLabel> m_image;
    QTreeWidgetItem* m_item = nullptr;  // pressed, then dragged
    CanvasDropItem m_carried;
    QPoint m_pressPoint;
    bool m_dragging = false;
    bool m_escapeFilterOn = false;
    bool m_eatEscapeRelease = false;  // Escape ended the drag: its release goes no further either
};

}  // namespace qev::editor
