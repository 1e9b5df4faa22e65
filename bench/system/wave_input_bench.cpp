// One captured buffer of 1920 stereo frames of 16-bit samples (7680 bytes),
// one thread:
//   wave_input/dispatch_and_ring  the wave input device's dispatch to a
//                                 WaveInput block (made by the kernel
//                                 library) and the block's conversion into
//                                 its ring, under both locks, as the capture
//                                 layer's thread does it (the scripted layer
//                                 delivers the buffer)
//   wave_input/memcpy             a plain memcpy of the same bytes
// Before timing, the block's output is checked to carry the bytes delivered;
// the case skips with an error otherwise.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "catalogs/system/devices/scripted_capture.h"
#include "qev/IDeviceMapper.h"
#include "qev/IKernelServices.h"
#include "qev/IPCMAudioBuffer.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;

constexpr std::size_t kFrames = 1920;
constexpr std::size_t kChannels = 2;
constexpr std::size_t kBytes = kFrames * kChannels * sizeof(std::int16_t);
constexpr const char* kWaveInput = "wave_input_device";

std::vector<std::int16_t> Samples()
{
    std::vector<std::int16_t> samples(kFrames * kChannels);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i * 31 - 20000);
    return samples;
}

system::IScriptedCapture* ScriptedCapture()
{
    TestKernel().GetDeviceMapper()->MapVirtualDevice("system", kWaveInput, "0", "bench input");
    // The first device made loads the implementation part.
    Services().CreateDevice("system", kWaveInput, "bench input");
    void* part = ::dlopen(QEV_SYSTEM_IMPLEMENTATION, RTLD_NOW | RTLD_NOLOAD);
    auto script =
        part ? reinterpret_cast<system::ScriptCaptureFunction>(::dlsym(part, system::kScriptCaptureExport)) : nullptr;
    return script ? script() : nullptr;
}

void DispatchAndRing(benchmark::State& state)
{
    system::IScriptedCapture* capture = ScriptedCapture();
    if (!capture) {
        state.SkipWithError("no scripted capture layer in the module");
        return;
    }
    DrivenBlock block("wave_input", "system");
    block.SetString("device", "bench input");
    if (!block.Start()) {
        state.SkipWithError("the block did not start");
        return;
    }
    const std::vector<std::int16_t> samples = Samples();
    capture->Deliver(0, samples.data(), kBytes);
    block.Execute();
    auto* output = dynamic_cast<IPCMAudioBuffer*>(block.Output("output"));
    if (!output || std::memcmp(output->GetBuffer(), samples.data(), kBytes) != 0) {
        state.SkipWithError("the output does not carry the bytes delivered");
        block.Finish();
        return;
    }
    // A ring of one buffer: each delivery replaces the one queued before.
    for (auto _ : state)
        benchmark::DoNotOptimize(capture->Deliver(0, samples.data(), kBytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
    block.Finish();
}

void Copy(benchmark::State& state)
{
    const std::vector<std::int16_t> samples = Samples();
    std::vector<std::int16_t> copy(samples.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), samples.data(), kBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

}  // namespace

BENCHMARK(DispatchAndRing)->Name("wave_input/dispatch_and_ring")->Unit(benchmark::kNanosecond);
BENCHMARK(Copy)->Name("wave_input/memcpy")->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    // The scripted input "0" is the machine's, for the module in this program.
    ::setenv("QEV_SYSTEM_SCRIPTED_DEVICES", "wave_input_device=Bench input", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
