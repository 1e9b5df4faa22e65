#include "hosts/editor/canvas/draw_link.h"

#include <algorithm>
#include <cmath>

#include "common/base/exceptions.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_view.h"

namespace {

// The pin of a recorded end: CTQLogicException when the object or its pin is gone.
CTQLinkPin* RecordedPin(const CTQDrawView& view, int objectId, int pinIndex)
{
    const CTQDrawObject* owner = view.GetObject(objectId);
    if (pinIndex < 0 || pinIndex >= owner->LinkPinCount())
        throw CTQLogicException("the recorded link pin is gone");
    return owner->GetLinkPin(pinIndex);
}

// Grows the span by t on both sides when it is narrower than t.
void Widen(double& low, double& high, double t)
{
    if (high - low < t) {
        low -= t;
        high += t;
    }
}

}  // namespace

CTQDrawLinkObject::~CTQDrawLinkObject() { DetachPins(); }

void CTQDrawLinkObject::SetPin(CTQLinkPin*& field, CTQLinkPin* pin)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    // The pin left behind forgets the link, so that it never lists a link that is gone.
    if (field != nullptr && field != pin)
        field->RemoveLink(this);
    if (pin != nullptr && field != pin)
        pin->AddLink(this);
    field = pin;
}

void CTQDrawLinkObject::SetSourcePin(CTQLinkPin* pin) { SetPin(m_source, pin); }

void CTQDrawLinkObject::SetTargetPin(CTQLinkPin* pin) { SetPin(m_target, pin); }

void CTQDrawLinkObject::SetSourceOffset(CTQPointReal offset)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    m_sourceOffset = offset;
}

void CTQDrawLinkObject::SetTargetOffset(CTQPointReal offset)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    m_targetOffset = offset;
}

void CTQDrawLinkObject::ForgetPin(const CTQLinkPin* pin)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    if (m_source == pin)
        m_source = nullptr;
    if (m_target == pin)
        m_target = nullptr;
}

void CTQDrawLinkObject::DetachPins()
{
    if (m_target != nullptr)
        m_target->RemoveLink(this);
    if (m_source != nullptr)
        m_source->RemoveLink(this);
    m_target = m_source = nullptr;
}

void CTQDrawLinkObject::OnChangedProperty(CTQProperty* property, const CTQValue& previous)
{
    if (property != &m_pos) {
        CTQDrawObject::OnChangedProperty(property, previous);
        return;
    }
    const CTQPointReal now = GetPos();
    const CTQPointReal before = previous.GetPointReal();
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    for (CTQDragPin* bend : m_dragPins) {
        const CTQPointReal p = bend->GetPos();
        bend->SetPos({p.x + now.x - before.x, p.y + now.y - before.y});
    }
}

void CTQDrawLinkObject::SetView(CTQDrawView* view)
{
    if (m_creating)
        StoreView(view);
    else
        CTQDrawObject::SetView(view);
}

void CTQDrawLinkObject::Move(CTQPointReal offset, bool snap)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    for (CTQDragPin* bend : m_dragPins) {
        CTQPointReal p{bend->GetPos().x + offset.x, bend->GetPos().y + offset.y};
        if (snap && GetView() != nullptr)
            GetView()->SnapPoints(&p, 1, false);
        bend->SetPos(p);
    }
}

void CTQDrawLinkObject::OnPinChanged(CTQLinkPin* pin, bool swap, bool negate)
{
    const auto adjust = [&](CTQPointReal& offset) {
        if (swap)
            std::swap(offset.x, offset.y);
        if (negate)
            offset = {-offset.x, -offset.y};
        if (pin->IsFixed())
            offset = {0, 0};
        else
            pin->ConstrainMove(offset);
    };
    if (pin == m_target)
        adjust(m_targetOffset);
    if (pin == m_source)
        adjust(m_sourceOffset);
}

