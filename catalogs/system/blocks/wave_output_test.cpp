// The wave output block in the kernel library over the scripted playback
// layer, its input a PCM buffer that the test fills: when playback starts,
// the bytes and order the layer gets, the exchange or conversion of the
// input, the lost buffers, the openings that fail, a device of its own for
// each block, and the changes while running. The device's worker runs on
// its own: the cases wait (boundedly) for what it does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/devices/testing/scripted_outputs.h"
#include "qev/IKernelServices.h"
#include "qev/IPCMAudioBuffer.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace wave_output_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::system::testing::OutputName;
using Qev::system::testing::ScriptedPlayback;

constexpr const char* kInput = "input";
constexpr std::int32_t kRate = 48000;
constexpr std::int32_t kFrames = 480;
constexpr std::int32_t kChannels = 2;
constexpr const char* kLost = "2: Lost buffer\n";

// Long enough for the device's worker to have done what one call queued.
void LetTheWorkerRun() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

using Bytes = std::vector<std::uint8_t>;

// A wave output block on a scripted output, its input a PCM buffer of the
// format given.
class OutputBlock {
public:
    explicit OutputBlock(int output, std::int32_t minimum = 1, std::int32_t buffers = 2,
                         std::int32_t format = PCM_FORMAT_16S, std::int32_t channels = kChannels)
        : m_output(output)
    {
        ScriptedPlayback();
        EXPECT_TRUE(block.SetString("device", OutputName(output)));
        EXPECT_TRUE(block.SetInt("min_num_device_buffers", minimum));
        EXPECT_TRUE(block.SetInt("num_device_buffers", buffers));
        input = dynamic_cast<IPCMAudioBuffer*>(block.Feed(kInput, "pcm_audio_buffer", "base"));
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "pcm_audio_buffer"));
        auto& pcm = dynamic_cast<IPCMAudioBufferInitInfo&>(*info.get());
        pcm.SetSampleRate(kRate);
        pcm.SetNumberOfSamples(kFrames);
        pcm.SetChannels(static_cast<std::uint16_t>(channels));
        pcm.SetSampleFormat(format);
        input->Init(info.get());
    }
    ~OutputBlock() { block.Finish(); }

    // A new 16-bit input whose sample i is seed + i (wrapping), executed;
    // its bytes.
    Bytes Play16(std::int32_t seed)
    {
        auto* samples = static_cast<std::int16_t*>(input->GetBuffer());
        for (std::int32_t i = 0; i < kFrames * kChannels; ++i)
            samples[i] = static_cast<std::int16_t>(seed + i);
        const auto* first = static_cast<const std::uint8_t*>(input->GetBuffer());
        Bytes bytes(first, first + kFrames * kChannels * sizeof(std::int16_t));
        Renew(input);
        EXPECT_TRUE(block.Execute());
        return bytes;
    }
    std::vector<Bytes> Written() const { return ScriptedPlayback().Written(m_output); }

    DrivenBlock block{"wave_output", "system"};
    IPCMAudioBuffer* input = nullptr;

private:
    int m_output;
};

TEST(WaveOutputBlock, DeclaresItsParametersWithTheirDefaultsAndBounds)
{
    DrivenBlock block("wave_output", "system");
    EXPECT_EQ(block.GetInt("min_num_device_buffers"), 1);
    EXPECT_EQ(block.GetInt("num_device_buffers"), 2);
    struct Refusal {
        const char* id;
        std::int32_t lowest, refused;
    };
    for (const Refusal& c : {Refusal{"min_num_device_buffers", 0, -1}, Refusal{"num_device_buffers", 2, 1}}) {
        EXPECT_TRUE(block.SetInt(c.id, c.lowest)) << c.id;
        EXPECT_FALSE(block.SetInt(c.id, c.refused)) << c.id;
        EXPECT_EQ(block.GetInt(c.id), c.lowest) << c.id;
    }
    EXPECT_TRUE(block.SetInt("num_device_buffers", 4096));
    EXPECT_FALSE(block.SetInt("num_device_buffers", 4097)) << "past the most buffers a device's pool holds";
    EXPECT_EQ(block.GetInt("num_device_buffers"), 4096);
    EXPECT_TRUE(Pins(block.Block()).GetInputs()->GetItem(kInput)->IsRequired());
    EXPECT_TRUE(Pins(block.Block()).GetInputs()->GetItem(kInput)->IsReadWrite()) << "its memory changes hands";
    EXPECT_EQ(Pins(block.Block()).GetOutputs()->GetCount(), 0);
}

