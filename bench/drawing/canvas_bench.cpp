// Cost of an overlay on a video frame: 100 antialiased lines and one text line on
// 640 x 480, through the canvas in several pixel formats and straight on Cairo.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <vector>

#include "common/drawing/image_canvas.h"

namespace {

using namespace tqc::draw;

constexpr int kWidth = 640, kHeight = 480, kLines = 100;
constexpr const char* kCaption = "Channel 1  0.512 s";

PointD endpoint(int i, int which) {
  const double a = i * 0.0628 + which * 2.5;
  return {320 + 300 * std::cos(a), 240 + 220 * std::sin(a)};
}

void drawOverlay(CTQCanvas& canvas, const FontSpec& font) {
  const Pen pen{{0, 255, 0, 255}, 1.5};
  for (int i = 0; i < kLines; ++i) canvas.line(endpoint(i, 0), endpoint(i, 1), pen);
  canvas.drawText(kCaption, font, {255, 0, 0, 255}, {38, 20});
}

void CanvasOverlay(benchmark::State& state) {
  const auto format = static_cast<PixelFormat>(state.range(0));
  const ptrdiff_t stride = (ptrdiff_t{kWidth} * bytesPerPixel(format) + 3) / 4 * 4;
  std::vector<uint8_t> frame(static_cast<size_t>(stride * kHeight), 40);
  const ImageView view{frame.data(), kWidth, kHeight, stride, format};
  FontSpec font;
  font.pixelSize = 10;
  CTQImageCanvas canvas;  // kept from frame to frame, as a block keeps it
  for (auto _ : state) {
    canvas.attach(view);
    drawOverlay(canvas, font);
    canvas.detach();
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(CanvasOverlay)
    ->Arg(static_cast<int>(PixelFormat::Bgr24))
    ->Arg(static_cast<int>(PixelFormat::Bgrx32))
    ->Arg(static_cast<int>(PixelFormat::Rgb24))
    ->Arg(static_cast<int>(PixelFormat::Gray8))
    ->Unit(benchmark::kMicrosecond);

// The same picture drawn with Cairo and Pango directly on a 32-bit surface.
void PlainCairoOverlay(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* d = pango_font_description_from_string("Arial");
  pango_font_description_set_absolute_size(d, 10 * PANGO_SCALE);
  pango_layout_set_font_description(layout, d);
  pango_layout_set_text(layout, kCaption, -1);
  for (auto _ : state) {
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgb(cr, 0, 1, 0);
    for (int i = 0; i < kLines; ++i) {
      const PointD a = endpoint(i, 0), b = endpoint(i, 1);
      cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, b.x, b.y);
      cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_move_to(cr, 38, 20);
    pango_cairo_show_layout(cr, layout);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  pango_font_description_free(d);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(PlainCairoOverlay)->Unit(benchmark::kMicrosecond);

// A caption alone on a 24-bit frame: only the touched rectangle is converted.
void CanvasCaptionOnly(benchmark::State& state) {
  std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * 3 * kHeight, 40);
  const ImageView view{frame.data(), kWidth, kHeight, kWidth * 3, PixelFormat::Bgr24};
  FontSpec font;
  font.pixelSize = 10;
  CTQImageCanvas canvas;
  for (auto _ : state) {
    canvas.attach(view);
    canvas.drawText(kCaption, font, {255, 0, 0, 255}, {38, 20});
    canvas.detach();
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(CanvasCaptionOnly)->Unit(benchmark::kMicrosecond);

// A trace drawn column by column on a 24-bit frame: one short line and two blended
// end pixels per column, as audio and time displays draw.
void CanvasColumnTrace(benchmark::State& state) {
  std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * 3 * kHeight, 0);
  const ImageView view{frame.data(), kWidth, kHeight, kWidth * 3, PixelFormat::Bgr24};
  CTQImageCanvas canvas;
  const Pen pen{{0, 255, 0, 255}, 1};
  for (auto _ : state) {
    canvas.attach(view);
    canvas.setPixelGrid(PixelGrid::Cells);
    for (int x = 0; x < kWidth; ++x) {
      const int top = 240 + static_cast<int>(100 * std::sin(x * 0.05)), bottom = top + 3 + x % 7;
      canvas.line({double(x), double(top)}, {double(x), double(bottom)}, pen);
      canvas.setPixel(x, top - 1, {0, 128, 0, 255});
      canvas.setPixel(x, bottom, {0, 64, 0, 255});
    }
    canvas.detach();
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(CanvasColumnTrace)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
