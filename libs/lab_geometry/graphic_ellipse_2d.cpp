#include "libs/lab_geometry/graphic_ellipse_2d.h"

#include "libs/lab_geometry/detail/drawing.h"
#include "libs/lab_geometry/detail/rasterizer.h"

namespace KRLibs {

using namespace detail;

template <typename T>
struct CKRGraphicEllipse2D<T>::Placement {
  double rx, ry;
  Matrix transform;
};

template <typename T>
typename CKRGraphicEllipse2D<T>::Placement CKRGraphicEllipse2D<T>::Place(int W, int H) const {
  T cx, cy;
  this->GetCentre(cx, cy);
  const TransformationMatrix2D m = this->GetTransformationMatrix();
  if constexpr (kIsInt<T>)
    return {double(this->GetRX()), double(this->GetRY()), MatrixOf(m).then(Translation(cx, cy))};
  else
    return {this->GetRX() * W, this->GetRY() * H, WithScaledTranslation(m, W, H).then(Translation(cx * W, cy * H))};
}

template <typename T>
void CKRGraphicEllipse2D<T>::DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W,
                                               int H) const {
  const Placement p = Place(W, H);
  canvas.setTransform(p.transform);
  const tqc::draw::Pen pen = PenOf(color, this->GetWidth());
  StrokeEllipse(canvas, {-p.rx, -p.ry, 2 * p.rx, 2 * p.ry}, pen);
}

template <typename T>
void CKRGraphicEllipse2D<T>::FillCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 brush, int W, int H) const {
  const Placement p = Place(W, H);
  const double w = this->GetWidth();
  canvas.setTransform(p.transform);
  // The int ellipse's interior was given in single precision.
  const auto real = [](double v) { return kIsInt<T> ? Single(v) : v; };
  canvas.ellipse({real(w / 2 - p.rx), real(w / 2 - p.ry), real(2 * p.rx - w), real(2 * p.ry - w)}, nullptr, brush);
}

template <typename T>
void CKRGraphicEllipse2D<T>::RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const {
  const Placement p = Place(W, H);
  rasterizer.AddStrokedEllipse({0, 0}, p.rx, p.ry, this->GetWidth(), p.transform);
}

template <typename T>
void CKRGraphicEllipse2D<T>::RasterizeFill(CKRRasterizer& rasterizer, int W, int H) const {
  const Placement p = Place(W, H);
  const double w = this->GetWidth();
  rasterizer.AddEllipse({0, 0}, p.rx - w / 2, p.ry - w / 2, p.transform);
}

template class CKRGraphicEllipse2D<int>;
template class CKRGraphicEllipse2D<double>;

}  // namespace KRLibs
