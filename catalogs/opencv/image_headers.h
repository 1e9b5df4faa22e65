#pragma once
// OpenCV matrix headers over the pixels of the image datatype. A block never
// copies pixels to hand an image to OpenCV: it makes a cv::Mat header whose
// data pointer is the image's own buffer (or a region's first pixel in it)
// and whose row step is the image's step.
//
// A header of a region is a matrix of its own, not a view into a matrix of
// the whole image: OpenCV sees the region's pixels and nothing around them,
// so a filter extrapolates its border inside the region, as it would at the
// edges of a whole image, and never reads or writes past the region.
//
// The element depth of a header follows one of three rules, which each block
// states: always 8-bit unsigned; from the bits per channel (8 unsigned, 16
// unsigned, 32 float); or from the pixel model (8-bit unsigned and float
// only). The channel count is the image's.
#include <opencv2/core/mat.hpp>

#include <cstdint>

#include "qev/IImage.h"

namespace Qev::opencv {

enum class DepthRule : std::int32_t {
    kFixed8U,         // CV_8U whatever the image holds
    kBitsPerChannel,  // 8 -> CV_8U, 16 -> CV_16U, 32 -> CV_32F
    kPixelModel,      // 8-bit unsigned -> CV_8U, float -> CV_32F, any other refused
};

// The OpenCV depth that the rule gives the image, or -1 when the rule has
// none for it.
int HeaderDepth(const IImage& image, DepthRule rule);
// The OpenCV type of the image's headers under the rule (its depth and the
// image's channel count); a logic exception when the rule has no depth for
// the image.
int HeaderType(const IImage& image, DepthRule rule);

// A rectangle of an image's pixels: its left column, top row and size.
struct PixelRegion {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRegion&) const = default;
};

PixelRegion WholeImage(const IImage& image);
// The image's region of interest in pixels: what the image keeps, inside the
// image (the image datatype keeps the region of a packed 4:2:2 image in the
// bytes of its layout).
PixelRegion RegionOfInterest(const IImage& image);
// The region of interest as it was set, which may reach outside the image
// (the image keeps it clamped).
PixelRegion RequestedRegion(const IImage& image);
// Whether the region is not empty and lies wholly inside the image.
bool LiesInside(const PixelRegion& region, const IImage& image);

// A header of the region over the image's buffer: its first element at
// buffer + y * step + x * bytes per pixel, its rows the image's step apart.
// The region must lie inside the image (a logic exception otherwise), and
// the type's element must fit in the image's rows.
cv::Mat HeaderOver(IImage& image, int type, const PixelRegion& region);
// A header of the whole image.
cv::Mat HeaderOver(IImage& image, int type);

// Throws, as OpenCV throws what it refuses (a std::exception, which the
// block base reports), when an OpenCV call that was to write into the
// header gave it a buffer of its own instead (a result of another size or
// type): the image would not have received it.
void RequireWrittenInPlace(const cv::Mat& header, const void* buffer, const char* operation);

}  // namespace Qev::opencv
