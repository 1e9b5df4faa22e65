#pragma once
// The canvas model: the objects of a drawing view in stacking order (the
// front of the list is the top), the selection, identifiers, the zoom and the
// grid, the update lock that defers the layout pass and the property refresh,
// and painting onto a surface. The window comes in through IDrawViewport.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hosts/editor/canvas/canvas_ports.h"
#include "hosts/editor/canvas/draw_command.h"
#include "hosts/editor/canvas/draw_object.h"

class CTQDrawLinkObject;
class CTQDrawEditingHistory;
class CTQProperty;
class CTQValue;

// The editor's queue of posted calls: a call posted from a handler runs after
// it. The window layer drains it from its event loop (SetWakeUp); tests drain it
// with RunPending.
class CTQPostedQueue : public IPostedQueue {
 public:
    static CTQPostedQueue& Instance();
    void Post(std::function<void()> call) override;
    // Runs the calls posted so far (and those they post), in order.
    void RunPending();
    std::size_t Pending() const noexcept { return m_calls.size(); }
    // Told once whenever the queue stops being empty.
    void SetWakeUp(std::function<void()> wakeUp) { m_wakeUp = std::move(wakeUp); }
    // While held (the GUI lock), RunPending runs nothing; released, what waits
    // is woken up.
    void Hold(bool held);
    bool IsHeld() const noexcept { return m_held; }

 private:
    std::deque<std::function<void()>> m_calls;
    std::function<void()> m_wakeUp;
    bool m_held = false;
};

// The key codes the view handles besides the arrows and Esc.
enum : int { kVkShift = 0x10, kVkControl = 0x11 };

// Text in a rectangle: the bitmap's size in document pixels (width and height
// exchanged for the turned orientations), the text area inside the margins and
// whether it is empty (nothing is drawn then).
struct CTQTextInRectLayout {
    int width = 0;
    int height = 0;
    CTQRect area{};
    bool empty = true;
};
CTQTextInRectLayout LayoutTextInRect(const CTQTextInRect& text);
// The box of a text of the measured height (limited to the area) in the area.
CTQRect PlaceTextBox(const CTQRect& area, int textHeight, int vAlign);

// The size a text takes as the surface draws it in a font of a family and a
// size in pixels: lines broken at line feeds, and at spaces where a line is
// wider than maxWidth; its width that of its widest line. In pixels at zoom 1.
using CTQTextMeasurer =
    std::function<CTQSizeReal(const std::string& text, const char* fontFamily, double fontSize, double maxWidth)>;
// The window layer sets the measure of the surfaces it draws on; without one
// (the canvas alone) texts measure as the drawing library lays them out.
void SetTextMeasurer(CTQTextMeasurer measurer);
const CTQTextMeasurer& GetTextMeasurer();

// The state of a menu item or button of a command.
struct CTQCommandUI {
    bool enabled = false;
    bool checked = false;
    CTQString text;
};

// The canvas's range: coordinates from -kCanvasLimit to kCanvasLimit (at the
// largest zoom the scrolled canvas stays well within the window's pixels).
inline constexpr double kCanvasLimit = 1.0e6;
// The point moved into the canvas's range; a coordinate that is not a number becomes 0.
CTQPointReal ClampToCanvas(CTQPointReal point) noexcept;
// The sides an object may take: from 1 to kMaxObjectSide (a hundredth of the
// canvas, larger than any screen).
inline constexpr double kMinObjectSide = 1.0;
inline constexpr double kMaxObjectSide = 1.0e4;
// Whether both sides are numbers within those bounds.
bool SizeWithinCanvas(double width, double height) noexcept;

class CTQDrawView {
 public:
    static constexpr COLORREF kGridColor = RGB(100, 100, 100);

    explicit CTQDrawView(IDrawViewport* viewport = nullptr, ICanvasHost* host = nullptr);
    virtual ~CTQDrawView();
    CTQDrawView(const CTQDrawView&) = delete;
    CTQDrawView& operator=(const CTQDrawView&) = delete;

    void SetViewport(IDrawViewport* viewport) noexcept { m_viewport = viewport; }
    void SetHost(ICanvasHost* host) noexcept { m_host = host; }
    ICanvasHost* GetHost() const noexcept { return m_host; }
    IDrawViewport* GetViewport() const noexcept { return m_viewport; }

