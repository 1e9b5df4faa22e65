#include "common/drawing/color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tqc::draw {
namespace color_test {

TEST(DrawingColors, UnitChannelsTruncateOrRoundAsEachEncodingSays) {
  struct Case {
    double r, g, b, a;
    Rgba8 truncated, rounded;
  };
  const Case cases[] = {
      {1.0, 0.5, 0.0, 1.0, {255, 127, 0, 255}, {255, 128, 0, 255}},
      {0.0, 0.0, 0.0, 0.0, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {0.2, 0.4, 0.6, 0.8, {51, 102, 153, 204}, {51, 102, 153, 204}},
      {0.999, 0.001, 0.5, 0.5, {254, 0, 127, 127}, {255, 0, 128, 128}},
      // Out of range: packed values keep the low 8 bits, rasteriser colours clamp.
      {1.5, -0.5, 2.0, 1.0, {126, 129, 254, 255}, {255, 0, 255, 255}},
      {NAN, INFINITY, -INFINITY, 1.0, {0, 0, 0, 255}, {0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r << " " << c.g << " " << c.b << " " << c.a);
    EXPECT_EQ(color::fromUnitTruncated(c.r, c.g, c.b, c.a), c.truncated);
    EXPECT_EQ(color::fromUnitRounded(c.r, c.g, c.b, c.a), c.rounded);
  }
}

TEST(DrawingColors, PackedValuesKeepTheirByteOrders) {
  const Rgba8 orange = color::fromUnitTruncated(1.0, 0.5, 0.0);
  EXPECT_EQ(color::toColorRef(orange), 0x7FFFu);
  EXPECT_EQ(color::toArgb(orange), 0xFFFF7F00u);
  EXPECT_EQ(color::fromColorRef(0x7FFF), orange);
  EXPECT_EQ(color::fromArgb(0x80FF7F00u), (Rgba8{255, 127, 0, 128}));
  EXPECT_EQ(color::toColorRef(kIconKey), 0x808000u);
  EXPECT_EQ(color::toArgb(kIconKey), 0xFF008080u);
  EXPECT_EQ(color::toColorRef(kGraphKey), 0x030201u);
  EXPECT_EQ(color::fromColorRef(0xF5BE9E), (Rgba8{158, 190, 245, 255}));
  EXPECT_EQ(color::swapRedBlue({1, 2, 3, 4}), (Rgba8{3, 2, 1, 4}));
}

TEST(DrawingColors, GreyUsesTheRec601Weights) {
  EXPECT_EQ(color::greyFromUnit(1.0, 0.5, 0.0), 151);  // (0.299 + 0.2935) x 255 + 0.5 = 151.6
  EXPECT_EQ(color::greyFromUnit(1.0, 0.0, 0.0), 76);
  EXPECT_EQ(color::greyFromUnit(0.0, 1.0, 0.0), 150);
  EXPECT_EQ(color::greyFromUnit(0.0, 0.0, 1.0), 29);
  EXPECT_EQ(color::greyFromUnit(1.0, 1.0, 1.0), 255);
  for (int g = 0; g < 256; ++g) EXPECT_EQ(color::grey(g, g, g), g);
  EXPECT_EQ(color::grey(255, 0, 0), 76);
  EXPECT_EQ(color::grey(0, 255, 0), 150);
  EXPECT_EQ(color::grey(0, 0, 255), 29);
}

}  // namespace color_test
}  // namespace tqc::draw
