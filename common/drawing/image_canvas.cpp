#include "common/drawing/image_canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "common/drawing/pixel_rows.h"
#include "common/drawing/text_engine.h"

namespace tqc::draw {
namespace {

constexpr int kMaxSide = 32767;
constexpr int kMaxSyncedRects = 16;
// The widest stroke in device pixels: wider covers every canvas it touches
// all the same, and Cairo's fixed-point outline of a far wider one wraps
// round (a rectangle stroked 2^31-1 wide crashed in the rasteriser).
constexpr double kMaxStrokeWidth = 4.0 * kMaxSide;
constexpr double kPi = std::numbers::pi;

// Share of the free space before the text for an alignment.
double alignShare(int align) { return align == 0 ? 0.0 : align == 1 ? 0.5 : 1.0; }

// Dash patterns (on, off, ...) of a pen style: in device pixels for thin stepped
// pens, in multiples of the pen width for stroked ones.
struct DashPatterns {
  std::span<const int> stepped;
  std::span<const double> scaled;
};

DashPatterns dashPatterns(PenStyle style) {
  static constexpr int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6};
  static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3}, alternate[] = {1, 1};
  static constexpr double wideDash[] = {3, 1}, wideDot[] = {1, 1}, wideDashDot[] = {3, 1, 1, 1};
  static constexpr double wideDashDotDot[] = {3, 1, 1, 1, 1, 1};
  switch (style) {
    case PenStyle::Dash:
      return {dash, wideDash};
    case PenStyle::Dot:
      return {dot, wideDot};
    case PenStyle::DashDot:
      return {dashDot, wideDashDot};
    case PenStyle::DashDotDot:
      return {dashDotDot, wideDashDotDot};
    case PenStyle::Alternate:
      return {alternate, {}};
    default:
      return {};
  }
}

