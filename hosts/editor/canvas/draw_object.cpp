#include "hosts/editor/canvas/draw_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/base/exceptions.h"
#include "hosts/controls/model/numeric.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_link.h"
#include "hosts/editor/canvas/draw_view.h"

namespace {

constexpr double kHandleHalfPixels = 4.0;
constexpr double kPinCorner = 6.0;
constexpr COLORREF kSelectedPinColor = RGB(255, 0, 0);
constexpr COLORREF kInactivePinColor = RGB(100, 100, 100);

template <class T>
void EraseFirst(std::vector<T*>& list, const T* item)
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}

}  // namespace

bool InRoundRect(const CTQRect& r, int cornerWidth, int cornerHeight, int x, int y)
{
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
        return false;
    const double rx = std::min(cornerWidth, r.right - r.left) / 2.0;
    const double ry = std::min(cornerHeight, r.bottom - r.top) / 2.0;
    if (rx <= 0 || ry <= 0)
        return true;
    const double px = x + 0.5;
    const double py = y + 0.5;
    const double cx = px < r.left + rx ? r.left + rx : (px > r.right - rx ? r.right - rx : px);
    const double cy = py < r.top + ry ? r.top + ry : (py > r.bottom - ry ? r.bottom - ry : py);
    const double dx = (px - cx) / rx;
    const double dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}


int RoundPixel(double value) noexcept { return static_cast<int>(tqc::RoundHalfUp(value)); }

CTQRect RoundRectReal(const CTQRectReal& r) noexcept
{
    return {RoundPixel(r.left), RoundPixel(r.top), RoundPixel(r.right), RoundPixel(r.bottom)};
}

