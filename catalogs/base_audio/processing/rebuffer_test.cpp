// BufferSizeMultiplier and RebufferAudio driven through their hooks on a test
// clock: the lengths each buffering type gives, where the output buffers
// start and complete in the input stream, their times, delay, reset and the
// sliding window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "qev/IScalarDatatypes.h"

namespace rebuffer_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_audio_stream";
constexpr const char* kOutput = "output_audio_stream";

// One channel of `length` samples counting on from `first`.
std::vector<double> Ramp(std::int32_t first, std::int32_t length)
{
    std::vector<double> samples(static_cast<std::size_t>(length));
    std::iota(samples.begin(), samples.end(), static_cast<double>(first));
    return samples;
}

std::vector<double> Zeros(std::size_t length) { return std::vector<double>(length, 0.0); }

std::vector<double> Concatenated(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool HasMessage(const DrivenBlock& block, const std::string& message)
{
    return std::find(block.messages.begin(), block.messages.end(), message) != block.messages.end();
}

bool HasMessagePart(const DrivenBlock& block, const std::string& part)
{
    return std::any_of(block.messages.begin(), block.messages.end(),
                       [&](const std::string& m) { return m.find(part) != std::string::npos; });
}

// ---- BufferSizeMultiplier ------------------------------------------------------------

struct MultiplierCase {
    std::int32_t times;
    std::int32_t inputs;
};

class BufferSizeMultiplierTimes : public ::testing::TestWithParam<MultiplierCase> {};

// The output changes on every times-th input, holds those inputs in arrival
// order (both channels), and its creation time is that Execute's.
TEST_P(BufferSizeMultiplierTimes, TheOutputChangesEveryTimesInputsAndHoldsThemInOrder)
{
    const auto [times, inputs] = GetParam();
    DrivenBlock block("buffer_size_multiplier");
    EXPECT_EQ(block.GetInt("param_times"), 2);
    ASSERT_TRUE(block.SetInt("param_times", times));
    IDatatype* input = block.Feed(kInput, "audio_buffer", "base");
    constexpr std::int32_t kLength = 4;
    Fill(input, 8000.0, {Ramp(0, kLength), Ramp(1000, kLength)});
    ASSERT_TRUE(block.Start());
    const Channels empty = Read(block.Output(kOutput));
    ASSERT_EQ(empty.size(), 2u);
    ASSERT_EQ(empty[0].size(), static_cast<std::size_t>(times * kLength));
    block.Renewed(kOutput);
    for (std::int32_t k = 0; k < inputs; ++k) {
        Fill(input, 8000.0, {Ramp(k * kLength, kLength), Ramp(1000 + k * kLength, kLength)});
        ASSERT_TRUE(block.Execute());
        const bool completes = (k + 1) % times == 0;
        ASSERT_EQ(block.Renewed(kOutput), completes) << "input " << k + 1;
        if (!completes)
            continue;
        const std::int32_t first = (k + 1 - times) * kLength;
        EXPECT_EQ(Read(block.Output(kOutput)),
                  (Channels{Ramp(first, times * kLength), Ramp(1000 + first, times * kLength)}));
        EXPECT_EQ(block.Output(kOutput)->GetCreationTime(), k + 1);
    }
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Multiplicities, BufferSizeMultiplierTimes,
                         ::testing::Values(MultiplierCase{1, 3}, MultiplierCase{3, 7}));

// A multiple whose output would not fit an audio buffer fails Init.
TEST(BufferSizeMultiplier, AnOutputTooLongForABufferFailsInit)
{
    DrivenBlock block("buffer_size_multiplier");
    ASSERT_TRUE(block.SetInt("param_times", 1 << 30));
    Fill(block.Feed(kInput, "audio_buffer", "base"), 8000.0, {Ramp(0, 4)});
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(HasMessagePart(block, "more than an audio buffer holds"));
    block.Finish();
}

// ---- RebufferAudio: lengths ------------------------------------------------------------

IDatatype& Parameter(DrivenBlock& block, const char* id)
{
    return *Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype();
}

bool SetTime(DrivenBlock& block, const char* id, TIME value)
{
    return block.SetValue(id, "time", nullptr, [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(value); });
}

// The length parameter that each buffering type declares, with its default,
// and the signature change announced.
TEST(RebufferAudio, EachBufferingTypeDeclaresItsLengthWithItsDefault)
{
    DrivenBlock block("rebufferaudio");
    auto& parameters = *Pins(block.Block()).GetParameters();
    EXPECT_EQ(dynamic_cast<ITime&>(Parameter(block, "buffer_duration")).GetValue(), 10000000);
    EXPECT_STREQ(parameters.GetItem("buffer_duration")->GetDescription(), "Durate Audio stream output");
    EXPECT_EQ(block.GetInt("bufferinf type"), 0);

    ASSERT_TRUE(block.SetInt("bufferinf type", 1));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_FALSE(parameters.Contains("buffer_duration"));
    EXPECT_EQ(block.GetInt("number_of_samples"), 1764);

    ASSERT_TRUE(block.SetInt("bufferinf type", 2));
    EXPECT_FALSE(parameters.Contains("number_of_samples"));
    EXPECT_EQ(dynamic_cast<IDouble&>(Parameter(block, "frame per seconds")).GetValue(), 25.0);
    EXPECT_STREQ(parameters.GetItem("frame per seconds")->GetName(), "FPS");

    ASSERT_TRUE(block.SetInt("bufferinf type", 0));
    EXPECT_FALSE(parameters.Contains("frame per seconds"));
    EXPECT_EQ(dynamic_cast<ITime&>(Parameter(block, "buffer_duration")).GetValue(), 400000);
    EXPECT_STREQ(parameters.GetItem("buffer_duration")->GetName(), "Durate stream");
    EXPECT_STREQ(parameters.GetItem("buffer_duration")->GetDescription(), "Durate stream");
    EXPECT_EQ(block.signatureChanges, 3);
}

struct LengthCase {
    const char* name;
    double rate;
    std::int32_t mode;
    double length;  // ticks, samples or frames per second
    std::int32_t samples;
    TIME duration;
    const char* warning;  // null: none
};

class RebufferAudioLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(RebufferAudioLength, TheOutputBufferHasTheTruncatedCountAndItsDuration)
{
    const LengthCase& c = GetParam();
    DrivenBlock block("rebufferaudio");
    ASSERT_TRUE(block.SetInt("bufferinf type", c.mode));
    if (c.mode == 0) {
        ASSERT_TRUE(SetTime(block, "buffer_duration", static_cast<TIME>(c.length)));
    } else if (c.mode == 1) {
        ASSERT_TRUE(block.SetInt("number_of_samples", static_cast<std::int32_t>(c.length)));
    } else {
        ASSERT_TRUE(block.SetDouble("frame per seconds", c.length));
    }
    IDatatype* input = block.Feed(kInput, "audio_buffer", "base");
    Fill(input, c.rate, {Ramp(0, 100)});
    ASSERT_TRUE(block.Start());
    const auto& output = dynamic_cast<IStaticTimeSeries&>(*block.Output(kOutput));
    EXPECT_EQ(output.GetNumSamples(), c.samples);
    EXPECT_EQ(output.GetSamplingRate(), c.rate);
    EXPECT_EQ(output.GetNumChannels(), 1);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Output(kOutput)->GetDuration(), c.duration);
    const std::string warning = std::string("2: ") + (c.warning ? c.warning : "");
    EXPECT_EQ(HasMessage(block, warning), c.warning != nullptr);
    EXPECT_EQ(HasMessagePart(block, "instead of"), c.warning != nullptr);
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, RebufferAudioLength,
    ::testing::Values(LengthCase{"samples1764at44100", 44100.0, 1, 1764, 1764, 400000, nullptr},
                      LengthCase{"oneMillisecondAt44100", 44100.0, 0, 10000, 44, 9977,
                                 "The output buffer has 44 instead of 44.100000 samples\n"},
                      LengthCase{"thirtyFpsAt48000", 48000.0, 2, 30.0, 1600, 333333, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A zero frame rate asks for a buffer without samples: Init fails with the
// audio buffer's refusal as an Error.
TEST(RebufferAudio, AZeroFrameRateFailsInitWithAnError)
{
    DrivenBlock block("rebufferaudio");
    ASSERT_TRUE(block.SetInt("bufferinf type", 2));
    ASSERT_TRUE(block.SetDouble("frame per seconds", 0.0));
    Fill(block.Feed(kInput, "audio_buffer", "base"), 44100.0, {Ramp(0, 100)});
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(HasMessagePart(block, "3: "));
    block.Finish();
}

// ---- RebufferAudio: the stream ------------------------------------------------------------

constexpr std::int32_t kIn = 512;
constexpr std::int32_t kOut = 1764;
constexpr TIME kInputDuration = 116100;  // about 512 samples at 44100 Hz
constexpr TIME kOutputDuration = 400000;

struct Signalled {
    std::int32_t during;  // the input (1 for the first) whose Execute completed it
    std::vector<double> samples;
    TIME presentation;
    TIME duration;
};

// A RebufferAudio of 1764 samples at 44100 Hz fed 512-sample ramps (each
// sample its index in the stream), input k presented at k x 116100; what
// each signal found in the output.
class RebufferStream {
public:
    explicit RebufferStream(std::int32_t delay = 0, bool sliding = false, std::int32_t outputSamples = kOut)
    {
        EXPECT_TRUE(block.SetInt("bufferinf type", 1));
        EXPECT_TRUE(block.SetInt("number_of_samples", outputSamples));
        EXPECT_TRUE(block.SetInt("delay", delay));
        EXPECT_TRUE(block.SetBool("sliding", sliding));
        input = block.Feed(kInput, "audio_buffer", "base");
        Fill(input, 44100.0, {Zeros(kIn)});
        block.OnOutputSignalled([this] {
            IDatatype* output = block.Output(kOutput);
            signals.push_back({fed, Read(output)[0], output->GetPresentationTime(), output->GetDuration()});
        });
        EXPECT_TRUE(block.Start());
    }
    ~RebufferStream() { block.Finish(); }

    // The next input: samples `first` on, presented at `presentation`.
    void Feed(std::int32_t first, TIME presentation)
    {
        Fill(input, 44100.0, {Ramp(first, kIn)});
        input->SetPresentationTime(presentation);
        input->SetMediaTime(presentation + 7);
        input->SetMediaDuration(kInputDuration);
        ++fed;
        EXPECT_TRUE(block.Execute());
    }
    void FeedStream(std::int32_t inputs)
    {
        for (std::int32_t k = 0; k < inputs; ++k)
            Feed(next + k * kIn, (fed + 1) * kInputDuration);
        next += inputs * kIn;
    }

    DrivenBlock block{"rebufferaudio"};
    IDatatype* input = nullptr;
    std::int32_t fed = 0;
    std::int32_t next = 0;
    std::vector<Signalled> signals;
};

// Outputs complete during the 4th, 7th and 11th input, each holding the next
// 1764 samples of the stream; the first takes the input's presentation time,
// those that start inside an input the running P + Dout.
TEST(RebufferAudio, OutputsOf1764FromInputsOf512AreSignalledWhenTheyComplete)
{
    RebufferStream stream;
    stream.FeedStream(11);
    ASSERT_EQ(stream.signals.size(), 3u);
    const std::int32_t during[] = {4, 7, 11};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(stream.signals[k].during, during[k]);
        EXPECT_EQ(stream.signals[k].samples, Ramp(static_cast<std::int32_t>(k) * kOut, kOut));
        EXPECT_EQ(stream.signals[k].presentation, kInputDuration + static_cast<TIME>(k) * kOutputDuration);
        EXPECT_EQ(stream.signals[k].duration, kOutputDuration);
    }
    EXPECT_EQ(stream.block.Output(kOutput)->GetMediaDuration(), kInputDuration);
}

// Delay -100 drops the first 100 samples of the stream; delay 100 leaves the
// first 100 samples of the first output untouched by input.
TEST(RebufferAudio, ANegativeDelayDropsSamplesAndAPositiveOneLeavesAGap)
{
    {
        RebufferStream stream(-100);
        stream.FeedStream(4);
        ASSERT_EQ(stream.signals.size(), 1u);
        EXPECT_EQ(stream.signals[0].during, 4);
        EXPECT_EQ(stream.signals[0].samples, Ramp(100, kOut));
    }
    {
        RebufferStream stream(100);
        stream.FeedStream(4);
        ASSERT_EQ(stream.signals.size(), 1u);
        EXPECT_EQ(stream.signals[0].samples, Concatenated(Zeros(100), Ramp(0, kOut - 100)));
        EXPECT_EQ(stream.signals[0].presentation, kInputDuration);
    }
}

// A delay below minus the input's length skips samples of later inputs too.
TEST(RebufferAudio, ADelayLongerThanAnInputSkipsIntoTheNextInputs)
{
    RebufferStream stream(-1000);
    stream.FeedStream(6);
    ASSERT_EQ(stream.signals.size(), 1u);
    EXPECT_EQ(stream.signals[0].samples, Ramp(1000, kOut));
}

// A reset while running abandons the partial output: the next output starts
// with the next input's first sample and takes its presentation time.
TEST(RebufferAudio, AResetAbandonsThePartialBuffer)
{
    RebufferStream stream;
    stream.FeedStream(2);
    ASSERT_TRUE(stream.block.FireTrigger("reset"));
    for (std::int32_t k = 0; k < 4; ++k)
        stream.Feed(50000 + k * kIn, 9000000 + k * kInputDuration);
    ASSERT_EQ(stream.signals.size(), 1u);
    EXPECT_EQ(stream.signals[0].during, 6);
    EXPECT_EQ(stream.signals[0].samples, Ramp(50000, kOut));
    EXPECT_EQ(stream.signals[0].presentation, 9000000);
}

// A delay changed while running moves the write position by the change.
TEST(RebufferAudio, ADelayChangedWhileRunningShiftsTheWritePosition)
{
    RebufferStream stream;
    stream.FeedStream(1);
    ASSERT_TRUE(stream.block.SetInt("delay", 10));
    stream.FeedStream(3);
    ASSERT_EQ(stream.signals.size(), 1u);
    EXPECT_EQ(stream.signals[0].samples,
              Concatenated(Concatenated(Ramp(0, kIn), Zeros(10)), Ramp(kIn, kOut - kIn - 10)));
}

// Sliding 512 into 2048: every input gives a full output, the last 2048
// samples received, oldest first, zeros before four inputs have come.
TEST(RebufferAudio, SlidingKeepsTheLastSamplesOldestFirst)
{
    RebufferStream stream(0, true, 2048);
    for (std::int32_t k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        stream.FeedStream(1);
        ASSERT_TRUE(stream.block.Renewed(kOutput));
        const std::int32_t received = k * kIn;
        const std::vector<double> expected =
            received < 2048 ? Concatenated(Zeros(static_cast<std::size_t>(2048 - received)), Ramp(0, received))
                            : Ramp(received - 2048, 2048);
        EXPECT_EQ(Read(stream.block.Output(kOutput))[0], expected);
        EXPECT_EQ(stream.block.Output(kOutput)->GetPresentationTime(), k * kInputDuration);
        EXPECT_EQ(stream.block.Output(kOutput)->GetMediaTime(), k * kInputDuration + 7);
        EXPECT_EQ(stream.block.Output(kOutput)->GetDuration(), 464399);
    }
    EXPECT_TRUE(stream.signals.empty());
}

// Sliding into an output shorter than the input keeps the input's last samples.
TEST(RebufferAudio, SlidingIntoAShorterOutputKeepsTheInputsLastSamples)
{
    RebufferStream stream(0, true, 200);
    stream.FeedStream(2);
    EXPECT_EQ(Read(stream.block.Output(kOutput))[0], Ramp(2 * kIn - 200, 200));
}

// An input whose format changed after Init is skipped with a warning that
// names both formats; the stream goes on with the next good input.
TEST(RebufferAudio, AnInputOfAnotherFormatIsSkippedWithAWarning)
{
    RebufferStream stream;
    Fill(stream.input, 44100.0, {Ramp(0, 256), Ramp(0, 256)});
    ASSERT_TRUE(stream.block.Execute());
    EXPECT_TRUE(HasMessage(stream.block,
                           "2: Input buffer skipped: 2 channels of 256 samples, the block works on 1 channels of 512 "
                           "samples\n"));
    stream.FeedStream(4);
    ASSERT_EQ(stream.signals.size(), 1u);
    EXPECT_EQ(stream.signals[0].samples, Ramp(0, kOut));
}

}  // namespace rebuffer_test
