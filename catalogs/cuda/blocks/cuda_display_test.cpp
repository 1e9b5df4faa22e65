// The CUDA image display block made by the kernel, on the simulated device:
// its class as the kernel lists it, the document size, the hand-over of
// frames between Execute and the window's drawing hooks (a frame drawn at
// most once, the newest of several, nothing before the window's set-up or
// after its teardown but one debug message), a window set up before Init,
// and the profiling of its drawing for a new block and a loaded one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/cuda/cuda_image_interfaces.h"
#include "catalogs/cuda/testing/quadrant_image.h"
#include "common/drawing/image_canvas.h"
#include "common/files/test_folder.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IPatch.h"
#include "qev/IProfiler.h"
#include "sdk/shared_parameters.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/image_info.h"
#include "sdk/testing/quadrant_pixels.h"

namespace cuda_display_block_test {

using namespace Qev;
using namespace Qev::testing;

// Before the runtime layer chooses its backend, at its first call.
const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;

constexpr std::int32_t kWidth = 4;
constexpr std::int32_t kHeight = 2;
constexpr std::int32_t kCanvasWidth = 100;
constexpr std::int32_t kCanvasHeight = 60;
constexpr std::uint32_t kUntouched = 0x336699;
constexpr const char* kClassID = "cuda_image_diplay";

// The whole image in one colour (0xRRGGBB), as a new frame.
void Fill(IDatatype* image, std::uint32_t rgb)
{
    std::vector<std::uint8_t> pixels;
    for (std::int32_t i = 0; i < kWidth * kHeight; ++i)
        pixels.insert(pixels.end(), {std::uint8_t(rgb), std::uint8_t(rgb >> 8), std::uint8_t(rgb >> 16)});
    dynamic_cast<IMemoryBuffer&>(*image).CopyFromBuffer(pixels.data(), kWidth * 3);
    Renew(image);
}

// The colour of the image's first pixel (0xRRGGBB).
std::uint32_t FirstPixel(IDatatype* image)
{
    std::vector<std::uint8_t> pixels(kWidth * kHeight * 3);
    dynamic_cast<IMemoryBuffer&>(*image).CopyToBuffer(pixels.data(), kWidth * 3);
    return std::uint32_t(pixels[2]) << 16 | std::uint32_t(pixels[1]) << 8 | pixels[0];
}

// The centre of the window's 100 x 60 pixels after one draw of the block
// (0xRRGGBB; kUntouched when nothing was drawn), the corner of the frame's
// margin beside it.
struct Drawn {
    std::uint32_t centre;
    std::uint32_t margin;
};
Drawn Draw(DrivenBlock& block)
{
    std::vector<std::uint32_t> pixels(std::size_t(kCanvasWidth) * kCanvasHeight, kUntouched);
    {
        tqc::draw::CTQImageCanvas canvas(tqc::draw::ImageView{reinterpret_cast<std::uint8_t*>(pixels.data()),
                                                              kCanvasWidth, kCanvasHeight, kCanvasWidth * 4,
                                                              tqc::draw::PixelFormat::Bgrx32});
        block.Operations().DrawOwnerDrawnArea(&canvas, BlockRect{0, 0, kWidth, kHeight}, BlockRect{10, 10, 80, 40},
                                              0);
    }
    return {pixels[30 * kCanvasWidth + 50] & 0xFFFFFFu, pixels[5 * kCanvasWidth + 5] & 0xFFFFFFu};
}

std::int64_t Samples(IBlock* block, const char* name)
{
    IPatchModelProfiler* profiler = PatchModelServices(&Services()).GetProfiler();
    if (!profiler || !profiler->HasProfilingInfo(block, "profiler::user", name))
        return -1;
    return profiler->CreateProfilingInfo(block, "profiler::user", name)->GetStatistics()->GetCount();
}

int DebugMessages(DrivenBlock& block, const std::string& part)
{
    int count = 0;
    for (const std::string& message : block.Messages())
        count += message.rfind("0: ", 0) == 0 && message.find(part) != std::string::npos;
    return count;
}

// A started block whose input holds a 4 x 2 BGR CUDA image.
class CudaDisplayBlock : public ::testing::Test {
protected:
    CudaDisplayBlock()
    {
        input = block.Feed("cuda_image", "cuda_image", "gpgpu");
        input->Init(CudaImageInfo(kWidth, kHeight).get());
    }
    ~CudaDisplayBlock() override { block.Finish(); }

