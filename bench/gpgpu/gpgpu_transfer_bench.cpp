// A 640 x 480 BGRA frame between host rows and a rectangle texture on Mesa's
// surfaceless EGL context, in the same run:
//   upload/pbo       upload_pixels_8u: rows copied into a pixel unpack buffer
//                    allocated for the frame, the texture replaced from it
//   upload/direct    the texture replaced from client memory
//   download/pbo     download_pixels_8u from the texture in the frame buffer
//   download/direct  glReadPixels into client memory
//   host/memcpy      the frame copied in host memory, one memcpy per row
// Each GL pass ends with glFinish.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "catalogs/gpgpu/gl/framebuffer_object.h"
#include "catalogs/gpgpu/gl/gl_headers.h"
#include "catalogs/gpgpu/gl/gl_support.h"
#include "catalogs/gpgpu/gl/worker_context.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr std::int32_t kStep = kWidth * 4;
constexpr std::size_t kFrame = std::size_t(kStep) * kHeight;

// The context current on the benchmark's thread, a texture of the frame's
// size attached to a frame buffer, a pixel buffer and a frame of host rows.
struct Stage {
    std::unique_ptr<gl::IWorkerContext> context = gl::MakeWorkerContext(gl::ContextPath::Egl);
    std::unique_ptr<gl::FramebufferObject> framebuffer = std::make_unique<gl::FramebufferObject>();
    GLuint texture = 0;
    GLuint buffer = 0;
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kFrame);

    Stage()
    {
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<std::uint8_t>(i * 13);
        glGenTextures(1, &texture);
        gl::create_texture(texture, GL_TEXTURE_RECTANGLE, GL_RGBA8, GL_BGRA, kWidth, kHeight,
                           GL_UNSIGNED_INT_8_8_8_8_REV);
        glGenBuffers(1, &buffer);
        framebuffer->bind();
        framebuffer->attach_texture(GL_TEXTURE_RECTANGLE, texture, GL_COLOR_ATTACHMENT0);
    }
    ~Stage()
    {
        framebuffer->unbind_attachment(GL_COLOR_ATTACHMENT0);
        gl::FramebufferObject::disable();
        framebuffer.reset();
        glDeleteBuffers(1, &buffer);
        glDeleteTextures(1, &texture);
    }
};

void SetBytes(benchmark::State& state) { state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrame)); }

void UploadPbo(benchmark::State& state)
{
    Stage stage;
    for (auto _ : state) {
        gl::upload_pixels_8u(stage.frame.data(), stage.texture, GL_TEXTURE_RECTANGLE, kWidth, kHeight, kStep, GL_BGRA,
                             stage.buffer, GL_UNSIGNED_INT_8_8_8_8_REV);
        glFinish();
    }
    SetBytes(state);
}
BENCHMARK(UploadPbo)->Name("upload/pbo")->Unit(benchmark::kMicrosecond);

void UploadDirect(benchmark::State& state)
{
    Stage stage;
    glBindTexture(GL_TEXTURE_RECTANGLE, stage.texture);
    for (auto _ : state) {
        glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        stage.frame.data());
        glFinish();
    }
    SetBytes(state);
}
BENCHMARK(UploadDirect)->Name("upload/direct")->Unit(benchmark::kMicrosecond);

void DownloadPbo(benchmark::State& state)
{
    Stage stage;
    std::vector<std::uint8_t> rows(kFrame);
    for (auto _ : state) {
        gl::download_pixels_8u(rows.data(), GL_COLOR_ATTACHMENT0, kWidth, kHeight, kStep, GL_BGRA, stage.buffer,
                               GL_UNSIGNED_INT_8_8_8_8_REV);
        benchmark::DoNotOptimize(rows.data());
    }
    SetBytes(state);
}
BENCHMARK(DownloadPbo)->Name("download/pbo")->Unit(benchmark::kMicrosecond);

void DownloadDirect(benchmark::State& state)
{
    Stage stage;
    std::vector<std::uint8_t> rows(kFrame);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    for (auto _ : state) {
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        benchmark::DoNotOptimize(rows.data());
    }
    SetBytes(state);
}
BENCHMARK(DownloadDirect)->Name("download/direct")->Unit(benchmark::kMicrosecond);

void HostMemcpy(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame(kFrame, 7);
    std::vector<std::uint8_t> rows(kFrame);
    for (auto _ : state) {
        for (std::int32_t y = 0; y < kHeight; ++y)
            std::memcpy(rows.data() + std::ptrdiff_t(y) * kStep, frame.data() + std::ptrdiff_t(y) * kStep, kStep);
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK(HostMemcpy)->Name("host/memcpy")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
