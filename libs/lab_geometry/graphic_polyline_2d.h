#pragma once
// The graphic polyline: the open chain through every vertex of the list (whatever
// the vertex count), stroked with the stroke width w.
//
// Medium and low quality draw the chain through the matrix M (double polylines:
// M, then the scaling by the drawing size, the pen w divided by the mean drawing
// size); fewer than two vertices draw nothing. High quality strokes the same path
// through the same transforms; one vertex makes a segment of length zero, which
// draws nothing.
//
// Text form: "Graphic Polyline 2D (%6d)\n" with the vertex count, the vertices,
// the matrix lines, as the geometric polyline's.
#include "libs/lab_geometry/geometric_polyline_2d.h"
#include "libs/lab_geometry/graphic_object_2d.h"

namespace KRLibs {

template <typename T>
class CKRGraphicPolyline2D
    : public CKRGraphicForm2D<CKRGraphicPolyline2D<T>, CKRGraphicObject2D, CKRGeometricPolyline2D<T>> {
 public:
  CKRGraphicPolyline2D() = default;
  // The drawing properties of `drawing` and a copy of the polyline.
  CKRGraphicPolyline2D(const CKRGraphicObject2D& drawing, const CKRGeometricPolyline2D<T>& polyline)
      : CKRGraphicPolyline2D::CKRGraphicForm2D(drawing, polyline) {}
  ~CKRGraphicPolyline2D() override = default;

  char* WriteText() const override { return this->WriteTextForm("Graphic Polyline 2D"); }
  bool ReadText(const char* text) override { return this->ReadTextForm(text, "Graphic Polyline 2D"); }

 protected:
  void DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W, int H) const override;
  void RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const override;
};

extern template class CKRGraphicPolyline2D<int>;
extern template class CKRGraphicPolyline2D<double>;

}  // namespace KRLibs
