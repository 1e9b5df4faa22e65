// A scrolling graph: 4 series of 1000 samples at 352 x 288, moved on by one
// sample each frame (the X range stays, as in the graphs' Fixed mode, so the
// background is not drawn again), rendered by the graph renderer beside the
// same polylines stroked straight with Cairo over a copy of the same
// background, both without antialiasing, clipped to the plot area.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <deque>
#include <vector>

#include "catalogs/graphs/graph_renderer.h"
#include "common/drawing/image_canvas.h"

namespace {

using namespace Qev;

constexpr int kWidth = 352, kHeight = 288, kSeries = 4, kSamples = 1000;

// The value of series s at sample n: noisy sines of different speeds.
double Value(int s, long n)
{
    return std::sin(n * (0.013 + 0.007 * s)) * 0.8 + 0.15 * std::sin(n * 0.91 + s) + 0.05 * std::sin(n * 3.7);
}

// The series in the graph model, x from 0 to 999 (the newest last).
struct Scroll {
    explicit Scroll(CGraphInfo& info) : info(info)
    {
        info.GetXAxis().SetRangeMode(RANGE_FIXED);
        info.GetYAxis().SetRangeMode(RANGE_FIXED);
        info.GetXAxis().SetRange(0, kSamples);
        info.GetXAxis().SetTickStep(100);
        info.GetYAxis().SetRange(-1.2, 1.2);
        info.GetYAxis().SetTickStep(0.2);
        info.SetNumPlots(kSeries);
        for (int s = 0; s < kSeries; ++s) {
            auto& points = info.GetPlot(std::size_t(s)).AddStroke(true)->points;
            for (int i = 0; i < kSamples; ++i)
                points.push_back({double(i), Value(s, i)});
        }
    }
    // One sample more: the oldest goes and every x moves left by one.
    void Step()
    {
        ++next;
        for (int s = 0; s < kSeries; ++s) {
            auto& points = info.GetPlot(std::size_t(s)).GetStroke(0).points;
            points.pop_front();
            for (GraphPoint& p : points)
                p.x -= 1;
            points.push_back({double(kSamples - 1), Value(s, next + kSamples)});
        }
    }
    CGraphInfo& info;
    long next = 0;
};

// One path through a series' device points, stroked: x and y mapped as
// scale times the value plus offset, rounded to pixel centres.
void StrokeSeries(cairo_t* cr, const CGraphPlot& series, double scaleX, double offsetX, double scaleY,
                  double offsetY)
{
    bool first = true;
    for (const GraphPoint& p : series.GetStrokes()[0]->points) {
        const double x = std::round(p.x * scaleX + offsetX) + 0.5, y = std::round(p.y * scaleY + offsetY) + 0.5;
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_stroke(cr);
}

struct Frame {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 4);
    tqc::draw::ImageView view{pixels.data(), kWidth, kHeight, kWidth * 4, tqc::draw::PixelFormat::Bgrx32};
};

void GraphRenderer(benchmark::State& state)
{
    CGraphInfo info;
    Scroll scroll(info);
    CGraphRenderer renderer(info);
    Frame frame;
    tqc::draw::CTQImageCanvas canvas(frame.view);  // kept from frame to frame, as an overlay keeps it
    renderer.Render(&canvas, {kWidth, kHeight}, 0);
    for (auto _ : state) {
        scroll.Step();
        renderer.Render(&canvas, {kWidth, kHeight}, 0);
        canvas.flush();
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    if (renderer.BackgroundDrawings() != 1)
        state.SkipWithError("the background was drawn again");
}
BENCHMARK(GraphRenderer)->Unit(benchmark::kMicrosecond);

// The same picture with Cairo: the background the renderer drew, copied in,
// then each series as one path through its 1000 device points.
void PlainCairoStroke(benchmark::State& state)
{
    CGraphInfo info;
    Scroll scroll(info);
    CGraphRenderer renderer(info);
    Frame first;
    tqc::draw::CTQImageCanvas canvas(first.view);
    renderer.Render(&canvas, {kWidth, kHeight}, 0);
    const GraphArea plot = renderer.Layout().plot;
    const tqc::draw::ImageView background = renderer.BackgroundPixels();
    cairo_surface_t* backgroundSurface = cairo_image_surface_create_for_data(
        background.data, CAIRO_FORMAT_RGB24, background.width, background.height, int(background.stride));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    const double scaleX = plot.width / double(kSamples), scaleY = -plot.height / 2.4;
    for (auto _ : state) {
        scroll.Step();
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, backgroundSurface, 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_save(cr);
        cairo_rectangle(cr, plot.x, plot.y, plot.width, plot.height);
        cairo_clip(cr);
        for (int s = 0; s < kSeries; ++s) {
            const CGraphPlot& series = info.GetPlot(std::size_t(s));
            const RGBColor& c = series.GetLine().color;
            cairo_set_source_rgb(cr, c.red, c.green, c.blue);
            StrokeSeries(cr, series, scaleX, plot.x, scaleY, plot.y + plot.height + 1.2 * scaleY);
        }
        cairo_restore(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(backgroundSurface);
}
BENCHMARK(PlainCairoStroke)->Unit(benchmark::kMicrosecond);

// Cairo's strokes alone, without the background copy.
void PlainCairoStrokeOnly(benchmark::State& state)
{
    CGraphInfo info;
    Scroll scroll(info);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    const double scaleX = 300.0 / kSamples, scaleY = -250 / 2.4;
    for (auto _ : state) {
        scroll.Step();
        for (int s = 0; s < kSeries; ++s)
            StrokeSeries(cr, info.GetPlot(std::size_t(s)), scaleX, 10, scaleY, 260 + 1.2 * scaleY);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(PlainCairoStrokeOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
