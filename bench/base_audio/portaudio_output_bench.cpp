// PortAudioOutput on a JACK server of the benchmark's own (the dummy driver,
// 48000 Hz, 1024 frames a cycle) beside a bare PortAudio program that plays
// the same buffers: stereo buffers of 1024 frames of 64-bit samples, given
// once per device period as an engine driven by a clock gives them, each
// converted to interleaved 32-bit floats and played by the stream's callback.
//
// Each iteration gives one buffer and waits for the next period; the CPU time
// is the process's (the stream's callback runs on PortAudio's JACK thread),
// so it is the CPU per buffer of Execute plus callback. Counters:
//   latency_buffers  buffers waiting before each one given, on average (the
//                    delay added on top of the device's own, in buffers)
//   lost             buffers the output had no room for
//   played           buffers the server played (sounding cycles)
#include <benchmark/benchmark.h>

#include <portaudio.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "catalogs/base_audio/output/port_audio_output.h"
#include "catalogs/base_audio/testing/jack_server.h"
#include "catalogs/base_datatypes/media/audio_buffer.h"
#include "catalogs/base_datatypes/testing/media_fixture.h"
#include "common/media/sound_libraries.h"
#include "kernel/blocks/testing/manual_clock.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IPinSignatures.h"

namespace {

using namespace Qev;
using namespace Qev::testing;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kFrames = 1024;
constexpr int kChannels = 2;
constexpr auto kPeriod = std::chrono::microseconds(1'000'000LL * kFrames / kRate);

// The buffer given at step `index`: a sine per channel, never silent.
void WriteSine(IStaticTimeSeries& series, std::int64_t index)
{
    for (int c = 0; c < kChannels; ++c) {
        double* samples = series.GetChannelData(c);
        for (int i = 0; i < kFrames; ++i)
            samples[i] = 0.5 * std::sin(2.0 * M_PI * (440.0 + 220.0 * c) * static_cast<double>(index * kFrames + i) /
                                        kRate) +
                         0.25;
    }
}

// A stereo buffer of 1024 frames at 48000 Hz.
counted<CAudioBufferImpl> NewInput(MediaServices& media)
{
    counted<CAudioBufferInitInfoImpl> info = media.NewInitInfo<CAudioBufferInitInfoImpl>("audio_buffer");
    info->SetChannels(kChannels);
    info->SetSamplesPerChannel(kFrames);
    info->SetSamplingRate(kRate);
    counted<CAudioBufferImpl> input = media.New<CAudioBufferImpl>("audio_buffer");
    input->Init(info.get());
    return input;
}

// Gives one buffer per period from now on; `give` answers whether the output
// took it.
template <class Give>
void RunPaced(benchmark::State& state, JackRecorder& recorder, Give&& give)
{
    std::int64_t given = 0, lost = 0, waiting = 0;
    const std::size_t sounding = recorder.SoundingCycles();
    auto next = Clock::now();
    for (auto _ : state) {
        waiting += given - lost - static_cast<std::int64_t>(recorder.SoundingCycles() - sounding);
        if (!give(given))
            ++lost;
        ++given;
        next += kPeriod;
        std::this_thread::sleep_until(next);
    }
    std::this_thread::sleep_for(4 * kPeriod);
    state.counters["latency_buffers"] = static_cast<double>(waiting) / static_cast<double>(given);
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["played"] = static_cast<double>(recorder.SoundingCycles() - sounding);
}

// ---- The block --------------------------------------------------------------------------

void BM_PortAudioOutputBlock(benchmark::State& state)
{
    FakePatchServices services;
    FakeBlockClass blockClass{"PortAudioOutput"};
    services.RegisterDatatype<CAudioBufferImpl>("base", "audio_buffer");
    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.objectClass = &blockClass;
    context.kernelServices = &services;
    counted<CPortAudioOutput> block(new CPortAudioOutput(&context));
    block->InitInstance(nullptr, nullptr, nullptr);

    MediaServices media;
    counted<CAudioBufferImpl> input = NewInput(media);
    dynamic_cast<IBlockSignatureOperations&>(*block->GetSignature())
        .GetInputs()
        ->GetItem("input_audio")
        ->SetDatatype(input.get());

    ManualClock clock;
    ManualEngineServices engine(clock);
    if (!block->Init(&clock, &engine, 0, 0) || !block->Check() || !block->Start()) {
        state.SkipWithError("the block does not start");
        block->Done();
        return;
    }
    JackRecorder recorder(kChannels, 0);
    recorder.ConnectFrom("PortAudio");
    auto& series = static_cast<IStaticTimeSeries&>(*input);
    RunPaced(state, recorder, [&](std::int64_t index) {
        WriteSine(series, index);
        const std::size_t before = services.events.TextsOfLevel(2).size();
        block->Execute();
        return services.events.TextsOfLevel(2).size() == before;
    });
    block->Stop();
    block->Done();
}

// ---- The bare program -------------------------------------------------------------------

// Two buffers between the program and the callback, as the block has them.
struct BarePlayer {
    std::array<std::vector<float>, 2> buffers{std::vector<float>(kFrames * kChannels),
                                              std::vector<float>(kFrames * kChannels)};
    std::mutex lock;
    std::vector<std::vector<float>*> free{&buffers[0], &buffers[1]};
    std::vector<std::vector<float>*> ready;

