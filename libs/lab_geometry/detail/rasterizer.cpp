#include "libs/lab_geometry/detail/rasterizer.h"

#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_rounded_rect.h>
#include <agg_trans_affine.h>

#include <cmath>

namespace KRLibs {
namespace {

constexpr double kMaxRadius = 1 << 30;

agg::trans_affine ToAgg(const tqc::draw::Matrix& m) { return agg::trans_affine(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy); }

// Adds the figure only when every vertex it makes is finite (AGG would turn other
// values into undefined integers).
template <typename Source>
void AddFinite(tqc::draw::CTQAggTarget::Rasterizer& engine, Source& source) {
  double x = 0, y = 0;
  source.rewind(0);
  for (unsigned command; !agg::is_stop(command = source.vertex(&x, &y));)
    if (agg::is_vertex(command) && !(std::isfinite(x) && std::isfinite(y))) return;
  source.rewind(0);
  for (unsigned command; !agg::is_stop(command = source.vertex(&x, &y));) engine.add_vertex(x, y, command);
}

bool UsableEllipse(tqc::draw::PointD c, double rx, double ry) {
  return std::isfinite(c.x) && std::isfinite(c.y) && std::fabs(rx) + std::fabs(ry) < 2 * kMaxRadius;
}

agg::path_storage PathThrough(std::span<const tqc::draw::PointD> points, bool closed) {
  agg::path_storage path;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0)
      path.move_to(points[i].x, points[i].y);
    else
      path.line_to(points[i].x, points[i].y);
  }
  if (closed && !points.empty()) path.close_polygon();
  return path;
}

template <typename Source>
void AddStroked(tqc::draw::CTQAggTarget::Rasterizer& engine, Source& source, double width,
                const tqc::draw::Matrix& m) {
  agg::conv_stroke<Source> stroke(source);
  stroke.width(width);
  agg::trans_affine transform = ToAgg(m);
  agg::conv_transform<agg::conv_stroke<Source>> transformed(stroke, transform);
  AddFinite(engine, transformed);
}

template <typename Source>
void AddTransformed(tqc::draw::CTQAggTarget::Rasterizer& engine, Source& source, const tqc::draw::Matrix& m) {
  agg::trans_affine transform = ToAgg(m);
  agg::conv_transform<Source> transformed(source, transform);
  AddFinite(engine, transformed);
}

}  // namespace

CKRRasterizer::CKRRasterizer(int width, int height) { m_engine.clip_box(0, 0, width, height); }

void CKRRasterizer::AddStrokedEllipse(PointD c, double rx, double ry, double width, const Matrix& m) {
  if (!UsableEllipse(c, rx, ry)) return;
  agg::ellipse ellipse(c.x, c.y, rx, ry);
  AddStroked(m_engine, ellipse, width, m);
}

void CKRRasterizer::AddEllipse(PointD c, double rx, double ry, const Matrix& m) {
  if (!UsableEllipse(c, rx, ry)) return;
  agg::ellipse ellipse(c.x, c.y, rx, ry);
  AddTransformed(m_engine, ellipse, m);
}

void CKRRasterizer::AddStrokedPath(std::span<const PointD> points, bool closed, double width, const Matrix& m) {
  agg::path_storage path = PathThrough(points, closed);
  AddStroked(m_engine, path, width, m);
}

void CKRRasterizer::AddEvenOddPolygon(std::span<const PointD> points, const Matrix& m) {
  agg::path_storage path = PathThrough(points, true);
  m_engine.filling_rule(agg::fill_even_odd);
  AddTransformed(m_engine, path, m);
}

void CKRRasterizer::AddRectangle(PointD a, PointD b, const Matrix& m) {
  agg::rounded_rect rectangle(a.x, a.y, b.x, b.y, 0);
  AddTransformed(m_engine, rectangle, m);
}

void CKRRasterizer::UseNonZeroRule() { m_engine.filling_rule(agg::fill_non_zero); }

}  // namespace KRLibs
