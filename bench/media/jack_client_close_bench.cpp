// The time a JACK client's close takes its caller: CloseJackClient beside
// JACK's own jack_deactivate + jack_client_close, on the JACK server the
// environment names (scripts/services.sh: qev_services_start jack). Each
// iteration opens a client (not timed), active with an output port or not,
// and times its close alone. Counters: median_ms and worst_ms of the closes.
#include <benchmark/benchmark.h>

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "common/media/jack_client_close.h"
#include "common/media/sound_libraries.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCloses = 300;

int Silence(jack_nframes_t frames, void* port)
{
    auto* samples = static_cast<float*>(jack_port_get_buffer(static_cast<jack_port_t*>(port), frames));
    std::fill(samples, samples + frames, 0.0f);
    return 0;
}

template <class Close>
void Closes(benchmark::State& state, Close&& close)
{
    Qev::media::QuietSoundLibraries();
    const bool active = state.range(0) != 0;
    std::vector<double> took;
    for (auto _ : state) {
        jack_client_t* client = Qev::media::OpenJackClient("qev_close_bench");
        if (!client) {
            state.SkipWithError("no JACK server (scripts/services.sh: qev_services_start jack)");
            return;
        }
        if (active) {
            jack_port_t* port = jack_port_register(client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            if (!port || jack_set_process_callback(client, &Silence, port) != 0 || jack_activate(client) != 0) {
                state.SkipWithError("the client did not activate");
                return;
            }
        }
        const auto start = Clock::now();
        close(client);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        took.push_back(seconds * 1e3);
    }
    if (took.empty())
        return;
    std::sort(took.begin(), took.end());
    state.counters["median_ms"] = took[took.size() / 2];
    state.counters["worst_ms"] = took.back();
}

void BM_JackOwnClose(benchmark::State& state)
{
    Closes(state, [](jack_client_t* client) {
        jack_deactivate(client);
        jack_client_close(client);
    });
}

void BM_CloseJackClient(benchmark::State& state)
{
    Closes(state, [](jack_client_t* client) { Qev::media::CloseJackClient(client); });
}

BENCHMARK(BM_JackOwnClose)->ArgName("active")->Arg(0)->Arg(1)->Iterations(kCloses)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseJackClient)->ArgName("active")->Arg(0)->Arg(1)->Iterations(kCloses)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
