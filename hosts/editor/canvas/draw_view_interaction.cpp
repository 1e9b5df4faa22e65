// The drawing view's mouse and keyboard: one state machine fed by the window's
// events. A left press starts a selection, move or handle drag that runs until
// the release (Esc, a right press or a lost mouse cancel it), or a link that
// is drawn across several presses until a pin takes it. Feedback is kept as
// rectangles and a line in canvas pixels that the view paints on top.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_view.h"

namespace {

constexpr double kCopyThreshold = 5.0;

CTQRectReal NormalizedRect(CTQPointReal a, CTQPointReal b)
{
    CTQRectReal r{a.x, a.y, b.x, b.y};
    tqc::NormalizeRect(r);
    return r;
}

}  // namespace

CTQPointReal CTQDrawView::ClientToCanvasPoint(CTQPointReal client) const
{
    const CTQPoint scroll = ScrollPosition();
    return {client.x + scroll.x, client.y + scroll.y};
}

void CTQDrawView::SnapTrackPoint(CTQPointReal& p) const
{
    if (!m_snapToGrid)
        return;
    p.x = RoundToStep(p.x, m_gridStep.x * m_zoom);
    p.y = RoundToStep(p.y, m_gridStep.y * m_zoom);
}

void CTQDrawView::SetCursorKind(int kind)
{
    m_cursorKind = kind;
    if (m_viewport != nullptr)
        m_viewport->SetCursorKind(kind);
}

// ---- Feedback ---------------------------------------------------------------------------------

namespace {

CTQRect Grown(const CTQRect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

}  // namespace

void CTQDrawView::AddTrackFeedback(const CTQRectReal& canvasRect)
{
    const CTQRect r = RoundRectReal(canvasRect);
    m_feedbackRects.push_back(r);
    if (m_viewport != nullptr) {
        const CTQPoint s = ScrollPosition();
        const CTQRect client = Grown({r.left - s.x, r.top - s.y, r.right - s.x, r.bottom - s.y}, 2);
        m_viewport->InvalidateClient(&client, false);
    }
}

void CTQDrawView::AddTrackFeedbackLine(const std::vector<CTQPointReal>& canvasPoints)
{
    if (canvasPoints.size() < 2)
        return;
    std::vector<CTQPoint> line;
    CTQRectReal bounds{canvasPoints[0].x, canvasPoints[0].y, canvasPoints[0].x, canvasPoints[0].y};
    for (const CTQPointReal p : canvasPoints) {
        line.push_back({RoundPixel(p.x), RoundPixel(p.y)});
        bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
                  std::max(bounds.bottom, p.y)};
    }
    m_feedbackLines.push_back(std::move(line));
    if (m_viewport != nullptr) {
        const CTQPoint s = ScrollPosition();
        const CTQRect r = RoundRectReal(bounds);
        const CTQRect client = Grown({r.left - s.x, r.top - s.y, r.right - s.x, r.bottom - s.y}, 2);
        m_viewport->InvalidateClient(&client, false);
    }
}

void CTQDrawView::ClearFeedback()
{
    if (m_viewport != nullptr) {
        const CTQPoint s = ScrollPosition();
        std::vector<CTQRect> areas = m_feedbackRects;
        for (const std::vector<CTQPoint>& line : m_feedbackLines) {
            CTQRect r{line[0].x, line[0].y, line[0].x, line[0].y};
            for (const CTQPoint p : line)
                r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
            areas.push_back(r);
        }
        for (const CTQRect& r : areas) {
            const CTQRect client = Grown({r.left - s.x, r.top - s.y, r.right - s.x, r.bottom - s.y}, 2);
            m_viewport->InvalidateClient(&client, false);
        }
    }
    m_feedbackRects.clear();
    m_feedbackLines.clear();
}

void CTQDrawView::SetFeedbackLine(bool shown)
{
    if (m_viewport == nullptr) {
        m_feedbackLineShown = shown;
        return;
    }
    // The line drawn before goes where it was drawn: its start or end may have moved since.
    if (m_feedbackLineShown)
        m_viewport->InvalidateClient(&m_feedbackLineArea, false);
    m_feedbackLineShown = shown;
    if (!shown)
        return;
    const CTQPoint s = ScrollPosition();
    const CTQRectReal r = NormalizedRect(m_track.start, m_track.current);
    m_feedbackLineArea =
        Grown({RoundPixel(r.left) - s.x, RoundPixel(r.top) - s.y, RoundPixel(r.right) - s.x, RoundPixel(r.bottom) - s.y}, 2);
    m_viewport->InvalidateClient(&m_feedbackLineArea, false);
}

