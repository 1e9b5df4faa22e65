#include "catalogs/media_management/media_file_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "catalogs/media_management/ffmpeg/encoder_tables.h"
#include "catalogs/media_management/media_combo.h"
#include "catalogs/media_management/writer_rules.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/block_limits.h"
#include "sdk/shared_parameters.h"
#include "sdk/typed_access.h"

namespace Qev {

using namespace media_writing;

namespace {

constexpr const char* kVideoInput = "v_input";
constexpr const char* kAudioInput = "a_input";
constexpr const char* kFilename = "media_filename";
constexpr const char* kMediaType = "media_type";
constexpr const char* kRec = "rec";
constexpr const char* kPause = "pause";
constexpr const char* kStop = "stop";
constexpr const char* kRecording = "recording";
constexpr const char* kFileFormat = "file_format";
constexpr const char* kVideoCodec = "video_codec";
constexpr const char* kFrameRate = "video_framerate";
constexpr const char* kNumerator = "video_framerate_num";
constexpr const char* kDenominator = "video_framerate_denum";
constexpr const char* kVideoBitRate = "video_bitrate";
constexpr const char* kSizeMode = "size_mode";
constexpr const char* kSize = "size";
constexpr const char* kLetterbox = "letterbox_mode";
constexpr const char* kAudioCodec = "audio_codec";
constexpr const char* kAudioBitRate = "audio_bitrate";
constexpr const char* kSampleRate = "audio_samplerate";
constexpr const char* kChannels = "num_audio_channels";
constexpr const char* kSampleFormat = "audio_sample_format";
constexpr const char* kPresets = "presets";
constexpr const char* kTags[] = {"title", "author", "copyright", "comment", "album", "track", "genre", "year"};

constexpr std::int32_t kBGR = 2;
constexpr std::int32_t kUnsigned8Bits = 0;
constexpr std::int32_t kAudioAndVideo = 0;
constexpr std::int32_t kVideoOnly = 1;
constexpr std::int32_t kAudioOnly = 2;
constexpr std::int32_t kRecordingState = 0;
constexpr std::int32_t kPausedState = 1;
constexpr std::int32_t kStoppedState = 2;
constexpr std::int32_t kMp3Preset = 3;
constexpr std::int32_t kAudioGroup = 4;
constexpr std::int32_t kTagGroup = 5;
constexpr const char* kAuthor = "Qevra";
constexpr const char* kNotFound = "NOT FOUND!";
// The most channels and the highest rate a recording takes.
constexpr std::int32_t kMaxChannels = 64;
constexpr std::int32_t kMaxSampleRate = 768000;

constexpr const char* kSizeDescription =
    "Size of the image, in pixels. Some commonly used sizes are given in the following, however, such values are just "
    "suggestions as the image datatype supports any size.\n"
    "320x200 CGA (very old graphic cards)\r\n"
    "640x480 VGA (old graphic cards)\r\n"
    "1024x768 XGA (common resolution for 15'' LCDmonitors)\r\n"
    "1280x1024 SXGA (common resolution for 17'' LCD monitors)\r\n"
    "1400x1050 SXGA+ (many notebooks)\r\n"
    "1600x1200 UXGA (20'' LCD monitors)\r\n"
    "1920x1200 WUXGA (modern widescreen monitors)\r\n"
    "352x288 PAL QCIF\r\n"
    "720x576 PAL\r\n";
constexpr const char* kSampleFormatDescription =
    "Specifies the audio sample format. Use 16 bits signed for maximum \n"
    "compatibility; if Auto is specified, then the type is selected basing on\n"
    "the input format";
constexpr const char* kFrameRateNumDescription =
    "If custom mode is used for the framerate, then the framerate is specified through the num/denum. E.g., 25 "
    "frames per second are expressed as 1 / 25, hence num(erator) is 1";
constexpr const char* kFrameRateDenumDescription =
    "If custom mode is used for the framerate, then the framerate is specified through the num/denum. E.g., 25 "
    "frames per second are expressed as 1 / 25, hence denum(erator) is 25";

std::vector<std::string> OrNotFound(const std::vector<std::string>& items)
{
    return items.empty() ? std::vector<std::string>{kNotFound} : items;
}

pin_info Combo(const char* id, const char* name, const char* description, const std::vector<std::string>& items,
               bool runTime = false)
{
    return MediaCombo(id, name, description, items, runTime);
}

pin_info Number(const char* id, const char* name, const char* description, std::int32_t lowest = 1)
{
    pin_info info(id);
    info.name(name).description(description).run_time(false);
    info.int_domain(true).lower_bound(lowest, true);
    return info;
}

}  // namespace

CMediaFileWriter::CMediaFileWriter(const OBJECT_CREATIONCTX* context)
    : CCatalogBlock(context)
{
    ffmpeg::EncoderTables();
    ActivateOn({kVideoInput});
}

CMediaFileWriter::~CMediaFileWriter()
{
    if (m_worker) {
        m_worker->stop_and_wait();
        m_worker.reset();
    }
    std::lock_guard lock(m_poolLock);
    m_writer.reset();
    m_imagePool.clear();
    m_audioPool.clear();
}

// ---- Signature ------------------------------------------------------------------------

std::int32_t CMediaFileWriter::IntOf(const char* id, std::int32_t fallback) const
{
    auto* value = FindParameterDatatype<IInt>(id);
    return value ? value->GetValue() : fallback;
}

std::string CMediaFileWriter::StringOf(const char* id) const
{
    auto* value = FindParameterDatatype<IString>(id);
    return value ? std::string(value->GetValue()) : std::string();
}

std::int32_t CMediaFileWriter::MediaType() const { return IntOf(kMediaType, kAudioAndVideo); }

void CMediaFileWriter::InitSignature()
{
    pin_info filename(kFilename);
    filename.opens(OPENED_URL);
    filename.name("Filename").description(
        "Filepath of media file. An empty filename is allowed; No file will be written");
    filename.filename(true).filter("All files (*.*)|*.*||").save_mode(true);
    RegisterStringParameter(filename, "");
    RegisterIntParameter(Combo(kMediaType, "Media type", "Media type", {"Audio and Video", "Video", "Audio"}),
                         kAudioAndVideo);
    RegisterParameter(pin_info(kRec).name("Record").description("Start record to file").design_time(false).trigger_type());
    RegisterParameter(
        pin_info(kPause).name("Pause").description("Temporarly pause record operation ").design_time(false).trigger_type());
    RegisterParameter(pin_info(kStop)
                          .name("Stop")
                          .description("Stop the recording operation and close the file")
                          .design_time(false)
                          .trigger_type());
    RegisterIntParameter(
        Combo(kRecording, "Recording status", "Recording status", {"Recording", "Paused", "Stopped"}, true),
        kRecordingState);
    MediaTypeStep();
    PresetStep();
    const char* descriptions[] = {"Title property of the file",     "Author property of the file",
                                  "Copyright property of the file", "Comment property of the file",
                                  "Album property of the file",     "Track property of the file [ID3 tags]",
                                  "Genre property of the file [ID3 tags]", "Year property of the file [ID3 tags]"};
    for (std::size_t i = 0; i < std::size(kTags); ++i) {
        const std::string name = std::string("Metadata - ") + kTags[i];
        RegisterStringParameter(pin_info(kTags[i]).name(name).description(descriptions[i]), i == 1 ? kAuthor : "");
        GetParameterSignature(kTags[i])->SetGroupIndex(kTagGroup);
    }
}

void CMediaFileWriter::RegisterFormat()
{
    RegisterIntParameter(Combo(kFileFormat, "File format", "File format", OrNotFound(ffmpeg::EncoderTables().formats)),
                         m_remembered.fileFormat);
}

void CMediaFileWriter::RegisterVideoCodec()
{
    RegisterIntParameter(
        Combo(kVideoCodec, "Video codec", "Video Codec", OrNotFound(ffmpeg::EncoderTables().videoEncoders)),
        m_remembered.videoCodec);
}

void CMediaFileWriter::RegisterAudioCodec()
{
    RegisterIntParameter(
        Combo(kAudioCodec, "Audio codec", "Audio Codec", OrNotFound(ffmpeg::EncoderTables().audioEncoders)),
        m_remembered.audioCodec);
    GetParameterSignature(kAudioCodec)->SetGroupIndex(kAudioGroup);
}

void CMediaFileWriter::VideoStep()
{
    RegisterIntParameter(Combo(kFrameRate, "Video framerate",
                               "Select the framerate of the video stream. If Custom is choosen, then the Framerate "
                               "num/denum parameters are used to specify the framerate",
                               {"Custom", "PAL 25fps", "NTSC 30fps"}),
                         m_remembered.frameRate);
    RegisterIntParameter(Number(kNumerator, "Video framerate num", kFrameRateNumDescription), m_remembered.numerator);
    RegisterIntParameter(Number(kDenominator, "Video framerate denum", kFrameRateDenumDescription),
                         m_remembered.denominator);
    RegisterIntParameter(Number(kVideoBitRate, "Video bitrate", "Video bitrate in bits per second"),
                         m_remembered.videoBitRate);
    RegisterIntParameter(Combo(kSizeMode, "Video size mode",
                               "Specifies whether the videosize is the same of the input image, or is user-specified. "
                               "In the former case the 'Image Size' parameter is ignored.",
                               {"Same as input", "User specified"}, true),
                         m_remembered.sizeMode);
    RegisterParameter(MakeSize2DIntParameterInfo(kSize, "Size", kSizeDescription));
    GetParameterDatatype<ISize2DInt>(kSize)->SetValue(SIZE_2D_INT{m_remembered.width, m_remembered.height});
    GetParameterSignature(kSize)->SetGroupIndex(0);
    RegisterParameter(MakeLetterboxModeParameterInfo(kLetterbox));
    GetParameterDatatype<IInt>(kLetterbox)->SetValue(m_remembered.letterbox);
    GetParameterSignature(kLetterbox)->SetGroupIndex(0);
}

void CMediaFileWriter::AudioStep()
{
    const auto audio = [this](const pin_info& info, std::int32_t value) {
        RegisterIntParameter(info, value);
        GetParameterSignature(info.get_id())->SetGroupIndex(kAudioGroup);
    };
    audio(Number(kAudioBitRate, "Audio bitrate", "Audio bitrate in bits per second"), m_remembered.audioBitRate);
    audio(Number(kSampleRate, "Audio samplarate", "Audio samplerate in samples per second"), m_remembered.sampleRate);
    audio(Number(kChannels, "Audio channels", "Number of audio channels").bounds(BOUNDED_MEMORY, kMaxChannels),
          m_remembered.channels);
    audio(Combo(kSampleFormat, "Audio sample format", kSampleFormatDescription,
                {"Auto", "8bits unsigned", "16bits signed", "32 bits signed", "32bits float", "64bits float"}),
          m_remembered.sampleFormat);
}

void CMediaFileWriter::RemoveRemembered(const char* id)
{
    if (!FindParameterSignature(id))
        return;
    RememberParameter(id);
    RemoveParameter(id);
}

void CMediaFileWriter::MediaTypeStep()
{
    const std::int32_t m = MediaType();
    RegisterFormat();
    if (m == kAudioAndVideo || m == kVideoOnly) {
        RegisterVideoCodec();
        VideoStep();
    }
    if (m == kVideoOnly) {
        if (Signature().GetInputs()->Contains(kAudioInput)) {
            SetActivatingInput(kAudioInput, false);
            RemoveInput(kAudioInput);
        }
        for (const char* id : {kAudioBitRate, kSampleRate, kAudioCodec, kChannels, kSampleFormat})
            RemoveRemembered(id);
    }
    if (m == kAudioAndVideo || m == kAudioOnly) {
        RegisterAudioCodec();
        AudioStep();
    }
    if (m == kAudioOnly) {
        if (Signature().GetInputs()->Contains(kVideoInput)) {
            SetActivatingInput(kVideoInput, false);
            RemoveInput(kVideoInput);
        }
        for (const char* id : {kFrameRate, kNumerator, kDenominator, kVideoBitRate, kSizeMode, kSize, kLetterbox,
                               kVideoCodec})
            RemoveRemembered(id);
    }
    InputStep();
    FireSignatureChanged();
}

void CMediaFileWriter::InputStep()
{
    const std::int32_t m = MediaType();
    if (m == kAudioAndVideo || m == kVideoOnly) {
        pin_info video(kVideoInput);
        video.name("Video").description("video input stream").required(true);
        video.required_interfaces(false).add("base", "memory_buffer");
        RegisterKernelInput(video, "generic_datatype");
        SetActivatingInput(kVideoInput, true);
    }
    if (m == kAudioAndVideo || m == kAudioOnly) {
        pin_info audio(kAudioInput);
        audio.name("Input Audio").description("Input audio").required(true);
        audio.required_interfaces(false).add("base", "pcm_conversion").add("kernel", "conversion").add("base",
                                                                                                       "memory_buffer");
        RegisterKernelInput(audio, "generic_datatype");
        SetActivatingInput(kAudioInput, true);
    }
}

void CMediaFileWriter::PresetStep()
{
    if (!FindParameterSignature(kPresets))
        RegisterIntParameter(Combo(kPresets, "File Format Presets",
                                   "The user can select different presets or a custom format",
                                   {"MPEG 1 (A/V)", "MPEG 2 (A/V)", "H264 IPHONE (A/V)", "Mp3 (A)", "User Defined"}),
                             m_remembered.preset);
    const std::int32_t p = IntOf(kPresets, kUserDefined);
    auto* mediaType = GetParameterDatatype<IInt>(kMediaType);
    if (p >= 0 && p < kMp3Preset)
        mediaType->SetValue(kAudioAndVideo);
    else if (p == kMp3Preset)
        mediaType->SetValue(kAudioOnly);
    NotifyParameterValueChanged(kMediaType, mediaType);
    if (p == kUserDefined) {
        MediaTypeStep();
    } else {
        for (const char* id : {kFileFormat, kVideoCodec, kAudioCodec})
            RemoveRemembered(id);
    }
    FireSignatureChanged();
}

void CMediaFileWriter::RememberParameter(const std::string& id)
{
    Remembered& r = m_remembered;
    if (id == kSize) {
        if (auto* size = FindParameterDatatype<ISize2DInt>(kSize)) {
            r.width = size->GetWidth();
            r.height = size->GetHeight();
        }
        return;
    }
    std::pair<const char*, std::int32_t*> slots[] = {
        {kFileFormat, &r.fileFormat},     {kVideoCodec, &r.videoCodec},     {kFrameRate, &r.frameRate},
        {kNumerator, &r.numerator},       {kDenominator, &r.denominator},   {kVideoBitRate, &r.videoBitRate},
        {kSizeMode, &r.sizeMode},         {kLetterbox, &r.letterbox},       {kAudioBitRate, &r.audioBitRate},
        {kAudioCodec, &r.audioCodec},     {kSampleRate, &r.sampleRate},     {kChannels, &r.channels},
        {kSampleFormat, &r.sampleFormat}, {kPresets, &r.preset}};
    for (auto& [name, slot] : slots)
        if (id == name) {
            if (auto* value = FindParameterDatatype<IInt>(name))
                *slot = value->GetValue();
            return;
        }
}

void CMediaFileWriter::RememberVideo()
{
    for (const char* id : {kVideoCodec, kFrameRate, kNumerator, kDenominator, kVideoBitRate, kSizeMode, kSize,
                           kLetterbox})
        RememberParameter(id);
}

void CMediaFileWriter::RememberAudio()
{
    for (const char* id : {kAudioCodec, kAudioBitRate, kSampleRate, kChannels, kSampleFormat})
        RememberParameter(id);
}

void CMediaFileWriter::RefreshList(const char* id, const std::vector<std::string>& items)
{
    auto* value = GetParameterDatatype<IInt>(id);
    IComboDatatypeLayout* combo = GetComboLayout(id);
    const std::int32_t selected = value->GetValue();
    std::string text;
    const bool had = selected >= 0 && selected < combo->GetItemCount();
    if (had)
        text = combo->GetItem(selected);
    value->SetValue(0);
    const std::vector<std::string> shown = OrNotFound(items);
    combo->SetItemCount(static_cast<std::int32_t>(shown.size()));
    for (std::size_t i = 0; i < shown.size(); ++i)
        combo->SetItem(static_cast<std::int32_t>(i), shown[i].c_str());
    if (had) {
        const auto found = std::find(shown.begin(), shown.end(), text);
        if (found != shown.end())
            value->SetValue(static_cast<std::int32_t>(found - shown.begin()));
    }
    RememberParameter(id);
}

void CMediaFileWriter::CheckSignature()
{
    for (const char* tag : kTags)
        GetParameterDatatype<IString>(tag);
    GetParameterDatatype<IInt>(kMediaType);
    GetParameterDatatype<IString>(kFilename);
    GetParameterDatatype<IInt>(kRecording);
    for (const char* trigger : {kStop, kPause, kRec})
        GetParameterDatatype<ITrigger>(trigger);
    const std::int32_t m = MediaType();
    const bool video = m == kAudioAndVideo || m == kVideoOnly;
    const bool audio = m == kAudioAndVideo || m == kAudioOnly;
    if (video) {
        GetInputSignature(kVideoInput);
        for (const char* id : {kFrameRate, kNumerator, kDenominator, kVideoBitRate, kSizeMode, kLetterbox})
            GetParameterDatatype<IInt>(id);
        GetParameterDatatype<ISize2DInt>(kSize);
        RememberVideo();
    }
    if (audio) {
        GetInputSignature(kAudioInput);
        for (const char* id : {kAudioBitRate, kSampleRate, kChannels, kSampleFormat})
            GetParameterDatatype<IInt>(id);
        RememberAudio();
    }
    // The inputs of the media type activate the block, in a stored patch too
    // (the activations are no part of it: an audio writer loaded from a file
    // was activated by the video input it does not have, and never ran).
    if (video)
        SetActivatingInput(kVideoInput, true);
    if (audio)
        SetActivatingInput(kAudioInput, true);
    GetParameterDatatype<IInt>(kPresets);
    RememberParameter(kPresets);
    // The lists of this FFmpeg build; a stored choice is found again by its
    // text, else the first item is chosen. A preset hides the three lists.
    const ffmpeg::encoder_tables& tables = ffmpeg::EncoderTables();
    if (FindParameterSignature(kFileFormat))
        RefreshList(kFileFormat, tables.formats);
    if (video && FindParameterSignature(kVideoCodec))
        RefreshList(kVideoCodec, tables.videoEncoders);
    if (audio && FindParameterSignature(kAudioCodec))
        RefreshList(kAudioCodec, tables.audioEncoders);
    IComboDatatypeLayout* presets = GetComboLayout(kPresets);
    if (presets->GetItemCount() <= kUserDefined || std::string(presets->GetItem(kUserDefined)) != "User Defined")
        throw CLogicExceptionImpl("Reset signature");
}

void CMediaFileWriter::DoneSignature() {}

void CMediaFileWriter::OnChangedParameter(const std::string& id)
{
    if (id == kMediaType) {
        MediaTypeStep();
    } else if (id == kPresets) {
        RememberParameter(id);
        PresetStep();
    } else if (id == kRec || id == kPause || id == kStop) {
        auto* recording = GetParameterDatatype<IInt>(kRecording);
        recording->SetValue(id == kRec ? kRecordingState : id == kPause ? kPausedState : kStoppedState);
        NotifyParameterValueChanged(kRecording, recording);
    } else if (id == kRecording) {
        if (IsRunning() && IntOf(kRecording, kRecordingState) == kStoppedState)
            CloseWriter();
    } else if (id == kFilename) {
        if (!IsRunning())
            return;
        std::unique_lock lock(m_poolLock);
        if (!m_writer)
            return;
        const std::string held = m_writer->target;
        lock.unlock();
        if (held != StringOf(kFilename))
            CloseWriter();
    } else {
        RememberParameter(id);
    }
}

// ---- Recording ------------------------------------------------------------------------

void CMediaFileWriter::DropMismatchedItems()
{
    // Items of an earlier run of another size or layout are not reused.
    std::lock_guard lock(m_poolLock);
    std::erase_if(m_imagePool, [this](const counted<IDatatype>& item) {
        auto* image = dynamic_cast<IImage*>(item.get());
        return !m_hasVideo || !image || image->GetWidth() != m_width || image->GetHeight() != m_height;
    });
    std::erase_if(m_audioPool, [this](const counted<IDatatype>& item) {
        auto* buffer = dynamic_cast<IPCMAudioBuffer*>(item.get());
        auto* info = buffer ? dynamic_cast<IPCMAudioBufferInitInfo*>(item->GetInitInfo()) : nullptr;
        return !m_hasAudio || !info || !m_audioPrototype || item->GetClass() != m_audioPrototype->GetClass() ||
               info->GetSampleFormat() != m_recordingCode || info->GetChannels() != m_recordingChannels ||
               info->GetSampleRate() != m_recordingRate || info->GetNumberOfSamples() != m_inputSamples;
    });
}

bool CMediaFileWriter::OnInit()
{
    m_videoInput.Release();
    m_audioInput.Release();
    m_audioPrototype = counted<IDatatype>();
    m_hasVideo = false;
    m_hasAudio = false;
    try {
        const std::int32_t m = MediaType();
        const bool video = (m == kAudioAndVideo || m == kVideoOnly) && Signature().GetInputs()->Contains(kVideoInput);
        const bool audio = (m == kAudioAndVideo || m == kAudioOnly) && Signature().GetInputs()->Contains(kAudioInput);
        if (audio) {
            IInputPinSignature* input = GetInputSignature(kAudioInput);
            IDatatype* datatype = input->GetDatatype();
            interface_cast<IPCMAudioBuffer>(datatype);
            auto* info = interface_cast<IPCMAudioBufferInitInfo>(datatype->GetInitInfo());
            m_recordingChannels = IntOf(kChannels, kDefaultChannels);
            m_recordingRate = IntOf(kSampleRate, kDefaultSampleRate);
            if (m_recordingChannels < 1 || m_recordingChannels > kMaxChannels)
                throw CLogicExceptionImpl("Audio channels must be from 1 to %d", kMaxChannels);
            if (m_recordingRate < 1 || m_recordingRate > kMaxSampleRate)
                throw CLogicExceptionImpl("Audio samplerate must be from 1 to %d", kMaxSampleRate);
            m_recordingCode = ToPCMSampleFormat(IntOf(kSampleFormat, kDefaultSampleFormat), info->GetSampleFormat());
            m_inputSamples = info->GetNumberOfSamples();
            if (static_cast<std::uint64_t>(std::max(m_inputSamples, 0)) * static_cast<std::uint64_t>(m_recordingChannels) * 4 >
                limits::kMaxBufferBytes)
                throw CLogicExceptionImpl("The audio input's buffer is larger than %llu bytes",
                                          static_cast<unsigned long long>(limits::kMaxBufferBytes));
            m_audioPrototype = counted<IDatatype>(datatype);
            m_audioInput.Bind(input);
            m_hasAudio = true;
        }
        if (video) {
            IInputPinSignature* input = GetInputSignature(kVideoInput);
            IDatatype* datatype = input->GetDatatype();
            interface_cast<IImage>(datatype);
            auto* info = interface_cast<IBaseImageInitInfo>(datatype->GetInitInfo());
            m_width = info->GetWidth();
            m_height = info->GetHeight();
            if (static_cast<std::uint64_t>(std::max(m_width, 0)) * static_cast<std::uint64_t>(std::max(m_height, 0)) * 3 >
                limits::kMaxBufferBytes)
                throw CLogicExceptionImpl("The video input's image is larger than %llu bytes",
                                          static_cast<unsigned long long>(limits::kMaxBufferBytes));
            m_videoInput.Bind(input);
            m_hasVideo = true;
        }
        DropMismatchedItems();
        std::lock_guard lock(m_poolLock);
        for (int i = 0; i < kPoolItemsPerInit; ++i) {
            if (m_hasAudio)
                m_audioPool.push_back(CreateAudioBuffer());
            if (m_hasVideo)
                m_imagePool.push_back(CreateImage());
        }
        m_failure.clear();
        m_failed = 0;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
    // One block records to a name.
    if (!m_name.Hold(StringOf(kFilename), this, GetBlockName())) {
        NotifyError("%s.\n", m_name.Refusal().c_str());
        return false;
    }
    const ffmpeg::encoder_tables& tables = ffmpeg::EncoderTables();
    const std::int32_t format = IntOf(kFileFormat, m_remembered.fileFormat);
    if (format >= 0 && static_cast<std::size_t>(format) < tables.formats.size() && !StringOf(kFilename).empty())
        if (const std::string warning = ffmpeg::WholeOnlyAtEndWarning(tables.formats[static_cast<std::size_t>(format)]);
            !warning.empty())
            NotifyWarning("%s.\n", warning.c_str());
    return true;
}

counted<IDatatype> CMediaFileWriter::CreateImage()
{
    auto info = NewInitInfo<IBaseImageInitInfo>("base", "image");
    info->SetColorModel(kBGR);
    info->SetPixelModel(kUnsigned8Bits);
    info->SetWidth(m_width);
    info->SetHeight(m_height);
    counted<IDatatype> image = NewDatatype<IDatatype>("base", "image");
    image->Init(info.get());
    return image;
}

counted<IDatatype> CMediaFileWriter::CreateAudioBuffer()
{
    counted<IDatatype> buffer = CreateDatatypeLike<IDatatype>(GetKernelServices(), m_audioPrototype.get());
    if (!buffer)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
    const IObjectClass* type = m_audioPrototype->GetClass();
    counted<IPCMAudioBufferInitInfo> info = CreateDatatypeInitInfoAs<IPCMAudioBufferInitInfo>(
        GetKernelServices(), CatalogIDOf(GetKernelServices(), type).c_str(), type ? type->GetID() : "");
    if (!info)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype init info.\n");
    info->SetSampleRate(m_recordingRate);
    info->SetChannels(static_cast<std::uint16_t>(m_recordingChannels));
    info->SetSampleFormat(m_recordingCode);
    info->SetNumberOfSamples(m_inputSamples);
    buffer->Init(info.get());
    return buffer;
}

counted<IDatatype> CMediaFileWriter::AcquireImage()
{
    std::lock_guard lock(m_poolLock);
    if (m_imagePool.empty())
        return CreateImage();
    counted<IDatatype> item = std::move(m_imagePool.front());
    m_imagePool.pop_front();
    return item;
}

counted<IDatatype> CMediaFileWriter::AcquireAudioBuffer()
{
    std::lock_guard lock(m_poolLock);
    if (m_audioPool.empty())
        return CreateAudioBuffer();
    counted<IDatatype> item = std::move(m_audioPool.front());
    m_audioPool.pop_front();
    return item;
}

void CMediaFileWriter::OpenWriter(const std::string& path)
{
    // The worker lives from the first file to the block's end.
    if (!m_worker) {
        try {
            m_worker = std::make_unique<tqc::worker_thread>();
        } catch (const std::exception& e) {
            throw CLogicExceptionImpl("Cannot start the writing thread: %s", e.what());
        }
    }
    auto recording = std::make_shared<Recording>();
    recording->target = path;
    ffmpeg::ffmpeg_media_writer* writer = &recording->writer;
    const ffmpeg::encoder_tables& tables = ffmpeg::EncoderTables();
    const std::int32_t format = IntOf(kFileFormat, m_remembered.fileFormat);
    if (format < 0 || static_cast<std::size_t>(format) >= tables.formats.size())
        throw CLogicExceptionImpl("Invalid File format");
    writer->set_file_format(tables.formats[static_cast<std::size_t>(format)]);
    const auto codecOf = [](const std::vector<std::string>& texts, std::int32_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= texts.size())
            throw CLogicExceptionImpl("codec not found");
        return ffmpeg::EncoderCodecId(texts[static_cast<std::size_t>(index)]);
    };
    const std::int32_t m = MediaType();
    const bool video = m != kAudioOnly && FindParameterSignature(kVideoBitRate);
    const bool audio = m != kVideoOnly && FindParameterSignature(kSampleRate);
    if (video) {
        writer->set_video_codec(codecOf(tables.videoEncoders, IntOf(kVideoCodec, m_remembered.videoCodec)));
        std::int32_t width = m_width;
        std::int32_t height = m_height;
        if (IntOf(kSizeMode, 0) != 0 || !m_hasVideo) {
            auto* size = GetParameterDatatype<ISize2DInt>(kSize);
            width = size->GetWidth();
            height = size->GetHeight();
        }
        const auto [numerator, denominator] =
            TimeBase(IntOf(kFrameRate, kCustomRate), IntOf(kNumerator, kDefaultNumerator),
                     IntOf(kDenominator, kDefaultDenominator));
        writer->set_video_parameters(width, height, IntOf(kVideoBitRate, kDefaultVideoBitRate), numerator, denominator);
    }
    if (audio) {
        writer->set_audio_codec(codecOf(tables.audioEncoders, IntOf(kAudioCodec, m_remembered.audioCodec)));
        writer->set_audio_parameters(IntOf(kSampleRate, kDefaultSampleRate), IntOf(kChannels, kDefaultChannels),
                                     ToFFmpegSampleFormat(m_recordingCode), IntOf(kAudioBitRate, kDefaultAudioBitRate));
    }
    const std::filesystem::path file(path);
    std::error_code ignored;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ignored);
    std::filesystem::path written = file;
    if (ffmpeg::FormatWritesOneFile(tables.formats[static_cast<std::size_t>(format)])) {
        // A name given while running is held as the one of Init.
        if (!m_name.Hold(path, this, GetBlockName()))
            throw CLogicExceptionImpl("Unable to open file: %s", m_name.Refusal().c_str());
        recording->file.SetOwner(this, GetBlockName());
        if (!recording->file.Prepare(path))
            throw CLogicExceptionImpl("Unable to open file: %s", recording->file.Failure().c_str());
        writer->set_recording_file(&recording->file);
        written = recording->file.WrittenName();
        if (const std::string notice = recording->file.TakeNotice(); !notice.empty())
            NotifyWarning("%s.\n", notice.c_str());
    }
    writer->set_filename(tqc::WideFileName(written.string()));
    ffmpeg::media_writer_metadata tags;
    tags.set_title(StringOf("title"));
    tags.set_artist(StringOf("author"));
    tags.set_copyright(StringOf("copyright"));
    tags.set_comment(StringOf("comment"));
    tags.set_album(StringOf("album"));
    tags.set_track(StringOf("track"));
    tags.set_genre(StringOf("genre"));
    tags.set_year(StringOf("year"));
    try {
        writer->open(tags);
    } catch (const IException& e) {
        // A file the container could not begin (a full disk) holds nothing
        // of a recording: it replaces nothing, and is told with its name.
        if (!recording->file.IsOpen())
            throw;
        recording->file.Fail(e.GetDescription());
        const std::string failure = recording->file.Failure();
        recording->file.Finish();
        if (const std::string notice = recording->file.TakeNotice(); !notice.empty())
            NotifyWarning("%s.\n", notice.c_str());
        throw CLogicExceptionImpl("%s", failure.c_str());
    }
    std::lock_guard lock(m_poolLock);
    recording->number = ++m_recordings;
    m_writer = std::move(recording);
}

