#include "hosts/editor/frame/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMimeData>
#include <QScreen>
#include <QStatusTipEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <map>

#include "common/base/exceptions.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/editor/bars/navigator_wnd.h"
#include "hosts/editor/bars/search_bar.h"
#include "hosts/editor/bars/window_list_dlg.h"
#include "hosts/editor/core/window_placement.h"
#include "hosts/editor/widgets/canvas_frame.h"
#include "hosts/editor/widgets/draw_view_widget.h"

namespace qev::editor {

namespace {

constexpr int kIdleIntervalMs = 200;
constexpr int kTitleIntervalMs = 500;
constexpr unsigned kWindowListText = 5529;
constexpr unsigned kAppTitle = 57344;
constexpr unsigned kReadyText = 57345;
constexpr unsigned kInvalidZoom = 30049;
// The time display's colours (0x00BBGGRR): background, lit dots.
constexpr COLORREF kTimeBackground = 0x203E20;
constexpr COLORREF kTimeLit = 0x00FF00;
constexpr const char* kOwnItem = "qevFrameItem";
constexpr double kZoomFactors[] = {0.25, 0.5, 1.0, 1.5, 2.0, 4.0};
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;

// The Edit commands a focused text takes before the frame.
constexpr unsigned kFirstTextCommand = ID_EDIT_CLEAR;
constexpr unsigned kLastTextCommand = ID_EDIT_REDO;
constexpr unsigned kClearAllCommand = 57633;

// Adds the text's routes while it has the focus (a menu opened over it keeps them).
class TextRoutes final : public QObject {
 public:
    TextRoutes(QWidget& text, CMainFrameRoutes& routes, CMainFrameRoutes::Target target,
               CMainFrameRoutes::Update update)
        : QObject(&text), m_text(text), m_routes(routes), m_target(std::move(target)), m_update(std::move(update))
    {
    }
    ~TextRoutes() override { m_routes.RemoveRoutes(&m_text); }

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_text)
            return false;
        if (event->type() == QEvent::FocusIn) {
            m_routes.RemoveRoutes(&m_text);
            m_routes.AddRoute(&m_text, m_target, kFirstTextCommand, kLastTextCommand, true, m_update);
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
                m_routes.RemoveRoutes(&m_text);
        }
        return false;
    }

 private:
    QWidget& m_text;
    CMainFrameRoutes& m_routes;
    CMainFrameRoutes::Target m_target;
    CMainFrameRoutes::Update m_update;
};

bool HasSelection(const QPlainTextEdit& text) { return text.textCursor().hasSelection(); }
bool HasSelection(const QTextEdit& text) { return text.textCursor().hasSelection(); }
bool HasSelection(const QLineEdit& text) { return text.hasSelectedText(); }

// A read-only text's Edit commands: Copy with a selection, Select All, and
// "C&lear" when it can be emptied.
template <class ReadOnlyText>
void RouteReadOnlyText(CMainFrame& frame, ReadOnlyText& text, std::function<void()> clear = nullptr)
{
    frame.RouteTextCommands(
        text,
        [&text, clear](unsigned id) {
            if (id == ID_EDIT_COPY)
                text.copy();
            else if (id == ID_EDIT_SELECT_ALL)
                text.selectAll();
            else if (id == kClearAllCommand && clear)
                clear();
            else
                return false;
            return true;
        },
        [&text, clear](unsigned id) -> std::optional<bool> {
            if (id == ID_EDIT_COPY)
                return HasSelection(text);
            if (id == ID_EDIT_SELECT_ALL || (id == kClearAllCommand && clear))
                return true;
            return std::nullopt;
        });
}

QString Text(unsigned id)
{
    const char* text = FindEditorString(id);
    if (!text)
        throw CTQLogicException("String resource not found");
    return QString::fromUtf8(text);
}

QString SharedText(unsigned id)
{
    CTQString text;
    tqc::LoadSharedString(text, id);
    return QString::fromUtf8(text.GetString());
}

// The window as the placement record sees it.
class PlacedWindow final : public ITQPlacedWindow {
 public:
    explicit PlacedWindow(QWidget& window) : m_window(window) {}
    bool HasSizingBorder() const override { return true; }
    CTQRect GetWindowRect() const override
    {
        const QRect r = m_window.geometry();
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    bool SetWindowPlacement(const TQWindowPlacementData& placement) override
    {
        const CTQRect& n = placement.normalPosition;
        m_window.setGeometry(n.left, n.top, n.right - n.left, n.bottom - n.top);
        if (placement.showCmd == SW_SHOWMAXIMIZED)
            m_window.showMaximized();
        else
            m_window.showNormal();
        return true;
    }

 private:
    QWidget& m_window;
};

bool IsMruCommand(unsigned id) { return id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + CRecentFileList::kSize; }
bool IsChildCommand(unsigned id) { return id >= ID_FIRST_MDI_CHILD && id < ID_FIRST_MDI_CHILD + kWindowsInMenu; }

}  // namespace

// ---- Child frame ------------------------------------------------------------------------------

CChildFrame::CChildFrame(CMainFrame& frame, IFrameDocument& document, CTQDrawView& view)
    : m_frame(frame), m_document(document), m_view(view), m_widget(new CTQDrawViewWidget)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_widget);
    setWindowIcon(FrameIcon(IDI_PATCH_DOCUMENT));
    m_widget->SetView(&view);
    view.SetHost(&frame);
    OnUpdateFrameTitle();
}

CChildFrame::~CChildFrame()
{
    m_view.SetHost(nullptr);
    m_widget->SetView(nullptr);
}