bool finite(PointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(const RectD& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
bool allFinite(std::span<const PointD> points) {
  return std::all_of(points.begin(), points.end(), [](PointD p) { return finite(p); });
}

RectD normalized(RectD r) {
  if (r.width < 0) r = {r.x + r.width, r.y, -r.width, r.height};
  if (r.height < 0) r = {r.x, r.y + r.height, r.width, -r.height};
  return r;
}

RectI intersect(const RectI& a, const RectI& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

cairo_matrix_t toCairo(const Matrix& m, double offset) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.m11, m.m12, m.m21, m.m22, m.dx + offset, m.dy + offset);
  return c;
}

// Appends a rounded rectangle with corner radii (rx, ry) to the path.
void roundedRectPath(cairo_t* cr, const RectD& r, double rx, double ry) {
  rx = std::min(rx, r.width / 2);
  ry = std::min(ry, r.height / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    return;
  }
  const double quarter = kPi / 2;
  struct Corner {
    double cx, cy, from;
  };
  const Corner corners[] = {{r.right() - rx, r.y + ry, -quarter},
                            {r.right() - rx, r.bottom() - ry, 0},
                            {r.x + rx, r.bottom() - ry, quarter},
                            {r.x + rx, r.y + ry, 2 * quarter}};
  cairo_new_sub_path(cr);
  for (const Corner& c : corners) {
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_translate(cr, c.cx, c.cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, c.from, c.from + quarter);
    cairo_set_matrix(cr, &saved);
  }
  cairo_close_path(cr);
}

// Ellipses far larger than any canvas draw nothing: the engine approximates an arc
// by a number of segments that grows with its radius on the device.
constexpr double kMaxEllipseSize = 1 << 24;

void ellipsePath(cairo_t* cr, const RectD& r) {
  if (r.width <= 0 || r.height <= 0) return;
  double ax = r.width, ay = 0, bx = 0, by = r.height;
  cairo_user_to_device_distance(cr, &ax, &ay);
  cairo_user_to_device_distance(cr, &bx, &by);
  if (!(std::hypot(ax, ay) + std::hypot(bx, by) < kMaxEllipseSize)) return;
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  cairo_translate(cr, r.x + r.width / 2, r.y + r.height / 2);
  cairo_scale(cr, r.width / 2, r.height / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_set_matrix(cr, &saved);
}

void polygonPath(cairo_t* cr, std::span<const PointD> points, bool close) {
  cairo_move_to(cr, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
  if (close) cairo_close_path(cr);
}

// Pixels lit by stepped lines, gathered into rectangles: consecutive pixels of one
// row or one column join the previous rectangle.
class PixelRuns {
 public:
  void clear() { rects_.clear(); }
  void add(int x, int y) {
    if (!rects_.empty()) {
      RectI& r = rects_.back();
      if (r.height() == 1 && y == r.top && x == r.right) {
        ++r.right;
        return;
      }
      if (r.height() == 1 && y == r.top && x == r.left - 1) {
        --r.left;
        return;
      }
      if (r.width() == 1 && x == r.left && y == r.bottom) {
        ++r.bottom;
        return;
      }
      if (r.width() == 1 && x == r.left && y == r.top - 1) {
        --r.top;
        return;
      }
    }
    rects_.push_back({x, y, x + 1, y + 1});
  }
  const std::vector<RectI>& rects() const { return rects_; }

 private:
  std::vector<RectI> rects_;
};

}  // namespace

struct CTQImageCanvas::Impl {
  struct State {
    Matrix user;
    PixelGrid grid = PixelGrid::Area;
    bool antialias = true;
    // The clip as whole device pixels, while it is one (axis-aligned clips with
    // pixel edges); pixel writes then bypass the rasteriser.
    bool clipIsBox = true;
    RectI clipBox;
    Rgba8 textColor{0, 0, 0, 255};
    std::optional<Rgba8> textBackground;
  };

  ImageView view{};
  bool direct = false;                 // Cairo draws straight into the caller's memory
  bool swap = false;                   // colours are given to Cairo with red and blue exchanged
  bool blocked = false;                // the transform cannot be used
  cairo_surface_t* surface = nullptr;  // what Cairo draws on: the caller's memory or the shadow
  cairo_t* cr = nullptr;
  cairo_surface_t* shadow = nullptr;   // cached working copy for formats Cairo cannot draw on
  cairo_region_t* synced = nullptr;    // shadow pixels that mirror the caller's buffer
  cairo_surface_t* scratch = nullptr;  // cached blit source
  State state;
  std::vector<State> stack;
  PixelRuns runs;
  std::vector<int> stepPoints;  // device points of a stepped line, x and y interleaved
  detail::TextLayout text;

  ~Impl() {
    detach();
    if (shadow) cairo_surface_destroy(shadow);
    if (scratch) cairo_surface_destroy(scratch);
    if (synced) cairo_region_destroy(synced);
  }

  // --- target --------------------------------------------------------------

  bool attach(const ImageView& target) {
    detach();
    if (!target.valid() || target.width > kMaxSide || target.height > kMaxSide) return false;
    const int bpp = bytesPerPixel(target.format);
    const bool aligned = reinterpret_cast<uintptr_t>(target.data) % 4 == 0;
    direct = bpp == 4 && target.stride > 0 && target.stride % 4 == 0 && aligned && target.stride <= INT32_MAX;
    const cairo_format_t format = hasAlpha(target.format) ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    if (direct) {
      surface = cairo_image_surface_create_for_data(target.data, format, target.width, target.height,
                                                    static_cast<int>(target.stride));
    } else {
      if (!shadow || cairo_image_surface_get_width(shadow) != target.width ||
          cairo_image_surface_get_height(shadow) != target.height || cairo_image_surface_get_format(shadow) != format) {
        if (shadow) cairo_surface_destroy(shadow);
        shadow = cairo_image_surface_create(format, target.width, target.height);
      }
      surface = cairo_surface_reference(shadow);
      if (!synced) synced = cairo_region_create();
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      surface = nullptr;
      return false;
    }
    view = target;
    swap = redFirst(target.format);
    cr = cairo_create(surface);
    state = {};
    state.clipBox = {0, 0, target.width, target.height};
    stack.clear();
    applyState();
    return true;
  }

  void flush() {
    if (!cr) return;
    cairo_surface_flush(surface);
    if (direct) return;
    const uint8_t* base = cairo_image_surface_get_data(shadow);
    const int shadowStride = cairo_image_surface_get_stride(shadow);
    for (int i = 0, n = cairo_region_num_rectangles(synced); i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(synced, i, &r);
      for (int y = r.y; y < r.y + r.height; ++y)
        rows::pack(view.format, base + ptrdiff_t{y} * shadowStride + ptrdiff_t{r.x} * 4, view.pixel(r.x, y), r.width);
    }
    cairo_region_destroy(synced);
    synced = cairo_region_create();
  }

  void detach() {
    if (!cr) return;
    flush();
    cairo_destroy(cr);
    cr = nullptr;
    if (direct) cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    surface = nullptr;
    view = {};
  }

  // Copies the caller's pixels under the device rectangle `r` into the shadow, where
  // they are not there yet. Everything later drawn there is packed back by `flush`.
  void touch(RectI r) {
    if (direct) return;
    double cx1, cy1, cx2, cy2;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    cairo_restore(cr);
    r = intersect(r, deviceRect(cx1, cy1, cx2, cy2));
    r = intersect(r, {0, 0, view.width, view.height});
    if (r.empty()) return;
    const cairo_rectangle_int_t want{r.left, r.top, r.width(), r.height()};
    if (cairo_region_contains_rectangle(synced, &want) == CAIRO_REGION_OVERLAP_IN) return;
    cairo_region_t* missing = cairo_region_create_rectangle(&want);
    if (cairo_region_num_rectangles(synced) >= kMaxSyncedRects) {
      // Many scattered drawings would make the region slow to keep, and each new
      // sliver slow to copy: the whole picture is taken over at once instead.
      const cairo_rectangle_int_t all{0, 0, view.width, view.height};
      cairo_region_union_rectangle(missing, &all);
    }
    cairo_region_subtract(missing, synced);
    cairo_surface_flush(shadow);
    uint8_t* base = cairo_image_surface_get_data(shadow);
    const int shadowStride = cairo_image_surface_get_stride(shadow);
    for (int i = 0, n = cairo_region_num_rectangles(missing); i < n; ++i) {
      cairo_rectangle_int_t m;
      cairo_region_get_rectangle(missing, i, &m);
      for (int y = m.y; y < m.y + m.height; ++y)
        rows::expand(view.format, view.pixel(m.x, y), base + ptrdiff_t{y} * shadowStride + ptrdiff_t{m.x} * 4, m.width);
      cairo_surface_mark_dirty_rectangle(shadow, m.x, m.y, m.width, m.height);
    }
    cairo_region_union(synced, missing);
    cairo_region_destroy(missing);
  }

  // Whole device pixels around a device-space box, one pixel of margin for
  // antialiased edges; empty for boxes that are not finite.
  static RectI deviceRect(double x1, double y1, double x2, double y2) {
    if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))) return {};
    auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1.0, double(kMaxSide) + 1)); };
    return {clampInt(std::floor(std::min(x1, x2)) - 1), clampInt(std::floor(std::min(y1, y2)) - 1),
            clampInt(std::ceil(std::max(x1, x2)) + 1), clampInt(std::ceil(std::max(y1, y2)) + 1)};
  }

  // The device box of a box in the current user space.
  RectI deviceBox(double x1, double y1, double x2, double y2) const {
    if (x1 == x2 && y1 == y2) return {};  // nothing to draw
    double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
    return deviceRect(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                      *std::max_element(ys, ys + 4));
  }
  RectI deviceBox(const RectD& r) const { return deviceBox(r.x, r.y, r.right(), r.bottom()); }

  // --- state ---------------------------------------------------------------

  bool ready() const { return cr && !blocked && cairo_status(cr) == CAIRO_STATUS_SUCCESS; }
  bool aliased() const { return state.grid == PixelGrid::Cells || !state.antialias; }
  double gridOffset() const { return state.grid == PixelGrid::Area ? 0.0 : 0.5; }

  void applyState() {
    blocked = !state.user.usable();
    if (!blocked) setMatrix(true);
    cairo_set_antialias(cr, aliased() ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  }
  // With `centred`, integer user coordinates map as the grid says; without it they
  // are pixel edges (used for fills of cells, clips, blits and text).
  void setMatrix(bool centred) {
    const cairo_matrix_t m = toCairo(state.user, centred ? gridOffset() : 0.0);
    cairo_set_matrix(cr, &m);
  }

  void setSource(Rgba8 c) {
    if (swap) c = color::swapRedBlue(c);
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
  }

  // --- filling and stroking the current path ---------------------------------

  void fillPath(Rgba8 c, FillRule rule) {
    cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    double x1, y1, x2, y2;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    touch(deviceBox(x1, y1, x2, y2));
    setSource(c);
    cairo_fill_preserve(cr);
  }

  static bool drawsOutline(const Pen& pen) { return pen.style != PenStyle::Null && !std::isnan(pen.width); }

  // Thin pens are stepped pixel by pixel: the alternate style always, and every pen
  // of one device pixel or less on the cell grid.
  bool stepped(const Pen& pen) const {
    if (pen.style == PenStyle::Alternate) return true;
    if (state.grid != PixelGrid::Cells) return false;
    if (pen.width <= 1.0) return true;
    if (pen.cosmetic) return false;
    // A user width that comes out one device pixel or less.
    const double scale = std::sqrt(std::fabs(state.user.determinant()));
    return pen.width * scale <= 1.0;
  }

  void strokePath(const Pen& pen) {
    const bool device = pen.cosmetic || pen.width <= 0 || pen.style == PenStyle::Alternate;
    double width = pen.width <= 0 || pen.style == PenStyle::Alternate ? 1.0 : pen.width;
    if (!device) {
      const double scale = std::sqrt(std::fabs(state.user.determinant()));
      if (scale > 0 && width * scale > kMaxStrokeWidth) width = kMaxStrokeWidth / scale;
    } else {
      width = std::min(width, kMaxStrokeWidth);
    }
    cairo_save(cr);
    if (device) cairo_identity_matrix(cr);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, pen.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                           : pen.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, pen.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : pen.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, std::isfinite(pen.miterLimit) && pen.miterLimit >= 1 ? pen.miterLimit : 10.0);
    // Wide dashed pens on the cell grid come out solid.
    const std::span<const double> pattern =
        state.grid == PixelGrid::Cells ? std::span<const double>{} : dashPatterns(pen.style).scaled;
    double dashes[6];
    for (size_t i = 0; i < pattern.size(); ++i) dashes[i] = pattern[i] * width;
    cairo_set_dash(cr, dashes, static_cast<int>(pattern.size()), 0);
    double x1, y1, x2, y2;
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    touch(deviceBox(x1, y1, x2, y2));
    setSource(pen.color);
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
  }

  // Steps the lines through `points` (closed back to the first when `closed`), each
  // segment without its end pixel, in the pen's device-pixel pattern. Returns false,
  // drawing nothing, for points so far off the canvas that stepping would take long.
  bool stepLines(std::span<const PointD> points, bool closed, const Pen& pen) {
    constexpr double kStepRange = 1 << 16;
    stepPoints.clear();
    for (PointD p : points) {
      double x = p.x, y = p.y;
      cairo_user_to_device(cr, &x, &y);
      if (!(std::fabs(x) < kStepRange && std::fabs(y) < kStepRange)) return false;
      stepPoints.push_back(static_cast<int>(std::floor(x)));
      stepPoints.push_back(static_cast<int>(std::floor(y)));
    }
    if (closed) {
      stepPoints.push_back(stepPoints[0]);
      stepPoints.push_back(stepPoints[1]);
    }
    const std::span<const int> pattern = dashPatterns(pen.style).stepped;
    size_t phase = 0;
    int left = pattern.empty() ? 0 : pattern[0];
    runs.clear();
    const RectI bounds{-1, -1, view.width + 1, view.height + 1};
    for (size_t i = 2; i + 1 < stepPoints.size(); i += 2) {
      int x = stepPoints[i - 2], y = stepPoints[i - 1];
      const int x1 = stepPoints[i], y1 = stepPoints[i + 1];
      const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
      const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
      int err = dx + dy;
      while (x != x1 || y != y1) {
        const bool on = pattern.empty() || phase % 2 == 0;
        if (on && x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom) runs.add(x, y);
        if (!pattern.empty() && --left == 0) {
          phase = (phase + 1) % pattern.size();
          left = pattern[phase];
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
          err += dy;
          x += sx;
        }
        if (e2 <= dx) {
          err += dx;
          y += sy;
        }
      }
    }
    fillDeviceRects(runs.rects(), pen.color);
    return true;
  }

  void fillDeviceRects(const std::vector<RectI>& rects, Rgba8 c) {
    if (rects.empty()) return;
    if (state.clipIsBox) {
      writePixels(rects, c);
      return;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(cr);
    RectI box = rects[0];
    for (const RectI& r : rects) {
      cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
      box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
             std::max(box.bottom, r.bottom)};
    }
    touch(box);
    setSource(c);
    cairo_fill(cr);
    cairo_restore(cr);
  }

  // Blends a colour over whole device pixels straight in the drawing surface, the
  // way the rasteriser composites a solid colour.
  void writePixels(const std::vector<RectI>& rects, Rgba8 c) {
    if (c.a == 0) return;
    if (swap) c = color::swapRedBlue(c);
    const uint8_t colour[4] = {c.b, c.g, c.r, c.a};
    const unsigned keep = 255u - c.a;
    for (RectI r : rects) {
      r = intersect(r, state.clipBox);
      if (r.empty()) continue;
      touch(r);
      cairo_surface_flush(surface);
      uint8_t* base = cairo_image_surface_get_data(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = base + ptrdiff_t{y} * stride + ptrdiff_t{r.left} * 4;
        for (int x = r.left; x < r.right; ++x, p += 4) {
          if (keep == 0) {
            std::memcpy(p, colour, 4);
            continue;
          }
          for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>((colour[i] * c.a + p[i] * keep + 127) / 255);
          p[3] = static_cast<uint8_t>(c.a + (p[3] * keep + 127) / 255);
        }
      }
      cairo_surface_mark_dirty_rectangle(surface, r.left, r.top, r.width(), r.height());
    }
  }

  // Fills the path that `build` makes in edge coordinates (fill) or centred ones
  // (outline) - the two differ only on the cell grid - then draws the outline.
  template <typename BuildFill, typename BuildOutline>
  void shape(const Pen* pen, std::optional<Rgba8> fill, FillRule rule, BuildFill buildFill, BuildOutline buildOutline) {
    if (!ready()) return;
    const bool cells = state.grid == PixelGrid::Cells;
    if (fill) {
      setMatrix(!cells);
      cairo_new_path(cr);
      buildFill();
      fillPath(*fill, rule);
      cairo_new_path(cr);
      setMatrix(true);
    }
    if (pen && drawsOutline(*pen)) {
      cairo_new_path(cr);
      buildOutline(stepped(*pen));
      cairo_new_path(cr);
    }
  }

  // On the cell grid a box's outline runs through the centres of its border pixels.
  RectD outlineOf(const RectD& box) const {
    if (state.grid != PixelGrid::Cells) return box;
    return {box.x, box.y, std::max(0.0, box.width - 1), std::max(0.0, box.height - 1)};
  }

  // A curved shape in a box: `path` builds it over the box for the fill and over the
  // outline box for the outline.
  template <typename Path>
  void boxShape(const RectD& box, const Pen* pen, std::optional<Rgba8> fill, Path path) {
    const RectD outline = outlineOf(box);
    shape(
        pen, fill, FillRule::NonZero, [&] { path(box); },
        [&](bool) {
          path(outline);
          strokePath(*pen);
        });
  }

  // Draws the lines through `points`, stepped or stroked.
  void strokeBuilt(const Pen& pen, bool isStepped, std::span<const PointD> points, bool closed) {
    if (isStepped && stepLines(points, closed, pen)) return;
    polygonPath(cr, points, closed);
    strokePath(pen);
  }

  // --- text ------------------------------------------------------------------

  // Shows the prepared layout with its origin at `origin` of `space` (a device
  // matrix), stretched horizontally by the font's width scale.
  void showLayout(PangoLayout* layout, const FontSpec& font, Rgba8 color, const cairo_matrix_t& space, PointD origin,
                  const detail::LayoutBoxes& boxes) {
    cairo_save(cr);
    cairo_set_matrix(cr, &space);
    cairo_translate(cr, origin.x, origin.y);
    RectI box = deviceBox(boxes.ink);
    const RectI logical = deviceBox(boxes.logical);
    if (box.empty())
      box = logical;
    else if (!logical.empty())
      box = {std::min(box.left, logical.left), std::min(box.top, logical.top), std::max(box.right, logical.right),
             std::max(box.bottom, logical.bottom)};
    touch(box);
    const double scale = font.widthScale > 0 && std::isfinite(font.widthScale) ? font.widthScale : 1.0;
    cairo_scale(cr, scale, 1.0);
    setSource(color);
    cairo_move_to(cr, 0, 0);
    // The layout keeps the engine's upright text space, so what is measured is what is
    // drawn; the glyphs are rendered for the actual transform.
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
  }

  // The text space: the user space without the grid offset, moved to `at` and turned
  // by the font's angle.
  cairo_matrix_t textSpace(PointD at, const FontSpec& font) {
    cairo_matrix_t m = toCairo(state.user, 0.0);
    cairo_matrix_translate(&m, at.x, at.y);
    if (std::isfinite(font.angle) && font.angle != 0.0) cairo_matrix_rotate(&m, -font.angle * kPi / 180.0);
    return m;
  }
};

