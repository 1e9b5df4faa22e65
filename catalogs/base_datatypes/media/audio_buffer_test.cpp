// The audio buffer: Init checks, channel access, the interleaved and PCM
// conversions at the extremes (+-1.0, beyond, NaN), the decimating int16
// export, resampling, the mix rules, the operator faces, copies, swaps and
// the stored forms.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/base_datatypes/media/audio_buffer.h"
#include "catalogs/base_datatypes/media/temporal_data.h"
#include "catalogs/base_datatypes/testing/media_fixture.h"
#include "kernel/datatypes/test_support.h"

namespace Qev {
namespace audio_buffer_test {

using testing::BlockHolder;
using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

class AudioBufferTest : public ::testing::Test {
protected:
    counted<CAudioBufferInitInfoImpl> NewInfo(std::int32_t channels, std::int32_t samples, double rate = 48000.0)
    {
        counted<CAudioBufferInitInfoImpl> info = m_services.NewInitInfo<CAudioBufferInitInfoImpl>("audio_buffer");
        info->SetChannels(channels);
        info->SetSamplesPerChannel(samples);
        info->SetSamplingRate(rate);
        return info;
    }
    counted<CAudioBufferImpl> NewBuffer(std::int32_t channels, std::int32_t samples, double rate = 48000.0)
    {
        counted<CAudioBufferImpl> buffer = m_services.New<CAudioBufferImpl>("audio_buffer");
        buffer->Init(NewInfo(channels, samples, rate).get());
        return buffer;
    }
    // A buffer whose channel c holds the values given for it.
    counted<CAudioBufferImpl> BufferOf(const std::vector<std::vector<double>>& channels, double rate = 48000.0)
    {
        counted<CAudioBufferImpl> buffer =
            NewBuffer(static_cast<std::int32_t>(channels.size()), static_cast<std::int32_t>(channels[0].size()), rate);
        for (std::size_t c = 0; c < channels.size(); ++c)
            buffer->SetChannelData(static_cast<std::int32_t>(c), channels[c].data());
        return buffer;
    }
    static std::vector<double> Channel(CAudioBufferImpl& buffer, std::int32_t channel)
    {
        const double* data = static_cast<IStaticTimeSeries&>(buffer).GetChannelData(channel);
        return std::vector<double>(data, data + buffer.GetNumSamples());
    }