    DrivenBlock block{kClassID, "gpgpu"};
    IDatatype* input = nullptr;
};

TEST(CudaDisplayClass, IsListedInTheCatalogWithItsRow)
{
    ExpectBlockClassesListed("gpgpu", {{kClassID, "DisplayCuda",
                                        "Show the input image (specialized for the CUDA Image datatype)",
                                        "ImageAndVideo.Output", 103}});
}

TEST_F(CudaDisplayBlock, IsOwnerDrawnOfTheImagesSizeFromInit)
{
    EXPECT_TRUE(block.Operations().IsOwnerDrawn());
    EXPECT_EQ(block.Operations().GetDocumentSize().cx, 48);
    EXPECT_EQ(block.Operations().GetDocumentSize().cy, 48);
    input->Done();
    input->Init(CudaImageInfo(320, 240).get());
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(block.Operations().GetDocumentSize().cx, 320);
    EXPECT_EQ(block.Operations().GetDocumentSize().cy, 240);
}

TEST_F(CudaDisplayBlock, LeavesTheAreasBesideItsDocumentToTheWindow)
{
    std::vector<std::uint32_t> pixels(std::size_t(kCanvasWidth) * kCanvasHeight, kUntouched);
    {
        tqc::draw::CTQImageCanvas canvas(tqc::draw::ImageView{reinterpret_cast<std::uint8_t*>(pixels.data()),
                                                              kCanvasWidth, kCanvasHeight, kCanvasWidth * 4,
                                                              tqc::draw::PixelFormat::Bgrx32});
        const BlockRect areas[] = {{0, 0, 100, 10}, {0, 50, 100, 10}};
        block.Operations().DrawNCAreas(&canvas, areas, 2, 0);
    }
    EXPECT_EQ(pixels[5 * kCanvasWidth + 50] & 0xFFFFFFu, kUntouched);
    EXPECT_EQ(pixels[55 * kCanvasWidth + 50] & 0xFFFFFFu, kUntouched);
}

TEST_F(CudaDisplayBlock, BeforeTheWindowsSetUpTheInputKeepsItsFrameAndNoRepaintIsAsked)
{
    ASSERT_TRUE(block.Start());
    Repaints repaints(block.Block());
    Fill(input, 0xFF0000);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(FirstPixel(input), 0xFF0000u);
    EXPECT_EQ(repaints.count, 0);
    EXPECT_EQ(Draw(block).centre, kUntouched);
}

TEST_F(CudaDisplayBlock, EachFrameIsDrawnAndRepaintedAndOfTwoOnlyTheLast)
{
    ASSERT_TRUE(block.Start());
    block.Operations().InvalidateDrawingResources(0);
    // Nothing new yet: the window is left alone.
    EXPECT_EQ(Draw(block).centre, kUntouched);

    Repaints repaints(block.Block());
    Fill(input, 0xFF0000);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(repaints.count, 1);
    // The input holds what the pending frame held (a frame of Init).
    EXPECT_NE(FirstPixel(input), 0xFF0000u);
    const Drawn red = Draw(block);
    EXPECT_EQ(red.centre, 0xFF0000u);
    EXPECT_EQ(red.margin, 0u);
    // Two draws after one execution (a window resized, uncovered): the second
    // paints the same frame again.
    EXPECT_EQ(Draw(block).centre, 0xFF0000u);

    // Two executions between draws: the second frame is drawn, the first never.
    Fill(input, 0x00FF00);
    ASSERT_TRUE(block.Execute());
    Fill(input, 0x0000FF);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(repaints.count, 3);
    EXPECT_EQ(Draw(block).centre, 0x0000FFu);
    EXPECT_EQ(Draw(block).centre, 0x0000FFu);
    // A frame after the repaints is drawn in its turn.
    Fill(input, 0x00FF00);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Draw(block).centre, 0x00FF00u);
}

