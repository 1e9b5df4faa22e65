#include "common/drawing/bitmap.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "common/drawing/image_canvas.h"
#include "common/drawing/test_frames.h"

namespace tqc::draw {
namespace bitmap_test {

using namespace test;

void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x);
  put16(v, x >> 16);
}

// Bytes of a DIB: 40-byte header, optional masks, colour table, then the rows as given.
std::vector<uint8_t> dib(int width, int height, int bits, uint32_t compression, std::vector<uint32_t> table,
                         const std::vector<std::vector<uint8_t>>& rows, std::vector<uint32_t> masks = {}) {
  std::vector<uint8_t> v;
  put32(v, 40);
  put32(v, static_cast<uint32_t>(width));
  put32(v, static_cast<uint32_t>(height));
  put16(v, 1);
  put16(v, static_cast<uint16_t>(bits));
  put32(v, compression);
  size_t size = 0;
  for (const auto& r : rows) size += r.size();
  put32(v, static_cast<uint32_t>(size));
  put32(v, 0);
  put32(v, 0);
  put32(v, static_cast<uint32_t>(table.size()));
  put32(v, 0);
  for (uint32_t m : masks) put32(v, m);
  for (uint32_t c : table) put32(v, c);
  for (const auto& r : rows) v.insert(v.end(), r.begin(), r.end());
  return v;
}

// Expected pictures are written top row first.
void expectPixels(const CTQBitmap& b, const std::vector<std::vector<Rgba8>>& want) {
  ASSERT_EQ(b.height(), static_cast<int>(want.size()));
  ASSERT_EQ(b.width(), static_cast<int>(want[0].size()));
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) EXPECT_EQ(b.pixel(x, y), want[y][x]) << x << "," << y;
}

