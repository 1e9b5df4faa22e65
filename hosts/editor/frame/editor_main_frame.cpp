#include "hosts/editor/frame/editor_main_frame.h"

#include <QTabBar>

#include <iostream>
#include <map>

#include "common/base/exceptions.h"
#include "hosts/editor/bars/search_bar.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/core/patch_doc_manager.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/editor/frame/main_frame.h"
#include "hosts/editor/interaction/block_dialogs.h"
#include "hosts/editor/tools/external_tools_dlg.h"
#include "hosts/editor/tools/qt_tool_launcher.h"
#include "hosts/editor/options/options_dlg.h"
#include "hosts/editor/options/options_takeover.h"
#include "hosts/editor/views/block_view.h"
#include "hosts/editor/views/generator_control_widgets.h"
#include "hosts/editor/views/patch_view.h"
#include "hosts/editor/views/qt_patch_clipboard.h"
#include "hosts/editor/widgets/draw_view_widget.h"

namespace qev::editor {

namespace {

// The console's lines go to the message console bar (the standard error
// stream without one); what a call printed can be taken as one text (lines cut
// at the console's width joined again, level prefixes off).
class StreamConsoleView final : public IConsoleView {
 public:
    void AddConsoleLine(int level, const std::string& line, const char* reference) override
    {
        if (target)
            target->AddConsoleLine(level, line, reference);
        else
            std::cerr << line << std::flush;
        if (!m_capturing)
            return;
        // The console cuts a line at its width: the line end that cut goes.
        const bool ends = !line.empty() && line.back() == '\n';
        std::size_t width = m_column;
        for (char c : line)
            width += c != '\n' && (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        m_column = ends ? 0 : width;
        std::string text = line.rfind(kLevelPrefixes[level], 0) == 0 ? line.substr(5) : line;
        if (ends && (width >= static_cast<std::size_t>(kConsoleWidth) || text.size() == 1))
            text.pop_back();
        m_text += text;
    }
    void BeginCapture()
    {
        m_text.clear();
        m_capturing = true;
    }
    // The captured text on one line.
    IConsoleView* target = nullptr;

    std::string EndCapture()
    {
        m_capturing = false;
        std::string text;
        for (char c : m_text)
            text += c == '\n' ? ' ' : c;
        const std::size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first);
    }

 private:
    std::string m_text;
    std::size_t m_column = 0;
    bool m_capturing = false;
};

// The About box over the main window (its Credits and License buttons show
// its own texts in the text viewer).
void ShowAboutBox(const AboutTexts& texts, QWidget* parent)
{
    CAboutDlg box(texts, parent);
    box.setObjectName("AboutBox-100");
    box.exec();
}

// The document's side of a child window: its title and state for the frame,
// and the patch view on the canvas with what it asks of the frame (its timers,
// the zoom box, the time display, the status text and the selection's
// description).
class PatchFrameDocument final : public IFrameDocument, public IPatchViewFrame {
 public:
    PatchFrameDocument(CMainFrame& frame, CPatchDocument& document, CEditorKernel& kernel, CConsole& console,
                       const EditorSettings& settings)
        : m_frame(frame), m_document(&document), m_view(std::make_unique<CPatchView>(document, kernel, console))
    {
        m_view->SetFrame(this);
        m_view->SetSettings(&settings);
    }
    ~PatchFrameDocument() override { Detach(); }
    CPatchDocument* GetPatchDocument() const noexcept { return m_document; }
    CPatchView& GetView() const noexcept { return *m_view; }
    // The document goes: the view leaves its patch, nothing of it is asked any more.
    void Detach() noexcept
    {
        for (QTimer& timer : m_timers)
            timer.stop();
        if (m_document)
            tqc::CatchBoundary("patch view close", [this] { m_view->Close(); });
        m_document = nullptr;
    }
    // The canvas is in its window: the display windows dock in it, the view is built.
    void Show(CChildFrame& child, tqc::windows::IWindowBackend* backend)
    {
        m_child = &child;
        m_view->SetDisplayHost({backend, child.GetViewWidget()->viewport()});
        // Cut, copy and paste go through the system's clipboard; the generators'
        // buttons and sliders are widgets over the canvas, the blocks' about and
        // custom windows dialogs of it.
        m_view->SetClipboard(&m_clipboard);
        m_controls = std::make_unique<CQtGeneratorControls>(child.GetViewWidget()->viewport());
        m_view->SetGeneratorControls(m_controls.get());
        m_blockWindows = std::make_unique<CQtBlockWindows>(child.GetViewWidget()->viewport());
        m_view->SetBlockWindows(m_blockWindows.get());
        m_view->OnInitialUpdate();
    }

