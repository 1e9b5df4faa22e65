#pragma once
// Comparing and printing the controls' rectangles in tests.
#include <ostream>

#include "hosts/controls/model/geometry.h"

inline bool operator==(const CTQRect& a, const CTQRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const CTQRect& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
