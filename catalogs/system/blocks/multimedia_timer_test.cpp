// The multimedia timer made by the kernel from the module QevSystem: its pins
// following the output type, the audio clock it describes, its failures, and
// the block paced by its own timer in patches run by the kernel's engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "qev/IAudioClock.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"

namespace multimedia_timer_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kClass = "multimedia_timer";
constexpr const char* kSystem = "system";
constexpr const char* kTimerFailed = "3: Failed to crate the multimedi timer\n";

bool HasOutput(IBlock* block, const char* id) { return Pins(block).GetOutputs()->Contains(id); }
bool HasParameter(IBlock* block, const char* id) { return Pins(block).GetParameters()->Contains(id); }
bool PeriodAtRunTime(IBlock* block) { return Pins(block).GetParameters()->GetItem("period")->IsRunTime(); }

bool SetPeriod(IBlock* block, TIME ticks)
{
    return SetParameter(block, "period", "time", [ticks](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(ticks); });
}

std::int32_t Count(IBlock* counter)
{
    auto* count = dynamic_cast<IInt*>(Pins(counter).GetOutputs()->GetItem("Output")->GetDatatype());
    return count ? count->GetValue() : -1;
}

TEST(MultimediaTimer, DefaultsToATriggerEveryFortyMillisecondsChangeableWhileRunning)
{
    DrivenBlock block(kClass, kSystem);
    EXPECT_EQ(block.GetInt("output_type"), 0);
    EXPECT_EQ(dynamic_cast<ITime&>(*Pins(block.Block()).GetParameters()->GetItem("period")->GetDatatype()).GetValue(),
              400000);
    EXPECT_TRUE(HasOutput(block.Block(), "output"));
    EXPECT_FALSE(HasOutput(block.Block(), "output_audio_clock"));
    EXPECT_FALSE(HasParameter(block.Block(), "samplingrate"));
    EXPECT_TRUE(PeriodAtRunTime(block.Block()));
    EXPECT_EQ(Pins(block.Block()).GetInputs()->GetCount(), 0);
}

TEST(MultimediaTimer, SwitchingToAudioClockAndBackRestoresTheTriggerSignature)
{
    DrivenBlock block(kClass, kSystem);
    ASSERT_TRUE(block.SetInt("output_type", 1));
    EXPECT_TRUE(HasOutput(block.Block(), "output_audio_clock"));
    EXPECT_FALSE(HasOutput(block.Block(), "output"));
    ASSERT_TRUE(HasParameter(block.Block(), "samplingrate"));
    EXPECT_EQ(block.GetInt("samplingrate"), 48000);
    EXPECT_FALSE(PeriodAtRunTime(block.Block()));
    EXPECT_FALSE(block.SetInt("samplingrate", 0));  // the domain starts at 1
    EXPECT_EQ(block.signatureChanges, 1);

    ASSERT_TRUE(block.SetInt("output_type", 0));
    EXPECT_TRUE(HasOutput(block.Block(), "output"));
    EXPECT_FALSE(HasOutput(block.Block(), "output_audio_clock"));
    EXPECT_FALSE(HasParameter(block.Block(), "samplingrate"));
    EXPECT_TRUE(PeriodAtRunTime(block.Block()));
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_FALSE(block.SetInt("output_type", 2));  // outside the combo
}

struct AudioClockCase {
    TIME period;
    std::int32_t rate;
    std::int32_t samples;
};

class MultimediaTimerAudioClock : public ::testing::TestWithParam<AudioClockCase> {};

TEST_P(MultimediaTimerAudioClock, DescribesRateTimesPeriodSamplesPerTick)
{
    const AudioClockCase c = GetParam();
    DrivenBlock block(kClass, kSystem);
    ASSERT_TRUE(block.SetInt("output_type", 1));
    ASSERT_TRUE(block.SetInt("samplingrate", c.rate));
    ASSERT_TRUE(SetPeriod(block.Block(), c.period));
    ASSERT_TRUE(block.Start());
    auto& clock = dynamic_cast<IAudioClock&>(*block.Output("output_audio_clock"));
    EXPECT_EQ(clock.GetNumSamples(), c.samples);
    EXPECT_EQ(clock.GetSamplingRate(), static_cast<double>(c.rate));
    EXPECT_THAT(block.messages, Not(Contains(kTimerFailed)));
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Periods, MultimediaTimerAudioClock,
                         ::testing::Values(AudioClockCase{250000, 48000, 1200},  // 25 ms
                                           AudioClockCase{155000, 48000, 744},   // 15.5 ms: a 15 ms timer
                                           AudioClockCase{400000, 44100, 1764},
                                           AudioClockCase{10001, 48000, 48}));   // 48.0048 truncated

TEST(MultimediaTimer, AnAudioClockOfPeriodZeroFailsInit)
{
    DrivenBlock block(kClass, kSystem);
    ASSERT_TRUE(block.SetInt("output_type", 1));
    ASSERT_TRUE(SetPeriod(block.Block(), 0));
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, Contains("3: The period must be greater than 0\n"));
}

