// A 1280 x 720 BGR stream drawn into a 640 x 360 frame buffer object of an
// EGL context without a window, one frame per iteration, each finished
// (glFinish) before the next:
//   directx_display/block   DisplayDirectX-Interact made by the kernel: a new
//                           frame on its input, Execute, and its draw hook
//                           (the frame into the texture, the quad drawn)
//   directx_display/direct  glTexSubImage2D of the same frame into a texture
//                           of its size and one textured quad
// Before timing, each case checks the colour at the middle of what it drew
// and skips with an error otherwise.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "libs/gl_offscreen/offscreen_target.h"
#include "qev/IBlockOpenGLDisplayLayout.h"
#include "qev/IImage.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace directx_display_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kShownWidth = 640;
constexpr int kShownHeight = 360;
constexpr BlockRect kSource{0, 0, kWidth, kHeight};
constexpr BlockRect kDestination{0, 0, kShownWidth, kShownHeight};

void Fill(std::uint8_t* pixels, int step)
{
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = pixels + y * step + 3 * x;
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = 200;
        }
}

bool MiddleIsRight()
{
    std::vector<std::uint8_t> frame(std::size_t(kShownWidth) * kShownHeight * 4);
    gl::ReadFrameTopRowFirst(kShownWidth, kShownHeight, frame.data(), kShownWidth * 4);
    const std::uint8_t* p = frame.data() + (std::size_t(kShownHeight / 2) * kShownWidth + kShownWidth / 2) * 4;
    return p[0] == 200 && p[1] > 100 && p[1] < 140;  // red 200, green near row 360's 104
}

void Block(benchmark::State& state)
{
    gl::COffscreenTarget target(kShownWidth, kShownHeight);
    const gl::COffscreenTarget::Current current(target);
    DrivenBlock display("D3DImageDisplay", "system");
    IDatatype* input = display.Feed("InputImage", "image", "base");
    auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
    info->SetColorModel(COLOR_MODEL_BGR);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetWidth(kWidth);
    info->SetHeight(kHeight);
    auto& image = dynamic_cast<IImage&>(*input);
    image.Done();
    image.Init(info.get());
    if (!display.Start()) {
        state.SkipWithError("the display did not start");
        return;
    }
    Fill(static_cast<std::uint8_t*>(image.GetBuffer()), image.GetStep());
    Renew(input);
    auto& gl = dynamic_cast<IBlockOpenGLDisplayLayout&>(*display.Block());
    gl.InitOpenGL();
    display.Execute();
    gl.DrawOpenGL(kSource, kDestination, 0);
    glFinish();
    if (!MiddleIsRight()) {
        state.SkipWithError("the block drew another colour");
        return;
    }
    for (auto _ : state) {
        Fill(static_cast<std::uint8_t*>(image.GetBuffer()), image.GetStep());
        Renew(input);
        display.Execute();
        gl.DrawOpenGL(kSource, kDestination, 0);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    gl.DoneOpenGL();
    display.Finish();
}

void Direct(benchmark::State& state)
{
    gl::COffscreenTarget target(kShownWidth, kShownHeight);
    const gl::COffscreenTarget::Current current(target);
    std::vector<std::uint8_t> frame(std::size_t(kWidth) * kHeight * 3);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kWidth, kHeight, 0, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glViewport(0, 0, kShownWidth, kShownHeight);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const auto draw = [&] {
        Fill(frame.data(), kWidth * 3);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGR, GL_UNSIGNED_BYTE, frame.data());
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2f(0, 0);
        glVertex2f(-1, 1);
        glTexCoord2f(1, 0);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, -1);
        glEnd();
        glFinish();
    };
    draw();
    if (!MiddleIsRight()) {
        state.SkipWithError("the direct drawing gave another colour");
        return;
    }
    for (auto _ : state)
        draw();
    state.SetItemsProcessed(state.iterations());
    glDeleteTextures(1, &texture);
}

BENCHMARK(Block)->Name("directx_display/block")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Direct)->Name("directx_display/direct")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace directx_display_bench
BENCHMARK_MAIN();
