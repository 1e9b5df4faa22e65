#pragma once
// Images of the kernel's image datatype ("base", "image") for the tests and
// benchmarks of the image catalogs: made in a layout, filled with a
// reproducible pattern, and seen by OpenCV as a matrix over the image's own
// buffer.
#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>

#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/image_info.h"

namespace Qev::testing {

inline int CvDepthOf(std::int32_t pixelModel)
{
    switch (pixelModel) {
    case PIXEL_MODEL_16U: return CV_16U;
    case PIXEL_MODEL_16S: return CV_16S;
    case PIXEL_MODEL_32F: return CV_32F;
    default: return CV_8U;
    }
}

// The image's whole buffer as OpenCV sees it: its own width and channels, or,
// for the three planes of a 4:2:0 image, the one-channel rows of its layout
// (one and a half bytes a pixel).
inline cv::Mat MatOf(IDatatype* datatype)
{
    IImage& image = Image(datatype);
    void* buffer = dynamic_cast<IMemoryBuffer&>(image).GetBuffer();
    const auto step = static_cast<std::size_t>(image.GetStep());
    const int depth = CvDepthOf(image.GetPixelModel());
    const std::int32_t colorModel = image.GetColorModel();
    if (colorModel == COLOR_MODEL_I420 || colorModel == COLOR_MODEL_YV12)
        return cv::Mat(static_cast<int>(image.GetImageSize() / step), static_cast<int>(step / CV_ELEM_SIZE(depth)),
                       CV_MAKETYPE(depth, 1), buffer, step);
    return cv::Mat(image.GetHeight(), image.GetWidth(), CV_MAKETYPE(depth, image.GetChannelCount()), buffer, step);
}

// The image initialised in the layout and filled with random samples of the
// seed (floats in 0 .. 1).
inline void InitRandom(IDatatype* datatype, std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                       std::int32_t height, unsigned seed)
{
    datatype->Init(ImageInfo(colorModel, pixelModel, width, height).get());
    cv::Mat mat = MatOf(datatype);
    cv::RNG random(seed);
    if (pixelModel == PIXEL_MODEL_32F)
        random.fill(mat, cv::RNG::UNIFORM, 0.0, 1.0);
    else if (pixelModel == PIXEL_MODEL_16S)
        random.fill(mat, cv::RNG::UNIFORM, -32768, 32768);
    else
        random.fill(mat, cv::RNG::UNIFORM, 0, pixelModel == PIXEL_MODEL_16U ? 65536 : 256);
}

// Whether two matrices hold the same samples.
inline bool SameSamples(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    cv::Mat difference;
    cv::compare(a, b, difference, cv::CMP_NE);
    return cv::countNonZero(difference.reshape(1)) == 0;
}

}  // namespace Qev::testing
