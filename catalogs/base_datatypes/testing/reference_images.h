#pragma once
// Plain copies of 8-bit images for reference loops: the layout's samples row
// by row without padding, random images with ROIs off the origin, and the
// shapes the operations are checked on (1 × 1, odd widths).
#include <cstdint>
#include <random>
#include <vector>

#include "catalogs/base_datatypes/image.h"
#include "catalogs/base_datatypes/testing/image_fixture.h"

namespace Qev::testing {

struct Samples {
    std::int32_t width = 0;     // layout pixels of a row
    std::int32_t height = 0;    // layout rows
    std::int32_t channels = 1;  // samples of a layout pixel
    std::vector<std::uint8_t> values;

    std::uint8_t& At(std::int32_t x, std::int32_t y, std::int32_t c)
    {
        return values[(static_cast<std::size_t>(y) * width + x) * channels + c];
    }
    std::uint8_t At(std::int32_t x, std::int32_t y, std::int32_t c) const
    {
        return values[(static_cast<std::size_t>(y) * width + x) * channels + c];
    }
    friend bool operator==(const Samples&, const Samples&) = default;
};

Samples Read(const CImageImpl& image);
void Write(CImageImpl& image, const Samples& samples);

// Uniform bytes with the ends (0, 1, 254, 255) more frequent than their share.
void Randomise(CImageImpl& image, std::mt19937& random);

// The shapes and ROIs of the reference checks: a 1 × 1 image, odd widths,
// ROIs at and off the origin.
struct Shape {
    std::int32_t width;
    std::int32_t height;
    ROI_2D_INT roi;
};
const std::vector<Shape>& ReferenceShapes();

// A sample-by-sample message for EXPECT: "" when equal.
std::string Difference(const Samples& expected, const Samples& actual);

}  // namespace Qev::testing
