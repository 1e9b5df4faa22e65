// Kernel blocks in the patch engine, one clock-tick pass per iteration, each
// pass checked to execute every block of the patch:
// (a) a double generator emitting every tick into a chain of K
//     scalar_arith_op_double (+1) blocks: the cost per block execution;
// (b) the same generator fanned out to K such blocks side by side, each of
//     which adds in place and so reads a private copy of the generator's
//     output that the engine keeps current;
// (c) a moving sum over a window of 64 doubles, or over every input (no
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
    // Runs the iterations of the benchmark, one pass each, and fails it unless
    // every pass executes `blocks` blocks.
    void Run(benchmark::State& state, std::size_t blocks)
    {
        if (!Start()) {
            state.SkipWithError("the patch did not start");
            return;
        }
        for (auto _ : state) {
            Tick();
            if (engine.Runner().GetLastPassExecutedCount() != blocks) {
                state.SkipWithError("a pass left blocks out");
                return;
            }
        }
        state.counters["ns per block"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(blocks),
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

private:
    CPatchEngine engine{[](IObject*, const std::string&, std::int32_t) {}};
    int m_count = 0;
};

// K additions after the generator, each fed by the block before it (a chain)
// or all by the generator (a fan-out).
void ScalarArithmetic(benchmark::State& state, bool fanOut)
{
    BlockPatch patch;
    IBlock* generator = patch.Generator();
    IBlock* upstream = generator;
    for (int k = 0; k < state.range(0); ++k) {
        IBlock* add = patch.Add("scalar_arith_op_double");
        patch.Set(add, "scalar_value", "1");
        patch.Link(upstream, "output", add, "input");
        upstream = fanOut ? generator : add;
    }
    patch.Run(state, static_cast<std::size_t>(state.range(0)) + 1);
}
void ScalarArithmeticChain(benchmark::State& state) { ScalarArithmetic(state, false); }
void ScalarArithmeticFanOut(benchmark::State& state) { ScalarArithmetic(state, true); }
BENCHMARK(ScalarArithmeticChain)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(ScalarArithmeticFanOut)->Arg(10)->Arg(100)->Arg(1000);

void MovingSum(benchmark::State& state)
{
    BlockPatch patch;
    IBlock* generator = patch.Generator();
    IBlock* sum = patch.Add("moving_arith_op");
    patch.Set(sum, "length", std::to_string(state.range(0)));
    patch.Link(generator, "output", sum, "input");
    patch.Run(state, 2);
}
BENCHMARK(MovingSum)->Arg(64)->Arg(-1);

}  // namespace

BENCHMARK_MAIN();
