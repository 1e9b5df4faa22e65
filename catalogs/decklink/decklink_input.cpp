#include "catalogs/decklink/decklink_input.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "common/primitives/copy.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kDeviceIndex = "device_index";
constexpr const char* kInputMode = "input_mode";
constexpr const char* kVideoOutput = "video_output";
constexpr const char* kVideoMode = "video_mode";
constexpr const char* kPixelFormat = "pixel_format";
constexpr const char* kNumChannels = "num_channels";
constexpr const char* kSampleFormat = "sample_format";
constexpr const char* kAudioOutput = "audio_output";

constexpr std::int32_t kAudioAndVideo = 0;
constexpr std::int32_t kVideoOnly = 1;
constexpr std::int32_t kDefaultVideoMode = 2;
constexpr std::int32_t kDefaultPixelFormat = 1;
constexpr std::int32_t kDefaultChannels = 2;
constexpr std::int32_t kDefaultSampleFormat = 0;
constexpr std::int32_t kPixelModel8Unsigned = 0;

constexpr const char* kNoIterator =
    "A DeckLink iterator could not be created. The DeckLink drivers may not be installed.\n";
constexpr const char* kNoInput = "The specified device does not support input\n";
constexpr const char* kNotFound = "The specified device has not been found\n";
constexpr const char* kInitFailed = "Device initialization failed\n";

unsigned Code(decklink::Result result) { return static_cast<unsigned>(result); }

}  // namespace

const DeckLinkVideoMode& VideoModeAt(std::int32_t index)
{
    if (index < 0 || index >= static_cast<std::int32_t>(kVideoModes.size())) throw std::runtime_error("Unknown video mode");
    return kVideoModes[static_cast<std::size_t>(index)];
}

const DeckLinkPixelFormat& PixelFormatAt(std::int32_t index)
{
    if (index < 0 || index >= static_cast<std::int32_t>(kPixelFormats.size()))
        throw std::runtime_error("Unknown pixel format");
    return kPixelFormats[static_cast<std::size_t>(index)];
}

const DeckLinkSampleFormat& SampleFormatAt(std::int32_t index)
{
    if (index < 0 || index >= static_cast<std::int32_t>(kSampleFormats.size()))
        throw std::runtime_error("Unknown audio sample format");
    return kSampleFormats[static_cast<std::size_t>(index)];
}

std::int32_t CopyPacket(void* buffer, std::int32_t bufferFrames, const void* packet, std::int32_t packetFrames,
                        std::int32_t frameBytes)
{
    const std::int32_t frames = std::max(0, std::min(bufferFrames, packetFrames));
    if (frames > 0 && frameBytes > 0)
        std::memcpy(buffer, packet, static_cast<std::size_t>(frames) * static_cast<std::size_t>(frameBytes));
    return frames;
}

// The object the card calls. It lives as long as the block (the block's
// shared pointer deletes it), whatever its count says.
class CDeckLinkInput::CCaptureCallback final : public decklink::InputCallback {
public:
    explicit CCaptureCallback(CDeckLinkInput* owner) : m_owner(owner) {}

    decklink::Result VideoInputFormatChanged() override { return decklink::kOk; }
    decklink::Result VideoInputFrameArrived(decklink::VideoFrame* frame, decklink::AudioPacket* packet) override
    {
        m_owner->FrameArrived(frame, packet);
        return decklink::kOk;
    }

private:
    CDeckLinkInput* m_owner;
};

CDeckLinkInput::CDeckLinkInput(const OBJECT_CREATIONCTX* context)
    : CCatalogBlock(context), m_callback(std::make_shared<CCaptureCallback>(this))
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
    m_request = GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest();
}

CDeckLinkInput::~CDeckLinkInput()
{
    if (!m_worker) return;
    try {
        m_worker->execute([this] { ReleaseCard(); });
    } catch (...) {
    }
    m_worker->stop_and_wait();
}

template <class F>
auto CDeckLinkInput::OnWorker(F&& call)
{
    if (!m_worker) m_worker = std::make_unique<tqc::worker_thread>("");
    using R = decltype(call());
    if constexpr (std::is_void_v<R>)
        m_worker->execute(boost::function<void()>(std::forward<F>(call)));
    else
        return m_worker->execute<R>(boost::function<R()>(std::forward<F>(call)));
}

// ---- Signature -----------------------------------------------------------------

void CDeckLinkInput::InitSignature()
{
    pin_info index(kDeviceIndex);
    index.name("Device Index")
        .description("The zero-base index of the Decklink card, in the case that more than one is installed in the "
                     "system")
        .run_time(false);
    index.int_domain(true).lower_bound(0, true);
    m_deviceIndex = RegisterIntParameter(index, 0);
    pin_info mode(kInputMode);
    mode.name("InputMode").description("Specifies whether to capture audio, or video, or both").run_time(false);
    mode.combo(2, true, true).item(kAudioAndVideo, "Audio/Video").item(kVideoOnly, "Video only");
    m_inputMode = RegisterIntParameter(mode, kAudioAndVideo);
    RemoveMediaPins();
    DeclareMediaPins();
}

