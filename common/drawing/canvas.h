#pragma once
// The drawing interface that blocks, displays and graphs draw through. It stands
// where a device context stood: an implementation draws into an image buffer or a
// window back buffer, and code that draws never sees what lies underneath.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/drawing/color.h"
#include "common/drawing/geometry.h"
#include "common/drawing/image_view.h"

namespace tqc::draw {

// Where integer coordinates fall on the pixel grid.
enum class PixelGrid : uint8_t {
  // Pixel (i, j) is the square [i, i+1) x [j, j+1); its centre is (i + 0.5, j + 0.5).
  Area,
  // Pixel centres lie on integer coordinates: a 1-pixel line at y = 8 lights row 8 only.
  Centers,
  // Integer coordinates address whole pixels, as in cell-based window drawing: a line
  // leaves out its end pixel, rectangles and ellipses cover [left, right) x [top, bottom),
  // thin lines are stepped pixel by pixel. Geometry is always drawn aliased.
  Cells,
};

// Dashed styles step fixed device-pixel patterns for thin pens on the cell grid (wider
// pens there draw solid); elsewhere their patterns scale with the pen width.
enum class PenStyle : uint8_t {
  Solid,
  Dash,
  Dot,
  DashDot,
  DashDotDot,
  Null,       // draws nothing
  Alternate,  // every other device pixel, always one pixel wide
};
enum class LineCap : uint8_t { Flat, Square, Round };
enum class LineJoin : uint8_t { Miter, Bevel, Round };
enum class FillRule : uint8_t { NonZero, EvenOdd };
// How scaled pictures are sampled: the nearest source pixel, a blend of the four
// nearest, or a smoothing filter that also averages when shrinking.
enum class Filter : uint8_t { Nearest, Bilinear, Smooth };

struct Pen {
  Rgba8 color;
  // In user units (scaled by the transform), or in device pixels when `cosmetic`.
  // A width of 0 or less draws the thinnest line (one device pixel).
  double width = 1.0;
  PenStyle style = PenStyle::Solid;
  LineCap cap = LineCap::Flat;
  LineJoin join = LineJoin::Miter;
  double miterLimit = 10.0;
  bool cosmetic = false;
};

// A font, resolved to what the text engine needs. text.h makes these from the
// system's font values (cell or character heights, points, weights).
struct FontSpec {
  // Any installed family or one that stands for it ("Arial", "Times New Roman").
  // In "Symbol" Latin letters stand for Greek ones, as in that face's own encoding
  // ("p" shows pi).
  std::string family = "Arial";
  double pixelSize = 12.0;  // em height in pixels
  double widthScale = 1.0;  // horizontal stretch of the glyphs
  int weight = 400;         // 100 (thin) .. 900 (black), 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool antialias = true;
  double angle = 0.0;  // degrees, counter-clockwise on screen, about the text's anchor
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class HAlign : uint8_t { Near, Center, Far };
enum class VAlign : uint8_t { Near, Center, Far };

struct TextFormat {
  HAlign horizontal = HAlign::Near;
  VAlign vertical = VAlign::Near;
  bool wordWrap = false;            // break lines at the box width
  bool singleLine = false;          // line breaks in the text do not start new lines
  bool clip = false;                // nothing is drawn outside the box
  std::optional<Rgba8> background;  // fills the box before the text
};

// Logical extent of a laid-out text, in pixels: the advance width and the line
// heights (ascent + descent per line).
struct TextExtent {
  double width = 0;
  double height = 0;
  double baseline = 0;  // from the top of the extent to the first line's baseline
};

class CTQCanvas {
 public:
  virtual ~CTQCanvas() = default;

  // Size of the drawing surface in device pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;

  // State: transform, grid, antialiasing and clip are saved and restored together.
  virtual void save() = 0;
  virtual void restore() = 0;
  // User coordinates to device pixels. A transform that cannot be inverted makes the
  // drawing calls draw nothing until a usable one is set.
  virtual void setTransform(const Matrix&) = 0;
  virtual Matrix transform() const = 0;
  virtual void setPixelGrid(PixelGrid) = 0;
  virtual PixelGrid pixelGrid() const = 0;
  virtual void setAntialias(bool on) = 0;
  virtual bool antialias() const = 0;
  // Narrows the clip to a rectangle in user coordinates.
  virtual void clipRect(const RectD&) = 0;
  virtual void resetClip() = 0;
  // Text colours that whoever hands the canvas over prepares for the code that draws
  // (black and no background at first); saved and restored with the rest.
  virtual void setTextColor(Rgba8) = 0;
  virtual Rgba8 textColor() const = 0;
  virtual void setTextBackground(std::optional<Rgba8>) = 0;  // nothing: transparent
  virtual std::optional<Rgba8> textBackground() const = 0;

  // Geometry. Shapes fill first, then draw the outline over the fill; a null pen
  // draws no outline and an absent fill leaves the interior alone.
  virtual void line(PointD from, PointD to, const Pen&) = 0;
  virtual void polyline(std::span<const PointD>, const Pen&) = 0;
  virtual void rectangle(const RectD&, const Pen*, std::optional<Rgba8> fill = std::nullopt) = 0;
  // `corner` is the size of the ellipse that rounds each corner.
  virtual void roundRect(const RectD&, SizeD corner, const Pen*, std::optional<Rgba8> fill = std::nullopt) = 0;
  // The ellipse inscribed in the rectangle.
  virtual void ellipse(const RectD& bounds, const Pen*, std::optional<Rgba8> fill = std::nullopt) = 0;
  virtual void polygon(std::span<const PointD>, FillRule, const Pen*, std::optional<Rgba8> fill = std::nullopt) = 0;
  // Blends one device pixel: the one the transformed point (x, y) rounds to.
  virtual void setPixel(int x, int y, Rgba8) = 0;

  // Draws the pixels `from` of `source` scaled into `to` (user coordinates). Sources with
  // alpha blend by it; pixels whose colour equals `key` (alpha ignored) are left out.
  virtual void blit(const ImageView& source, const RectI& from, const RectD& to, Filter = Filter::Nearest,
                    std::optional<Rgba8> key = std::nullopt) = 0;

  // Text in UTF-8. `measureText` wraps at `wrapWidth` when it is positive.
  virtual TextExtent measureText(std::string_view text, const FontSpec&, double wrapWidth = -1) = 0;
  // The text's logical extent is placed against `anchor` as the alignments say
  // (Near = the extent starts at the anchor, Far = it ends there).
  virtual void drawText(std::string_view text, const FontSpec&, Rgba8 color, PointD anchor, HAlign = HAlign::Near,
                        VAlign = VAlign::Near) = 0;
  // The text placed in a box as the format says; a turned font turns about the box's
  // top-left corner.
  virtual void drawTextInBox(std::string_view text, const FontSpec&, Rgba8 color, const RectD& box,
                             const TextFormat&) = 0;
};

}  // namespace tqc::draw
