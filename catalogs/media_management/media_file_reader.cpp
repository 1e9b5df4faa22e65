#include "catalogs/media_management/media_file_reader.h"

#include <sys/stat.h>

#include <cmath>
#include <exception>
#include <limits>

#include "catalogs/media_management/media_combo.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/ICatalog.h"
#include "qev/IDatatypeLayouts.h"
#include "sdk/block_files.h"
#include "sdk/block_limits.h"
#include "sdk/clock_period.h"
#include "sdk/image_format_texts.h"
#include "sdk/shared_parameters.h"

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

namespace Qev {

using namespace media_frames;

namespace {

constexpr const char* kFilename = "media_filename";
constexpr const char* kMediaType = "media_type";
constexpr const char* kGetProperties = "get_properties_from_files";
constexpr const char* kActivationMode = "activation_mode";
constexpr const char* kOutOfBound = "out_of_bound_management";
constexpr const char* kNoAudioOnFreeze = "no_audio_on_freeze";
constexpr const char* kMarkingsUnit = "markings_unit";
constexpr const char* kMarkin = "markin";
constexpr const char* kMarkinValue = "markin_value";
constexpr const char* kMarkout = "markout";
constexpr const char* kMarkoutValue = "markout_value";
constexpr const char* kFileLimits = "file_limits";
constexpr const char* kFirstMarkin = "first_markin";
constexpr const char* kFirstMarkinValue = "first_markin_value";
constexpr const char* kEnableTextTrack = "enable_text_track";
constexpr const char* kEnableMetadata = "enable_metadata";
constexpr const char* kImageDatatype = "image_data_type";
constexpr const char* kSize = "size";
constexpr const char* kPixelModel = "pixel_model";
constexpr const char* kColorModel = "color_model";
constexpr const char* kChannels = "num_audio_channels";
constexpr const char* kSampleFormat = "sample_format";
constexpr const char* kInherited = "inherited_from_audio_clock_input";
constexpr const char* kSamplingRate = "sampling_rate";
constexpr const char* kBufferSize = "audio_buffer_size";
constexpr const char* kMasterStream = "master_stream_is";
constexpr const char* kVideoOutput = "video_output";
constexpr const char* kAudioOutput = "audio_output";
constexpr const char* kActivationPin = "activation_pin";

constexpr std::int32_t kTimeUnit = 1;
// The most channels a PCM buffer counts (16 bits).
constexpr std::int32_t kMaxChannels = 65535;

constexpr const char* kActivationDescription =
    "Activation mode:\r\n Polling: the block uses the Qevra clock to activate. The polling period depends on the "
    "framerate of the media file\r\n On audio clock input: the block activates according to an input clock (which is "
    "extracted from an audio signal). The output audio buffer size, if audio is enabled, is related to the input "
    "clock\r\n On absolute frame position: the block activates according to an input number which is interpreted as "
    "the frame index\r\n On normalized frame position: the block activates according to an input floatin-point "
    "number which is interpreted as the normalized frame index (i.e., 0.0 is beginning of file, 1.0 is end of "
    "file)\r\n On time position: the block activates according to an input time value which is interpreted as the "
    "position in the file\r\n";
constexpr const char* kFilenameDescription =
    "Filepath of media file. An empty filename is allowed; the corresponding video output is black, the "
    "corresponding audio output is silence";

struct ActivationPin {
    const char* name;
    const char* description;
    const char* catalogID;
    const char* classID;
};
constexpr ActivationPin kActivationPins[] = {
    {"Audio Clock", "Audio clock", "base", "audio_clock"},
    {"Frame index", "Frame index", "kernel", "int"},
    {"Normalized frame position", "Normalized  frame position", "kernel", "double"},
    {"Time", "Time", "kernel", "time"},
};


}  // namespace

CMediaFileReader::CMediaFileReader(const OBJECT_CREATIONCTX* context) : CMediaSource(context) {}

CMediaFileReader::~CMediaFileReader() { m_reader.reset(); }

std::int32_t CMediaFileReader::MediaType() const { return m_mediaType ? m_mediaType->GetValue() : kAudioAndVideo; }

std::int32_t CMediaFileReader::ActivationMode() const
{
    return m_activationMode ? m_activationMode->GetValue() : kPolling;
}

// ---- Signature ------------------------------------------------------------------------

void CMediaFileReader::InitSignature()
{
    pin_info filename(kFilename);
    filename.opens(OPENED_URL);
    filename.name("Filename").description(kFilenameDescription);
    filename.filename(true).filter("All files (*.*)|*.*||").save_mode(false);
    m_filename = RegisterStringParameter(filename, "");
    m_mediaType = RegisterIntParameter(
        MediaCombo(kMediaType, "Media type", "Media type", {"Audio and Video", "Video", "Audio"}, false), kAudioAndVideo);
    RegisterParameter(pin_info(kGetProperties)
                          .name("Get properties from file")
                          .description("Fills the parameters related to the output audio and video formats with the "
                                       "characteristics extracted from the selected file")
                          .run_time(false)
                          .trigger_type());
    m_activationMode = RegisterIntParameter(
        MediaCombo(kActivationMode, "Activation mode", kActivationDescription,
              {"Polling", "On audio clock input", "On absolute frame position", "On normalized frame position",
               "On time position"},
              false),
        kPolling);
    m_outOfBound = RegisterIntParameter(MediaCombo(kOutOfBound, "Out of bound management", "Out of bound management",
                                              {"Loop", "Keep last frame", "Black", "No output"}, true),
                                        kLoop);
    RegisterBoolParameter(pin_info(kNoAudioOnFreeze).name("No audio on freeze/pause").description("No audio on freeze/pause"),
                          true);
    m_markingsUnit = RegisterIntParameter(
        MediaCombo(kMarkingsUnit, "Markings unit", "Markings unit of measure", {"Frame", "Time"}, false), kTimeUnit);
    RegisterIntParameter(MediaCombo(kMarkin, "Markin", "Markin", {"Beginning of file", "Custom"}, true), 0);
    RegisterIntParameter(MediaCombo(kMarkout, "Markout", "Markout", {"End of file", "Custom"}, true), 0);
    RegisterIntParameter(MediaCombo(kFileLimits, "Markout", "Markout", {"Markings", "Whole file"}, true), 0);
    RegisterIntParameter(
        MediaCombo(kFirstMarkin, "First markin", "First markin", {"Same as markin", "Beginning of file", "Custom"}, true),
        0);
    DeclareMarkingsValues();
    RegisterBoolParameter(
        pin_info(kEnableTextTrack).name("Enable text track").description("Enable text track").run_time(false), false);
    RegisterBoolParameter(pin_info(kEnableMetadata).name("Enable metadata").description("Enable metadata"), true);
    DeclareMediaSection();
    DeclareActivationSection();
}

void CMediaFileReader::DeclareMarkingsValues()
{
    const bool time = m_markingsUnit->GetValue() == kTimeUnit;
    const auto declare = [&](const char* id, const char* name, const char* description, TIME timeValue,
                             std::int32_t frameValue) {
        pin_info info(id);
        info.name(name).description(description);
        if (time)
            RegisterKernelParameter<ITime>(info, "time", timeValue);
        else
            RegisterIntParameter(info, frameValue);
    };
    declare(kMarkinValue, "Markin", "Markin position", 0, 0);
    declare(kMarkoutValue, "Markout", "Markout position", kDefaultMarkoutTime, kDefaultMarkoutFrame);
    declare(kFirstMarkinValue, "First markin",
            time ? "First Markin position (in time units)" : "First markin position (in frame units)", 0, 0);
}

void CMediaFileReader::DeclareVideoOutput() { DeclareImageOutput(kVideoOutput); }

void CMediaFileReader::DeclareVideoSection()
{
    DeclareImageParameters();
    DeclareVideoOutput();
}

void CMediaFileReader::DeclareRateSection()
{
    if (m_inherited->GetValue()) {
        RemoveParameter(kSamplingRate);
        RemoveParameter(kBufferSize);
        m_samplingRate = nullptr;
        m_bufferSize = nullptr;
        return;
    }
    pin_info rate(kSamplingRate);
    rate.name("Audio sampling rate").description("Audio sampling rate").run_time(false);
    rate.double_domain(true).lower_bound(1.0, true);
    m_samplingRate = RegisterDoubleParameter(rate, kDefaultSamplingRate);
    pin_info size(kBufferSize);
    size.bounds(BOUNDED_MEMORY, limits::kMaxBufferSamples);
    size.name("Audio buffer size").description("Audio buffer size").run_time(false);
    size.int_domain(true).lower_bound(1, true);
    m_bufferSize = RegisterIntParameter(size, kDefaultBufferSize);
}

void CMediaFileReader::DeclareAudioSection()
{
    pin_info channels(kChannels);
    channels.name("Number of audio channel").description("Number of audio channel").run_time(false);
    channels.int_domain(true).lower_bound(1, true).upper_bound(kMaxChannels, true);
    channels.bounds(BOUNDED_MEMORY, kMaxChannels);
    m_channels = RegisterIntParameter(channels, kDefaultChannels);
    std::vector<std::string> formats;
    for (std::int32_t code = 0; code <= PCM_FORMAT_32F; ++code)
        formats.emplace_back(GetPCMSampleFormatLabel(code));
    m_sampleFormat = RegisterIntParameter(
        MediaCombo(kSampleFormat, "PCMSampleFormat", "Specifies the format of PCM samples.", formats, false),
        kDefaultSampleFormat);
    m_inherited = RegisterBoolParameter(pin_info(kInherited)
                                            .name("Inherited from audio clock input")
                                            .description("Inherit audio sample rate and audio buffer size from "
                                                         "audio clock input")
                                            .run_time(false),
                                        false);
    DeclareRateSection();
    RegisterOutput(pin_info(kAudioOutput).name("Output Audio").description("Output audio").pcm_audio_buffer_type());
}

void CMediaFileReader::DeclareMediaSection()
{
    switch (MediaType()) {
    case kVideo:
        Signature().RemoveOutput(kAudioOutput);
        for (const char* id : {kChannels, kSampleFormat, kInherited, kSamplingRate, kBufferSize})
            RemoveParameter(id);
        m_channels = m_sampleFormat = m_bufferSize = nullptr;
        m_inherited = nullptr;
        m_samplingRate = nullptr;
        DeclareVideoSection();
        break;
    case kAudio:
        for (const char* id : {kImageDatatype, kSize, kPixelModel, kColorModel})
            RemoveParameter(id);
        Signature().RemoveOutput(kVideoOutput);
        m_imageDatatype = nullptr;
        m_size = nullptr;
        m_pixelModel = m_colorModel = nullptr;
        DeclareAudioSection();
        break;
    default:
        DeclareVideoSection();
        DeclareAudioSection();
        break;
    }
}

void CMediaFileReader::SetPollingInterval(TIME interval)
{
    GetSchedulingInfo()->GetTimeBasedActivationInfo()->SetPeriodic(true, interval, 0);
}

void CMediaFileReader::DeclareActivationSection()
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    const std::int32_t mode = ActivationMode();
    if (mode < kOnAudioClock || mode > kOnTime) {
        scheduling->SetTimeBasedActivation(true);
        SetPollingInterval(kDefaultInterval);
        if (scheduling->IsEventBasedActivation() && Signature().GetInputs()->Contains(kActivationPin))
            SetActivatingInput(kActivationPin, false);
        RemoveInput(kActivationPin);
        return;
    }
    const ActivationPin& pin = kActivationPins[mode - 1];
    scheduling->SetTimeBasedActivation(false);
    IInputPinSignature* input = RegisterInput(
        pin_info(kActivationPin).name(pin.name).description(pin.description).type_catalog_id(pin.catalogID).type_class_id(pin.classID));
    static_cast<void>(input);
    scheduling->SetEventBasedActivation(true);
    scheduling->GetEventBasedActivationInfo()->RemoveKernelEvent("kernel", "clock-tick");
    SetActivatingInput(kActivationPin, true);
}

