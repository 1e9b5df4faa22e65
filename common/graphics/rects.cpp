#include "common/graphics/rects.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

#include "common/graphics/truncation.h"

namespace Qev {

namespace {

// Integer coordinates are summed in 64 bits so that far-off rectangles do not overflow.
template <class T>
using Wide = std::conditional_t<std::is_integral_v<T>, std::int64_t, double>;

template <class T>
T Narrow(Wide<T> value)
{
    return static_cast<T>(value);
}

template <class Rect, class Point>
Rect RectFromCorners(Point p1, Point p2)
{
    const auto [left, right] = std::minmax(p1.x, p2.x);
    const auto [top, bottom] = std::minmax(p1.y, p2.y);
    using T = decltype(Rect::x);
    return {left, top, Narrow<T>(Wide<T>(right) - left), Narrow<T>(Wide<T>(bottom) - top)};
}

template <class Rect>
Rect Intersect(const Rect& a, const Rect& b)
{
    using T = decltype(Rect::x);
    using W = Wide<T>;
    const W left = std::max<W>(a.x, b.x);
    const W top = std::max<W>(a.y, b.y);
    const W right = std::min(W(a.x) + a.width, W(b.x) + b.width);
    const W bottom = std::min(W(a.y) + a.height, W(b.y) + b.height);
    if (right < left || bottom < top)
        return {};
    return {Narrow<T>(left), Narrow<T>(top), Narrow<T>(right - left), Narrow<T>(bottom - top)};
}

template <class T>
bool IsEmptyExtent(T width, T height)
{
    // For integers "below 1" and "not above 0" are the same test.
    return !(width > 0) || !(height > 0);
}

template <class Rect>
std::int32_t Mattes(const Rect& inner, const Rect& outer, Rect* mattes, std::int32_t count)
{
    if (count <= 0 || mattes == nullptr)
        return 0;
    using T = decltype(Rect::x);
    using W = Wide<T>;
    for (std::int32_t k = 0; k < count; ++k) {
        mattes[k].width = 0;
        mattes[k].height = 0;
    }
    const auto strip = [](W extent) { return extent > 0 ? Narrow<T>(extent) : T{}; };
    const W leftExtent = W(inner.x) - outer.x;
    const W topExtent = W(inner.y) - outer.y;
    const T left = strip(leftExtent);
    const T right = strip(W(outer.width) - inner.width - leftExtent);
    const T top = strip(topExtent);
    const T bottom = strip(W(outer.height) - inner.height - topExtent);
    const Rect strips[] = {
        {outer.x, outer.y, left, outer.height},
        {Narrow<T>(W(inner.x) + inner.width), outer.y, right, outer.height},
        {inner.x, outer.y, inner.width, top},
        {inner.x, Narrow<T>(W(inner.y) + inner.height), inner.width, bottom},
    };
    std::copy_n(std::begin(strips), std::min<std::int32_t>(count, 4), mattes);
    constexpr std::int32_t kMatteResults = 8;
    return std::min(count, kMatteResults);
}

enum class Place { None, Start, Center, End };

struct ModeInfo {
    const char* name;
    Place horizontal;  // used when the mattes go left and right
    Place vertical;    // used when the mattes go above and below
};

constexpr ModeInfo kModes[kLetterboxModeCount] = {
    {"No letterbox", Place::None, Place::None},
    {"CenterMiddle", Place::Center, Place::Center},
    {"NoneTop", Place::None, Place::Start},
    {"NoneMiddle", Place::None, Place::Center},
    {"NoneBottom", Place::None, Place::End},
    {"LeftNone", Place::Start, Place::None},
    {"LeftTop", Place::Start, Place::Start},
    {"LeftMiddle", Place::Start, Place::Center},
    {"LeftBottom", Place::Start, Place::End},
    {"CenterNone", Place::Center, Place::None},
    {"CenterTop", Place::Center, Place::Start},
    {"CenterBottom", Place::Center, Place::End},
    {"RightNone", Place::End, Place::None},
    {"RightTop", Place::End, Place::Start},
    {"RightMiddle", Place::End, Place::Center},
    {"RightBottom", Place::End, Place::End},
};

bool IsMode(std::int32_t mode) { return mode >= 0 && mode < kLetterboxModeCount; }

// The start of a picture of `extent` placed along a target span [start, start + span).
std::int32_t PlacedStart(Place place, std::int32_t start, std::int32_t span, std::int32_t extent)
{
    const std::int64_t free = std::int64_t(span) - extent;
    switch (place) {
    case Place::Center:
        return static_cast<std::int32_t>(start + free / 2);
    case Place::End:
        return static_cast<std::int32_t>(start + free);
    default:
        return start;
    }
}

}  // namespace

const char* LetterboxModeName(std::int32_t mode) { return IsMode(mode) ? kModes[mode].name : nullptr; }

IntRect MakeRect(IntPoint origin, IntPoint size) { return {origin.x, origin.y, size.x, size.y}; }
RealRect MakeRealRect(RealPoint origin, RealPoint size) { return {origin.x, origin.y, size.x, size.y}; }
IntPoint MakePoint(std::int32_t x, std::int32_t y) { return {x, y}; }
RealPoint MakePoint(double x, double y) { return {x, y}; }

IntRect RectFromPoints(IntPoint p1, IntPoint p2) { return RectFromCorners<IntRect>(p1, p2); }
RealRect RectFromPoints(RealPoint p1, RealPoint p2) { return RectFromCorners<RealRect>(p1, p2); }

IntRect IntersectRect(const IntRect& a, const IntRect& b) { return Intersect(a, b); }
RealRect IntersectRealRect(const RealRect& a, const RealRect& b) { return Intersect(a, b); }

bool IsEmptyRect(const IntRect& r) { return IsEmptyExtent(r.width, r.height); }
bool IsEmptyRealRect(const RealRect& r) { return IsEmptyExtent(r.width, r.height); }
bool IsEmptySize(IntPoint size) { return IsEmptyExtent(size.x, size.y); }
bool IsEmptyRealSize(RealPoint size) { return IsEmptyExtent(size.x, size.y); }

double AspectRatio(const IntRect& r) { return double(r.width) / double(r.height); }
double AspectRatio(const RealRect& r) { return r.width / r.height; }
double AspectRatio(IntPoint size) { return double(size.x) / double(size.y); }
double AspectRatio(RealPoint size) { return size.x / size.y; }

IntRect ScaleRect(const RealRect& r, std::int32_t w, std::int32_t h)
{
    return {detail::TruncateToInt32(r.x * w), detail::TruncateToInt32(r.y * h), detail::TruncateToInt32(w * r.width), detail::TruncateToInt32(r.height * h)};
}

IntPoint ScalePoint(RealPoint p, std::int32_t w, std::int32_t h) { return {detail::TruncateToInt32(w * p.x), detail::TruncateToInt32(h * p.y)}; }

RealRect NormalizeRect(const IntRect& r, std::int32_t w, std::int32_t h)
{
    return {double(r.x) / w, double(r.y) / h, double(r.width) / w, double(r.height) / h};
}

RealPoint NormalizePoint(IntPoint p, std::int32_t w, std::int32_t h) { return {double(p.x) / w, double(p.y) / h}; }

IntRect RelativeToAbsoluteRect(const RealRect& rel, const IntRect& frame)
{
    return {detail::TruncateToInt32(double(detail::TruncateToInt32(rel.x * frame.width)) + frame.x),
            detail::TruncateToInt32(double(detail::TruncateToInt32(rel.y * frame.height)) + frame.y), detail::TruncateToInt32(rel.width * frame.width),
            detail::TruncateToInt32(rel.height * frame.height)};
}

RealRect AbsoluteToRelativeRect(const IntRect& r, const IntRect& frame)
{
    return {(double(r.x) - frame.x) / frame.width, (double(r.y) - frame.y) / frame.height,
            double(r.width) / frame.width, double(r.height) / frame.height};
}

double PointSeparation(IntPoint p1, IntPoint p2)
{
    return std::hypot(double(p2.x) - p1.x, double(p2.y) - p1.y);
}

double PointSeparation(RealPoint p1, RealPoint p2) { return std::hypot(p2.x - p1.x, p2.y - p1.y); }

IntRect LetterboxRect(const IntRect& source, const IntRect& target, std::int32_t mode)
{
    if (mode == LETTERBOX_NONE)
        return target;
    if (!IsMode(mode))
        return source;
    if (IsEmptyRect(source))
        return target;
    const ModeInfo& info = kModes[mode];
    if (AspectRatio(source) >= AspectRatio(target)) {
        // Mattes above and below: the picture spans the target's width.
        if (info.vertical == Place::None)
            return target;
        const std::int32_t h = detail::TruncateToInt32(double(target.width) / source.width * source.height);
        return {target.x, PlacedStart(info.vertical, target.y, target.height, h), target.width, h};
    }
    // Mattes left and right: the picture spans the target's height.
    if (info.horizontal == Place::None)
        return target;
    const std::int32_t w = detail::TruncateToInt32(double(target.height) / source.height * source.width);
    return {PlacedStart(info.horizontal, target.x, target.width, w), target.y, w, target.height};
}

void ComputeLetterboxedRects(const IntRect& source, const IntRect& sourceClip, const IntRect& target,
                             const IntRect& targetClip, std::int32_t mode, IntRect& visibleSource,
                             IntRect& destination)
{
    visibleSource = {};
    destination = {};
    const IntRect placed = LetterboxRect(source, target, mode);
    if (IsEmptyRect(source) || IsEmptyRect(placed))
        return;

    // The shown part of the source as fractions of the source, carried over to the placement.
    const IntRect shown = IntersectRect(source, sourceClip);
    const double fx = (double(shown.x) - source.x) / source.width;
    const double fy = (double(shown.y) - source.y) / source.height;
    const double fw = double(shown.width) / source.width;
    const double fh = double(shown.height) / source.height;
    const IntRect mapped = {detail::TruncateToInt32(double(placed.x) + detail::TruncateToInt32(placed.width * fx)),
                            detail::TruncateToInt32(double(placed.y) + detail::TruncateToInt32(placed.height * fy)),
                            detail::TruncateToInt32(placed.width * fw), detail::TruncateToInt32(placed.height * fh)};
    destination = IntersectRect(mapped, targetClip);

    // The destination carried back into source coordinates.
    const IntRect back = {
        detail::TruncateToInt32(double(source.x) + detail::TruncateToInt32(double(source.width) * (double(destination.x) - placed.x) / placed.width)),
        detail::TruncateToInt32(double(source.y) + detail::TruncateToInt32(double(source.height) * (double(destination.y) - placed.y) / placed.height)),
        detail::TruncateToInt32(double(source.width) * destination.width / placed.width),
        detail::TruncateToInt32(double(source.height) * destination.height / placed.height)};
    visibleSource = IntersectRect(back, sourceClip);
}

std::int32_t GetMatteRects(const IntRect& inner, const IntRect& outer, IntRect* mattes, std::int32_t count)
{
    return Mattes(inner, outer, mattes, count);
}

std::int32_t GetMatteRealRects(const RealRect& inner, const RealRect& outer, RealRect* mattes, std::int32_t count)
{
    return Mattes(inner, outer, mattes, count);
}

}  // namespace Qev