// From idle the device gathers more than the minimum before anything is
// played; the minimum and number of buffers as the device mends them.
struct StartCase {
    std::int32_t minimum, buffers;
    std::int32_t openedBuffers;
    std::size_t held;  // inputs gathered before the first reaches the layer
};

class WaveOutputBlockStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(WaveOutputBlockStart, PlaybackStartsOnlyAfterTheMinimumWithTheInputsBytesInOrder)
{
    const StartCase& c = GetParam();
    OutputBlock out(1, c.minimum, c.buffers);
    ASSERT_TRUE(out.block.Start());
    EXPECT_FALSE(ScriptedPlayback().IsOpen(1)) << "the first execution opens";
    std::vector<Bytes> played;
    for (std::size_t k = 0; k < c.held; ++k) {
        played.push_back(out.Play16(static_cast<std::int32_t>(100 * k)));
        LetTheWorkerRun();
        EXPECT_TRUE(out.Written().empty()) << k + 1 << " gathered";
    }
    played.push_back(out.Play16(-7));
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return out.Written().size() == played.size(); }));
    EXPECT_EQ(out.Written(), played);
    EXPECT_EQ(ScriptedPlayback().Format(1),
              (system::CaptureFormat{kRate, kFrames, kChannels, system::kCapture16BitsSigned, c.openedBuffers}));
    EXPECT_EQ(out.block.Messages(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Minimums, WaveOutputBlockStart,
                         ::testing::Values(StartCase{1, 2, 2, 1}, StartCase{0, 2, 2, 0}, StartCase{2, 4, 4, 2},
                                           StartCase{5, 4, 4, 3}));

TEST(WaveOutputBlock, AStreamOfBuffersReachesTheLayerWholeAndInOrder)
{
    OutputBlock out(2);
    ASSERT_TRUE(out.block.Start());
    std::vector<Bytes> played;
    for (std::int32_t k = 0; k < 12; ++k) {
        played.push_back(out.Play16(1000 * k + 1));
        LetTheWorkerRun();
        ScriptedPlayback().Play(2, ScriptedPlayback().Queued(2));
    }
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return out.Written().size() == played.size(); }));
    EXPECT_EQ(out.Written(), played);
    EXPECT_EQ(out.block.Messages(), std::vector<std::string>{});
}

// The input's format: in the device's (16 bits signed) its memory changes
// hands, any other is converted; the layer gets 16-bit samples of half full
// scale either way.
struct PathCase {
    std::int32_t format;
    std::int32_t channels;
    bool exchanged;
};

class WaveOutputBlockPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(WaveOutputBlockPath, AnInputInTheDevicesFormatIsExchangedAnyOtherConverted)
{
    const PathCase& c = GetParam();
    OutputBlock out(3, 0, 2, c.format, c.channels);
    ASSERT_TRUE(out.block.Start());
    for (std::int32_t frame = 0; frame < kFrames; ++frame)
        for (std::int32_t channel = 0; channel < c.channels; ++channel)
            out.input->SetSample(frame, channel, 0.5, c.channels);
    const void* memory = out.input->GetBuffer();
    const TIME created = Renew(out.input);
    ASSERT_TRUE(out.block.Execute());
    EXPECT_EQ(out.input->GetBuffer() != memory, c.exchanged);
    EXPECT_EQ(out.input->GetCreationTime(), created) << "the input keeps its times";
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return out.Written().size() == 1; }));
    const Bytes written = out.Written().front();
    ASSERT_EQ(written.size(), static_cast<std::size_t>(kFrames * c.channels) * sizeof(std::int16_t));
    std::vector<std::int16_t> samples(written.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), written.data(), written.size());
    // Half scale, to the precision of the 8-bit input.
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(samples[i], 16384, 128) << i;
    EXPECT_EQ(ScriptedPlayback().Format(3).code, system::kCapture16BitsSigned);
    EXPECT_EQ(ScriptedPlayback().Format(3).channels, c.channels);
    EXPECT_EQ(out.block.Messages(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveOutputBlockPath,
                         ::testing::Values(PathCase{PCM_FORMAT_16S, 2, true}, PathCase{PCM_FORMAT_16S, 1, true},
                                           PathCase{PCM_FORMAT_8U, 2, false}, PathCase{PCM_FORMAT_24S, 2, false},
                                           PathCase{PCM_FORMAT_32F, 1, false}));

// Inputs faster than the layer plays: N playback buffers filled, N pool
// buffers waiting in the device, and every input after those is lost, one
// warning each; what was played is the first N inputs.
struct LostCase {
    std::int32_t minimum, buffers;
    int inputs;
    std::size_t lost;
};

class WaveOutputBlockLost : public ::testing::TestWithParam<LostCase> {};

TEST_P(WaveOutputBlockLost, EachInputThatFindsNoFreeBufferIsOneLostBufferWarning)
{
    const LostCase& c = GetParam();
    OutputBlock out(1, c.minimum, c.buffers);
    ASSERT_TRUE(out.block.Start());
    std::vector<Bytes> played;
    for (int k = 0; k < c.inputs; ++k) {
        played.push_back(out.Play16(10 * k));
        LetTheWorkerRun();
    }
    EXPECT_EQ(out.block.Messages(), std::vector<std::string>(c.lost, kLost));
    const auto first = [&](std::size_t count) { return std::vector<Bytes>(played.begin(), played.begin() + count); };
    const auto buffers = static_cast<std::size_t>(c.buffers);
    EXPECT_EQ(out.Written(), first(buffers));
    // Once the layer has played, the buffers waiting in the device follow, in order.
    ASSERT_EQ(ScriptedPlayback().Play(1, buffers), buffers);
    out.Play16(-1);
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return out.Written().size() == 2 * buffers; }));
    EXPECT_EQ(out.Written(), first(2 * buffers));
}

