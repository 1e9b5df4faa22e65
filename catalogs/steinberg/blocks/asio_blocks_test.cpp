// The ASIO blocks made by class id in the kernel library over the simulated
// loopback driver (QEV_ASIO_SIMULATED=1, paced by its own timer), with the
// devices mapped as a host maps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <vector>

#include "qev/IAudioBuffer.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IDeviceMapper.h"
#include "qev/ITimeSeries.h"
#include "sdk/typed_access.h"
#include "sdk/testing/catalog_kernel.h"

namespace asio_blocks_test {

using namespace Qev;
using namespace Qev::testing;

TEST(ASIOInput, ChangingTheOutputTypeSwitchesThePins)
{
    DrivenBlock input("asio_input", "Steinberg");
    EXPECT_TRUE(Pins(input.Block()).GetOutputs()->Contains("audio_stream"));
    EXPECT_FALSE(Pins(input.Block()).GetParameters()->Contains("pcm_type"));
    EXPECT_TRUE(input.SetInt("type_of_output", 1));
    EXPECT_FALSE(Pins(input.Block()).GetOutputs()->Contains("audio_stream"));
    EXPECT_TRUE(Pins(input.Block()).GetOutputs()->Contains("output_pcm_buffer"));
    EXPECT_EQ(input.GetInt("pcm_type"), 3);
    EXPECT_EQ(input.signatureChanges, 1);
    EXPECT_TRUE(input.SetInt("type_of_output", 0));
    EXPECT_TRUE(Pins(input.Block()).GetOutputs()->Contains("audio_stream"));
    EXPECT_FALSE(Pins(input.Block()).GetParameters()->Contains("pcm_type"));
}

}  // namespace asio_blocks_test

namespace asio_blocks_test {

// Executes the block until its output was renewed `count` times (or 20 s
// passed): the presentation times of the renewed buffers, and whether an
// Execute that found no buffer left the time as it was.
struct Buffers {
    std::vector<TIME> times;
    bool emptyKeptTime = true;
    int empty = 0;
};

Buffers ExecuteUntil(DrivenBlock& block, const char* output, std::size_t count)
{
    Buffers run;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (run.times.size() < count && std::chrono::steady_clock::now() < end) {
        const TIME before = block.Output(output)->GetPresentationTime();
        EXPECT_TRUE(block.Execute());
        if (block.Renewed(output)) {
            run.times.push_back(block.Output(output)->GetPresentationTime());
        } else {
            ++run.empty;
            run.emptyKeptTime = run.emptyKeptTime && block.Output(output)->GetPresentationTime() == before;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return run;
}

// The kernel maps the devices its enumerators list when it starts: the
// simulated driver is listed from the program's start.
const bool g_simulated = ::setenv("QEV_ASIO_SIMULATED", "1", 1) == 0;

class SimulatedBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_simulated);
        TestKernel().GetDeviceMapper()->MapVirtualDevice("Steinberg", "asio_device", "simulated:loopback", "loop");
    }
};

TEST_F(SimulatedBlocks, InputBuffersCarryNTimesTheDuration)
{
    DrivenBlock input("asio_input", "Steinberg");
    ASSERT_TRUE(input.SetString("device", "loop"));
    ASSERT_TRUE(input.Start()) << ::testing::PrintToString(input.messages);
    EXPECT_NE(std::find(input.messages.begin(), input.messages.end(),
                        "1: The ASIO preferred buffer size is 512 samples.\r\n"),
              input.messages.end())
        << ::testing::PrintToString(input.messages);
    const Buffers run = ExecuteUntil(input, "audio_stream", 3);
    EXPECT_EQ(run.times, (std::vector<TIME>{0, 116099, 232198}));
    EXPECT_TRUE(run.emptyKeptTime);
    auto* audio = dynamic_cast<IAudioBuffer*>(input.Output("audio_stream"));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetDuration(), 116099);
    input.Finish();
}

TEST_F(SimulatedBlocks, APCMInputTakesTheDeviceFormat)
{
    DrivenBlock input("asio_input", "Steinberg");
    ASSERT_TRUE(input.SetString("device", "loop"));
    ASSERT_TRUE(input.SetInt("type_of_output", 1));
    ASSERT_TRUE(input.SetInt("pcm_type", 10));
    ASSERT_TRUE(input.Start()) << ::testing::PrintToString(input.messages);
    const Buffers run = ExecuteUntil(input, "output_pcm_buffer", 2);
    EXPECT_EQ(run.times, (std::vector<TIME>{0, 116099}));
    auto* pcm = dynamic_cast<IPCMAudioBuffer*>(input.Output("output_pcm_buffer"));
    ASSERT_NE(pcm, nullptr);
    auto* format = dynamic_cast<IPCMAudioBufferInitInfo*>(pcm->GetInitInfo());
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetSampleRate(), 44100);
    EXPECT_EQ(format->GetNumberOfSamples(), 512);
    EXPECT_EQ(format->GetChannels(), 2);
    EXPECT_EQ(format->GetSampleFormat(), 10);
    input.Finish();
}

TEST_F(SimulatedBlocks, ADeviceOfNoDriverFailsInit)
{
    DrivenBlock input("asio_input", "Steinberg");
    ASSERT_TRUE(input.SetString("device", "simulated:nothing"));
    EXPECT_FALSE(input.Start());
    ASSERT_FALSE(input.messages.empty());
    EXPECT_EQ(input.messages[0].rfind("3: Error occurred when initializing the ASIO device : ", 0), 0u)
        << ::testing::PrintToString(input.messages);
    input.Finish();
}

}  // namespace asio_blocks_test