    testing::MediaServices m_services;
};

// The extremes every export is tested at, NaN last.
const std::vector<double> kExtremes = {-1.0, -0.5, 0.0, 0.5, 1.0, 1.5, -1.5, kNaN};

TEST_F(AudioBufferTest, InitRefusesBadShapesAndASecondInit)
{
    struct Case {
        std::int32_t channels, samples;
        double rate;
        const char* text;
    };
    const Case cases[] = {
        {2, 0, 48000.0, "Number of samples of an audio buffer must be greater than 0.\n"},
        {2, -5, 48000.0, "Number of samples of an audio buffer must be greater than 0.\n"},
        {0, 16, 48000.0, "Number of channels of an audio buffer must be greater than 0.\n"},
        {2, 16, 0.0, "Sampling rate of an audio buffer must be greater than 0.\n"},
        {2, 16, -1.0, "Sampling rate of an audio buffer must be greater than 0.\n"},
        {2, 16, kNaN, "Sampling rate of an audio buffer must be greater than 0.\n"},
    };
    for (const Case& c : cases) {
        counted<CAudioBufferImpl> buffer = m_services.New<CAudioBufferImpl>("audio_buffer");
        EXPECT_EQ(ThrownText([&] { buffer->Init(NewInfo(c.channels, c.samples, c.rate).get()); }), c.text)
            << c.channels << " " << c.samples << " " << c.rate;
        EXPECT_EQ(buffer->GetNumChannels(), 0);
    }
    counted<CAudioBufferImpl> buffer = NewBuffer(2, 16);
    EXPECT_EQ(ThrownText([&] { buffer->Init(NewInfo(1, 4).get()); }), "Audio buffer has been already initialized.\n");
    EXPECT_EQ(buffer->GetNumChannels(), 2);
    EXPECT_EQ(buffer->GetNumSamples(), 16);
    EXPECT_EQ(buffer->GetSamplingRate(), 48000.0);
    double minimum = 0.0, maximum = 0.0;
    buffer->GetRange(&minimum, &maximum);
    EXPECT_EQ(minimum, -1.0);
    EXPECT_EQ(maximum, 1.0);
    EXPECT_EQ(Channel(*buffer, 1), std::vector<double>(16, 0.0));
    buffer->Done();
    buffer->Init(NewInfo(1, 4).get());
    EXPECT_EQ(buffer->GetNumSamples(), 4);
}

TEST_F(AudioBufferTest, ChannelsOutsideTheBufferAreRefusedWithTheBuffersText)
{
    counted<CAudioBufferImpl> buffer = NewBuffer(2, 4);
    const std::string text = "The specified channel is not valid.\n";
    std::vector<double> samples(4);
    std::vector<float> floats(4);
    for (std::int32_t channel : {-1, 2, 1000}) {
        EXPECT_EQ(ThrownText([&] { static_cast<ITimeSeries&>(*buffer).GetChannelData(channel); }), text);
        EXPECT_EQ(ThrownText([&] { buffer->GetChannelData(channel, samples.data()); }), text);
        EXPECT_EQ(ThrownText([&] { buffer->SetChannelDataFloat(channel, floats.data()); }), text);
    }
    // Whole channels in and out, as doubles and as floats.
    const double in[4] = {0.25, -0.5, 1.0, 0.125};
    buffer->SetChannelData(1, in);
    buffer->GetChannelDataFloat(1, floats.data());
    EXPECT_EQ(floats, (std::vector<float>{0.25f, -0.5f, 1.0f, 0.125f}));
    buffer->SetChannelDataFloat(0, floats.data());
    EXPECT_EQ(Channel(*buffer, 0), Channel(*buffer, 1));
}

TEST(AudioSampleFormats, BitsPerSampleOfEveryCode)
{
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 8},  {1, 8},  {2, 16}, {3, 16}, {4, 32}, {5, 32},
                                                           {6, 24}, {7, 24}, {8, 32}, {9, 32}, {10, 32},
                                                           {-1, 0}, {11, 0}, {1000, 0}};
    for (const auto& [code, bits] : cases)
        EXPECT_EQ(GetBitsPerSample(code), bits) << code;
}

// The interleaved 8- and 16-bit exports: truncating forms for several
// channels, rounding forms one channel to one; beyond +-1.0 they saturate,
// NaN is silence.
TEST_F(AudioBufferTest, InterleavedExportsTruncateOrRoundAndSaturate)
{
    struct Case {
        bool oneToOne;
        std::vector<int> bytes;
        std::vector<int> words;
    };
    const Case cases[] = {
        // Several channels: trunc(x * 127.5 + 128), trunc(x * 32767).
        {false, {0, 64, 128, 191, 255, 255, 0, 128}, {-32767, -16383, 0, 16383, 32767, 32767, -32768, 0}},
        // One to one: (x + 1) * 128 and x * 32768, halves away from zero.
        {true, {0, 64, 128, 192, 255, 255, 0, 128}, {-32768, -16384, 0, 16384, 32767, 32767, -32768, 0}},
    };
    for (const Case& c : cases) {
        counted<CAudioBufferImpl> buffer = BufferOf({kExtremes});
        const std::int32_t channels = c.oneToOne ? 1 : 2;
        std::vector<std::uint8_t> bytes(kExtremes.size() * channels);
        std::vector<std::int16_t> words(kExtremes.size() * channels);
        buffer->GetInterleaved8u(bytes.data(), channels);
        buffer->GetInterleaved16s(words.data(), channels);
        for (std::size_t i = 0; i < kExtremes.size(); ++i) {
            EXPECT_EQ(bytes[i * channels], c.bytes[i]) << kExtremes[i] << (c.oneToOne ? " one" : " several");
            EXPECT_EQ(words[i * channels], c.words[i]) << kExtremes[i] << (c.oneToOne ? " one" : " several");
            if (!c.oneToOne) {
                EXPECT_EQ(bytes[i * 2 + 1], 128);  // channels beyond the buffer's
                EXPECT_EQ(words[i * 2 + 1], 0);
            }
        }
    }
    // A two-channel buffer to one channel writes its first channel only.
    counted<CAudioBufferImpl> stereo = BufferOf({{0.5, -0.5}, {1.0, 1.0}});
    std::int16_t mono[2];
    stereo->GetInterleaved16s(mono, 1);
    EXPECT_EQ(mono[0], 16383);
    EXPECT_EQ(mono[1], -16383);
}

