#pragma once
// Fakes for the canvas model's tests: a viewport with a client area and a
// scroll range, a surface that records what is painted, a box object with a
// rectangle and pins.
#include <algorithm>
#include <vector>

#include "hosts/editor/canvas/draw_view.h"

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

}  // namespace canvas_test
