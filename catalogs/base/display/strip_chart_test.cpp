// The strip-chart blocks of QevBase (ImageMatrixGraph, ImageAudioDisplay)
// made by class id and driven through their hooks on small images: the strip
// geometry of the worked examples, the grid, the traces' pixels, the texts'
// presence, other image formats, and inputs whose size changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "common/files/screenshot_path.h"
#include "qev/IImage.h"
#include "qev/IMatrix.h"
#include "sdk/testing/catalog_kernel.h"

namespace strip_chart_test {

using namespace Qev;
using namespace Qev::testing;

struct Bgr {
    int b, g, r;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};
constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kGreen{0, 255, 0};
constexpr Bgr kGrey{40, 40, 40};

IImage& AsImage(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

// The background on the image input, in that layout, all one grey.
void PutBackground(IDatatype* input, std::int32_t colorModel, int width, int height)
{
    auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
    info->SetColorModel(colorModel);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetWidth(width);
    info->SetHeight(height);
    info->SetStepSize(0);
    IImage& image = AsImage(input);
    image.Done();
    image.Init(info.get());
    auto* bytes = static_cast<std::uint8_t*>(image.GetBuffer());
    std::fill(bytes, bytes + std::size_t(image.GetStep()) * height, std::uint8_t(40));
    Renew(input);
}

Bgr PixelOf(IImage& image, int x, int y)
{
    const int size = image.GetColorModel() == COLOR_MODEL_BGRA ? 4 : 3;
    const auto* p = static_cast<const std::uint8_t*>(image.GetBuffer()) + y * image.GetStep() + x * size;
    if (image.GetColorModel() == COLOR_MODEL_RGB)
        return {p[2], p[1], p[0]};
    return {p[0], p[1], p[2]};
}

// For a person to look at: the picture kept in QEV_SCREENSHOT_DIR when set.
void Keep(IImage& image, const std::string& name)
{
    if (const std::string path = tqc::testing::ScreenshotPath(name); !path.empty())
        dynamic_cast<IImageExchangeFormat&>(image).SaveFile(IMAGE_FORMAT_PNG, 0, path.c_str());
}

// Counts the pixels of the rectangle that pass the check.
int Count(IImage& image, int x0, int y0, int x1, int y1, const std::function<bool(Bgr)>& check)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += check(PixelOf(image, x, y));
    return n;
}
bool Reddish(Bgr p) { return p.r > 150 && p.g < 100 && p.b < 100; }
bool Whitish(Bgr p) { return p.r > 150 && p.g > 150 && p.b > 150; }

// A 1 x n or n x 1 ... matrix of channels on the table input (channels as rows
// unless `asColumns`).
void PutTable(IDatatype* input, const std::vector<std::vector<double>>& channels, bool asColumns)
{
    const std::int32_t n = std::int32_t(channels.size()), s = std::int32_t(channels[0].size());
    input->Done();
    input->Init(MatrixInitInfo("double-matrix", asColumns ? s : n, asColumns ? n : s).get());
    auto& matrix = dynamic_cast<IMatrix<double>&>(*input);
    for (std::int32_t c = 0; c < n; ++c)
        for (std::int32_t i = 0; i < s; ++i)
            matrix.SetValue(asColumns ? i : c, asColumns ? c : i, channels[std::size_t(c)][std::size_t(i)]);
    Renew(input);
}

std::vector<double> Sine(int samples, double cycles)
{
    std::vector<double> v(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        v[std::size_t(i)] = std::sin(2 * M_PI * cycles * i / samples);
    return v;
}

// Rows that are white across the plot (grid lines).
void ExpectGridRows(IImage& image, const std::vector<int>& rows, int from)
{
    for (int y : rows) {
        EXPECT_EQ(PixelOf(image, from, y), kWhite) << "row " << y;
        EXPECT_EQ(PixelOf(image, image.GetWidth() - 1, y), kWhite) << "row " << y;
    }
}

// ---- ImageMatrixGraph -------------------------------------------------------------

struct TableRun {
    DrivenBlock block{"DrawTable"};
    IDatatype* image = block.Feed("InputImage", "image", "base");
    IDatatype* table = block.Feed("InputData00", "double-matrix");
};

TEST(TableDrawing, TwoChannelsOn640x480)
{
    std::vector<std::vector<std::uint8_t>> pictures;
    for (bool asColumns : {false, true}) {
        SCOPED_TRACE(asColumns);
        TableRun run;
        PutBackground(run.image, COLOR_MODEL_BGR, 640, 480);
        PutTable(run.table, {Sine(500, 2), Sine(500, 5)}, asColumns);
        ASSERT_TRUE(run.block.Start());
        ASSERT_TRUE(run.block.Execute());
        IImage& out = AsImage(run.block.Output("OutputImage"));
        ASSERT_EQ(out.GetWidth(), 640);
        ASSERT_EQ(out.GetColorModel(), COLOR_MODEL_BGR);
        // f = 212, g = 18: boxes at rows 18 and 248, their middles and bottoms.
        ExpectGridRows(out, {18, 124, 230, 248, 354, 460}, 20);
        EXPECT_EQ(PixelOf(out, 19, 18), kGrey);
        for (int y = 18; y <= 230; ++y)
            ASSERT_EQ(PixelOf(out, 28, y), kWhite) << y;
        EXPECT_EQ(PixelOf(out, 28, 240), kGrey);
        // Quarter rows: solid 23..27, dashed from 28 where x / 2 is odd.
        EXPECT_EQ(PixelOf(out, 23, 18 + 53), kWhite);
        EXPECT_EQ(PixelOf(out, 30, 18 + 53), kWhite);
        EXPECT_EQ(PixelOf(out, 32, 18 + 53), kGrey);
        // Each box's trace spans it: green at its top and bottom rows (the
        // extremes of each sine), nowhere outside the boxes.
        const auto green = [](Bgr p) { return p.g > 100 && p.r < 100 && p.b < 100; };
        EXPECT_GT(Count(out, 29, 18, 640, 231, green), 612);
        EXPECT_GT(Count(out, 29, 248, 640, 461, green), 612);
        EXPECT_EQ(Count(out, 0, 231, 640, 248, green), 0);
        EXPECT_EQ(Count(out, 0, 461, 640, 480, green), 0);
        // Captions in red at (38, top + 10); the scale in white left of the axis.
        EXPECT_GT(Count(out, 38, 24, 100, 44, Reddish), 10);
        EXPECT_GT(Count(out, 38, 254, 100, 274, Reddish), 10);
        EXPECT_GT(Count(out, 0, 110, 20, 140, Whitish), 3);
        const auto* bytes = static_cast<const std::uint8_t*>(out.GetBuffer());
        Keep(out, "table_drawing.png");
        pictures.emplace_back(bytes, bytes + std::size_t(out.GetStep()) * out.GetHeight());
        // In place: the output took over the background's pixels.
        EXPECT_TRUE(run.block.Renewed("OutputImage"));
    }
    // The transposed matrix draws the same picture.
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(TableDrawing, WithoutLabelsAConstantChannelAndOtherFormats)
{
    TableRun run;
    PutBackground(run.image, COLOR_MODEL_RGB, 200, 100);
    PutTable(run.table, {std::vector<double>(50, 3.0)}, false);
    ASSERT_TRUE(run.block.SetBool("Label", false));
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.block.Execute());
    IImage& out = AsImage(run.block.Output("OutputImage"));
    ASSERT_EQ(out.GetColorModel(), COLOR_MODEL_RGB);
    // g = 4, f = 92: the box's rows 4, 50, 96 across the whole width, the axis at 0.
    ExpectGridRows(out, {4, 96}, 0);
    EXPECT_EQ(PixelOf(out, 0, 60), kWhite);
    EXPECT_EQ(Count(out, 0, 0, 200, 100, Reddish), 0);
    // The constant channel: a flat line through the middle row.
    for (int x = 1; x < 200; ++x) {
        ASSERT_EQ(PixelOf(out, x, 50).g, 255) << x;
        ASSERT_EQ(PixelOf(out, x, 49), kGrey) << x;
        ASSERT_EQ(PixelOf(out, x, 51), kGrey) << x;
    }
}

TEST(TableDrawing, ImagesTooSmallAndSizesThatChange)
{
    TableRun run;
    PutBackground(run.image, COLOR_MODEL_BGR, 28, 240);
    PutTable(run.table, {Sine(10, 1)}, false);
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.block.Execute());
    // No room for the plot beside the scale: the background passes unchanged.
    IImage& out = AsImage(run.block.Output("OutputImage"));
    EXPECT_EQ(Count(out, 0, 0, 28, 240, [](Bgr p) { return p == kGrey; }), 28 * 240);
    // A larger image and a matrix of another shape while running.
    PutBackground(run.image, COLOR_MODEL_BGR, 320, 240);
    PutTable(run.table, {Sine(1000, 3), Sine(1000, 4), Sine(1000, 1)}, true);
    ASSERT_TRUE(run.block.Execute());
    IImage& larger = AsImage(run.block.Output("OutputImage"));
    EXPECT_EQ(larger.GetWidth(), 320);
    EXPECT_GT(Count(larger, 38, 0, 100, 240, Reddish), 30);
    // Too many channels for the height: nothing drawn, nothing written outside.
    PutBackground(run.image, COLOR_MODEL_BGR, 320, 240);
    PutTable(run.table, std::vector<std::vector<double>>(60, std::vector<double>(200, 0.0)), false);
    ASSERT_TRUE(run.block.Execute());
    EXPECT_EQ(Count(AsImage(run.block.Output("OutputImage")), 0, 0, 320, 240, [](Bgr p) { return p == kGrey; }),
              320 * 240);
}

// ---- ImageAudioDisplay ------------------------------------------------------------

struct AudioRun {
    DrivenBlock block{"DrawAudio"};
    IDatatype* image = block.Feed("InputImage", "image", "base");
    IDatatype* audio = block.Feed("InputData00", "audio_buffer", "base");
};

TEST(AudioDrawing, OneChannelOn400x240)
{
    AudioRun run;
    PutBackground(run.image, COLOR_MODEL_BGR, 400, 240);
    Fill(run.audio, 44100, {std::vector<double>(441, 0.5)});
    run.audio->SetPresentationTime(1'234'500);
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.block.Execute());
    IImage& out = AsImage(run.block.Output("OutputImage"));
    // g = 20, h = 200: rows 20 to 220, the centre at 120, the axis at 28.
    ExpectGridRows(out, {20, 120, 220}, 20);
    EXPECT_EQ(PixelOf(out, 28, 150), kWhite);
    // A constant 0.5: one pure green pixel a column, at row C - h/4 = 70.
    for (int x = 29; x < 400; ++x) {
        ASSERT_EQ(PixelOf(out, x, 70), kGreen) << x;
        ASSERT_NE(PixelOf(out, x, 69), kGreen) << x;
        ASSERT_NE(PixelOf(out, x, 71), kGreen) << x;
    }
    Keep(out, "audio_drawing_constant.png");
    // The caption, the duration (10 ms) at the bottom right and the time at the left.
    EXPECT_GT(Count(out, 38, 28, 100, 44, Reddish), 10);
    EXPECT_GT(Count(out, 300, 222, 400, 240, Reddish), 10);
    EXPECT_GT(Count(out, 28, 222, 80, 240, Reddish), 5);
    // A buffer without a presentation time shows none.
    run.audio->SetPresentationTime(TIME_UNKNOWN);
    PutBackground(run.image, COLOR_MODEL_BGR, 400, 240);
    ASSERT_TRUE(run.block.Execute());
    EXPECT_EQ(Count(AsImage(run.block.Output("OutputImage")), 28, 222, 200, 240, Reddish), 0);
}