void CChildFrame::OnUpdateFrameTitle()
{
    const QString title = QString::fromStdString(ChildFrameTitle(m_document.GetTitle(), m_windowNumber, "", true,
                                                                 m_document.IsModified(), m_document.IsRunning()));
    if (windowTitle() != title)
        setWindowTitle(title);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    bool close = true;
    tqc::CatchBoundary("child frame close", [&] {
        close = m_frame.CanCloseChild(*this);
        if (close)
            m_frame.OnChildClosing(*this);
    });
    if (!close) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

void CChildFrame::changeEvent(QEvent* event)
{
    QMdiSubWindow::changeEvent(event);
    // Tabs show every child maximised; only the user's own changes count.
    if (event->type() != QEvent::WindowStateChange || m_frame.AreMDITabsOn() || m_frame.IsSwitchingTabs())
        return;
    // The rule by which new children open maximised follows the user.
    const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const Qt::WindowStates now = windowState();
    if (now & Qt::WindowMaximized)
        m_frame.GetMaximizeRule().OnSysCommand(CTQMaximizeRule::kMaximize, old & Qt::WindowMaximized);
    else if (now & Qt::WindowMinimized)
        m_frame.GetMaximizeRule().OnSysCommand(CTQMaximizeRule::kMinimize, old & Qt::WindowMaximized);
    else
        m_frame.GetMaximizeRule().OnSysCommand(CTQMaximizeRule::kRestore, old & Qt::WindowMaximized);
}

// ---- Main frame: creation ---------------------------------------------------------------------

CMainFrame::CMainFrame(IMainFrameHost& host, QWidget* parent) : QMainWindow(parent), m_host(host), m_workspace(new QMdiArea)
{
    setObjectName("CMainFrame");
    setAcceptDrops(true);
    setCentralWidget(m_workspace);
    m_workspace->setDocumentMode(true);
    m_workspace->setTabsClosable(true);
    m_workspace->setTabsMovable(true);
    QObject::connect(m_workspace, &QMdiArea::subWindowActivated, this,
                     [this](QMdiSubWindow*) { tqc::CatchBoundary("child activation", [this] { OnActiveChildChanged(); }); });
    m_idle.setInterval(kIdleIntervalMs);
    QObject::connect(&m_idle, &QTimer::timeout, this, [this] {
        tqc::CatchBoundary("idle update", [this] {
            UpdateCommandStates();
            ShowRunTime(GetActiveDocument());
            if (m_propertyBar)
                m_propertyBar->UpdateCmdUI();
        });
    });
    m_titles.setInterval(kTitleIntervalMs);
    QObject::connect(&m_titles, &QTimer::timeout, this, [this] { tqc::CatchBoundary("titles", [this] { UpdateTitles(); }); });
}

CMainFrame::~CMainFrame()
{
    m_idle.stop();
    m_titles.stop();
    // The children go first: their views forget this window.
    for (QMdiSubWindow* child : m_workspace->subWindowList())
        delete child;
}

bool CMainFrame::Create()
{
    m_savePlacement = !m_host.ShiftAtStart();
    setWindowTitle(Text(kAppTitle));
    setWindowIcon(FrameIcon(IDI_MAINFRAME));
    for (unsigned toolbar : {IDR_MAINFRAME, IDR_WINDOW_TOOLBAR, IDR_SYSTEM_TOOLBAR})
        if (const ToolbarResource* resource = FindToolbarResource(toolbar))
            m_icons.ApplyToolbar(*resource);
    m_recentFiles.Load(m_host.GetProfile());

    m_statusPane = new QLabel(Text(kReadyText));
    statusBar()->setObjectName("StatusBar-59393");
    statusBar()->addWidget(m_statusPane, 1);
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* pane = new QLabel(indicator);
        pane->setEnabled(false);
        statusBar()->addPermanentWidget(pane);
    }
    BuildMenuBar();
    if (!CreateToolBars())
        return false;
    CreateSizingBars();
    DockDefaultLayout();
    ApplyMDITabs(true);
    if (m_savePlacement)
        m_layoutRestored = RestoreLayout();
    m_idle.start();
    m_titles.start();
    return true;
}

void CMainFrame::ShowFrame()
{
    CTQWindowPlacement placement;
    bool placed = false;
    if (m_savePlacement && placement.LoadFromProfile(m_host.GetProfile(), kPlacementSection)) {
        PlacedWindow window(*this);
        tqc::CatchBoundary("window placement", [&] { placed = placement.Apply(window, true, false); });
    }
    if (!placed) {
        // Wide enough for the toolbars in one row, most of the screen.
        const QRect room = screen() ? screen()->availableGeometry()
                                    : QRect(0, 0, kDefaultFrameSize.cx, kDefaultFrameSize.cy);
        const CTQSize size = FirstFrameSize({room.width(), room.height()});
        resize(size.cx, size.cy);
        if (!m_layoutRestored)
            FitSideBars();
        show();
    }
    ApplyBarSizes();
}

void CMainFrame::BuildMenuBar()
{
    m_documentMenu = GetActiveChild() != nullptr;
    MenuTemplate menu = *FindMenuResource(m_documentMenu ? IDR_PATCH_DOCUMENT : IDR_MAINFRAME);
    std::vector<std::string> tools = m_host.GetToolTitles();
    if (MenuTemplateItem* toolsMenu = FindSubMenuByText(menu, "&Tools"))
        RebuildToolsItems(toolsMenu->items, tools);
    menuBar()->clear();
    for (CTQMenu* old : m_menus)
        old->deleteLater();
    m_menus.clear();
    const CommandSink sink = [this](unsigned id) { OnCommand(id); };
    for (const MenuTemplateItem& top : menu) {
        auto* popup = new CTQMenu(QString::fromStdString(top.text), this);
        popup->LoadMenu(top.items, &MainFrameAccelerators(), &m_icons, sink);
        QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup] {
            tqc::CatchBoundary("menu update", [&] {
                if (QAction* place = popup->FindCommand(ID_FILE_MRU_FILE1))
                    FillRecentFiles(*popup, place);
                if (popup->title() == "&Window")
                    FillWindowMenu(*popup);
                UpdateCommandStates();
            });
        });
        menuBar()->addMenu(popup);
        m_menus.push_back(popup);
    }
}

