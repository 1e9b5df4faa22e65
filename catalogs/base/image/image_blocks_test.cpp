// The image blocks of QevBase made by class id and driven through their hooks
// on images of the base datatypes module: the worked examples as tables,
// inputs of other formats, and inputs whose size changes between activations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IImage.h"
#include "qev/IMatrix.h"
#include "qev/IPoint2D.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace image_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sample (x, y, channel) of a test image.
using Samples = std::function<int(int x, int y, int channel)>;

Held<IDatatypeInitInfo> ImageInitInfo(std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                                      std::int32_t height, std::int32_t step = 0)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
    image.SetColorModel(colorModel);
    image.SetPixelModel(pixelModel);
    image.SetWidth(width);
    image.SetHeight(height);
    image.SetStepSize(step);
    image.SetClear(true);
    return info;
}

// The run state that the engine gives a block from its start to its stop.
void SetBlockRunning(DrivenBlock& block, bool running)
{
    dynamic_cast<CBlockSchedulingInfoImpl&>(*dynamic_cast<IBlockOperations&>(*block.Block()).GetSchedulingInfo())
        .SetRunState(running ? 2 : 0);
}

IImage& AsImage(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

// The bytes of an 8-bit image (channels interleaved), row by row.
void Fill8u(IImage& image, int channels, const Samples& samples)
{
    auto* buffer = static_cast<std::uint8_t*>(image.GetBuffer());
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int c = 0; c < channels; ++c)
                buffer[y * image.GetStep() + x * channels + c] = static_cast<std::uint8_t>(samples(x, y, c));
}
int At8u(IImage& image, int channels, int x, int y, int c)
{
    return static_cast<const std::uint8_t*>(image.GetBuffer())[y * image.GetStep() + x * channels + c];
}

// The image on the input (re)initialised in that layout and filled; a new
// creation time tells the block that it is new.
IImage& PutImage(IDatatype* input, std::int32_t colorModel, std::int32_t width, std::int32_t height, int channels,
                 const Samples& samples, std::int32_t step = 0, std::int32_t pixelModel = PIXEL_MODEL_8U)
{
    static TIME next = 5'000'000;
    IImage& image = AsImage(input);
    image.Done();
    image.Init(ImageInitInfo(colorModel, pixelModel, width, height, step).get());
    if (pixelModel == PIXEL_MODEL_8U && samples)
        Fill8u(image, channels, samples);
    input->SetCreationTime(++next);
    return image;
}

// ---- BayerToRgb -------------------------------------------------------------------

constexpr std::int32_t kBayerBG = 2;

// The colour (R, G, B: channels 2, 1, 0 of a BGR pixel) of the layout's sample at (x, y).
int BayerColour(std::int32_t type, int x, int y)
{
    // Where R lies in the 2x2 cell for RG, GR, BG, GB.
    constexpr int redX[] = {0, 1, 1, 0};
    constexpr int redY[] = {0, 0, 1, 1};
    const bool redColumn = (x & 1) == redX[type];
    const bool redRow = (y & 1) == redY[type];
    return redColumn && redRow ? 2 : !redColumn && !redRow ? 0 : 1;
}

// A colour image whose channels are linear in x and y, which bilinear
// interpolation reproduces exactly inside the image (channel c of BGR).
int LinearColour(int x, int y, int c)
{
    switch (c) {
    case 0:
        return 200 - 4 * x - 3 * y;
    case 1:
        return 50 + 2 * x + 5 * y;
    default:
        return 10 + 3 * x + 2 * y;
    }
}

