// The histogram blocks made by the kernel from the module: their worked
// examples as tables of cases, the reactions while a run's buffers exist, the
// frames and matrices they refuse, their counts and back-projections beside
// OpenCV's on random frames with regions of interest, and the two chained in
// a patch run by the engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "catalogs/imaging/channels/testing/channel_images.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace histogram_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;
using ::testing::HasSubstr;

// ---- Shared helpers ---------------------------------------------------------------------

IMatrix<double>& Cells(IDatatype* matrix) { return dynamic_cast<IMatrix<double>&>(*matrix); }

std::vector<double> Row(IDatatype* matrix, int row)
{
    IMatrix<double>& cells = Cells(matrix);
    const double* data = cells.GetRowData(row);
    return {data, data + cells.GetCols()};
}

// The image fed to the input, initialised black in the layout.
IImage& FeedImage(DrivenBlock& block, const char* inputID, std::int32_t colorModel, std::int32_t pixelModel,
                  std::int32_t width, std::int32_t height)
{
    IDatatype* input = block.Feed(inputID, "image", "base");
    input->Init(ImageInfo(colorModel, pixelModel, width, height).get());
    return Image(input);
}

void SetRoi(IImage& image, const ROI_2D_INT& roi) { dynamic_cast<IImageRoi&>(image).SetRoi(roi); }

// The region of the image's buffer that its region of interest covers.
cv::Mat RoiOf(IImage& image)
{
    ROI_2D_INT roi{};
    dynamic_cast<IImageRoi&>(image).GetRoi(&roi);
    return MatOf(&image)(cv::Rect(roi.x, roi.y, roi.width, roi.height));
}

void SetRunState(DrivenBlock& block, bool running)
{
    dynamic_cast<CBlockSchedulingInfoImpl&>(*block.Operations().GetSchedulingInfo()).SetRunState(running ? 2 : 0);
}

bool SetMatrix(DrivenBlock& block, const char* id, const std::vector<double>& values)
{
    return block.SetValue(id, "double-matrix",
                          MatrixInitInfo("double-matrix", 1, std::int32_t(values.size())).get(),
                          [&](IDatatype* value) { Cells(value).SetData(values.data()); });
}

