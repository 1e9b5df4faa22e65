#pragma once
// The canvas that draws into a caller's pixel buffer, in any of the layer's pixel
// formats. Keep one per producer and re-attach it to each frame: its working
// surfaces and text layout are kept between frames.
//
// 32-bit buffers with 4-byte aligned rows are drawn on in place. Other buffers (3-byte
// and grey pixels, odd or bottom-up rows) are drawn on through a 32-bit working copy
// of the rectangles the drawing touches, packed back on flush; grey pixels then take
// the weighted grey of what was drawn. Colours blend over the colour bytes as if the
// pixel were opaque; the fourth byte of 32-bit pixels ends up as the coverage
// composited over it (unused-byte formats: unspecified).

#include <memory>

#include "common/drawing/canvas.h"

namespace tqc::draw {

class CTQImageCanvas final : public CTQCanvas {
 public:
  CTQImageCanvas();
  explicit CTQImageCanvas(const ImageView& target);
  ~CTQImageCanvas() override;
  CTQImageCanvas(const CTQImageCanvas&) = delete;
  CTQImageCanvas& operator=(const CTQImageCanvas&) = delete;

  // Starts drawing into `target` (detaching from any previous one) with the initial
  // state: identity transform, Area grid, antialiasing on, no clip. Returns false for
  // a view without pixels or larger than 32767 pixels a side; the canvas then draws
  // nothing. The buffer must stay valid until `detach`.
  bool attach(const ImageView& target);
  bool attached() const;
  // Makes everything drawn so far visible in the target buffer. The caller must not
  // change the buffer between drawing calls other than after a flush.
  void flush();
  // Flushes and lets go of the target.
  void detach();

  int width() const override;
  int height() const override;
  void save() override;
  void restore() override;
  void setTransform(const Matrix&) override;
  Matrix transform() const override;
  void setPixelGrid(PixelGrid) override;
  PixelGrid pixelGrid() const override;
  void setAntialias(bool on) override;
  bool antialias() const override;
  void clipRect(const RectD&) override;
  void resetClip() override;
  void setTextColor(Rgba8) override;
  Rgba8 textColor() const override;
  void setTextBackground(std::optional<Rgba8>) override;
  std::optional<Rgba8> textBackground() const override;

  void line(PointD from, PointD to, const Pen&) override;
  void polyline(std::span<const PointD>, const Pen&) override;
  void rectangle(const RectD&, const Pen*, std::optional<Rgba8> fill = std::nullopt) override;
  void roundRect(const RectD&, SizeD corner, const Pen*, std::optional<Rgba8> fill = std::nullopt) override;
  void ellipse(const RectD& bounds, const Pen*, std::optional<Rgba8> fill = std::nullopt) override;
  void polygon(std::span<const PointD>, FillRule, const Pen*, std::optional<Rgba8> fill = std::nullopt) override;
  void setPixel(int x, int y, Rgba8) override;
  void blit(const ImageView& source, const RectI& from, const RectD& to, Filter = Filter::Nearest,
            std::optional<Rgba8> key = std::nullopt) override;

  TextExtent measureText(std::string_view text, const FontSpec&, double wrapWidth = -1) override;
  void drawText(std::string_view text, const FontSpec&, Rgba8 color, PointD anchor, HAlign = HAlign::Near,
                VAlign = VAlign::Near) override;
  void drawTextInBox(std::string_view text, const FontSpec&, Rgba8 color, const RectD& box, const TextFormat&) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tqc::draw
