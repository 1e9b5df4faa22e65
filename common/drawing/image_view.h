#pragma once
// A view of pixels owned by someone else: the buffers the drawing layer draws into
// and copies from.

#include <cstddef>
#include <cstdint>

namespace tqc::draw {

// Byte order of one pixel in memory.
enum class PixelFormat : uint8_t {
  Bgra32,  // blue, green, red, alpha
  Bgrx32,  // blue, green, red, unused byte
  Bgr24,   // blue, green, red
  Rgb24,   // red, green, blue
  Rgba32,  // red, green, blue, alpha
  Gray8,   // one grey byte
};

constexpr int bytesPerPixel(PixelFormat f) {
  switch (f) {
    case PixelFormat::Bgr24:
    case PixelFormat::Rgb24:
      return 3;
    case PixelFormat::Gray8:
      return 1;
    default:
      return 4;
  }
}
constexpr bool hasAlpha(PixelFormat f) { return f == PixelFormat::Bgra32 || f == PixelFormat::Rgba32; }
constexpr bool redFirst(PixelFormat f) { return f == PixelFormat::Rgb24 || f == PixelFormat::Rgba32; }

// `data` points at the first byte of row 0 (the top row of the picture); row y starts
// at data + y x stride. A negative stride means the rows are stored bottom-up.
struct ImageView {
  uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;
  PixelFormat format = PixelFormat::Bgrx32;

  // A view over a memory block whose first byte is `block`; with a negative stride
  // row 0 is the last row of the block.
  static ImageView overBlock(uint8_t* block, int width, int height, ptrdiff_t stride, PixelFormat format) {
    uint8_t* row0 = (stride < 0 && height > 0) ? block - (height - 1) * stride : block;
    return {row0, width, height, stride, format};
  }

  uint8_t* row(int y) const { return data + y * stride; }
  uint8_t* pixel(int x, int y) const { return row(y) + x * bytesPerPixel(format); }
  // A view with pixels, whose rows hold at least `width` pixels.
  bool valid() const {
    const ptrdiff_t rowBytes = ptrdiff_t{width} * bytesPerPixel(format);
    return data != nullptr && width > 0 && height > 0 && (stride >= rowBytes || -stride >= rowBytes);
  }
};

}  // namespace tqc::draw
