// The wave output device in the kernel library over the scripted playback
// layer: what it opens with, when playback starts, the order of the bytes
// the layer gets, the buffers that wait for a free playback buffer, a close
// while playing, and a stream that stops by itself. The device's worker runs
// on its own: the cases wait (boundedly) for what it does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/devices/scripted_playback.h"
#include "catalogs/system/devices/testing/device_messages.h"
#include "catalogs/system/devices/testing/scripted_outputs.h"
#include "catalogs/system/devices/wave_output_device.h"
#include "qev/IAudioBuffer.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"

namespace wave_output_device_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::system::testing::DeviceMessages;
using Qev::system::testing::kWaveOutputDevice;
using Qev::system::testing::OutputName;
using system::IScriptedPlayback;
using system::IWaveOutputDevice;
using system::IWaveOutputDeviceCallback;

constexpr std::int32_t kRate = 48000;
constexpr std::int32_t kFrames = 480;
constexpr std::int32_t kChannels = 2;

IScriptedPlayback& Playback() { return system::testing::ScriptedPlayback(); }

Held<IWaveOutputDevice> DeviceOf(int index)
{
    Playback();
    IDevice* device = Services().CreateDevice("system", kWaveOutputDevice, OutputName(index).c_str());
    auto* output = dynamic_cast<IWaveOutputDevice*>(device);
    EXPECT_NE(output, nullptr);
    return Held<IWaveOutputDevice>(output);
}

// A stereo 16-bit buffer whose every sample is the value.
std::vector<std::int16_t> Filled(std::int16_t value) { return std::vector<std::int16_t>(kFrames * kChannels, value); }

std::vector<std::uint8_t> Bytes(const std::vector<std::int16_t>& samples)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(samples.data());
    return {first, first + samples.size() * sizeof(std::int16_t)};
}

bool WaitFor(const std::function<bool()>& condition) { return RunningPatch::WaitFor(condition); }

// Long enough for the worker to have done what one call queued.
void LetTheWorkerRun() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

struct Format {
    std::int32_t rate = 0, samples = 0, channels = 0, code = -1, minimum = -1, buffers = 0;
    bool operator==(const Format&) const = default;
};

class User final : public IWaveOutputDeviceCallback {
public:
    void OnBufferReturned(const void* data) override { returned.push_back(data); }
    bool IsFormatAccepted(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t code,
                          std::int32_t minimum, std::int32_t buffers) override
    {
        offered = {rate, samples, channels, code, minimum, buffers};
        return accepts;
    }
    void OnFormat(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t code,
                  std::int32_t minimum, std::int32_t buffers) override
    {
        told = {rate, samples, channels, code, minimum, buffers};
    }
    void OnStopped(const char* text) override { stopped.emplace_back(text); }
    // Flushes until the device has given back `count` buffers in all.
    bool WaitReturned(IWaveOutputDevice& device, std::size_t count)
    {
        return WaitFor([&] {
            device.Flush();
            return returned.size() >= count;
        });
    }

    bool accepts = true;
    Format offered, told;
    std::vector<const void*> returned;
    std::vector<std::string> stopped;
};

std::string OpenFailure(IWaveOutputDevice& device, User& user, std::int32_t minimum = 1, std::int32_t buffers = 2)
{
    try {
        return device.Open(kRate, kFrames, kChannels, PCM_FORMAT_16S, minimum, buffers, &user) ? "opened" : "refused";
    } catch (const IException& e) {
        return e.GetDescription();
    }
}

// The requested minimum, number of buffers and sample format, and what the device opens with.
struct OpeningCase {
    std::int32_t minimum, buffers, format;
    std::int32_t openedMinimum, openedBuffers, openedCode;
};

class WaveOutputOpening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(WaveOutputOpening, TheFormatIsMendedThenOfferedToldAndOpened)
{
    const OpeningCase& c = GetParam();
    Held<IWaveOutputDevice> device = DeviceOf(1);
    User user;
    ASSERT_TRUE(device->Open(kRate, kFrames, kChannels, c.format, c.minimum, c.buffers, &user));
    const Format expected{kRate, kFrames, kChannels, c.openedCode, c.openedMinimum, c.openedBuffers};
    EXPECT_EQ(user.offered, expected);
    EXPECT_EQ(user.told, expected);
    EXPECT_EQ(Playback().Format(1), (system::CaptureFormat{kRate, kFrames, kChannels, c.openedCode, c.openedBuffers}));
    device->Close(&user);
    EXPECT_FALSE(Playback().IsOpen(1));
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveOutputOpening,
                         ::testing::Values(OpeningCase{1, 2, PCM_FORMAT_16S, 1, 2, 3},
                                           OpeningCase{5, 4, PCM_FORMAT_16S, 3, 4, 3},
                                           OpeningCase{1, 1, PCM_FORMAT_8U, 0, 2, 0},
                                           OpeningCase{0, 3, PCM_FORMAT_8S, 0, 3, 0},
                                           OpeningCase{2, 3, PCM_FORMAT_32F, 2, 3, 3}));

