// The CUDA transfer blocks on the simulated device (the CPU reference), a
// 640 x 480 BGR frame an execution, driven through the kernel library, in
// the same run:
//   upload/direct         HostToCudaDevice, the frame uploaded inside Execute
//   upload/pipelined_2    HostToCudaDevice, pipeline length 2: the upload on
//                         the block's worker, Execute waiting for the one of
//                         two executions earlier
//   download/direct       CudaDeviceToHost, the frame downloaded inside Execute
//   host/memcpy           the frame's rows copied in host memory, one memcpy a
//                         row: the one copy a transfer makes on this device
// Before timing, the block's output must hold the input's frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "catalogs/cuda/cuda_image_interfaces.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/image_info.h"

namespace cuda_transfer_bench {

using namespace Qev;
using namespace Qev::testing;

const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;

constexpr std::int32_t kWidth = 640, kHeight = 480;
constexpr std::size_t kRowBytes = kWidth * 3;

std::vector<std::uint8_t> Frame()
{
    std::vector<std::uint8_t> pixels(kRowBytes * kHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 13);
    return pixels;
}

Held<IDatatypeInitInfo> CudaInfo()
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"));
    auto& image = dynamic_cast<ICUDAImageInitInfo&>(*info.get());
    image.SetColorModel(COLOR_MODEL_BGR);
    image.SetPixelModel(PIXEL_MODEL_8U);
    image.SetWidth(kWidth);
    image.SetHeight(kHeight);
    return info;
}

// The frame into a host image's rows or a CUDA image, and out of either.
void Put(IDatatype* value, const std::vector<std::uint8_t>& pixels)
{
    auto& memory = dynamic_cast<IMemoryBuffer&>(*value);
    if (auto* host = dynamic_cast<IImage*>(value)) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(static_cast<std::uint8_t*>(memory.GetBuffer()) + std::ptrdiff_t(y) * host->GetStep(),
                        pixels.data() + std::size_t(y) * kRowBytes, kRowBytes);
    } else {
        memory.CopyFromBuffer(pixels.data(), kRowBytes);
    }
}

std::vector<std::uint8_t> Got(IDatatype* value)
{
    std::vector<std::uint8_t> pixels(kRowBytes * kHeight);
    auto& memory = dynamic_cast<IMemoryBuffer&>(*value);
    if (auto* host = dynamic_cast<IImage*>(value)) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(pixels.data() + std::size_t(y) * kRowBytes,
                        static_cast<const std::uint8_t*>(memory.GetBuffer()) + std::ptrdiff_t(y) * host->GetStep(),
                        kRowBytes);
    } else {
        memory.CopyToBuffer(pixels.data(), kRowBytes);
    }
    return pixels;
}

void RunBlock(benchmark::State& state, bool upload, std::int32_t length)
{
    if (!kSimulated) {
        state.SkipWithError("no simulated device");
        return;
    }
    DrivenBlock block(upload ? "host_to_cuda_device" : "cuda_device_to_host", "gpgpu");
    const char* input = upload ? "image" : "gpu_image";
    IDatatype* fed = upload ? block.Feed(input, "image", "base") : block.Feed(input, "cuda_image", "gpgpu");
    fed->Init((upload ? ImageInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, kWidth, kHeight) : CudaInfo()).get());
    block.SetBool("pipelined_mode", length > 0);
    block.SetInt("pipeline_length", length > 0 ? length : 1);
    const std::vector<std::uint8_t> frame = Frame();
    if (!block.Start()) {
        state.SkipWithError("the block does not start");
        return;
    }
    // Every spare image holds the frame, so that each delivery can be checked.
    for (int k = 0; k <= length + 2; ++k) {
        Put(Pins(block.Block()).GetInputs()->GetItem(input)->GetDatatype(), frame);
        block.Execute();
    }
    if (Got(block.Output(upload ? "gpu_image" : "image")) != frame) {
        state.SkipWithError("the output is not the frame");
        block.Finish();
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(block.Execute());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frame.size()));
    block.Finish();
}

void BM_UploadDirect(benchmark::State& state) { RunBlock(state, true, 0); }
void BM_UploadPipelined2(benchmark::State& state) { RunBlock(state, true, 2); }
void BM_DownloadDirect(benchmark::State& state) { RunBlock(state, false, 0); }

void BM_HostMemcpy(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame = Frame();
    std::vector<std::uint8_t> copy(frame.size());
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(copy.data() + std::size_t(y) * kRowBytes, frame.data() + std::size_t(y) * kRowBytes,
                        kRowBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frame.size()));
}

BENCHMARK(BM_UploadDirect)->Name("upload/direct")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UploadPipelined2)->Name("upload/pipelined_2")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DownloadDirect)->Name("download/direct")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostMemcpy)->Name("host/memcpy")->Unit(benchmark::kMicrosecond);

}  // namespace cuda_transfer_bench

BENCHMARK_MAIN();
