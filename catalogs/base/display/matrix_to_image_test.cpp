// MapMatrixToImage made by class id and driven through its hooks: the worked
// samples of its working image read back through an HSV output of the same
// size, the constants and their saturation, the refused ranges, the enabled
// constants per mode, matrices whose size changes, and a picture written to a
// PNG file for a person to look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files/screenshot_path.h"
#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IMatrix.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace matrix_to_image_test {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kHsvItem = 8;
constexpr std::int32_t kRgbItem = 1;

IImage& AsImage(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

// A 1 x n matrix of the values on the block's input.
void PutRow(DrivenBlock& block, const std::vector<double>& values)
{
    IDatatype* matrix = block.FeedMatrix("InputMatrix", "double-matrix", 1, std::int32_t(values.size()));
    dynamic_cast<IMatrix<double>&>(*matrix).SetData(values.data());
    Renew(matrix);
}

// Sample (x, channel) of row 0 of an image of `channels` samples of T.
template <class T>
T SampleAt(IImage& image, int channels, int x, int channel)
{
    return static_cast<const T*>(image.GetBuffer())[x * channels + channel];
}

struct SampleCase {
    const char* what;
    std::int32_t mode;
    bool scale;
    std::vector<double> values;
    std::vector<int> mapped;  // the mapped channel's samples
    double constant = 1.0;    // H, S, V
    int constantSample = 255; // the first constant channel's sample
};

TEST(MatrixToImage, TheWorkedSamplesAt8Bits)
{
    const SampleCase cases[] = {
        {"hue from 0..1", 0, true, {-1, 0, 0.5, 1, 2}, {0, 0, 127, 255, 255}},
        {"unscaled values saturate and truncate", 0, false, {300, -5, 2.9}, {255, 0, 2}},
        {"saturation mapped, hue 0.5", 1, true, {0.25}, {63}, 0.5, 127},
        {"hue above 1 saturates", 1, true, {1.0}, {255}, 200.0, 255},
        {"value mapped, hue 1", 2, true, {0.0}, {0}, 1.0, 255},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenBlock block("MatrixDisplay");
        PutRow(block, c.values);
        const std::int32_t n = std::int32_t(c.values.size());
        ASSERT_TRUE(block.SetInt("color_model", kHsvItem));
        ASSERT_TRUE(block.SetInt("Width", n));
        ASSERT_TRUE(block.SetInt("Height", 1));
        ASSERT_TRUE(block.SetInt("Mode", c.mode));
        ASSERT_TRUE(block.SetBool("Scale", c.scale));
        if (c.mode != 0) {
            ASSERT_TRUE(block.SetDouble("H", c.constant));
        }
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IImage& output = AsImage(block.Output("OutputImage"));
        ASSERT_EQ(output.GetColorModel(), COLOR_MODEL_HSV);
        ASSERT_EQ(output.GetWidth(), n);
        for (int x = 0; x < n; ++x) {
            EXPECT_EQ(SampleAt<std::uint8_t>(output, 3, x, c.mode), c.mapped[std::size_t(x)]) << x;
            for (int channel = 0; channel < 3; ++channel)
                if (channel != c.mode) {
                    EXPECT_EQ(SampleAt<std::uint8_t>(output, 3, x, channel), channel == 0 ? c.constantSample : 255);
                }
        }
        EXPECT_TRUE(block.Renewed("OutputImage"));
    }
}

TEST(MatrixToImage, FullScaleOfTheWiderSamples)
{
    struct Case {
        std::int32_t pixelModel;
        double full;
    };
    for (const Case& c : {Case{PIXEL_MODEL_16U, 65025}, Case{PIXEL_MODEL_16S, 32640}, Case{PIXEL_MODEL_32F, 1.0}}) {
        SCOPED_TRACE(c.pixelModel);
        DrivenBlock block("MatrixDisplay");
        PutRow(block, {0.5, 1.0});
        ASSERT_TRUE(block.SetInt("color_model", kHsvItem));
        ASSERT_TRUE(block.SetInt("pixel_model", c.pixelModel));
        ASSERT_TRUE(block.SetInt("Width", 2));
        ASSERT_TRUE(block.SetInt("Height", 1));
        ASSERT_TRUE(block.SetInt("Mode", 1));
        ASSERT_TRUE(block.SetDouble("H", 1.0));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IImage& output = AsImage(block.Output("OutputImage"));
        ASSERT_EQ(output.GetPixelModel(), c.pixelModel);
        const auto at = [&](int x, int channel) -> double {
            if (c.pixelModel == PIXEL_MODEL_16U)
                return SampleAt<std::uint16_t>(output, 3, x, channel);
            if (c.pixelModel == PIXEL_MODEL_16S)
                return SampleAt<std::int16_t>(output, 3, x, channel);
            return SampleAt<float>(output, 3, x, channel);
        };
        EXPECT_EQ(at(0, 0), c.full);  // the hue constant 1.0
        EXPECT_EQ(at(1, 1), c.full);  // the mapped 1.0
        EXPECT_EQ(at(0, 1), c.pixelModel == PIXEL_MODEL_32F ? 0.5 : std::trunc(c.full / 2));
    }
}

// The wider pixel models into the colour models made of RGB: the block turns
// its HSV samples into RGB of the same full scale, so red, green and blue of
// hues 0, 1/3 and 2/3 come out in every model (the image has no HSV
// conversion of 16-bit and float samples of its own).
TEST(MatrixToImage, TheWiderModelsGiveColourOutputs)
{
    struct Case {
        std::int32_t pixelModel;
        double full;
        double tolerance;
    };
    struct Model {
        std::int32_t item, channels;
        std::vector<int> order;  // where red, green and blue lie in a pixel; empty: grey
    };
    const Model models[] = {
        {1, 3, {0, 1, 2}},   // RGB
        {2, 3, {2, 1, 0}},   // BGR
        {0, 1, {}},          // BW
        {9, 4, {0, 1, 2}},   // RGBA
    };
    // The mapped hue is truncated to a sample: a few units off the sector's edge.
    for (const Case& c : {Case{PIXEL_MODEL_16U, 65025, 33}, Case{PIXEL_MODEL_16S, 32640, 17}, Case{PIXEL_MODEL_32F, 1.0, 1e-5}})
        for (const Model& m : models) {
            SCOPED_TRACE(std::to_string(c.pixelModel) + " item " + std::to_string(m.item));
            DrivenBlock block("MatrixDisplay");
            PutRow(block, {0.0, 1.0 / 3.0, 2.0 / 3.0});
            ASSERT_TRUE(block.SetInt("color_model", m.item));
            ASSERT_TRUE(block.SetInt("pixel_model", c.pixelModel));
            ASSERT_TRUE(block.SetInt("Width", 3));
            ASSERT_TRUE(block.SetInt("Height", 1));
            ASSERT_TRUE(block.Start());
            ASSERT_TRUE(block.Execute());
            EXPECT_TRUE(block.messages.empty()) << block.messages.front();
            IImage& output = AsImage(block.Output("OutputImage"));
            ASSERT_EQ(output.GetPixelModel(), c.pixelModel);
            const auto at = [&](int x, int channel) -> double {
                if (c.pixelModel == PIXEL_MODEL_16U)
                    return SampleAt<std::uint16_t>(output, m.channels, x, channel);
                if (c.pixelModel == PIXEL_MODEL_16S)
                    return SampleAt<std::int16_t>(output, m.channels, x, channel);
                return SampleAt<float>(output, m.channels, x, channel);
            };
            for (int x = 0; x < 3; ++x) {
                if (m.order.empty()) {
                    const double grey[3] = {0.299, 0.587, 0.114};
                    EXPECT_NEAR(at(x, 0), grey[x] * c.full, c.tolerance + c.full * 1e-3) << x;
                    continue;
                }
                for (int colour = 0; colour < 3; ++colour)
                    EXPECT_NEAR(at(x, m.order[colour]), colour == x ? c.full : 0.0, c.tolerance) << x << " " << colour;
                if (m.channels == 4) {
                    EXPECT_NEAR(at(x, 3), c.full, c.tolerance);
                }
            }
        }
}

TEST(MatrixToImage, TheRangeStaysOrdered)
{
    DrivenBlock block("MatrixDisplay");
    EXPECT_FALSE(block.SetDouble("Min", 1.0));
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_NE(block.messages[0].find("The provided minimum is greater than the provided maximum"), std::string::npos);
    EXPECT_FALSE(block.SetDouble("Max", -2.0));
    EXPECT_NE(block.messages.back().find("The provided maximum is lower than the provided minimum"), std::string::npos);
    EXPECT_TRUE(block.SetDouble("Min", 0.5));
    EXPECT_TRUE(block.SetDouble("Max", 0.75));
}

TEST(MatrixToImage, TheMappedChannelsConstantIsDisabled)
{
    DrivenBlock block("MatrixDisplay");
    auto* parameters = Pins(block.Block()).GetParameters();
    EXPECT_FALSE(parameters->GetItem("H")->IsEnabled());
    EnabledEvents events(block.Block());
    ASSERT_TRUE(block.SetInt("Mode", 2));
    EXPECT_EQ(events.events, (std::vector<std::string>{"H+", "S+", "V-", "A+"}));
    EXPECT_TRUE(parameters->GetItem("H")->IsEnabled());
    EXPECT_FALSE(parameters->GetItem("V")->IsEnabled());
    ASSERT_TRUE(block.SetInt("Mode", 1));
    EXPECT_FALSE(parameters->GetItem("S")->IsEnabled());
}

TEST(MatrixToImage, MatricesOfOtherSizesAndEmptyOnes)
{
    DrivenBlock block("MatrixDisplay");
    IDatatype* matrix = block.FeedMatrix("InputMatrix", "double-matrix", 2, 3);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IImage& output = AsImage(block.Output("OutputImage"));
    EXPECT_EQ(output.GetWidth(), 352);
    EXPECT_EQ(output.GetHeight(), 288);
    EXPECT_EQ(output.GetColorModel(), COLOR_MODEL_RGB);
    EXPECT_TRUE(block.Renewed("OutputImage"));
    // A larger matrix while running: all of it is drawn, nothing read past it.
    matrix->Done();
    matrix->Init(MatrixInitInfo("double-matrix", 40, 50).get());
    Renew(matrix);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("OutputImage"));
    // An empty matrix: an error, and the output keeps its frame.
    matrix->Done();
    matrix->Init(MatrixInitInfo("double-matrix", 0, 5).get());
    Renew(matrix);
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("OutputImage"));
    ASSERT_FALSE(block.messages.empty());
    EXPECT_NE(block.messages.back().find("no entries (0 x 5)"), std::string::npos);
    block.Finish();

    DrivenBlock empty("MatrixDisplay");
    empty.FeedMatrix("InputMatrix", "double-matrix", 3, 0);
    EXPECT_FALSE(empty.Start());
}

