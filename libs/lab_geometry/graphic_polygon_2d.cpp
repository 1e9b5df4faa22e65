#include "libs/lab_geometry/graphic_polygon_2d.h"

#include <algorithm>

#include "libs/lab_geometry/detail/drawing.h"
#include "libs/lab_geometry/detail/rasterizer.h"

namespace KRLibs {

using namespace detail;

template <typename T>
Matrix CKRGraphicPolygon2D<T>::Transform(int W, int H) const {
  const Matrix m = MatrixOf(this->GetTransformationMatrix());
  return kIsInt<T> ? m : m.then(Scaling(W, H));
}

template <typename T>
double CKRGraphicPolygon2D<T>::PenWidth(int W, int H) const {
  return kIsInt<T> ? this->GetWidth() : this->GetWidth() / MeanSize(W, H);
}

template <typename T>
void CKRGraphicPolygon2D<T>::DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W,
                                               int H) const {
  std::vector<PointD> points = DrawingPoints(this->Vertices(), !kIsInt<T>);
  if constexpr (kIsInt<T>) {
    const auto clamp = [](double v, int limit) { return std::max(std::min(v, double(limit)), 0.0); };
    for (PointD& p : points) p = {clamp(p.x, W), clamp(p.y, H)};
  }
  canvas.setTransform(Transform(W, H));
  const tqc::draw::Pen pen = PenOf(color, PenWidth(W, H));
  canvas.polygon(points, tqc::draw::FillRule::EvenOdd, &pen);
}

template <typename T>
void CKRGraphicPolygon2D<T>::FillCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 brush, int W, int H) const {
  const std::vector<PointD> points = DrawingPoints(this->Vertices(), !kIsInt<T>);
  canvas.setTransform(Transform(W, H));
  canvas.polygon(points, tqc::draw::FillRule::EvenOdd, nullptr, brush);
}

template <typename T>
void CKRGraphicPolygon2D<T>::RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const {
  const std::vector<PointD> points = DrawingPoints(this->Vertices(), false);
  if (!points.empty()) rasterizer.AddStrokedPath(points, true, PenWidth(W, H), Transform(W, H));
}

template <typename T>
void CKRGraphicPolygon2D<T>::RasterizeFill(CKRRasterizer& rasterizer, int W, int H) const {
  const std::vector<PointD> points = DrawingPoints(this->Vertices(), false);
  if (!points.empty()) rasterizer.AddEvenOddPolygon(points, Transform(W, H));
}

template class CKRGraphicPolygon2D<int>;
template class CKRGraphicPolygon2D<double>;

}  // namespace KRLibs
