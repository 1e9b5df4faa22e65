#pragma once
// One pixel between 8-bit BGR and the 16-bit 5-6-5 layout (blue in the low
// five bits, red in the high five), for code that converts rows itself
// without linking the primitives library; bgr_to_bgr565 and bgr565_to_bgr
// (color.h) convert whole images with them.
#include "common/primitives/core.h"

namespace prim {

inline u16 pack_bgr565(const u8* bgr) noexcept
{
    return u16((bgr[0] >> 3) | ((bgr[1] >> 2) << 5) | ((bgr[2] >> 3) << 11));
}

// The high bits of each field repeated below it, so 31 and 63 give 255.
inline void unpack_bgr565(u16 pixel, u8* bgr) noexcept
{
    const u32 v = pixel;
    const u32 b = v & 31, g = (v >> 5) & 63, r = v >> 11;
    bgr[0] = u8((b << 3) | (b >> 2));
    bgr[1] = u8((g << 2) | (g >> 4));
    bgr[2] = u8((r << 3) | (r >> 2));
}

}  // namespace prim
