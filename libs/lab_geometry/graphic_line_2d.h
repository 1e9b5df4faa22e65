#pragma once
// The graphic line: the segment stroked with the stroke width w.
//
// Medium and low quality draw the line through the matrix M, which thus acts
// about the buffer's origin (double lines: M, then the scaling by the drawing
// size, with the pen w divided by the mean drawing size). High quality strokes it
// about its midpoint (int lines: the midpoint computed in single precision and
// truncated), so that M turns and scales it about that point. A line whose ends
// coincide draws nothing in high quality.
//
// Text form: "Graphic Line 2D\n( x1; y1)-( x2; y2)\n" and the matrix lines.
#include "libs/lab_geometry/geometric_line_2d.h"
#include "libs/lab_geometry/graphic_object_2d.h"

namespace KRLibs {

template <typename T>
class CKRGraphicLine2D
    : public CKRGraphicForm2D<CKRGraphicLine2D<T>, CKRGraphicObject2D, CKRGeometricLine2D<T>> {
 public:
  CKRGraphicLine2D() = default;
  ~CKRGraphicLine2D() override = default;

  char* WriteText() const override { return this->WriteEndPointsText("Graphic Line 2D"); }
  bool ReadText(const char* text) override { return this->ReadEndPointsText(text, "Graphic Line 2D"); }

 protected:
  void DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W, int H) const override;
  void RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const override;
};

extern template class CKRGraphicLine2D<int>;
extern template class CKRGraphicLine2D<double>;

}  // namespace KRLibs
