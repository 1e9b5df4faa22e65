#include "hosts/controls/model/numeric.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "common/base/exceptions.h"

namespace tqc {

namespace {

constexpr std::int32_t kDefaultPixelsPerInch = 96;
constexpr double kPointsPerInch = 72.0;

// One screen resolution for the editor and the controls library alike.
std::atomic<std::int32_t> g_screenPixelsPerInch{kDefaultPixelsPerInch};

std::int32_t PixelsPerInch(const TQDeviceMetrics* device) noexcept
{
    return device != nullptr ? device->pixelsPerInchY : g_screenPixelsPerInch.load(std::memory_order_relaxed);
}

}  // namespace

double RoundHalfUp(double x) noexcept
{
    double whole = 0;
    const double fraction = std::modf(x, &whole);
    return fraction >= 0.5 ? whole + 1 : whole;
}

std::int32_t DoubleToInt32(double x) noexcept
{
    // Every double in (-2^31 - 1, 2^31) has its whole part in range; NaN fails both tests.
    if (x > -2147483649.0 && x < 2147483648.0)
        return static_cast<std::int32_t>(x);
    return INT32_MIN;
}

std::int64_t DoubleToInt64(double x) noexcept
{
    // -2^63 is the lowest double whose whole part is in range.
    if (x >= -9223372036854775808.0 && x < 9223372036854775808.0)
        return static_cast<std::int64_t>(x);
    return INT64_MIN;
}

const char* Int64Format() noexcept { return "%I64i"; }

TQDeviceMetrics GetScreenMetrics() noexcept { return {g_screenPixelsPerInch.load(std::memory_order_relaxed)}; }

void SetScreenMetrics(const TQDeviceMetrics& metrics)
{
    if (metrics.pixelsPerInchY <= 0)
        throw CTQLogicException();
    g_screenPixelsPerInch.store(metrics.pixelsPerInchY, std::memory_order_relaxed);
}

double HeightToPoints(std::int32_t height, const TQDeviceMetrics* device) noexcept
{
    return std::fabs(-static_cast<double>(height) * kPointsPerInch / PixelsPerInch(device));
}

std::int32_t PointsToHeight(double points, const TQDeviceMetrics* device) noexcept
{
    const std::int64_t height = DoubleToInt32(PixelsPerInch(device) * points / kPointsPerInch);
    return static_cast<std::int32_t>(-std::llabs(height));
}

}  // namespace tqc
