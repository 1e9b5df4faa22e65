#include "hosts/controls/logic/picture_pixels.h"

#include <array>

#include <gtest/gtest.h>

namespace picture_pixels_test {

using Pixels = std::array<std::uint8_t, 16>;  // four pixels: blue, green, red, alpha

TEST(PicturePixels, GreyCopiesKeepBlackAndAlpha)
{
    Pixels p = {0, 0, 0, 255,        // black stays
                255, 255, 255, 255,  // white: 255 exactly
                0, 0, 255, 128,      // red: 0.299 * 255 = 76.2
                10, 200, 30, 0};     // (30 R, 200 G, 10 B): 8.97 + 117.4 + 1.14 = 127.5
    tqc::GreyNonBlackPixels(p.data(), 4);
    EXPECT_EQ(p, (Pixels{0, 0, 0, 255, 255, 255, 255, 255, 76, 76, 76, 128, 127, 127, 127, 0}));
}

TEST(PicturePixels, TheEmbossShapeIsEveryPixelButPureWhite)
{
    const std::uint8_t colour[4] = {1, 2, 3, 255};
    const Pixels in = {255, 255, 255, 255,  // white
                       254, 255, 255, 255,  // nearly white
                       0, 0, 0, 0,          // black
                       255, 255, 255, 1};   // white, whatever its alpha
    Pixels out{};
    tqc::PaintEmbossShape(in.data(), out.data(), 4, colour);
    EXPECT_EQ(out, (Pixels{0, 0, 0, 0, 1, 2, 3, 255, 1, 2, 3, 255, 0, 0, 0, 0}));
}

}  // namespace picture_pixels_test
