#include "kernel/patch/activation_infos.h"

#include <gtest/gtest.h>

#include <limits>

#include "kernel/patch/block_pins.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "kernel/patch/testing/fake_engine.h"
#include "kernel/patch/testing/fake_patch_services.h"

namespace Qev::testing {
namespace activation_infos_test {

TEST(NextPeriodicTime, KeepsHalfAPeriodAwayFromTheStartOnAFixedGrid)
{
    struct Case {
        TIME start, period, phase, expected;
    };
    const Case cases[] = {
        {1'000'000, 400'000, 0, 1'200'000},  // 800 000 lies before the start
        {1'100'000, 400'000, 0, 1'600'000},  // 1 200 000 is less than half a period away
        {-5, 10, 0, 0},                      // a negative start counts as 0
        {1'000'000, 0, 0, 1'000'000},        // no period: the start
        {1'000'000, 400'000, 100'000, 1'300'000},
        {1'000'000, 400'000, -900'000, 1'500'000},  // a phase far below the grid
        // Phases of any size, found at once: a phase a year below the grid of
        // a 1 ms period, and one a year above it.
        {1'000'000, 10'000, -315'360'000'000'000, 1'010'000},
        {1'000'000, 10'000, 315'360'000'000'000, 315'360'001'000'000},
        // Past the range of the engine's time: its ends, not a wrap.
        {1'000'000, 10'000, std::numeric_limits<TIME>::max(), std::numeric_limits<TIME>::max()},
        {0, std::numeric_limits<TIME>::max(), std::numeric_limits<TIME>::min(), std::numeric_limits<TIME>::max() - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextPeriodicTime(c.start, c.period, c.phase), c.expected)
            << c.start << " " << c.period << " " << c.phase;
}

TEST(KernelEventKind, NamesTheThreeKernelEvents)
{
    EXPECT_EQ(KernelEventKind("kernel", "patch-start"), 0);
    EXPECT_EQ(KernelEventKind("kernel", "patch-stop"), 1);
    EXPECT_EQ(KernelEventKind("kernel", "clock-tick"), 4);
    EXPECT_EQ(ThrownText([] { KernelEventKind("kernel", "tick"); }), "Unknown activation event (kernel, tick)\n");
    EXPECT_EQ(ThrownText([] { KernelEventKind("Kernel", "clock-tick"); }),
              "Unknown activation event (Kernel, clock-tick)\n");
}

class ActivationInfoTest : public ::testing::Test {
protected:
    ActivationInfoTest() : block(new FakeBlock(services, blockClass))
    {
        scheduling = dynamic_cast<CBlockSchedulingInfoImpl*>(block->GetSchedulingInfo());
    }

    FakePatchServices services;
    FakeBlockClass blockClass{"source"};
    counted<FakeBlock> block;
    CBlockSchedulingInfoImpl* scheduling;
    FakeEngine engine;
};

TEST_F(ActivationInfoTest, SteppedGridCountsFromTheFirstActivation)
{
    scheduling->SetTimeBasedActivation(true);
    scheduling->AttachEngine(&engine);
    ITimeBasedActivationInfo* time = scheduling->GetTimeBasedActivationInfo();
    time->SetStepped(true, 1'000'000, 0);
    CTimeBasedActivationInfoImpl& info = scheduling->TimeInfo();

    struct Step {
        TIME activation, anchor, next;
    };
    const Step steps[] = {{2'500'000, 2'000'000, 3'000'000}, {3'100'000, 2'000'000, 4'000'000},
                          {4'900'000, 2'000'000, 5'000'000}};
    for (const Step& s : steps) {
        scheduling->OnActivated(s.activation);
        EXPECT_EQ(scheduling->GetActivationTime(), s.activation);
        EXPECT_EQ(info.GetAnchor(), s.anchor);
        EXPECT_EQ(info.GetNextSteppedTime(), s.next);
        EXPECT_EQ(engine.activationAlarms.back(), s.next);
    }
    EXPECT_FALSE(info.IsDue(4'999'999));
    EXPECT_TRUE(info.IsDue(5'000'000));
    scheduling->AttachEngine(nullptr);
}

TEST_F(ActivationInfoTest, PeriodicModeRealignsToItsGrid)
{
    scheduling->SetTimeBasedActivation(true);
    ITimeBasedActivationInfo* time = scheduling->GetTimeBasedActivationInfo();
    time->SetPeriodic(true, 400'000, 0);
    CTimeBasedActivationInfoImpl& info = scheduling->TimeInfo();
    EXPECT_EQ(info.GetNextPeriodicTime(), 0);  // the phase before the first activation
    EXPECT_TRUE(info.IsDue(0));

    // Not attached: the first advance asks for a request alarm once.
    scheduling->OnActivated(1'100'000);
    EXPECT_EQ(info.GetNextPeriodicTime(), 1'600'000);
    EXPECT_TRUE(info.AreAlarmsOn());
    EXPECT_FALSE(info.IsDue(1'599'999));
    EXPECT_TRUE(info.IsDue(1'600'000));

    time->SetPeriodFromNow(300'000);
    EXPECT_EQ(info.GetNextPeriodicTime(), 1'400'000);
    EXPECT_EQ(time->GetPhase(), 200'000);
    EXPECT_EQ(time->GetPeriod(), 300'000);

    // Stepped and periodic exclude each other.
    time->SetStepped(true, 10, 0);
    EXPECT_FALSE(time->IsPeriodic());
    EXPECT_EQ(ThrownText([&] { time->GetPeriod(); }), "Block activation is not time-based.\n");
    EXPECT_EQ(ThrownText([&] { time->GetPhase(); }), "Block activation is not periodic.\n");
    EXPECT_EQ(ThrownText([&] { time->GetAbsoluteTime(); }), "Block activation is not absolute-time-based.\n");
}

TEST_F(ActivationInfoTest, AbsoluteTimeFiresOnce)
{
    scheduling->SetTimeBasedActivation(true);
    ITimeBasedActivationInfo* time = scheduling->GetTimeBasedActivationInfo();
    time->SetAbsoluteTimeActivation(true);
    time->SetAbsoluteTime(500);
    CTimeBasedActivationInfoImpl& info = scheduling->TimeInfo();
    EXPECT_FALSE(info.IsDue(499));
    EXPECT_TRUE(info.IsDue(500));
    scheduling->OnActivated(500);
    EXPECT_FALSE(info.IsDue(10'000));  // equal to the latest activation: never again
    EXPECT_EQ(time->GetAbsoluteTime(), 500);
}

TEST_F(ActivationInfoTest, KernelEventsAreListedOnce)
{
    scheduling->SetEventBasedActivation(true);
    IEventBasedActivationInfo* events = scheduling->GetEventBasedActivationInfo();
    events->AddKernelEvent("kernel", "clock-tick");
    events->AddKernelEvent("kernel", "clock-tick");
    events->AddKernelEvent("kernel", "patch-start");
    ASSERT_EQ(events->GetEventIDs()->GetCount(), 2);
    EXPECT_STREQ(events->GetEventIDs()->GetAt(0)->GetID(), "clock-tick");
    EXPECT_TRUE(events->GetEventIDs()->Contains("kernel", "patch-start"));
    EXPECT_EQ(ThrownText([&] { events->AddKernelEvent("kernel", "tick"); }),
              "Unknown activation event (kernel, tick)\n");
    events->RemoveKernelEvent("kernel", "clock-tick");
    EXPECT_EQ(events->GetEventIDs()->GetCount(), 1);
    EXPECT_EQ(ThrownText([&] { events->GetEventIDs()->IndexOf("kernel", "clock-tick"); }),
              "The item was not found in the collection.\n");
}

TEST_F(ActivationInfoTest, TriggeredByChangedActivatingInputsAndKernelEvents)
{
    block->Signature().AddInput("in", "kernel", "int", true, false, 0);
    block->Signature().AddInput("quiet", "kernel", "int", true, false, 0);
    scheduling->SetEventBasedActivation(true);
    IEventBasedActivationInfo* events = scheduling->GetEventBasedActivationInfo();
    events->SetInputActivation("in", true);
    events->SetInputActivation("later", true);  // names no input: listed, activates nothing
    events->AddKernelEvent("kernel", "patch-stop");
    EXPECT_TRUE(events->IsInputActivation("later"));
    scheduling->AttachEngine(&engine);
    CEventBasedActivationInfoImpl& info = scheduling->EventInfo();
    EXPECT_EQ(info.ActivatingPinCount(), 1u);

    auto pinOf = [&](const char* id) {
        return dynamic_cast<CBlockInputPinImpl*>(block->Signature().GetInputs()->GetItem(id)->GetPin());
    };
    struct Case {
        bool inChanged, quietChanged;
        std::int32_t kind;
        bool triggered;
    };
    const Case cases[] = {
        {false, false, 0, false}, {false, false, 1, true},  {true, false, 0, false}, {true, false, 2, true},
        {true, false, 3, true},   {true, false, 4, true},   {true, false, 5, true},  {false, true, 4, false},
        {false, false, 5, false},
    };
    for (const Case& c : cases) {
        pinOf("in")->SetChanged(c.inChanged);
        pinOf("quiet")->SetChanged(c.quietChanged);
        EXPECT_EQ(info.IsTriggered(c.kind), c.triggered) << c.inChanged << c.quietChanged << " kind " << c.kind;
    }
    scheduling->AttachEngine(nullptr);
}

TEST_F(ActivationInfoTest, RequestsNeedAnActiveAttachedBlock)
{
    scheduling->SetOnRequestActivation(true);
    IBlockActivationRequest* request = scheduling->GetOnRequestActivationInfo()->GetActivationRequest();
    ASSERT_NE(request, nullptr);
    COnRequestActivationInfoImpl& info = scheduling->RequestInfo();

    request->RequestActivation();  // not attached
    EXPECT_FALSE(info.IsPending());

    scheduling->AttachEngine(&engine);
    scheduling->SetActive(false);
    request->RequestActivation();
    EXPECT_FALSE(info.IsPending());

    scheduling->SetActive(true);
    scheduling->SetActivationTime(1000);
    request->RequestActivation();
    EXPECT_TRUE(info.IsPending());
    EXPECT_EQ(engine.requests, 1);
    request->RequestActivation(250);
    EXPECT_EQ(info.GetRequestTime(), 1250);
    EXPECT_EQ(engine.requestAlarms, std::vector<TIME>{1250});
    EXPECT_FALSE(info.IsRequestDue(1249));
    EXPECT_TRUE(info.IsRequestDue(1250));
    scheduling->OnActivated(1300);
    EXPECT_FALSE(info.IsPending());
    EXPECT_EQ(scheduling->GetActivationTime(), 1300);
    scheduling->AttachEngine(nullptr);

    EXPECT_EQ(ThrownText([] { CBlockActivationRequestImpl request(nullptr); }),
              "Null pointer to Block Activation request interface.\n");
}

TEST_F(ActivationInfoTest, EventHandlesFollowTheEngineAndTheKind)
{
    int handleTarget = 0;
    HANDLE handle = &handleTarget;
    scheduling->SetOnRequestActivation(true);
    scheduling->GetOnRequestActivationInfo()->SetEventHandle(handle);
    EXPECT_TRUE(engine.events.empty());
    scheduling->AttachEngine(&engine);
    EXPECT_EQ(engine.events, std::vector<HANDLE>{handle});
    // Switched off, the handle no longer wakes the block.
    scheduling->SetOnRequestActivation(false);
    EXPECT_TRUE(engine.events.empty());
    scheduling->SetOnRequestActivation(true);
    EXPECT_EQ(engine.events, std::vector<HANDLE>{handle});
    scheduling->GetOnRequestActivationInfo()->SetEventHandle(nullptr);
    EXPECT_TRUE(engine.events.empty());
    scheduling->AttachEngine(nullptr);
}

}  // namespace activation_infos_test
}  // namespace Qev::testing