void CMediaFileWriter::KeepFailure(const std::string& text, const Recording& recording)
{
    std::lock_guard lock(m_poolLock);
    if (m_failure.empty()) {
        m_failure = text;
        m_failed = recording.number;
    }
}

template <class F>
void CMediaFileWriter::KeepingFailure(Recording& recording, F&& write)
{
    // The failure names the file it was writing.
    const auto named = [&recording](std::string text) {
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        const std::string& file = recording.file.IsOpen() ? recording.file.WrittenName() : recording.target;
        return text + " (\"" + file + "\")";
    };
    // Told once: the frames queued behind the one that failed would fail
    // again, and be told as the failure of whichever recording runs then.
    if (recording.failed)
        return;
    try {
        write();
    } catch (const IException& e) {
        recording.failed = true;
        KeepFailure(named(e.GetDescription()), recording);
    } catch (const std::exception& e) {
        recording.failed = true;
        KeepFailure(named(e.what()), recording);
    }
}

void CMediaFileWriter::WriteImage(const counted<IDatatype>& image, const RecordingPtr& recording)
{
    KeepingFailure(*recording, [&] {
        auto* picture = dynamic_cast<IImage*>(image.get());
        ROI_2D_INT roi;
        dynamic_cast<IImageRoi*>(image.get())->GetRoi(&roi);
        recording->writer.write_video_frame(static_cast<const std::uint8_t*>(picture->GetRoiData()), roi.width, roi.height,
                                  picture->GetStep());
    });
    std::lock_guard lock(m_poolLock);
    m_imagePool.push_back(image);
}

