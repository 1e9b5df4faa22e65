#pragma once
// What the high-quality drawing hooks add their outlines and interiors to
// (library-internal): AGG's anti-aliased scanline rasteriser with its defaults
// (non-zero winding, no gamma, 1/256-pixel coordinates), clipped to the buffer.
//
// Outlines are stroked with AGG's stroke converter at its defaults (butt caps,
// miter joins, miter limit 4, inner miter limit 1.01, approximation scale 1)
// before the transform, so the transform scales the stroke too; ellipses use
// AGG's ellipse at its default approximation. A figure with a coordinate that is
// not finite, or an ellipse with radii beyond 2^30 pixels, adds nothing.
#include <span>

#include "common/drawing/agg_target.h"
#include "common/drawing/geometry.h"

namespace KRLibs {

class CKRRasterizer {
 public:
  using PointD = tqc::draw::PointD;
  using Matrix = tqc::draw::Matrix;

  CKRRasterizer(int width, int height);

  // The ellipse with centre c and radii rx, ry, through the transform m; stroked
  // with `width`, or as an interior.
  void AddStrokedEllipse(PointD c, double rx, double ry, double width, const Matrix& m);
  void AddEllipse(PointD c, double rx, double ry, const Matrix& m);
  // The path through the points (move-to, then line-to), closed or open, stroked.
  void AddStrokedPath(std::span<const PointD> points, bool closed, double width, const Matrix& m);
  // The interior of the closed path through the points, by the even-odd rule.
  void AddEvenOddPolygon(std::span<const PointD> points, const Matrix& m);
  // The rectangle between two corners (AGG's rounded rectangle of radius 0).
  void AddRectangle(PointD a, PointD b, const Matrix& m);

  // The rule for the next rendering (non-zero unless a figure asked otherwise).
  void UseNonZeroRule();
  tqc::draw::CTQAggTarget::Rasterizer& Engine() { return m_engine; }

 private:
  tqc::draw::CTQAggTarget::Rasterizer m_engine;
};

}  // namespace KRLibs
