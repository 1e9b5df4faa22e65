#include "kernel/engine/patch_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "common/threads/platform/win32_api.h"
#include "kernel/engine/executable_block.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/testing/patch_fixture.h"
#include "kernel/patch/pass_kinds.h"
#include "kernel/patch/pin_signature_impl.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IEngineServices.h"
#include "qev/IPinSignatures.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::testing {
namespace patch_engine_test {

constexpr TIME kMs = 10000;

// A block with one output that counts its executions.
class PulseBlock final : public CBlockImplBase<IBlockOperations> {
public:
    explicit PulseBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}

    bool WaitExecutions(int count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_executions >= count; });
    }
    CBlockSchedulingInfoImpl& Info() { return dynamic_cast<CBlockSchedulingInfoImpl&>(*GetSchedulingInfo()); }

protected:
    void InitSignature() override { Signature().AddOutput("out", "kernel", "int", nullptr, nullptr, 0); }
    bool OnExecute() override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_executions;
        }
        m_changed.notify_all();
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_executions = 0;
};

// A block run on request that writes 1, then 2, into its output in one
// Execute, with one creation time, and signals each value through the engine
// services.
class SignallingBlock final : public CBlockImplBase<IBlockOperations> {
public:
    explicit SignallingBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}
    CBlockSchedulingInfoImpl& Info() { return dynamic_cast<CBlockSchedulingInfoImpl&>(*GetSchedulingInfo()); }

protected:
    void InitSignature() override { Signature().AddOutput("out", "kernel", "int", nullptr, nullptr, 0); }
    bool OnExecute() override
    {
        IOutputPinSignature* output = GetOutputSignature("out");
        for (const std::int32_t value : {1, 2}) {
            dynamic_cast<IInt&>(*output->GetDatatype()).SetValue(value);
            output->GetDatatype()->SetCreationTime(1000);
            GetEngineServices()->ExecuteAfterPin(output->GetPin());
        }
        return true;
    }
};

// A block run on request that counts its executions into its output, stamped
// with the count, and asks for one more execution the first time it runs: a
// source with bytes still queued.
class CountingBlock final : public CBlockImplBase<IBlockOperations> {
public:
    explicit CountingBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}
    CBlockSchedulingInfoImpl& Info() { return dynamic_cast<CBlockSchedulingInfoImpl&>(*GetSchedulingInfo()); }

protected:
    void InitSignature() override { Signature().AddOutput("out", "kernel", "int", nullptr, nullptr, 0); }
    bool OnExecute() override
    {
        IDatatype* output = GetOutputSignature("out")->GetDatatype();
        dynamic_cast<IInt&>(*output).SetValue(++m_count);
        output->SetCreationTime(m_count);
        if (m_count == 1)
            GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation();
        return true;
    }

private:
    std::int32_t m_count = 0;
};

// A block run by its input "in" that keeps the value it finds there.
class RecordingBlock final : public CBlockImplBase<IBlockOperations> {
public:
    explicit RecordingBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context)
    {
        GetSchedulingInfo()->SetEventBasedActivation(true);
        GetSchedulingInfo()->GetEventBasedActivationInfo()->SetInputActivation("in", true);
    }
    std::vector<std::int32_t> Seen()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }

protected:
    void InitSignature() override { Signature().AddInput("in", "kernel", "int", true, false, 0); }
    bool OnExecute() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_seen.push_back(dynamic_cast<IInt&>(*GetInputSignature("in")->GetDatatype()).GetValue());
        return true;
    }

private:
    std::mutex m_lock;
    std::vector<std::int32_t> m_seen;
};

// A block run on request that writes the number of its executions into its
// output, stamped with it.
class StepBlock final : public CBlockImplBase<IBlockOperations> {
public:
    explicit StepBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context)
    {
        GetSchedulingInfo()->SetOnRequestActivation(true);
    }
    // One more execution, and back when it has run.
    bool Step()
    {
        const int before = Executions();
        GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation();
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_count > before; });
    }
    int Executions()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_count;
    }

