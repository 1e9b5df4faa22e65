#pragma once
// Solid rendering of an AGG rasteriser's coverage into the layer's image views, for
// drawing code that builds its outlines with AGG itself.

#include <agg_rasterizer_scanline_aa.h>

#include "common/drawing/color.h"
#include "common/drawing/image_view.h"

namespace tqc::draw {

class CTQAggTarget {
 public:
  // Clips in double precision: with a clip box set, coordinates of any finite size
  // are safe (the integer clipper converts them to fixed point first).
  using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

  // Any view with pixels, including bottom-up ones; the clip box is the whole view.
  explicit CTQAggTarget(const ImageView& view);
  bool valid() const { return valid_; }

  // Renders the rasteriser's coverage in `color`, blended by its alpha, then empties
  // the rasteriser. Red-first formats get the colour in their byte order; grey views
  // the weighted grey of the colour (a grey colour is written as it is); the fourth
  // byte of 32-bit views is blended as alpha.
  void render(Rasterizer& rasterizer, Rgba8 color);

 private:
  ImageView view_;
  bool valid_ = false;
};

}  // namespace tqc::draw