IDatatype* FeedMatrix(DrivenBlock& block, const char* id, const std::vector<std::vector<double>>& rows)
{
    IDatatype* matrix =
        block.FeedMatrix(id, "double-matrix", std::int32_t(rows.size()), std::int32_t(rows.front().size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            Cells(matrix).SetValue(std::int32_t(r), std::int32_t(c), rows[r][c]);
    Renew(matrix);
    return matrix;
}

// OpenCV's counts of one channel of the region over non-uniform bins.
std::vector<double> CvCounts(const cv::Mat& region, int channel, const std::vector<float>& levels)
{
    cv::Mat counts;
    const int bins = int(levels.size()) - 1;
    const float* ranges[] = {levels.data()};
    cv::calcHist(&region, 1, &channel, cv::Mat(), counts, 1, &bins, ranges, false, false);
    return {counts.begin<float>(), counts.end<float>()};
}

// ---- Image Histogram ----------------------------------------------------------------------

// The values 0 .. 255, then again from 0, row after row.
void FillRamp(IImage& image)
{
    cv::Mat mat = MatOf(&image);
    int v = 0;
    for (int y = 0; y < mat.rows; ++y)
        for (int x = 0; x < mat.cols * mat.channels(); ++x)
            mat.ptr<std::uint8_t>(y)[x] = std::uint8_t(v++ % 256);
}

TEST(ImageHistogram, DefaultsCountEachValueOfAnEightBitImageAsAFractionOfTheRegion)
{
    DrivenBlock block("image_histogram");
    IImage& image = FeedImage(block, "input", COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 8);
    FillRamp(image);
    SetRoi(image, {16, 2, 32, 4});  // 32 columns of each row: 4 x 32 values, 128 distinct
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IDatatype* output = block.Output("output_hist");
    ASSERT_EQ(Cells(output).GetRows(), 1);
    ASSERT_EQ(Cells(output).GetCols(), 256);
    EXPECT_EQ(Cells(block.Output("output_hist_levels")).GetCols(), 257);
    const std::vector<double> row = Row(output, 0);
    // Rows of 64 values starting at 0, 64, 128, 192; the region takes 16 .. 47 of each.
    for (int v = 0; v < 256; ++v)
        EXPECT_DOUBLE_EQ(row[std::size_t(v)], v % 64 >= 16 && v % 64 < 48 ? 1.0 / 128 : 0.0) << v;
    EXPECT_TRUE(block.Renewed("output_hist"));
    block.Finish();
}

TEST(ImageHistogram, TheLevelsRuleDecidesTheBinOfEachSample)
{
    struct Case {
        const char* what;
        std::int32_t pixelModel;
        std::int32_t bins;
        double lower, upper;
        std::vector<double> levels;  // by hand when not empty
        std::vector<float> samples;
        std::vector<double> counts;
    };
    const Case cases[] = {
        {"float in [0, 1) in bin 0", PIXEL_MODEL_32F, 256, 0, 256, {}, {0.f, 0.25f, 0.5f, 0.999f}, {4, 0, 0}},
        {"float outside the levels", PIXEL_MODEL_32F, 256, 0, 256, {}, {-0.5f, 256.f, 300.f, 1.f}, {0, 1, 0}},
        {"8 bits outside the levels", PIXEL_MODEL_8U, 4, 10, 50, {}, {0, 9, 10, 19, 20, 49, 50, 255}, {2, 1, 0, 1}},
        {"8-bit levels rounded", PIXEL_MODEL_8U, 4, 0, 256, {0.4, 1.5, 2.5, 3.6, 10.2}, {0, 1, 2, 3, 4, 9, 10, 11},
         {2, 0, 2, 2}},
        {"float levels kept", PIXEL_MODEL_32F, 4, 0, 256, {0.4, 1.5, 2.5, 3.6, 10.2}, {0, 1, 2, 3, 4, 9, 10, 11},
         {1, 1, 1, 3}},
        {"10 bins", PIXEL_MODEL_8U, 10, 0, 256, {}, {0, 25, 26, 51, 52, 255}, {2, 1, 2, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenBlock block("image_histogram");
        ASSERT_TRUE(block.SetDouble("lower_level", c.lower));
        ASSERT_TRUE(block.SetDouble("upper_level", c.upper));
        ASSERT_TRUE(block.SetInt("num_bins", c.bins));
        if (!c.levels.empty()) {
            ASSERT_TRUE(SetMatrix(block, "levels", c.levels));
        }
        ASSERT_TRUE(block.SetBool("normalized", false));
        IImage& image =
            FeedImage(block, "input", COLOR_MODEL_BW, c.pixelModel, std::int32_t(c.samples.size()), 1);
        cv::Mat mat = MatOf(&image);
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            if (c.pixelModel == PIXEL_MODEL_32F)
                mat.at<float>(0, int(i)) = c.samples[i];
            else
                mat.at<std::uint8_t>(0, int(i)) = std::uint8_t(c.samples[i]);
        }
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const std::vector<double> row = Row(block.Output("output_hist"), 0);
        ASSERT_EQ(row.size(), std::size_t(c.bins));
        for (std::size_t k = 0; k < c.counts.size(); ++k)
            EXPECT_EQ(row[k], c.counts[k]) << "bin " << k;
        block.Finish();
    }
}

TEST(ImageHistogram, NumBinsMakesEvenLevelsOfTheNewShape)
{
    DrivenBlock block("image_histogram");
    auto levels = [&] { return Row(Pins(block.Block()).GetParameters()->GetItem("levels")->GetDatatype(), 0); };
    ASSERT_EQ(levels().size(), 257u);
    EXPECT_EQ(levels().front(), 0.0);
    EXPECT_EQ(levels().back(), 256.0);
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("num_bins", 10));
    EXPECT_EQ(block.signatureChanges, before + 1);
    const std::vector<double> ten = levels();
    ASSERT_EQ(ten.size(), 11u);
    for (std::size_t i = 0; i < ten.size(); ++i)
        EXPECT_DOUBLE_EQ(ten[i], 25.6 * double(i));
    ASSERT_TRUE(block.SetDouble("lower_level", 100));
    EXPECT_EQ(levels().size(), 11u);
    EXPECT_DOUBLE_EQ(levels()[1], 115.6);
    // Levels of another shape than num_bins gives are refused.
    EXPECT_FALSE(SetMatrix(block, "levels", {0, 1, 2}));
    EXPECT_FALSE(block.SetInt("num_bins", 1));
    EXPECT_FALSE(block.SetInt("num_bins", std::numeric_limits<std::int32_t>::max()));
    EXPECT_EQ(levels().size(), 11u);
}

TEST(ImageHistogram, AlphaChannelsGiveARowWhenNotIgnoredOrNotLast)
{
    const struct {
        std::int32_t colorModel;
        bool ignoreAlpha;
        int rows;
    } cases[] = {{COLOR_MODEL_BGRA, true, 3}, {COLOR_MODEL_BGRA, false, 4}, {COLOR_MODEL_ARGB, true, 4},
                 {COLOR_MODEL_ARGB, false, 4}, {COLOR_MODEL_BGR, true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colorModel);
        DrivenBlock block("image_histogram");
        ASSERT_TRUE(block.SetBool("ingore_alpha", c.ignoreAlpha));
        ASSERT_TRUE(block.SetBool("normalized", false));
        IImage& image = FeedImage(block, "input", c.colorModel, PIXEL_MODEL_8U, 5, 3);
        // Channel k of every pixel holds 10 k.
        cv::Mat mat = MatOf(&image);
        for (int y = 0; y < mat.rows; ++y)
            for (int x = 0; x < mat.cols * mat.channels(); ++x)
                mat.ptr<std::uint8_t>(y)[x] = std::uint8_t(10 * (x % mat.channels()));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IDatatype* output = block.Output("output_hist");
        ASSERT_EQ(Cells(output).GetRows(), c.rows);
        for (int k = 0; k < c.rows; ++k)
            EXPECT_EQ(Row(output, k)[std::size_t(10 * k)], 15.0) << "row " << k;
        block.Finish();
    }
}

TEST(ImageHistogram, AccumulationAddsFramesUntilCleared)
{
    const struct {
        bool normalized;
        double afterTwo;  // bin 7 after two equal frames of 12 pixels of 7
    } cases[] = {{true, 1.0}, {false, 24.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normalized);
        DrivenBlock block("image_histogram");
        ASSERT_TRUE(block.SetBool("accumulate", true));
        ASSERT_TRUE(block.SetBool("normalized", c.normalized));
        IImage& image = FeedImage(block, "input", COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 3);
        MatOf(&image).setTo(7);
        ASSERT_TRUE(block.Start());
        SetRunState(block, true);
        ASSERT_TRUE(block.Execute());
        Renew(&image);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Row(block.Output("output_hist"), 0)[7], c.afterTwo);
        // Cleared: the next frame alone, whose pixels are all 9.
        ASSERT_TRUE(block.FireTrigger("clear"));
        MatOf(&image).setTo(9);
        Renew(&image);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Row(block.Output("output_hist"), 0)[7], 0.0);
        EXPECT_EQ(Row(block.Output("output_hist"), 0)[9], c.normalized ? 1.0 : 12.0);
        SetRunState(block, false);
        block.Finish();
    }
}

