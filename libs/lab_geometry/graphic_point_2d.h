#pragma once
// The graphic point: a point drawn as a small circle of the stroke width w.
//
// Medium and low quality draw the circle outline whose bounding box starts at the
// point, w / 2 wide (for int points truncated), with a pen of width w, through
// the matrix M (double points: M, then the scaling by the drawing size, with the
// pen w divided by the mean drawing size). High quality rasterises a disc of
// radius w centred on the point (an ellipse of radii -w / 2 stroked w wide),
// transformed by M about the point.
//
// Text form: "Graphic Point 2D\n( x; y)\n" and the matrix lines.
#include "libs/lab_geometry/geometric_point_2d.h"
#include "libs/lab_geometry/graphic_object_2d.h"

namespace KRLibs {

template <typename T>
class CKRGraphicPoint2D
    : public CKRGraphicForm2D<CKRGraphicPoint2D<T>, CKRGraphicObject2D, CKRGeometricPoint2D<T>> {
 public:
  CKRGraphicPoint2D() = default;
  // The point's coordinates with the default drawing properties.
  explicit CKRGraphicPoint2D(const CKRGeometricPoint2D<T>& p) : CKRGraphicPoint2D::CKRGraphicForm2D(p) {}
  CKRGraphicPoint2D(T x, T y) : CKRGraphicPoint2D::CKRGraphicForm2D(CKRGeometricPoint2D<T>(x, y)) {}
  ~CKRGraphicPoint2D() override = default;

  char* WriteText() const override { return this->WriteTextForm("Graphic Point 2D"); }
  bool ReadText(const char* text) override { return this->ReadTextForm(text, "Graphic Point 2D"); }

 protected:
  void DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W, int H) const override;
  void RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const override;
};

extern template class CKRGraphicPoint2D<int>;
extern template class CKRGraphicPoint2D<double>;

}  // namespace KRLibs
