#pragma once
// The module's own reader of targa files (uncompressed and run-length true
// colour, 16, 24 or 32 bits per pixel), which reads a region of the image.
//
// The region comes out top row first, left column first, whatever order the
// file stores: 32-bit files as BGRA (four bytes per pixel), 16- and 24-bit
// files as BGR (three bytes per pixel), rows packed. A region that reaches
// beyond the image is cut to it.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "qev/BaseValueTypes.h"

namespace Qev::base {

struct TgaRegion {
    // The file's image.
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    // The region read: its place in the image and its pixels.
    ROI_2D_INT region;
    std::int32_t colorModel = 0;  // COLOR_MODEL_BGR or COLOR_MODEL_BGRA
    std::int32_t step = 0;        // bytes per row of `pixels`
    std::vector<std::uint8_t> pixels;
};

// The most bytes a region may take.
inline constexpr std::uint64_t kMaxTgaRegionBytes = std::uint64_t{1} << 30;

// Reads the region (x, y, width, height) of the file; a width or height of 0
// or less reads the whole image. Failures raise logic exceptions with the
// reader's texts ("Error reading TGA file header", "Can only handle image type
// 2 and 10", "Unexpected end of file at pixel %d\n", ...).
TgaRegion ReadTgaFile(const char* fileName, const ROI_2D_INT& region);
TgaRegion ReadTga(std::FILE* file, const ROI_2D_INT& region);

}  // namespace Qev::base