void CMediaFileWriter::WriteAudio(const counted<IDatatype>& buffer, const RecordingPtr& recording)
{
    KeepingFailure(*recording, [&] {
        if (auto* memory = dynamic_cast<IMemoryBuffer*>(buffer.get()))
            recording->writer.write_audio(memory->GetBuffer(), memory->GetSize());
    });
    std::lock_guard lock(m_poolLock);
    m_audioPool.push_back(buffer);
}

void CMediaFileWriter::PostImage()
{
    IDatatype* input = m_videoInput.Get<IDatatype>();
    ROI_2D_INT roi;
    interface_cast<IImageRoi>(input)->GetRoi(&roi);
    if (roi.width <= 0 || roi.height <= 0)
        return;
    counted<IDatatype> image = AcquireImage();
    interface_cast<IImageRoi>(image.get())->SetRoi(roi);
    auto* source = dynamic_cast<IImage*>(input);
    auto* target = dynamic_cast<IImage*>(image.get());
    if (source && target && source->GetColorModel() == kBGR && source->GetPixelModel() == kUnsigned8Bits &&
        !source->IsSubsampled() && source->GetWidth() == target->GetWidth() &&
        source->GetHeight() == target->GetHeight()) {
        // A packed 8-bit BGR picture of the pool's size: its region's rows as they are.
        const auto* from = static_cast<const std::uint8_t*>(source->GetRoiData());
        auto* to = static_cast<std::uint8_t*>(target->GetRoiData());
        const std::size_t row = static_cast<std::size_t>(roi.width) * 3;
        for (std::int32_t y = 0; y < roi.height; ++y)
            std::memcpy(to + static_cast<std::ptrdiff_t>(y) * target->GetStep(),
                        from + static_cast<std::ptrdiff_t>(y) * source->GetStep(), row);
    } else {
        interface_cast<IImageConversion>(image.get())
            ->Convert(input, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC,
                      static_cast<ELetterboxMode>(IntOf(kLetterbox, 0)));
    }
    RecordingPtr recording;
    {
        std::lock_guard lock(m_poolLock);
        recording = m_writer;
    }
    m_worker->async_execute([this, image, recording] { WriteImage(image, recording); });
}

