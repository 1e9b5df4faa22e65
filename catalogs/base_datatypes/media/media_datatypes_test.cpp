// The audio clock, the FFT buffer, the MIDI message and buffer, and raw data:
// Init rules and texts, the consumers' words and entries, copies, swaps and
// the stored forms.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/base_datatypes/media/audio_clock.h"
#include "catalogs/base_datatypes/media/fft_buffer.h"
#include "catalogs/base_datatypes/media/midi.h"
#include "catalogs/base_datatypes/media/midi_buffer.h"
#include "catalogs/base_datatypes/media/raw_data.h"
#include "catalogs/base_datatypes/testing/media_fixture.h"
#include "kernel/datatypes/test_support.h"
#include "qev/ITimeSeries.h"

namespace Qev {
namespace media_datatypes_test {

using testing::BlockHolder;
using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

class MediaDatatypesTest : public ::testing::Test {
protected:
    counted<CFftBufferInitInfoImpl> FftInfo(std::int32_t order, std::int32_t size, std::int32_t hop = 256,
                                            std::int32_t channels = 2, double rate = 44100.0)
    {
        counted<CFftBufferInitInfoImpl> info = m_services.NewInitInfo<CFftBufferInitInfoImpl>("audio_fftbuffer");
        info->SetSamplingRate(rate);
        info->SetOrder(order);
        info->SetFftSize(size);
        info->SetHopSize(hop);
        info->SetWindow(FFT_WINDOW_HANN);
        info->SetNumChannels(channels);
        return info;
    }

