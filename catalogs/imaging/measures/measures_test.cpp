// The measurement blocks made by the kernel from the module: their worked
// examples as tables of cases, and every measure beside OpenCV's own on random
// 8-bit and float frames with regions of interest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "qev/IBlob2D.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMatrix.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace measures_test {

using namespace Qev;
using namespace Qev::testing;

// ---- Images and blobs ------------------------------------------------------------------

struct Format {
    std::int32_t colorModel;
    std::int32_t pixelModel;
    std::int32_t width;
    std::int32_t height;
};

int ChannelsOf(std::int32_t colorModel)
{
    switch (colorModel) {
    case COLOR_MODEL_BW:
        return 1;
    case COLOR_MODEL_BGRA:
    case COLOR_MODEL_RGBA:
        return 4;
    default:
        return 3;
    }
}

// The image fed to the block's input, initialised to the format, black.
IImage& FeedImage(DrivenBlock& block, const char* inputID, const Format& format)
{
    IDatatype* input = block.Feed(inputID, "image", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
    image.SetColorModel(format.colorModel);
    image.SetPixelModel(format.pixelModel);
    image.SetWidth(format.width);
    image.SetHeight(format.height);
    input->Init(info.get());
    auto& result = dynamic_cast<IImage&>(*input);
    return result;
}

// The whole image's pixels as an OpenCV matrix over the same buffer (the
// region of interest reset first).
cv::Mat MatOf(IImage& image)
{
    dynamic_cast<IImageRoi&>(image).ResetRoi();
    const int channels = image.GetChannelCount();
    const int depth = image.GetPixelModel() == PIXEL_MODEL_32F ? CV_32F : CV_8U;
    return cv::Mat(image.GetHeight(), image.GetWidth(), CV_MAKETYPE(depth, channels), image.GetRoiData(),
                   std::size_t(image.GetStep()));
}

void SetRoi(IImage& image, const ROI_2D_INT& roi) { dynamic_cast<IImageRoi&>(image).SetRoi(roi); }

constexpr std::int32_t kOriginWidth = 200;
constexpr std::int32_t kOriginHeight = 100;

IBlob2D& FeedBlob(DrivenBlock& block)
{
    IDatatype* input = block.Feed("input_blob", "blob2d", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "blob2d"));
    dynamic_cast<IBlob2DInitInfo&>(*info.get()).SetImageWidth(kOriginWidth);
    dynamic_cast<IBlob2DInitInfo&>(*info.get()).SetImageHeight(kOriginHeight);
    input->Init(info.get());
    return dynamic_cast<IBlob2D&>(*input);
}

// The blob's mask replaced by a copy of the 8-bit matrix, its box at (x, y).
void SetMask(IBlob2D& blob, std::int32_t x, std::int32_t y, const cv::Mat& mask)
{
    blob.SetPosition(x, y);
    blob.SetSize(mask.cols, mask.rows);
    for (int r = 0; r < mask.rows; ++r)
        std::memcpy(blob.GetData() + std::ptrdiff_t(r) * blob.GetStep(), mask.ptr(r), std::size_t(mask.cols));
    blob.MarkChanged();
    Renew(&blob);
}

double DoubleOf(DrivenBlock& block, const char* id) { return dynamic_cast<IDouble&>(*block.Output(id)).GetValue(); }
std::int32_t IntOf(DrivenBlock& block, const char* id) { return dynamic_cast<IInt&>(*block.Output(id)).GetValue(); }
std::pair<int, int> IntPoint(DrivenBlock& block, const char* id)
{
    auto& point = dynamic_cast<IPoint2DInt&>(*block.Output(id));
    return {point.GetX(), point.GetY()};
}
std::pair<double, double> DoublePoint(DrivenBlock& block, const char* id)
{
    auto& point = dynamic_cast<IPoint2DDouble&>(*block.Output(id));
    return {point.GetX(), point.GetY()};
}
std::vector<int> IntRect(DrivenBlock& block, const char* id)
{
    const std::int32_t* r = dynamic_cast<IRoi2DInt&>(*block.Output(id)).GetValue();
    return {r[0], r[1], r[2], r[3]};
}
std::vector<double> DoubleRect(DrivenBlock& block, const char* id)
{
    const double* r = dynamic_cast<IRoi2DDouble&>(*block.Output(id)).GetValue();
    return {r[0], r[1], r[2], r[3]};
}
bool HasOutput(DrivenBlock& block, const char* id) { return Pins(block.Block()).GetOutputs()->Contains(id); }
bool HasParameter(DrivenBlock& block, const char* id) { return Pins(block.Block()).GetParameters()->Contains(id); }
std::string ClassOfOutput(DrivenBlock& block, const char* id)
{
    return Pins(block.Block()).GetOutputs()->GetItem(id)->GetDatatypeClass()->GetID();
}

// Random samples: 8-bit 0 .. 255, float 0 .. 1.
void Randomise(const cv::Mat& mat, unsigned seed)
{
    cv::RNG random(seed);
    if (mat.depth() == CV_32F)
        random.fill(mat, cv::RNG::UNIFORM, 0.0, 1.0);
    else
        random.fill(mat, cv::RNG::UNIFORM, 0, 256);
}

