// The get-pixel block made by the kernel from the module: its defaults, the
// coordinate forms rounded at Init and truncated while running, the refused
// coordinates, the output forms on every pixel model, the packed YUV pairs,
// and coordinates stored beyond the image kept inside it.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <ostream>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/imaging/channels/testing/channel_images.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace get_pixel_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kChannels[] = {"OutputChannel1", "OutputChannel2", "OutputChannel3", "OutputChannel4"};

// A get-pixel block of the forms on an image of the layout, each sample
// written by the function of (column, row, channel).
struct PixelRun {
    PixelRun(std::int32_t outputForm, std::int32_t positionForm, std::int32_t colorModel, std::int32_t pixelModel,
             std::int32_t width, std::int32_t height)
    {
        EXPECT_TRUE(block.SetInt("paramOutputMode", outputForm));
        EXPECT_TRUE(block.SetInt("paramPositionMode", positionForm));
        input = block.Feed("InputImage", "image", "base");
        input->Init(ImageInfo(colorModel, pixelModel, width, height).get());
        std::memset(dynamic_cast<IMemoryBuffer&>(*input).GetBuffer(), 0, Image(input).GetImageSize());
    }
    bool SetPoint(double x, double y)
    {
        return block.SetValue(
            "paramPosition", "point_2d_double", nullptr,
            [&](IDatatype* d) { dynamic_cast<IPoint2DDouble&>(*d).SetPoint(x, y); }, "base");
    }
    bool SetIntPoint(std::int32_t x, std::int32_t y)
    {
        return block.SetValue(
            "paramPosition", "point_2d_int", nullptr,
            [&](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(x, y); }, "base");
    }
    std::vector<std::int32_t> Integers() const
    {
        std::vector<std::int32_t> values;
        for (const char* id : kChannels)
            values.push_back(dynamic_cast<IInt&>(*block.Output(id)).GetValue());
        return values;
    }
    std::vector<double> Doubles() const
    {
        std::vector<double> values;
        for (const char* id : kChannels)
            values.push_back(dynamic_cast<IDouble&>(*block.Output(id)).GetValue());
        return values;
    }
    std::vector<double> ColourAndAlpha() const
    {
        const RGB_COLOR_VALUE* c = dynamic_cast<IRGBColor&>(*block.Output("OutputRGB")).GetValue();
        return {c->red, c->green, c->blue, dynamic_cast<IDouble&>(*block.Output("OutputAlpha")).GetValue()};
    }

    DrivenBlock block{"GetPixel"};
    IDatatype* input = nullptr;
};

// A BW 16-bit image whose every sample is its column: integer output 1 is
// the column read.
struct ColumnRun : PixelRun {
    explicit ColumnRun(std::int32_t positionForm, std::int32_t width = 640)
        : PixelRun(2, positionForm, COLOR_MODEL_BW, PIXEL_MODEL_16U, width, 4)
    {
        cv::Mat mat = MatOf(input);
        for (int y = 0; y < mat.rows; ++y)
            for (int x = 0; x < mat.cols; ++x)
                mat.at<std::uint16_t>(y, x) = static_cast<std::uint16_t>(x);
    }
};

TEST(GetPixel, DefaultsReadTheTopLeftPixelAsAColourAndAlphaZero)
{
    DrivenBlock block("GetPixel");
    EXPECT_EQ(block.GetInt("paramOutputMode"), 0);
    EXPECT_EQ(block.GetInt("paramPositionMode"), 3);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"OutputRGB", "OutputAlpha"}));
    IDatatype* input = block.Feed("InputImage", "image", "base");
    InitRandom(input, COLOR_MODEL_RGB, PIXEL_MODEL_8U, 8, 6, 4);
    const cv::Vec3b first = MatOf(input).at<cv::Vec3b>(0, 0);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const RGB_COLOR_VALUE* c = dynamic_cast<IRGBColor&>(*block.Output("OutputRGB")).GetValue();
    EXPECT_DOUBLE_EQ(c->red, first[0] / 255.0);
    EXPECT_DOUBLE_EQ(c->green, first[1] / 255.0);
    EXPECT_DOUBLE_EQ(c->blue, first[2] / 255.0);
    EXPECT_EQ(dynamic_cast<IDouble&>(*block.Output("OutputAlpha")).GetValue(), 0.0);
    EXPECT_TRUE(block.Renewed("OutputRGB"));
    EXPECT_TRUE(block.Renewed("OutputAlpha"));
}

