#include "catalogs/opencv/image_headers.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMemoryBuffer.h"

namespace Qev::opencv {

namespace {

PixelRegion RegionOf(const ROI_2D_INT& roi) { return {roi.x, roi.y, roi.width, roi.height}; }

bool IsPacked422(std::int32_t colorModel) { return colorModel == COLOR_MODEL_YUYV || colorModel == COLOR_MODEL_UYVY; }
bool IsPlanar420(std::int32_t colorModel) { return colorModel == COLOR_MODEL_I420 || colorModel == COLOR_MODEL_YV12; }

// The bytes of one pixel of the image: (bits + 7) / 8 per channel.
std::int64_t BytesPerPixel(const IImage& image)
{
    return static_cast<std::int64_t>((image.GetBitsPerChannel() + 7) / 8) * image.GetChannelCount();
}

}  // namespace

int HeaderDepth(const IImage& image, DepthRule rule)
{
    switch (rule) {
    case DepthRule::kFixed8U: return CV_8U;
    case DepthRule::kBitsPerChannel:
        switch (image.GetBitsPerChannel()) {
        case 8: return CV_8U;
        case 16: return CV_16U;
        case 32: return CV_32F;
        default: return -1;
        }
    case DepthRule::kPixelModel:
        switch (image.GetPixelModel()) {
        case PIXEL_MODEL_8U: return CV_8U;
        case PIXEL_MODEL_32F: return CV_32F;
        default: return -1;
        }
    }
    return -1;
}

int HeaderType(const IImage& image, DepthRule rule)
{
    const int depth = HeaderDepth(image, rule);
    const std::int32_t channels = image.GetChannelCount();
    if (depth < 0 || channels < 1 || channels > CV_CN_MAX)
        throw CLogicExceptionImpl("No OpenCV header for an image of pixel model %d with %d channels.\n",
                                  static_cast<int>(image.GetPixelModel()), static_cast<int>(channels));
    return CV_MAKETYPE(depth, channels);
}

PixelRegion WholeImage(const IImage& image) { return {0, 0, image.GetWidth(), image.GetHeight()}; }

PixelRegion RegionOfInterest(const IImage& image)
{
    ROI_2D_INT roi{};
    image.GetRoi(&roi);
    PixelRegion region = RegionOf(roi);
    const std::int32_t colorModel = image.GetColorModel();
    if (IsPacked422(colorModel)) {
        // Two bytes of the layout a pixel.
        region.x /= 2;
        if (region.width > 0)
            region.width /= 2;
    } else if (IsPlanar420(colorModel)) {
        // The planes' layout is three times as wide and half as high.
        region.x /= 3;
        if (region.width > 0)
            region.width /= 3;
        region.y *= 2;
        if (region.height > 0)
            region.height = std::min(region.height * 2, image.GetHeight() - region.y);
    }
    return region;
}

PixelRegion RequestedRegion(const IImage& image)
{
    ROI_2D_INT roi{};
    image.GetRequestedRoi(&roi);
    return RegionOf(roi);
}

bool LiesInside(const PixelRegion& region, const IImage& image)
{
    return !region.IsEmpty() && region.x >= 0 && region.y >= 0 &&
           static_cast<std::int64_t>(region.x) + region.width <= image.GetWidth() &&
           static_cast<std::int64_t>(region.y) + region.height <= image.GetHeight();
}

cv::Mat HeaderOver(IImage& image, int type, const PixelRegion& region)
{
    if (!LiesInside(region, image))
        throw CLogicExceptionImpl("The region (%d, %d, %d, %d) does not lie inside the %d x %d image.\n",
                                  static_cast<int>(region.x), static_cast<int>(region.y),
                                  static_cast<int>(region.width), static_cast<int>(region.height),
                                  static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()));
    const std::int64_t step = image.GetStep();
    const std::int64_t offset = region.y * step + region.x * BytesPerPixel(image);
    const std::int64_t rowBytes = static_cast<std::int64_t>(region.width) * CV_ELEM_SIZE(type);
    const std::int64_t end = offset + (region.height - 1) * step + rowBytes;
    if (region.x * BytesPerPixel(image) + rowBytes > step || end > static_cast<std::int64_t>(image.GetImageSize()))
        throw CLogicExceptionImpl("The image's buffer does not hold %d x %d elements of %d bytes.\n",
                                  static_cast<int>(region.width), static_cast<int>(region.height),
                                  static_cast<int>(CV_ELEM_SIZE(type)));
    auto* buffer = static_cast<std::uint8_t*>(static_cast<IMemoryBuffer&>(image).GetBuffer());
    return cv::Mat(region.height, region.width, type, buffer + offset, static_cast<std::size_t>(step));
}

cv::Mat HeaderOver(IImage& image, int type) { return HeaderOver(image, type, WholeImage(image)); }

void RequireWrittenInPlace(const cv::Mat& header, const void* buffer, const char* operation)
{
    if (header.data != buffer)
        throw std::runtime_error(std::string(operation) + " gave a result of another size or type than the image's.");
}

}  // namespace Qev::opencv
