#pragma once
// The canvas model: the objects of a drawing view in stacking order (the
// front of the list is the top), the selection, identifiers, the zoom and the
// grid, the update lock that defers the layout pass and the property refresh,
// and painting onto a surface. The window comes in through IDrawViewport.
#include <utility>
#include <vector>

#include "hosts/editor/canvas/canvas_ports.h"
#include "hosts/editor/canvas/draw_object.h"

class CTQDrawLinkObject;

class CTQDrawView {
 public:
    static constexpr COLORREF kGridColor = RGB(100, 100, 100);

    explicit CTQDrawView(IDrawViewport* viewport = nullptr, ICanvasHost* host = nullptr);
    virtual ~CTQDrawView();
    CTQDrawView(const CTQDrawView&) = delete;
    CTQDrawView& operator=(const CTQDrawView&) = delete;

    void SetViewport(IDrawViewport* viewport) noexcept { m_viewport = viewport; }
    IDrawViewport* GetViewport() const noexcept { return m_viewport; }

    // ---- Objects ---------------------------------------------------------------------------
    void AddObject(CTQDrawObject* object, bool newId);
    void AddObjectAt(CTQDrawObject* object, CTQPointReal clientPoint, bool select, bool newId);
    // Detaches the object; it is not deleted.
    void RemoveObject(CTQDrawObject* object);
    CTQDrawObject* FindObject(int id) const noexcept;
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

    // ---- Overridables ----------------------------------------------------------------------
    virtual CTQDrawLinkObject* CreateLinkObject();
    virtual bool CanConnectPins(CTQLinkPin* /*source*/, CTQLinkPin* /*target*/) { return true; }
    virtual int HitTest(CTQPointReal docPoint, CTQDrawObject*& object, int& part) const;
    int HitTestClient(CTQPointReal clientPoint, CTQDrawObject*& object, int& part) const;

 private:
    CTQPoint ScrollPosition() const;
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
    std::vector<CTQDrawObject*> m_selection;
    bool m_propertiesDirty = false;
    bool m_layoutDirty = false;
    bool m_inLayout = false;
    std::vector<CTQDrawObject*> m_pendingDeletes;
    std::vector<std::pair<CTQDrawObject*, int>> m_zOrderChanges;
    int m_lastObjectId = 0;
    bool m_printing = false;
};

// Holds the view's update lock for a scope.
class CTQDrawAutoLockView {
 public:
    explicit CTQDrawAutoLockView(CTQDrawView* view) : m_view(view) { m_view->LockUpdate(false); }
    ~CTQDrawAutoLockView() { m_view->UnlockUpdate(); }
    CTQDrawAutoLockView(const CTQDrawAutoLockView&) = delete;
    CTQDrawAutoLockView& operator=(const CTQDrawAutoLockView&) = delete;

 private:
    CTQDrawView* m_view;
};