// ----------------------------------------------------------------------------

CTQImageCanvas::CTQImageCanvas() : impl_(std::make_unique<Impl>()) {}
CTQImageCanvas::CTQImageCanvas(const ImageView& target) : CTQImageCanvas() { attach(target); }
CTQImageCanvas::~CTQImageCanvas() = default;

bool CTQImageCanvas::attach(const ImageView& target) { return impl_->attach(target); }
bool CTQImageCanvas::attached() const { return impl_->cr != nullptr; }
void CTQImageCanvas::flush() { impl_->flush(); }
void CTQImageCanvas::detach() { impl_->detach(); }

int CTQImageCanvas::width() const { return impl_->view.width; }
int CTQImageCanvas::height() const { return impl_->view.height; }

void CTQImageCanvas::save() {
  if (!impl_->cr) return;
  impl_->stack.push_back(impl_->state);
  cairo_save(impl_->cr);
}

void CTQImageCanvas::restore() {
  if (!impl_->cr || impl_->stack.empty()) return;
  impl_->state = impl_->stack.back();
  impl_->stack.pop_back();
  cairo_restore(impl_->cr);
  impl_->applyState();
}

void CTQImageCanvas::setTransform(const Matrix& m) {
  impl_->state.user = m;
  if (impl_->cr) impl_->applyState();
}
Matrix CTQImageCanvas::transform() const { return impl_->state.user; }