// Levels, accumulate and clear reach the run only while its buffers exist:
// given before the start they wait for Init; given while it runs they act at
// once.
TEST(ImageHistogram, LevelsGivenWhileRunningCountTheNextFrame)
{
    DrivenBlock block("image_histogram");
    ASSERT_TRUE(block.SetInt("num_bins", 2));
    ASSERT_TRUE(block.SetBool("normalized", false));
    ASSERT_TRUE(block.FireTrigger("clear"));  // no run: nothing to clear
    IImage& image = FeedImage(block, "input", COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 1);
    cv::Mat mat = MatOf(&image);
    for (int x = 0; x < 4; ++x)
        mat.at<std::uint8_t>(0, x) = std::uint8_t(100 * x);  // 0, 100, 200, 44
    ASSERT_TRUE(block.Start());
    SetRunState(block, true);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Row(block.Output("output_hist"), 0), (std::vector<double>{3, 1}));
    ASSERT_TRUE(SetMatrix(block, "levels", {0, 50, 150}));
    Renew(&image);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Row(block.Output("output_hist"), 0), (std::vector<double>{2, 1}));
    SetRunState(block, false);
    block.Finish();
}

TEST(ImageHistogram, NoPixelsSinceTheClearIsAWarningAndNoOutput)
{
    DrivenBlock block("image_histogram");
    ASSERT_TRUE(block.SetBool("accumulate", true));
    IImage& image = FeedImage(block, "input", COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4);
    SetRoi(image, {1, 1, 0, 0});
    ASSERT_TRUE(block.Start());
    const TIME before = block.Output("output_hist")->GetCreationTime();
    EXPECT_TRUE(block.Execute());
    EXPECT_EQ(block.messages, (std::vector<std::string>{"2: TotalPixel equal to 0."}));
    EXPECT_EQ(block.Output("output_hist")->GetCreationTime(), before);
    block.Finish();
}