// The channel of the region as a single-channel matrix.
cv::Mat ChannelOf(const cv::Mat& region, int channel)
{
    cv::Mat one;
    cv::extractChannel(region, one, channel);
    return one;
}

// ---- Image Statistics --------------------------------------------------------------------
// The image datatype gives 8-bit samples as fractions of 255.
constexpr double kByte = 255.0;

const char* const kStatisticsFlags[] = {"compute_min",    "compute_max",    "compute_mean",  "compute_stddev",
                                        "compute_sum",    "compute_minidx", "compute_maxidx"};
const char* const kStatisticsOutputs[] = {"output_min",    "output_max",    "output_mean",  "output_stddev",
                                          "output_sum",    "output_minidx", "output_maxidx"};

// A 3 x 2 BGR image whose channels hold distinct values: channel c of pixel
// (x, y) is 10 c + x + 3 y, except one low and one high sample per channel.
void FillKnown(IImage& image)
{
    cv::Mat mat = MatOf(image);
    for (int y = 0; y < mat.rows; ++y)
        for (int x = 0; x < mat.cols; ++x)
            for (int c = 0; c < mat.channels(); ++c)
                mat.ptr<std::uint8_t>(y)[x * mat.channels() + c] = std::uint8_t(10 * c + x + 3 * y + 1);
}

TEST(ImageStatistics, TheIndexIsClampedToTheFramesChannels)
{
    const struct {
        std::int32_t colorModel;
        std::int32_t index;
        int measured;
    } cases[] = {{COLOR_MODEL_BW, 3, 0}, {COLOR_MODEL_BW, 0, 0}, {COLOR_MODEL_BGR, 3, 2},
                 {COLOR_MODEL_BGR, 1, 1}, {COLOR_MODEL_BGR, 0, 0}};
    for (const auto& c : cases) {
        DrivenBlock block("image_statistics");
        ASSERT_TRUE(block.SetInt("index", c.index));
        IImage& image = FeedImage(block, "input_video_stream", {c.colorModel, PIXEL_MODEL_8U, 3, 2});
        FillKnown(image);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const double low = 10 * c.measured + 1, high = low + 2 + 3;
        EXPECT_DOUBLE_EQ(DoubleOf(block, "output_min"), low / kByte) << c.colorModel << " " << c.index;
        EXPECT_DOUBLE_EQ(DoubleOf(block, "output_max"), high / kByte);
        EXPECT_DOUBLE_EQ(DoubleOf(block, "output_sum"), (6 * low + 15) / kByte);
        EXPECT_EQ(IntPoint(block, "output_maxidx"), std::make_pair(2, 1));
        block.Finish();
    }
}

// All flags off writes nothing; each flag alone writes its own output only.
TEST(ImageStatistics, EachOutputIsWrittenOnlyWhileItsFlagIsOn)
{
    for (int alone = -1; alone < 7; ++alone) {
        DrivenBlock block("image_statistics");
        for (int f = 0; f < 7; ++f)
            ASSERT_TRUE(block.SetBool(kStatisticsFlags[f], f == alone));
        IImage& image = FeedImage(block, "input_video_stream", {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 3, 2});
        FillKnown(image);
        ASSERT_TRUE(block.Start());
        for (const char* output : kStatisticsOutputs)
            block.Renewed(output);
        ASSERT_TRUE(block.Execute());
        for (int o = 0; o < 7; ++o)
            EXPECT_EQ(block.Renewed(kStatisticsOutputs[o]), o == alone) << alone << " " << kStatisticsOutputs[o];
        if (alone == 1) {
            EXPECT_DOUBLE_EQ(DoubleOf(block, "output_max"), 6.0 / kByte);
        }
        if (alone == 3) {
            EXPECT_NEAR(DoubleOf(block, "output_stddev"), std::sqrt(2.0 / 3 + 9.0 / 4) / kByte, 1e-12);
        }
        block.Finish();
    }
}

// An empty region of interest measures nothing and the block carries on.
TEST(ImageStatistics, AnEmptyRegionDoesNotStopTheBlock)
{
    DrivenBlock block("image_statistics");
    IImage& image = FeedImage(block, "input_video_stream", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8});
    FillKnown(image);
    SetRoi(image, {2, 2, 0, 0});
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(block.Execute());
    SetRoi(image, {0, 0, 8, 8});
    EXPECT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(DoubleOf(block, "output_max"), 29.0 / kByte);
}

// A frame with more channels than the first one is measured in full.
TEST(ImageStatistics, BuffersFollowTheChannelsOfEachFrame)
{
    DrivenBlock block("image_statistics");
    ASSERT_TRUE(block.SetInt("index", 3));
    IImage& image = FeedImage(block, "input_video_stream", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 2});
    FillKnown(image);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(DoubleOf(block, "output_min"), 1.0 / kByte);
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& bgra = dynamic_cast<IImageInitInfo&>(*info.get());
    bgra.SetColorModel(COLOR_MODEL_BGRA);
    bgra.SetPixelModel(PIXEL_MODEL_8U);
    bgra.SetWidth(3);
    bgra.SetHeight(2);
    image.Done();
    image.Init(info.get());
    FillKnown(image);
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(DoubleOf(block, "output_min"), 31.0 / kByte);
}