    std::string GetTitle() const override { return m_document ? m_document->GetTitle() : std::string(); }
    std::string GetPathName() const override { return m_document ? m_document->GetPathName() : std::string(); }
    bool IsModified() const override { return m_document && m_document->IsModified(); }
    bool IsRunning() const override { return m_document && m_document->IsRunning(); }
    std::int64_t GetRunTime() const override
    {
        // The engine clock's 100 ns ticks in milliseconds.
        return m_document ? m_document->GetRunTime() / 10000 : 0;
    }
    int GetRunLevel() const override { return m_view->RunLevel(); }

    // ---- IPatchViewFrame -----------------------------------------------------------------------
    void SetViewTimer(int id, int milliseconds) override
    {
        if (id < kRefreshTimer || id > kFlushTimer)
            return;
        QTimer& timer = m_timers[id - kRefreshTimer];
        if (milliseconds <= 0) {
            timer.stop();
            return;
        }
        timer.disconnect();
        QObject::connect(&timer, &QTimer::timeout, &timer, [this, id] {
            tqc::CatchBoundary("view timer", [&] {
                if (m_document)
                    m_view->OnTimer(id);
            });
        });
        timer.start(milliseconds);
    }
    void RefreshRunningTime() override { m_frame.ShowRunTime(this); }
    void RefreshZoom(double /*zoom*/) override { m_frame.ShowZoom(m_view.get()); }
    void SetSelectionDescription(const std::string& title, const std::string& shortText,
                                 const std::string& detailedText) override
    {
        // The property bar's description page shows the active view's selection,
        // also after it showed a library or search result.
        if (m_child && m_frame.GetActiveChild() == m_child && m_frame.GetPropertyBar()) {
            m_frame.GetPropertyBar()->SetSelectionDescription(title, shortText, detailedText);
            m_frame.GetPropertyBar()->ShowDescriptionSource(0);
        }
    }
    void SetStatusText(const char* text) override
    {
        if (m_child && m_frame.GetActiveChild() == m_child)
            m_frame.SetStatusText(text);
    }
    void RefreshProfiling() override
    {
        if (m_child && m_frame.GetActiveChild() == m_child && m_frame.GetPropertyBar())
            m_frame.GetPropertyBar()->RefreshProfiling();
    }
    void ClearProfiling() override
    {
        if (m_frame.GetPropertyBar())
            m_frame.GetPropertyBar()->ClearProfiling();
    }
    void LocateClass(const Qev::IObjectClass* blockClass) override
    {
        if (CCatalogBar* catalogs = m_frame.GetCatalogBar())
            catalogs->LocateClass(blockClass);
    }
    void LocateGuiObject(int index) override
    {
        if (CCatalogBar* catalogs = m_frame.GetCatalogBar())
            catalogs->LocateGuiObject(index);
    }

 private:
    CMainFrame& m_frame;
    CPatchDocument* m_document;
    CQtPatchClipboard m_clipboard;
    std::unique_ptr<CQtGeneratorControls> m_controls;
    std::unique_ptr<CQtBlockWindows> m_blockWindows;
    std::unique_ptr<CPatchView> m_view;
    CChildFrame* m_child = nullptr;
    QTimer m_timers[2];
};

// A patch view as the place where a class or a GUI object dragged out of a bar
// is added: nothing is added while its patch runs.
class PatchViewDropTarget final : public ICatalogDropTarget {
 public:
    explicit PatchViewDropTarget(CPatchView& view) : m_view(view) {}
    bool AcceptsNewBlocks() const override { return !m_view.IsRunning(); }
    void AddBlock(const char* catalogId, const char* classId, const char* label, double x, double y) override
    {
        m_view.AddBlock(catalogId, classId, label, {x, y});
    }
    void AddGuiObject(int kind, double x, double y) override { m_view.AddGuiObject(kind, {x, y}); }

