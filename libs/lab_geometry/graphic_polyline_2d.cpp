#include "libs/lab_geometry/graphic_polyline_2d.h"

#include "libs/lab_geometry/detail/drawing.h"
#include "libs/lab_geometry/detail/rasterizer.h"

namespace KRLibs {

using namespace detail;

template <typename T>
void CKRGraphicPolyline2D<T>::DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W,
                                                int H) const {
  const bool relative = !kIsInt<T>;
  const std::vector<PointD> points = DrawingPoints(this->Vertices(), relative);
  const Matrix m = MatrixOf(this->GetTransformationMatrix());
  canvas.setTransform(relative ? m.then(Scaling(W, H)) : m);
  canvas.polyline(points, PenOf(color, relative ? this->GetWidth() / MeanSize(W, H) : this->GetWidth()));
}

template <typename T>
void CKRGraphicPolyline2D<T>::RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const {
  const bool relative = !kIsInt<T>;
  std::vector<PointD> points = DrawingPoints(this->Vertices(), false);
  if (points.empty()) return;
  if (points.size() == 1) points.push_back(points[0]);
  const Matrix m = MatrixOf(this->GetTransformationMatrix());
  rasterizer.AddStrokedPath(points, false, relative ? this->GetWidth() / MeanSize(W, H) : this->GetWidth(),
                            relative ? m.then(Scaling(W, H)) : m);
}

template class CKRGraphicPolyline2D<int>;
template class CKRGraphicPolyline2D<double>;

}  // namespace KRLibs