TEST(ImageHistogram, FramesThatCannotBeCountedAreRefused)
{
    {
        DrivenBlock block("image_histogram");
        FeedImage(block, "input", COLOR_MODEL_BW, PIXEL_MODEL_16U, 4, 4);
        EXPECT_FALSE(block.Start());
        EXPECT_THAT(block.messages, Contains("3: Invalid PixelModel"));
    }
    for (std::int32_t subsampled : {COLOR_MODEL_YUYV, COLOR_MODEL_UYVY, COLOR_MODEL_I420}) {
        DrivenBlock block("image_histogram");
        FeedImage(block, "input", subsampled, PIXEL_MODEL_8U, 8, 4);
        ASSERT_TRUE(block.Start());
        const TIME before = block.Output("output_hist")->GetCreationTime();
        EXPECT_TRUE(block.Execute());
        EXPECT_EQ(block.Output("output_hist")->GetCreationTime(), before);
        ASSERT_EQ(block.messages.size(), 1u);
        EXPECT_THAT(block.messages.back(), HasSubstr("2: The histogram of a subsampled image"));
        block.Finish();
    }
    // A frame of another colour model than the first one's.
    DrivenBlock block("image_histogram");
    IDatatype* input = &FeedImage(block, "input", COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Renewed("output_hist"));
    input->Done();
    input->Init(ImageInfo(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 4, 4).get());
    Renew(input);
    EXPECT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_hist"));
    EXPECT_THAT(block.messages.back(), HasSubstr("2: The frame's color model or pixel model"));
    block.Finish();
}

TEST(ImageHistogram, CountsAreOpenCvsOverNonUniformLevels)
{
    const struct {
        std::int32_t colorModel;
        std::int32_t pixelModel;
        int channels;
    } formats[] = {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 1},  {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 3},
                   {COLOR_MODEL_RGBA, PIXEL_MODEL_8U, 3}, {COLOR_MODEL_ABGR, PIXEL_MODEL_8U, 4},
                   {COLOR_MODEL_BW, PIXEL_MODEL_32F, 1}, {COLOR_MODEL_HSV, PIXEL_MODEL_32F, 3},
                   {COLOR_MODEL_BGRA, PIXEL_MODEL_32F, 3}, {COLOR_MODEL_ARGB, PIXEL_MODEL_32F, 4}};
    unsigned seed = 11;
    for (const auto& f : formats) {
        SCOPED_TRACE(::testing::Message() << f.colorModel << "/" << f.pixelModel);
        const bool real = f.pixelModel == PIXEL_MODEL_32F;
        // 16 bins of growing widths over most of the range.
        std::vector<double> levels;
        for (int k = 0; k <= 16; ++k)
            levels.push_back(real ? 0.05 + 0.9 * (k * k) / 256.0 : 3 + k * k * 0.97);
        std::vector<float> cvLevels;
        for (double l : levels)
            cvLevels.push_back(real ? float(l) : float(std::lrint(l)));
        DrivenBlock block("image_histogram");
        ASSERT_TRUE(block.SetInt("num_bins", 16));
        ASSERT_TRUE(SetMatrix(block, "levels", levels));
        ASSERT_TRUE(block.SetBool("normalized", false));
        IDatatype* input = block.Feed("input", "image", "base");
        InitRandom(input, f.colorModel, f.pixelModel, 97, 61, seed++);
        SetRoi(Image(input), {5, 7, 80, 50});
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IDatatype* output = block.Output("output_hist");
        ASSERT_EQ(Cells(output).GetRows(), f.channels);
        const cv::Mat region = RoiOf(Image(input));
        for (int c = 0; c < f.channels; ++c)
            EXPECT_EQ(Row(output, c), CvCounts(region, c, cvLevels)) << "channel " << c;
        block.Finish();
    }
}

// ---- Histogram Probability Distribution -----------------------------------------------------