void CDeckLinkInput::RemoveMediaPins()
{
    auto& signature = Signature();
    for (const char* id : {kVideoOutput, kAudioOutput})
        if (signature.GetOutputs()->Contains(id)) signature.RemoveOutput(id);
    for (const char* id : {kVideoMode, kPixelFormat, kNumChannels, kSampleFormat})
        if (signature.GetParameters()->Contains(id)) signature.RemoveParameter(id);
    m_videoMode = m_pixelFormat = m_numChannels = m_sampleFormat = nullptr;
    m_videoOutput = nullptr;
    m_audioOutput = nullptr;
}

void CDeckLinkInput::DeclareMediaPins()
{
    const std::int32_t inputMode = m_inputMode->GetValue();
    if (inputMode == kAudioAndVideo || inputMode == kVideoOnly) {
        RegisterOutput(pin_info(kVideoOutput).name("Output").description("").image_type());
        pin_info video(kVideoMode);
        video.name("Video Mode").description("Select the resolution and framerate of the video stream").run_time(false);
        auto& modes = video.combo(static_cast<int>(kVideoModes.size()), true, true);
        for (std::size_t i = 0; i < kVideoModes.size(); ++i) modes.item(static_cast<int>(i), kVideoModes[i].label);
        m_videoMode = RegisterIntParameter(video, kDefaultVideoMode);
        pin_info pixel(kPixelFormat);
        pixel.name("Pixel Format").description("Select the pixel format of the video stream").run_time(false);
        pixel.combo(2, true, true).item(0, kPixelFormats[0].label).item(1, kPixelFormats[1].label);
        m_pixelFormat = RegisterIntParameter(pixel, kDefaultPixelFormat);
    }
    if (inputMode == kAudioAndVideo) {
        pin_info channels(kNumChannels);
        channels.name("Num Audio Channels").description("Specifies the number of audio channels to capture").run_time(false);
        channels.int_domain(true).lower_bound(1, true);
        channels.bounds(BOUNDED_MEMORY, limits::kMaxAudioChannels);
        m_numChannels = RegisterIntParameter(channels, kDefaultChannels);
        pin_info format(kSampleFormat);
        format.name("Audio Sample Format").description("Specifies the format of each sample of audio").run_time(false);
        format.combo(2, true, true).item(0, kSampleFormats[0].label).item(1, kSampleFormats[1].label);
        m_sampleFormat = RegisterIntParameter(format, kDefaultSampleFormat);
        RegisterOutput(pin_info(kAudioOutput).name("AudioOutput").description("").pcm_audio_buffer_type());
    }
}

void CDeckLinkInput::CheckSignature()
{
    m_deviceIndex = GetParameterDatatype<IInt>(kDeviceIndex);
    m_inputMode = GetParameterDatatype<IInt>(kInputMode);
    m_videoMode = m_pixelFormat = m_numChannels = m_sampleFormat = nullptr;
    const std::int32_t inputMode = m_inputMode->GetValue();
    if (inputMode == kAudioAndVideo || inputMode == kVideoOnly) {
        GetOutputSignature(kVideoOutput);
        m_videoMode = GetParameterDatatype<IInt>(kVideoMode);
        m_pixelFormat = GetParameterDatatype<IInt>(kPixelFormat);
    }
    if (inputMode == kAudioAndVideo) {
        GetOutputSignature(kAudioOutput);
        m_numChannels = GetParameterDatatype<IInt>(kNumChannels);
        m_sampleFormat = GetParameterDatatype<IInt>(kSampleFormat);
    }
}

void CDeckLinkInput::DoneSignature()
{
    m_deviceIndex = nullptr;
    m_inputMode = nullptr;
    RemoveMediaPins();
}

void CDeckLinkInput::OnChangedParameter(const std::string& id)
{
    if (id != kInputMode || IsRunning()) return;
    RemoveMediaPins();
    DeclareMediaPins();
    FireSignatureChanged();
}

// ---- Life ----------------------------------------------------------------------

