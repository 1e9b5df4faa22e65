// The render path of the DirectX sound output, per second of stereo 16-bit
// sound at 44100 Hz (44 periods of 1102 frames): the ring drained at full
// volume beside memcpy of the same bytes, drained at -6 dB beside a plain
// scaling loop, and the engine's passes writing 40 buffers of 1102 samples
// onto the ring beside the buffers' own int16 export into a plain array.
// The capture path, per second of the same sound: the capture ring written
// as the endpoint's callback writes it beside memcpy, and the engine's passes
// copying each block into a pooled buffer and handing it out beside a plain
// loop that turns the same int16 frames into planar doubles.
// Each case is followed by its baseline; the ratio is baseline time / case
// time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "catalogs/base_datatypes/media/audio_buffer.h"
#include "catalogs/base_datatypes/testing/media_fixture.h"
#include "catalogs/system_directx/sound/capture_engine.h"
#include "catalogs/system_directx/sound/render_engine.h"
#include "catalogs/system_directx/sound/render_volume.h"

namespace {

using namespace Qev;
using namespace Qev::directx;

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kSamples = 1102;
constexpr std::int64_t kPeriods = 40;  // about a second
constexpr TIME kSecond = 10000000;

RenderSizing Sizing() { return *SizeRender(kSamples, kRate, kSecond); }

void FillRing(CRenderRing& ring)
{
    if (auto span = ring.Lock(0, ring.Frames()))
        for (std::int64_t i = 0; i < span->firstFrames * 2; ++i)
            span->first[i] = static_cast<std::int16_t>((i * 7919) % 32767 - 16383);
}

void Drain(benchmark::State& state, std::int32_t attenuation)
{
    const RenderSizing sizing = Sizing();
    CRenderRing ring(sizing.ringFrames, sizing.notificationFrames);
    FillRing(ring);
    ring.SetAttenuation(attenuation);
    std::vector<std::int16_t> out(kSamples * 2);
    for (auto _ : state) {
        for (std::int64_t p = 0; p < kPeriods; ++p) {
            ring.Drain(out.data(), kSamples);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * kPeriods * kSamples * 4);
}

void BM_RingDrainFullVolume(benchmark::State& state) { Drain(state, 0); }
BENCHMARK(BM_RingDrainFullVolume);

void BM_MemcpyBaseline(benchmark::State& state)
{
    std::vector<std::int16_t> ring(static_cast<std::size_t>(Sizing().ringFrames) * 2, 3);
    std::vector<std::int16_t> out(kSamples * 2);
    for (auto _ : state) {
        for (std::int64_t p = 0; p < kPeriods; ++p) {
            std::memcpy(out.data(), ring.data() + (p * kSamples * 2) % (ring.size() - kSamples * 2),
                        out.size() * sizeof(std::int16_t));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * kPeriods * kSamples * 4);
}
BENCHMARK(BM_MemcpyBaseline);

void BM_RingDrainMinus6dB(benchmark::State& state) { Drain(state, -600); }
BENCHMARK(BM_RingDrainMinus6dB);

void BM_ScalingLoopBaseline(benchmark::State& state)
{
    std::vector<std::int16_t> ring(static_cast<std::size_t>(Sizing().ringFrames) * 2, 3);
    std::vector<std::int16_t> out(kSamples * 2);
    const double gain = AttenuationGain(-600);
    for (auto _ : state) {
        for (std::int64_t p = 0; p < kPeriods; ++p) {
            const std::int16_t* from = ring.data() + (p * kSamples * 2) % (ring.size() - kSamples * 2);
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = static_cast<std::int16_t>(from[i] * gain);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * kPeriods * kSamples * 4);
}
BENCHMARK(BM_ScalingLoopBaseline);

struct Buffers {
    Buffers()
    {
        for (std::int64_t k = 0; k < kPeriods; ++k) {
            counted<CAudioBufferInitInfoImpl> info = services.NewInitInfo<CAudioBufferInitInfoImpl>("audio_buffer");
            info->SetChannels(2);
            info->SetSamplesPerChannel(kSamples);
            info->SetSamplingRate(kRate);
            counted<CAudioBufferImpl> buffer = services.New<CAudioBufferImpl>("audio_buffer");
            buffer->Init(info.get());
            std::vector<double> channel(kSamples);
            for (std::int32_t i = 0; i < kSamples; ++i)
                channel[static_cast<std::size_t>(i)] = 0.5 * std::sin(0.1 * (k * kSamples + i));
            buffer->SetChannelData(0, channel.data());
            buffer->SetChannelData(1, channel.data());
            made.emplace_back(buffer.get());
        }
    }
    testing::MediaServices services;
    std::vector<counted<IAudioBuffer>> made;
};

void BM_EnginePlacesBuffers(benchmark::State& state)
{
    Buffers buffers;
    const RenderSizing sizing = Sizing();
    const TIME d = sizing.blockDuration;
    for (auto _ : state) {
        CRenderRing ring(sizing.ringFrames, sizing.notificationFrames);
        CRenderEngine engine(sizing, kSamples, kRate, &ring);
        engine.SetStarted(true);
        engine.Pass(0, 2, engine.CursorsAt(0, 0), 0);
        for (std::int64_t k = 0; k < kPeriods; ++k) {
            buffers.made[static_cast<std::size_t>(k)]->SetPresentationTime(kSecond / 100 + k * d);
            buffers.made[static_cast<std::size_t>(k)]->SetDuration(d);
            engine.Queue(buffers.made[static_cast<std::size_t>(k)]);
        }
        // The ring is ahead of the card by a second: one pass places them all.
        engine.Pass(226, 228, engine.CursorsAt(1, 0), 0);
        benchmark::DoNotOptimize(engine.LastWritten());
    }
    state.SetBytesProcessed(state.iterations() * kPeriods * kSamples * 4);
}
BENCHMARK(BM_EnginePlacesBuffers);

void BM_Int16ExportBaseline(benchmark::State& state)
{
    Buffers buffers;
    std::vector<std::int16_t> out(static_cast<std::size_t>(kPeriods) * kSamples * 2);
    for (auto _ : state) {
        std::vector<std::int16_t> ring(static_cast<std::size_t>(Sizing().ringFrames) * 2);
        for (std::int64_t k = 0; k < kPeriods; ++k)
            buffers.made[static_cast<std::size_t>(k)]->GetInterleavedInt16(out.data() + k * kSamples * 2, 0, kSamples,
                                                                            kSamples, 2);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(ring.data());
    }
    state.SetBytesProcessed(state.iterations() * kPeriods * kSamples * 4);
}
BENCHMARK(BM_Int16ExportBaseline);

}  // namespace

std::vector<std::int16_t> CaptureFrames()
{
    std::vector<std::int16_t> frames(static_cast<std::size_t>(kSamples) * 2);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<std::int16_t>((static_cast<std::int64_t>(i) * 7919) % 32767 - 16383);
    return frames;
}

void BM_CaptureRingWrite(benchmark::State& state)
{
    const CaptureSizing sizing = *SizeCapture(kSamples, kRate, 2, kSecond, kSecond);
    CCaptureRing ring(sizing.blocks, sizing.blockBytes);
    const std::vector<std::int16_t> frames = CaptureFrames();
    for (auto _ : state) {
        for (std::int64_t p = 0; p < kPeriods; ++p)
            ring.Write(frames.data(), frames.size());
        benchmark::DoNotOptimize(ring.Lock(0));
    }
    state.SetBytesProcessed(state.iterations() * kPeriods * kSamples * 4);
}
BENCHMARK(BM_CaptureRingWrite);

void BM_CaptureMemcpyBaseline(benchmark::State& state)
{
    const CaptureSizing sizing = *SizeCapture(kSamples, kRate, 2, kSecond, kSecond);
    std::vector<std::int16_t> ring(static_cast<std::size_t>(sizing.blockBytes / 2 * sizing.blocks));
    const std::vector<std::int16_t> frames = CaptureFrames();
    std::size_t at = 0;
    for (auto _ : state) {
        for (std::int64_t p = 0; p < kPeriods; ++p) {
            std::memcpy(ring.data() + at, frames.data(), frames.size() * sizeof(std::int16_t));
            at = (at + frames.size()) % ring.size();
        }
        benchmark::DoNotOptimize(ring.data());
    }
    state.SetBytesProcessed(state.iterations() * kPeriods * kSamples * 4);
}
BENCHMARK(BM_CaptureMemcpyBaseline);

void BM_CaptureEngineDeliversBlocks(benchmark::State& state)
{
    testing::MediaServices services;
    const CaptureSizing sizing = *SizeCapture(kSamples, kRate, 2, kSecond, kSecond);
    CCaptureRing ring(sizing.blocks, sizing.blockBytes);
    CCaptureEngine engine(sizing, kSamples, kRate, 2, services.Get(), nullptr);
    HANDLE abort = CreateEventQ(TRUE, FALSE);
    const std::vector<std::int16_t> frames = CaptureFrames();
    for (auto _ : state) {
        for (std::int64_t p = 0; p < kPeriods; ++p) {
            ring.Write(frames.data(), frames.size());  // the callback's share (BM_CaptureRingWrite)
            engine.Pass(ring, abort, 0);
            IAudioBuffer* buffer = engine.GetBuffer();
            benchmark::DoNotOptimize(buffer);
            engine.ReleaseBuffer(buffer);
            buffer->Release();
        }
    }
    CloseHandle(abort);
    state.SetBytesProcessed(state.iterations() * kPeriods * kSamples * 4);
}
BENCHMARK(BM_CaptureEngineDeliversBlocks);

void BM_Int16ToPlanarBaseline(benchmark::State& state)
{
    const std::vector<std::int16_t> frames = CaptureFrames();
    std::vector<double> left(kSamples), right(kSamples);
    for (auto _ : state) {
        for (std::int64_t p = 0; p < kPeriods; ++p) {
            for (std::int32_t i = 0; i < kSamples; ++i) {
                left[static_cast<std::size_t>(i)] = frames[static_cast<std::size_t>(i) * 2] * (1.0 / 32768.0);
                right[static_cast<std::size_t>(i)] = frames[static_cast<std::size_t>(i) * 2 + 1] * (1.0 / 32768.0);
            }
            benchmark::DoNotOptimize(left.data());
            benchmark::DoNotOptimize(right.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * kPeriods * kSamples * 4);
}
BENCHMARK(BM_Int16ToPlanarBaseline);

BENCHMARK_MAIN();