void CTQDrawLinkObject::RecalcBounds()
{
    CTQDrawObject::RecalcBounds();
    if (m_source != nullptr && !m_source->IsFixed())
        OnPinChanged(m_source, false, false);
    if (m_target != nullptr && !m_target->IsFixed())
        OnPinChanged(m_target, false, false);
    m_points.clear();
    m_segments.clear();
    const auto addEnd = [this](const CTQLinkPin* pin, CTQPointReal offset) {
        const CTQPointReal p = pin->ToAbsolute(offset);
        tqc::UnionRect(m_rect, m_rect, {p.x, p.y, p.x + 1, p.y + 1});
        m_points.push_back(p);
    };
    if (m_source != nullptr)
        addEnd(m_source, m_sourceOffset);
    for (const CTQDragPin* bend : m_dragPins)
        m_points.push_back(bend->GetPos());
    if (m_target != nullptr)
        addEnd(m_target, m_targetOffset);
    const CTQDrawView* view = GetView();
    if (view != nullptr && view->IsSnapToGrid() && m_points.size() >= 3 && !m_dragPins.empty()) {
        if (m_source != nullptr && m_source->AlignToPin(m_sourceOffset, m_points[1]))
            m_dragPins.front()->SetPos(m_points[1]);
        const std::size_t beforeLast = m_points.size() - 2;
        if (m_target != nullptr && m_target->AlignToPin(m_targetOffset, m_points[beforeLast]))
            m_dragPins.back()->SetPos(m_points[beforeLast]);
    }
    for (std::size_t i = 0; i + 1 < m_points.size(); ++i) {
        const CTQPointReal p1 = m_points[i], p2 = m_points[i + 1];
        const double a = p2.y - p1.y, b = p1.x - p2.x;
        m_segments.push_back({a, b, p2.x * p1.y - p1.x * p2.y, std::sqrt(a * a + b * b)});
    }
    m_pos.SetValue(CTQValue(ClampToCanvas(GetCenter())), this);
}

CTQPointReal CTQDrawLinkObject::GetCenter() const
{
    CTQRectReal box{0, 0, 0, 0};
    for (const CTQDragPin* bend : m_dragPins) {
        const CTQPointReal p = bend->GetPos();
        tqc::UnionRect(box, box, {p.x - 1, p.y - 1, p.x + 1, p.y + 1});
    }
    if (RectIsEmpty(box))
        box = m_rect;
    return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

COLORREF CTQDrawLinkObject::GetDrawColor() const
{
    return IsSelected() ? kSelectedColor : IsLinkEnabled() ? m_color : kDisabledColor;
}

void CTQDrawLinkObject::Draw(IDrawSurface& surface)
{
    if (!m_points.empty()) {
        const double zoom = GetView() != nullptr ? GetView()->GetZoom() : 1.0;
        std::vector<CTQPoint> pixels;
        pixels.reserve(m_points.size());
        for (const CTQPointReal p : m_points)
            pixels.push_back({RoundPixel(p.x * zoom), RoundPixel(p.y * zoom)});
        surface.Polyline(pixels, m_penWidth, GetDrawColor());
    }
    CTQDrawObject::Draw(surface);
}

void CTQDrawLinkObject::Invalidate(bool erase)
{
    CTQDrawView* view = GetView();
    if (view == nullptr)
        return;
    const CTQRectReal grown{m_rect.left - m_penWidth, m_rect.top - m_penWidth, m_rect.right + m_penWidth,
                            m_rect.bottom + m_penWidth};
    if (!RectIsEmpty(grown))
        view->InvalidateDocRect(grown, erase);
    InvalidateDragPins();
    InvalidateLinkPins();
}

int CTQDrawLinkObject::HitTest(CTQPointReal point, int& part) const
{
    const double t = (m_penWidth + 2) * 0.5;
    const int code = CTQDrawObject::HitTest(point, part);
    if (code != kHitNothing && code != kHitBody)
        return code;
    if (code == kHitNothing) {
        CTQRectReal area = m_rect;
        Widen(area.left, area.right, t);
        Widen(area.top, area.bottom, t);
        if (!RectContains(area, point))
            return kHitNothing;
    }
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        CTQRectReal box{m_points[i].x, m_points[i].y, m_points[i + 1].x, m_points[i + 1].y};
        tqc::NormalizeRect(box);
        Widen(box.left, box.right, t);
        Widen(box.top, box.bottom, t);
        const SegmentLine& s = m_segments[i];
        if (RectContains(box, point) && s.length > 0 && std::fabs(s.a * point.x + s.b * point.y + s.c) / s.length <= t) {
            part = static_cast<int>(i);
            return kHitBody;
        }
    }
    part = -1;
    return kHitNothing;
}