bool RectContains(const CTQRectReal& r, CTQPointReal p) noexcept
{
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

bool RectIsEmpty(const CTQRectReal& r) noexcept { return r.left >= r.right || r.top >= r.bottom; }

// ---- Tracking record --------------------------------------------------------------------------

void CTQDrawTrackInfo::InitTrackInfo(int newFlags, CTQDrawObject* newObject, int newHitCode, int newIndex,
                                     CTQPointReal point)
{
    flags = prevFlags = newFlags;
    object = newObject;
    hitCode = newHitCode;
    index = newIndex;
    start = previous = current = point;
    cancelled = drawn = false;
}

void CTQDrawTrackInfo::UpdateModifierFlags(bool shiftDown, bool ctrlDown)
{
    prevFlags = flags;
    flags &= ~(kShift | kCtrl);
    if (shiftDown)
        flags |= kShift;
    if (ctrlDown)
        flags |= kCtrl;
}

// ---- Drag handle ------------------------------------------------------------------------------

double CTQDragPin::Zoom() const
{
    const CTQDrawView* view = m_owner != nullptr ? m_owner->GetView() : nullptr;
    return view != nullptr ? view->GetZoom() : 1.0;
}

CTQRectReal CTQDragPin::GetRect() const
{
    const double h = kHandleHalfPixels / Zoom();
    return {m_pos.x - h, m_pos.y - h, m_pos.x + h, m_pos.y + h};
}

bool CTQDragPin::HitTest(CTQPointReal point) const { return RectContains(GetRect(), point); }

void CTQDragPin::Draw(IDrawSurface& surface)
{
    const CTQDrawView* view = m_owner->GetView();
    surface.FillRect(RoundRectReal(view != nullptr ? view->ZoomRect(GetRect()) : GetRect()), RGB(0, 0, 0));
}

void CTQDragPin::Invalidate(bool erase)
{
    if (CTQDrawView* view = m_owner->GetView())
        view->InvalidateDocRect(GetRect(), erase);
}

void CTQDragPin::SetPos(CTQPointReal position)
{
    Invalidate(false);
    m_pos = position;
    Invalidate(true);
}

int CTQDragPin::GetCursorIndex() const noexcept
{
    static constexpr int kCursors[9] = {2, 8, 7, 6, 9, 8, 7, 6, 9};
    return m_type >= 0 && m_type <= 8 ? kCursors[m_type] : 0;
}

void CTQDragPin::ApplyDrag(CTQPointReal offset, CTQRectReal& rect, bool snap) const
{
    // Which edges each type moves: horizontal (-1 left, +1 right), vertical (-1 top, +1 bottom).
    static constexpr int kHorizontal[9] = {0, -1, 0, 1, 1, 1, 0, -1, -1};
    static constexpr int kVertical[9] = {0, -1, -1, -1, 0, 1, 1, 1, 0};
    const CTQDrawView* view = m_owner->GetView();
    if (m_type >= 0 && m_type <= 8) {
        if (const int h = kHorizontal[m_type]; h != 0) {
            double& edge = h < 0 ? rect.left : rect.right;
            if (snap && view != nullptr)
                edge = view->SnapX(edge, false);
            edge += offset.x;
        }
        if (const int v = kVertical[m_type]; v != 0) {
            double& edge = v < 0 ? rect.top : rect.bottom;
            if (snap && view != nullptr)
                edge = view->SnapY(edge, false);
            edge += offset.y;
        }
    }
    tqc::NormalizeRect(rect);
}

// ---- Link pin ---------------------------------------------------------------------------------

CTQLinkPin::CTQLinkPin(CTQDrawObject* owner, int side, bool input, bool output, bool fixed)
    : m_owner(owner), m_side(side), m_input(input), m_output(output), m_fixed(fixed)
{
}

CTQLinkPin::~CTQLinkPin()
{
    for (CTQDrawObject* link : m_links)
        if (auto* drawLink = dynamic_cast<CTQDrawLinkObject*>(link))
            drawLink->ForgetPin(this);
}

void CTQLinkPin::RemoveLink(CTQDrawObject* link) { EraseFirst(m_links, link); }

void CTQLinkPin::Draw(IDrawSurface& surface)
{
    const COLORREF color = m_owner->IsSelected() ? kSelectedPinColor
                           : m_owner->IsActive() ? m_color
                                                 : kInactivePinColor;
    const CTQDrawView* view = m_owner->GetView();
    const double zoom = view != nullptr ? view->GetZoom() : 1.0;
    const int corner = RoundPixel(kPinCorner * zoom);
    const auto zoomed = [zoom](const CTQRectReal& r) {
        return RoundRectReal({r.left * zoom, r.top * zoom, r.right * zoom, r.bottom * zoom});
    };
    surface.RoundRect(zoomed(m_rect), corner, corner, color);
    if (!RectIsEmpty(m_indicator))
        surface.FillRect(zoomed(m_indicator), color);
}

void CTQLinkPin::Invalidate(bool erase)
{
    if (CTQDrawView* view = m_owner->GetView())
        view->InvalidateDocRect(m_rect, erase);
}

bool CTQLinkPin::HitTest(CTQPointReal point) const
{
    if (!RectContains(m_rect, point))
        return false;
    const CTQDrawView* view = m_owner->GetView();
    const double zoom = view != nullptr ? view->GetZoom() : 1.0;
    const auto zoomed = [zoom](const CTQRectReal& r) {
        return RoundRectReal({r.left * zoom, r.top * zoom, r.right * zoom, r.bottom * zoom});
    };
    const int x = RoundPixel(point.x * zoom);
    const int y = RoundPixel(point.y * zoom);
    const int corner = RoundPixel(kPinCorner * zoom);
    if (InRoundRect(zoomed(m_rect), corner, corner, x, y))
        return true;
    if (RectIsEmpty(m_indicator))
        return false;
    const CTQRect indicator = zoomed(m_indicator);
    return x >= indicator.left && x < indicator.right && y >= indicator.top && y < indicator.bottom;
}

CTQPointReal CTQLinkPin::ToAbsolute(CTQPointReal relative) const
{
    return {relative.x + m_anchor.x, relative.y + m_anchor.y};
}

CTQPointReal CTQLinkPin::ToRelative(CTQPointReal absolute) const
{
    if (m_fixed)
        return {0, 0};
    return {absolute.x - m_anchor.x, absolute.y - m_anchor.y};
}

bool CTQLinkPin::CanConnectTo(const CTQLinkPin* other) const
{
    return other != this && other != nullptr && ((m_input && other->m_output) || (m_output && other->m_input));
}

void CTQLinkPin::ConstrainMove(CTQPointReal& delta) const
{
    CTQPointReal p{m_anchor.x + delta.x, m_anchor.y + delta.y};
    if (const CTQDrawView* view = m_owner->GetView())
        view->SnapPoints(&p, 1, false);
    delta = {p.x - m_anchor.x, p.y - m_anchor.y};
    if (p.x < m_limits.left)
        delta.x += m_limits.left - p.x;
    else if (p.x > m_limits.right)
        delta.x -= p.x - m_limits.right;
    if (p.y < m_limits.top)
        delta.y += m_limits.top - p.y;
    else if (p.y > m_limits.bottom)
        delta.y -= p.y - m_limits.bottom;
}

void CTQLinkPin::Relayout(int /*previousSide*/)
{
    const double l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom;
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    m_indicator = m_limits = m_rect;
    switch (m_side) {
    case 0: m_indicator = {0, 0, 0, 0}; break;
    case 1: m_indicator.right = cx; m_limits.top = t + kMargin; m_limits.bottom = b - kMargin; break;
    case 2: m_indicator.bottom = cy; m_limits.left = l + kMargin; m_limits.right = r - kMargin; break;
    case 3: m_indicator.left = cx; m_limits.top = t + kMargin; m_limits.bottom = b - kMargin; break;
    case 4: m_indicator.top = cy; m_limits.left = l + kMargin; m_limits.right = r - kMargin; break;
    default: break;
    }
    m_anchor = {cx, cy};
    if (!(m_input && m_output)) {
        if (m_side == 1)
            m_anchor.x = m_input ? l : r;
        else if (m_side == 3)
            m_anchor.x = m_input ? r : l;
        else if (m_side == 2 || m_side == 4)
            m_anchor.y = m_input ? t : b;
    }
    for (CTQDrawObject* link : m_links) {
        link->Invalidate(false);
        link->RecalcBounds();
        link->Invalidate(true);
    }
}

int CTQLinkPin::GetCursorKind() const
{
    if (!m_owner->IsEditable())
        return 3;
    return m_output ? 4 : 0;
}

bool CTQLinkPin::AlignToPin(CTQPointReal relative, CTQPointReal& point) const
{
    const CTQDrawView* view = m_owner->GetView();
    const CTQPointReal step = view != nullptr ? view->GetGridStep() : CTQPointReal{12.0, 12.0};
    const CTQPointReal a = ToAbsolute(relative);
    if (m_side == 1 || m_side == 3) {
        if (std::fabs(point.y - a.y) <= step.y) {
            point.y = a.y;
            return true;
        }
    } else if (m_side == 2 || m_side == 4) {
        if (std::fabs(point.x - a.x) <= step.x) {
            point.x = a.x;
            return true;
        }
    }
    return false;
}

void CTQLinkPin::ChangeGeometry(const CTQRectReal& rect, int side)
{
    Invalidate(false);
    const int previous = m_side;
    m_rect = rect;
    m_side = side;
    Relayout(previous);
    Invalidate(true);
}

void CTQLinkPin::SetRect(const CTQRectReal& rect) { ChangeGeometry(rect, m_side); }

void CTQLinkPin::SetSide(int side) { ChangeGeometry(m_rect, side); }

// ---- Draw object ------------------------------------------------------------------------------

CTQPropertyCategory& CTQDrawObject::AppearanceCategory()
{
    static CTQPropertyCategory category("Appearance", nullptr, true);
    return category;
}

// The object's copies of the standard commands and its own commands; the
// sub-menus hold the members.
struct CTQDrawObject::Commands {
    static CTQDrawCommand StandardCopy(EStandardCommand which, unsigned flags)
    {
        CTQDrawCommand copy(StandardCommand(which));
        copy.SetFlags(flags);
        return copy;
    }
    CTQDrawCommand standard[kStdCount] = {
        StandardCopy(kStdUndo, 1), StandardCopy(kStdRedo, 1),   StandardCopy(kStdCut, 3),
        StandardCopy(kStdCopy, 3), StandardCopy(kStdPaste, 3),  StandardCopy(kStdDelete, 3),
        StandardCopy(kStdSelectAll, 1),
    };
    CTQDrawCommand orderMenu{kCmdOrderMenu, kGroupObjectMenus, 7016, 0, 0, nullptr, 3};
    CTQDrawCommand toFront{kCmdBringToFront, 0, 7017, 0, 148, "Ctrl+Shift+F", 19};
    CTQDrawCommand toBack{kCmdSendToBack, 0, 7018, 0, 150, "Ctrl+Shift+B", 19};
    CTQDrawCommand forward{kCmdBringForward, 0, 7019, 0, 149, "Ctrl+F", 19};
    CTQDrawCommand backward{kCmdSendBackward, 0, 7020, 0, 151, "Ctrl+B", 19};
    CTQDrawCommand pinLinks{kCmdSelectPinLinks, kGroupPin, 7030, 0, 163, nullptr, 18};
    CTQDrawCommand alignMenu{kCmdAlignMenu, kGroupObjectMenus, 7039, 0, 0, nullptr, 3};
    CTQDrawCommand left{kCmdAlignLeft, kGroupAlign, 7031, 7032, 164, "Alt+L", 19};
    CTQDrawCommand right{kCmdAlignRight, kGroupAlign, 7033, 7034, 165, "Alt+R", 19};
    CTQDrawCommand top{kCmdAlignTop, kGroupAlign, 7035, 7036, 167, "Alt+T", 19};
    CTQDrawCommand bottom{kCmdAlignBottom, kGroupAlign, 7037, 7038, 166, "Alt+B", 19};

    Commands()
    {
        for (CTQDrawCommand* c : {&toFront, &forward, &backward, &toBack})
            orderMenu.GetSubCommands().Add(c);
        for (CTQDrawCommand* c : {&left, &right, &top, &bottom})
            alignMenu.GetSubCommands().Add(c);
    }
    // The commands that follow the edit state.
    std::vector<CTQDrawCommand*> Editing()
    {
        return {&toFront, &toBack, &forward, &backward, &pinLinks, &left, &right, &top, &bottom};
    }
};

CTQDrawObject::CTQDrawObject()
    : m_pos("Appearance.Pos", "Position", "", &AppearanceCategory(), CTQValue(CTQPointReal{0, 0}), nullptr),
      m_commands(std::make_unique<Commands>())
{
    // A place typed in the Position row beyond the canvas is refused; the
    // canvas's own moves stop at its edge.
    using Domain = CTQDomainT<double>;
    const Domain canvas{Domain::bdInclusive, -kCanvasLimit, Domain::bdInclusive, kCanvasLimit};
    m_pos.SetDomains(canvas, canvas);
    AddProperty(&m_pos);
}

void CTQDrawObject::GetCommands(CTQPointReal /*point*/, int hitCode, int /*part*/, CTQDrawCommandSet& set)
{
    UpdateCommands();
    for (CTQDrawCommand& c : m_commands->standard)
        set.Add(&c);
    set.Add(&m_commands->orderMenu);
    set.Add(&m_commands->alignMenu);
    if (hitCode == kHitLinkPin)
        set.Add(&m_commands->pinLinks);
}

void CTQDrawObject::UpdateCommands()
{
    const bool enabled = IsEditable();
    for (CTQDrawCommand* c : m_commands->Editing())
        c->Enable(enabled);
}

CTQDrawCommand* CTQDrawObject::FindOwnCommand(int id) const noexcept
{
    for (CTQDrawCommand& c : m_commands->standard)
        if (c.GetId() == id)
            return &c;
    for (CTQDrawCommand* c : {&m_commands->orderMenu, &m_commands->alignMenu, &m_commands->pinLinks})
        if (c->GetId() == id)
            return c;
        else if (CTQDrawCommand* sub = c->GetSubCommands().Find(id, true))
            return sub;
    return nullptr;
}

bool CTQDrawObject::IsCommandEnabled(int id) const noexcept
{
    const CTQDrawCommand* c = FindOwnCommand(id);
    return c == nullptr || c->IsEnabled();
}

void CTQDrawObject::UpdateCommandState(const CTQDrawCommand& command)
{
    if (m_view != nullptr)
        m_view->SyncCommandState(command);
}

CTQDrawObject::~CTQDrawObject()
{
    if (m_updateCount++ == 0)
        Invalidate(false);
    m_modified = true;
    RemoveAllDragPins();
    RemoveAllLinkPins();
    if (m_view != nullptr) {
        OnDetach();
        m_view = nullptr;
    }
    RemoveProperty(&m_pos);
}

void CTQDrawObject::OnChangedProperty(CTQProperty* property, const CTQValue& /*previous*/)
{
    if (property == &m_pos) {
        BeginUpdate(true);
        EndUpdate();
    }
}

void CTQDrawObject::SetView(CTQDrawView* view)
{
    if (view != nullptr) {
        if (m_view != nullptr)
            OnDetach();
        m_view = view;
        OnAttached();
    } else if (m_view != nullptr) {
        OnDetach();
        m_view = nullptr;
    }
}

CTQDragPin* CTQDrawObject::CreateDragPin(int type, int /*extra*/) { return new CTQDragPin(this, type); }

CTQLinkPin* CTQDrawObject::CreateLinkPin(int side, bool input, bool output, bool fixed)
{
    return new CTQLinkPin(this, side, input, output, fixed);
}

void CTQDrawObject::OnAttached()
{
    BeginUpdate(true);
    EndUpdate();
}

void CTQDrawObject::OnDetach()
{
    for (CTQLinkPin* pin : m_linkPins) {
        while (pin->LinkCount() > 0) {
            CTQDrawObject* link = pin->GetLink(0);
            if (CTQDrawView* view = link->GetView())
                view->RemoveObject(link);
            // Off the pin first, so that the loop ends whatever the link does when deleted.
            pin->RemoveLink(link);
            delete link;
        }
    }
}

CTQPointReal CTQDrawObject::GetPos() const { return m_pos.GetValue().GetPointReal(); }

// The places set (SetPos, SetPosValue, Move) stop at the canvas's edge.
void CTQDrawObject::SetPos(CTQPointReal point, bool /*snap*/) { m_pos.SetValue(CTQValue(ClampToCanvas(point)), nullptr); }

void CTQDrawObject::SetPosValue(CTQPointReal point) { m_pos.SetValue(CTQValue(ClampToCanvas(point)), nullptr); }

void CTQDrawObject::Move(CTQPointReal delta, bool snap)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    // The stored position, not GetPos: an object that reports its centre
    // would otherwise jump by half its size at every move.
    const CTQPointReal pos = CTQDrawObject::GetPos();
    CTQPointReal p{pos.x + delta.x, pos.y + delta.y};
    if (snap && m_view != nullptr)
        m_view->SnapPoints(&p, 1, false);
    m_pos.SetValue(CTQValue(ClampToCanvas(p)), nullptr);
}

