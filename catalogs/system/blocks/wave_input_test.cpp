// The wave input device and block in the kernel library over the scripted
// capture layer: buffers of known content delivered when the test says so,
// so that formats, sharing, failures and the ring's lost-buffer policies are
// checked without timing.
#include <dlfcn.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system/devices/testing/device_messages.h"
#include "catalogs/system/devices/scripted_capture.h"
#include "catalogs/system/devices/wave_input_device.h"
#include "qev/IDeviceMapper.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/audio_quantities.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace wave_input_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::system::testing::DeviceMessages;
using system::IScriptedCapture;
using system::IWaveInputDevice;
using system::IWaveInputDeviceCallback;

constexpr const char* kWaveInput = "wave_input_device";
constexpr const char* kOutput = "output";
constexpr const char* kLostCount = "lost_buffers_count";
constexpr std::int32_t kFrames = 1920;
constexpr std::int32_t kChannels = 2;
constexpr std::size_t kStereo16Bytes = kFrames * kChannels * 2;

// The scripted inputs "0" .. "3", named "input 0" .. "input 3" for the blocks.
std::string InputName(int index) { return "input " + std::to_string(index); }

IScriptedCapture& Capture()
{
    static IScriptedCapture* capture = [] {
        // The first device made loads the implementation part.
        Services().CreateDevice("system", kWaveInput, InputName(0).c_str());
        void* part = ::dlopen(QEV_SYSTEM_IMPLEMENTATION, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(part, nullptr) << ::dlerror();
        auto script = part ? reinterpret_cast<system::ScriptCaptureFunction>(
                                 ::dlsym(part, system::kScriptCaptureExport))
                           : nullptr;
        EXPECT_NE(script, nullptr);
        return script ? script() : nullptr;
    }();
    return *capture;
}

IWaveInputDevice* DeviceOf(int index)
{
    Capture();
    return dynamic_cast<IWaveInputDevice*>(Services().CreateDevice("system", kWaveInput, InputName(index).c_str()));
}

// A stereo 16-bit buffer whose every sample is the value.
std::vector<std::int16_t> Filled(std::int16_t value) { return std::vector<std::int16_t>(kFrames * kChannels, value); }

bool Deliver(int index, const std::vector<std::int16_t>& samples)
{
    return Capture().Deliver(index, samples.data(), samples.size() * sizeof(std::int16_t));
}

// A user of the device that accepts the formats of one rate and records what it hears.
class User final : public IWaveInputDeviceCallback {
public:
    explicit User(std::int32_t rate = 48000) : m_rate(rate) {}
    bool IsFormatAccepted(std::int32_t rate, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override
    {
        offered.push_back(rate);
        return rate == m_rate;
    }
    void OnFormat(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t format,
                  std::int32_t buffers) override
    {
        told = {rate, samples, channels, format, buffers};
    }
    void OnBuffer(const void* data) override
    {
        std::lock_guard guard(m_lock);
        const auto* first = static_cast<const std::int16_t*>(data);
        heard.push_back(first[0]);
    }
    void OnStopped(const char* text) override
    {
        std::lock_guard guard(m_lock);
        stopped.emplace_back(text);
    }

    std::vector<std::int32_t> offered;
    std::vector<std::string> stopped;
    system::CaptureFormat told;
    std::vector<std::int16_t> heard;

private:
    std::int32_t m_rate;
    std::mutex m_lock;
};

std::string AddFailure(IWaveInputDevice* device, User& user, std::int32_t rate = 48000)
{
    try {
        return device->AddCallback(rate, kFrames, kChannels, PCM_FORMAT_16S, 2, &user) ? "added" : "refused";
    } catch (const IException& e) {
        return e.GetDescription();
    }
}

class WaveInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        IDeviceMapper* mapper = TestKernel().GetDeviceMapper();
        ASSERT_NE(mapper, nullptr);
        for (int index = 0; index < 4; ++index)
            mapper->MapVirtualDevice("system", kWaveInput, std::to_string(index).c_str(), InputName(index).c_str());
        Capture();
    }
};

