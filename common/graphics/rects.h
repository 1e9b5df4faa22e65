#pragma once
// Rectangles and points in integer and real form, and the letterboxing that
// places a picture of one size inside a window or image of another while
// keeping its aspect ratio.
//
// Rectangles are (x, y, width, height); points double as sizes (width, height).
// Real rectangles usually hold coordinates relative to a frame (0..1).
#include <cstdint>

#include "common/drawing/geometry.h"

namespace Qev {

struct IntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(const IntPoint&, const IntPoint&) = default;
};

// Real points and rectangles are the drawing layer's.
using RealPoint = tqc::draw::PointD;

struct IntRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend constexpr bool operator==(const IntRect&, const IntRect&) = default;
};

using RealRect = tqc::draw::RectD;

// Letterbox modes, as the kernel's letterbox-mode parameter names them. The first
// word places the picture horizontally when the mattes go left and right, the
// second vertically when they go above and below; None on an axis stretches the
// picture over the whole target on that axis.
enum LetterboxMode : std::int32_t {
    LETTERBOX_NONE = 0,
    LETTERBOX_CENTER_MIDDLE = 1,
    LETTERBOX_NONE_TOP = 2,
    LETTERBOX_NONE_MIDDLE = 3,
    LETTERBOX_NONE_BOTTOM = 4,
    LETTERBOX_LEFT_NONE = 5,
    LETTERBOX_LEFT_TOP = 6,
    LETTERBOX_LEFT_MIDDLE = 7,
    LETTERBOX_LEFT_BOTTOM = 8,
    LETTERBOX_CENTER_NONE = 9,
    LETTERBOX_CENTER_TOP = 10,
    LETTERBOX_CENTER_BOTTOM = 11,
    LETTERBOX_RIGHT_NONE = 12,
    LETTERBOX_RIGHT_TOP = 13,
    LETTERBOX_RIGHT_MIDDLE = 14,
    LETTERBOX_RIGHT_BOTTOM = 15,
};
inline constexpr std::int32_t kLetterboxModeCount = 16;

// The parameter's name of a mode ("No letterbox", "CenterMiddle", ...); null
// for a number that is no mode.
const char* LetterboxModeName(std::int32_t mode);

IntRect MakeRect(IntPoint origin, IntPoint size);
RealRect MakeRealRect(RealPoint origin, RealPoint size);
IntPoint MakePoint(std::int32_t x, std::int32_t y);
RealPoint MakePoint(double x, double y);

// The rectangle spanned by two corners in any order.
IntRect RectFromPoints(IntPoint p1, IntPoint p2);
RealRect RectFromPoints(RealPoint p1, RealPoint p2);

// The common part of two rectangles; all zero when they do not meet. Touching
// rectangles give a zero-width or zero-height rectangle on the common edge.
IntRect IntersectRect(const IntRect& a, const IntRect& b);
RealRect IntersectRealRect(const RealRect& a, const RealRect& b);

// Integer forms: width or height below 1; real forms: width or height not above 0.
bool IsEmptyRect(const IntRect& r);
bool IsEmptyRealRect(const RealRect& r);
bool IsEmptySize(IntPoint size);
bool IsEmptyRealSize(RealPoint size);

// Width / height.
double AspectRatio(const IntRect& r);
double AspectRatio(const RealRect& r);
double AspectRatio(IntPoint size);
double AspectRatio(RealPoint size);

// A relative rectangle or point scaled to a w x h frame, truncated toward zero.
IntRect ScaleRect(const RealRect& r, std::int32_t w, std::int32_t h);
IntPoint ScalePoint(RealPoint p, std::int32_t w, std::int32_t h);
// The inverse: each coordinate divided by the frame's width or height.
RealRect NormalizeRect(const IntRect& r, std::int32_t w, std::int32_t h);
RealPoint NormalizePoint(IntPoint p, std::int32_t w, std::int32_t h);

// A relative rectangle placed in a frame, and an absolute one made relative to it.
IntRect RelativeToAbsoluteRect(const RealRect& rel, const IntRect& frame);
RealRect AbsoluteToRelativeRect(const IntRect& r, const IntRect& frame);

// Euclidean distance between two points.
double PointSeparation(IntPoint p1, IntPoint p2);
double PointSeparation(RealPoint p1, RealPoint p2);

// Where a source picture goes in a target by a letterbox mode. Mode 0 gives the
// target; a number above 15 (or below 0) gives the source unchanged. An empty
// source has no aspect ratio to keep and is stretched over the target.
IntRect LetterboxRect(const IntRect& source, const IntRect& target, std::int32_t mode);

// The part of the source (within its clip) that a letterboxed display shows
// within the target's clip, and where it goes. When nothing can be shown (an
// empty source or placement) both results are all zero.
void ComputeLetterboxedRects(const IntRect& source, const IntRect& sourceClip, const IntRect& target,
                             const IntRect& targetClip, std::int32_t mode, IntRect& visibleSource,
                             IntRect& destination);

// The matte strips around an inner rectangle within an outer one, in the order
// left, right, top, bottom; a strip narrower than nothing has size 0. The first
// `count` entries of `mattes` get a zero size first; entries beyond the fourth
// keep only that. Returns the number of entries that hold a matte result, at
// most 8 (0 when count is not above 0).
std::int32_t GetMatteRects(const IntRect& inner, const IntRect& outer, IntRect* mattes, std::int32_t count);
std::int32_t GetMatteRealRects(const RealRect& inner, const RealRect& outer, RealRect* mattes, std::int32_t count);

}  // namespace Qev