void CTQDrawObject::RecalcBounds()
{
    CTQRectReal r{0, 0, 0, 0};
    for (const CTQLinkPin* pin : m_linkPins)
        tqc::UnionRect(r, r, pin->GetRect());
    for (const CTQDragPin* pin : m_dragPins)
        if (pin != nullptr)
            tqc::UnionRect(r, r, pin->GetRect());
    m_rect = r;
}

void CTQDrawObject::OnScroll()
{
    if (m_followScroll)
        RecalcBounds();
}

void CTQDrawObject::Draw(IDrawSurface& surface)
{
    for (CTQLinkPin* pin : m_linkPins)
        pin->Draw(surface);
    if (AreHandlesVisible())
        for (CTQDragPin* pin : m_dragPins)
            if (pin != nullptr)
                pin->Draw(surface);
}

void CTQDrawObject::Invalidate(bool erase)
{
    if (m_view == nullptr)
        return;
    if (!RectIsEmpty(m_rect))
        m_view->InvalidateDocRect(m_rect, erase);
    InvalidateDragPins();
    InvalidateLinkPins();
}

int CTQDrawObject::HitTest(CTQPointReal point, int& part) const
{
    if (!RectContains(m_rect, point))
        return kHitNothing;
    if (AreHandlesVisible()) {
        for (int i = 0; i < DragPinCount(); ++i) {
            if (m_dragPins[static_cast<size_t>(i)] != nullptr && m_dragPins[static_cast<size_t>(i)]->HitTest(point)) {
                part = i;
                return kHitDragPin;
            }
        }
    }
    if (const int pin = LinkPinAt(point); pin >= 0) {
        part = pin;
        return kHitLinkPin;
    }
    part = -1;
    return kHitBody;
}

