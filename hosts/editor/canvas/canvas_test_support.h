#pragma once
// Fakes for the canvas model's tests: a viewport with a client area and a
// scroll range, a surface that records what is painted, a box object with a
// rectangle and pins.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/editor/canvas/draw_view.h"

inline bool operator==(const CTQPointReal& a, const CTQPointReal& b) { return a.x == b.x && a.y == b.y; }
inline void PrintTo(const CTQPointReal& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace canvas_test {

class FakeViewport : public IDrawViewport {
 public:
    CTQSize client{400, 300};
    CTQPoint scroll{0, 0};
    CTQSize range{0, 0};
    bool shift = false;
    bool ctrl = false;
    int focusTaken = 0;
    int wholeInvalidations = 0;
    std::vector<CTQRect> invalidated;

    CTQSize GetClientSize() const override { return client; }
    CTQPoint GetScrollPosition() const override { return scroll; }
    void SetScrollSizes(CTQSize total) override { range = total; }
    void ScrollToPosition(CTQPoint p) override
    {
        scroll = {std::clamp(p.x, 0, std::max(range.cx - client.cx, 0)),
                  std::clamp(p.y, 0, std::max(range.cy - client.cy, 0))};
    }
    void InvalidateClient(const CTQRect* rect, bool /*erase*/) override
    {
        if (rect == nullptr)
            ++wholeInvalidations;
        else
            invalidated.push_back(*rect);
    }
    bool HasHorizontalScrollBar() const override { return true; }
    bool HasVerticalScrollBar() const override { return true; }
    void TakeFocus() override { ++focusTaken; }
    bool IsShiftDown() const override { return shift; }
    bool IsCtrlDown() const override { return ctrl; }
    void SetCursorKind(int kind) override { cursor = kind; }
    int cursor = 0;
};

// A frame that records what the view asks of it; the popup menu answers with
// the id set in popupChoice.
class FakeHost : public ICanvasHost {
 public:
    int GetMdiMode() const override { return 0; }
    void ActivateFrame(CTQDrawView&) override {}
    void OnModifiedChanged(CTQDrawView&, bool modified) override { modifiedChanges.push_back(modified); }
    void RebuildEditMenu(CTQDrawView&, CTQDrawCommandSet& commands) override
    {
        ++editMenus;
        editMenuIds.clear();
        for (const CTQDrawCommand* c : commands.GetCommands())
            editMenuIds.push_back(c->GetId());
    }
    int TrackPopupMenu(CTQDrawView&, CTQDrawCommandSet& commands, CTQPoint) override
    {
        popupIds.clear();
        for (const CTQDrawCommand* c : commands.GetCommands())
            popupIds.push_back(c->GetId());
        return popupChoice;
    }
    void ReportError(CTQDrawView&, const std::string& message) override { errors.push_back(message); }
    void ShowToolTip(CTQDrawView&, const char* text, CTQPoint) override { tips.push_back(text != nullptr ? text : "-"); }
    std::vector<std::string> tips;
    void Beep() override { ++beeps; }

    std::vector<bool> modifiedChanges;
    int editMenus = 0;
    std::vector<int> editMenuIds;
    std::vector<int> popupIds;
    int popupChoice = 0;
    std::vector<std::string> errors;
    int beeps = 0;
};

// A queue of posted calls the test drains itself, at most `limit` calls at a
// time (a request posted again forever shows as the limit).
class FakeQueue : public IPostedQueue {
 public:
    void Post(std::function<void()> call) override { calls.push_back(std::move(call)); }
    int RunPending(int limit = 100)
    {
        int ran = 0;
        while (!calls.empty() && ran < limit) {
            auto call = std::move(calls.front());
            calls.erase(calls.begin());
            call();
            ++ran;
        }
        return ran;
    }
    std::vector<std::function<void()>> calls;
};

class RecordingSurface : public IDrawSurface {
 public:
    struct Pixel {
        int x, y;
        COLORREF color;
    };
    struct Shape {
        char kind;  // 'R' round rect, 'F' fill, 'L' polyline
        CTQRect rect;
        std::vector<CTQPoint> points;
        COLORREF color;
        int width;
    };
    std::vector<Pixel> pixels;
    std::vector<Shape> shapes;

    void SetPixel(int x, int y, COLORREF color) override { pixels.push_back({x, y, color}); }
    void RoundRect(const CTQRect& r, int cw, int /*ch*/, COLORREF color) override
    {
        shapes.push_back({'R', r, {}, color, cw});
    }
    void FillRect(const CTQRect& r, COLORREF color) override { shapes.push_back({'F', r, {}, color, 0}); }
    void Polyline(const std::vector<CTQPoint>& points, int width, COLORREF color) override
    {
        shapes.push_back({'L', {}, points, color, width});
    }
    bool RectVisible(const CTQRect&) const override { return true; }
    void FeedbackRect(const CTQRect& r) override { shapes.push_back({'B', r, {}, 0, 0}); }
    void FeedbackLine(CTQPoint a, CTQPoint b) override { shapes.push_back({'D', {}, {a, b}, 0, 0}); }
    void DrawTextInRect(const CTQTextInRect& text, double zoom) override
    {
        shapes.push_back({'T', RoundRectReal(text.rect), {}, text.textColor, RoundPixel(zoom * 100)});
    }
};

// A box: its rectangle is its position and size; the eight resize handles
// follow it.
class Box : public CTQDrawObject {
 public:
    explicit Box(CTQRectReal r = {0, 0, 40, 30}) : m_size{r.right - r.left, r.bottom - r.top}
    {
        SetPosValue({r.left, r.top});
    }
    void RecalcBounds() override
    {
        CTQDrawObject::RecalcBounds();
        const CTQPointReal p = GetPos();
        tqc::UnionRect(m_rect, m_rect, {p.x, p.y, p.x + m_size.cx, p.y + m_size.cy});
    }
    CTQSizeReal m_size;
};

// A box that can be dragged and resized: eight handles (types 1-8 clockwise
// from the top left corner) around its rectangle, a dotted outline as drag
// feedback, the move or resize applied at the end of the drag.
class TrackedBox : public CTQDrawObject {
 public:
    explicit TrackedBox(CTQRectReal r = {0, 0, 48, 36}) : m_box(r)
    {
        SetPosValue({r.left, r.top});
        for (int type = 1; type <= 8; ++type)
            AddDragPin(type, HandlePoint(type));
    }
    CTQRectReal Box() const
    {
        const CTQPointReal p = GetPos();
        return {p.x, p.y, p.x + m_box.right - m_box.left, p.y + m_box.bottom - m_box.top};
    }
    void RecalcBounds() override
    {
        for (int type = 1; type <= 8 && DragPinCount() == 8; ++type)
            GetDragPin(type - 1)->SetPos(HandlePoint(type));
        CTQDrawObject::RecalcBounds();
        tqc::UnionRect(m_rect, m_rect, Box());
    }
    void Draw(IDrawSurface& surface) override
    {
        const double z = GetView()->GetZoom();
        const CTQRectReal b = Box();
        surface.FillRect(RoundRectReal({b.left * z, b.top * z, b.right * z, b.bottom * z}), RGB(200, 210, 230));
        CTQDrawObject::Draw(surface);
    }
    // The rectangle the drag gives, in document units.
    CTQRectReal Dragged(const CTQDrawTrackInfo& t) const
    {
        const double z = GetView()->GetZoom();
        const CTQPointReal offset{(t.current.x - t.start.x) / z, (t.current.y - t.start.y) / z};
        CTQRectReal r = Box();
        const bool snap = (t.flags & CTQDrawTrackInfo::kShift) == 0;
        if (t.hitCode == kHitDragPin) {
            GetDragPin(t.index)->ApplyDrag(offset, r, snap);
        } else {
            CTQPointReal p{r.left + offset.x, r.top + offset.y};
            if (snap)
                GetView()->SnapPoints(&p, 1, false);
            r = {p.x, p.y, p.x + r.right - r.left, p.y + r.bottom - r.top};
        }
        return r;
    }
    void Track(CTQDrawTrackInfo& t) override
    {
        const double z = GetView()->GetZoom();
        const CTQRectReal r = Dragged(t);
        GetView()->AddTrackFeedback({r.left * z, r.top * z, r.right * z, r.bottom * z});
    }
    void EndTrack(CTQDrawTrackInfo& t) override
    {
        if (t.cancelled)
            return;
        const CTQRectReal r = Dragged(t);
        BeginUpdate(true);
        CTQDrawAutoUpdateObject bracket(this);
        m_box = r;
        SetPosValue({r.left, r.top});
    }

 private:
    CTQPointReal HandlePoint(int type) const
    {
        static constexpr double kx[9] = {0, 0, 0.5, 1, 1, 1, 0.5, 0, 0};
        static constexpr double ky[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 0.5};
        const CTQRectReal b = Box();
        return {b.left + kx[type] * (b.right - b.left), b.top + ky[type] * (b.bottom - b.top)};
    }
    CTQRectReal m_box;
};

// A box with an input pin on its left edge and an output pin on its right edge.
class PinnedBox : public TrackedBox {
 public:
    explicit PinnedBox(CTQRectReal r) : TrackedBox(r)
    {
        AddLinkPin(1, true, false, true, {r.left - 8, r.top + 8, r.left, r.top + 24});
        AddLinkPin(3, false, true, true, {r.right, r.top + 8, r.right + 8, r.top + 24});
        GetLinkPin(0)->SetColor(RGB(0, 0, 160));
        GetLinkPin(1)->SetColor(RGB(0, 120, 0));
    }
};

}  // namespace canvas_test