TEST_F(WaveInput, TheEnumeratorListsTheScriptedInputsByDecimalIndex)
{
    Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("system", kWaveInput));
    ASSERT_EQ(enumerator->GetDeviceCount(), 4);
    EXPECT_STREQ(enumerator->GetDeviceID(3), "3");
    EXPECT_STREQ(enumerator->GetDeviceName(3), "Scripted input D");
}

// The requested format, what the device opens and tells its first user.
struct OpeningCase {
    std::int32_t format;
    std::int32_t buffers;
    std::int32_t openedFormat;
    std::int32_t openedBuffers;
};

class WaveInputOpening : public WaveInput, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(WaveInputOpening, TheFirstUserOpensWithItsFormatMappedOntoTheDevicesTwoSampleFormats)
{
    const OpeningCase& c = GetParam();
    IWaveInputDevice* device = DeviceOf(1);
    ASSERT_NE(device, nullptr);
    User user;
    ASSERT_TRUE(device->AddCallback(48000, kFrames, kChannels, c.format, c.buffers, &user));
    const system::CaptureFormat expected{48000, kFrames, kChannels, c.openedFormat, c.openedBuffers};
    EXPECT_EQ(Capture().Format(1), expected);
    EXPECT_EQ(user.told, expected);
    device->RemoveCallback(&user);
    EXPECT_FALSE(Capture().IsOpen(1)) << "the last user closes";
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveInputOpening,
                         ::testing::Values(OpeningCase{PCM_FORMAT_8U, 2, 0, 2}, OpeningCase{PCM_FORMAT_8S, 3, 0, 3},
                                           OpeningCase{PCM_FORMAT_16U, 2, 3, 2},
                                           OpeningCase{PCM_FORMAT_24S, 0, 3, 2},
                                           OpeningCase{PCM_FORMAT_32F, -1, 3, 2}));

TEST_F(WaveInput, ALaterUserIsOfferedTheOpenFormatAndRefusedWhenItDoesNotAcceptIt)
{
    IWaveInputDevice* device = DeviceOf(1);
    User first, second(44100), third;
    ASSERT_EQ(AddFailure(device, first), "added");
    EXPECT_EQ(AddFailure(device, second, 44100), "refused");
    EXPECT_EQ(second.offered, (std::vector<std::int32_t>{48000})) << "offered the open device's rate";
    EXPECT_EQ(second.told.rate, 0) << "a refused user is told nothing";
    ASSERT_EQ(AddFailure(device, third, 22050), "added") << "a user that accepts the open format joins";
    EXPECT_EQ(third.told.rate, 48000);

    ASSERT_TRUE(Deliver(1, Filled(7)));
    ASSERT_TRUE(Deliver(1, Filled(8)));
    EXPECT_EQ(first.heard, (std::vector<std::int16_t>{7, 8}));
    EXPECT_EQ(third.heard, first.heard) << "every user hears every buffer";
    EXPECT_TRUE(second.heard.empty());

    // Removing the refused user changes nothing; the last one closes; the
    // next first user opens with its own format.
    device->RemoveCallback(&second);
    device->RemoveCallback(&first);
    EXPECT_TRUE(Capture().IsOpen(1));
    device->RemoveCallback(&third);
    EXPECT_FALSE(Capture().IsOpen(1));
    User again(44100);
    ASSERT_EQ(AddFailure(device, again, 44100), "added");
    EXPECT_EQ(Capture().Format(1).rate, 44100);
    device->RemoveCallback(&again);
}

