// The microDig parser (reads of 8192 bytes pushed a message at a time, one
// message parsed per F7, frames through the frame ring and taken 16 at a time
// as the block's Execute takes them)
// on a recorded stream of 100000 data messages, all eight channels at high
// resolution (21 bytes each), beside a minimal SysEx splitter written here:
// it looks for F0 7D, decodes the values up to F7 and stores the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "catalogs/icubex/microdig_protocol.h"

namespace {

using namespace Qev::icubex;

constexpr int kMessages = 100000;
constexpr std::size_t kReadSize = 8192;

const std::vector<std::uint8_t>& Recorded()
{
    static const std::vector<std::uint8_t> stream = [] {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(kMessages) * 21);
        for (int n = 0; n < kMessages; ++n) {
            for (std::uint8_t b : {0xF0, 0x7D, 0x00, 0x00})
                bytes.push_back(b);
            for (int c = 0; c < kChannelCount; ++c) {
                const int value = (n + 100 * c) % 1024;
                bytes.push_back(static_cast<std::uint8_t>(value >> 3));
                bytes.push_back(static_cast<std::uint8_t>((value & 7) << 2));
            }
            bytes.push_back(0xF7);
        }
        return bytes;
    }();
    return stream;
}

struct Quiet final : MessageListener {
    void OnStatus(std::uint8_t) override {}
    void OnBattery(std::uint8_t) override {}
    void OnResetAck() override {}
};

void BM_MicroDigParser(benchmark::State& state)
{
    const std::vector<std::uint8_t>& stream = Recorded();
    FrameRing frames;
    Frame staging[16];
    Quiet quiet;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        MicroDigParser parser;
        // In reads of at most 8192 bytes, one message at a time, as the
        // block's reader hands them over.
        for (std::size_t read = 0; read < stream.size(); read += kReadSize) {
            const std::size_t n = std::min(kReadSize, stream.size() - read);
            for (std::size_t i = 0; i < n;) {
                const std::size_t taken = parser.PushMessage(stream.data() + read + i, n - i, frames, quiet);
                i += taken;
                if (stream[read + i - 1] == kSysExEnd && frames.Available() >= 16) {
                    frames.Take(staging, 16);
                    sum += staging[15].values[7];
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}

// The baseline: split at F0 7D .. F7 and decode in one pass.
void BM_MinimalSysExSplitter(benchmark::State& state)
{
    const std::vector<std::uint8_t>& stream = Recorded();
    std::vector<Frame> frames(static_cast<std::size_t>(kMessages));
    std::uint64_t sum = 0;
    for (auto _ : state) {
        std::size_t stored = 0;
        const std::size_t size = stream.size();
        for (std::size_t i = 0; i + 1 < size; ++i) {
            if (stream[i] != 0xF0 || stream[i + 1] != 0x7D)
                continue;
            std::size_t at = i + 4;
            Frame frame;
            int c = 0;
            while (at + 1 < size && stream[at] != 0xF7 && c < kChannelCount) {
                frame.values[c++] = static_cast<std::uint16_t>(8 * stream[at] + (stream[at + 1] >> 2));
                at += 2;
            }
            frames[stored++ % frames.size()] = frame;
            i = at;
        }
        sum += frames[stored % frames.size()].values[7];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}

BENCHMARK(BM_MicroDigParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimalSysExSplitter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
