#pragma once
// The transforms and pens of the graphic objects' drawing hooks (library-internal).
//
// M is the object's matrix; Ms is M with its translation scaled by the drawing size
// (dx W, dy H); S scales (x, y) to (x W, y H); T(p) translates by p. "A, then B"
// is A.then(B). Drawing about a pivot P: the geometry is given relative to P and
// the transform ends with T(P), so that M turns and scales about P.
#include <cstdint>
#include <vector>

#include "common/drawing/canvas.h"
#include "common/graphics/truncation.h"
#include "libs/lab_geometry/detail/arithmetic.h"
#include "libs/lab_geometry/detail/text_form.h"
#include "libs/lab_geometry/geometric_object_2d.h"

namespace KRLibs::detail {

using tqc::draw::Matrix;
using tqc::draw::PointD;

inline Matrix MatrixOf(const TransformationMatrix2D& m) { return {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}; }
inline Matrix WithScaledTranslation(const TransformationMatrix2D& m, int W, int H) {
  return {m.m11, m.m12, m.m21, m.m22, m.dx * W, m.dy * H};
}
inline Matrix Scaling(int W, int H) { return Matrix::scaling(W, H); }
inline Matrix Translation(double x, double y) { return Matrix::translation(x, y); }

// The mean drawing size (W + H) / 2 in integer arithmetic, by which double objects
// divide their pen width.
inline double MeanSize(int W, int H) { return static_cast<double>((std::int64_t{W} + H) / 2); }

// A pen as the canvas hooks use it: solid, flat caps, miter joins.
inline tqc::draw::Pen PenOf(tqc::draw::Rgba8 color, double width) {
  tqc::draw::Pen pen;
  pen.color = color;
  pen.width = width;
  return pen;
}

// Truncated toward zero into the int range, as integer pivots are.
inline double Truncated(double v) { return Qev::detail::TruncateToInt32(v); }

// Strokes the ellipse inscribed in `box` with `pen` on the canvas. Where the pen is
// wider than the ellipse, it paints the whole ellipse grown by half the pen width
// (a stroke there covers its middle too, which the canvas's stroker leaves out).
void StrokeEllipse(tqc::draw::CTQCanvas& canvas, const tqc::draw::RectD& box, const tqc::draw::Pen& pen);

// The vertices of a point list as drawing points, in single precision when
// `single` (the float points the medium-quality calls took).
template <typename Points>
std::vector<PointD> DrawingPoints(const Points& vertices, bool single) {
  std::vector<PointD> points;
  points.reserve(vertices.size());
  for (const auto& v : vertices) {
    const double x = v.GetComponent(0), y = v.GetComponent(1);
    points.push_back(single ? PointD{Single(x), Single(y)} : PointD{x, y});
  }
  return points;
}

}  // namespace KRLibs::detail
