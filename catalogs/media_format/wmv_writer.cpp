#include "catalogs/media_format/wmv_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <tuple>

#include "catalogs/media_format/wmv_profiles.h"
#include "catalogs/media_management/ffmpeg/media_writer.h"
#include "catalogs/media_management/media_combo.h"
#include "common/text/escaped_list.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IAudioBuffer.h"
#include "qev/ICatalog.h"
#include "qev/IImage.h"
#include "qev/IObjectClass.h"
#include "qev/ITimeSeries.h"
#include "sdk/block_limits.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace Qev {

namespace {

constexpr const char* kFilename = "filename";
constexpr const char* kProfileMode = "prof_mode";
constexpr const char* kFilenameSettings = "filename_settings";
constexpr const char* kCompression = "compression_rate";
constexpr const char* kFps = "video_input_fps";
constexpr const char* kTextStreams = "text_stream_count";
constexpr const char* kMirror = "vert_mirror";
constexpr const char* kRec = "rec";
constexpr const char* kPause = "pause";
constexpr const char* kStop = "stop";

constexpr const char* kNoTextStreams = "Text streams are not available with this writer.\n";
// The most generic inputs a block takes.
constexpr std::int32_t kMaxTextStreams = 64;
constexpr double kTicksPerSecond = 10'000'000.0;
// The video stream's time base: milliseconds, the container's own unit.
constexpr std::int64_t kTicksPerVideoUnit = 10'000;
constexpr int kSigned16 = 1;

const char* Text(std::uint32_t id) { return wmv::WriterString(id); }

bool AlphaLast(std::int32_t colorModel) { return colorModel >= 9 && colorModel <= 12; }

}  // namespace

CWMVWriterImpl::CWMVWriterImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

CWMVWriterImpl::~CWMVWriterImpl() { CloseFile(false); }

void CWMVWriterImpl::InitSignature()
{
    pin_info filename(kFilename);
    filename.name(Text(103)).description(Text(104));
    filename.filename(true).filter(Text(105)).save_mode(true);
    m_filename = RegisterStringParameter(filename, "");
    std::vector<std::string> choices;
    for (int value = 0; value < wmv::kProfileChoiceCount; ++value)
        choices.emplace_back(wmv::ProfileChoiceText(value));
    m_profileMode = RegisterIntParameter(MediaCombo(kProfileMode, Text(125), Text(126), choices, false), 0);
    pin_info settings(kFilenameSettings);
    settings.name(Text(106)).description(Text(107)).run_time(false);
    settings.filename(true).filter(Text(108)).save_mode(false);
    m_filenameSettings = RegisterStringParameter(settings, "");
    m_compression =
        RegisterIntParameter(pin_info(kCompression).name(Text(123)).description(Text(124)).run_time(false), 0);
    m_fps = RegisterDoubleParameter(pin_info(kFps).name(Text(109)).description(Text(110)).run_time(false), 0.0);
    pin_info texts(kTextStreams);
    texts.name("Number of text input stream").description("Number of text input stream").run_time(false);
    texts.int_domain(true).lower_bound(0, true).upper_bound(kMaxTextStreams, true);
    texts.bounds(BOUNDED_COUNT, kMaxTextStreams);
    m_textStreams = RegisterIntParameter(texts, 0);
    m_mirror = RegisterBoolParameter(pin_info(kMirror).name("Vertical Mirror").description("Vertical Mirror").run_time(false),
                                     true);
    for (const auto& [id, name, description] : {std::tuple{kRec, 117u, 118u}, std::tuple{kPause, 121u, 122u},
                                                std::tuple{kStop, 119u, 120u}})
        RegisterParameter(pin_info(id).name(Text(name)).description(Text(description)).design_time(false).trigger_type());
}

void CWMVWriterImpl::TakeParameters()
{
    m_filename = GetParameterDatatype<IString>(kFilename);
    m_profileMode = GetParameterDatatype<IInt>(kProfileMode);
    m_filenameSettings = GetParameterDatatype<IString>(kFilenameSettings);
    m_compression = GetParameterDatatype<IInt>(kCompression);
    m_fps = GetParameterDatatype<IDouble>(kFps);
    m_textStreams = GetParameterDatatype<IInt>(kTextStreams);
    m_mirror = GetParameterDatatype<IBool>(kMirror);
}

void CWMVWriterImpl::CheckSignature()
{
    TakeParameters();
    limits::CheckStoredCount("Number of text input stream", m_textStreams->GetValue(), 0, kMaxTextStreams);
    m_video.clear();
    m_audio.clear();
    LoadProfile();
}

