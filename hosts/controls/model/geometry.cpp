#include "hosts/controls/model/geometry.h"

#include <algorithm>
#include <utility>

#include "hosts/controls/model/numeric.h"

namespace tqc {

void NormalizeRect(CTQRectReal& rect) noexcept
{
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
}

bool UnionRect(CTQRectReal& out, const CTQRectReal& a, const CTQRectReal& b) noexcept
{
    const auto isEmpty = [](const CTQRectReal& r) { return r.left == r.right || r.top == r.bottom; };
    if (isEmpty(a))
        out = b;
    else if (isEmpty(b))
        out = a;
    else
        out = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

CTQRect RoundDoubleRect(const CTQRectReal& rect) noexcept
{
    return {DoubleToInt32(RoundHalfUp(rect.left)), DoubleToInt32(RoundHalfUp(rect.top)),
            DoubleToInt32(RoundHalfUp(rect.right)), DoubleToInt32(RoundHalfUp(rect.bottom))};
}

}  // namespace tqc
