#include "common/drawing/pixel_rows.h"

#include <cstring>

namespace tqc::draw::rows {
namespace {

constexpr uint8_t mulDiv255(unsigned c, unsigned a) {
  const unsigned t = c * a + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// Source pixel -> (c0, c1, c2, alpha) in memory order, where (c0, c1, c2) is the
// source's own colour byte order.
template <PixelFormat F>
inline void load(const uint8_t* p, uint8_t& c0, uint8_t& c1, uint8_t& c2, uint8_t& a) {
  if constexpr (F == PixelFormat::Gray8) {
    c0 = c1 = c2 = p[0];
    a = 255;
  } else {
    c0 = p[0];
    c1 = p[1];
    c2 = p[2];
    a = hasAlpha(F) ? p[3] : uint8_t{255};
  }
}

template <PixelFormat F>
void expandAs(const uint8_t* in, uint8_t* out, int n, const ExpandOptions& o) {
  constexpr int bpp = bytesPerPixel(F);
  // The key is given as a colour; compare it in the source's byte order.
  const bool keyed = o.key.has_value();
  Rgba8 k = keyed ? *o.key : Rgba8{};
  if (keyed && !redFirst(F)) k = color::swapRedBlue(k);  // blue-first: byte 0 is blue
  for (int i = 0; i < n; ++i, in += bpp, out += 4) {
    uint8_t c0, c1, c2, a;
    load<F>(in, c0, c1, c2, a);
    if (keyed && c0 == k.r && c1 == k.g && c2 == k.b) {
      std::memset(out, 0, 4);
      continue;
    }
    if (hasAlpha(F) && o.premultiply && a != 255) {
      c0 = mulDiv255(c0, a);
      c1 = mulDiv255(c1, a);
      c2 = mulDiv255(c2, a);
    }
    out[0] = o.swapRedBlue ? c2 : c0;
    out[1] = c1;
    out[2] = o.swapRedBlue ? c0 : c2;
    out[3] = a;
  }
}

// Three bytes to four, the fourth 255; written as whole words so that it vectorises.
void widen3(const uint8_t* __restrict in, uint8_t* __restrict out, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t v = in[3 * i] | (uint32_t{in[3 * i + 1]} << 8) | (uint32_t{in[3 * i + 2]} << 16) | 0xFF000000u;
    std::memcpy(out + 4 * i, &v, 4);
  }
}

void widen1(const uint8_t* __restrict in, uint8_t* __restrict out, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t v = in[i] * 0x010101u | 0xFF000000u;
    std::memcpy(out + 4 * i, &v, 4);
  }
}

void narrow3(const uint8_t* __restrict in, uint8_t* __restrict out, int n) {
  for (int i = 0; i < n; ++i) {
    out[3 * i] = in[4 * i];
    out[3 * i + 1] = in[4 * i + 1];
    out[3 * i + 2] = in[4 * i + 2];
  }
}

}  // namespace

void expand(PixelFormat from, const uint8_t* in, uint8_t* out, int n, const ExpandOptions& o) {
  if (!o.swapRedBlue && !o.key && !(o.premultiply && hasAlpha(from))) {
    // Plain widening, the common case of working copies.
    switch (bytesPerPixel(from)) {
      case 4:
        std::memcpy(out, in, static_cast<size_t>(n) * 4);
        if (!hasAlpha(from))
          for (int i = 0; i < n; ++i) out[i * 4 + 3] = 255;
        return;
      case 3:
        widen3(in, out, n);
        return;
      default:
        widen1(in, out, n);
        return;
    }
  }
  switch (from) {
    case PixelFormat::Bgra32:
      expandAs<PixelFormat::Bgra32>(in, out, n, o);
      break;
    case PixelFormat::Bgrx32:
      expandAs<PixelFormat::Bgrx32>(in, out, n, o);
      break;
    case PixelFormat::Bgr24:
      expandAs<PixelFormat::Bgr24>(in, out, n, o);
      break;
    case PixelFormat::Rgb24:
      expandAs<PixelFormat::Rgb24>(in, out, n, o);
      break;
    case PixelFormat::Rgba32:
      expandAs<PixelFormat::Rgba32>(in, out, n, o);
      break;
    case PixelFormat::Gray8:
      expandAs<PixelFormat::Gray8>(in, out, n, o);
      break;
  }
}

void pack(PixelFormat to, const uint8_t* in, uint8_t* out, int n) {
  switch (bytesPerPixel(to)) {
    case 4:
      std::memcpy(out, in, static_cast<size_t>(n) * 4);
      break;
    case 3:
      narrow3(in, out, n);
      break;
    default:
      for (int i = 0; i < n; ++i, in += 4) out[i] = color::grey(in[2], in[1], in[0]);
      break;
  }
}

void unpremultiply(uint8_t* p, int n) {
  for (int i = 0; i < n; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    if (a == 0) {
      p[0] = p[1] = p[2] = 0;
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      const unsigned v = (p[c] * 255u + a / 2) / a;
      p[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
}

}  // namespace tqc::draw::rows
