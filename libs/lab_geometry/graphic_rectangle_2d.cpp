#include "libs/lab_geometry/graphic_rectangle_2d.h"

#include "libs/lab_geometry/detail/drawing.h"
#include "libs/lab_geometry/detail/rasterizer.h"

namespace KRLibs {

using namespace detail;

template <typename T>
void CKRGraphicRectangle2D<T>::PlaceOnCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::RectD& rectangle, int W,
                                             int H) const {
  T x1, y1, x2, y2;
  this->GetCorners(x1, y1, x2, y2);
  const TransformationMatrix2D m = this->GetTransformationMatrix();
  if constexpr (kIsInt<T>) {
    canvas.setTransform(MatrixOf(m));
    rectangle = {double(x1), double(y1), double(x2) - x1, double(y2) - y1};
  } else {
    const double w = (x2 - x1) * W, h = (y2 - y1) * H;
    canvas.setTransform(WithScaledTranslation(m, W, H).then(Translation(w / 2 + x1 * W, h / 2 + y1 * H)));
    rectangle = {Single(-w / 2), Single(-h / 2), Single(w), Single(h)};
  }
}

template <typename T>
void CKRGraphicRectangle2D<T>::DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W,
                                                 int H) const {
  tqc::draw::RectD rectangle;
  PlaceOnCanvas(canvas, rectangle, W, H);
  const tqc::draw::Pen pen = PenOf(color, this->GetWidth());
  canvas.rectangle(rectangle, &pen);
}

template <typename T>
void CKRGraphicRectangle2D<T>::FillCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 brush, int W, int H) const {
  tqc::draw::RectD rectangle;
  PlaceOnCanvas(canvas, rectangle, W, H);
  canvas.rectangle(rectangle, nullptr, brush);
}

template <typename T>
void CKRGraphicRectangle2D<T>::RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const {
  T x1, y1, x2, y2;
  this->GetCorners(x1, y1, x2, y2);
  const TransformationMatrix2D m = this->GetTransformationMatrix();
  const double w = this->GetWidth();
  // The corners in pixels about the pivot; the path runs on past the first corner.
  double a, b, c, d, px, py;
  Matrix transform;
  if constexpr (kIsInt<T>) {
    px = Truncated((double(x2) - x1) * 0.5 + x1);
    py = Truncated((double(y2) - y1) * 0.5 + y1);
    a = x1 - px, b = y1 - py, c = x2 - px, d = y2 - py;
    transform = MatrixOf(m).then(Translation(px, py));
  } else {
    px = ((x2 - x1) * 0.5 + x1) * W;
    py = ((y2 - y1) * 0.5 + y1) * H;
    a = x1 * W - px, b = y1 * H - py, c = x2 * W - px, d = y2 * H - py;
    transform = WithScaledTranslation(m, W, H).then(Translation(px, py));
  }
  const PointD path[] = {{a, b}, {c, b}, {c, d}, {a, d}, {a, b - w / 2}};
  rasterizer.AddStrokedPath(path, false, w, transform);
}

template <typename T>
void CKRGraphicRectangle2D<T>::RasterizeFill(CKRRasterizer& rasterizer, int W, int H) const {
  T x1, y1, x2, y2;
  this->GetCorners(x1, y1, x2, y2);
  const TransformationMatrix2D m = this->GetTransformationMatrix();
  const double inset = this->GetWidth() / (2.0 * W);
  if constexpr (kIsInt<T>) {
    const double px = Truncated((double(x2) - x1) * 0.5 + x1), py = Truncated((double(y2) - y1) * 0.5 + y1);
    rasterizer.AddRectangle({x1 - px + inset, y1 - py + inset}, {x2 - px - inset, y2 - py - inset},
                            MatrixOf(m).then(Translation(px, py)));
  } else {
    const double qx = (x2 - x1) * 0.5 + x1, qy = (y2 - y1) * 0.5 + y1;
    rasterizer.AddRectangle(
        {x1 - qx + inset, y1 - qy + inset}, {x2 - qx - inset, y2 - qy - inset},
        Scaling(W, H).then(WithScaledTranslation(m, W, H)).then(Translation(qx * W, qy * H)));
  }
}

template class CKRGraphicRectangle2D<int>;
template class CKRGraphicRectangle2D<double>;

}  // namespace KRLibs
