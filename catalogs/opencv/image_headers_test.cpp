// The OpenCV headers over images of the base datatypes module: the depth
// each rule gives, regions in pixels whatever the colour model, and headers
// that are the image's own pixels, not copies of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "catalogs/opencv/image_headers.h"
#include "catalogs/opencv/testing/opencv_images.h"
#include "qev/IException.h"

namespace image_headers_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::opencv;

Held<IDatatype> NewImage(std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width, std::int32_t height)
{
    Held<IDatatype> image(Services().CreateDatatype("base", "image"));
    InitRandom(image.get(), colorModel, pixelModel, width, height, 7);
    return image;
}

struct DepthCase {
    std::int32_t pixelModel;
    int fixed8U, bitsPerChannel, pixelModelRule;  // -1: refused
};
void PrintTo(const DepthCase& c, std::ostream* out) { *out << "pixel model " << c.pixelModel; }

class HeaderDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(HeaderDepths, FollowTheirRule)
{
    const DepthCase& c = GetParam();
    Held<IDatatype> image = NewImage(COLOR_MODEL_BGR, c.pixelModel, 4, 3);
    EXPECT_EQ(HeaderDepth(Image(image.get()), DepthRule::kFixed8U), c.fixed8U);
    EXPECT_EQ(HeaderDepth(Image(image.get()), DepthRule::kBitsPerChannel), c.bitsPerChannel);
    EXPECT_EQ(HeaderDepth(Image(image.get()), DepthRule::kPixelModel), c.pixelModelRule);
    if (c.pixelModelRule < 0)
        EXPECT_THROW(HeaderType(Image(image.get()), DepthRule::kPixelModel), ILogicException);
    else
        EXPECT_EQ(HeaderType(Image(image.get()), DepthRule::kPixelModel), CV_MAKETYPE(c.pixelModelRule, 3));
}

INSTANTIATE_TEST_SUITE_P(PixelModels, HeaderDepths,
                         ::testing::Values(DepthCase{PIXEL_MODEL_8U, CV_8U, CV_8U, CV_8U},
                                           DepthCase{PIXEL_MODEL_16U, CV_8U, CV_16U, -1},
                                           DepthCase{PIXEL_MODEL_16S, CV_8U, CV_16U, -1},
                                           DepthCase{PIXEL_MODEL_32F, CV_8U, CV_32F, CV_32F}));

// A pixel written through a region's header is the image's pixel at the
// region's place, and the header's rows are the image's.
TEST(ImageHeaders, ARegionsHeaderIsTheImagesOwnPixels)
{
    for (const std::int32_t pixelModel : {PIXEL_MODEL_8U, PIXEL_MODEL_16U, PIXEL_MODEL_32F}) {
        SCOPED_TRACE(pixelModel);
        Held<IDatatype> held = NewImage(COLOR_MODEL_BGR, pixelModel, 64, 48);
        IImage& image = Image(held.get());
        const PixelRegion region{10, 7, 20, 12};
        cv::Mat header = HeaderOver(image, HeaderType(image, DepthRule::kBitsPerChannel), region);
        ASSERT_EQ(header.cols, 20);
        ASSERT_EQ(header.rows, 12);
        EXPECT_EQ(header.step[0], static_cast<std::size_t>(image.GetStep()));
        EXPECT_EQ(header.ptr(0), MatOf(held.get()).ptr(7) + 10 * MatOf(held.get()).elemSize());
        // A standalone matrix: OpenCV sees nothing around the region.
        cv::Size whole;
        cv::Point offset;
        header.locateROI(whole, offset);
        EXPECT_EQ(whole, cv::Size(20, 12));
        EXPECT_EQ(offset, cv::Point(0, 0));

        MatOf(held.get()).setTo(cv::Scalar::all(0));
        header.setTo(cv::Scalar(201, 202, 203));
        // The region's corners, read through the image (its samples as
        // fractions of full scale); the pixels just outside them untouched.
        const double scale = pixelModel == PIXEL_MODEL_8U ? 255 : pixelModel == PIXEL_MODEL_16U ? 65535 : 1;
        EXPECT_DOUBLE_EQ(image.GetPixel(7, 10, 0) * scale, 201);
        EXPECT_DOUBLE_EQ(image.GetPixel(7, 10, 2) * scale, 203);
        EXPECT_DOUBLE_EQ(image.GetPixel(18, 29, 1) * scale, 202);
        for (const auto& [row, column] : {std::pair{7, 9}, {6, 10}, {19, 29}, {18, 30}})
            EXPECT_EQ(image.GetPixel(row, column, 0), 0) << row << ", " << column;
        EXPECT_EQ(cv::countNonZero(MatOf(held.get()).reshape(1)), 20 * 12 * 3);
    }
}