void CMediaFileWriter::PostAudio()
{
    counted<IDatatype> buffer = AcquireAudioBuffer();
    auto* conversion = dynamic_cast<IConversion*>(buffer.get());
    if (!conversion)
        throw CLogicExceptionImpl("Invalid type cast.\n");
    conversion->ConvertFrom(m_audioInput.Get<IDatatype>());
    RecordingPtr recording;
    {
        std::lock_guard lock(m_poolLock);
        recording = m_writer;
    }
    m_worker->async_execute([this, buffer, recording] { WriteAudio(buffer, recording); });
}

void CMediaFileWriter::CloseWriter()
{
    RecordingPtr recording;
    {
        std::lock_guard lock(m_poolLock);
        recording.swap(m_writer);
    }
    if (!recording)
        return;
    m_worker->async_execute([this, recording] { FinishRecording(recording); });
}

void CMediaFileWriter::FinishRecording(const RecordingPtr& recording)
{
    if (recording->failed) {
        // A recording that failed was told: its end fails for the same reason.
        try {
            recording->writer.close();
        } catch (...) {
        }
    } else {
        KeepingFailure(*recording, [&] { recording->writer.close(); });
    }
    if (!recording->file.IsOpen())
        return;
    // Only a whole recording takes the place of the file named; what a
    // failed one wrote stays where it was written.
    if (recording->failed) {
        recording->file.Fail("the recording failed");
        recording->file.Finish();
    } else if (!recording->file.Finish()) {
        recording->failed = true;
        KeepFailure("Unable to save file: " + recording->file.Failure(), *recording);
    }
    if (const std::string notice = recording->file.TakeNotice(); !notice.empty())
        KeepNotice(notice);
}