bool CMainFrame::CreateToolBars()
{
    const CommandSink sink = [this](unsigned id) { OnCommand(id); };
    const QFont barFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const ToolbarLayout& layout : DefaultToolbars()) {
        auto* toolbar = new CTQToolBar(Text(layout.titleString), layout.id, this);
        if (layout.resource != 0) {
            if (!toolbar->LoadToolBarWithImages(layout.resource, sink))
                return false;
        } else if (!CreateAlignToolbar(*toolbar, [this] { return GetActiveView(); })) {
            return false;
        }
        m_toolBars.push_back(toolbar);
    }
    // The main toolbar: the zoom box and the drop-downs of Open, Undo and Redo.
    m_zoomBox = new QComboBox;
    m_zoomBox->setObjectName("ZoomBox-1149");
    m_zoomBox->setEditable(true);
    m_zoomBox->setFont(barFont);
    m_zoomBox->setFixedWidth(64);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    // What is typed is read as typed: the toolkit's completion would turn 15 into 150%.
    m_zoomBox->setCompleter(nullptr);
    for (const std::string& item : ZoomBoxItems())
        m_zoomBox->addItem(QString::fromStdString(item));
    m_zoomBox->setCurrentIndex(-1);
    QObject::connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this,
                     [this] { tqc::CatchBoundary("typed zoom", [this] { ApplyTypedZoom(); }); });
    QObject::connect(m_zoomBox, &QComboBox::activated, this,
                     [this](int) { tqc::CatchBoundary("zoom box", [this] { ApplyTypedZoom(); }); });
    GetToolBar(ID_MAIN_TOOLBAR)->AttachControl(m_zoomBox, ID_ZOOM_BOX);
    m_openMenu = new CTQMenu(this);
    QObject::connect(m_openMenu, &QMenu::aboutToShow, m_openMenu, [this] {
        tqc::CatchBoundary("recent files", [this] {
            m_openMenu->clear();
            const MenuTemplate* resource = FindMenuResource(IDR_RECENT_FILES);
            m_openMenu->LoadMenu(resource->front().items, nullptr, nullptr, nullptr);
            FillRecentFiles(*m_openMenu, m_openMenu->FindCommand(ID_FILE_MRU_FILE1));
        });
    });
    GetToolBar(ID_MAIN_TOOLBAR)->SetDropDown(ID_FILE_OPEN, m_openMenu);
    m_undoHistory = new CTQUndoHistoryWnd(this);
    m_undoHistory->setObjectName("UndoHistory");
    QObject::connect(m_undoHistory, &CTQUndoHistoryWnd::Chosen, this, [this](int count, bool isUndo) {
        tqc::CatchBoundary("undo history", [&] { OnUndoHistory(count, isUndo); });
    });
    for (const bool undo : {true, false})
        GetToolBar(ID_MAIN_TOOLBAR)->SetDropDown(undo ? ID_EDIT_UNDO : ID_EDIT_REDO,
                                                 [this, undo](const QPoint& at) { ShowUndoHistory(undo, at); });
    // The system toolbar: the run-level box and the time display.
    m_runLevelBox = new QComboBox;
    m_runLevelBox->setObjectName("RunLevelBox-32847");
    m_runLevelBox->setFont(barFont);
    m_runLevelBox->setFixedWidth(100);
    m_runLevelBox->addItems({"Design", "Production"});
    QObject::connect(m_runLevelBox, &QComboBox::activated, this, [this](int level) {
        tqc::CatchBoundary("run level", [&] { m_host.SetRunLevel(GetActiveDocument(), level); });
    });
    GetToolBar(ID_SYSTEM_TOOLBAR)->AttachControl(m_runLevelBox, ID_RUN_LEVEL_BOX);
    m_timeDisplay = CreateRunTimeDisplay(nullptr);
    m_timeDisplay->setObjectName("TimeDisplay-32834");
    m_timeDisplay->SetText(FormatRunTime(0));
    GetToolBar(ID_SYSTEM_TOOLBAR)->AttachControl(m_timeDisplay, ID_TIME_DISPLAY);
    return true;
}

void CMainFrame::CreateSizingBars()
{
    for (const SizingBarLayout& layout : DefaultSizingBars()) {
        auto* bar = new CTQSizingControlBar(Text(layout.titleString), layout.id, this);
        if (layout.id == ID_CONSOLE_BAR) {
            m_consoleBar = new CConsoleBar;
            bar->setWidget(m_consoleBar);
            RouteReadOnlyText(*this, m_consoleBar->GetEdit(), [this] { m_consoleBar->Clear(); });
        } else if (layout.id == ID_NAVIGATOR_BAR) {
            bar->setWidget(CreateNavigatorPane([this] { return GetActiveView(); }, &m_navigator));
        } else if (layout.id == ID_PROPERTY_BAR) {
            IPropertyBarHost* host = m_host.GetPropertyBarHost();
            m_propertyBar = new CPropertyBar(host ? *host : m_noPropertyHost,
                                             m_host.ShiftAtStart() ? nullptr : &m_host.GetProfile(),
                                             m_host.IsProfilingEnabled());
            m_propertyBar->EnableBarToolTips(true);
            bar->setWidget(m_propertyBar);
            // The description page's texts: Copy and Select All.
            CPropertyDescrDlg& description = m_propertyBar->GetDescrPage();
            RouteReadOnlyText(*this, *description.GetTextBox());
            RouteReadOnlyText(*this, *description.GetTitleBox());
        } else if (layout.id == ID_CATALOG_BAR && m_host.GetCatalogSettings()) {
            m_catalogBar = new CCatalogBar(*m_host.GetCatalogSettings());
            m_catalogBar->EnableBarToolTips(true);
            m_catalogBar->onFilterButton = [this] { m_host.OnCatalogFilters(); };
            // The bar whose tree changes its selection is the active one: its texts are shown.
            m_catalogBar->onDescription = [this](const CatalogDescription& d) { ShowLibraryDescription(d); };
            // The bar made active: the description page shows the catalog's selection.
            m_catalogBar->onActivate = [this] {
                if (m_propertyBar)
                    m_propertyBar->ShowDescriptionSource(1);
            };
            bar->setWidget(m_catalogBar);
        } else if (layout.id == ID_SEARCH_BAR) {
            m_searchBar = new CSearchBar(m_host.GetSearchBarHost());
            m_searchBar->EnableBarToolTips(true);
            m_searchBar->onDescription = [this](const CatalogDescription& d) { ShowLibraryDescription(d); };
            if (!m_host.ShiftAtStart())
                m_searchBar->LoadHistory(m_host.GetProfile());
            bar->setWidget(m_searchBar);
        } else {
            // The bar's contents come with the bar of its own; until then an empty pane.
            auto* pane = new QWidget;
            pane->setAutoFillBackground(true);
            pane->setBackgroundRole(QPalette::Base);
            bar->setWidget(pane);
        }
        bar->SetAllSizes(layout.defaultSize);
        bar->SetMinimumSize(layout.minimumSize);
        m_sizingBars.push_back(bar);
    }
}

