// read_image's rectangles against OpenCV on a file OpenCV wrote: a rectangle
// of the file resized into a rectangle of the output of another size fills
// it as cv::resize of the crop does, through the cache and straight; a
// rectangle crossing the file's edge gives its visible part; and every
// colour model and pixel model the block offers is made or refused at Init
// with a reason; and a JPEG is decoded as OpenCV decodes it.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IRoi2D.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace read_image_regions_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

constexpr int kFileWidth = 451;
constexpr int kFileHeight = 300;

// A 451 x 300 picture of smooth colours (so that a resize has something to
// weigh) with a sharper pattern on it, written as PNG by OpenCV.
cv::Mat WriteFile(const std::string& path)
{
    cv::Mat bgr(kFileHeight, kFileWidth, CV_8UC3);
    for (int y = 0; y < kFileHeight; ++y)
        for (int x = 0; x < kFileWidth; ++x)
            bgr.at<cv::Vec3b>(y, x) = {static_cast<std::uint8_t>(x * 255 / (kFileWidth - 1)),
                                       static_cast<std::uint8_t>(y * 255 / (kFileHeight - 1)),
                                       static_cast<std::uint8_t>(((x / 7 + y / 5) % 2) * 200 + 20)};
    EXPECT_TRUE(cv::imwrite(path, bgr));
    return bgr;
}

void SetRect(DrivenBlock& block, const char* id, const ROI_2D_INT& rect)
{
    ASSERT_TRUE(block.SetValue(id, "roi2d_int", nullptr, [&](IDatatype* d) {
        auto& roi = dynamic_cast<IRoi2DInt&>(*d);
        roi.SetValue(rect);
        roi.SetWholeImage(false);
    }, "base"));
}

// The whole output of the block reading the rectangle of the file into the
// destination rectangle of a 200 x 100 BGR output, through the cache or not.
cv::Mat Read(const std::string& path, const ROI_2D_INT& rect, const ROI_2D_INT& destination, bool cache)
{
    DrivenBlock block("read_image");
    block.FeedString("path", "");
    EXPECT_TRUE(block.SetInt("coordinates_type", 0));
    EXPECT_TRUE(block.SetValue("size", "size2d_int", nullptr,
                               [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(200, 100); }, "base"));
    EXPECT_TRUE(block.SetBool("cache_image", cache));
    SetRect(block, "roi", rect);
    SetRect(block, "dest-roi", destination);
    EXPECT_TRUE(block.Start());
    block.FeedString("path", path);
    Renew(Pins(block.Block()).GetInputs()->GetItem("path")->GetDatatype());
    EXPECT_TRUE(block.Execute());
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    IDatatype* output = block.Output("output");
    auto& roi = dynamic_cast<IImageRoi&>(*output);
    roi.ResetRoi();
    cv::Mat samples(100, 200, CV_8UC3);
    dynamic_cast<IMemoryBuffer&>(*output).CopyToBuffer(samples.data, static_cast<std::uint32_t>(samples.step));
    return samples;
}

// The largest difference of two pictures' samples.
double Largest(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    double largest = 0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
    return largest;
}

// The rows of the image's buffer as bytes, whatever its layout.
cv::Mat Samples(IImage& image)
{
    auto& roi = dynamic_cast<IImageRoi&>(image);
    roi.ResetRoi();
    const int rows = static_cast<int>(image.GetImageSize() / static_cast<std::uint32_t>(image.GetStep()));
    cv::Mat bytes(rows, image.GetStep(), CV_8UC1);
    dynamic_cast<IMemoryBuffer&>(image).CopyToBuffer(bytes.data, static_cast<std::uint32_t>(bytes.step));
    return bytes;
}

struct RectCase {
    const char* name;
    ROI_2D_INT rect;
    cv::Rect visible;  // the part of the rectangle within the file
};

TEST(ReadImageRegions, ARectangleResizedIntoAnotherFillsItAsOpenCVResizesTheCropOnBothRoads)
{
    TestFolder folder;
    const std::string path = folder.Path() + "/picture.png";
    const cv::Mat file = WriteFile(path);
    const ROI_2D_INT destination{10, 5, 150, 90};
    const RectCase cases[] = {
        {"inside the file", {33, 21, 101, 77}, {33, 21, 101, 77}},
        {"crossing the file's edge", {400, 250, 101, 77}, {400, 250, 51, 50}},
    };
    for (const RectCase& c : cases)
        for (const bool cache : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (cache ? ", cached" : ", straight"));
            const cv::Mat output = Read(path, c.rect, destination, cache);
            cv::Mat expected(100, 200, CV_8UC3, cv::Scalar::all(0));
            cv::Mat resized;
            cv::resize(file(c.visible), resized, {destination.width, destination.height}, 0, 0, cv::INTER_LINEAR);
            resized.copyTo(expected(cv::Rect(destination.x, destination.y, destination.width, destination.height)));
            // The resize of the image datatype weighs as OpenCV's within
            // two levels (its taps are rounded to 1/256 of a pixel).
            EXPECT_LE(Largest(output, expected), 2.0);
            // Outside the destination nothing is written.
            cv::Mat outside = output.clone();
            outside(cv::Rect(destination.x, destination.y, destination.width, destination.height)).setTo(0);
            EXPECT_EQ(cv::countNonZero(outside.reshape(1)), 0);
        }
}

