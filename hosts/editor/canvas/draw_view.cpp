#include "hosts/editor/canvas/draw_view.h"

#include <algorithm>
#include <cmath>

#include "common/base/exceptions.h"
#include "hosts/controls/model/numeric.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_link.h"

namespace {

CTQDrawView* g_activeDrawView = nullptr;

constexpr double kGridHiddenAtZoom = 0.2;
constexpr double kLayoutMargin = 100.0;
constexpr CTQRectReal kLayoutOrigin{0, 0, 20, 20};

CTQRectReal UnionOfRects(const std::vector<CTQDrawObject*>& objects)
{
    CTQRectReal u{0, 0, 0, 0};
    for (const CTQDrawObject* object : objects)
        tqc::UnionRect(u, u, object->GetRect());
    return u;
}

}  // namespace

CTQDrawView::CTQDrawView(IDrawViewport* viewport, ICanvasHost* host)
    : m_viewport(viewport), m_host(host), m_history(std::make_unique<CTQDrawEditingHistory>(this))
{
    for (int i = 0; i < kStdCount; ++i)
        m_commands.push_back(StandardCommand(static_cast<EStandardCommand>(i)));
}

CTQDrawView::~CTQDrawView()
{
    if (g_activeDrawView == this)
        g_activeDrawView = nullptr;
    LockUpdate(true);
    m_selection.clear();
    // Links first: deleting an object deletes the links on its pins.
    std::vector<CTQDrawObject*> objects;
    objects.swap(m_objects);
    m_indexDirty = true;
    std::stable_partition(objects.begin(), objects.end(),
                          [](CTQDrawObject* o) { return dynamic_cast<CTQDrawLinkObject*>(o) != nullptr; });
    for (CTQDrawObject* object : objects) {
        object->SetView(nullptr);
        delete object;
    }
}

int CTQDrawView::NextObjectId()
{
    if (++m_lastObjectId == 0)
        ++m_lastObjectId;
    return m_lastObjectId;
}

CTQPoint CTQDrawView::ScrollPosition() const
{
    if (m_printing || m_viewport == nullptr)
        return {0, 0};
    return m_viewport->GetScrollPosition();
}

// ---- Objects ----------------------------------------------------------------------------------

void CTQDrawView::AddObject(CTQDrawObject* object, bool newId)
{
    CTQDrawAutoLockView lock(this);
    m_objects.insert(m_objects.begin(), object);
    m_indexDirty = true;
    object->SetView(this);
    object->Invalidate(true);
    if (newId)
        object->SetId(NextObjectId());
}

void CTQDrawView::AddObjectAt(CTQDrawObject* object, CTQPointReal clientPoint, bool select, bool newId)
{
    object->SetId(NextObjectId());
    const bool snap = m_viewport == nullptr || !m_viewport->IsShiftDown();
    CTQDrawAutoLockView lock(this);
    const CTQPointReal point = ClientToDoc(clientPoint);
    {
        object->BeginUpdate(true);
        CTQDrawAutoUpdateObject bracket(object);
        object->SetPos(point, snap);
        AddObject(object, newId);
        if (select)
            SelectOnly(object);
    }
    object->BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(object);
    object->SetPos(point, snap);
}

void CTQDrawView::RemoveAt(std::size_t index)
{
    m_objects.erase(m_objects.begin() + static_cast<long>(index));
    m_indexDirty = true;
}

void CTQDrawView::RemoveObject(CTQDrawObject* object)
{
    // A single-object command must not reach an object that left the view.
    if (m_rightClickObject == object)
        m_rightClickObject = nullptr;
    if (m_track.object == object && IsTracking())
        CancelTrack();
    LockUpdate(object->IsSelected());
    if (object->IsSelected())
        Deselect(object);
    const auto found = std::find(m_objects.begin(), m_objects.end(), object);
    if (found != m_objects.end())
        m_objects.erase(found);
    m_indexDirty = true;
    object->Invalidate(true);
    object->SetView(nullptr);
    UnlockUpdate();
}