    // ---- Objects ---------------------------------------------------------------------------
    void AddObject(CTQDrawObject* object, bool newId);
    void AddObjectAt(CTQDrawObject* object, CTQPointReal clientPoint, bool select, bool newId);
    // Detaches the object; it is not deleted.
    void RemoveObject(CTQDrawObject* object);
    CTQDrawObject* FindObject(int id) const;
    // CTQLogicException when there is none.
    CTQDrawObject* GetObject(int id) const;
    int IndexOfObject(const CTQDrawObject* object) const;
    const std::vector<CTQDrawObject*>& GetObjects() const noexcept { return m_objects; }
    void ScheduleDelete(CTQDrawObject* object);
    virtual void FlushPendingDeletes();
    // Links first, then the other objects.
    void DeleteSelection();
    bool IsEmpty() const noexcept { return m_objects.empty(); }
    int NextObjectId();
    // The counter the next identifier counts on from.
    void SetLastObjectId(int id) noexcept { m_lastObjectId = id; }
    int GetLastObjectId() const noexcept { return m_lastObjectId; }

    // ---- Selection -------------------------------------------------------------------------
    void Select(CTQDrawObject* object);
    void Deselect(CTQDrawObject* object);
    void ToggleSelect(CTQDrawObject* object);
    void SelectOnly(CTQDrawObject* object);
    void SelectAll();
    void DeselectAll();
    void SelectInRect(const CTQRectReal& canvasRect, bool keep, bool includeLinks);
    void RebuildSelection();
    void EnsureSelectionVisible();
    const std::vector<CTQDrawObject*>& GetSelection() const noexcept { return m_selection; }
    static CTQPointReal GetObjectsCenter(const std::vector<CTQDrawObject*>& objects);

    // ---- Stacking order --------------------------------------------------------------------
    void BringToFront(CTQDrawObject* object);
    void SendToBack(CTQDrawObject* object);
    void BringToFront(const std::vector<CTQDrawObject*>& objects);
    void SendToBack(const std::vector<CTQDrawObject*>& objects);
    void BringForward(const std::vector<CTQDrawObject*>& objects);
    void SendBackward(const std::vector<CTQDrawObject*>& objects);
    void MoveToZIndex(CTQDrawObject* object, int index);
    void RecordZOrder(CTQDrawObject* object, int index) { m_zOrderChanges.emplace_back(object, index); }
    void ApplyZOrderChanges(int shift);

    // ---- Settings --------------------------------------------------------------------------
    void SetZoom(double zoom, bool redraw);
    double GetZoom() const noexcept { return m_zoom; }
    CTQSizeReal GetDocSize() const noexcept { return m_docSize; }
    CTQSizeReal GetZoomedDocSize() const noexcept { return m_zoomedDocSize; }
    void SetGridStep(CTQPointReal step);
    CTQPointReal GetGridStep() const noexcept { return m_gridStep; }
    void ShowGrid(bool show);
    bool IsGridShown() const noexcept { return m_showGrid; }
    void SetSnapToGrid(bool snap) noexcept { m_snapToGrid = snap; }
    bool IsSnapToGrid() const noexcept { return m_snapToGrid; }
    void SetEditMode(bool on);
    bool IsEditMode() const noexcept { return m_editMode; }
    void SetPropertyCtrl(IDrawPropertyLink* control);
    virtual void OnEditModeChanged() {}

    // ---- Update lock and layout ------------------------------------------------------------
    void LockUpdate(bool unlinkProperties);
    void UnlockUpdate();
    void SetLayoutDirty() noexcept { m_layoutDirty = true; }
    void RecalcLayout();
    void UpdateScrollSizes();
    void MoveObjects(CTQPointReal delta, bool selectionOnly, bool snap);
    int GetLockCount() const noexcept { return m_lockCount; }
    bool IsPrinting() const noexcept { return m_printing; }

    // ---- Coordinates -----------------------------------------------------------------------
    CTQPointReal ClientToCanvas(CTQPointReal point) const;
    CTQPointReal CanvasToClient(CTQPointReal point) const;
    CTQRectReal ZoomRect(const CTQRectReal& rect) const;
    CTQPointReal ZoomPoint(CTQPointReal point) const { return {point.x * m_zoom, point.y * m_zoom}; }
    CTQPointReal UnzoomPoint(CTQPointReal point) const { return {point.x / m_zoom, point.y / m_zoom}; }
    CTQPointReal ClientToDoc(CTQPointReal point) const { return UnzoomPoint(ClientToCanvas(point)); }
    CTQPointReal GetVisibleOrigin() const;
    void CenterOn(CTQPointReal docPoint);
    void ScrollTo(CTQPointReal docPoint);
    // Scrolls by how far the client point lies outside the client area.
    bool AutoScroll(CTQPointReal clientPoint);
    void InvalidateDocRect(const CTQRectReal& rect, bool erase);
    void InvalidateAll();

