#pragma once
// Where the patch view's widget tests put the mouse: points of the canvas's
// objects in its client pixels.
#include <QPoint>

#include <cmath>

#include "hosts/editor/canvas/draw_object.h"
#include "hosts/editor/canvas/draw_view.h"

namespace qev::editor::testing {

// A point of the canvas's document in its client pixels (zoom and scroll applied).
inline QPoint ClientPoint(const CTQDrawView& canvas, CTQPointReal point)
{
    const CTQPointReal at = canvas.CanvasToClient(canvas.ZoomPoint(point));
    return QPoint(int(std::lround(at.x)), int(std::lround(at.y)));
}

// The centre of a rectangle of the canvas's document in its client pixels.
inline QPoint ClientCentre(const CTQDrawView& canvas, const CTQRectReal& rect)
{
    return ClientPoint(canvas, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

// The centre of a link pin's indicator in the canvas's client pixels, where a
// click starts or ends a link.
inline QPoint ClientPoint(const CTQDrawView& canvas, const CTQLinkPin* pin)
{
    return ClientCentre(canvas, pin->GetIndicator());
}

}  // namespace qev::editor::testing
