#pragma once
// The image regions of the dispatcher as the graphics layer's rectangles.
#include "common/graphics/rects.h"
#include "qev/BaseValueTypes.h"

namespace Qev {

inline IntRect ToRect(const ROI_2D_INT& r) { return IntRect{r.x, r.y, r.width, r.height}; }
inline ROI_2D_INT ToRoi(const IntRect& r) { return ROI_2D_INT{r.x, r.y, r.width, r.height}; }
inline ROI_2D_INT Intersect(const ROI_2D_INT& a, const ROI_2D_INT& b) { return ToRoi(IntersectRect(ToRect(a), ToRect(b))); }

}  // namespace Qev
