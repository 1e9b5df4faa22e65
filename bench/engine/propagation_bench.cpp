// (a) with data propagation: a chain of pass-through blocks of the block base,
//     in a patch, each reading an int input and writing it to its int output;
//     the head runs on request, every other block when its input changed.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "bench/engine/activation_counter.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/patch_engine.h"
#include "kernel/engine/testing/patch_fixture.h"
#include "qev/IScalarDatatypes.h"

namespace {

using namespace Qev;

CBlockSchedulingInfoImpl& InfoOf(IBlockOperations& block)
{
    return dynamic_cast<CBlockSchedulingInfoImpl&>(*block.GetSchedulingInfo());
}

// With `Bare`, the block's Execute skips the block base's guards and tracing,
// so that the figure is the engine's own share.
template <bool Bare>
class PassThroughBlock final : public CBlockImplBase<IBlockOperations> {
public:
    PassThroughBlock(const OBJECT_CREATIONCTX* context, bool head) : CBlockImplBase(context), m_head(head) {}

    bool Execute() override { return Bare ? OnExecute() : CBlockImplBase::Execute(); }

    // The last value written, read by the thread that waits for the tail.
    std::atomic<std::int32_t> seen{0};

protected:
    void InitSignature() override
    {
        Signature().AddInput("in", "kernel", "int", false, false, 0);
        Signature().AddOutput("out", "kernel", "int", nullptr, nullptr, 0);
    }
    bool OnInit() override
    {
        m_in = GetInputSignature("in")->GetDatatype();
        m_out = GetOutputSignature("out")->GetDatatype();
        m_inValue = m_head ? nullptr : interface_cast<IInt>(m_in);
        m_outValue = interface_cast<IInt>(m_out);
        if (m_head) {
            InfoOf(*this).SetOnRequestActivation(true);
        } else {
            InfoOf(*this).SetEventBasedActivation(true);
            InfoOf(*this).EventInfo().SetInputActivation("in", true);
        }
        return true;
    }
    bool OnExecute() override
    {
        // The head makes a new value; the others hand theirs on with its time.
        const std::int32_t value = m_head ? seen.load(std::memory_order_relaxed) + 1
                                          : m_inValue->GetValue();
        m_outValue->SetValue(value);
        m_out->SetCreationTime(m_head ? value : m_in->GetCreationTime());
        seen.store(value, std::memory_order_release);
        return true;
    }

private:
    bool m_head;
    IDatatype* m_in = nullptr;
    IDatatype* m_out = nullptr;
    IInt* m_inValue = nullptr;
    IInt* m_outValue = nullptr;
};

template <bool Bare>
class Chain : protected testing::PatchFixture {
public:
    explicit Chain(int length)
    {
        IBlockOperations* upstream = nullptr;
        for (int i = 0; i < length; ++i) {
            const OBJECT_CREATIONCTX context = Context(&m_class);
            const std::string label = "b" + std::to_string(i);
            auto* block = AddBlock<PassThroughBlock<Bare>>(label.c_str(), &context, i == 0);
            if (upstream) {
                auto& from = dynamic_cast<IBlockSignatureOperations&>(*upstream->GetSignature());
                auto& to = dynamic_cast<IBlockSignatureOperations&>(*block->GetSignature());
                patch->Link(from.GetOutputs()->GetItem("out")->GetPin(), to.GetInputs()->GetItem("in")->GetPin());
            }
            m_blocks.push_back(block);
            upstream = block;
        }
        const OBJECT_CREATIONCTX context = Context(nullptr);
        m_ok = engine.Initialize(*patch, new CMultimediaClockImpl(&context), true, 0, 1, 0) && engine.Check() &&
               engine.Start();
    }
    ~Chain()
    {
        engine.Stop();
        engine.Deinitialize();
    }
    bool Ok() const { return m_ok; }
    void Request() { InfoOf(*m_blocks.front()).RequestInfo().Request(false, 0); }
    std::int32_t Head() const { return m_blocks.front()->seen.load(std::memory_order_acquire); }
    std::int32_t Tail() const { return m_blocks.back()->seen.load(std::memory_order_acquire); }

    CPatchEngine engine{[](IObject*, const std::string&, std::int32_t) {}};

private:
    testing::FakeBlockClass m_class{"pass_through"};
    std::vector<PassThroughBlock<Bare>*> m_blocks;
    bool m_ok = false;
};

// Paused, a request only marks the head; the pass runs on this thread.
template <bool Bare>
void BM_PropagatingRequestPassChain(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    Chain<Bare> chain(length);
    chain.engine.Runner().SetPaused(true);
    if (!chain.Ok()) {
        state.SkipWithError("the chain did not start");
        return;
    }
    for (auto _ : state) {
        chain.Request();
        benchmark::DoNotOptimize(chain.engine.Runner().RunPass(PASS_REQUEST));
    }
    if (chain.Tail() != chain.Head() || chain.Head() != static_cast<std::int32_t>(state.iterations()))
        state.SkipWithError("the chain lost a value");
    qev_bench::SetActivationCounter(state, length);
}
BENCHMARK(BM_PropagatingRequestPassChain<false>)->Arg(1000)->Arg(100)->Arg(10);
BENCHMARK(BM_PropagatingRequestPassChain<true>)
    ->Name("BM_PropagatingRequestPassChainBare")
    ->Arg(1000)
    ->Arg(100)
    ->Arg(10);

// A request from this thread runs the pass on the engine's worker thread.
template <bool Bare>
void BM_PropagatingRequestActivationChain(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    Chain<Bare> chain(length);
    if (!chain.Ok()) {
        state.SkipWithError("the chain did not start");
        return;
    }
    std::int32_t expected = chain.Tail();
    for (auto _ : state) {
        ++expected;
        chain.Request();
        while (chain.Tail() != expected) {
        }
    }
    qev_bench::SetActivationCounter(state, length);
}
BENCHMARK(BM_PropagatingRequestActivationChain<false>)->Arg(1000)->UseRealTime();
BENCHMARK(BM_PropagatingRequestActivationChain<true>)
    ->Name("BM_PropagatingRequestActivationChainBare")
    ->Arg(1000)
    ->UseRealTime();

}  // namespace