CTQDrawObject* CTQDrawView::FindObject(int id) const
{
    // The index follows the object list; an identifier changed after the object
    // joined the view (SetId) shows as a miss or a stale entry, found by the scan.
    if (m_indexDirty) {
        m_index.clear();
        m_index.reserve(m_objects.size());
        for (CTQDrawObject* object : m_objects)
            m_index.emplace(object->GetId(), object);
        m_indexDirty = false;
    }
    if (const auto it = m_index.find(id); it != m_index.end() && it->second->GetId() == id)
        return it->second;
    for (CTQDrawObject* object : m_objects)
        if (object->GetId() == id) {
            m_indexDirty = true;
            return object;
        }
    return nullptr;
}

CTQDrawObject* CTQDrawView::GetObject(int id) const
{
    CTQDrawObject* object = FindObject(id);
    if (object == nullptr)
        throw CTQLogicException("no object of that identifier in the view");
    return object;
}

int CTQDrawView::IndexOfObject(const CTQDrawObject* object) const
{
    const auto found = std::find(m_objects.begin(), m_objects.end(), object);
    if (found == m_objects.end())
        throw CTQLogicException("the object is not in the view");
    return static_cast<int>(found - m_objects.begin());
}

void CTQDrawView::ScheduleDelete(CTQDrawObject* object)
{
    if (std::find(m_pendingDeletes.begin(), m_pendingDeletes.end(), object) == m_pendingDeletes.end())
        m_pendingDeletes.push_back(object);
}

void CTQDrawView::FlushPendingDeletes()
{
    if (m_pendingDeletes.empty())
        return;
    std::vector<CTQDrawObject*> pending;
    pending.swap(m_pendingDeletes);
    for (CTQDrawObject* object : pending) {
        if (object->IsSelected())
            Deselect(object);
        RemoveObject(object);
        delete object;
    }
    m_history->MarkModified();
}

void CTQDrawView::DeleteSelection()
{
    if (m_selection.empty())
        return;
    LockUpdate(true);
    std::vector<CTQDrawObject*> selection = m_selection;
    std::stable_partition(selection.begin(), selection.end(),
                          [](CTQDrawObject* o) { return dynamic_cast<CTQDrawLinkObject*>(o) != nullptr; });
    for (CTQDrawObject* object : selection) {
        // A link may already be gone with an object deleted before it.
        if (std::find(m_objects.begin(), m_objects.end(), object) == m_objects.end())
            continue;
        RemoveObject(object);
        delete object;
    }
    m_selection.clear();
    m_propertiesDirty = true;
    UnlockUpdate();
}

// ---- Selection --------------------------------------------------------------------------------

void CTQDrawView::Select(CTQDrawObject* object)
{
    CTQDrawAutoLockView lock(this);
    if (std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end())
        return;
    m_selection.push_back(object);
    object->SetSelected(true);
    m_propertiesDirty = true;
}

void CTQDrawView::Deselect(CTQDrawObject* object)
{
    CTQDrawAutoLockView lock(this);
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), object), m_selection.end());
    object->SetSelected(false);
    m_propertiesDirty = true;
}

void CTQDrawView::ToggleSelect(CTQDrawObject* object)
{
    if (object->IsSelected())
        Deselect(object);
    else
        Select(object);
}

void CTQDrawView::SelectOnly(CTQDrawObject* object)
{
    CTQDrawAutoLockView lock(this);
    DeselectAll();
    Select(object);
}

void CTQDrawView::SelectAll()
{
    CTQDrawAutoLockView lock(this);
    for (CTQDrawObject* object : m_objects)
        Select(object);
}

void CTQDrawView::DeselectAll()
{
    if (m_selection.empty())
        return;
    CTQDrawAutoLockView lock(this);
    for (CTQDrawObject* object : m_selection)
        object->SetSelected(false);
    m_selection.clear();
    m_propertiesDirty = true;
}

void CTQDrawView::SelectInRect(const CTQRectReal& canvasRect, bool keep, bool includeLinks)
{
    CTQDrawAutoLockView lock(this);
    if (!keep)
        DeselectAll();
    const CTQRectReal area{canvasRect.left / m_zoom, canvasRect.top / m_zoom, canvasRect.right / m_zoom,
                           canvasRect.bottom / m_zoom};
    for (CTQDrawObject* object : m_objects) {
        if (!includeLinks && dynamic_cast<CTQDrawLinkObject*>(object) != nullptr)
            continue;
        const CTQRectReal& r = object->GetRect();
        if (r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom)
            Select(object);
    }
}

