#include "libs/lab_geometry/graphic_point_2d.h"

#include "libs/lab_geometry/detail/drawing.h"
#include "libs/lab_geometry/detail/rasterizer.h"

namespace KRLibs {

using namespace detail;

template <typename T>
void CKRGraphicPoint2D<T>::DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W,
                                             int H) const {
  const double w = this->GetWidth(), x = this->GetComponent(0), y = this->GetComponent(1);
  const Matrix m = MatrixOf(this->GetTransformationMatrix());
  if constexpr (kIsInt<T>) {
    const double size = Truncated(w / 2);
    canvas.setTransform(m);
    const tqc::draw::Pen pen = PenOf(color, w);
    StrokeEllipse(canvas, {x, y, size, size}, pen);
  } else {
    canvas.setTransform(m.then(Scaling(W, H)));
    const tqc::draw::Pen pen = PenOf(color, w / MeanSize(W, H));
    StrokeEllipse(canvas, {x, y, w / (2.0 * W), w / (2.0 * H)}, pen);
  }
}

template <typename T>
void CKRGraphicPoint2D<T>::RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const {
  const double w = this->GetWidth(), x = this->GetComponent(0), y = this->GetComponent(1);
  const TransformationMatrix2D m = this->GetTransformationMatrix();
  if constexpr (kIsInt<T>) {
    rasterizer.AddStrokedEllipse({0, 0}, -w / 2, -w / 2, w, MatrixOf(m).then(Translation(x, y)));
  } else {
    const double px = Truncated(x * W), py = Truncated(y * H);
    rasterizer.AddStrokedEllipse({x * W - px, y * H - py}, -w / 2, -w / 2, w,
                                 WithScaledTranslation(m, W, H).then(Translation(px, py)));
  }
}

template class CKRGraphicPoint2D<int>;
template class CKRGraphicPoint2D<double>;

}  // namespace KRLibs
