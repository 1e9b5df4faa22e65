#pragma once
// Text drawn into a CUDA image's device memory with a CUDA font bitmap, on
// the worker thread of the image's processor: the text laid out in the
// region (cuda_text_layout.h), each character's glyph taken from the font
// (rendered there on first use) and blended in at its pen.
#include <memory>
#include <string>

#include "catalogs/cuda/cuda_text_layout.h"
#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"

namespace Qev {

class cuda_font_impl;

// Characters the font renders as nothing are skipped, their advance 0.
void DrawText(cuda_image_dispatcher& image, cuda_font_impl& font, const ROI_2D_INT& region,
              const POINT_2D_INT& offset, const overlay_text_info& info, const std::string& text);

// One glyph whose top-left corner goes to the pen's corner, moved inside the
// image's region when the pen starts outside it: a solid image of the colour
// blended in through the glyph's coverage, then the outline's colour through
// the outline's (when there is one). An empty pen, or one outside the
// region, draws nothing.
void DrawGlyph(cuda_image_dispatcher& image, const ROI_2D_INT& pen, cuda_image_dispatcher& glyph,
               const RGBCOLOR& colour, double alpha, const cuda_image_dispatcher_ptr& outline,
               const RGBCOLOR& outlineColour, double outlineAlpha);

}  // namespace Qev
