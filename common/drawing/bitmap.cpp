#include "common/drawing/bitmap.h"

#include <cairo.h>
#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <memory>
#include <tuple>

#include "common/drawing/pixel_rows.h"

namespace tqc::draw {
namespace {

constexpr int kMaxSide = 32767;
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6;

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  explicit Channel(uint32_t m = 0) : mask(m), shift(m ? std::countr_zero(m) : 0), max(m ? m >> shift : 0) {}
  uint8_t operator()(uint32_t v) const {
    if (!mask) return 0;
    return static_cast<uint8_t>((((v & mask) >> shift) * 255u + max / 2) / max);
  }
};

bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// Pixel decoding of one device-independent bitmap.
struct DibReader {
  std::span<const uint8_t> header;  // the information header onwards
  std::span<const uint8_t> pixels;  // empty: the pixels follow the colour table
  std::string* error;

  std::optional<CTQBitmap> read() {
    if (header.size() < kInfoHeaderSize) return failed("the bitmap header is incomplete");
    const uint8_t* h = header.data();
    const uint32_t headerSize = u32(h);
    const int32_t width = static_cast<int32_t>(u32(h + 4));
    const int32_t rawHeight = static_cast<int32_t>(u32(h + 8));
    const uint16_t bits = u16(h + 14);
    const uint32_t compression = u32(h + 16);
    const uint32_t colorsUsed = u32(h + 32);
    if (headerSize < kInfoHeaderSize || headerSize > header.size())
      return failed("the bitmap header size " + std::to_string(headerSize) + " is not valid");
    if (width <= 0 || rawHeight == 0 || width > kMaxSide || rawHeight < -kMaxSide || rawHeight > kMaxSide)
      return failed("the bitmap size " + std::to_string(width) + " x " + std::to_string(rawHeight) +
                    " is not supported");
    const bool bitfields = compression == kBiBitfields || compression == kBiAlphaBitfields;
    if (compression != kBiRgb && !(bitfields && (bits == 16 || bits == 32)))
      return failed("compressed bitmaps (compression " + std::to_string(compression) + ") are not supported");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
      return failed(std::to_string(bits) + " bits per pixel are not supported");

    // Bit fields stand inside longer headers, or right after the 40-byte one.
    size_t tableStart = headerSize;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000;
    if (bitfields) {
      const int count = compression == kBiAlphaBitfields ? 4 : 3;
      const size_t at = headerSize >= kInfoHeaderSize + 4 * count ? kInfoHeaderSize : headerSize;
      if (at + 4 * count > header.size()) return failed("the bitmap's bit fields are missing");
      for (int i = 0; i < 4; ++i) masks[i] = i < count || headerSize >= kInfoHeaderSize + 16 ? u32(h + at + 4 * i) : 0;
      if (at == headerSize) tableStart += 4 * count;
    }
    const size_t paletteSize = bits <= 8 ? (colorsUsed ? std::min<uint32_t>(colorsUsed, 1u << bits) : 1u << bits) : 0;
    const size_t tableBytes = bits <= 8 ? (colorsUsed ? colorsUsed : paletteSize) * 4 : size_t{colorsUsed} * 4;
    if (tableStart + paletteSize * 4 > header.size()) return failed("the bitmap's colour table is incomplete");
    const uint8_t* palette = h + tableStart;

    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    std::span<const uint8_t> data = pixels;
    if (data.empty()) {
      if (tableStart + tableBytes > header.size()) return failed("the bitmap's colour table is incomplete");
      data = header.subspan(tableStart + tableBytes);
    }
    if (data.size() < stride * height)
      return failed("the bitmap holds " + std::to_string(data.size()) + " bytes of pixels, " +
                    std::to_string(stride * height) + " are needed");

    CTQBitmap out(width, height);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = data.data() + stride * static_cast<size_t>(rawHeight < 0 ? y : height - 1 - y);
      uint8_t* target = out.view().row(y);  // blue, green, red, alpha
      for (int x = 0; x < width; ++x) {
        Rgba8 c{0, 0, 0, 255};
        if (bits <= 8) {
          const int perByte = 8 / bits;
          const unsigned index = (row[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1u << bits) - 1);
          if (index < paletteSize) c = {palette[index * 4 + 2], palette[index * 4 + 1], palette[index * 4], 255};
        } else if (bits == 24) {
          c = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255};
        } else {
          const uint32_t v = bits == 16 ? u16(row + x * 2) : u32(row + x * 4);
          c = {red(v), green(v), blue(v), masks[3] ? alpha(v) : uint8_t{255}};
          anyAlpha = anyAlpha || (masks[3] && c.a != 0);
        }
        uint8_t* p = target + static_cast<size_t>(x) * 4;
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = c.a;
      }
    }
    // A 32-bit picture that leaves every fourth byte at 0 does not use it as alpha.
    if (bits == 32 && masks[3] && !anyAlpha)
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.view().pixel(x, y)[3] = 255;
    return out;
  }

  std::optional<CTQBitmap> failed(std::string message) {
    fail(error, std::move(message));
    return std::nullopt;
  }
};