TEST_F(WaveInput, AFailedOpeningIsAFailureForEveryUserUntilTheLastHasLeft)
{
    IWaveInputDevice* device = DeviceOf(2);
    const int before = Capture().Openings(2);
    Capture().Refuse(2, "Invalid sample rate");
    User first, second;
    EXPECT_EQ(AddFailure(device, first), "Invalid sample rate");
    Capture().Refuse(2, nullptr);
    EXPECT_EQ(AddFailure(device, second), "Invalid sample rate") << "not a silent success on a closed device";
    EXPECT_EQ(Capture().Openings(2), before + 1) << "one attempt for the users that share it";
    device->RemoveCallback(&first);
    device->RemoveCallback(&second);
    User later;
    EXPECT_EQ(AddFailure(device, later), "added");
    EXPECT_TRUE(Capture().IsOpen(2));
    device->RemoveCallback(&later);
}

TEST_F(WaveInput, AStreamThatStopsTellsEachUserOnceAndIsAFailureForLaterUsersUntilClosed)
{
    IWaveInputDevice* device = DeviceOf(3);
    DeviceMessages messages(device);
    User first, second;
    ASSERT_EQ(AddFailure(device, first), "added");
    ASSERT_TRUE(Capture().Stop(3, "the server went away"));
    ASSERT_TRUE(Capture().Stop(3, "the server went away"));
    const std::string text = "The audio input device 3 stopped capturing: the server went away.\n";
    EXPECT_EQ(first.stopped, std::vector<std::string>{text});
    EXPECT_TRUE(messages.Texts().empty()) << "its user says it, as its own error";
    ASSERT_TRUE(Deliver(3, Filled(1)));
    EXPECT_TRUE(first.heard.empty()) << "nothing after the stop";
    EXPECT_EQ(AddFailure(device, second), text);
    device->RemoveCallback(&first);
    device->RemoveCallback(&second);
    User later;
    ASSERT_EQ(AddFailure(device, later), "added") << "opened again after the last user left";
    ASSERT_TRUE(Deliver(3, Filled(2)));
    EXPECT_EQ(later.heard, (std::vector<std::int16_t>{2}));
    device->RemoveCallback(&later);
}

// ---- The block ---------------------------------------------------------------

class WaveInputBlock : public WaveInput {
protected:
    // A block on the input with the ring and policy given, started.
    static void Make(DrivenBlock& block, int input, std::int32_t blockBuffers = 2, std::int32_t mode = 0,
                     std::int32_t format = PCM_FORMAT_16S, std::int32_t rate = 48000)
    {
        ASSERT_TRUE(block.SetString("device", InputName(input)));
        ASSERT_TRUE(block.SetInt("samplingrate", rate));
        ASSERT_TRUE(block.SetInt("pcm_format", format));
        ASSERT_TRUE(block.SetInt("num_block_buffers", blockBuffers));
        ASSERT_TRUE(block.SetInt("lost_buffers_mode", mode));
        ASSERT_TRUE(block.SetBool("enable_lost_buffers_count", true));
        ASSERT_TRUE(block.Start());
    }

    // Executes until nothing is queued: the first sample of every output, as 16 bits.
    static std::vector<std::int16_t> Drain(DrivenBlock& block)
    {
        std::vector<std::int16_t> out;
        for (int i = 0; i < 64; ++i) {
            EXPECT_TRUE(block.Execute());
            if (!block.Renewed(kOutput))
                break;
            auto* buffer = dynamic_cast<IPCMAudioBuffer*>(block.Output(kOutput));
            out.push_back(static_cast<const std::int16_t*>(buffer->GetBuffer())[0]);
        }
        return out;
    }

    static std::int32_t Lost(DrivenBlock& block)
    {
        return dynamic_cast<IInt*>(block.Output(kLostCount))->GetValue();
    }
};

// The ring's policy and what arrives before the engine runs the block.
struct PolicyCase {
    std::int32_t blockBuffers;
    std::int32_t mode;
    int arrivals;
    std::int32_t lost;
    std::vector<std::int16_t> outputs;
};

