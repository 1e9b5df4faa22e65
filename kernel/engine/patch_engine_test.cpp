#include "kernel/engine/patch_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/threads/platform/win32_api.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/testing/patch_fixture.h"
#include "kernel/patch/scheduling_info_impl.h"

namespace Qev::testing {
namespace {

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

}  // namespace
}  // namespace Qev::testing