void CMainFrame::RouteTextCommands(QWidget& text, std::function<bool(unsigned id)> target,
                                   std::function<std::optional<bool>(unsigned id)> update)
{
    text.installEventFilter(new TextRoutes(text, m_routes, std::move(target), std::move(update)));
}

void CMainFrame::DockDefaultLayout()
{
    // The toolbars in one row along the top, in order.
    for (CTQToolBar* toolbar : m_toolBars)
        addToolBar(Qt::TopToolBarArea, toolbar);
    std::map<EDockSide, CTQSizingControlBar*> last;
    const auto& layouts = DefaultSizingBars();
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        CTQSizingControlBar* bar = m_sizingBars[i];
        const EDockSide side = layouts[i].side;
        const Qt::DockWidgetArea area = side == EDockSide::kLeft     ? Qt::LeftDockWidgetArea
                                        : side == EDockSide::kRight  ? Qt::RightDockWidgetArea
                                        : side == EDockSide::kBottom ? Qt::BottomDockWidgetArea
                                                                     : Qt::TopDockWidgetArea;
        // Below the one before it at a side, after it along the top or bottom.
        if (layouts[i].besidePrevious && last[side])
            splitDockWidget(last[side], bar,
                            side == EDockSide::kLeft || side == EDockSide::kRight ? Qt::Vertical : Qt::Horizontal);
        else
            addDockWidget(area, bar);
        last[side] = bar;
    }
    // The bars along the bottom take the full width; the side bars stand between.
    setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    ApplyBarSizes();
}

void CMainFrame::ApplyBarSizes()
{
    // The docks take the bars' remembered sizes: thickness across the side, length along it.
    QList<QDockWidget*> across, along, alongBottom;
    QList<int> widths, heights, alongLengths, bottomLengths;
    for (CTQSizingControlBar* bar : m_sizingBars) {
        if (bar->isFloating() || bar->isHidden())
            continue;
        const SizingBarSizes& sizes = bar->Sizes();
        if (bar->IsDockedVertically()) {
            across.push_back(bar);
            widths.push_back(sizes.sizeVert.cx);
            along.push_back(bar);
            alongLengths.push_back(sizes.sizeVert.cy);
        } else if (bar->IsDockedHorizontally()) {
            across.push_back(bar);
            heights.push_back(sizes.sizeHorz.cy);
            alongBottom.push_back(bar);
            bottomLengths.push_back(sizes.sizeHorz.cx);
        }
    }
    QList<QDockWidget*> vertical, horizontal;
    for (QDockWidget* bar : across)
        (static_cast<CTQSizingControlBar*>(bar)->IsDockedVertically() ? vertical : horizontal).push_back(bar);
    resizeDocks(vertical, widths, Qt::Horizontal);
    resizeDocks(horizontal, heights, Qt::Vertical);
    resizeDocks(along, alongLengths, Qt::Vertical);
    resizeDocks(alongBottom, bottomLengths, Qt::Horizontal);
}

void CMainFrame::FitSideBars()
{
    // The property bar's names and values both readable: the bars of its side
    // take the width (they share one column).
    CTQSizingControlBar* property = GetSizingBar(ID_PROPERTY_BAR);
    if (!property || !m_propertyBar)
        return;
    // A parameter row's whole name: its check box and the row's indent before it.
    const int nameColumn =
        m_propertyBar->GetPropertyCtrl()->NameColumnFor(QString(kLongParameterName), 0, true);
    const int width = FirstSideBarWidth(property->Sizes().sizeVert.cx, nameColumn, this->width());
    for (CTQSizingControlBar* bar : m_sizingBars)
        if (dockWidgetArea(bar) == dockWidgetArea(property))
            bar->Sizes().sizeVert.cx = width;
    // The names column once the control has its docked width (it keeps the
    // column within its width): a long name's at least, wider for the names
    // of the rows shown where the values keep their room, until the user
    // moves it.
    QTimer::singleShot(0, this, [this, nameColumn] {
        if (m_propertyBar) {
            m_propertyBar->GetPropertyCtrl()->SetSplitterWidth(nameColumn);
            m_propertyBar->GetPropertyCtrl()->FitColumnToNames(CTQPropTree::kLeastValueWidth, nameColumn);
        }
    });
}

bool CMainFrame::RestoreLayout()
{
    CTQWinAppExt& app = m_host.GetProfile();
    const CTQString state = app.GetProfileString(kBarProfile, kDockStateEntry, "");
    if (state.IsEmpty())
        return false;
    // The sizing bars' own sizes first, then the dock state.
    for (CTQSizingControlBar* bar : m_sizingBars)
        bar->LoadBarSizes(app, kBarProfile);
    const bool restored = restoreState(QByteArray::fromBase64(QByteArray(state.GetString())));
    ApplyBarSizes();
    return restored;
}

void CMainFrame::SaveLayout()
{
    CTQWinAppExt& app = m_host.GetProfile();
    for (CTQSizingControlBar* bar : m_sizingBars)
        bar->SaveBarSizes(app, kBarProfile);
    if (m_propertyBar)
        m_propertyBar->SaveSettings(app);
    if (m_catalogBar)
        m_catalogBar->SaveTreeState(app);
    app.WriteProfileString(kBarProfile, kDockStateEntry, saveState().toBase64().constData());
}

// ---- Children ---------------------------------------------------------------------------------

CChildFrame* CMainFrame::AddChildFrame(IFrameDocument& document, CTQDrawView& view)
{
    auto* child = new CChildFrame(*this, document, view);
    m_workspace->addSubWindow(child);
    // Windows of one document are numbered once there are several.
    std::vector<CChildFrame*> same;
    for (CChildFrame* other : GetChildFrames())
        if (&other->GetDocument() == &document)
            same.push_back(other);
    if (same.size() > 1)
        for (std::size_t i = 0; i < same.size(); ++i) {
            same[i]->SetWindowNumber(static_cast<int>(i + 1));
            same[i]->OnUpdateFrameTitle();
        }
    if (m_maximize.MaximizeChildren() && !AreMDITabsOn())
        child->showMaximized();
    else
        child->show();
    m_workspace->setActiveSubWindow(child);
    OnActiveChildChanged();
    return child;
}

// The current child, also while another window has the focus (a dialog, a
// popup, another program): the MDI area's active window is none then, and the
// menu line would fall back to the one without a document meanwhile.
CChildFrame* CMainFrame::GetActiveChild() const
{
    return dynamic_cast<CChildFrame*>(m_workspace->currentSubWindow());
}