// ---- Tracking hooks ---------------------------------------------------------------------------

bool CTQDrawView::BeginTrack(CTQDrawTrackInfo& track)
{
    switch (track.hitCode) {
    case kHitNothing: return true;
    case kHitBody: {
        if (!m_editMode)
            return false;
        if ((track.flags & CTQDrawTrackInfo::kShift) == 0)
            SnapTrackPoint(track.start);
        track.previous = track.current = track.start;
        if (track.object->IsSelected())
            return true;
        if ((track.flags & CTQDrawTrackInfo::kCtrl) == 0)
            DeselectAll();
        Select(track.object);
        const std::vector<CTQDrawObject*> selection = m_selection;
        for (std::size_t i = 0; i < selection.size(); ++i) {
            if (!selection[i]->BeginTrack(track)) {
                track.cancelled = true;
                for (std::size_t k = 0; k < i; ++k)
                    selection[k]->EndTrack(track);
                return false;
            }
        }
        return true;
    }
    case kHitDragPin:
        if ((track.flags & CTQDrawTrackInfo::kShift) == 0)
            SnapTrackPoint(track.start);
        track.previous = track.current = track.start;
        return track.object->BeginTrack(track);
    default: return false;
    }
}

void CTQDrawView::Track(CTQDrawTrackInfo& track)
{
    ClearFeedback();
    switch (track.hitCode) {
    case kHitNothing: {
        const CTQRectReal r = NormalizedRect(track.start, track.current);
        if (!RectIsEmpty(r))
            AddTrackFeedback(r);
        return;
    }
    case kHitBody:
        if ((track.flags & CTQDrawTrackInfo::kShift) == 0)
            SnapTrackPoint(track.current);
        for (CTQDrawObject* object : std::vector<CTQDrawObject*>(m_selection))
            object->Track(track);
        return;
    case kHitDragPin:
        if ((track.flags & CTQDrawTrackInfo::kShift) == 0)
            SnapTrackPoint(track.current);
        track.object->Track(track);
        return;
    default: return;
    }
}

void CTQDrawView::EndTrack(CTQDrawTrackInfo& track)
{
    ClearFeedback();
    switch (track.hitCode) {
    case kHitNothing:
        if (!track.cancelled)
            SelectInRect(NormalizedRect(track.start, track.current), (track.flags & CTQDrawTrackInfo::kCtrl) != 0,
                         (track.flags & CTQDrawTrackInfo::kShift) == 0);
        return;
    case kHitBody: {
        track.drawn = false;
        const std::vector<CTQDrawObject*> selection = m_selection;
        if (track.cancelled) {
            for (CTQDrawObject* object : selection)
                object->EndTrack(track);
            return;
        }
        const CTQPointReal moved{track.current.x - track.start.x, track.current.y - track.start.y};
        if ((track.flags & CTQDrawTrackInfo::kCtrl) != 0) {
            if (std::fabs(moved.x) > kCopyThreshold || std::fabs(moved.y) > kCopyThreshold)
                DuplicateSelection({moved.x / m_zoom, moved.y / m_zoom});
            return;
        }
        const bool snap = (track.flags & CTQDrawTrackInfo::kShift) == 0;
        m_history->AddAction(new CTQDrawAction_SelMove(this, {moved.x / m_zoom, moved.y / m_zoom}, snap), true);
        CTQDrawAutoLockView lock(this);
        for (CTQDrawObject* object : selection)
            object->EndTrack(track);
        return;
    }
    case kHitDragPin:
        track.drawn = false;
        if (!track.cancelled)
            m_history->AddAction(new CTQDrawAction_PinMove(this, track), true);
        track.object->EndTrack(track);
        return;
    default: return;
    }
}

// ---- Mouse ------------------------------------------------------------------------------------

