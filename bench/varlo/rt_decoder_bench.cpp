// 100,000 bundles of the real-time stream, each a data message, the
// unidentified markers' message of 100 markers and 50 identified markers'
// messages (3,340 bytes), decoded by the stream decoder made by the kernel
// library, one bundle per Execute, its two labelled sets built each time:
// what a patch pays per bundle. Beside it an OSC library's parser of the same
// messages (liblo's lo_message_deserialise on each element of the bundle,
// its arguments read). Times per 100,000 bundles: rt_decoder/<block|liblo>.
//
// Before timing, the block's sets are checked against the markers sent; a
// difference skips the case with an error.
#include <benchmark/benchmark.h>
#include <lo/lo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/varlo/testing/osc_writer.h"
#include "qev/ILabelledSet.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/testing/catalog_kernel.h"

namespace rt_decoder_bench {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::varlo::testing;

constexpr int kBundles = 100'000;
constexpr int kUnidentified = 100;
constexpr int kIdentified = 50;

Bytes TheBundle()
{
    std::vector<BundleElement> elements = {DataMessage(123'456'789, 0x12345678, 42)};
    std::vector<UnidentifiedMarker> markers;
    for (int m = 0; m < kUnidentified; ++m)
        markers.push_back({0.5f * m, -1.0f * m, 100.0f + m, 1000 + m});
    elements.emplace_back(UnidentifiedMessage(markers));
    for (int m = 0; m < kIdentified; ++m)
        elements.emplace_back(IdentifiedMessage("Marker" + std::to_string(m), m, 2.0f * m, -3.0f * m));
    return Bundle(elements);
}

std::int32_t CountOf(IDatatype* set)
{
    return dynamic_cast<ILabelledSet&>(*set).GetSize();
}

void BM_Block(benchmark::State& state)
{
    const Bytes bundle = TheBundle();
    DrivenBlock block("qualisys_rtprotocol_decoder", "Varlo");
    IDatatype* input = block.Feed("input", "raw_data", "base");
    if (!block.Start()) {
        state.SkipWithError("the decoder does not start");
        return;
    }
    auto& buffer = dynamic_cast<IMemoryBuffer&>(*input);
    buffer.SetSize(static_cast<std::uint32_t>(bundle.size()));
    std::memcpy(buffer.GetBuffer(), bundle.data(), bundle.size());
    Renew(input);
    block.Execute();
    if (CountOf(block.Output("unidentified_markers")) != kUnidentified ||
        CountOf(block.Output("identified_markers")) != kIdentified) {
        state.SkipWithError("the sets differ");
        return;
    }
    for (auto _ : state)
        for (int k = 0; k < kBundles; ++k) {
            Renew(input);
            block.Execute();
        }
    state.SetItemsProcessed(state.iterations() * kBundles);
}

void BM_Liblo(benchmark::State& state)
{
    const Bytes bundle = TheBundle();
    for (auto _ : state)
        for (int k = 0; k < kBundles; ++k) {
            double sum = 0;
            std::size_t at = 16;
            while (at + 4 <= bundle.size()) {
                const std::uint32_t size = std::uint32_t{bundle[at]} << 24 | std::uint32_t{bundle[at + 1]} << 16 |
                                           std::uint32_t{bundle[at + 2]} << 8 | bundle[at + 3];
                int result = 0;
                lo_message message =
                    lo_message_deserialise(const_cast<std::uint8_t*>(bundle.data() + at + 4), size, &result);
                if (message) {
                    const char* types = lo_message_get_types(message);
                    lo_arg** argv = lo_message_get_argv(message);
                    for (int a = 0; types[a] != '\0'; ++a)
                        sum += types[a] == 'f' ? argv[a]->f : types[a] == 'i' ? argv[a]->i : argv[a]->h;
                    lo_message_free(message);
                }
                at += 4 + size;
            }
            benchmark::DoNotOptimize(sum);
        }
    state.SetItemsProcessed(state.iterations() * kBundles);
}

BENCHMARK(BM_Block)->Name("rt_decoder/block")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Liblo)->Name("rt_decoder/liblo")->Unit(benchmark::kMillisecond);

}  // namespace rt_decoder_bench