void CWMVWriterImpl::ClearInputs()
{
    for (auto* records : {&m_audio, &m_video})
        for (const StreamRecord& record : *records)
            if (Signature().GetInputs()->Contains(record.pinID.c_str())) {
                SetActivatingInput(record.pinID.c_str(), false);
                RemoveInput(record.pinID.c_str());
            }
    for (const std::string& id : m_genericIDs)
        if (Signature().GetInputs()->Contains(id.c_str()))
            RemoveInput(id.c_str());
    m_audio.clear();
    m_video.clear();
    m_genericIDs.clear();
    m_genericAccumulated.clear();
    m_genericLastSeen.clear();
}

void CWMVWriterImpl::LoadProfile()
{
    ClearInputs();
    m_profile.reset();
    const std::int32_t mode = m_profileMode->GetValue();
    std::string error;
    if (mode >= 1) {
        const auto bytes = wmv::ProfileResource(wmv::ProfileResourceOfChoice(mode));
        m_profile = wmv::LoadProfileByData(bytes.data(), bytes.size(), &error);
    } else if (m_filenameSettings->GetValue()[0] != '\0') {
        m_profile = wmv::LoadProfileFile(m_filenameSettings->GetValue(), &error);
    } else {
        error = "no profile file is named";
    }
    if (!m_profile) {
        NotifyDebug("No Windows Media profile: %s\n", error.c_str());
        return;
    }
    DeclareInputs();
}

void CWMVWriterImpl::DeclareInputs()
{
    std::int32_t k = 0;
    std::int32_t m = 0;
    for (std::size_t e = 0; e < m_profile->streams.size(); ++e) {
        const wmv::WmvStreamConfig& stream = m_profile->streams[e];
        const bool video = stream.kind == wmv::WmvStreamConfig::kVideo;
        const bool audio = stream.kind == wmv::WmvStreamConfig::kAudio;
        std::string id;
        if (!stream.name.empty())
            id = stream.name + "(" + std::to_string(k++) + ") - " + std::to_string(stream.bitRate / 1024) + " Kbps";
        else if (video)
            id = "video_" + std::to_string(k++);
        else if (audio)
            id = "audio_" + std::to_string(m++);
        if (!video && !audio)
            continue;
        RegisterInput(pin_info(id).name(id).description(id).type_catalog_id("base").type_class_id(video ? "image"
                                                                                                          : "audio_buffer"));
        StreamRecord record;
        record.pinID = id;
        record.inputNumber = static_cast<std::uint16_t>(e);
        (video ? m_video : m_audio).push_back(record);
    }
    const std::int32_t generic = std::clamp(m_textStreams->GetValue(), 0, kMaxTextStreams);
    for (std::int32_t i = 0; i < generic; ++i) {
        const std::string id = "generic_stream" + std::to_string(i);
        RegisterKernelInput(pin_info(id).name(id).description(id), "generic_datatype");
        m_genericIDs.push_back(id);
        m_genericAccumulated.push_back(0);
        m_genericLastSeen.push_back(0);
    }
}