// Random frames with random regions: every output against OpenCV's minMaxLoc,
// meanStdDev and sum over the same channel of the same region.
TEST(ImageStatistics, AgreesWithOpenCvOnRandomFrames)
{
    const struct {
        std::int32_t colorModel, pixelModel;
    } formats[] = {{COLOR_MODEL_BW, PIXEL_MODEL_8U}, {COLOR_MODEL_BGR, PIXEL_MODEL_8U}, {COLOR_MODEL_BW, PIXEL_MODEL_32F}};
    std::mt19937 random(21);
    for (const auto& format : formats)
        for (int trial = 0; trial < 4; ++trial) {
            const int channels = ChannelsOf(format.colorModel);
            const int index = trial % channels;
            DrivenBlock block("image_statistics");
            ASSERT_TRUE(block.SetInt("index", index));
            IImage& image = FeedImage(block, "input_video_stream", {format.colorModel, format.pixelModel, 97, 61});
            cv::Mat all = MatOf(image);
            Randomise(all, unsigned(random()));
            const ROI_2D_INT roi{int(random() % 30), int(random() % 20), 40 + int(random() % 27), 30 + int(random() % 11)};
            SetRoi(image, roi);
            ASSERT_TRUE(block.Start());
            ASSERT_TRUE(block.Execute());
            const cv::Mat region = ChannelOf(all(cv::Rect(roi.x, roi.y, roi.width, roi.height)), index);
            double low, high;
            cv::Point lowAt, highAt;
            cv::minMaxLoc(region, &low, &high, &lowAt, &highAt);
            cv::Scalar mean, deviation;
            cv::meanStdDev(region, mean, deviation);
            const bool real = format.pixelModel == PIXEL_MODEL_32F;
            const double tolerance = real ? 1e-5 : 1e-12, scale = real ? 1.0 : kByte;
            EXPECT_NEAR(DoubleOf(block, "output_min"), low / scale, tolerance);
            EXPECT_NEAR(DoubleOf(block, "output_max"), high / scale, tolerance);
            EXPECT_NEAR(DoubleOf(block, "output_mean"), mean[0] / scale, tolerance);
            EXPECT_NEAR(DoubleOf(block, "output_stddev"), deviation[0] / scale, tolerance);
            EXPECT_NEAR(DoubleOf(block, "output_sum"), cv::sum(region)[0] / scale, tolerance * double(region.total()));
            EXPECT_EQ(IntPoint(block, "output_minidx"), std::make_pair(lowAt.x, lowAt.y));
            EXPECT_EQ(IntPoint(block, "output_maxidx"), std::make_pair(highAt.x, highAt.y));
            block.Finish();
        }
}

// ---- Image Barycentre ---------------------------------------------------------------------

struct CentreRun {
    DrivenBlock block{"image_baricenter"};
    IImage* image = nullptr;
    bool integer;

    CentreRun(const Format& format, bool integer) : integer(integer)
    {
        EXPECT_TRUE(block.SetInt("geometry-type", integer ? 1 : 0));
        image = &FeedImage(block, "Input_0", format);
    }
    ~CentreRun() { block.Finish(); }
    // The barycentre and the area.
    std::vector<double> Measure()
    {
        EXPECT_TRUE(block.Start());
        EXPECT_TRUE(block.Execute());
        if (integer) {
            const auto centre = IntPoint(block, "baricenter_int");
            return {double(centre.first), double(centre.second), double(IntOf(block, "area"))};
        }
        const auto centre = DoublePoint(block, "baricenter_dbl");
        return {centre.first, centre.second, DoubleOf(block, "area")};
    }
};

