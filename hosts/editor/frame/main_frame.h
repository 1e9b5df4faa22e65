#pragma once
// The editor's main window: the menu bar of the owner's menus, the four
// toolbars with the zoom box, the run-level box and the time display, the
// status bar, the five docking bars, the tabbed workspace of child windows
// (one per patch view), the recent-file list and files dropped on it. It keeps
// its placement in "CMainFrame" and its bars' layout under "Toolbars" unless
// Shift is held at close. The application reaches it through IMainFrameHost.
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/editor/canvas/canvas_ports.h"
#include "hosts/editor/bars/catalog_bar.h"
#include "hosts/editor/bars/console_bar.h"
#include "hosts/editor/bars/dot_matrix_ctrl.h"
#include "hosts/editor/bars/property_bar.h"
#include "hosts/editor/bars/undo_history_wnd.h"
#include "hosts/editor/canvas/draw_view.h"
#include "hosts/editor/frame/model/frame_model.h"
#include "hosts/editor/frame/model/frame_resources.h"
#include "hosts/editor/frame/tq_bars.h"
#include "hosts/editor/frame/tq_menu.h"

class CTQDrawViewWidget;
class CTQWinAppExt;

namespace qev::editor {

class CSearchBar;
class ISearchBarHost;

// What a child window shows of its document.
class IFrameDocument {
 public:
    virtual ~IFrameDocument() = default;
    virtual std::string GetTitle() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual bool IsModified() const = 0;
    // Whether the document's top-level patch runs.
    virtual bool IsRunning() const = 0;
    // The patch's running time in milliseconds.
    virtual std::int64_t GetRunTime() const { return 0; }
    // The view's run level (0 design, 1 production).
    virtual int GetRunLevel() const { return 1; }
};

// A command's state in menus and on buttons.
struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// What the main window asks of the application.
class IMainFrameHost {
 public:
    virtual ~IMainFrameHost() = default;
    // The application's settings store.
    virtual CTQWinAppExt& GetProfile() = 0;
    // Whether Shift was held at start (default layout, nothing restored).
    virtual bool ShiftAtStart() const = 0;
    // Whether Shift is held now (asked when the window closes).
    virtual bool IsShiftHeld() const = 0;
    // Opens a patch file as File > Open would; false when it failed (reported by the host).
    virtual bool OpenDocumentFile(const std::string& path) = 0;
    // Runs an application or document command for the active document (may be
    // null); false when it has none for it.
    virtual bool OnCommand(unsigned id, IFrameDocument* active) = 0;
    // The state of an application or document command; nothing when it has no
    // handler for it (the window then shows it disabled unless it handles it).
    virtual std::optional<CommandState> GetCommandState(unsigned id, IFrameDocument* active) = 0;
    // An error box (already formatted).
    virtual void ErrorBox(const std::string& text) = 0;
    // The titles of the external tools, in order.
    virtual std::vector<std::string> GetToolTitles() const { return {}; }
    // Asks to save what is modified; false stops the closing.
    virtual bool SaveAllModified() { return true; }
    // The main window begins to close; false refuses it.
    virtual bool CanCloseFrame() { return SaveAllModified(); }
    // The user closes a child window; false keeps it.
    virtual bool CanCloseChild(IFrameDocument& /*document*/) { return true; }
    // A child window of the document closed (its view and widget are gone).
    virtual void OnChildFrameClosed(IFrameDocument& /*document*/) {}
    // The active child changed (null: none).
    virtual void OnActiveDocumentChanged(IFrameDocument* /*document*/) {}
    // The MDI-tabs option was switched.
    virtual void OnMDITabsChanged(bool /*on*/) {}
    // The run-level box chose a level (0 design, 1 production) for the active document.
    virtual void SetRunLevel(IFrameDocument* /*document*/, int /*level*/) {}
    // What the property bar asks of the application (null: the bar's defaults);
    // it outlives the window.
    virtual IPropertyBarHost* GetPropertyBarHost() { return nullptr; }
    // Whether profiling is enabled at start (the property bar's profiling page).
    virtual bool IsProfilingEnabled() const { return false; }
    // The settings whose catalog filters the library view shows (null: the
    // library view stays an empty pane); they outlive the window.
    virtual EditorSettings* GetCatalogSettings() { return nullptr; }
    // The library view's filter button.
    virtual void OnCatalogFilters() {}
    // What the search bar searches; null: it finds nothing.
    virtual ISearchBarHost* GetSearchBarHost() { return nullptr; }
};

class CMainFrame;
class CNavigationWnd;

// The child window of one patch view.
class CChildFrame : public QMdiSubWindow {
 public:
    CChildFrame(CMainFrame& frame, IFrameDocument& document, CTQDrawView& view);
    ~CChildFrame() override;
    IFrameDocument& GetDocument() const noexcept { return m_document; }
    CTQDrawView& GetView() const noexcept { return m_view; }
    CTQDrawViewWidget* GetViewWidget() const noexcept { return m_widget; }
    // The window number among the document's windows (0 when it has only one).
    void SetWindowNumber(int number) { m_windowNumber = number; }
    // The title of the document's state: "a.qevx:2* - <RUNNING>".
    void OnUpdateFrameTitle();
    // What the window keeps alive until it is gone (the view and the document's side).
    void KeepAlive(std::shared_ptr<void> owned) { m_owned = std::move(owned); }

 protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

 private:
    CMainFrame& m_frame;
    IFrameDocument& m_document;
    CTQDrawView& m_view;
    CTQDrawViewWidget* m_widget;
    int m_windowNumber = 0;
    std::shared_ptr<void> m_owned;  // released after the destructor's body
};

class CMainFrame : public QMainWindow, public ICanvasHost {
 public:
    static constexpr const char* kPlacementSection = "CMainFrame";
    static constexpr const char* kBarProfile = "Toolbars";
    static constexpr const char* kDockStateEntry = "DockState";

    explicit CMainFrame(IMainFrameHost& host, QWidget* parent = nullptr);
    ~CMainFrame() override;
    // Makes the window's parts, restores the layout; false when a part failed.
    bool Create();
    // Shows the window with its saved placement, or with the default show.
    void ShowFrame();

    // ---- Children ------------------------------------------------------------------------
    // A new child window for a view of the document, shown maximised when the rule says so.
    CChildFrame* AddChildFrame(IFrameDocument& document, CTQDrawView& view);
    CChildFrame* GetActiveChild() const;
    IFrameDocument* GetActiveDocument() const;
    CTQDrawView* GetActiveView() const;
    std::vector<CChildFrame*> GetChildFrames() const;
    QMdiArea* GetWorkspace() const noexcept { return m_workspace; }
    // Refreshes every child's title and the active child's displays.
    void UpdateTitles();
    // Hidden children have no tab; a child shown again gets the last one.
    void UpdateTabs();
    // The tabs of the children while tabs are on, else null.
    QTabBar* GetTabBar() const;
    // Something dragged over a tab brings that tab's window forward, so that
    // the drop can land in it; false where the point is on no tab.
    bool ActivateTabAt(QPoint globalPoint);

    // ---- Parts ---------------------------------------------------------------------------
    CTQToolBar* GetToolBar(unsigned id) const;
    CTQSizingControlBar* GetSizingBar(unsigned id) const;
    QComboBox* GetZoomBox() const noexcept { return m_zoomBox; }
    QComboBox* GetRunLevelBox() const noexcept { return m_runLevelBox; }
    CTQDotMatrixCtrl* GetTimeDisplay() const noexcept { return m_timeDisplay; }
    // The message console bar's contents: the console's view.
    CConsoleBar* GetConsoleBar() const noexcept { return m_consoleBar; }
    CNavigationWnd* GetNavigator() const noexcept { return m_navigator; }
    // The property bar's contents: parameters, description and profiling.
    CPropertyBar* GetPropertyBar() const noexcept { return m_propertyBar; }
    CCatalogBar* GetCatalogBar() const noexcept { return m_catalogBar; }
    // The drop-down of the Undo and Redo buttons.
    CTQUndoHistoryWnd* GetUndoHistory() const noexcept { return m_undoHistory; }
    CSearchBar* GetSearchBar() const noexcept { return m_searchBar; }
    QLabel* GetStatusPane() const noexcept { return m_statusPane; }
    CTQMenu* GetOpenMenu() const noexcept { return m_openMenu; }
    // The top-level menu of the menu bar with that text ("&File"); null for none.
    CTQMenu* GetMenu(const QString& text) const;
    CRecentFileList& GetRecentFiles() noexcept { return m_recentFiles; }
    CMainFrameRoutes& GetRoutes() noexcept { return m_routes; }
    CTQMaximizeRule& GetMaximizeRule() noexcept { return m_maximize; }