void CTQImageCanvas::setPixelGrid(PixelGrid grid) {
  impl_->state.grid = grid;
  if (impl_->cr) impl_->applyState();
}
PixelGrid CTQImageCanvas::pixelGrid() const { return impl_->state.grid; }

void CTQImageCanvas::setAntialias(bool on) {
  impl_->state.antialias = on;
  if (impl_->cr) impl_->applyState();
}
bool CTQImageCanvas::antialias() const { return impl_->state.antialias; }

void CTQImageCanvas::clipRect(const RectD& r) {
  Impl& d = *impl_;
  if (!d.ready() || !finite(r)) return;
  const RectD n = normalized(r);
  d.setMatrix(false);
  cairo_new_path(d.cr);
  cairo_rectangle(d.cr, n.x, n.y, n.width, n.height);
  if (d.state.clipIsBox) {
    double x1, y1, x2, y2;
    cairo_path_extents(d.cr, &x1, &y1, &x2, &y2);
    cairo_user_to_device(d.cr, &x1, &y1);
    cairo_user_to_device(d.cr, &x2, &y2);
    const Matrix& m = d.state.user;
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-9 && std::fabs(v) < kMaxSide + 1; };
    d.state.clipIsBox = m.m12 == 0 && m.m21 == 0 && whole(x1) && whole(y1) && whole(x2) && whole(y2);
    if (d.state.clipIsBox) {
      const RectI box{static_cast<int>(std::round(std::min(x1, x2))), static_cast<int>(std::round(std::min(y1, y2))),
                      static_cast<int>(std::round(std::max(x1, x2))), static_cast<int>(std::round(std::max(y1, y2)))};
      d.state.clipBox = intersect(d.state.clipBox, box);
    }
  }
  cairo_clip(d.cr);
  d.setMatrix(true);
}

