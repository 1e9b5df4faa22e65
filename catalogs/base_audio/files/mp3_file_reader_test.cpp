// MP3_FileReader driven through its hooks on MP3 files that the ffmpeg
// command makes: the buffer sizes and periods of each buffering type, the
// size parameter each type declares, the buffers joined again equal to the
// ffmpeg command's decoding of the file bit for bit (frames split across
// activations, a last buffer padded with zeros), the end of the file with
// Stop and with Loop, Stop emptying the queue, and the files it refuses.
// Playback runs at its own speed on the machine's clock: the cases wait for
// the part of the file they need.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_audio/testing/combo_items.h"
#include "catalogs/base_audio/testing/file_blocks.h"
#include "catalogs/base_audio/testing/mp3_files.h"
#include "qev/IAudioBuffer.h"
#include "qev/IDateDatatypes.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/run_state.h"

namespace mp3_file_reader_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::testing::files::MessagesWith;

constexpr const char* kOutput = "AudioStream";
constexpr const char* kIncomplete = "0: MP3_FileReader: incomplete buffer received\n";
constexpr const char* kWrap = "0: MP3_FileReader: wrap\n";

void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

IStaticTimeSeries& Series(DrivenBlock& block) { return dynamic_cast<IStaticTimeSeries&>(*block.Output(kOutput)); }

// The output's samples as the 16-bit values they were made of.
std::vector<std::int16_t> Samples(DrivenBlock& block)
{
    const IStaticTimeSeries& series = Series(block);
    std::vector<std::int16_t> samples;
    for (std::int32_t s = 0; s < series.GetNumSamples(); ++s)
        for (std::int32_t c = 0; c < series.GetNumChannels(); ++c)
            samples.push_back(static_cast<std::int16_t>(series.GetChannelData(c)[s] * 32768.0));
    return samples;
}

// Activations until one writes no buffer; the buffers written, joined.
std::vector<std::int16_t> Drain(DrivenBlock& block, int* buffers = nullptr)
{
    std::vector<std::int16_t> joined;
    for (int n = 0; n < 10000; ++n) {
        EXPECT_TRUE(block.Execute());
        if (!block.Renewed(kOutput))
            break;
        if (buffers)
            ++*buffers;
        const std::vector<std::int16_t> samples = Samples(block);
        joined.insert(joined.end(), samples.begin(), samples.end());
    }
    return joined;
}

const ITimeBasedActivationInfo& Timing(DrivenBlock& block)
{
    return *block.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo();
}

bool SetTime(DrivenBlock& block, const char* id, TIME value)
{
    return block.SetValue(id, "time", nullptr, [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(value); });
}

bool HasParameter(DrivenBlock& block, const char* id) { return Pins(block.Block()).GetParameters()->Contains(id); }

// The block set to play the test file, with that end-of-file mode, started.
void StartPlaying(DrivenBlock& block, const char* file, std::int32_t endOfFile)
{
    ASSERT_TRUE(block.SetString("FileName", mp3::File(file)));
    ASSERT_TRUE(block.SetInt("eof", endOfFile));
    ASSERT_TRUE(block.Start());
}

// ---- Sizes and periods ------------------------------------------------------------------------

