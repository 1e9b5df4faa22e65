#pragma once
// The canvas of one patch: one draw object per kernel object, built from the
// patch and writing its layout back into it, the view state kept in the
// patch's "gui-mdi" set, the run state (timers, queued parameter values, the
// block display windows), zoom and the description of the selection.
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/windows/window_backend.h"
#include "hosts/editor/canvas/draw_view.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/patch_document.h"
#include "kernel/core/counted_ref.h"
#include "kernel/core/display/block_display_manager.h"
#include "qev/IDatatype.h"

namespace qev::editor {

class CBlockView;
class CGuiObjectView;
class CObjectView;
class CPatchPinView;
class CLinkView;
class IBlockWindowFactory;
class CSubpatchBlockView;
class IGeneratorControlFactory;
struct EditorSettings;

// What the patch view asks of the main frame and the window around it. The
// main frame and the bars implement it; every operation does nothing by default.
class IPatchViewFrame {
 public:
    virtual ~IPatchViewFrame() = default;
    // A repeating timer of the view (ids 1 and 2) that calls OnTimer; 0 ms kills it.
    virtual void SetViewTimer(int /*id*/, int /*milliseconds*/) {}
    virtual void RefreshRunningTime() {}
    virtual void RefreshZoom(double /*zoom*/) {}
    virtual void SetSelectionDescription(const std::string& /*title*/, const std::string& /*shortText*/,
                                         const std::string& /*detailedText*/) {}
    virtual void SetStatusText(const char* /*text*/) {}
    virtual void RefreshProfiling() {}
    // The profiling page shows nothing (the last patch window closing).
    virtual void ClearProfiling() {}
    // The catalog bar shows the class (the Locate command of a block).
    virtual void LocateClass(const Qev::IObjectClass* /*blockClass*/) {}
    // The catalog bar shows the GUI object class of the index (0 label, 1 patch pin).
    virtual void LocateGuiObject(int /*index*/) {}
};

// Timer ids of the view.
enum : int { kRefreshTimer = 1, kFlushTimer = 2 };
inline constexpr int kRefreshTimerMs = 40;
inline constexpr int kFlushTimerMs = 500;
inline constexpr double kMinZoom = 0.1;
inline constexpr double kMaxZoom = 8.0;
// The objects read without a position (unplaced_layout.h): the least gap
// between two, the gap between two columns of linked objects, and the width
// of the rows of the others (document pixels).
inline constexpr double kUnplacedGap = 20.0;
inline constexpr double kUnplacedColumnGap = 20.0;
inline constexpr double kUnplacedRowWidth = 800.0;

// Zoom commands.
enum : int {
    kCmdZoomIn = 32812,
    kCmdZoomOut = 32813,
    kCmdZoomQuarter = 32816,  // 32816-32821: 1/4, 1/2, 1, 1.5, 2, 4
};

// Commands of a subpatch view.
enum : int { kCmdViewImportSubpatch = 41216, kCmdViewExportSubpatch = 41217 };
// A subpatch command of a subpatch view (41216, 41217) or of a subpatch block
// view (41316-41318), with its texts and image.
CTQDrawCommand SubpatchCommand(int id);

// Clipboard texts beyond this size are refused before the patch storage sees them.
inline constexpr std::size_t kMaxClipboardText = std::size_t{64} << 20;
// How far each keyboard or menu paste lands from the one before.
inline constexpr double kPasteStep = 20.0;

// The system clipboard as the patch view uses it: plain text (UTF-8) only.
// The frame gives the view the toolkit's clipboard; every call may fail.
class IPatchClipboard {
 public:
    virtual ~IPatchClipboard() = default;
    virtual bool Open() = 0;
    virtual bool Empty() = 0;
    virtual bool SetText(const std::string& text) = 0;
    virtual bool HasText() const = 0;
    // False when the data cannot be read.
    virtual bool GetText(std::string& text) = 0;
    virtual void Close() = 0;
};

// A clipboard of the process's own: the default of a view without a frame.
class CMemoryClipboard final : public IPatchClipboard {
 public:
    bool Open() override { return true; }
    bool Empty() override
    {
        m_text.reset();
        return true;
    }
    bool SetText(const std::string& text) override
    {
        m_text = text;
        return true;
    }
    bool HasText() const override { return m_text.has_value(); }
    bool GetText(std::string& text) override
    {
        if (!m_text)
            return false;
        text = *m_text;
        return true;
    }
    void Close() override {}

