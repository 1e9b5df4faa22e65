#pragma once
// For the tests of what takes an image's bytes (drawing, displays, uploads to
// the GPU, file writers, textures): a picture of four quadrants, red top
// left, green top right, blue bottom left, white bottom right, as the bytes
// of an 8-bit colour model in the order of sdk/color_models.h's table, and
// the colour of a pixel read back in a model's order.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/color_models.h"

namespace Qev::testing {

using QuadrantRgb = std::array<int, 3>;
inline constexpr QuadrantRgb kQuadrantColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
inline constexpr const char* kQuadrantNames[4] = {"top left", "top right", "bottom left", "bottom right"};

inline int QuadrantOf(int x, int y, int width, int height)
{
    return (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
}

// The corner pixels, in the order of the quadrants.
inline std::array<std::array<int, 2>, 4> QuadrantCorners(int width, int height)
{
    return {{{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}}};
}

// Rows of width x height pixels of the model, `step` bytes a row (0: packed);
// alpha, where the model has it, is `alpha`.
inline std::vector<std::uint8_t> QuadrantBytes(std::int32_t model, int width, int height, int step = 0,
                                               std::uint8_t alpha = 255)
{
    const ChannelOrder order = ChannelOrderOf(model);
    const int channels = order.channels;
    if (step == 0)
        step = width * channels;
    std::vector<std::uint8_t> rows(std::size_t(step) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QuadrantRgb& c = kQuadrantColours[QuadrantOf(x, y, width, height)];
            std::uint8_t* p = rows.data() + std::size_t(y) * std::size_t(step) + std::size_t(x) * std::size_t(channels);
            if (channels == 1) {
                p[0] = std::uint8_t((c[0] + c[1] + c[2]) / 3);
                continue;
            }
            std::uint8_t* colour = order.alphaFirst ? p + 1 : p;
            colour[0] = std::uint8_t(order.blueFirst ? c[2] : c[0]);
            colour[1] = std::uint8_t(c[1]);
            colour[2] = std::uint8_t(order.blueFirst ? c[0] : c[2]);
            if (order.alphaLast)
                p[3] = alpha;
            else if (order.alphaFirst)
                p[0] = alpha;
        }
    return rows;
}

// Red, green and blue of the pixel at `pixel` in the model's order.
inline QuadrantRgb ColourOfBytes(std::int32_t model, const std::uint8_t* pixel)
{
    const ChannelOrder order = ChannelOrderOf(model);
    if (order.channels == 1)
        return {pixel[0], pixel[0], pixel[0]};
    const std::uint8_t* colour = order.alphaFirst ? pixel + 1 : pixel;
    return order.blueFirst ? QuadrantRgb{colour[2], colour[1], colour[0]}
                           : QuadrantRgb{colour[0], colour[1], colour[2]};
}

inline std::string RgbText(const QuadrantRgb& c)
{
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

// Whether each channel is within `tolerance` levels.
inline bool Near(const QuadrantRgb& a, const QuadrantRgb& b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (a[std::size_t(i)] - b[std::size_t(i)] > tolerance || b[std::size_t(i)] - a[std::size_t(i)] > tolerance)
            return false;
    return true;
}

}  // namespace Qev::testing