    // ---- Snapping --------------------------------------------------------------------------
    void SnapPoints(CTQPointReal* points, int count, bool force) const;
    void SnapCanvasPoints(CTQPointReal* points, int count, bool force) const;
    void SnapRect(CTQRectReal& rect, bool keepSize, bool force) const;
    double SnapX(double x, bool force) const { return SnapValue(x, m_gridStep.x, force); }
    double SnapY(double y, bool force) const { return SnapValue(y, m_gridStep.y, force); }
    double SnapValue(double value, double step, bool force) const;
    // The nearest multiple of step; a remainder of exactly one half rounds down.
    static double RoundToStep(double value, double step) noexcept;

    // ---- Painting and activation -----------------------------------------------------------
    // Paints the canvas rectangle (canvas pixels): background, grid, objects from
    // back to front. printing paints at zoom 1 without scroll offset.
    void OnDraw(IDrawSurface& surface, const CTQRect& clip, bool printing);
    void DrawGrid(IDrawSurface& surface, const CTQRect& canvasRect);
    // The colour of the grid dots at the current zoomed step.
    COLORREF GridDotColor() const noexcept;
    static CTQDrawView* GetActiveDrawView() noexcept;
    void Activate();
    void Deactivate();
    virtual void OnActivateDrawView();
    virtual void OnDeactivateDrawView();
    void ActivateFrame();
    virtual void RefreshProperties();

    // ---- Editing history and the document ---------------------------------------------------
    CTQDrawEditingHistory& GetHistory() noexcept { return *m_history; }
    // The history's modified state; the document behind the view follows it
    // (OnModifiedFlag at every call), the host hears of each change.
    void SetModifiedFlag(bool modified);
    bool IsModified() const noexcept { return m_modified; }
    virtual void OnModifiedFlag(bool /*modified*/) {}
    // The view is shown with a freshly loaded document.
    void OnInitialUpdate();
    void SetPostedQueue(IPostedQueue* queue) noexcept { m_postedQueue = queue; }
    void PostCommand(int id);

    // ---- Commands and menus ------------------------------------------------------------------
    // The commands for a click (the selection's, merged); the caller owns them.
    CTQOwnedCommandSet BuildCommandSet(CTQPointReal docPoint, CTQDrawObject* clicked, int hitCode, int part);
    void SyncCommandStates(CTQDrawCommandSet& set);
    void SyncCommandState(const CTQDrawCommand& command);
    void RebuildEditMenu();
    // Fills a menu with the commands of the set shown in the context menu
    // (flag 2) or the Edit menu (flag 1), a separator between groups, sub-menus
    // for commands with sub-commands; the map gets every id shown and the list
    // the accelerators.
    void BuildMenu(CTQDrawCommandSet& set, IMenuBuilder& menu, bool contextMenu, std::map<int, CTQDrawCommand*>* map,
                   std::vector<ACCEL>* accelerators);
    const CTQDrawCommandSet* GetMenuCommands() const noexcept { return m_menuCommands.get(); }
    CTQDrawCommand* FindCommand(int id) const;
    bool GetCommandPrompt(int id, CTQString& prompt) const;
    // Runs a command of a menu, a button or an accelerator.
    void OnCommand(int id);
    // The state its menu item or button shows.
    CTQCommandUI GetCommandUI(int id);
    void UndoSteps(int n);
    void RedoSteps(int n);
    void OnEditUndo() { HistoryStep(true); }
    void OnEditRedo() { HistoryStep(false); }
    virtual void GetViewCommands(CTQDrawCommandSet& set);
    // A command the view handles itself (one of its GetViewCommands); true when it did.
    virtual bool OnViewCommand(int /*id*/) { return false; }
    virtual void UpdateCommand(CTQDrawCommand& command);
    virtual bool OnPropertyValueChanged(CTQProperty* property, const CTQValue& value);
    virtual void OnPropertyCheckChanged(CTQProperty* /*property*/, bool /*checked*/) {}
    // The property control refused a typed value, and says why.
    virtual void OnPropertyValueRefused(const char* /*reason*/) {}
    virtual void OnEditCut() {}
    virtual void OnEditCopy() {}
    virtual void OnEditPaste() {}
    // Delete: the selection goes in edit mode, a beep otherwise.
    virtual void OnEditClear();
    void Beep();
    // Whether Paste is enabled (the view's own paste command object by default).
    virtual bool IsPasteAvailable(CTQDrawCommand& own) { return own.IsEnabled(); }

