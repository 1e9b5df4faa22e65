#pragma once
// The graphic rectangle between its first and its opposite corner, stroked with
// the stroke width w and, when filled, filled.
//
// Medium and low quality draw and fill the rectangle through the matrix M, which
// acts about the buffer's origin; the fill covers the whole rectangle, over the
// outline's inner half. High quality strokes an open path round the corners that
// runs on by w / 2 past the first corner, and fills the rectangle inset by
// w / (2 W), both about the rectangle's midpoint (for int rectangles truncated),
// so that M turns and scales the rectangle about its centre. Double rectangles
// draw in medium and low quality about their centre too.
//
// Text form: "Graphic Rectangle 2D\n( x1; y1)-( x2; y2)\n" and the matrix lines.
#include "libs/lab_geometry/geometric_rectangle_2d.h"
#include "libs/lab_geometry/graphic_object_2d.h"

namespace KRLibs {

template <typename T>
class CKRGraphicRectangle2D
    : public CKRGraphicForm2D<CKRGraphicRectangle2D<T>, CKRGraphicShape2D, CKRGeometricRectangle2D<T>> {
 public:
  CKRGraphicRectangle2D() = default;
  ~CKRGraphicRectangle2D() override = default;

  char* WriteText() const override { return this->WriteEndPointsText("Graphic Rectangle 2D"); }
  bool ReadText(const char* text) override { return this->ReadCornersText(text, "Graphic Rectangle 2D"); }

 protected:
  void DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W, int H) const override;
  void RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const override;
  void FillCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 brush, int W, int H) const override;
  void RasterizeFill(CKRRasterizer& rasterizer, int W, int H) const override;

 private:
  // Medium and low quality: the rectangle and its transform.
  void PlaceOnCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::RectD& rectangle, int W, int H) const;
};

extern template class CKRGraphicRectangle2D<int>;
extern template class CKRGraphicRectangle2D<double>;

}  // namespace KRLibs
