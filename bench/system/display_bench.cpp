// A 640 x 480 BGR frame drawn at twice its size into a 1280 x 960 offscreen
// canvas, linear interpolation chosen, one thread:
//   display_draw/block           DisplayGDI-Interact's DrawOwnerDrawnArea: the
//                                frame into the block's bitmap, the bitmap
//                                stretched into the canvas by nearest pixel
//   display_draw/block_region    the same with a region of interest of half
//                                the frame, which the block scales up into
//                                its bitmap first
//   display_draw/resize_and_blit the primitives library's linear resize of the
//                                frame to 1280 x 960 and one blit of that
// Before timing, each case checks a pixel of what it drew and skips with an
// error otherwise.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/drawing/image_canvas.h"
#include "common/primitives/geometry.h"
#include "qev/IImage.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace display_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kShownWidth = 2 * kWidth;
constexpr int kShownHeight = 2 * kHeight;

// Blocks of 4 x 4 pixels of one colour, so that a linear resize gives their
// colour inside them.
std::uint8_t Sample(int x, int y, int channel) { return static_cast<std::uint8_t>(x / 4 * 3 + y / 4 * 5 + channel * 70); }

void Fill(IImage& image)
{
    auto* pixels = static_cast<std::uint8_t*>(image.GetBuffer());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[y * image.GetStep() + 3 * x + c] = Sample(x, y, c);
}

struct Target {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t(kShownWidth) * kShownHeight * 4, 0);
    tqc::draw::CTQImageCanvas canvas{{pixels.data(), kShownWidth, kShownHeight, kShownWidth * 4,
                                      tqc::draw::PixelFormat::Bgrx32}};
    // Blue of the pixel shown at (x, y).
    std::uint8_t BlueAt(int x, int y) const { return pixels[(std::size_t(y) * kShownWidth + std::size_t(x)) * 4]; }
};

void DrawThroughBlock(benchmark::State& state, bool region)
{
    DrivenBlock display("display_gdi", "system");
    display.SetInt("filtering", 1);
    IDatatype* input = display.Feed("input_image", "image", "base");
    auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
    info->SetColorModel(COLOR_MODEL_BGR);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetWidth(kWidth);
    info->SetHeight(kHeight);
    auto& image = dynamic_cast<IImage&>(*input);
    image.Init(info.get());
    if (!display.Start()) {
        state.SkipWithError("the display did not start");
        return;
    }
    Fill(image);
    if (region)
        image.SetRoi({kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2});
    Renew(input);
    display.Execute();
    Target target;
    auto& operations = display.Operations();
    const BlockRect source{0, 0, kWidth, kHeight};
    const BlockRect destination{0, 0, kShownWidth, kShownHeight};
    operations.DrawOwnerDrawnArea(&target.canvas, source, destination, 0);
    // Without a region, pixel (x, y) of the frame covers (2x, 2y) to (2x + 1,
    // 2y + 1); with one, the shown origin is the frame's (320, 240).
    const std::uint8_t expected = region ? Sample(kWidth / 2, kHeight / 2, 0) : Sample(101, 49, 0);
    if (target.BlueAt(region ? 0 : 202, region ? 0 : 98) != expected) {
        state.SkipWithError("the display drew another frame");
        return;
    }
    for (auto _ : state) {
        operations.DrawOwnerDrawnArea(&target.canvas, source, destination, 0);
        benchmark::DoNotOptimize(target.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
    display.Finish();
}

void DisplayDrawBlock(benchmark::State& state) { DrawThroughBlock(state, false); }
void DisplayDrawBlockRegion(benchmark::State& state) { DrawThroughBlock(state, true); }

void DisplayDrawResizeAndBlit(benchmark::State& state)
{
    std::vector<std::uint8_t> frame(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                frame[(std::size_t(y) * kWidth + std::size_t(x)) * 3 + std::size_t(c)] = Sample(x, y, c);
    std::vector<std::uint8_t> scaled(std::size_t(kShownWidth) * kShownHeight * 3);
    Target target;
    auto draw = [&] {
        prim::resize<prim::u8, 3>({frame.data(), kWidth * 3}, {kWidth, kHeight}, {0, 0, kWidth, kHeight},
                                  {scaled.data(), kShownWidth * 3}, {0, 0, kShownWidth, kShownHeight}, 2.0, 2.0,
                                  prim::Interp::Linear);
        const tqc::draw::ImageView view{scaled.data(), kShownWidth, kShownHeight, kShownWidth * 3,
                                        tqc::draw::PixelFormat::Bgr24};
        target.canvas.blit(view, {0, 0, kShownWidth, kShownHeight}, {0, 0, kShownWidth, kShownHeight},
                           tqc::draw::Filter::Nearest);
    };
    draw();
    if (target.BlueAt(203, 99) != Sample(101, 49, 0)) {
        state.SkipWithError("the resize drew another frame");
        return;
    }
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(target.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(DisplayDrawBlock)->Name("display_draw/block")->Unit(benchmark::kMicrosecond);
BENCHMARK(DisplayDrawBlockRegion)->Name("display_draw/block_region")->Unit(benchmark::kMicrosecond);
BENCHMARK(DisplayDrawResizeAndBlit)->Name("display_draw/resize_and_blit")->Unit(benchmark::kMicrosecond);

}  // namespace display_bench

BENCHMARK_MAIN();
