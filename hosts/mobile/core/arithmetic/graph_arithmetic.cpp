#include "hosts/mobile/core/arithmetic/graph_arithmetic.h"

#include <algorithm>
#include <cmath>

namespace Qev::mobile::graph {

std::vector<int> gridLinePositions(int length, int bands)
{
    std::vector<int> positions;
    if (bands < 1 || length < 1)
        return positions;
    const float step = static_cast<float>(length) / static_cast<float>(bands);
    if (bands > length) {
        // Steps below a pixel put a line on every pixel from the first step
        // on: each once, however many bands (a count of 2000000000 would
        // otherwise repeat every position millions of times).
        for (int position = static_cast<int>(std::lround(step)); position < length; ++position)
            positions.push_back(position);
        return positions;
    }
    for (int i = 1;; ++i) {
        const int position = static_cast<int>(std::lround(step * static_cast<float>(i)));
        if (position >= length)
            break;
        positions.push_back(position);
    }
    return positions;
}

bool widenToHold(Axis& axis, double value)
{
    if (!std::isfinite(value))
        return false;
    if (value < axis.minimum) {
        axis.minimum = value;
        return true;
    }
    if (value > axis.maximum) {
        axis.maximum = value;
        return true;
    }
    return false;
}

void roundOutwards(Axis& axis)
{
    const double range = std::abs(axis.maximum - axis.minimum);
    const double step = range == 0.0 ? 1.0 : std::pow(10.0, std::ceil(std::log10(range))) / 10.0;
    axis.minimum = std::floor(axis.minimum / step) * step;
    axis.maximum = std::ceil(axis.maximum / step) * step;
}

Widened autoscale(const std::vector<Curve>& curves, Axis& x, bool scaleX, Axis& y, bool scaleY)
{
    Widened widened;
    if (!scaleX && !scaleY)
        return widened;
    for (const Curve& curve : curves)
        for (const Point& point : curve) {
            if (scaleX && widenToHold(x, point.x))
                widened.x = true;
            if (scaleY && widenToHold(y, point.y))
                widened.y = true;
        }
    if (widened.x)
        roundOutwards(x);
    if (widened.y)
        roundOutwards(y);
    return widened;
}

double limitZoom(double zoom) { return std::clamp(zoom, kMinimumZoom, kMaximumZoom); }
double zoomedIn(double zoom) { return limitZoom(zoom + kZoomStep); }
double zoomedOut(double zoom) { return limitZoom(zoom - kZoomStep); }

double zoomForArea(double zoom, int viewWidth, int viewHeight, int areaWidth, int areaHeight)
{
    if (areaWidth <= 0 || areaHeight <= 0)
        return zoom;
    const double fill = std::max(static_cast<double>(viewHeight) / areaHeight, static_cast<double>(viewWidth) / areaWidth);
    return limitZoom(fill * zoom);
}

int plotLength(int viewLength, double zoom) { return static_cast<int>(std::lround(viewLength * zoom)); }

int timerInterval(double intervalMs, int plotWidth, double zoom)
{
    const double perPixel = intervalMs / plotWidth / zoom;
    if (plotWidth < 1 || std::isnan(perPixel))
        return kLongestTimerIntervalMs;
    return static_cast<int>(std::lround(std::clamp(perPixel, double(kShortestTimerIntervalMs), double(kLongestTimerIntervalMs))));
}

int pixelAlong(double value, const Axis& axis, int length)
{
    const double extent = axis.maximum - axis.minimum;
    if (extent == 0.0)
        return 0;
    const double pixel = std::round((value - axis.minimum) / extent * length);
    // Far outside the plot is as good as a screen's width outside it.
    constexpr double kFar = 1 << 24;
    return std::isnan(pixel) ? 0 : static_cast<int>(std::clamp(pixel, -kFar, kFar));
}

std::vector<PixelPoint> curvePixels(const Curve& curve, const Axis& x, const Axis& y, int plotWidth, int plotHeight,
                                    bool keepColumns)
{
    std::vector<PixelPoint> pixels;
    for (const Point& point : curve) {
        const PixelPoint pixel{pixelAlong(point.x, x, plotWidth), plotHeight - pixelAlong(point.y, y, plotHeight)};
        if (!pixels.empty() && pixel.x == pixels.back().x && (!keepColumns || pixel.y == pixels.back().y))
            continue;
        pixels.push_back(pixel);
    }
    return pixels;
}

PixelPoint measureLabelPosition(int mx, int my, int plotWidth, int plotHeight)
{
    constexpr int kGap = 20;
    return {mx + kGap + kMeasureLabelWidth > plotWidth ? mx - kGap - kMeasureLabelWidth : mx + kGap,
            my + kGap + kMeasureLabelHeight > plotHeight ? my - kGap - kMeasureLabelHeight : my + kGap};
}

Axis advanceTimeCurves(std::vector<Curve>& curves, double nowMs, double intervalMs, double lastSampleMs,
                       int timerIntervalMs)
{
    const double left = nowMs - intervalMs;
    for (Curve& curve : curves) {
        if (nowMs - lastSampleMs > timerIntervalMs && !curve.empty()) {
            const std::size_t n = curve.size();
            if (n >= 2 && curve[n - 1].y == curve[n - 2].y)
                curve.back().x = nowMs;
            else
                curve.push_back({nowMs, curve.back().y});
        }
        while (curve.size() >= 2 && curve[1].x < left)
            curve.pop_front();
        if (curve.size() >= 2 && curve[0].x < left) {
            const Point p = curve[0];
            const Point n = curve[1];
            curve[0] = {left, p.y + (n.y - p.y) * (left - p.x) / (n.x - p.x)};
        }
    }
    return {left, nowMs};
}

void trimTrail(std::deque<double>& sampleTimesMs, std::vector<Curve>& curves, double nowMs, double intervalMs)
{
    if (sampleTimesMs.size() < 2)
        return;
    const double oldest = nowMs - intervalMs;
    std::size_t removed = 0;
    while (sampleTimesMs.size() > 1 && sampleTimesMs.front() < oldest) {
        sampleTimesMs.pop_front();
        ++removed;
    }
    for (Curve& curve : curves)
        curve.erase(curve.begin(), curve.begin() + static_cast<std::ptrdiff_t>(std::min(removed, curve.size())));
}

}  // namespace Qev::mobile::graph
