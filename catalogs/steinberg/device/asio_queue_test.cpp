// The ASIO device's channel queues over the simulated loopback driver,
// ticked buffer by buffer: what an output plays comes back on the input of
// the same number one buffer later, so each case reads what was played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "catalogs/steinberg/device/testing/device_fixture.h"
#include "sdk/block_limits.h"

namespace asio_queue_test {

using namespace Qev;
using namespace Qev::steinberg;
using namespace Qev::steinberg::testing;

constexpr std::int32_t kSize = 512;
constexpr double kRate = 44100.0;
constexpr std::int64_t kStartNs = 1'000'000'000;
constexpr std::int64_t kBufferNs = 11'609'977;  // 512 samples at 44100 Hz

class Queues : public SimulatedDeviceTest {
protected:
    void Open(bool output = true, bool input = true)
    {
        Settings().sizes = {kSize, kSize, kSize, 0};
        device = MakeDevice(kSimulatedDriverID);
        device->SetActivationRequest(&request);
        if (output) {
            ASSERT_EQ(OpenError(*device, false), "");
        }
        if (input) {
            ASSERT_EQ(OpenError(*device, true), "");
        }
    }
    void TearDown() override
    {
        if (device) {
            device->SetActivationRequest(nullptr);
            device->Close(false);
            device->Close(true);
        }
        SimulatedDeviceTest::TearDown();
    }
    // A buffer of each channel at its value, its first sample at `time`.
    void Write(const std::vector<double>& values, TIME time = 0, std::int32_t samples = kSize)
    {
        auto source = MakeAudio(static_cast<std::int32_t>(values.size()), samples, kRate, values, time);
        device->WriteAudio(source.get());
    }
    void Tick(std::int64_t ns) { ASSERT_TRUE(TickSimulatedDriver(ns)); }
    // One tick later than the last, and what channel 0 of the input read
    // then holds: what the outputs played on the tick before.
    void Tick() { Tick(kStartNs + kBufferNs * ticks++); }
    // What the outputs played at the last tick (ticks once more to get it
    // back, then reads every captured buffer; the last one read is it).
    std::vector<double> Played()
    {
        Tick();
        std::vector<double> last;
        auto destination = MakeAudio(2, kSize, kRate);
        while (device->GetQueuedInputBufferCount() > 0 && device->ReadAudio(destination.get()))
            last = {Series(*destination).GetChannelData(0)[0], Series(*destination).GetChannelData(1)[kSize - 1]};
        return last;
    }
    counted<CASIODeviceImpl> device;
    CountingRequest request;
    std::int64_t ticks = 0;
};

TEST_F(Queues, OutputStartsWithTheFirstBufferWhenNothingIsPrebuffered)
{
    Open();
    Write({0.5, -0.25});
    Tick();  // plays it
    const std::vector<double> played = Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_FLOAT_EQ(played[0], 0.5f);
    EXPECT_FLOAT_EQ(played[1], -0.25f);
}

TEST_F(Queues, PrebufferingWaitsForMBuffersAndASilentChannelStartsItAgain)
{
    Open();
    device->SetMinEnqueueSize(2);
    device->SetMaxEnqueueSize(100);  // every buffer has time 0: no late dropping here
    auto destination = MakeAudio(2, kSize, kRate);
    const auto collect = [&] {
        // what the outputs played one tick ago came in with this tick
        std::vector<double> values{-9, -9};
        while (device->GetQueuedInputBufferCount() > 0 && device->ReadAudio(destination.get()))
            values = {Series(*destination).GetChannelData(0)[0], Series(*destination).GetChannelData(1)[0]};
        return values;
    };
    std::vector<std::vector<double>> heard;
    const auto step = [&] {
        Tick();
        heard.push_back(collect());
    };
    Write({0.1, 0.1});
    step();  // one buffer of two: silence
    Write({0.2, 0.2});
    step();  // plays 0.1 (time base set)
    Write({0.3});  // channel 0 only
    step();  // plays 0.2 on both
    step();  // channel 0 plays 0.3, channel 1 is silent: the time base is cleared
    Write({0.4, 0.4});
    step();  // prebuffering again: silence
    Write({0.5, 0.5});
    step();  // plays 0.4
    step();
    // heard[i] is what tick i - 1 played.
    const std::vector<std::vector<float>> expected{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.1f, 0.1f}, {0.2f, 0.2f},
                                                   {0.3f, 0.0f}, {0.0f, 0.0f}, {0.4f, 0.4f}};
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (int c = 0; c < 2; ++c)
            EXPECT_FLOAT_EQ(static_cast<float>(heard[i][static_cast<std::size_t>(c)]), expected[i][static_cast<std::size_t>(c)])
                << "tick " << i << " channel " << c;
}

