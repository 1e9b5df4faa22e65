// Kernel blocks in the patch engine, one clock-tick pass per iteration:
// (a) a double generator emitting every tick into a chain of K
//     scalar_arith_op_double (+1) blocks: the cost per block execution;
// (b) a moving sum over a window of 64 doubles, or over every input (no
//     window), after the same generator.
#include <benchmark/benchmark.h>

#include <string>

#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/patch_engine.h"
#include "kernel/engine/testing/kernel_block_patch.h"

namespace {

using namespace Qev;

// The kernel blocks of a patch in the patch engine, which the benchmark drives
// one clock-tick pass at a time.
class BlockPatch : public testing::KernelBlockPatch {
public:
    ~BlockPatch()
    {
        engine.Stop();
        engine.Deinitialize();
    }
    IBlock* Add(const char* classID) { return KernelBlockPatch::Add(classID, classID + std::to_string(m_count++)); }
    // A generator of 1.0 on every tick.
    IBlock* Generator()
    {
        IBlock* generator = Add("double_generator");
        Set(generator, "value", "1");
        Set(generator, "continuous_output", "1");
        return generator;
    }
    bool Start()
    {
        const OBJECT_CREATIONCTX context = Context(nullptr);
        return engine.Initialize(*patch, new CMultimediaClockImpl(&context), true, 0, 1, 0) && engine.Check() &&
               engine.Start();
    }
    bool Tick() { return engine.Runner().RunPass(PASS_CLOCK_TICK); }

private:
    CPatchEngine engine{[](IObject*, const std::string&, std::int32_t) {}};
    int m_count = 0;
};

void ScalarArithmeticChain(benchmark::State& state)
{
    BlockPatch chain;
    IBlock* upstream = chain.Generator();
    for (int k = 0; k < state.range(0); ++k) {
        IBlock* add = chain.Add("scalar_arith_op_double");
        chain.Set(add, "scalar_value", "1");
        chain.Link(upstream, "output", add, "input");
        upstream = add;
    }
    if (!chain.Start()) {
        state.SkipWithError("the patch did not start");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.Tick());
    state.counters["ns per block"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0) + 1),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ScalarArithmeticChain)->Arg(1)->Arg(10)->Arg(100);

void MovingSum(benchmark::State& state)
{
    BlockPatch patch;
    IBlock* generator = patch.Generator();
    IBlock* sum = patch.Add("moving_arith_op");
    patch.Set(sum, "length", std::to_string(state.range(0)));
    patch.Link(generator, "output", sum, "input");
    if (!patch.Start()) {
        state.SkipWithError("the patch did not start");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(patch.Tick());
}
// A window of 64 values, and every value since the reset (no history kept).
BENCHMARK(MovingSum)->Arg(64)->Arg(-1);

}  // namespace

BENCHMARK_MAIN();