TEST(ImageBarycentre, WorkedExamples)
{
    using Pixels = std::vector<std::vector<double>>;  // x, y, then one value per channel
    const struct {
        const char* name;
        Format format;
        ROI_2D_INT roi;  // width 0: none
        Pixels pixels;
        bool integer;
        std::vector<double> expected;
    } cases[] = {
        {"black", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48}, {}, {}, true, {0, 0, 0}},
        {"black", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48}, {}, {}, false, {0, 0, 0}},
        {"empty region", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48}, {5, 5, 0, 0}, {{6, 6, 255}}, true, {0, 0, 0}},
        {"one white pixel", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48}, {}, {{10, 20, 255}}, true, {10, 20, 1}},
        {"one white pixel",
         {COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48},
         {},
         {{10, 20, 255}},
         false,
         {10.0 / 64, 20.0 / 48, 1.0 / (64 * 48)}},
        {"region offset", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48}, {8, 12, 20, 20}, {{10, 20, 255}, {40, 40, 255}},
         true, {10, 20, 1}},
        {"two pixels", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48}, {}, {{10, 20, 255}, {20, 30, 255}}, true,
         {15, 25, 2}},
        // The first three channels weigh: (0 + 0 + 255) / 3 and (255 x 3) / 3.
        {"three channels", {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48}, {}, {{4, 8, 0, 0, 255}, {16, 8, 255, 255, 255}},
         false, {(4 * 85.0 + 16 * 255) / 340 / 64, 8.0 / 48, 340.0 / (64 * 48 * 255)}},
        {"alpha does not weigh", {COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 64, 48}, {},
         {{4, 8, 255, 255, 255, 0}, {30, 30, 0, 0, 0, 255}}, true, {4, 8, 1}},
        {"float", {COLOR_MODEL_BW, PIXEL_MODEL_32F, 64, 48}, {}, {{10, 20, 1.0}, {30, 20, 1.0}}, true, {20, 20, 2}},
        {"float", {COLOR_MODEL_BW, PIXEL_MODEL_32F, 64, 48}, {}, {{10, 20, 1.0}, {30, 20, 1.0}}, false,
         {20.0 / 64, 20.0 / 48, 2.0 / (64 * 48)}},
        {"8-bit as float", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48}, {}, {{10, 20, 255}, {30, 20, 255}}, false,
         {20.0 / 64, 20.0 / 48, 2.0 / (64 * 48)}},
    };
    for (const auto& c : cases) {
        CentreRun run(c.format, c.integer);
        cv::Mat mat = MatOf(*run.image);
        for (const auto& p : c.pixels)
            for (std::size_t k = 2; k < p.size(); ++k) {
                const int x = int(p[0]), y = int(p[1]), ch = int(k - 2);
                if (c.format.pixelModel == PIXEL_MODEL_32F)
                    mat.ptr<float>(y)[x * mat.channels() + ch] = float(p[k]);
                else
                    mat.ptr<std::uint8_t>(y)[x * mat.channels() + ch] = std::uint8_t(p[k]);
            }
        if (c.roi.width > 0 || c.roi.x > 0)
            SetRoi(*run.image, c.roi);
        const std::vector<double> got = run.Measure();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[std::size_t(i)], c.expected[std::size_t(i)], 1e-12) << c.name << " " << c.integer << " " << i;
    }
}

TEST(ImageBarycentre, TwoChannelImagesGiveAWarningAndNoOutput)
{
    CentreRun run({COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 16, 8}, true);
    ASSERT_TRUE(run.block.Start());
    run.block.Renewed("baricenter_int");
    EXPECT_TRUE(run.block.Execute());
    EXPECT_TRUE(run.block.Execute());
    EXPECT_FALSE(run.block.Renewed("baricenter_int"));
    EXPECT_FALSE(run.block.Renewed("area"));
    int warnings = 0;
    for (const std::string& message : run.block.messages)
        warnings += message.rfind("2: ", 0) == 0;
    EXPECT_EQ(warnings, 1);
}

TEST(ImageBarycentre, SixteenBitImagesAreRefused)
{
    CentreRun run({COLOR_MODEL_BW, PIXEL_MODEL_16U, 16, 8}, true);
    EXPECT_FALSE(run.block.Start());
    EXPECT_THAT(run.block.messages, ::testing::Contains("3: Invalid pixel model"));
}

// The geometry type swaps both outputs (and their classes).
TEST(ImageBarycentre, TheGeometryTypeSwapsTheOutputs)
{
    DrivenBlock block("image_baricenter");
    EXPECT_TRUE(HasOutput(block, "baricenter_dbl"));
    EXPECT_EQ(ClassOfOutput(block, "area"), "double");
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("geometry-type", 1));
    EXPECT_GT(block.signatureChanges, changes);
    EXPECT_FALSE(HasOutput(block, "baricenter_dbl"));
    EXPECT_EQ(ClassOfOutput(block, "baricenter_int"), "point_2d_int");
    EXPECT_EQ(ClassOfOutput(block, "area"), "int");
    ASSERT_TRUE(block.SetInt("geometry-type", 0));
    EXPECT_FALSE(HasOutput(block, "baricenter_int"));
    EXPECT_EQ(ClassOfOutput(block, "baricenter_dbl"), "point_2d_double");
}

// Random 8-bit and float frames (one and three channels) with regions: the
// barycentre and the area from OpenCV's moments of each channel of the region.
TEST(ImageBarycentre, AgreesWithOpenCvOnRandomFrames)
{
    const struct {
        std::int32_t colorModel, pixelModel;
    } formats[] = {{COLOR_MODEL_BW, PIXEL_MODEL_8U}, {COLOR_MODEL_BGR, PIXEL_MODEL_8U}, {COLOR_MODEL_BW, PIXEL_MODEL_32F},
                   {COLOR_MODEL_BGR, PIXEL_MODEL_32F}};
    std::mt19937 random(5);
    for (const auto& format : formats) {
        CentreRun run({format.colorModel, format.pixelModel, 120, 90}, false);
        cv::Mat all = MatOf(*run.image);
        Randomise(all, unsigned(random()));
        const ROI_2D_INT roi{int(random() % 40), int(random() % 30), 50 + int(random() % 30), 40 + int(random() % 20)};
        SetRoi(*run.image, roi);
        const std::vector<double> got = run.Measure();
        const cv::Mat region = all(cv::Rect(roi.x, roi.y, roi.width, roi.height));
        double m00 = 0, m10 = 0, m01 = 0;
        for (int c = 0; c < region.channels(); ++c) {
            const cv::Moments m = cv::moments(ChannelOf(region, c), false);
            m00 += m.m00;
            m10 += m.m10 + roi.x * m.m00;
            m01 += m.m01 + roi.y * m.m00;
        }
        const double fullScale = format.pixelModel == PIXEL_MODEL_32F ? 1.0 : 255.0;
        EXPECT_NEAR(got[0], m10 / m00 / 120, 1e-9);
        EXPECT_NEAR(got[1], m01 / m00 / 90, 1e-9);
        EXPECT_NEAR(got[2], m00 / region.channels() / (120 * 90 * fullScale), 1e-9);
    }
}

