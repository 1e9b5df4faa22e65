#pragma once
// The graphic polygon: the closed figure through every vertex of the list
// (whatever the vertex count), stroked with the stroke width w and, when filled,
// filled by the even-odd rule.
//
// Every quality draws through the matrix M, which acts about the buffer's origin
// (double polygons: M, then the scaling by the drawing size, with the pen w
// divided by the mean drawing size). In medium and low quality the outline of an
// int polygon runs through its vertices clamped into 0..W x 0..H, while the
// interior takes them as they are. A polygon without vertices draws nothing.
//
// Text form: "Graphic Polygon 2D (%6d)\n" with the vertex count, the vertices,
// the matrix lines, as the geometric polygon's.
#include "libs/lab_geometry/geometric_polyline_2d.h"
#include "libs/lab_geometry/graphic_object_2d.h"

namespace KRLibs {

template <typename T>
class CKRGraphicPolygon2D
    : public CKRGraphicForm2D<CKRGraphicPolygon2D<T>, CKRGraphicShape2D, CKRGeometricPolygon2D<T>> {
 public:
  CKRGraphicPolygon2D() = default;
  // The stroke and fill properties of `shape` and a copy of the polygon.
  CKRGraphicPolygon2D(const CKRGraphicShape2D& shape, const CKRGeometricPolygon2D<T>& polygon)
      : CKRGraphicPolygon2D::CKRGraphicForm2D(shape, polygon) {}
  ~CKRGraphicPolygon2D() override = default;

  char* WriteText() const override { return this->WriteTextForm("Graphic Polygon 2D"); }
  bool ReadText(const char* text) override { return this->ReadTextForm(text, "Graphic Polygon 2D"); }

 protected:
  void DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W, int H) const override;
  void RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const override;
  void FillCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 brush, int W, int H) const override;
  void RasterizeFill(CKRRasterizer& rasterizer, int W, int H) const override;

 private:
  tqc::draw::Matrix Transform(int W, int H) const;
  double PenWidth(int W, int H) const;
};

extern template class CKRGraphicPolygon2D<int>;
extern template class CKRGraphicPolygon2D<double>;

}  // namespace KRLibs