// Every colour model and pixel model of the block's combos: the output is of
// that kind after a read of the file, or Init refuses the pair with a reason.
// A JPEG of sharp colour edges (its chroma halved each way, as OpenCV writes
// it) is decoded accurately on both roads: within a level of OpenCV's
// decoding, where the fast default was many levels off.
TEST(ReadImageRegions, AJpegIsDecodedAsOpenCVDecodesItWithinOneLevel)
{
    TestFolder folder;
    const std::string path = folder.Path() + "/picture.jpg";
    cv::Mat bgr(100, 200, CV_8UC3);
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x)
            bgr.at<cv::Vec3b>(y, x) = {static_cast<std::uint8_t>((x / 3 + y / 4) % 2 * 230 + 10),
                                       static_cast<std::uint8_t>(x * 255 / (bgr.cols - 1)),
                                       static_cast<std::uint8_t>((x / 5 + y / 2) % 3 * 110 + 5)};
    ASSERT_TRUE(cv::imwrite(path, bgr, {cv::IMWRITE_JPEG_QUALITY, 90}));
    const cv::Mat decoded = cv::imread(path, cv::IMREAD_COLOR);
    ASSERT_EQ(decoded.size(), bgr.size());
    for (const bool cache : {true, false}) {
        SCOPED_TRACE(cache ? "through the cache" : "straight");
        const cv::Mat read = Read(path, {0, 0, 200, 100}, {0, 0, 200, 100}, cache);
        EXPECT_LE(Largest(read, decoded), 1.0);
    }
}

TEST(ReadImageRegions, EveryColourAndPixelModelIsMadeOrRefusedAtInitWithAReason)
{
    TestFolder folder;
    const std::string path = folder.Path() + "/picture.png";
    WriteFile(path);
    int made = 0, refused = 0;
    for (std::int32_t colorModel = COLOR_MODEL_BW; colorModel <= COLOR_MODEL_AHSV; ++colorModel)
        for (const std::int32_t pixelModel : {PIXEL_MODEL_8U, PIXEL_MODEL_16U, PIXEL_MODEL_16S, PIXEL_MODEL_32F}) {
            SCOPED_TRACE(std::to_string(colorModel) + " " + std::to_string(pixelModel));
            DrivenBlock block("read_image");
            block.FeedString("path", "");
            ASSERT_TRUE(block.SetInt("color_model", colorModel));
            ASSERT_TRUE(block.SetInt("pixel_model", pixelModel));
            ASSERT_TRUE(block.SetValue("size", "size2d_int", nullptr,
                                       [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(64, 48); }, "base"));
            if (!block.Start()) {
                ++refused;
                ASSERT_FALSE(block.messages.empty());
                EXPECT_NE(block.messages.front().find("is not made of a file's picture"), std::string::npos)
                    << block.messages.front();
                continue;
            }
            block.FeedString("path", path);
            Renew(Pins(block.Block()).GetInputs()->GetItem("path")->GetDatatype());
            block.messages.clear();
            EXPECT_TRUE(block.Execute());
            EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
            IImage& output = dynamic_cast<IImage&>(*block.Output("output"));
            EXPECT_EQ(output.GetColorModel(), colorModel);
            EXPECT_EQ(output.GetPixelModel(), pixelModel);
            // The picture is there: the middle row's ends differ (black is
            // one colour; a picture of the file's aspect has mattes above and
            // below).
            const cv::Mat samples = Samples(output);
            const cv::Mat middle = samples.row(samples.rows / 2);
            EXPECT_NE(cv::norm(middle.colRange(0, 8), middle.colRange(middle.cols - 8, middle.cols)), 0.0);
            ++made;
        }
    EXPECT_GE(made, 32);
    std::cout << made << " pairs made, " << refused << " refused at Init" << std::endl;
}

}  // namespace read_image_regions_test