IFrameDocument* CMainFrame::GetActiveDocument() const
{
    CChildFrame* child = GetActiveChild();
    return child ? &child->GetDocument() : nullptr;
}

CTQDrawView* CMainFrame::GetActiveView() const
{
    CChildFrame* child = GetActiveChild();
    return child ? &child->GetView() : nullptr;
}

std::vector<CChildFrame*> CMainFrame::GetChildFrames() const
{
    std::vector<CChildFrame*> children;
    for (QMdiSubWindow* window : m_workspace->subWindowList())
        if (auto* child = dynamic_cast<CChildFrame*>(window))
            children.push_back(child);
    return children;
}

bool CMainFrame::CanCloseChild(CChildFrame& child) { return m_host.CanCloseChild(child.GetDocument()); }

void CMainFrame::OnChildClosing(CChildFrame& child)
{
    if (m_lastActive == &child)
        m_lastActive = nullptr;
    m_host.OnChildFrameClosed(child.GetDocument());
    // The menu line changes once the last child is gone.
    QTimer::singleShot(0, this, [this] { tqc::CatchBoundary("child closed", [this] { OnActiveChildChanged(); }); });
}

void CMainFrame::OnActiveChildChanged()
{
    QMdiSubWindow* active = m_workspace->currentSubWindow();
    const bool rebuilt = (active != nullptr) != m_documentMenu;
    if (rebuilt)
        BuildMenuBar();
    if (active == m_lastActive && !rebuilt)
        return;
    m_lastActive = active;
    // The Edit menu holds the active view's commands; the view becomes the current one.
    if (CTQDrawView* view = GetActiveView()) {
        view->RebuildEditMenu();
        view->Activate();
    }
    IFrameDocument* document = GetActiveDocument();
    m_host.OnActiveDocumentChanged(document);
    if (m_navigator)
        m_navigator->update();
    ShowRunLevel(document);
    ShowZoom(GetActiveView());
    ShowRunTime(document);
    // Without a patch window nothing is selected (a new active view described its own selection).
    if (!document && m_propertyBar)
        m_propertyBar->SetSelectionDescription("", "", "");
    UpdateCommandStates();
}

void CMainFrame::UpdateTitles()
{
    for (CChildFrame* child : GetChildFrames())
        child->OnUpdateFrameTitle();
    UpdateTabs();
}

// ---- Parts ------------------------------------------------------------------------------------

CTQToolBar* CMainFrame::GetToolBar(unsigned id) const
{
    for (CTQToolBar* toolbar : m_toolBars)
        if (toolbar->GetId() == id)
            return toolbar;
    return nullptr;
}

CTQSizingControlBar* CMainFrame::GetSizingBar(unsigned id) const
{
    for (CTQSizingControlBar* bar : m_sizingBars)
        if (bar->GetId() == id)
            return bar;
    return nullptr;
}

CTQMenu* CMainFrame::GetMenu(const QString& text) const
{
    for (CTQMenu* menu : m_menus)
        if (menu->title() == text)
            return menu;
    return nullptr;
}

void CMainFrame::ShowLibraryDescription(const CatalogDescription& description)
{
    if (!m_propertyBar)
        return;
    m_propertyBar->SetCatalogDescription(description.title, description.shortText, description.longText);
    m_propertyBar->ShowDescriptionSource(1);
}

void CMainFrame::SetStatusText(const char* text)
{
    m_statusPane->setText(text ? QString::fromUtf8(text) : Text(kReadyText));
}

void CMainFrame::ShowZoom(const CTQDrawView* view)
{
    if (view && view == GetActiveView())
        m_zoomBox->setEditText(QString::fromStdString(FormatZoom(view->GetZoom())));
    else if (!GetActiveView())
        m_zoomBox->setEditText(QString());
}

void CMainFrame::ShowRunTime(const IFrameDocument* document)
{
    if (document != nullptr && document != GetActiveDocument())
        return;
    const std::string text = FormatRunTime(document ? document->GetRunTime() : 0);
    if (m_timeDisplay->GetText() != text)
        m_timeDisplay->SetText(text);
}

void CMainFrame::ShowRunLevel(const IFrameDocument* document)
{
    if (document != nullptr && document == GetActiveDocument())
        m_runLevelBox->setCurrentIndex(document->GetRunLevel() == 0 ? 0 : 1);
}

void CMainFrame::ApplyMDITabs(bool on)
{
    // Switching the view mode changes the children's states; the rule stays.
    const bool maximize = m_maximize.MaximizeChildren();
    m_switchingTabs = true;
    m_workspace->setViewMode(on ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    if (QTabBar* tabs = GetTabBar()) {
        tabs->installEventFilter(this);
        tabs->setAcceptDrops(true);
    }
    // The new tab bar has a tab for every child, the hidden ones too.
    UpdateTabs();
    if (!on && maximize)
        if (QMdiSubWindow* active = m_workspace->currentSubWindow())
            active->showMaximized();
    m_switchingTabs = false;
    m_maximize.Set(maximize);
}

bool CMainFrame::AreMDITabsOn() const { return m_workspace->viewMode() == QMdiArea::TabbedView; }

QTabBar* CMainFrame::GetTabBar() const
{
    return AreMDITabsOn() ? m_workspace->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool CMainFrame::ActivateTabAt(QPoint globalPoint)
{
    QTabBar* tabs = GetTabBar();
    if (tabs == nullptr || !tabs->isVisible())
        return false;
    const int index = tabs->tabAt(tabs->mapFromGlobal(globalPoint));
    if (index < 0)
        return false;
    // The area activates the tab's window when its current tab changes.
    if (tabs->currentIndex() != index)
        tabs->setCurrentIndex(index);
    return true;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* tabs = qobject_cast<QTabBar*>(watched);
    if (tabs == nullptr || tabs != GetTabBar())
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A right press on a tab brings its window forward.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton && ActivateTabAt(mouse->globalPosition().toPoint()))
            return true;
        break;
    }
    case QEvent::ContextMenu: {
        // The menu that follows the right press: the window's own, at the point.
        const QPoint global = static_cast<QContextMenuEvent*>(event)->globalPos();
        if (!ActivateTabAt(global))
            break;
        if (QMdiSubWindow* child = m_workspace->currentSubWindow())
            if (QMenu* menu = child->systemMenu())
                tqc::CatchBoundary("window menu", [&] { menu->exec(global); });
        return true;
    }
    case QEvent::DragEnter:
        // Taken so that the moves come; the tabs themselves take no drop.
        static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        ActivateTabAt(tabs->mapToGlobal(drag->position().toPoint()));
        drag->ignore();
        return true;
    }
    case QEvent::Drop: static_cast<QDropEvent*>(event)->ignore(); return true;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::UpdateTabs()
{
    // The toolkit's tabbed area keeps a greyed tab for a hidden child; the tab
    // goes with the window instead, and a window shown again gets the last tab.
    // The area keeps its tabs in the order of its list of children.
    QTabBar* tabs = AreMDITabsOn() ? m_workspace->findChild<QTabBar*>() : nullptr;
    if (tabs == nullptr)
        return;
    const QList<QMdiSubWindow*> children = m_workspace->subWindowList(QMdiArea::CreationOrder);
    for (int i = 0; i < children.size() && i < tabs->count(); ++i) {
        const bool shown = !children[i]->isHidden();
        if (tabs->isTabVisible(i) == shown)
            continue;
        tabs->setTabVisible(i, shown);
        if (shown) {
            tabs->moveTab(i, tabs->count() - 1);
            return;  // the order changed: the others at the next update
        }
    }
}