// Cairo, bound on first use: a program that never scales, decodes or encodes a
// bitmap never maps the library (and the X and font libraries under it).
#define TQC_BITMAP_CAIRO_CALLS(X) \
  X(create) X(destroy) X(get_source) X(image_surface_create) X(image_surface_create_from_png_stream) \
  X(image_surface_get_data) X(image_surface_get_format) X(image_surface_get_height) \
  X(image_surface_get_stride) X(image_surface_get_width) X(paint) X(pattern_set_extend) X(pattern_set_filter) \
  X(scale) X(set_operator) X(set_source_surface) X(status_to_string) X(surface_destroy) X(surface_flush) \
  X(surface_mark_dirty) X(surface_status) X(surface_write_to_png_stream)

struct CairoCalls {
#define TQC_CAIRO_MEMBER(name) decltype(&::cairo_##name) name = nullptr;
  TQC_BITMAP_CAIRO_CALLS(TQC_CAIRO_MEMBER)
#undef TQC_CAIRO_MEMBER
};

struct LoadedCairo {
  CairoCalls calls;
  std::string error;  // empty when loaded
};

LoadedCairo loadCairo() {
  LoadedCairo loaded;
  constexpr const char* kLibrary = "libcairo.so.2";
  dlerror();
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* reason = dlerror();
    loaded.error = std::string("the drawing library ") + kLibrary + " cannot be loaded: " + (reason ? reason : "");
    return loaded;
  }
#define TQC_CAIRO_BIND(name)                                                                       \
  loaded.calls.name = reinterpret_cast<decltype(&::cairo_##name)>(dlsym(handle, "cairo_" #name)); \
  if (!loaded.calls.name && loaded.error.empty())                                                  \
    loaded.error = std::string("the drawing library ") + kLibrary + " has no cairo_" #name;
  TQC_BITMAP_CAIRO_CALLS(TQC_CAIRO_BIND)
#undef TQC_CAIRO_BIND
  return loaded;
}

// The calls, or null with the reason in the error.
const CairoCalls* cairoCalls(std::string* error = nullptr) {
  static const LoadedCairo loaded = loadCairo();
  if (!loaded.error.empty()) {
    fail(error, loaded.error);
    return nullptr;
  }
  return &loaded.calls;
}

// Only reached once cairoCalls() has answered.
const CairoCalls& cairo() { return *cairoCalls(); }

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo().surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The bitmap as a premultiplied Cairo surface.
SurfacePtr toSurface(const CTQBitmap& bitmap) {
  SurfacePtr s(cairo().image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height()));
  if (cairo().surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  const ImageView v = bitmap.view();
  uint8_t* base = cairo().image_surface_get_data(s.get());
  const int stride = cairo().image_surface_get_stride(s.get());
  const rows::ExpandOptions premultiplied{false, true, std::nullopt};
  for (int y = 0; y < v.height; ++y)
    rows::expand(v.format, v.row(y), base + ptrdiff_t{y} * stride, v.width, premultiplied);
  cairo().surface_mark_dirty(s.get());
  return s;
}

// The pixels of a premultiplied Cairo ARGB32 surface, with straight alpha.
CTQBitmap fromSurface(cairo_surface_t* surface) {
  cairo().surface_flush(surface);
  const int width = cairo().image_surface_get_width(surface);
  const int height = cairo().image_surface_get_height(surface);
  CTQBitmap out(width, height);
  const uint8_t* base = cairo().image_surface_get_data(surface);
  const int stride = cairo().image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.view().row(y);
    std::memcpy(row, base + ptrdiff_t{y} * stride, static_cast<size_t>(width) * 4);
    rows::unpremultiply(row, width);
  }
  return out;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// Hands the PNG bytes to Cairo's reader.