void CTQDrawView::RebuildSelection()
{
    m_selection.clear();
    for (CTQDrawObject* object : m_objects)
        if (object->IsSelected())
            m_selection.push_back(object);
    m_propertiesDirty = true;
}

CTQPointReal CTQDrawView::GetObjectsCenter(const std::vector<CTQDrawObject*>& objects)
{
    if (objects.empty())
        return {0, 0};
    const CTQRectReal u = UnionOfRects(objects);
    return {(u.left + u.right) / 2, (u.top + u.bottom) / 2};
}

void CTQDrawView::EnsureSelectionVisible()
{
    if (m_viewport == nullptr)
        return;
    const CTQSize client = m_viewport->GetClientSize();
    const CTQPoint scroll = ScrollPosition();
    const CTQRectReal v{scroll.x / m_zoom, scroll.y / m_zoom, (scroll.x + client.cx) / m_zoom,
                        (scroll.y + client.cy) / m_zoom};
    CTQRectReal w{};
    tqc::UnionRect(w, v, UnionOfRects(m_selection));
    if (w.left == v.left && w.top == v.top && w.right == v.right && w.bottom == v.bottom)
        return;
    CTQPointReal centre{(v.left + v.right) / 2, (v.top + v.bottom) / 2};
    if (w.left - v.left < 0)
        centre.x += w.left - v.left;
    if (w.right - v.right > 0)
        centre.x += w.right - v.right;
    if (w.top - v.top < 0)
        centre.y += w.top - v.top;
    if (w.bottom - v.bottom > 0)
        centre.y += w.bottom - v.bottom;
    CenterOn(centre);
}

// ---- Stacking order ---------------------------------------------------------------------------

void CTQDrawView::BringToFront(CTQDrawObject* object)
{
    RemoveAt(static_cast<std::size_t>(IndexOfObject(object)));
    m_objects.insert(m_objects.begin(), object);
    m_indexDirty = true;
    object->Invalidate(true);
}

void CTQDrawView::SendToBack(CTQDrawObject* object)
{
    RemoveAt(static_cast<std::size_t>(IndexOfObject(object)));
    m_objects.push_back(object);
    m_indexDirty = true;
    object->Invalidate(true);
}

std::vector<std::pair<CTQDrawObject*, int>> CTQDrawView::IndexedSorted(const std::vector<CTQDrawObject*>& objects,
                                                                      bool descending) const
{
    std::vector<std::pair<CTQDrawObject*, int>> pairs;
    pairs.reserve(objects.size());
    for (CTQDrawObject* object : objects)
        pairs.emplace_back(object, IndexOfObject(object));
    std::stable_sort(pairs.begin(), pairs.end(), [descending](const auto& a, const auto& b) {
        return descending ? a.second > b.second : a.second < b.second;
    });
    return pairs;
}

void CTQDrawView::BringToFront(const std::vector<CTQDrawObject*>& objects)
{
    for (const auto& [object, index] : IndexedSorted(objects, true))
        BringToFront(object);
}

void CTQDrawView::SendToBack(const std::vector<CTQDrawObject*>& objects)
{
    for (const auto& [object, index] : IndexedSorted(objects, false))
        SendToBack(object);
}

void CTQDrawView::BringForward(const std::vector<CTQDrawObject*>& objects)
{
    for (const auto& [object, unused] : IndexedSorted(objects, true)) {
        const auto i = static_cast<std::size_t>(IndexOfObject(object));
        if (i > 0)
            std::swap(m_objects[i], m_objects[i - 1]);
        object->Invalidate(true);
    }
}

void CTQDrawView::SendBackward(const std::vector<CTQDrawObject*>& objects)
{
    for (const auto& [object, unused] : IndexedSorted(objects, false)) {
        const auto i = static_cast<std::size_t>(IndexOfObject(object));
        if (i + 1 < m_objects.size())
            std::swap(m_objects[i], m_objects[i + 1]);
        object->Invalidate(true);
    }
}

void CTQDrawView::MoveToZIndex(CTQDrawObject* object, int index)
{
    RemoveAt(static_cast<std::size_t>(IndexOfObject(object)));
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(m_objects.size())));
    m_objects.insert(m_objects.begin() + static_cast<long>(at), object);
    m_indexDirty = true;
}