    // ---- Mouse and keyboard ------------------------------------------------------------------
    // Client points in pixels; flags: CTQDrawTrackInfo::kShift and kCtrl of the event.
    void OnLButtonDown(CTQPointReal clientPoint, int flags);
    void OnLButtonUp(CTQPointReal clientPoint, int flags);
    void OnMouseMove(CTQPointReal clientPoint, int flags);
    void OnLButtonDblClk(CTQPointReal clientPoint, CTQPointReal screenPoint);
    void OnRButtonDown(CTQPointReal clientPoint, int flags);
    // Shows the context menu when the right press was the view's.
    void OnRButtonUp(CTQPointReal clientPoint, CTQPointReal screenPoint);
    // Virtual-key codes (VK_ESCAPE, VK_LEFT...); true when the view used the key.
    bool OnKeyDown(int key, int flags);
    void OnKeyUp(int key, int flags);
    // The window lost the mouse while a drag or a link ran: both end cancelled.
    void OnCaptureLost();
    // A drag started by a command (the link's drag): the part follows the
    // pointer until the next left release.
    void StartCommandDrag(const CTQDrawTrackInfo& track);
    // A new link drawn from a point of an existing link (the link's branch
    // command): it starts at the link's source pin, takes the bends before
    // that point and then the point itself, and goes on as a link drawn from a pin.
    void StartLinkBranch(CTQDrawLinkObject* link, CTQPointReal docPoint, int hitCode, int part);
    // The cursor for the client point.
    void OnSetCursor(CTQPointReal clientPoint);
    bool IsTracking() const noexcept { return m_trackState != TrackState::Idle; }
    // A link is being drawn: the window holds the mouse across presses.
    bool IsTrackingLink() const noexcept { return m_trackState == TrackState::Link; }
    bool HasRightCapture() const noexcept { return m_rightCapture; }
    const CTQDrawTrackInfo& GetTrack() const noexcept { return m_track; }
    int GetCursorKind() const noexcept { return m_cursorKind; }
    void SetCursorKind(int kind);
    CTQPointReal GetContextMenuPoint() const noexcept { return m_contextMenuPoint; }
    bool IsContextMenuActive() const noexcept { return m_contextMenuActive; }
    CTQDrawObject* GetRightClickObject() const noexcept { return m_rightClickObject; }
    // Drag feedback in canvas pixels, drawn on top of the objects; objects add
    // theirs from their Track.
    void AddTrackFeedback(const CTQRectReal& canvasRect);
    // An outline of a link: a polyline in canvas pixels.
    void AddTrackFeedbackLine(const std::vector<CTQPointReal>& canvasPoints);
    const std::vector<CTQRect>& GetTrackFeedback() const noexcept { return m_feedbackRects; }
    const std::vector<std::vector<CTQPoint>>& GetTrackFeedbackLines() const noexcept { return m_feedbackLines; }
    // Text in a rectangle at the view's zoom (labels and captions).
    void DrawTextInRect(IDrawSurface& surface, const CTQTextInRect& text) const;

    // ---- Overridables ----------------------------------------------------------------------
    virtual bool BeginTrack(CTQDrawTrackInfo& track);
    virtual void Track(CTQDrawTrackInfo& track);
    virtual void EndTrack(CTQDrawTrackInfo& track);
    virtual void DuplicateSelection(CTQPointReal /*delta*/) {}
    virtual void OnBackgroundDoubleClick(CTQPointReal /*screen*/, CTQPointReal /*document*/) {}
    virtual void ShowContextMenu(CTQPointReal screenPoint, CTQPointReal docPoint);
    virtual void ShowToolTip(const char* text, CTQPointReal clientPoint);
    virtual CTQDrawLinkObject* CreateLinkObject();
    virtual bool CanConnectPins(CTQLinkPin* /*source*/, CTQLinkPin* /*target*/) { return true; }
    // A link drawn onto a pin that CanConnectPins refused: the drawing has
    // ended without a link.
    virtual void OnLinkRefused(CTQLinkPin* /*source*/, CTQLinkPin* /*target*/) {}
    virtual int HitTest(CTQPointReal docPoint, CTQDrawObject*& object, int& part) const;
    int HitTestClient(CTQPointReal clientPoint, CTQDrawObject*& object, int& part) const;

