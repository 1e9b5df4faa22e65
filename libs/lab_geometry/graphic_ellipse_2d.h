#pragma once
// The graphic ellipse about its centre with the radii RX and RY, stroked with the
// stroke width w and, when filled, filled with the radii shrunk by w / 2 so that
// the interior reaches the inner edge of the outline.
//
// Every quality draws the ellipse about its centre: the matrix M (double
// ellipses: M with its translation scaled by the drawing size, and radii times
// the drawing width and height) turns and scales it about the centre.
//
// Text form: "Graphic Ellipse 2D\nC( cx; cy)-RX( rx)-RY( ry)\n" and the matrix lines.
#include "libs/lab_geometry/geometric_ellipse_2d.h"
#include "libs/lab_geometry/graphic_object_2d.h"

namespace KRLibs {

template <typename T>
class CKRGraphicEllipse2D
    : public CKRGraphicForm2D<CKRGraphicEllipse2D<T>, CKRGraphicShape2D, CKRGeometricEllipse2D<T>> {
 public:
  CKRGraphicEllipse2D() = default;
  ~CKRGraphicEllipse2D() override = default;

  char* WriteText() const override { return this->WriteTextForm("Graphic Ellipse 2D"); }
  bool ReadText(const char* text) override { return this->ReadTextForm(text, "Graphic Ellipse 2D"); }

 protected:
  void DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W, int H) const override;
  void RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const override;
  void FillCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 brush, int W, int H) const override;
  void RasterizeFill(CKRRasterizer& rasterizer, int W, int H) const override;

 private:
  // The radii in pixels and the transform about the centre.
  struct Placement;
  Placement Place(int W, int H) const;
};

extern template class CKRGraphicEllipse2D<int>;
extern template class CKRGraphicEllipse2D<double>;

}  // namespace KRLibs
