// The example patches of the display and drawing blocks: written through the
// kernel like the files in examples/, run by the engine, and run by the
// console without a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/drawing/image_canvas.h"
#include "common/files/screenshot_path.h"
#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "qev/IMatrix.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace display_patch_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ScreenshotPath;
using tqc::testing::TestFolder;

const std::string kDisplayExample = std::string(QEV_EXAMPLES) + "/display_demo.qevx";
const std::string kImageBlocksExample = std::string(QEV_EXAMPLES) + "/image_blocks_demo.qevx";

IDatatype* OutputOf(IPatch& patch, const char* label, const char* output)
{
    IBlock* block = Labelled(patch, label);
    EXPECT_NE(block, nullptr) << label;
    return block ? Pins(block).GetOutputs()->GetItem(output)->GetDatatype() : nullptr;
}

// The display's area as the block paints it now, 200 x 60 pixels, white.
std::vector<std::uint8_t> Painted(IBlock* display)
{
    std::vector<std::uint8_t> pixels(200 * 60 * 4, 255);
    tqc::draw::CTQImageCanvas canvas({pixels.data(), 200, 60, 800, tqc::draw::PixelFormat::Bgrx32});
    dynamic_cast<IBlockOperations&>(*display).DrawOwnerDrawnArea(&canvas, {0, 0, 99, 15}, {0, 0, 200, 60}, 0);
    canvas.detach();
    return pixels;
}

// The display example as the engine runs it: the counter counts the ticks,
// the dice throws values in [0, 1), and the display's rows change with them.
void ExpectRunsTheDisplayExample(const std::string& path)
{
    RunningPatch run;
    run.Patch().LoadPatch(path.c_str(), "base", "qevx");
    IBlock* show = Labelled(run.Patch(), "show");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(Pins(show).GetInputs()->GetCount(), 2);
    const std::vector<std::uint8_t> idle = Painted(show);
    ASSERT_TRUE(run.Start());
    IDatatype* count = OutputOf(run.Patch(), "count", "Output");
    IDatatype* dice = OutputOf(run.Patch(), "dice", "RandomOutput");
    ASSERT_TRUE(count && dice);
    std::set<double> thrown;
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        thrown.insert(dynamic_cast<IDouble&>(*dice).GetValue());
        return dynamic_cast<IInt&>(*count).GetValue() >= 3 && thrown.size() >= 3;
    }));
    for (double value : thrown) {
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
    }
    const std::vector<std::uint8_t> first = Painted(show);
    EXPECT_NE(first, idle);
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return Painted(show) != first; }));
    run.Stop();
}

// The drawing block's output, stored without its in-place id, is declared
// afresh in place of the image again.
TEST(StoredInPlaceBlocks, TheDrawingOutputThatLostItsInPlaceIdIsDeclaredAgain)
{
    const TestFolder folder;
    ExpectInPlaceIdRestored("base", "DrawGraphicObject", "Output", "InputImage", folder);
}

TEST(DisplayExample, ThePatchWrittenThroughTheKernelCountsAndThrowsIntoTheDisplay)
{
    const TestFolder folder;
    const std::string written = WrittenLikeExample(QEV_MAKE_DISPLAY_DEMO, kDisplayExample, folder);
    for (const std::string& path : {written, kDisplayExample}) {
        SCOPED_TRACE(path);
        ExpectRunsTheDisplayExample(path);
    }
}

TEST(DisplayExample, RunsInQevConsole)
{
    const TestFolder folder;
    ExpectRunsInConsole(QEV_CONSOLE, kDisplayExample, folder);
}

std::vector<std::string> InputIDsOf(IBlock* block)
{
    std::vector<std::string> ids;
    auto* inputs = Pins(block).GetInputs();
    for (std::int32_t i = 0; i < inputs->GetCount(); ++i)
        ids.emplace_back(inputs->GetAt(i)->GetID());
    return ids;
}

TEST(StoredScalarDisplay, ItsRowsComeBackAndACountThatItsInputsDoNotMatchGivesAFreshSignature)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* show = patch.Add("base", "Display", "show");
    ASSERT_TRUE(SetInt(show, "nInput", 3));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "show.qevx");
    IBlock* copy = Labelled(*loaded.get(), "show");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(InputIDsOf(copy), (std::vector<std::string>{"Input000", "Input001", "Input002"}));
    // Declared afresh, the block takes the stored values its parameters accept:
    // 2 makes two rows; 0 and 99 are refused, and one row stays.
    const struct {
        const char* count;
        std::vector<std::string> inputs;
    } cases[] = {{"0", {"Input000"}}, {"2", {"Input000", "Input001"}}, {"99", {"Input000"}}};
    for (const auto& [count, inputs] : cases) {
        SCOPED_TRACE(count);
        // The binding taken by name: clang 14 lambdas capture no structured binding.
        Held<IPatch> edited = SavedAndLoaded(*loaded.get(), folder / "edited.qevx", [&, &count = count](std::string text) {
            const std::size_t at = text.find("<Value>3</Value>", text.find("id=\"nInput\""));
            EXPECT_NE(at, std::string::npos);
            return text.replace(at, 16, std::string("<Value>") + count + "</Value>");
        });
        IBlock* fresh = Labelled(*edited.get(), "show");
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(InputIDsOf(fresh), inputs);
        EXPECT_EQ(ParameterInt(fresh, "nInput"), std::int32_t(inputs.size()));
    }
    // Stored decimal digits are held to 0..20 as typed ones are.
    Held<IPatch> digits = SavedAndLoaded(*loaded.get(), folder / "digits.qevx", [&](std::string text) {
        const std::size_t at = text.find("<Value>10</Value>", text.find("id=\"DisplayNDD\""));
        EXPECT_NE(at, std::string::npos);
        return text.replace(at, 17, "<Value>-5000</Value>");
    });
    EXPECT_EQ(ParameterInt(Labelled(*digits.get(), "show"), "DisplayNDD"), 0);
}

