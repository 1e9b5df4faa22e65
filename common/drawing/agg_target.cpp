#include "common/drawing/agg_target.h"

#include <agg_pixfmt_gray.h>
#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>

#include <climits>

namespace tqc::draw {
namespace {

template <typename PixelFormatType, typename Color>
void renderSolid(agg::rendering_buffer& buffer, CTQAggTarget::Rasterizer& rasterizer, const Color& color) {
  PixelFormatType pixels(buffer);
  agg::renderer_base<PixelFormatType> base(pixels);
  agg::scanline_p8 scanline;
  agg::render_scanlines_aa_solid(rasterizer, scanline, base, color);
}

}  // namespace

CTQAggTarget::CTQAggTarget(const ImageView& view)
    : view_(view), valid_(view.valid() && view.stride <= INT_MAX && view.stride >= -INT_MAX) {}

void CTQAggTarget::render(Rasterizer& rasterizer, Rgba8 c) {
  if (valid_) {
    // AGG attaches to the first byte in memory and finds row 0 from the stride's sign.
    uint8_t* first = view_.stride < 0 ? view_.row(view_.height - 1) : view_.data;
    agg::rendering_buffer buffer(first, static_cast<unsigned>(view_.width), static_cast<unsigned>(view_.height),
                                 static_cast<int>(view_.stride));
    if (redFirst(view_.format)) c = color::swapRedBlue(c);
    const agg::rgba8 rgba(c.r, c.g, c.b, c.a);
    switch (view_.format) {
      case PixelFormat::Bgra32:
      case PixelFormat::Bgrx32:
      case PixelFormat::Rgba32:
        renderSolid<agg::pixfmt_bgra32>(buffer, rasterizer, rgba);
        break;
      case PixelFormat::Bgr24:
      case PixelFormat::Rgb24:
        renderSolid<agg::pixfmt_bgr24>(buffer, rasterizer, rgba);
        break;
      case PixelFormat::Gray8:
        // The engine's own grey weights differ from the ones this layer uses.
        renderSolid<agg::pixfmt_gray8>(buffer, rasterizer, agg::gray8(color::grey(c.r, c.g, c.b), c.a));
        break;
    }
  }
  rasterizer.reset();
}

}  // namespace tqc::draw