 private:
    enum class TrackState { Idle, Pressed, Dragging, Link };
    CTQPoint ScrollPosition() const;
    CTQPointReal ClientToCanvasPoint(CTQPointReal client) const;
    void SnapTrackPoint(CTQPointReal& point) const;
    void ClearFeedback();
    void SetFeedbackLine(bool shown);
    void FinishMouseTrack();
    void StartLinkTrack(CTQPointReal docPoint);
    void LinkMove(CTQPointReal clientPoint);
    void FinishLinkTrack();
    // Ends the link drawn onto the refused pin, without a link, and says so.
    void RefuseLinkTrack();
    void CancelTrack();
    void UpdateHover(CTQPointReal clientPoint, CTQPointReal docPoint, CTQDrawObject* object, int code, int part);
    // The exception being handled goes to the host; call it inside a catch block.
    void ReportCurrentError();
    void RunCommandHandler(int id);
    // One undo or redo step, its repeat posted; a request during a step is posted again.
    void HistoryStep(bool undo);
    void RemoveAt(std::size_t index);
    std::vector<std::pair<CTQDrawObject*, int>> IndexedSorted(const std::vector<CTQDrawObject*>& objects,
                                                             bool descending) const;

    IDrawViewport* m_viewport;
    ICanvasHost* m_host;
    CTQSizeReal m_docSize{10.0, 10.0};
    CTQSizeReal m_zoomedDocSize{0, 0};
    double m_zoom = 1.0;
    CTQPointReal m_gridStep{12.0, 12.0};
    CTQPointReal m_zoomedGridStep{0, 0};
    bool m_showGrid = true;
    bool m_snapToGrid = true;
    bool m_editMode = true;
    IDrawPropertyLink* m_propertyCtrl = nullptr;
    int m_lockCount = 0;
    std::vector<CTQDrawObject*> m_objects;
    // Identifier to object, rebuilt after the list changed.
    mutable std::unordered_map<int, CTQDrawObject*> m_index;
    mutable bool m_indexDirty = true;
    std::vector<CTQDrawObject*> m_selection;
    bool m_propertiesDirty = false;
    bool m_layoutDirty = false;
    bool m_inLayout = false;
    std::vector<CTQDrawObject*> m_pendingDeletes;
    std::vector<std::pair<CTQDrawObject*, int>> m_zOrderChanges;
    int m_lastObjectId = 0;
    bool m_printing = false;

    std::unique_ptr<CTQDrawEditingHistory> m_history;
    bool m_modified = false;
    IPostedQueue* m_postedQueue = nullptr;
    // Calls posted by the view run only while it lives.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    int m_undoRepeat = 0;
    int m_redoRepeat = 0;
    std::vector<CTQDrawCommand> m_commands;
    CTQOwnedCommandSet m_menuCommands;
    std::map<int, CTQDrawCommand*> m_menuCommandMap;
    std::map<int, CTQDrawCommand*> m_contextCommandMap;

    TrackState m_trackState = TrackState::Idle;
    CTQDrawTrackInfo m_track;
    bool m_trackStarted = false;
    CTQDrawLinkObject* m_newLink = nullptr;
    CTQLinkPin* m_targetPin = nullptr;
    // The pin under the pointer whose link CanConnectPins refused.
    CTQLinkPin* m_refusedPin = nullptr;
    bool m_freePointAllowed = false;
    std::vector<CTQRect> m_feedbackRects;
    std::vector<std::vector<CTQPoint>> m_feedbackLines;
    bool m_feedbackLineShown = false;
    // The client area the shown rubber line was last invalidated in.
    CTQRect m_feedbackLineArea{};
    int m_cursorKind = 0;
    bool m_rightCapture = false;
    CTQPointReal m_rightClickPoint{};
    CTQDrawObject* m_rightClickObject = nullptr;
    int m_rightClickPart = -1;
    int m_rightClickCode = 0;
    bool m_contextMenuActive = false;
    CTQPointReal m_contextMenuPoint{};
};

// Holds the view's update lock for a scope.
class CTQDrawAutoLockView {
 public:
    explicit CTQDrawAutoLockView(CTQDrawView* view, bool unlinkProperties = false) : m_view(view)
    {
        m_view->LockUpdate(unlinkProperties);
    }
    ~CTQDrawAutoLockView() { m_view->UnlockUpdate(); }
    CTQDrawAutoLockView(const CTQDrawAutoLockView&) = delete;
    CTQDrawAutoLockView& operator=(const CTQDrawAutoLockView&) = delete;

 private:
    CTQDrawView* m_view;
};