TEST(AudioDrawing, TwoChannelsWithoutLabelsAndAGreyBackground)
{
    {
        AudioRun run;
        PutBackground(run.image, COLOR_MODEL_BGR, 400, 240);
        Fill(run.audio, 8000, {Sine(800, 2), std::vector<double>(800, -1.0)});
        ASSERT_TRUE(run.block.Start());
        ASSERT_TRUE(run.block.Execute());
        IImage& out = AsImage(run.block.Output("OutputImage"));
        Keep(out, "audio_drawing_two_channels.png");
        // h = 92, g = 18: strips 18..110 (the second channel) and 128..220.
        ExpectGridRows(out, {18, 64, 128}, 20);
        // The second channel, all -1, lies on the upper strip's bottom row.
        EXPECT_EQ(PixelOf(out, 200, 110).g, 255);
        EXPECT_EQ(PixelOf(out, 200, 109), kGrey);
        EXPECT_EQ(Count(out, 29, 18, 400, 110, [](Bgr p) { return p.g == 255 && p.r == 0; }), 0);
        EXPECT_GE(Count(out, 29, 128, 400, 221, [](Bgr p) { return p.g > p.r + 20; }), 371);
    }
    {
        AudioRun run;
        PutBackground(run.image, COLOR_MODEL_BW, 100, 60);
        Fill(run.audio, 8000, {std::vector<double>(64, 0.0)});
        ASSERT_TRUE(run.block.SetBool("Label", false));
        ASSERT_TRUE(run.block.Start());
        ASSERT_TRUE(run.block.Execute());
        IImage& out = AsImage(run.block.Output("OutputImage"));
        ASSERT_EQ(out.GetColorModel(), COLOR_MODEL_BW);
        // g = 4, h = 52 (even, divisible by 4): the centre row 30, through the
        // working image and back to grey (the trace's green is light grey).
        const auto* grey = static_cast<const std::uint8_t*>(out.GetBuffer());
        EXPECT_EQ(grey[4 * out.GetStep() + 50], 255);
        EXPECT_GT(grey[30 * out.GetStep() + 50], 100);
        EXPECT_EQ(grey[20 * out.GetStep() + 50], 40);
    }
}