TEST_F(AudioBufferTest, PcmExportScalesRoundsAndSaturatesPerFormat)
{
    const std::vector<double> values = {-1.0, 1.0, 1.5, -1.5, kNaN, 0.5, 1.0 / 65536};
    counted<CAudioBufferImpl> buffer = BufferOf({values});
    const auto exported = [&]<class T>(std::int32_t format, T) {
        std::vector<T> out(values.size());
        buffer->ExportToPCM(format, out.data(), 1);
        return std::vector<double>(out.begin(), out.end());
    };
    const double s32Max = 2147483647.0, s32Min = -2147483648.0;
    EXPECT_EQ(exported(PCM_FORMAT_8U, std::uint8_t{}), (std::vector<double>{0, 255, 255, 0, 128, 192, 128}));
    EXPECT_EQ(exported(PCM_FORMAT_16S, std::int16_t{}), (std::vector<double>{-32768, 32767, 32767, -32768, 0, 16384, 1}));
    for (std::int32_t format : {PCM_FORMAT_24S, PCM_FORMAT_32S})
        EXPECT_EQ(exported(format, std::int32_t{}),
                  (std::vector<double>{s32Min, s32Max, s32Max, s32Min, 0, 1073741824.0, 32768.0}))
            << format;
    const std::vector<double> floats = exported(PCM_FORMAT_32F, float{});
    EXPECT_EQ(floats[0], -1.0);
    EXPECT_EQ(floats[2], 1.5);  // floats are not clipped
    EXPECT_TRUE(std::isnan(floats[4]));
    // 24-bit packed: three bytes, low first, x * 2^23.
    std::vector<std::uint8_t> packed(3 * values.size());
    buffer->ExportToPCM(PCM_FORMAT_24PS, packed.data(), 1);
    const auto at = [&](std::size_t i) {
        const std::uint32_t v = packed[3 * i] | packed[3 * i + 1] << 8 | packed[3 * i + 2] << 16;
        return static_cast<std::int32_t>(v << 8) >> 8;
    };
    const std::int32_t packedWant[] = {-8388608, 8388607, 8388607, -8388608, 0, 4194304, 128};
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(at(i), packedWant[i]) << values[i];
    // The unsupported codes and the range form.
    std::vector<std::int16_t> words(values.size() * 2, 99);
    for (std::int32_t format : {1, 2, 4, 6, 8, 11, -1})
        EXPECT_EQ(ThrownText([&] { buffer->ExportToPCM(format, words.data(), 1); }), "Unsupported PCM sample format.\n")
            << format;
    buffer->ExportToPCM(PCM_FORMAT_16S, words.data(), 2, 5, 7);
    EXPECT_EQ(words[0], 16384);
    EXPECT_EQ(words[1], 0);
    EXPECT_EQ(words[2], 1);
    EXPECT_EQ(words[4], 99);
    for (const auto& [first, end] : {std::pair{-1, 2}, {3, 3}, {5, 8}, {4, 2}})
        EXPECT_EQ(ThrownText([&, first = first, end = end] { buffer->ExportToPCM(PCM_FORMAT_16S, words.data(), 1, first, end); }),
                  "Invalid sample range of an audio buffer.\n")
            << first << " " << end;
    // A packed export whose sample count passes 32 bits is refused before it allocates.
    EXPECT_EQ(ThrownText([&] { buffer->ExportToPCM(PCM_FORMAT_24PS, packed.data(), 1 << 30, 0, 7); })
                  .rfind("Ipp library returned an error.", 0),
              0u);
    EXPECT_EQ(ThrownText([&] { buffer->ExportToPCM(PCM_FORMAT_16S, nullptr, 1); }).rfind("Ipp library returned an error.", 0), 0u);
    // No channel to interleave into, in every format.
    for (std::int32_t format : {PCM_FORMAT_8U, PCM_FORMAT_16S, PCM_FORMAT_24PS, PCM_FORMAT_32F})
        for (std::int32_t channels : {0, -3}) {
            const std::string expected = "Invalid PCM channel count " + std::to_string(channels) +
                                         ": interleaved samples need at least 1 channel.\n";
            EXPECT_EQ(ThrownText([&] { buffer->ExportToPCM(format, words.data(), channels); }), expected) << format;
            EXPECT_EQ(ThrownText([&] { buffer->ImportFromPCM(format, words.data(), channels); }), expected) << format;
        }
}

