// 10^4 blocks of 512 stereo frames through the in-tree gain plug-in: the
// host's path (the pins' channels copied into the plug-in's arrays, the
// arrays cleared, processReplacing, the outputs clipped and copied out)
// beside the peer, a loop calling the same processReplacing directly on
// the same arrays; and the pins' copies alone (memcpy in and out), the part
// of the host's path that is the pins' and not the host's own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "catalogs/steinberg/vst/vst_plugin.h"
#include "catalogs/steinberg/vst/vst_processing.h"

namespace {

using namespace Qev::steinberg::vst;

constexpr std::int32_t kFrames = 512;
constexpr int kBlocks = 10000;

class BenchOwner : public VstPluginOwner {
public:
    float HostSampleRate() const override { return 44100.0f; }
    std::int32_t HostBlockSize() const override { return kFrames; }
    void OnAutomate(std::int32_t, float) override {}
};

struct Fixture {
    Fixture() : plugin(QEV_VST_GAIN_PLUGIN, owner), arrays(*plugin.Effect(), kFrames)
    {
        plugin.Effect()->setParameter(plugin.Effect(), 0, 0.5f);
        for (auto& channel : source)
            for (std::int32_t i = 0; i < kFrames; ++i)
                channel.push_back(static_cast<float>(i % 200) / 100.0f - 1.0f);
        for (auto& channel : sink)
            channel.resize(kFrames);
    }
    BenchOwner owner;
    VstPlugin plugin;
    VstChannelArrays arrays;
    std::vector<float> source[2], sink[2];
};

void HostBlock(benchmark::State& state)
{
    Fixture f;
    AEffect& effect = *f.plugin.Effect();
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            for (int c = 0; c < 2; ++c)
                std::memcpy(f.arrays.Input(c), f.source[c].data(), kFrames * sizeof(float));
            f.arrays.Process(effect);
            for (int c = 0; c < 2; ++c)
                std::memcpy(f.sink[c].data(), f.arrays.Output(c), kFrames * sizeof(float));
        }
        benchmark::DoNotOptimize(f.sink[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void DirectProcessReplacing(benchmark::State& state)
{
    Fixture f;
    AEffect& effect = *f.plugin.Effect();
    float* inputs[2] = {f.source[0].data(), f.source[1].data()};
    float* outputs[2] = {f.sink[0].data(), f.sink[1].data()};
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block)
            effect.processReplacing(&effect, inputs, outputs, kFrames);
        benchmark::DoNotOptimize(f.sink[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void PinCopiesOnly(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            for (int c = 0; c < 2; ++c)
                std::memcpy(f.arrays.Input(c), f.source[c].data(), kFrames * sizeof(float));
            for (int c = 0; c < 2; ++c)
                std::memcpy(f.sink[c].data(), f.arrays.Output(c), kFrames * sizeof(float));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

BENCHMARK(DirectProcessReplacing)->Unit(benchmark::kMillisecond);
BENCHMARK(HostBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(PinCopiesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