// An image wider or taller than the display's textures is refused with a
// message when the window is set up; the window is then left alone, without
// a message per paint.
TEST_F(CudaDisplayBlock, AnImagePastTheTextureSideIsRefusedWithAMessage)
{
    for (const auto& [width, height] : {std::pair{16385, 1}, std::pair{1, 16385}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        DrivenBlock wide{kClassID, "gpgpu"};
        IDatatype* image = wide.Feed("cuda_image", "cuda_image", "gpgpu");
        image->Init(CudaImageInfo(width, height).get());
        ASSERT_TRUE(wide.Start());
        wide.Operations().InvalidateDrawingResources(0);
        int refusals = 0;
        for (const std::string& message : wide.Messages())
            refusals += message.find("pixels is larger than the 16384 pixels a side that the display's textures "
                                     "hold") != std::string::npos;
        EXPECT_EQ(refusals, 1) << ::testing::PrintToString(wide.Messages());
        Renew(image);
        ASSERT_TRUE(wide.Execute());
        const std::size_t before = wide.Messages().size();
        Draw(wide);
        Draw(wide);
        EXPECT_EQ(wide.Messages().size(), before);
        wide.Finish();
    }
}

TEST_F(CudaDisplayBlock, AfterTheWindowsTeardownADrawPostsOneDebugMessageAndDrawsNothing)
{
    ASSERT_TRUE(block.Start());
    block.Operations().InvalidateDrawingResources(0);
    Fill(input, 0xFF0000);
    ASSERT_TRUE(block.Execute());
    block.Operations().ReleaseDrawingResources();
    EXPECT_EQ(Draw(block).centre, kUntouched);
    const std::vector<std::string> messages = block.Messages();
    ASSERT_EQ(DebugMessages(block, "called before InitDraw or after DoneDraw"), 1)
        << ::testing::PrintToString(messages);
    std::string text;
    for (const std::string& message : messages)
        if (message.find("CCudaDisplay::Draw(") != std::string::npos)
            text = message;
    EXPECT_NE(text.find("GC_REF gcRef = 0x"), std::string::npos) << text;
    EXPECT_NE(text.find("RECT_2D documentVisibleRect = { {0, 0}, {4, 2} }, RECT_2D windowRect = { {10, 10}, "
                        "{80, 40} }, EOrientation orientation = 0 ) const\n called before InitDraw or after "
                        "DoneDraw\n"),
              std::string::npos)
        << text;
    // Execute no longer hands frames over.
    Repaints repaints(block.Block());
    Fill(input, 0x00FF00);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(repaints.count, 0);
    EXPECT_EQ(FirstPixel(input), 0x00FF00u);
}

TEST_F(CudaDisplayBlock, AWindowSetUpBeforeInitDrawsOnceInitHasGivenTheInput)
{
    block.Operations().InvalidateDrawingResources(0);
    EXPECT_EQ(Draw(block).centre, kUntouched);
    ASSERT_TRUE(block.Start());
    Fill(input, 0x00FF00);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Draw(block).centre, 0x00FF00u);
    block.Operations().ReleaseDrawingResources();
}

TEST_F(CudaDisplayBlock, ANewBlockProfilesItsDrawsUnderRendering)
{
    ASSERT_TRUE(block.Start());
    block.Operations().InvalidateDrawingResources(0);
    const std::int64_t before = Samples(block.Block(), "Rendering");
    ASSERT_GE(before, 0);
    EXPECT_EQ(Samples(block.Block(), "CUDA Rendering"), -1);
    Fill(input, 0xFF0000);
    ASSERT_TRUE(block.Execute());
    Draw(block);
    EXPECT_EQ(Samples(block.Block(), "Rendering"), before + 1);
    block.Operations().ReleaseDrawingResources();
}