int CTQDrawObject::LinkPinAt(CTQPointReal point) const
{
    for (int i = 0; i < LinkPinCount(); ++i) {
        const CTQLinkPin* pin = m_linkPins[static_cast<size_t>(i)];
        if (pin->HitTest(point) && pin->IsConnectable())
            return i;
    }
    return -1;
}

int CTQDrawObject::GetCursorKind(int hitCode, int part) const
{
    if (hitCode == kHitDragPin)
        return GetDragPin(part)->GetCursorIndex();
    if (hitCode == kHitLinkPin)
        return GetLinkPin(part)->GetCursorKind();
    return IsEditable() ? 2 : 3;
}

bool CTQDrawObject::AreHandlesVisible() const { return m_selected && !m_handlesHidden && IsEditable(); }

bool CTQDrawObject::IsEditable() const { return m_editable && (m_view == nullptr || m_view->IsEditMode()); }

void CTQDrawObject::OnEditModeChanged()
{
    const bool enabled = IsEditable();
    for (CTQProperty* property : GetPropertiesOfCategory(&AppearanceCategory()))
        property->SetEnabled(enabled, nullptr);
    for (CTQDrawCommand* c : m_commands->Editing())
        c->Enable(enabled);
}

void CTQDrawObject::ExecuteCommand(int id, CTQPointReal /*point*/, int /*hitCode*/, int part)
{
    if (m_view == nullptr)
        return;
    CTQDrawView& view = *m_view;
    const std::vector<CTQDrawObject*> selection = view.GetSelection();
    switch (id) {
    case kCmdBringToFront:
    case kCmdSendToBack:
    case kCmdBringForward:
    case kCmdSendBackward: {
        auto action = std::make_unique<CTQDrawAction_ChangeZOrders>(&view);
        if (id == kCmdBringToFront)
            view.BringToFront(selection);
        else if (id == kCmdSendToBack)
            view.SendToBack(selection);
        else if (id == kCmdBringForward)
            view.BringForward(selection);
        else
            view.SendBackward(selection);
        action->RecordNewOrder();
        view.GetHistory().AddAction(action.release(), true);
        return;
    }
    case kCmdSelectPinLinks: {
        CTQDrawAutoLockView lock(&view);
        if (!view.GetViewport() || !view.GetViewport()->IsCtrlDown())
            view.DeselectAll();
        const CTQLinkPin* pin = GetLinkPin(part);
        for (int i = 0; i < pin->LinkCount(); ++i)
            view.Select(pin->GetLink(i));
        return;
    }
    case kCmdAlignLeft:
    case kCmdAlignRight:
    case kCmdAlignTop:
    case kCmdAlignBottom: {
        if (selection.empty())
            return;
        CTQDrawAutoLockView lock(&view);
        auto action = std::make_unique<CTQDrawAction_AlignObjects>(&view);
        // Stored positions, as they are set: the left and top edges of objects
        // that give their centre as GetPos.
        const CTQPointReal reference = selection.back()->CTQDrawObject::GetPos();
        const double right = reference.x + (m_rect.right - m_rect.left);
        const double bottom = reference.y + (m_rect.bottom - m_rect.top);
        for (CTQDrawObject* object : selection) {
            object->BeginUpdate(true);
            CTQDrawAutoUpdateObject bracket(object);
            CTQPointReal p = object->CTQDrawObject::GetPos();
            const CTQRectReal& r = object->GetRect();
            if (id == kCmdAlignLeft)
                p.x = reference.x;
            else if (id == kCmdAlignRight)
                p.x = right - (r.right - r.left);
            else if (id == kCmdAlignTop)
                p.y = reference.y;
            else
                p.y = bottom - (r.bottom - r.top);
            action->Add(object, p);
            object->SetPosValue(p);
        }
        view.GetHistory().AddAction(action.release(), true);
        return;
    }
    default: return;
    }
}

