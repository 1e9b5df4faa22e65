#pragma once
// The convex hull and the convexity defects of a contour's stored points,
// computed by OpenCV on the coordinates in thousandths as 32-bit integers
// (each coordinate times 1000 in single precision, truncated toward zero).
// Only this file's implementation sees OpenCV.
#include <deque>
#include <vector>

#include "catalogs/gesture/library/contour_base.h"

namespace KRLibs::contour_detail {

struct CKRThousandths {
    int x = 0;
    int y = 0;
};

struct CKRDefect {
    int deepest = 0;     // index of the deepest point
    double depth = 0.0;  // in the contour's own units
};

// The points in thousandths, in index order. A coordinate whose thousandths
// a 32-bit integer cannot hold (beyond +-2147483, or not a number) throws
// CKRLogicException naming the operation (out is then of no use).
void ToThousandths(const std::deque<CKRContourElement>& elements, std::vector<CKRThousandths>& out,
                   const char* operation);
// The indices of the hull's vertices, clockwise, in OpenCV's order.
void HullIndices(const std::vector<CKRThousandths>& points, std::vector<int>& hull);
// The defects of the points against that hull, in OpenCV's order; none with
// fewer than four points or three hull vertices.
void Defects(const std::vector<CKRThousandths>& points, const std::vector<int>& hull, std::vector<CKRDefect>& out);

}  // namespace KRLibs::contour_detail