void CTQDrawView::ApplyZOrderChanges(int shift)
{
    std::vector<std::pair<CTQDrawObject*, int>> changes;
    changes.swap(m_zOrderChanges);
    std::stable_sort(changes.begin(), changes.end(), [shift](const auto& a, const auto& b) {
        return shift >= 0 ? a.second < b.second : a.second > b.second;
    });
    for (const auto& [object, index] : changes)
        MoveToZIndex(object, index + shift);
}

// ---- Settings ---------------------------------------------------------------------------------

void CTQDrawView::SetZoom(double zoom, bool redraw)
{
    CTQPointReal centre{0, 0};
    if (m_viewport != nullptr) {
        const CTQSize client = m_viewport->GetClientSize();
        centre = ClientToDoc({client.cx / 2.0, client.cy / 2.0});
    }
    m_zoom = zoom;
    UpdateScrollSizes();
    CenterOn(centre);
    for (CTQDrawObject* object : m_objects)
        object->OnScroll();
    if (redraw)
        InvalidateAll();
}

void CTQDrawView::SetGridStep(CTQPointReal step)
{
    m_gridStep = step;
    UpdateScrollSizes();
    InvalidateAll();
}

void CTQDrawView::ShowGrid(bool show)
{
    m_showGrid = show;
    InvalidateAll();
}

void CTQDrawView::SetEditMode(bool on)
{
    LockUpdate(true);
    m_editMode = on;
    OnEditModeChanged();
    for (CTQDrawObject* object : m_objects) {
        object->OnEditModeChanged();
        object->Invalidate(true);
    }
    UnlockUpdate();
}

void CTQDrawView::SetPropertyCtrl(IDrawPropertyLink* control)
{
    m_propertyCtrl = control;
    RebuildSelection();
    RefreshProperties();
}

void CTQDrawView::RefreshProperties()
{
    if (m_propertyCtrl != nullptr) {
        std::vector<CTQPropertySet*> sets;
        sets.reserve(m_selection.size());
        for (CTQDrawObject* object : m_selection)
            sets.push_back(&object->GetProperties());
        m_propertyCtrl->Link(this, sets);
    }
    RebuildEditMenu();
    m_propertiesDirty = false;
}

// ---- Update lock and layout -------------------------------------------------------------------

void CTQDrawView::LockUpdate(bool unlinkProperties)
{
    ++m_lockCount;
    if (unlinkProperties && m_propertyCtrl != nullptr && m_propertyCtrl->ShowsView(this)) {
        m_propertyCtrl->Unlink();
        m_propertiesDirty = true;
    }
}

void CTQDrawView::UnlockUpdate()
{
    if (--m_lockCount != 0)
        return;
    if (m_layoutDirty)
        RecalcLayout();
    if (m_propertiesDirty)
        RefreshProperties();
}

void CTQDrawView::RecalcLayout()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    CTQRectReal u = UnionOfRects(m_objects);
    tqc::UnionRect(u, u, kLayoutOrigin);
    if (u.left < 0)
        u.left -= kLayoutMargin;
    else if (u.right > m_docSize.cx)
        u.right += kLayoutMargin;
    if (u.top < 0)
        u.top -= kLayoutMargin;
    else if (u.bottom > m_docSize.cy)
        u.bottom += kLayoutMargin;
    m_docSize.cx = std::max(m_docSize.cx, u.right - u.left);
    m_docSize.cy = std::max(m_docSize.cy, u.bottom - u.top);
    if (u.left < 0 || u.top < 0) {
        CTQPointReal delta{-u.left, -u.top};
        if (m_snapToGrid) {
            delta.x = u.left < 0 ? -std::floor(u.left / m_gridStep.x) * m_gridStep.x : 0;
            delta.y = u.top < 0 ? -std::floor(u.top / m_gridStep.y) * m_gridStep.y : 0;
        } else {
            delta = {u.left < 0 ? -u.left : 0, u.top < 0 ? -u.top : 0};
        }
        CTQDrawAutoLockView lock(this);
        for (CTQDrawObject* object : m_objects)
            object->Move(delta, true);
    }
    m_layoutDirty = false;
    m_inLayout = false;
    UpdateScrollSizes();
}

