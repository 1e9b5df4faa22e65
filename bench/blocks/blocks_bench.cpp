// Kernel blocks in the patch engine, one clock-tick pass per iteration:
// (a) a double generator emitting every tick into a chain of K
//     scalar_arith_op_double (+1) blocks: the cost per block execution;
// (b) a moving sum over a window of 64 doubles, or over every input (no
//     window), after the same generator.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "kernel/blocks/block_messages.h"
#include "kernel/blocks/block_registry.h"
#include "kernel/datatypes/datatype_messages.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/patch_engine.h"
#include "kernel/engine/testing/patch_fixture.h"
#include "kernel/objects/module.h"
#include "kernel/patch/patch_messages.h"

namespace {

using namespace Qev;

const char* BenchStringTable(unsigned id, std::uint16_t language)
{
    if (const char* text = block_messages::Lookup(id, language))
        return text;
    if (const char* text = patch_messages::Lookup(id, language))
        return text;
    return datatype_messages::Lookup(id, language);
}

class BlockPatch : protected testing::PatchFixture {
public:
    BlockPatch()
    {
        SetModuleStringTable(&BenchStringTable);
        for (const char* interfaceID : {"arith_op", "scalar_arith_op_double"})
            services.GetDatatypeClass("kernel", "double")->GetInterfaces()->Add("kernel", interfaceID);
    }
    ~BlockPatch()
    {
        engine.Stop();
        engine.Deinitialize();
    }
    IBlockOperations* Add(const char* classID)
    {
        auto& blockClass = m_classes[classID];
        if (!blockClass)
            blockClass = std::make_unique<testing::FakeBlockClass>(classID);
        const OBJECT_CREATIONCTX context = Context(blockClass.get());
        counted<IBlockOperations> block(
            dynamic_cast<IBlockOperations*>(FindKernelBlock(classID)->create(&context, Kernel())));
        block->InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block.get(), (std::string(classID) + std::to_string(m_count++)).c_str());
        return block.get();
    }
    static void Set(IBlockOperations* block, const char* id, const char* text)
    {
        Pins(block).GetParameters()->GetItem(id)->GetDatatype()->UnserializeFromText(text);
    }
    void Link(IBlockOperations* from, const char* output, IBlockOperations* to, const char* input)
    {
        patch->Link(Pins(from).GetOutputs()->GetItem(output)->GetPin(), Pins(to).GetInputs()->GetItem(input)->GetPin());
    }
    // A generator of 1.0 on every tick.
    IBlockOperations* Generator()
    {
        IBlockOperations* generator = Add("double_generator");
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
    static IBlockSignatureOperations& Pins(IBlockOperations* block)
    {
        return dynamic_cast<IBlockSignatureOperations&>(*block->GetSignature());
    }
    CPatchEngine engine{[](IObject*, const std::string&, std::int32_t) {}};
    std::map<std::string, std::unique_ptr<testing::FakeBlockClass>> m_classes;
    int m_count = 0;
};

void ScalarArithmeticChain(benchmark::State& state)
{
    BlockPatch chain;
    IBlockOperations* upstream = chain.Generator();
    for (int k = 0; k < state.range(0); ++k) {
        IBlockOperations* add = chain.Add("scalar_arith_op_double");
        BlockPatch::Set(add, "scalar_value", "1");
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
    IBlockOperations* generator = patch.Generator();
    IBlockOperations* sum = patch.Add("moving_arith_op");
    BlockPatch::Set(sum, "length", std::to_string(state.range(0)).c_str());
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