TEST(CudaDisplayLoaded, ABlockLoadedWithItsSignatureProfilesUnderCudaRendering)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    patch.Add("gpgpu", kClassID, "display");
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "cuda_display.qevx");
    IBlock* block = Labelled(*loaded.get(), "display");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Samples(block, "CUDA Rendering"), 0);
    EXPECT_EQ(Samples(block, "Rendering"), -1);
}

// Quadrant pictures in each colour order through the upload block, the
// display block and the download block: each is shown in its colours, and
// comes back as the bytes it went in as.
TEST(CudaColourOrders, EveryOrderIsShownInItsColoursAndComesBackAsItWent)
{
    constexpr int kW = 8, kH = 6;
    for (const std::int32_t model : {COLOR_MODEL_BGRA, COLOR_MODEL_RGBA, COLOR_MODEL_BGR, COLOR_MODEL_RGB}) {
        SCOPED_TRACE(ColorModelName(model));
        const int channels = ChannelOrderOf(model).channels;
        DrivenBlock upload("host_to_cuda_device", "gpgpu");
        upload.Feed("image", "image", "base")->Init(ImageInfo(model, PIXEL_MODEL_8U, kW, kH).get());
        ASSERT_TRUE(upload.Start()) << ::testing::PrintToString(upload.messages);
        IDatatype* host = Pins(upload.Block()).GetInputs()->GetItem("image")->GetDatatype();
        const std::vector<std::uint8_t> picture = QuadrantBytes(model, kW, kH, dynamic_cast<IImage&>(*host).GetStep());
        std::copy(picture.begin(), picture.end(),
                  static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*host).GetBuffer()));
        Renew(host);
        ASSERT_TRUE(upload.Execute());
        IDatatype* uploaded = upload.Output("gpu_image");

        DrivenBlock display(kClassID, "gpgpu");
        IDatatype* shown = display.Feed("cuda_image", "cuda_image", "gpgpu");
        shown->Init(uploaded->GetInitInfo());
        ASSERT_TRUE(display.Start()) << ::testing::PrintToString(display.messages);
        display.Operations().InvalidateDrawingResources(0);
        shown->CopyFrom(uploaded);
        Renew(shown);
        ASSERT_TRUE(display.Execute());
        std::vector<std::uint32_t> window(std::size_t(kW * 4 * kH * 4), kUntouched);
        {
            tqc::draw::CTQImageCanvas canvas(tqc::draw::ImageView{reinterpret_cast<std::uint8_t*>(window.data()),
                                                                  kW * 4, kH * 4, kW * 16,
                                                                  tqc::draw::PixelFormat::Bgrx32});
            display.Operations().DrawOwnerDrawnArea(&canvas, BlockRect{0, 0, kW, kH}, BlockRect{0, 0, kW * 4, kH * 4},
                                                    0);
        }

        DrivenBlock download("cuda_device_to_host", "gpgpu");
        IDatatype* fetched = download.Feed("gpu_image", "cuda_image", "gpgpu");
        fetched->Init(uploaded->GetInitInfo());
        ASSERT_TRUE(download.Start()) << ::testing::PrintToString(download.messages);
        fetched->CopyFrom(uploaded);
        Renew(fetched);
        ASSERT_TRUE(download.Execute());
        auto& back = dynamic_cast<IImage&>(*download.Output("image"));
        const auto* rows = static_cast<const std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(back).GetBuffer());

        const auto corners = QuadrantCorners(kW, kH);
        for (int q = 0; q < 4; ++q) {
            SCOPED_TRACE(kQuadrantNames[q]);
            const auto [x, y] = corners[std::size_t(q)];
            const std::uint32_t pixel = window[std::size_t((y * 4 + 1) * kW * 4 + x * 4 + 1)];
            const QuadrantRgb seen{int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
            EXPECT_EQ(seen, kQuadrantColours[q]) << RgbText(seen);
            const QuadrantRgb came = ColourOfBytes(model, rows + std::ptrdiff_t(y) * back.GetStep() + x * channels);
            EXPECT_EQ(came, kQuadrantColours[q]) << RgbText(came);
        }
        display.Operations().ReleaseDrawingResources();
        download.Finish();
        display.Finish();
        upload.Finish();
    }
}

}  // namespace cuda_display_block_test