void CTQDrawView::OnLButtonDown(CTQPointReal clientPoint, int flags)
{
    if (m_trackState == TrackState::Link) {
        m_track.UpdateModifierFlags((flags & CTQDrawTrackInfo::kShift) != 0, (flags & CTQDrawTrackInfo::kCtrl) != 0);
        if (m_newLink == nullptr)
            return;
        if (m_targetPin != nullptr) {
            FinishLinkTrack();
        } else if (m_refusedPin != nullptr) {
            RefuseLinkTrack();
        } else if (m_freePointAllowed) {
            m_newLink->AddBend(UnzoomPoint(m_track.current));
            m_track.start = m_track.current;
            m_track.drawn = false;
            SetFeedbackLine(false);
        }
        return;
    }
    if (m_trackState != TrackState::Idle)
        return;
    const CTQPointReal canvas = ClientToCanvasPoint(clientPoint);
    const CTQPointReal doc = UnzoomPoint(canvas);
    CTQDrawObject* object = nullptr;
    int part = -1;
    const int code = HitTest(doc, object, part);
    m_track.InitTrackInfo(flags, object, code, part, canvas);
    m_trackStarted = false;
    if (code == kHitLinkPin)
        StartLinkTrack(doc);
    else
        m_trackState = TrackState::Pressed;
}

void CTQDrawView::StartCommandDrag(const CTQDrawTrackInfo& track)
{
    if (m_trackState != TrackState::Idle)
        return;
    m_track = track;
    m_trackStarted = false;
    m_trackState = TrackState::Pressed;
    if (m_viewport != nullptr)
        m_viewport->RefreshPointer();
}

void CTQDrawView::StartLinkBranch(CTQDrawLinkObject* link, CTQPointReal docPoint, int hitCode, int part)
{
    if (m_trackState != TrackState::Idle || link == nullptr)
        return;
    m_track.InitTrackInfo(0, link, hitCode, part, ZoomPoint(docPoint));
    m_trackStarted = false;
    StartLinkTrack(docPoint);
    if (m_viewport != nullptr)
        m_viewport->RefreshPointer();
}

void CTQDrawView::OnMouseMove(CTQPointReal clientPoint, int flags)
{
    if (m_trackState == TrackState::Idle) {
        CTQDrawObject* object = nullptr;
        int part = -1;
        const int code = HitTestClient(clientPoint, object, part);
        UpdateHover(clientPoint, ClientToDoc(clientPoint), object, code, part);
        return;
    }
    if (m_trackState == TrackState::Link) {
        LinkMove(clientPoint);
        m_track.UpdateModifierFlags((flags & CTQDrawTrackInfo::kShift) != 0, (flags & CTQDrawTrackInfo::kCtrl) != 0);
        return;
    }
    m_track.UpdateModifierFlags((flags & CTQDrawTrackInfo::kShift) != 0, (flags & CTQDrawTrackInfo::kCtrl) != 0);
    if (m_track.cancelled)
        return;
    if (!m_trackStarted) {
        if (!BeginTrack(m_track)) {
            m_track.cancelled = true;
            SetCursorKind(1);
            if (m_track.object != nullptr && !m_track.object->IsEditable()) {
                if ((m_track.flags & CTQDrawTrackInfo::kCtrl) != 0)
                    ToggleSelect(m_track.object);
                else
                    SelectOnly(m_track.object);
            }
            return;
        }
    }
    m_track.previous = m_track.current;
    m_track.current = ClientToCanvasPoint(clientPoint);
    if (AutoScroll(clientPoint))
        m_track.drawn = false;
    Track(m_track);
    m_trackStarted = true;
    m_track.drawn = true;
    m_trackState = TrackState::Dragging;
}

void CTQDrawView::OnLButtonUp(CTQPointReal /*clientPoint*/, int flags)
{
    if (m_trackState == TrackState::Idle)
        return;
    m_track.UpdateModifierFlags((flags & CTQDrawTrackInfo::kShift) != 0, (flags & CTQDrawTrackInfo::kCtrl) != 0);
    if (m_trackState == TrackState::Link) {
        if (m_newLink == nullptr) {
            m_track.cancelled = true;
            FinishLinkTrack();
        } else if (m_targetPin != nullptr) {
            FinishLinkTrack();
        } else if (m_refusedPin != nullptr) {
            RefuseLinkTrack();
        }
        return;
    }
    FinishMouseTrack();
}