// Separated fractions round at Init and truncate when changed while the
// block runs; a point of fractions the other way round.
TEST(GetPixel, FractionsOfTheWidthRoundAtInitAndTruncateWhenChanged)
{
    struct Case {
        std::int32_t form;
        double x;
        std::int32_t atInit;
        std::int32_t changed;
    };
    for (const Case& c : {Case{1, 1.0, 639, 639}, Case{1, 0.5, 320, 319}, Case{3, 0.5, 319, 320},
                          Case{3, 1.0, 639, 639}, Case{1, 0.0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.form) + " " + std::to_string(c.x));
        ColumnRun run(c.form);
        if (c.form == 1)
            ASSERT_TRUE(run.block.SetDouble("paramPositionX", c.x));
        else
            ASSERT_TRUE(run.SetPoint(c.x, 0.0));
        ASSERT_TRUE(run.block.Start());
        ASSERT_TRUE(run.block.Execute());
        EXPECT_EQ(run.Integers()[0], c.atInit);
        // The same value again while running: through the change.
        if (c.form == 1) {
            ASSERT_TRUE(run.block.SetDouble("paramPositionX", 0.25));
            ASSERT_TRUE(run.block.SetDouble("paramPositionX", c.x));
        } else {
            ASSERT_TRUE(run.SetPoint(0.25, 0.0));
            ASSERT_TRUE(run.SetPoint(c.x, 0.0));
        }
        ASSERT_TRUE(run.block.Execute());
        EXPECT_EQ(run.Integers()[0], c.changed);
        EXPECT_TRUE(run.block.messages.empty()) << run.block.messages.front();
    }
}

TEST(GetPixel, IntegerCoordinatesBeyondTheImageAreRefusedNamingTheAxis)
{
    ColumnRun run(0);
    ASSERT_TRUE(run.block.SetInt("paramPositionX", 17));
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.block.Execute());
    EXPECT_EQ(run.Integers()[0], 17);
    EXPECT_FALSE(run.block.SetInt("paramPositionX", 640));
    EXPECT_FALSE(run.block.SetInt("paramPositionY", 4));
    EXPECT_EQ(run.block.messages,
              (std::vector<std::string>{
                  "2: The pixel X coordinate is out of range. This value must be between 0 and image width minus one.\r\n",
                  "2: The pixel Y coordinate is out of range. This value must be between 0 and image height minus one.\r\n"}));
    EXPECT_FALSE(run.block.SetInt("paramPositionX", -1));
    EXPECT_TRUE(run.block.SetInt("paramPositionX", 639));
    EXPECT_EQ(run.block.GetInt("paramPositionX"), 639);
    ASSERT_TRUE(run.block.Execute());
    EXPECT_EQ(run.Integers()[0], 639);
}

TEST(GetPixel, PointsAndFractionsOutsideTheirRangesAreRefused)
{
    {
        PixelRun run(2, 1, COLOR_MODEL_BW, PIXEL_MODEL_8U, 10, 10);
        EXPECT_FALSE(run.block.SetDouble("paramPositionY", 1.5));
        EXPECT_EQ(run.block.messages, std::vector<std::string>{
                                          "2: The pixel Y coordinate is out of range. This value must be between 0.0 and 1.0 .\r\n"});
    }
    {
        PixelRun run(2, 3, COLOR_MODEL_BW, PIXEL_MODEL_8U, 10, 10);
        EXPECT_FALSE(run.SetPoint(-0.1, 2.0));
        EXPECT_EQ(run.block.messages.size(), 2u);
    }
    {
        PixelRun run(2, 2, COLOR_MODEL_BW, PIXEL_MODEL_8U, 10, 10);
        ASSERT_TRUE(run.block.Start());
        EXPECT_FALSE(run.SetIntPoint(10, 3));
        EXPECT_TRUE(run.SetIntPoint(9, 9));
        ASSERT_EQ(run.block.messages.size(), 1u);
        EXPECT_EQ(run.block.messages[0],
                  "2: The pixel X coordinate is out of range. This value must be between 0 and image width minus one.\r\n");
    }
}