bool CDeckLinkInput::OnInit()
{
    m_hasAudio = m_inputMode->GetValue() == kAudioAndVideo;
    m_hasVideo = true;
    // A stored input_mode of neither kind declared no video pins.
    if (!m_videoMode || !m_pixelFormat || (m_hasAudio && (!m_numChannels || !m_sampleFormat))) {
        NotifyError("%s", kInitFailed);
        return false;
    }
    const std::int32_t index = m_deviceIndex->GetValue();
    if (!OnWorker([this, index] { return OpenCard(index); })) {
        NotifyError("%s", kInitFailed);
        return false;
    }
    const DeckLinkVideoMode& mode = VideoModeAt(m_videoMode->GetValue());
    const DeckLinkPixelFormat& pixel = PixelFormatAt(m_pixelFormat->GetValue());
    m_videoOutput = GetOutputDatatype<IImage>(kVideoOutput);
    counted<IImageInitInfo> image = NewInitInfo<IImageInitInfo>("base", "image");
    image->SetPixelModel(kPixelModel8Unsigned);
    image->SetColorModel(pixel.colourModel);
    image->SetWidth(mode.width);
    image->SetHeight(mode.height);
    m_videoOutput->Init(image.get());
    counted<IImage> staging = NewDatatype<IImage>("base", "image");
    counted<IImage> ready = NewDatatype<IImage>("base", "image");
    staging->Init(m_videoOutput->GetInitInfo());
    ready->Init(m_videoOutput->GetInitInfo());
    ready->SetCreationTime(TIME_UNKNOWN);
    if (m_hasAudio) {
        const DeckLinkSampleFormat& sample = SampleFormatAt(m_sampleFormat->GetValue());
        const std::int32_t channels = m_numChannels->GetValue();
        m_audioOutput = GetOutputDatatype<IPCMAudioBuffer>(kAudioOutput);
        counted<IPCMAudioBufferInitInfo> audio = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
        audio->SetNumberOfSamples(mode.audioSamples);
        audio->SetSampleRate(static_cast<std::int32_t>(decklink::kAudioRate));
        audio->SetChannels(static_cast<std::uint16_t>(channels));
        audio->SetSampleFormat(sample.pcmCode);
        m_audioFrameBytes = channels * sample.bytes;
        m_audioSamples = mode.audioSamples;
        m_audioBytesPerBuffer = mode.audioSamples * m_audioFrameBytes;
        m_audioOutput->Init(audio.get());
        counted<IPCMAudioBuffer> stagingAudio = NewDatatype<IPCMAudioBuffer>("base", "pcm_audio_buffer");
        counted<IPCMAudioBuffer> readyAudio = NewDatatype<IPCMAudioBuffer>("base", "pcm_audio_buffer");
        stagingAudio->Init(m_audioOutput->GetInitInfo());
        readyAudio->Init(m_audioOutput->GetInitInfo());
        readyAudio->SetCreationTime(TIME_UNKNOWN);
        std::lock_guard<std::mutex> lock(m_lock);
        m_stagingAudio = stagingAudio;
        m_readyAudio = readyAudio;
    }
    std::lock_guard<std::mutex> callbackLock(m_callbackLock);
    std::lock_guard<std::mutex> lock(m_lock);
    m_stagingVideo = staging;
    m_readyVideo = ready;
    m_accepting = true;
    return true;
}

bool CDeckLinkInput::OpenCard(std::int32_t index)
{
    m_iterator = decklink::CreateIterator();
    if (!m_iterator) {
        NotifyError("%s", kNoIterator);
        return false;
    }
    std::shared_ptr<decklink::Card> card;
    for (std::int32_t i = 0; m_iterator->Next(&card) == decklink::kOk; ++i) {
        if (i < index) continue;
        m_card = card;
        m_input = card->QueryInput();
        if (!m_input) {
            NotifyError("%s", kNoInput);
            m_iterator.reset();
            return false;
        }
        break;
    }
    m_iterator.reset();
    if (!m_input) {
        NotifyError("%s", kNotFound);
        return false;
    }
    decklink::Result result = m_input->SetCallback(m_callback.get());
    bool failed = result < 0;
    if (failed) NotifyError("Failed to set callback (result = 0x%08X)\n", Code(result));
    if (!failed) {
        if (m_hasVideo) {
            const DeckLinkVideoMode& mode = VideoModeAt(m_videoMode->GetValue());
            result = m_input->EnableVideoInput(mode.code, PixelFormatAt(m_pixelFormat->GetValue()).code, 0);
        } else {
            result = m_input->DisableVideoInput();
        }
        failed = result < 0;
        if (failed) NotifyError("Failed to configure video input (result = 0x%08X)\n", Code(result));
    }
    if (!failed) {
        if (m_hasAudio)
            result = m_input->EnableAudioInput(decklink::kAudioRate, SampleFormatAt(m_sampleFormat->GetValue()).sampleType,
                                               static_cast<std::uint32_t>(m_numChannels->GetValue()));
        else
            result = m_input->DisableAudioInput();
        failed = result < 0;
        if (failed) NotifyError("Failed to configure audio input (result = 0x%08X)\n", Code(result));
    }
    if (failed) {
        m_input->SetCallback(nullptr);
        m_input.reset();
        return false;
    }
    return true;
}

