// The image generator made by the kernel from the module: its defaults, the
// colour bars, the reproducible noise, the refused size, the unlinked output,
// continuous mode in a running patch and the older stored signature.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace image_generator_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

IImage& Image(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

// The samples of the image, row after row, without the rows' padding.
std::vector<std::uint8_t> Samples(IDatatype* datatype)
{
    IImage& image = Image(datatype);
    const std::int32_t rowBytes = image.GetWidth() * image.GetChannelCount() * image.GetBitsPerChannel() / 8;
    const auto* bytes = static_cast<const std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*datatype).GetBuffer());
    std::vector<std::uint8_t> samples;
    for (std::int32_t y = 0; y < image.GetHeight(); ++y)
        samples.insert(samples.end(), bytes + static_cast<std::ptrdiff_t>(y) * image.GetStep(),
                       bytes + static_cast<std::ptrdiff_t>(y) * image.GetStep() + rowBytes);
    return samples;
}

// A generator driven by the test, its output read by an image converter in a
// patch that does not run (or unread).
class Generator {
public:
    explicit Generator(bool linked = true)
    {
        m_patch.Patch().AddBlock(block.Block(), "generator");
        if (linked) {
            IBlock* reader = m_patch.Add("base", "image_converter", "reader");
            m_patch.Link(block.Block(), "output_video_stream", reader, "input");
        }
    }
    bool SetSize(std::int32_t width, std::int32_t height)
    {
        return block.SetValue(
            "size", "size2d_int", nullptr,
            [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(width, height); }, "base");
    }
    SIZE_2D_INT Size()
    {
        auto& size = dynamic_cast<ISize2DInt&>(*Pins(block.Block()).GetParameters()->GetItem("size")->GetDatatype());
        return {size.GetWidth(), size.GetHeight()};
    }
    IDatatype* Output() const { return block.Output("output_video_stream"); }
    // The BGR samples of the pixel.
    std::vector<int> Pixel(std::int32_t x, std::int32_t y) const
    {
        const std::vector<std::uint8_t> samples = Samples(Output());
        const std::size_t at = static_cast<std::size_t>((y * Image(Output()).GetWidth() + x) * 3);
        return {samples[at], samples[at + 1], samples[at + 2]};
    }

    DrivenBlock block{"image_generator"};

private:
    RunningPatch m_patch;
};

TEST(ImageGenerator, DefaultsGiveA352By288BgrImageOfTheDefaultColour)
{
    Generator generator;
    EXPECT_EQ(generator.block.GetInt("source_type"), 0);
    EXPECT_EQ(generator.block.GetInt("axis"), 1);
    ASSERT_TRUE(generator.block.Start());
    ASSERT_TRUE(generator.block.Execute());
    IImage& image = Image(generator.Output());
    EXPECT_EQ(image.GetWidth(), 352);
    EXPECT_EQ(image.GetHeight(), 288);
    EXPECT_EQ(image.GetColorModel(), COLOR_MODEL_BGR);
    EXPECT_EQ(image.GetPixelModel(), PIXEL_MODEL_8U);
    const auto& color = dynamic_cast<IRGBColor&>(
        *Pins(generator.block.Block()).GetParameters()->GetItem("constant_color")->GetDatatype());
    const std::vector<int> expected = {static_cast<int>(color.GetValue()->blue * 255 + 0.5),
                                       static_cast<int>(color.GetValue()->green * 255 + 0.5),
                                       static_cast<int>(color.GetValue()->red * 255 + 0.5)};
    EXPECT_EQ(generator.Pixel(0, 0), expected);
    EXPECT_EQ(generator.Pixel(351, 287), expected);
    EXPECT_TRUE(generator.block.Renewed("output_video_stream"));
}

