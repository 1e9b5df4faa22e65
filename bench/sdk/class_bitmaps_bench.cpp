// A class's picture with its short name, beside the plain icon it stands for
// (the baseline): what a module's first description costs per class; and a
// state's picture, drawn once per state and class while blocks run.
#include <benchmark/benchmark.h>

#include "sdk/class_bitmaps.h"

namespace {

constexpr Qev::ModuleIcon kIcon{101, 32, 32, 24, Qev::icon_colours::kBlue};

void BM_PlainIcon(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Qev::MakeIconBitmap(kIcon));
}
BENCHMARK(BM_PlainIcon);

void BM_ClassPicture(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Qev::DrawClassBitmap(
            kIcon, Qev::ClassShortName("MatrixValueVsIndexDisplay"), "matrix_value_vs_index_graph_display"));
}
BENCHMARK(BM_ClassPicture);

// A state's picture (the class's picture with the state's mark), drawn when a
// block first switches to the state, beside the class's picture.
void BM_StatePicture(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Qev::DrawStateBitmap(
            kIcon, Qev::ClassShortName("MatrixValueVsIndexDisplay"), "matrix_value_vs_index_graph_display"));
}
BENCHMARK(BM_StatePicture);

}  // namespace

BENCHMARK_MAIN();