TEST(WaveOutput, ARefusedFormatOrNoCallbackOpensNothingAndAFailedOpeningThrowsTheLayersText)
{
    Held<IWaveOutputDevice> device = DeviceOf(2);
    User refusing;
    refusing.accepts = false;
    EXPECT_EQ(OpenFailure(*device.get(), refusing), "refused");
    EXPECT_FALSE(device->Open(kRate, kFrames, kChannels, PCM_FORMAT_16S, 1, 2, nullptr));
    EXPECT_FALSE(Playback().IsOpen(2));
    EXPECT_EQ(refusing.told, Format{}) << "a refused user is told nothing";

    Playback().Refuse(2, "Invalid device");
    User user;
    EXPECT_EQ(OpenFailure(*device.get(), user), "Invalid device");
    EXPECT_EQ(user.told, Format{});
    Playback().Refuse(2, nullptr);
    EXPECT_EQ(OpenFailure(*device.get(), user), "opened");
    device->Close(&user);
}

TEST(WaveOutput, TwoRequestsForOneOutputGiveTwoDevices)
{
    Held<IWaveOutputDevice> first = DeviceOf(3);
    Held<IWaveOutputDevice> second = DeviceOf(3);
    EXPECT_NE(first.get(), second.get());
}

// From idle, playback starts once more than the minimum number of buffers is ready.
struct StartCase {
    std::int32_t minimum, buffers;
    std::size_t held;  // buffers copied before the first is written
};

class WaveOutputStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(WaveOutputStart, PlaybackStartsOnlyAfterTheMinimumAndTheLayerGetsTheBytesInOrder)
{
    const StartCase& c = GetParam();
    Held<IWaveOutputDevice> device = DeviceOf(1);
    User user;
    ASSERT_EQ(OpenFailure(*device.get(), user, c.minimum, c.buffers), "opened");
    std::vector<std::vector<std::int16_t>> buffers;
    for (std::size_t k = 0; k <= c.held; ++k)
        buffers.push_back(Filled(static_cast<std::int16_t>(100 + k)));
    for (std::size_t k = 0; k < c.held; ++k) {
        device->Write(buffers[k].data());
        ASSERT_TRUE(user.WaitReturned(*device.get(), k + 1)) << "the copied buffer is given back";
        LetTheWorkerRun();
        EXPECT_TRUE(Playback().Written(1).empty()) << k + 1 << " buffers ready";
    }
    device->Write(buffers[c.held].data());
    ASSERT_TRUE(WaitFor([&] { return Playback().Written(1).size() == c.held + 1; }));
    std::vector<std::vector<std::uint8_t>> expected;
    for (const auto& buffer : buffers)
        expected.push_back(Bytes(buffer));
    EXPECT_EQ(Playback().Written(1), expected);
    ASSERT_TRUE(user.WaitReturned(*device.get(), buffers.size()));
    for (std::size_t k = 0; k < buffers.size(); ++k)
        EXPECT_EQ(user.returned[k], buffers[k].data()) << k;
    // Playing now: the next buffer is written as soon as a playback buffer is free.
    if (static_cast<std::size_t>(c.buffers) == buffers.size()) {
        const std::vector<std::int16_t> next = Filled(99);
        device->Write(next.data());
        LetTheWorkerRun();
        EXPECT_EQ(Playback().Written(1).size(), buffers.size()) << "no free playback buffer yet";
        ASSERT_EQ(Playback().Play(1, 1), 1u);
        device->Flush();
        ASSERT_TRUE(WaitFor([&] { return Playback().Written(1).size() == buffers.size() + 1; }));
        EXPECT_EQ(Playback().Written(1).back(), Bytes(next));
    }
    device->Close(&user);
}

INSTANTIATE_TEST_SUITE_P(Minimums, WaveOutputStart,
                         ::testing::Values(StartCase{1, 2, 1}, StartCase{0, 2, 0}, StartCase{2, 4, 2},
                                           StartCase{3, 3, 2}));