struct PngCursor {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* cursor = static_cast<PngCursor*>(closure);
  if (cursor->bytes.size() - cursor->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, cursor->bytes.data() + cursor->at, length);
  cursor->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CTQBitmap::CTQBitmap(int width, int height, Rgba8 fill) {
  if (width < 1 || height < 1) return;
  width_ = width;
  height_ = height;
  pixels_.resize(static_cast<size_t>(width) * height * 4);
  const uint8_t px[4] = {fill.b, fill.g, fill.r, fill.a};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], px, 4);
}

std::optional<CTQBitmap> CTQBitmap::decode(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) {
      fail(error, "the bitmap file is shorter than its headers");
      return std::nullopt;
    }
    const uint32_t offset = u32(bytes.data() + 10);
    if (offset < kFileHeaderSize + kInfoHeaderSize || offset > bytes.size()) {
      fail(error, "the bitmap file's pixel offset " + std::to_string(offset) + " is not valid");
      return std::nullopt;
    }
    return DibReader{bytes.subspan(kFileHeaderSize, offset - kFileHeaderSize), bytes.subspan(offset), error}.read();
  }
  return DibReader{bytes, {}, error}.read();
}

CTQBitmap CTQBitmap::copyOf(const ImageView& view) {
  if (!view.valid()) return {};
  CTQBitmap out(view.width, view.height);
  const rows::ExpandOptions blueFirst{redFirst(view.format), false, std::nullopt};
  for (int y = 0; y < view.height; ++y)
    rows::expand(view.format, view.row(y), out.view().row(y), view.width, blueFirst);
  return out;
}

ImageView CTQBitmap::view() { return {pixels_.data(), width_, height_, ptrdiff_t{width_} * 4, PixelFormat::Bgra32}; }
ImageView CTQBitmap::view() const { return const_cast<CTQBitmap*>(this)->view(); }

Rgba8 CTQBitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[2], p[1], p[0], p[3]};
}

void CTQBitmap::setPixel(int x, int y, Rgba8 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
  p[3] = c.a;
}

void CTQBitmap::replaceColor(Rgba8 from, Rgba8 to, bool ignoreAlpha) {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    uint8_t* p = &pixels_[i];
    if (p[0] == from.b && p[1] == from.g && p[2] == from.r && (ignoreAlpha || p[3] == from.a)) {
      p[0] = to.b;
      p[1] = to.g;
      p[2] = to.r;
      p[3] = to.a;
    }
  }
}

CTQBitmap CTQBitmap::rotateFlip(int code) const {
  if (code < 0 || code > 7) return *this;
  const int turns = code % 4;
  const bool mirror = code >= 4;
  const bool swapped = turns % 2 == 1;
  CTQBitmap out(swapped ? height_ : width_, swapped ? width_ : height_);
  for (int y = 0; y < out.height_; ++y) {
    for (int x = 0; x < out.width_; ++x) {
      // Undo the mirror, then the clockwise quarter turns.
      int u = mirror ? out.width_ - 1 - x : x, v = y;
      switch (turns) {
        case 1:
          std::tie(u, v) = std::pair{v, height_ - 1 - u};
          break;
        case 2:
          std::tie(u, v) = std::pair{width_ - 1 - u, height_ - 1 - v};
          break;
        case 3:
          std::tie(u, v) = std::pair{width_ - 1 - v, u};
          break;
        default:
          break;
      }
      out.setPixel(x, y, pixel(u, v));
    }
  }
  return out;
}

