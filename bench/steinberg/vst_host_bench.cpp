// 10^4 blocks of 512 stereo frames through the in-tree gain plug-in:
//   HostBlock               the VST host block as a patch runs it, made by the
//                           kernel library's catalog and executed on two
//                           one-channel audio buffers: the pins' samples into
//                           the plug-in's arrays, the outputs cleared,
//                           processReplacing, the outputs clipped into the
//                           output pins
//   DirectProcessReplacing  the peer: a loop calling the same plug-in's
//                           processReplacing directly on float arrays
//   DirectProcessDoubleReplacing, HostBlock/double_plugin
//                           the same for the plug-in's 64-bit twin, which
//                           the block runs on the pins' own samples
//   PinConversionsOnly      the pins' own part: each channel converted from
//                           the input buffer's samples to floats and back
//                           into the output buffer's, with nothing between
// Before timing, the block's outputs must hold half its inputs; a block that
// does not skips the case with an error.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "catalogs/steinberg/vst/vst_plugin.h"
#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"
#include "qev/IAudioBuffer.h"
#include "qev/IAudioBufferInitInfo.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace vst_host_bench {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::steinberg::vst;

constexpr std::int32_t kFrames = 512;
constexpr int kBlocks = 10000;
constexpr double kGain = 0.5;

float SourceSample(std::int32_t i) { return static_cast<float>(i % 200) / 100.0f - 1.0f; }

// The kernel's catalog lists the gain plug-in from a folder of its own.
class PluginFolder {
public:
    PluginFolder() : m_folder(m_root.MakeFolder("vst"))
    {
        std::filesystem::create_directories(std::filesystem::path(m_root.Path()) / "config");
        std::filesystem::copy_file(QEV_VST_GAIN_PLUGIN, m_folder + "/gain.so");
        std::filesystem::copy_file(QEV_VST_GAIN64_PLUGIN, m_folder + "/gain64.so");
        m_config = std::make_unique<tqc::testing::ScopedEnv>("XDG_CONFIG_DIRS", (m_root.Path() + "/config").c_str());
        m_path = std::make_unique<tqc::testing::ScopedEnv>("VST_PATH", m_folder.c_str());
    }

private:
    tqc::testing::TestFolder m_root;
    std::string m_folder;
    std::unique_ptr<tqc::testing::ScopedEnv> m_config, m_path;
};

// One channel of the source samples.
IAudioBuffer* InitAudio(IDatatype* datatype)
{
    counted<IAudioBufferInitInfo> info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(&Services(), "base", "audio_buffer");
    info->SetSamplingRate(44100.0);
    info->SetSamplesPerChannel(kFrames);
    info->SetChannels(1);
    datatype->Init(info.get());
    auto* audio = dynamic_cast<IAudioBuffer*>(datatype);
    std::vector<float> samples(kFrames);
    for (std::int32_t i = 0; i < kFrames; ++i)
        samples[static_cast<std::size_t>(i)] = SourceSample(i);
    audio->SetChannelDataFloat(0, samples.data());
    return audio;
}

void HostBlock(benchmark::State& state, const char* plugin)
{
    static PluginFolder folder;
    DrivenBlock block(plugin, "Steinberg");
    InitAudio(block.Feed("audio_input0", "audio_buffer", "base"));
    InitAudio(block.Feed("audio_input1", "audio_buffer", "base"));
    if (!block.SetDouble("param0", kGain) || !block.Start() || !block.Execute()) {
        state.SkipWithError("the block does not run");
        return;
    }
    std::vector<IAudioBuffer*> outputs;
    for (const char* id : {"audio_output0", "audio_output1"}) {
        outputs.push_back(dynamic_cast<IAudioBuffer*>(block.Output(id)));
        std::vector<float> out(kFrames);
        outputs.back()->GetChannelDataFloat(0, out.data());
        for (std::int32_t i = 0; i < kFrames; ++i)
            if (out[static_cast<std::size_t>(i)] != static_cast<float>(kGain) * SourceSample(i)) {
                state.SkipWithError("the block's outputs are not half its inputs");
                return;
            }
    }
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b)
            block.Execute();
        benchmark::ClobberMemory();
    }
    block.Finish();
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

class BenchOwner : public VstPluginOwner {
public:
    float HostSampleRate() const override { return 44100.0f; }
    std::int32_t HostBlockSize() const override { return kFrames; }
    void OnAutomate(std::int32_t, float) override {}
};

// A loop calling the plug-in's processing on arrays of its sample type.
template <class Sample>
void DirectLoop(benchmark::State& state, const char* path, void (*AEffect::*process)(AEffect*, Sample**, Sample**, std::int32_t))
{
    BenchOwner owner;
    VstPlugin plugin(path, owner);
    AEffect& effect = *plugin.Effect();
    effect.setParameter(&effect, 0, static_cast<float>(kGain));
    std::vector<Sample> source[2], sink[2];
    for (int c = 0; c < 2; ++c) {
        for (std::int32_t i = 0; i < kFrames; ++i)
            source[c].push_back(SourceSample(i));
        sink[c].resize(kFrames);
    }
    Sample* inputs[2] = {source[0].data(), source[1].data()};
    Sample* outputs[2] = {sink[0].data(), sink[1].data()};
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b)
            (effect.*process)(&effect, inputs, outputs, kFrames);
        benchmark::DoNotOptimize(sink[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void DirectProcessReplacing(benchmark::State& state)
{
    DirectLoop<float>(state, QEV_VST_GAIN_PLUGIN, &AEffect::processReplacing);
}

// The 64-bit twin's processDoubleReplacing on double arrays.
void DirectProcessDoubleReplacing(benchmark::State& state)
{
    DirectLoop<double>(state, QEV_VST_GAIN64_PLUGIN, &AEffect::processDoubleReplacing);
}

void PinConversionsOnly(benchmark::State& state)
{
    std::vector<Held<IDatatype>> buffers;
    IAudioBuffer* in[2];
    IAudioBuffer* out[2];
    std::vector<float> arrays[2];
    for (int c = 0; c < 2; ++c) {
        for (IAudioBuffer** audio : {&in[c], &out[c]}) {
            buffers.emplace_back(Services().CreateDatatype("base", "audio_buffer"));
            *audio = InitAudio(buffers.back().get());
        }
        arrays[c].resize(kFrames);
    }
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            for (int c = 0; c < 2; ++c)
                in[c]->GetChannelDataFloat(0, arrays[c].data());
            for (int c = 0; c < 2; ++c)
                out[c]->SetChannelDataFloat(0, arrays[c].data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

BENCHMARK(DirectProcessReplacing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostBlock, float_plugin, "gain")->Unit(benchmark::kMillisecond);
BENCHMARK(DirectProcessDoubleReplacing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostBlock, double_plugin, "gain64")->Unit(benchmark::kMillisecond);
BENCHMARK(PinConversionsOnly)->Unit(benchmark::kMillisecond);

}  // namespace vst_host_bench
BENCHMARK_MAIN();