TEST_F(AudioBufferTest, PcmImportDividesByTheFullScaleAndSilencesMissingChannels)
{
    counted<CAudioBufferImpl> buffer = NewBuffer(3, 3);
    const std::int16_t words[] = {-32768, 16384, 32767, 1, 0, -1};
    buffer->ImportFromPCM(PCM_FORMAT_16S, words, 2);
    EXPECT_EQ(Channel(*buffer, 0), (std::vector<double>{-1.0, 32767.0 / 32768, 0.0}));
    EXPECT_EQ(Channel(*buffer, 1), (std::vector<double>{0.5, 1.0 / 32768, -1.0 / 32768}));
    EXPECT_EQ(Channel(*buffer, 2), (std::vector<double>{0.0, 0.0, 0.0}));
    const std::uint8_t bytes[] = {0, 128, 255};
    buffer->ImportFromPCM(PCM_FORMAT_8U, bytes, 1);
    EXPECT_EQ(Channel(*buffer, 0), (std::vector<double>{-1.0, 0.0, 127.0 / 128}));
    EXPECT_EQ(Channel(*buffer, 1), (std::vector<double>{0.0, 0.0, 0.0}));
    const std::int32_t longs[] = {std::numeric_limits<std::int32_t>::min(), 1 << 30, 0};
    buffer->ImportFromPCM(PCM_FORMAT_32S, longs, 1);
    EXPECT_EQ(Channel(*buffer, 0), (std::vector<double>{-1.0, 0.5, 0.0}));
    const std::uint8_t packed[] = {0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF};
    buffer->ImportFromPCM(PCM_FORMAT_24PS, packed, 1);
    EXPECT_EQ(Channel(*buffer, 0), (std::vector<double>{-1.0, 0.5, -1.0 / 8388608}));
    const float floats[] = {1.5f, -0.25f, 0.0f};
    buffer->ImportFromPCM(PCM_FORMAT_32F, floats, 1);
    EXPECT_EQ(Channel(*buffer, 0), (std::vector<double>{1.5, -0.25, 0.0}));
    // Export then import gives the samples back to the format's resolution.
    counted<CAudioBufferImpl> source = BufferOf({{0.3, -0.7, 0.999}});
    for (std::int32_t format : {PCM_FORMAT_8U, PCM_FORMAT_16S, PCM_FORMAT_24S, PCM_FORMAT_24PS, PCM_FORMAT_32S,
                                PCM_FORMAT_32F}) {
        std::vector<std::uint8_t> memory(12);
        source->ExportToPCM(format, memory.data(), 1);
        counted<CAudioBufferImpl> back = NewBuffer(1, 3);
        back->ImportFromPCM(format, memory.data(), 1);
        const double step = std::ldexp(1.0, -(GetBitsPerSample(format) == 8 ? 7 : 15));
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(Channel(*back, 0)[i], Channel(*source, 0)[i], step) << format;
    }
}