 private:
    std::optional<std::string> m_text;
};

// The block displays: where they are made and which parent docked ones get.
struct DisplayHost {
    tqc::windows::IWindowBackend* backend = nullptr;
    tqc::windows::NativeParent parent = nullptr;
};

// The editor settings' grid on a canvas: snapping, visibility and cell size.
void ApplyGridOptions(CTQDrawView& view, const EditorSettings& settings);

class CPatchView : public CTQDrawView,
                   public IPatchDocumentView,
                   public Qev::block_display_window_init_data_provider {
 public:
    CPatchView(CPatchDocument& document, CEditorKernel& kernel, CConsole& console, IDrawViewport* viewport = nullptr,
               ICanvasHost* host = nullptr);
    ~CPatchView() override;

    void SetFrame(IPatchViewFrame* frame) noexcept { m_frame = frame; }
    IPatchViewFrame* GetFrame() const noexcept { return m_frame; }
    void SetSettings(const EditorSettings* settings) noexcept { m_settings = settings; }
    void SetDisplayHost(DisplayHost host) noexcept { m_displayHost = host; }
    // Where the generator views get their controls; null: they have none.
    void SetGeneratorControls(IGeneratorControlFactory* factory) noexcept { m_generatorControls = factory; }
    IGeneratorControlFactory* GetGeneratorControls() const noexcept { return m_generatorControls; }
    // Where the block views get the dialogs of their about and custom windows; null: none.
    void SetBlockWindows(IBlockWindowFactory* factory) noexcept { m_blockWindows = factory; }
    IBlockWindowFactory* GetBlockWindows() const noexcept { return m_blockWindows; }

    CPatchDocument& GetDocument() const noexcept { return m_document; }
    Qev::IPatch* GetPatch() const noexcept { return m_document.GetPatch(); }
    CConsole& GetConsole() const noexcept { return m_console; }
    CEditorKernel& GetEditorKernel() const noexcept { return m_kernel; }
    Qev::IKernelServices* GetKernelServices() const noexcept { return m_kernel.GetServices(); }
    Qev::IKernelEventDispatcher* GetEventDispatcher() const noexcept { return m_kernel.GetEventDispatcher(); }

    // The view factory: a new, unattached view for the class.
    static CBlockView* CreateObjectView(const char* classId, const char* catalogId);
    // The view for the block's class, attached to the block.
    static CBlockView* CreateObjectView(Qev::IBlock* block);
    // Builds the canvas from the patch (the view is shown with its document).
    void OnInitialUpdate();
    // Closing: the view leaves every kernel object in the patch and lets go of
    // its document, which may go first (the view is not used after this).
    void Close();

    void RegisterObjectView(Qev::IObject* object, CObjectView* view);
    void UnregisterObjectView(Qev::IObject* object);
    CObjectView* FindObjectView(const Qev::IObject* object) const;
    static Qev::IObject* GetKernelObject(CTQDrawObject* object);
    bool IsLoading() const noexcept { return m_loading; }
    bool IsClosing() const noexcept { return m_closing; }
    // No other patch document is open.
    bool IsLastOpenDocument() const;

    int RunLevel() const noexcept { return m_runLevel; }
    void SetRunLevel(int level) noexcept { m_runLevel = level; }
    bool IsRunning() const noexcept { return m_document.GetRootDocument().IsRunning(); }
    // False only while the patch runs and the block's run level is below the
    // view's, or the run leaves the block out.
    bool IsBlockActive(Qev::IBlock* block) const;

    void QueueParameterValue(CBlockView* view, CTQProperty* property, const Qev::IDatatype* value);
    void FlushParameterValues();
    std::size_t QueuedValueCount() const noexcept { return m_queued.size(); }
    // The value queued for a property, null when none is.
    const Qev::IDatatype* QueuedValue(CTQProperty* property) const
    {
        const auto found = m_queued.find(property);
        return found == m_queued.end() ? nullptr : found->second.value.get();
    }

    // The document's run state changed (the update hint of the document's views).
    void OnUpdate();
    void OnEditModeChanged() override;
    // The timer of an id fired.
    void OnTimer(int id);

    // Activation: the zoom and run state shown, the displays made for a running patch.
    void OnActivateDrawView() override;
    // The editor settings' grid: snapping, visibility and cell size.
    void ApplyGridOptions();
    // Rebuilds a block view from its block (the posted refresh of an object).
    void RefreshObject(CTQDrawObject* object);
    // The same later, from the GUI thread's posted queue, when the object is still on the canvas.
    void PostRefreshObject(CTQDrawObject* object);
    void SetPostedQueue(IPostedQueue* queue) noexcept
    {
        m_queue = queue;
        CTQDrawView::SetPostedQueue(queue);
    }

    void SetZoomFactor(double zoom);
    void OnZoomCommand(int id);
    void DescribeSelection();
    void RefreshProperties() override;
    void ShowToolTip(const char* text, CTQPointReal clientPoint) override;
    CTQDrawLinkObject* CreateLinkObject() override;
    // A link of the patch that could not be put on the canvas (its pins are gone).
    void CountHangingLink() noexcept { ++m_hangingLinks; }
    // A stored position outside the canvas, moved to its edge while loading (said once after the load).
    void CountClampedPosition() noexcept { ++m_clampedPositions; }
    // An object read without a stored position (a patch written by hand):
    // placed once the objects of the patch are read.
    void AddUnplaced(CTQDrawObject* object) { m_unplaced.push_back(object); }

    void StoreViewState(const std::vector<CTQDrawObject*>* objects);
    void RestoreViewState();

    // ---- Editing (each change is one undoable action) ----------------------------------------
    void SetClipboard(IPatchClipboard* clipboard) noexcept { m_clipboard = clipboard; }
    IPatchClipboard& GetClipboard() noexcept { return m_clipboard != nullptr ? *m_clipboard : m_ownClipboard; }
    // A new block of the class centred on the client point; null when the
    // kernel refused it (30040 on the console). The library path under which
    // the class was chosen becomes the block's full path; the block takes the
    // label its view makes for it, one of its own in the patch.
    CBlockView* AddBlock(const char* catalogId, const char* classId, const char* libraryPath,
                         CTQPointReal clientPoint);
    // A new GUI object of the kind (0 a label, 1 a patch pin) centred on the
    // client point; null for a kind without a class, or a patch pin the
    // kernel refused (30105 on the console).
    CGuiObjectView* AddGuiObject(int kind, CTQPointReal clientPoint);
    CPatchPinView* AddPatchPin(CTQPointReal clientPoint);
    // The sorted names of the patch pins (empty names left out), given to
    // every patch pin's name as its choices.
    void UpdatePatchPinNames();
    const std::list<std::string>& GetPatchPinNames() const noexcept { return m_patchPinNames; }
    // A pin renamed after another pin takes that pin's fill colour.
    void OnPatchPinRenamed(CPatchPinView& pin);
    // The other pins of the same non-empty name take the pin's fill colour.
    void OnPatchPinColourChanged(CPatchPinView& pin);
    // The patch text of the objects (their layout stored first); with
    // allLinks also every link of their blocks the canvas does not show, so
    // that a deletion undone brings them back.
    std::string CopySelectionToText(const std::vector<CTQDrawObject*>& objects, bool allLinks = false);
    // The text of the whole patch, and the patch emptied: every canvas object
    // and the patch pins and custom objects the canvas does not show.
    std::string CopyPatchToText();
    void ClearPatch();
    // Creates the objects of a patch text: moved by the point (relative) or
    // centred on it (absolute), with new identifiers unless keepIds. Returns
    // the new objects, selected; a refused text reports 30103 and changes nothing.
    std::optional<std::vector<CTQDrawObject*>> PasteText(const std::string& text, CTQPointReal point, bool relative,
                                                         bool keepIds);
    CTQPointReal GetPasteOffset() const noexcept { return m_pasteOffset; }
    void DuplicateSelection(CTQPointReal delta) override;
    void OnEditCopy() override;
    void OnEditCut() override;
    void OnEditPaste() override;
    void OnEditClear() override;
    bool CanConnectPins(CTQLinkPin* source, CTQLinkPin* target) override;
    // The status bar says why (both pins' datatypes).
    void OnLinkRefused(CTQLinkPin* source, CTQLinkPin* target) override;
    bool IsPasteAvailable(CTQDrawCommand& own) override;
    void RecordRuntimeChanges() override;
    // The check box beside a parameter of the selected blocks: the export
    // recorded as one action, then applied to every selected block.
    void OnPropertyCheckChanged(CTQProperty* property, bool checked) override;
    // The reason in the status bar, as a refused link's is.
    void OnPropertyValueRefused(const char* reason) override;
    void OnPropertyCheckToggled(const std::string& parameter, bool exported);

    // ---- Subpatches ---------------------------------------------------------------------------
    // The subpatch block view whose inner patch this view shows; null for a top-level patch.
    CSubpatchBlockView* GetSubpatchBlockView() const noexcept { return m_subpatchBlockView; }
    void SetSubpatchBlockView(CSubpatchBlockView* view) noexcept { m_subpatchBlockView = view; }
    // The first subpatch block view of the canvas whose block has exactly that label; null when none.
    CSubpatchBlockView* FindSubpatchBlockView(const std::string& name) const;
    // The import of a subpatch block view of this canvas, run from the posted
    // queue (the import closes the subpatch view that asks for it).
    void PostImportSubpatch(CSubpatchBlockView* view);
    // A subpatch view offers Import Subpatch and Export Subpatch.
    void GetViewCommands(CTQDrawCommandSet& set) override;
    bool OnViewCommand(int id) override;

    // The display window of a block, empty when it has none.
    std::shared_ptr<Qev::block_display_window> GetDisplayWindow(const Qev::IBlock* block) const;
    Qev::block_display_manager* GetBlockDisplayManager() const noexcept { return m_displays.get(); }
    void GetDisplayWindowInitData(Qev::IBlock* block, Qev::block_display_window_init_data& data) override;

    // The document is modified with its editing history (and so its parents).
    void OnModifiedFlag(bool modified) override { m_document.SetModifiedFlag(modified); }

    // IPatchDocumentView
    void StoreViewState() override { StoreViewState(nullptr); }
    void MarkSaved() override;
    void MarkModified() override;
    Qev::ERunLevel GetRunLevel() const override { return static_cast<Qev::ERunLevel>(m_runLevel); }
    void CreateBlockDisplays() override;
    void CloseBlockDisplays() override;
    void RefreshRunState() override { OnUpdate(); }
    bool IsEmpty() const override { return CTQDrawView::IsEmpty(); }

 private:
    struct QueuedEntry {
        CBlockView* view;
        Qev::counted_ref<const Qev::IDatatype> value;
    };
    static CLinkView* CreateLinkView(Qev::ILink* link);
    // An object whose adding failed leaves the canvas, if it got there, and is deleted.
    void DiscardNew(CTQDrawObject* object);
    // The view of a patch pin or of a custom object of the patch, given its
    // kernel object; null for other objects and custom objects of no known type.
    CObjectView* CreateGuiView(Qev::IObject* object);
    void AddBuilt(CTQDrawObject* object);
    // A view of a subpatch document ties itself to the subpatch block view
    // of its inner patch in the parent document's view.
    void LinkSubpatchBlockView();

    CPatchDocument& m_document;
    CEditorKernel& m_kernel;
    CConsole& m_console;
    IPatchViewFrame* m_frame = nullptr;
    const EditorSettings* m_settings = nullptr;
    DisplayHost m_displayHost;
    IGeneratorControlFactory* m_generatorControls = nullptr;
    IBlockWindowFactory* m_blockWindows = nullptr;
    std::map<const Qev::IObject*, std::pair<Qev::counted_ref<Qev::IObject>, CObjectView*>> m_objectViews;
    // Puts the objects read without a position, in the order read, in rows on
    // the grid, clear of each other and of the objects placed already.
    void PlaceUnplaced();
    bool m_loading = false;
    bool m_closing = false;
    int m_runLevel = 1;
    std::map<CTQProperty*, QueuedEntry> m_queued;
    std::vector<CTQProperty*> m_queueOrder;
    std::unique_ptr<Qev::block_display_manager> m_displays;
    int m_hangingLinks = 0;
    int m_clampedPositions = 0;
    std::vector<CTQDrawObject*> m_unplaced;
    bool m_timersRunning = false;
    IPostedQueue* m_queue = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    IPatchClipboard* m_clipboard = nullptr;
    CMemoryClipboard m_ownClipboard;
    CTQPointReal m_pasteOffset{0, 0};
    std::list<std::string> m_patchPinNames;
    bool m_syncingColours = false;
    CSubpatchBlockView* m_subpatchBlockView = nullptr;
    CTQDrawCommand m_importSubpatch = SubpatchCommand(kCmdViewImportSubpatch);
    CTQDrawCommand m_exportSubpatch = SubpatchCommand(kCmdViewExportSubpatch);
};

}  // namespace qev::editor