// A value stored before any image was seen (every non-negative one passes
// then) is kept inside the image at Init: the last column is read.
TEST(GetPixel, AStoredXBeyondTheImageReadsItsLastColumn)
{
    ColumnRun run(0, 64);
    ASSERT_TRUE(run.block.SetInt("paramPositionX", 100000));
    ASSERT_TRUE(run.block.SetInt("paramPositionY", 5000));
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.block.Execute());
    EXPECT_EQ(run.Integers()[0], 63);
}

struct ModelCase {
    const char* name;
    std::int32_t colorModel;
    std::int32_t pixelModel;
    std::vector<double> samples;  // of the pixel read, as stored
    std::vector<std::int32_t> integers;
    std::vector<double> doubles;
};
void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.name; }


class GetPixelModels : public ::testing::TestWithParam<ModelCase> {};

TEST_P(GetPixelModels, ReadOnlyThePixelsOwnChannels)
{
    const ModelCase& c = GetParam();
    for (const std::int32_t form : {2, 1}) {
        SCOPED_TRACE(form);
        PixelRun run(form, 0, c.colorModel, c.pixelModel, 3, 2);
        cv::Mat mat = MatOf(run.input);
        // The pixel (1, 1) holds the samples; its right neighbour, the last of
        // the buffer's samples, 7 in every channel.
        mat.setTo(cv::Scalar::all(7));
        const int channels = mat.channels();
        for (int k = 0; k < channels; ++k) {
            const double v = c.samples[static_cast<std::size_t>(k)];
            switch (mat.depth()) {
            case CV_8U: mat.ptr<std::uint8_t>(1)[channels + k] = static_cast<std::uint8_t>(v); break;
            case CV_16U: mat.ptr<std::uint16_t>(1)[channels + k] = static_cast<std::uint16_t>(v); break;
            case CV_16S: mat.ptr<std::int16_t>(1)[channels + k] = static_cast<std::int16_t>(v); break;
            default: mat.ptr<float>(1)[channels + k] = static_cast<float>(v); break;
            }
        }
        ASSERT_TRUE(run.block.SetInt("paramPositionX", 1));
        ASSERT_TRUE(run.block.SetInt("paramPositionY", 1));
        ASSERT_TRUE(run.block.Start());
        ASSERT_TRUE(run.block.Execute());
        if (form == 2) {
            EXPECT_EQ(run.Integers(), c.integers);
        } else {
            const std::vector<double> values = run.Doubles();
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(values[static_cast<std::size_t>(k)], c.doubles[static_cast<std::size_t>(k)], 1e-9) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, GetPixelModels,
    ::testing::Values(
        ModelCase{"Rgba", COLOR_MODEL_RGBA, PIXEL_MODEL_8U, {10, 20, 30, 40}, {10, 20, 30, 40},
                  {10 / 255.0, 20 / 255.0, 30 / 255.0, 40 / 255.0}},
        ModelCase{"BgrHasNoAlpha", COLOR_MODEL_BGR, PIXEL_MODEL_8U, {1, 2, 255}, {1, 2, 255, 0},
                  {1 / 255.0, 2 / 255.0, 1.0, 0.0}},
        ModelCase{"BwHasOneChannel", COLOR_MODEL_BW, PIXEL_MODEL_8U, {200}, {200, 0, 0, 0}, {200 / 255.0, 0, 0, 0}},
        ModelCase{"Sixteen65535", COLOR_MODEL_BW, PIXEL_MODEL_16U, {65535}, {65535, 0, 0, 0}, {1.0, 0, 0, 0}},
        ModelCase{"SignedSixteen", COLOR_MODEL_RGB, PIXEL_MODEL_16S, {-32767, 0, 32767}, {-32767, 0, 32767, 0},
                  {-1.0, 0.0, 1.0, 0.0}},
        ModelCase{"FloatAboveOne", COLOR_MODEL_BW, PIXEL_MODEL_32F, {1.5}, {1, 0, 0, 0}, {1.0, 0, 0, 0}},
        ModelCase{"ArgbAsRead", COLOR_MODEL_ARGB, PIXEL_MODEL_8U, {9, 8, 7, 6}, {9, 8, 7, 0},
                  {9 / 255.0, 8 / 255.0, 7 / 255.0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetPixel, ColourFormReadsBgrAndYuvAsRgb)
{
    {
        PixelRun run(0, 2, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 2, 1);
        MatOf(run.input).at<cv::Vec3b>(0, 1) = {51, 102, 255};
        ASSERT_TRUE(run.SetIntPoint(1, 0));
        ASSERT_TRUE(run.block.Start());
        ASSERT_TRUE(run.block.Execute());
        EXPECT_EQ(run.ColourAndAlpha(), (std::vector<double>{1.0, 0.4, 0.2, 0.0}));
    }
    {
        PixelRun run(0, 2, COLOR_MODEL_YUV, PIXEL_MODEL_8U, 1, 1);
        MatOf(run.input).at<cv::Vec3b>(0, 0) = {102, 51, 0};
        ASSERT_TRUE(run.block.Start());
        ASSERT_TRUE(run.block.Execute());
        const std::vector<double> c = run.ColourAndAlpha();
        EXPECT_NEAR(c[0], 0.4, 1e-12);
        EXPECT_NEAR(c[1], 0.4 - 0.395 * 0.2, 1e-12);
        EXPECT_NEAR(c[2], 0.4 + 2.032 * 0.2, 1e-12);
    }
}

// Y0 U Y1 V: the columns of a pair share U and V.
TEST(GetPixel, YuyvColumnsOfAPairShareTheirChroma)
{
    for (const std::int32_t model : {COLOR_MODEL_YUYV, COLOR_MODEL_UYVY}) {
        SCOPED_TRACE(model);
        PixelRun run(2, 0, model, PIXEL_MODEL_8U, 4, 1);
        auto* bytes = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*run.input).GetBuffer());
        const std::uint8_t yuyv[] = {10, 20, 11, 21, 12, 30, 13, 31};
        const std::uint8_t uyvy[] = {20, 10, 21, 11, 30, 12, 31, 13};
        std::copy_n(model == COLOR_MODEL_YUYV ? yuyv : uyvy, 8, bytes);
        ASSERT_TRUE(run.block.Start());
        std::vector<std::vector<std::int32_t>> read;
        for (std::int32_t x = 0; x < 4; ++x) {
            ASSERT_TRUE(run.block.SetInt("paramPositionX", x));
            ASSERT_TRUE(run.block.Execute());
            read.push_back(run.Integers());
        }
        EXPECT_EQ(read, (std::vector<std::vector<std::int32_t>>{
                            {10, 20, 21, 0}, {11, 20, 21, 0}, {12, 30, 31, 0}, {13, 30, 31, 0}}));
    }
}

// The planar models have no RGB form: the planes' samples of the pixel, with
// the note at Init.
TEST(GetPixel, PlanarYuvGivesThePlanesSamplesWithANoteAtInit)
{
    PixelRun run(2, 0, COLOR_MODEL_I420, PIXEL_MODEL_8U, 4, 2);
    auto* bytes = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*run.input).GetBuffer());
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(100 + i);
    bytes[8] = 50, bytes[9] = 51, bytes[10] = 60, bytes[11] = 61;
    ASSERT_TRUE(run.block.SetInt("paramPositionX", 3));
    ASSERT_TRUE(run.block.SetInt("paramPositionY", 1));
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.block.Execute());
    EXPECT_EQ(run.Integers(), (std::vector<std::int32_t>{107, 51, 61, 0}));
    ASSERT_EQ(run.block.messages.size(), 2u);
    EXPECT_EQ(run.block.messages[0], "3: Unsupported color space : I420\r\n");
    EXPECT_EQ(run.block.messages[1].substr(0, 3), "0: ");
    ASSERT_TRUE(run.block.Execute());
    EXPECT_EQ(run.block.messages.size(), 2u);
}

TEST(GetPixel, TheFormsRebuildTheirPins)
{
    DrivenBlock block("GetPixel");
    ASSERT_TRUE(block.SetInt("paramOutputMode", 1));
    EXPECT_EQ(OutputIDs(block.Block()),
              (std::vector<std::string>{"OutputChannel1", "OutputChannel2", "OutputChannel3", "OutputChannel4"}));
    auto* parameters = Pins(block.Block()).GetParameters();
    EXPECT_TRUE(parameters->Contains("paramPosition"));
    ASSERT_TRUE(block.SetInt("paramPositionMode", 0));
    EXPECT_FALSE(parameters->Contains("paramPosition"));
    EXPECT_TRUE(parameters->Contains("paramPositionX"));
    EXPECT_TRUE(parameters->Contains("paramPositionY"));
    EXPECT_EQ(block.signatureChanges, 2);
}

}  // namespace get_pixel_test
