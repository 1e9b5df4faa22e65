// The linear timecode blocks made by the kernel by class id and driven
// through their hooks: the encoder's signal read back by the LTC library's
// own decoder (an independent reader) and by the decoder block, the
// decoder's lock, channel and offset rules, and the generator's times.
#include <gtest/gtest.h>
#include <ltc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qev/IAudioClock.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "common/files/test_folder.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"
#include "sdk/typed_access.h"

namespace ltc_blocks_test {

using namespace Qev;
using namespace Qev::testing;

constexpr TIME kSecond = 10'000'000;
using Configure = std::function<void(DrivenBlock&)>;

void InitClock(IDatatype* clock, double rate, std::int32_t samples)
{
    auto info = CreateDatatypeInitInfoAs<IAudioClockInitInfo>(&Services(), "base", "audio_clock");
    info->SetSamplingRate(rate);
    info->SetNumSamples(samples);
    clock->Done();
    clock->Init(info.get());
}

// The encoder's samples (16-bit) over `buffers` buffers of the clock, and
// its timecode outputs.
struct Encoded {
    std::vector<std::int16_t> samples;
    std::vector<TIME> times;
};

Encoded Encode(double rate, std::int32_t size, int buffers, const Configure& configure)
{
    Encoded encoded;
    DrivenBlock block("smpte_encoder", "Varlo");
    EXPECT_TRUE(block.SetBool("enable_timecode_output", true));
    if (configure)
        configure(block);
    IDatatype* clock = block.Feed("input", "audio_clock", "base");
    InitClock(clock, rate, size);
    EXPECT_TRUE(block.Start());
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(size));
    for (int n = 0; n < buffers; ++n) {
        Renew(clock);
        EXPECT_TRUE(block.Execute());
        dynamic_cast<IPCMAudioBuffer&>(*block.Output("output")).ConvertTo16s(buffer.data(), 1);
        encoded.samples.insert(encoded.samples.end(), buffer.begin(), buffer.end());
        encoded.times.push_back(dynamic_cast<ITime&>(*block.Output("timecode_output")).GetValue());
    }
    return encoded;
}

Configure TimeAndRate(TIME time, std::int32_t choice, double custom = 25.0)
{
    return [time, choice, custom](DrivenBlock& block) {
        ASSERT_TRUE(block.SetValue("time_code", "time", nullptr,
                                   [time](IDatatype* value) { dynamic_cast<ITime&>(*value).SetValue(time); }));
        ASSERT_TRUE(block.SetInt("frame_rate", choice));
        ASSERT_TRUE(block.SetDouble("custom_frame_rate", custom));
    };
}

// Every word the LTC library's own decoder finds in the samples, written in
// buffers of `buffer` samples, each in chunks of 1024 at most; `readIn`
// (when given) receives the buffer during which each word was read.
std::vector<LTCFrameExt> LibraryWords(const std::vector<std::int16_t>& samples, int samplesPerFrame,
                                      std::size_t buffer = 1920, std::vector<std::size_t>* readIn = nullptr)
{
    LTCDecoder* decoder = ltc_decoder_create(samplesPerFrame, 32);
    std::vector<LTCFrameExt> words;
    std::vector<short> chunk;
    for (std::size_t at = 0; at < samples.size(); at += 1024) {
        const std::size_t end = std::min({samples.size(), at + 1024, (at / buffer + 1) * buffer});
        chunk.assign(samples.begin() + static_cast<std::ptrdiff_t>(at),
                     samples.begin() + static_cast<std::ptrdiff_t>(end));
        ltc_decoder_write_s16(decoder, chunk.data(), chunk.size(), static_cast<ltc_off_t>(at));
        LTCFrameExt word;
        while (ltc_decoder_read(decoder, &word) > 0) {
            words.push_back(word);
            if (readIn)
                readIn->push_back(at / buffer);
        }
        at = end - 1024;
    }
    ltc_decoder_free(decoder);
    return words;
}

struct Timecode {
    int h, m, s, f;
    bool operator==(const Timecode&) const = default;
};
void PrintTo(const Timecode& t, std::ostream* out) { *out << t.h << ":" << t.m << ":" << t.s << ":" << t.f; }