TEST(MatrixToImage, ModelsThatHsvDoesNotConvertIntoGoThroughRgb)
{
    DrivenBlock block("MatrixDisplay");
    PutRow(block, {0.0, 0.5, 1.0});
    ASSERT_TRUE(block.SetInt("color_model", 0));  // BW
    ASSERT_TRUE(block.SetInt("Width", 3));
    ASSERT_TRUE(block.SetInt("Height", 1));
    ASSERT_TRUE(block.SetInt("Mode", 2));  // the values on V
    ASSERT_TRUE(block.SetDouble("S", 0.0));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IImage& output = AsImage(block.Output("OutputImage"));
    ASSERT_EQ(output.GetColorModel(), COLOR_MODEL_BW);
    EXPECT_EQ(SampleAt<std::uint8_t>(output, 1, 0, 0), 0);
    EXPECT_NEAR(SampleAt<std::uint8_t>(output, 1, 1, 0), 127, 1);
    EXPECT_EQ(SampleAt<std::uint8_t>(output, 1, 2, 0), 255);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    // A block downstream changed the output's format in place: it is made grey again.
    auto other = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
    other->SetColorModel(COLOR_MODEL_BGR);
    other->SetPixelModel(PIXEL_MODEL_8U);
    other->SetWidth(5);
    other->SetHeight(4);
    output.Done();
    output.Init(other.get());
    Renew(Pins(block.Block()).GetInputs()->GetItem("InputMatrix")->GetDatatype());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(output.GetColorModel(), COLOR_MODEL_BW);
    EXPECT_EQ(output.GetWidth(), 3);
    EXPECT_EQ(SampleAt<std::uint8_t>(output, 1, 2, 0), 255);
}

