#include "catalogs/rgbd_common/label_blobs.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace Qev::rgbd {

namespace {

// The end of the run of `label` that starts at `x` (the first column past
// it), eight bytes at a time: users stand in a few wide runs per row.
std::int32_t RunEnd(const std::uint8_t* row, std::int32_t x, std::int32_t width, std::uint8_t label)
{
    const std::uint64_t repeated = 0x0101010101010101ull * label;
    while (x + 8 <= width) {
        std::uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        const std::uint64_t differing = word ^ repeated;
        if (differing != 0) {
            // The first differing byte in memory order.
            if constexpr (std::endian::native == std::endian::little)
                return x + std::countr_zero(differing) / 8;
            else
                return x + std::countl_zero(differing) / 8;
        }
        x += 8;
    }
    while (x < width && row[x] == label)
        ++x;
    return x;
}

}  // namespace

std::vector<LabelBounds> FindLabelBounds(const std::uint8_t* labels, std::int32_t step, std::int32_t width,
                                         std::int32_t height, std::uint8_t first, std::int32_t count)
{
    std::vector<LabelBounds> bounds(static_cast<std::size_t>(count > 0 ? count : 0), LabelBounds{0, width, height, 0, 0});
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = labels + static_cast<std::ptrdiff_t>(step) * y;
        std::int32_t x = 0;
        while (x < width) {
            const std::uint8_t label = row[x];
            const std::int32_t start = x;
            x = RunEnd(row, x, width, label);
            const std::int32_t k = static_cast<std::int32_t>(label) - first;
            if (label < first || k >= count)
                continue;
            LabelBounds& b = bounds[static_cast<std::size_t>(k)];
            b.count += x - start;
            b.minX = std::min(b.minX, start);
            b.maxX = std::max(b.maxX, x - 1);
            b.minY = std::min(b.minY, y);
            b.maxY = std::max(b.maxY, y);
        }
    }
    return bounds;
}

void FillLabelMask(const std::uint8_t* labels, std::int32_t step, std::int32_t x, std::int32_t y, std::int32_t w,
                   std::int32_t h, std::uint8_t label, std::uint8_t* mask, std::int32_t maskStep)
{
    for (std::int32_t row = 0; row < h; ++row) {
        const std::uint8_t* __restrict in = labels + static_cast<std::ptrdiff_t>(step) * (y + row) + x;
        std::uint8_t* __restrict out = mask + static_cast<std::ptrdiff_t>(maskStep) * row;
        for (std::int32_t column = 0; column < w; ++column)
            out[column] = in[column] == label ? 255 : 0;
    }
}

std::int32_t FillUserMask(const std::uint16_t* map, std::int32_t stepBytes, std::int32_t x, std::int32_t y,
                          std::int32_t w, std::int32_t h, std::uint16_t id, std::uint8_t* mask, std::int32_t maskStep)
{
    std::int32_t count = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(map);
    for (std::int32_t row = 0; row < h; ++row) {
        const auto* __restrict in =
            reinterpret_cast<const std::uint16_t*>(bytes + static_cast<std::ptrdiff_t>(stepBytes) * (y + row)) + x;
        std::uint8_t* __restrict out = mask + static_cast<std::ptrdiff_t>(maskStep) * row;
        std::int32_t found = 0;
        for (std::int32_t column = 0; column < w; ++column) {
            const bool same = in[column] == id;
            out[column] = same ? 255 : 0;
            found += same;
        }
        count += found;
    }
    return count;
}

}  // namespace Qev::rgbd