void CTQImageCanvas::resetClip() {
  Impl& d = *impl_;
  if (!d.cr) return;
  cairo_reset_clip(d.cr);
  d.state.clipIsBox = true;
  d.state.clipBox = {0, 0, d.view.width, d.view.height};
}

void CTQImageCanvas::setTextColor(Rgba8 c) { impl_->state.textColor = c; }
Rgba8 CTQImageCanvas::textColor() const { return impl_->state.textColor; }
void CTQImageCanvas::setTextBackground(std::optional<Rgba8> c) { impl_->state.textBackground = c; }
std::optional<Rgba8> CTQImageCanvas::textBackground() const { return impl_->state.textBackground; }

void CTQImageCanvas::line(PointD from, PointD to, const Pen& pen) {
  const PointD points[] = {from, to};
  polyline(points, pen);
}

void CTQImageCanvas::polyline(std::span<const PointD> points, const Pen& pen) {
  Impl& d = *impl_;
  if (!d.ready() || points.size() < 2 || !allFinite(points) || !Impl::drawsOutline(pen)) return;
  cairo_new_path(d.cr);
  d.strokeBuilt(pen, d.stepped(pen), points, false);
  cairo_new_path(d.cr);
}

void CTQImageCanvas::rectangle(const RectD& r, const Pen* pen, std::optional<Rgba8> fill) {
  if (!finite(r)) return;
  Impl& d = *impl_;
  const RectD n = normalized(r);
  const RectD outline = d.outlineOf(n);
  d.shape(
      pen, fill, FillRule::NonZero, [&] { cairo_rectangle(d.cr, n.x, n.y, n.width, n.height); },
      [&](bool isStepped) {
        const PointD corners[] = {{outline.x, outline.y},
                                  {outline.right(), outline.y},
                                  {outline.right(), outline.bottom()},
                                  {outline.x, outline.bottom()}};
        d.strokeBuilt(*pen, isStepped, corners, true);
      });
}