    testing::MediaServices m_services;
};

TEST_F(MediaDatatypesTest, TheAudioClockCopiesItsFormatAtInit)
{
    counted<CAudioClockInitInfoImpl> info = m_services.NewInitInfo<CAudioClockInitInfoImpl>("audio_clock");
    info->SetSamplingRate(48000.0);
    info->SetNumSamples(480);
    counted<CAudioClockImpl> clock = m_services.New<CAudioClockImpl>("audio_clock");
    clock->Init(info.get());
    info->SetNumSamples(1);
    EXPECT_EQ(clock->GetSamplingRate(), 48000.0);
    EXPECT_EQ(clock->GetNumSamples(), 480);
    const auto* own = dynamic_cast<IAudioClockInitInfo*>(clock->GetInitInfo());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetNumSamples(), 480);
    EXPECT_EQ(TextOf(*clock->GetInitInfo()), "num_samples=480;sampling_rate=48000");
    // The value is the format: copies and swaps carry it.
    counted<CAudioClockImpl> other = m_services.New<CAudioClockImpl>("audio_clock");
    other->CopyFrom(clock.get());
    EXPECT_EQ(other->GetNumSamples(), 480);
    EXPECT_TRUE(other->IsEqual(clock.get()));
    counted<CAudioClockImpl> slow = m_services.New<CAudioClockImpl>("audio_clock");
    other->Swap(slow.get());
    EXPECT_EQ(other->GetNumSamples(), 0);
    EXPECT_EQ(slow->GetSamplingRate(), 48000.0);
    counted<CAudioClockInitInfoImpl> read = m_services.NewInitInfo<CAudioClockInitInfoImpl>("audio_clock");
    ASSERT_TRUE(read->UnserializeFromText("num_samples=64;sampling_rate=22050.5"));
    EXPECT_EQ(read->GetSamplingRate(), 22050.5);
    EXPECT_FALSE(read->UnserializeFromText("num_samples=64"));
    EXPECT_EQ(read->GetNumSamples(), 64);
    EXPECT_EQ(PayloadOf(*read).bytes.size(), 12u);
}

// Init of the FFT buffer: the consumers' texts, and the size must be 2 to
// the order.
TEST_F(MediaDatatypesTest, TheFftBufferRefusesBadInitInfos)
{
    struct Case {
        std::int32_t order, size, hop, channels;
        double rate;
        const char* text;
    };
    const char* samples = "Number of samples of an audio buffer must be greater than 0.\n";
    const char* sizeForOrder = "The FFT size of an FFT buffer must be 2 to the FFT order.\n";
    const Case cases[] = {
        {9, 0, 256, 2, 44100.0, samples},
        {9, 512, 0, 2, 44100.0, samples},
        {0, 1, 256, 2, 44100.0, samples},
        {9, 500, 256, 2, 44100.0, sizeForOrder},
        {10, 512, 256, 2, 44100.0, sizeForOrder},
        {31, 512, 256, 2, 44100.0, sizeForOrder},
        {40, 512, 256, 2, 44100.0, sizeForOrder},
        {9, 512, 256, 0, 44100.0, "Number of channels of an audio buffer must be greater than 0.\n"},
        {9, 512, 256, 2, 0.0, "Sampling rate of an audio buffer must be greater than 0.\n"},
    };
    for (const Case& c : cases) {
        counted<CFftBufferImpl> fft = m_services.New<CFftBufferImpl>("audio_fftbuffer");
        EXPECT_EQ(ThrownText([&] { fft->Init(FftInfo(c.order, c.size, c.hop, c.channels, c.rate).get()); }), c.text)
            << c.order << " " << c.size;
    }
    counted<CFftBufferImpl> fft = m_services.New<CFftBufferImpl>("audio_fftbuffer");
    fft->Init(FftInfo(9, 512).get());
    EXPECT_EQ(ThrownText([&] { fft->Init(FftInfo(9, 512).get()); }), "Audio buffer has been already initialized.\n");
    EXPECT_EQ(fft->GetOrder(), 9);
    EXPECT_EQ(fft->GetFftSize(), 512);
    EXPECT_EQ(fft->GetHopSize(), 256);
    EXPECT_EQ(fft->GetWindow(), FFT_WINDOW_HANN);
    EXPECT_EQ(fft->GetNumChannels(), 2);
    EXPECT_EQ(fft->GetSamplingRate(), 44100.0);
    const double* spectrum = fft->GetChannelData(1);
    EXPECT_EQ(std::vector<double>(spectrum, spectrum + 512), std::vector<double>(512, 0.0));
    for (std::int32_t bad : {-1, 2})
        EXPECT_EQ(ThrownText([&] { fft->GetChannelData(bad); }), "The specified channel is not valid.\n");
    IDatatype* datatype = fft.get();
    EXPECT_EQ(dynamic_cast<ITimeSeries*>(datatype), nullptr);
}

TEST_F(MediaDatatypesTest, FftBufferFormsCopiesAndSwaps)
{
    counted<CFftBufferInitInfoImpl> info = FftInfo(3, 8, 4, 1, 8000.0);
    EXPECT_EQ(TextOf(*info), "fft_order=3;fft_size=8;hop_size=4;num_channels=1;sampling_rate=8000;window=4");
    counted<CFftBufferInitInfoImpl> read = m_services.NewInitInfo<CFftBufferInitInfoImpl>("audio_fftbuffer");
    ASSERT_TRUE(read->UnserializeFromText(TextOf(*info).c_str()));
    EXPECT_TRUE(read->IsEqual(info.get()));
    EXPECT_EQ(PayloadOf(*read).bytes.size(), 28u);
    EXPECT_FALSE(read->UnserializeFromText("fft_order=3;fft_size=8"));
    counted<CFftBufferImpl> a = m_services.New<CFftBufferImpl>("audio_fftbuffer");
    counted<CFftBufferImpl> b = m_services.New<CFftBufferImpl>("audio_fftbuffer");
    a->Init(info.get());
    b->Init(info.get());
    a->GetChannelData(0)[7] = 2.5;
    b->CopyFrom(a.get());
    EXPECT_EQ(b->GetChannelData(0)[7], 2.5);
    a->GetChannelData(0)[7] = 1.0;
    a->Swap(b.get());
    EXPECT_EQ(a->GetChannelData(0)[7], 2.5);
    counted<CFftBufferImpl> c = m_services.New<CFftBufferImpl>("audio_fftbuffer");
    ASSERT_TRUE((c->Init(FftInfo(4, 16, 4, 1).get()), true));
    EXPECT_EQ(ThrownText([&] { c->CopyFrom(a.get()); }),
              "FFT buffers must have the same number of channels and FFT size.\n");
    EXPECT_FALSE(c->UnserializeFromText(TextOf(*a).c_str()));
    ASSERT_TRUE(b->UnserializeFromText(TextOf(*a).c_str()));
    EXPECT_TRUE(b->IsEqual(a.get()));
}

// The MIDI words as the consumers read them: status in bits 0-7, data 1 in
// 8-15, data 2 in 16-23; channel (status & 15) + 1, type (status >> 4) & 7.
TEST_F(MediaDatatypesTest, MidiMessageWordsAndBytes)
{
    struct Case {
        std::uint8_t status, data1, data2;
        std::uint32_t word;
        std::int32_t channel, type;
    };
    const Case cases[] = {
        {0x90, 60, 127, 0x007F3C90, 1, 1},  // note on, channel 1
        {0x8F, 60, 0, 0x00003C8F, 16, 0},   // note off, channel 16
        {0xB3, 7, 100, 0x006407B3, 4, 3},   // control change
        {0xE0, 0, 64, 0x004000E0, 1, 6},    // pitch bend
        {0xF8, 0, 0, 0x000000F8, 9, 7},     // clock: a system message
    };
    counted<CMidiImpl> midi = m_services.New<CMidiImpl>("midi");
    EXPECT_EQ(midi->GetMessageWord(), 0u);
    for (const Case& c : cases) {
        midi->SetMessage(c.status, c.data1, c.data2);
        EXPECT_EQ(midi->GetMessageWord(), c.word);
        EXPECT_EQ(*midi->GetMessagePtr(), c.word);
        const std::uint8_t* bytes = midi->GetMessageBytes();
        EXPECT_EQ(bytes[0], c.status);
        EXPECT_EQ(bytes[1], c.data1);
        EXPECT_EQ(bytes[2], c.data2);
        EXPECT_EQ(bytes[3], 0);
        EXPECT_EQ(midi->GetChannel(), c.channel);
        EXPECT_EQ(midi->GetMessageType(), c.type);
        counted<CMidiImpl> other = m_services.New<CMidiImpl>("midi");
        other->SetMessage(c.word);
        EXPECT_TRUE(other->IsEqual(midi.get()));
        other->SetMessageBytes(bytes);
        EXPECT_EQ(other->GetData2(), c.data2);
    }
    midi->SetMessageWord(0x11223344);
    EXPECT_EQ(TextOf(*midi), "0x44332211");
    counted<CMidiImpl> read = m_services.New<CMidiImpl>("midi");
    ASSERT_TRUE(read->UnserializeFromText("0x903c7f00"));
    EXPECT_EQ(read->GetMessageWord(), 0x007F3C90u);
    EXPECT_FALSE(read->UnserializeFromText("0x903c7f"));
    EXPECT_FALSE(read->UnserializeFromText("0x903c7f0000"));
    EXPECT_EQ(read->GetMessageWord(), 0x007F3C90u);
    read->Swap(midi.get());
    EXPECT_EQ(read->GetMessageWord(), 0x11223344u);
    EXPECT_EQ(ThrownText([&] { read->SetMessageBytes(nullptr); }), "Null pointer");
}

TEST_F(MediaDatatypesTest, MidiBufferEntriesAndForms)
{
    counted<CMidiBufferImpl> buffer = m_services.New<CMidiBufferImpl>("midibuffer");
    EXPECT_EQ(buffer->GetCount(), 0);
    EXPECT_EQ(buffer->GetAt(0), nullptr);
    buffer->AddMessage(0x007F3C90, 0);
    buffer->Add(0x00003C80, -12);  // readers store offsets that are zero or negative
    buffer->AddEvent(0xB0, 7, 100, 250);
    ASSERT_EQ(buffer->GetCount(), 3);
    EXPECT_EQ(buffer->GetAt(1)->message, 0x00003C80u);
    EXPECT_EQ(buffer->GetAt(1)->time, -12);
    EXPECT_EQ(buffer->GetAt(2)->message, 0x006407B0u);
    const std::uint8_t* event = buffer->GetEvent(2);
    ASSERT_NE(event, nullptr);
    std::int32_t time = 0;
    std::memcpy(&time, event + 4, 4);
    EXPECT_EQ((std::vector<int>{event[0], event[1], event[2], event[3]}), (std::vector<int>{0xB0, 7, 100, 0}));
    EXPECT_EQ(time, 250);
    for (std::int32_t bad : {-1, 3, 1 << 30}) {
        EXPECT_EQ(buffer->GetAt(bad), nullptr);
        EXPECT_EQ(buffer->GetEvent(bad), nullptr);
    }
    counted<CMidiBufferImpl> read = m_services.New<CMidiBufferImpl>("midibuffer");
    ASSERT_TRUE(read->UnserializeFromText(TextOf(*buffer).c_str()));
    EXPECT_TRUE(read->IsEqual(buffer.get()));
    EXPECT_EQ(PayloadOf(*read).bytes.size(), 4u + 3 * 8);
    // A count that the block does not hold is refused before anything is made.
    for (const std::uint32_t count : {4u, 2u, 0xFFFFFFFFu, 0x20000000u}) {
        std::string bytes = PayloadOf(*buffer).bytes;
        std::memcpy(bytes.data(), &count, 4);
        const BlockHolder block(bytes);
        EXPECT_FALSE(read->Unserialize(block.block)) << count;
        EXPECT_EQ(read->GetCount(), 3);
    }
    counted<CMidiBufferImpl> empty = m_services.New<CMidiBufferImpl>("midibuffer");
    read->Swap(empty.get());
    EXPECT_EQ(read->GetCount(), 0);
    EXPECT_EQ(empty->GetCount(), 3);
    empty->Clear();
    EXPECT_EQ(empty->GetCount(), 0);
    EXPECT_EQ(TextOf(*empty), "0x00000000");
}

TEST_F(MediaDatatypesTest, RawDataIsAMemoryBufferOfAnySize)
{
    counted<CRawDataImpl> raw = m_services.New<CRawDataImpl>("raw_data");
    IMemoryBuffer* memory = dynamic_cast<IMemoryBuffer*>(static_cast<IDatatype*>(raw.get()));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetSize(), 0u);
    memory->SetSize(4);
    memory->Fill(0xAB);
    memory->SetSize(6);
    const auto* bytes = static_cast<const std::uint8_t*>(memory->GetBuffer());
    EXPECT_EQ(std::vector<int>(bytes, bytes + 6), (std::vector<int>{0xAB, 0xAB, 0xAB, 0xAB, 0, 0}));
    const std::uint8_t payload[6] = {1, 2, 3, 4, 5, 6};
    memory->CopyFromBuffer(payload, 0);
    std::uint8_t out[6] = {};
    memory->CopyToBuffer(out, 0);
    EXPECT_EQ(std::memcmp(out, payload, 6), 0);
    EXPECT_EQ(TextOf(*raw), "0x010203040506");
    counted<CRawDataImpl> read = m_services.New<CRawDataImpl>("raw_data");
    ASSERT_TRUE(read->UnserializeFromText(TextOf(*raw).c_str()));
    EXPECT_TRUE(read->IsEqual(raw.get()));
    EXPECT_FALSE(read->UnserializeFromText("0x0g"));
    EXPECT_EQ(read->GetSize(), 6u);
    ASSERT_TRUE(read->UnserializeFromText(""));
    EXPECT_EQ(read->GetSize(), 0u);
    read->CopyFrom(raw.get());
    EXPECT_EQ(read->GetSize(), 6u);
    EXPECT_EQ(ThrownText([&] { memory->CopyFromBuffer(nullptr, 0); }), "Null pointer");
}

}  // namespace media_datatypes_test
}  // namespace Qev
