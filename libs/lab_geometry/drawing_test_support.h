#pragma once
// Buffers and expected regions for the graphic objects' drawing tests.
//
// An expected picture is a stack of regions, each a signed distance (negative
// inside) in pixel coordinates with the colour it paints; a later region paints
// over an earlier one. A pixel is checked at its centre, (x + 0.5, y + 0.5) for
// high quality and (x, y) for the canvas qualities, whose pixel centres lie on
// integers; pixels within `band` of a region's edge are not checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/drawing/test_frames.h"
#include "libs/lab_geometry/graphic_object_2d.h"

namespace KRLibs::test {

using tqc::draw::PixelFormat;
using tqc::draw::Rgba8;
using tqc::draw::test::Frame;

inline constexpr Rgba8 kBackground{0, 0, 0, 255};
inline constexpr Rgba8 kStroke{255, 0, 0, 255};  // (1, 0, 0, 1)
inline constexpr Rgba8 kFill{0, 0, 255, 255};    // (0, 0, 1, 1)

inline PixelFormat FormatOf(unsigned code) {
  switch (code) {
    case 0:
      return PixelFormat::Bgra32;
    case 1:
      return PixelFormat::Bgr24;
    case 3:
      return PixelFormat::Rgb24;
    case 4:
      return PixelFormat::Rgba32;
    default:
      return PixelFormat::Gray8;
  }
}

// The format codes a quality draws in.
inline std::vector<unsigned> CodesOf(unsigned quality) {
  return quality == 0 ? std::vector<unsigned>{0, 1, 2, 3, 4} : std::vector<unsigned>{0, 1, 3, 4};
}

// The colour as a format stores it: grey targets hold the weighted grey.
inline Rgba8 Stored(Rgba8 c, PixelFormat f) {
  if (f != PixelFormat::Gray8) return c;
  const uint8_t g = tqc::draw::color::grey(c.r, c.g, c.b);
  return {g, g, g, 255};
}

inline void DrawInto(Frame& f, const IKRDrawing& o, unsigned code, unsigned quality) {
  o.Draw(f.memory.data(), f.view.width, f.view.height, static_cast<int>(f.view.stride), code, quality);
}

using Distance = std::function<double(double x, double y)>;

inline Distance Box(double x1, double y1, double x2, double y2) {
  return [=](double x, double y) {
    const double dx = std::max(x1 - x, x - x2), dy = std::max(y1 - y, y - y2);
    return dx > 0 && dy > 0 ? std::hypot(dx, dy) : std::max(dx, dy);
  };
}
inline Distance Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; };
}
// Scaled radially: never more than the true distance for the small ellipses here.
inline Distance Ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) { return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1) * std::min(rx, ry); };
}
// A convex polygon (clockwise on screen, as listed), grown by `grow`: its edges'
// half-planes moved out, which is where mitred outlines end.
inline Distance ConvexPolygon(std::vector<tqc::draw::PointD> v, double grow = 0) {
  return [=](double x, double y) {
    double d = -1e300;
    for (size_t i = 0; i < v.size(); ++i) {
      const auto a = v[i], b = v[(i + 1) % v.size()];
      const double nx = b.y - a.y, ny = a.x - b.x, length = std::hypot(nx, ny);
      d = std::max(d, ((x - a.x) * nx + (y - a.y) * ny) / length);
    }
    return d - grow;
  };
}
inline Distance Union(Distance a, Distance b) {
  return [=](double x, double y) { return std::min(a(x, y), b(x, y)); };
}

struct Layer {
  Distance distance;
  Rgba8 color;
};

// Checks every pixel of the frame against the stack of layers; returns the number
// of pixels that differ and reports the first few.
inline int CheckPicture(const Frame& f, const std::vector<Layer>& layers, bool centresOnIntegers,
                        double band = 1.0) {
  const double offset = centresOnIntegers ? 0.0 : 0.5;
  int wrong = 0;
  for (int y = 0; y < f.view.height; ++y)
    for (int x = 0; x < f.view.width; ++x) {
      const double px = x + offset, py = y + offset;
      bool known = true;
      Rgba8 want = kBackground;
      for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        const double d = layer->distance(px, py);
        if (d < -band) {
          want = layer->color;
          break;
        }
        if (d <= band) {
          known = false;
          break;
        }
      }
      if (!known) continue;
      const Rgba8 got = f.rgb(x, y), stored = Stored(want, f.view.format);
      if (got != stored && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(got.r) << "," << int(got.g) << ","
                      << int(got.b) << ", wanted " << int(stored.r) << "," << int(stored.g) << "," << int(stored.b);
    }
  return wrong;
}

// Sum of one channel along a column, in units of full coverage.
inline double ColumnCoverage(const Frame& f, int x, int y1, int y2) {
  double sum = 0;
  for (int y = y1; y < y2; ++y) sum += f.rgb(x, y).r / 255.0;
  return sum;
}
inline double RowCoverage(const Frame& f, int y, int x1, int x2) {
  double sum = 0;
  for (int x = x1; x < x2; ++x) sum += f.rgb(x, y).r / 255.0;
  return sum;
}

}  // namespace KRLibs::test