void CTQDrawView::UpdateScrollSizes()
{
    m_zoomedDocSize = {m_docSize.cx * m_zoom, m_docSize.cy * m_zoom};
    m_zoomedGridStep = {m_gridStep.x * m_zoom, m_gridStep.y * m_zoom};
    if (m_viewport != nullptr)
        m_viewport->SetScrollSizes({RoundPixel(m_zoomedDocSize.cx), RoundPixel(m_zoomedDocSize.cy)});
}

void CTQDrawView::MoveObjects(CTQPointReal delta, bool selectionOnly, bool snap)
{
    CTQDrawAutoLockView lock(this);
    const std::vector<CTQDrawObject*> objects = selectionOnly ? m_selection : m_objects;
    for (CTQDrawObject* object : objects)
        object->Move(delta, snap);
}

// ---- Coordinates ------------------------------------------------------------------------------

CTQPointReal ClampToCanvas(CTQPointReal point) noexcept
{
    const auto clamp = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -kCanvasLimit, kCanvasLimit); };
    return {clamp(point.x), clamp(point.y)};
}

bool SizeWithinCanvas(double width, double height) noexcept
{
    const auto within = [](double v) { return v >= kMinObjectSide && v <= kMaxObjectSide; };  // false for NaN
    return within(width) && within(height);
}

CTQPointReal CTQDrawView::ClientToCanvas(CTQPointReal point) const
{
    const CTQPoint scroll = ScrollPosition();
    return {point.x + scroll.x, point.y + scroll.y};
}

CTQPointReal CTQDrawView::CanvasToClient(CTQPointReal point) const
{
    const CTQPoint scroll = ScrollPosition();
    return {point.x - scroll.x, point.y - scroll.y};
}

CTQRectReal CTQDrawView::ZoomRect(const CTQRectReal& r) const
{
    return {r.left * m_zoom, r.top * m_zoom, r.right * m_zoom, r.bottom * m_zoom};
}

CTQPointReal CTQDrawView::GetVisibleOrigin() const
{
    const CTQPoint scroll = ScrollPosition();
    return {scroll.x / m_zoom, scroll.y / m_zoom};
}

void CTQDrawView::CenterOn(CTQPointReal docPoint)
{
    if (m_viewport == nullptr)
        return;
    const CTQSize client = m_viewport->GetClientSize();
    m_viewport->ScrollToPosition({RoundPixel(docPoint.x * m_zoom) - client.cx / 2,
                                  RoundPixel(docPoint.y * m_zoom) - client.cy / 2});
    for (CTQDrawObject* object : m_objects)
        object->OnScroll();
    // The pointer put where it is: the window gets a mouse move for the new scroll position.
    m_viewport->RefreshPointer();
    InvalidateAll();
}

void CTQDrawView::ScrollTo(CTQPointReal docPoint)
{
    if (m_viewport == nullptr)
        return;
    m_viewport->ScrollToPosition({RoundPixel(docPoint.x * m_zoom), RoundPixel(docPoint.y * m_zoom)});
    for (CTQDrawObject* object : m_objects)
        object->OnScroll();
    InvalidateAll();
}

bool CTQDrawView::AutoScroll(CTQPointReal p)
{
    if (m_viewport == nullptr)
        return false;
    const CTQSize client = m_viewport->GetClientSize();
    double dx = p.x < 0 ? p.x : (p.x > client.cx ? p.x - client.cx : 0);
    double dy = p.y < 0 ? p.y : (p.y > client.cy ? p.y - client.cy : 0);
    if (!m_viewport->HasHorizontalScrollBar())
        dx = 0;
    if (!m_viewport->HasVerticalScrollBar())
        dy = 0;
    if (dx == 0 && dy == 0)
        return false;
    const CTQPoint before = m_viewport->GetScrollPosition();
    m_viewport->ScrollToPosition({RoundPixel(before.x + dx), RoundPixel(before.y + dy)});
    const CTQPoint after = m_viewport->GetScrollPosition();
    if (after.x == before.x && after.y == before.y)
        return false;
    m_viewport->InvalidateClient(nullptr, true);
    return true;
}