// Four buffers queued at once; the second tick comes three buffers after
// the first: with no bound the late ones are dropped and the last played;
// with a bound the queue keeps the newest that fit it (the oldest dropped
// as it fills, and counted), and none is dropped as late.
struct LateCase {
    std::int32_t maxEnqueue;
    std::size_t queued;
    float firstPlayed;
    float secondPlayed;
};

class LateBuffers : public Queues, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateBuffers, AreDroppedOnlyWithoutAnEnqueueBound)
{
    Open();
    device->SetMaxEnqueueSize(GetParam().maxEnqueue);
    auto source = MakeAudio(2, 4 * kSize, kRate, {}, 0);
    for (std::int32_t b = 0; b < 4; ++b)
        for (std::int32_t c = 0; c < 2; ++c)
            for (std::int32_t i = 0; i < kSize; ++i)
                Series(*source).GetChannelData(c)[b * kSize + i] = 0.1 * (b + 1);
    device->WriteAudio(source.get());
    ASSERT_EQ(device->QueuedOutputTimes(0).size(), GetParam().queued);
    std::int64_t total = 0;
    EXPECT_EQ(device->DroppedOutputBuffers(&total), static_cast<std::int64_t>(4 - GetParam().queued));
    EXPECT_EQ(total, static_cast<std::int64_t>(4 - GetParam().queued));
    Tick(kStartNs);                      // plays the first; its time sets the time base
    Tick(kStartNs + 3 * kBufferNs + 100);  // three buffers later
    Tick(kStartNs + 4 * kBufferNs);
    auto destination = MakeAudio(2, kSize, kRate);
    std::vector<float> heard;
    while (device->GetQueuedInputBufferCount() > 0 && device->ReadAudio(destination.get()))
        heard.push_back(static_cast<float>(Series(*destination).GetChannelData(0)[0]));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_FLOAT_EQ(heard[1], GetParam().firstPlayed);
    EXPECT_FLOAT_EQ(heard[2], GetParam().secondPlayed);
}

// With the bound 3 the queue holds the last three written: the first is
// dropped, the second plays first and the third next, late as it is. A
// bound of 0 holds limits::kMaxQueuedBuffers at the most.
INSTANTIATE_TEST_SUITE_P(Bounds, LateBuffers,
                         ::testing::Values(LateCase{0, 4, 0.1f, 0.4f}, LateCase{3, 3, 0.2f, 0.3f}));

// Times at the ends of the range (a buffer never given one, a rate near 0)
// give an order, never an overflow: the first buffer, far older than the
// next, is dropped as late and the others play in order.
TEST_F(Queues, BuffersOfAnyTimePlay)
{
    Open();
    Write({0.1, 0.1}, std::numeric_limits<TIME>::min());
    Write({0.2, 0.2}, std::numeric_limits<TIME>::max());
    auto slow = MakeAudio(2, 2 * kSize, 1e-300, {0.3, 0.3}, std::numeric_limits<TIME>::max() - 5);
    device->WriteAudio(slow.get());
    EXPECT_EQ(device->QueuedOutputTimes(0).size(), 4u);
    for (int i = 0; i < 5; ++i)
        Tick();
    auto destination = MakeAudio(2, kSize, kRate);
    std::vector<float> heard;
    while (device->GetQueuedInputBufferCount() > 0 && device->ReadAudio(destination.get()))
        heard.push_back(static_cast<float>(Series(*destination).GetChannelData(0)[0]));
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard, (std::vector<float>{0.0f, 0.2f, 0.3f, 0.3f, 0.0f}));
}

