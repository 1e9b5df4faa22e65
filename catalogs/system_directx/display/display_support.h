#pragma once
// What the two image displays share beside the texture: the check of the
// context the window made (with its warnings), the refused colour spaces,
// the profiler counter of the drawing and the module's texts.
#include <cstdint>
#include <string>

#include "qev/IProfiler.h"
#include "sdk/catalog_block.h"

namespace Qev::directx {

// Whether the context current on this thread can draw; when `report`, a
// context that cannot, or one that draws in software, is warned of.
bool ContextCanDraw(CCatalogBlock& block, bool report);

// I420, YV12 and HSV (and HSVA with `refuseHsva`) are posted as not
// supported; true for them.
bool RefuseColourSpace(CCatalogBlock& block, std::int32_t model, bool refuseHsva);

// The block's counter "Rendering" of the kernel's profiler, none without one.
counted<IProfilingInfo> RenderingCounter(CCatalogBlock& block);

class CGlImageQuad;
// The warning for an image larger than the largest texture, scaled down to
// be shown (when the texture is so).
void WarnOfScaledTexture(CCatalogBlock& block, const CGlImageQuad& texture, std::int32_t width, std::int32_t height);

// A text of the module's string table, in English.
std::string DisplayText(unsigned id);

}  // namespace Qev::directx