INSTANTIATE_TEST_SUITE_P(Pools, WaveOutputBlockLost,
                         ::testing::Values(LostCase{1, 2, 4, 0}, LostCase{1, 2, 5, 1}, LostCase{1, 2, 7, 3},
                                           LostCase{0, 3, 8, 2}));

// The pool is made whole when the device opens: buffers of the input's size
// that together pass the largest buffer fail Init, which names the count and
// the size, and nothing is opened. 64 pool buffers of 2^20 stereo frames (8
// bytes a sample at most) are the most that fit.
TEST(WaveOutputBlock, DeviceBuffersPastTheLargestBufferFailInit)
{
    constexpr std::int32_t kLongFrames = 1 << 20;
    for (const std::int32_t buffers : {64, 65}) {
        ScriptedPlayback();
        DrivenBlock block("wave_output", "system");
        ASSERT_TRUE(block.SetString("device", OutputName(2)));
        ASSERT_TRUE(block.SetInt("num_device_buffers", buffers));
        auto* input = dynamic_cast<IPCMAudioBuffer*>(block.Feed(kInput, "pcm_audio_buffer", "base"));
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "pcm_audio_buffer"));
        auto& pcm = dynamic_cast<IPCMAudioBufferInitInfo&>(*info.get());
        pcm.SetSampleRate(kRate);
        pcm.SetNumberOfSamples(kLongFrames);
        pcm.SetChannels(kChannels);
        pcm.SetSampleFormat(PCM_FORMAT_16S);
        input->Init(info.get());
        EXPECT_EQ(block.Start(), buffers == 64) << buffers;
        if (buffers == 65) {
            ASSERT_FALSE(block.Messages().empty());
            EXPECT_EQ(block.Messages().front(),
                      "3: The 65 device buffers of 1048576 samples are past the largest buffer of 1073741824 bytes.\n");
        }
        EXPECT_FALSE(ScriptedPlayback().IsOpen(2)) << buffers;
        block.Finish();
    }
}

TEST(WaveOutputBlock, AFailedOpeningIsReportedOnceAtTheFirstExecutionAndNothingIsPlayed)
{
    ScriptedPlayback().Refuse(2, "Invalid device");
    OutputBlock out(2);
    ASSERT_TRUE(out.block.Start());
    EXPECT_EQ(out.block.Messages(), std::vector<std::string>{}) << "Init does not open";
    for (int k = 0; k < 3; ++k)
        out.Play16(k);
    EXPECT_EQ(out.block.Messages(), std::vector<std::string>{"3: Failed to initialize the device: Invalid device\n"});
    EXPECT_FALSE(ScriptedPlayback().IsOpen(2));
    ScriptedPlayback().Refuse(2, nullptr);
    out.block.Finish();
    // A new start opens again.
    ASSERT_TRUE(out.block.Start());
    out.Play16(0);
    EXPECT_TRUE(ScriptedPlayback().IsOpen(2));
}

