#include "kernel/blocks/bang_generator.h"

#include <gtest/gtest.h>

#include "common/threads/platform/win32_api.h"
#include "kernel/blocks/testing/block_fixture.h"
#include "kernel/patch/timed_activation.h"

namespace Qev::testing {
namespace bang_generator_test {

constexpr std::uint16_t kKeyA = 0x41;

class BangGeneratorTest : public ::testing::Test {
protected:
    ~BangGeneratorTest() override
    {
        if (fixture.services.hostWindow)
            DestroyWindow(fixture.services.hostWindow);
    }
    // The host's window on this thread, whose keystrokes the test types.
    void GiveHostWindow() { fixture.services.hostWindow = QevCreateWindow(nullptr, nullptr, nullptr); }
    // A key transition in the host's window; true when the host must drop it.
    static bool Type(std::uint16_t virtualKey, bool released, bool shift)
    {
        const LPARAM flags = 1 | (released ? KF_PREVIOUS_DOWN | KF_RELEASE : 0);
        return QevCallKeyboardHooks(virtualKey, flags, shift ? QEV_KEY_SHIFT : 0) != 0;
    }
    static ITimeBasedActivationInfo* Time(IBlockOperations* block)
    {
        return block->GetSchedulingInfo()->GetTimeBasedActivationInfo();
    }
    // Listens to Shift+A presses (and releases when asked).
    void ListenToShiftA(IBlockOperations* block, bool releases)
    {
        auto* key = dynamic_cast<IAcceleratorKey*>(BlockFixture::Parameter(block, "key"));
        key->SetKey(kKeyA);
        key->SetShift(true);
        ASSERT_TRUE(fixture.SetParameter(block, "key_press", "1"));
        ASSERT_TRUE(fixture.SetParameter(block, "key_release", releases ? "1" : "0"));
    }
    BlockFixture fixture;
};

TEST_F(BangGeneratorTest, AFreshGeneratorFiresOnlyOnRequest)
{
    IBlockOperations* block = fixture.Make("bang_generator");
    IBlockSchedulingInfo* scheduling = block->GetSchedulingInfo();
    EXPECT_TRUE(scheduling->IsOnRequestActivation());
    EXPECT_FALSE(scheduling->IsEventBasedActivation());
    EXPECT_FALSE(scheduling->IsTimeBasedActivation());
    EXPECT_EQ(dynamic_cast<ITime*>(BlockFixture::Parameter(block, "period"))->GetValue(), 10000000);
    IParameterPinSignature* bang = BlockFixture::Pins(block).GetParameters()->GetItem("bang");
    EXPECT_TRUE(bang->IsRunTime());
    EXPECT_FALSE(bang->IsDesignTime());
    EXPECT_STREQ(BlockFixture::Pins(block).GetParameters()->GetItem("system-key_press")->GetName(),
                 "System KeyPress");

    EXPECT_FALSE(fixture.SetParameter(block, "bang", ""));
    ASSERT_TRUE(fixture.Prepare(block));
    ASSERT_TRUE(fixture.SetParameter(block, "bang", ""));
    EXPECT_EQ(fixture.engine.requests, 1);
    fixture.clock.now = 123;
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(BlockFixture::Output(block, "bang")->GetCreationTime(), 123);
}

TEST_F(BangGeneratorTest, TimeSourcesSetUpTheActivation)
{
    IBlockOperations* block = fixture.Make("bang_generator");
    ASSERT_TRUE(fixture.SetParameter(block, "patch_start", "1"));
    EXPECT_TRUE(BlockFixture::HasKernelEvent(block, "patch-start"));

    ASSERT_TRUE(fixture.SetParameter(block, "period", "100000"));
    ASSERT_TRUE(fixture.SetParameter(block, "periodic", "1"));
    ASSERT_TRUE(block->GetSchedulingInfo()->IsTimeBasedActivation());
    EXPECT_TRUE(Time(block)->IsPeriodic());
    EXPECT_EQ(Time(block)->GetPeriod(), 100000);
    EXPECT_FALSE(Time(block)->IsAbsoluteTimeActivation());

    ASSERT_TRUE(fixture.SetParameter(block, "absolute_time_instant", "5000"));
    ASSERT_TRUE(fixture.SetParameter(block, "absolute", "1"));
    EXPECT_TRUE(Time(block)->IsPeriodic());
    EXPECT_TRUE(Time(block)->IsAbsoluteTimeActivation());
    EXPECT_EQ(Time(block)->GetAbsoluteTime(), 5000);

    ASSERT_TRUE(fixture.Prepare(block));
    ASSERT_TRUE(fixture.SetParameter(block, "phase", "2500"));
    EXPECT_EQ(Time(block)->GetPhase(), 2500);

    ASSERT_TRUE(fixture.SetParameter(block, "periodic", "0"));
    ASSERT_TRUE(fixture.SetParameter(block, "absolute", "0"));
    EXPECT_FALSE(block->GetSchedulingInfo()->IsTimeBasedActivation());
}

// A period of 0 or less would give no grid of activations: the user's change
// is refused, and a stored one fails Init with the value; a positive one
// below a clock's shortest is raised to it.
TEST_F(BangGeneratorTest, PeriodsOfZeroOrLessAreRefusedAndShortOnesRaised)
{
    IBlockOperations* block = fixture.Make("bang_generator");
    ASSERT_TRUE(fixture.SetParameter(block, "periodic", "1"));
    for (const char* period : {"0", "-1", "-9223372036854775808"}) {
        EXPECT_FALSE(fixture.SetParameter(block, "period", period)) << period;
        EXPECT_EQ(Time(block)->GetPeriod(), kBangDefaultPeriod) << period;
    }
    // A period of one tick would have the block due at every pass: it is
    // raised to a clock's shortest, with the warning naming both values.
    fixture.ClearEvents();
    ASSERT_TRUE(fixture.SetParameter(block, "period", "1"));
    EXPECT_EQ(Time(block)->GetPeriod(), kMinTimedPeriod);
    EXPECT_EQ(dynamic_cast<ITime*>(BlockFixture::Parameter(block, "period"))->GetValue(), kMinTimedPeriod);
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_WARNING),
              std::vector<std::string>{"Block tests::bang_generator: the value \"1\" of parameter \"period\" "
                                       "is not kept (a clock period is at least 10000 ticks of 100 ns (1 ms)); "
                                       "\"10000\" is used instead\n"});
    ASSERT_TRUE(fixture.SetParameter(block, "period", "10000"));
    EXPECT_EQ(Time(block)->GetPeriod(), 10000);