void CMediaFileReader::DeclareMasterSection()
{
    const std::int32_t mode = ActivationMode();
    if ((mode == kPolling || mode == kOnFrameIndex) && MediaType() == kAudioAndVideo) {
        if (!FindParameterSignature(kMasterStream))
            RegisterIntParameter(MediaCombo(kMasterStream, "Master Stream", "Master Stream", {"Video", "Audio"}, false), 0);
    } else {
        RemoveParameter(kMasterStream);
    }
}

void CMediaFileReader::CheckSignature()
{
    DoneSignature();
    m_filename = GetParameterDatatype<IString>(kFilename);
    m_mediaType = GetParameterDatatype<IInt>(kMediaType);
    m_activationMode = GetParameterDatatype<IInt>(kActivationMode);
    m_outOfBound = GetParameterDatatype<IInt>(kOutOfBound);
    m_markingsUnit = GetParameterDatatype<IInt>(kMarkingsUnit);
    GetParameterDatatype<ITrigger>(kGetProperties);
    GetParameterDatatype<IBool>(kNoAudioOnFreeze);
    for (const char* id : {kMarkin, kMarkout, kFileLimits, kFirstMarkin})
        GetParameterDatatype<IInt>(id);
    for (const char* id : {kMarkinValue, kMarkoutValue, kFirstMarkinValue}) {
        if (m_markingsUnit->GetValue() == kTimeUnit)
            GetParameterDatatype<ITime>(id);
        else
            GetParameterDatatype<IInt>(id);
    }
    GetParameterDatatype<IBool>(kEnableTextTrack);
    GetParameterDatatype<IBool>(kEnableMetadata);
    const std::int32_t type = MediaType();
    if (type != kAudio) {
        TakeImageParameters();
    }
    if (type != kVideo) {
        m_channels = GetParameterDatatype<IInt>(kChannels);
        m_sampleFormat = GetParameterDatatype<IInt>(kSampleFormat);
        m_inherited = GetParameterDatatype<IBool>(kInherited);
        if (!m_inherited->GetValue()) {
            m_samplingRate = GetParameterDatatype<IDouble>(kSamplingRate);
            m_bufferSize = GetParameterDatatype<IInt>(kBufferSize);
        }
        GetOutputSignature(kAudioOutput);
    }
    if (ActivationMode() == kOnFrameIndex && type == kAudioAndVideo)
        GetParameterDatatype<IInt>(kMasterStream);
    DeclareActivationSection();
}