// ---- Image Moments ---------------------------------------------------------------------------

struct MomentRun {
    DrivenBlock block{"image_moments"};
    IBlob2D* blob = nullptr;

    explicit MomentRun(std::int32_t type) { EXPECT_TRUE(block.SetInt("par_type", type)); blob = &FeedBlob(block); }
    ~MomentRun() { block.Finish(); }
    double Value(const cv::Mat& mask, int m, int n, int dx = 0, int dy = 0)
    {
        EXPECT_TRUE(block.SetInt("MOrd", m));
        EXPECT_TRUE(block.SetInt("NOrd", n));
        EXPECT_TRUE(block.SetInt("X-Offset", dx));
        EXPECT_TRUE(block.SetInt("Y-Offset", dy));
        SetMask(*blob, 3, 4, mask);
        EXPECT_TRUE(block.Start());
        EXPECT_TRUE(block.Execute());
        const double value = DoubleOf(block, "output_moment");
        block.Finish();
        return value;
    }
    std::vector<double> Hu(const cv::Mat& mask)
    {
        SetMask(*blob, 0, 0, mask);
        EXPECT_TRUE(block.Start());
        EXPECT_TRUE(block.Execute());
        auto& matrix = dynamic_cast<IMatrix<double>&>(*block.Output("output_moment"));
        EXPECT_EQ(matrix.GetRows(), 1);
        EXPECT_EQ(matrix.GetCols(), 7);
        std::vector<double> hu;
        for (int i = 0; i < 7; ++i)
            hu.push_back(matrix.GetValue(0, i));
        block.Finish();
        return hu;
    }
};

TEST(ImageMoments, AFilledSquare)
{
    const cv::Mat square(10, 10, CV_8UC1, cv::Scalar(255));
    const struct {
        std::int32_t type;
        int m, n, dx, dy;
        double expected;
    } cases[] = {
        {0, 0, 0, 0, 0, 100 * 255.0},
        {0, 1, 0, 0, 0, 255.0 * 45 * 10},           // sum of x over the square
        {0, 1, 0, 5, 0, 255.0 * (45 + 50) * 10},    // x measured from -5
        {0, 0, 2, 0, 0, 255.0 * 285 * 10},          // sum of y^2
        {1, 0, 0, 0, 0, 1.0},                       // M00 / M00
        {1, 2, 0, 0, 0, 255.0 * 285 * 10 / (25500.0 * 25500)},
        {2, 1, 0, 0, 0, 0.0},
        {2, 0, 0, 0, 0, 100 * 255.0},
        {2, 2, 0, 0, 0, 255.0 * 82.5 * 10},         // sum of (x - 4.5)^2
        {3, 1, 1, 0, 0, 0.0},
        {3, 2, 0, 0, 0, 255.0 * 825 / (25500.0 * 25500)},
    };
    for (const auto& c : cases) {
        MomentRun run(c.type);
        EXPECT_NEAR(run.Value(square, c.m, c.n, c.dx, c.dy), c.expected, 1e-9 * std::abs(c.expected) + 1e-15)
            << c.type << " " << c.m << c.n;
    }
}

// An order out of range keeps the last value and warns.
TEST(ImageMoments, OrdersOutOfRangeKeepTheOutput)
{
    MomentRun run(0);
    const cv::Mat square(4, 4, CV_8UC1, cv::Scalar(1));
    EXPECT_EQ(run.Value(square, 0, 0), 16.0);
    ASSERT_TRUE(run.block.SetInt("MOrd", 2));
    ASSERT_TRUE(run.block.SetInt("NOrd", 2));
    ASSERT_TRUE(run.block.Start());
    run.block.Renewed("output_moment");
    EXPECT_TRUE(run.block.Execute());
    EXPECT_FALSE(run.block.Renewed("output_moment"));
    EXPECT_EQ(DoubleOf(run.block, "output_moment"), 16.0);
    ASSERT_FALSE(run.block.messages.empty());
    EXPECT_EQ(run.block.messages.back().substr(0, 3), "2: ");
}

