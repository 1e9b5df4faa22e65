#pragma once
// The arithmetic of the contour blocks over plain arrays: the discrete
// curvature of a closed polygon, the Gaussian window and the circular
// filter of the contour filter, and the sign-change lobes of the body parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Qev::contour_measures {

struct Point {
    double x, y;
};

// Element j is the curvature at point j + 1 (the last one at point 0), from
// the first and second differences of three consecutive points round the
// closed polygon; 0 where two points are equal. None for fewer than two.
std::vector<double> Curvature(const std::vector<Point>& points);

// The n weights exp(-(i - n/2)^2 / (2 s^2)) normalised to a sum of 1 (all 0
// when every term underflows).
std::vector<double> MakeGaussianWindow(double s, std::int32_t n);
// Element i is the window's sum over values i - n/2 .. i - n/2 + n - 1, the
// indices taken round the closed contour; none when the window is not
// shorter than the values.
std::vector<double> FilterClosed(const std::vector<double>& values, const std::vector<double>& window);

// The positions i of the cyclic list where v[i] and the next value have
// opposite signs, each kept when it is the first or lies at least d after
// the last one kept (a change that is not kept also hides the next
// position).
std::vector<std::size_t> Crossings(const std::vector<double>& v, std::int32_t d);

struct BodyPart {
    std::string label;   // "label_min<rank>" or "label_max<rank>"
    std::size_t position;
    bool minimum;
};
// One point per lobe between kept changes, by rank of the lobes' minima.
std::vector<BodyPart> BodyParts(const std::vector<double>& v, std::int32_t d);

}  // namespace Qev::contour_measures
