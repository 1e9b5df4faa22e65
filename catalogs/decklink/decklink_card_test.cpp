// The card layer without the kernel: the block's video-mode and pixel-format
// tables against what the simulated card answers, the simulated card's frames
// and tone on its own thread, and the copy of a packet into an audio buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "catalogs/decklink/card_layer.h"
#include "catalogs/decklink/decklink_input.h"
#include "catalogs/decklink/simulated_card.h"

namespace decklink_card_test {

using namespace Qev;
using namespace Qev::decklink;
using namespace std::chrono_literals;

std::shared_ptr<CardInput> SimulatedInput()
{
    auto iterator = CreateSimulatedIterator();
    std::shared_ptr<Card> card;
    EXPECT_EQ(iterator->Next(&card), kOk);
    EXPECT_LT(iterator->Next(&card), 0) << "one card only";
    return card->QueryInput();
}

TEST(DeckLinkTables, FourCharacterCodesPutTheFirstCharacterInTheHighestByte)
{
    EXPECT_EQ(FourCC("pal "), 0x70616C20u);
    EXPECT_EQ(kPixelFormatUYVY, 0x32767579u);
    EXPECT_EQ(kPixelFormatBGRA, 0x42475241u);
}

TEST(DeckLinkTables, EveryVideoModeIsOneTheCardKnowsWithItsFrameSize)
{
    auto input = SimulatedInput();
    const std::vector<DisplayMode> modes = input->DisplayModes();
    ASSERT_EQ(modes.size(), kVideoModes.size());
    for (std::size_t i = 0; i < kVideoModes.size(); ++i) {
        SCOPED_TRACE(kVideoModes[i].label);
        const DisplayMode* found = nullptr;
        for (const DisplayMode& m : modes)
            if (m.code == kVideoModes[i].code) found = &m;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->width, kVideoModes[i].width);
        EXPECT_EQ(found->height, kVideoModes[i].height);
        // The audio of one frame at 48 kHz (within two samples for the rates
        // of 1000/1001); the interlaced HD modes' buffers hold one field's.
        const double perFrame = 48000.0 * static_cast<double>(found->frameDuration) / static_cast<double>(found->timeScale);
        const bool field = i >= 10 && i <= 12;
        EXPECT_NEAR(kVideoModes[i].audioSamples * (field ? 2 : 1), perFrame, 2.0);
        EXPECT_EQ(input->EnableVideoInput(kVideoModes[i].code, kPixelFormatBGRA, 0), kOk);
    }
    for (const DeckLinkPixelFormat& format : kPixelFormats) EXPECT_TRUE(input->SupportsPixelFormat(format.code));
    EXPECT_LT(input->EnableVideoInput(FourCC("none"), kPixelFormatBGRA, 0), 0);
    EXPECT_LT(input->EnableVideoInput(FourCC("pal "), FourCC("v210"), 0), 0);
}

TEST(DeckLinkTables, ValuesOutsideTheTablesAreRuntimeErrors)
{
    EXPECT_STREQ(VideoModeAt(2).label, "PAL 720x576 25fps interlaced");
    EXPECT_EQ(PixelFormatAt(1).colourModel, 9);
    EXPECT_EQ(SampleFormatAt(1).pcmCode, 9);
    EXPECT_THROW(VideoModeAt(22), std::runtime_error);
    EXPECT_THROW(PixelFormatAt(-1), std::runtime_error);
    EXPECT_THROW(SampleFormatAt(2), std::runtime_error);
}

TEST(DeckLinkPacket, OnlyThePacketsFramesAreCopiedAndNeverMoreThanTheBuffer)
{
    struct Case {
        std::int32_t bufferFrames, packetFrames, copied;
    } cases[] = {{8, 3, 3}, {8, 8, 8}, {4, 9, 4}, {8, 0, 0}, {8, -5, 0}};
    for (const Case& c : cases) {
        std::vector<std::int16_t> buffer(static_cast<std::size_t>(c.bufferFrames) * 2, -1);
        std::vector<std::int16_t> packet(static_cast<std::size_t>(std::max(c.packetFrames, 0)) * 2, 7);
        EXPECT_EQ(CopyPacket(buffer.data(), c.bufferFrames, packet.data(), c.packetFrames, 4), c.copied);
        for (std::size_t i = 0; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], i < static_cast<std::size_t>(c.copied) * 2 ? 7 : -1) << i;
    }
}

// A callback that keeps what each frame and packet held.
struct Heard final : InputCallback {
    Result VideoInputFormatChanged() override { return kOk; }
    Result VideoInputFrameArrived(VideoFrame* frame, AudioPacket* packet) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (frame) {
            void* bytes = nullptr;
            frame->GetBytes(&bytes);
            std::uint32_t number = 0;
            std::memcpy(&number, bytes, 4);
            numbers.push_back(number);
            rowBytes = frame->GetRowBytes();
            std::memcpy(&pixel, static_cast<const std::uint8_t*>(bytes) + 50 * 4, 4);
        }
        if (packet) {
            void* bytes = nullptr;
            packet->GetBytes(&bytes);
            frames = packet->GetSampleFrameCount();
            peak = 0;
            const auto* samples = static_cast<const std::int16_t*>(bytes);
            for (std::int32_t i = 0; i < frames * 2; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
        }
        changed.notify_all();
        return kOk;
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::uint32_t> numbers;
    std::int32_t rowBytes = 0, frames = 0, peak = 0;
    std::uint32_t pixel = 0;
};

TEST(DeckLinkSimulatedCard, RaisesNumberedBarsAndTheToneAtTheModesRate)
{
    auto input = SimulatedInput();
    Heard heard;
    ASSERT_EQ(input->SetCallback(&heard), kOk);
    ASSERT_EQ(input->EnableVideoInput(FourCC("pal "), kPixelFormatBGRA, 0), kOk);
    ASSERT_EQ(input->EnableAudioInput(48000, 16, 2), kOk);
    ASSERT_EQ(input->StartStreams(), kOk);
    {
        std::unique_lock<std::mutex> guard(heard.lock);
        ASSERT_TRUE(heard.changed.wait_for(guard, 20s, [&] { return heard.numbers.size() >= 3; }));
    }
    ASSERT_EQ(input->StopStreams(), kOk);
    EXPECT_EQ(heard.numbers[0], 0u);
    EXPECT_EQ(heard.numbers[1], 1u);
    EXPECT_EQ(heard.numbers[2], 2u);
    EXPECT_EQ(heard.rowBytes, 720 * 4);
    EXPECT_EQ(heard.pixel, 0xFFBFBFBFu);  // the first bar, white at 75 %, opaque
    EXPECT_EQ(heard.frames, 1920);
    EXPECT_EQ(heard.peak, kSimulatedTonePeak16);
    // Stopped: no further frame comes (the stop joined the card's thread).
    const std::size_t seen = heard.numbers.size();
    EXPECT_EQ(input->SetCallback(nullptr), kOk);
    EXPECT_EQ(heard.numbers.size(), seen);
}

TEST(DeckLinkLayer, WithoutTheSwitchThereIsNoCardDriver)
{
    ::unsetenv("QEV_DECKLINK_SIMULATED");
    InstallIteratorFactory(nullptr);
    EXPECT_EQ(CreateIterator(), nullptr);
    ::setenv("QEV_DECKLINK_SIMULATED", "1", 1);
    InstallIteratorFactory(nullptr);
    EXPECT_NE(CreateIterator(), nullptr);
    ::unsetenv("QEV_DECKLINK_SIMULATED");
    InstallIteratorFactory(nullptr);
}

}  // namespace decklink_card_test
