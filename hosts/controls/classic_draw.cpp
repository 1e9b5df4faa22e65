#include "hosts/controls/classic_draw.h"

#include <algorithm>

#include "hosts/controls/controls_library.h"

namespace tqc {

namespace {

int Width(const CTQRect& r) { return r.right - r.left; }
int Height(const CTQRect& r) { return r.bottom - r.top; }

CTQRect Deflate(const CTQRect& r, int d)
{
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}

// The colours of one pixel ring of an edge: top-left, bottom-right.
struct Ring {
    std::int32_t topLeft;
    std::int32_t bottomRight;
};

// A down-pointing triangle centred in the rectangle.
void DrawDownArrow(QPainter& painter, const CTQRect& r, COLORREF color)
{
    const int size = std::max(2, std::min(Width(r), Height(r)) / 3);
    const int left = r.left + (Width(r) - (2 * size - 1)) / 2;
    const int top = r.top + (Height(r) - size) / 2;
    for (int row = 0; row < size; ++row)
        FillSolidRect(painter, {left + row, top + row, left + 2 * size - 1 - row, top + row + 1}, color);
}

}  // namespace

void FillSolidRect(QPainter& painter, const CTQRect& rect, COLORREF color)
{
    if (Width(rect) > 0 && Height(rect) > 0)
        painter.fillRect(QRect(rect.left, rect.top, Width(rect), Height(rect)), ToQColor(color));
}

void Draw3dRect(QPainter& painter, const CTQRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(painter, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSolidRect(painter, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSolidRect(painter, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    FillSolidRect(painter, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

void FrameRect(QPainter& painter, const CTQRect& rect, COLORREF color)
{
    Draw3dRect(painter, rect, color, color);
}

CTQRect DrawEdge(QPainter& painter, const CTQRect& rect, Edge edge)
{
    Ring outer{};
    Ring inner{};
    switch (edge) {
    case Edge::Raised:
        outer = {COLOR_3DLIGHT, COLOR_3DDKSHADOW};
        inner = {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
        break;
    case Edge::Sunken:
        outer = {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
        inner = {COLOR_3DDKSHADOW, COLOR_3DLIGHT};
        break;
    case Edge::Etched:
        outer = {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
        inner = {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
        break;
    }
    Draw3dRect(painter, rect, tqc::GetSysColor(outer.topLeft), tqc::GetSysColor(outer.bottomRight));
    Draw3dRect(painter, Deflate(rect, 1), tqc::GetSysColor(inner.topLeft), tqc::GetSysColor(inner.bottomRight));
    return Deflate(rect, 2);
}

void DrawEtchedLine(QPainter& painter, int x, int top, int bottom, bool flat)
{
    if (flat) {
        FillSolidRect(painter, {x, top, x + 1, bottom}, tqc::GetSysColor(COLOR_GRAYTEXT));
        return;
    }
    FillSolidRect(painter, {x, top, x + 1, bottom}, tqc::GetSysColor(COLOR_BTNSHADOW));
    FillSolidRect(painter, {x + 1, top, x + 2, bottom}, tqc::GetSysColor(COLOR_BTNHIGHLIGHT));
}

void DrawPushButtonFrame(QPainter& painter, const CTQRect& rect, bool pushed)
{
    FillSolidRect(painter, rect, tqc::GetSysColor(COLOR_BTNFACE));
    if (pushed) {
        FrameRect(painter, rect, tqc::GetSysColor(COLOR_3DDKSHADOW));
        FrameRect(painter, Deflate(rect, 1), tqc::GetSysColor(COLOR_BTNSHADOW));
    } else {
        DrawEdge(painter, rect, Edge::Raised);
    }
}

void DrawDropButton(QPainter& painter, const CTQRect& rect, bool pushed, bool inactive)
{
    FillSolidRect(painter, rect, tqc::GetSysColor(COLOR_BTNFACE));
    CTQRect arrow = Deflate(rect, 2);
    if (pushed) {
        FrameRect(painter, rect, tqc::GetSysColor(COLOR_BTNSHADOW));
        arrow = {arrow.left + 1, arrow.top + 1, arrow.right + 1, arrow.bottom + 1};
    } else {
        DrawEdge(painter, rect, Edge::Raised);
    }
    if (inactive) {
        DrawDownArrow(painter, {arrow.left + 1, arrow.top + 1, arrow.right + 1, arrow.bottom + 1},
                      tqc::GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawDownArrow(painter, arrow, tqc::GetSysColor(COLOR_BTNSHADOW));
    } else {
        DrawDownArrow(painter, arrow, tqc::GetSysColor(COLOR_BTNTEXT));
    }
}

void DrawFocusRect(QPainter& painter, const CTQRect& r)
{
    if (Width(r) <= 0 || Height(r) <= 0)
        return;
    painter.save();
    QPen pen(ToQColor(tqc::GetSysColor(COLOR_WINDOWTEXT)), 1);
    pen.setDashPattern({1.0, 1.0});
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRect(QRectF(r.left + 0.5, r.top + 0.5, Width(r) - 1, Height(r) - 1));
    painter.restore();
}

}  // namespace tqc
