// Both PCM buffers and their init infos: defaults and blocks, Init refusals
// and sizes, channel access, the conversions between buffers and through the
// interface (range placement for every format), swaps and copies, the memory
// face's copies, the stored forms, and the refusals in front of the
// arithmetic and the mixes.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/pcm_audio_buffer/testing/pcm_fixture.h"
#include "kernel/datatypes/test_support.h"

namespace Qev {
namespace pcm_audio_buffer_test {

using testing::BlockHolder;
using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kNotSupported =
    "PCM format not supported yet (only 8u, 16s, 24s, 24ps, 32s and 32f are currently supported)";
const std::int32_t kSupported[] = {PCM_FORMAT_8U, PCM_FORMAT_16S, PCM_FORMAT_24S,
                                   PCM_FORMAT_24PS, PCM_FORMAT_32S, PCM_FORMAT_32F};

class PCMAudioBufferTest : public ::testing::Test {
protected:
    static Bytes BytesOf(CPCMAudioBufferImpl& buffer)
    {
        const auto* p = static_cast<const std::uint8_t*>(buffer.GetBuffer());
        return Bytes(p, p + buffer.GetSize());
    }
    // Samples 0, 1, 2, ... as bytes, so that every byte differs.
    static void Number(IMemoryBuffer& buffer)
    {
        auto* p = static_cast<std::uint8_t*>(buffer.GetBuffer());
        for (std::uint32_t i = 0; i < buffer.GetSize(); ++i)
            p[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }

    testing::PCMServices m_services;
};

TEST_F(PCMAudioBufferTest, FreshInitInfosHoldTheDefaultsAndTheirBlocks)
{
    counted<CPCMAudioBufferInitInfoImpl> info(dynamic_cast<CPCMAudioBufferInitInfoImpl*>(
        m_services.Get()->CreateDatatypeInitInfo("base", "pcm_audio_buffer")));
    EXPECT_EQ(info->GetSampleRate(), 44100);
    EXPECT_EQ(info->GetChannels(), 2);
    EXPECT_EQ(info->GetSampleFormat(), 3);
    EXPECT_FALSE(info->GetClearBuffer());
    EXPECT_EQ(info->GetNumberOfSamples(), 44100);
    EXPECT_EQ(PayloadOf(*info).bytes.size(), 20u);
    EXPECT_EQ(TextOf(*info), "0x44ac000002000000030000000000000044ac0000");

    counted<CPCMAudioDynamicBufferInitInfoImpl> dynamic(dynamic_cast<CPCMAudioDynamicBufferInitInfoImpl*>(
        m_services.Get()->CreateDatatypeInitInfo("base", "pcm_audio_dynamic_buffer")));
    EXPECT_EQ(PayloadOf(*dynamic).bytes.size(), 16u);
    EXPECT_EQ(TextOf(*dynamic), "0x44ac0000020000000300000000000000");
}

TEST_F(PCMAudioBufferTest, InitInfoBlocksOfAnotherLengthAreRefusedAndPaddingIsIgnored)
{
    counted<CPCMAudioBufferInitInfoImpl> info = m_services.NewInfo(PCM_FORMAT_24PS, 6, 512, 48000);
    const std::string block = PayloadOf(*info).bytes;
    counted<CPCMAudioBufferInitInfoImpl> read = m_services.NewInfo(PCM_FORMAT_16S, 2, 10);
    for (std::size_t size : {0u, 16u, 19u, 21u}) {
        BlockHolder wrong(std::string(block, 0, std::min(size, block.size())) + std::string(size > 20 ? 1 : 0, '\0'));
        EXPECT_FALSE(read->Unserialize(wrong.block)) << size;
        EXPECT_EQ(read->GetNumberOfSamples(), 10);
    }
    std::string padded = block;
    padded[6] = padded[7] = '\xee';
    padded[13] = padded[14] = padded[15] = '\x55';
    padded[12] = '\x01';
    BlockHolder good(padded);
    ASSERT_TRUE(read->Unserialize(good.block));
    EXPECT_EQ(read->GetSampleRate(), 48000);
    EXPECT_EQ(read->GetChannels(), 6);
    EXPECT_EQ(read->GetSampleFormat(), PCM_FORMAT_24PS);
    EXPECT_TRUE(read->GetClearBuffer());
    EXPECT_EQ(read->GetNumberOfSamples(), 512);
    std::string rewritten = PayloadOf(*read).bytes;
    EXPECT_EQ(rewritten.substr(6, 2), std::string(2, '\0'));
    EXPECT_EQ(rewritten.substr(13, 3), std::string(3, '\0'));
    EXPECT_TRUE(read->IsEqual(info.get()));  // the clear flag is not compared

    counted<CPCMAudioDynamicBufferInitInfoImpl> dynamic = m_services.NewDynamicInfo(PCM_FORMAT_32F, 1);
    for (std::size_t size : {15u, 17u, 20u}) {
        BlockHolder wrong(std::string(size, '\0'));
        EXPECT_FALSE(dynamic->Unserialize(wrong.block)) << size;
    }
    // Another kind is a cast error for CopyFrom.
    EXPECT_EQ(ThrownText([&] { dynamic->CopyFrom(info.get()); }), "Invalid type cast.\n");
}

TEST_F(PCMAudioBufferTest, InitRefusesEmptyShapesAndUnsupportedFormats)
{
    struct Case {
        std::int32_t format;
        std::uint16_t channels;
        std::int32_t samples;
        const char* text;
    };
    const Case cases[] = {
        {PCM_FORMAT_16S, 0, 10, "Zero-sized PCM buffer"},
        {PCM_FORMAT_16S, 2, 0, "Zero-sized PCM buffer"},
        {PCM_FORMAT_16S, 2, -4, "Zero-sized PCM buffer"},
        {PCM_FORMAT_8S, 2, 10, kNotSupported},
        {PCM_FORMAT_16U, 2, 10, kNotSupported},
        {PCM_FORMAT_24U, 2, 10, kNotSupported},
        {PCM_FORMAT_24PU, 2, 10, kNotSupported},
        {PCM_FORMAT_32U, 2, 10, kNotSupported},
        {11, 2, 10, "Unsupported PCM format"},
        {-1, 2, 10, "Unsupported PCM format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format << " " << c.channels << " " << c.samples);
        counted<CPCMAudioBufferImpl> buffer = m_services.Buffer(PCM_FORMAT_16S, 2, 4);
        EXPECT_EQ(ThrownText([&] { buffer->Init(m_services.NewInfo(c.format, c.channels, c.samples).get()); }),
                  c.text);
        EXPECT_EQ(buffer->GetSize(), 0u);  // the previous samples are released
        EXPECT_EQ(buffer->GetBuffer(), nullptr);
    }
    EXPECT_EQ(ThrownText([&] { m_services.NewInfo(11, 2, 10)->GetBitsPerSample(); }), "Unsupported PCM format");
    EXPECT_EQ(ThrownText([&] { m_services.NewInfo(11, 2, 10)->GetValidBitsPerSample(); }), "Unsupported PCM format");
    EXPECT_EQ(ThrownText([&] {
                  m_services.NewDynamicBuffer()->Init(m_services.NewDynamicInfo(PCM_FORMAT_32U, 2).get());
              }),
              kNotSupported);
}

TEST_F(PCMAudioBufferTest, SizesFollowStorageBits)
{
    struct Case {
        std::int32_t format;
        std::uint32_t bytes;
        std::int32_t bits, validBits;
    };
    const Case cases[] = {
        {PCM_FORMAT_8U, 20, 8, 8},    {PCM_FORMAT_16S, 40, 16, 16}, {PCM_FORMAT_24S, 80, 32, 24},
        {PCM_FORMAT_24PS, 60, 24, 24}, {PCM_FORMAT_32S, 80, 32, 32}, {PCM_FORMAT_32F, 80, 32, 32},
    };
    for (const Case& c : cases) {
        counted<CPCMAudioBufferImpl> buffer = m_services.Buffer(c.format, 2, 10);
        EXPECT_EQ(buffer->GetSize(), c.bytes) << c.format;
        auto& info = dynamic_cast<IPCMAudioBufferInitInfo&>(*buffer->GetInitInfo());
        EXPECT_EQ(info.GetBitsPerSample(), c.bits);
        EXPECT_EQ(info.GetValidBitsPerSample(), c.validBits);
    }
}

TEST_F(PCMAudioBufferTest, ChannelAccessOutsideTheChannelsReadsZerosAndWritesNothing)
{
    counted<CPCMAudioBufferImpl> buffer = m_services.Buffer(PCM_FORMAT_24PS, 3, 4);
    Number(*buffer);
    const Bytes before = BytesOf(*buffer);
    for (std::int32_t channel : {-1, 3, 100}) {
        Bytes out(12, 0xAB);
        buffer->GetChannel(channel, out.data());
        EXPECT_EQ(out, Bytes(12, 0)) << channel;
        const Bytes in(12, 0x5A);
        buffer->SetChannel(channel, in.data());
        EXPECT_EQ(BytesOf(*buffer), before) << channel;
    }
    // Channel 1, frames 1 to 2: the raw three-byte samples.
    Bytes two(6, 0xAB);
    buffer->GetChannel(1, two.data(), 1, 3);
    EXPECT_EQ(Bytes(two.begin(), two.begin() + 3), Bytes(before.begin() + 12, before.begin() + 15));
    EXPECT_EQ(Bytes(two.begin() + 3, two.end()), Bytes(before.begin() + 21, before.begin() + 24));
    // A null source silences the channel's bytes only.
    buffer->SetChannel(1, nullptr);
    const Bytes after = BytesOf(*buffer);
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], (i / 3) % 3 == 1 ? 0 : before[i]) << i;
    EXPECT_EQ(ThrownText([&] { buffer->GetChannel(0, two.data(), 2, 5); }), "Invalid frame range of a PCM buffer.\n");
}

TEST_F(PCMAudioBufferTest, ConvertFromChecksSizeBeforeRateAndConvertsAcrossFormats)
{
    counted<CPCMAudioBufferImpl> target = m_services.Buffer(PCM_FORMAT_32F, 3, 4, 44100);
    EXPECT_EQ(ThrownText([&] { target->ConvertFrom(m_services.Buffer(PCM_FORMAT_16S, 2, 5, 48000).get()); }),
              "CPCMAudioBufferImpl::ConvertFrom -- pcm buffer must have the same size.\n");
    EXPECT_EQ(ThrownText([&] { target->ConvertFrom(m_services.Buffer(PCM_FORMAT_16S, 2, 4, 48000).get()); }),
              "CPCMAudioBufferImpl::ConvertFrom -- sample rate conversion not supported yet.\n");
    EXPECT_EQ(ThrownText([&] { target->ConvertFrom(m_services.DynamicBuffer(PCM_FORMAT_16S, 2).get()); }),
              "Datatypes are not compatible as they have different ClassIDs.\n");

    counted<CPCMAudioBufferImpl> source = m_services.Buffer(PCM_FORMAT_16S, 2, 4, 44100);
    for (std::int32_t f = 0; f < 4; ++f)
        for (std::int32_t c = 0; c < 2; ++c)
            source->SetSample(f, c, 0.25 * f - 0.5 * c, 2);
    source->ConvertTo(target.get());
    for (std::int32_t f = 0; f < 4; ++f) {
        for (std::int32_t c = 0; c < 2; ++c)
            EXPECT_FLOAT_EQ(static_cast<float>(target->GetSample(f, c, 3)),
                            static_cast<float>(source->GetSample(f, c, 2)));
        EXPECT_EQ(target->GetSample(f, 2, 3), 0.0);
    }
    EXPECT_EQ(ThrownText([&] { target->ConvertFromPCMBuffer(source->GetBuffer(), 11, 2); }),
              "CPCMConversionImpl<T>::ConvertFromPCMBuffer -- unknown source sample format.\n");
    EXPECT_EQ(ThrownText([&] { target->ConvertFromPCMBuffer(source->GetBuffer(), PCM_FORMAT_24PU, 2); }),
              "Unimplemented");
}

TEST_F(PCMAudioBufferTest, TheUnsupportedFormatsAreUnimplementedThroughTheInterface)
{
    counted<CPCMAudioBufferImpl> buffer = m_services.Buffer(PCM_FORMAT_16S, 2, 4);
    IPCMConversion& conversion = *buffer;
    Bytes memory(64);
    const std::vector<std::function<void()>> calls = {
        [&] { conversion.ConvertTo8s(memory.data(), 2); },     [&] { conversion.ConvertTo16u(memory.data(), 0, 2, 2); },
        [&] { conversion.ConvertTo24u(memory.data(), 2); },    [&] { conversion.ConvertTo24pu(memory.data(), 2); },
        [&] { conversion.ConvertTo32u(memory.data(), 2); },    [&] { conversion.ConvertFrom8s(memory.data(), 2); },
        [&] { conversion.ConvertFrom32u(memory.data(), 0, 1, 2); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(ThrownText(call), "Unimplemented");
}

// P4: the range form of every ConvertFrom<F> writes from the start frame on.
TEST_F(PCMAudioBufferTest, RangeImportsWriteFromTheStartFrameForEveryFormat)
{
    for (std::int32_t format : kSupported) {
        SCOPED_TRACE(format);
        counted<CPCMAudioBufferImpl> buffer = m_services.Buffer(format, 1, 6);
        buffer->Fill(0);
        const Bytes before = BytesOf(*buffer);
        const std::vector<float> source = {0.5f, -0.5f};
        buffer->ConvertFrom32f(source.data(), 2, 4, 1);
        const double step = format == PCM_FORMAT_8U ? 2.0 / 255.0 : 1e-4;
        EXPECT_NEAR(buffer->GetSample(2, 0, 1), 0.5, step);
        EXPECT_NEAR(buffer->GetSample(3, 0, 1), -0.5, step);
        const Bytes after = BytesOf(*buffer);
        const std::size_t b = after.size() / 6;
        EXPECT_EQ(Bytes(after.begin(), after.begin() + 2 * b), Bytes(before.begin(), before.begin() + 2 * b));
        EXPECT_EQ(Bytes(after.begin() + 4 * b, after.end()), Bytes(before.begin() + 4 * b, before.end()));
        // ConvertTo of a range reads from its start frame.
        std::vector<float> out(2);
        buffer->ConvertTo32f(out.data(), 2, 4, 1);
        EXPECT_NEAR(out[0], 0.5, step);
        EXPECT_NEAR(out[1], -0.5, step);
        EXPECT_EQ(ThrownText([&] { buffer->ConvertFrom32f(source.data(), 5, 7, 1); }),
                  "Invalid frame range of a PCM buffer.\n");
        // An empty range converts nothing, wherever it lies.
        EXPECT_EQ(ThrownText([&] { buffer->ConvertTo32f(out.data(), -100, -300, 1); }), "");
        EXPECT_EQ(ThrownText([&] { buffer->ConvertFrom32f(source.data(), 90, 90, 1); }), "");
        EXPECT_EQ(BytesOf(*buffer), after);
    }
}

TEST_F(PCMAudioBufferTest, SwapAndCopyFromIgnoreTheClearFlagAndRefuseOtherShapes)
{
    counted<CPCMAudioBufferImpl> a = m_services.Buffer(PCM_FORMAT_16S, 2, 4);
    counted<CPCMAudioBufferImpl> b = m_services.NewBuffer();
    counted<CPCMAudioBufferInitInfoImpl> clearing = m_services.NewInfo(PCM_FORMAT_16S, 2, 4);
    clearing->SetClearBuffer(true);
    b->Init(clearing.get());
    Number(*a);
    const Bytes numbered = BytesOf(*a);
    b->CopyFrom(a.get());
    EXPECT_EQ(BytesOf(*b), numbered);
    b->Fill(0x11);
    a->Swap(b.get());
    EXPECT_EQ(BytesOf(*a), Bytes(16, 0x11));
    EXPECT_EQ(BytesOf(*b), numbered);
    EXPECT_TRUE(dynamic_cast<IPCMAudioBufferInitInfo&>(*a->GetInitInfo()).GetClearBuffer());

    counted<CPCMAudioBufferImpl> other = m_services.Buffer(PCM_FORMAT_16S, 1, 8);
    EXPECT_EQ(ThrownText([&] { a->Swap(other.get()); }), "Cannot swap with incompatible PCM Audio Buffer");
    EXPECT_EQ(ThrownText([&] { a->CopyFrom(other.get()); }), "Cannot swap with incompatible PCM Audio Buffer");
    EXPECT_EQ(BytesOf(*a), Bytes(16, 0x11));

    counted<CPCMAudioDynamicBufferImpl> d1 = m_services.DynamicBuffer(PCM_FORMAT_8U, 2);
    counted<CPCMAudioDynamicBufferImpl> d2 = m_services.NewDynamicBuffer();
    counted<CPCMAudioDynamicBufferInitInfoImpl> dynamicClearing = m_services.NewDynamicInfo(PCM_FORMAT_8U, 2);
    dynamicClearing->SetClearBuffer(true);
    d2->Init(dynamicClearing.get());
    d1->SetNumberOfSamples(3);
    d1->SetLeadInSamples(1);
    d1->SetLeadOutSamples(2);
    Number(*d1);
    d2->CopyFrom(d1.get());
    EXPECT_EQ(d2->GetNumberOfSamples(), 3);
    EXPECT_EQ(d2->GetLeadInSamples(), 1);
    EXPECT_EQ(d2->GetLeadOutSamples(), 2);
    EXPECT_EQ(std::memcmp(d2->GetBuffer(), d1->GetBuffer(), 6), 0);
    d2->SetNumberOfSamples(5);
    d1->Swap(d2.get());
    EXPECT_EQ(d1->GetNumberOfSamples(), 5);
    EXPECT_EQ(d2->GetNumberOfSamples(), 3);
    EXPECT_EQ(d1->GetSize(), 10u);
}

TEST_F(PCMAudioBufferTest, TheDynamicBufferStartsEmptyAndResizes)
{
    counted<CPCMAudioDynamicBufferImpl> buffer = m_services.DynamicBuffer(PCM_FORMAT_24PS, 2);
    EXPECT_EQ(buffer->GetNumberOfSamples(), 0);
    EXPECT_EQ(buffer->GetBuffer(), nullptr);
    EXPECT_EQ(buffer->GetSize(), 0u);
    buffer->SetNumberOfSamples(10);
    EXPECT_EQ(buffer->GetSize(), 60u);
    EXPECT_NE(buffer->GetBuffer(), nullptr);
    buffer->SetNumberOfSamples(0);
    EXPECT_EQ(buffer->GetSize(), 0u);
    EXPECT_EQ(buffer->GetBuffer(), nullptr);

    // ConvertFrom takes the source's length; another rate is refused.
    counted<CPCMAudioDynamicBufferImpl> source = m_services.DynamicBuffer(PCM_FORMAT_16S, 1);
    source->SetNumberOfSamples(3);
    for (std::int32_t f = 0; f < 3; ++f)
        source->SetSample(f, 0, 0.5, 1);
    buffer->ConvertFrom(source.get());
    EXPECT_EQ(buffer->GetNumberOfSamples(), 3);
    EXPECT_NEAR(buffer->GetSample(2, 0, 2), source->GetSample(2, 0, 1), 2.0 / 65535.0);
    EXPECT_NEAR(buffer->GetSample(2, 1, 2), 0.0, 1e-6);
    EXPECT_EQ(ThrownText([&] { buffer->ConvertFrom(m_services.DynamicBuffer(PCM_FORMAT_16S, 1, 8000).get()); }),
              "CPCMAudioDynamicBufferImpl::ConvertFrom -- sample rate conversion not supported yet.\n");
    buffer->Done();
    EXPECT_EQ(buffer->GetBuffer(), nullptr);
    // No IArithOp face.
    EXPECT_EQ(dynamic_cast<IArithOp*>(static_cast<IDatatype*>(buffer.get())), nullptr);
}

// P1: the memory face copies min(length, size) bytes.
TEST_F(PCMAudioBufferTest, MemoryCopiesTakeTheShorterOfLengthAndSize)
{
    counted<CPCMAudioBufferImpl> buffer = m_services.Buffer(PCM_FORMAT_16S, 2, 4);  // 16 bytes
    buffer->Fill(0x22);
    const Bytes in(40, 0x77);
    buffer->CopyFromBuffer(in.data(), 6);
    EXPECT_EQ(BytesOf(*buffer), (Bytes{0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22,
                                       0x22, 0x22, 0x22}));
    Bytes out(40, 0x99);
    buffer->CopyToBuffer(out.data(), 3);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0x77, 0x77, 0x77, 0x99}));
    buffer->CopyToBuffer(out.data(), 40);
    EXPECT_EQ(Bytes(out.begin() + 14, out.begin() + 18), (Bytes{0x22, 0x22, 0x99, 0x99}));
    buffer->CopyFromBuffer(in.data(), 40);
    EXPECT_EQ(BytesOf(*buffer), Bytes(16, 0x77));
    EXPECT_EQ(ThrownText([&] { buffer->SetSize(8); }), "The size of a PCM buffer follows its init info.\n");
}

TEST_F(PCMAudioBufferTest, BothBuffersReadBackTheirDefaultText)
{
    for (std::int32_t format : kSupported) {
        SCOPED_TRACE(format);
        counted<CPCMAudioBufferImpl> buffer = m_services.Buffer(format, 2, 5);
        Number(*buffer);
        const std::string text = TextOf(*buffer);
        ASSERT_EQ(text.substr(0, 2), "0x");
        counted<CPCMAudioBufferImpl> read = m_services.Buffer(format, 2, 5);
        ASSERT_TRUE(read->UnserializeFromText(text.c_str()));
        EXPECT_EQ(BytesOf(*read), BytesOf(*buffer));
        EXPECT_TRUE(read->IsEqual(buffer.get()));

        counted<CPCMAudioDynamicBufferImpl> dynamic = m_services.DynamicBuffer(format, 2);
        dynamic->SetNumberOfSamples(5);
        dynamic->CopyFromBuffer(buffer->GetBuffer(), buffer->GetSize());
        counted<CPCMAudioDynamicBufferImpl> readDynamic = m_services.DynamicBuffer(format, 2);
        ASSERT_TRUE(readDynamic->UnserializeFromText(TextOf(*dynamic).c_str()));
        EXPECT_EQ(readDynamic->GetNumberOfSamples(), 5);
        EXPECT_EQ(std::memcmp(readDynamic->GetBuffer(), buffer->GetBuffer(), buffer->GetSize()), 0);
    }
    // A block of 19 or 21 bytes does not fit a 20-byte buffer.
    counted<CPCMAudioBufferImpl> twenty = m_services.Buffer(PCM_FORMAT_16S, 2, 5);
    for (std::size_t size : {19u, 21u}) {
        BlockHolder block(std::string(size, '\x01'));
        EXPECT_FALSE(twenty->Unserialize(block.block)) << size;
    }
    EXPECT_FALSE(twenty->UnserializeFromText("0x0g"));
    EXPECT_FALSE(twenty->UnserializeFromText("1234"));
}

TEST_F(PCMAudioBufferTest, ArithmeticOperandsAndMixSourcesOfAnotherShapeAreRefusedFirst)
{
    counted<CPCMAudioBufferImpl> buffer = m_services.Buffer(PCM_FORMAT_16S, 2, 4);
    Number(*buffer);
    const Bytes before = BytesOf(*buffer);
    const std::string operandText =
        "PCM buffer operands must have the same sample format, number of channels and number of samples.\n";
    const counted<CPCMAudioBufferImpl> others[] = {
        m_services.Buffer(PCM_FORMAT_32F, 2, 4),
        m_services.Buffer(PCM_FORMAT_16S, 1, 8),
        m_services.Buffer(PCM_FORMAT_16S, 2, 5),
    };
    for (const auto& other : others) {
        IArithOp& arith = *buffer;
        EXPECT_EQ(ThrownText([&] { arith.Add(other.get()); }), operandText);
        EXPECT_EQ(ThrownText([&] { arith.Max(other.get()); }), operandText);
        EXPECT_EQ(ThrownText([&] { buffer->Mix(other.get(), nullptr); }).substr(0, 22), "A PCM mix source must ");
        EXPECT_EQ(BytesOf(*buffer), before);
    }
    EXPECT_EQ(ThrownText([&] { buffer->Add(m_services.DynamicBuffer(PCM_FORMAT_16S, 2).get()); }),
              "Datatypes are not compatible as they have different ClassIDs.\n");
    EXPECT_EQ(BytesOf(*buffer), before);
    // An operand of the same shape is taken.
    counted<CPCMAudioBufferImpl> same = m_services.Buffer(PCM_FORMAT_16S, 2, 4);
    EXPECT_FALSE(buffer->Max(same.get()));
    EXPECT_EQ(BytesOf(*buffer), before);
}

}  // namespace pcm_audio_buffer_test
}  // namespace Qev
