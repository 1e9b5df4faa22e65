// Colour conversions between images whose ROIs lie at different places,
// against OpenCV's cvtColor of the source's ROI: the picture written at this
// image's ROI is the source's own ROI converted (over the smaller of the two
// ROIs), nothing else of this image changes. (The 8-bit three-channel pairs
// from grey and the YUV family cover the whole image, whatever the ROIs.)
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <random>
#include <string>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/base_datatypes/testing/reference_images.h"

namespace Qev::testing {
namespace {

int DepthOf(std::int32_t pixelModel) { return pixelModel == PIXEL_MODEL_8U ? CV_8U : CV_32F; }

cv::Mat WholeOf(CImageImpl& image)
{
    const CImageInitInfoImpl& layout = image.GetLayoutInitInfo();
    return cv::Mat(layout.GetHeight(), layout.GetWidth(),
                   CV_MAKETYPE(DepthOf(image.GetPixelModel()), image.GetElementChannels()), image.GetBuffer(),
                   static_cast<std::size_t>(image.GetStep()));
}

cv::Rect RectOf(const ROI_2D_INT& r) { return {r.x, r.y, r.width, r.height}; }

struct RegionCase {
    const char* name;
    std::int32_t from, to;
    std::int32_t fromPixel, toPixel;
    int code;           // of cvtColor
    int colourSamples;  // compared per pixel (alpha is left as it was)
    bool whole;  // through Convert (colour and pixel model steps, ROIs of one size) rather than ConvertColorModel
};

struct Placement {
    ROI_2D_INT source, target;
};

TEST(ImageRegionConversion, TheSourceIsReadAtItsOwnRoiAsOpenCvConvertsIt)
{
    const RegionCase cases[] = {
        {"BGR to RGB", COLOR_MODEL_BGR, COLOR_MODEL_RGB, PIXEL_MODEL_8U, PIXEL_MODEL_8U, cv::COLOR_BGR2RGB, 3, false},
        {"RGB to BGR", COLOR_MODEL_RGB, COLOR_MODEL_BGR, PIXEL_MODEL_8U, PIXEL_MODEL_8U, cv::COLOR_RGB2BGR, 3, false},
        {"BGRA to RGBA", COLOR_MODEL_BGRA, COLOR_MODEL_RGBA, PIXEL_MODEL_8U, PIXEL_MODEL_8U, cv::COLOR_BGRA2RGBA, 3,
         false},
        {"RGBA to BGRA", COLOR_MODEL_RGBA, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, PIXEL_MODEL_8U, cv::COLOR_RGBA2BGRA, 3,
         false},
        {"grey to BGRA", COLOR_MODEL_BW, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, PIXEL_MODEL_8U, cv::COLOR_GRAY2BGRA, 4,
         false},
        {"float BGR to RGB", COLOR_MODEL_BGR, COLOR_MODEL_RGB, PIXEL_MODEL_32F, PIXEL_MODEL_32F, cv::COLOR_BGR2RGB, 3,
         false},
        {"BGR to float RGB", COLOR_MODEL_BGR, COLOR_MODEL_RGB, PIXEL_MODEL_8U, PIXEL_MODEL_32F, cv::COLOR_BGR2RGB, 3,
         true},
        {"BGR to RGB converted", COLOR_MODEL_BGR, COLOR_MODEL_RGB, PIXEL_MODEL_8U, PIXEL_MODEL_8U, cv::COLOR_BGR2RGB, 3,
         true},
    };
    const Placement placements[] = {
        {{7, 4, 20, 12}, {0, 0, 20, 12}},  // a rectangle of the picture into a whole image
        {{3, 9, 16, 10}, {3, 2, 16, 10}},  // a rectangle into a region
        {{0, 0, 30, 20}, {6, 3, 11, 5}},   // the whole picture into a smaller region
        {{12, 1, 5, 14}, {2, 8, 9, 4}},    // crossed sizes
    };
    ImageServices services;
    std::mt19937 random(304);
    for (const RegionCase& c : cases)
        for (const Placement& at : placements) {
            if (c.whole && (at.source.width != at.target.width || at.source.height != at.target.height))
                continue;  // a resize step: not a colour conversion alone
            SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(at.source.x) + "," +
                         std::to_string(at.source.y) + " to " + std::to_string(at.target.x) + "," +
                         std::to_string(at.target.y));
            counted<CImageImpl> source = services.NewImage(c.from, c.fromPixel, 30, 24);
            counted<CImageImpl> image = services.NewImage(c.to, c.toPixel, 20, 13);
            if (c.fromPixel == PIXEL_MODEL_8U)
                Randomise(*source, random);
            else
                RandomiseAs<float>(*source, random);
            image->Fill(0.25, 0.5, 0.75, 1.0);
            source->SetRoi(at.source);
            image->SetRoi(at.target);
            const cv::Mat before = WholeOf(*image).clone();

            cv::Mat expected;
            cv::cvtColor(WholeOf(*source)(RectOf(at.source)), expected, c.code);
            if (c.toPixel != c.fromPixel)
                expected.convertTo(expected, CV_32F, 1.0 / 255.0);
            if (c.whole)
                image->Convert(source.get(), INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
            else
                image->ConvertColorModel(source.get());

            const ROI_2D_INT r = RoiOf(*image);
            EXPECT_EQ(RectOf(r), RectOf(at.target));
            // Converted extent: the smaller of the two ROIs at this image's ROI origin.
            const cv::Rect done(at.target.x, at.target.y, std::min(at.source.width, at.target.width),
                                std::min(at.source.height, at.target.height));
            const cv::Mat after = WholeOf(*image);
            std::size_t wrong = 0, changedOutside = 0;
            const int channels = after.channels();
            for (int y = 0; y < after.rows; ++y)
                for (int x = 0; x < after.cols; ++x)
                    for (int ch = 0; ch < channels; ++ch) {
                        const auto sample = [&](const cv::Mat& m, int yy, int xx) {
                            return m.depth() == CV_8U ? double(m.ptr<std::uint8_t>(yy)[xx * channels + ch])
                                                      : double(m.ptr<float>(yy)[xx * channels + ch]);
                        };
                        const double now = sample(after, y, x);
                        if (done.contains({x, y}) && ch < c.colourSamples)
                            wrong += now != sample(expected, y - done.y, x - done.x);
                        else
                            changedOutside += now != sample(before, y, x);
                    }
            EXPECT_EQ(wrong, 0u);
            EXPECT_EQ(changedOutside, 0u);
        }
}

}  // namespace
}  // namespace Qev::testing
