// PortAudioOutput made by the kernel and driven through its hooks, playing on
// a JACK server of the test's own (the dummy driver at 48000 Hz, 1024 frames
// a cycle). A JACK client of the test records what the block's stream plays,
// cycle by cycle: a cycle is either one whole playback buffer or silence.
#include <gtest/gtest.h>

#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "qev/IAudioBuffer.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IPinSignatures.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"
#include "sdk/typed_access.h"

namespace port_audio_output_test {

using namespace Qev;
using namespace Qev::testing;

constexpr int kRate = 48000;
constexpr int kFrames = 1024;
constexpr const char* kInput = "input_audio";
constexpr const char* kPortAudioClient = "PortAudio";

// The recorded cycles that are not silent, in order, from frame `from` (a
// cycle's first frame) on.
std::vector<std::vector<float>> PlayedBuffers(const JackRecorder& recorder, int channels, std::size_t from = 0)
{
    const std::size_t cycle = static_cast<std::size_t>(kFrames) * static_cast<std::size_t>(channels);
    const std::vector<float> samples = recorder.Interleaved(recorder.Frames());
    std::vector<std::vector<float>> played;
    for (std::size_t start = from * static_cast<std::size_t>(channels); start + cycle <= samples.size();
         start += cycle) {
        const auto first = samples.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = first + static_cast<std::ptrdiff_t>(cycle);
        if (std::any_of(first, last, [](float x) { return x != 0.0f; }))
            played.emplace_back(first, last);
    }
    return played;
}

std::size_t PlayedCount(const JackRecorder& recorder, int channels, std::size_t from = 0)
{
    return PlayedBuffers(recorder, channels, from).size();
}

// The block's input: an audio buffer of that format made by the kernel.
IDatatype* FeedAudio(DrivenBlock& block, double rate, std::int32_t channels, std::int32_t frames)
{
    IDatatype* input = block.Feed(kInput, "audio_buffer", "base");
    auto info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(&Services(), "base", "audio_buffer");
    info->SetSamplingRate(rate);
    info->SetChannels(channels);
    info->SetSamplesPerChannel(frames);
    input->Init(info.get());
    return input;
}

// Buffer `index` of a stereo sine (440 Hz left, 660 Hz right, amplitude 0.5)
// written into the audio buffer; its samples as the stream plays them.
std::vector<float> WriteSine(IDatatype* buffer, int index)
{
    auto& series = dynamic_cast<IStaticTimeSeries&>(*buffer);
    const int channels = series.GetNumChannels();
    std::vector<float> played(static_cast<std::size_t>(kFrames * channels));
    for (int c = 0; c < channels; ++c) {
        double* samples = series.GetChannelData(c);
        for (int i = 0; i < kFrames; ++i) {
            const double t = static_cast<double>(index * kFrames + i) / kRate;
            samples[i] = 0.5 * std::sin(2.0 * M_PI * (440.0 + 220.0 * c) * t + 0.1);
            played[static_cast<std::size_t>(i * channels + c)] = static_cast<float>(samples[i]);
        }
    }
    return played;
}

std::vector<float> WriteConstant(IDatatype* buffer, double value)
{
    auto& series = dynamic_cast<IStaticTimeSeries&>(*buffer);
    for (int c = 0; c < series.GetNumChannels(); ++c)
        std::fill_n(series.GetChannelData(c), series.GetNumSamples(), value);
    return std::vector<float>(static_cast<std::size_t>(series.GetNumSamples() * series.GetNumChannels()),
                              static_cast<float>(value));
}

int Count(const std::vector<std::string>& messages, const std::string& text)
{
    return static_cast<int>(std::count(messages.begin(), messages.end(), text));
}

std::string PaText(const char* what, PaError error)
{
    return std::string("3: ") + what + ":\n\tError number: " + std::to_string(error) +
           "\n\tError message: " + Pa_GetErrorText(error) + "\n";
}

// A block started with stereo buffers of 1024 frames at the server's rate,
// its stream recorded.
class PortAudioOutputStereo : public ::testing::Test {
protected:
    void SetUp() override
    {
        input = FeedAudio(block, kRate, 2, kFrames);
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(recorder.ConnectFrom(kPortAudioClient));
    }
    // Waits until the server has run that many more cycles.
    bool WaitCycles(std::size_t count)
    {
        const std::size_t cycles = recorder.Cycles();
        return RunningPatch::WaitFor([&] { return recorder.Cycles() >= cycles + count; });
    }