// The int16 forms of the media catalogs: sample by sample, decimating, and
// the import with its range form.
TEST_F(AudioBufferTest, Int16ExportDecimatesAndImportFillsARange)
{
    std::vector<double> ramp(10);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<double>(i) / 10;
    counted<CAudioBufferImpl> buffer = BufferOf({ramp, std::vector<double>(10, -1.0)});
    const auto scaled = [](double x) { return static_cast<std::int16_t>(std::trunc(x * 32767)); };
    // Frame j takes sample trunc(10 / 4 x j): 0, 2, 5, 7.
    std::int16_t decimated[4 * 3];
    buffer->GetInterleavedInt16(decimated, 0, 10, 4, 3);
    const std::size_t picks[] = {0, 2, 5, 7};
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(decimated[3 * j], scaled(ramp[picks[j]])) << j;
        EXPECT_EQ(decimated[3 * j + 1], -32767);
        EXPECT_EQ(decimated[3 * j + 2], 0);
    }
    // Sample by sample over a range, to one channel (the second is left out).
    std::int16_t range[3];
    buffer->GetInterleavedInt16(range, 4, 7, 3, 1);
    EXPECT_EQ(range[0], scaled(0.4));
    EXPECT_EQ(range[2], scaled(0.6));
    // Stretched over more frames than one gathered block.
    std::vector<std::int16_t> stretched(3000 * 2);
    buffer->GetInterleavedInt16(stretched.data(), 0, 10, 3000, 2);
    EXPECT_EQ(stretched[2 * 2999], scaled(ramp[9]));
    EXPECT_EQ(stretched[2 * 1500], scaled(ramp[5]));
    // The short form: the whole buffer in that many frames.
    std::int16_t whole[2 * 5];
    buffer->GetInterleavedInt16(whole, 5);
    EXPECT_EQ(whole[2], scaled(0.2));
    EXPECT_EQ(whole[3], -32767);
    // Beyond +-1.0 the truncating form saturates instead of wrapping.
    counted<CAudioBufferImpl> loud = BufferOf({{2.0, -2.0}});
    std::int16_t clipped[2];
    loud->GetInterleavedInt16(clipped, 0, 2, 2, 1);
    EXPECT_EQ(clipped[0], 32767);
    EXPECT_EQ(clipped[1], -32768);
    // Import: x * 2^-15, buffer channels beyond the source's become 0.
    const std::int16_t frames[] = {16384, -32768};
    buffer->SetFromInterleavedInt16(frames, 2, 4, 1);
    EXPECT_EQ(Channel(*buffer, 0)[2], 0.5);
    EXPECT_EQ(Channel(*buffer, 0)[3], -1.0);
    EXPECT_EQ(Channel(*buffer, 0)[4], 0.4);
    EXPECT_EQ(Channel(*buffer, 1)[2], 0.0);
    EXPECT_EQ(Channel(*buffer, 1)[4], -1.0);
    const std::int16_t all[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    buffer->SetFromInterleavedInt16(all, 1);
    EXPECT_EQ(Channel(*buffer, 0)[9], 10.0 / 32768);
    EXPECT_EQ(Channel(*buffer, 1)[9], 0.0);
}

TEST_F(AudioBufferTest, InterleavedFloatsGoOutAndComeBack)
{
    counted<CAudioBufferImpl> buffer = BufferOf({{0.25, 0.5}, {-1.0, 2.0}});
    float frames[4];
    buffer->GetInterleavedFloat(frames);
    EXPECT_EQ(std::vector<float>(frames, frames + 4), (std::vector<float>{0.25f, -1.0f, 0.5f, 2.0f}));
    counted<CAudioBufferImpl> three = NewBuffer(3, 2);
    three->SetDouble(0.75);
    three->SetFromInterleavedFloat(frames, 2);
    EXPECT_EQ(Channel(*three, 1), (std::vector<double>{-1.0, 2.0}));
    EXPECT_EQ(Channel(*three, 2), (std::vector<double>{0.0, 0.0}));
}

