// The main of the Varlo benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