protected:
    void InitSignature() override { Signature().AddOutput("out", "kernel", "int", nullptr, nullptr, 0); }
    bool OnExecute() override
    {
        IDatatype* output = GetOutputSignature("out")->GetDatatype();
        std::lock_guard<std::mutex> lock(m_lock);
        dynamic_cast<IInt&>(*output).SetValue(++m_count);
        output->SetCreationTime(m_count);
        m_changed.notify_all();
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

class PatchEngineTest : public ::testing::Test, protected PatchFixture {
protected:
    PulseBlock* Add(const char* label)
    {
        const OBJECT_CREATIONCTX context = Context(&pulse);
        return AddBlock<PulseBlock>(label, &context);
    }
    IClock* NewClock()
    {
        const OBJECT_CREATIONCTX context = Context(nullptr);
        return new CMultimediaClockImpl(&context);
    }

    FakeBlockClass pulse{"pulse"};
    std::vector<std::string> reports;
    CPatchEngine engine{[this](IObject*, const std::string& text, std::int32_t) { reports.push_back(text); }};
};

TEST_F(PatchEngineTest, BlocksRunOnRequestClockDrivenAndFromEvents)
{
    PulseBlock* requested = Add("requested");
    PulseBlock* timed = Add("timed");
    PulseBlock* evented = Add("evented");
    requested->Info().SetOnRequestActivation(true);
    timed->Info().SetTimeBasedActivation(true);
    timed->Info().TimeInfo().SetPeriodic(true, 5 * kMs, 0);
    HANDLE event = CreateEventQ(FALSE, FALSE);
    evented->Info().SetOnRequestActivation(true);
    evented->Info().RequestInfo().SetEventHandle(event);

    ASSERT_TRUE(engine.Initialize(*patch, NewClock(), true, 2 * kMs, 1, 0));
    ASSERT_TRUE(engine.Check());
    ASSERT_TRUE(engine.Start());
    requested->Info().GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation();
    EXPECT_TRUE(requested->WaitExecutions(1));
    EXPECT_TRUE(timed->WaitExecutions(3));
    SetEvent(event);
    EXPECT_TRUE(evented->WaitExecutions(1));
    engine.Stop();
    engine.Deinitialize();
    CloseHandle(event);
    EXPECT_TRUE(reports.empty());
}

// Each value that a block signals mid-Execute reaches the linked block at
// once, though both carry one creation time; the propagation after Execute
// does not deliver the last one again.
TEST_F(PatchEngineTest, AnOutputSignalledDuringExecuteReachesTheLinkedBlocksAtOnce)
{
    FakeBlockClass signalling{"signalling"};
    FakeBlockClass recording{"recording"};
    const OBJECT_CREATIONCTX sourceContext = Context(&signalling);
    SignallingBlock* source = AddBlock<SignallingBlock>("source", &sourceContext);
    const OBJECT_CREATIONCTX sinkContext = Context(&recording);
    RecordingBlock* sink = AddBlock<RecordingBlock>("sink", &sinkContext);
    ASSERT_TRUE(patch->Link(source->GetOutputSignature("out")->GetPin(), sink->GetInputSignature("in")->GetPin()));
    source->Info().SetOnRequestActivation(true);

    ASSERT_TRUE(engine.Initialize(*patch, NewClock(), true, 0, 1, 0));
    ASSERT_TRUE(engine.Check());
    ASSERT_TRUE(engine.Start());
    source->Info().GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation();
    for (int i = 0; i < 2000 && sink->Seen().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.Stop();
    engine.Deinitialize();
    EXPECT_EQ(sink->Seen(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(reports.empty());
}

// A request made before the start (a device that received while the patch
// was starting) is served after the patch-start pass, where the blocks it
// feeds can run: served in that pass, its first value would be overwritten
// before they saw it.
TEST_F(PatchEngineTest, ARequestMadeBeforeTheStartLosesNoValueToThePatchStartPass)
{
    FakeBlockClass counting{"counting"};
    FakeBlockClass recording{"recording"};
    const OBJECT_CREATIONCTX sourceContext = Context(&counting);
    CountingBlock* source = AddBlock<CountingBlock>("source", &sourceContext);
    const OBJECT_CREATIONCTX sinkContext = Context(&recording);
    RecordingBlock* sink = AddBlock<RecordingBlock>("sink", &sinkContext);
    ASSERT_TRUE(patch->Link(source->GetOutputSignature("out")->GetPin(), sink->GetInputSignature("in")->GetPin()));
    source->Info().SetOnRequestActivation(true);

    ASSERT_TRUE(engine.Initialize(*patch, NewClock(), true, 0, 1, 0));
    ASSERT_TRUE(engine.Check());
    source->Info().GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation();
    ASSERT_TRUE(engine.Start());
    for (int i = 0; i < 2000 && sink->Seen().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.Stop();
    engine.Deinitialize();
    EXPECT_EQ(sink->Seen(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(reports.empty());
}

// A pass walks the executables as they lie in memory: one array, one
// executable of each block of the run after the other.
TEST_F(PatchEngineTest, TheExecutablesOfARunLieInOneArray)
{
    const std::vector<IBlock*> blocks{Add("first"), Add("second"), Add("third")};
    ASSERT_TRUE(engine.Initialize(*patch, NewClock(), true, 2 * kMs, 1, 0));
    const std::vector<CExecutableBlock*>& executables = engine.ExecutableBlocks();
    ASSERT_EQ(executables.size(), blocks.size());
    const auto address = [&](std::size_t i) { return reinterpret_cast<std::uintptr_t>(executables[i]); };
    EXPECT_GT(address(1), address(0));
    EXPECT_EQ(address(2) - address(1), address(1) - address(0));
    EXPECT_LT(address(1) - address(0), 2 * sizeof(CExecutableBlock));
    std::vector<IBlock*> executed;
    for (CExecutableBlock* executable : executables)
        executed.push_back(executable->GetBlock());
    EXPECT_TRUE(std::is_permutation(executed.begin(), executed.end(), blocks.begin()));
    engine.Deinitialize();
    EXPECT_TRUE(reports.empty());
}

// A source stepped by requests feeding a block run by its input, running.
class SteppedPatchEngineTest : public PatchEngineTest {
protected:
    void SetUp() override
    {
        source = AddBlock<StepBlock>("source", &sourceContext);
        sink = AddBlock<RecordingBlock>("sink", &sinkContext);
        ASSERT_TRUE(patch->Link(source->GetOutputSignature("out")->GetPin(), sink->GetInputSignature("in")->GetPin()));
        ASSERT_TRUE(engine.Initialize(*patch, NewClock(), true, 0, 1, 0));
        ASSERT_TRUE(engine.Check());
        ASSERT_TRUE(engine.Start());
    }
    // Steps the source, each time until the pass has ended.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(source->Step());
            for (int wait = 0; wait < 20000 && engine.Runner().GetPassKind() != PASS_NONE; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::vector<std::int32_t> StopAndSeen()
    {
        engine.Stop();
        engine.Deinitialize();
        EXPECT_TRUE(reports.empty());
        return sink->Seen();
    }

    FakeBlockClass stepping{"stepping"};
    FakeBlockClass recording{"recording"};
    const OBJECT_CREATIONCTX sourceContext = Context(&stepping);
    const OBJECT_CREATIONCTX sinkContext = Context(&recording);
    StepBlock* source = nullptr;
    RecordingBlock* sink = nullptr;
};

// What a block's activation depends on may change while the patch runs: the
// pass after the change follows it.
TEST_F(SteppedPatchEngineTest, AChangeOfABlocksActivationWhileItRunsHoldsFromTheNextPass)
{
    IEventBasedActivationInfo* activation = sink->GetSchedulingInfo()->GetEventBasedActivationInfo();
    Steps(1);
    activation->SetInputActivation("in", false);
    Steps(2);
    activation->SetInputActivation("in", true);
    Steps(1);
    sink->GetSchedulingInfo()->SetEventBasedActivation(false);
    // Without any activation kind the block runs on every pass it is offered.
    Steps(1);
    EXPECT_EQ(StopAndSeen(), (std::vector<std::int32_t>{1, 4, 5}));
}

// A value listener of an output or of an input that it feeds, added while the
// patch runs, hears the values of the passes from the next one on, and no
// more once it is removed.
TEST_F(SteppedPatchEngineTest, AValueListenerAddedWhileThePatchRunsHearsTheNextPasses)
{
    auto* output = dynamic_cast<COutputPinSignatureImpl*>(source->GetOutputSignature("out"));
    auto* input = dynamic_cast<CInputPinSignatureImpl*>(sink->GetInputSignature("in"));
    ASSERT_TRUE(output && input);
    std::mutex lock;
    std::vector<std::int32_t> heardAtOutput, heardAtInput;
    const auto heard = [&](std::vector<std::int32_t>& values, IDatatype* value) {
        std::lock_guard<std::mutex> guard(lock);
        values.push_back(dynamic_cast<IInt&>(*value).GetValue());
    };
    Steps(1);
    const COutputPinSignatureImpl::ListenerHandle handle =
        output->AddValueListener([&](IDatatype* value, TIME) { heard(heardAtOutput, value); });
    Steps(1);
    input->SetValueListener([&](IInputPinSignature*, IDatatype* value) { heard(heardAtInput, value); });
    Steps(1);
    output->RemoveValueListener(handle);
    Steps(1);
    input->SetValueListener({});
    Steps(1);
    EXPECT_EQ(StopAndSeen(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(heardAtOutput, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(heardAtInput, (std::vector<std::int32_t>{3, 4}));
}

TEST_F(PatchEngineTest, PatchWithALoopFailsToInitialize)
{
    FakeBlockClass adder{"adder"};
    FakeBlock* a = AddBlock<FakeBlock>("A", services, adder);
    FakeBlock* b = AddBlock<FakeBlock>("B", services, adder);
    ASSERT_TRUE(patch->Link(a->GetOutputSignature("out")->GetPin(), b->GetInputSignature("a")->GetPin()));
    ASSERT_TRUE(patch->Link(b->GetOutputSignature("out")->GetPin(), a->GetInputSignature("a")->GetPin()));
    EXPECT_FALSE(engine.Initialize(*patch, NewClock(), true, 0, 1, 0));
    EXPECT_EQ(reports, std::vector<std::string>{"Patch contains loops.\n"});
}

}  // namespace patch_engine_test
}  // namespace Qev::testing