// A 1 kHz sine at 44.1 kHz resampled to 48 kHz keeps its frequency and
// amplitude within 1 %.
TEST_F(AudioBufferTest, ResamplingKeepsFrequencyAndAmplitude)
{
    const double pi = std::acos(-1.0);
    const std::int32_t inRate = 44100, outRate = 48000;
    std::vector<double> sine(static_cast<std::size_t>(inRate));
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.8 * std::sin(2 * pi * 1000.0 * static_cast<double>(i) / inRate);
    counted<CAudioBufferImpl> source = BufferOf({sine}, inRate);
    counted<CAudioBufferImpl> target = NewBuffer(2, outRate, outRate);
    target->SetDouble(0.5);
    target->ResampleFrom(source.get());
    const std::vector<double> out = Channel(*target, 0);
    // Rising zero crossings over the middle 0.8 s, and the peak there.
    int crossings = 0;
    double peak = 0.0;
    for (std::int32_t i = outRate / 10 + 1; i < outRate * 9 / 10; ++i) {
        if (out[i - 1] < 0.0 && out[i] >= 0.0)
            ++crossings;
        peak = std::max(peak, std::abs(out[i]));
    }
    EXPECT_NEAR(crossings / 0.8, 1000.0, 10.0);
    EXPECT_NEAR(peak, 0.8, 0.008);
    EXPECT_EQ(Channel(*target, 1), std::vector<double>(outRate, 0.0));  // beyond the source's channels
    // A source at an endless rate has its last sample everywhere.
    counted<CAudioBufferImpl> endless = BufferOf({{1.0, 2.0}}, std::numeric_limits<double>::infinity());
    counted<CAudioBufferImpl> held = NewBuffer(1, 3);
    held->ResampleFrom(endless.get());
    EXPECT_EQ(Channel(*held, 0), (std::vector<double>{2.0, 2.0, 2.0}));
    // A buffer resampled from itself reads before it writes.
    counted<CAudioBufferImpl> same = BufferOf({{0.0, 1.0, 2.0, 3.0}}, 2.0);
    same->ResampleFrom(same.get());
    EXPECT_EQ(Channel(*same, 0), (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
}

// The mixers' rules: out j = sum over i below min(inputs, rows) of M[i][j] x
// in i, for j below min(outputs, columns); other outputs 0. The smoothed mix
// moves each coefficient per sample toward the target by at most the step.
TEST_F(AudioBufferTest, MixFollowsTheMatrixAndTheSmoothedMixItsSteps)
{
    counted<CAudioBufferImpl> input = BufferOf({{1.0, 2.0}, {10.0, 20.0}});
    counted<CAudioBufferImpl> output = NewBuffer(3, 2);
    output->SetDouble(9.0);
    // Three rows (the third has no input), two columns.
    const double matrix[3 * 2] = {0.5, 1.0, 2.0, -1.0, 100.0, 100.0};
    output->Mix(input.get(), matrix, 3, 2);
    EXPECT_EQ(Channel(*output, 0), (std::vector<double>{20.5, 41.0}));
    EXPECT_EQ(Channel(*output, 1), (std::vector<double>{-9.0, -18.0}));
    EXPECT_EQ(Channel(*output, 2), (std::vector<double>{0.0, 0.0}));
    // One row: only the first input counts.
    output->Mix(input.get(), matrix, 1, 2);
    EXPECT_EQ(Channel(*output, 0), (std::vector<double>{0.5, 1.0}));
    // In place: the input is read before it is written.
    input->Mix(input.get(), matrix, 2, 2);
    EXPECT_EQ(Channel(*input, 1), (std::vector<double>{-9.0, -18.0}));

    counted<CAudioBufferImpl> ones = BufferOf({{1.0, 1.0, 1.0, 1.0, 1.0}});
    counted<CAudioBufferImpl> smoothed = NewBuffer(2, 5);
    const double target[2] = {1.0, 0.0};
    double current[2] = {0.0, 1.0};
    smoothed->MixSmoothed(ones.get(), target, current, 1, 2, 0.25, 0.5);
    EXPECT_EQ(Channel(*smoothed, 0), (std::vector<double>{0.25, 0.5, 0.75, 1.0, 1.0}));
    EXPECT_EQ(Channel(*smoothed, 1), (std::vector<double>{0.5, 0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(current[0], 1.0);
    EXPECT_EQ(current[1], 0.0);
    EXPECT_EQ(ThrownText([&] { smoothed->Mix(ones.get(), nullptr, 1, 1); }), "Null pointer");
}

TEST_F(AudioBufferTest, OperatorFacesWorkOnEverySample)
{
    counted<CAudioBufferImpl> buffer = BufferOf({{0.5, -0.5}, {2.0, -2.0}});
    IDatatype* datatype = buffer.get();
    auto* scalar = dynamic_cast<IScalarArithOpDouble*>(datatype);
    ASSERT_NE(scalar, nullptr);
    scalar->MultiplyDouble(2.0);
    EXPECT_EQ(Channel(*buffer, 0), (std::vector<double>{1.0, -1.0}));
    scalar->MaxDouble(0.0);
    EXPECT_EQ(Channel(*buffer, 1), (std::vector<double>{4.0, 0.0}));
    dynamic_cast<IScalarThresholdOpDouble*>(datatype)->ThresholdAboveDouble(3.0, 3.0);
    EXPECT_EQ(Channel(*buffer, 1), (std::vector<double>{3.0, 0.0}));
    dynamic_cast<IScalarArithOpInt*>(datatype)->SubtractInverseInt(1);
    EXPECT_EQ(Channel(*buffer, 1), (std::vector<double>{-2.0, 1.0}));
    EXPECT_EQ(ThrownText([&] { scalar->DivideDouble(0.0); }).rfind("Ipp library returned an error.", 0), 0u);
    EXPECT_EQ(Channel(*buffer, 1), (std::vector<double>{-2.0, 1.0}));
    counted<CAudioBufferImpl> other = BufferOf({{1.0, 1.0}, {-3.0, 3.0}});
    auto* arith = dynamic_cast<IArithOp*>(datatype);
    arith->Add(other.get());
    EXPECT_EQ(Channel(*buffer, 1), (std::vector<double>{-5.0, 4.0}));
    EXPECT_TRUE(arith->Max(other.get()));
    EXPECT_FALSE(arith->Max(other.get()));
    EXPECT_EQ(Channel(*buffer, 1), (std::vector<double>{-3.0, 4.0}));
    counted<CAudioBufferImpl> longer = NewBuffer(2, 3);
    EXPECT_EQ(ThrownText([&] { arith->Add(longer.get()); }),
              "Audio buffers must have the same number of channels, samples and sampling rate.\n");
    scalar->SetDouble(0.0);
    EXPECT_EQ(Channel(*buffer, 0), (std::vector<double>{0.0, 0.0}));
}

TEST_F(AudioBufferTest, CopySwapAndChannelExchangeNeedTheSameFormat)
{
    counted<CAudioBufferImpl> a = BufferOf({{1.0, 2.0}});
    counted<CAudioBufferImpl> b = BufferOf({{3.0, 4.0}});
    a->Swap(b.get());
    EXPECT_EQ(Channel(*a, 0), (std::vector<double>{3.0, 4.0}));
    EXPECT_EQ(Channel(*b, 0), (std::vector<double>{1.0, 2.0}));
    a->CopyFrom(b.get());
    EXPECT_TRUE(a->IsEqual(b.get()));
    const std::string text = "Audio buffers must have the same number of channels, samples and sampling rate.\n";
    for (counted<CAudioBufferImpl> other : {NewBuffer(2, 2), NewBuffer(1, 3), NewBuffer(1, 2, 44100.0)}) {
        EXPECT_EQ(ThrownText([&] { a->Swap(other.get()); }), text);
        EXPECT_EQ(ThrownText([&] { a->CopyFrom(other.get()); }), text);
    }
    // One channel of a temporal data series of the same format.
    counted<CTemporalDataImpl> series = m_services.New<CTemporalDataImpl>("temporal_data");
    counted<CTemporalDataInitInfoImpl> info = m_services.NewInitInfo<CTemporalDataInitInfoImpl>("temporal_data");
    info->SetChannels(2);
    info->SetSamplesPerChannel(2);
    info->SetSamplingRate(48000.0);
    series->Init(info.get());
    series->GetChannelData(1)[0] = 7.0;
    a->SwapChannel(series.get(), 1, 0);
    EXPECT_EQ(Channel(*a, 0), (std::vector<double>{7.0, 0.0}));
    EXPECT_EQ(series->GetChannelData(1)[1], 2.0);
    EXPECT_EQ(ThrownText([&] { a->SwapChannel(series.get(), 2, 0); }), "Invalid channel index");
    EXPECT_EQ(ThrownText([&] { a->SwapChannel(series.get(), 0, 1); }), "The specified channel is not valid.\n");
    EXPECT_EQ(ThrownText([&] { a->SwapChannel(nullptr, 0, 0); }), text);
}

TEST_F(AudioBufferTest, FormsRoundTripAndRefuseOtherShapes)
{
    counted<CAudioBufferInitInfoImpl> info = NewInfo(2, 512, 44100.0);
    EXPECT_EQ(TextOf(*info), "num_channels=2;num_samples=512;sampling_rate=44100");
    counted<CAudioBufferInitInfoImpl> read = NewInfo(0, 0, 0.0);
    ASSERT_TRUE(read->UnserializeFromText(TextOf(*info).c_str()));
    EXPECT_TRUE(read->IsEqual(info.get()));
    read->SetRange(-5.0, 5.0);  // fixed
    double minimum = 0.0;
    read->GetRange(&minimum, nullptr);
    EXPECT_EQ(minimum, -1.0);
    counted<CAudioBufferInitInfoImpl> copy = NewInfo(0, 0, 0.0);
    copy->CopyFrom(info.get());
    EXPECT_EQ(copy->GetNumSamples(), 512);
    EXPECT_EQ(PayloadOf(*info).bytes.size(), 32u);
    for (const char* bad : {"num_channels=2;num_samples=x;sampling_rate=1", "num_channels=2;sampling_rate=1",
                            "num_channels=2;num_samples=99999999999;sampling_rate=1"}) {
        EXPECT_FALSE(read->UnserializeFromText(bad)) << bad;
        EXPECT_TRUE(read->IsEqual(info.get())) << bad;
    }
    for (const std::string& bytes : {std::string(31, '\0'), std::string(33, '\0'), std::string()}) {
        const BlockHolder block(bytes);
        EXPECT_FALSE(read->Unserialize(block.block));
    }

    counted<CAudioBufferImpl> buffer = BufferOf({{0.5, -0.25}, {1.0, kNaN}});
    counted<CAudioBufferImpl> other = NewBuffer(2, 2);
    ASSERT_TRUE(other->UnserializeFromText(TextOf(*buffer).c_str()));
    EXPECT_EQ(PayloadOf(*other).bytes, PayloadOf(*buffer).bytes);
    EXPECT_EQ(PayloadOf(*buffer).bytes.size(), 8u + 4 * 8);
    counted<CAudioBufferImpl> wider = NewBuffer(2, 3);
    const std::string before = PayloadOf(*wider).bytes;
    EXPECT_FALSE(wider->UnserializeFromText(TextOf(*buffer).c_str()));
    EXPECT_EQ(PayloadOf(*wider).bytes, before);
    EXPECT_FALSE(m_services.New<CAudioBufferImpl>("audio_buffer")->Unserialize(nullptr));
}

}  // namespace audio_buffer_test
}  // namespace Qev