void CTQDrawLinkObject::Track(CTQDrawTrackInfo& track)
{
    CTQDrawView* view = GetView();
    if (view == nullptr || m_points.size() < 2)
        return;
    const double zoom = view->GetZoom();
    const CTQPointReal offset{(track.current.x - track.start.x) / zoom, (track.current.y - track.start.y) / zoom};
    const bool snap = (track.flags & CTQDrawTrackInfo::kShift) == 0;
    auto moved = [&](CTQPointReal p) {
        CTQPointReal q{p.x + offset.x, p.y + offset.y};
        if (snap)
            view->SnapPoints(&q, 1, false);
        return view->ZoomPoint(q);
    };
    std::vector<CTQPointReal> outline;
    if (track.hitCode == kHitDragPin) {
        const auto k = static_cast<std::size_t>(track.index);
        if (k + 2 >= m_points.size())
            return;
        outline = {view->ZoomPoint(m_points[k]), moved(m_points[k + 1]), view->ZoomPoint(m_points[k + 2])};
    } else {
        for (const CTQPointReal p : m_points)
            outline.push_back(moved(p));
    }
    view->AddTrackFeedbackLine(outline);
}

void CTQDrawLinkObject::EndTrack(CTQDrawTrackInfo& track)
{
    if (track.cancelled)
        return;
    const double zoom = GetView() != nullptr ? GetView()->GetZoom() : 1.0;
    const CTQPointReal offset{(track.current.x - track.start.x) / zoom, (track.current.y - track.start.y) / zoom};
    const bool snap = (track.flags & CTQDrawTrackInfo::kShift) == 0;
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    if (track.hitCode == kHitDragPin) {
        const auto k = static_cast<std::size_t>(track.index);
        CTQPointReal p{m_points.at(k + 1).x + offset.x, m_points.at(k + 1).y + offset.y};
        if (snap && GetView() != nullptr)
            GetView()->SnapPoints(&p, 1, false);
        GetDragPin(track.index)->SetPos(p);
    } else {
        Move(offset, snap);
    }
}

CTQPointReal CTQDrawLinkObject::ProjectOnSegment(CTQPointReal point, int hitCode, int index, int& outIndex) const
{
    outIndex = index;
    if (hitCode == kHitDragPin)
        return GetDragPin(index)->GetPos();
    const SegmentLine& s = m_segments.at(static_cast<std::size_t>(index));
    if (s.a != 0 && s.b != 0) {
        const double x = (point.x * (s.b / s.a) - point.y - s.c / s.b) / (s.b / s.a + s.a / s.b);
        return {x, -s.c / s.b - (s.a / s.b) * x};
    }
    if (s.b == 0)
        return {-s.c / s.a, point.y};
    return {point.x, -s.c / s.b};
}

CTQDrawLinkObject::CTQDrawLinkObject()
    : m_bendCommands{{kCmdAddBend, kGroupPin, 7026, 0, 159, nullptr, 18},
                     {kCmdSplitBend, kGroupPin, 7027, 0, 160, nullptr, 18},
                     {kCmdRemoveBend, kGroupPin, 7028, 0, 161, nullptr, 18},
                     {kCmdDragLink, kGroupPin, 7029, 0, 162, nullptr, 18},
                     CTQDrawCommand::FromTexts(kCmdBranchLink, kGroupPin, "Branch",
                                               "Draw a new link from this point of the link", 162, nullptr, 18)}
{
}

void CTQDrawLinkObject::GetCommands(CTQPointReal point, int hitCode, int part, CTQDrawCommandSet& set)
{
    CTQDrawObject::GetCommands(point, hitCode, part, set);
    UpdateCommands();
    for (const int id : GetLinkCommands(hitCode))
        set.Add(&m_bendCommands[id - kCmdAddBend]);
}

void CTQDrawLinkObject::UpdateCommands()
{
    CTQDrawObject::UpdateCommands();
    for (CTQDrawCommand& c : m_bendCommands)
        c.Enable(IsEditable());
}

std::vector<int> CTQDrawLinkObject::GetLinkCommands(int hitCode) const
{
    if (hitCode == kHitDragPin)
        return {kCmdSplitBend, kCmdRemoveBend, kCmdDragLink, kCmdBranchLink};
    return {kCmdAddBend, kCmdDragLink, kCmdBranchLink};
}

