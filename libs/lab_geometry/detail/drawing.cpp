#include "libs/lab_geometry/detail/drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace KRLibs::detail {
namespace {

// The outline of the ellipse with centre c and semi-axes a, b grown by h along
// its normals, with chords at most about 0.1 pixel from the curve.
std::vector<PointD> GrownEllipse(PointD c, double a, double b, double h, double scale) {
  const double size = (std::max(a, b) + h) * scale;
  const int steps = std::clamp(static_cast<int>(std::ceil(std::numbers::pi * std::sqrt(size / 0.2))), 16, 4096);
  std::vector<PointD> points;
  points.reserve(static_cast<size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    const double t = 2 * std::numbers::pi * i / steps, cos = std::cos(t), sin = std::sin(t);
    double nx = b * cos, ny = a * sin;
    const double length = std::hypot(nx, ny);
    if (length > 0) {
      nx /= length;
      ny /= length;
    } else {
      nx = cos, ny = sin;
    }
    points.push_back({c.x + a * cos + h * nx, c.y + b * sin + h * ny});
  }
  return points;
}

}  // namespace

void StrokeEllipse(tqc::draw::CTQCanvas& canvas, const tqc::draw::RectD& box, const tqc::draw::Pen& pen) {
  const double a = std::fabs(box.width) / 2, b = std::fabs(box.height) / 2, h = pen.width / 2;
  const Matrix m = canvas.transform();
  const double scale = std::sqrt(std::max(m.m11 * m.m11 + m.m12 * m.m12, m.m21 * m.m21 + m.m22 * m.m22));
  const bool finite = std::isfinite(a) && std::isfinite(b) && std::isfinite(h) && std::isfinite(scale);
  if (!(finite && h > 0 && h >= std::min(a, b) && (std::max(a, b) + h) * scale < (1 << 24))) {
    canvas.ellipse(box, &pen);
    return;
  }
  const PointD centre{box.x + box.width / 2, box.y + box.height / 2};
  canvas.polygon(GrownEllipse(centre, a, b, h, scale), tqc::draw::FillRule::NonZero, nullptr, pen.color);
}

}  // namespace KRLibs::detail