void CMediaFileWriter::KeepNotice(const std::string& text)
{
    std::lock_guard lock(m_poolLock);
    m_notices.push_back(text);
}

void CMediaFileWriter::ReportFailure()
{
    std::string failure;
    std::vector<std::string> notices;
    bool current = false;
    {
        std::lock_guard lock(m_poolLock);
        failure.swap(m_failure);
        notices.swap(m_notices);
        // A recording that ended before it failed (its end did) leaves the
        // one running since as it is.
        current = m_writer && m_failed == m_writer->number;
        m_failed = 0;
    }
    if (!failure.empty())
        NotifyError("%s\n", failure.c_str());
    for (const std::string& notice : notices)
        NotifyWarning("%s.\n", notice.c_str());
    if (failure.empty())
        return;
    if (!current)
        return;
    auto* recording = GetParameterDatatype<IInt>(kRecording);
    recording->SetValue(kStoppedState);
    NotifyParameterValueChanged(kRecording, recording);
    CloseWriter();
}

bool CMediaFileWriter::OnExecute()
{
    try {
        ReportFailure();
        const bool videoNew = m_hasVideo && m_videoInput.Fresh();
        const bool audioNew = m_hasAudio && m_audioInput.Fresh();
        if (IntOf(kRecording, kRecordingState) != kRecordingState)
            return true;
        bool held = false;
        {
            std::lock_guard lock(m_poolLock);
            held = m_writer != nullptr;
        }
        if (!held) {
            const std::string name = StringOf(kFilename);
            if (name.empty())
                return true;
            OpenWriter(name);
        }
        if (videoNew)
            PostImage();
        if (audioNew)
            PostAudio();
    } catch (const IException& e) {
        NotifyError("%s\n", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
    return true;
}

void CMediaFileWriter::OnDone()
{
    try {
        CloseWriter();
        // The recording's end is told now: no execution follows.
        if (m_worker) {
            m_worker->execute([] {});
            ReportFailure();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    m_name.Release();
    m_videoInput.Release();
    m_audioInput.Release();
}

}  // namespace Qev