void CTQDrawLinkObject::ExecuteCommand(int id, CTQPointReal point, int hitCode, int part)
{
    switch (id) {
    case kCmdAddBend: {
        int index = part;
        const CTQPointReal bend = ProjectOnSegment(point, hitCode, part, index);
        InsertDragPin(index, 0, bend);
        if (CTQDrawView* view = GetView())
            view->GetHistory().AddAction(new CTQDrawAction_AddLinkPin(view, this, index, bend), true);
        return;
    }
    case kCmdSplitBend: {
        const CTQPointReal bend = GetDragPin(part)->GetPos();
        {
            BeginUpdate(true);
            CTQDrawAutoUpdateObject bracket(this);
            InsertDragPin(part, 0, bend);
        }
        if (CTQDrawView* view = GetView())
            view->GetHistory().AddAction(new CTQDrawAction_AddLinkPin(view, this, part, bend), true);
        return;
    }
    case kCmdRemoveBend: {
        if (CTQDrawView* view = GetView())
            view->GetHistory().AddAction(
                new CTQDrawAction_RemoveLinkPin(view, this, part, GetDragPin(part)->GetPos()), true);
        BeginUpdate(true);
        CTQDrawAutoUpdateObject bracket(this);
        RemoveDragPin(part);
        return;
    }
    case kCmdDragLink: {
        // The clicked bend or the whole link follows the mouse from here.
        if (CTQDrawView* view = GetView()) {
            CTQDrawTrackInfo track;
            track.InitTrackInfo(0, this, hitCode, part, view->ZoomPoint(point));
            view->StartCommandDrag(track);
        }
        return;
    }
    case kCmdBranchLink:
        if (CTQDrawView* view = GetView())
            view->StartLinkBranch(this, point, hitCode, part);
        return;
    default: CTQDrawObject::ExecuteCommand(id, point, hitCode, part);
    }
}

CTQPointReal CTQDrawLinkObject::GetBranchPoint(CTQPointReal point, int hitCode, int index, int& outIndex) const
{
    return ProjectOnSegment(point, hitCode, index, outIndex);
}

void CTQDrawLinkObject::StartAt(CTQLinkPin* pin, CTQPointReal point)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    m_creating = true;
    if (CTQDrawView* view = pin->GetOwner()->GetView())
        view->AddObject(this, true);
    SetSourcePin(pin);
    m_sourceOffset = pin->ToRelative(point);
}

void CTQDrawLinkObject::AddBend(CTQPointReal point) { AddDragPin(0, point); }

void CTQDrawLinkObject::ConnectTo(CTQLinkPin* pin, CTQPointReal point)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    SetTargetPin(pin);
    m_targetOffset = pin->ToRelative(point);
    CTQDrawView* view = GetView();
    if (view != nullptr)
        view->RemoveObject(this);
    m_creating = false;
    if (view != nullptr)
        view->AddObject(this, false);
}

void CTQDrawLinkObject::CancelCreation()
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    if (m_source != nullptr)
        m_source->RemoveLink(this);
    m_source = nullptr;
    if (CTQDrawView* view = GetView())
        view->RemoveObject(this);
    m_creating = false;
}

std::unique_ptr<CTQLinkRecord> CTQDrawLinkObject::CreateRecord() const
{
    auto record = std::make_unique<CTQLinkRecord>();
    record->id = GetId();
    if (m_source != nullptr) {
        record->sourceObjectId = m_source->GetOwner()->GetId();
        record->sourcePinIndex = m_source->GetOwner()->IndexOfLinkPin(m_source);
    }
    record->sourceOffset = m_sourceOffset;
    if (m_target != nullptr) {
        record->targetObjectId = m_target->GetOwner()->GetId();
        record->targetPinIndex = m_target->GetOwner()->IndexOfLinkPin(m_target);
    }
    record->targetOffset = m_targetOffset;
    record->penWidth = m_penWidth;
    record->color = m_color;
    for (const CTQDragPin* bend : m_dragPins)
        record->bends.push_back(bend->GetPos());
    record->zIndex = GetView() != nullptr ? GetView()->IndexOfObject(this) : 0;
    return record;
}

void CTQDrawLinkObject::CreateFromRecord(CTQDrawView* view, const CTQLinkRecord& record)
{
    // Both ends are looked up before anything changes, so a missing end leaves the link as it was.
    CTQLinkPin* source =
        record.sourceObjectId != 0 ? RecordedPin(*view, record.sourceObjectId, record.sourcePinIndex) : nullptr;
    CTQLinkPin* target =
        record.targetObjectId != 0 ? RecordedPin(*view, record.targetObjectId, record.targetPinIndex) : nullptr;
    SetId(record.id);
    SetSourcePin(source);
    SetTargetPin(target);
    // The recorded offsets: a link made again attaches where it was.
    m_sourceOffset = record.sourceOffset;
    m_targetOffset = record.targetOffset;
    for (const CTQPointReal bend : record.bends)
        AddDragPin(0, bend);
    m_penWidth = record.penWidth;
    m_color = record.color;
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    view->AddObject(this, false);
    view->MoveToZIndex(this, record.zIndex);
}
