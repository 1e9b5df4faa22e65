#pragma once
// The navigator bar's overview window: the whole patch of the active patch
// view scaled into the window, the part the view shows framed by a red dotted
// rectangle; a click or a drag centres the view on the point under the mouse.
// Each paint and each click asks for the active view again; the view's own
// paints repaint the overview.
#include <QPointer>
#include <QWidget>

#include <functional>

#include "hosts/editor/bars/navigator.h"

class CTQDrawView;

namespace qev::editor {

class CNavigationWnd final : public QWidget {
 public:
    using ActiveView = std::function<CTQDrawView*()>;
    explicit CNavigationWnd(ActiveView activeView, QWidget* parent = nullptr);

    // The layout of the last paint.
    const NavigatorLayout& GetLayout() const noexcept { return m_layout; }

 protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

 private:
    void Centre(QPoint point);
    void EndDrag();
    void Watch(CTQDrawView* view);

    ActiveView m_activeView;
    NavigatorLayout m_layout;
    bool m_dragging = false;
    QPointer<QWidget> m_watched;
};

// The bar's contents: the overview one pixel inside the bar.
QWidget* CreateNavigatorPane(CNavigationWnd::ActiveView activeView, CNavigationWnd** overview = nullptr);

}  // namespace qev::editor