void CTQDrawView::FinishMouseTrack()
{
    m_trackState = TrackState::Idle;
    if (m_trackStarted) {
        m_trackStarted = false;
        EndTrack(m_track);
    } else if (!m_track.cancelled) {
        if (m_track.object != nullptr) {
            if ((m_track.flags & CTQDrawTrackInfo::kCtrl) != 0)
                ToggleSelect(m_track.object);
            else
                SelectOnly(m_track.object);
        } else if (m_track.hitCode == kHitNothing) {
            DeselectAll();
            if (m_viewport != nullptr)
                m_viewport->TakeFocus();
        }
    }
    ClearFeedback();
    if (m_cursorKind == 1 || m_cursorKind == 10)
        SetCursorKind(0);
}

void CTQDrawView::CancelTrack()
{
    m_track.cancelled = true;
    if (m_trackState == TrackState::Link)
        FinishLinkTrack();
    else if (m_trackState != TrackState::Idle)
        FinishMouseTrack();
}

void CTQDrawView::OnCaptureLost()
{
    m_rightCapture = false;
    if (IsTracking())
        CancelTrack();
}

// ---- Link drawing -----------------------------------------------------------------------------

void CTQDrawView::StartLinkTrack(CTQPointReal docPoint)
{
    m_trackState = TrackState::Link;
    DeselectAll();
    m_newLink = nullptr;
    m_targetPin = nullptr;
    m_freePointAllowed = false;
    CTQDrawObject* object = m_track.object;
    if (auto* existing = dynamic_cast<CTQDrawLinkObject*>(object)) {
        CTQLinkPin* source = existing->GetSourcePin();
        if (source == nullptr || !existing->IsEditable()) {
            SetCursorKind(1);
            return;
        }
        int index = m_track.index;
        const CTQPointReal branch = existing->GetBranchPoint(docPoint, m_track.hitCode, m_track.index, index);
        std::vector<CTQPointReal> bends;
        for (int i = 0; i < index && i < existing->DragPinCount(); ++i)
            bends.push_back(existing->GetDragPin(i)->GetPos());
        m_newLink = CreateLinkObject();
        m_newLink->StartAt(source, existing->GetPoints().empty() ? docPoint : existing->GetPoints().front());
        m_newLink->SetSourceOffset(existing->GetSourceOffset());
        if (m_newLink->GetView() == nullptr)
            AddObject(m_newLink, true);
        for (const CTQPointReal bend : bends)
            m_newLink->AddBend(bend);
        m_newLink->AddBend(branch);
        // The rubber line leaves from the branch point.
        m_track.start = ZoomPoint(branch);
        m_track.previous = m_track.current = m_track.start;
        return;
    }
    CTQLinkPin* pin = object != nullptr && m_track.index >= 0 && m_track.index < object->LinkPinCount()
                          ? object->GetLinkPin(m_track.index)
                          : nullptr;
    if (pin != nullptr && pin->IsOutput() && object->IsEditable()) {
        m_newLink = CreateLinkObject();
        m_newLink->StartAt(pin, docPoint);
        if (m_newLink->GetView() == nullptr)
            AddObject(m_newLink, true);
    } else {
        SetCursorKind(1);
    }
}

void CTQDrawView::LinkMove(CTQPointReal clientPoint)
{
    if (m_newLink == nullptr)
        return;
    m_track.previous = m_track.current;
    m_track.current = ClientToCanvasPoint(clientPoint);
    if ((m_track.flags & CTQDrawTrackInfo::kShift) == 0)
        SnapTrackPoint(m_track.current);
    AutoScroll(clientPoint);
    SetFeedbackLine(true);
    m_track.drawn = true;
    CTQDrawObject* object = nullptr;
    int part = -1;
    const int code = HitTestClient(clientPoint, object, part);
    m_targetPin = nullptr;
    m_refusedPin = nullptr;
    m_freePointAllowed = false;
    if (code == kHitLinkPin) {
        CTQLinkPin* target = object->GetLinkPin(part);
        CTQLinkPin* source = m_newLink->GetSourcePin();
        const bool shaped = source != nullptr && target->CanConnectTo(source) && source->CanConnectTo(target);
        const bool valid = shaped && CanConnectPins(source, target);
        if (valid)
            m_targetPin = target;
        else if (shaped)
            m_refusedPin = target;
        SetCursorKind(valid ? 4 : 1);
    } else {
        m_freePointAllowed = code == kHitNothing || dynamic_cast<CTQDrawLinkObject*>(object) != nullptr;
        SetCursorKind(m_freePointAllowed ? 5 : 1);
    }
    UpdateHover(clientPoint, ClientToDoc(clientPoint), object, code, part);
}

