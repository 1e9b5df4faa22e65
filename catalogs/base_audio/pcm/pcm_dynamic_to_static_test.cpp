// DynamicToStaticPCMAudioBuffer driven through its hooks on dynamic PCM
// buffers the kernel makes: bodies joined back to back, the linear
// cross-fades through the margins checked frame by frame against the gains
// they must have, "clear" with and without cross fading, the size an audio
// clock gives, and the queued count after each activation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_audio/pcm/pcm_test_buffers.h"
#include "qev/IAudioClock.h"
#include "qev/IScalarDatatypes.h"

namespace pcm_dynamic_to_static_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::testing::pcm;

constexpr const char* kClassID = "pcm_dynamic_to_static_audio_buffer";

// A dynamic buffer of `total` mono frames, sample k = base + k / 4096, with
// the margins given.
struct Piece {
    double base;
    std::int32_t total, lead, tail;
    double At(std::int32_t k) const { return base + k / 4096.0; }
};

// The dynamic buffer on the input, given the piece's frames and margins and a
// new creation time, as an upstream block delivers it.
class Source {
public:
    Source(DrivenBlock& block, std::int32_t format)
    {
        m_datatype = block.Feed("input", "pcm_audio_dynamic_buffer", "base");
        auto info =
            CreateDatatypeInitInfoAs<IPCMAudioDynamicBufferInitInfo>(&Services(), "base", "pcm_audio_dynamic_buffer");
        info->SetSampleRate(44100);
        info->SetChannels(1);
        info->SetSampleFormat(format);
        m_datatype->Done();
        m_datatype->Init(info.get());
    }
    void Deliver(const Piece& piece)
    {
        auto& buffer = dynamic_cast<IPCMAudioDynamicBuffer&>(*m_datatype);
        buffer.SetNumberOfSamples(piece.total);
        buffer.SetLeadInSamples(piece.lead);
        buffer.SetLeadOutSamples(piece.tail);
        for (std::int32_t k = 0; k < piece.total; ++k)
            buffer.SetSample(k, 0, piece.At(k), 1);
        Renew(m_datatype);
    }

private:
    IDatatype* m_datatype = nullptr;
};

// The tolerance of a 16-bit format: the input's rounding and the output's.
struct Format {
    const char* name;
    std::int32_t code;
    double tolerance;
};
void PrintTo(const Format& f, std::ostream* out) { *out << f.name; }

class DynamicToStatic : public ::testing::TestWithParam<Format> {};

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], tolerance) << "frame " << i;
}

// Without cross fading, bodies of buffers without margins follow each other
// exactly; where the queue runs dry the output is zeros. The queued count
// is the body frames received and not yet emitted.
TEST_P(DynamicToStatic, BodiesWithoutMarginsAreJoinedExactly)
{
    const Format format = GetParam();
    DrivenBlock block(kClassID);
    ASSERT_TRUE(block.SetInt("num_samples", 250));
    Source source(block, format.code);
    const Piece pieces[] = {{-0.5, 500, 0, 0}, {0.1, 500, 0, 0}, {-0.2, 500, 0, 0}};
    ASSERT_TRUE(block.Start());
    std::vector<double> stream;
    std::vector<std::int32_t> queued;
    for (int activation = 0; activation < 7; ++activation) {
        if (activation < 3)
            source.Deliver(pieces[activation]);
        ASSERT_TRUE(block.Execute());
        const std::vector<double> out = Samples(block.Output("output"));
        ASSERT_EQ(out.size(), 250u);
        stream.insert(stream.end(), out.begin(), out.end());
        queued.push_back(dynamic_cast<IInt&>(*block.Output("num_internal_samples")).GetValue());
    }
    std::vector<double> expected;
    for (const Piece& piece : pieces)
        for (std::int32_t k = 0; k < piece.total; ++k)
            expected.push_back(piece.At(k));
    expected.resize(7 * 250, 0.0);
    ExpectNear(stream, expected, format.tolerance);
    EXPECT_EQ(queued, (std::vector<std::int32_t>{250, 500, 750, 500, 250, 0, 0}));
    block.Finish();
}

// Buffers of 500 body frames with leads and tails of 64, cross faded: the
// first fades in from silence over its lead, the transition blends the
// current's last 64 body frames with the next's lead, then the current's
// tail with the next's first 64 body frames, over 128 frames with gains
// rising by 1/128 a frame; without a buffer after it, the last one fades out
// over 64 frames before its body ends.
TEST_P(DynamicToStatic, CrossFadesBlendLinearlyThroughTheMargins)
{
    const Format format = GetParam();
    DrivenBlock block(kClassID);
    ASSERT_TRUE(block.SetInt("num_samples", 200));
    ASSERT_TRUE(block.SetBool("do_cross_fade", true));
    Source source(block, format.code);
    const Piece a{-0.5, 628, 64, 64};
    const Piece b{0.25, 628, 64, 64};
    ASSERT_TRUE(block.Start());
    std::vector<double> stream;
    for (int activation = 0; activation < 6; ++activation) {
        if (activation == 0)
            source.Deliver(a);
        if (activation == 1)
            source.Deliver(b);
        ASSERT_TRUE(block.Execute());
        const std::vector<double> out = Samples(block.Output("output"));
        stream.insert(stream.end(), out.begin(), out.end());
    }
    std::vector<double> expected;
    for (std::int32_t p = 0; p < 500; ++p) {
        if (p < 64)
            expected.push_back(a.At(64 + p) * (p + 1) / 64.0);
        else if (p < 436)
            expected.push_back(a.At(64 + p));
        else {
            const double in = (p - 436 + 1) / 128.0;
            expected.push_back(a.At(64 + p) * (1.0 - in) + b.At(p - 436) * in);
        }
    }
    for (std::int32_t p = 0; p < 500; ++p) {
        if (p < 64) {
            const double in = (64 + p + 1) / 128.0;
            expected.push_back(a.At(564 + p) * (1.0 - in) + b.At(64 + p) * in);
        } else if (p < 436) {
            expected.push_back(b.At(64 + p));
        } else {
            expected.push_back(b.At(64 + p) * (1.0 - (p - 436 + 1) / 64.0));
        }
    }
    expected.resize(stream.size(), 0.0);
    ExpectNear(stream, expected, format.tolerance);
    // No step larger than the signals' own and the gains' changes make.
    for (std::size_t i = 1; i < 1000; ++i)
        ASSERT_LT(std::abs(stream[i] - stream[i - 1]), 0.02) << i;
    block.Finish();
}