TEST_F(Queues, TheInputBoundKeepsTheNewestBuffers)
{
    Open();
    device->SetMaxDequeSize(3);
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(request.count.load(), 5);
    EXPECT_EQ(device->GetQueuedInputBufferCount(), 3);
    std::int64_t total = 0;
    EXPECT_EQ(device->DroppedInputBuffers(&total), 2);
    EXPECT_EQ(total, 2);
    // Said once a second at most: nothing more to say at once.
    Tick();
    EXPECT_EQ(device->DroppedInputBuffers(&total), 0);
    EXPECT_EQ(total, 3);
}

// Without a bound of their own (0, once "no limit"), the queues of either
// way hold limits::kMaxQueuedBuffers at the most, the oldest dropped: a
// patch that reads nothing, or one that writes faster than the device
// plays, keeps its memory.
TEST_F(Queues, WithoutABoundTheQueuesHoldTheSharedLimitAtTheMost)
{
    Open();
    device->SetMaxDequeSize(0);
    device->SetMaxEnqueueSize(0);
    constexpr int kTicks = limits::kMaxQueuedBuffers + 100;
    for (int i = 0; i < kTicks; ++i)
        Tick();
    EXPECT_EQ(device->GetQueuedInputBufferCount(), limits::kMaxQueuedBuffers);
    std::int64_t total = 0;
    device->DroppedInputBuffers(&total);
    EXPECT_EQ(total, 100);
    for (int i = 0; i < kTicks; ++i)
        Write({0.5, 0.5}, 0);
    EXPECT_EQ(device->QueuedOutputTimes(0).size(), static_cast<std::size_t>(limits::kMaxQueuedBuffers));
    device->DroppedOutputBuffers(&total);
    EXPECT_EQ(total, 100);
}

TEST_F(Queues, NoActivationRequestCapturesNothing)
{
    Open();
    device->SetActivationRequest(nullptr);
    Tick();
    Tick();
    EXPECT_EQ(request.count.load(), 0);
    EXPECT_EQ(device->GetQueuedInputBufferCount(), 0);
}

TEST_F(Queues, AnInputOnlyDevicePlaysSilence)
{
    Open(false, true);
    Write({0.5, 0.5});
    Tick();
    const std::vector<double> played = Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], 0.0);
    EXPECT_EQ(played[1], 0.0);
}

TEST_F(Queues, AnEmptyReadZeroFillsAndAnswersFalse)
{
    Open();
    auto destination = MakeAudio(2, kSize, kRate, {7.0, 7.0}, 1234);
    EXPECT_FALSE(device->ReadAudio(destination.get()));
    for (std::int32_t c = 0; c < 2; ++c)
        for (std::int32_t i = 0; i < kSize; ++i)
            ASSERT_EQ(Series(*destination).GetChannelData(c)[i], 0.0);
}

TEST_F(Queues, APartialBufferIsCompletedByTheNextWrite)
{
    Open();
    Write({0.25, 0.25}, 0, 1000);
    EXPECT_EQ(device->QueuedOutputTimes(0), (std::vector<std::int64_t>{0}));  // 512, with 488 waiting
    Write({0.25, 0.25}, 226757, 536);
    // Each full buffer carries the time of its first sample: 512 and 1024
    // samples at 44100 Hz.
    EXPECT_EQ(device->QueuedOutputTimes(0), (std::vector<std::int64_t>{0, 116099, 232199}));
    EXPECT_EQ(device->QueuedOutputTimes(1), (std::vector<std::int64_t>{0, 116099, 232199}));
}