void CTQDrawObject::BeginUpdate(bool modified)
{
    if (m_updateCount++ == 0) {
        m_updateRect = m_rect;
        Invalidate(false);
    }
    if (modified)
        m_modified = true;
}

void CTQDrawObject::EndUpdate()
{
    if (--m_updateCount == 0 && m_view != nullptr) {
        if (m_modified) {
            RecalcBounds();
            m_modified = false;
            m_view->SetLayoutDirty();
        }
        if (!RectIsEmpty(m_updateRect) && std::memcmp(&m_updateRect, &m_rect, sizeof m_rect) != 0)
            m_view->InvalidateDocRect(m_updateRect, true);
        Invalidate(true);
    }
}

void CTQDrawObject::SetSelected(bool selected)
{
    BeginUpdate(false);
    {
        CTQDrawAutoUpdateObject bracket(this);
        m_selected = selected;
    }
    if (m_view != nullptr && m_view->GetViewport() != nullptr)
        m_view->GetViewport()->TakeFocus();
}

int CTQDrawObject::IndexOfLinkPin(const CTQLinkPin* pin) const noexcept
{
    const auto found = std::find(m_linkPins.begin(), m_linkPins.end(), pin);
    return found == m_linkPins.end() ? -1 : static_cast<int>(found - m_linkPins.begin());
}