namespace asio_blocks_test {

IStaticTimeSeries& Series(IDatatype* buffer) { return dynamic_cast<IStaticTimeSeries&>(*buffer); }

// The output's input: an audio buffer of the shape, every sample at the value.
void FeedAudio(DrivenBlock& output, std::int32_t samples, double value)
{
    IDatatype* audio = output.Feed("audio_stream", "audio_buffer", "base");
    auto info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(&Services(), "base", "audio_buffer");
    info->SetChannels(2);
    info->SetSamplesPerChannel(samples);
    info->SetSamplingRate(44100.0);
    audio->Init(info.get());
    for (std::int32_t c = 0; c < 2; ++c) {
        double* data = Series(audio).GetChannelData(c);
        std::fill(data, data + samples, value);
    }
}

// An input and an output on one device: the input, first to Init, decides
// the driver's buffer size; what the output plays comes back on the input.
TEST_F(SimulatedBlocks, TheFirstBlockToInitDecidesAndTheOutputLoopsBack)
{
    DrivenBlock input("asio_input", "Steinberg");
    ASSERT_TRUE(input.SetString("device", "loop"));
    ASSERT_TRUE(input.Start()) << ::testing::PrintToString(input.messages);
    DrivenBlock output("asio_output", "Steinberg");
    ASSERT_TRUE(output.SetString("device", "loop"));
    FeedAudio(output, 256, 0.25);
    ASSERT_TRUE(output.Start()) << ::testing::PrintToString(output.messages);
    EXPECT_TRUE(std::any_of(output.messages.begin(), output.messages.end(), [](const std::string& m) {
        return m.rfind("1: The ASIO preferred buffer size is ", 0) == 0;
    })) << ::testing::PrintToString(output.messages);

    bool heard = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!heard && std::chrono::steady_clock::now() < end) {
        EXPECT_TRUE(input.Execute());
        if (!input.Renewed("audio_stream")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        IDatatype* captured = input.Output("audio_stream");
        // Still the input's 512 samples a buffer.
        ASSERT_EQ(Series(captured).GetNumSamples(), 512);
        EXPECT_EQ(captured->GetDuration(), 116099);
        heard = Series(captured).GetChannelData(0)[511] == 0.25;
        FeedAudio(output, 256, 0.25);
        EXPECT_TRUE(output.Execute());
    }
    EXPECT_TRUE(heard);
    output.Finish();
    input.Finish();
}

}  // namespace asio_blocks_test

namespace asio_blocks_test {

// An input asking for another rate than the one the device runs at (an
// output's 44100 Hz) fails its Init, naming both; the output plays on.
TEST_F(SimulatedBlocks, AnInputAtAnotherRateThanTheRunningOutputsFailsInitNamingBoth)
{
    DrivenBlock output("asio_output", "Steinberg");
    ASSERT_TRUE(output.SetString("device", "loop"));
    FeedAudio(output, 256, 0.25);
    ASSERT_TRUE(output.Start()) << ::testing::PrintToString(output.messages);
    DrivenBlock input("asio_input", "Steinberg");
    ASSERT_TRUE(input.SetString("device", "loop"));
    ASSERT_TRUE(input.SetInt("sample_rate", 48000));
    EXPECT_FALSE(input.Start());
    EXPECT_TRUE(std::any_of(input.messages.begin(), input.messages.end(), [](const std::string& m) {
        return m.rfind("3: Error occurred when initializing the ASIO device : ", 0) == 0 &&
               m.find("runs at 44100 Hz: it cannot be opened at 48000 Hz") != std::string::npos;
    })) << ::testing::PrintToString(input.messages);
    input.Finish();
    // At the device's rate an input joins.
    DrivenBlock second("asio_input", "Steinberg");
    ASSERT_TRUE(second.SetString("device", "loop"));
    ASSERT_TRUE(second.SetInt("sample_rate", 44100));
    ASSERT_TRUE(second.Start()) << ::testing::PrintToString(second.messages);
    auto* audio = dynamic_cast<IAudioBuffer*>(second.Output("audio_stream"));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(Series(second.Output("audio_stream")).GetSamplingRate(), 44100.0);
    second.Finish();
    FeedAudio(output, 256, 0.25);
    EXPECT_TRUE(output.Execute());
    output.Finish();
}

// An output that ends its use of the device leaves the input running.
TEST_F(SimulatedBlocks, AnOutputsDoneEndsOnlyItsOwnUse)
{
    DrivenBlock input("asio_input", "Steinberg");
    ASSERT_TRUE(input.SetString("device", "loop"));
    ASSERT_TRUE(input.Start()) << ::testing::PrintToString(input.messages);
    {
        DrivenBlock output("asio_output", "Steinberg");
        ASSERT_TRUE(output.SetString("device", "loop"));
        FeedAudio(output, 512, 0.25);
        ASSERT_TRUE(output.Start()) << ::testing::PrintToString(output.messages);
        output.Finish();
    }
    const Buffers run = ExecuteUntil(input, "audio_stream", 3);
    EXPECT_EQ(run.times, (std::vector<TIME>{0, 116099, 232198}));
    input.Finish();
}

}  // namespace asio_blocks_test
