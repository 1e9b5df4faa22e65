#include "catalogs/gesture/library/contour_hull.h"

#include <opencv2/imgproc.hpp>

namespace KRLibs::contour_detail {

namespace {
// The fixed-point depth of OpenCV's defects: 1/256 of a thousandth.
constexpr double kDepthScale = 256.0 * 1000.0;

// v x 1000 in single precision, truncated toward zero, when an int holds it
// (the floats in [-2^31, 2^31); not a number fails both tests).
bool FitsThousandths(float value, int& out)
{
    const float scaled = value * 1000.0f;
    if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f))
        return false;
    out = static_cast<int>(scaled);
    return true;
}

cv::Mat AsMat(const std::vector<CKRThousandths>& points)
{
    static_assert(sizeof(CKRThousandths) == sizeof(cv::Point));
    return cv::Mat(static_cast<int>(points.size()), 1, CV_32SC2, const_cast<CKRThousandths*>(points.data()));
}
}  // namespace

void ToThousandths(const std::deque<CKRContourElement>& elements, std::vector<CKRThousandths>& out,
                   const char* operation)
{
    out.resize(elements.size());
    auto point = out.begin();
    std::size_t index = 0;
    for (const CKRContourElement& element : elements) {
        if (!FitsThousandths(element.x, point->x) || !FitsThousandths(element.y, point->y))
            throw CKRLogicException("%s -- The coordinates of point %zu lie beyond +-2147483: the convex hull "
                                    "works on thousandths as 32-bit integers, which cannot hold them.\n",
                                    operation, index);
        ++point;
        ++index;
    }
}

void HullIndices(const std::vector<CKRThousandths>& points, std::vector<int>& hull)
{
    hull.clear();
    if (points.empty())
        return;
    cv::convexHull(AsMat(points), hull, /*clockwise=*/true, /*returnPoints=*/false);
}

void Defects(const std::vector<CKRThousandths>& points, const std::vector<int>& hull, std::vector<CKRDefect>& out)
{
    out.clear();
    if (points.size() < 4 || hull.size() < 3)
        return;
    std::vector<cv::Vec4i> defects;
    cv::convexityDefects(AsMat(points), hull, defects);
    out.reserve(defects.size());
    for (const cv::Vec4i& d : defects)
        out.push_back({d[2], static_cast<double>(d[3]) / kDepthScale});
}

}  // namespace KRLibs::contour_detail