class WaveInputPolicy : public WaveInputBlock, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(WaveInputPolicy, AFullRingDropsAsThePolicySaysAndCountsTheDrops)
{
    const PolicyCase& c = GetParam();
    DrivenBlock block("wave_input", "system");
    Make(block, 0, c.blockBuffers, c.mode);
    for (int i = 1; i <= c.arrivals; ++i)
        ASSERT_TRUE(Deliver(0, Filled(static_cast<std::int16_t>(i))));
    EXPECT_EQ(Drain(block), c.outputs);
    EXPECT_EQ(Lost(block), c.lost);
    EXPECT_EQ(block.Messages(), std::vector<std::string>{});
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Rings, WaveInputPolicy,
    ::testing::Values(PolicyCase{2, 0, 2, 1, {2}}, PolicyCase{2, 1, 2, 1, {2}}, PolicyCase{5, 0, 4, 0, {1, 2, 3, 4}},
                      PolicyCase{5, 0, 5, 4, {5}}, PolicyCase{5, 1, 6, 2, {3, 4, 5, 6}},
                      PolicyCase{5, 0, 9, 8, {9}}));

TEST_F(WaveInputBlock, TheOutputCarriesTheBlocksFormatTheClocksTimeAndTheBuffersDuration)
{
    DrivenBlock block("wave_input", "system");
    Make(block, 0, 2, 0, PCM_FORMAT_32F);
    EXPECT_EQ(Capture().Format(0).code, system::kCapture16BitsSigned);
    std::vector<std::int16_t> samples = Filled(16384);
    samples[1] = -32768;
    ASSERT_TRUE(Deliver(0, samples));
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Renewed(kOutput));
    auto* buffer = dynamic_cast<IPCMAudioBuffer*>(block.Output(kOutput));
    const auto* floats = static_cast<const float*>(buffer->GetBuffer());
    EXPECT_NEAR(floats[0], 0.5f, 1e-4f);
    EXPECT_NEAR(floats[1], -1.0f, 1e-4f);
    EXPECT_NEAR(floats[2], 0.5f, 1e-4f);
    EXPECT_EQ(buffer->GetDuration(), SamplesToTime(kFrames, 48000));
    EXPECT_EQ(buffer->GetDuration(), 400000);
    EXPECT_NE(buffer->GetCreationTime(), TIME_UNKNOWN);
    // Nothing queued: the output stays as it was.
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed(kOutput));
    block.Finish();
}

TEST_F(WaveInputBlock, EightBitFormatsOpenTheDeviceWithEightBitSamples)
{
    DrivenBlock block("wave_input", "system");
    Make(block, 0, 2, 0, PCM_FORMAT_8U);
    EXPECT_EQ(Capture().Format(0).code, system::kCapture8BitsUnsigned);
    std::vector<std::uint8_t> samples(kFrames * kChannels, 0xC0);
    ASSERT_TRUE(Capture().Deliver(0, samples.data(), samples.size()));
    ASSERT_TRUE(block.Execute());
    auto* buffer = dynamic_cast<IPCMAudioBuffer*>(block.Output(kOutput));
    EXPECT_EQ(std::memcmp(buffer->GetBuffer(), samples.data(), samples.size()), 0);
    block.Finish();
}

TEST_F(WaveInputBlock, TwoBlocksOnOneDeviceReceiveTheSameBytes)
{
    const int before = Capture().Openings(1);
    DrivenBlock first("wave_input", "system"), second("wave_input", "system");
    Make(first, 1);
    Make(second, 1);
    EXPECT_EQ(Capture().Openings(1), before + 1) << "one device for both";
    std::vector<std::int16_t> samples(kFrames * kChannels);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i * 37);
    ASSERT_TRUE(Deliver(1, samples));
    ASSERT_TRUE(first.Execute());
    ASSERT_TRUE(second.Execute());
    auto* one = dynamic_cast<IPCMAudioBuffer*>(first.Output(kOutput));
    auto* two = dynamic_cast<IPCMAudioBuffer*>(second.Output(kOutput));
    EXPECT_EQ(std::memcmp(one->GetBuffer(), samples.data(), kStereo16Bytes), 0);
    EXPECT_EQ(std::memcmp(two->GetBuffer(), samples.data(), kStereo16Bytes), 0);
    first.Finish();
    EXPECT_TRUE(Capture().IsOpen(1)) << "the second block still uses it";
    second.Finish();
    EXPECT_FALSE(Capture().IsOpen(1));
}

