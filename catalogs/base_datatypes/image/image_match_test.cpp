// Template matching into float images against OpenCV's matchTemplate: the
// Valid maps directly, the Same and Full maps on the source padded with
// zeros; normalised squared distance and cross-correlation, one and three
// channels, 8-bit and float sources, sources and patterns at ROIs off the
// origin.
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <random>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/base_datatypes/testing/reference_images.h"

namespace Qev::testing {
namespace {

cv::Mat MatOf(CImageImpl& image, const ROI_2D_INT& roi)
{
    const int depth = image.GetPixelModel() == PIXEL_MODEL_8U ? CV_8U : CV_32F;
    const cv::Mat whole(image.GetLayoutInitInfo().GetHeight(), image.GetLayoutInitInfo().GetWidth(),
                        CV_MAKETYPE(depth, image.GetElementChannels()), image.GetBuffer(),
                        static_cast<std::size_t>(image.GetStep()));
    return whole(cv::Rect(roi.x, roi.y, roi.width, roi.height));
}

TEST(ImageMatch, MapsEqualOpenCvs)
{
    ImageServices services;
    std::mt19937 random(317);
    enum Shape { valid, same, full };
    struct Operation {
        const char* name;
        void (CImageImpl::*call)(IDatatype*, IDatatype*);
        Shape shape;
        int method;
    };
    const Operation operations[] = {
        {"SqrDistanceValid", &CImageImpl::SqrDistanceValid, valid, cv::TM_SQDIFF_NORMED},
        {"SqrDistanceSame", &CImageImpl::SqrDistanceSame, same, cv::TM_SQDIFF_NORMED},
        {"SqrDistanceFull", &CImageImpl::SqrDistanceFull, full, cv::TM_SQDIFF_NORMED},
        {"CrossCorrValid", &CImageImpl::CrossCorrValid, valid, cv::TM_CCORR_NORMED},
        {"CrossCorrSame", &CImageImpl::CrossCorrSame, same, cv::TM_CCORR_NORMED},
        {"CrossCorrFull", &CImageImpl::CrossCorrFull, full, cv::TM_CCORR_NORMED},
    };
    for (const std::int32_t pixelModel : {PIXEL_MODEL_8U, PIXEL_MODEL_32F})
        for (const std::int32_t colorModel : {COLOR_MODEL_BW, COLOR_MODEL_RGB})
            for (const Operation& op : operations) {
                counted<CImageImpl> source = services.NewImage(colorModel, pixelModel, 23, 17);
                counted<CImageImpl> pattern = services.NewImage(colorModel, pixelModel, 9, 8);
                if (pixelModel == PIXEL_MODEL_8U) {
                    RandomiseAs<std::uint8_t>(*source, random);
                    RandomiseAs<std::uint8_t>(*pattern, random);
                } else {
                    RandomiseAs<float>(*source, random);
                    RandomiseAs<float>(*pattern, random);
                }
                const ROI_2D_INT sourceRoi{2, 3, 19, 13}, patternRoi{1, 2, 5, 4};
                source->SetRoi(sourceRoi);
                pattern->SetRoi(patternRoi);
                const int w = sourceRoi.width, h = sourceRoi.height, tw = patternRoi.width, th = patternRoi.height;
                const cv::Size mapSize = op.shape == valid ? cv::Size(w - tw + 1, h - th + 1)
                                         : op.shape == same ? cv::Size(w, h)
                                                            : cv::Size(w + tw - 1, h + th - 1);
                counted<CImageImpl> map =
                    services.NewImage(colorModel, PIXEL_MODEL_32F, mapSize.width + 3, mapSize.height + 2);
                map->SetRoi({2, 1, mapSize.width, mapSize.height});
                (map.get()->*op.call)(source.get(), pattern.get());

                cv::Mat image = MatOf(*source, sourceRoi), templ = MatOf(*pattern, patternRoi);
                if (op.shape != valid) {
                    // Zeros around the source's ROI: the template's centre (its size / 2)
                    // on every pixel for Same, every overlap for Full.
                    const int left = op.shape == same ? tw / 2 : tw - 1, top = op.shape == same ? th / 2 : th - 1;
                    const int right = op.shape == same ? tw - 1 - tw / 2 : tw - 1;
                    const int bottom = op.shape == same ? th - 1 - th / 2 : th - 1;
                    cv::copyMakeBorder(image, image, top, bottom, left, right, cv::BORDER_CONSTANT | cv::BORDER_ISOLATED,
                                       cv::Scalar::all(0));
                }
                const int channels = source->GetElementChannels();
                std::vector<cv::Mat> imagePlanes, templPlanes;
                cv::split(image, imagePlanes);
                cv::split(templ, templPlanes);
                const SamplesOf<float> ours = ReadAs<float>(*map);
                double largest = 0;
                for (int c = 0; c < channels; ++c) {
                    cv::Mat expected;
                    cv::matchTemplate(imagePlanes[c], templPlanes[c], expected, op.method);
                    ASSERT_EQ(expected.size(), mapSize);
                    for (int y = 0; y < mapSize.height; ++y)
                        for (int x = 0; x < mapSize.width; ++x) {
                            // OpenCV limits the normalised distance to 1 (the image's does not),
                            // and gives 1 where the window holds only zeros.
                            const double mine = ours.At(x + 2, y + 1, c);
                            const double theirs = expected.at<float>(y, x);
                            const bool distance = op.method == cv::TM_SQDIFF_NORMED;
                            largest = std::max(largest, std::abs(theirs - (distance ? std::min(mine, 1.0) : mine)));
                        }
                }
                EXPECT_LE(largest, 1e-4) << op.name << " pixel model " << pixelModel << " colour " << colorModel;
                // Outside the map's ROI nothing changed.
                EXPECT_EQ(ours.At(0, 0, 0), 0.0f);
                EXPECT_EQ(ours.At(mapSize.width + 2, mapSize.height + 1, 0), 0.0f);
            }
}

TEST(ImageMatch, OnlyFloatImagesReceiveMaps)
{
    ImageServices services;
    counted<CImageImpl> bytes = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8);
    counted<CImageImpl> wide = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16U, 8, 8);
    counted<CImageImpl> floats = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 8, 8);
    EXPECT_EQ(FailureText([&] { bytes->CrossCorrValid(bytes.get(), bytes.get()); }), "std: Not implemented yet");
    EXPECT_EQ(FailureText([&] { wide->CrossCorrValid(wide.get(), wide.get()); }), "std: Not implemented yet");
    // A 16-bit source would be read as float samples: it is refused.
    EXPECT_EQ(FailureText([&] { floats->CrossCorrValid(wide.get(), wide.get()); }), "image not compatible");
    EXPECT_EQ(FailureText([&] { floats->ReservedPairOp1(floats.get(), floats.get()); }), "");
}

}  // namespace
}  // namespace Qev::testing