bool CDeckLinkInput::OnStart()
{
    return OnWorker([this] {
        if (!m_input) return false;
        const decklink::Result result = m_input->StartStreams();
        if (result < 0) {
            NotifyError("Failed to start capture (result = 0x%08X)\n", Code(result));
            return false;
        }
        return true;
    });
}

void CDeckLinkInput::FrameArrived(decklink::VideoFrame* frame, decklink::AudioPacket* packet)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    if (!m_accepting) return;
    void* videoBytes = nullptr;
    std::int32_t rowBytes = 0;
    if (frame) {
        const decklink::Result result = frame->GetBytes(&videoBytes);
        if (result < 0) {
            NotifyError("Failed to get video buffer (result = 0x%08X)\n", Code(result));
            videoBytes = nullptr;
        } else {
            rowBytes = frame->GetRowBytes();
        }
    }
    void* audioBytes = nullptr;
    std::int32_t sampleFrames = 0;
    if (packet && m_hasAudio) {
        const decklink::Result result = packet->GetBytes(&audioBytes);
        if (result < 0) {
            NotifyError("Failed to get audio buffer (result = 0x%08X)\n", Code(result));
            audioBytes = nullptr;
        } else {
            sampleFrames = packet->GetSampleFrameCount();
        }
    }
    IClock* clock = GetClock();
    const TIME now = clock ? clock->GetTime() : 0;
    // Outside the lock: only this thread writes the staging datatypes.
    if (videoBytes && m_stagingVideo && rowBytes > 0) {
        m_stagingVideo->ResetRoi();
        const std::int32_t step = m_stagingVideo->GetStep();
        prim::copy<prim::u8, prim::C1>({static_cast<const prim::u8*>(videoBytes), rowBytes},
                                       {static_cast<prim::u8*>(m_stagingVideo->GetRoiData()), step},
                                       {std::min(rowBytes, step), m_stagingVideo->GetHeight()});
    }
    if (audioBytes && m_stagingAudio)
        CopyPacket(m_stagingAudio->GetBuffer(), m_audioSamples, audioBytes, sampleFrames,
                   m_audioFrameBytes);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (videoBytes && m_stagingVideo && m_readyVideo) {
            SwapDatatype(m_stagingVideo.get(), m_readyVideo.get());
            m_readyVideo->ResetRoi();
            m_readyVideo->SetCreationTime(now);
        }
        if (audioBytes && m_stagingAudio && m_readyAudio) {
            SwapDatatype(m_stagingAudio.get(), m_readyAudio.get());
            m_readyAudio->SetCreationTime(now);
        }
    }
    if (m_request) m_request->RequestActivation();
}

bool CDeckLinkInput::OnExecute()
{
    const TIME now = GetClock()->GetTime();
    bool video = false, audio = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_hasVideo && m_readyVideo && m_videoOutput && m_readyVideo->GetCreationTime() != TIME_UNKNOWN) {
            SwapDatatype(m_readyVideo.get(), m_videoOutput);
            m_readyVideo->SetCreationTime(TIME_UNKNOWN);
            video = true;
        }
        if (m_hasAudio && m_readyAudio && m_audioOutput && m_readyAudio->GetCreationTime() != TIME_UNKNOWN) {
            SwapDatatype(m_readyAudio.get(), m_audioOutput);
            m_readyAudio->SetCreationTime(TIME_UNKNOWN);
            audio = true;
        }
    }
    if (video) m_videoOutput->SetCreationTime(now);
    if (audio) m_audioOutput->SetCreationTime(now);
    return true;
}

void CDeckLinkInput::OnStop()
{
    if (!m_worker) return;
    OnWorker([this] {
        if (m_input) m_input->StopStreams();
    });
}

void CDeckLinkInput::ReleaseCard()
{
    m_iterator.reset();
    if (m_input) m_input->SetCallback(nullptr);
    {
        // A callback under way ends before the card and the datatypes go.
        std::lock_guard<std::mutex> guard(m_callbackLock);
        m_accepting = false;
    }
    m_input.reset();
    m_card.reset();
}

void CDeckLinkInput::OnDone()
{
    if (m_worker) {
        OnWorker([this] { ReleaseCard(); });
        m_worker->stop_and_wait();
        m_worker.reset();
    }
    m_videoOutput = nullptr;
    m_audioOutput = nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    m_stagingVideo = counted<IImage>();
    m_readyVideo = counted<IImage>();
    m_stagingAudio = counted<IPCMAudioBuffer>();
    m_readyAudio = counted<IPCMAudioBuffer>();
}

}  // namespace Qev