TEST_F(WaveInputBlock, ABlockAskingAnotherRateThanTheOpenDevicesGetsNoErrorAndNoOutput)
{
    DrivenBlock first("wave_input", "system"), second("wave_input", "system");
    Make(first, 2, 2, 0, PCM_FORMAT_16S, 44100);
    Make(second, 2, 2, 0, PCM_FORMAT_16S, 48000);
    ASSERT_TRUE(Deliver(2, Filled(5)));
    ASSERT_TRUE(second.Execute());
    EXPECT_FALSE(second.Renewed(kOutput));
    EXPECT_EQ(second.Messages(), std::vector<std::string>{});
    ASSERT_TRUE(first.Execute());
    EXPECT_TRUE(first.Renewed(kOutput));
    second.Finish();
    first.Finish();
}

TEST_F(WaveInputBlock, AFailedOpeningIsReportedAndTheBlockRunsSilent)
{
    Capture().Refuse(3, "Invalid device");
    DrivenBlock block("wave_input", "system");
    Make(block, 3);
    EXPECT_EQ(block.Messages(), (std::vector<std::string>{"3: Failed to initialize the device: Invalid device\n"}));
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed(kOutput));
    block.Finish();
    Capture().Refuse(3, nullptr);
}

// The sound server gone under a shared input: each block says the device's
// text once, as its own error, at its next execution.
TEST_F(WaveInputBlock, AStreamThatStopsIsOneErrorOfEachBlockOnIt)
{
    DrivenBlock first("wave_input", "system"), second("wave_input", "system");
    Make(first, 1);
    Make(second, 1);
    ASSERT_TRUE(Capture().Stop(1, "the server went away"));
    const std::vector<std::string> said = {"3: The audio input device 1 stopped capturing: the server went away.\n"};
    for (DrivenBlock* block : {&first, &second}) {
        ASSERT_TRUE(block->Execute());
        ASSERT_TRUE(block->Execute());
        EXPECT_EQ(block->Messages(), said);
        EXPECT_FALSE(block->Renewed(kOutput));
    }
    second.Finish();
    first.Finish();
}

TEST_F(WaveInputBlock, TheLostCountStartsAtZeroAgainAtEveryStartAndOnTheResetTrigger)
{
    DrivenBlock block("wave_input", "system");
    Make(block, 0, 2, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Deliver(0, Filled(1)));
    Drain(block);
    EXPECT_EQ(Lost(block), 2);
    SetRunning(block, true);
    ASSERT_TRUE(block.FireTrigger("reset_lost_buffers_count"));
    SetRunning(block, false);
    ASSERT_TRUE(Deliver(0, Filled(1)));
    Drain(block);
    EXPECT_EQ(Lost(block), 0);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Deliver(0, Filled(1)));
    block.Finish();
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(Deliver(0, Filled(1)));
    Drain(block);
    EXPECT_EQ(Lost(block), 0);
    block.Finish();
}

TEST_F(WaveInputBlock, TheLostCountPinsExistExactlyWhileTheCountIsEnabled)
{
    DrivenBlock block("wave_input", "system");
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{kOutput});
    ASSERT_TRUE(block.SetBool("enable_lost_buffers_count", true));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{kOutput, kLostCount}));
    EXPECT_TRUE(Pins(block.Block()).GetParameters()->Contains("reset_lost_buffers_count"));
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetBool("enable_lost_buffers_count", false));
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{kOutput});
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("reset_lost_buffers_count"));
    EXPECT_EQ(block.signatureChanges, 2);
}

}  // namespace wave_input_test

// The scripted inputs are the machine's, for the module in this program.
int main(int argc, char** argv)
{
    ::setenv("QEV_SYSTEM_SCRIPTED_DEVICES",
             "wave_input_device=Scripted input A|Scripted input B|Scripted input C|Scripted input D", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