void CMainFrame::RebuildToolsMenu() { BuildMenuBar(); }

void CMainFrame::AddToRecentFileList(const std::string& path) { m_recentFiles.Add(path); }

void CMainFrame::FillRecentFiles(CTQMenu& menu, QAction* place)
{
    if (!place)
        return;
    // The items of the list replace the ones shown last.
    QAction* after = nullptr;
    const QList<QAction*> items = menu.actions();
    for (qsizetype i = items.indexOf(place); i >= 0 && i < items.size(); ++i) {
        if (!IsMruCommand(CTQMenu::CommandOf(items[i]))) {
            after = items[i];
            break;
        }
        menu.removeAction(items[i]);
        items[i]->deleteLater();
    }
    MenuTemplate entries = m_recentFiles.MenuItems();
    const bool empty = entries.empty();
    if (empty)
        entries.push_back({"Recent File", ID_FILE_MRU_FILE1, {}});
    menu.InsertItems(after, entries, nullptr, nullptr, [this](unsigned id) { OnCommand(id); });
    if (empty)
        if (QAction* none = menu.FindCommand(ID_FILE_MRU_FILE1))
            none->setEnabled(false);
}

void CMainFrame::FillWindowMenu(CTQMenu& menu)
{
    for (QAction* action : menu.actions())
        if (action->property(kOwnItem).toBool()) {
            menu.removeAction(action);
            action->deleteLater();
        }
    const QList<QMdiSubWindow*> windows = m_workspace->subWindowList();
    if (windows.isEmpty())
        return;
    std::vector<std::string> titles;
    for (QMdiSubWindow* window : windows)
        titles.push_back(window->windowTitle().toStdString());
    QAction* separator = menu.addSeparator();
    separator->setProperty(kOwnItem, true);
    const qsizetype before = menu.actions().size();
    menu.InsertItems(nullptr, WindowListItems(titles, SharedText(kWindowListText).toStdString()), nullptr, nullptr,
                     [this](unsigned id) { OnCommand(id); });
    const QList<QAction*> added = menu.actions().mid(before);
    for (QAction* action : added) {
        action->setProperty(kOwnItem, true);
        const unsigned id = CTQMenu::CommandOf(action);
        if (IsChildCommand(id)) {
            action->setCheckable(true);
            action->setChecked(windows[id - ID_FIRST_MDI_CHILD] == m_workspace->currentSubWindow());
        }
    }
}

void CMainFrame::ShowUndoHistory(bool undo, const QPoint& topLeft)
{
    if (CTQDrawView* view = GetActiveView())
        ShowViewHistory(*m_undoHistory, *view, undo, topLeft);
}

void CMainFrame::OnUndoHistory(int count, bool isUndo)
{
    CTQDrawView* view = GetActiveView();
    if (!view || count < 1)
        return;
    if (isUndo)
        view->UndoSteps(count);
    else
        view->RedoSteps(count);
}

void CMainFrame::ShowWindowList()
{
    CTQMdiWindowArea area(*m_workspace);
    // Save saves that window's document.
    area.SetSaveHandler([this](QMdiSubWindow* window) {
        if (auto* child = dynamic_cast<CChildFrame*>(window))
            m_host.OnCommand(ID_FILE_SAVE, &child->GetDocument());
    });
    CTQMDIWindowListDlg dialog(area, this);
    dialog.setObjectName("WindowList-130");
    dialog.exec();
}

// ---- Commands ---------------------------------------------------------------------------------

void CMainFrame::OnCommand(unsigned id)
{
    if (m_routes.Route(id).has_value())
        return;
    if (OnFrameCommand(id))
        return;
    if (CTQDrawView* view = GetActiveView(); view && view->FindCommand(static_cast<int>(id))) {
        view->OnCommand(static_cast<int>(id));
        return;
    }
    m_host.OnCommand(id, GetActiveDocument());
}

