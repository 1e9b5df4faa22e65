#pragma once
// Pixel buffers and pixel probes for the drawing layer's tests.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/drawing/color.h"
#include "common/drawing/geometry.h"
#include "common/drawing/image_view.h"

namespace tqc::draw::test {

inline constexpr Rgba8 kBlack{0, 0, 0, 255};
inline constexpr Rgba8 kWhite{255, 255, 255, 255};
inline constexpr Rgba8 kRed{255, 0, 0, 255};
inline constexpr Rgba8 kGreen{0, 255, 0, 255};
inline constexpr Rgba8 kBlue{0, 0, 255, 255};

// A frame in a given format, filled with one colour; rows may be padded and may be
// stored bottom-up. Padding bytes hold 0xA5 so writes outside the picture show.
struct Frame {
  static constexpr uint8_t kPad = 0xA5;
  std::vector<uint8_t> memory;
  ImageView view;

  Frame(int width, int height, PixelFormat format, Rgba8 fill = {0, 0, 0, 255}, int padBytes = 0,
        bool bottomUp = false) {
    const ptrdiff_t rowBytes = ptrdiff_t{width} * bytesPerPixel(format) + padBytes;
    memory.assign(static_cast<size_t>(rowBytes * height), kPad);
    view = ImageView::overBlock(memory.data(), width, height, bottomUp ? -rowBytes : rowBytes, format);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) put(x, y, fill);
  }

  void put(int x, int y, Rgba8 c) {
    uint8_t* p = view.pixel(x, y);
    switch (view.format) {
      case PixelFormat::Gray8:
        p[0] = color::grey(c.r, c.g, c.b);
        break;
      case PixelFormat::Bgr24:
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
        break;
      case PixelFormat::Rgb24:
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
        break;
      case PixelFormat::Rgba32:
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        break;
      default:
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
        break;
    }
  }

  // The colour at (x, y) as the format stores it; grey gives (g, g, g), formats
  // without alpha give 255.
  Rgba8 at(int x, int y) const {
    const uint8_t* p = view.pixel(x, y);
    switch (view.format) {
      case PixelFormat::Gray8:
        return {p[0], p[0], p[0], 255};
      case PixelFormat::Bgr24:
        return {p[2], p[1], p[0], 255};
      case PixelFormat::Rgb24:
        return {p[0], p[1], p[2], 255};
      case PixelFormat::Rgba32:
        return {p[0], p[1], p[2], p[3]};
      case PixelFormat::Bgrx32:
        return {p[2], p[1], p[0], 255};
      default:
        return {p[2], p[1], p[0], p[3]};
    }
  }

  // Colour of (x, y) without alpha.
  Rgba8 rgb(int x, int y) const {
    Rgba8 c = at(x, y);
    c.a = 255;
    return c;
  }

  bool paddingIntact() const {
    const int used = view.width * bytesPerPixel(view.format);
    const ptrdiff_t rowBytes = view.stride < 0 ? -view.stride : view.stride;
    for (int y = 0; y < view.height; ++y)
      for (ptrdiff_t i = used; i < rowBytes; ++i)
        if (view.row(y)[i] != kPad) return false;
    return true;
  }

  // Pixels whose colour differs from `background`.
  std::vector<bool> painted(Rgba8 background) const {
    std::vector<bool> mask(static_cast<size_t>(view.width) * view.height);
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x) mask[static_cast<size_t>(y) * view.width + x] = rgb(x, y) != background;
    return mask;
  }

  // Bounding box of the painted pixels (empty when none).
  RectI paintedBox(Rgba8 background) const {
    RectI box{view.width, view.height, 0, 0};
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x)
        if (rgb(x, y) != background)
          box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    return box.empty() ? RectI{} : box;
  }

  int countPainted(Rgba8 background) const {
    const std::vector<bool> m = painted(background);
    return static_cast<int>(std::count(m.begin(), m.end(), true));
  }
};

inline constexpr PixelFormat kAllFormats[] = {PixelFormat::Bgra32, PixelFormat::Bgrx32, PixelFormat::Bgr24,
                                              PixelFormat::Rgb24,  PixelFormat::Rgba32, PixelFormat::Gray8};

}  // namespace tqc::draw::test
