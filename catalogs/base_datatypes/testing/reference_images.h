#pragma once
// Plain copies of images for reference loops: the layout's samples row by
// row without padding, random images with ROIs off the origin, and the
// shapes the operations are checked on (1 × 1, odd widths). The sample type
// is the image's (std::uint8_t, std::uint16_t, std::int16_t or float).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/image/image.h"
#include "catalogs/base_datatypes/testing/image_fixture.h"

namespace Qev::testing {

template <class T>
struct SamplesOf {
    std::int32_t width = 0;     // layout pixels of a row
    std::int32_t height = 0;    // layout rows
    std::int32_t channels = 1;  // samples of a layout pixel
    std::vector<T> values;

    T& At(std::int32_t x, std::int32_t y, std::int32_t c)
    {
        return values[(static_cast<std::size_t>(y) * width + x) * channels + c];
    }
    T At(std::int32_t x, std::int32_t y, std::int32_t c) const
    {
        return values[(static_cast<std::size_t>(y) * width + x) * channels + c];
    }
    friend bool operator==(const SamplesOf&, const SamplesOf&) = default;
};
using Samples = SamplesOf<std::uint8_t>;

template <class T>
SamplesOf<T> ReadAs(const CImageImpl& image);
template <class T>
void WriteAs(CImageImpl& image, const SamplesOf<T>& samples);
inline Samples Read(const CImageImpl& image) { return ReadAs<std::uint8_t>(image); }
inline void Write(CImageImpl& image, const Samples& samples) { WriteAs(image, samples); }

// Uniform values with the ends (0, 1, the largest and the one below it; for
// signed samples the smallest and -1 too; for float 0, 1, 0.5 and values
// a little outside 0..1) more frequent than their share.
template <class T>
void RandomiseAs(CImageImpl& image, std::mt19937& random);
inline void Randomise(CImageImpl& image, std::mt19937& random) { RandomiseAs<std::uint8_t>(image, random); }

// The shapes and ROIs of the reference checks: a 1 × 1 image, odd widths,
// ROIs at and off the origin.
struct Shape {
    std::int32_t width;
    std::int32_t height;
    ROI_2D_INT roi;
};
const std::vector<Shape>& ReferenceShapes();

// A sample-by-sample message for EXPECT: "" when equal (float samples: within
// the tolerance, NaN equal to NaN).
template <class T>
std::string Difference(const SamplesOf<T>& expected, const SamplesOf<T>& actual, double tolerance = 0.0);

}  // namespace Qev::testing