void CTQImageCanvas::roundRect(const RectD& r, SizeD corner, const Pen* pen, std::optional<Rgba8> fill) {
  if (!finite(r) || !std::isfinite(corner.width) || !std::isfinite(corner.height)) return;
  const double rx = std::fabs(corner.width) / 2, ry = std::fabs(corner.height) / 2;
  impl_->boxShape(normalized(r), pen, fill, [&](const RectD& box) { roundedRectPath(impl_->cr, box, rx, ry); });
}

void CTQImageCanvas::ellipse(const RectD& r, const Pen* pen, std::optional<Rgba8> fill) {
  if (!finite(r)) return;
  impl_->boxShape(normalized(r), pen, fill, [&](const RectD& box) { ellipsePath(impl_->cr, box); });
}

void CTQImageCanvas::polygon(std::span<const PointD> points, FillRule rule, const Pen* pen, std::optional<Rgba8> fill) {
  if (points.size() < 2 || !allFinite(points)) return;
  Impl& d = *impl_;
  const bool cells = d.state.grid == PixelGrid::Cells;
  d.shape(
      pen, fill, rule,
      [&] {
        // Cell-grid vertices address pixels: fill through their centres.
        if (cells) d.setMatrix(true);
        polygonPath(d.cr, points, true);
      },
      [&](bool isStepped) { d.strokeBuilt(*pen, isStepped, points, true); });
}

