// The CUDA image dispatcher on the CPU reference device beside the kernel
// launch it makes, and beside memcpy of the same bytes: what the dispatcher
// adds to an operation (value conversion, region, checks; for the in-place
// mirror a temporary buffer and a swap; for the general conversion its
// intermediates).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"
#include "catalogs/cuda/kernels/mirror.h"
#include "catalogs/cuda/kernels/scalar_arithmetic_op.h"
#include "bench/cuda/cpu_reference_processor.h"
#include "catalogs/cuda_computing_device/processor.h"
#include "libs/cuda_runtime/cuda_runtime.h"

namespace {

namespace rt = Qev::cuda_runtime;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using qev_cuda_bench::TheProcessor;

Qev::cuda_image_dispatcher_ptr BgrImage(unsigned char value)
{
    auto image = Qev::CreateAllocated(kWidth, kHeight, 2, 0, TheProcessor());
    const std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3, value);
    image->CopyFromBuffer(pixels.data(), kWidth * 3);
    return image;
}

void BM_AddDouble_Dispatcher(benchmark::State& state)
{
    const auto image = BgrImage(0);
    for (auto _ : state) {
        image->AddDouble(0.0);
        benchmark::ClobberMemory();
    }
}

void BM_AddDouble_Launcher(benchmark::State& state)
{
    const auto image = BgrImage(0);
    const int settings[3] = {16, 16, 1};
    for (auto _ : state) {
        cuda::scalar_arithmetic_op_add<3, unsigned char>(settings, static_cast<unsigned char*>(image->DeviceBuffer()),
                                                         image->Pitch(), 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
}

void BM_Mirror_DispatcherInPlace(benchmark::State& state)
{
    const auto image = BgrImage(3);
    for (auto _ : state) {
        image->Mirror(Qev::AXIS_VERTICAL);
        benchmark::ClobberMemory();
    }
}

void BM_Mirror_Launcher(benchmark::State& state)
{
    const auto image = BgrImage(3);
    const auto target = BgrImage(0);
    const int settings[3] = {16, 16, 1};
    for (auto _ : state) {
        cuda::mirror_vertical_axis<3, unsigned char>(settings, static_cast<unsigned char*>(target->DeviceBuffer()),
                                                     target->Pitch(),
                                                     static_cast<const unsigned char*>(image->DeviceBuffer()),
                                                     image->Pitch(), kWidth, kHeight);
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<unsigned char> from(static_cast<std::size_t>(kWidth) * kHeight * 3, 1);
    std::vector<unsigned char> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
}

// 960 x 540 float RGB into 1920 x 1080 8-bit BGR: resize, pixel model and
// colour model, through two intermediates made each time.
void BM_ConvertFrom_ThreeSteps(benchmark::State& state)
{
    const auto source = Qev::CreateAllocated(kWidth / 2, kHeight / 2, 1, 3, TheProcessor());
    source->SetDouble(0.5);
    const auto target = BgrImage(0);
    for (auto _ : state) {
        target->ConvertFrom(*source, Qev::INTERPOLATION_LINEAR, Qev::ALGORITHM_AUTOMATIC, 0);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_AddDouble_Dispatcher)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddDouble_Launcher)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mirror_DispatcherInPlace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mirror_Launcher)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertFrom_ThreeSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