// Random masks: every order of every moment type against OpenCV's moments
// (spatial with an offset by expansion, normalised spatial from them).
TEST(ImageMoments, AgreesWithOpenCvOnRandomMasks)
{
    cv::Mat mask(23, 31, CV_8UC1);
    Randomise(mask, 9);
    const cv::Moments cv = cv::moments(mask, false);
    const double m[4][4] = {{cv.m00, cv.m01, cv.m02, cv.m03}, {cv.m10, cv.m11, cv.m12, 0}, {cv.m20, cv.m21, 0, 0},
                            {cv.m30, 0, 0, 0}};
    const double mu[4][4] = {{cv.m00, 0, cv.mu02, cv.mu03}, {0, cv.mu11, cv.mu12, 0}, {cv.mu20, cv.mu21, 0, 0},
                             {cv.mu30, 0, 0, 0}};
    const double nu[4][4] = {{1.0, 0, cv.nu02, cv.nu03}, {0, cv.nu11, cv.nu12, 0}, {cv.nu20, cv.nu21, 0, 0},
                             {cv.nu30, 0, 0, 0}};
    for (int p = 0; p <= 3; ++p)
        for (int q = 0; p + q <= 3; ++q) {
            const double scale = std::pow(cv.m00, 1.0 + (p + q) / 2.0);
            // With X-Offset 2: x + 2 for x, expanded.
            const double shifted = p == 0 ? m[0][q] : p == 1 ? m[1][q] + 2 * m[0][q]
                                                   : p == 2 ? m[2][q] + 4 * m[1][q] + 4 * m[0][q]
                                                            : m[3][0] + 6 * m[2][0] + 12 * m[1][0] + 8 * m[0][0];
            const struct {
                std::int32_t type;
                int dx;
                double expected;
            } cases[] = {{0, 0, m[p][q]}, {0, 2, shifted}, {1, 0, m[p][q] / scale}, {2, 0, mu[p][q]}, {3, 0, nu[p][q]}};
            for (const auto& c : cases) {
                MomentRun run(c.type);
                const double got = run.Value(mask, p, q, c.dx, 0);
                EXPECT_NEAR(got, c.expected, 1e-9 * std::max(1.0, std::abs(c.expected))) << c.type << " " << p << q;
            }
        }
    MomentRun hu(4);
    double expected[7];
    cv::HuMoments(cv, expected);
    const std::vector<double> got = hu.Hu(mask);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(got[std::size_t(i)], expected[i], 1e-9 * std::max(1e-12, std::abs(expected[i]))) << i;
}

// A silhouette (a long ellipse with a square at one end) rotated by 30
// degrees and one scaled by 2 keep their first four invariants within 3 %
// (what drawing the shape on the pixel grid leaves of the differences).
TEST(ImageMoments, HuInvariantsSurviveRotationAndScaling)
{
    auto silhouette = [](double scale, double angle) {
        const int side = int(400 * scale);
        cv::Mat mask = cv::Mat::zeros(side, side, CV_8UC1);
        const cv::Point2f centre(side / 2.0f, side / 2.0f);
        cv::ellipse(mask, cv::RotatedRect(centre, cv::Size2f(float(240 * scale), float(60 * scale)), float(angle)),
                    cv::Scalar(255), cv::FILLED);
        const cv::Mat turn = cv::getRotationMatrix2D(centre, -angle, 1.0);
        const float s = float(scale), c = side / 2.0f;
        std::vector<cv::Point2f> corners = {
            {c + 80 * s, c - 60 * s}, {c + 140 * s, c - 60 * s}, {c + 140 * s, c}, {c + 80 * s, c}};
        cv::transform(corners, corners, turn);
        std::vector<cv::Point> polygon;
        for (const cv::Point2f& p : corners)
            polygon.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
        cv::fillConvexPoly(mask, polygon, cv::Scalar(255));
        return mask;
    };
    const std::vector<double> base = MomentRun(4).Hu(silhouette(1, 0));
    const std::vector<double> rotated = MomentRun(4).Hu(silhouette(1, 30));
    const std::vector<double> scaled = MomentRun(4).Hu(silhouette(2, 0));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(rotated[std::size_t(i)], base[std::size_t(i)], 0.03 * std::abs(base[std::size_t(i)])) << i;
        EXPECT_NEAR(scaled[std::size_t(i)], base[std::size_t(i)], 0.03 * std::abs(base[std::size_t(i)])) << i;
    }
}

TEST(ImageMoments, TheHuTypeTakesTheOrdersAwayAndGivesAMatrix)
{
    DrivenBlock block("image_moments");
    ASSERT_TRUE(block.SetInt("MOrd", 2));
    ASSERT_TRUE(block.SetInt("par_type", 2));
    EXPECT_EQ(block.GetInt("MOrd"), 2);
    ASSERT_TRUE(block.SetInt("par_type", 4));
    for (const char* id : {"MOrd", "NOrd", "X-Offset", "Y-Offset"})
        EXPECT_FALSE(HasParameter(block, id)) << id;
    EXPECT_EQ(ClassOfOutput(block, "output_moment"), "double-matrix");
    ASSERT_TRUE(block.SetInt("par_type", 1));
    for (const char* id : {"MOrd", "NOrd", "X-Offset", "Y-Offset"})
        EXPECT_EQ(block.GetInt(id), 0) << id;
    EXPECT_EQ(ClassOfOutput(block, "output_moment"), "double");
}

