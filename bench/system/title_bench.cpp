// A two-line title drawn over 8-bit BGR frames of 640 x 480 and 1920 x 1080,
// one thread, DejaVu Sans at 24 points in a 400 x 120 box at the centre:
//   title/block/<width>     TitleMachine's Execute, driven through the kernel
//                           library, drawing in the frame's own memory
//   title/drawing/<width>   the drawing layer's drawTextInBox on the frame
//                           itself, its BGR rows, one canvas kept and attached
//                           to the frame at each call, as the block keeps one:
//                           the same layout kept between frames, the same
//                           drawing, without the block and the kernel
// Before timing, each case checks that it changed the frame and skips with an
// error otherwise.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/drawing/image_canvas.h"
#include "common/drawing/text.h"
#include "qev/IImage.h"
#include "qev/IPoint2D.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace title_bench {

using namespace Qev;
using namespace Qev::testing;
namespace draw = tqc::draw;

constexpr const char* kText = "Qevra title\nsecond line";
constexpr const char* kFace = "DejaVu Sans";
constexpr double kPoints = 24.0;
constexpr int kBoxWidth = 400;
constexpr int kBoxHeight = 120;

int HeightFor(int width) { return width == 640 ? 480 : 1080; }

void TitleThroughBlock(benchmark::State& state)
{
    const int width = int(state.range(0)), height = HeightFor(width);
    DrivenBlock title("title_machine", "system");
    title.SetString("title", kText);
    title.SetValue("font", "font", nullptr, [](IDatatype* d) {
        FONT_VALUE font{};
        font.height = -kPoints;
        std::strncpy(font.faceName, kFace, sizeof font.faceName - 1);
        dynamic_cast<IFont&>(*d).SetValue(&font);
    });
    title.SetValue(
        "position", "point_2d_int", nullptr,
        [&](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(width / 2, height / 2); }, "base");
    title.SetValue(
        "size", "size2d_int", nullptr,
        [](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(kBoxWidth, kBoxHeight); }, "base");
    IDatatype* input = title.Feed("input_video_stream", "image", "base");
    auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
    info->SetColorModel(COLOR_MODEL_BGR);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetWidth(width);
    info->SetHeight(height);
    auto& image = dynamic_cast<IImage&>(*input);
    image.Init(info.get());
    auto* pixels = static_cast<std::uint8_t*>(image.GetBuffer());
    std::memset(pixels, 128, std::size_t(image.GetStep()) * std::size_t(height));
    if (!title.Start()) {
        state.SkipWithError("the block did not start");
        return;
    }
    Renew(input);
    title.Execute();
    bool changed = false;
    for (std::size_t i = 0; i < std::size_t(image.GetStep()) * std::size_t(height) && !changed; ++i)
        changed = pixels[i] != 128;
    if (!changed) {
        state.SkipWithError("the block drew nothing");
        return;
    }
    for (auto _ : state) {
        if (!title.Execute()) {
            state.SkipWithError("a frame was not drawn");
            break;
        }
        benchmark::ClobberMemory();
    }
    title.Finish();
}

void TitleThroughDrawing(benchmark::State& state)
{
    const int width = int(state.range(0)), height = HeightFor(width);
    const int step = width * 3;
    std::vector<std::uint8_t> frame(std::size_t(step) * std::size_t(height), 128);
    const draw::FontSpec font = draw::fontFromPoints(kFace, kPoints);
    draw::TextFormat format;
    format.horizontal = draw::HAlign::Center;
    format.vertical = draw::VAlign::Center;
    const draw::RectD box{width / 2.0 - kBoxWidth / 2.0, height / 2.0 - kBoxHeight / 2.0, double(kBoxWidth),
                          double(kBoxHeight)};
    draw::CTQImageCanvas canvas;
    auto once = [&] {
        canvas.attach({frame.data(), width, height, step, draw::PixelFormat::Bgr24});
        canvas.drawTextInBox(kText, font, {0, 0, 0, 255}, box, format);
        canvas.detach();
    };
    once();
    bool changed = false;
    for (std::size_t i = 0; i < frame.size() && !changed; ++i)
        changed = frame[i] != 128;
    if (!changed) {
        state.SkipWithError("the drawing layer drew nothing");
        return;
    }
    for (auto _ : state) {
        once();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(TitleThroughBlock)->Name("title/block")->Arg(640)->Arg(1920)->Unit(benchmark::kMicrosecond);
BENCHMARK(TitleThroughDrawing)->Name("title/drawing")->Arg(640)->Arg(1920)->Unit(benchmark::kMicrosecond);

}  // namespace title_bench

BENCHMARK_MAIN();
