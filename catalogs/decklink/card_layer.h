#pragma once
// The capture card layer of the DeckLink catalog: the interfaces the input
// block uses (the card iterator, a card, its input and display modes, and
// the frame-arrived callback with its video frame and audio packet), with
// results as the card's driver gives them (negative = failure). The iterator
// comes from, in this order of choice: a factory a test installed, the
// simulated card (QEV_DECKLINK_SIMULATED=1), else none (no driver: the block
// reports that no iterator could be made).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Qev::decklink {

using Result = std::int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kFail = static_cast<Result>(0x80004005u);
inline constexpr Result kInvalidArgument = static_cast<Result>(0x80070057u);

// A four-character code, its first character in the most significant byte.
inline constexpr std::uint32_t FourCC(const char (&code)[5])
{
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

inline constexpr std::uint32_t kPixelFormatUYVY = FourCC("2vuy");
inline constexpr std::uint32_t kPixelFormatBGRA = FourCC("BGRA");
inline constexpr std::uint32_t kAudioRate = 48000;

class VideoFrame {
public:
    virtual Result GetBytes(void** bytes) = 0;
    virtual std::int32_t GetRowBytes() = 0;

protected:
    ~VideoFrame() = default;
};

class AudioPacket {
public:
    virtual Result GetBytes(void** bytes) = 0;
    virtual std::int32_t GetSampleFrameCount() = 0;

protected:
    ~AudioPacket() = default;
};

class InputCallback {
public:
    virtual Result VideoInputFormatChanged() = 0;
    // On the card's own thread; either may be null.
    virtual Result VideoInputFrameArrived(VideoFrame* frame, AudioPacket* packet) = 0;

protected:
    ~InputCallback() = default;
};

struct DisplayMode {
    std::uint32_t code;
    std::int32_t width, height;
    std::int64_t frameDuration, timeScale;  // seconds per frame = duration / scale
};

class CardInput {
public:
    virtual ~CardInput() = default;
    virtual Result SetCallback(InputCallback* callback) = 0;
    virtual Result EnableVideoInput(std::uint32_t mode, std::uint32_t pixelFormat, std::uint32_t flags) = 0;
    virtual Result DisableVideoInput() = 0;
    virtual Result EnableAudioInput(std::uint32_t rate, std::uint32_t sampleType, std::uint32_t channels) = 0;
    virtual Result DisableAudioInput() = 0;
    virtual Result StartStreams() = 0;
    virtual Result StopStreams() = 0;
    virtual std::vector<DisplayMode> DisplayModes() = 0;
    virtual bool SupportsPixelFormat(std::uint32_t pixelFormat) = 0;
};

class Card {
public:
    virtual ~Card() = default;
    // Null: the card has no input.
    virtual std::shared_ptr<CardInput> QueryInput() = 0;
};

class CardIterator {
public:
    virtual ~CardIterator() = default;
    // kOk and the card while a further card exists.
    virtual Result Next(std::shared_ptr<Card>* card) = 0;
};

using IteratorFactory = std::function<std::unique_ptr<CardIterator>()>;

// A new iterator of the cards; null when no card driver is there.
std::unique_ptr<CardIterator> CreateIterator();
// Installs the factory that CreateIterator uses from now on (null: choose again).
void InstallIteratorFactory(IteratorFactory factory);

}  // namespace Qev::decklink