// ---- Image Bounding Rectangle ------------------------------------------------------------------

TEST(ImageBoundingRect, WorkedExamples)
{
    using Pixels = std::vector<std::vector<int>>;  // x, y, channel values
    const struct {
        const char* name;
        std::int32_t colorModel;
        ROI_2D_INT roi;  // width 0 and x 0: none
        Pixels pixels;
        std::vector<int> expected;
    } cases[] = {
        {"single pixel", COLOR_MODEL_BW, {}, {{7, 5, 255}}, {7, 5, 0, 0}},
        {"diagonal", COLOR_MODEL_BW, {}, {{40, 2, 9}, {39, 3, 9}, {38, 4, 9}, {37, 5, 9}, {36, 6, 9}}, {36, 2, 4, 4}},
        {"alpha only", COLOR_MODEL_BGRA, {}, {{3, 3, 0, 0, 0, 255}, {9, 8, 0, 1, 0, 0}, {20, 30, 0, 0, 1, 0}},
         {9, 8, 11, 22}},
        {"region offset", COLOR_MODEL_BW, {10, 10, 30, 30}, {{5, 5, 1}, {12, 15, 1}, {30, 20, 1}, {45, 45, 1}},
         {12, 15, 18, 5}},
        {"nothing set", COLOR_MODEL_BW, {10, 12, 30, 30}, {{5, 5, 1}}, {10, 12, 0, 0}},
        {"empty region", COLOR_MODEL_BW, {10, 12, 0, 0}, {{10, 12, 1}}, {10, 12, 0, 0}},
    };
    for (const auto& c : cases)
        for (const bool integer : {true, false}) {
            DrivenBlock block("image_boundingrect");
            ASSERT_TRUE(block.SetInt("geometry-type", integer ? 1 : 0));
            IImage& image = FeedImage(block, "image", {c.colorModel, PIXEL_MODEL_8U, 100, 50});
            cv::Mat mat = MatOf(image);
            for (const auto& p : c.pixels)
                for (std::size_t k = 2; k < p.size(); ++k)
                    mat.ptr<std::uint8_t>(p[1])[p[0] * mat.channels() + int(k - 2)] = std::uint8_t(p[k]);
            if (c.roi.width > 0 || c.roi.x > 0)
                SetRoi(image, c.roi);
            ASSERT_TRUE(block.Start());
            ASSERT_TRUE(block.Execute());
            if (integer) {
                EXPECT_EQ(IntRect(block, "bounding-rect-int"), c.expected) << c.name;
            } else {
                const std::vector<double> got = DoubleRect(block, "bounding-rect-dbl");
                const double scale[4] = {100, 50, 100, 50};
                for (int i = 0; i < 4; ++i)
                    EXPECT_DOUBLE_EQ(got[std::size_t(i)], c.expected[std::size_t(i)] / scale[i]) << c.name << " " << i;
            }
            block.Finish();
        }
}

TEST(ImageBoundingRect, TheGeometryTypeSwapsTheOutput)
{
    DrivenBlock block("image_boundingrect");
    EXPECT_TRUE(HasOutput(block, "bounding-rect-dbl"));
    ASSERT_TRUE(block.SetInt("geometry-type", 1));
    EXPECT_FALSE(HasOutput(block, "bounding-rect-dbl"));
    EXPECT_EQ(ClassOfOutput(block, "bounding-rect-int"), "roi2d_int");
}

// Random sparse 8-bit and float frames with regions: OpenCV's boundingRect
// of findNonZero over the region, moved into whole-image pixels, with width
// and height one less (the distances between the extreme pixels).
TEST(ImageBoundingRect, AgreesWithOpenCvOnRandomFrames)
{
    std::mt19937 random(17);
    for (int trial = 0; trial < 8; ++trial) {
        const std::int32_t pixelModel = trial % 2 ? PIXEL_MODEL_32F : PIXEL_MODEL_8U;
        DrivenBlock block("image_boundingrect");
        ASSERT_TRUE(block.SetInt("geometry-type", 1));
        IImage& image = FeedImage(block, "image", {COLOR_MODEL_BW, pixelModel, 160, 120});
        cv::Mat all = MatOf(image);
        std::bernoulli_distribution set(0.002);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                if (set(random)) {
                    if (pixelModel == PIXEL_MODEL_32F)
                        all.ptr<float>(y)[x] = 0.5f;
                    else
                        all.ptr<std::uint8_t>(y)[x] = 7;
                }
        const ROI_2D_INT roi{int(random() % 50), int(random() % 40), 60 + int(random() % 50), 50 + int(random() % 30)};
        SetRoi(image, roi);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        std::vector<cv::Point> points;
        cv::Mat region = all(cv::Rect(roi.x, roi.y, roi.width, roi.height));
        cv::Mat bytes;
        region.convertTo(bytes, CV_8U, 255);
        cv::findNonZero(bytes, points);
        ASSERT_FALSE(points.empty());
        const cv::Rect r = cv::boundingRect(points);
        EXPECT_EQ(IntRect(block, "bounding-rect-int"),
                  (std::vector<int>{roi.x + r.x, roi.y + r.y, r.width - 1, r.height - 1}))
            << trial;
    }
}