void CMediaFileReader::DoneSignature()
{
    m_filename = nullptr;
    m_mediaType = m_activationMode = m_outOfBound = m_markingsUnit = nullptr;
    ReleaseImageParameters();
    m_channels = m_sampleFormat = m_bufferSize = nullptr;
    m_inherited = nullptr;
    m_samplingRate = nullptr;
}

void CMediaFileReader::OnChangedParameter(const std::string& id)
{
    if (id == kMarkingsUnit) {
        DeclareMarkingsValues();
        FireSignatureChanged();
    } else if (id == kMediaType) {
        DeclareMediaSection();
        DeclareMasterSection();
        FireSignatureChanged();
    } else if (id == kActivationMode) {
        DeclareActivationSection();
        DeclareMasterSection();
        FireSignatureChanged();
    } else if (id == kInherited) {
        if (m_inherited && m_activationMode) {
            if (m_inherited->GetValue())
                m_activationMode->SetValue(kOnAudioClock);
            DeclareActivationSection();
            DeclareRateSection();
            FireSignatureChanged();
        }
    } else if (id == kImageDatatype) {
        DeclareVideoOutput();
        FireSignatureChanged();
    } else if (id == kFilename) {
        m_reader.reset();
        m_openFailed = false;
    } else if (!IsRunning() && id == kGetProperties) {
        GetPropertiesFromFile();
    }
}