TEST(AudioDrawing, NoChannelsFailsInitAndShapesMayChange)
{
    {
        AudioRun run;
        PutBackground(run.image, COLOR_MODEL_BGR, 64, 64);
        // An audio buffer that was never given a format has no channels.
        ASSERT_EQ(dynamic_cast<IStaticTimeSeries&>(*run.audio).GetNumChannels(), 0);
        EXPECT_FALSE(run.block.Start());
        ASSERT_FALSE(run.block.messages.empty());
        EXPECT_NE(run.block.messages.front().find("no channels"), std::string::npos) << run.block.messages.front();
    }
    AudioRun run;
    PutBackground(run.image, COLOR_MODEL_BGR, 200, 120);
    Fill(run.audio, 8000, {Sine(30, 1)});
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.block.Execute());
    // More channels and samples, then fewer samples than columns (columns
    // that cover no sample show the midpoints of their neighbours).
    Fill(run.audio, 8000, {Sine(5000, 3), Sine(5000, 2)});
    ASSERT_TRUE(run.block.Execute());
    Fill(run.audio, 8000, {Sine(3, 1)});
    PutBackground(run.image, COLOR_MODEL_BGRA, 300, 120);
    ASSERT_TRUE(run.block.Execute());
    IImage& out = AsImage(run.block.Output("OutputImage"));
    EXPECT_EQ(out.GetColorModel(), COLOR_MODEL_BGRA);
    EXPECT_EQ(out.GetWidth(), 300);
    EXPECT_GT(Count(out, 29, 20, 300, 101, [](Bgr p) { return p.g == 255 && p.r == 0; }), 100);
}

}  // namespace strip_chart_test