void CTQDrawView::InvalidateDocRect(const CTQRectReal& rect, bool erase)
{
    if (m_viewport == nullptr)
        return;
    const CTQPoint scroll = ScrollPosition();
    CTQRectReal r{rect.left * m_zoom - scroll.x, rect.top * m_zoom - scroll.y, rect.right * m_zoom - scroll.x,
                  rect.bottom * m_zoom - scroll.y};
    tqc::NormalizeRect(r);
    // The whole pixels the rectangle touches, and one more around: a drawing
    // rounds its edges to pixels and smooths them into the next.
    CTQRect pixels{static_cast<LONG>(std::floor(r.left)) - 1, static_cast<LONG>(std::floor(r.top)) - 1,
                   static_cast<LONG>(std::ceil(r.right)) + 1, static_cast<LONG>(std::ceil(r.bottom)) + 1};
    const CTQSize client = m_viewport->GetClientSize();
    pixels = {std::max(pixels.left, 0), std::max(pixels.top, 0), std::min(pixels.right, client.cx),
              std::min(pixels.bottom, client.cy)};
    if (pixels.left < pixels.right && pixels.top < pixels.bottom)
        m_viewport->InvalidateClient(&pixels, erase);
}

void CTQDrawView::InvalidateAll()
{
    if (m_viewport != nullptr)
        m_viewport->InvalidateClient(nullptr, true);
}

// ---- Snapping ---------------------------------------------------------------------------------

double CTQDrawView::RoundToStep(double value, double step) noexcept
{
    if (!(step > 0))
        return value;
    const double r = std::fmod(value, step);
    return r > step / 2 ? std::ceil(value / step) * step : std::floor(value / step) * step;
}

double CTQDrawView::SnapValue(double value, double step, bool force) const
{
    return m_snapToGrid || force ? RoundToStep(value, step) : value;
}

void CTQDrawView::SnapPoints(CTQPointReal* points, int count, bool force) const
{
    if (!m_snapToGrid && !force)
        return;
    for (int i = 0; i < count; ++i)
        points[i] = {RoundToStep(points[i].x, m_gridStep.x), RoundToStep(points[i].y, m_gridStep.y)};
}

void CTQDrawView::SnapCanvasPoints(CTQPointReal* points, int count, bool force) const
{
    if (!m_snapToGrid && !force)
        return;
    for (int i = 0; i < count; ++i)
        points[i] = {RoundToStep(points[i].x, m_zoomedGridStep.x), RoundToStep(points[i].y, m_zoomedGridStep.y)};
}

void CTQDrawView::SnapRect(CTQRectReal& rect, bool keepSize, bool force) const
{
    if (keepSize) {
        tqc::NormalizeRect(rect);
        if (!m_snapToGrid)
            return;
        const double w = rect.right - rect.left;
        const double h = rect.bottom - rect.top;
        rect.left = RoundToStep(rect.left, m_gridStep.x);
        rect.top = RoundToStep(rect.top, m_gridStep.y);
        rect.right = rect.left + w;
        rect.bottom = rect.top + h;
        return;
    }
    rect = {SnapValue(rect.left, m_gridStep.x, force), SnapValue(rect.top, m_gridStep.y, force),
            SnapValue(rect.right, m_gridStep.x, force), SnapValue(rect.bottom, m_gridStep.y, force)};
}

// ---- Painting and activation ------------------------------------------------------------------

COLORREF CTQDrawView::GridDotColor() const noexcept
{
    const double smaller = std::min(m_zoomedGridStep.x, m_zoomedGridStep.y);
    if (smaller > 10)
        return kGridColor;
    const int d = std::clamp(10 - static_cast<int>(smaller), 0, 9);
    const auto fade = [d](int c) { return static_cast<BYTE>(c + (255 - c) * d / 9); };
    return RGB(fade(GetRValue(kGridColor)), fade(GetGValue(kGridColor)), fade(GetBValue(kGridColor)));
}