void CMediaFileReader::GetPropertiesFromFile()
{
    const std::string file = m_filename ? m_filename->GetValue() : "";
    if (file.empty()) {
        NotifyWarning("No filename specified. Fill in the parameter Filename to specify the file from which to grab "
                      "the properties\n");
        return;
    }
    struct stat status;
    if (file.find("://") == std::string::npos && ::stat(file.c_str(), &status) != 0) {
        NotifyWarning("The specified filename is not valid: file does not exist!\n");
        return;
    }
    const std::int32_t type = MediaType();
    const std::int64_t noRequest = 0;
    if (type != kVideo) {
        ffmpeg::media_reader reader;
        reader.open(file, ffmpeg::kAudioStream, &noRequest, "");
        if (auto track = reader.first_audio_track()) {
            if (m_samplingRate) {
                m_samplingRate->SetValue(track->get_sample_rate());
                NotifyParameterValueChanged(kSamplingRate, m_samplingRate);
            }
            if (m_channels) {
                m_channels->SetValue(track->get_channel_count());
                NotifyParameterValueChanged(kChannels, m_channels);
            }
            // The decoder's own sample format, where the PCM buffer has it.
            if (m_sampleFormat) {
                const AVSampleFormat decoded = track->get_output_format();
                std::int32_t code = PCM_FORMAT_32F;
                if (decoded == AV_SAMPLE_FMT_U8)
                    code = PCM_FORMAT_8U;
                else if (decoded == AV_SAMPLE_FMT_S16)
                    code = PCM_FORMAT_16S;
                else if (decoded == AV_SAMPLE_FMT_S32)
                    code = PCM_FORMAT_32S;
                m_sampleFormat->SetValue(code);
                NotifyParameterValueChanged(kSampleFormat, m_sampleFormat);
            }
        }
        reader.close();
    }
    if (type != kAudio) {
        ffmpeg::media_reader reader;
        reader.open(file, ffmpeg::kVideoStream, &noRequest, "");
        if (auto track = reader.first_video_track(); track && m_size) {
            m_size->SetValue(track->get_width(), track->get_height());
            NotifyParameterValueChanged(kSize, m_size);
        }
        reader.close();
    }
}

