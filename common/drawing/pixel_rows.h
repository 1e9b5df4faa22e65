#pragma once
// Row conversions between the caller's pixel formats and the 32-bit working pixels
// of the drawing engine (bytes blue, green, red, alpha).

#include <cstdint>
#include <optional>

#include "common/drawing/color.h"
#include "common/drawing/image_view.h"

namespace tqc::draw::rows {

struct ExpandOptions {
  bool swapRedBlue = false;  // exchange the first and third colour byte
  bool premultiply = false;  // scale colour by alpha (formats with alpha only)
  std::optional<Rgba8> key;  // pixels of this colour (alpha ignored) become fully transparent
};

// `n` pixels of format `from` to 32-bit working pixels. Formats without alpha give
// opaque pixels; grey g gives (g, g, g).
void expand(PixelFormat from, const uint8_t* in, uint8_t* out, int n, const ExpandOptions& = {});

// `n` working pixels back to format `to`: 4-byte formats copy all four bytes, 3-byte
// formats drop the fourth, grey takes the weighted grey of the three colour bytes.
void pack(PixelFormat to, const uint8_t* in, uint8_t* out, int n);

// Premultiplied working pixels to straight alpha, in place.
void unpremultiply(uint8_t* pixels, int n);

}  // namespace tqc::draw::rows