struct Distribution {
    explicit Distribution(std::int32_t type, std::int32_t colorModel = COLOR_MODEL_BW,
                          std::int32_t pixelModel = PIXEL_MODEL_8U, std::int32_t width = 256, std::int32_t height = 1)
        : block("image_probability_distribution")
    {
        EXPECT_TRUE(block.SetInt("histogram_type", type));
        image = &FeedImage(block, "input_image", colorModel, pixelModel, width, height);
    }
    std::vector<int> Bytes()
    {
        const cv::Mat out = MatOf(block.Output("output_image"));
        return {out.begin<std::uint8_t>(), out.end<std::uint8_t>()};
    }
    DrivenBlock block;
    IImage* image = nullptr;
};

// Pixel v of a one-row BW image holds v.
void FillValues(IImage& image)
{
    cv::Mat mat = MatOf(&image);
    for (int x = 0; x < mat.cols; ++x)
        mat.at<std::uint8_t>(0, x) = std::uint8_t(x);
}

std::vector<double> Probabilities(int bins)
{
    std::vector<double> p;
    for (int k = 0; k < bins; ++k)
        p.push_back(std::fmod(0.37 * (k + 1), 1.0));
    return p;
}

TEST(HistogramDistribution, EightBitPixelsBecomeTheirBinsTruncatedProbability)
{
    const struct {
        const char* what;
        std::int32_t type;
        std::vector<double> histogram;
        std::vector<double> levels;
        // The expected byte of value v.
        int (*expected)(int v, const std::vector<double>& p);
    } cases[] = {
        {"EqualLevels 1 x 256", 1, Probabilities(256), {},
         [](int v, const std::vector<double>& p) { return int(255 * p[std::size_t(v)]); }},
        {"EqualLevels 1 x 16", 1, Probabilities(16), {},
         [](int v, const std::vector<double>& p) { return v < 16 ? int(255 * p[std::size_t(v)]) : 0; }},
        {"VariableLevels by quarters", 0, {0.1, 0.2, 0.3, 0.4}, {0, 64, 128, 192, 256},
         [](int v, const std::vector<double>&) {
             constexpr int kQuarters[] = {25, 51, 76, 102};
             return kQuarters[v / 64];
         }},
        {"VariableLevels from 10", 0, {0.5, 1.0}, {10, 20, 30.7},
         [](int v, const std::vector<double>&) { return v < 10 || v >= 30 ? 0 : v < 20 ? 127 : 255; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Distribution d(c.type);
        FillValues(*d.image);
        FeedMatrix(d.block, "input_hist", {c.histogram});
        if (!c.levels.empty())
            FeedMatrix(d.block, "input_hist_levels", {c.levels});
        ASSERT_TRUE(d.block.Start());
        ASSERT_TRUE(d.block.Execute());
        const std::vector<int> bytes = d.Bytes();
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(bytes[std::size_t(v)], c.expected(v, c.histogram)) << "value " << v;
        d.block.Finish();
    }
}

TEST(HistogramDistribution, InitRefusesHistogramsLevelsAndFormatsThatDoNotFit)
{
    const struct {
        const char* what;
        std::int32_t colorModel;
        std::int32_t pixelModel;
        int histogramRows;
        int levelRows, levelCols;
        const char* message;  // null: accepted
    } cases[] = {
        {"3 rows on BW", COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 1, 9,
         "3: The number of rows of the histogram matrix does not match the number of channels of the input image\n"},
        {"1 x 9 levels", COLOR_MODEL_BW, PIXEL_MODEL_8U, 1, 1, 9, nullptr},
        {"2 x 9 levels", COLOR_MODEL_BW, PIXEL_MODEL_8U, 1, 2, 9,
         "3: The histograms level matrix must have 1 row and columns equal to the histogram matrix columns + 1\n"},
        {"1 x 8 levels", COLOR_MODEL_BGR, PIXEL_MODEL_32F, 3, 1, 8,
         "3: The histograms level matrix must have 1 row and columns equal to the histogram matrix columns + 1\n"},
        {"16 bits", COLOR_MODEL_BW, PIXEL_MODEL_16U, 1, 1, 9, "3: Invalid PixelModel"},
        {"BGRA", COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 3, 1, 9, "3: Color model not supported\n"},
        {"YUYV", COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 2, 1, 9, "3: Color model not supported\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Distribution d(0, c.colorModel, c.pixelModel, 8, 2);
        FeedMatrix(d.block, "input_hist", std::vector<std::vector<double>>(std::size_t(c.histogramRows),
                                                                           std::vector<double>(8, 0.5)));
        std::vector<double> levels;
        for (int k = 0; k < c.levelCols; ++k)
            levels.push_back(k);
        FeedMatrix(d.block, "input_hist_levels", std::vector<std::vector<double>>(std::size_t(c.levelRows), levels));
        EXPECT_EQ(d.block.Start(), c.message == nullptr);
        if (c.message) {
            EXPECT_THAT(d.block.messages, Contains(c.message));
        }
        d.block.Finish();
    }
}

TEST(HistogramDistribution, NewLevelsAloneAreTakenInAtTheNextFrame)
{
    Distribution d(0);
    FillValues(*d.image);
    FeedMatrix(d.block, "input_hist", {{0.2, 0.6}});
    IDatatype* levels = FeedMatrix(d.block, "input_hist_levels", {{0, 100, 200}});
    ASSERT_TRUE(d.block.Start());
    ASSERT_TRUE(d.block.Execute());
    EXPECT_EQ(d.Bytes()[150], 153);
    Cells(levels).SetValue(0, 1, 160);
    Renew(levels);
    Renew(d.image);
    ASSERT_TRUE(d.block.Execute());
    EXPECT_EQ(d.Bytes()[150], 51);
    EXPECT_EQ(d.Bytes()[160], 153);
    d.block.Finish();
}

// A histogram, levels or frame of another shape than at Init is not read:
// the frame is refused with a Warning.
TEST(HistogramDistribution, MatricesOrFramesResizedAfterInitAreRefused)
{
    const struct {
        const char* what;
        const char* input;  // the datatype made anew
        std::int32_t rows, columns;
    } cases[] = {{"wider histogram", "input_hist", 1, 300}, {"longer levels", "input_hist_levels", 1, 4},
                 {"larger frame", "input_image", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Distribution d(0);
        IDatatype* histogram = FeedMatrix(d.block, "input_hist", {{0.2, 0.6}});
        IDatatype* levels = FeedMatrix(d.block, "input_hist_levels", {{0, 100, 200}});
        ASSERT_TRUE(d.block.Start());
        ASSERT_TRUE(d.block.Execute());
        ASSERT_TRUE(d.block.Renewed("output_image"));
        IDatatype* changed = std::string(c.input) == "input_hist" ? histogram
                             : std::string(c.input) == "input_hist_levels" ? levels
                                                                         : static_cast<IDatatype*>(d.image);
        changed->Done();
        if (c.rows)
            changed->Init(MatrixInitInfo("double-matrix", c.rows, c.columns).get());
        else
            changed->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 512, 2).get());
        Renew(changed);
        Renew(d.image);
        EXPECT_TRUE(d.block.Execute());
        EXPECT_FALSE(d.block.Renewed("output_image"));
        ASSERT_FALSE(d.block.messages.empty());
        EXPECT_EQ(d.block.messages.back().substr(0, 3), "2: ");
        d.block.Finish();
    }
}

TEST(HistogramDistribution, TheLevelsInputExistsWithVariableLevelsOnly)
{
    DrivenBlock block("image_probability_distribution");
    auto hasLevels = [&] { return Pins(block.Block()).GetInputs()->Contains("input_hist_levels"); };
    EXPECT_TRUE(hasLevels());
    ASSERT_TRUE(block.SetInt("histogram_type", 1));
    EXPECT_FALSE(hasLevels());
    ASSERT_TRUE(block.SetInt("histogram_type", 0));
    EXPECT_TRUE(hasLevels());
    EXPECT_EQ(block.signatureChanges, 2);
}

// 8-bit frames against calcBackProject of the truncated probabilities, float
// frames against calcBackProject of the probabilities (every sample inside
// the levels, where both agree), over the region of interest.
TEST(HistogramDistribution, BackProjectionIsOpenCvsOnRandomFrames)
{
    const struct {
        std::int32_t colorModel;
        std::int32_t pixelModel;
        std::int32_t type;
    } formats[] = {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 0},  {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 0},
                   {COLOR_MODEL_HSV, PIXEL_MODEL_8U, 1}, {COLOR_MODEL_BW, PIXEL_MODEL_32F, 0},
                   {COLOR_MODEL_RGB, PIXEL_MODEL_32F, 0}};
    unsigned seed = 5;
    for (const auto& f : formats) {
        SCOPED_TRACE(::testing::Message() << f.colorModel << "/" << f.pixelModel << "/" << f.type);
        const bool real = f.pixelModel == PIXEL_MODEL_32F;
        const int bins = f.type == 1 ? 256 : 16;
        Distribution d(f.type, f.colorModel, f.pixelModel, 1, 1);
        d.image->Done();
        InitRandom(d.image, f.colorModel, f.pixelModel, 93, 57, seed++);
        SetRoi(*d.image, {3, 4, 80, 50});
        cv::RNG random(seed);
        std::vector<std::vector<double>> histogram(std::size_t(d.image->GetChannelCount()));
        for (std::vector<double>& row : histogram)
            for (int k = 0; k < bins; ++k)
                row.push_back(random.uniform(0.0, 1.0));
        FeedMatrix(d.block, "input_hist", histogram);
        std::vector<float> levels;
        for (int k = 0; k <= bins; ++k)
            levels.push_back(real ? float(k * k) / float(bins * bins) : float(k * k));
        if (f.type == 1)
            for (int k = 0; k <= bins; ++k)
                levels[std::size_t(k)] = float(k);
        else
            FeedMatrix(d.block, "input_hist_levels", {std::vector<double>(levels.begin(), levels.end())});
        ASSERT_TRUE(d.block.Start());
        ASSERT_TRUE(d.block.Execute());
        const cv::Mat output = RoiOf(Image(d.block.Output("output_image")));
        const cv::Mat region = RoiOf(*d.image);
        for (int c = 0; c < d.image->GetChannelCount(); ++c) {
            // A column: OpenCV's one-dimensional histogram.
            cv::Mat table(bins, 1, CV_32F);
            for (int k = 0; k < bins; ++k)
                table.at<float>(k, 0) = real ? float(histogram[std::size_t(c)][std::size_t(k)])
                                             : float(std::trunc(255 * histogram[std::size_t(c)][std::size_t(k)]));
            const float* ranges[] = {levels.data()};
            cv::Mat expected;
            cv::calcBackProject(&region, 1, &c, table, expected, ranges, 1.0, false);
            cv::Mat got;
            cv::extractChannel(output, got, c);
            EXPECT_EQ(cv::norm(got, expected, cv::NORM_INF), 0.0) << "channel " << c;
        }
        d.block.Finish();
    }
}

// ---- Both blocks in a patch ------------------------------------------------------------------

// A colour tracker's chain run by the engine: the generator's frame counted
// by Image Histogram and projected back onto itself by Histogram Probability
// Distribution. The ramp 0, 32, ..., 224 along x fills an eighth of the frame
// with each value: every pixel becomes trunc(255 / 8) = 31.
TEST(HistogramBlocksInAPatch, AFramesOwnHistogramProjectsBackOntoIt)
{
    RunningPatch patch;
    IBlock* ramp = patch.Add("base", "image_generator", "ramp");
    ASSERT_TRUE(SetParameter(ramp, "size", "size2d_int", [](IDatatype* size) {
        dynamic_cast<ISize2DInt&>(*size).SetValue(8, 3);
    }));
    ASSERT_TRUE(SetInt(ramp, "color_model", COLOR_MODEL_BW));
    ASSERT_TRUE(SetInt(ramp, "source_type", 5));  // ramp
    ASSERT_TRUE(SetInt(ramp, "axis", 0));         // along x
    ASSERT_TRUE(SetParameter(ramp, "ramp_slope", "double", [](IDatatype* slope) {
        dynamic_cast<IDouble&>(*slope).SetValue(32.0);
    }));
    IBlock* histogram = patch.Add("base", "image_histogram", "histogram");
    IBlock* tracker = patch.Add("base", "image_probability_distribution", "tracker");
    ASSERT_TRUE(SetInt(tracker, "histogram_type", 1));
    patch.Link(ramp, "output_video_stream", histogram, "input");
    patch.Link(histogram, "output_hist", tracker, "input_hist");
    patch.Link(ramp, "output_video_stream", tracker, "input_image");
    ASSERT_TRUE(patch.Start());
    IDatatype* output = Pins(tracker).GetOutputs()->GetItem("output_image")->GetDatatype();
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return output->GetCreationTime() != 0; }));
    const cv::Mat projected = MatOf(output).clone();
    patch.Stop();
    ASSERT_EQ(projected.size(), cv::Size(8, 3));
    EXPECT_EQ(cv::countNonZero(projected != 31), 0) << projected;
}

}  // namespace histogram_test