// A hue ramp over rows of falling value, as RGB, written to a PNG file (kept
// in QEV_SCREENSHOT_DIR when set, for a person to look at).
TEST(MatrixToImage, AHueRampAsAPicture)
{
    constexpr int kRows = 16, kCols = 64;
    DrivenBlock block("MatrixDisplay");
    IDatatype* input = block.FeedMatrix("InputMatrix", "double-matrix", kRows, kCols);
    std::vector<double> values(kRows * kCols);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            values[std::size_t(r * kCols + c)] = double(c) / (kCols - 1);
    dynamic_cast<IMatrix<double>&>(*input).SetData(values.data());
    ASSERT_TRUE(block.SetInt("color_model", kRgbItem));
    ASSERT_TRUE(block.SetInt("Width", 256));
    ASSERT_TRUE(block.SetInt("Height", 64));
    ASSERT_TRUE(block.SetDouble("S", 0.8));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IImage& output = AsImage(block.Output("OutputImage"));
    // Hue 0 is red, a third of the way green, two thirds blue.
    const auto* rgb = static_cast<const std::uint8_t*>(output.GetBuffer());
    const auto pixel = [&](int x) { return rgb + 32 * output.GetStep() + x * 3; };
    EXPECT_GT(pixel(0)[0], 200);
    EXPECT_LT(pixel(0)[1], 80);
    EXPECT_GT(pixel(85)[1], 200);
    EXPECT_GT(pixel(171)[2], 200);
    tqc::testing::TestFolder folder;
    std::string path = tqc::testing::ScreenshotPath("matrix_to_image.png");
    if (path.empty())
        path = folder / "matrix_to_image.png";
    dynamic_cast<IImageExchangeFormat&>(output).SaveFile(IMAGE_FORMAT_PNG, 0, path.c_str());
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace matrix_to_image_test
