// The GPU image display: the working image it draws through the window's
// canvas, frames exchanged into it, the window's set-up and teardown, and a
// frame of another size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/gpgpu/image/opengl_cg_image_interfaces.h"
#include "catalogs/gpgpu/testing/gpu_image_info.h"
#include "common/drawing/image_canvas.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/testing/catalog_kernel.h"

namespace gpu_image_display_test {

using namespace Qev;
using namespace Qev::testing;

constexpr std::uint32_t kUntouched = 0x336699;

void Fill(IDatatype* image, std::int32_t width, std::int32_t height, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    std::vector<std::uint8_t> pixels;
    for (std::int32_t i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {b, g, r, 255});
    dynamic_cast<IMemoryBuffer&>(*image).CopyFromBuffer(pixels.data(), std::uint32_t(width) * 4);
}

// The window's 100 x 60 pixels after one draw of the block (RGB words).
std::vector<std::uint32_t> Drawn(DrivenBlock& block)
{
    std::vector<std::uint32_t> pixels(100 * 60, kUntouched);
    {
        tqc::draw::CTQImageCanvas canvas(tqc::draw::ImageView{reinterpret_cast<std::uint8_t*>(pixels.data()), 100,
                                                              60, 400, tqc::draw::PixelFormat::Bgrx32});
        block.Operations().DrawOwnerDrawnArea(&canvas, BlockRect{0, 0, 4, 2}, BlockRect{10, 10, 80, 40}, 0);
    }
    for (std::uint32_t& p : pixels)
        p &= 0xFFFFFFu;
    return pixels;
}

TEST(GpuImageDisplay, DrawsItsWorkingImageWhileItsWindowIsSetUp)
{
    DrivenBlock block("gpu_image_opengl_display", "gpgpu");
    EXPECT_TRUE(block.Operations().IsOwnerDrawn());
    EXPECT_EQ(block.Operations().GetDocumentSize().cx, 48);
    IDatatype* input = block.Feed("image", "opengl_cg_image", "gpgpu");
    input->Init(GpuImageInfo(4, 2).get());
    Fill(input, 4, 2, 0, 0, 255);
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(block.Operations().GetDocumentSize().cx, 4);
    EXPECT_EQ(block.Operations().GetDocumentSize().cy, 2);

    // Before the window's set-up: nothing drawn.
    EXPECT_EQ(Drawn(block)[50 * 100 + 50], kUntouched);
    block.Operations().InvalidateDrawingResources(0);
    // The working image as Init made it: drawn, with the margins black.
    std::vector<std::uint32_t> first = Drawn(block);
    EXPECT_EQ(first[5 * 100 + 5], 0u);
    EXPECT_NE(first[30 * 100 + 50], kUntouched);
    EXPECT_NE(first[30 * 100 + 50], 0xFF0000u);

    Repaints repaints(block.Block());
    Renew(input);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(repaints.count, 1);
    const std::vector<std::uint32_t> red = Drawn(block);
    EXPECT_EQ(red[30 * 100 + 50], 0xFF0000u);
    // The frame is the destination with equal margins: the whole window.
    EXPECT_EQ(red[5 * 100 + 95], 0u);
    EXPECT_EQ(red[55 * 100 + 95], 0u);
    EXPECT_EQ(red[49 * 100 + 89], 0xFF0000u);

    // The next frame; the input holds the frame drawn before.
    Fill(input, 4, 2, 255, 0, 0);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Drawn(block)[30 * 100 + 50], 0x0000FFu);

    // After the window's teardown: nothing drawn.
    block.Operations().ReleaseDrawingResources();
    EXPECT_EQ(Drawn(block)[30 * 100 + 50], kUntouched);
    block.Finish();
}

TEST(GpuImageDisplay, AFrameOfAnotherSizeIsNotTakenIn)
{
    DrivenBlock block("gpu_image_opengl_display", "gpgpu");
    IDatatype* input = block.Feed("image", "opengl_cg_image", "gpgpu");
    input->Init(GpuImageInfo(4, 2).get());
    ASSERT_TRUE(block.Start());
    input->Done();
    input->Init(GpuImageInfo(4, 3).get());
    block.Execute();
    bool refused = false;
    for (const std::string& message : block.messages)
        refused = refused || message.find("Datatype initinfo doesn't match") != std::string::npos;
    EXPECT_TRUE(refused) << ::testing::PrintToString(block.messages);
    EXPECT_EQ(block.Operations().GetDocumentSize().cy, 2);
    block.Finish();
}

}  // namespace gpu_image_display_test
