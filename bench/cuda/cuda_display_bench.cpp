// The CUDA image's display of a 1920 x 1080 BGR frame on the CPU reference
// device (Mesa's llvmpipe behind the processor's EGL context), each run as a
// job on the processor: the dispatcher's Display (conversion into the shared
// pixel buffer, the upload into the texture, the quad, the read-back of the
// frame) beside plain OpenGL showing the same frame from host rows (upload,
// the same linearly filtered quad, read-back), the round trip alone (upload
// and read-back, no quad) and memcpy of the frame's bytes. On llvmpipe the
// quad's rasterisation is most of the time.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bench/cuda/cpu_reference_processor.h"
#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"
#include "catalogs/cuda_computing_device/processor.h"
#include "catalogs/cuda_computing_device/testing/call_job.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "libs/gl_offscreen/offscreen_target.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const Qev::IBlock* const kBlock = reinterpret_cast<const Qev::IBlock*>(std::uintptr_t{0x1000});

void On(const std::function<void()>& body) { Qev::testing::RunOn(*qev_cuda_bench::TheProcessor(), body); }
Qev::CProcessorImpl* TheProcessor() { return qev_cuda_bench::TheProcessor(); }

void BM_Display_Dispatcher(benchmark::State& state)
{
    Qev::cuda_image_dispatcher_ptr image;
    On([&] {
        image = Qev::CreateAllocated(kWidth, kHeight, 2, 0, TheProcessor());
        const std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3, 90);
        image->CopyFromBuffer(pixels.data(), kWidth * 3);
        image->InitDisplay(kBlock, nullptr);
    });
    Qev::cuda_display_frame frame;
    for (auto _ : state) {
        On([&] { image->Display(kBlock, &frame, {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, {}); });
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    On([&] { image->DoneDisplay(kBlock); });
    if (frame.pixels.empty() || frame.pixels[0] != 90)
        state.SkipWithError("the frame was not drawn");
}

// Plain OpenGL: host rows into a rectangle texture, with (quad) or without
// the quad drawn over the whole frame, then the frame read back.
void PlainGl(benchmark::State& state, bool quad)
{
    const std::vector<unsigned char> rows(static_cast<std::size_t>(kWidth) * kHeight * 3, 90);
    std::vector<unsigned char> frame(static_cast<std::size_t>(kWidth) * kHeight * 4);
    GLuint texture = 0;
    On([&] {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_RECTANGLE, texture);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGB, kWidth, kHeight, 0, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    });
    for (auto _ : state) {
        On([&] {
            const Qev::gl::CFrameTexture target(kWidth, kHeight);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glBindTexture(GL_TEXTURE_RECTANGLE, texture);
            glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, kWidth, kHeight, GL_BGR, GL_UNSIGNED_BYTE, rows.data());
            if (quad) {
                glEnable(GL_TEXTURE_RECTANGLE);
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
                glMatrixMode(GL_PROJECTION);
                glLoadIdentity();
                glOrtho(0, kWidth, 0, kHeight, -1, 1);
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                glViewport(0, 0, kWidth, kHeight);
                glBegin(GL_QUADS);
                glTexCoord2f(0, kHeight);
                glVertex2f(0, 0);
                glTexCoord2f(kWidth, kHeight);
                glVertex2f(kWidth, 0);
                glTexCoord2f(kWidth, 0);
                glVertex2f(kWidth, kHeight);
                glTexCoord2f(0, 0);
                glVertex2f(0, kHeight);
                glEnd();
                glDisable(GL_TEXTURE_RECTANGLE);
            }
            glBindTexture(GL_TEXTURE_RECTANGLE, 0);
            Qev::gl::ReadFrameTopRowFirst(kWidth, kHeight, frame.data(), kWidth * 4);
        });
        benchmark::DoNotOptimize(frame.data());
    }
    On([&] { glDeleteTextures(1, &texture); });
}

void BM_Display_PlainGlQuad(benchmark::State& state) { PlainGl(state, true); }
void BM_Display_PlainGlRoundTrip(benchmark::State& state) { PlainGl(state, false); }

void BM_Display_Memcpy(benchmark::State& state)
{
    const std::vector<unsigned char> from(static_cast<std::size_t>(kWidth) * kHeight * 4, 90);
    std::vector<unsigned char> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Display_Dispatcher)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Display_PlainGlQuad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Display_PlainGlRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Display_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