void CTQDrawView::RefuseLinkTrack()
{
    CTQLinkPin* source = m_newLink != nullptr ? m_newLink->GetSourcePin() : nullptr;
    CTQLinkPin* target = m_refusedPin;
    m_track.cancelled = true;
    FinishLinkTrack();
    if (source != nullptr && target != nullptr)
        OnLinkRefused(source, target);
}

void CTQDrawView::FinishLinkTrack()
{
    m_trackState = TrackState::Idle;
    m_refusedPin = nullptr;
    SetFeedbackLine(false);
    std::unique_ptr<CTQDrawLinkObject> link(m_newLink);
    m_newLink = nullptr;
    CTQLinkPin* target = m_targetPin;
    m_targetPin = nullptr;
    SetCursorKind(0);
    if (!link)
        return;
    if (!m_track.cancelled && target != nullptr) {
        link->ConnectTo(target, UnzoomPoint(m_track.current));
        CTQDrawLinkObject* added = link.release();
        m_history->AddAction(new CTQDrawAction_AddLink(this, added), true);
        return;
    }
    link->CancelCreation();
}

// ---- Other mouse events -----------------------------------------------------------------------

void CTQDrawView::OnLButtonDblClk(CTQPointReal clientPoint, CTQPointReal screenPoint)
{
    CTQDrawObject* object = nullptr;
    int part = -1;
    const CTQPointReal doc = ClientToDoc(clientPoint);
    HitTest(doc, object, part);
    if (object != nullptr)
        object->OnDoubleClick(screenPoint, doc);
    else
        OnBackgroundDoubleClick(screenPoint, doc);
}

void CTQDrawView::OnRButtonDown(CTQPointReal clientPoint, int flags)
{
    if (IsTracking()) {
        m_track.UpdateModifierFlags((flags & CTQDrawTrackInfo::kShift) != 0, (flags & CTQDrawTrackInfo::kCtrl) != 0);
        CancelTrack();
        return;
    }
    m_rightClickPoint = ClientToDoc(clientPoint);
    CTQDrawObject* object = nullptr;
    int part = -1;
    const int code = HitTest(m_rightClickPoint, object, part);
    m_rightClickObject = object;
    m_rightClickPart = part;
    m_rightClickCode = code;
    if (object == nullptr || code == kHitNothing) {
        DeselectAll();
    } else if (!object->IsSelected()) {
        if ((flags & CTQDrawTrackInfo::kCtrl) == 0)
            DeselectAll();
        Select(object);
    }
    m_rightCapture = true;
}

void CTQDrawView::OnRButtonUp(CTQPointReal clientPoint, CTQPointReal screenPoint)
{
    if (!m_rightCapture)
        return;
    m_rightCapture = false;
    (void)clientPoint;
    ShowContextMenu(screenPoint, ClientToDoc(clientPoint));
}

void CTQDrawView::ShowContextMenu(CTQPointReal screenPoint, CTQPointReal docPoint)
{
    CTQOwnedCommandSet set = BuildCommandSet(m_rightClickPoint, m_rightClickObject, m_rightClickCode, m_rightClickPart);
    m_contextCommandMap.clear();
    std::vector<CTQDrawCommand*> stack(set->GetCommands().begin(), set->GetCommands().end());
    while (!stack.empty()) {
        CTQDrawCommand* c = stack.back();
        stack.pop_back();
        m_contextCommandMap[c->GetId()] = c;
        for (CTQDrawCommand* sub : c->GetSubCommands().GetCommands())
            stack.push_back(sub);
    }
    m_contextMenuActive = true;
    m_contextMenuPoint = docPoint;
    int chosen = 0;
    try {
        if (m_host != nullptr)
            chosen = m_host->TrackPopupMenu(*this, *set, {RoundPixel(screenPoint.x), RoundPixel(screenPoint.y)});
        if (chosen != 0)
            OnCommand(chosen);
    } catch (...) {
        m_contextMenuActive = false;
        m_contextCommandMap.clear();
        throw;
    }
    m_contextMenuActive = false;
    m_contextCommandMap.clear();
}

void CTQDrawView::OnSetCursor(CTQPointReal clientPoint)
{
    if (IsTracking())
        return;
    CTQDrawObject* object = nullptr;
    int part = -1;
    const int code = HitTestClient(clientPoint, object, part);
    SetCursorKind(object != nullptr ? object->GetCursorKind(code, part) : 0);
}