void CTQDrawView::DrawGrid(IDrawSurface& surface, const CTQRect& rect)
{
    if (!(m_zoomedGridStep.x > 0) || !(m_zoomedGridStep.y > 0))
        return;
    const COLORREF color = GridDotColor();
    CTQPointReal first{static_cast<double>(rect.left), static_cast<double>(rect.top)};
    SnapCanvasPoints(&first, 1, true);
    // The dots' columns are the same on every row: worked out once, each row
    // then handed to the surface in one call.
    std::vector<CTQPoint> row;
    for (double x = first.x; x < rect.right; x += m_zoomedGridStep.x)
        row.push_back({static_cast<int>(x), 0});
    if (row.empty())
        return;
    for (double y = first.y; y < rect.bottom; y += m_zoomedGridStep.y) {
        for (CTQPoint& p : row)
            p.y = static_cast<int>(y);
        surface.SetPixels(row, color);
    }
}

void CTQDrawView::OnDraw(IDrawSurface& surface, const CTQRect& clip, bool printing)
{
    const double zoom = m_zoom;
    if (printing) {
        m_zoom = 1.0;
        m_zoomedDocSize = m_docSize;
        m_zoomedGridStep = m_gridStep;
        m_printing = true;
    } else {
        m_zoomedGridStep = {m_gridStep.x * m_zoom, m_gridStep.y * m_zoom};
    }
    surface.FillRect(clip, RGB(255, 255, 255));
    if (m_showGrid && m_zoom > kGridHiddenAtZoom && !m_printing && m_editMode)
        DrawGrid(surface, clip);
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        if (surface.RectVisible(RoundRectReal(ZoomRect((*it)->GetRect()))))
            (*it)->Draw(surface);
    if (!m_printing) {
        for (const CTQRect& r : m_feedbackRects)
            surface.FeedbackRect(r);
        for (const std::vector<CTQPoint>& line : m_feedbackLines)
            for (std::size_t i = 1; i < line.size(); ++i)
                surface.FeedbackLine(line[i - 1], line[i]);
        if (m_feedbackLineShown)
            surface.FeedbackLine({RoundPixel(m_track.start.x), RoundPixel(m_track.start.y)},
                                 {RoundPixel(m_track.current.x), RoundPixel(m_track.current.y)});
    }
    if (printing) {
        m_zoom = zoom;
        m_printing = false;
        m_zoomedDocSize = {m_docSize.cx * m_zoom, m_docSize.cy * m_zoom};
        m_zoomedGridStep = {m_gridStep.x * m_zoom, m_gridStep.y * m_zoom};
    }
}

CTQDrawView* CTQDrawView::GetActiveDrawView() noexcept { return g_activeDrawView; }

void CTQDrawView::Activate()
{
    if (g_activeDrawView == this)
        return;
    if (g_activeDrawView != nullptr)
        g_activeDrawView->OnDeactivateDrawView();
    g_activeDrawView = this;
    OnActivateDrawView();
}

void CTQDrawView::Deactivate()
{
    if (g_activeDrawView != this)
        return;
    OnDeactivateDrawView();
    g_activeDrawView = nullptr;
}

void CTQDrawView::OnActivateDrawView()
{
    RebuildSelection();
    RefreshProperties();
    const int mode = m_host != nullptr ? m_host->GetMdiMode() : 0;
    for (CTQDrawObject* object : m_objects)
        object->OnViewActivated(mode);
}

void CTQDrawView::OnDeactivateDrawView()
{
    const int mode = m_host != nullptr ? m_host->GetMdiMode() : 0;
    for (CTQDrawObject* object : m_objects)
        object->OnViewDeactivated(mode);
}

void CTQDrawView::ActivateFrame()
{
    if (m_host == nullptr)
        throw CTQCastException();
    m_host->ActivateFrame(*this);
}

CTQDrawLinkObject* CTQDrawView::CreateLinkObject() { return new CTQDrawLinkObject(); }

int CTQDrawView::HitTest(CTQPointReal docPoint, CTQDrawObject*& object, int& part) const
{
    for (CTQDrawObject* candidate : m_objects) {
        int candidatePart = -1;
        if (const int code = candidate->HitTest(docPoint, candidatePart); code != kHitNothing) {
            object = candidate;
            part = candidatePart;
            return code;
        }
    }
    object = nullptr;
    part = 0;
    return kHitNothing;
}

int CTQDrawView::HitTestClient(CTQPointReal clientPoint, CTQDrawObject*& object, int& part) const
{
    return HitTest(ClientToDoc(clientPoint), object, part);
}
