#pragma once
// The classic look of the controls on a painter: solid fills, 3-D rectangles and
// edges, push-button and drop-button frames, etched separators and dotted focus
// rectangles, in the system colours. Rectangles are right and bottom exclusive.
#include <QPainter>

#include "common/base/export.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/geometry.h"

namespace tqc {

enum class Edge {
    Raised,  // a raised button edge (2 pixels)
    Sunken,  // a sunken field edge (2 pixels)
    Etched,  // an etched groove (2 pixels)
};

QEV_EXPORT void FillSolidRect(QPainter& painter, const CTQRect& rect, COLORREF color);
// One-pixel lines: top and left in one colour, bottom and right in the other.
QEV_EXPORT void Draw3dRect(QPainter& painter, const CTQRect& rect, COLORREF topLeft, COLORREF bottomRight);
// One-pixel frame in one colour.
QEV_EXPORT void FrameRect(QPainter& painter, const CTQRect& rect, COLORREF color);
// A 2-pixel edge around the rectangle; returns the rectangle inside it.
QEV_EXPORT CTQRect DrawEdge(QPainter& painter, const CTQRect& rect, Edge edge);
// A vertical etched line 2 pixels wide from `top` to `bottom` at x (flat: one grey line).
QEV_EXPORT void DrawEtchedLine(QPainter& painter, int x, int top, int bottom, bool flat);
// A push-button frame filled with the face colour: raised, or sunken when pushed.
QEV_EXPORT void DrawPushButtonFrame(QPainter& painter, const CTQRect& rect, bool pushed);
// A drop button with its down arrow: raised, or (pushed) a flat frame with the
// arrow one pixel down and right; inactive draws the arrow greyed.
QEV_EXPORT void DrawDropButton(QPainter& painter, const CTQRect& rect, bool pushed, bool inactive);
// A dotted one-pixel focus rectangle.
QEV_EXPORT void DrawFocusRect(QPainter& painter, const CTQRect& rect);

}  // namespace tqc
