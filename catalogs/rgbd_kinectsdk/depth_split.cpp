#include "catalogs/rgbd_kinectsdk/depth_split.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstddef>
#include <type_traits>

namespace Qev::kinect {

namespace {

template <class T>
T* Row(T* first, std::int32_t step, std::int32_t y)
{
    using Byte = std::conditional_t<std::is_const_v<T>, const std::uint8_t, std::uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(first) + static_cast<std::ptrdiff_t>(step) * y);
}

// The end of the run of `label` that starts at `x` (the first column past it).
std::int32_t RunEnd(const std::uint8_t* row, std::int32_t x, std::int32_t width, std::uint8_t label)
{
    const std::uint64_t repeated = 0x0101010101010101ull * label;
    while (x + 8 <= width) {
        std::uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        const std::uint64_t differing = word ^ repeated;
        if (differing != 0)
            return x + std::countr_zero(differing) / 8;
        x += 8;
    }
    while (x < width && row[x] == label)
        ++x;
    return x;
}

}  // namespace

void SplitDepth(const std::uint16_t* source, std::int32_t sourceStep, std::uint16_t* depth, std::int32_t depthStep,
                std::uint16_t* player, std::int32_t playerStep, std::int32_t width, std::int32_t height)
{
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint16_t* __restrict in = Row(source, sourceStep, y);
        std::uint16_t* __restrict out = Row(depth, depthStep, y);
        for (std::int32_t x = 0; x < width; ++x)
            out[x] = static_cast<std::uint16_t>(in[x] >> 3);
    }
    if (player)
        ExtractPlayerIndex(source, sourceStep, player, playerStep, width, height);
}

void ExtractPlayerIndex(const std::uint16_t* source, std::int32_t sourceStep, std::uint16_t* player,
                        std::int32_t playerStep, std::int32_t width, std::int32_t height)
{
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint16_t* __restrict in = Row(source, sourceStep, y);
        std::uint16_t* __restrict index = Row(player, playerStep, y);
        for (std::int32_t x = 0; x < width; ++x)
            index[x] = static_cast<std::uint16_t>(in[x] & 7);
    }
}

std::array<LabelBounds, kPlayerCount> FindLabelBounds(const std::uint16_t* labels, std::int32_t labelStep,
                                                      std::uint8_t* bytes, std::int32_t bytesStep,
                                                      std::int32_t width, std::int32_t height)
{
    std::array<LabelBounds, kPlayerCount> bounds;
    for (LabelBounds& b : bounds)
        b = {0, width, height, 0, 0};
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint16_t* __restrict in = Row(labels, labelStep, y);
        std::uint8_t* __restrict out = bytes + static_cast<std::ptrdiff_t>(bytesStep) * y;
        for (std::int32_t x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(in[x]);
        // The row in runs of one label: players stand in a few wide runs, so
        // a run is skipped eight bytes at a time.
        std::int32_t x = 0;
        while (x < width) {
            const std::uint8_t label = out[x];
            const std::int32_t start = x;
            x = RunEnd(out, x, width, label);
            if (label == 0 || label > kPlayerCount || in[start] > kPlayerCount)
                continue;
            LabelBounds& b = bounds[label - 1];
            b.count += x - start;
            b.minX = std::min(b.minX, start);
            b.maxX = std::max(b.maxX, x - 1);
            b.minY = std::min(b.minY, y);
            b.maxY = std::max(b.maxY, y);
        }
    }
    return bounds;
}

void FillLabelMask(const std::uint8_t* bytes, std::int32_t bytesStep, std::int32_t x, std::int32_t y, std::int32_t w,
                   std::int32_t h, std::uint8_t label, std::uint8_t* mask, std::int32_t maskStep)
{
    for (std::int32_t row = 0; row < h; ++row) {
        const std::uint8_t* __restrict in = bytes + static_cast<std::ptrdiff_t>(bytesStep) * (y + row) + x;
        std::uint8_t* __restrict out = mask + static_cast<std::ptrdiff_t>(maskStep) * row;
        for (std::int32_t column = 0; column < w; ++column)
            out[column] = in[column] == label ? 255 : 0;
    }
}

}  // namespace Qev::kinect