TEST(DrawingBitmapDecode, EveryUncompressedDepth) {
  const std::vector<std::vector<Rgba8>> rgbw = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kRed}};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const uint32_t palette[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};  // as B,G,R,0 bytes
  const Case cases[] = {
      // Bottom-up: the last row in memory is the top row. Rows padded to 4 bytes.
      {"24 bit", dib(3, 2, 24, 0, {},
                     {{255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0}, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}})},
      {"24 bit top-down",
       dib(3, -2, 24, 0, {},
           {{0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}, {255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0}})},
      {"8 bit",
       dib(3, 2, 8, 0, {palette[0], palette[1], palette[2], palette[3], palette[4]}, {{4, 0, 1, 0}, {1, 2, 3, 0}})},
      {"4 bit", dib(3, 2, 4, 0, {palette[0], palette[1], palette[2], palette[3], palette[4]},
                    {{0x40, 0x10, 0, 0}, {0x12, 0x30, 0, 0}})},
      {"16 bit 555", dib(3, 2, 16, 0, {}, {{0xFF, 0x7F, 0, 0, 0, 0x7C, 0, 0}, {0, 0x7C, 0xE0, 0x03, 0x1F, 0, 0, 0}})},
      {"16 bit 565 fields",
       dib(3, 2, 16, 3, {}, {{0xFF, 0xFF, 0, 0, 0, 0xF8, 0, 0}, {0, 0xF8, 0xE0, 0x07, 0x1F, 0, 0, 0}},
           {0xF800, 0x07E0, 0x001F})},
      // A fourth byte that is 0 everywhere is not alpha.
      {"32 bit", dib(3, 2, 32, 0, {},
                     {{255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::optional<CTQBitmap> b = CTQBitmap::decode(c.bytes, &error);
    ASSERT_TRUE(b) << error;
    expectPixels(*b, rgbw);
  }
  // 1 bit: two colours from the table.
  const std::optional<CTQBitmap> mono = CTQBitmap::decode(dib(3, 1, 1, 0, {0x000000, 0xFFFFFF}, {{0xA0, 0, 0, 0}}));
  ASSERT_TRUE(mono);
  expectPixels(*mono, {{kWhite, kBlack, kWhite}});
}

TEST(DrawingBitmapDecode, AlphaInThirtyTwoBitsAndBmpFiles) {
  const std::vector<uint8_t> withAlpha = dib(2, 1, 32, 0, {}, {{0, 0, 255, 128, 255, 0, 0, 255}});
  const std::optional<CTQBitmap> b = CTQBitmap::decode(withAlpha);
  ASSERT_TRUE(b);
  expectPixels(*b, {{{255, 0, 0, 128}, kBlue}});

  std::vector<uint8_t> file = {'B', 'M'};
  put32(file, static_cast<uint32_t>(14 + withAlpha.size()));
  put32(file, 0);
  put32(file, 14 + 40);
  file.insert(file.end(), withAlpha.begin(), withAlpha.end());
  const std::optional<CTQBitmap> fromFile = CTQBitmap::decode(file);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(*fromFile, *b);
}

TEST(DrawingBitmapDecode, BadBytesAreRefusedWithAReason) {
  std::vector<uint8_t> rle = dib(2, 1, 8, 1, {0, 0}, {{0, 0, 0, 0}});
  std::vector<uint8_t> truncated = dib(4, 4, 24, 0, {}, {{1, 2, 3}});
  std::vector<uint8_t> zeroWidth = dib(0, 1, 24, 0, {}, {{0, 0, 0, 0}});
  std::vector<uint8_t> oddDepth = dib(1, 1, 7, 0, {}, {{0, 0, 0, 0}});
  std::vector<uint8_t> badOffset = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
  badOffset.resize(60, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "header is incomplete"},      {"short header", std::vector<uint8_t>(39, 0), "header is incomplete"},
      {"run-length coded", rle, "compression 1"}, {"too few pixels", truncated, "bytes of pixels"},
      {"zero width", zeroWidth, "size 0 x 1"},    {"7 bits", oddDepth, "7 bits per pixel"},
      {"file offset", badOffset, "pixel offset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(CTQBitmap::decode(c.bytes, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(DrawingBitmap, DibBytesRoundTripWithTheirSizeFilledIn) {
  CTQBitmap opaque(5, 3, kRed);
  opaque.setPixel(4, 0, kBlue);
  std::vector<uint8_t> bytes = opaque.toDib();
  ASSERT_EQ(bytes.size(), 40u + 16u * 3);
  EXPECT_EQ(bytes[14], 24);
  EXPECT_EQ(bytes[20] | (bytes[21] << 8), 48);  // image size
  EXPECT_EQ(CTQBitmap::decode(bytes), opaque);

  CTQBitmap translucent(2, 2, {1, 2, 3, 4});
  bytes = translucent.toDib();
  EXPECT_EQ(bytes[14], 32);
  EXPECT_EQ(CTQBitmap::decode(bytes), translucent);
}

TEST(DrawingBitmap, CopiesOfViewsKeepColoursWhateverTheByteOrder) {
  for (PixelFormat format : test::kAllFormats) {
    Frame f(2, 1, format);
    f.put(0, 0, {200, 100, 50, 255});
    f.put(1, 0, kBlue);
    const CTQBitmap b = CTQBitmap::copyOf(f.view);
    EXPECT_EQ(b.pixel(0, 0), f.at(0, 0));
    EXPECT_EQ(b.pixel(1, 0), f.at(1, 0));
  }
}

TEST(DrawingBitmap, KeyColoursAreReplacedOrMadeTransparent) {
  CTQBitmap icon(4, 4, kIconKey);
  icon.setPixel(1, 1, kRed);
  icon.setPixel(2, 2, {0, 128, 128, 10});  // the key with another alpha still matches
  CTQBitmap white = icon;
  white.replaceColor(kIconKey, kWhite);
  EXPECT_EQ(white.pixel(0, 0), kWhite);
  EXPECT_EQ(white.pixel(2, 2), kWhite);
  EXPECT_EQ(white.pixel(1, 1), kRed);
  CTQBitmap strict = icon;
  strict.replaceColor(kIconKey, kWhite, false);
  EXPECT_EQ(strict.pixel(2, 2), (Rgba8{0, 128, 128, 10}));

  // Transparent key pixels leave the canvas' background; the rest is drawn.
  icon.makeTransparent(kIconKey);
  Frame f(8, 8, PixelFormat::Bgr24, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.blit(icon.view(), {0, 0, 4, 4}, {0, 0, 8, 8});
  canvas.detach();
  EXPECT_EQ(f.countPainted(kBlack), 4);
  EXPECT_EQ(f.rgb(2, 2), kRed);
}

TEST(DrawingBitmap, RotateFlipCodes) {
  // 3 x 2:  a b c
  //         d e f
  CTQBitmap b(3, 2);
  const Rgba8 a{1, 0, 0, 255}, bb{2, 0, 0, 255}, c{3, 0, 0, 255}, d{4, 0, 0, 255}, e{5, 0, 0, 255}, f{6, 0, 0, 255};
  const Rgba8 grid[2][3] = {{a, bb, c}, {d, e, f}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.setPixel(x, y, grid[y][x]);
  struct Case {
    int code;
    std::vector<std::vector<Rgba8>> want;
  };
  const Case cases[] = {
      {0, {{a, bb, c}, {d, e, f}}},   {1, {{d, a}, {e, bb}, {f, c}}},  // a quarter turn clockwise
      {2, {{f, e, d}, {c, bb, a}}},   {3, {{c, f}, {bb, e}, {a, d}}}, {4, {{c, bb, a}, {f, e, d}}},  // mirrored
      {5, {{a, d}, {bb, e}, {c, f}}}, {6, {{d, e, f}, {a, bb, c}}},   {7, {{f, c}, {e, bb}, {d, a}}},
      {9, {{a, bb, c}, {d, e, f}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    expectPixels(b.rotateFlip(k.code), k.want);
  }
}

TEST(DrawingBitmap, ScalingKeepsBlocksAndUniformColours) {
  CTQBitmap b(2, 2, kRed);
  b.setPixel(1, 0, kBlue);
  const CTQBitmap big = b.scaled(4, 4, Filter::Nearest);
  expectPixels(
      big,
      {{kRed, kRed, kBlue, kBlue}, {kRed, kRed, kBlue, kBlue}, {kRed, kRed, kRed, kRed}, {kRed, kRed, kRed, kRed}});
  const CTQBitmap half = CTQBitmap(32, 32, {10, 200, 30, 255}).scaled(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(half.pixel(x, y), (Rgba8{10, 200, 30, 255}));
  EXPECT_TRUE(b.scaled(0, 3).empty());
}

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* in = static_cast<std::pair<const uint8_t*, size_t>*>(closure);
  if (in->second < length) return CAIRO_STATUS_READ_ERROR;
  std::copy(in->first, in->first + length, data);
  in->first += length;
  in->second -= length;
  return CAIRO_STATUS_SUCCESS;
}

TEST(DrawingBitmap, PngExportKeepsThePixels) {
  // An icon prepared for export: key colour to white, a black one-pixel frame.
  CTQBitmap b(5, 4, kIconKey);
  b.setPixel(2, 1, kRed);
  b.setPixel(2, 2, {0, 0, 255, 128});
  b.replaceColor(kIconKey, kWhite);
  for (int x = 0; x < b.width(); ++x) b.setPixel(x, 0, kBlack), b.setPixel(x, b.height() - 1, kBlack);
  for (int y = 0; y < b.height(); ++y) b.setPixel(0, y, kBlack), b.setPixel(b.width() - 1, y, kBlack);

  const std::vector<uint8_t> png = b.encodePng();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 4), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
  std::pair<const uint8_t*, size_t> cursor{png.data(), png.size()};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &cursor);
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 5);
  EXPECT_EQ(cairo_image_surface_get_height(s), 4);
  const ImageView decoded{cairo_image_surface_get_data(s), 5, 4, cairo_image_surface_get_stride(s),
                          PixelFormat::Bgra32};
  const CTQBitmap back = CTQBitmap::copyOf(decoded);
  cairo_surface_destroy(s);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      if (x == 2 && y == 2) continue;  // translucent: premultiplied in the file reader
      EXPECT_EQ(back.pixel(x, y), b.pixel(x, y)) << x << "," << y;
    }
  EXPECT_EQ(back.pixel(1, 1), kWhite);
  EXPECT_EQ(back.pixel(0, 2), kBlack);

  const std::string path = (std::filesystem::temp_directory_path() / "qev_drawing_test_icon.png").string();
  std::string error;
  ASSERT_TRUE(b.savePng(path, &error)) << error;
  EXPECT_EQ(std::filesystem::file_size(path), png.size());
  std::filesystem::remove(path);
  EXPECT_FALSE(b.savePng("/nonexistent-folder/x.png", &error));
  EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
  EXPECT_FALSE(CTQBitmap().savePng(path, &error));
}

TEST(DrawingBitmap, PngFilesDecodeToStraightAlpha) {
  CTQBitmap b(3, 2, kWhite);
  b.setPixel(1, 0, kRed);
  b.setPixel(2, 1, {0, 0, 255, 128});
  const std::optional<CTQBitmap> back = CTQBitmap::decodePng(b.encodePng());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width(), 3);
  ASSERT_EQ(back->height(), 2);
  EXPECT_EQ(back->pixel(1, 0), kRed);
  EXPECT_EQ(back->pixel(0, 1), kWhite);
  const Rgba8 translucent = back->pixel(2, 1);
  EXPECT_EQ(translucent.a, 128);
  EXPECT_NEAR(translucent.b, 255, 2);  // premultiplied on the way, within rounding
  // An opaque picture turns into a 24-bit bitmap.
  CTQBitmap opaque(2, 2, kRed);
  EXPECT_EQ(CTQBitmap::decodePng(opaque.encodePng())->toDib()[14], 24);

  std::string error;
  const std::vector<uint8_t> notPng = {'B', 'M', 0, 0};
  EXPECT_FALSE(CTQBitmap::decodePng(notPng, &error));
  EXPECT_NE(error.find("not a PNG picture"), std::string::npos) << error;
  std::vector<uint8_t> cut = b.encodePng();
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(CTQBitmap::decodePng(cut, &error));
}

}  // namespace bitmap_test
}  // namespace tqc::draw
