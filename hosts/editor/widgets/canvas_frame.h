#pragma once
// The canvas on the toolkit's menus: a menu builder for QMenu, accelerators as
// key sequences, the align toolbar, and a frame window that hosts one drawing
// view with its Edit menu, context menu, property control and align toolbar
// (the host interface of the canvas; the editor's main window takes its place).
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <memory>
#include <vector>

#include "hosts/editor/canvas/draw_view.h"
#include "hosts/editor/widgets/draw_prop_tree.h"
#include "hosts/editor/widgets/draw_view_widget.h"

// The key sequence of an accelerator ("Ctrl+Shift+F").
QKeySequence ToKeySequence(const ACCEL& accel);

// Fills a QMenu: each item's data is its command id; the item runs the view's command.
class CTQQMenuBuilder : public IMenuBuilder {
 public:
    CTQQMenuBuilder(QMenu& menu, CTQDrawView& view, bool shortcuts) : m_menu(menu), m_view(view), m_shortcuts(shortcuts) {}
    int ItemCount() const override { return static_cast<int>(m_menu.actions().size()); }
    void AddSeparator() override { m_menu.addSeparator(); }
    IMenuBuilder& AddSubMenu(const CTQDrawCommand& command) override;
    void AddItem(const CTQDrawCommand& command) override;

 private:
    QMenu& m_menu;
    CTQDrawView& m_view;
    bool m_shortcuts;
    std::vector<std::unique_ptr<CTQQMenuBuilder>> m_subMenus;
};

// The command's image from the shared pictures, its key colour transparent; null without one.
QIcon CommandIcon(int bitmapId);

// Eight buttons: align left, right, top, bottom, a separator, and the three
// same-size commands; their images come from the shared pictures 164-170.
// False when a picture is missing.
bool CreateAlignToolbar(QToolBar& toolbar, std::function<CTQDrawView*()> view);

// Fills the menu with the commands as a context menu, shows it at the screen
// point and returns the chosen command's id (0 for none); nothing runs.
int TrackCommandsMenu(QMenu& menu, CTQDrawView& view, CTQDrawCommandSet& commands, CTQPoint screenPoint);

// Refreshes the enabled state, check mark and text of every command action under the widget.
void UpdateCommandActions(const QList<QAction*>& actions, CTQDrawView& view);

// The print commands of a canvas window: the print dialog, then the pages; the
// pages straight to the default printer (the print dialog when there is none);
// the preview of the pages in its dialog.
void PrintCanvas(CTQDrawViewWidget& widget, QWidget* parent);
void PrintCanvasDirect(CTQDrawViewWidget& widget, QWidget* parent);
void PreviewCanvasPrint(CTQDrawViewWidget& widget, QWidget* parent);

class CTQCanvasFrame : public QMainWindow, public ICanvasHost {
 public:
    explicit CTQCanvasFrame(QWidget* parent = nullptr);
    ~CTQCanvasFrame() override;
    // The view shown; not owned.
    void SetView(CTQDrawView* view);
    CTQDrawView* GetView() const noexcept { return m_view; }
    CTQDrawViewWidget* GetViewWidget() const noexcept { return m_widget; }
    CTQDrawPropTree* GetPropertyControl() const noexcept { return m_properties; }
    QMenu* GetEditMenu() const noexcept { return m_editMenu; }
    QToolBar* GetAlignToolbar() const noexcept { return m_alignBar; }
    const std::vector<std::string>& GetErrors() const noexcept { return m_errors; }
    // What an idle pass of the frame does: the states of the menu items and buttons.
    void UpdateCommandStates();
    // The File menu's print commands: the print dialog, and the preview of the pages.
    void OnFilePrint();
    void OnFilePrintPreview();

    int GetMdiMode() const override { return 0; }
    void ActivateFrame(CTQDrawView& view) override;
    void OnModifiedChanged(CTQDrawView& view, bool modified) override;
    void RebuildEditMenu(CTQDrawView& view, CTQDrawCommandSet& commands) override;
    int TrackPopupMenu(CTQDrawView& view, CTQDrawCommandSet& commands, CTQPoint screenPoint) override;
    void ShowToolTip(CTQDrawView& view, const char* text, CTQPoint clientPoint) override;
    void ReportError(CTQDrawView& view, const std::string& message) override;
    void Beep() override;

 private:
    CTQDrawView* m_view = nullptr;
    CTQDrawViewWidget* m_widget;
    CTQDrawPropTree* m_properties;
    QMenu* m_editMenu;
    QToolBar* m_alignBar;
    QTimer m_idle;
    std::vector<std::string> m_errors;
};