    DrivenBlock block{"PortAudioOutput"};
    IDatatype* input = nullptr;
    JackRecorder recorder{2, static_cast<std::size_t>(kRate) * 10};
};

TEST_F(PortAudioOutputStereo, AStereoSinePlaysSampleForSampleAsFed)
{
    EXPECT_EQ(recorder.OutputsOf(kPortAudioClient), 2u);
    // Fed as a device paces its source: at most two buffers wait.
    constexpr int kBuffers = 40;
    std::vector<std::vector<float>> fed;
    for (int b = 0; b < kBuffers; ++b) {
        if (b >= 2) {
            ASSERT_TRUE(RunningPatch::WaitFor([&] { return PlayedCount(recorder, 2) >= static_cast<std::size_t>(b - 1); })) << b;
        }
        fed.push_back(WriteSine(input, b));
        ASSERT_TRUE(block.Execute());
    }
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return PlayedCount(recorder, 2) >= kBuffers; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    block.Finish();
    EXPECT_EQ(PlayedBuffers(recorder, 2), fed);
    EXPECT_EQ(Count(block.messages, "2: Lost buffer\n"), 0);
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

TEST(PortAudioOutput, AMonoPCMBufferOpensAOneChannelFloatStreamAtTheServersRate)
{
    DrivenBlock block("PortAudioOutput");
    ASSERT_TRUE(block.SetInt("input_type", 1));
    auto* buffer = dynamic_cast<IPCMAudioBuffer*>(block.Feed(kInput, "pcm_audio_buffer", "base"));
    ASSERT_NE(buffer, nullptr);
    auto info = CreateDatatypeInitInfoAs<IPCMAudioBufferInitInfo>(&Services(), "base", "pcm_audio_buffer");
    info->SetSampleFormat(PCM_FORMAT_16S);
    info->SetChannels(1);
    info->SetNumberOfSamples(kFrames);
    info->SetSampleRate(kRate);
    buffer->Init(info.get());
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    JackRecorder recorder(1, static_cast<std::size_t>(kRate) * 10);
    ASSERT_TRUE(recorder.ConnectFrom(kPortAudioClient));
    EXPECT_EQ(recorder.OutputsOf(kPortAudioClient), 1u);
    std::vector<std::vector<float>> fed;
    for (int b = 0; b < 6; ++b) {
        if (b >= 2) {
            ASSERT_TRUE(RunningPatch::WaitFor([&] { return PlayedCount(recorder, 1) >= static_cast<std::size_t>(b - 1); })) << b;
        }
        auto* samples = static_cast<std::int16_t*>(buffer->GetBuffer());
        for (int i = 0; i < kFrames; ++i)
            samples[i] = static_cast<std::int16_t>((b + 1) * 1000 + i - 512);
        std::vector<float> expected(kFrames);
        buffer->ConvertTo32f(expected.data(), 1);
        fed.push_back(expected);
        ASSERT_TRUE(block.Execute());
    }
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return PlayedCount(recorder, 1) >= 6; }));
    block.Finish();
    EXPECT_EQ(PlayedBuffers(recorder, 1), fed);
}

TEST_F(PortAudioOutputStereo, TenBuffersGivenAtOnceLoseThoseBeyondTheTwoWaiting)
{
    std::vector<std::vector<float>> fed;
    for (int b = 0; b < 10; ++b) {
        fed.push_back(WriteConstant(input, (b + 1) / 16.0));
        block.Execute();
    }
    EXPECT_TRUE(WaitCycles(8));
    block.Finish();
    EXPECT_EQ(Count(block.messages, "2: Lost buffer\n"), 1);  // the repeat filter posts a text once in a row
    // The first two buffers played, and at most one more if the device took
    // one while the ten were given.
    const auto played = PlayedBuffers(recorder, 2);
    ASSERT_GE(played.size(), 2u);
    ASSERT_LE(played.size(), 3u);
    for (std::size_t b = 0; b < played.size(); ++b)
        EXPECT_EQ(played[b], fed[b]) << b;
}

TEST_F(PortAudioOutputStereo, StopAndStartGiveTwoFreshBuffersAndSilence)
{
    // Two buffers waiting when the stream stops: they are not played later.
    WriteConstant(input, 0.25);
    block.Execute();
    block.Execute();
    block.Operations().Stop();
    ASSERT_TRUE(block.Operations().Start());
    // PortAudio takes the stream's connections away when it stops it.
    ASSERT_TRUE(recorder.ConnectFrom(kPortAudioClient));
    const std::size_t restarted = recorder.Frames();
    ASSERT_TRUE(WaitCycles(8));
    EXPECT_EQ(PlayedCount(recorder, 2, restarted), 0u);
    // Two free buffers again.
    const std::vector<float> first = WriteConstant(input, 0.5);
    block.Execute();
    const std::vector<float> second = WriteConstant(input, 0.75);
    block.Execute();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return PlayedCount(recorder, 2, restarted) >= 2; }));
    block.Finish();
    EXPECT_EQ(Count(block.messages, "2: Lost buffer\n"), 0);
    EXPECT_EQ(PlayedBuffers(recorder, 2, restarted), (std::vector<std::vector<float>>{first, second}));
}