    static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* data)
    {
        auto& player = *static_cast<BarePlayer*>(data);
        std::vector<float>* buffer = nullptr;
        {
            const std::lock_guard guard(player.lock);
            if (!player.ready.empty()) {
                buffer = player.ready.front();
                player.ready.erase(player.ready.begin());
            }
        }
        auto* out = static_cast<float*>(output);
        if (buffer) {
            std::copy(buffer->begin(), buffer->end(), out);
            const std::lock_guard guard(player.lock);
            player.free.push_back(buffer);
        } else {
            std::fill_n(out, frames * kChannels, 0.0f);
        }
        return paContinue;
    }
};

void BM_BarePortAudio(benchmark::State& state)
{
    MediaServices media;
    counted<CAudioBufferImpl> input = NewInput(media);
    auto& series = static_cast<IStaticTimeSeries&>(*input);

    BarePlayer player;
    player.free.reserve(2);
    player.ready.reserve(2);
    Qev::media::StartPortAudio();
    PaStreamParameters output{};
    output.device = Pa_GetDefaultOutputDevice();
    output.channelCount = kChannels;
    output.sampleFormat = paFloat32;
    output.suggestedLatency = Pa_GetDeviceInfo(output.device)->defaultLowOutputLatency;
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, nullptr, &output, kRate, kFrames, paClipOff, &BarePlayer::Callback, &player) !=
            paNoError ||
        Pa_StartStream(stream) != paNoError) {
        state.SkipWithError("no stream");
        Qev::media::StopPortAudio();
        return;
    }
    JackRecorder recorder(kChannels, 0);
    recorder.ConnectFrom("PortAudio");
    RunPaced(state, recorder, [&](std::int64_t index) {
        WriteSine(series, index);
        std::vector<float>* buffer = nullptr;
        {
            const std::lock_guard guard(player.lock);
            if (!player.free.empty()) {
                buffer = player.free.back();
                player.free.pop_back();
            }
        }
        if (!buffer)
            return false;
        for (int c = 0; c < kChannels; ++c) {
            const double* samples = series.GetChannelData(c);
            for (int i = 0; i < kFrames; ++i)
                (*buffer)[static_cast<std::size_t>(i * kChannels + c)] = static_cast<float>(samples[i]);
        }
        const std::lock_guard guard(player.lock);
        player.ready.push_back(buffer);
        return true;
    });
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    Qev::media::StopPortAudio();
}

// 200 buffers each (about 4.3 s of sound), CPU of the whole process; the two
// cases take turns twice, so that both meet the machine's load alike.
void RegisterCases()
{
    for (int round = 0; round < 2; ++round)
        for (const auto& [name, function] : {std::pair{"BM_BarePortAudio", &BM_BarePortAudio},
                                             std::pair{"BM_PortAudioOutputBlock", &BM_PortAudioOutputBlock}})
            benchmark::RegisterBenchmark(name, function)
                ->Iterations(200)
                ->MeasureProcessCPUTime()
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterCases();
    benchmark::Initialize(&argc, argv);
    Qev::testing::JackServer server;
    if (!server.Start(kRate, kFrames)) {
        std::fprintf(stderr, "no JACK server on the dummy driver came up (jackd, package jackd2)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.Stop();
    return 0;
}
