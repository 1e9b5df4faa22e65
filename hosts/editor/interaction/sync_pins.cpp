#include "hosts/editor/interaction/sync_pins.h"

#include "hosts/editor/canvas/draw_view.h"

std::vector<CTQPoint> SyncPinPolygon(const CTQRect& rect, int w, int h, int orientation, bool output)
{
    if (orientation < 1 || orientation > 4) return {};
    int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    if (output) {
        if (orientation == 1) --L, --R;
        if (orientation == 2) --T, --B;
    } else if (orientation == 1 || orientation == 3) {
        --R;
    } else {
        --B;
    }
    switch (orientation) {
    case 1: return {{L, T}, {R - w, T}, {R, T + h}, {R, B - h}, {R - w, B}, {L, B}};
    case 2: return {{L, T}, {R, T}, {R, B - h}, {R - w, B}, {L + w, B}, {L, B - h}};
    case 3: return {{L + w, T}, {R, T}, {R, B}, {L + w, B}, {L, B - h}, {L, T + h}};
    default: return {{L + w, T}, {R - w, T}, {R, T + h}, {R, B}, {L, B}, {L, T + h}};
    }
}

COLORREF SyncPinColour(bool ownerSelected, bool ownerEditable, COLORREF pinColour)
{
    if (ownerSelected) return RGB(255, 0, 0);
    return ownerEditable ? pinColour : RGB(100, 100, 100);
}

CSyncPin::CSyncPin(CTQDrawObject* owner, bool output)
    : CTQLinkPin(owner, 1, !output, output, true), m_output(output)
{
    SetColor(0);
    SetConnectable(false);
}

void CSyncPin::SetVisible(bool visible)
{
    SetConnectable(visible);
    if (visible == m_visible) return;
    m_visible = visible;
    Invalidate(true);
}

void CSyncPin::Draw(IDrawSurface& surface)
{
    if (!m_visible) return;
    CTQDrawObject* owner = GetOwner();
    const COLORREF colour =
        tqc::TranslateColor(SyncPinColour(owner->IsSelected(), owner->IsEditable(), GetColor()), nullptr, CLR_DEFAULT);
    const CTQDrawView* view = owner->GetView();
    const double zoom = view ? view->GetZoom() : 1.0;
    const CTQRectReal& r = GetRect();
    const CTQRect pixels = RoundRectReal({r.left * zoom, r.top * zoom, r.right * zoom, r.bottom * zoom});
    const int bevel = RoundPixel(kSyncPinBevel * zoom);
    const std::vector<CTQPoint> points = SyncPinPolygon(pixels, bevel, bevel, GetSide(), m_output);
    if (!points.empty()) surface.Polygon(points, colour, RGB(255, 255, 255));
}
