#pragma once
// The arithmetic of the panel's graphs, apart from any window: where the grid
// lines fall, how an autoscaled axis widens, the zoom limits, the refresh
// interval of a time graph, how points become pixels, and how the time and
// trail graphs age their points.
#include <deque>
#include <vector>

namespace Qev::mobile::graph {

inline constexpr double kMinimumZoom = 1.0;
inline constexpr double kMaximumZoom = 10.0;
inline constexpr double kZoomStep = 0.1;
inline constexpr int kShortestTimerIntervalMs = 100;
inline constexpr int kLongestTimerIntervalMs = 500;
inline constexpr int kTrailTimerIntervalMs = 200;

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};
using Curve = std::deque<Point>;

struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};

struct Axis {
    double minimum = 0.0;
    double maximum = 1.0;
    bool operator==(const Axis&) const = default;
};

// Positions of grid lines across a plot `length` pixels long cut into `bands`
// bands: step, 2 step, ... (step = length / bands in single precision), each
// rounded, while below the length. No lines for fewer than 1 band; more bands
// than pixels give each of those positions once (every pixel from the first
// step's on).
std::vector<int> gridLinePositions(int length, int bands);

// Widens the axis to hold `value` (a value that is not finite widens nothing);
// true when it widened.
bool widenToHold(Axis& axis, double value);
// Rounds a widened axis outwards to its step: 10^ceil(log10 range) / 10, or 1
// for a range of 0.
void roundOutwards(Axis& axis);

struct Widened {
    bool x = false;
    bool y = false;
};
// Widens the autoscaled axes to hold every point of every curve, each widened
// axis rounded outwards; the ranges only ever widen.
Widened autoscale(const std::vector<Curve>& curves, Axis& x, bool scaleX, Axis& y, bool scaleY);

double limitZoom(double zoom);
// Zoom after a zoom in or out step.
double zoomedIn(double zoom);
double zoomedOut(double zoom);
// The zoom that makes an area w x h plot pixels fill the view.
double zoomForArea(double zoom, int viewWidth, int viewHeight, int areaWidth, int areaHeight);
// The plot size of a view size at a zoom.
int plotLength(int viewLength, double zoom);

// How often a time graph showing `intervalMs` across `plotWidth` pixels at
// `zoom` refreshes: about once a pixel, within 100..500 ms; a plot narrower
// than 1 pixel (not laid out yet) and an interval that is not a number use 500.
int timerInterval(double intervalMs, int plotWidth, double zoom);

// The pixel of a value on an axis `length` pixels long; an axis with no
// extent, and a result beyond any screen, stay within bounds.
int pixelAlong(double value, const Axis& axis, int length);

// The path's points of a curve: the first point, then every point that moves
// to another pixel column (or, keeping columns, to another pixel).
std::vector<PixelPoint> curvePixels(const Curve& curve, const Axis& x, const Axis& y, int plotWidth, int plotHeight,
                                    bool keepColumns);

// The coordinate label's place (x, y; it is 150 x 50) for the mouse at mx, my
// of a plot: below right of the mouse, or left of / above it near the edges.
PixelPoint measureLabelPosition(int mx, int my, int plotWidth, int plotHeight);
inline constexpr int kMeasureLabelWidth = 150;
inline constexpr int kMeasureLabelHeight = 50;

// One refresh of a time graph at `nowMs`: a silent curve is carried to the
// present, points left of the window's left edge are dropped but one, which
// is moved onto the edge. Returns the new x axis (left edge, now).
Axis advanceTimeCurves(std::vector<Curve>& curves, double nowMs, double intervalMs, double lastSampleMs,
                       int timerIntervalMs);

// One refresh of a trail graph: sample times older than the window are
// dropped from the front (one always stays), and as many points from the
// front of every curve.
void trimTrail(std::deque<double>& sampleTimesMs, std::vector<Curve>& curves, double nowMs, double intervalMs);

}  // namespace Qev::mobile::graph
