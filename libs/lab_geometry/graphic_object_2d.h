#pragma once
// Graphic objects of the lab library: a 2D geometric object with a stroke (and,
// for shapes, a fill) that draws itself into a pixel buffer the caller owns.
//
// Draw (data, width, height, stride, format, quality):
// - data is the first byte of the buffer in memory; stride is the bytes from one
//   row to the next, negative for a buffer stored bottom-up (row 0 is then the
//   last row in memory). Nothing is drawn outside width x height, nor into a
//   buffer whose rows are shorter than width pixels.
// - format: 0 blue, green, red, alpha; 1 blue, green, red; 2 grey; 3 red, green,
//   blue; 4 red, green, blue, alpha.
// - quality 0 (high) rasterises with AGG's anti-aliased rasteriser; any format
//   code other than 0 to 4 draws as grey. Colours are channel x 255 + 0.5
//   truncated; grey is (0.299 r + 0.587 g + 0.114 b) x 255 + 0.5 truncated.
// - qualities 1 (medium, anti-aliased) and 2 (low, aliased) draw on the drawing
//   layer's canvas with pixel centres on integer coordinates, in formats 0, 1, 3
//   and 4 only (grey and other codes draw nothing). Colours are channel x 255
//   truncated. Any other quality draws nothing.
// The outline is drawn first, when the stroke width is not 0 (a NaN width counts
// as not 0), then the interior of a filled shape over it. Colour channels are
// nominally 0 to 1; values beyond count as 0 or 1. Drawing never throws and
// leaves the object as it was.
//
// Int objects give coordinates in pixels; double objects give coordinates
// relative to the drawing size: x times the width, y times the height.
#include "common/drawing/color.h"
#include "common/drawing/geometry.h"

namespace tqc::draw {
class CTQCanvas;
}  // namespace tqc::draw

namespace KRLibs {

class CKRRasterizer;
class CKRGraphicShape2D;

class IKRStrokeProperties {
 public:
  virtual double GetRed() const = 0;
  virtual double GetGreen() const = 0;
  virtual double GetBlue() const = 0;
  virtual double GetAlpha() const = 0;
  virtual void SetRed(double v) = 0;
  virtual void SetGreen(double v) = 0;
  virtual void SetBlue(double v) = 0;
  virtual void SetAlpha(double v) = 0;
  virtual void SetColor(double red, double green, double blue, double alpha) = 0;
  virtual double GetWidth() const = 0;
  virtual void SetWidth(double w) = 0;

 protected:
  ~IKRStrokeProperties() = default;
};

class IKRFillingProperties {
 public:
  virtual bool IsFilled() const = 0;
  virtual void SetFilled(bool filled) = 0;
  virtual double GetRed() const = 0;
  virtual double GetGreen() const = 0;
  virtual double GetBlue() const = 0;
  virtual double GetAlpha() const = 0;
  virtual void SetRed(double v) = 0;
  virtual void SetGreen(double v) = 0;
  virtual void SetBlue(double v) = 0;
  virtual void SetAlpha(double v) = 0;
  virtual void SetColor(double red, double green, double blue, double alpha) = 0;

 protected:
  ~IKRFillingProperties() = default;
};

class IKRDrawing {
 public:
  virtual void Draw(void* data, int width, int height, int stride, unsigned format, unsigned quality) const = 0;

 protected:
  ~IKRDrawing() = default;
};

// The four colour channels of a stroke or a fill, behind the interface that names them.
template <typename Properties>
class CKRColorChannels : public Properties {
 public:
  double GetRed() const override { return m_red; }
  double GetGreen() const override { return m_green; }
  double GetBlue() const override { return m_blue; }
  double GetAlpha() const override { return m_alpha; }
  void SetRed(double v) override { m_red = v; }
  void SetGreen(double v) override { m_green = v; }
  void SetBlue(double v) override { m_blue = v; }
  void SetAlpha(double v) override { m_alpha = v; }
  void SetColor(double red, double green, double blue, double alpha) override {
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_alpha = alpha;
  }

 protected:
  CKRColorChannels() = default;
  ~CKRColorChannels() = default;
  CKRColorChannels(const CKRColorChannels&) = default;
  CKRColorChannels& operator=(const CKRColorChannels&) = default;
  bool SameColor(const CKRColorChannels& o) const {
    return m_red == o.m_red && m_green == o.m_green && m_blue == o.m_blue && m_alpha == o.m_alpha;
  }

 private:
  double m_red = 0;
  double m_green = 0;
  double m_blue = 0;
  double m_alpha = 1.0;
};

// An object with an outline only: stroke colour (default opaque black) and width
// (default 1 pixel of the target).
class CKRGraphicObject2D : public CKRColorChannels<IKRStrokeProperties>, public IKRDrawing {
 public:
  double GetWidth() const override { return m_width; }
  void SetWidth(double w) override { m_width = w; }
  virtual ~CKRGraphicObject2D() = default;

