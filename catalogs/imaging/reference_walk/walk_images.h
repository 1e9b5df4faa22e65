#pragma once
// The images of the reference walk: the three image classes, the kinds
// (colour model and pixel model), the odd sizes and the regions it walks,
// images of a class made from and read back into OpenCV matrices, the
// region an image keeps of a rectangle, and samples compared within a
// tolerance.
#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "qev/BaseValueTypes.h"
#include "qev/IImageInitInfo.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::walk {

// An image datatype class, as a pin's declaration names it.
struct ImageClass {
    const char* name;  // as the table of differences writes it
    const char* catalog;
    const char* classID;
};
// The host image, the CUDA image and the GPU image.
const std::vector<ImageClass>& ImageClasses();
const ImageClass* FindImageClass(const std::string& catalog, const std::string& classID);

struct Kind {
    std::int32_t colorModel;
    std::int32_t pixelModel;
};
// BW, BGR, RGB, BGRA, RGBA and YUV at 8 bits, 16 bits and float.
const std::vector<Kind>& Kinds();
// "8U BGRA", as the table writes it.
std::string KindName(const Kind& kind);
std::int32_t ChannelsOf(std::int32_t colorModel);
int CvTypeOf(const Kind& kind);
// One level of the kind's samples (1, 1, 1/255).
double FullScale(std::int32_t pixelModel);

struct Size {
    std::int32_t width;
    std::int32_t height;
};
// 1 x 1, 1 x 37, 37 x 1, 13 x 7 and 8192 x 3.
const std::vector<Size>& Sizes();

enum class Region { Whole, Inside, PartlyOutside, WhollyOutside };
inline constexpr Region kRegions[] = {Region::Whole, Region::Inside, Region::PartlyOutside, Region::WhollyOutside};
const char* RegionName(Region region);
// The rectangle asked of an image of that size (Whole: none).
ROI_2D_INT RequestedRegion(Region region, const Size& size);
// The region an image keeps of a rectangle: its origin brought within the
// image, its size kept and cut at the far edge (at least one pixel unless
// asked empty), as the image's own description gives it.
cv::Rect KeptRegion(const ROI_2D_INT& requested, const Size& size);
// What OpenCV keeps of it: the rectangle's overlap with the image.
cv::Rect VisiblePart(const ROI_2D_INT& requested, const Size& size);

// Samples that differ from pixel to pixel and channel to channel over the
// kind's range (floats in 0 .. 1), alpha included.
cv::Mat Pattern(const Kind& kind, const Size& size, unsigned seed);

// A datatype of the class initialised in the kind and size (null with the
// class's refusal in `refusal` when it holds no such image).
testing::Held<IDatatype> NewImage(const ImageClass& kind, const Kind& layout, const Size& size, std::string* refusal);
void InitImage(IDatatype* image, const ImageClass& kind, const Kind& layout, const Size& size);
// The samples written into the whole image (its region stays).
void WriteSamples(IDatatype* image, const cv::Mat& samples);
// The whole image's samples, rows packed, whatever its region (which stays).
cv::Mat ReadSamples(IDatatype* image);
// The kind an image holds.
Kind KindOf(IDatatype* image);
Size SizeOf(IDatatype* image);

// The number of samples further apart than the tolerance (in levels of the
// kind: 8-bit levels, 16-bit levels, 1/255 for floats; a 16-bit or float
// rounding step more is always allowed), and the first of them in words.
struct Comparison {
    std::size_t count = 0;
    std::size_t total = 0;
    double largest = 0;
    std::string first;
};
Comparison Compare(const cv::Mat& actual, const cv::Mat& expected, double levels);

}  // namespace Qev::walk
