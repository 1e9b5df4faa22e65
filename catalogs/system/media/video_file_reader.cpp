#include "catalogs/system/media/video_file_reader.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "catalogs/system/media/av_synchronizer.h"
#include "catalogs/system/media/player_parameters.h"
#include "catalogs/system/media/decoder_candidates.h"
#include "catalogs/system/media/media_file_info.h"
#include "catalogs/system/system_messages.h"
#include "common/files/files.h"
#include "kernel/objects/profiling.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IException.h"
#include "qev/IProfiler.h"
#include "sdk/clock_period.h"
#include "sdk/freeimage_images.h"
#include "sdk/shared_parameters.h"
#include "sdk/block_files.h"

namespace Qev {

using media::ComboParameter;
using media::kPlaybackRateDescription;
using media::kStatusDescription;
using media::TimeParameter;
using media::TriggerParameter;

namespace {

constexpr const char* kWorkerName = "VideoFileReader";
constexpr const char* kProfilingClass = "profiler::user";
constexpr const char* kStillExtensions = ".bmp, .jpg, .gif, .png, .tiff, .jpeg";
constexpr const char* kOpenFailed = "Open file failed!";

constexpr const char* kMovieFilter =
    "Multimedia files (*.mpg,*.mpeg,*.avi,*.wmv,*.bmp,*.gif,*.jpeg,*.png,*.tiff)|*.mpg;*.mpeg;*.avi;*.wmv;*.bmp;*.gif;"
    "*.jpg;*.png;*.tiff|All files (*.*)|*.*||";
constexpr const char* kRoiDescription =
    "The ROI (Region of Interest) of an image specifies a rectangular are of the image which contains valid data. "
    "The image outside this are is ignored, thus, operations on the image will only be applied in the area of "
    "interest. In many cases, this may reduce the amount of calculations performed. If set to NULL, then the ROI is "
    "ignored, i.e., the whole image is always used.";
constexpr const char* kColorModelDescription =
    "Color model of the output video: the way the colour of each pixel is stored in the images.";
constexpr const char* kPixelModelDescription =
    "Pixel model of the output video: the number of bits and the kind of number of each channel.";

// The ids of the pins bound by InitSignature and CheckSignature.
constexpr const char* kParameterIDs[] = {
    "filename", "color_model", "pixel_model", "size", "roi", "fps", "goto_time", "goto", "endto", "interpolation",
    "algorithm", "frames_before_seek", "media_startime", "media_duration", "playback_rate", "letterbox_mode",
    "status", "eof", "play", "pause", "stop", "frameup", "framedown", "keep_last_frame_if_mediatime_is_unknown",
    "genearte_frame_on_stop_and_pause", "master_id", "sync_type"};
constexpr const char* kOutputIDs[] = {"video_stream", "cued_file", "outputtime"};


bool IsRegularFile(const std::string& fileName)
{
    std::error_code error;
    return !fileName.empty() && std::filesystem::is_regular_file(fileName, error);
}

bool Exists(const std::string& fileName)
{
    std::error_code error;
    return !fileName.empty() && std::filesystem::exists(fileName, error);
}

}  // namespace

// A still image: the file's bitmap, and its pixels as the output takes them
// (24-bit BGR or 32-bit BGRA, top row first), made when first asked for.
struct CVideoFileReaderImpl2::Still {
    ~Still()
    {
        if (pixels)
            FreeImage_Unload(pixels);
        if (bitmap)
            FreeImage_Unload(bitmap);
    }
    FIBITMAP* Pixels(bool alpha)
    {
        if (pixels && alpha == pixelsHaveAlpha)
            return pixels;
        if (pixels)
            FreeImage_Unload(pixels);
        pixels = alpha ? FreeImage_ConvertTo32Bits(bitmap) : FreeImage_ConvertTo24Bits(bitmap);
        pixelsHaveAlpha = alpha;
        if (pixels && !FreeImage_FlipVertical(pixels)) {
            FreeImage_Unload(pixels);
            pixels = nullptr;
        }
        return pixels;
    }