struct SizeCase {
    const char* name;
    const char* file;
    std::int32_t buffering;
    double size;  // samples, ticks or buffers a second
    std::int32_t channels;
    double rate;
    std::int32_t samples;
    TIME period;
};
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class Mp3FileReaderSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Mp3FileReaderSizes, TheOutputHasTheFilesFormatAndTheTypesSizeAndPeriod)
{
    const SizeCase& c = GetParam();
    DrivenBlock block("MP3_FileReader");
    ASSERT_TRUE(block.SetString("FileName", mp3::File(c.file)));
    ASSERT_TRUE(block.SetInt("type_of_buffering", c.buffering));
    if (c.buffering == 0)
        ASSERT_TRUE(block.SetInt("number_of_samples", static_cast<std::int32_t>(c.size)));
    else if (c.buffering == 1)
        ASSERT_TRUE(SetTime(block, "buffer_time", static_cast<TIME>(c.size)));
    else
        ASSERT_TRUE(block.SetDouble("frame_per_second", c.size));
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Series(block).GetNumChannels(), c.channels);
    EXPECT_EQ(Series(block).GetSamplingRate(), c.rate);
    EXPECT_EQ(Series(block).GetNumSamples(), c.samples);
    EXPECT_TRUE(block.Operations().GetSchedulingInfo()->IsTimeBasedActivation());
    EXPECT_TRUE(Timing(block).IsPeriodic());
    EXPECT_EQ(Timing(block).GetPeriod(), c.period);
    EXPECT_EQ(block.Messages(), std::vector<std::string>{});
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Types, Mp3FileReaderSizes,
    ::testing::Values(SizeCase{"samples1764At44100", "tone.mp3", 0, 1764, 2, 44100, 1764, 400000},
                      SizeCase{"fps25At44100", "tone.mp3", 2, 25.0, 2, 44100, 1764, 400000},
                      SizeCase{"fps29_97TruncatedForThePeriod", "tone.mp3", 2, 29.97, 2, 44100, 1471, 344827},
                      SizeCase{"time40msAt44100", "tone.mp3", 1, 400000, 2, 44100, 1764, 400000},
                      SizeCase{"samples1764AtMono22050", "mono.mp3", 0, 1764, 1, 22050, 1764, 800000},
                      SizeCase{"time30msAtMono22050", "mono.mp3", 1, 300000, 1, 22050, 661, 300000}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes that give no buffer fail Init with an error instead of dividing by
// zero.
TEST(Mp3FileReader, BufferingThatGivesNoBufferFailsInit)
{
    struct Case {
        std::int32_t buffering;
        double size;
    };
    for (const Case& c : {Case{1, 0}, Case{1, -400000}, Case{2, 0.5}, Case{2, 0.0}, Case{2, -25.0}}) {
        DrivenBlock block("MP3_FileReader");
        ASSERT_TRUE(block.SetString("FileName", mp3::File("tone.mp3")));
        ASSERT_TRUE(block.SetInt("type_of_buffering", c.buffering));
        if (c.buffering == 1)
            ASSERT_TRUE(SetTime(block, "buffer_time", static_cast<TIME>(c.size)));
        else
            ASSERT_TRUE(block.SetDouble("frame_per_second", c.size));
        EXPECT_FALSE(block.Start()) << c.buffering << " " << c.size;
        EXPECT_EQ(MessagesWith(block, "3: MP3_FileReader: the buffering parameters give no buffer").size(), 1u)
            << c.buffering << " " << c.size;
        block.Finish();
    }
}

// ---- Signature ----------------------------------------------------------------------------------

TEST(Mp3FileReader, EachBufferingTypeDeclaresItsSizeWithItsDefaultAtDesignTimeOnly)
{
    DrivenBlock block("MP3_FileReader");
    EXPECT_EQ(block.GetInt("type_of_buffering"), 0);
    EXPECT_EQ(block.GetInt("number_of_samples"), 1764);
    EXPECT_EQ(block.GetInt("eof"), 1);
    ASSERT_TRUE(block.SetInt("number_of_samples", 512));

    ASSERT_TRUE(block.SetInt("type_of_buffering", 1));
    EXPECT_FALSE(HasParameter(block, "number_of_samples"));
    EXPECT_FALSE(HasParameter(block, "frame_per_second"));
    auto* time = dynamic_cast<ITime*>(Pins(block.Block()).GetParameters()->GetItem("buffer_time")->GetDatatype());
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetValue(), 400000);

    ASSERT_TRUE(block.SetInt("type_of_buffering", 2));
    EXPECT_FALSE(HasParameter(block, "buffer_time"));
    auto* fps = dynamic_cast<IDouble*>(Pins(block.Block()).GetParameters()->GetItem("frame_per_second")->GetDatatype());
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(fps->GetValue(), 25.0);
    EXPECT_STREQ(Pins(block.Block()).GetParameters()->GetItem("frame_per_second")->GetName(), "Buffer al secondo");

    ASSERT_TRUE(block.SetInt("type_of_buffering", 0));
    EXPECT_FALSE(HasParameter(block, "frame_per_second"));
    EXPECT_EQ(block.GetInt("number_of_samples"), 1764);
    EXPECT_EQ(block.signatureChanges, 3);

    // While running the type stays, and so does its size parameter.
    ASSERT_TRUE(block.SetString("FileName", mp3::File("mono.mp3")));
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    block.SetInt("type_of_buffering", 2);
    EXPECT_TRUE(HasParameter(block, "number_of_samples"));
    EXPECT_FALSE(HasParameter(block, "frame_per_second"));
    EXPECT_EQ(block.signatureChanges, 3);
    SetRunning(block, false);
    block.Finish();
}