    // ---- Operations of the application and the views ---------------------------------------
    void SetStatusText(const char* text);
    void ShowZoom(const CTQDrawView* view);
    void ShowRunTime(const IFrameDocument* document);
    // The active document's run level in the run-level box.
    void ShowRunLevel(const IFrameDocument* document);
    void ApplyMDITabs(bool on);
    bool AreMDITabsOn() const;
    bool IsSwitchingTabs() const noexcept { return m_switchingTabs; }
    void RebuildToolsMenu();
    // Runs a command as its menu item, button or key would.
    void OnCommand(unsigned id);
    CommandState GetCommandState(unsigned id);
    // Refreshes the state of every menu item and button (and the prompts they show).
    void UpdateCommandStates();
    // The status bar's prompt of a command (empty for none): the active view's, else the string table's.
    std::string GetMessageString(unsigned id) const;
    // Applies the zoom box's text as a typed zoom.
    void ApplyTypedZoom();
    // A file opened: the recent-file list takes it.
    void AddToRecentFileList(const std::string& path);
    // The window-list dialog (command 65290).
    void ShowWindowList();
    // The Undo (Redo) drop-down of the active view's actions at the point.
    void ShowUndoHistory(bool undo, const QPoint& topLeft);
    // The drop-down's answer: the active view undoes (redoes) that many actions.
    void OnUndoHistory(int count, bool isUndo);
    // Commands of the Edit menu reach the read-only text first while it has the focus.
    void RouteTextCommands(QWidget& text, std::function<bool(unsigned id)> target,
                           std::function<std::optional<bool>(unsigned id)> update);

    // ---- The canvas's host -----------------------------------------------------------------
    int GetMdiMode() const override;
    void ActivateFrame(CTQDrawView& view) override;
    void OnModifiedChanged(CTQDrawView& view, bool modified) override;
    void RebuildEditMenu(CTQDrawView& view, CTQDrawCommandSet& commands) override;
    int TrackPopupMenu(CTQDrawView& view, CTQDrawCommandSet& commands, CTQPoint clientPoint) override;
    void ShowToolTip(CTQDrawView& view, const char* text, CTQPoint clientPoint) override;
    void ReportError(CTQDrawView& view, const std::string& message) override;
    void Beep() override;

    // A child window is asked to close, then goes (called by the child).
    bool CanCloseChild(CChildFrame& child);
    void OnChildClosing(CChildFrame& child);

 protected:
    bool event(QEvent* event) override;
    // The tabs' right press (the window's own menu) and drags over them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

 private:
    // At the first start, the side bars wide enough for the property bar's contents.
    void FitSideBars();
    // The description page shows a class of the library view or the search bar.
    void ShowLibraryDescription(const CatalogDescription& description);
    void BuildMenuBar();
    void FillWindowMenu(CTQMenu& menu);
    void FillRecentFiles(CTQMenu& menu, QAction* place);
    bool CreateToolBars();
    void CreateSizingBars();
    void DockDefaultLayout();
    // Gives the docked sizing bars their remembered sizes.
    void ApplyBarSizes();
    void SaveLayout();
    bool RestoreLayout();
    void OnActiveChildChanged();
    bool OnFrameCommand(unsigned id);
    std::optional<CommandState> GetFrameCommandState(unsigned id);
    // The command's prompt as the item's status tip, which the window shows while it is under the pointer.
    void ShowPromptOn(QAction& action, unsigned id) const;

    IMainFrameHost& m_host;
    CTQMenuIconMap m_icons;
    QMdiArea* m_workspace;
    std::vector<CTQToolBar*> m_toolBars;
    std::vector<CTQSizingControlBar*> m_sizingBars;
    QComboBox* m_zoomBox = nullptr;
    QComboBox* m_runLevelBox = nullptr;
    CTQDotMatrixCtrl* m_timeDisplay = nullptr;
    CConsoleBar* m_consoleBar = nullptr;
    CNavigationWnd* m_navigator = nullptr;
    IPropertyBarHost m_noPropertyHost;
    CPropertyBar* m_propertyBar = nullptr;
    CCatalogBar* m_catalogBar = nullptr;
    CTQUndoHistoryWnd* m_undoHistory = nullptr;
    CSearchBar* m_searchBar = nullptr;
    QLabel* m_statusPane = nullptr;
    CTQMenu* m_openMenu = nullptr;
    std::vector<CTQMenu*> m_menus;
    bool m_documentMenu = false;
    bool m_savePlacement = true;
    // The bars' layout came from the profile: their first sizes are the user's.
    bool m_layoutRestored = false;
    bool m_switchingTabs = false;
    CRecentFileList m_recentFiles;
    CMainFrameRoutes m_routes;
    CTQMaximizeRule m_maximize;
    QTimer m_idle;
    QTimer m_titles;
    QPointer<QMdiSubWindow> m_lastActive;
};

}  // namespace qev::editor