void CTQImageCanvas::setPixel(int x, int y, Rgba8 c) {
  Impl& d = *impl_;
  if (!d.ready()) return;
  double dx = x, dy = y;
  d.setMatrix(false);
  cairo_user_to_device(d.cr, &dx, &dy);
  d.setMatrix(true);
  if (!(dx > -2 && dy > -2 && dx < d.view.width + 1 && dy < d.view.height + 1)) return;
  const int px = static_cast<int>(std::floor(dx + (d.state.grid == PixelGrid::Area ? 0.0 : 0.5)));
  const int py = static_cast<int>(std::floor(dy + (d.state.grid == PixelGrid::Area ? 0.0 : 0.5)));
  d.runs.clear();
  d.runs.add(px, py);
  d.fillDeviceRects(d.runs.rects(), c);
}

void CTQImageCanvas::blit(const ImageView& source, const RectI& from, const RectD& to, Filter filter,
                          std::optional<Rgba8> key) {
  Impl& d = *impl_;
  if (!d.ready() || !source.valid() || !finite(to) || to.width == 0 || to.height == 0) return;
  const RectI part = intersect(from, {0, 0, source.width, source.height});
  if (part.empty() || part.width() > kMaxSide || part.height() > kMaxSide) return;

  if (!d.scratch || cairo_image_surface_get_width(d.scratch) != part.width() ||
      cairo_image_surface_get_height(d.scratch) != part.height()) {
    if (d.scratch) cairo_surface_destroy(d.scratch);
    d.scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, part.width(), part.height());
    if (cairo_surface_status(d.scratch) != CAIRO_STATUS_SUCCESS) return;
  }
  cairo_surface_flush(d.scratch);
  uint8_t* base = cairo_image_surface_get_data(d.scratch);
  const int stride = cairo_image_surface_get_stride(d.scratch);
  const rows::ExpandOptions options{redFirst(source.format) != d.swap, true, key};
  for (int y = 0; y < part.height(); ++y)
    rows::expand(source.format, source.pixel(part.left, part.top + y), base + ptrdiff_t{y} * stride, part.width(),
                 options);
  cairo_surface_mark_dirty(d.scratch);

  // The part of the source that `from` asked for but lies outside it stays empty.
  const double sx = to.width / from.width(), sy = to.height / from.height();
  const RectD placed{to.x + (part.left - from.left) * sx, to.y + (part.top - from.top) * sy, part.width() * sx,
                     part.height() * sy};
  cairo_save(d.cr);
  d.setMatrix(false);
  const RectD dest = normalized(placed);
  cairo_new_path(d.cr);
  cairo_rectangle(d.cr, dest.x, dest.y, dest.width, dest.height);
  cairo_clip(d.cr);
  d.touch(d.deviceBox(dest));
  cairo_translate(d.cr, placed.x, placed.y);
  cairo_scale(d.cr, sx, sy);
  cairo_set_source_surface(d.cr, d.scratch, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(d.cr);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, filter == Filter::Nearest    ? CAIRO_FILTER_NEAREST
                                    : filter == Filter::Bilinear ? CAIRO_FILTER_BILINEAR
                                                                 : CAIRO_FILTER_GOOD);
  cairo_paint(d.cr);
  cairo_restore(d.cr);
}