// ---- Life -----------------------------------------------------------------------------

bool CMediaFileReader::OnInit()
{
    try {
        m_mode = ActivationMode();
        m_requestedFrameDuration = 0;
        m_reader.reset();
        m_openFailed = false;
        const std::int32_t type = MediaType();
        ReleaseImageOutput();
        m_audioOutput = nullptr;
        if (type != kAudio && FindOutputSignature(kVideoOutput))
            InitImageOutput(kVideoOutput);
        if (type != kVideo) {
            m_audioOutput = GetOutputDatatype<IPCMAudioBuffer>(kAudioOutput);
            // Channels beyond what a PCM buffer counts, or a buffer past the
            // largest one (4 bytes a sample at most), are refused.
            const std::int32_t channels = m_channels->GetValue();
            if (channels < 1 || channels > kMaxChannels) {
                NotifyError("%s.\n", limits::PastLimitText("Number of audio channel", channels, kMaxChannels).c_str());
                return false;
            }
            if (!m_inherited->GetValue() &&
                !limits::FitsBuffer(std::uint64_t(std::max(m_bufferSize->GetValue(), 1)), std::uint64_t(channels) * 4)) {
                NotifyError("%s.\n", limits::PastLimitText("Audio buffer size", m_bufferSize->GetValue(),
                                                           std::int64_t(limits::kMaxBufferBytes / 4 / std::uint64_t(channels)))
                                          .c_str());
                return false;
            }
            counted<IPCMAudioBufferInitInfo> info = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
            info->SetChannels(static_cast<std::uint16_t>(m_channels->GetValue()));
            info->SetSampleFormat(m_sampleFormat->GetValue());
            if (m_inherited->GetValue()) {
                auto* clock = GetInputDatatype<IAudioClock>(kActivationPin);
                const double rate = clock->GetSamplingRate();
                if (!(rate >= 1.0 && rate < 2147483647.0) || clock->GetNumSamples() < 1) {
                    NotifyError("The audio clock input gives no sampling rate or buffer size.\n");
                    return false;
                }
                info->SetSampleRate(static_cast<std::int32_t>(rate));
                info->SetNumberOfSamples(clock->GetNumSamples());
            } else {
                const double rate = m_samplingRate->GetValue();
                if (!(rate >= 1.0 && rate < 2147483647.0)) {
                    NotifyError("The audio sampling rate must be at least 1.\n");
                    return false;
                }
                info->SetSampleRate(static_cast<std::int32_t>(rate));
                info->SetNumberOfSamples(m_bufferSize->GetValue());
            }
            m_audioOutput->Done();
            m_audioOutput->Init(info.get());
            m_audioFormat = info->GetSampleFormat();
            m_audioChannels = info->GetChannels();
            m_audioRate = info->GetSampleRate();
            m_audioSamples = info->GetNumberOfSamples();
            m_requestedFrameDuration = static_cast<std::int64_t>(info->GetNumberOfSamples()) * 1'000'000 /
                                       std::max(info->GetSampleRate(), 1);
            if (m_requestedFrameDuration <= 0) {
                NotifyError("The audio buffer of %d samples at %d Hz lasts less than a microsecond.\n",
                            info->GetNumberOfSamples(), info->GetSampleRate());
                return false;
            }
        }
        m_polling = m_mode < kOnAudioClock || m_mode > kOnTime;
        if (m_polling) {
            if (type == kVideo) {
                SetPollingInterval(kDefaultInterval);
            } else if (type == kAudio) {
                bool raised = false;
                const auto period = ClockPeriodAtLeastTheShortest(
                    static_cast<double>(m_bufferSize->GetValue()) * 10'000'000.0 / m_samplingRate->GetValue(), &raised);
                if (raised)
                    NotifyWarning("The audio buffer of %d samples at %g Hz is polled every %lld ticks: %s.\n",
                                  m_bufferSize->GetValue(), m_samplingRate->GetValue(),
                                  static_cast<long long>(*period), kPeriodTooShort);
                if (!period) {
                    NotifyError("The audio buffer of %d samples at %g Hz gives no activation period.\n",
                                m_bufferSize->GetValue(), m_samplingRate->GetValue());
                    return false;
                }
                SetPollingInterval(*period);
            }
        }
        m_clockInput = nullptr;
        m_indexInput = nullptr;
        m_positionInput = nullptr;
        m_timeInput = nullptr;
        switch (m_mode) {
        case kOnAudioClock:
            m_clockInput = GetInputDatatype<IAudioClock>(kActivationPin);
            break;
        case kOnFrameIndex:
            m_indexInput = GetInputDatatype<IInt>(kActivationPin);
            break;
        case kOnNormalizedPosition:
            m_positionInput = GetInputDatatype<IDouble>(kActivationPin);
            break;
        case kOnTime:
            m_timeInput = GetInputDatatype<ITime>(kActivationPin);
            break;
        default:
            break;
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CMediaFileReader::Open()
{
    const std::string file = m_filename->GetValue();
    int required = 0;
    if (m_videoOutput)
        required |= ffmpeg::kVideoStream;
    if (m_audioOutput)
        required |= ffmpeg::kAudioStream;
    auto reader = std::make_shared<ffmpeg::media_reader>();
    ForgetLibraryMessages();
    try {
        if (!reader->open(file, required, &m_requestedFrameDuration, "")) {
            ForgetLibraryMessages();
            NotifyFileFailure(*this, ("Failed to open file \"" + file + "\"").c_str(), file);
            return;
        }
        // Polling shows the first frame first.
        m_currentFrame = -1;
        if (auto video = reader->first_video_track(); video && m_videoOutput) {
            const std::size_t bytes = static_cast<std::size_t>(std::max(video->get_width(), 0)) *
                                      static_cast<std::size_t>(std::max(video->get_height(), 0)) * 3;
            m_picture.assign(bytes, 0);
        }
        if (auto audio = reader->first_audio_track(); audio && m_audioOutput) {
            const std::int32_t code = m_audioFormat;
            audio->set_output_format(ffmpeg::SampleFormatOfPCMCode(code), m_audioChannels, m_audioRate,
                                     m_audioSamples);
        }
        // A file whose streams cannot be read to their end (over a
        // connection that cannot seek back to where its pictures lie) has
        // no frames the block could show: said as an opening failure.
        if (!reader->ends_known()) {
            ForgetLibraryMessages();
            NotifyError("Failed to open file \"%s\" due to the following error: \"%s\"\n", file.c_str(),
                        "the media library cannot read its streams to their end");
            return;
        }
        const double fps = reader->get_fps();
        if (!(fps > 0.0)) {
            ForgetLibraryMessages();
            NotifyError("Failed to detect framerate of file \"%s\"\n", file.c_str());
            return;
        }
        if (m_polling) {
            if (const auto period = ClockPeriodAtLeastTheShortest(1.0 / fps * 10'000'000.0))
                SetPollingInterval(*period);
        }
        m_reader = std::move(reader);
    } catch (const std::exception& e) {
        ForgetLibraryMessages();
        NotifyError("Failed to open file \"%s\" due to the following error: \"%s\"\n", file.c_str(), e.what());
    }
}

void CMediaFileReader::Blank(TIME now)
{
    if (m_videoOutput) {
        interface_cast<IScalarArithOpInt>(m_videoOutput)->SetInt(0);
        m_videoOutput->SetCreationTime(now);
    }
    if (m_audioOutput) {
        // Silence: the 8-bit unsigned midpoint is 128.
        auto* memory = interface_cast<IMemoryBuffer>(m_audioOutput);
        memory->Fill(m_audioFormat == PCM_FORMAT_8U ? 0x80 : 0);
        m_audioOutput->SetCreationTime(now);
    }
}

void CMediaFileReader::WriteVideo(std::int64_t index, TIME now)
{
    auto video = m_reader->first_video_track();
    if (!video)
        return;
    // With sound, a frame is a buffer of it: the picture shown at the
    // buffer's first sample (in whole samples, not a rounded duration).
    const bool found = m_audioOutput ? video->seek_to_time(av_rescale_rnd(index, std::int64_t(m_audioSamples) * 1'000'000,
                                                                          m_audioRate, AV_ROUND_DOWN))
                                     : video->seek_to_frame(static_cast<int>(index));
    if (found && WritePicture(*video, m_picture)) {
        m_videoOutput->SetMediaTime(video->get_current_time() * 10);
        m_videoOutput->SetMediaDuration(m_reader->get_duration() * 10);
    } else {
        interface_cast<IScalarArithOpInt>(m_videoOutput)->SetInt(0);
    }
    m_videoOutput->SetCreationTime(now);
}

void CMediaFileReader::WriteAudio(std::int64_t index, TIME now)
{
    auto audio = m_reader->first_audio_track();
    if (!audio)
        return;
    auto* memory = interface_cast<IMemoryBuffer>(m_audioOutput);
    // The buffer of that index, cut from one decoding of the sound.
    if (audio->seek_to_frame(static_cast<int>(index))) {
        const std::int32_t code = m_audioFormat;
        if (ffmpeg::PCMCodeHasSampleFormat(code)) {
            audio->read_samples(memory->GetBuffer(), static_cast<int>(memory->GetSize()));
        } else {
            // Formats FFmpeg has no name for come from 32-bit float.
            m_sound.resize(static_cast<std::size_t>(m_audioSamples) *
                           m_audioChannels);
            audio->read_samples(m_sound.data(), static_cast<int>(m_sound.size() * sizeof(float)));
            m_audioOutput->ConvertFromPCMBuffer(m_sound.data(), PCM_FORMAT_32F, m_audioChannels);
        }
        m_audioOutput->SetMediaTime(
            av_rescale_rnd(index, std::int64_t(m_audioSamples) * 10'000'000, m_audioRate, AV_ROUND_DOWN));
        m_audioOutput->SetMediaDuration(m_reader->get_duration() * 10);
    } else {
        memory->Fill(m_audioFormat == PCM_FORMAT_8U ? 0x80 : 0);
    }
    m_audioOutput->SetCreationTime(now);
}

bool CMediaFileReader::OnExecute()
{
    try {
        // A file that failed is tried again only once its name changes or the
        // patch starts again: its error is posted once.
        if (!m_reader && !m_openFailed && m_filename && m_filename->GetValue()[0] != '\0') {
            Open();
            m_openFailed = !m_reader;
        }
        // A file that cannot be opened delivers nothing: no black frame
        // looks like a picture of it.
        if (m_openFailed)
            return true;
        const TIME now = Now();
        const std::int64_t t = m_reader ? m_reader->get_frame_count() : 0;
        if (!m_reader || t <= 0) {
            Blank(now);
            return true;
        }
        std::int64_t o = m_currentFrame + 1;
        if (m_mode == kOnFrameIndex)
            o = m_indexInput->GetValue();
        else if (m_mode == kOnNormalizedPosition) {
            const double frames = m_positionInput->GetValue() * static_cast<double>(t);
            o = std::fabs(frames) < 9.0e18 ? static_cast<std::int64_t>(frames) : t;
        } else if (m_mode == kOnTime)
            o = FrameOfTime(m_timeInput->GetValue(), m_reader->get_fps(), m_currentFrame);
        const std::int64_t index = BoundFrame(o, t, m_outOfBound->GetValue());
        if (index == kNoFrame)
            return true;
        if (index == kBlankFrame) {
            Blank(now);
            return true;
        }
        // A frame past what a track can index is the last one.
        m_currentFrame = std::min<std::int64_t>(index, std::numeric_limits<int>::max());
        if (m_videoOutput)
            WriteVideo(m_currentFrame, now);
        if (m_audioOutput)
            WriteAudio(m_currentFrame, now);
        SayLibraryMessages();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        // A stream that breaks while read: reported, then opened again.
        NotifyError("%s\n", e.what());
        m_reader.reset();
    }
    return true;
}

void CMediaFileReader::OnDone()
{
    m_reader.reset();
    ReleaseImageOutput();
    m_audioOutput = nullptr;
    m_clockInput = nullptr;
    m_indexInput = nullptr;
    m_positionInput = nullptr;
    m_timeInput = nullptr;
}

}  // namespace Qev