CTQBitmap CTQBitmap::scaled(int width, int height, Filter filter) const {
  if (empty() || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || !cairoCalls()) return {};
  SurfacePtr source = toSurface(*this);
  SurfacePtr target(cairo().image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (!source || cairo().surface_status(target.get()) != CAIRO_STATUS_SUCCESS) return {};
  cairo_t* cr = cairo().create(target.get());
  cairo().scale(cr, static_cast<double>(width) / width_, static_cast<double>(height) / height_);
  cairo().set_source_surface(cr, source.get(), 0, 0);
  cairo().pattern_set_extend(cairo().get_source(cr), CAIRO_EXTEND_PAD);
  cairo().pattern_set_filter(cairo().get_source(cr), filter == Filter::Nearest    ? CAIRO_FILTER_NEAREST
                                                 : filter == Filter::Bilinear ? CAIRO_FILTER_BILINEAR
                                                                              : CAIRO_FILTER_GOOD);
  cairo().set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo().paint(cr);
  cairo().destroy(cr);
  return fromSurface(target.get());
}

std::vector<uint8_t> CTQBitmap::toDib() const {
  if (empty()) return {};
  bool opaque = true;
  for (size_t i = 3; i < pixels_.size() && opaque; i += 4) opaque = pixels_[i] == 255;
  const int bits = opaque ? 24 : 32;
  const size_t stride = (static_cast<size_t>(width_) * bits + 31) / 32 * 4;
  std::vector<uint8_t> out;
  out.reserve(kInfoHeaderSize + stride * height_);
  put32(out, kInfoHeaderSize);
  put32(out, static_cast<uint32_t>(width_));
  put32(out, static_cast<uint32_t>(height_));  // bottom-up
  put16(out, 1);
  put16(out, static_cast<uint16_t>(bits));
  put32(out, kBiRgb);
  put32(out, static_cast<uint32_t>(stride * height_));
  put32(out, 3780);  // 96 dots per inch
  put32(out, 3780);
  put32(out, 0);
  put32(out, 0);
  for (int y = height_ - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    const uint8_t* row = &pixels_[static_cast<size_t>(y) * width_ * 4];
    for (int x = 0; x < width_; ++x) out.insert(out.end(), row + x * 4, row + x * 4 + bits / 8);
    out.resize(rowStart + stride, 0);
  }
  return out;
}

std::optional<CTQBitmap> CTQBitmap::decodePng(std::span<const uint8_t> bytes, std::string* error) {
  if (!cairoCalls(error)) return std::nullopt;
  PngCursor cursor{bytes};
  SurfacePtr surface(cairo().image_surface_create_from_png_stream(readBytes, &cursor));
  const cairo_status_t status = cairo().surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    fail(error, std::string("not a PNG picture that can be read: ") + cairo().status_to_string(status));
    return std::nullopt;
  }
  // Cairo gives every picture as 32-bit premultiplied pixels, or as a mask.
  if (cairo().image_surface_get_format(surface.get()) != CAIRO_FORMAT_ARGB32 &&
      cairo().image_surface_get_format(surface.get()) != CAIRO_FORMAT_RGB24) {
    SurfacePtr converted(cairo().image_surface_create(CAIRO_FORMAT_ARGB32, cairo().image_surface_get_width(surface.get()),
                                                    cairo().image_surface_get_height(surface.get())));
    cairo_t* cr = cairo().create(converted.get());
    cairo().set_source_surface(cr, surface.get(), 0, 0);
    cairo().paint(cr);
    cairo().destroy(cr);
    surface = std::move(converted);
  }
  CTQBitmap bitmap = fromSurface(surface.get());
  if (cairo().image_surface_get_format(surface.get()) == CAIRO_FORMAT_RGB24)
    for (size_t i = 3; i < bitmap.pixels_.size(); i += 4) bitmap.pixels_[i] = 255;
  return bitmap;
}

std::vector<uint8_t> CTQBitmap::encodePng() const {
  std::vector<uint8_t> out;
  if (empty() || !cairoCalls()) return out;
  SurfacePtr s = toSurface(*this);
  if (!s || cairo().surface_write_to_png_stream(s.get(), appendBytes, &out) != CAIRO_STATUS_SUCCESS) out.clear();
  return out;
}

bool CTQBitmap::savePng(const std::string& path, std::string* error) const {
  if (empty()) return fail(error, "the bitmap is empty");
  const std::vector<uint8_t> png = encodePng();
  if (png.empty()) return fail(error, "the bitmap could not be encoded as PNG");
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return fail(error, "cannot open \"" + path + "\" for writing");
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  file.close();
  if (!file) return fail(error, "cannot write \"" + path + "\"");
  return true;
}


}  // namespace tqc::draw