TEST_F(Queues, AStereoSourceIntoAMonoDeviceUsesItsOneChannel)
{
    Settings().outputs = {{0, ASIOSTFloat32LSB}};
    Settings().inputs = {{0, ASIOSTFloat32LSB}};
    Open();
    Write({0.5, -0.5}, 0, 2 * kSize);
    EXPECT_EQ(device->QueuedOutputTimes(0).size(), 2u);
    EXPECT_TRUE(device->QueuedOutputTimes(1).empty());
    Tick();
    Tick();
    auto destination = MakeAudio(2, kSize, kRate, {7.0, 7.0});
    ASSERT_TRUE(device->ReadAudio(destination.get()));  // silence, captured on the first tick
    ASSERT_TRUE(device->ReadAudio(destination.get()));
    EXPECT_FLOAT_EQ(static_cast<float>(Series(*destination).GetChannelData(0)[0]), 0.5f);
    EXPECT_EQ(Series(*destination).GetChannelData(1)[0], 0.0) << "the device has no second input";
}

// Each handled sample type carries a full-scale-safe value there and back.
class SampleTypeLoop : public Queues, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(SampleTypeLoop, CarriesTheSamples)
{
    Settings().outputs = {{0, GetParam()}, {0, GetParam()}};
    Settings().inputs = Settings().outputs;
    Open();
    Write({0.5, -0.75});
    Tick();
    const std::vector<double> played = Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_NEAR(played[0], 0.5, 1e-4);
    EXPECT_NEAR(played[1], -0.75, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Types, SampleTypeLoop,
                         ::testing::Values(ASIOSTInt16LSB, ASIOSTInt32LSB, ASIOSTFloat32LSB, ASIOSTFloat64LSB));

TEST_F(Queues, PCMBuffersMatchOnlyTheChannelsType)
{
    Settings().outputs = {{0, ASIOSTInt16LSB}, {0, ASIOSTFloat32LSB}};
    Settings().inputs = Settings().outputs;
    Open();
    EXPECT_TRUE(device->IsOutputPCMFormatSupported(MakePCM(2, kSize, 44100, PCM_FORMAT_16S).get()));
    EXPECT_TRUE(device->IsOutputPCMFormatSupported(MakePCM(2, kSize, 44100, PCM_FORMAT_32F).get()));
    EXPECT_FALSE(device->IsOutputPCMFormatSupported(MakePCM(1, kSize, 44100, PCM_FORMAT_32F).get()))
        << "only the first channel, 16-bit, is looked at";
    EXPECT_FALSE(device->IsInputPCMFormatSupported(MakePCM(2, kSize, 44100, PCM_FORMAT_24S).get()));
    EXPECT_FALSE(device->IsInputPCMFormatSupported(MakePCM(2, kSize, 44100, PCM_FORMAT_24PS).get()));

    // 16-bit samples: channel 0 takes them, channel 1 (floats) gets zeros.
    auto source = MakePCM(2, kSize, 44100, PCM_FORMAT_16S);
    auto* samples = static_cast<std::int16_t*>(source->GetBuffer());
    for (std::int32_t i = 0; i < kSize; ++i)
        samples[2 * i] = samples[2 * i + 1] = static_cast<std::int16_t>(i);
    device->WritePCM(source.get());
    Tick();
    Tick();
    auto destination = MakePCM(2, kSize, 44100, PCM_FORMAT_16S);
    ASSERT_TRUE(device->ReadPCM(destination.get()));  // the first tick's silence
    ASSERT_TRUE(device->ReadPCM(destination.get()));
    const auto* read = static_cast<const std::int16_t*>(destination->GetBuffer());
    for (std::int32_t i = 0; i < kSize; ++i) {
        ASSERT_EQ(read[2 * i], i) << i;
        ASSERT_EQ(read[2 * i + 1], 0) << "channel 1 is of floats";
    }
    EXPECT_FALSE(device->ReadPCM(destination.get()));
}

TEST_F(Queues, NothingHappensWithoutARunningDriver)
{
    device = MakeDevice(kSimulatedDriverID);
    auto buffer = MakeAudio(2, kSize, kRate, {0.5, 0.5});
    device->WriteAudio(buffer.get());
    EXPECT_FALSE(device->ReadAudio(buffer.get()));
    EXPECT_FALSE(device->IsOutputPCMFormatSupported(MakePCM(2, kSize, 44100, PCM_FORMAT_32F).get()));
}

}  // namespace asio_queue_test