TEST(WaveOutput, BuffersBeyondTheFreeOnesWaitAndAreCopiedInOrderAsPlaybackBuffersComeBack)
{
    Held<IWaveOutputDevice> device = DeviceOf(2);
    User user;
    ASSERT_EQ(OpenFailure(*device.get(), user, 0, 2), "opened");
    std::vector<std::vector<std::int16_t>> buffers;
    for (std::int16_t k = 0; k < 5; ++k)
        buffers.push_back(Filled(static_cast<std::int16_t>(-1000 * k - 1)));
    for (const auto& buffer : buffers)
        device->Write(buffer.data());
    ASSERT_TRUE(WaitFor([&] { return Playback().Written(2).size() == 2; }));
    LetTheWorkerRun();
    EXPECT_EQ(Playback().Written(2).size(), 2u) << "two playback buffers";
    device->Flush();
    EXPECT_EQ(user.returned.size(), 2u) << "the waiting buffers are not given back";
    for (std::size_t played = 2; played < buffers.size(); ++played) {
        ASSERT_EQ(Playback().Play(2, 1), 1u);
        device->Flush();
        ASSERT_TRUE(WaitFor([&] { return Playback().Written(2).size() == played + 1; })) << played;
    }
    std::vector<std::vector<std::uint8_t>> expected;
    std::vector<const void*> handed;
    for (const auto& buffer : buffers) {
        expected.push_back(Bytes(buffer));
        handed.push_back(buffer.data());
    }
    EXPECT_EQ(Playback().Written(2), expected);
    ASSERT_TRUE(user.WaitReturned(*device.get(), buffers.size()));
    EXPECT_EQ(user.returned, handed);
    device->Close(&user);
}

TEST(WaveOutput, ACloseWhilePlayingStopsAtOnceAndNeverGivesBackWhatWaits)
{
    Held<IWaveOutputDevice> device = DeviceOf(3);
    User user;
    ASSERT_EQ(OpenFailure(*device.get(), user, 0, 2), "opened");
    const std::vector<std::int16_t> a = Filled(1), b = Filled(2), c = Filled(3);
    for (const auto* buffer : {&a, &b, &c})
        device->Write(buffer->data());
    ASSERT_TRUE(WaitFor([&] { return Playback().Queued(3) == 2; }));
    device->Close(&user);
    EXPECT_FALSE(Playback().IsOpen(3));
    EXPECT_EQ(Playback().Queued(3), 0u);
    for (const void* data : user.returned)
        EXPECT_NE(data, c.data()) << "the waiting buffer is not given back";
    const std::size_t returned = user.returned.size();
    device->Flush();
    LetTheWorkerRun();
    device->Flush();
    EXPECT_EQ(user.returned.size(), returned) << "nothing after the close";
    // Opened again, it starts afresh.
    ASSERT_EQ(OpenFailure(*device.get(), user, 0, 2), "opened");
    device->Write(a.data());
    ASSERT_TRUE(WaitFor([&] { return Playback().Written(3).size() == 1; }));
    device->Close(&user);
}

TEST(WaveOutput, AStreamThatStopsTellsItsUserOnceAndLaterBuffersAreDroppedButGivenBack)
{
    Held<IWaveOutputDevice> device = DeviceOf(1);
    DeviceMessages messages(device.get());
    User user;
    ASSERT_EQ(OpenFailure(*device.get(), user, 0, 2), "opened");
    const std::vector<std::int16_t> a = Filled(1), b = Filled(2);
    device->Write(a.data());
    ASSERT_TRUE(WaitFor([&] { return Playback().Written(1).size() == 1; }));
    ASSERT_TRUE(Playback().Stop(1, "the stream ended"));
    ASSERT_TRUE(Playback().Stop(1, "the stream ended"));
    EXPECT_TRUE(user.stopped.empty()) << "told on the user's thread, inside its own calls";
    device->Write(b.data());
    ASSERT_TRUE(user.WaitReturned(*device.get(), 2)) << "the dropped buffer is still given back";
    EXPECT_EQ(user.stopped, std::vector<std::string>{"The audio output device 1 stopped playing: the stream ended.\n"});
    EXPECT_TRUE(messages.Texts().empty()) << "its user says it, as its own error";
    LetTheWorkerRun();
    EXPECT_EQ(Playback().Written(1).size(), 1u) << "nothing more reaches the stopped stream";
    device->Flush();
    device->Close(&user);
    EXPECT_EQ(user.stopped.size(), 1u) << "once an opening";
}

}  // namespace wave_output_device_test