TextExtent CTQImageCanvas::measureText(std::string_view text, const FontSpec& font, double wrapWidth) {
  if (!impl_->text.prepare(text, font, wrapWidth)) return {};
  const detail::LayoutBoxes b = impl_->text.boxes();
  return {b.logical.width, b.logical.height, b.baseline};
}

void CTQImageCanvas::drawText(std::string_view text, const FontSpec& font, Rgba8 color, PointD anchor, HAlign h,
                              VAlign v) {
  Impl& d = *impl_;
  if (!d.ready() || !finite(anchor) || text.empty()) return;
  PangoLayout* layout = d.text.prepare(text, font);
  if (!layout) return;
  const detail::LayoutBoxes b = d.text.boxes();
  const PointD origin{-b.logical.x - alignShare(static_cast<int>(h)) * b.logical.width,
                      -b.logical.y - alignShare(static_cast<int>(v)) * b.logical.height};
  d.showLayout(layout, font, color, d.textSpace(anchor, font), origin, b);
}

void CTQImageCanvas::drawTextInBox(std::string_view text, const FontSpec& font, Rgba8 color, const RectD& box,
                                   const TextFormat& format) {
  Impl& d = *impl_;
  if (!d.ready() || !finite(box)) return;
  const RectD n = normalized(box);
  const cairo_matrix_t space = d.textSpace({n.x, n.y}, font);
  cairo_save(d.cr);
  cairo_set_matrix(d.cr, &space);
  cairo_new_path(d.cr);
  cairo_rectangle(d.cr, 0, 0, n.width, n.height);
  if (format.background) d.fillPath(*format.background, FillRule::NonZero);
  if (format.clip) cairo_clip(d.cr);
  cairo_new_path(d.cr);
  PangoLayout* layout =
      text.empty() ? nullptr
                   : d.text.prepare(text, font, format.wordWrap ? n.width : -1, format.horizontal, format.singleLine);
  if (layout) {
    const detail::LayoutBoxes b = d.text.boxes();
    // Wrapped lines are aligned within the box width by the layout itself.
    const double x = format.wordWrap
                         ? 0.0
                         : alignShare(static_cast<int>(format.horizontal)) * (n.width - b.logical.width) - b.logical.x;
    const double y = alignShare(static_cast<int>(format.vertical)) * (n.height - b.logical.height) - b.logical.y;
    d.showLayout(layout, font, color, space, {x, y}, b);
  }
  cairo_restore(d.cr);
}

}  // namespace tqc::draw