void CWMVWriterImpl::OnChangedParameter(const std::string& id)
{
    try {
        if ((id == kFilenameSettings && m_profileMode->GetValue() == 0) || id == kProfileMode || id == kTextStreams) {
            LoadProfile();
            FireSignatureChanged();
        } else if (id == kFilename && IsRunning() && m_writer) {
            // The file so far is closed and saved; recording goes on into the
            // new one.
            CloseFile(true);
            if (m_filename->GetValue()[0] != '\0' && ConfigureWriter())
                OpenFile();
        } else if (id == kRec) {
            m_state = kRecording;
        } else if (id == kPause) {
            m_state = kPaused;
        } else if (id == kStop) {
            m_state = kStopped;
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
}

bool CWMVWriterImpl::OnInit()
{
    if (!m_profile) {
        NotifyError("No Windows Media profile is loaded: choose a built-in profile or a readable profile file.\n");
        return false;
    }
    // One block records to a name.
    if (!m_name.Hold(m_filename->GetValue(), this, GetBlockName())) {
        NotifyError("%s.\n", m_name.Refusal().c_str());
        return false;
    }
    m_state = kStopped;
    const double fps = m_fps->GetValue();
    // A rate of 0 or less gives no frame time.
    if (!m_video.empty() && !(fps > 0.0 && fps <= 1000.0)) {
        NotifyError("The input frame rate must lie above 0 and up to 1000 (it is %g).\n", fps);
        return false;
    }
    m_videoTicks = m_video.empty() ? 0 : static_cast<std::int64_t>(kTicksPerSecond / fps);
    for (StreamRecord& record : m_video) {
        auto* image = GetInputDatatype<IImage>(record.pinID.c_str());
        record.datatype = dynamic_cast<IDatatype*>(image);
        record.lastProcessed = record.lastSeen = record.accumulated = 0;
        record.lastCreation = record.datatype->GetCreationTime();
        record.width = image->GetWidth();
        record.height = image->GetHeight();
        record.alpha = AlphaLast(image->GetColorModel());
        record.rowStride = static_cast<std::uint32_t>((record.alpha ? 4 : 3) * std::max(record.width, 0));
        SetActivatingInput(record.pinID.c_str(), true);
    }
    for (StreamRecord& record : m_audio) {
        auto* series = GetInputDatatype<IStaticTimeSeries>(record.pinID.c_str());
        GetInputDatatype<IAudioBuffer>(record.pinID.c_str());
        record.datatype = dynamic_cast<IDatatype*>(series);
        record.channels = series->GetNumChannels();
        record.samples = series->GetNumSamples();
        record.sampleBytes = static_cast<std::uint32_t>(std::max(record.channels, 0) * std::max(record.samples, 0) * 2);
        record.lastProcessed = record.lastSeen = record.accumulated = 0;
        record.lastCreation = record.datatype->GetCreationTime();
        SetActivatingInput(record.pinID.c_str(), true);
    }
    m_genericDescriptors.clear();
    for (const std::string& id : m_genericIDs) {
        IDatatype* value = GetInputDatatype<IDatatype>(id.c_str());
        const IObjectClass* type = value ? value->GetClass() : nullptr;
        const IObjectClass* catalog = type ? type->GetCatalog() : nullptr;
        m_genericDescriptors.push_back(tqc::JoinEscaped({catalog ? catalog->GetID() : "", type ? type->GetID() : ""},
                                                        ';', '\\'));
    }
    if (!ConfigureWriter())
        return false;
    m_open = false;
    m_nothingWritten = true;
    return true;
}

// The writer: wmv2 pictures at the profile's size and bit rate (or the
// compression rate), wmav2 sound at its rate, channels and bit rate.
bool CWMVWriterImpl::ConfigureWriter()
{
    m_writer = std::make_unique<ffmpeg::ffmpeg_media_writer>();
    m_writer->set_file_format("asf");
    const auto streamOf = [&](const StreamRecord* record) -> const wmv::WmvStreamConfig& {
        return m_profile->streams.at(record->inputNumber);
    };
    if (!m_video.empty()) {
        const wmv::WmvStreamConfig& video = streamOf(&m_video.front());
        const std::int64_t rate = m_compression->GetValue() >= 1 ? std::int64_t{m_compression->GetValue()} * 1024
                                                                  : video.bitRate;
        if (video.width <= 0 || video.height <= 0 || video.width > 8192 || video.height > 8192) {
            NotifyError("The profile's video stream has no usable size (%d x %d).\n", video.width, video.height);
            return false;
        }
        m_writer->set_video_codec(AV_CODEC_ID_WMV2);
        m_writer->set_video_parameters(video.width, video.height,
                                       static_cast<int>(std::clamp<std::int64_t>(rate, 1, INT32_MAX)), 1,
                                       static_cast<int>(kTicksPerSecond / kTicksPerVideoUnit));
    }
    if (!m_audio.empty()) {
        const wmv::WmvStreamConfig& audio = streamOf(&m_audio.front());
        if (audio.samplesPerSecond <= 0 || audio.channels <= 0 || audio.channels > 8) {
            NotifyError("The profile's audio stream has no usable format.\n");
            return false;
        }
        m_writer->set_audio_codec(AV_CODEC_ID_WMAV2);
        m_writer->set_audio_parameters(audio.samplesPerSecond, audio.channels, kSigned16,
                                       static_cast<int>(std::clamp<std::int64_t>(audio.bitRate, 1, INT32_MAX)));
    }
    return true;
}

bool CWMVWriterImpl::OnStart()
{
    if (m_filename->GetValue()[0] == '\0')
        return true;
    if (!m_genericIDs.empty())
        NotifyWarning("%s", kNoTextStreams);
    try {
        OpenFile();
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
        return false;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CWMVWriterImpl::OpenFile()
{
    const std::string path = m_filename->GetValue();
    if (!m_name.Hold(path, this, GetBlockName()))
        throw CLogicExceptionImpl("Unable to open file: %s", m_name.Refusal().c_str());
    // Written under its name, or beside an existing file, which it replaces
    // once the file is whole; the packets reach the file as they are muxed.
    m_file.SetOwner(this, GetBlockName());
    if (!m_file.Prepare(path))
        throw CLogicExceptionImpl("Unable to open file: %s", m_file.Failure().c_str());
    if (const std::string notice = m_file.TakeNotice(); !notice.empty())
        NotifyWarning("%s.\n", notice.c_str());
    m_writer->set_filename(tqc::WideFileName(m_file.WrittenName()));
    m_writer->set_recording_file(&m_file);
    ffmpeg::media_writer_metadata tags;
    const std::size_t first = m_video.size() + m_audio.size();
    for (std::size_t i = 0; i < m_genericDescriptors.size(); ++i)
        tags.extra.emplace_back("generic_dt_" + std::to_string(i),
                                std::to_string(first + i) + "|" + m_genericDescriptors[i]);
    try {
        m_writer->open(tags);
    } catch (const IException& e) {
        // Told with the file (a full disk); a file the container could not
        // begin replaces nothing.
        m_file.Fail(e.GetDescription());
        const std::string failure = m_file.Failure();
        m_file.Finish();
        TellNotice();
        throw CLogicExceptionImpl("%s", failure.c_str());
    }
    m_open = true;
    m_nothingWritten = true;
    m_openPath = path;
}

bool CWMVWriterImpl::NewValue(StreamRecord& record)
{
    const TIME created = record.datatype->GetCreationTime();
    if (created == record.lastCreation)
        return false;
    record.lastCreation = created;
    return true;
}

void CWMVWriterImpl::WriteVideo(StreamRecord& record, TIME at)
{
    // The declared input format, whatever size the image has now.
    const std::size_t bytes = static_cast<std::size_t>(record.rowStride) * static_cast<std::size_t>(record.height);
    m_picture.assign(bytes, 0);
    if (record.datatype && bytes > 0) {
        interface_cast<IImageConversion>(record.datatype)
            ->ConvertToBuffer(m_picture.data(), record.width, record.height, static_cast<std::int32_t>(record.rowStride),
                              record.alpha ? 9 : 2, 0, POINT_2D_INT{0, 0}, SIZE_2D_INT{record.width, record.height},
                              INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, static_cast<ELetterboxMode>(0));
    }
    // Without the mirror the rows are taken bottom-up, as the runtime takes a
    // positive height.
    if (!m_mirror->GetValue())
        for (std::int32_t top = 0, bottom = record.height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(m_picture.begin() + static_cast<std::ptrdiff_t>(top) * record.rowStride,
                             m_picture.begin() + static_cast<std::ptrdiff_t>(top + 1) * record.rowStride,
                             m_picture.begin() + static_cast<std::ptrdiff_t>(bottom) * record.rowStride);
    if (&record == &m_video.front() && bytes > 0)
        m_writer->write_video_frame_at(m_picture.data(), record.width, record.height,
                                       static_cast<int>(record.rowStride), record.alpha, at / kTicksPerVideoUnit);
}

void CWMVWriterImpl::WriteAudio(StreamRecord& record)
{
    if (&record != &m_audio.front() || record.sampleBytes == 0)
        return;
    const std::int32_t channels = m_profile->streams.at(record.inputNumber).channels;
    m_sound.assign(static_cast<std::size_t>(record.samples) * static_cast<std::size_t>(channels), 0);
    if (record.datatype) {
        auto* series = dynamic_cast<IStaticTimeSeries*>(record.datatype);
        // A buffer that has changed its length since Init gives what fits.
        const std::int32_t samples = std::min(series->GetNumSamples(), record.samples);
        dynamic_cast<IAudioBuffer*>(record.datatype)->ExportToPCM(PCM_FORMAT_16S, m_sound.data(), channels, 0, samples);
    }
    m_writer->write_audio(m_sound.data(), m_sound.size() * sizeof(std::int16_t));
}

bool CWMVWriterImpl::OnExecute()
{
    if (!m_open || m_state == kStopped)
        return true;
    try {
        for (auto* records : {&m_video, &m_audio}) {
            for (StreamRecord& record : *records) {
                if (!record.datatype || !NewValue(record))
                    continue;
                const TIME t = GetActualPresentationTime(record.datatype);
                // Only a later time is written.
                if (t <= record.lastProcessed)
                    continue;
                if (m_state == kRecording) {
                    if (record.lastSeen != 0)
                        record.accumulated += t - record.lastSeen;
                    if (records == &m_video)
                        WriteVideo(record, record.accumulated);
                    else
                        WriteAudio(record);
                }
                record.lastProcessed = t;
                std::lock_guard<std::recursive_mutex> lock(m_lock);
                record.lastSeen = t;
            }
        }
    } catch (const IException& e) {
        // A write the system refused (a full disk) is told once, with the
        // file and the reason; the recording ends there, what reached the
        // file staying readable.
        m_file.Fail(e.GetDescription());
        NotifyError("%s\n", m_file.TakeReport().c_str());
        AbandonFile();
        return false;
    }
    m_nothingWritten = false;
    return true;
}

void CWMVWriterImpl::AbandonFile()
{
    try {
        m_writer->close();
    } catch (...) {
        // Its end is refused as well: the packets before it stay.
    }
    m_file.Finish();
    TellNotice();
    m_open = false;
    m_writer.reset();
}

void CWMVWriterImpl::TellNotice()
{
    if (const std::string notice = m_file.TakeNotice(); !notice.empty())
        NotifyWarning("%s.\n", notice.c_str());
}

// A failed recording: what it wrote stays where it was written, unless it
// held no packet.
void CWMVWriterImpl::TellFailedEnd()
{
    m_file.Fail("the recording failed");
    m_file.Finish();
    struct stat left {};
    if (::stat(m_file.WrittenName().c_str(), &left) == 0)
        NotifyError("The recording stays in %s.\n", m_file.WrittenName().c_str());
    TellNotice();
}

void CWMVWriterImpl::WriteClosingSamples()
{
    // Zero-filled: a black picture and silence.
    for (StreamRecord& record : m_video) {
        IDatatype* kept = record.datatype;
        record.datatype = nullptr;
        WriteVideo(record, record.accumulated);
        record.datatype = kept;
    }
    for (StreamRecord& record : m_audio) {
        IDatatype* kept = record.datatype;
        record.datatype = nullptr;
        WriteAudio(record);
        record.datatype = kept;
    }
}

void CWMVWriterImpl::CloseFile(bool keep)
{
    if (!m_writer)
        return;
    if (m_open) {
        try {
            if (keep && m_nothingWritten)
                WriteClosingSamples();
            m_writer->close();
            if (!keep)
                m_file.Discard();
            else if (!m_file.Finish())
                NotifyError("The file %s could not be saved: %s.\n", m_openPath.c_str(), m_file.Failure().c_str());
            TellNotice();
        } catch (const IException& e) {
            // A refused write of the end (a full disk, the file-size limit):
            // told with the file, as a refused write of a frame is.
            m_file.Fail(e.GetDescription());
            const std::string report = m_file.TakeReport();
            NotifyError("%s\n", (report.empty() ? m_file.Failure() : report).c_str());
            TellFailedEnd();
        } catch (const std::exception& e) {
            NotifyError("%s\n", e.what());
            TellFailedEnd();
        }
    }
    m_open = false;
    m_writer.reset();
}

void CWMVWriterImpl::OnDone()
{
    CloseFile(true);
    m_name.Release();
    for (auto* records : {&m_video, &m_audio})
        for (StreamRecord& record : *records)
            record.datatype = nullptr;
}

TIME CWMVWriterImpl::GetVideoStreamTime(std::int32_t index)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (index < 0 || static_cast<std::size_t>(index) >= m_video.size())
        throw CLogicExceptionImpl("ILogicException");
    return m_video[static_cast<std::size_t>(index)].lastSeen;
}

TIME CWMVWriterImpl::GetAudioStreamTime(std::int32_t index)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (index < 0 || static_cast<std::size_t>(index) >= m_audio.size())
        throw CLogicExceptionImpl("ILogicException");
    return m_audio[static_cast<std::size_t>(index)].lastSeen;
}

const CWMVWriterImpl::StreamRecord& CWMVWriterImpl::TimecodeRecord()
{
    const std::vector<StreamRecord>& records = m_video.empty() ? m_audio : m_video;
    if (records.empty() || !records.front().datatype)
        throw CLogicExceptionImpl("ILogicException");
    return records.front();
}

TIME CWMVWriterImpl::GetCreationTime()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return TimecodeRecord().datatype->GetCreationTime();
}

TIME CWMVWriterImpl::GetPresentationTime()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return GetActualPresentationTime(TimecodeRecord().datatype);
}

}  // namespace Qev
