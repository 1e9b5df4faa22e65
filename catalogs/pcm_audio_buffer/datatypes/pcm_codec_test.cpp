// The codecs: the reads and writes of each format at their worked values and
// at the limits (saturation beside the in-range rows), every pair of the six
// formats converted and read back, channel matching, the refused formats, the
// two shifts against the generic path, and equal formats kept as they are.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/pcm_audio_buffer/datatypes/pcm_codec.h"
#include "kernel/datatypes/test_support.h"
#include "qev/IAudioBuffer.h"

namespace Qev::PCMAudioBuffer {
namespace pcm_codec_test {

using Bytes = std::vector<std::uint8_t>;
using testing::ThrownText;

const std::int32_t kSupported[] = {PCM_FORMAT_8U, PCM_FORMAT_16S, PCM_FORMAT_24S,
                                   PCM_FORMAT_24PS, PCM_FORMAT_32S, PCM_FORMAT_32F};
const std::int32_t kRefused[] = {PCM_FORMAT_8S, PCM_FORMAT_16U, PCM_FORMAT_24U, PCM_FORMAT_24PU, PCM_FORMAT_32U};

int BytesOf(std::int32_t format) { return (GetBitsPerSample(format) + 7) / 8; }

template <class T>
Bytes BytesOfValue(T value)
{
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

Bytes Written(std::int32_t format, double x)
{
    Bytes bytes(static_cast<std::size_t>(BytesOf(format)));
    CreateCodec(format)->WriteSample(bytes.data(), 0, 0, x, 1);
    return bytes;
}

double Read(std::int32_t format, const Bytes& bytes) { return CreateCodec(format)->ReadSample(bytes.data(), 0, 0, 1); }

TEST(PCMCodecTest, ReadsGiveTheTableDoubles)
{
    struct Case {
        std::int32_t format;
        Bytes stored;
        double expected;
    };
    const Case cases[] = {
        {PCM_FORMAT_16S, BytesOfValue<std::int16_t>(-32768), -1.0},
        {PCM_FORMAT_16S, BytesOfValue<std::int16_t>(32767), 1.0},
        {PCM_FORMAT_16S, BytesOfValue<std::int16_t>(0), 1.5259021896696368e-05},
        {PCM_FORMAT_32S, BytesOfValue<std::int32_t>(1 << 30), 0.5},
        {PCM_FORMAT_24S, BytesOfValue<std::int32_t>(1 << 30), 0.500000000349246},
        {PCM_FORMAT_8U, {0}, -1.0},
        {PCM_FORMAT_8U, {255}, 1.0},
        {PCM_FORMAT_24PS, {0xFF, 0xFF, 0x7F}, 0.99999988125637174},  // (2^31 - 256) through the 24s reader
        {PCM_FORMAT_24PS, {0x00, 0x00, 0x80}, -1.0},
        {PCM_FORMAT_32F, BytesOfValue(0.25f), 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // 16 significant digits: the 24s value is given to 15.
        EXPECT_NEAR(Read(c.format, c.stored), c.expected, 1e-15);
    }
    EXPECT_EQ(Read(PCM_FORMAT_32S, BytesOfValue<std::int32_t>(1 << 30)), 0.5);
    EXPECT_EQ(Read(PCM_FORMAT_16S, BytesOfValue<std::int16_t>(0)), 1.5259021896696368e-05);
}

TEST(PCMCodecTest, WritesGiveTheTableBytesAndSaturateBeyondFullScale)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t format;
        double x;
        Bytes expected;
    };
    const Case cases[] = {
        // 8u clamps first.
        {PCM_FORMAT_8U, 1.0, {255}},
        {PCM_FORMAT_8U, -1.0, {0}},
        {PCM_FORMAT_8U, 0.0, {127}},
        {PCM_FORMAT_8U, 2.5, {255}},
        {PCM_FORMAT_8U, -7.0, {0}},
        // 16s in range, then beyond.
        {PCM_FORMAT_16S, 0.5, BytesOfValue<std::int16_t>(16383)},
        {PCM_FORMAT_16S, 1.0, BytesOfValue<std::int16_t>(32767)},
        {PCM_FORMAT_16S, -1.0, BytesOfValue<std::int16_t>(-32767)},
        {PCM_FORMAT_16S, 1.5, BytesOfValue<std::int16_t>(32767)},
        {PCM_FORMAT_16S, -1.5, BytesOfValue<std::int16_t>(-32768)},
        {PCM_FORMAT_16S, kNaN, BytesOfValue<std::int16_t>(0)},
        // 24s and 32s on the full 32-bit container.
        {PCM_FORMAT_24S, 1.0, BytesOfValue(kMax)},
        {PCM_FORMAT_24S, -1.0, BytesOfValue(kMin)},
        {PCM_FORMAT_24S, 1.5, BytesOfValue(kMax)},
        {PCM_FORMAT_24S, -1.5, BytesOfValue(kMin)},
        {PCM_FORMAT_32S, 1.0, BytesOfValue(kMax)},
        {PCM_FORMAT_32S, -1.0, BytesOfValue(kMin)},
        {PCM_FORMAT_32S, 0.0, BytesOfValue<std::int32_t>(0)},
        {PCM_FORMAT_32S, 1.5, BytesOfValue(kMax)},
        {PCM_FORMAT_32S, -1.5, BytesOfValue(kMin)},
        {PCM_FORMAT_32S, 1e300, BytesOfValue(kMax)},
        // 24ps: exactly three bytes, low byte first.
        {PCM_FORMAT_24PS, 1.0, {0xFF, 0xFF, 0x7F}},
        {PCM_FORMAT_24PS, -1.0, {0x00, 0x00, 0x80}},
        {PCM_FORMAT_24PS, 1.5, {0xFF, 0xFF, 0x7F}},
        {PCM_FORMAT_24PS, -1.5, {0x00, 0x00, 0x80}},
        {PCM_FORMAT_32F, 0.1, BytesOfValue(0.1f)},
        {PCM_FORMAT_32F, 1.5, BytesOfValue(1.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << ", x " << c.x);
        EXPECT_EQ(Written(c.format, c.x), c.expected);
    }
}

// Frames of one format holding the values written from xs.
Bytes FramesOf(std::int32_t format, const std::vector<double>& xs)
{
    Bytes bytes(xs.size() * static_cast<std::size_t>(BytesOf(format)));
    auto codec = CreateCodec(format);
    for (std::size_t i = 0; i < xs.size(); ++i)
        codec->WriteSample(bytes.data(), static_cast<std::int32_t>(i), 0, xs[i], 1);
    return bytes;
}

double Step(std::int32_t format)
{
    switch (format) {
    case PCM_FORMAT_8U: return 2.0 / 255.0;
    case PCM_FORMAT_16S: return 2.0 / 65535.0;
    case PCM_FORMAT_24PS: return 2.0 / 16777215.0;
    case PCM_FORMAT_32F: return 1e-7;
    default: return 2.0 / 4294967295.0;
    }
}

// The writers truncate and the readers of 16s, 24s and 24ps are not their
// exact inverses (32767 against 65535 / 2), so a value may land up to one and
// a quarter steps away: the bound is two steps of the coarser format.
TEST(PCMCodecTest, EveryPairOfTheSixFormatsReadsBackWithinTwoStepsOfTheCoarserFormat)
{
    const std::vector<double> xs = {-1.0, -0.75, -0.5, -0.1, 0.0, 0.001, 0.25, 0.5, 0.9, 1.0};
    constexpr std::int32_t kChannels = 2;  // the values as 5 stereo frames
    const auto frames = static_cast<std::int32_t>(xs.size()) / kChannels;
    for (std::int32_t a : kSupported) {
        const Bytes source = FramesOf(a, xs);
        auto readA = CreateCodec(a);
        for (std::int32_t b : kSupported) {
            SCOPED_TRACE(::testing::Message() << a << " -> " << b);
            Bytes destination(xs.size() * static_cast<std::size_t>(BytesOf(b)), 0xAB);
            ConvertFrames(a, source.data(), kChannels, frames, b, destination.data(), kChannels);
            if (a == b) {
                EXPECT_EQ(destination, source);  // bit-exact
                continue;
            }
            auto readB = CreateCodec(b);
            const double tolerance = 2.0 * std::max(Step(a), Step(b));
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(xs.size()); ++i)
                EXPECT_NEAR(readB->ReadSample(destination.data(), i, 0, 1), readA->ReadSample(source.data(), i, 0, 1),
                            tolerance)
                    << "sample " << i;
        }
    }
}

TEST(PCMCodecTest, ChannelsAreMatchedBetweenCounts)
{
    // Two 16s frames of (L, R) = (0.5, -0.5), (0.25, -0.25).
    const Bytes stereo = FramesOf(PCM_FORMAT_16S, {0.5, -0.5, 0.25, -0.25});
    auto read16 = CreateCodec(PCM_FORMAT_16S);
    std::vector<float> three(6, 9.0f);
    ConvertFrames(PCM_FORMAT_16S, stereo.data(), 2, 2, PCM_FORMAT_32F, three.data(), 3);
    for (int f = 0; f < 2; ++f) {
        EXPECT_FLOAT_EQ(three[f * 3 + 0], static_cast<float>(read16->ReadSample(stereo.data(), f, 0, 2)));
        EXPECT_FLOAT_EQ(three[f * 3 + 1], static_cast<float>(read16->ReadSample(stereo.data(), f, 1, 2)));
        EXPECT_EQ(three[f * 3 + 2], 0.0f);
    }
    std::vector<float> one(2, 9.0f);
    ConvertFrames(PCM_FORMAT_16S, stereo.data(), 2, 2, PCM_FORMAT_32F, one.data(), 1);
    EXPECT_FLOAT_EQ(one[0], static_cast<float>(read16->ReadSample(stereo.data(), 0, 0, 2)));
    EXPECT_FLOAT_EQ(one[1], static_cast<float>(read16->ReadSample(stereo.data(), 1, 0, 2)));
    // The 8u silence of a channel the source lacks is the write of 0.0.
    Bytes eight(6, 0xAB);
    ConvertFrames(PCM_FORMAT_16S, stereo.data(), 2, 2, PCM_FORMAT_8U, eight.data(), 3);
    EXPECT_EQ(eight[2], 127);
    EXPECT_EQ(eight[5], 127);
}

TEST(PCMCodecTest, TheFiveUnsupportedFormatsAreUnimplementedBothWays)
{
    Bytes source(64), destination(64);
    for (std::int32_t own : kSupported)
        for (std::int32_t other : kRefused) {
            SCOPED_TRACE(::testing::Message() << own << " / " << other);
            auto codec = CreateCodec(own);
            EXPECT_EQ(ThrownText([&] { codec->Export(other, source.data(), 1, 4, destination.data(), 1); }),
                      "Unimplemented");
            EXPECT_EQ(ThrownText([&] { codec->Import(other, source.data(), 1, 4, destination.data(), 1); }),
                      "Unimplemented");
        }
    for (std::int32_t refused : {1, 2, 4, 6, 8, 11, -1})
        EXPECT_EQ(ThrownText([&] { CreateCodec(refused); }),
                  "PCM format not supported yet (only 8u, 16s, 24s, 24ps, 32s and 32f are currently supported)");
}

TEST(PCMCodecTest, ZeroFramesDoNothing)
{
    for (std::int32_t a : kSupported)
        for (std::int32_t b : kSupported) {
            Bytes destination(8, 0xAB);
            EXPECT_EQ(ThrownText([&] { ConvertFrames(a, nullptr, 2, 0, b, destination.data(), 2); }), "");
            EXPECT_EQ(destination, Bytes(8, 0xAB));
        }
}

TEST(PCMCodecTest, TheShiftsDifferFromTheGenericPathAsSpecified)
{
    const std::vector<std::int16_t> s16 = {-32768, -100, -1, 0, 1, 12345, 32767, 7};
    std::vector<std::int32_t> shifted(s16.size()), generic(s16.size());
    ConvertFrames(PCM_FORMAT_16S, s16.data(), 2, 4, PCM_FORMAT_32S, shifted.data(), 2);
    ConvertFramesGeneric(PCM_FORMAT_16S, s16.data(), 2, 4, PCM_FORMAT_32S, generic.data(), 2);
    for (std::size_t i = 0; i < s16.size(); ++i) {
        EXPECT_EQ(shifted[i], s16[i] * 65536) << i;
        EXPECT_EQ(generic[i], static_cast<std::int32_t>(std::trunc(
                                  ((s16[i] + 32768) * (2.0 / 65535.0) - 1.0 + 1.0) * 0.5 * 4294967295.0 - 2147483648.0)))
            << i;
    }
    EXPECT_EQ(generic[3], 32768);  // 0 lands off centre through the normalised double

    // The same mapping with other channel counts (per sample): the extra channel is 0.
    std::vector<std::int32_t> three(6, 99);
    ConvertFrames(PCM_FORMAT_16S, s16.data(), 2, 2, PCM_FORMAT_32S, three.data(), 3);
    EXPECT_EQ(three, (std::vector<std::int32_t>{-32768 * 65536, -100 * 65536, 0, -65536, 0, 0}));

    const Bytes packed = {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
    std::vector<std::int32_t> wide(4), wideGeneric(4);
    ConvertFrames(PCM_FORMAT_24PS, packed.data(), 1, 4, PCM_FORMAT_32S, wide.data(), 1);
    ConvertFramesGeneric(PCM_FORMAT_24PS, packed.data(), 1, 4, PCM_FORMAT_32S, wideGeneric.data(), 1);
    EXPECT_EQ(wide, (std::vector<std::int32_t>{8388607 * 256, -8388608 * 256, 256, -256}));
    for (std::size_t i = 0; i < wide.size(); ++i)
        EXPECT_NEAR(wideGeneric[i], wide[i], 256.0) << i;
}

TEST(PCMCodecTest, EqualFormatsKeepTheSamplesWhereTheGenericPathDrifts)
{
    const std::vector<std::int16_t> s16 = {-32768, -100, -1, 0, 32767, 5};
    std::vector<std::int16_t> copied(s16.size()), drifted(s16.size());
    ConvertFrames(PCM_FORMAT_16S, s16.data(), 1, 6, PCM_FORMAT_16S, copied.data(), 1);
    ConvertFramesGeneric(PCM_FORMAT_16S, s16.data(), 1, 6, PCM_FORMAT_16S, drifted.data(), 1);
    EXPECT_EQ(copied, s16);
    EXPECT_EQ(drifted, (std::vector<std::int16_t>{-32767, -99, 0, 0, 32767, 5}));

    const Bytes u8 = {0, 1, 2, 5, 128, 132, 244, 255};
    Bytes copied8(u8.size()), drifted8(u8.size());
    ConvertFrames(PCM_FORMAT_8U, u8.data(), 2, 4, PCM_FORMAT_8U, copied8.data(), 2);
    ConvertFramesGeneric(PCM_FORMAT_8U, u8.data(), 2, 4, PCM_FORMAT_8U, drifted8.data(), 2);
    EXPECT_EQ(copied8, u8);
    EXPECT_EQ(drifted8, (Bytes{0, 0, 1, 4, 128, 131, 243, 255}));

    // Other channel counts: the shared channels copied, the extra one silent.
    std::vector<std::int16_t> widened(9, 77);
    ConvertFrames(PCM_FORMAT_16S, s16.data(), 2, 3, PCM_FORMAT_16S, widened.data(), 3);
    EXPECT_EQ(widened, (std::vector<std::int16_t>{-32768, -100, 0, -1, 0, 0, 32767, 5, 0}));
}

}  // namespace pcm_codec_test
}  // namespace Qev::PCMAudioBuffer