TEST(Mp3FileReader, ItsParametersAndOutputAreThoseOfItsTable)
{
    DrivenBlock block("MP3_FileReader");
    auto& parameters = *Pins(block.Block()).GetParameters();
    EXPECT_STREQ(parameters.GetItem("FileName")->GetDescription(), "The location of the file to read");
    EXPECT_STREQ(parameters.GetItem("type_of_buffering")->GetName(), "Buffering type");
    EXPECT_STREQ(parameters.GetItem("eof")->GetName(), "End of file");
    EXPECT_EQ(ComboItems(block, "type_of_buffering"),
              (std::vector<std::string>{"numsamples", "buffertime", "fps"}));
    EXPECT_EQ(ComboItems(block, "eof"), (std::vector<std::string>{"Stop", "Loop"}));
    auto* output = Pins(block.Block()).GetOutputs()->GetItem(kOutput);
    EXPECT_STREQ(output->GetDescription(), "The audio stream");
    EXPECT_STREQ(output->GetDatatypeClass()->GetID(), "audio_buffer");
}

// ---- Playing ----------------------------------------------------------------------------------

// The whole 2 s tone queued (the block woken slower than playback), then
// taken 1764 frames at a time: the 1152-frame frames split across buffers,
// the last buffer padded with zeros; joined, the buffers are the decoding,
// two channels in [-1, 1).
TEST(Mp3FileReader, BuffersJoinedAreTheFilesDecodingBitForBit)
{
    DrivenBlock block("MP3_FileReader");
    ASSERT_NO_FATAL_FAILURE(StartPlaying(block, "tone.mp3", 0));
    Wait(2.4);
    int buffers = 0;
    std::vector<std::int16_t> joined = Drain(block, &buffers);
    const std::vector<std::int16_t> decoded = mp3::Decoded(mp3::File("tone.mp3"));
    ASSERT_GT(decoded.size(), 2u * 88000u);
    const std::size_t whole = 2u * 1764u;
    EXPECT_EQ(buffers, static_cast<int>((decoded.size() + whole - 1) / whole));
    ASSERT_GE(joined.size(), decoded.size());
    EXPECT_TRUE(std::all_of(joined.begin() + static_cast<std::ptrdiff_t>(decoded.size()), joined.end(),
                            [](std::int16_t s) { return s == 0; }));
    joined.resize(decoded.size());
    EXPECT_EQ(joined, decoded);
    EXPECT_EQ(MessagesWith(block, kIncomplete).size(), decoded.size() % whole ? 1u : 0u);
    block.Finish();
}

TEST(Mp3FileReader, AStereoFileGivesTwoChannelsInTheUnitRange)
{
    DrivenBlock block("MP3_FileReader");
    ASSERT_NO_FATAL_FAILURE(StartPlaying(block, "tone.mp3", 1));
    Wait(0.5);
    double low = 0, high = 0;
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(block.Execute());
        ASSERT_TRUE(block.Renewed(kOutput));
        const IStaticTimeSeries& series = Series(block);
        ASSERT_EQ(series.GetNumChannels(), 2);
        for (std::int32_t c = 0; c < 2; ++c) {
            const double* data = series.GetChannelData(c);
            low = std::min(low, *std::min_element(data, data + series.GetNumSamples()));
            high = std::max(high, *std::max_element(data, data + series.GetNumSamples()));
        }
    }
    EXPECT_GE(low, -1.0);
    EXPECT_LT(high, 1.0);
    EXPECT_LT(low, -0.1);
    EXPECT_GT(high, 0.1);
    block.Finish();
}

// Stop: after the last buffer the output is written no more, and the file
// is not opened again.
TEST(Mp3FileReader, WithStopTheOutputEndsWithTheFile)
{
    DrivenBlock block("MP3_FileReader");
    ASSERT_NO_FATAL_FAILURE(StartPlaying(block, "short.mp3", 0));
    Wait(0.9);
    EXPECT_FALSE(Drain(block).empty());
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed(kOutput));
        Wait(0.05);
    }
    EXPECT_TRUE(MessagesWith(block, "wrap").empty());
    block.Finish();
}

