// The CPU reference device's pitched copies beside a plain loop of memcpy
// over the same rows, and the cost of running a job on a processor's thread
// (waited for, or posted) beside calling it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "catalogs/cuda_computing_device/processor.h"
#include "libs/cuda_runtime/cuda_runtime.h"

namespace {

namespace rt = Qev::cuda_runtime;

struct Frame {
    std::size_t rowBytes;
    std::size_t rows;
};

// (width x channels, height): VGA RGB and full HD RGBA.
const Frame kFrames[] = {{640 * 3, 480}, {1920 * 4, 1080}};

void CopyRows(unsigned char* to, std::size_t toPitch, const unsigned char* from, std::size_t fromPitch,
              std::size_t rowBytes, std::size_t rows)
{
    for (std::size_t row = 0; row < rows; ++row)
        std::memcpy(to + row * toPitch, from + row * fromPitch, rowBytes);
}

// Host rows up into pitched device memory, then back down.
void BM_Memcpy2DUpAndDown(benchmark::State& state)
{
    const auto backend = rt::MakeCpuReferenceBackend();
    const rt::ScopedBackend scoped(*backend);
    const Frame frame = kFrames[state.range(0)];
    std::vector<unsigned char> host(frame.rowBytes * frame.rows, 7);
    std::vector<unsigned char> back(host.size());
    void* device = nullptr;
    std::size_t pitch = 0;
    if (rt::cudaMallocPitch(&device, &pitch, frame.rowBytes, frame.rows) != rt::cudaSuccess) {
        state.SkipWithError("no device memory");
        return;
    }
    for (auto _ : state) {
        rt::cudaMemcpy2D(device, pitch, host.data(), frame.rowBytes, frame.rowBytes, frame.rows,
                         rt::cudaMemcpyHostToDevice);
        rt::cudaMemcpy2D(back.data(), frame.rowBytes, device, pitch, frame.rowBytes, frame.rows,
                         rt::cudaMemcpyDeviceToHost);
        benchmark::DoNotOptimize(back.data());
    }
    rt::cudaFree(device);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * host.size()));
}
BENCHMARK(BM_Memcpy2DUpAndDown)->Arg(0)->Arg(1);

// The baseline: the same two copies as loops of memcpy over host rows.
void BM_MemcpyRowsUpAndDown(benchmark::State& state)
{
    const Frame frame = kFrames[state.range(0)];
    const std::size_t pitch = (frame.rowBytes + 255) / 256 * 256;
    std::vector<unsigned char> host(frame.rowBytes * frame.rows, 7);
    std::vector<unsigned char> back(host.size());
    std::vector<unsigned char> device(pitch * frame.rows);
    for (auto _ : state) {
        CopyRows(device.data(), pitch, host.data(), frame.rowBytes, frame.rowBytes, frame.rows);
        CopyRows(back.data(), frame.rowBytes, device.data(), pitch, frame.rowBytes, frame.rows);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * host.size()));
}
BENCHMARK(BM_MemcpyRowsUpAndDown)->Arg(0)->Arg(1);

class CNoJob final : public Qev::IJob {
public:
    void Execute(std::int32_t*, std::int32_t jobNumber) override { benchmark::DoNotOptimize(m_sum += jobNumber); }
    void Release(std::int32_t) override {}

private:
    std::int64_t m_sum = 0;
};

struct Held {
    Held() : processor(new Qev::CProcessorImpl(0, 0, 0, 0, 0)) { processor->AddRef(); }
    ~Held() { processor->Release(); }
    Qev::CProcessorImpl* processor;
};

// A job waited for on the processor's thread.
void BM_ProcessorExecute(benchmark::State& state)
{
    const auto backend = rt::MakeCpuReferenceBackend();
    const rt::ScopedBackend scoped(*backend);
    const Held held;
    CNoJob job;
    for (auto _ : state)
        held.processor->Execute(&job, 1);
}
BENCHMARK(BM_ProcessorExecute)->UseRealTime();

// Jobs posted, the last one waited for: the cost per post.
void BM_ProcessorExecuteAsync(benchmark::State& state)
{
    const auto backend = rt::MakeCpuReferenceBackend();
    const rt::ScopedBackend scoped(*backend);
    const Held held;
    CNoJob job;
    for (auto _ : state)
        held.processor->ExecuteAsync(&job, 1);
    held.processor->Execute(&job, 1);
}
BENCHMARK(BM_ProcessorExecuteAsync)->UseRealTime();

// The baseline: the job called on this thread.
void BM_DirectCall(benchmark::State& state)
{
    CNoJob job;
    Qev::IJob* called = &job;
    benchmark::DoNotOptimize(called);
    for (auto _ : state)
        called->Execute(nullptr, 1);
}
BENCHMARK(BM_DirectCall);

}  // namespace

BENCHMARK_MAIN();