// Bars of width / 8 columns; the columns right of the eighth keep what an
// earlier frame left there.
TEST(ImageGenerator, ColourBarsOnAHundredColumnsLeaveTheLastFour)
{
    Generator generator;
    ASSERT_TRUE(generator.SetSize(100, 20));
    ASSERT_TRUE(generator.block.SetValue("constant_color", "rgbcolor", nullptr, [](IDatatype* d) {
        const RGB_COLOR_VALUE grey{0.2, 0.4, 0.6};
        dynamic_cast<IRGBColor&>(*d).SetValue(&grey);
    }));
    ASSERT_TRUE(generator.block.Start());
    ASSERT_TRUE(generator.block.Execute());
    ASSERT_TRUE(generator.block.SetInt("source_type", 1));
    ASSERT_TRUE(generator.block.Execute());
    // B, G, R of white, yellow, cyan, green, magenta, red, blue, black.
    const std::vector<std::vector<int>> bars = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                                {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
    for (std::int32_t x = 0; x < 96; ++x)
        for (const std::int32_t y : {0, 19})
            EXPECT_EQ(generator.Pixel(x, y), bars[static_cast<std::size_t>(x / 12)]) << x << ", " << y;
    const std::vector<int> grey = {153, 102, 51};
    for (std::int32_t x = 96; x < 100; ++x)
        EXPECT_EQ(generator.Pixel(x, 10), grey) << x;
    ROI_2D_INT roi{};
    dynamic_cast<IImageRoi&>(*generator.Output()).GetRequestedRoi(&roi);
    EXPECT_EQ(roi.width, 100);
    EXPECT_EQ(roi.height, 20);
}

// Every Init restarts the noise from the seed; each frame goes on from the last.
TEST(ImageGenerator, TheSameSeedGivesTheSameFramesRunAfterRun)
{
    for (const std::int32_t source : {2, 3}) {
        SCOPED_TRACE(source);
        Generator generator;
        ASSERT_TRUE(generator.SetSize(64, 32));
        ASSERT_TRUE(generator.block.SetInt("source_type", source));
        ASSERT_TRUE(generator.block.SetInt("seed", 1234));
        std::vector<std::vector<std::uint8_t>> runs[2];
        for (auto& frames : runs) {
            ASSERT_TRUE(generator.block.Start());
            for (int frame = 0; frame < 3; ++frame) {
                // The noise is added to what the image holds: start from black.
                Image(generator.Output()).Fill(0, 0, 0, 1);
                ASSERT_TRUE(generator.block.Execute());
                frames.push_back(Samples(generator.Output()));
            }
            generator.block.Finish();
        }
        EXPECT_EQ(runs[0], runs[1]);
        EXPECT_NE(runs[0][0], runs[0][1]);
        EXPECT_NE(runs[0][1], runs[0][2]);
    }
}

TEST(ImageGenerator, ASizeWithoutPixelsIsRefused)
{
    Generator generator;
    ASSERT_TRUE(generator.SetSize(320, 240));
    // The block base posts a text once until the block executes again.
    for (const SIZE_2D_INT size : {SIZE_2D_INT{0, 240}, SIZE_2D_INT{320, 0}, SIZE_2D_INT{-1, -1}}) {
        EXPECT_FALSE(generator.SetSize(size.width, size.height));
        EXPECT_EQ(generator.block.messages,
                  std::vector<std::string>{"2: Both width and height of the image must be greather than zero."});
        EXPECT_EQ(generator.Size().width, 320);
        EXPECT_EQ(generator.Size().height, 240);
    }
}

TEST(ImageGenerator, AnUnlinkedOutputGetsNothing)
{
    Generator generator(false);
    ASSERT_TRUE(generator.block.Start());
    generator.block.Renewed("output_video_stream");
    ASSERT_TRUE(generator.block.Execute());
    EXPECT_FALSE(generator.block.Renewed("output_video_stream"));
}

// In a running patch: one frame at the start; continuous adds every clock tick
// while it is true.
TEST(ImageGeneratorRunning, ContinuousSwitchedWhileRunning)
{
    RunningPatch patch;
    IBlock* generator = patch.Add("base", "image_generator", "generator");
    IBlock* reader = patch.Add("base", "image_converter", "reader");
    patch.Link(generator, "output_video_stream", reader, "input");
    ASSERT_TRUE(patch.Start());
    // The engine gives the output its object when the patch starts.
    IDatatype* output = Pins(generator).GetOutputs()->GetItem("output_video_stream")->GetDatatype();
    ASSERT_NE(output, nullptr);
    const auto frameTime = [&] { return output->GetCreationTime(); };
    const auto generated = [&] { return Samples(output).size() == 352u * 288u * 3u; };
    ASSERT_TRUE(RunningPatch::WaitFor(generated));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const TIME first = frameTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(frameTime(), first);
    const auto setContinuous = [&](bool on) {
        Held<IDatatype> value(Services().CreateDatatype("kernel", "bool"));
        dynamic_cast<IBool&>(*value.get()).SetValue(on);
        return patch.Patch().SetBlockParameterValue(generator, "continuous", value.get());
    };
    ASSERT_TRUE(setContinuous(true));
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return frameTime() != first; }));
    const TIME ticking = frameTime();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return frameTime() != ticking; }));
    ASSERT_TRUE(setContinuous(false));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const TIME stopped = frameTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(frameTime(), stopped);
}

// Older patches name the block in the system catalog; the kernel makes this one.
TEST(ImageGenerator, TheSystemCatalogsOldIdMakesThisBlock)
{
    Held<IBlock> block(Services().CreateBlock("system", "image_generator"));
    ASSERT_NE(block.get(), nullptr);
    EXPECT_STREQ(block->GetClass()->GetID(), "image_generator");
    dynamic_cast<IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
    EXPECT_TRUE(Pins(block.get()).GetOutputs()->Contains("output_video_stream"));
    dynamic_cast<IBlockOperations&>(*block.get()).DoneInstance();
}

TEST(StoredImageGenerator, HasAlphaTurnsTheColourModelIntoItsAlphaForm)
{
    struct Case {
        const char* name;
        std::int32_t colorModel;
        bool hasAlpha;
        std::int32_t expected;
    };
    const Case cases[] = {{"RGB with alpha", 1, true, 10},
                          {"BGR with alpha", 2, true, 9},
                          {"BW with alpha", 0, true, 0},
                          {"RGB without alpha", 1, false, 1}};
    const TestFolder folder;
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningPatch patch;
        IBlock* generator = patch.Add("base", "image_generator", "generator");
        ASSERT_TRUE(SetInt(generator, "color_model", c.colorModel));
        IParameterPinSignature* hasAlpha =
            Pins(generator).AddParameterEx("has_alpha", "has_alpha", "", "kernel", "bool", "", "", nullptr, 0);
        dynamic_cast<IBool&>(*hasAlpha->GetDatatype()).SetValue(c.hasAlpha);
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / ("generator" + std::to_string(++file) + ".qevx"));
        IBlock* block = Labelled(*loaded.get(), "generator");
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(ParameterInt(block, "color_model"), c.expected);
        EXPECT_FALSE(Pins(block).GetParameters()->Contains("has_alpha"));
    }
}

}  // namespace image_generator_test