// Loop: the activation that finds the queue empty at the end opens the file
// again, says so and writes nothing; the buffers then start again from the
// start of the file.
TEST(Mp3FileReader, WithLoopTheFileOpensAgainOnceAndPlaysFromItsStart)
{
    DrivenBlock block("MP3_FileReader");
    ASSERT_NO_FATAL_FAILURE(StartPlaying(block, "short.mp3", 1));
    Wait(0.9);
    const std::vector<std::int16_t> first = Drain(block);
    EXPECT_EQ(MessagesWith(block, kWrap).size(), 1u);
    const std::vector<std::int16_t> decoded = mp3::Decoded(mp3::File("short.mp3"));
    ASSERT_GE(first.size(), decoded.size());
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), first.begin()));
    Wait(0.9);
    const std::vector<std::int16_t> second = Drain(block);
    ASSERT_GE(second.size(), decoded.size());
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), second.begin()));
    EXPECT_EQ(MessagesWith(block, kWrap).size(), 2u);
    block.Finish();
}

// Stop empties the queue: what was queued is not written after it.
TEST(Mp3FileReader, StopEmptiesTheQueue)
{
    DrivenBlock block("MP3_FileReader");
    ASSERT_NO_FATAL_FAILURE(StartPlaying(block, "tone.mp3", 0));
    Wait(0.5);
    block.Operations().Stop();
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed(kOutput));
    block.Operations().Done();
}

// ---- Refused files ------------------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    const char* make;  // "-": no file, "/": a folder, "|": a FIFO, else a test file
    const char* text;  // a regular expression for the reason
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class Mp3FileReaderRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Mp3FileReaderRefuses, InitFailsWithAnErrorNamingTheFileAndTheReason)
{
    const RefusedCase& c = GetParam();
    std::string path;
    if (c.make[0] == '-' || c.make[0] == '/' || c.make[0] == '|') {
        path = mp3::Folder() / (std::string(c.name) + ".mp3");
        files::MakeRefusedFile(path, {c.name, c.make, ""});
    } else {
        path = mp3::File(c.make);
    }
    DrivenBlock block("MP3_FileReader");
    ASSERT_TRUE(block.SetString("FileName", path));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(block.Start());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    const std::vector<std::string> messages = block.Messages();
    // The reason, then the kernel's word on the failed hook.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "3: Block base::MP3_FileReader: error in method Init\n");
    const std::string prefix = "3: MP3_FileReader: failed to open file '" + path + "': ";
    ASSERT_EQ(messages[0].substr(0, prefix.size()), prefix);
    EXPECT_TRUE(std::regex_match(messages[0].substr(prefix.size()), std::regex(std::string(c.text) + "\n")))
        << messages[0];
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mp3FileReaderRefuses,
    ::testing::Values(RefusedCase{"missing", "-", R"(No such file or directory \(0x[0-9A-F]+\))"},
                      RefusedCase{"folder", "/", R"(Is a directory \(0x[0-9A-F]+\))"},
                      RefusedCase{"fifo", "|", "Not a regular file"},
                      // The demuxer's own word, whichever it gives.
                      RefusedCase{"empty", "empty.mp3", R"([A-Za-z ]+ \(0x[0-9A-F]+\))"},
                      RefusedCase{"randomBytes", "random.mp3", R"([A-Za-z ]+ \(0x[0-9A-F]+\))"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file cut short plays what it holds, as the ffmpeg command decodes it,
// and ends.
TEST(Mp3FileReader, ATruncatedFilePlaysWhatItHolds)
{
    DrivenBlock block("MP3_FileReader");
    ASSERT_NO_FATAL_FAILURE(StartPlaying(block, "truncated.mp3", 0));
    const std::vector<std::int16_t> decoded = mp3::Decoded(mp3::File("truncated.mp3"));
    ASSERT_FALSE(decoded.empty());
    Wait(static_cast<double>(decoded.size()) / 2 / 44100 + 0.3);
    std::vector<std::int16_t> joined = Drain(block);
    ASSERT_GE(joined.size(), decoded.size());
    joined.resize(decoded.size());
    EXPECT_EQ(joined, decoded);
    block.Finish();
}

}  // namespace mp3_file_reader_test
