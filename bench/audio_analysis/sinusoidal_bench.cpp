// The sinusoidal tools' engine beside Rubber Band on the same input, 10 s of
// a 44100 Hz tone of 220 Hz and four harmonics, in the same run; the
// counter "realtime" is seconds of input a second:
//   sinusoidal/engine/stretch:2.0  the engine's analysis of the whole input
//                      (hops of 512, frames of 2048, 50 partials) into its
//                      store, then its resynthesis at time stretch 2.0 (the
//                      play position moving 2 frames a hop: half as long)
//   sinusoidal/engine/stretch:0.5  the same played at 0.5 (twice as long,
//                      the duration of Rubber Band's ratio 2.0)
//   sinusoidal/rubberband          Rubber Band's offline stretcher (its
//                      default engine), time ratio 2.0, studying the whole
//                      input, then processing it and retrieving every output
//                      sample
#include <benchmark/benchmark.h>
#include <rubberband/RubberBandStretcher.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "catalogs/audio_torvic_tools/torvic_engine.h"

namespace sinusoidal_bench {

using Qev::torvic::TorvicObject;

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kHop = 512;
constexpr std::int32_t kFrame = 2048;
constexpr std::int32_t kPartials = 50;
constexpr double kSeconds = 10.0;
constexpr std::size_t kHops = static_cast<std::size_t>(kSeconds * kRate) / kHop;

const std::vector<double>& Tone()
{
    static const std::vector<double> tone = [] {
        std::vector<double> x(kHops * kHop);
        for (std::size_t i = 0; i < x.size(); ++i)
            for (int j = 1; j <= 5; ++j)
                x[i] += 0.3 / j * std::sin(2.0 * M_PI * 220.0 * j * static_cast<double>(i) / kRate);
        return x;
    }();
    return tone;
}

void Engine(benchmark::State& state)
{
    const double stretch = static_cast<double>(state.range(0)) / 10.0;
    const std::vector<double>& x = Tone();
    std::vector<double> y(kHop);
    double sum = 0.0;
    for (auto _ : state) {
        TorvicObject engine;
        engine.InitAnalysis(kRate, kHop * 1000.0 / kRate, kFrame, kPartials);
        engine.SetPitchRange(30.0, 5000.0);
        engine.AllocateFrameStore(static_cast<std::int32_t>(kHops));
        for (std::size_t hop = 0; hop < kHops; ++hop)
            engine.AnalyzeHop(x.data() + hop * kHop);
        engine.RewindPlayback();
        while (engine.PlayPosition() < engine.StoredFrames() - 1.0) {
            engine.SynthesizeHop(y.data(), stretch, 1.0);
            sum += y[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Engine)->Name("sinusoidal/engine/stretch")->Arg(20)->Arg(5)->ArgName("x10")->Unit(benchmark::kMillisecond);

void RubberBand(benchmark::State& state)
{
    const std::vector<double>& tone = Tone();
    const std::vector<float> x(tone.begin(), tone.end());
    std::vector<float> out(16384);
    double sum = 0.0;
    for (auto _ : state) {
        RubberBand::RubberBandStretcher stretcher(kRate, 1, RubberBand::RubberBandStretcher::OptionProcessOffline,
                                                  2.0, 1.0);
        stretcher.setExpectedInputDuration(x.size());
        const float* in = x.data();
        stretcher.study(&in, x.size(), true);
        std::size_t at = 0;
        const std::size_t block = 4096;
        while (at < x.size()) {
            const std::size_t n = std::min(block, x.size() - at);
            const float* from = x.data() + at;
            at += n;
            stretcher.process(&from, n, at == x.size());
            for (int available = stretcher.available(); available > 0; available = stretcher.available()) {
                float* to = out.data();
                const std::size_t got =
                    stretcher.retrieve(&to, std::min(static_cast<std::size_t>(available), out.size()));
                sum += got ? out[0] : 0.0f;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(RubberBand)->Name("sinusoidal/rubberband")->Unit(benchmark::kMillisecond);

}  // namespace sinusoidal_bench
