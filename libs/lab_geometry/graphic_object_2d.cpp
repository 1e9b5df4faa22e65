#include "libs/lab_geometry/graphic_object_2d.h"

#include <cstdint>
#include <new>
#include <optional>

#include "common/drawing/agg_target.h"
#include "common/drawing/image_canvas.h"
#include "libs/lab_geometry/detail/rasterizer.h"

namespace KRLibs {
namespace {

using tqc::draw::PixelFormat;
using tqc::draw::Rgba8;

constexpr unsigned kHighQuality = 0;
constexpr unsigned kMediumQuality = 1;
constexpr unsigned kLowQuality = 2;

// The pixel formats by code: the canvas knows codes 0 to 4 but grey, the
// rasteriser draws every other code as grey.
std::optional<PixelFormat> CanvasFormat(unsigned code) {
  switch (code) {
    case 0:
      return PixelFormat::Bgra32;
    case 1:
      return PixelFormat::Bgr24;
    case 3:
      return PixelFormat::Rgb24;
    case 4:
      return PixelFormat::Rgba32;
    default:
      return std::nullopt;
  }
}

PixelFormat RasterFormat(unsigned code) { return CanvasFormat(code).value_or(PixelFormat::Gray8); }

// A channel within 0 to 1 (NaN counts as 0).
double Unit(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

struct Channels {
  double red, green, blue, alpha;
};

// The canvas takes each channel times 255, truncated; the rasteriser rounds, and
// takes the weighted grey for grey targets (a grey colour is written as it is).
Rgba8 CanvasColor(const Channels& c) {
  return tqc::draw::color::fromUnitTruncated(Unit(c.red), Unit(c.green), Unit(c.blue), Unit(c.alpha));
}

Rgba8 RasterColor(const Channels& c, PixelFormat format) {
  const Rgba8 rounded = tqc::draw::color::fromUnitRounded(c.red, c.green, c.blue, c.alpha);
  if (format != PixelFormat::Gray8) return rounded;
  const uint8_t grey = tqc::draw::color::greyFromUnit(Unit(c.red), Unit(c.green), Unit(c.blue));
  return {grey, grey, grey, rounded.a};
}

}  // namespace

// --- stroke and fill --------------------------------------------------------------

CKRGraphicObject2D& CKRGraphicObject2D::Assign(const CKRGraphicObject2D& other) {
  if (&other != this) {
    CKRColorChannels<IKRStrokeProperties>::operator=(other);
    m_width = other.m_width;
  }
  return *this;
}

bool CKRGraphicObject2D::operator==(const CKRGraphicObject2D& other) const {
  return SameColor(other) && m_width == other.m_width;
}

CKRGraphicShape2D& CKRGraphicShape2D::Assign(const CKRGraphicShape2D& other) {
  if (&other != this) {
    CKRFillingProperties::operator=(other);
    CKRGraphicObject2D::Assign(other);
  }
  return *this;
}

bool CKRGraphicShape2D::operator==(const CKRGraphicShape2D& other) const {
  return SameFill(other) && CKRGraphicObject2D::operator==(other);
}

// --- drawing --------------------------------------------------------------------

void CKRGraphicObject2D::Draw(void* data, int width, int height, int stride, unsigned format,
                              unsigned quality) const {
  Render(data, width, height, stride, format, quality, nullptr);
}

void CKRGraphicShape2D::Draw(void* data, int width, int height, int stride, unsigned format,
                             unsigned quality) const {
  Render(data, width, height, stride, format, quality, this);
}

void CKRGraphicObject2D::Render(void* data, int width, int height, int stride, unsigned format, unsigned quality,
                                const CKRGraphicShape2D* shape) const {
  if (data == nullptr || width <= 0 || height <= 0) return;
  const Channels stroke{GetRed(), GetGreen(), GetBlue(), GetAlpha()};
  const bool outline = m_width != 0;
  const bool interior = shape != nullptr && shape->IsFilled();
  std::optional<Channels> fill;
  if (interior) fill = Channels{shape->Fill().GetRed(), shape->Fill().GetGreen(), shape->Fill().GetBlue(),
                                shape->Fill().GetAlpha()};
  auto* block = static_cast<uint8_t*>(data);
  try {
    if (quality == kHighQuality) {
      const PixelFormat pixels = RasterFormat(format);
      tqc::draw::CTQAggTarget target(tqc::draw::ImageView::overBlock(block, width, height, stride, pixels));
      if (!target.valid()) return;
      CKRRasterizer rasterizer(width, height);
      if (outline) {
        RasterizeOutline(rasterizer, width, height);
        target.render(rasterizer.Engine(), RasterColor(stroke, pixels));
      }
      if (interior) {
        rasterizer.UseNonZeroRule();
        shape->RasterizeFill(rasterizer, width, height);
        target.render(rasterizer.Engine(), RasterColor(*fill, pixels));
      }
    } else if (quality == kMediumQuality || quality == kLowQuality) {
      const std::optional<PixelFormat> pixels = CanvasFormat(format);
      if (!pixels) return;
      tqc::draw::CTQImageCanvas canvas;
      if (!canvas.attach(tqc::draw::ImageView::overBlock(block, width, height, stride, *pixels))) return;
      canvas.setPixelGrid(tqc::draw::PixelGrid::Centers);
      canvas.setAntialias(quality == kMediumQuality);
      if (outline) DrawOutlineCanvas(canvas, CanvasColor(stroke), width, height);
      if (interior) shape->FillCanvas(canvas, CanvasColor(*fill), width, height);
      canvas.detach();
    }
  } catch (const std::bad_alloc&) {
    // Nothing more is drawn when memory runs out.
  }
}

}  // namespace KRLibs