    FIBITMAP* bitmap = nullptr;
    FIBITMAP* pixels = nullptr;
    bool pixelsHaveAlpha = false;
};

CVideoFileReaderImpl2::CVideoFileReaderImpl2(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetTimeBasedActivation(true);
    scheduling->SetOnRequestActivation(true);
    scheduling->SetEventBasedActivation(true);
    m_timeActivation = scheduling->GetTimeBasedActivationInfo();
    m_activation = scheduling->GetOnRequestActivationInfo()->GetActivationRequest();
    SetFileReady(false);
}

CVideoFileReaderImpl2::~CVideoFileReaderImpl2()
{
    m_closing = true;
    if (m_worker)
        m_worker->abort_and_wait();
    m_worker.reset();
    if (m_grabber)
        m_grabber->Close();
    m_grabber.reset();
    m_still.reset();
    if (m_imagesStarted)
        FreeImage_DeInitialise();
}

bool CVideoFileReaderImpl2::IsFileReady()
{
    std::lock_guard lock(m_readyLock);
    return m_fileReady;
}

// ---- Signature ------------------------------------------------------------------------

void CVideoFileReaderImpl2::InitSignature()
{
    pin_info fileName("filename");
    fileName.opens(OPENED_URL);
    fileName.name("File name").description("Specifies the name of file to read.");
    fileName.filename(true).filter(kMovieFilter).save_mode(false);
    RegisterStringParameter(fileName, "");
    RegisterIntParameter(MakeColorModelParameterInfo("color_model", "Color model", kColorModelDescription),
                         kDefaultColorModel);
    RegisterIntParameter(MakePixelModelParameterInfo("pixel_model", "Pixel model", kPixelModelDescription),
                         PIXEL_MODEL_8U);
    RegisterParameter(MakeSize2DIntParameterInfo("size", "Video size", "Output video size, in pixel"));
    GetParameterDatatype<ISize2DInt>("size")->SetValue(0, 0);
    RegisterParameter(MakeRoi2DIntPinInfo("roi", "ROI", kRoiDescription));
    GetParameterDatatype<IRoi2DInt>("roi")->SetNull(true);

    pin_info fps("fps");
    fps.name("Frames per second")
        .description("Frames per second of the output streams. Usually 25 (PAL) or 30 (NTSC).")
        .design_time(false)
        .run_time(false);
    fps.double_domain(true).lower_bound(0.0, true);
    RegisterDoubleParameter(fps, 0.0);

    RegisterParameter(TimeParameter("goto_time", "Time to goto/end", "Specifies the time to be reached/finished"));
    GetParameterDatatype<ITime>("goto_time")->SetValue(0);
    RegisterParameter(TriggerParameter("goto", "Goto", "Forces the file to reach the specified position"));
    RegisterParameter(TriggerParameter("endto", "Change Duration", "Change Duration"));

    RegisterIntParameter(
        ComboParameter("interpolation", "Interpolation", "", {"Nearest neighbour", "Linear", "Cubic"})
            .description(system::IDS_VIDEO_READER_INTERPOLATION_DESCRIPTION),
        kDefaultInterpolation);
    RegisterIntParameter(ComboParameter("algorithm", "Algorithm",
                                        "Typpe of algorithm used when performing operations on images",
                                        {"Algorithm is chosen by Qevra", "Fast", "Accurate"}),
                         0);
    RegisterIntParameter(media::FramesBeforeSeekParameter(), kDefaultFramesBeforeSeek);

    RegisterParameter(media::MediaStartTimeParameter());
    GetParameterDatatype<ITime>("media_startime")->SetValue(0);
    RegisterParameter(media::MediaDurationParameter());
    GetParameterDatatype<ITime>("media_duration")->SetValue(0);

    pin_info playbackRate("playback_rate");
    playbackRate.name("Playback rate").description(kPlaybackRateDescription);
    playbackRate.double_domain(true).lower_bound(0.0, false);
    RegisterDoubleParameter(playbackRate, kDefaultPlaybackRate);

    RegisterParameter(MakeLetterboxModeParameterInfo("letterbox_mode"));
    GetParameterDatatype<IInt>("letterbox_mode")->SetValue(m_letterboxDefault);

    RegisterIntParameter(ComboParameter("status", "Player status", kStatusDescription,
                                        {"Stopped", "Paused", "Playing"})
                             .run_time(false),
                         kDefaultStatus);
    RegisterIntParameter(ComboParameter("eof", "End of file",
                                        "Specifies the behaviour when end of file is reached. It can stop (black "
                                        "frames), pause (last frame) or loop (rewind and play).",
                                        {"Stop", "Pause", "Loop"}),
                         kDefaultEof);
    RegisterParameter(TriggerParameter("play", "Play", "Start (or resume) playing the selected file"));
    RegisterParameter(TriggerParameter("pause", "Pause", "Pause at the currently reached frame"));
    RegisterParameter(TriggerParameter("stop", "Stop", "Stop playing, produces a black frame as output"));
    RegisterParameter(TriggerParameter("frameup", "Frame up", "Go to the next frame."));
    RegisterParameter(TriggerParameter("framedown", "Frame down", "Go to the previous frame."));
    RegisterBoolParameter(pin_info("keep_last_frame_if_mediatime_is_unknown")
                              .name("Keep last if mediatime unknown")
                              .description("If the block is in slave mode and receive from master an UNKNOWN time "
                                           "the last frame is kept otherwise a back frame is generated"),
                          false);
    RegisterBoolParameter(pin_info("genearte_frame_on_stop_and_pause")
                              .name("Generate frame on stop and pause")
                              .description("After a request of stop or pause state, the blocks generate a frame. "
                                           "Black for stop and last used frame for pause"),
                          true);
    RegisterStringParameter(MasterIdParameterInfo("master_id"), "");
    RegisterIntParameter(SyncTypeParameterInfo("sync_type"), SYNC_STANDALONE);

    RegisterOutput(pin_info("video_stream").name("Output video buffer.").description("Output video buffer.").image_type());
    RegisterOutput(pin_info("cued_file")
                       .name("File cued")
                       .description("Generate a bang when the file is cued successfully")
                       .trigger_type());
    RegisterKernelOutput(pin_info("outputtime").name("Current frame time").description("Contains the time of the actual frame"),
                         "time");
    BindPins();
    CreateProfilingInfos();
}

void CVideoFileReaderImpl2::CheckSignature()
{
    const bool keepAspectRatio = FindParameterSignature("keep_aspect_ratio") != nullptr;
    if (IBool* stored = FindParameterDatatype<IBool>("keep_aspect_ratio"))
        m_letterboxDefault = stored->GetValue() ? 1 : 0;
    m_colorModel = GetParameterDatatype<IInt>("color_model");
    const bool hasAlpha = FindParameterSignature("has_alpha") != nullptr;
    if (IBool* stored = FindParameterDatatype<IBool>("has_alpha"); stored && stored->GetValue())
        m_colorModel->SetValue(GetColorModelWithAlpha(m_colorModel->GetValue()));
    if (FindParameterSignature("null_roi") || hasAlpha || keepAspectRatio)
        throw CLogicExceptionImpl("Signature mismatch");
    for (const char* id : kParameterIDs)
        GetParameterSignature(id);
    for (const char* id : kOutputIDs)
        GetOutputSignature(id);
    if (GetParameterSignature("fps")->IsRunTime())
        throw CLogicExceptionImpl();
    BindPins();
    CreateProfilingInfos();
}

void CVideoFileReaderImpl2::BindPins()
{
    m_fileName = GetParameterDatatype<IString>("filename");
    m_colorModel = GetParameterDatatype<IInt>("color_model");
    m_pixelModel = GetParameterDatatype<IInt>("pixel_model");
    m_size = GetParameterDatatype<ISize2DInt>("size");
    m_roi = GetParameterDatatype<IRoi2DInt>("roi");
    m_fps = GetParameterDatatype<IDouble>("fps");
    m_interpolation = GetParameterDatatype<IInt>("interpolation");
    m_algorithm = GetParameterDatatype<IInt>("algorithm");
    m_mediaStartTime = GetParameterDatatype<ITime>("media_startime");
    m_mediaDuration = GetParameterDatatype<ITime>("media_duration");
    m_playbackRate = GetParameterDatatype<IDouble>("playback_rate");
    m_letterboxMode = GetParameterDatatype<IInt>("letterbox_mode");
    m_status = GetParameterDatatype<IInt>("status");
    m_eof = GetParameterDatatype<IInt>("eof");
    m_gotoTime = GetParameterDatatype<ITime>("goto_time");
    m_framesBeforeSeek = GetParameterDatatype<IInt>("frames_before_seek");
    m_keepLastFrame = GetParameterDatatype<IBool>("keep_last_frame_if_mediatime_is_unknown");
    m_stopPauseFrame = GetParameterDatatype<IBool>("genearte_frame_on_stop_and_pause");
    m_masterIDParameter = GetParameterDatatype<IString>("master_id");
    m_syncTypeParameter = GetParameterDatatype<IInt>("sync_type");
}

void CVideoFileReaderImpl2::CreateProfilingInfos()
{
    IPatchModelProfiler* profiler = PatchModelServices(GetKernelServices()).GetProfiler();
    if (!profiler)
        return;
    m_prepareProfiling.reset(profiler->CreateProfilingInfo(this, kProfilingClass, "PrepareNextFrame"));
    m_testProfiling.reset(profiler->CreateProfilingInfo(this, kProfilingClass, "TEST"));
}

void CVideoFileReaderImpl2::DoneSignature()
{
    m_fileName = nullptr;
    m_colorModel = m_pixelModel = m_interpolation = m_algorithm = m_letterboxMode = m_status = nullptr;
    m_eof = m_framesBeforeSeek = nullptr;
    m_gotoTime = nullptr;
    m_keepLastFrame = m_stopPauseFrame = nullptr;
    m_syncTypeParameter = nullptr;
    m_size = nullptr;
    m_roi = nullptr;
    m_fps = m_playbackRate = nullptr;
    m_mediaStartTime = m_mediaDuration = nullptr;
    m_masterIDParameter = nullptr;
    m_cuedFile = nullptr;
    m_outputTime = nullptr;
    m_prepareProfiling.reset();
    m_testProfiling.reset();
}

// ---- Parameters -----------------------------------------------------------------------

void CVideoFileReaderImpl2::OnChangedParameter(const std::string& id)
{
    if (!m_initialised)
        return;
    try {
        if (id == "filename") {
            const std::string fileName = m_fileName->GetValue();
            if (IsImageFile(fileName)) {
                LoadImageFile(fileName);
                return;
            }
            {
                std::lock_guard lock(m_frameLock);
                m_still.reset();
            }
            m_worker->abort_pending();
            m_openJob = m_worker->async_execute(boost::function<void()>([this, fileName] { OpenFile(fileName); }));
        } else {
            RunCommand(id);
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
}

// The player's commands (trigger parameters and the rate).
void CVideoFileReaderImpl2::RunCommand(const std::string& id)
{
    std::lock_guard lock(m_frameLock);
    const std::int32_t status = m_status->GetValue();
    const bool pausable = status == STATUS_PLAYING || status == STATUS_STOPPED;
    if (id == "play") {
        if (status != STATUS_PLAYING)
            SetStatus(STATUS_PLAYING);
    } else if (id == "pause") {
        if (pausable)
            SetStatus(STATUS_PAUSED);
    } else if (id == "frameup" || id == "framedown") {
        if (pausable)
            SetStatus(STATUS_PAUSED);
        if (!m_grabber)
            return;
        const TIME current = m_grabber->GetFrameMediaTime(0);
        const TIME frame = m_grabber->GetFrameDuration();
        if (id == "frameup") {
            m_grabber->Seek(current + frame);
        } else {
            m_grabber->Seek(current - frame);
            // A seek that lands on the same frame goes back one more.
            if (m_grabber->GetFrameMediaTime(0) == current)
                m_grabber->Seek(current - 2 * frame);
        }
    } else if (id == "stop") {
        if (status != STATUS_STOPPED) {
            SetStatus(STATUS_STOPPED);
            if (m_grabber)
                m_grabber->SeekAsync(m_mediaStartTime->GetValue());
        }
    } else if (id == "playback_rate") {
        ApplyPlayerStatus();
    } else if (id == "goto") {
        if (!m_grabber)
            return;
        m_grabber->Seek(m_gotoTime->GetValue());
        if (status == STATUS_PAUSED) {
            m_grabber->RequestFrames(FrameRequest());
            RequestActivation();
        }
    } else if (id == "endto") {
        if (!m_grabber)
            return;
        const TIME end = m_gotoTime->GetValue();
        if (end < 0) {
            NotifyWarning("The end time %lld is before the start of the file; the end stays at %lld\n",
                          static_cast<long long>(end), static_cast<long long>(m_grabber->GetStopTime()));
            return;
        }
        m_grabber->SetStopTime(end);
    }
}

void CVideoFileReaderImpl2::SetStatus(std::int32_t status)
{
    m_status->SetValue(status);
    NotifyParameterValueChanged("status", m_status);
    ApplyPlayerStatus();
}

// ---- Life -----------------------------------------------------------------------------

bool CVideoFileReaderImpl2::OnInit()
{
    try {
        m_closing = false;
        m_worker = std::make_unique<tqc::worker_thread>(kWorkerName);
        m_initialised = true;
        SetFileReady(false);
        m_movieDuration = 0;
        m_grabber.reset();
        m_cuedPending = false;
        m_cuedFile = GetOutputDatatype<ITrigger>("cued_file");
        m_outputTime = GetOutputDatatype<ITime>("outputtime");

        // Counted by the library: every start has its stop in Done.
        if (!m_imagesStarted) {
            FreeImage_Initialise(FALSE);
            m_imagesStarted = true;
        }

        std::string fileName = m_fileName->GetValue();
        std::int32_t fileWidth = kDefaultWidth;
        std::int32_t fileHeight = kDefaultHeight;
        double fileRate = kDefaultFrameRate;
        bool movie = false;
        if (Exists(fileName)) {
            if (IsImageFile(fileName)) {
                LoadImageFile(fileName);
                if (m_still) {
                    fileWidth = static_cast<std::int32_t>(FreeImage_GetWidth(m_still->bitmap));
                    fileHeight = static_cast<std::int32_t>(FreeImage_GetHeight(m_still->bitmap));
                }
                fileRate = 0.0;
            } else {
                try {
                    std::int32_t width = 0;
                    std::int32_t height = 0;
                    double rate = 0.0;
                    QueryMediaFileInfo(fileName, &width, &height, &rate);
                    if (width > 0 && height > 0) {
                        fileWidth = width;
                        fileHeight = height;
                    }
                    if (rate > 0.0)
                        fileRate = rate;
                    movie = true;
                } catch (...) {
                    NotifyFileFailure(*this, "Error opening file", fileName, FileUse::Read, MESSAGE_LEVEL_WARNING,
                                      media::OpeningFailureText(std::current_exception()));
                    fileName.clear();
                }
            }
        } else if (!fileName.empty() && m_status->GetValue() == STATUS_PLAYING) {
            // Asked to play a file that is not there: black frames, and why.
            NotifyFileFailure(*this, "Error opening file", fileName, FileUse::Read, MESSAGE_LEVEL_WARNING);
        }

        const std::int32_t width = m_size->GetWidth() == 0 ? fileWidth : m_size->GetWidth();
        const std::int32_t height = m_size->GetHeight() == 0 ? fileHeight : m_size->GetHeight();
        if (width != m_size->GetWidth() || height != m_size->GetHeight()) {
            m_size->SetValue(width, height);
            NotifyParameterValueChanged("size", m_size);
        }
        if (m_fps->GetValue() == 0.0) {
            if (movie)
                m_fps->SetValue(fileRate);
            NotifyParameterValueChanged("fps", m_fps);
        }

        m_videoStream.reset(GetOutputDatatype<IImage>("video_stream"));
        m_outputFormat = NewInitInfo<IImageInitInfo>("base", "image");
        const std::int32_t colorModel = m_colorModel->GetValue();
        m_outputFormat->SetColorModel(colorModel);
        m_outputFormat->SetPixelModel(m_pixelModel->GetValue());
        m_outputFormat->SetWidth(width);
        m_outputFormat->SetHeight(height);
        if (colorModel == COLOR_MODEL_ABGR || colorModel == COLOR_MODEL_ARGB || colorModel == COLOR_MODEL_AYUV ||
            colorModel == COLOR_MODEL_AHSV) {
            NotifyError("The colour model \"%s\" has its alpha first, and the image brings no frame into it: the "
                        "video file reader gives it no frames; choose one with the alpha last (BGRA, RGBA, YUVA or "
                        "HSVA)\n",
                        ColorModelName(colorModel).c_str());
            return false;
        }
        if (colorModel == COLOR_MODEL_I420 || colorModel == COLOR_MODEL_YV12) {
            NotifyError("The colour model \"%s\" is planar: the video file reader gives it no frames; choose a packed "
                        "one (YUV, YUYV, UYVY or another)\n",
                        ColorModelName(colorModel).c_str());
            return false;
        }
        m_videoStream->Done();
        m_videoStream->Init(m_outputFormat.get());

        // The role is taken once the synchroniser has the block, so that Done
        // unregisters only what Init registered.
        m_masterID = m_masterIDParameter->GetValue();
        m_blockID = BlockID();
        m_syncType = RegisterSyncRole(m_syncTypeParameter->GetValue(), m_masterID, m_blockID, m_activation);

        if (IsImageFile(fileName))
            LoadImageFile(fileName);
        else
            OpenFile(fileName);
        if (m_still || m_grabber)
            m_cuedPending = true;

        m_firstExecution = true;
        m_stopPauseFrameDone = false;
        m_lastShownFrame = 0;
        m_produceNext = true;
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return false;
}

bool CVideoFileReaderImpl2::OnExecute()
{
    std::lock_guard lock(m_frameLock);
    try {
        Play(PassTime(), Now());
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    } catch (...) {
        NotifyError("CVideoFileReaderImpl2 -- unknown exception\n");
    }
    return true;
}

// One execution, under the frame lock: what the player's state gives, the
// end of the file, the next frames asked for, the frame emitted, and the
// next presentation time.
void CVideoFileReaderImpl2::Play(TIME now, TIME clockTime)
{
    if (m_cuedPending.exchange(false))
        m_cuedFile->SetCreationTime(now);
    if (m_firstExecution) {
        m_firstExecution = false;
        m_nextPresentationTime = now;
        m_lastExecution = now;
    }
    const bool refresh = m_refresh;
    const bool slave = m_syncType == SYNC_SLAVE;
    TIME presentationTime = m_nextPresentationTime;
    if (slave)
        presentationTime = ModuleSynchronizer().GetPresentationTime(m_masterID);
    else if (m_grabber)
        m_grabber->WaitRequest();

    const std::int32_t status = m_status->GetValue();
    bool ok = true;
    bool endOfFileCheck = true;
    if (status == STATUS_STOPPED) {
        if (!m_stopPauseFrame->GetValue() || m_stopPauseFrameDone)
            return;
        FillBlack();
        m_stopPauseFrameDone = true;
        endOfFileCheck = false;
    } else if (status == STATUS_PAUSED) {
        if (!m_stopPauseFrame->GetValue())
            return;
        m_stopPauseFrameDone = false;
        if (m_produceNext)
            ok = ProduceFrame(false);
        endOfFileCheck = false;
    } else {
        // A slave's black frame for an unknown master time is one until the
        // master's time is known again.
        if (!slave || !m_grabber)
            m_stopPauseFrameDone = false;
        if (m_produceNext)
            ok = ProduceFrame(true);
        m_produceNext = true;
        if (slave && m_grabber && !AlignWithMaster(&ok))
            return;
    }

    if (endOfFileCheck) {
        if (!slave && m_grabber && m_grabber->IsEndOfStream()) {
            switch (m_eof->GetValue()) {
            case EOF_STOP:
                m_grabber->Seek(m_mediaStartTime->GetValue());
                SetStatus(STATUS_STOPPED);
                // The movie is over: so is the run that plays it.
                RequestPatchEnd();
                break;
            case EOF_PAUSE:
                SetStatus(STATUS_PAUSED);
                break;
            default:
                m_grabber->SeekAsync(m_mediaStartTime->GetValue());
                break;
            }
        } else if (ok) {
            profiling_scope scope(m_testProfiling.get(), 1);
            if (m_grabber) {
                m_refresh = false;
                m_grabber->RequestFrames(FrameRequest());
            }
        }
    }

    if (ok)
        EmitFrame(clockTime, presentationTime);
    else if (m_status->GetValue() == STATUS_PAUSED && !(m_grabber && m_grabber->IsEndOfStream()))
        RequestActivation();

    if (refresh)
        m_nextPresentationTime = now;
    else if (ok)
        m_nextPresentationTime += m_framePeriod;
    m_lastExecution = now;
}

void CVideoFileReaderImpl2::EmitFrame(TIME clockTime, TIME presentationTime)
{
    m_videoStream->SetCreationTime(clockTime);
    m_videoStream->SetMediaDuration(m_movieDuration);
    m_videoStream->SetDuration(m_framePeriod);
    if (m_grabber) {
        // The grabber decodes ahead: its front frame may already be the next
        // one, so the time is the frame's own.
        m_outputTime->SetValue(m_videoStream->GetMediaTime());
        m_outputTime->SetCreationTime(clockTime);
    }
    if (m_syncType == SYNC_MASTER)
        ModuleSynchronizer().SetMasterTimes(m_masterID, m_videoStream->GetMediaTime(), m_framePeriod,
                                            presentationTime);
}

namespace {

// Slave times are compared at millisecond resolution.
constexpr TIME kTicksPerMillisecond = 10'000;
TIME ToMillisecond(TIME time) { return time / kTicksPerMillisecond * kTicksPerMillisecond; }
TIME Magnitude(TIME time) { return time < 0 ? -time : time; }

}  // namespace

bool CVideoFileReaderImpl2::AlignWithMaster(bool* ok)
{
    CAudioVideoSyncronizer& synchronizer = ModuleSynchronizer();
    const TIME masterTime = synchronizer.GetMediaTime(m_masterID);
    const TIME masterDuration = synchronizer.GetDuration(m_masterID);
    const TIME period = m_framePeriod;
    const auto hold = [&](TIME shown) {
        m_nextPresentationTime = synchronizer.GetPresentationTime(m_masterID);
        m_lastShownFrame = shown;
        return false;
    };
    if (!*ok)
        return hold(masterTime);
    if (masterTime == CAudioVideoSyncronizer::kUnknownTime) {
        m_produceNext = false;
        if (m_keepLastFrame->GetValue() || m_stopPauseFrameDone)
            return false;
        FillBlack();
        m_stopPauseFrameDone = true;
        return true;
    }
    m_stopPauseFrameDone = false;
    const TIME target = std::max<TIME>(ToMillisecond(masterTime), 0);
    TIME current = ToMillisecond(m_videoStream->GetMediaTime());
    if (m_lastShownFrame < target) {
        if (m_grabber->IsEndOfStream() && current + period / 2 < target + masterDuration)
            return hold(target);
        if (current + period / 2 > target + masterDuration) {
            m_produceNext = false;
            return hold(target);
        }
    }
    const bool inStep =
        current + period >= target && current + period / 2 <= target + masterDuration && m_lastShownFrame <= target;
    if (!inStep) {
        TIME d = target - current;
        std::int64_t steps = std::int64_t{m_framesBeforeSeek->GetValue()} + kExtraCatchUpFrames;
        if (d >= period && d <= static_cast<TIME>(m_framesBeforeSeek->GetValue()) * period) {
            // Close behind: decoding the frames between is cheaper than a seek.
            while (d > 0 && Magnitude(d) > period && StepTowards(target, &d, &steps)) {
            }
        } else if (Magnitude(d) > period) {
            m_grabber->Seek(target);
            m_grabber->WaitRequest();
            if (ProduceFrame(true)) {
                // Frames a seek lands before the target are pulled up to it,
                // to within half a frame period.
                d = target - m_videoStream->GetMediaTime();
                const auto closeEnough = [&] {
                    return Magnitude(target / kTicksPerMillisecond -
                                     m_videoStream->GetMediaTime() / kTicksPerMillisecond) <= period / 20'000;
                };
                while (d > 0 && !closeEnough() && StepTowards(target, &d, &steps)) {
                }
            }
        }
        // A catch-up that gives up emits the frame it has; the next execution
        // tries again.
        *ok = true;
    }
    m_lastShownFrame = target;
    return true;
}

bool CVideoFileReaderImpl2::StepTowards(TIME target, TIME* d, std::int64_t* steps)
{
    if (*steps <= 0 || m_grabber->IsEndOfStream())
        return false;
    --*steps;
    m_grabber->RequestFrames(FrameRequest());
    m_grabber->WaitRequest();
    if (!ProduceFrame(true))
        return false;
    *d = target - ToMillisecond(m_videoStream->GetMediaTime());
    return true;
}

void CVideoFileReaderImpl2::OnStop()
{
    std::lock_guard lock(m_frameLock);
    if (m_grabber)
        m_grabber->Stop();
    if (m_worker)
        m_worker->abort_pending();
}

void CVideoFileReaderImpl2::OnDone()
{
    m_initialised = false;
    m_closing = true;
    if (m_worker) {
        m_worker->abort_and_wait();
        m_worker.reset();
    }
    m_openJob.reset();
    try {
        UnregisterSyncRole(m_syncType, m_masterID, m_blockID);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    m_syncType = SYNC_STANDALONE;
    {
        std::lock_guard lock(m_frameLock);
        if (m_grabber)
            m_grabber->Close();
        m_grabber.reset();
        m_still.reset();
    }
    if (m_imagesStarted) {
        FreeImage_DeInitialise();
        m_imagesStarted = false;
    }
    m_videoStream.reset();
    m_outputFormat.reset();
}

// ---- Files ------------------------------------------------------------------------------

bool CVideoFileReaderImpl2::IsImageFile(const std::string& fileName)
{
    if (fileName.empty())
        return false;
    std::string extension = std::filesystem::path(fileName).extension().string();
    if (extension.empty())
        return false;
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::string_view(kStillExtensions).find(extension) != std::string_view::npos;
}

void CVideoFileReaderImpl2::QueryMediaFileInfo(const std::string& fileName, std::int32_t* width,
                                               std::int32_t* height, double* rate)
{
    if (!IsRegularFile(fileName))
        throw std::runtime_error("Not a regular file");
    // Examined on a thread of its own, so that the libraries' state of the
    // file never stays with the engine's thread.
    tqc::worker_thread examiner(kWorkerName);
    examiner.execute(boost::function<void()>([&] {
        CQevMMediaFileInfoOld info;
        info.SetFileName(fileName);
        info.Open();
        info.GetVideoSize(width, height);
        *rate = info.GetFrameRate();
    }));
    examiner.stop_and_wait();
}

void CVideoFileReaderImpl2::LoadImageFile(const std::string& fileName)
{
    SetFileReady(false);
    std::unique_ptr<Still> still;
    if (IsRegularFile(fileName)) {
        FREE_IMAGE_FORMAT format = FreeImage_GetFileType(fileName.c_str(), 0);
        if (format != FIF_UNKNOWN) {
            // Its size read from its header first: a header may announce a
            // picture far larger than the file (30000 x 30000 pixels in 246
            // bytes), which the decoder would allocate whole.
            try {
                media::FreeImageBitmap bitmap = image_files::ReadFileBitmap(fileName.c_str(), media::kDetectFormat);
                still = std::make_unique<Still>();
                still->bitmap = bitmap.Release();
            } catch (const IException& e) {
                NotifyWarning("%s", e.GetDescription());
            }
        } else if (format = FreeImage_GetFIFFromFilename(fileName.c_str());
                   format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format)) {
            if (FIBITMAP* bitmap = FreeImage_Load(format, fileName.c_str(), media::LoadFlags(format))) {
                still = std::make_unique<Still>();
                still->bitmap = bitmap;
            }
        }
    }
    {
        std::lock_guard lock(m_frameLock);
        m_still = std::move(still);
        if (m_grabber)
            DisposeOf(std::move(m_grabber));
        m_movieDuration = 0;
        m_cuedPending = m_still != nullptr;
    }
    SetFrameRate(0.0);
    SetFileReady(true);
}

void CVideoFileReaderImpl2::OpenFile(const std::string& fileName)
{
    try {
        SetFileReady(false);
        if (!Exists(fileName)) {
            {
                std::lock_guard lock(m_frameLock);
                if (m_grabber)
                    DisposeOf(std::move(m_grabber));
                m_movieDuration = 0;
            }
            SetFrameRate(0.0);
            SetFileReady(true);
            return;
        }
        std::unique_ptr<CDShowMovieVideoGrabber> grabber = OpenMovieGrabber(fileName);
        if (m_syncType == SYNC_MASTER &&
            !ModuleSynchronizer().WaitForSlaves(m_masterID, kSlaveWaitLimit, kSlavePoll,
                                                [this] { return m_closing.load(); })) {
            if (!m_closing)
                NotifyWarning(kSlavesNotReadyWarning, m_masterID.c_str(),
                              static_cast<int>(kSlaveWaitLimit.count() / 1000), fileName.c_str());
            grabber->Close();
            return;
        }
        InstallGrabber(std::move(grabber));
        SetFileReady(true);
    } catch (...) {
        // A file that cannot be opened leaves the current one in place.
    }
}

void CVideoFileReaderImpl2::InstallGrabber(std::unique_ptr<CDShowMovieVideoGrabber> grabber)
{
    const TIME duration = grabber->GetDuration();
    const double rate = grabber->GetFrameRate();
    {
        std::lock_guard lock(m_frameLock);
        std::unique_ptr<CDShowMovieVideoGrabber> old = std::move(m_grabber);
        m_grabber = std::move(grabber);
        m_still.reset();
        m_movieDuration = duration;
        m_refresh = false;
        m_lastShownFrame = m_mediaStartTime->GetValue();
        m_produceNext = true;
        // The first execution with the new movie tells of it.
        m_cuedPending = true;
        if (old)
            DisposeOf(std::move(old));
    }
    SetFrameRate(rate);
}

void CVideoFileReaderImpl2::DisposeOf(std::unique_ptr<CDShowMovieVideoGrabber> grabber)
{
    std::shared_ptr<CDShowMovieVideoGrabber> disposed(std::move(grabber));
    auto dispose = [disposed] {
        disposed->Stop();
        disposed->Close();
    };
    if (m_worker && !m_closing)
        m_worker->async_execute(boost::function<void()>(dispose));
    else
        dispose();
}

std::unique_ptr<CDShowMovieVideoGrabber> CVideoFileReaderImpl2::OpenMovieGrabber(const std::string& fileName)
{
    if (fileName.empty())
        return nullptr;
    if (IsRegularFile(fileName)) {
        const std::int32_t colorModel = m_colorModel->GetValue();
        const TIME start = m_mediaStartTime->GetValue();
        const TIME length = m_mediaDuration->GetValue();
        for (media::MediaSubtype subtype : media::DecoderCandidates(colorModel)) {
            auto grabber = std::make_unique<CDShowMovieVideoGrabber>(
                GetKernelServices(), fileName, m_prepareProfiling.get(), start, length == 0 ? 0 : start + length);
            try {
                grabber->SetMediaSubtype(subtype, colorModel == COLOR_MODEL_BW);
                grabber->SetOutputFormat(m_outputFormat.get());
                grabber->Open();
                grabber->WaitOpened();
            } catch (const std::exception&) {
                grabber->Close();
                continue;
            }
            grabber->RequestFrames(FrameRequest());
            return grabber;
        }
    }
    throw CLogicExceptionImpl("%s", kOpenFailed);
}

// ---- Frames -----------------------------------------------------------------------------

bool CVideoFileReaderImpl2::ProduceFrame(bool wait)
{
    if (m_still) {
        const bool alpha = IsColorModelAlphaLast(m_videoStream->GetColorModel());
        FIBITMAP* pixels = m_still->Pixels(alpha);
        if (!pixels)
            return false;
        const auto width = static_cast<std::int32_t>(FreeImage_GetWidth(pixels)) & ~1;
        const auto height = static_cast<std::int32_t>(FreeImage_GetHeight(pixels));
        if (m_roi->IsNull())
            m_videoStream->ResetRoi();
        else
            m_videoStream->SetRoi(m_roi->GetRoi());
        m_videoStream->ConvertFromBuffer(FreeImage_GetBits(pixels), width, height,
                                         static_cast<std::int32_t>(FreeImage_GetPitch(pixels)),
                                         alpha ? COLOR_MODEL_BGRA : COLOR_MODEL_BGR, PIXEL_MODEL_8U,
                                         GetInterpolationMode(), GetAlgorithmMode(), m_letterboxMode->GetValue());
        return true;
    }
    if (m_grabber) {
        m_grabber->WaitRequest();
        if (!wait || m_grabber->IsEndOfStream()) {
            // At the end the last frame taken is the one shown, and stays:
            // nothing is waited for.
            if (m_grabber->IsEndOfStream() && !m_grabber->HasFrame(0))
                return false;
            return m_grabber->CopyFrame(0, m_videoStream.get());
        }
        return m_grabber->TakeFrame(0, m_videoStream.get());
    }
    FillBlack();
    return true;
}

void CVideoFileReaderImpl2::FillBlack()
{
    // Black in the YUV models of 8-bit samples is Y 0 with the chroma at its
    // middle: zeros there show green.
    std::vector<std::uint8_t> pattern;
    if (m_videoStream->GetPixelModel() == PIXEL_MODEL_8U) {
        switch (m_videoStream->GetColorModel()) {
        case COLOR_MODEL_YUYV: pattern = {0, 128}; break;
        case COLOR_MODEL_UYVY: pattern = {128, 0}; break;
        case COLOR_MODEL_YUV: pattern = {0, 128, 128}; break;
        case COLOR_MODEL_YUVA: pattern = {0, 128, 128, 0}; break;
        default: break;
        }
    }
    if (pattern.empty()) {
        m_videoStream->Fill(std::uint8_t{0});
    } else {
        auto* rows = static_cast<std::uint8_t*>(m_videoStream->GetBuffer());
        const std::size_t bytes = static_cast<std::size_t>(m_videoStream->GetWidth()) *
                                  (m_videoStream->GetColorModel() == COLOR_MODEL_YUYV ||
                                           m_videoStream->GetColorModel() == COLOR_MODEL_UYVY
                                       ? 2
                                       : pattern.size());
        for (std::int32_t y = 0; y < m_videoStream->GetHeight(); ++y) {
            std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(y) * m_videoStream->GetStep();
            for (std::size_t i = 0; i < bytes; ++i)
                row[i] = pattern[i % pattern.size()];
        }
    }
    m_videoStream->SetMediaTime(0);
}

ROI_2D_INT CVideoFileReaderImpl2::FrameRequest() const
{
    if (!m_roi->IsNull())
        return m_roi->GetRoi();
    return {0, 0, m_size->GetWidth(), m_size->GetHeight()};
}

// ---- Player state -----------------------------------------------------------------------

std::optional<TIME> CVideoFileReaderImpl2::FramePeriodAt(double playbackRate) const
{
    return ClockPeriodAtLeastTheShortest(10'000'000.0 / (playbackRate * m_fps->GetValue()));
}

TIME CVideoFileReaderImpl2::FramePeriod() const
{
    // A rate that gives no period of the clock (none, or beyond its range)
    // keeps the one in use: a file's rate may give it as well as a refused
    // playback rate.
    return FramePeriodAt(m_playbackRate->GetValue()).value_or(m_framePeriod);
}

// Once the file's rate is known, a playback rate must give a frame period.
bool CVideoFileReaderImpl2::OnChangingParameter(const std::string& id, IDatatype* value)
{
    auto* rate = dynamic_cast<IDouble*>(value);
    if (id != "playback_rate" || !rate || !m_fps || m_fps->GetValue() == 0.0 || FramePeriodAt(rate->GetValue()))
        return true;
    NotifyError(kRateGivesNoPeriod, rate->GetValue(), m_fps->GetValue(),
                10'000'000.0 / (rate->GetValue() * m_fps->GetValue()));
    return false;
}

void CVideoFileReaderImpl2::ApplyPlayerStatus()
{
    std::lock_guard lock(m_frameLock);
    const double fps = m_fps->GetValue();
    if (m_syncType == SYNC_SLAVE) {
        m_timeActivation->SetPeriodic(false);
        if (fps != 0.0)
            m_framePeriod = FramePeriod();
        return;
    }
    const std::int32_t status = m_status->GetValue();
    if (status == STATUS_STOPPED || (status == STATUS_PLAYING && fps == 0.0)) {
        m_timeActivation->SetPeriodic(false);
        RequestActivation();
        m_refresh = true;
    } else if (status == STATUS_PAUSED) {
        // The paused frame again at the frame rate, with the frame period as
        // the activation's own (without it the block was due at every pass);
        // a still (no rate) once.
        if (fps != 0.0) {
            m_framePeriod = FramePeriod();
            m_timeActivation->SetPeriod(m_framePeriod);
            m_timeActivation->SetPeriodic(true);
        } else {
            m_timeActivation->SetPeriodic(false);
            RequestActivation();
        }
        if (m_firstExecution)
            RequestActivation();
        m_refresh = true;
    } else if (status == STATUS_PLAYING) {
        m_framePeriod = FramePeriod();
        m_timeActivation->SetPeriod(m_framePeriod);
        m_timeActivation->SetPeriodic(true);
    }
}

void CVideoFileReaderImpl2::SetFrameRate(double rate)
{
    {
        std::lock_guard lock(m_frameLock);
        m_fps->SetValue(rate);
    }
    NotifyParameterValueChanged("fps", m_fps);
    ApplyPlayerStatus();
}

void CVideoFileReaderImpl2::SetFileReady(bool ready)
{
    std::lock_guard lock(m_readyLock);
    m_fileReady = ready;
    if (m_syncType == SYNC_SLAVE)
        ModuleSynchronizer().SetSlaveFlag(m_blockID, ready);
}

EInterpolation CVideoFileReaderImpl2::GetInterpolationMode() const
{
    if (!m_interpolation)
        throw CLogicExceptionImpl();
    switch (m_interpolation->GetValue()) {
    case 0:
        return INTERPOLATION_NEAREST;
    case 2:
        return INTERPOLATION_CUBIC;
    default:
        return INTERPOLATION_LINEAR;
    }
}

EAlgorithm CVideoFileReaderImpl2::GetAlgorithmMode() const
{
    if (!m_algorithm)
        throw CLogicExceptionImpl();
    switch (m_algorithm->GetValue()) {
    case 0:
        return ALGORITHM_AUTOMATIC;
    case 1:
        return ALGORITHM_FAST;
    default:
        return ALGORITHM_ACCURATE;
    }
}

std::string CVideoFileReaderImpl2::BlockID()
{
    return GetBlockName();
}

}  // namespace Qev