void CTQDrawView::UpdateHover(CTQPointReal clientPoint, CTQPointReal docPoint, CTQDrawObject* object, int code,
                              int part)
{
    if (object == m_rightClickObject && code == m_rightClickCode && part == m_rightClickPart)
        return;
    CTQString text;
    const bool shown = object != nullptr && object->GetToolTip(docPoint, code, part, text);
    ShowToolTip(shown ? text.GetString() : nullptr, clientPoint);
}

void CTQDrawView::ShowToolTip(const char* text, CTQPointReal clientPoint)
{
    if (m_host != nullptr)
        m_host->ShowToolTip(*this, text, {RoundPixel(clientPoint.x), RoundPixel(clientPoint.y)});
}

// ---- Keyboard ---------------------------------------------------------------------------------

bool CTQDrawView::OnKeyDown(int key, int flags)
{
    if (m_trackState == TrackState::Link) {
        if (key == VK_ESCAPE) {
            m_track.cancelled = true;
            FinishLinkTrack();
        }
        return true;
    }
    if (IsTracking()) {
        if (key == kVkControl && m_track.hitCode == kHitBody)
            SetCursorKind(10);
        else if (key == VK_ESCAPE) {
            m_track.UpdateModifierFlags((flags & CTQDrawTrackInfo::kShift) != 0,
                                        (flags & CTQDrawTrackInfo::kCtrl) != 0);
            CancelTrack();
        }
        return true;
    }
    if (key == VK_ESCAPE) {
        DeselectAll();
        return true;
    }
    if (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN)
        return false;
    if (!m_editMode) {
        Beep();
        return true;
    }
    const bool shift = (flags & CTQDrawTrackInfo::kShift) != 0;
    const double stepX = shift ? 1.0 : m_gridStep.x;
    const double stepY = shift ? 1.0 : m_gridStep.y;
    CTQPointReal delta{0, 0};
    if (key == VK_LEFT)
        delta.x = -stepX;
    else if (key == VK_RIGHT)
        delta.x = stepX;
    else if (key == VK_UP)
        delta.y = -stepY;
    else
        delta.y = stepY;
    m_history->AddAction(new CTQDrawAction_SelMove(this, delta, !shift), true);
    MoveObjects(delta, true, !shift);
    return true;
}

void CTQDrawView::OnKeyUp(int key, int /*flags*/)
{
    if (IsTracking() && key == kVkControl && m_cursorKind == 10)
        SetCursorKind(2);
}

// ---- Text in a rectangle ----------------------------------------------------------------------

CTQTextInRectLayout LayoutTextInRect(const CTQTextInRect& text)
{
    CTQTextInRectLayout layout;
    double w = text.rect.right - text.rect.left;
    double h = text.rect.bottom - text.rect.top;
    if (text.orientation == 2 || text.orientation == 4)
        std::swap(w, h);
    layout.width = RoundPixel(w);
    layout.height = RoundPixel(h);
    layout.area = {RoundPixel(text.marginX), RoundPixel(text.marginY), RoundPixel(w - text.marginX),
                   RoundPixel(h - text.marginY)};
    layout.empty = text.text == nullptr || *text.text == 0 || layout.area.left >= layout.area.right ||
                   layout.area.top >= layout.area.bottom;
    return layout;
}

CTQRect PlaceTextBox(const CTQRect& area, int textHeight, int vAlign)
{
    const int h = std::min(textHeight, area.bottom - area.top);
    switch (vAlign) {
    case 0: return {area.left, area.top, area.right, area.top + h};
    case 1: return {area.left, area.bottom - h, area.right, area.bottom};
    case 2: {
        const int top = area.top + (area.bottom - area.top - h) / 2;
        return {area.left, top, area.right, top + h};
    }
    default: return area;
    }
}

namespace {

CTQTextMeasurer& TextMeasurer()
{
    static CTQTextMeasurer measurer;
    return measurer;
}

}  // namespace

void SetTextMeasurer(CTQTextMeasurer measurer) { TextMeasurer() = std::move(measurer); }

const CTQTextMeasurer& GetTextMeasurer() { return TextMeasurer(); }

void CTQDrawView::DrawTextInRect(IDrawSurface& surface, const CTQTextInRect& text) const
{
    if (LayoutTextInRect(text).empty)
        return;
    surface.DrawTextInRect(text, m_zoom);
}