// The frame after, the drop frames skipped when asked (frames 0 and 1 of
// each minute but every tenth).
Timecode Next(Timecode t, int fps, bool drop)
{
    if (++t.f < fps)
        return t;
    t.f = 0;
    if (++t.s == 60) {
        t.s = 0;
        if (++t.m == 60) {
            t.m = 0;
            ++t.h;
        }
        if (drop && t.m % 10 != 0)
            t.f = 2;
    }
    return t;
}

// The time the decoder gives a word: its frames from midnight over the rate,
// in whole milliseconds.
TIME TimeOf(const Timecode& t, int fps, bool drop)
{
    if (!drop)
        return ((TIME{t.h} * 3600 + t.m * 60 + t.s) * fps + t.f) * 1000 / fps * 10'000;
    const std::int64_t minutes = std::int64_t{t.h} * 60 + t.m;
    const std::int64_t frames = minutes * 60 * 30 + t.s * 30 + t.f - 2 * (minutes - minutes / 10);
    return frames * 1000 * 1001 / 30000 * 10'000;
}

Timecode Of(const LTCFrameExt& word)
{
    SMPTETimecode time;
    LTCFrame frame = word.ltc;
    ltc_frame_to_time(&time, &frame, 0);
    return {time.hours, time.mins, time.secs, time.frame};
}

// ---- Encoder and generator ------------------------------------------------------------