TEST(WaveOutputBlock, ASecondBlockOnTheSameOutputOpensADeviceOfItsOwn)
{
    OutputBlock first(3, 0), second(3, 0);
    ASSERT_TRUE(first.block.Start());
    ASSERT_TRUE(second.block.Start());
    const Bytes played = first.Play16(5);
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return first.Written().size() == 1; }));
    // The scripted layer opens each output once at a time: the second
    // device's opening is its own and is refused.
    second.Play16(6);
    EXPECT_EQ(second.block.Messages(),
              std::vector<std::string>{"3: Failed to initialize the device: The device is already open\n"});
    EXPECT_EQ(first.Written(), std::vector<Bytes>{played});
    first.block.Finish();
    EXPECT_FALSE(ScriptedPlayback().IsOpen(3)) << "the first block's device was the open one";
}

TEST(WaveOutputBlock, ChangesWhileRunningReopenForTheDeviceAndItsBuffersButNotTheMinimum)
{
    OutputBlock out(1, 1, 2);
    ASSERT_TRUE(out.block.Start());
    out.Play16(1);
    ASSERT_TRUE(ScriptedPlayback().IsOpen(1));
    SetRunning(out.block, true);
    ASSERT_TRUE(out.block.SetString("device", OutputName(2)));
    EXPECT_FALSE(ScriptedPlayback().IsOpen(1));
    ASSERT_TRUE(ScriptedPlayback().IsOpen(2));
    ASSERT_TRUE(out.block.SetInt("min_num_device_buffers", 0));
    EXPECT_TRUE(ScriptedPlayback().IsOpen(2)) << "the minimum waits for the next opening";
    ASSERT_TRUE(out.block.SetInt("num_device_buffers", 3));
    EXPECT_EQ(ScriptedPlayback().Format(2).buffers, 3);
    SetRunning(out.block, false);
    // Opened with minimum 0: the next input plays at once.
    const Bytes played = out.Play16(2);
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return ScriptedPlayback().Written(2).size() == 1; }));
    EXPECT_EQ(ScriptedPlayback().Written(2).front(), played);
    out.block.Finish();
    EXPECT_FALSE(ScriptedPlayback().IsOpen(2));
}

// The stream stops with as many of the device's playback buffers as the
// case says: they never come back, and the later inputs are dropped by the
// device, which still gives the block its buffers. The stop is one error of
// the block's, however many inputs come after it.
class WaveOutputBlockStopped : public ::testing::TestWithParam<int> {};

TEST_P(WaveOutputBlockStopped, AfterTheStreamStopsTheBlockSaysItOnceRunsOnAndNothingMoreReachesTheLayer)
{
    const auto held = static_cast<std::size_t>(GetParam());
    OutputBlock out(1, 0, 2);
    ASSERT_TRUE(out.block.Start());
    for (std::size_t k = 0; k < held; ++k)
        out.Play16(static_cast<std::int32_t>(k));
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return out.Written().size() == held; }));
    ASSERT_TRUE(ScriptedPlayback().Stop(1, "the stream ended"));
    for (int k = 0; k < 6; ++k) {
        out.Play16(k);
        LetTheWorkerRun();
    }
    EXPECT_EQ(out.Written().size(), held);
    EXPECT_EQ(out.block.Messages(),
              std::vector<std::string>{"3: The audio output device 1 stopped playing: the stream ended.\n"})
        << "dropped by the device, not lost by the block";
}

INSTANTIATE_TEST_SUITE_P(PlaybackBuffersHeld, WaveOutputBlockStopped, ::testing::Values(1, 2));

TEST(WaveOutputBlock, DoneClosesAtOnceAndDiscardsWhatWasNotPlayed)
{
    OutputBlock out(3, 0, 2);
    ASSERT_TRUE(out.block.Start());
    for (int k = 0; k < 4; ++k) {
        out.Play16(k);
        LetTheWorkerRun();
    }
    ASSERT_EQ(ScriptedPlayback().Queued(3), 2u);
    out.block.Finish();
    EXPECT_FALSE(ScriptedPlayback().IsOpen(3));
    EXPECT_EQ(ScriptedPlayback().Queued(3), 0u);
    EXPECT_EQ(ScriptedPlayback().Play(3, 2), 0u) << "nothing is told back after the close";
}

}  // namespace wave_output_test
