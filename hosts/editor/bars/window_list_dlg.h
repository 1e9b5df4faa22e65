#pragma once
// The "Windows" dialog of the main frame: every child window of the window
// area with its icon and title, several selectable, and the buttons that
// activate, save, close, minimise, tile or cascade them. CTQMdiWindowArea
// presents a QMdiArea to it; the save of a window goes to the handler that
// the frame gives (its document's save question).
#include <QDialog>
#include <QListWidget>
#include <QMdiArea>
#include <functional>
#include <map>

#include "hosts/editor/bars/window_list.h"

class QPushButton;

namespace qev::editor {

class CTQMdiWindowArea final : public ITQWindowArea {
 public:
    explicit CTQMdiWindowArea(QMdiArea& area) noexcept : m_area(area) {}
    void SetSaveHandler(std::function<void(QMdiSubWindow*)> save) { m_save = std::move(save); }

    std::vector<ChildWindow> GetWindows() const override;
    ChildWindow GetActive() const override { return m_area.currentSubWindow(); }
    std::string GetTitle(ChildWindow window) const override;
    bool IsMinimized(ChildWindow window) const override;
    void Restore(ChildWindow window) override;
    void Minimize(ChildWindow window) override;
    void Activate(ChildWindow window) override;
    void Close(ChildWindow window) override;
    void Save(ChildWindow window) override;
    void TileHorizontally() override;
    void TileVertically() override;
    void Cascade() override { m_area.cascadeSubWindows(); }
    void LockUpdates(bool lock) override { m_area.setUpdatesEnabled(!lock); }

    static QMdiSubWindow* SubWindow(ChildWindow window)
    {
        return const_cast<QMdiSubWindow*>(static_cast<const QMdiSubWindow*>(window));
    }

 private:
    // The windows that are not minimised, side by side (or one above the other).
    void Tile(bool sideBySide);

    QMdiArea& m_area;
    std::function<void(QMdiSubWindow*)> m_save;
};

class CTQMDIWindowListDlg : public QDialog {
    Q_OBJECT

 public:
    CTQMDIWindowListDlg(ITQWindowArea& area, QWidget* parent = nullptr);

    QListWidget* GetList() const noexcept { return m_list; }
    QPushButton* GetButton(int id) const { return m_buttons.at(id); }
    const CTQWindowListModel& GetModel() const noexcept { return m_model; }
    // The icon of a window (the area's window icon when the area is an MDI area).
    void SetIconSource(std::function<QIcon(ChildWindow)> icon) { m_icon = std::move(icon); }
    // Fills the list again from the area.
    void Refresh();

 private:
    void OnSelectionChanged();
    void Run(int button);
    void UpdateButtons();

    CTQWindowListModel m_model;
    QListWidget* m_list;
    std::map<int, QPushButton*> m_buttons;
    std::function<QIcon(ChildWindow)> m_icon;
};

}  // namespace qev::editor
