#pragma once
// The benchmarks' figure: nanoseconds per block activation.
#include <benchmark/benchmark.h>

namespace qev_bench {

// Every iteration activated `length` blocks.
inline void SetActivationCounter(benchmark::State& state, int length)
{
    state.counters["ns_per_activation"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * length, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace qev_bench