TEST(ImageHeaders, AWholeImagesHeaderReadsWhatTheImageHolds)
{
    Held<IDatatype> held = NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 33, 5);
    const cv::Mat header = HeaderOver(Image(held.get()), CV_8UC1);
    EXPECT_TRUE(SameSamples(header, MatOf(held.get())));
    EXPECT_EQ(header.data, MatOf(held.get()).data);
}

// The image keeps the region of a packed 4:2:2 image in bytes of its layout;
// the headers count pixels of two channels.
TEST(ImageHeaders, ThePackedRegionsAreInPixels)
{
    for (const std::int32_t colorModel : {COLOR_MODEL_YUYV, COLOR_MODEL_UYVY}) {
        Held<IDatatype> held = NewImage(colorModel, PIXEL_MODEL_8U, 40, 10);
        IImage& image = Image(held.get());
        SetRegion(image, 4, 2, 10, 3);
        EXPECT_EQ(RegionOfInterest(image), (PixelRegion{4, 2, 10, 3}));
        const cv::Mat header = HeaderOver(image, HeaderType(image, DepthRule::kFixed8U), RegionOfInterest(image));
        EXPECT_EQ(header.type(), CV_8UC2);
        EXPECT_EQ(header.ptr(0), static_cast<std::uint8_t*>(image.GetRoiData()));
    }
}

struct RegionCase {
    const char* name;
    ROI_2D_INT set;
    PixelRegion kept;  // what the image keeps, in pixels
    bool inside;       // whether the region as set lies inside
};
void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.name; }

class Regions : public ::testing::TestWithParam<RegionCase> {};

TEST_P(Regions, AreKeptClampedAndRequestedAsSet)
{
    const RegionCase& c = GetParam();
    Held<IDatatype> held = NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48);
    IImage& image = Image(held.get());
    image.SetRoi(c.set);
    EXPECT_EQ(RegionOfInterest(image), c.kept);
    EXPECT_EQ(RequestedRegion(image), (PixelRegion{c.set.x, c.set.y, c.set.width, c.set.height}));
    EXPECT_EQ(LiesInside(RequestedRegion(image), image), c.inside);
    if (!c.inside) {
        EXPECT_THROW(HeaderOver(image, CV_8UC3, RequestedRegion(image)), ILogicException);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OfA64x48Image, Regions,
    ::testing::Values(RegionCase{"inside", {10, 10, 20, 20}, {10, 10, 20, 20}, true},
                      RegionCase{"the whole image", {0, 0, 64, 48}, {0, 0, 64, 48}, true},
                      RegionCase{"past the right edge", {50, 10, 20, 20}, {50, 10, 14, 20}, false},
                      RegionCase{"left of the image", {-5, 0, 20, 20}, {0, 0, 20, 20}, false},
                      RegionCase{"of no width", {10, 10, 0, 20}, {10, 10, 0, 20}, false}));

// A header whose elements do not fit in the image's rows is refused, never
// made over memory past the buffer: the three planes of a 4:2:0 image hold
// one and a half bytes a pixel.
TEST(ImageHeaders, AHeaderLargerThanTheBufferIsRefused)
{
    Held<IDatatype> planar = NewImage(COLOR_MODEL_I420, PIXEL_MODEL_8U, 16, 8);
    EXPECT_THROW(HeaderOver(Image(planar.get()), CV_8UC3), ILogicException);
    Held<IDatatype> grey = NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 8);
    ASSERT_LT(Image(grey.get()).GetStep(), 16 * 16);
    EXPECT_THROW(HeaderOver(Image(grey.get()), CV_32FC4), ILogicException);
}

TEST(ImageHeaders, AResultInABufferOfOpenCVsOwnIsRefused)
{
    Held<IDatatype> held = NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8);
    cv::Mat header = HeaderOver(Image(held.get()), CV_8UC1);
    const void* pixels = header.data;
    EXPECT_NO_THROW(RequireWrittenInPlace(header, pixels, "copy"));
    header.create(4, 4, CV_8UC3);
    EXPECT_THROW(RequireWrittenInPlace(header, pixels, "copy"), std::runtime_error);
}

}  // namespace image_headers_test
