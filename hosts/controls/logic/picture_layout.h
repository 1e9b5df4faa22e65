#pragma once
// How a picture is laid into a destination rectangle (CTQPicture's drawing): the
// drawing flags, the normalisation of the rectangles and the tiles. Each axis is
// stretched (the whole source extent over the whole destination extent) or tiled
// (tiles of the source extent repeated from the destination's top-left corner,
// the last ones cut at its right and bottom edges).
#include <algorithm>
#include <cstdint>

#include "hosts/controls/model/geometry.h"

namespace tqc {

// Drawing flags of CTQPicture.
inline constexpr std::uint32_t TQPICTURE_TRANSPARENT = 0x01;  // the transparent colour is not drawn
inline constexpr std::uint32_t TQPICTURE_DISABLED = 0x04;     // embossed look (always transparent)
inline constexpr std::uint32_t TQPICTURE_TILE_VERT = 0x10;    // tiles of the source height down the destination
inline constexpr std::uint32_t TQPICTURE_TILE_HORZ = 0x40;    // tiles of the source width across it

// A rectangle as origin and size.
struct PictureBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureBox&, const PictureBox&) = default;
};

struct PictureTile {
    PictureBox source;
    PictureBox destination;
    friend bool operator==(const PictureTile&, const PictureTile&) = default;
};

// Swaps left and right, top and bottom, where they are the wrong way round.
inline void NormalizeRect(CTQRect& r) noexcept
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
}

inline PictureBox BoxOf(const CTQRect& r) noexcept
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Calls tile(const PictureTile&) for each tile, row by row from the top-left
// corner. Nothing for an empty source or destination.
template <class TileFunction>
void ForEachPictureTile(const PictureBox& source, const PictureBox& destination, std::uint32_t flags,
                        TileFunction&& tile)
{
    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0)
        return;
    const bool tileX = (flags & TQPICTURE_TILE_HORZ) != 0;
    const bool tileY = (flags & TQPICTURE_TILE_VERT) != 0;
    const int tileWidth = tileX ? source.width : destination.width;
    const int tileHeight = tileY ? source.height : destination.height;
    // 64 bits: the last tile may end beyond the 32-bit range.
    const std::int64_t right = std::int64_t{destination.x} + destination.width;
    const std::int64_t bottom = std::int64_t{destination.y} + destination.height;
    for (std::int64_t y = destination.y; y < bottom; y += tileHeight) {
        const int height = static_cast<int>(std::min<std::int64_t>(tileHeight, bottom - y));
        for (std::int64_t x = destination.x; x < right; x += tileWidth) {
            const int width = static_cast<int>(std::min<std::int64_t>(tileWidth, right - x));
            tile(PictureTile{{source.x, source.y, tileX ? width : source.width, tileY ? height : source.height},
                             {static_cast<int>(x), static_cast<int>(y), width, height}});
        }
    }
}

}  // namespace tqc
