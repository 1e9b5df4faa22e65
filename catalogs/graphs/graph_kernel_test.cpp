// The display and overlay variants in the kernel library, over the test kinds
// of the graphs fixture module and the scalar graphs' overlays of QevGraphs:
// overlays painting over images of several formats in place, the display
// asking for repaints, numbered inputs and their links through a save and a
// load, and QevConsole showing a display on an X server (the case skips
// without one; qev_graphs_kernel_xvfb_test runs the program on one of its
// own).
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "catalogs/graphs/graph_renderer.h"
#include "catalogs/graphs/testing/bare_plot_area.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "common/files/test_x_screen.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {
namespace {

constexpr const char* kFixture = "graphs_fixture";

// The fixture module's exports: the block's model, and where its renderer put
// a data point.
struct Fixture {
    Fixture()
    {
        // The test kernel has loaded it; this only finds it.
        void* module = ::dlopen(QEV_GRAPHS_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
        if (!module)
            module = ::dlopen(QEV_GRAPHS_FIXTURE_MODULE, RTLD_NOW);
        graphInfo = reinterpret_cast<CGraphInfo* (*)(IBlock*)>(::dlsym(module, "GraphsFixture_GraphInfo"));
        dataToDevice = reinterpret_cast<bool (*)(IBlock*, double, double, std::int64_t*, std::int64_t*)>(
            ::dlsym(module, "GraphsFixture_DataToDevice"));
    }
    DevicePoint Where(IBlock* block, double x, double y) const
    {
        DevicePoint p{-1, -1};
        EXPECT_TRUE(dataToDevice(block, x, y, &p.x, &p.y));
        return p;
    }
    CGraphInfo* (*graphInfo)(IBlock*) = nullptr;
    bool (*dataToDevice)(IBlock*, double, double, std::int64_t*, std::int64_t*) = nullptr;
};

const Fixture& TheFixture()
{
    static const Fixture fixture;
    return fixture;
}

// Transparent canvas and plot background, nothing around the plot area, Y
// over [0, 10].
void OverTheImage(IBlock* block) { BarePlotArea(block, 0, 10); }

// An image of the format on the block's "input_image", every byte `fill`.
IImage& FeedImage(DrivenBlock& block, std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                  std::int32_t height, std::uint8_t fill)
{
    IDatatype* datatype = block.Feed("input_image", "image", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    image.SetColorModel(colorModel);
    image.SetPixelModel(pixelModel);
    image.SetWidth(width);
    image.SetHeight(height);
    datatype->Init(info.get());
    auto& result = dynamic_cast<IImage&>(*datatype);
    result.Fill(fill);
    return result;
}

// A new image of that format and size.
Held<IDatatype> NewImage(std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width, std::int32_t height)
{
    Held<IDatatype> image(Services().CreateDatatype("base", "image"));
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& shape = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    shape.SetColorModel(colorModel);
    shape.SetPixelModel(pixelModel);
    shape.SetWidth(width);
    shape.SetHeight(height);
    image->Init(info.get());
    return image;
}

// The plot's green as an image of the format holds it: one BGRA pixel
// converted by the image datatype itself.
std::vector<double> GreenIn(std::int32_t colorModel, std::int32_t pixelModel)
{
    Held<IDatatype> green = NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 1, 1);
    auto* bytes = static_cast<std::uint8_t*>(dynamic_cast<IImage&>(*green.get()).GetBuffer());
    bytes[0] = 0, bytes[1] = 255, bytes[2] = 0, bytes[3] = 255;
    Held<IDatatype> converted = NewImage(colorModel, pixelModel, 1, 1);
    auto& target = dynamic_cast<IImage&>(*converted.get());
    target.Convert(green.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
    std::vector<double> channels;
    for (std::int32_t c = 0; c < std::min(target.GetChannelCount(), 3); ++c)
        channels.push_back(target.GetPixel(0, 0, c));
    return channels;
}

struct ImageCase {
    const char* name;
    std::int32_t colorModel;
    std::int32_t pixelModel;
};

const ImageCase kImageCases[] = {
    {"BGRA in place", COLOR_MODEL_BGRA, PIXEL_MODEL_8U},
    {"BGR through BGRA", COLOR_MODEL_BGR, PIXEL_MODEL_8U},
    {"RGB through BGRA", COLOR_MODEL_RGB, PIXEL_MODEL_8U},
    {"grey through BGRA", COLOR_MODEL_BW, PIXEL_MODEL_8U},
    {"16-bit BGRA through 8-bit", COLOR_MODEL_BGRA, PIXEL_MODEL_16U},
};

class OverlayImages : public ::testing::TestWithParam<ImageCase> {};

// A 1 x 4 matrix of 2s drawn over a 64 x 48 image: a line across the image at
// y = 2 of [0, 10]; the image keeps its format, its pixels elsewhere, and is
// the output itself.
TEST_P(OverlayImages, TheGraphIsPaintedOverTheImageInItsOwnFormat)
{
    const ImageCase& c = GetParam();
    DrivenBlock block("matrix_kind_overlay", kFixture);
    ASSERT_NO_FATAL_FAILURE(OverTheImage(block.Block()));
    IImage& image = FeedImage(block, c.colorModel, c.pixelModel, 64, 48, 77);
    auto& matrix = dynamic_cast<IMatrix<double>&>(*block.FeedMatrix("input", "double-matrix", 1, 4));
    for (std::int32_t j = 0; j < 4; ++j)
        matrix.SetValue(0, j, 2);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Output("output_image"), static_cast<IDatatype*>(&image));
    EXPECT_EQ(image.GetColorModel(), c.colorModel);
    EXPECT_EQ(image.GetPixelModel(), c.pixelModel);
    const DevicePoint p = TheFixture().Where(block.Block(), 1.5, 2);
    EXPECT_EQ(p.y, 48 - std::int64_t(48 * 0.2 + 0.5));
    const double tolerance = 1.0 / 255;
    const std::vector<double> green = GreenIn(c.colorModel, c.pixelModel);
    ASSERT_FALSE(green.empty());
    EXPECT_NE(green[0], 77.0 / 255);
    for (std::size_t channel = 0; channel < green.size(); ++channel) {
        EXPECT_NEAR(image.GetPixel(std::int32_t(p.y), std::int32_t(p.x), std::int32_t(channel)), green[channel],
                    tolerance)
            << channel;
        // The image shows under the transparent plot background.
        EXPECT_NEAR(image.GetPixel(10, 30, std::int32_t(channel)), 77.0 / 255, tolerance) << channel;
    }
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Formats, OverlayImages, ::testing::ValuesIn(kImageCases),
                         [](const ::testing::TestParamInfo<ImageCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(GraphOverlay, AnImageOfAnotherSizeIsDrawnAtItsOwnSize)
{
    DrivenBlock block("matrix_kind_overlay", kFixture);
    ASSERT_NO_FATAL_FAILURE(OverTheImage(block.Block()));
    IImage& image = FeedImage(block, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48, 77);
    auto& matrix = dynamic_cast<IMatrix<double>&>(*block.FeedMatrix("input", "double-matrix", 1, 4));
    for (std::int32_t j = 0; j < 4; ++j)
        matrix.SetValue(0, j, 2);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    // The next image is larger (the working image follows it), then smaller.
    for (const auto& [width, height] : {std::pair{200, 150}, std::pair{20, 10}}) {
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
        auto& shape = dynamic_cast<IBaseImageInitInfo&>(*info.get());
        shape.SetColorModel(COLOR_MODEL_BGR);
        shape.SetPixelModel(PIXEL_MODEL_8U);
        shape.SetWidth(width);
        shape.SetHeight(height);
        image.Done();
        image.Init(info.get());
        image.Fill(77);
        Renew(&image);
        ASSERT_TRUE(block.Execute()) << width;
        const DevicePoint p = TheFixture().Where(block.Block(), 1.5, 2);
        EXPECT_LT(p.x, width);
        EXPECT_LT(p.y, height);
        EXPECT_NEAR(image.GetPixel(std::int32_t(p.y), std::int32_t(p.x), 1), 1.0, 1.0 / 255) << width;
    }
    block.Finish();
}

TEST(GraphOverlay, AScalarOverlayPlotsTheValuesItWasGiven)
{
    DrivenBlock block("scalar_kind_overlay", kFixture);
    ASSERT_NO_FATAL_FAILURE(OverTheImage(block.Block()));
    IImage& image = FeedImage(block, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 100, 50, 0);
    IDatatype* value = block.Feed("input_1", "double");
    ASSERT_TRUE(block.Start());
    // The engine's delivery of three values to the input, as the feeding block writes them.
    auto* callback = dynamic_cast<IInputPinSignature::ICallback*>(block.Block());
    ASSERT_NE(callback, nullptr);
    IInputPinSignature* input = Pins(block.Block()).GetInputs()->GetItem("input_1");
    for (double v : {5.0, 5.0, 5.0}) {
        dynamic_cast<IDouble&>(*value).SetValue(v);
        callback->OnInputValue(input, value);
    }
    ASSERT_TRUE(block.Execute());
    const DevicePoint p = TheFixture().Where(block.Block(), 1, 5);
    EXPECT_EQ(p.y, 25);
    EXPECT_NEAR(image.GetPixel(25, std::int32_t(p.x), 1), 1.0, 1.0 / 255);
    EXPECT_NEAR(image.GetPixel(10, 50, 1), 0.0, 1.0 / 255);
    block.Finish();
}

// The scalar graphs over images: three values of 5 (of [0, 10]) delivered to
// the first input, drawn at their sample, time or reference.
struct ScalarOverlayCase {
    const char* name;
    const char* classID;
    std::int32_t colorModel;
    // The columns the line of values runs between on the 120 pixels: the
    // samples 0 to 2 of three visible lie on [0, 80), the 2 s from the first
    // value to the last fill the width, 0.25 to 0.75 of the reference axis
    // [0, 1] lie on [30, 90).
    std::int32_t first;
    std::int32_t last;
};

const ScalarOverlayCase kScalarOverlays[] = {
    {"samples over BGRA", "scalar_value_vs_sample_graph_overlay", COLOR_MODEL_BGRA, 0, 79},
    {"samples over BGR", "scalar_value_vs_sample_graph_overlay", COLOR_MODEL_BGR, 0, 79},
    {"samples over grey", "scalar_value_vs_sample_graph_overlay", COLOR_MODEL_BW, 0, 79},
    {"time over BGR", "scalar_value_vs_time_graph_overlay", COLOR_MODEL_BGR, 0, 119},
    {"reference over grey", "scalar_value_vs_value_graph_overlay", COLOR_MODEL_BW, 30, 89},
};

class ScalarOverlays : public ::testing::TestWithParam<ScalarOverlayCase> {};

TEST_P(ScalarOverlays, TheValuesArePaintedOverTheImage)
{
    const ScalarOverlayCase& c = GetParam();
    DrivenBlock block(c.classID, "system");
    ASSERT_NO_FATAL_FAILURE(OverTheImage(block.Block()));
    const bool time = std::string(c.classID).find("time") != std::string::npos;
    const bool reference = std::string(c.classID).find("vs_value") != std::string::npos;
    if (reference) {
        ASSERT_TRUE(SetInt(block.Block(), "x_axis_range_mode", 0));
        block.Feed("reference_input", "double");
    } else if (time) {
        // The 2 s from the first value to the last.
        ASSERT_TRUE(SetParameter(block.Block(), "visible_duration", "time",
                                 [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(20000000); }));
    } else {
        ASSERT_TRUE(SetInt(block.Block(), "num_visible_samples", 3));
    }
    IImage& image = FeedImage(block, c.colorModel, PIXEL_MODEL_8U, 120, 80, 77);
    IDatatype* value = block.Feed("input_1", "double");
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    auto* callback = dynamic_cast<IInputPinSignature::ICallback*>(block.Block());
    ASSERT_NE(callback, nullptr);
    IInputPinSignature* input = Pins(block.Block()).GetInputs()->GetItem("input_1");
    for (int i = 0; i < 3; ++i) {
        if (reference) {
            IInputPinSignature* x = Pins(block.Block()).GetInputs()->GetItem("reference_input");
            dynamic_cast<IDouble&>(*x->GetDatatype()).SetValue(0.25 * (i + 1));
            callback->OnInputValue(x, x->GetDatatype());
        }
        dynamic_cast<IDouble&>(*value).SetValue(5);
        // Times of 1.5, 2.5 and 3.5 s for the time graph.
        value->SetPresentationTime(15000000 + 10000000 * TIME{i});
        callback->OnInputValue(input, value);
    }
    if (time)
        block.Clock().now = 35000000;
    ASSERT_TRUE(block.Execute());
    // The values of 5 lie on row 40 of the bare plot area: that row is
    // painted the plot's green somewhere, rows 20 and 60 nowhere, and the
    // image stays as it was away from the line.
    const std::vector<double> green = GreenIn(c.colorModel, PIXEL_MODEL_8U);
    const auto greenColumns = [&](std::int32_t row) {
        std::vector<std::int32_t> columns;
        for (std::int32_t x = 0; x < 120; ++x) {
            bool isGreen = true;
            for (std::size_t channel = 0; channel < green.size(); ++channel)
                isGreen = isGreen && std::abs(image.GetPixel(row, x, std::int32_t(channel)) - green[channel]) <= 1.0 / 255;
            if (isGreen)
                columns.push_back(x);
        }
        return columns;
    };
    const std::vector<std::int32_t> line = greenColumns(40);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.front(), c.first);
    EXPECT_EQ(line.back(), c.last);
    EXPECT_TRUE(greenColumns(20).empty());
    EXPECT_TRUE(greenColumns(60).empty());
    for (std::size_t channel = 0; channel < green.size(); ++channel)
        EXPECT_NEAR(image.GetPixel(20, 63, std::int32_t(channel)), 77.0 / 255, 1.0 / 255) << channel;
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScalarOverlays, ::testing::ValuesIn(kScalarOverlays),
                         [](const ::testing::TestParamInfo<ScalarOverlayCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(GraphOverlay, AnInputThatIsNoImageFailsInit)
{
    DrivenBlock block("scalar_kind_overlay", kFixture);
    block.Feed("input_1", "double");
    block.Feed("input_image", "double");
    EXPECT_FALSE(block.Start());
}

// ---- The display --------------------------------------------------------------

TEST(GraphDisplay, EveryExecuteAsksTheWindowToRepaint)
{
    DrivenBlock block("matrix_kind_display", kFixture);
    block.FeedMatrix("input", "double-matrix", 2, 3);
    const Repaints repaints(block.Block());
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(repaints.count, 2);
    EXPECT_TRUE(block.Operations().IsOwnerDrawn());
    block.Finish();
}

TEST(GraphDisplay, NumberedInputsAndTheirLinksSurviveASaveAndALoad)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* first = patch.Add("kernel", "double_generator", "first");
    IBlock* second = patch.Add("kernel", "double_generator", "second");
    IBlock* show = patch.Add(kFixture, "scalar_kind_display", "show");
    {
        DrivenBlock counter("scalar_kind_display", kFixture);
        ASSERT_TRUE(SetInt(counter.Block(), "num_inputs", 3));
        EXPECT_EQ(counter.signatureChanges, 1);
    }
    ASSERT_TRUE(SetInt(show, "num_inputs", 3));
    ASSERT_TRUE(SetString(show, "plot_3_label", "third"));
    patch.Link(first, "output", show, "input_2");
    patch.Link(second, "output", show, "input_3");
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "inputs.qevx");
    IBlock* restored = Labelled(*loaded.get(), "show");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(InputIDs(restored), (std::vector<std::string>{"input_1", "input_2", "input_3"}));
    EXPECT_EQ(ParameterText(restored, "plot_3_label"), "third");
    ASSERT_NE(TheFixture().graphInfo(restored), nullptr);
    EXPECT_EQ(TheFixture().graphInfo(restored)->GetNumPlots(), 3u);
    EXPECT_EQ(TheFixture().graphInfo(restored)->GetPlot(2).GetLabel(), "third");
    std::vector<std::string> targets;
    ILinkCollection* links = loaded->GetLinks();
    for (std::int32_t i = 0; i < links->GetCount(); ++i) {
        auto* target = dynamic_cast<IBlockPin*>(links->GetAt(i)->GetTargetPin());
        ASSERT_NE(target, nullptr);
        targets.emplace_back(target->GetPinSignature()->GetID());
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"input_2", "input_3"}));
}

// QevConsole shows the display of a constant 0.5: in its window the plot's
// colour lies where the renderer puts a sample, in a picture laid out as the
// test's own renderer lays out the same graph.
TEST(GraphDisplayInTheConsole, TheWindowShowsThePlotWhereASampleLies)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X server (qev_graphs_kernel_xvfb_test runs the case on one)";
    qev_window_test::XScreen screen(display);
    ASSERT_TRUE(screen.IsOpen());
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "graph_display.qevx";
    {
        RunningPatch patch;
        IBlock* level = patch.Add("kernel", "double_generator", "level");
        ASSERT_TRUE(SetDouble(level, "value", 0.5));
        ASSERT_TRUE(SetBool(level, "continuous_output", true));
        IBlock* show = patch.Add(kFixture, "scalar_kind_display", "graph");
        ASSERT_TRUE(SetInt(show, "y_axis_range_mode", 0));
        patch.Link(level, "output", show, "input_1");
        SavedAndLoaded(patch.Patch(), path);
    }
    tqc::testing::TestProcess console(
        {QEV_CONSOLE, "--kernel=" + ConsoleKernelLibrary(), path, "--max-execution-time", "120"},
        folder / "console.out", folder / "console.err",
        {std::string("DISPLAY=") + display, "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0",
         "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    ASSERT_TRUE(console.Started());

    // The same graph laid out here: legend, ticks, X [0, 10], Y [0, 1].
    CGraphInfo expected;
    expected.SetNumPlots(1);
    expected.GetXAxis().SetRange(0, 10);
    CGraphRenderer renderer(expected);
    tqc::draw::CTQImageCanvas canvas;
    std::vector<std::uint8_t> pixels(352 * 288 * 4);
    canvas.attach({pixels.data(), 352, 288, 352 * 4, tqc::draw::PixelFormat::Bgrx32});
    renderer.Render(&canvas, GraphArea{0, 0, 352, 288}, GraphArea{0, 0, 352, 288}, 0);
    const DevicePoint sample = renderer.DataToDevice(4.5, 0.5);

    std::optional<qev_window_test::WindowOnScreen> window;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline && !console.HasEnded()) {
        for (const qev_window_test::WindowOnScreen& w : screen.Windows())
            if (w.width == 352 && w.height == 288)
                window = w;
        shown = window && screen.Shows({window->x + int(sample.x), window->y + int(sample.y), 1, 1},
                                       {0, 255, 0, 255});
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(shown) << console.Out() << console.Err();
    if (window) {
        EXPECT_TRUE(screen.Keep("graph_display.png", {window->x, window->y, window->width, window->height}));
        // Elsewhere in the plot area, its background.
        EXPECT_TRUE(screen.Shows({window->x + int(sample.x), window->y + int(sample.y) - 5, 1, 1}, {0, 0, 0, 255}));
    }
    console.Signal(SIGINT);
    console.Wait();
}

}  // namespace
}  // namespace Qev::testing