TEST_F(PortAudioOutputStereo, AnInputOfAnotherFormatThanInitsIsSkippedWithAWarning)
{
    struct Case {
        std::int32_t channels;
        std::int32_t frames;
    };
    for (const Case c : {Case{1, kFrames}, Case{2, 2048}, Case{6, 100}}) {
        input->Done();
        auto info = CreateDatatypeInitInfoAs<IAudioBufferInitInfo>(&Services(), "base", "audio_buffer");
        info->SetSamplingRate(kRate);
        info->SetChannels(c.channels);
        info->SetSamplesPerChannel(c.frames);
        input->Init(info.get());
        WriteConstant(input, 0.5);
        EXPECT_TRUE(block.Execute());
        EXPECT_EQ(block.messages.back(), "2: Input buffer skipped: " + std::to_string(c.channels) + " channels of " +
                                             std::to_string(c.frames) +
                                             " samples, the stream plays 2 channels of 1024 samples\n");
    }
    EXPECT_TRUE(WaitCycles(4));
    block.Finish();
    EXPECT_EQ(PlayedCount(recorder, 2), 0u);
}

TEST(PortAudioOutput, OpeningAtAnotherRateThanTheServersPostsPortAudiosError)
{
    DrivenBlock block("PortAudioOutput");
    FeedAudio(block, 44100, 2, kFrames);
    EXPECT_FALSE(block.Start());
    block.Finish();
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages, (std::vector<std::string>{PaText("Error opening PortAudio stream", paInvalidSampleRate),
                                                         "3: Block base::PortAudioOutput: error in method Init\n"}));
}

TEST(PortAudioOutput, WithoutServerNorSoundDeviceInitFailsForWantOfADevice)
{
    const std::string server = std::getenv("JACK_DEFAULT_SERVER");
    ::setenv("JACK_DEFAULT_SERVER", ("qev_no_server_" + std::to_string(::getpid())).c_str(), 1);
    DrivenBlock block("PortAudioOutput");
    FeedAudio(block, kRate, 2, kFrames);
    EXPECT_FALSE(block.Start());
    block.Finish();
    ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    EXPECT_EQ(block.messages, (std::vector<std::string>{"3: Error initializing PortAudio: no device available\n",
                                                         "3: Block base::PortAudioOutput: error in method Init\n"}));
}

// ---- The signature -------------------------------------------------------------------

std::string InputClass(DrivenBlock& block)
{
    return Pins(block.Block()).GetInputs()->GetItem(kInput)->GetDatatypeClass()->GetID();
}

TEST(PortAudioOutput, ItsParameterChoosesTheInputsTypeAtDesignTimeOnly)
{
    DrivenBlock block("PortAudioOutput");
    auto* parameter = Pins(block.Block()).GetParameters()->GetItem("input_type");
    EXPECT_STREQ(parameter->GetName(), "Audio buffer type");
    EXPECT_STREQ(parameter->GetDescription(), "Specifies whether to use PCM or native audio buffers as input.");
    EXPECT_TRUE(parameter->IsDesignTime());
    EXPECT_FALSE(parameter->IsRunTime());
    EXPECT_EQ(block.GetInt("input_type"), 0);
    auto* input = Pins(block.Block()).GetInputs()->GetItem(kInput);
    EXPECT_STREQ(input->GetName(), "input_audio");
    EXPECT_STREQ(input->GetDescription(), "Audio input");
    EXPECT_EQ(InputClass(block), "audio_buffer");

    EXPECT_TRUE(block.SetInt("input_type", 1));
    EXPECT_EQ(InputClass(block), "pcm_audio_buffer");
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_TRUE(block.Operations().GetSchedulingInfo()->GetEventBasedActivationInfo()->IsInputActivation(kInput));
    EXPECT_TRUE(block.SetInt("input_type", 0));
    EXPECT_EQ(InputClass(block), "audio_buffer");
    EXPECT_EQ(block.signatureChanges, 2);

    SetRunning(block, true);
    block.SetInt("input_type", 1);
    EXPECT_EQ(InputClass(block), "audio_buffer");
    EXPECT_EQ(block.signatureChanges, 2);
    SetRunning(block, false);
}

// The JACK server of the test program's cases, started before the first
// case and ended after the last. The machine's ALSA configuration has no
// device (PortAudio 19.6 stops the process on an empty ALSA configuration,
// so none is forced on it): the server is the only device.
class JackEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start(kRate, kFrames)) << "no JACK server on the dummy driver came up (jackd, package "
                                                       "jackd2)";
    }
    void TearDown() override { m_server.Stop(); }

private:
    JackServer m_server;
};

}  // namespace port_audio_output_test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new port_audio_output_test::JackEnvironment);
    return RUN_ALL_TESTS();
}