    dynamic_cast<ITime*>(BlockFixture::Parameter(block, "period"))->SetValue(0);
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Prepare(block));
    ASSERT_FALSE(fixture.Messages(MESSAGE_LEVEL_ERROR).empty());
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
              "The period must be greater than 0 (units of 100 ns), not 0.\n");
}

TEST_F(BangGeneratorTest, ApplicationKeysNeedAHostWindow)
{
    IBlockOperations* block = fixture.Make("bang_generator");
    ListenToShiftA(block, false);
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Prepare(block));
    ASSERT_FALSE(fixture.Messages(MESSAGE_LEVEL_ERROR).empty());
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
              "Failed to inititialize the output bang datatype instance.\n\"Failed to install a keyboard hook.\".\n");
}

TEST_F(BangGeneratorTest, ShiftAFiresEveryListenerAndIsSwallowedOnce)
{
    GiveHostWindow();
    IBlockOperations* first = fixture.Make("bang_generator");
    IBlockOperations* second = fixture.Make("bang_generator");
    ListenToShiftA(first, false);
    ListenToShiftA(second, true);
    ASSERT_TRUE(fixture.Prepare(first));
    ASSERT_TRUE(fixture.Prepare(second));

    EXPECT_FALSE(Type(kKeyA, false, false));
    EXPECT_EQ(fixture.engine.requests, 0);
    EXPECT_TRUE(Type(kKeyA, false, true));
    EXPECT_EQ(fixture.engine.requests, 2);
    EXPECT_TRUE(Type(kKeyA, true, true));
    EXPECT_EQ(fixture.engine.requests, 3);

    ASSERT_TRUE(fixture.SetParameter(second, "key_press", "0"));
    ASSERT_TRUE(fixture.SetParameter(second, "key_release", "0"));
    EXPECT_FALSE(Type(kKeyA, true, true));
    EXPECT_EQ(fixture.engine.requests, 3);
    first->Done();
    EXPECT_FALSE(Type(kKeyA, false, true));
    EXPECT_EQ(fixture.engine.requests, 3);
}

// Without a host window nothing could deliver system keys: Init says so.
TEST_F(BangGeneratorTest, SystemKeysWithoutAHostWindowFailInit)
{
    IBlockOperations* block = fixture.Make("bang_generator");
    ASSERT_TRUE(fixture.SetParameter(block, "system-key_press", "1"));
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Prepare(block));
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(),
              "Failed to inititialize the output bang datatype instance.\n\"Failed to install a keyboard hook.\".\n");
    fixture.ClearEvents();
    // The other sources still work.
    ASSERT_TRUE(fixture.SetParameter(block, "system-key_press", "0"));
    EXPECT_TRUE(fixture.Prepare(block));
}

}  // namespace bang_generator_test
}  // namespace Qev::testing