int CTQDrawObject::AddDragPin(int type, CTQPointReal point, int extra)
{
    InsertDragPin(DragPinCount(), type, point, extra);
    return DragPinCount() - 1;
}

void CTQDrawObject::InsertDragPin(int index, int type, CTQPointReal point, int extra)
{
    if (index < 0 || index > DragPinCount())
        throw CTQIndexException(index, 0, DragPinCount());
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    CTQDragPin* pin = CreateDragPin(type, extra);
    pin->SetPos(point);
    m_dragPins.insert(m_dragPins.begin() + index, pin);
}

void CTQDrawObject::ReplaceDragPin(int index, int type, CTQPointReal point, int extra)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    CTQDragPin*& slot = m_dragPins.at(static_cast<size_t>(index));
    if (slot != nullptr)
        DestroyDragPin(std::exchange(slot, nullptr));
    slot = CreateDragPin(type, extra);
    slot->SetPos(point);
}

void CTQDrawObject::ResetDragPins(int count)
{
    RemoveAllDragPins();
    m_dragPins.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
}

void CTQDrawObject::RemoveDragPin(int index)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    CTQDragPin* pin = m_dragPins.at(static_cast<size_t>(index));
    if (pin != nullptr) {
        pin->Invalidate(true);
        DestroyDragPin(pin);
    }
    m_dragPins.erase(m_dragPins.begin() + index);
}

