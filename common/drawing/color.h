#pragma once
// Colour values of the drawing layer and the conversions between the
// colour encodings that blocks hand to it.

#include <cstdint>

namespace tqc::draw {

// One colour with straight (not premultiplied) alpha, 8 bits per channel.
struct Rgba8 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
  friend constexpr bool operator==(const Rgba8&, const Rgba8&) = default;
};

// Transparency key of block bitmaps and icons: RGB(0, 128, 128).
inline constexpr Rgba8 kIconKey{0, 128, 128, 255};
// Transparency key of graph layers painted over video: RGB(1, 2, 3).
inline constexpr Rgba8 kGraphKey{1, 2, 3, 255};

namespace color {

// Each channel (nominally 0..1) times 255, truncated toward zero, low 8 bits kept.
// This is how packed 32-bit colour values (COLORREF, ARGB) are made.
Rgba8 fromUnitTruncated(double r, double g, double b, double a = 1.0);
// Each channel times 255 plus 0.5, truncated, clamped to 0..255 (rasteriser colours).
Rgba8 fromUnitRounded(double r, double g, double b, double a = 1.0);
// Grey value (0.299 r + 0.587 g + 0.114 b) x 255 + 0.5, truncated, clamped.
uint8_t greyFromUnit(double r, double g, double b);
// The same weights on 8-bit channels, rounded to nearest.
constexpr uint8_t grey(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((299u * r + 587u * g + 114u * b + 500u) / 1000u);
}

// Packed 32-bit value with red in bits 0-7, green 8-15, blue 16-23 (alpha opaque).
constexpr Rgba8 fromColorRef(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), 255};
}
constexpr uint32_t toColorRef(Rgba8 c) { return c.r | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16); }
// Packed 32-bit value with alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
constexpr Rgba8 fromArgb(uint32_t v) {
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
          static_cast<uint8_t>(v >> 24)};
}
constexpr uint32_t toArgb(Rgba8 c) {
  return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}
constexpr Rgba8 swapRedBlue(Rgba8 c) { return {c.b, c.g, c.r, c.a}; }

}  // namespace color
}  // namespace tqc::draw
