#pragma once
// Numeric and font-size helpers of the property model: rounding, conversion of
// doubles to whole numbers as x86 processors convert them, and conversion
// between a logical font's character height and its size in points.
#include <cstdint>

#include "common/base/export.h"

namespace tqc {

// The whole part of x (toward zero), plus one when the fractional part, which
// carries the sign of x, is at least 0.5: 2.5 gives 3, -2.5 gives -2, -2.7 -2.
QEV_EXPORT double RoundHalfUp(double x) noexcept;

// x truncated toward zero. NaN, infinities and values whose whole part lies
// outside the target's range give INT32_MIN or INT64_MIN, the "integer
// indefinite" value of an x86 conversion.
QEV_EXPORT std::int32_t DoubleToInt32(double x) noexcept;
QEV_EXPORT std::int64_t DoubleToInt64(double x) noexcept;

// The printf format of 64-bit integers in texts: "%I64i".
QEV_EXPORT const char* Int64Format() noexcept;

// What the font conversions need of a device: its vertical resolution. Logical
// units are the device's pixels, with the origin at the device's origin.
struct TQDeviceMetrics {
    std::int32_t pixelsPerInchY;
};

// The screen's metrics, 96 pixels per inch until the window layer sets the
// screen's own. A resolution of 0 or less throws CTQLogicException.
QEV_EXPORT TQDeviceMetrics GetScreenMetrics() noexcept;
QEV_EXPORT void SetScreenMetrics(const TQDeviceMetrics& metrics);

// A logical font's height in points on a device (null: the screen):
// |height| * 72 / pixels per inch.
QEV_EXPORT double HeightToPoints(std::int32_t height, const TQDeviceMetrics* device = nullptr) noexcept;
// The negative character height of a size in points on a device (null: the
// screen): -trunc(pixels per inch * points / 72). A size whose height leaves the
// 32-bit range gives INT32_MIN.
QEV_EXPORT std::int32_t PointsToHeight(double points, const TQDeviceMetrics* device = nullptr) noexcept;

}  // namespace tqc
