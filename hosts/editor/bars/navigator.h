#pragma once
// The navigator bar's overview without the toolkit: where the scaled-down
// patch goes in the overview window, the band beside it that stays in the
// button-face colour, the scale, the frame of the part the patch view shows,
// and the patch point under a click.
#include "hosts/controls/model/geometry.h"

namespace qev::editor {

struct NavigatorLayout {
    // Empty (all zero) when there is nothing to draw.
    CTQRect picture{0, 0, 0, 0};
    // The part of the window the picture leaves; the whole window without a picture.
    CTQRect empty{0, 0, 0, 0};
    // Overview pixels per patch unit; 0 without a picture.
    double scale = 0;
    // The part the view shows, in overview pixels, clipped to the picture.
    CTQRect frame{0, 0, 0, 0};
};

// What the overview needs of the active patch view.
struct NavigatorView {
    // Patch units (the view's unzoomed document size).
    CTQSizeReal docSize{0, 0};
    CTQSize clientSize{0, 0};
    CTQPoint scrollPosition{0, 0};
    double zoom = 1;
};

// `view` null: no active view.
NavigatorLayout LayoutNavigator(CTQSize client, const NavigatorView* view);

// The patch point under an overview point.
CTQPointReal NavigatorPointToPatch(CTQPoint point, double scale);

}  // namespace qev::editor
