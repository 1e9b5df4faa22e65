#pragma once
// Where the patch view's widget tests put the mouse: points of the canvas's
// objects in its client pixels.
#include <QPoint>

#include <cmath>

#include "hosts/editor/canvas/draw_object.h"
#include "hosts/editor/views/patch_view.h"

namespace qev::editor::testing {

// The centre of a link pin's indicator in the canvas's client pixels, where a
// click starts or ends a link.
inline QPoint ClientPoint(CPatchView& canvas, const CTQLinkPin* pin)
{
    const CTQRectReal& indicator = pin->GetIndicator();
    const CTQPointReal at = canvas.CanvasToClient(
        canvas.ZoomPoint({(indicator.left + indicator.right) / 2, (indicator.top + indicator.bottom) / 2}));
    return QPoint(int(std::lround(at.x)), int(std::lround(at.y)));
}

}  // namespace qev::editor::testing