void CTQDrawObject::RemoveAllDragPins()
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    while (!m_dragPins.empty())
        RemoveDragPin(DragPinCount() - 1);
}

int CTQDrawObject::AddLinkPin(int side, bool input, bool output, bool fixed, const CTQRectReal& rect)
{
    return AddExistingLinkPin(CreateLinkPin(side, input, output, fixed), rect);
}

int CTQDrawObject::AddExistingLinkPin(CTQLinkPin* pin, const CTQRectReal& rect)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    pin->SetRect(rect);
    m_linkPins.push_back(pin);
    return LinkPinCount() - 1;
}

void CTQDrawObject::RemoveLinkPin(int index)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    CTQLinkPin* pin = m_linkPins.at(static_cast<size_t>(index));
    pin->Invalidate(true);
    m_linkPins.erase(m_linkPins.begin() + index);
    DestroyLinkPin(pin);
}

void CTQDrawObject::RemoveAllLinkPins()
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    while (!m_linkPins.empty())
        RemoveLinkPin(LinkPinCount() - 1);
}

void CTQDrawObject::InvalidateDragPins()
{
    if (AreHandlesVisible())
        for (CTQDragPin* pin : m_dragPins)
            if (pin != nullptr)
                pin->Invalidate(true);
}

void CTQDrawObject::InvalidateLinkPins()
{
    for (CTQLinkPin* pin : m_linkPins)
        pin->Invalidate(true);
}

void CTQDrawObject::AddProperty(CTQProperty* property)
{
    m_properties.Add(property);
    property->SetOwnerSet(&m_properties);
    Attach(property);
}

void CTQDrawObject::RemoveProperty(CTQProperty* property)
{
    m_properties.Remove(property->GetName());
    property->SetOwnerSet(nullptr);
    Detach(property);
}

std::vector<CTQProperty*> CTQDrawObject::GetPropertiesOfCategory(const CTQPropertyCategory* category) const
{
    std::vector<CTQProperty*> found;
    for (CTQProperty* property : m_properties.GetProperties())
        if (property->GetCategory() == category)
            found.push_back(property);
    return found;
}