 private:
    CPatchView& m_view;
};

// The main window as the application sees it, and the application as the main window sees it.
class EditorMainFrame final : public IQtMainFrame,
                              public IDocumentFrames,
                              public IMainFrameHost,
                              public IOptionsHost,
                              public IPropertyBarHost,
                              public ISearchBarHost {
 public:
    explicit EditorMainFrame(CQevraGUIApp& app) : m_app(app), m_frame(*this)
    {
        if (!m_frame.Create())
            throw CTQLogicException("Main frame window creation failed");
        m_console.target = m_frame.GetConsoleBar();
        m_frame.GetConsoleBar()->SetLevelColours(m_app.GetSettings().messageColors);
        m_frame.GetConsoleBar()->SetLocator([this](const std::string& reference) { LocateObject(reference); });
        if (CCatalogBar* catalogs = m_frame.GetCatalogBar())
            catalogs->dropPlaceAt = [this](QWidget* widget, QPoint globalPoint) {
                return DropPlaceAt(widget, globalPoint);
            };
    }
    ~EditorMainFrame() override
    {
        LinkPropertyCtrl(nullptr);
        for (auto& [document, entry] : m_open)
            entry->Detach();
    }

    // ---- IMainFrame ----------------------------------------------------------------------------
    QWidget* Widget() override { return &m_frame; }
    IConsoleView* GetConsoleView() override { return &m_console; }
    IDocumentFrames* GetDocumentFrames() override { return this; }
    void ShowFrame() override
    {
        m_frame.ApplyMDITabs(m_app.GetSettings().mdiTabbed != 0);
        m_frame.ShowFrame();
    }
    void OnKernelStarted() override
    {
        m_frame.RebuildToolsMenu();
        if (CCatalogBar* catalogs = m_frame.GetCatalogBar()) {
            catalogs->askClearFilter = [this] {
                return m_app.GetPlatform().GetPresenter()->ShowMessageBox(
                           FindEditorString(30148), FindEditorString(IDS_APP_TITLE),
                           MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
            };
            catalogs->LoadCatalogs(KernelServices(), ShiftAtStart() ? nullptr : &GetProfile());
        }
    }
    void ShowProfilingState(bool enabled) override
    {
        m_frame.GetPropertyBar()->ShowProfilingTab(enabled);
        m_frame.GetPropertyBar()->RefreshProfiling();
    }

    // The object a console tag names: its document's window comes to the front
    // (a subpatch's document is opened when it is not), a block's view is
    // selected alone and scrolled into sight; a beep when the tag names no open
    // document or no block of it.
    void LocateObject(const std::string& reference)
    {
        std::optional<ObjectReference> object = ParseObjectReference(reference, kBlockViewReferenceClass);
        const bool block = object.has_value();
        if (!block)
            object = ParseObjectReference(reference, "NULL");
        CPatchDocument* document =
            object && m_app.GetDocuments() ? m_app.GetDocuments()->OpenDocumentByPatchID(object->documentID) : nullptr;
        if (!document) {
            m_frame.Beep();
            return;
        }
        const auto it = m_open.find(document);
        ActivateFrame(it != m_open.end() ? *document : document->GetRootDocument());
        if (!block)
            return;
        CTQDrawObject* view = it == m_open.end() ? nullptr : FindBlockView(it->second->GetView(), object->objectID);
        if (!view) {
            m_frame.Beep();
            return;
        }
        it->second->GetView().SelectOnly(view);
        it->second->GetView().EnsureSelectionVisible();
    }

    // ---- IPropertyBarHost ----------------------------------------------------------------------
    bool GetSelectedBlock(SelectedBlock& selected) override
    {
        CPatchView* view = ActivePatchView();
        if (!view || view->GetSelection().size() != 1)
            return false;
        auto* blockView = dynamic_cast<CBlockView*>(view->GetSelection().front());
        Qev::IBlock* block = blockView ? blockView->GetBlock() : nullptr;
        if (!block)
            return false;
        selected = SelectedBlock{};
        if (blockView->HasCustomWindow())
            selected.showCustomDialog = [blockView] { blockView->OpenCustomDialog(); };
        if (blockView->HasInfoWindow())
            selected.showAboutDialog = [blockView] { blockView->OpenAboutDialog(); };
        if (auto* blockClass = dynamic_cast<Qev::ISignedObjectClass*>(block->GetClass()))
            FillBlockClassCredits(*blockClass, selected);
        return true;
    }
    std::vector<ProfilingSelection> GetProfilingSelection() override
    {
        std::vector<ProfilingSelection> selection;
        CPatchView* view = ActivePatchView();
        for (CTQDrawObject* object : view ? view->GetSelection() : std::vector<CTQDrawObject*>{}) {
            ProfilingSelection& entry = selection.emplace_back();
            entry.view = object;
            entry.object = CPatchView::GetKernelObject(object);
            entry.block = dynamic_cast<Qev::IBlock*>(entry.object);
            if (entry.block && entry.block->GetClass() && entry.block->GetClass()->GetName())
                entry.className = entry.block->GetClass()->GetName();
        }
        return selection;
    }
    Qev::IProfiler* GetProfiler() override { return m_app.GetKernel() ? m_app.GetKernel()->GetProfiler() : nullptr; }
    Qev::IPatch* GetActivePatch(std::string& title) override
    {
        CPatchDocument* patch = Find(m_frame.GetActiveDocument());
        if (!patch)
            return nullptr;
        title = patch->GetTitle();
        return patch->GetPatch();
    }
    // The active patch view's refresh: its properties, its selection's
    // description and, through the view, the profiling page.
    void RefreshActiveView() override
    {
        if (CPatchView* view = ActivePatchView())
            view->RefreshProperties();
    }
    CMainFrame& GetFrame() noexcept { return m_frame; }

    // ---- IDocumentFrames -----------------------------------------------------------------------
    void OpenFrame(CPatchDocument& document) override
    {
        CEditorKernel* kernel = m_app.GetKernel();
        if (!kernel)
            return;
        auto entry = std::make_shared<PatchFrameDocument>(m_frame, document, *kernel, m_app.GetConsole(),
                                                          m_app.GetSettings());
        m_open[&document] = entry;
        CChildFrame* child = m_frame.AddChildFrame(*entry, entry->GetView());
        child->KeepAlive(entry);
        auto* platform = dynamic_cast<CQtAppPlatform*>(&m_app.GetPlatform());
        try {
            entry->Show(*child, platform ? platform->GetWindowBackend() : nullptr);
        } catch (const std::exception& error) {
            m_app.GetConsole().PrintMessage(kError, (std::string(error.what()) + "\n").c_str());
        }
        m_frame.ShowZoom(&entry->GetView());
        m_frame.ShowRunLevel(entry.get());
        if (!document.GetPathName().empty())
            m_frame.AddToRecentFileList(document.GetPathName());
    }
    void CloseFrame(CPatchDocument& document) override
    {
        const auto it = m_open.find(&document);
        if (it == m_open.end())
            return;
        std::shared_ptr<PatchFrameDocument> entry = it->second;
        m_open.erase(it);
        if (&entry->GetView() == m_propertyView)
            LinkPropertyCtrl(nullptr);
        entry->Detach();
        // A window the user is closing goes by itself.
        for (CChildFrame* child : m_frame.GetChildFrames())
            if (&child->GetDocument() == entry.get() && child != m_closing)
                delete child;
    }
    void ActivateFrame(CPatchDocument& document) override
    {
        if (const auto it = m_open.find(&document); it != m_open.end())
            m_frame.ActivateFrame(it->second->GetView());
    }
    void DocumentNamed(CPatchDocument& document) override { m_frame.AddToRecentFileList(document.GetPathName()); }

    // ---- IMainFrameHost ------------------------------------------------------------------------
    CTQWinAppExt& GetProfile() override { return m_app.GetAppExt(); }
    bool ShiftAtStart() const override { return m_app.GetShiftRules().shiftAtStart; }
    bool IsShiftHeld() const override { return m_app.GetShiftRules().shiftAtClose; }
    bool CanCloseFrame() override { return m_app.OnMainFrameClosing(); }
    bool SaveAllModified() override { return m_app.GetDocuments() && m_app.GetDocuments()->SaveAllModified(); }
    bool CanCloseChild(IFrameDocument& document) override
    {
        CPatchDocument* patch = Find(&document);
        return !patch || patch->SaveModified();
    }
    void OnChildFrameClosed(IFrameDocument& document) override
    {
        CPatchDocument* patch = Find(&document);
        if (!patch || !m_app.GetDocuments())
            return;
        for (CChildFrame* child : m_frame.GetChildFrames())
            if (&child->GetDocument() == &document)
                m_closing = child;
        m_app.GetDocuments()->CloseDocument(*patch);
        m_closing = nullptr;
    }
    void OnActiveDocumentChanged(IFrameDocument* document) override
    {
        CPatchDocument* patch = Find(document);
        if (patch)
            m_app.NoteActiveDocument(*patch);
        const auto it = m_open.find(patch);
        LinkPropertyCtrl(it == m_open.end() ? nullptr : &it->second->GetView());
        m_frame.GetPropertyBar()->RefreshProfiling();
    }
    void OnMDITabsChanged(bool on) override { m_app.GetSettings().mdiTabbed = on ? 1 : 0; }
    void SetRunLevel(IFrameDocument* document, int level) override
    {
        if (const auto it = m_open.find(Find(document)); it != m_open.end()) {
            it->second->GetView().SetRunLevel(level == 0 ? Qev::RUN_LEVEL_DESIGN : Qev::RUN_LEVEL_PRODUCTION);
            it->second->GetView().InvalidateAll();
        }
    }
    IPropertyBarHost* GetPropertyBarHost() override { return this; }
    bool IsProfilingEnabled() const override { return m_app.GetSettings().profilingEnabled != 0; }
    EditorSettings* GetCatalogSettings() override { return &m_app.GetSettings(); }
    // The options at the catalog filters' page.
    void OnCatalogFilters() override { ShowOptions(m_app, kPageFilters, *this, nullptr, &m_frame); }
    ISearchBarHost* GetSearchBarHost() override { return this; }

    // ---- ISearchBarHost ------------------------------------------------------------------------
    Qev::IKernelServices* GetSearchServices() override { return KernelServices(); }
    const CCatalogFilter& GetSearchFilter() override { return m_app.GetSettings().GetCurrentFilter(); }
    SearchSettings GetSearchSettings() override { return SearchSettings::FromValues(m_app.GetSettings().search); }
    void ShowSearchOptions() override { ShowOptions(m_app, kPageSearch, *this, nullptr, &m_frame); }
    // ---- ICanvasDropHost -----------------------------------------------------------------------
    // The search bar's drops take the library view's way onto the canvas (DropPlaceAt).
    ICatalogDropTarget* CanvasDropTarget(QWidget* widget, QPoint globalPoint, QPointF& clientPoint) override
    {
        m_dropPlace = DropPlaceAt(widget, globalPoint);
        clientPoint = {m_dropPlace.x, m_dropPlace.y};
        return m_dropPlace.target.get();
    }

    void ErrorBox(const std::string& text) override
    {
        m_app.GetPlatform().GetPresenter()->ShowMessageBox(text, FindEditorString(30004), MB_ICONERROR);
    }

    bool OpenDocumentFile(const std::string& path) override
    {
        if (!m_app.GetDocuments() || !m_app.GetKernel() || !m_app.GetKernel()->GetKernel())
            return false;
        m_console.BeginCapture();
        const bool opened = m_app.GetDocuments()->OpenDocumentFile(path) != nullptr;
        const std::string report = m_console.EndCapture();
        // The console's report also in the status bar.
        if (!opened)
            m_frame.SetStatusText(report.c_str());
        return opened;
    }

    bool OnCommand(unsigned id, IFrameDocument* active) override
    {
        CPatchDocManager* documents = m_app.GetDocuments();
        CPatchDocument* patch = Find(active);
        switch (id) {
        case ID_FILE_NEW: return documents && documents->NewDocument();
        case ID_FILE_SAVE: return patch && patch->DoFileSave();
        case ID_FILE_SAVE_AS: {
            std::string path = patch ? patch->GetPathName() : std::string();
            if (patch && documents->PromptFileName(false, path, path) && patch->Save(path))
                m_frame.AddToRecentFileList(path);
            return true;
        }
        case ID_SAVE_ALL: return m_app.OnSaveAll();
        case ID_FILE_CLOSE:
            if (patch && patch->SaveModified())
                documents->CloseDocument(patch->GetRootDocument());
            return true;
        case ID_WINDOW_CLOSE_ALL:
            if (documents && documents->SaveAllModified())
                documents->CloseAllDocuments();
            return true;
        case ID_REVERT:
            if (patch)
                patch->Reload();
            return true;
        case ID_SYSTEM_START:
        case ID_SYSTEM_STOP:
            if (patch) {
                if (id == ID_SYSTEM_START)
                    patch->OnSystemStart();
                else
                    patch->OnSystemStop();
                // The profiling page shows the run's timings.
                m_frame.GetPropertyBar()->RefreshProfiling();
            }
            return true;
        case ID_PROFILING: m_app.OnToggleProfiling(); return true;
        case ID_KERNEL_EXPORT:
        case ID_KERNEL_IMPORT: {
            std::string path = "kernel_settings.qevl";
            const char* filter = "Qevra Kernel Settings (*.qevl)|*.qevl|All Files (*.*)|*.*||";
            if (!m_app.GetPlatform().PromptFileName(id == ID_KERNEL_IMPORT, filter, path))
                return true;
            if (id == ID_KERNEL_IMPORT)
                m_app.OnImportKernelProperties(path);
            else
                m_app.OnExportKernelProperties(path);
            return true;
        }
        case ID_KERNEL_RESET: m_app.OnResetKernelProperties(); return true;
        case ID_EXTERNAL_TOOLS:
            EditExternalTools(m_app.GetSettings().tools, &m_app.GetConsole(), &m_frame,
                              [this] { m_frame.RebuildToolsMenu(); });
            return true;
        case ID_OPTIONS: ShowOptions(m_app, -1, *this, nullptr, &m_frame); return true;
        case ID_APP_ABOUT: ShowAboutBox(m_app.GetAboutTexts(), &m_frame); return true;
        default: break;
        }
        const int tool = ToolIndexOfCommand(id);
        if (tool < 0 || tool >= static_cast<int>(m_app.GetSettings().tools.size()))
            return false;
        // A copy: the tool's run may reach the event loop, where the list can change.
        const ExternalTool chosen = m_app.GetSettings().tools[tool];
        RunExternalTool(chosen, MakeExternalToolContext(m_app, patch, m_launcher));
        return true;
    }

    std::vector<std::string> GetToolTitles() const override
    {
        std::vector<std::string> titles;
        for (const ExternalTool& tool : m_app.GetSettings().tools)
            titles.emplace_back(tool.title.GetString());
        return titles;
    }

    std::optional<CommandState> GetCommandState(unsigned id, IFrameDocument* active) override
    {
        const CPatchDocument* patch = Find(active);
        const bool kernel = m_app.GetKernel() && m_app.GetKernel()->GetKernel();
        switch (id) {
        case ID_FILE_NEW: return CommandState{kernel, false};
        case ID_FILE_SAVE:
        case ID_FILE_SAVE_AS: return CommandState{patch && patch->CanSave(), false};
        case ID_SAVE_ALL: return CommandState{m_app.CanSaveAll(), false};
        case ID_FILE_CLOSE: return CommandState{patch != nullptr, false};
        case ID_REVERT: return CommandState{patch && !patch->IsRunning() && !patch->GetPathName().empty(), false};
        case ID_SYSTEM_START: return CommandState{patch && patch->CanStart(), false};
        case ID_SYSTEM_STOP: return CommandState{patch && patch->CanStop(), false};
        case ID_PROFILING: {
            Qev::IProfiler* profiler = kernel ? m_app.GetKernel()->GetProfiler() : nullptr;
            return CommandState{profiler != nullptr, profiler && profiler->IsEnabled()};
        }
        case ID_KERNEL_EXPORT:
        case ID_KERNEL_IMPORT:
        case ID_KERNEL_RESET: return CommandState{kernel, false};
        case ID_EXTERNAL_TOOLS: return CommandState{true, false};
        case ID_OPTIONS:
        case ID_APP_ABOUT: return CommandState{true, false};
        default: break;
        }
        const int tool = ToolIndexOfCommand(id);
        if (tool >= 0 && tool < static_cast<int>(m_app.GetSettings().tools.size()))
            return CommandState{true, false};
        return std::nullopt;
    }

    // ---- IOptionsHost -------------------------------------------------------------------------
    void ApplyMDITabbed(bool tabbed) override { m_frame.ApplyMDITabs(tabbed); }
    // Every open canvas takes the editor settings' grid again.
    void RefreshPatchViews() override
    {
        for (auto& [document, entry] : m_open)
            entry->GetView().ApplyGridOptions();
    }
    // Another current filter: the combo selects it (the refresh that follows rebuilds the tree).
    void RefillCatalogBar() override
    {
        if (CCatalogBar* catalogs = m_frame.GetCatalogBar())
            catalogs->RefreshFilterList();
    }
    // After every OK: filters may have been added, removed or edited, so the
    // combo's list and the tree again.
    void RefreshCatalogBar() override
    {
        if (CCatalogBar* catalogs = m_frame.GetCatalogBar()) {
            catalogs->RefreshFilterList();
            catalogs->RefreshTree();
        }
    }
    void ClearSearchHistory() override
    {
        if (CSearchBar* bar = m_frame.GetSearchBar())
            bar->ClearHistory();
    }

 private:
    Qev::IKernelServices* KernelServices() const
    {
        return m_app.GetKernel() && m_app.GetKernel()->GetKernel() ? m_app.GetKernel()->GetKernel()->GetKernelServices()
                                                                   : nullptr;
    }

    CPatchView* ActivePatchView() const { return dynamic_cast<CPatchView*>(m_frame.GetActiveView()); }
    // The block view of the block with the kernel instance id, null when the view holds none.
    static CTQDrawObject* FindBlockView(const CPatchView& view, std::uint64_t instanceID)
    {
        auto* blocks = view.GetPatch() ? view.GetPatch()->GetBlocks() : nullptr;
        for (std::int32_t i = 0; blocks && i < blocks->GetSize(); ++i)
            if (Qev::IBlock* block = blocks->GetAt(i); block && block->GetInstanceID() == instanceID)
                return dynamic_cast<CBlockView*>(view.FindObjectView(block));
        return nullptr;
    }
    // The property bar's parameter page shows the selection of the active patch view (and of no other).
    void LinkPropertyCtrl(CPatchView* view)
    {
        CTQDrawPropTree* control = m_frame.GetPropertyBar() ? m_frame.GetPropertyBar()->GetPropertyCtrl() : nullptr;
        if (view == m_propertyView || !control)
            return;
        if (m_propertyView) {
            if (control->ShowsView(m_propertyView))
                control->Unlink();
            m_propertyView->SetPropertyCtrl(nullptr);
        }
        m_propertyView = view;
        if (view)
            view->SetPropertyCtrl(control);
    }

    // The patch view whose canvas holds the widget, with the global point in the
    // view's client coordinates; no target for any other widget. The one drop
    // path of the library view and the search bar.
    CatalogDropPlace DropPlaceAt(QWidget* target, QPoint globalPoint)
    {
        // Over a tab the drag brings that window forward; the tab takes no drop.
        if (target != nullptr && target == m_frame.GetTabBar()) {
            m_frame.ActivateTabAt(globalPoint);
            return {};
        }
        for (CChildFrame* child : m_frame.GetChildFrames()) {
            QWidget* canvas = child->GetViewWidget();
            if (!canvas || !target || (canvas != target && !canvas->isAncestorOf(target)))
                continue;
            auto* view = dynamic_cast<CPatchView*>(&child->GetView());
            if (!view)
                return {};
            const QPoint point = child->GetViewWidget()->viewport()->mapFromGlobal(globalPoint);
            return {std::make_unique<PatchViewDropTarget>(*view), static_cast<double>(point.x()),
                    static_cast<double>(point.y())};
        }
        return {};
    }
    CPatchDocument* Find(IFrameDocument* document) const
    {
        for (const auto& [patch, entry] : m_open)
            if (entry.get() == document)
                return entry->GetPatchDocument();
        return nullptr;
    }

    CQevraGUIApp& m_app;
    StreamConsoleView m_console;
    std::map<CPatchDocument*, std::shared_ptr<PatchFrameDocument>> m_open;
    CChildFrame* m_closing = nullptr;
    CPatchView* m_propertyView = nullptr;  // the view the property bar's parameter page belongs to
    CQtToolLauncher m_launcher;
    CatalogDropPlace m_dropPlace;  // the search bar's drag: the canvas under the pointer
    CMainFrame m_frame;
};


}  // namespace

std::unique_ptr<IMainFrame> CEditorFrameFactory::CreateMainFrame(CQevraGUIApp& app)
{
    try {
        auto frame = std::make_unique<EditorMainFrame>(app);
        m_frame = &frame->GetFrame();
        return frame;
    } catch (const std::exception& error) {
        std::cerr << "QevraGUI: " << error.what() << "\n";
        return nullptr;
    }
}

}  // namespace qev::editor
