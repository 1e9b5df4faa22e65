#include "common/drawing/pixel_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/drawing/test_frames.h"

namespace tqc::draw {
namespace pixel_rows_test {

using test::Frame;
using test::kAllFormats;

// Two pixels, (10, 20, 30, 40) and (200, 100, 50, 255), in every format.
TEST(DrawingPixelRows, ExpandGivesBlueGreenRedAlphaAndPackRestoresTheFormat) {
  for (PixelFormat format : kAllFormats) {
    SCOPED_TRACE(static_cast<int>(format));
    Frame f(2, 1, format);
    f.put(0, 0, {10, 20, 30, static_cast<uint8_t>(hasAlpha(format) ? 40 : 255)});
    f.put(1, 0, {200, 100, 50, 255});
    uint8_t working[8];
    rows::expand(format, f.view.row(0), working, 2);
    const Rgba8 first = f.at(0, 0), second = f.at(1, 0);
    const uint8_t expected[8] = {first.b, first.g, first.r, first.a, second.b, second.g, second.r, second.a};
    if (redFirst(format)) {
      // Red-first formats keep their own byte order: the engine swaps colours instead.
      const uint8_t same[8] = {first.r, first.g, first.b, first.a, second.r, second.g, second.b, second.a};
      EXPECT_EQ(std::vector<uint8_t>(working, working + 8), std::vector<uint8_t>(same, same + 8));
    } else {
      EXPECT_EQ(std::vector<uint8_t>(working, working + 8), std::vector<uint8_t>(expected, expected + 8));
    }
    Frame back(2, 1, format, {0, 0, 0, 0});
    rows::pack(format, working, back.view.row(0), 2);
    EXPECT_EQ(back.memory, f.memory);
  }
}

TEST(DrawingPixelRows, GreyPackWeighsTheColourBytes) {
  const uint8_t working[12] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255};  // red, green, blue
  uint8_t grey[3];
  rows::pack(PixelFormat::Gray8, working, grey, 3);
  EXPECT_EQ(grey[0], 76);
  EXPECT_EQ(grey[1], 150);
  EXPECT_EQ(grey[2], 29);
}

TEST(DrawingPixelRows, ExpandOptionsSwapPremultiplyAndKey) {
  const uint8_t bgra[8] = {128, 128, 0, 255, 200, 100, 50, 128};  // teal, then half-transparent
  uint8_t out[8];
  rows::expand(PixelFormat::Bgra32, bgra, out, 2, {true, true, kIconKey});
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(out + 4, out + 8), (std::vector<uint8_t>{25, 50, 100, 128}));

  const uint8_t rgb[6] = {0, 128, 128, 1, 2, 3};  // teal in red-first order, then the graph key
  rows::expand(PixelFormat::Rgb24, rgb, out, 2, {false, false, kGraphKey});
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 128, 128, 255}));
  EXPECT_EQ(std::vector<uint8_t>(out + 4, out + 8), (std::vector<uint8_t>{0, 0, 0, 0}));

  uint8_t pre[8] = {25, 50, 100, 128, 9, 9, 9, 0};
  rows::unpremultiply(pre, 2);
  EXPECT_EQ(std::vector<uint8_t>(pre, pre + 8), (std::vector<uint8_t>{50, 100, 199, 128, 0, 0, 0, 0}));
}

}  // namespace pixel_rows_test
}  // namespace tqc::draw
