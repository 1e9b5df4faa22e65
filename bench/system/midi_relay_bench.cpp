// 10,000 note messages from a port of the benchmark's own, through a
// MidiInput block and a MidiOutput block run by the kernel's engine, back to
// another port of the benchmark's own; beside, on the same ports in the same
// run, a bare RtMidi relay that sends each message on from RtMidi's
// callback. Each message's latency is the time from its send to its arrival;
// the medians of both and their ratio are reported. Messages go out in
// batches of a hundred, the next batch when the last has come back. Skipped
// with a message where there is neither an ALSA sequencer nor jackd.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogs/system/devices/testing/midi_loop.h"
#include "qev/IDeviceMapper.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using Qev::system::testing::BareRelay;
using Qev::system::testing::Clock;
using Qev::system::testing::MidiLoop;

constexpr int kNotes = 10000;
constexpr int kBatch = 100;
constexpr const char* kSourceName = "bench source";
constexpr const char* kSinkName = "bench sink";

double g_blockMedian = 0.0;
double g_bareMedian = 0.0;

MidiLoop& Loop(std::string& why)
{
    static MidiLoop loop;
    static const bool started = loop.Start(why);
    static const std::string reason = why;
    why = started ? "" : reason;
    return loop;
}

std::string ListedID(const char* classID, const char* text)
{
    testing::Held<IDeviceEnumerator> enumerator(testing::Services().CreateDeviceEnumerator("system", classID));
    for (std::int32_t i = 0; i < enumerator->GetDeviceCount(); ++i)
        if (std::string(enumerator->GetDeviceName(i)).find(text) != std::string::npos)
            return enumerator->GetDeviceID(i);
    return {};
}

// Sends the notes through whatever relays the ports; the median latency in
// microseconds, or a negative value when messages did not come back.
double RunNotes(MidiLoop& loop)
{
    loop.ClearReceived();
    std::vector<Clock::time_point> sentAt(kNotes);
    for (int sent = 0; sent < kNotes;) {
        for (int i = 0; i < kBatch; ++i, ++sent) {
            sentAt[static_cast<std::size_t>(sent)] = Clock::now();
            loop.Send({0x90, static_cast<std::uint8_t>(sent % 128), static_cast<std::uint8_t>(sent / 128 % 128)});
        }
        if (!loop.WaitForReceived(static_cast<std::size_t>(sent), 20.0)) {
            std::fprintf(stderr, "%zu of %d messages came back\n", loop.ReceivedCount(), sent);
            return -1.0;
        }
    }
    const std::vector<MidiLoop::Arrival> received = loop.Received();
    std::vector<double> latencies;
    for (std::size_t i = 0; i < received.size() && i < sentAt.size(); ++i)
        latencies.push_back(std::chrono::duration<double, std::micro>(received[i].at - sentAt[i]).count());
    std::nth_element(latencies.begin(), latencies.begin() + static_cast<long>(latencies.size() / 2), latencies.end());
    return latencies[latencies.size() / 2];
}

// The iterations' runs of the notes, their median latency kept in `median`.
void Measure(benchmark::State& state, MidiLoop& loop, double& median)
{
    std::vector<double> medians;
    for (auto _ : state) {
        const double run = RunNotes(loop);
        if (run < 0) {
            state.SkipWithError("messages were lost");
            return;
        }
        medians.push_back(run);
    }
    std::sort(medians.begin(), medians.end());
    median = medians.empty() ? 0.0 : medians[medians.size() / 2];
    state.counters["median_latency_us"] = median;
    state.SetItemsProcessed(state.iterations() * kNotes);
}

void BlockPair(benchmark::State& state)
{
    std::string why;
    MidiLoop& loop = Loop(why);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    IDeviceMapper* mapper = testing::TestKernel().GetDeviceMapper();
    mapper->MapVirtualDevice("system", "midiin_device", ListedID("midiin_device", MidiLoop::kSource).c_str(),
                             kSourceName);
    mapper->MapVirtualDevice("system", "midiout_device", ListedID("midiout_device", MidiLoop::kSink).c_str(),
                             kSinkName);
    testing::RunningPatch patch;
    IBlock* input = patch.Add("system", "midi_input", "input");
    IBlock* output = patch.Add("system", "midi_output", "output");
    testing::SetString(input, "device", kSourceName);
    testing::SetString(output, "device", kSinkName);
    patch.Link(input, "output", output, "input");
    if (!patch.Start()) {
        state.SkipWithError("the patch did not start");
        return;
    }
    Measure(state, loop, g_blockMedian);
    patch.Stop();
}

void BareRtMidi(benchmark::State& state)
{
    std::string why;
    MidiLoop& loop = Loop(why);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    BareRelay relay;
    std::string error;
    if (!relay.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Measure(state, loop, g_bareMedian);
}

BENCHMARK(BareRtMidi)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BlockPair)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_bareMedian > 0 && g_blockMedian > 0)
        std::printf("median latency: blocks %.1f us, bare RtMidi %.1f us, ratio %.2f (target at most 1.5)\n",
                    g_blockMedian, g_bareMedian, g_blockMedian / g_bareMedian);
    benchmark::Shutdown();
    return 0;
}