// "clear" while running: with cross fading the playing buffer fades out over
// its tail's length (64 frames), without it the output is zeros at once; the
// queue is emptied either way.
TEST_P(DynamicToStatic, ClearFadesOutOrSilencesAndEmptiesTheQueue)
{
    const Format format = GetParam();
    for (const bool crossFade : {true, false}) {
        SCOPED_TRACE(crossFade);
        DrivenBlock block(kClassID);
        ASSERT_TRUE(block.SetInt("num_samples", 200));
        ASSERT_TRUE(block.SetBool("do_cross_fade", crossFade));
        Source source(block, format.code);
        const Piece a{-0.5, 628, 64, 64};
        ASSERT_TRUE(block.Start());
        source.Deliver(a);
        ASSERT_TRUE(block.Execute());
        source.Deliver({0.25, 628, 64, 64});
        ASSERT_TRUE(block.FireTrigger("clear"));
        ASSERT_TRUE(block.Execute());
        std::vector<double> expected(200, 0.0);
        if (crossFade)
            for (std::int32_t i = 0; i < 64; ++i)
                expected[static_cast<std::size_t>(i)] = a.At(64 + 200 + i) * (1.0 - (i + 1) / 64.0);
        ExpectNear(Samples(block.Output("output")), expected, format.tolerance);
        EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("num_internal_samples")).GetValue(), 0);
        ASSERT_TRUE(block.Execute());
        ExpectNear(Samples(block.Output("output")), std::vector<double>(200, 0.0), format.tolerance);
        block.Finish();
    }
}

INSTANTIATE_TEST_SUITE_P(SixteenBitAndFloat, DynamicToStatic,
                         ::testing::Values(Format{"s16", PCM_FORMAT_16S, 3.0 / 32768.0},
                                           Format{"f32", PCM_FORMAT_32F, 1e-6}),
                         [](const auto& info) { return std::string(info.param.name); });

IDatatype* FeedClock(DrivenBlock& block, double rate, std::int32_t samples)
{
    IDatatype* clock = block.Feed("audio_clock", "audio_clock", "base");
    auto info = CreateDatatypeInitInfoAs<IAudioClockInitInfo>(&Services(), "base", "audio_clock");
    info->SetSamplingRate(rate);
    info->SetNumSamples(samples);
    clock->Done();
    clock->Init(info.get());
    return clock;
}

// Buffer size mode 0: the output lasts as long as the clock's period at the
// input's rate, truncated with a warning when not whole; a clock rate of 0
// fails Init.
TEST(DynamicToStaticPCMAudioBuffer, TheAudioClockGivesTheLength)
{
    struct Case {
        double rate;
        std::int32_t frames;  // 0: Init fails
        const char* message;
    } cases[] = {
        {48000.0, 940,
         "2: A non-integer buffer size cannot be used, thus the exact buffer size 940.800000 has been aproximated "
         "with 940. This might cause undesiderable glitches on the rendered sound. Probably the input audio clock "
         "source is set to a sampling rate which is not compatible with the audio file.\n"},
        {44100.0, 1024, nullptr},
        {0.0, 0, "3: Invalid AudioClock sampling rate\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        DrivenBlock block(kClassID);
        ASSERT_TRUE(block.SetInt("buffer_size_mode", 0));
        EXPECT_EQ(block.signatureChanges, 1);
        Source source(block, PCM_FORMAT_16S);
        FeedClock(block, c.rate, 1024);
        EXPECT_EQ(block.Start(), c.frames > 0);
        if (c.frames > 0) {
            EXPECT_EQ(InfoOf(block.Output("output")).GetNumberOfSamples(), c.frames);
        }
        if (c.message) {
            EXPECT_NE(std::find(block.messages.begin(), block.messages.end(), c.message), block.messages.end())
                << ::testing::PrintToString(block.messages);
        }
        block.Finish();
    }
}

TEST(DynamicToStaticPCMAudioBuffer, TheModeDeclaresItsPins)
{
    DrivenBlock block(kClassID);
    auto& pins = Pins(block.Block());
    EXPECT_TRUE(pins.GetParameters()->Contains("num_samples"));
    EXPECT_FALSE(pins.GetInputs()->Contains("audio_clock"));
    EXPECT_EQ(block.GetInt("num_samples"), 44100);
    ASSERT_TRUE(block.SetInt("buffer_size_mode", 0));
    EXPECT_FALSE(pins.GetParameters()->Contains("num_samples"));
    EXPECT_TRUE(pins.GetInputs()->Contains("audio_clock"));
    ASSERT_TRUE(block.SetInt("buffer_size_mode", 1));
    EXPECT_TRUE(pins.GetParameters()->Contains("num_samples"));
    EXPECT_FALSE(pins.GetInputs()->Contains("audio_clock"));
    EXPECT_EQ(block.signatureChanges, 2);
}

}  // namespace pcm_dynamic_to_static_test