// ---- Image Extremes ----------------------------------------------------------------------------

TEST(ImageExtremes, WorkedExamples)
{
    // A mask of 8 x 6 at (20, 10) of the 200 x 100 origin image.
    using Pixels = std::vector<std::pair<int, int>>;
    const Pixels shape = {{3, 0}, {5, 0}, {7, 2}, {0, 3}, {2, 5}, {6, 5}};
    const struct {
        const char* name;
        Pixels pixels;
        std::int32_t position;
        std::pair<int, int> expected;  // mask coordinates
    } cases[] = {
        {"top", shape, 0, {3, 0}},
        {"right", shape, 1, {7, 2}},
        {"bottom", shape, 2, {6, 5}},
        {"left", shape, 3, {0, 3}},
        {"bottom with empty rows below", {{1, 1}, {7, 3}}, 2, {7, 3}},
        {"single pixel top", {{4, 2}}, 0, {4, 2}},
        {"single pixel right", {{4, 2}}, 1, {4, 2}},
        {"single pixel bottom", {{4, 2}}, 2, {4, 2}},
        {"single pixel left", {{4, 2}}, 3, {4, 2}},
    };
    for (const auto& c : cases)
        for (const bool integer : {true, false}) {
            DrivenBlock block("image_extremes");
            ASSERT_TRUE(block.SetInt("parameter_type", integer ? 1 : 0));
            ASSERT_TRUE(block.SetInt("parameter_position", c.position));
            IBlob2D& blob = FeedBlob(block);
            cv::Mat mask = cv::Mat::zeros(6, 8, CV_8UC1);
            for (const auto& [x, y] : c.pixels)
                mask.at<std::uint8_t>(y, x) = 255;
            SetMask(blob, 20, 10, mask);
            ASSERT_TRUE(block.Start());
            ASSERT_TRUE(block.Execute());
            if (integer) {
                EXPECT_EQ(IntPoint(block, "output_point"),
                          std::make_pair(20 + c.expected.first, 10 + c.expected.second))
                    << c.name;
            } else {
                const auto got = DoublePoint(block, "output_point");
                EXPECT_DOUBLE_EQ(got.first, (20.0 + c.expected.first) / kOriginWidth) << c.name;
                EXPECT_DOUBLE_EQ(got.second, (10.0 + c.expected.second) / kOriginHeight) << c.name;
            }
            block.Finish();
        }
}

// Without a new blob, and for a blob without a set pixel, the output stays.
TEST(ImageExtremes, NoNewDataAndEmptyMasksLeaveTheOutput)
{
    DrivenBlock block("image_extremes");
    ASSERT_TRUE(block.SetInt("parameter_type", 1));
    IBlob2D& blob = FeedBlob(block);
    cv::Mat mask = cv::Mat::zeros(6, 8, CV_8UC1);
    mask.at<std::uint8_t>(2, 3) = 1;
    SetMask(blob, 20, 10, mask);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("output_point"));
    EXPECT_EQ(IntPoint(block, "output_point"), std::make_pair(23, 12));
    ASSERT_TRUE(block.SetInt("parameter_position", 2));
    mask.at<std::uint8_t>(5, 7) = 1;
    std::memcpy(blob.GetData() + 5 * blob.GetStep(), mask.ptr(5), 8);  // not renewed
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_point"));
    SetMask(blob, 20, 10, cv::Mat::zeros(6, 8, CV_8UC1));
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_point"));
    EXPECT_EQ(IntPoint(block, "output_point"), std::make_pair(23, 12));
    SetMask(blob, 20, 10, mask);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(IntPoint(block, "output_point"), std::make_pair(27, 15));
}

TEST(ImageExtremes, TheTypeSwapsTheOutputsClass)
{
    DrivenBlock block("image_extremes");
    EXPECT_EQ(ClassOfOutput(block, "output_point"), "point_2d_double");
    ASSERT_TRUE(block.SetInt("parameter_type", 1));
    EXPECT_EQ(ClassOfOutput(block, "output_point"), "point_2d_int");
}

// ---- Image Get ROI -------------------------------------------------------------------------------

TEST(ImageGetRoi, WorkedExamples)
{
    const struct {
        ROI_2D_INT set;  // width 0: none
        std::vector<int> expected;
    } cases[] = {{{}, {0, 0, 64, 48}}, {{10, 20, 30, 40}, {10, 20, 30, 28}}, {{10, 20, 30, 20}, {10, 20, 30, 20}}};
    for (const auto& c : cases) {
        DrivenBlock block("image_get_roi");
        IImage& image = FeedImage(block, "input_video_stream", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48});
        if (c.set.width > 0)
            SetRoi(image, c.set);
        ASSERT_TRUE(block.Start());
        block.Renewed("output_video_roi");
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output_video_roi"));
        EXPECT_EQ(IntRect(block, "output_video_roi"), c.expected);
        block.Finish();
    }
}

}  // namespace measures_test