bool CMainFrame::OnFrameCommand(unsigned id)
{
    CTQDrawView* view = GetActiveView();
    switch (id) {
    case ID_NEXT_PANE: m_workspace->activateNextSubWindow(); return true;
    case ID_PREV_PANE: m_workspace->activatePreviousSubWindow(); return true;
    case ID_VIEW_MDI_TABS:
        ApplyMDITabs(!AreMDITabsOn());
        m_host.OnMDITabsChanged(AreMDITabsOn());
        return true;
    case ID_WINDOW_CLOSE:
        if (QMdiSubWindow* active = m_workspace->currentSubWindow())
            active->close();
        return true;
    case ID_WINDOW_CLOSE_ALL:
        // The application closes its documents; without one that does, the windows close.
        if (!m_host.OnCommand(id, GetActiveDocument()) && m_host.SaveAllModified())
            m_workspace->closeAllSubWindows();
        return true;
    case ID_WINDOW_NEW: return true;  // no action
    case ID_WINDOW_CASCADE: m_workspace->cascadeSubWindows(); return true;
    case ID_WINDOW_TILE_HORZ: m_workspace->tileSubWindows(); return true;
    case ID_WINDOW_LIST: ShowWindowList(); return true;
    case ID_APP_EXIT: close(); return true;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW:
        if (CChildFrame* child = GetActiveChild()) {
            if (id == ID_FILE_PRINT)
                PrintCanvas(*child->GetViewWidget(), this);
            else if (id == ID_FILE_PRINT_DIRECT)
                PrintCanvasDirect(*child->GetViewWidget(), this);
            else
                PreviewCanvasPrint(*child->GetViewWidget(), this);
        }
        return true;
    case ID_FILE_OPEN: {
        const QString path = QFileDialog::getOpenFileName(this, "Open", QString(), "Qevra Patch (*.qevx);;All Files (*)");
        if (!path.isEmpty() && m_host.OpenDocumentFile(path.toStdString()))
            AddToRecentFileList(path.toStdString());
        return true;
    }
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        if (view) {
            const double zoom = view->GetZoom();
            view->SetZoom(id == ID_ZOOM_IN ? std::min(zoom + 0.1, kMaxZoom) : std::max(zoom - 0.1, kMinZoom), true);
            ShowZoom(view);
        }
        return true;
    default: break;
    }
    if (id >= ID_ZOOM_QUARTER && id < ID_ZOOM_QUARTER + std::size(kZoomFactors)) {
        if (view) {
            view->SetZoom(kZoomFactors[id - ID_ZOOM_QUARTER], true);
            ShowZoom(view);
        }
        return true;
    }
    if (IsMruCommand(id)) {
        const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
        if (index >= static_cast<int>(m_recentFiles.GetFiles().size()))
            return true;
        const std::string path = m_recentFiles.GetFiles()[index];
        if (m_host.OpenDocumentFile(path))
            AddToRecentFileList(path);
        else
            m_recentFiles.Remove(index);
        return true;
    }
    if (IsChildCommand(id)) {
        const QList<QMdiSubWindow*> windows = m_workspace->subWindowList();
        if (id - ID_FIRST_MDI_CHILD < static_cast<unsigned>(windows.size()))
            m_workspace->setActiveSubWindow(windows[id - ID_FIRST_MDI_CHILD]);
        return true;
    }
    if (QWidget* bar = id == ID_STATUS_BAR ? static_cast<QWidget*>(statusBar())
                       : GetToolBar(id)   ? static_cast<QWidget*>(GetToolBar(id))
                                          : static_cast<QWidget*>(GetSizingBar(id))) {
        bar->setVisible(!bar->isVisible());
        return true;
    }
    return false;
}

std::optional<CommandState> CMainFrame::GetFrameCommandState(unsigned id)
{
    const bool children = !m_workspace->subWindowList().isEmpty();
    CTQDrawView* view = GetActiveView();
    switch (id) {
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
    case ID_WINDOW_CLOSE:
    case ID_WINDOW_CLOSE_ALL:
    case ID_WINDOW_CASCADE:
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_LIST:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW: return CommandState{children, false};
    case ID_VIEW_MDI_TABS: return CommandState{true, AreMDITabsOn()};
    case ID_WINDOW_NEW:
    case ID_APP_EXIT:
    case ID_FILE_OPEN: return CommandState{true, false};
    case ID_ZOOM_IN: return CommandState{view && view->GetZoom() < kMaxZoom, false};
    case ID_ZOOM_OUT: return CommandState{view && view->GetZoom() > kMinZoom, false};
    default: break;
    }
    if (id >= ID_ZOOM_QUARTER && id < ID_ZOOM_QUARTER + std::size(kZoomFactors))
        return CommandState{view != nullptr, view && view->GetZoom() == kZoomFactors[id - ID_ZOOM_QUARTER]};
    if (IsMruCommand(id))
        return CommandState{!m_recentFiles.GetFiles().empty(), false};
    if (IsChildCommand(id))
        return CommandState{true, false};
    if (id == ID_STATUS_BAR)
        return CommandState{true, statusBar()->isVisible()};
    if (QWidget* bar = GetToolBar(id) ? static_cast<QWidget*>(GetToolBar(id)) : static_cast<QWidget*>(GetSizingBar(id)))
        return CommandState{true, bar->isVisible()};
    return std::nullopt;
}

CommandState CMainFrame::GetCommandState(unsigned id)
{
    if (const std::optional<bool> enabled = m_routes.RouteUpdate(id))
        return {*enabled, false};
    if (auto state = GetFrameCommandState(id))
        return *state;
    if (CTQDrawView* view = GetActiveView(); view && view->FindCommand(static_cast<int>(id))) {
        const CTQCommandUI ui = view->GetCommandUI(static_cast<int>(id));
        return {ui.enabled, ui.checked};
    }
    if (auto state = m_host.GetCommandState(id, GetActiveDocument()))
        return *state;
    // A command nobody handles is shown disabled.
    return {false, false};
}

void CMainFrame::UpdateCommandStates()
{
    auto update = [this](const QList<QAction*>& actions, auto& self) -> void {
        for (QAction* action : actions) {
            if (QMenu* sub = action->menu()) {
                self(sub->actions(), self);
                continue;
            }
            const unsigned id = CTQMenu::CommandOf(action);
            if (id == 0)
                continue;
            ShowPromptOn(*action, id);
            if (action->property(kOwnItem).toBool())
                continue;
            if (IsMruCommand(id) && !m_recentFiles.GetFiles().empty())
                continue;
            const CommandState state = GetCommandState(id);
            action->setEnabled(state.enabled);
            if (state.checked || action->isCheckable()) {
                action->setCheckable(true);
                action->setChecked(state.checked);
            }
        }
    };
    for (CTQMenu* menu : m_menus)
        update(menu->actions(), update);
    for (CTQToolBar* toolbar : m_toolBars)
        if (toolbar->GetId() != ID_DESIGN_TOOLBAR)
            update(toolbar->actions(), update);
    for (QAction* action : GetToolBar(ID_DESIGN_TOOLBAR)->actions())
        if (const unsigned id = CTQMenu::CommandOf(action))
            ShowPromptOn(*action, id);
    if (CTQDrawView* view = GetActiveView())
        UpdateCommandActions(GetToolBar(ID_DESIGN_TOOLBAR)->actions(), *view);
    else
        for (QAction* action : GetToolBar(ID_DESIGN_TOOLBAR)->actions())
            action->setEnabled(false);
    m_runLevelBox->setEnabled(GetActiveDocument() && !GetActiveDocument()->IsRunning());
}