  // The colour and width of the stroke.
  virtual CKRGraphicObject2D& Assign(const CKRGraphicObject2D& other);
  virtual bool operator==(const CKRGraphicObject2D& other) const;

  // The stroke properties by their interface (shapes have fill properties of the
  // same names).
  IKRStrokeProperties& Stroke() { return *this; }
  const IKRStrokeProperties& Stroke() const { return *this; }

  void Draw(void* data, int width, int height, int stride, unsigned format, unsigned quality) const override;

 protected:
  CKRGraphicObject2D() = default;
  CKRGraphicObject2D(const CKRGraphicObject2D&) = default;
  CKRGraphicObject2D& operator=(const CKRGraphicObject2D&) = default;

  // Medium and low quality: draws the outline on the canvas with a pen of `color`,
  // setting the canvas's transform (W x H is the drawing size).
  virtual void DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W, int H) const = 0;
  // High quality: adds the stroked outline to the rasteriser.
  virtual void RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const = 0;

  // Draws the outline and, for a shape, the interior.
  void Render(void* data, int width, int height, int stride, unsigned format, unsigned quality,
              const CKRGraphicShape2D* shape) const;

 private:
  double m_width = 1.0;
};

// The fill of a shape: colour (default opaque black) and whether it is drawn
// (default not).
class CKRFillingProperties : public CKRColorChannels<IKRFillingProperties> {
 public:
  bool IsFilled() const override { return m_filled; }
  void SetFilled(bool filled) override { m_filled = filled; }

 protected:
  CKRFillingProperties() = default;
  ~CKRFillingProperties() = default;
  CKRFillingProperties(const CKRFillingProperties&) = default;
  CKRFillingProperties& operator=(const CKRFillingProperties&) = default;
  bool SameFill(const CKRFillingProperties& other) const { return m_filled == other.m_filled && SameColor(other); }

 private:
  bool m_filled = false;
};

// An object with an outline and an interior.
class CKRGraphicShape2D : public CKRGraphicObject2D, public CKRFillingProperties {
 public:
  // The fill properties by their interface.
  IKRFillingProperties& Fill() { return *this; }
  const IKRFillingProperties& Fill() const { return *this; }

  // The fill, then the stroke (the stroke alone from an object without fill).
  using CKRGraphicObject2D::Assign;
  virtual CKRGraphicShape2D& Assign(const CKRGraphicShape2D& other);
  virtual bool operator==(const CKRGraphicShape2D& other) const;

  void Draw(void* data, int width, int height, int stride, unsigned format, unsigned quality) const override;

 protected:
  CKRGraphicShape2D() = default;
  CKRGraphicShape2D(const CKRGraphicShape2D&) = default;
  CKRGraphicShape2D& operator=(const CKRGraphicShape2D&) = default;

  // Medium and low quality: fills the interior with `brush`, setting the transform.
  virtual void FillCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 brush, int W, int H) const = 0;
  // High quality: adds the interior to the rasteriser.
  virtual void RasterizeFill(CKRRasterizer& rasterizer, int W, int H) const = 0;

 private:
  friend class CKRGraphicObject2D;
};

// What every concrete graphic class adds to its graphic base (CKRGraphicObject2D
// or CKRGraphicShape2D) and the geometric class of the same shape: assigning and
// comparing the two together.
template <typename Self, typename GraphicBase, typename GeometricBase>
class CKRGraphicForm2D : public GraphicBase, public GeometricBase {
 public:
  // The graphic properties, then the geometry (the geometric class's Assign);
  // the bases' own assignments stay available.
  using GraphicBase::Assign;
  using GeometricBase::Assign;
  virtual Self& Assign(const Self& other) {
    GraphicBase::Assign(other);
    GeometricBase::Assign(other);
    return static_cast<Self&>(*this);
  }
  // Equal graphic properties and equal geometry.
  virtual bool operator==(const Self& other) const {
    return GraphicBase::operator==(other) && GeometricBase::operator==(other);
  }
  // Two objects of the concrete class: the member above takes each of them
  // through a conversion to this base, so C++20 finds it in both argument
  // orders with neither better. This exact match is the one choice, and asks
  // the virtual member all the same.
  friend bool operator==(const Self& a, const Self& b) { return a.operator==(b); }

 protected:
  CKRGraphicForm2D() = default;
  CKRGraphicForm2D(const CKRGraphicForm2D&) = default;
  // Copies of the graphic properties (default ones in the second form) and of
  // the geometry.
  CKRGraphicForm2D(const GraphicBase& graphic, const GeometricBase& geometry)
      : GraphicBase(graphic), GeometricBase(geometry) {}
  explicit CKRGraphicForm2D(const GeometricBase& geometry) : GeometricBase(geometry) {}
  CKRGraphicForm2D& operator=(const CKRGraphicForm2D&) = default;
};

}  // namespace KRLibs
