#pragma once
// The plain value records and enumerations that the datatypes of catalog
// "base" take and give: rectangles, points, sizes and colours, and the codes of
// interpolation, conversion algorithm, letterbox mode, mirror axis and drawing
// orientation. Plain data, passed by value or by address between modules.
#include <cstdint>

namespace Qev {

// A rectangle in pixels: origin and size (16 bytes).
struct ROI_2D_INT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend constexpr bool operator==(const ROI_2D_INT&, const ROI_2D_INT&) = default;
};

// A rectangle as fractions of an image's width and height.
struct ROI_2D_DOUBLE {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    friend constexpr bool operator==(const ROI_2D_DOUBLE&, const ROI_2D_DOUBLE&) = default;
};

struct POINT_2D_INT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(const POINT_2D_INT&, const POINT_2D_INT&) = default;
};

struct POINT_2D_DOUBLE {
    double x = 0.0;
    double y = 0.0;
    friend constexpr bool operator==(const POINT_2D_DOUBLE&, const POINT_2D_DOUBLE&) = default;
};

struct SIZE_2D_INT {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend constexpr bool operator==(const SIZE_2D_INT&, const SIZE_2D_INT&) = default;
};

// A window or document rectangle: origin and size, as ROI_2D_INT.
using RECT_2D = ROI_2D_INT;

// Red, green and blue, 1.0 being full intensity.
struct RGBCOLOR {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    friend constexpr bool operator==(const RGBCOLOR&, const RGBCOLOR&) = default;
};

enum EInterpolation : std::int32_t {
    INTERPOLATION_NEAREST = 0,
    INTERPOLATION_LINEAR = 1,
    INTERPOLATION_CUBIC = 2,
    INTERPOLATION_SUPER_SAMPLING = 3,
};

// How a pixel-model conversion trades speed for accuracy.
enum EAlgorithm : std::int32_t {
    ALGORITHM_AUTOMATIC = 0,
    ALGORITHM_FAST = 1,
    ALGORITHM_ACCURATE = 2,
};

// A letterbox mode, 0 to 15, in the numbering of the letterbox-mode parameter
// (common/graphics/rects.h names them): 0 stretches over the whole target.
using ELetterboxMode = std::int32_t;

// Mirror axis: the horizontal axis reverses the rows, the vertical one the
// columns. Any other value mirrors nothing.
enum EAxis : std::int32_t {
    AXIS_HORIZONTAL = 0,
    AXIS_VERTICAL = 1,
    AXIS_BOTH = 2,
};

// Row order of a drawing target.
enum EOrientation : std::int32_t {
    ORIENTATION_TOP_DOWN = 0,
    ORIENTATION_BOTTOM_UP = 1,
};

}  // namespace Qev
