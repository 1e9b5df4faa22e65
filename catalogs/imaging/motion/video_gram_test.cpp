// VideoGram made by the kernel from the module: the line a frame becomes,
// the columns that frames of a short videogram take forwards and backwards
// in loop and in scroll mode, the vertical form, the refused formats and
// the frames of another size.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/imaging/channels/testing/channel_images.h"
#include "catalogs/imaging/motion/video_gram.h"
#include "qev/IScalarDatatypes.h"

namespace video_gram_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "video_image";
constexpr const char* kOutput = "video_gram";

// A frame whose first row holds `value` and second row 255: its line is
// (value, 255), the value standing for the frame.
void FillFrame(IDatatype* image, int value)
{
    cv::Mat mat = MatOf(image);
    mat.row(0).setTo(value);
    mat.row(1).setTo(255);
}

// Row 0 of the output, a sample per column.
std::vector<int> FirstRow(IDatatype* output)
{
    const cv::Mat mat = MatOf(output);
    std::vector<int> row;
    for (int x = 0; x < mat.cols; ++x)
        row.push_back(mat.at<std::uint8_t>(0, x));
    return row;
}

// ---- One frame, one line ---------------------------------------------------------------------

struct LineCase {
    const char* name;
    std::int32_t colorModel;
    int fill;      // every sample of the frame
    int expected;  // every sample of the line written
};
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class VideoGramLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(VideoGramLine, AUniformFrameBecomesALineOfItsNormalisedSums)
{
    const LineCase& c = GetParam();
    DrivenBlock block("video_gram");
    IDatatype* input = block.Feed(kInput, "image", "base");
    input->Init(ImageInfo(c.colorModel, PIXEL_MODEL_8U, 16, 8).get());
    MatOf(input).setTo(cv::Scalar::all(c.fill));
    ASSERT_TRUE(block.SetInt("length", 4));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const cv::Mat out = MatOf(block.Output(kOutput));
    ASSERT_EQ(out.cols, 4);
    ASSERT_EQ(out.rows, 8);
    ASSERT_EQ(out.channels(), MatOf(input).channels());
    const cv::Mat line = out.col(0).clone().reshape(1);
    EXPECT_EQ(cv::countNonZero(line != c.expected), 0) << c.name;
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

INSTANTIATE_TEST_SUITE_P(Frames, VideoGramLine,
                         ::testing::Values(LineCase{"BlackBw", COLOR_MODEL_BW, 0, 0},
                                           LineCase{"BlackBgr", COLOR_MODEL_BGR, 0, 0},
                                           LineCase{"UniformBw", COLOR_MODEL_BW, 37, 255},
                                           LineCase{"UniformBgr", COLOR_MODEL_BGR, 200, 255},
                                           LineCase{"UniformBgra", COLOR_MODEL_BGRA, 9, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VideoGramLine, EachLineIsItsSumOverTheBrightestLinesOfTheFrame)
{
    DrivenBlock block("video_gram");
    IDatatype* input = block.Feed(kInput, "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 3).get());
    cv::Mat frame = MatOf(input);
    const std::uint8_t rows[3][4] = {{10, 20, 30, 40}, {0, 0, 0, 1}, {200, 100, 50, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            frame.at<std::uint8_t>(y, x) = rows[y][x];
    ASSERT_TRUE(block.SetInt("length", 2));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const cv::Mat out = MatOf(block.Output(kOutput));
    // Sums 100, 1, 350: 100 * 255 / 350 = 72, 1 * 255 / 350 = 0.
    EXPECT_EQ(out.at<std::uint8_t>(0, 0), 72);
    EXPECT_EQ(out.at<std::uint8_t>(1, 0), 0);
    EXPECT_EQ(out.at<std::uint8_t>(2, 0), 255);
}

// ---- Short videograms --------------------------------------------------------------------------

struct SequenceCase {
    const char* name;
    std::int32_t direction;
    std::int32_t endOfImage;
    // Row 0 of the output after each frame of values 10, 20, 30, 40, 50.
    std::vector<std::vector<int>> after;
};
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class VideoGramSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(VideoGramSequence, FramesTakeTheirColumnsInTurn)
{
    const SequenceCase& c = GetParam();
    DrivenBlock block("video_gram");
    IDatatype* input = block.Feed(kInput, "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 5, 2).get());
    ASSERT_TRUE(block.SetInt("length", 3));
    ASSERT_TRUE(block.SetInt("direction", c.direction));
    ASSERT_TRUE(block.SetInt("end_of_image_mode", c.endOfImage));
    // The lines no frame has written yet stay black, as the work image starts.
    ASSERT_TRUE(block.Start());
    for (std::size_t i = 0; i < c.after.size(); ++i) {
        FillFrame(input, 10 * static_cast<int>(i + 1));
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(FirstRow(block.Output(kOutput)), c.after[i]) << c.name << ", frame " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LengthThree, VideoGramSequence,
    ::testing::Values(
        SequenceCase{"ForwardsLoop", 0, 0, {{10, 0, 0}, {10, 20, 0}, {10, 20, 30}, {40, 20, 30}, {40, 50, 30}}},
        SequenceCase{"ForwardsScroll", 0, 1, {{10, 0, 0}, {10, 20, 0}, {10, 20, 30}, {20, 30, 40}, {30, 40, 50}}},
        SequenceCase{"BackwardsLoop", 1, 0, {{0, 0, 10}, {0, 20, 10}, {30, 20, 10}, {30, 20, 40}, {30, 50, 40}}},
        SequenceCase{"BackwardsScroll", 1, 1, {{0, 0, 10}, {0, 20, 10}, {30, 20, 10}, {40, 30, 20}, {50, 40, 30}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VideoGramSequence, ADirectionChangedWhileRunningContinuesFromThePosition)
{
    DrivenBlock block("video_gram");
    IDatatype* input = block.Feed(kInput, "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 5, 2).get());
    ASSERT_TRUE(block.SetInt("length", 3));
    ASSERT_TRUE(block.SetInt("end_of_image_mode", 1));
    ASSERT_TRUE(block.Start());
    for (int value : {10, 20, 30, 40}) {
        FillFrame(input, value);
        ASSERT_TRUE(block.Execute());
    }
    EXPECT_EQ(FirstRow(block.Output(kOutput)), (std::vector<int>{20, 30, 40}));
    // Backwards from position 1: column 0 again, shown in place until the
    // position comes back to 0.
    ASSERT_TRUE(block.SetInt("direction", 1));
    FillFrame(input, 50);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(FirstRow(block.Output(kOutput)), (std::vector<int>{50, 20, 30}));
}

TEST(VideoGramForm, AVerticalVideogramIsAsWideAsTheInputAndLengthHigh)
{
    DrivenBlock block("video_gram");
    IDatatype* input = block.Feed(kInput, "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 6, 4).get());
    cv::Mat frame = MatOf(input);
    frame.setTo(cv::Scalar(0, 0, 0));
    frame.col(2).setTo(cv::Scalar(40, 80, 120));
    frame.col(5).setTo(cv::Scalar(20, 80, 240));
    ASSERT_TRUE(block.SetInt("mode", 1));
    EXPECT_EQ(block.bitmapChanges, 1);
    ASSERT_TRUE(block.SetInt("length", 7));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const cv::Mat out = MatOf(block.Output(kOutput));
    ASSERT_EQ(out.cols, 6);
    ASSERT_EQ(out.rows, 7);
    EXPECT_EQ(out.at<cv::Vec3b>(0, 2), cv::Vec3b(255, 255, 127));
    EXPECT_EQ(out.at<cv::Vec3b>(0, 5), cv::Vec3b(127, 255, 255));
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
    ASSERT_TRUE(block.SetInt("mode", 0));
    EXPECT_EQ(block.bitmapChanges, 2);
    EXPECT_EQ(CVideoGram::kHorizontalBitmap, 119u);
    EXPECT_EQ(CVideoGram::kVerticalBitmap, 120u);
}

// ---- Refusals --------------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::int32_t colorModel;
    std::int32_t pixelModel;
    const char* message;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class VideoGramRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(VideoGramRefusal, InitFailsWithItsError)
{
    const RefusalCase& c = GetParam();
    DrivenBlock block("video_gram");
    block.Feed(kInput, "image", "base")->Init(ImageInfo(c.colorModel, c.pixelModel, 8, 4).get());
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), std::string("3: ") + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VideoGramRefusal,
    ::testing::Values(
        RefusalCase{"SixteenBits", COLOR_MODEL_BW, PIXEL_MODEL_16U, "The block currently supports only 8u images\n"},
        RefusalCase{"Float", COLOR_MODEL_BGR, PIXEL_MODEL_32F, "The block currently supports only 8u images\n"},
        RefusalCase{"TwoChannels", COLOR_MODEL_YUYV, PIXEL_MODEL_8U,
                    "The block currently supports only images with 1, 3, or 4 channels\n"},
        RefusalCase{"PlanarI420", COLOR_MODEL_I420, PIXEL_MODEL_8U,
                    "The block does not support planar images (I420, YV12): their samples are not interleaved\n"},
        RefusalCase{"PlanarYV12", COLOR_MODEL_YV12, PIXEL_MODEL_8U,
                    "The block does not support planar images (I420, YV12): their samples are not interleaved\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VideoGramRefusal, AFrameOfAnotherSizeIsIgnoredWithAWarning)
{
    DrivenBlock block("video_gram");
    IDatatype* input = block.Feed(kInput, "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 5, 2).get());
    ASSERT_TRUE(block.SetInt("length", 3));
    ASSERT_TRUE(block.Start());
    FillFrame(input, 10);
    ASSERT_TRUE(block.Execute());
    const cv::Mat before = MatOf(block.Output(kOutput)).clone();
    input->Done();
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 50, 20).get());
    MatOf(input).setTo(99);
    EXPECT_FALSE(block.Execute());
    EXPECT_TRUE(SameSamples(MatOf(block.Output(kOutput)), before));
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(),
              "2: The input image is 50 x 20 pixels instead of 5 x 2 as at the start: the frame is ignored\n");
}

}  // namespace video_gram_test