TEST(BayerToRgb, EveryLayoutGivesBackTheColourImageItsMosaicWasMadeFrom)
{
    constexpr int kWidth = 12;
    constexpr int kHeight = 10;
    for (std::int32_t type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        DrivenBlock block("Bayer2RBG");
        IDatatype* input = block.Feed("INPUT_MATRIX", "image", "base");
        PutImage(input, COLOR_MODEL_BW, kWidth, kHeight, 1,
                 [&](int x, int y, int) { return LinearColour(x, y, BayerColour(type, x, y)); });
        ASSERT_TRUE(block.SetInt("type", type));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IImage& output = AsImage(block.Output("INPUT_MATRIX"));
        ASSERT_EQ(output.GetColorModel(), COLOR_MODEL_BGR);
        ASSERT_EQ(output.GetWidth(), kWidth);
        ASSERT_EQ(output.GetHeight(), kHeight);
        int wrong = 0;
        for (int y = 1; y < kHeight - 1; ++y)
            for (int x = 1; x < kWidth - 1; ++x)
                for (int c = 0; c < 3; ++c)
                    wrong += At8u(output, 3, x, y, c) != LinearColour(x, y, c);
        EXPECT_EQ(wrong, 0);
        // Each sample stays on its own channel, at the borders too.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(At8u(output, 3, x, y, BayerColour(type, x, y)), LinearColour(x, y, BayerColour(type, x, y)))
                    << x << "," << y;
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(BayerToRgb, TheWorkedExamples)
{
    struct Case {
        const char* name;
        Samples mosaic;            // a 4 x 4 BGGR mosaic
        int x, y;                  // the pixel looked at
        std::array<int, 3> bgr;    // its colour
    };
    const auto flat = [](int, int, int) { return 100; };
    // The R site (1, 1): G above, below, left and right.
    const auto greens = [](int above, int below, int left, int right) {
        return [=](int x, int y, int) {
            if (x == 1 && y == 0) return above;
            if (x == 1 && y == 2) return below;
            if (x == 0 && y == 1) return left;
            if (x == 2 && y == 1) return right;
            return 100;
        };
    };
    const Case cases[] = {
        {"flat 100: interior", flat, 1, 1, {100, 100, 100}},
        {"flat 100: interior", flat, 2, 2, {100, 100, 100}},
        {"flat 100: a B site of row 0 has no R and no G", flat, 0, 0, {100, 0, 0}},
        {"flat 100: a G site of row 0 has B, no R", flat, 1, 0, {100, 100, 0}},
        {"flat 100: row 0 at the right border", flat, 3, 0, {0, 100, 0}},
        {"vertical G differ by 10, horizontal by 2: the horizontal mean", greens(100, 110, 50, 52), 1, 1,
         {100, 51, 100}},
        {"both pairs differ alike: the mean of four", greens(100, 110, 50, 60), 1, 1, {100, 80, 100}},
        {"horizontal differ more: the vertical mean", greens(100, 103, 50, 60), 1, 1, {100, 101, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("Bayer2RBG");
        IDatatype* input = block.Feed("INPUT_MATRIX", "image", "base");
        PutImage(input, COLOR_MODEL_BW, 4, 4, 1, c.mosaic);
        ASSERT_TRUE(block.SetInt("type", kBayerBG));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IImage& output = AsImage(block.Output("INPUT_MATRIX"));
        EXPECT_EQ(At8u(output, 3, c.x, c.y, 0), c.bgr[0]);
        EXPECT_EQ(At8u(output, 3, c.x, c.y, 1), c.bgr[1]);
        EXPECT_EQ(At8u(output, 3, c.x, c.y, 2), c.bgr[2]);
    }
}

TEST(BayerToRgb, RefusesAnInputThatIsNoGreyMosaicAndFollowsItsSize)
{
    DrivenBlock block("Bayer2RBG");
    IDatatype* input = block.Feed("INPUT_MATRIX", "image", "base");
    PutImage(input, COLOR_MODEL_BGR, 4, 4, 3, [](int, int, int) { return 7; });
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, ElementsAre("3: BayerToRgb: the input image must be an 8-bit grey (BW) image.\n",
                                            "3: Block base::Bayer2RBG: error in method Init\n"));
    block.Finish();

    // A mosaic, then a larger one with rows longer than their width, then a
    // colour image (refused: the output stays as it was), then a mosaic again.
    DrivenBlock running("Bayer2RBG");
    input = running.Feed("INPUT_MATRIX", "image", "base");
    const auto flat = [](int, int, int) { return 90; };
    PutImage(input, COLOR_MODEL_BW, 4, 4, 1, flat);
    ASSERT_TRUE(running.Start());
    ASSERT_TRUE(running.Execute());
    EXPECT_TRUE(running.Renewed("INPUT_MATRIX"));
    PutImage(input, COLOR_MODEL_BW, 37, 9, 1, [](int x, int y, int) { return LinearColour(x, y, 1); }, 64);
    ASSERT_TRUE(running.Execute());
    IImage& output = AsImage(running.Output("INPUT_MATRIX"));
    ASSERT_EQ(output.GetWidth(), 37);
    ASSERT_EQ(output.GetHeight(), 9);
    EXPECT_EQ(At8u(output, 3, 35, 7, 1), LinearColour(35, 7, 1));
    EXPECT_EQ(At8u(output, 3, 34, 7, 0), LinearColour(34, 7, 1));
    EXPECT_TRUE(running.Renewed("INPUT_MATRIX"));
    PutImage(input, COLOR_MODEL_RGB, 50, 50, 3, flat);
    ASSERT_TRUE(running.Execute());
    EXPECT_FALSE(running.Renewed("INPUT_MATRIX"));
    EXPECT_EQ(output.GetWidth(), 37);
    PutImage(input, COLOR_MODEL_BW, 4, 4, 1, flat);
    ASSERT_TRUE(running.Execute());
    EXPECT_TRUE(running.Renewed("INPUT_MATRIX"));
    EXPECT_EQ(At8u(output, 3, 1, 1, 2), 90);
    EXPECT_THAT(running.messages,
                ElementsAre("3: BayerToRgb: the input image must be an 8-bit grey (BW) image.\n"));
}

TEST(BayerToRgb, ALayoutChosenWhileRunningTakesEffectAtOnce)
{
    DrivenBlock block("Bayer2RBG");
    IDatatype* input = block.Feed("INPUT_MATRIX", "image", "base");
    PutImage(input, COLOR_MODEL_BW, 8, 8, 1,
             [&](int x, int y, int) { return LinearColour(x, y, BayerColour(kBayerBG, x, y)); });
    ASSERT_TRUE(block.Start());
    SetBlockRunning(block, true);
    ASSERT_TRUE(block.SetInt("type", kBayerBG));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(At8u(AsImage(block.Output("INPUT_MATRIX")), 3, 3, 3, 2), LinearColour(3, 3, 2));
    SetBlockRunning(block, false);
}

// ---- GrayToColor ------------------------------------------------------------------

TEST(GrayToColor, TheWorkedExamples)
{
    struct Case {
        const char* name;
        std::int32_t model;
        double red, green, blue;
        int grey;
        std::array<int, 3> pixel;  // in the output's channel order
        std::int32_t outputModel;
    };
    // MulScale(200, 127) = round(200 x 127 / 255) = 100.
    const Case cases[] = {
        {"defaults: black", 0, 0.0, 0.0, 0.0, 200, {0, 0, 0}, COLOR_MODEL_RGB},
        {"red 1, green 0.5, RGB", 0, 1.0, 0.5, 0.0, 200, {200, 100, 0}, COLOR_MODEL_RGB},
        {"red 1, green 0.5, BGR", 1, 1.0, 0.5, 0.0, 200, {0, 100, 200}, COLOR_MODEL_BGR},
        {"a fraction of 1 reproduces the grey", 0, 1.0, 1.0, 1.0, 77, {77, 77, 77}, COLOR_MODEL_RGB},
        {"white becomes the colour", 0, 0.2, 0.4, 0.6, 255, {51, 102, 153}, COLOR_MODEL_RGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("GrayToColor");
        IDatatype* input = block.Feed("input_image", "image", "base");
        PutImage(input, COLOR_MODEL_BW, 5, 3, 1, [&](int, int, int) { return c.grey; });
        ASSERT_TRUE(block.SetInt("color_model", c.model));
        ASSERT_TRUE(block.SetDouble("red", c.red));
        ASSERT_TRUE(block.SetDouble("green", c.green));
        ASSERT_TRUE(block.SetDouble("blu", c.blue));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IImage& output = AsImage(block.Output("output_image"));
        EXPECT_EQ(output.GetColorModel(), c.outputModel);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(At8u(output, 3, 4, 2, ch), c.pixel[ch]) << ch;
    }
}

TEST(GrayToColor, RefusesAColourImageAndFollowsTheInputsSize)
{
    DrivenBlock block("GrayToColor");
    IDatatype* input = block.Feed("input_image", "image", "base");
    PutImage(input, COLOR_MODEL_RGB, 4, 4, 3, [](int, int, int) { return 1; });
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages[0], "3: \nSource image must have 1 channel\n");
    EXPECT_FALSE(block.SetDouble("red", 1.5));
    block.Finish();

    DrivenBlock running("GrayToColor");
    input = running.Feed("input_image", "image", "base");
    PutImage(input, COLOR_MODEL_BW, 4, 4, 1, [](int, int, int) { return 100; });
    ASSERT_TRUE(running.SetDouble("green", 1.0));
    ASSERT_TRUE(running.Start());
    ASSERT_TRUE(running.Execute());
    PutImage(input, COLOR_MODEL_BW, 33, 17, 1, [](int x, int, int) { return x; });
    SetBlockRunning(running, true);
    ASSERT_TRUE(running.SetDouble("red", 1.0));
    ASSERT_TRUE(running.Execute());
    SetBlockRunning(running, false);
    IImage& output = AsImage(running.Output("output_image"));
    ASSERT_EQ(output.GetWidth(), 33);
    EXPECT_EQ(At8u(output, 3, 32, 16, 0), 32);
    EXPECT_EQ(At8u(output, 3, 32, 16, 1), 32);
    EXPECT_EQ(At8u(output, 3, 32, 16, 2), 0);
}

// ---- HistogramSimple --------------------------------------------------------------

std::vector<double> HistogramRow(DrivenBlock& block, int row)
{
    auto& matrix = dynamic_cast<IMatrix<double>&>(*block.Output("output_matrix"));
    return std::vector<double>(matrix.GetRowData(row), matrix.GetRowData(row) + 256);
}

TEST(HistogramSimple, TheWorkedExamples)
{
    struct Case {
        const char* name;
        std::int32_t model;
        int channels;   // interleaved samples per pixel in the buffer
        bool normalized;
        int rows;       // rows of the output
        // Per output row: the bin that holds every pixel, and its value.
        std::vector<std::pair<int, double>> bins;
    };
    // 4 x 4 images whose channel c holds 10 + c everywhere.
    const Case cases[] = {
        {"BW normalised", COLOR_MODEL_BW, 1, true, 1, {{10, 1.0}}},
        {"BW counted", COLOR_MODEL_BW, 1, false, 1, {{10, 16.0}}},
        {"BGR: B, G, R rows", COLOR_MODEL_BGR, 3, false, 3, {{10, 16.0}, {11, 16.0}, {12, 16.0}}},
        {"BGRA: alpha ignored", COLOR_MODEL_BGRA, 4, true, 3, {{10, 1.0}, {11, 1.0}, {12, 1.0}}},
        {"ABGR: alpha first, counted", COLOR_MODEL_ABGR, 4, false, 4,
         {{10, 16.0}, {11, 16.0}, {12, 16.0}, {13, 16.0}}},
        {"YUYV: luma and chroma rows", COLOR_MODEL_YUYV, 2, true, 2, {{10, 1.0}, {11, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("Histogram");
        IDatatype* input = block.Feed("input_image", "image", "base");
        PutImage(input, c.model, 4, 4, 1, nullptr);
        IImage& image = AsImage(input);
        auto* bytes = static_cast<std::uint8_t*>(image.GetBuffer());
        for (int y = 0; y < 4; ++y)
            for (int i = 0; i < 4 * c.channels; ++i)
                bytes[y * image.GetStep() + i] = static_cast<std::uint8_t>(10 + i % c.channels);
        ASSERT_TRUE(block.SetBool("normalized", c.normalized));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        auto& matrix = dynamic_cast<IMatrix<double>&>(*block.Output("output_matrix"));
        ASSERT_EQ(matrix.GetRows(), c.rows);
        ASSERT_EQ(matrix.GetCols(), 256);
        for (int r = 0; r < c.rows; ++r) {
            std::vector<double> expected(256, 0.0);
            expected[c.bins[r].first] = c.bins[r].second;
            EXPECT_EQ(HistogramRow(block, r), expected) << r;
        }
    }
}

TEST(HistogramSimple, CountsTheRegionOnlyAndFollowsTheInputsSize)
{
    DrivenBlock block("Histogram");
    IDatatype* input = block.Feed("input_image", "image", "base");
    PutImage(input, COLOR_MODEL_BW, 8, 8, 1, [](int x, int, int) { return x < 4 ? 1 : 2; });
    ASSERT_TRUE(block.Start());
    dynamic_cast<IImageRoi&>(AsImage(input)).SetRoi({0, 0, 4, 2});
    ASSERT_TRUE(block.Execute());
    std::vector<double> expected(256, 0.0);
    expected[1] = 1.0;
    EXPECT_EQ(HistogramRow(block, 0), expected);
    // An empty region: the first row is counted but not divided, nothing stamped.
    dynamic_cast<IImageRoi&>(AsImage(input)).SetRoi({0, 0, 0, 0});
    block.Renewed("output_matrix");
    EXPECT_FALSE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_matrix"));
    EXPECT_THAT(block.messages,
                ElementsAre("0: TotalPixel equal to 0.", "3: Block base::Histogram: error in method Execute\n"));
    // A larger colour image.
    PutImage(input, COLOR_MODEL_RGB, 50, 40, 3, [](int, int, int c) { return 100 + c; });
    ASSERT_TRUE(block.Execute());
    auto& matrix = dynamic_cast<IMatrix<double>&>(*block.Output("output_matrix"));
    ASSERT_EQ(matrix.GetRows(), 3);
    EXPECT_EQ(matrix.GetValue(2, 102), 1.0);
    // A 16-bit image: Init fails without a message.
    DrivenBlock wide("Histogram");
    PutImage(wide.Feed("input_image", "image", "base"), COLOR_MODEL_BW, 4, 4, 1, nullptr, 0, PIXEL_MODEL_16U);
    EXPECT_FALSE(wide.Start());
    EXPECT_THAT(wide.messages, ElementsAre("3: Block base::Histogram: error in method Init\n"));
}

// ---- ImageToMatrix ----------------------------------------------------------------

TEST(ImageToMatrix, TheWorkedExamples)
{
    DrivenBlock block("image_to_matrix");
    IDatatype* input = block.Feed("input_image", "image", "base");
    PutImage(input, COLOR_MODEL_RGB, 4, 2, 3, [](int x, int y, int c) { return 100 * y + 10 * x + c; });
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    auto& matrix = dynamic_cast<IMatrix<std::int32_t>&>(*block.Output("output_matrix"));
    ASSERT_EQ(matrix.GetRows(), 2);
    ASSERT_EQ(matrix.GetCols(), 12);
    EXPECT_THAT(std::vector<std::int32_t>(matrix.GetRowData(0), matrix.GetRowData(0) + 12),
                ElementsAre(0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 31, 32));
    EXPECT_EQ(matrix.GetValue(1, 11), 132);

    // 16-bit samples keep their values; a float image and YUYV post their warnings.
    PutImage(input, COLOR_MODEL_BW, 3, 2, 1, nullptr, 0, PIXEL_MODEL_16U);
    static_cast<std::uint16_t*>(AsImage(input).GetBuffer())[2] = 65535;
    ASSERT_TRUE(block.Execute());
    auto& wide = dynamic_cast<IMatrix<std::int32_t>&>(*block.Output("output_matrix"));
    ASSERT_EQ(wide.GetCols(), 3);
    EXPECT_EQ(wide.GetValue(0, 2), 65535);
    PutImage(input, COLOR_MODEL_BW, 3, 2, 1, nullptr, 0, PIXEL_MODEL_32F);
    ASSERT_TRUE(block.Execute());
    PutImage(input, COLOR_MODEL_YUYV, 4, 2, 2, nullptr);
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(block.messages, ElementsAre("2: ImageToMatrix::Execute::64f::Integer::NumChannels::Default\n",
                                            "2: ImageToMatrix::Execute::8u::Integer::NumChannels::Default\n"));
}

// A region away from the origin lands at its own rows and columns of the
// full-size matrix, (r, c x channels + k) = sample k of pixel (c, r); the
// cells outside it keep what they held.
TEST(ImageToMatrix, ARegionAwayFromTheOriginLandsAtItsOwnColumns)
{
    DrivenBlock block("image_to_matrix");
    IDatatype* input = block.Feed("input_image", "image", "base");
    const auto sample = [](int x, int y, int c) { return (7 * x + 3 * y + c) % 251; };
    PutImage(input, COLOR_MODEL_RGB, 640, 480, 3, sample);
    ASSERT_TRUE(block.Start());
    dynamic_cast<IImageRoi&>(AsImage(input)).SetRoi({440, 200, 200, 100});
    ASSERT_TRUE(block.Execute());
    auto& matrix = dynamic_cast<IMatrix<std::int32_t>&>(*block.Output("output_matrix"));
    ASSERT_EQ(matrix.GetRows(), 480);
    ASSERT_EQ(matrix.GetCols(), 640 * 3);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            for (int c = 0; c < 3; ++c) {
                const bool inside = x >= 440 && y >= 200 && y < 300;
                wrong += matrix.GetValue(y, x * 3 + c) != (inside ? sample(x, y, c) : 0);
            }
    EXPECT_EQ(wrong, 0);
}

// ---- KeyStoneCorrection -----------------------------------------------------------

using Corners = std::array<std::array<int, 2>, 4>;

void SetCorners(DrivenBlock& block, const Corners& corners)
{
    const char* ids[] = {"param_point1", "param_point2", "param_point3", "param_point4"};
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(block.SetValue(
            ids[k], "point_2d_int", nullptr,
            [&](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(corners[k][0], corners[k][1]); }, "base"));
}

TEST(KeyStoneCorrection, TheWorkedExamples)
{
    constexpr int kW = 640;
    constexpr int kH = 480;
    const auto source = [](int x, int y, int c) { return (x * 7 + y * 13 + c * 50) & 0xFF; };
    struct Case {
        const char* name;
        Corners corners;
        std::function<std::array<int, 2>(int x, int y)> from;  // the source pixel of output (x, y)
    };
    const Case cases[] = {
        {"identity", {{{0, 0}, {kW, 0}, {kW, kH}, {0, kH}}}, [](int x, int y) { return std::array<int, 2>{x, y}; }},
        {"centre half: a 2x nearest enlargement", {{{160, 120}, {480, 120}, {480, 360}, {160, 360}}},
         [](int x, int y) { return std::array<int, 2>{160 + x / 2, 120 + y / 2}; }},
        {"corners outside: -20 is 0, W + 5 is W", {{{-20, 0}, {kW + 5, 0}, {kW + 5, kH}, {-20, kH}}},
         [](int x, int y) { return std::array<int, 2>{x, y}; }},
        {"all corners at the origin repeat one pixel", {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
         [](int, int) { return std::array<int, 2>{0, 0}; }},
        {"left corners at W and top corners at H stay inside", {{{kW, kH}, {kW, kH}, {kW, kH}, {kW, kH}}},
         [](int, int) { return std::array<int, 2>{kW - 1, kH - 1}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("keystone");
        IDatatype* input = block.Feed("input_image", "image", "base");
        PutImage(input, COLOR_MODEL_BGR, kW, kH, 3, source);
        SetCorners(block, c.corners);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IImage& output = AsImage(block.Output("output_image"));
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto [sx, sy] = c.from(x, y);
                for (int ch = 0; ch < 3; ++ch)
                    wrong += At8u(output, 3, x, y, ch) != source(sx, sy, ch);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(KeyStoneCorrection, CornersChangedWhileRunningAndAnInputOfAnotherSize)
{
    DrivenBlock block("keystone");
    IDatatype* input = block.Feed("input_image", "image", "base");
    PutImage(input, COLOR_MODEL_BW, 8, 8, 1, [](int x, int y, int) { return 8 * y + x; });
    SetCorners(block, {{{0, 0}, {8, 0}, {8, 8}, {0, 8}}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(At8u(AsImage(block.Output("output_image")), 1, 7, 7, 0), 63);
    SetBlockRunning(block, true);
    SetCorners(block, {{{8, 8}, {8, 8}, {8, 8}, {8, 8}}});
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(At8u(AsImage(block.Output("output_image")), 1, 0, 0, 0), 63);
    // A smaller image: the table is built again for it (the corners are taken into it).
    PutImage(input, COLOR_MODEL_BW, 3, 2, 1, [](int x, int y, int) { return 3 * y + x; });
    ASSERT_TRUE(block.Execute());
    IImage& output = AsImage(block.Output("output_image"));
    ASSERT_EQ(output.GetWidth(), 3);
    EXPECT_EQ(At8u(output, 1, 0, 0, 0), 5);
    // A float image: only stamped.
    PutImage(input, COLOR_MODEL_BW, 3, 2, 1, nullptr, 0, PIXEL_MODEL_32F);
    block.Renewed("output_image");
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("output_image"));
    SetBlockRunning(block, false);
    EXPECT_THAT(block.messages, IsEmpty());
}

// ---- MagicMirror ------------------------------------------------------------------

struct Weights {
    double neutral, diablo, fish, vortex;
};

// The output of the mirror for an image of the size and channels.
std::vector<std::uint8_t> Mirrored(const Weights& w, int width, int height, int channels, const Samples& samples,
                                   std::vector<std::string>* messages = nullptr)
{
    DrivenBlock block("MagicMirror");
    IDatatype* input = block.Feed("input_image", "image", "base");
    PutImage(input, channels == 1 ? COLOR_MODEL_BW : COLOR_MODEL_RGB, width, height, channels, samples);
    EXPECT_TRUE(block.SetDouble("neutral", w.neutral));
    EXPECT_TRUE(block.SetDouble("diablo", w.diablo));
    EXPECT_TRUE(block.SetDouble("fish", w.fish));
    EXPECT_TRUE(block.SetDouble("vortex", w.vortex));
    std::vector<std::uint8_t> pixels;
    if (block.Start() && block.Execute()) {
        IImage& output = AsImage(block.Output("input_image"));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * channels; ++x)
                pixels.push_back(static_cast<const std::uint8_t*>(output.GetBuffer())[y * output.GetStep() + x]);
    }
    if (messages)
        *messages = block.messages;
    return pixels;
}

TEST(MagicMirror, TheWorkedExamples)
{
    constexpr int kW = 40;
    constexpr int kH = 30;
    const auto source = [](int x, int y, int c) { return (x * 5 + y * 11 + c * 60) & 0xFF; };
    std::vector<std::uint8_t> original;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW * 3; ++x)
            original.push_back(static_cast<std::uint8_t>(source(x / 3, y, x % 3)));
    EXPECT_EQ(Mirrored({1, 0, 0, 0}, kW, kH, 3, source), original) << "defaults: identity";
    EXPECT_EQ(Mirrored({0, 0, 0, 0}, kW, kH, 3, source), original) << "all zero: identity";
    EXPECT_EQ(Mirrored({1, 5, 3, 2}, kW, kH, 3, source), original) << "neutral 1: the others have no effect";
    EXPECT_EQ(Mirrored({0, 0, 2, 0}, kW, kH, 3, source), Mirrored({0, 0, 1, 0}, kW, kH, 3, source))
        << "a fish weight alone normalises to 1";
    EXPECT_NE(Mirrored({0, 0, 1, 0}, kW, kH, 3, source), original);
    EXPECT_NE(Mirrored({0, 0, 0, 1}, kW, kH, 3, source), original);
    // Diablo shifts along rows only; the centre row and column stay.
    const std::vector<std::uint8_t> diablo = Mirrored({0, 1, 0, 0}, kW, kH, 3, source);
    ASSERT_EQ(diablo.size(), original.size());
    for (int x = 0; x < kW * 3; ++x)
        EXPECT_EQ(diablo[(kH / 2) * kW * 3 + x], original[(kH / 2) * kW * 3 + x]) << x;
    for (int y = 0; y < kH; ++y)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(diablo[y * kW * 3 + (kW / 2) * 3 + c], original[y * kW * 3 + (kW / 2) * 3 + c]) << y;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Every output pixel comes from its own row.
            bool found = false;
            for (int sx = 0; sx < kW && !found; ++sx)
                found = std::memcmp(&diablo[(y * kW + x) * 3], &original[(y * kW + sx) * 3], 3) == 0;
            ASSERT_TRUE(found) << x << "," << y;
        }
    // A grey image is remapped too.
    const auto grey = [](int x, int y, int) { return x + 40 * y; };
    std::vector<std::uint8_t> greyOriginal;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            greyOriginal.push_back(static_cast<std::uint8_t>(grey(x, y, 0)));
    EXPECT_EQ(Mirrored({1, 0, 0, 0}, 6, 6, 1, grey), greyOriginal);
}

TEST(MagicMirror, WeightsThatGiveNoMixAreRefusedAndTheMixKept)
{
    std::vector<std::string> messages;
    const auto flat = [](int x, int, int) { return x; };
    EXPECT_TRUE(Mirrored({2, 2, 0, 0}, 8, 8, 1, flat, &messages).empty());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "3: MagicMirror: the weights 2, 2, 0, 0 give no mix (their normalising sum is 0).\n");

    DrivenBlock block("MagicMirror");
    IDatatype* input = block.Feed("input_image", "image", "base");
    PutImage(input, COLOR_MODEL_BW, 8, 8, 1, flat);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    SetBlockRunning(block, true);
    ASSERT_TRUE(block.SetDouble("neutral", 2.0));
    ASSERT_TRUE(block.SetDouble("diablo", 2.0));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(At8u(AsImage(block.Output("input_image")), 1, 7, 0, 0), 7) << "the identity is kept";
    EXPECT_THAT(block.messages,
                ElementsAre("3: MagicMirror: the weights 2, 2, 0, 0 give no mix (their normalising sum is 0).\n"));
    // A larger image while running: the maps are made again for it.
    PutImage(input, COLOR_MODEL_RGB, 21, 13, 3, [](int x, int, int) { return x; });
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(AsImage(block.Output("input_image")).GetWidth(), 21);
    EXPECT_EQ(At8u(AsImage(block.Output("input_image")), 3, 20, 12, 1), 20);
    SetBlockRunning(block, false);
}

// ---- ExtractImageField ------------------------------------------------------------

TEST(ExtractImageField, TheWorkedExamples)
{
    struct Case {
        const char* name;
        std::int32_t field;
        int width, height;
        int outputHeight;
    };
    const Case cases[] = {
        {"720 x 576 even", 0, 720, 576, 288},
        {"720 x 576 odd starts at row 1", 1, 720, 576, 288},
        {"odd rows: the even field loses the last", 0, 6, 5, 2},
        {"odd rows, odd field", 1, 6, 5, 2},
    };
    const auto source = [](int x, int y, int c) { return (3 * x + 7 * y + c) & 0xFF; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("ImageExtractEvenOdd");
        IDatatype* input = block.Feed("input_image", "image", "base");
        PutImage(input, COLOR_MODEL_RGB, c.width, c.height, 3, source);
        ASSERT_TRUE(block.SetInt("param_extract", c.field));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IImage& output = AsImage(block.Output("output_image"));
        ASSERT_EQ(output.GetWidth(), c.width);
        ASSERT_EQ(output.GetHeight(), c.outputHeight);
        int wrong = 0;
        for (int y = 0; y < c.outputHeight; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    wrong += At8u(output, 3, x, y, ch) != source(x, 2 * y + c.field, ch);
        EXPECT_EQ(wrong, 0);
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(ExtractImageField, OtherModelsAndAnInputOfAnotherSize)
{
    DrivenBlock block("ImageExtractEvenOdd");
    IDatatype* input = block.Feed("input_image", "image", "base");
    PutImage(input, COLOR_MODEL_BW, 4, 4, 1, nullptr, 0, PIXEL_MODEL_16U);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(block.messages, IsEmpty());
    // A four-channel input is copied field by field too, alpha with it.
    PutImage(input, COLOR_MODEL_RGBA, 4, 4, 4, [](int x, int y, int c) { return 1 + x + 4 * y + 16 * c; });
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(block.messages, IsEmpty());
    {
        IImage& fields = AsImage(block.Output("output_image"));
        ASSERT_EQ(fields.GetHeight(), 2);
        int wrong = 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    wrong += At8u(fields, 4, x, y, ch) != 1 + x + 4 * (2 * y) + 16 * ch;
        EXPECT_EQ(wrong, 0);
    }
    PutImage(input, COLOR_MODEL_YUYV, 8, 7, 2, nullptr);
    IImage& packed = AsImage(input);
    for (int y = 0; y < 7; ++y)
        for (int i = 0; i < 16; ++i)
            static_cast<std::uint8_t*>(packed.GetBuffer())[y * packed.GetStep() + i] =
                static_cast<std::uint8_t>(y * 16 + i);
    ASSERT_TRUE(block.SetInt("param_extract", 1));
    ASSERT_TRUE(block.Execute());
    IImage& output = AsImage(block.Output("output_image"));
    ASSERT_EQ(output.GetHeight(), 3);
    EXPECT_EQ(static_cast<const std::uint8_t*>(output.GetBuffer())[2 * output.GetStep() + 15], 5 * 16 + 15);
}

// ---- ImageSplit -------------------------------------------------------------------

TEST(ImageSplit, TheWorkedExamples)
{
    constexpr int kW = 640;
    constexpr int kH = 12;
    const auto source = [](int x, int y, int c) { return 1 + ((x + 5 * y + c) % 250); };
    struct Case {
        const char* name;
        std::int32_t mode, outputs, position;
        bool rightTop, leftBottom;  // written
        int split;                  // the column (row) where the input's part changes
    };
    const Case cases[] = {
        {"columns at 100, both", 0, 3, 100, true, true, 100},
        {"rows at 5, both", 1, 3, 5, true, true, 5},
        {"left/bottom only", 0, 2, 100, false, true, 100},
        {"right/top only", 0, 1, 100, true, false, 100},
        {"none", 0, 0, 100, false, false, 100},
        {"a negative position is 0", 0, 3, -5, true, true, 0},
        {"a position past the width is the width", 0, 3, 700, true, true, kW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("Split");
        IDatatype* input = block.Feed("input_image", "image", "base");
        PutImage(input, COLOR_MODEL_BGR, kW, kH, 3, source);
        ASSERT_TRUE(block.SetInt("param_mode", c.mode));
        ASSERT_TRUE(block.SetInt("param_outs", c.outputs));
        ASSERT_TRUE(block.SetInt("param_pos", c.position));
        ASSERT_TRUE(block.Start());
        block.Renewed("output_image_rt");
        block.Renewed("output_image_lb");
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.Renewed("output_image_rt"), c.rightTop);
        EXPECT_EQ(block.Renewed("output_image_lb"), c.leftBottom);
        for (const char* id : {"output_image_rt", "output_image_lb"}) {
            const bool first = std::string(id) == "output_image_rt";
            if (!(first ? c.rightTop : c.leftBottom))
                continue;
            SCOPED_TRACE(id);
            IImage& output = AsImage(block.Output(id));
            int wrong = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const bool before = (c.mode == 0 ? x : y) < c.split;
                    for (int ch = 0; ch < 3; ++ch)
                        wrong += At8u(output, 3, x, y, ch) != (before == first ? source(x, y, ch) : 0);
                }
            EXPECT_EQ(wrong, 0);
            ROI_2D_INT roi{};
            output.GetRoi(&roi);
            EXPECT_EQ(roi, (ROI_2D_INT{0, 0, kW, kH}));
        }
        ROI_2D_INT roi{};
        AsImage(input).GetRoi(&roi);
        EXPECT_EQ(roi, (ROI_2D_INT{0, 0, kW, kH})) << "the input's region is put back";
    }
}

// ---- ImageGetDescription ----------------------------------------------------------

TEST(ImageGetDescription, TheWorkedExamples)
{
    struct Case {
        const char* name;
        std::int32_t colorModel, pixelModel;
        std::int32_t index;
        std::int32_t value;
    };
    const Case cases[] = {
        {"width", COLOR_MODEL_BW, PIXEL_MODEL_8U, 0, 6},
        {"height", COLOR_MODEL_BW, PIXEL_MODEL_8U, 1, 4},
        {"16-bit signed depth", COLOR_MODEL_BW, PIXEL_MODEL_16S, 2, 16},
        {"float depth", COLOR_MODEL_BW, PIXEL_MODEL_32F, 2, 32},
        {"ARGB alpha", COLOR_MODEL_ARGB, PIXEL_MODEL_8U, 5, 0},
        {"ARGB channels", COLOR_MODEL_ARGB, PIXEL_MODEL_8U, 3, 4},
        {"RGBA alpha", COLOR_MODEL_RGBA, PIXEL_MODEL_8U, 5, 1},
        {"RGBA channels", COLOR_MODEL_RGBA, PIXEL_MODEL_8U, 3, 4},
        {"I420 channels", COLOR_MODEL_I420, PIXEL_MODEL_8U, 3, 3},
        {"colour model", COLOR_MODEL_HSV, PIXEL_MODEL_8U, 4, COLOR_MODEL_HSV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("image_getdescription");
        EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("out_sing_info"));
        IDatatype* input = block.Feed("input_image", "image", "base");
        PutImage(input, c.colorModel, 6, 4, 1, nullptr, 0, c.pixelModel);
        ASSERT_TRUE(block.SetInt("single_information", c.index));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("out_sing_info")).GetValue(), c.value);
    }
    DrivenBlock block("image_getdescription");
    IDatatype* input = block.Feed("input_image", "image", "base");
    PutImage(input, COLOR_MODEL_BGR, 6, 4, 3, nullptr);
    ASSERT_TRUE(block.SetInt("single_information", 6));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("out_sing_info")).GetValue(), AsImage(input).GetStep());
}

TEST(ImageGetDescription, ItsOutputsFollowItsModeAndSwitches)
{
    DrivenBlock block("image_getdescription");
    ASSERT_TRUE(block.SetInt("description_output_mode", 1));
    EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("out_mult_sizx", "out_mult_sizy"));
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetBool("par_mult_step", true));
    ASSERT_TRUE(block.SetBool("par_mult_achn", true));
    EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("out_mult_sizx", "out_mult_sizy", "out_mult_step", "out_mult_Achn"));
    ASSERT_TRUE(block.SetBool("par_mult_sizx", false));
    EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("out_mult_sizy", "out_mult_step", "out_mult_Achn"));
    EXPECT_EQ(block.signatureChanges, 4);

    IDatatype* input = block.Feed("input_image", "image", "base");
    PutImage(input, COLOR_MODEL_RGBA, 6, 4, 4, nullptr);
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("out_mult_sizy")).GetValue(), 4);
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("out_mult_Achn")).GetValue(), 1);
    // The upstream image changes its size: the next activation tells it.
    PutImage(input, COLOR_MODEL_RGBA, 60, 40, 4, nullptr);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("out_mult_sizy")).GetValue(), 40);
    block.Finish();

    // Back to one field: the index starts at 0 (the width).
    ASSERT_TRUE(block.SetInt("description_output_mode", 0));
    EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("out_sing_info"));
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("out_sing_info")).GetValue(), 60);
    // The field chosen while running changes no pin.
    SetBlockRunning(block, true);
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("single_information", 1));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("out_sing_info")).GetValue(), 40);
    EXPECT_EQ(block.signatureChanges, changes);
    SetBlockRunning(block, false);
}

TEST(ImageGetDescription, AnUnlinkedInputFailsInit)
{
    DrivenBlock block("image_getdescription");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages[0].substr(0, 3), "0: ");
}

}  // namespace image_blocks_test
