#pragma once
// Pixel rules of the controls' pictures, over rows of 32-bit pixels stored as
// blue, green, red, alpha bytes (the byte order of a 32-bit ARGB image on this
// machine).
#include <cstdint>

#include "common/base/export.h"

namespace tqc {

// The grey level of a colour: 0.299 R + 0.587 G + 0.114 B, truncated.
constexpr std::uint8_t GreyLevel(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return static_cast<std::uint8_t>((299u * r + 587u * g + 114u * b) / 1000u);
}

// The grey copy of an icon: every pixel that is not black takes its grey level in
// all three colour bytes; black pixels and every alpha byte stay.
QEV_EXPORT void GreyNonBlackPixels(std::uint8_t* pixels, int count) noexcept;

// The shape of an embossed (disabled) picture drawn on white, in one colour:
// `colour` (blue, green, red, alpha bytes) for every pixel but pure white,
// fully transparent for white.
QEV_EXPORT void PaintEmbossShape(const std::uint8_t* in, std::uint8_t* out, int count,
                                 const std::uint8_t colour[4]) noexcept;

}  // namespace tqc
