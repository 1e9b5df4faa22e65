#pragma once
// DeckLinkInput ("decklink_input"): video, and optionally audio, of a capture
// card. The card calls the block's capture callback on a thread of its own;
// the callback copies each frame and packet into staging datatypes,
// publishes them under the lock (staging and ready exchanged) and asks for an
// activation; Execute exchanges the ready datatypes with the outputs. Every
// other card call runs on the block's worker thread.
//
// Parameters: device_index (int >= 0, the card's zero-based index)
//             input_mode (int: 0 audio and video, 1 video only)
//             video_mode (int, kVideoModes; video pins)
//             pixel_format (int: 0 UYVY, 1 BGRA; video pins)
//             num_channels (int >= 1; audio pins)
//             sample_format (int: 0 16-bit, 1 32-bit signed; audio pins)
// Outputs:    video_output (image of the mode's size, UYVY or BGRA 8 bits)
//             audio_output (PCM audio buffer, 48000 Hz, the mode's audio
//             samples per frame; input_mode 0 only)
// All parameters are design time; input_mode rebuilds the pins.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "catalogs/decklink/card_layer.h"
#include "common/threads/worker_thread.h"
#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/IPCMAudioBuffer.h"
#include "sdk/catalog_block.h"

namespace Qev {

inline constexpr const char* kDeckLinkInputClassID = "decklink_input";

struct DeckLinkVideoMode {
    const char* label;
    std::uint32_t code;
    std::int32_t width, height;
    std::int32_t audioSamples;  // audio sample frames per video frame
};

inline constexpr std::array<DeckLinkVideoMode, 22> kVideoModes = {{
    {"NTSC 720x486 30/1.001fps interlaced", decklink::FourCC("ntsc"), 720, 486, 1600},
    {"NTSC 720x486 30/1.001fps interlaced (3:2 pulldown)", decklink::FourCC("nt23"), 720, 486, 1600},
    {"PAL 720x576 25fps interlaced", decklink::FourCC("pal "), 720, 576, 1920},
    {"NTSC 720x486 30/1.001fps progressive", decklink::FourCC("ntsp"), 720, 486, 1600},
    {"PAL 720x576 25fps progressive", decklink::FourCC("palp"), 720, 576, 1920},
    {"HD 1920x1080 24/1.001fps interlaced", decklink::FourCC("23ps"), 1920, 1080, 2000},
    {"HD 1920x1080 24fps interlaced", decklink::FourCC("24ps"), 1920, 1080, 2000},
    {"HD 1920x1080 25fps progressive", decklink::FourCC("Hp25"), 1920, 1080, 1920},
    {"HD 1920x1080 30/1.001fps progressive", decklink::FourCC("Hp29"), 1920, 1080, 1600},
    {"HD 1920x1080 30fps progressive", decklink::FourCC("Hp30"), 1920, 1080, 1600},
    {"HD 1920x1080 25fps interlaced", decklink::FourCC("Hi50"), 1920, 1080, 960},
    {"HD 1920x1080 30/1.001fps interlaced", decklink::FourCC("Hi59"), 1920, 1080, 800},
    {"HD 1920x1080 30fps interlaced", decklink::FourCC("Hi60"), 1920, 1080, 800},
    {"HD 1920x1080 50fps progressive", decklink::FourCC("Hp50"), 1920, 1080, 960},
    {"HD 1920x1080 60/1.001fps progressive", decklink::FourCC("Hp59"), 1920, 1080, 800},
    {"HD 1920x1080 60fps progressive", decklink::FourCC("Hp60"), 1920, 1080, 800},
    {"HD 1280x720 50fps progressive", decklink::FourCC("hp50"), 1280, 720, 960},
    {"HD 1280x720 60/1.001fps progressive", decklink::FourCC("hp59"), 1280, 720, 800},
    {"HD 1280x720 60fps progressive", decklink::FourCC("hp60"), 1280, 720, 800},
    {"2K 2048x1556 24/1.001fps progressive", decklink::FourCC("2k23"), 2048, 1556, 2000},
    {"2K 2048x1556 24fps progressive", decklink::FourCC("2k24"), 2048, 1556, 2000},
    {"2K 2048x1556 25fps progressive", decklink::FourCC("2k25"), 2048, 1556, 1920},
}};

struct DeckLinkPixelFormat {
    const char* label;
    std::uint32_t code;
    std::int32_t colourModel;
    std::int32_t bytesPerPixel;
};

inline constexpr std::array<DeckLinkPixelFormat, 2> kPixelFormats = {{
    {"UYVY 4:2:2 packed", decklink::kPixelFormatUYVY, 5, 2},
    {"BGRA 4:4:4 raw", decklink::kPixelFormatBGRA, 9, 4},
}};

struct DeckLinkSampleFormat {
    const char* label;
    std::int32_t pcmCode;
    std::int32_t bytes;
    std::uint32_t sampleType;
};

inline constexpr std::array<DeckLinkSampleFormat, 2> kSampleFormats = {{
    {"16bits signed", 3, 2, 16},
    {"32bits signed", 9, 4, 32},
}};

// The entries of a parameter value; a runtime error outside the tables.
const DeckLinkVideoMode& VideoModeAt(std::int32_t index);
const DeckLinkPixelFormat& PixelFormatAt(std::int32_t index);
const DeckLinkSampleFormat& SampleFormatAt(std::int32_t index);

// Copies the packet's sample frames, at most the buffer's, each of
// `frameBytes`; the number of frames copied.
std::int32_t CopyPacket(void* buffer, std::int32_t bufferFrames, const void* packet, std::int32_t packetFrames,
                        std::int32_t frameBytes);

class CDeckLinkInput final : public CCatalogBlock {
public:
    explicit CDeckLinkInput(const OBJECT_CREATIONCTX* context);
    ~CDeckLinkInput() override;

    class CCaptureCallback;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    friend class CCaptureCallback;

    void RemoveMediaPins();
    void DeclareMediaPins();
    bool OpenCard(std::int32_t index);
    void ReleaseCard();
    void FrameArrived(decklink::VideoFrame* frame, decklink::AudioPacket* packet);

    // The thread of every card call; made by Init, ended by Done, so that a
    // block that never runs holds no thread.
    std::unique_ptr<tqc::worker_thread> m_worker;
    template <class F>
    auto OnWorker(F&& call);
    std::shared_ptr<CCaptureCallback> m_callback;
    IBlockActivationRequest* m_request = nullptr;
    IInt* m_deviceIndex = nullptr;
    IInt* m_inputMode = nullptr;
    IInt* m_videoMode = nullptr;
    IInt* m_pixelFormat = nullptr;
    IInt* m_numChannels = nullptr;
    IInt* m_sampleFormat = nullptr;
    IImage* m_videoOutput = nullptr;
    IPCMAudioBuffer* m_audioOutput = nullptr;
    counted<IImage> m_stagingVideo, m_readyVideo;
    counted<IPCMAudioBuffer> m_stagingAudio, m_readyAudio;
    std::mutex m_lock;
    // Held by the callback while it works; the card is let go only once no
    // callback runs.
    std::mutex m_callbackLock;
    bool m_accepting = false;
    std::unique_ptr<decklink::CardIterator> m_iterator;
    std::shared_ptr<decklink::Card> m_card;
    std::shared_ptr<decklink::CardInput> m_input;
    bool m_hasAudio = false;
    bool m_hasVideo = false;
    std::int32_t m_audioBytesPerBuffer = 0;
    std::int32_t m_audioFrameBytes = 0;
    std::int32_t m_audioSamples = 0;  // sample frames of each audio buffer
};

}  // namespace Qev
