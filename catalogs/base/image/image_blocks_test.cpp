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

namespace {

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

}  // namespace
