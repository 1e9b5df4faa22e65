// The GPU image's passes on a 640 x 480 image on Mesa (the module's worker,
// EGL surfaceless), beside the same sums done by a plain loop on the host
// over 640 x 480 x 4 floats, in the same run:
//   image/add           Add of two images (one pass), waited for with a
//                       one-texel read
//   host/add            a += b over the floats
//   image/barycentre    GetBarycenterAndArea (the padded 1024 x 1024 square
//                       reduced in ten passes, the result read back)
//   host/barycentre     the weighted sums over the first component
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "catalogs/gpgpu/gl/gl_headers.h"
#include "catalogs/gpgpu/gpgpu_worker.h"
#include "catalogs/gpgpu/image/opengl_cg_image.h"
#include "catalogs/gpgpu/image/opengl_cg_image_init_info.h"
#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/patch/counted.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr std::size_t kFloats = std::size_t(kWidth) * kHeight * 4;

struct Images {
    testing::FakeDatatypeServices services;
    counted<opengl_cg_image> a, b;

    Images()
    {
        services.Register<opengl_cg_image>("gpgpu", "opengl_cg_image");
        services.RegisterInitInfo<opengl_cg_image_init_info>("gpgpu", "opengl_cg_image");
        counted<opengl_cg_image_init_info> info(dynamic_cast<opengl_cg_image_init_info*>(
            services.CreateDatatypeInitInfo("gpgpu", "opengl_cg_image")));
        info->SetWidth(kWidth);
        info->SetHeight(kHeight);
        info->SetColorModel(COLOR_MODEL_BGRA);
        for (counted<opengl_cg_image>* image : {&a, &b}) {
            image->reset(dynamic_cast<opengl_cg_image*>(services.CreateDatatype("gpgpu", "opengl_cg_image")));
            (*image)->Init(info.get());
        }
        std::vector<float> texels(kFloats, 0.25f);
        for (counted<opengl_cg_image>* image : {&a, &b}) {
            const std::uint32_t texture = (*image)->GetTexture();
            gpgpu::CGpgpuWorker::Module().Execute([&] {
                glBindTexture(GL_TEXTURE_RECTANGLE, texture);
                glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, texels.data());
                glBindTexture(GL_TEXTURE_RECTANGLE, 0);
            });
        }
    }
};

void ImageAdd(benchmark::State& state)
{
    Images images;
    for (auto _ : state) {
        images.a->Add(images.b.get());
        float texel[4];
        gpgpu::CGpgpuWorker::Module().Execute([&] { glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, texel); });
        benchmark::DoNotOptimize(texel[0]);
    }
}
BENCHMARK(ImageAdd)->Name("image/add")->Unit(benchmark::kMicrosecond)->UseRealTime();

void HostAdd(benchmark::State& state)
{
    std::vector<float> a(kFloats, 0.25f), b(kFloats, 0.25f);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kFloats; ++i)
            a[i] += b[i];
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(HostAdd)->Name("host/add")->Unit(benchmark::kMicrosecond);

void ImageBarycentre(benchmark::State& state)
{
    Images images;
    for (auto _ : state) {
        POINT_2D_DOUBLE centre;
        double area = 0;
        images.a->GetBarycenterAndArea(&centre, &area);
        benchmark::DoNotOptimize(area);
    }
}
BENCHMARK(ImageBarycentre)->Name("image/barycentre")->Unit(benchmark::kMicrosecond)->UseRealTime();

void HostBarycentre(benchmark::State& state)
{
    const std::vector<float> texels(kFloats, 0.25f);
    for (auto _ : state) {
        double sum = 0, sx = 0, sy = 0;
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const double w = texels[(std::size_t(y) * kWidth + std::size_t(x)) * 4];
                sum += w;
                sx += w * (x + 0.5);
                sy += w * (y + 0.5);
            }
        benchmark::DoNotOptimize(sum + sx + sy);
    }
}
BENCHMARK(HostBarycentre)->Name("host/barycentre")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
