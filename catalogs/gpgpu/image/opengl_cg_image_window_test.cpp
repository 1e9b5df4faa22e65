// A GPU image drawn into a window of the Qt backend as a display block's
// drawing hook draws it, and what the window then shows. The picture is kept
// as "gpgpu_image_window.png" when pictures are asked for
// (QEV_SCREENSHOT_DIR).
#include <gtest/gtest.h>

#include <cstdint>
#include <array>
#include <string>
#include <vector>

#include "catalogs/gpgpu/gl/gl_headers.h"
#include "catalogs/gpgpu/gpgpu_worker.h"
#include "catalogs/gpgpu/image/opengl_cg_image.h"
#include "catalogs/gpgpu/image/opengl_cg_image_init_info.h"
#include "common/windows/testing/test_backend.h"
#include "hosts/window_qt/testing/block_windows.h"
#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/patch/counted.h"

namespace opengl_cg_image_window_test {

using namespace Qev;
using namespace tqc::windows;

TEST(OpenGLImageWindow, TheWindowShowsTheImageInsideItsMargins)
{
    std::string why;
    IWindowBackend* backend = tqc::windows::testing::TestBackend(why);
    if (!backend)
        GTEST_SKIP() << "no window backend: " << why;

    Qev::testing::FakeDatatypeServices services;
    services.Register<opengl_cg_image>("gpgpu", "opengl_cg_image");
    services.RegisterInitInfo<opengl_cg_image_init_info>("gpgpu", "opengl_cg_image");
    counted<opengl_cg_image> image(
        dynamic_cast<opengl_cg_image*>(services.CreateDatatype("gpgpu", "opengl_cg_image")));
    counted<opengl_cg_image_init_info> info(
        dynamic_cast<opengl_cg_image_init_info*>(services.CreateDatatypeInitInfo("gpgpu", "opengl_cg_image")));
    info->SetWidth(64);
    info->SetHeight(48);
    info->SetColorModel(COLOR_MODEL_BGRA);
    image->Init(info.get());
    // A BGRA ramp: blue along x, green along y, red full.
    std::vector<std::uint8_t> ramp(64 * 48 * 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &ramp[(std::size_t(y) * 64 + std::size_t(x)) * 4];
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = 255;
            p[3] = 255;
        }
    image->CopyFromBuffer(ramp.data(), 64 * 4);

    tqc::windows::testing::PaintedWindow window(*backend, 340, 280, "gpgpu image");
    ASSERT_TRUE(window.Shown());
    const IBlock* block = reinterpret_cast<const IBlock*>(std::uintptr_t{0x3000});
    image->AttachWindow(block, window.Handle());
    window.Paint([&](tqc::draw::CTQCanvas& canvas) {
        image->DrawToWindow(block, &canvas, ROI_2D_INT{0, 0, 64, 48}, ROI_2D_INT{10, 20, 320, 240},
                            ORIENTATION_TOP_DOWN);
    });
    const std::vector<std::uint8_t> pixels = window.Grab("gpgpu_image_window.png");
    image->DetachWindow(block);
    ASSERT_FALSE(pixels.empty());
    using Rgb = std::array<int, 3>;
    // Margins of 10 and 20 pixels, the image scaled 5 times.
    EXPECT_EQ(window.At(pixels, 5, 140), (Rgb{0, 0, 0}));
    EXPECT_EQ(window.At(pixels, 170, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(window.At(pixels, 335, 270), (Rgb{0, 0, 0}));
    EXPECT_EQ(window.At(pixels, 10, 20), (Rgb{255, 0, 0}));
    // Texel (12, 9) covers window pixels 70..74 x 65..69.
    EXPECT_EQ(window.At(pixels, 72, 67), (Rgb{255, 45, 48}));
    EXPECT_EQ(window.At(pixels, 329, 259), (Rgb{255, 235, 252}));
}

}  // namespace opengl_cg_image_window_test
