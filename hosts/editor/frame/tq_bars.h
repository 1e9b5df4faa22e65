#pragma once
// The main window's bars on the toolkit: CTQToolBar (buttons of a toolbar
// resource with their pictures and greyed copies, child controls in the slots
// of their ids, hidden while the bar stands vertically) and
// CTQSizingControlBar (a docking bar that remembers its size docked along the
// top or bottom, docked at a side and floating, and keeps them in the profile).
#include <QDockWidget>
#include <QToolBar>
#include <functional>
#include <map>

#include "hosts/editor/frame/model/frame_model.h"
#include "hosts/editor/frame/tq_menu.h"

class CTQWinAppExt;

namespace qev::editor {

class CTQToolBar : public QToolBar {
 public:
    CTQToolBar(const QString& title, unsigned id, QWidget* parent);
    unsigned GetId() const noexcept { return m_id; }
    // The buttons of the resource, each running its command through the sink;
    // false when the resource or its pictures are missing.
    bool LoadToolBarWithImages(unsigned resource, const CommandSink& sink);
    // Puts the control in the slot of the button with its id; false when there is none.
    bool AttachControl(QWidget* control, unsigned id);
    // The button of a command; null for none.
    QAction* FindButton(unsigned id) const;
    // Makes the button a drop-down button with the menu.
    void SetDropDown(unsigned id, QMenu* menu);
    // Makes the button a drop-down button whose arrow calls `show` with the
    // button's lower-left corner (screen coordinates) instead of a menu.
    void SetDropDown(unsigned id, std::function<void(const QPoint& bottomLeft)> show);
    // The controls follow the orientation: hidden while vertical.
    void ApplyOrientation(Qt::Orientation orientation);

 private:
    unsigned m_id;
    std::map<unsigned, QAction*> m_slots;     // the slot actions of the controls
    std::map<unsigned, QAction*> m_controls;  // the controls' widget actions
};

class CTQSizingControlBar : public QDockWidget {
 public:
    CTQSizingControlBar(const QString& title, unsigned id, QWidget* parent);
    unsigned GetId() const noexcept { return m_id; }
    SizingBarSizes& Sizes() noexcept { return m_sizes; }
    void SetAllSizes(CTQSize size) { m_sizes.SetAll(size); updateGeometry(); }
    void SetMinimumSize(CTQSize size);
    // The docking of the bar now.
    bool IsFloating() const { return isFloating(); }
    bool IsDockedHorizontally() const;
    bool IsDockedVertically() const;
    void LoadBarSizes(const CTQWinAppExt& app, const char* profile) { m_sizes.Load(app, profile, m_id); updateGeometry(); }
    void SaveBarSizes(CTQWinAppExt& app, const char* profile) const { m_sizes.Save(app, profile, m_id); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The bar's context menu (resource 107): docking and hiding.
    void ShowContextMenu(const QPoint& globalPoint);

 protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

 private:
    unsigned m_id;
    SizingBarSizes m_sizes;
};

}  // namespace qev::editor
