#include "libs/lab_geometry/graphic_line_2d.h"

#include "libs/lab_geometry/detail/drawing.h"
#include "libs/lab_geometry/detail/rasterizer.h"

namespace KRLibs {

using namespace detail;

template <typename T>
void CKRGraphicLine2D<T>::DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W,
                                            int H) const {
  T x1, y1, x2, y2;
  this->GetLine(x1, y1, x2, y2);
  const Matrix m = MatrixOf(this->GetTransformationMatrix());
  const bool relative = !kIsInt<T>;
  canvas.setTransform(relative ? m.then(Scaling(W, H)) : m);
  canvas.line({double(x1), double(y1)}, {double(x2), double(y2)},
              PenOf(color, relative ? this->GetWidth() / MeanSize(W, H) : this->GetWidth()));
}

template <typename T>
void CKRGraphicLine2D<T>::RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const {
  T x1, y1, x2, y2;
  this->GetLine(x1, y1, x2, y2);
  const TransformationMatrix2D m = this->GetTransformationMatrix();
  if constexpr (kIsInt<T>) {
    const auto mid = [](double a, double b) {
      return Truncated(static_cast<float>(b - a) * 0.5f + static_cast<float>(a));
    };
    const double cx = mid(x1, x2), cy = mid(y1, y2);
    const PointD path[] = {{x1 - cx, y1 - cy}, {x2 - cx, y2 - cy}};
    rasterizer.AddStrokedPath(path, false, this->GetWidth(), MatrixOf(m).then(Translation(cx, cy)));
  } else {
    const double cx = ((x2 - x1) * 0.5 + x1) * W, cy = ((y2 - y1) * 0.5 + y1) * H;
    const PointD path[] = {{x1 * W - cx, y1 * H - cy}, {x2 * W - cx, y2 * H - cy}};
    rasterizer.AddStrokedPath(path, false, this->GetWidth(), WithScaledTranslation(m, W, H).then(Translation(cx, cy)));
  }
}

template class CKRGraphicLine2D<int>;
template class CKRGraphicLine2D<double>;

}  // namespace KRLibs
