#pragma once
// Owned pictures: block and class bitmaps, icons, layout copies. Pixels are kept as
// blue, green, red, alpha bytes with straight alpha.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/drawing/canvas.h"

namespace tqc::draw {

class CTQBitmap {
 public:
  CTQBitmap() = default;
  // A width x height picture filled with `fill`; sizes below 1 give an empty bitmap.
  CTQBitmap(int width, int height, Rgba8 fill = {0, 0, 0, 0});

  // Decodes a bitmap: a BMP file (starting with "BM") or the bytes of a device-
  // independent bitmap without file header (information header, colour table,
  // pixels). Uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel, bit-field masks,
  // bottom-up and top-down rows. 32-bit pixels whose fourth bytes are all 0 count as
  // opaque. On failure returns nothing and says why in `error`.
  static std::optional<CTQBitmap> decode(std::span<const uint8_t> bytes, std::string* error = nullptr);
  // A copy of the pixels of `view` (formats without alpha give opaque pixels).
  static CTQBitmap copyOf(const ImageView& view);

  // The bytes of a device-independent bitmap without file header: a 40-byte
  // information header, no colour table, bottom-up rows padded to 4 bytes; 24 bits
  // per pixel when every pixel is opaque, else 32. The image size field is filled in.
  std::vector<uint8_t> toDib() const;
  // Decodes the bytes of a PNG file; on failure returns nothing and says why in `error`.
  static std::optional<CTQBitmap> decodePng(std::span<const uint8_t> bytes, std::string* error = nullptr);
  std::vector<uint8_t> encodePng() const;
  bool savePng(const std::string& path, std::string* error = nullptr) const;

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0; }
  // The pixels as a Bgra32 view (straight alpha), valid while the bitmap lives
  // unchanged in size. The view of a const bitmap is for reading only.
  ImageView view();
  ImageView view() const;
  Rgba8 pixel(int x, int y) const;
  void setPixel(int x, int y, Rgba8);

  // Every pixel whose colour equals `from` (and its alpha, unless `ignoreAlpha`) becomes `to`.
  void replaceColor(Rgba8 from, Rgba8 to, bool ignoreAlpha = true);
  // Pixels of the key colour (alpha ignored) become fully transparent.
  void makeTransparent(Rgba8 key) { replaceColor(key, {key.r, key.g, key.b, 0}); }
  // Turned and mirrored as the eight rotate-flip codes say: 0 none, 1 a quarter turn
  // clockwise, 2 a half turn, 3 three quarters, 4 mirrored left-right, 5..7 a turn
  // of 1..3 quarters followed by the mirror. Other codes give a plain copy.
  CTQBitmap rotateFlip(int code) const;
  CTQBitmap scaled(int width, int height, Filter = Filter::Smooth) const;

  friend bool operator==(const CTQBitmap&, const CTQBitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;  // width x height x 4, rows top-down
};

}  // namespace tqc::draw
