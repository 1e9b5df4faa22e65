// The CUDA image, made by the kernel on the simulated device, drawn into a
// window of the Qt backend as a display block's drawing hook draws it, and
// what the window then shows; the display block's frame painted again in a
// window of another size without a new frame. The pictures are kept as
// "cuda_image_window.png", "cuda_display_before_resize.png" and
// "cuda_display_after_resize.png" when pictures are asked for
// (QEV_SCREENSHOT_DIR).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/cuda/cuda_image_interfaces.h"
#include "catalogs/cuda/testing/quadrant_image.h"
#include "hosts/window_qt/testing/block_windows.h"
#include "sdk/testing/catalog_kernel.h"

namespace cuda_image_window_test {

using namespace Qev;
using namespace Qev::testing;
using namespace tqc::windows;

// Before the runtime layer chooses its backend, at its first call.
const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;

constexpr std::int32_t kWidth = 16;
constexpr std::int32_t kHeight = 12;

TEST(CudaImageWindow, TheWindowShowsTheImageInsideItsMargins)
{
    std::string why;
    IWindowBackend* backend = tqc::windows::testing::TestBackend(why);
    if (!backend)
        GTEST_SKIP() << "no window backend: " << why;

    Held<IDatatype> image = MakeQuadrantImage(kWidth, kHeight);
    auto& display = *dynamic_cast<ICUDAImage*>(image.get());

    tqc::windows::testing::PaintedWindow window(*backend, 340, 280, "cuda image");
    ASSERT_TRUE(window.Shown());
    const IBlock* block = reinterpret_cast<const IBlock*>(std::uintptr_t{0x3000});
    display.InitDisplay(block, window.Handle());
    window.Paint([&](tqc::draw::CTQCanvas& canvas) {
        display.Display(block, &canvas, ROI_2D_INT{0, 0, kWidth, kHeight}, ROI_2D_INT{10, 20, 320, 240},
                        ORIENTATION_TOP_DOWN);
    });
    const std::vector<std::uint8_t> pixels = window.Grab("cuda_image_window.png");
    display.DoneDisplay(block);
    ASSERT_FALSE(pixels.empty());
    // Margins of 10 and 20 pixels, the image scaled 20 times, its first row
    // at the top.
    EXPECT_EQ(window.At(pixels, 5, 140), (Rgb{0, 0, 0}));
    EXPECT_EQ(window.At(pixels, 170, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(window.At(pixels, 335, 270), (Rgb{0, 0, 0}));
    EXPECT_EQ(window.At(pixels, 170, 265), (Rgb{0, 0, 0}));
    EXPECT_EQ(window.At(pixels, 10, 20), kQuadrants[0]);
    EXPECT_EQ(window.At(pixels, 90, 80), kQuadrants[0]);
    EXPECT_EQ(window.At(pixels, 250, 80), kQuadrants[1]);
    EXPECT_EQ(window.At(pixels, 90, 200), kQuadrants[2]);
    EXPECT_EQ(window.At(pixels, 329, 259), kQuadrants[3]);
}

// The display block's last frame, painted again in a window of another size
// (a resize, no new frame), fills the new size.
TEST(CudaDisplayWindow, AResizedWindowIsPaintedWithTheLastFrame)
{
    std::string why;
    IWindowBackend* backend = tqc::windows::testing::TestBackend(why);
    if (!backend)
        GTEST_SKIP() << "no window backend: " << why;

    DrivenBlock block{"cuda_image_diplay", "gpgpu"};
    IDatatype* input = block.Feed("cuda_image", "cuda_image", "gpgpu");
    input->Init(CudaImageInfo(kWidth, kHeight).get());
    {
        Held<IDatatype> quadrants = MakeQuadrantImage(kWidth, kHeight);
        std::vector<std::uint8_t> rows(std::size_t(kWidth) * kHeight * 3);
        dynamic_cast<IMemoryBuffer&>(*quadrants.get()).CopyToBuffer(rows.data(), kWidth * 3);
        dynamic_cast<IMemoryBuffer&>(*input).CopyFromBuffer(rows.data(), kWidth * 3);
    }
    ASSERT_TRUE(block.Start());
    block.Operations().InvalidateDrawingResources(0);
    Renew(input);
    ASSERT_TRUE(block.Execute());

    const struct {
        int width, height;
        const char* picture;
    } windows[] = {{340, 280, "cuda_display_before_resize.png"}, {420, 340, "cuda_display_after_resize.png"}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.picture);
        tqc::windows::testing::PaintedWindow window(*backend, w.width, w.height, "cuda display");
        ASSERT_TRUE(window.Shown());
        const int right = w.width - 10, bottom = w.height - 20;
        window.Paint([&](tqc::draw::CTQCanvas& canvas) {
            block.Operations().DrawOwnerDrawnArea(&canvas, BlockRect{0, 0, kWidth, kHeight},
                                                  BlockRect{10, 20, double(right - 10), double(bottom - 20)}, 0);
        });
        const std::vector<std::uint8_t> pixels = window.Grab(w.picture);
        ASSERT_FALSE(pixels.empty());
        const int middleX = (10 + right) / 2, middleY = (20 + bottom) / 2;
        EXPECT_EQ(window.At(pixels, 5, middleY), (Rgb{0, 0, 0}));
        EXPECT_EQ(window.At(pixels, (10 + middleX) / 2, (20 + middleY) / 2), kQuadrants[0]);
        EXPECT_EQ(window.At(pixels, (middleX + right) / 2, (20 + middleY) / 2), kQuadrants[1]);
        EXPECT_EQ(window.At(pixels, (10 + middleX) / 2, (middleY + bottom) / 2), kQuadrants[2]);
        EXPECT_EQ(window.At(pixels, (middleX + right) / 2, (middleY + bottom) / 2), kQuadrants[3]);
    }
    block.Finish();
}

}  // namespace cuda_image_window_test
