#pragma once
// The link pins through which a block view shows the block's sync-in and
// sync-out connections: drawn, while visible, as a rectangle with the two
// corners of its outer side bevelled.
#include <vector>

#include "hosts/editor/canvas/draw_object.h"

// The bevel of a sync pin's corners, canvas units.
inline constexpr double kSyncPinBevel = 2.5;

// The six corners of a sync pin drawn in the pixel rectangle (left, top, right,
// bottom) with a bevel of w x h pixels; the orientation (1..4) names the cut
// side: right, bottom, left, top. Empty for any other orientation. A sync-in
// pin ends one pixel inside its right (1, 3) or bottom (2, 4) edge; a sync-out
// pin is moved one pixel left (1) or up (2) instead.
std::vector<CTQPoint> SyncPinPolygon(const CTQRect& rect, int bevelWidth, int bevelHeight, int orientation,
                                     bool output);
// Red when the owner is selected; the pin's colour when it is editable, else grey.
COLORREF SyncPinColour(bool ownerSelected, bool ownerEditable, COLORREF pinColour);

class CSyncPin : public CTQLinkPin {
 public:
    // Hidden pins are neither drawn nor linked.
    void SetVisible(bool visible);
    bool IsVisible() const noexcept { return m_visible; }
    void Draw(IDrawSurface& surface) override;
    bool HitTest(CTQPointReal point) const override { return m_visible && CTQLinkPin::HitTest(point); }

 protected:
    CSyncPin(CTQDrawObject* owner, bool output);

 private:
    bool m_output;
    bool m_visible = false;
};

class CSyncInPin final : public CSyncPin {
 public:
    explicit CSyncInPin(CTQDrawObject* owner) : CSyncPin(owner, false) {}
};

class CSyncOutPin final : public CSyncPin {
 public:
    explicit CSyncOutPin(CTQDrawObject* owner) : CSyncPin(owner, true) {}
};