std::string CMainFrame::GetMessageString(unsigned id) const
{
    // The active view's command set first, then the string table's prompt (the
    // text before its line end; the short name follows it).
    CTQString prompt;
    if (CTQDrawView* view = GetActiveView(); view && view->GetCommandPrompt(static_cast<int>(id), prompt) &&
                                             !prompt.IsEmpty())
        return prompt.GetString();
    const char* text = FindEditorString(id);
    if (!text)
        return {};
    const std::string message = text;
    return message.substr(0, message.find('\n'));
}

void CMainFrame::ShowPromptOn(QAction& action, unsigned id) const
{
    const QString prompt = QString::fromStdString(GetMessageString(id));
    if (action.statusTip() != prompt)
        action.setStatusTip(prompt);
}

bool CMainFrame::event(QEvent* event)
{
    // The prompt of the menu item or button under the pointer, "Ready" when it leaves.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        SetStatusText(tip.isEmpty() ? nullptr : tip.toUtf8().constData());
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::ApplyTypedZoom()
{
    const std::optional<double> zoom = ParseTypedZoom(m_zoomBox->currentText().toStdString());
    if (!zoom) {
        m_host.ErrorBox(FormatString(kInvalidZoom, kMinZoomPercent, kMaxZoomPercent));
        ShowZoom(GetActiveView());
        return;
    }
    CChildFrame* active = GetActiveChild();
    if (!active)
        return;
    // Every view of the active view's document.
    for (CChildFrame* child : GetChildFrames())
        if (&child->GetDocument() == &active->GetDocument())
            child->GetView().SetZoom(*zoom, true);
    ShowZoom(&active->GetView());
}

// ---- The canvas's host ------------------------------------------------------------------------

int CMainFrame::GetMdiMode() const { return AreMDITabsOn() ? 1 : 0; }

void CMainFrame::ActivateFrame(CTQDrawView& view)
{
    for (CChildFrame* child : GetChildFrames())
        if (&child->GetView() == &view) {
            m_workspace->setActiveSubWindow(child);
            return;
        }
}

void CMainFrame::OnModifiedChanged(CTQDrawView& /*view*/, bool /*modified*/) { UpdateTitles(); }

void CMainFrame::RebuildEditMenu(CTQDrawView& view, CTQDrawCommandSet& commands)
{
    CTQMenu* edit = GetMenu("&Edit");
    if (!edit || &view != GetActiveView())
        return;
    edit->clear();
    CTQQMenuBuilder builder(*edit, view, true);
    std::vector<ACCEL> viewKeys;
    view.BuildMenu(commands, builder, false, nullptr, &viewKeys);
    // The view's keys join the frame's, each once.
    std::vector<ACCEL> keys = MainFrameAccelerators();
    for (const ACCEL& accel : viewKeys)
        if (std::none_of(keys.begin(), keys.end(), [&](const ACCEL& k) {
                return k.fVirt == accel.fVirt && k.key == accel.key && k.cmd == accel.cmd;
            }))
            keys.push_back(accel);
    // The keys in the menus' own order, the view's after the frame's.
    auto retext = [&keys](const QList<QAction*>& actions, auto& self) -> void {
        for (QAction* action : actions) {
            if (action->menu()) {
                self(action->menu()->actions(), self);
                continue;
            }
            if (action->isSeparator() || !action->data().isValid())
                continue;
            const unsigned id = action->data().toUInt();
            action->setText(QString::fromStdString(MenuItemText(action->text().toStdString(), false, &keys, id)));
            QList<QKeySequence> sequences;
            for (const ACCEL& accel : keys)
                if (accel.cmd == (id & 0xFFFF))
                    sequences.push_back(ToKeySequence(accel));
            if (!sequences.isEmpty())
                action->setShortcuts(sequences);
        }
    };
    retext(edit->actions(), retext);
    UpdateCommandStates();
}

int CMainFrame::TrackPopupMenu(CTQDrawView& view, CTQDrawCommandSet& commands, CTQPoint screenPoint)
{
    CTQMenu menu(this);
    return TrackCommandsMenu(menu, view, commands, screenPoint);
}

void CMainFrame::ShowToolTip(CTQDrawView& view, const char* text, CTQPoint clientPoint)
{
    for (CChildFrame* child : GetChildFrames())
        if (&child->GetView() == &view) {
            if (text == nullptr)
                QToolTip::hideText();
            else
                QToolTip::showText(child->GetViewWidget()->viewport()->mapToGlobal(QPoint(clientPoint.x, clientPoint.y)),
                                   QString::fromUtf8(text), child->GetViewWidget()->viewport());
        }
}

void CMainFrame::ReportError(CTQDrawView& /*view*/, const std::string& message) { m_host.ErrorBox(message); }

void CMainFrame::Beep() { QApplication::beep(); }

// ---- Closing, dropping ------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    tqc::CatchBoundary("main frame close", [&] {
        if (!m_host.CanCloseFrame()) {
            event->ignore();
            return;
        }
        // Shift held now: neither the layout nor the placement is kept.
        const bool shift = m_host.IsShiftHeld();
        m_savePlacement = !shift;
        if (!shift) {
            SaveLayout();
            m_recentFiles.Save(m_host.GetProfile());
            if (m_searchBar)
                m_searchBar->SaveHistory(m_host.GetProfile());
            CTQWindowPlacement placement;
            const QRect normal = isMaximized() ? normalGeometry() : geometry();
            placement.length = sizeof(TQWindowPlacementData);
            placement.flags = 0;
            placement.showCmd = isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
            placement.minPosition = {-1, -1};
            placement.maxPosition = {-1, -1};
            placement.normalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                                        normal.top() + normal.height()};
            placement.SaveToProfile(m_host.GetProfile(), kPlacementSection);
        }
        m_idle.stop();
        m_titles.stop();
        event->accept();
    });
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    tqc::CatchBoundary("dropped files", [&] {
        for (const QUrl& url : event->mimeData()->urls()) {
            if (!url.isLocalFile())
                continue;
            const std::string path = url.toLocalFile().toStdString();
            if (m_host.OpenDocumentFile(path))
                AddToRecentFileList(path);
        }
        event->acceptProposedAction();
    });
}

}  // namespace qev::editor