// The image blocks example as the engine runs it: the grey ramp that
// MapMatrixToImage makes runs through every image block of the catalog.
void ExpectRunsTheImageBlocksExample(const std::string& path)
{
    RunningPatch run;
    run.Patch().LoadPatch(path.c_str(), "base", "qevx");
    ASSERT_TRUE(run.Start());
    IDatatype* grey = OutputOf(run.Patch(), "picture", "OutputImage");
    IDatatype* tinted = OutputOf(run.Patch(), "tint", "output_image");
    IDatatype* chart = OutputOf(run.Patch(), "chart", "OutputImage");
    IDatatype* width = OutputOf(run.Patch(), "describe", "out_sing_info");
    IDatatype* histogram = OutputOf(run.Patch(), "histogram", "output_matrix");
    IDatatype* samples = OutputOf(run.Patch(), "samples", "output_matrix");
    ASSERT_TRUE(grey && tinted && chart && width && histogram && samples);
    // Every branch delivers: the last block of each has stamped its output.
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        return chart->GetCreationTime() > 0 && width->GetCreationTime() > 0 && histogram->GetCreationTime() > 0 &&
               samples->GetCreationTime() > 0;
    })) << chart->GetCreationTime() << " " << width->GetCreationTime() << " " << histogram->GetCreationTime() << " "
         << samples->GetCreationTime() << " " << grey->GetCreationTime() << " " << tinted->GetCreationTime();
    // The ramp runs at every pass and the blocks rewrite their images as it
    // goes: they are read once the passes have ended.
    run.Halt();
    auto& picture = dynamic_cast<IImage&>(*grey);
    ASSERT_EQ(picture.GetColorModel(), COLOR_MODEL_BW);
    ASSERT_EQ(picture.GetWidth(), 64);
    ASSERT_EQ(picture.GetHeight(), 48);
    // The ramp rises to the right and falls downwards: dark at the bottom left,
    // light at the top right.
    const auto* g = static_cast<const std::uint8_t*>(picture.GetBuffer());
    EXPECT_LT(g[47 * picture.GetStep()], 40);
    EXPECT_GT(g[63], 215);
    // Tinted orange in BGR: blue 0, green half the red.
    auto& tint = dynamic_cast<IImage&>(*tinted);
    const auto* t = static_cast<const std::uint8_t*>(tint.GetBuffer()) + 63 * 3;
    EXPECT_EQ(t[0], 0);
    EXPECT_NEAR(t[1], t[2] / 2, 1);
    EXPECT_EQ(t[2], g[63]);
    // The field of the keystone's output (every second row) split at column
    // 16: the left/bottom part keeps the size, its columns before 16 black.
    EXPECT_EQ(dynamic_cast<IInt&>(*width).GetValue(), 64);
    auto& part = dynamic_cast<IImage&>(*OutputOf(run.Patch(), "halves", "output_image_lb"));
    EXPECT_EQ(part.GetHeight(), 24);
    const auto* lb = static_cast<const std::uint8_t*>(part.GetBuffer());
    EXPECT_EQ(lb[5 * 3 + 2], 0);
    EXPECT_GT(lb[40 * 3 + 2], 50);
    EXPECT_EQ(dynamic_cast<IMatrix<double>&>(*histogram).GetRows(), 3);
    EXPECT_EQ(dynamic_cast<IMatrix<std::int32_t>&>(*samples).GetRows(), 48);
    // The chart over the colour picture: sixteen strips of 12 rows 2 apart, the
    // first one's top row white (but where the trace reaches it, at the right).
    auto& drawn = dynamic_cast<IImage&>(*chart);
    ASSERT_EQ(drawn.GetWidth(), 320);
    ASSERT_EQ(drawn.GetColorModel(), COLOR_MODEL_BGR);
    int white = 0;
    const auto* c = static_cast<const std::uint8_t*>(drawn.GetBuffer()) + 2 * drawn.GetStep();
    for (int x = 0; x < 200 * 3; ++x)
        white += c[x] == 255;
    EXPECT_EQ(white, 200 * 3);
    if (const std::string path = ScreenshotPath("image_blocks_chart.png"); !path.empty())
        dynamic_cast<IImageExchangeFormat&>(drawn).SaveFile(IMAGE_FORMAT_PNG, 0, path.c_str());
    if (const std::string path = ScreenshotPath("image_blocks_tint.png"); !path.empty())
        dynamic_cast<IImageExchangeFormat&>(tint).SaveFile(IMAGE_FORMAT_PNG, 0, path.c_str());
    run.Stop();
}

TEST(ImageBlocksExample, ThePatchWrittenThroughTheKernelRunsTheRampThroughTheImageBlocks)
{
    const TestFolder folder;
    const std::string written = WrittenLikeExample(QEV_MAKE_IMAGE_BLOCKS_DEMO, kImageBlocksExample, folder);
    for (const std::string& path : {written, kImageBlocksExample}) {
        SCOPED_TRACE(path);
        ExpectRunsTheImageBlocksExample(path);
    }
}

TEST(ImageBlocksExample, RunsInQevConsole)
{
    const TestFolder folder;
    ExpectRunsInConsole(QEV_CONSOLE, kImageBlocksExample, folder);
}

}  // namespace display_patch_test