class MultimediaTimerUnderOneMillisecond : public ::testing::TestWithParam<TIME> {};

TEST_P(MultimediaTimerUnderOneMillisecond, StartsWithoutATimerAndReportsIt)
{
    DrivenBlock block(kClass, kSystem);
    ASSERT_TRUE(SetPeriod(block.Block(), GetParam()));
    EXPECT_TRUE(block.Start());
    EXPECT_THAT(block.messages, Contains(kTimerFailed));
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Periods, MultimediaTimerUnderOneMillisecond, ::testing::Values(0, 1, 9999));

// ---- In patches --------------------------------------------------------------

struct TimedCounter {
    RunningPatch patch;
    IBlock* timer = patch.Add(kSystem, kClass, "timer");
    IBlock* counter = patch.Add("base", "Counter", "counter");
    TimedCounter(TIME period)
    {
        EXPECT_TRUE(SetPeriod(timer, period));
        // Unbounded, nothing written before the first tick.
        EXPECT_TRUE(SetInt(counter, "TypeCounter", 0));
        EXPECT_TRUE(SetInt(counter, "ActivateOnPatchStart", 0));
        patch.Link(timer, "output", counter, "Input");
    }
};

// The skipped ticks that the block has told in the kernel log after `from`.
std::uint64_t ToldSkippedTicks(std::size_t from)
{
    const std::string log = KernelLog();
    const std::regex told("The timer skipped ([0-9]+) ticks since its last report");
    std::uint64_t sum = 0;
    for (auto it = std::sregex_iterator(log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())),
                                        log.end(), told);
         it != std::sregex_iterator(); ++it)
        sum += std::stoull((*it)[1].str());
    return sum;
}

// Every period that passes between the start and the stop is a count, or a
// tick that the block tells as skipped (a loaded machine late when it was
// due): a timer at half speed, or one that loses ticks without a word, falls
// short of them.
TEST(MultimediaTimerPatch, CountsOrTellsAsSkippedEveryPeriodPassed)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kPeriod = std::chrono::milliseconds(10);
    TimedCounter run(100000);  // 10 ms
    const std::size_t logged = KernelLog().size();
    const Clock::time_point beforeStart = Clock::now();
    ASSERT_TRUE(run.patch.Start());
    const Clock::time_point afterStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const Clock::time_point beforeStop = Clock::now();
    run.patch.Halt();
    const Clock::time_point afterStop = Clock::now();
    const auto count = static_cast<std::uint64_t>(Count(run.counter));
    run.patch.Stop();
    const std::uint64_t skipped = ToldSkippedTicks(logged);
    const auto least = static_cast<std::uint64_t>((beforeStop - afterStart) / kPeriod);
    const auto most = static_cast<std::uint64_t>((afterStop - beforeStart) / kPeriod);
    EXPECT_GE(count + skipped, least) << count << " counted, " << skipped << " told as skipped";
    EXPECT_LE(count + skipped, most) << count << " counted, " << skipped << " told as skipped";
}

TEST(MultimediaTimerPatch, APeriodUnderOneMillisecondNeverRunsTheBlock)
{
    TimedCounter run(9999);
    ASSERT_TRUE(run.patch.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(Count(run.counter), 0);
    run.patch.Stop();
}

TEST(MultimediaTimerPatch, AChangeOfOutputTypeWhileRunningChangesNothing)
{
    TimedCounter run(100000);
    ASSERT_TRUE(run.patch.Start());
    SetInt(run.timer, "output_type", 1);
    EXPECT_TRUE(HasOutput(run.timer, "output"));
    EXPECT_FALSE(HasOutput(run.timer, "output_audio_clock"));
    EXPECT_FALSE(HasParameter(run.timer, "samplingrate"));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return Count(run.counter) >= 3; }));
    run.patch.Stop();
}

TEST(MultimediaTimerPatch, APeriodChangedWhileRunningTakesEffectAtOnce)
{
    TimedCounter run(10000000);  // 1 s
    ASSERT_TRUE(run.patch.Start());
    ASSERT_TRUE(SetPeriod(run.timer, 20000));  // 2 ms
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return Count(run.counter) >= 20; }));
    run.patch.Stop();
}

TEST(MultimediaTimerPatch, NoActivationFollowsAStopDuringABurstOfTicks)
{
    for (int round = 0; round < 5; ++round) {
        TimedCounter run(10000);  // 1 ms
        // The engine of the test's own: the counter is read between Stop and
        // Done.
        Held<IEngine> engine(TestKernel().CreateEngine());
        ASSERT_TRUE(engine->Initialize(&run.patch.Patch(), nullptr, RUN_LEVEL_PRODUCTION, 0));
        ASSERT_TRUE(engine->Check() && engine->Start());
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 7 * round));
        engine->Stop();
        const std::int32_t stopped = Count(run.counter);
        EXPECT_GT(stopped, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(Count(run.counter), stopped) << "round " << round;
        engine->Deinitialize();
    }
}

}  // namespace multimedia_timer_test
