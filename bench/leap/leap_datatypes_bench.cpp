// A tracked hand with five pointable ids (the 19 numbers of its fields and
// the five ids: 24 values), over stand-ins for the kernel's services:
//   block_round_trip  Serialize, Unserialize into a second hand, the block freed
//   text_round_trip   SerializeAsText, UnserializeFromText into a second hand,
//                     the text freed
// Beside them, in the same run:
//   struct_copy       a plain struct of the same fields (the ids as strings)
//                     copied into another
//   printf_strtod     each of the 24 values written with snprintf("%.17g") and
//                     read back with strtod
// Names: leap_hand/<case>. Before timing, each round trip must give back a
// hand equal to the first; one that does not skips the case with an error.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/leap/testing/leap_services.h"

namespace leap_datatypes_bench {

using namespace Qev;
using namespace Qev::testing;

counted<IHand> MakeHand()
{
    counted<IHand> hand = NewHand();
    hand->SetID(42);
    hand->SetPalmPosition(-12.34, 187.65, 23.45);
    hand->SetPalmVelocity(-153, 412, 7);
    hand->SetPointableIDs({"420", "421", "422", "423", "424"});
    hand->SetSphereCenter(-8, 190, 31);
    hand->SetSphereRadius(86);
    hand->SetStabilizedPalmPosition(-12.1, 186.93, 23.9);
    hand->SetTimeVisible(3);
    hand->SetPitch(14);
    hand->SetRoll(-6);
    hand->SetYaw(27);
    return hand;
}

void BM_BlockRoundTrip(benchmark::State& state)
{
    counted<IHand> hand = MakeHand(), read = NewHand();
    SERIALIZATION_BUFFER* check = hand->Serialize();
    const bool equal = read->Unserialize(check) && read->IsEqual(hand.get());
    hand->FreeSerializeBuffer(check);
    if (!equal) {
        state.SkipWithError("the block does not read back");
        return;
    }
    for (auto _ : state) {
        SERIALIZATION_BUFFER* block = hand->Serialize();
        benchmark::DoNotOptimize(read->Unserialize(block));
        hand->FreeSerializeBuffer(block);
    }
}
BENCHMARK(BM_BlockRoundTrip)->Name("leap_hand/block_round_trip");

void BM_TextRoundTrip(benchmark::State& state)
{
    counted<IHand> hand = MakeHand(), read = NewHand();
    char* check = hand->SerializeAsText();
    const bool equal = read->UnserializeFromText(check) && read->IsEqual(hand.get());
    hand->FreeSerializeText(check);
    if (!equal) {
        state.SkipWithError("the text does not read back");
        return;
    }
    for (auto _ : state) {
        char* text = hand->SerializeAsText();
        benchmark::DoNotOptimize(read->UnserializeFromText(text));
        hand->FreeSerializeText(text);
    }
}
BENCHMARK(BM_TextRoundTrip)->Name("leap_hand/text_round_trip");

struct PlainHand {
    std::int32_t id;
    std::array<double, 17> numbers;
    std::vector<std::string> ids;
};

void BM_StructCopy(benchmark::State& state)
{
    PlainHand hand{42, {}, {"420", "421", "422", "423", "424"}};
    for (std::size_t i = 0; i < hand.numbers.size(); ++i)
        hand.numbers[i] = 1.25 * static_cast<double>(i) - 7.3;
    PlainHand copy{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(hand);
        copy = hand;
        benchmark::DoNotOptimize(copy);
        copy.ids.clear();
    }
}
BENCHMARK(BM_StructCopy)->Name("leap_hand/struct_copy");

void BM_PrintfStrtod(benchmark::State& state)
{
    std::array<double, 24> values{};
    const double numbers[] = {42,  -12.34, 187.65, 23.45, -153, 412, 7,   5,   420, 421, 422, 423,
                              424, -8,     190,    31,    86,   -12.1, 186.93, 23.9, 3, 14,  -6,  27};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = numbers[i];
    std::array<double, 24> read{};
    char text[32];
    for (auto _ : state) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::snprintf(text, sizeof text, "%.17g", values[i]);
            read[i] = std::strtod(text, nullptr);
        }
        benchmark::DoNotOptimize(read);
    }
    if (read != values)
        state.SkipWithError("a value does not read back");
}
BENCHMARK(BM_PrintfStrtod)->Name("leap_hand/printf_strtod");

}  // namespace leap_datatypes_bench

BENCHMARK_MAIN();
