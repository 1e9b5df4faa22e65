// The CUDA image as the kernel makes it, on the simulated device, drawn as
// a display block's drawing hook draws it: into a canvas over host pixels,
// which receives the frame read back from the frame buffer the processor's
// EGL context drew into; posted or waited for, the frame is in the canvas
// when Display returns. Nothing is drawn for a block without InitDisplay or
// after DoneDisplay, or by an image never initialised; there are no
// Direct3D textures.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/cuda/cuda_image_interfaces.h"
#include "catalogs/cuda/testing/quadrant_image.h"
#include "common/drawing/image_canvas.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/testing/catalog_kernel.h"

namespace cuda_image_display_test {

using namespace Qev;
using namespace Qev::testing;

// Before the runtime layer chooses its backend, at its first call.
const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;

constexpr std::int32_t kWidth = 16;
constexpr std::int32_t kHeight = 12;
constexpr std::int32_t kCanvasWidth = 340;
constexpr std::int32_t kCanvasHeight = 260;
constexpr std::uint32_t kUntouched = 0x336699;

const IBlock* const kBlock = reinterpret_cast<const IBlock*>(std::uintptr_t{0x4000});

void SetAsynchronous(bool asynchronous)
{
    dynamic_cast<IKernelCatalogs*>(&Services())
        ->GetCatalogs()
        ->GetByID("gpgpu")
        ->SetPropertyBool("gpgpu", "cuda_use_async_operations", asynchronous);
}

Held<IDatatype> MakeQuadrants() { return MakeQuadrantImage(kWidth, kHeight); }

ICUDAImage& Display(const Held<IDatatype>& image) { return *dynamic_cast<ICUDAImage*>(image.get()); }

// The canvas after one Display of the whole image into (10, 20, 300, 200).
std::vector<std::uint32_t> Drawn(ICUDAImage& image)
{
    std::vector<std::uint32_t> pixels(std::size_t(kCanvasWidth) * kCanvasHeight, kUntouched);
    {
        tqc::draw::CTQImageCanvas canvas(tqc::draw::ImageView{reinterpret_cast<std::uint8_t*>(pixels.data()),
                                                              kCanvasWidth, kCanvasHeight, kCanvasWidth * 4,
                                                              tqc::draw::PixelFormat::Bgrx32});
        image.Display(kBlock, &canvas, {0, 0, kWidth, kHeight}, {10, 20, 300, 200}, ORIENTATION_TOP_DOWN);
    }
    for (std::uint32_t& p : pixels)
        p &= 0xFFFFFFu;
    return pixels;
}

Rgb At(const std::vector<std::uint32_t>& pixels, std::int32_t x, std::int32_t y)
{
    const std::uint32_t p = pixels[std::size_t(y) * kCanvasWidth + std::size_t(x)];
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

class CudaImageDisplay : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetAsynchronous(GetParam()); }
    void TearDown() override { SetAsynchronous(false); }
};

TEST_P(CudaImageDisplay, TheFrameReachesTheCanvasBeforeDisplayReturns)
{
    Held<IDatatype> image = MakeQuadrants();
    // No InitDisplay yet: the canvas is left alone.
    EXPECT_EQ(At(Drawn(Display(image)), 160, 120), (Rgb{0x33, 0x66, 0x99}));

    Display(image).InitDisplay(kBlock, nullptr);
    const std::vector<std::uint32_t> pixels = Drawn(Display(image));
    const Rgb black{0, 0, 0};
    const Rgb untouched{0x33, 0x66, 0x99};
    // The 320 x 240 frame: the destination with black margins of 10 and 20.
    EXPECT_EQ(At(pixels, 0, 0), black);
    EXPECT_EQ(At(pixels, 5, 120), black);
    EXPECT_EQ(At(pixels, 319, 239), black);
    EXPECT_EQ(At(pixels, 160, 230), black);
    EXPECT_EQ(At(pixels, 320, 120), untouched);
    EXPECT_EQ(At(pixels, 160, 240), untouched);
    // The image, its first row at the top.
    EXPECT_EQ(At(pixels, 10, 20), kQuadrants[0]);
    EXPECT_EQ(At(pixels, 80, 60), kQuadrants[0]);
    EXPECT_EQ(At(pixels, 240, 60), kQuadrants[1]);
    EXPECT_EQ(At(pixels, 80, 180), kQuadrants[2]);
    EXPECT_EQ(At(pixels, 309, 219), kQuadrants[3]);

    // A later frame of the same image is drawn as it is then.
    dynamic_cast<IScalarArithOpInt&>(*image.get()).SetInt(0);
    EXPECT_EQ(At(Drawn(Display(image)), 80, 60), black);

    Display(image).DoneDisplay(kBlock);
    Display(image).DoneDisplay(kBlock);
    EXPECT_EQ(At(Drawn(Display(image)), 160, 120), untouched);
}

TEST_P(CudaImageDisplay, AnImageNeverInitialisedDrawsNothing)
{
    Held<IDatatype> image(Services().CreateDatatype("gpgpu", "cuda_image"));
    EXPECT_NO_THROW(Display(image).InitDisplay(kBlock, nullptr));
    EXPECT_EQ(At(Drawn(Display(image)), 160, 120), (Rgb{0x33, 0x66, 0x99}));
    EXPECT_NO_THROW(Display(image).DoneDisplay(kBlock));
}

TEST_P(CudaImageDisplay, ThereAreNoDirect3DTextures)
{
    Held<IDatatype> image = MakeQuadrants();
    auto& copy = dynamic_cast<IImageCopyToDXTexture&>(*image.get());
    for (const std::int32_t bits : {8, 16, 24, 32}) {
        std::string what;
        try {
            copy.CopyToDXTexture(nullptr, nullptr, kWidth, kHeight, bits);
        } catch (const ILogicException& e) {
            what = e.GetDescription();
        }
        EXPECT_EQ(what, "not supported on this platform") << bits;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CudaImageDisplay, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Posted" : "Waited";
                         });

}  // namespace cuda_image_display_test