TEST(SmpteEncoder, GivesTheTimeOfEachBuffersFirstSample)
{
    const TIME start = 10 * 3600 * kSecond;
    const Encoded encoded = Encode(48000, 1024, 20, TimeAndRate(start, 3));
    ASSERT_EQ(encoded.times.size(), 20u);
    EXPECT_EQ(encoded.times[0], start);
    // A word is 1920 samples: buffer n begins k = 1024 n mod 1920 samples
    // into frame 1024 n / 1920.
    for (std::int64_t n = 1; n < 20; ++n) {
        const std::int64_t frame = 1024 * n / 1920;
        const std::int64_t k = 1024 * n % 1920;
        // To a tick: the time is the frame's and the samples' from it, or to it
        // when the last samples of a word open the buffer.
        EXPECT_NEAR(static_cast<double>(encoded.times[static_cast<std::size_t>(n)]),
                    static_cast<double>(start + frame * 400'000 + k * kSecond / 48000), 1.0)
            << "buffer " << n;
    }
    // 00:00:01.5 at 25 frames a second starts at frame 12 of second 1.
    EXPECT_EQ(Encode(48000, 1024, 1, TimeAndRate(kSecond + kSecond / 2, 3)).times[0], kSecond + 12 * 400'000);
}

TEST(TimeCodeGenerator, CountsTheClockedSamplesFromItsTimeCode)
{
    DrivenBlock block("timecode_generator", "Varlo");
    ASSERT_TRUE(block.SetValue("time_code", "time", nullptr,
                               [](IDatatype* value) { dynamic_cast<ITime&>(*value).SetValue(5 * kSecond); }));
    // Not while stopped.
    EXPECT_FALSE(block.FireTrigger("reset"));
    IDatatype* clock = block.Feed("input", "audio_clock", "base");
    InitClock(clock, 44100, 441);
    ASSERT_TRUE(block.Start());
    std::vector<TIME> times;
    for (int n = 0; n < 5; ++n) {
        clock->SetPresentationTime(1000 + n);
        Renew(clock);
        ASSERT_TRUE(block.Execute());
        times.push_back(dynamic_cast<ITime&>(*block.Output("timecode_output")).GetValue());
        EXPECT_EQ(block.Output("timecode_output")->GetPresentationTime(), 1000 + n);
    }
    EXPECT_EQ(times, (std::vector<TIME>{5 * kSecond, 5 * kSecond + 100'000, 5 * kSecond + 200'000,
                                        5 * kSecond + 300'000, 5 * kSecond + 400'000}));
    SetRunning(block, true);
    ASSERT_TRUE(block.FireTrigger("reset"));
    Renew(clock);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(dynamic_cast<ITime&>(*block.Output("timecode_output")).GetValue(), 5 * kSecond);
}

// ---- Decoder --------------------------------------------------------------------------

bool FindOutputOf(DrivenBlock& block, const char* id)
{
    const std::vector<std::string> outputs = OutputIDs(block.Block());
    return std::find(outputs.begin(), outputs.end(), id) != outputs.end();
}

struct Decoded {
    std::vector<std::optional<TIME>> times;  // per buffer: the output when renewed
    std::vector<bool> locked;
    std::vector<std::optional<std::int32_t>> offsets;
};

// The decoder fed the samples, in buffers of `size`, on channel `channel`
// of `channels` (the others silent).
Decoded Decode(const std::vector<std::int16_t>& samples, std::int32_t size, const Configure& configure,
               std::uint16_t channels = 1, std::uint16_t channel = 0)
{
    Decoded decoded;
    DrivenBlock block("smpte_decoder", "Varlo");
    EXPECT_TRUE(block.SetBool("enable_output_locked", true));
    if (configure)
        configure(block);
    IDatatype* input = block.Feed("input", "pcm_audio_buffer", "base");
    auto info = CreateDatatypeInitInfoAs<IPCMAudioBufferInitInfo>(&Services(), "base", "pcm_audio_buffer");
    info->SetSampleRate(48000);
    info->SetChannels(channels);
    info->SetSampleFormat(PCM_FORMAT_16S);
    info->SetNumberOfSamples(size);
    input->Done();
    input->Init(info.get());
    EXPECT_TRUE(block.Start());
    const bool offsets = FindOutputOf(block, "output_offset");
    std::vector<std::int16_t> frames(static_cast<std::size_t>(size) * channels);
    const auto step = static_cast<std::size_t>(size);
    for (std::size_t at = 0; at + step <= samples.size(); at += step) {
        std::fill(frames.begin(), frames.end(), 0);
        for (std::size_t k = 0; k < static_cast<std::size_t>(size); ++k)
            frames[k * channels + channel] = samples[at + k];
        dynamic_cast<IPCMAudioBuffer&>(*input).ConvertFrom16s(frames.data(), channels);
        Renew(input);
        EXPECT_TRUE(block.Execute());
        decoded.times.push_back(block.Renewed("output")
                                    ? std::optional(dynamic_cast<ITime&>(*block.Output("output")).GetValue())
                                    : std::nullopt);
        decoded.locked.push_back(dynamic_cast<IBool&>(*block.Output("output_locked")).GetValue());
        decoded.offsets.push_back(offsets && block.Renewed("output_offset")
                                      ? std::optional(dynamic_cast<IInt&>(*block.Output("output_offset")).GetValue())
                                      : std::nullopt);
    }
    return decoded;
}

struct RoundTrip {
    const char* name;
    std::int32_t encoderChoice;  // the custom rate given as `custom`
    std::int32_t decoderChoice;
    double custom;
    int fps;
    bool drop;
    Timecode start;
};

class SmpteRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Ten seconds encoded by the encoder block, across a minute (and an hour),
// read back word by word by the library's own decoder and by the decoder
// block.
TEST_P(SmpteRoundTrip, EveryFrameComesBack)
{
    const RoundTrip c = GetParam();
    const TIME start = ((TIME{c.start.h} * 60 + c.start.m) * 60 + c.start.s) * kSecond;
    const Encoded encoded = Encode(48000, 1920, 250, TimeAndRate(start, c.encoderChoice, c.custom));
    const double rate = c.drop ? 30000.0 / 1001.0 : c.fps;
    const std::vector<LTCFrameExt> words = LibraryWords(encoded.samples, static_cast<int>(48000 / rate));
    ASSERT_GE(words.size(), static_cast<std::size_t>(10 * rate) - 2);
    Timecode expected = c.start;
    for (std::size_t k = 0; k < words.size(); ++k) {
        ASSERT_EQ(Of(words[k]), expected) << "word " << k;
        EXPECT_EQ(words[k].ltc.dfbit != 0, c.drop) << "word " << k;
        expected = Next(expected, c.fps, c.drop);
    }

    const Decoded decoded = Decode(encoded.samples, 1920, [&c](DrivenBlock& block) {
        ASSERT_TRUE(block.SetInt("output_correction_mode", 0));
        ASSERT_TRUE(block.SetInt("frame_rate", c.decoderChoice));
        ASSERT_TRUE(block.SetDouble("custom_frame_rate", c.custom));
    });
    std::vector<TIME> library;
    for (const LTCFrameExt& word : words)
        library.push_back(TimeOf(Of(word), c.fps, c.drop));
    std::size_t given = 0;
    TIME last = -1;
    for (std::size_t n = 0; n < decoded.times.size(); ++n) {
        if (!decoded.times[n])
            continue;
        ++given;
        EXPECT_NE(std::find(library.begin(), library.end(), *decoded.times[n]), library.end()) << "buffer " << n;
        EXPECT_GT(*decoded.times[n], last) << "buffer " << n;
        last = *decoded.times[n];
    }
    // A word in almost every buffer once locked (a buffer gives one word).
    EXPECT_GE(given, std::min<std::size_t>(250, words.size()) - 6);
    EXPECT_TRUE(decoded.locked.back());
}

INSTANTIATE_TEST_SUITE_P(Rates, SmpteRoundTrip,
                         ::testing::Values(RoundTrip{"film", 1, 1, 25.0, 24, false, {0, 59, 55, 0}},
                                           RoundTrip{"pal", 3, 3, 25.0, 25, false, {0, 59, 55, 0}},
                                           RoundTrip{"drop", 0, 2, 29.97, 30, true, {0, 0, 55, 0}},
                                           RoundTrip{"nstc_as_30_without_drop", 2, 4, 25.0, 30, false,
                                                     {0, 0, 55, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// 48 kHz, buffers of 1920 samples, 25 frames a second: the queue holds two
// words; locked from the fourth buffer on (7680 samples written > 3 x 1920).
TEST(SmpteDecoder, LocksFromTheFourthBuffer)
{
    const Encoded encoded = Encode(48000, 1920, 20, TimeAndRate(3600 * kSecond, 3));
    const Decoded decoded = Decode(encoded.samples, 1920, nullptr);
    EXPECT_EQ(std::vector<bool>(decoded.locked.begin(), decoded.locked.begin() + 4),
              (std::vector<bool>{false, false, false, true}));
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_FALSE(decoded.times[n]) << "buffer " << n;
    EXPECT_TRUE(std::all_of(decoded.locked.begin() + 3, decoded.locked.end(), [](bool locked) { return locked; }));
}

TEST(SmpteDecoder, ReadsTheTrackAskedForOrTheLast)
{
    const Encoded encoded = Encode(48000, 1920, 12, TimeAndRate(3600 * kSecond, 3));
    const Decoded decoded = Decode(
        encoded.samples, 1920, [](DrivenBlock& block) { ASSERT_TRUE(block.SetInt("time_code_track", 5)); }, 2, 1);
    EXPECT_TRUE(decoded.locked.back());
    const Decoded wrong = Decode(
        encoded.samples, 1920, [](DrivenBlock& block) { ASSERT_TRUE(block.SetInt("time_code_track", 0)); }, 2, 1);
    EXPECT_FALSE(wrong.locked.back());
}

// Words begin 480 samples before each buffer (1440 samples of silence first):
// Output offset gives -480, Buffer start takes 100,000 ticks off the time.
TEST(SmpteDecoder, CorrectsTheTimeByWhereTheWordBegan)
{
    Encoded encoded = Encode(48000, 1920, 20, TimeAndRate(3600 * kSecond, 3));
    encoded.samples.insert(encoded.samples.begin(), 1440, 0);
    const auto mode = [](std::int32_t value) {
        return [value](DrivenBlock& block) { ASSERT_TRUE(block.SetInt("output_correction_mode", value)); };
    };
    const Decoded none = Decode(encoded.samples, 1920, mode(0));
    const Decoded offset = Decode(encoded.samples, 1920, mode(1));
    const Decoded start = Decode(encoded.samples, 1920, mode(2));
    std::size_t compared = 0;
    for (std::size_t n = 0; n < none.times.size(); ++n) {
        if (!none.times[n])
            continue;
        ++compared;
        ASSERT_TRUE(offset.offsets[n]);
        EXPECT_NEAR(*offset.offsets[n], -480, 2) << "buffer " << n;
        EXPECT_EQ(offset.times[n], none.times[n]);
        ASSERT_TRUE(start.times[n]);
        EXPECT_EQ(*start.times[n], *none.times[n] + *offset.offsets[n] * kSecond / 48000) << "buffer " << n;
    }
    EXPECT_GE(compared, 10u);
}

// Buffers of two words: the first word completed in each is given, as the
// library's own decoder finds it.
TEST(SmpteDecoder, GivesTheFirstWordOfABuffer)
{
    const Encoded encoded = Encode(48000, 3840, 10, TimeAndRate(3600 * kSecond, 3));
    const Decoded decoded = Decode(encoded.samples, 3840, [](DrivenBlock& block) {
        ASSERT_TRUE(block.SetInt("output_correction_mode", 0));
    });
    std::vector<std::size_t> readIn;
    const std::vector<LTCFrameExt> words = LibraryWords(encoded.samples, 1920, 3840, &readIn);
    std::size_t given = 0;
    for (std::size_t n = 0; n < decoded.times.size(); ++n) {
        if (!decoded.times[n])
            continue;
        ++given;
        const auto first = std::find(readIn.begin(), readIn.end(), n);
        ASSERT_NE(first, readIn.end()) << "buffer " << n;
        const auto index = static_cast<std::size_t>(first - readIn.begin());
        ASSERT_LT(index + 1, readIn.size());
        EXPECT_EQ(readIn[index + 1], n) << "two words in buffer " << n;
        EXPECT_EQ(*decoded.times[n], TimeOf(Of(words[index]), 25, false)) << "buffer " << n;
    }
    EXPECT_GE(given, 7u);
}

TEST(SmpteDecoder, LocksOnAQuietSignalAndNeverOnSilence)
{
    Encoded encoded = Encode(48000, 1920, 20, TimeAndRate(3600 * kSecond, 3));
    for (std::int16_t& sample : encoded.samples)
        sample = static_cast<std::int16_t>(sample / 10);  // -20 dB
    EXPECT_TRUE(Decode(encoded.samples, 1920, nullptr).locked.back());
    const Decoded silence = Decode(std::vector<std::int16_t>(1920 * 20, 0), 1920, nullptr);
    EXPECT_TRUE(std::none_of(silence.locked.begin(), silence.locked.end(), [](bool locked) { return locked; }));
    EXPECT_TRUE(std::none_of(silence.times.begin(), silence.times.end(), [](const auto& time) { return time; }));
}

// Rates and formats that give no decoder or encoder: told at Init, and every
// execution fails with nothing given.
TEST(LtcBlocks, ARateThatGivesNoCoderIsToldAtInit)
{
    struct Case {
        const char* classID;
        std::int32_t choice;
        double custom;
        std::int32_t samples;
        double sampleRate;
        const char* message;
    };
    const Case cases[] = {
        {"smpte_decoder", 0, 0.0, 1920, 48000, "CSMPTEDecoder::InitSmpteDecoder - invalid framerate (0.000000)\n"},
        {"smpte_decoder", 0, 100000.0, 1920, 48000, "CSMPTEDecoder::InitSmpteDecoder - SMPTEDecoderCreate failed\n"},
        {"smpte_encoder", 0, 0.0, 1024, 48000, "CSMPTEEncoder::InitSmpteEncoder  - invalid framerate (0.000000)\n"},
        {"smpte_encoder", 0, 2e7, 1024, 48000,
         "CSMPTEEncoder::InitSmpteEncoder  - invalid smpte frame duration (0)\n"},
        {"smpte_encoder", 3, 25.0, 1024, 0.5, "CSMPTEEncoder::InitSmpteEncoder - SMPTEDecoderCreate failed\n"},
        // Rates the sampling rate cannot carry: fewer than two samples a bit.
        {"smpte_encoder", 0, 2000.0, 1024, 48000, "CSMPTEEncoder::InitSmpteEncoder - SMPTEDecoderCreate failed\n"},
        {"smpte_encoder", 0, 1e6, 1024, 48000, "CSMPTEEncoder::InitSmpteEncoder - SMPTEDecoderCreate failed\n"},
        {"smpte_encoder", 0, 301.0, 1024, 48000, "CSMPTEEncoder::InitSmpteEncoder - SMPTEDecoderCreate failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        DrivenBlock block(c.classID, "Varlo");
        ASSERT_TRUE(block.SetInt("frame_rate", c.choice));
        ASSERT_TRUE(block.SetDouble("custom_frame_rate", c.custom));
        const bool decoder = std::string(c.classID) == "smpte_decoder";
        IDatatype* input = block.Feed("input", decoder ? "pcm_audio_buffer" : "audio_clock", "base");
        if (decoder) {
            auto info = CreateDatatypeInitInfoAs<IPCMAudioBufferInitInfo>(&Services(), "base", "pcm_audio_buffer");
            info->SetSampleRate(static_cast<std::int32_t>(c.sampleRate));
            info->SetChannels(1);
            info->SetNumberOfSamples(c.samples);
            input->Done();
            input->Init(info.get());
        } else {
            InitClock(input, c.sampleRate, c.samples);
        }
        EXPECT_TRUE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages[0], std::string("3: ") + c.message);
        Renew(input);
        EXPECT_FALSE(block.Execute());
        EXPECT_FALSE(block.Renewed("output"));
    }
}

TEST(LtcBlocks, TheOptionalOutputsFollowTheirParameters)
{
    DrivenBlock decoder("smpte_decoder", "Varlo");
    EXPECT_EQ(OutputIDs(decoder.Block()), std::vector<std::string>{"output"});
    EXPECT_EQ(decoder.GetInt("output_correction_mode"), 2);
    ASSERT_TRUE(decoder.SetInt("output_correction_mode", 1));
    ASSERT_TRUE(decoder.SetBool("enable_output_locked", true));
    EXPECT_EQ(OutputIDs(decoder.Block()), (std::vector<std::string>{"output", "output_offset", "output_locked"}));
    ASSERT_TRUE(decoder.SetInt("output_correction_mode", 0));
    EXPECT_EQ(OutputIDs(decoder.Block()), (std::vector<std::string>{"output", "output_locked"}));
    DrivenBlock encoder("smpte_encoder", "Varlo");
    EXPECT_EQ(OutputIDs(encoder.Block()), std::vector<std::string>{"output"});
    ASSERT_TRUE(encoder.SetBool("enable_timecode_output", true));
    EXPECT_EQ(OutputIDs(encoder.Block()), (std::vector<std::string>{"output", "timecode_output"}));
    // reset is a run-time trigger only.
    EXPECT_FALSE(encoder.FireTrigger("reset"));
}

// A stored decoder of the older form, whose bool enable_output_offset stood
// for the correction mode: declared afresh, with Output offset for true and
// None for false.
TEST(SmpteDecoder, AStoredOffsetSwitchBecomesItsCorrectionMode)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        tqc::testing::TestFolder folder;
        RunningPatch patch;
        IBlock* block = patch.Add("Varlo", "smpte_decoder", "decoder");
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(SetBool(block, "enable_output_locked", on));
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "older.qevx", [](std::string text) {
            text = WithoutParameter(text, "output_correction_mode");
            for (std::size_t at = text.find("enable_output_locked"); at != std::string::npos;
                 at = text.find("enable_output_locked", at))
                text.replace(at, std::string("enable_output_locked").size(), "enable_output_offset");
            return text;
        });
        IBlock* back = Labelled(*loaded.get(), "decoder");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(ParameterInt(back, "output_correction_mode"), on ? 1 : 0);
        EXPECT_EQ(OutputIDs(back), on ? (std::vector<std::string>{"output", "output_offset"})
                                      : std::vector<std::string>{"output"});
    }
}

}  // namespace ltc_blocks_test
