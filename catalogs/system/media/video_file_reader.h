#pragma once
// VideoFileReader ("video-file-reader_ver_2"): a movie or a still image file
// as one image per activation on video_stream, at the file's frame rate times
// the playback rate; several readers play in step through the module's
// synchroniser (av_synchronizer.h), one master and its slaves.
//
// Parameters: filename (movies and stills; empty), color_model and
//   pixel_model (BGR, 8 bits; not run time), size ((0, 0): the file's; not
//   run time),
//   roi (null), fps (0.0: the file's; written by the block), goto_time,
//   goto, endto, interpolation (linear), algorithm (automatic),
//   frames_before_seek (20; not run time), media_startime (0),
//   media_duration (0: to the end), playback_rate (1.0, above 0),
//   letterbox_mode, status (Playing; not run time), eof (Loop),
//   play, pause, stop, frameup, framedown,
//   keep_last_frame_if_mediatime_is_unknown (false),
//   genearte_frame_on_stop_and_pause (true), master_id (empty),
//   sync_type (Standalone); both not run time.
// Outputs: video_stream (base image), cued_file (a bang after each file
//   opened), outputtime (the media time of the frame shown).
//
// Files: a name whose extension, lower-cased, occurs in ".bmp, .jpg, .gif,
// .png, .tiff, .jpeg" is a still image (".tif" and ".JPG" too), read with
// FreeImage and converted into the output at every frame (from 24-bit BGR, or
// 32-bit BGRA when the output's alpha comes last; an odd width loses its last
// column); 0 frames per second. Any other regular file is a movie, decoded by
// the movie grabber (movie_video_grabber.h) with the first decoder layout of
// decoder_candidates.h that opens it. Init examines a movie for its size and
// rate on a worker thread of its own, opens it, and takes the defaults
// 720 x 576 and 25.0 where the file gives none; a name given while the block
// runs is opened on the block's worker thread ("VideoFileReader") and the new
// movie takes the old one's place between two executions. A name that names
// nothing gives black frames at 0 frames per second; a file that no layout
// opens leaves the current movie in place. A master installs a new movie
// once all its slaves are ready, waiting at most kSlaveWaitLimit.
//
// Playback, by "status": playing emits a frame per activation, at the file's
// rate times the playback rate (a still at no rate: one per status change);
// stopped emits one black frame of media time 0 (with
// genearte_frame_on_stop_and_pause; else nothing); paused re-emits the frame
// it stopped at, at the same rate (a still once). A playback rate whose frame
// period at the file's rate is no tick of the patch clock, or beyond its
// range, is refused with kRateGivesNoPeriod. play, pause, stop, frameup and framedown change it (a step
// pauses and seeks a frame from the one decoded; one that lands on the same
// frame goes back once more); goto seeks to goto_time, endto ends the movie
// there (a time before 0 is refused with a warning). At the end of the file
// "eof" stops (rewound to media_startime; the patch has come to its end, and
// the host that runs it stops it), pauses or loops. A slave is
// activated by its master's frames and follows the master's media time at
// millisecond resolution: in step it keeps its frame, close behind (up to
// frames_before_seek frames) it decodes forward, farther off it seeks; each
// catch-up gives up after frames_before_seek + kExtraCatchUpFrames frames or
// when no frame comes, and emits the frame it has. While the master's time is
// unknown a slave keeps its frame or, without
// keep_last_frame_if_mediatime_is_unknown, emits one black frame.
//
// Stored signatures with "keep_aspect_ratio" (its value becomes the letterbox
// default), "has_alpha" (true turns the colour model into its alpha form) or
// "null_roi" are refused with "Signature mismatch", and those whose "fps" is
// changeable at run time with the logic exception: the kernel rebuilds them.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <boost/shared_ptr.hpp>

#include "catalogs/system/media/movie_video_grabber.h"
#include "catalogs/system/media/reader_status_check.h"
#include "common/threads/worker_thread.h"
#include "qev/IImage.h"
#include "qev/IProfiler.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

struct FIBITMAP;

namespace Qev {

class CVideoFileReaderImpl2 final : public CCatalogBlock, public IMMReaderStatusCheck {
public:
    static constexpr std::int32_t kDefaultWidth = 720;
    static constexpr std::int32_t kDefaultHeight = 576;
    static constexpr double kDefaultFrameRate = 25.0;
    static constexpr std::int32_t kDefaultColorModel = COLOR_MODEL_BGR;
    static constexpr std::int32_t kDefaultInterpolation = 1;
    static constexpr std::int32_t kDefaultFramesBeforeSeek = 20;
    static constexpr double kDefaultPlaybackRate = 1.0;
    static constexpr const char* kRateGivesNoPeriod =
        "VideoFileReader: the playback rate %g at %g frames per second gives a frame period of %g ticks of 100 ns, "
        "which the patch clock has not: it must be at least one tick and within the clock's range.\n";
    static constexpr std::int32_t kDefaultStatus = 2;
    static constexpr std::int32_t kDefaultEof = 2;
    // How long a master waits for its slaves before it drops a new movie,
    // and how often it looks.
    static constexpr std::chrono::milliseconds kSlaveWaitLimit{10'000};
    static constexpr std::chrono::milliseconds kSlavePoll{40};

    enum EStatus : std::int32_t { STATUS_STOPPED = 0, STATUS_PAUSED = 1, STATUS_PLAYING = 2 };
    enum EEndOfFile : std::int32_t { EOF_STOP = 0, EOF_PAUSE = 1, EOF_LOOP = 2 };
    // Frames a slave steps or pulls after a seek, beyond frames_before_seek,
    // before it gives up for this execution.
    static constexpr std::int32_t kExtraCatchUpFrames = 2;

    explicit CVideoFileReaderImpl2(const OBJECT_CREATIONCTX* context);
    ~CVideoFileReaderImpl2() override;

    bool IsFileReady() override;

    static bool IsImageFile(const std::string& fileName);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    struct Still;

    void BindPins();
    void CreateProfilingInfos();

    void OpenFile(const std::string& fileName);
    std::unique_ptr<CDShowMovieVideoGrabber> OpenMovieGrabber(const std::string& fileName);
    void InstallGrabber(std::unique_ptr<CDShowMovieVideoGrabber> grabber);
    void DisposeOf(std::unique_ptr<CDShowMovieVideoGrabber> grabber);
    void LoadImageFile(const std::string& fileName);
    bool ProduceFrame(bool wait);
    void FillBlack();
    void ApplyPlayerStatus();
    void SetStatus(std::int32_t status);
    void Play(TIME now, TIME clockTime);
    // The slave's alignment with its master's times: false when the
    // execution ends; `ok` tells whether a frame is there to emit.
    bool AlignWithMaster(bool* ok);
    bool StepTowards(TIME target, TIME* d, std::int64_t* steps);
    void EmitFrame(TIME clockTime, TIME presentationTime);
    void RunCommand(const std::string& id);
    void SetFileReady(bool ready);
    void SetFrameRate(double rate);
    void QueryMediaFileInfo(const std::string& fileName, std::int32_t* width, std::int32_t* height, double* rate);
    ROI_2D_INT FrameRequest() const;
    TIME FramePeriod() const;
    // The frame period of a playback rate at the file's rate (none: no
    // period of the patch clock).
    std::optional<TIME> FramePeriodAt(double playbackRate) const;
    EInterpolation GetInterpolationMode() const;
    EAlgorithm GetAlgorithmMode() const;
    std::string BlockID();

    // Parameters.
    IString* m_fileName = nullptr;
    IInt* m_colorModel = nullptr;
    IInt* m_pixelModel = nullptr;
    ISize2DInt* m_size = nullptr;
    IRoi2DInt* m_roi = nullptr;
    IDouble* m_fps = nullptr;
    IInt* m_interpolation = nullptr;
    IInt* m_algorithm = nullptr;
    ITime* m_mediaStartTime = nullptr;
    ITime* m_mediaDuration = nullptr;
    IDouble* m_playbackRate = nullptr;
    IInt* m_letterboxMode = nullptr;
    IInt* m_status = nullptr;
    IInt* m_eof = nullptr;
    ITime* m_gotoTime = nullptr;
    IInt* m_framesBeforeSeek = nullptr;
    IBool* m_keepLastFrame = nullptr;
    IBool* m_stopPauseFrame = nullptr;
    IString* m_masterIDParameter = nullptr;
    IInt* m_syncTypeParameter = nullptr;

    // Outputs, taken by Init.
    counted<IImage> m_videoStream;
    counted<IImageInitInfo> m_outputFormat;
    ITrigger* m_cuedFile = nullptr;
    ITime* m_outputTime = nullptr;

    counted<IProfilingInfo> m_prepareProfiling;
    counted<IProfilingInfo> m_testProfiling;

    std::unique_ptr<CDShowMovieVideoGrabber> m_grabber;
    std::unique_ptr<Still> m_still;
    bool m_imagesStarted = false;
    TIME m_movieDuration = 0;
    TIME m_framePeriod = 400'000;
    TIME m_nextPresentationTime = 0;
    TIME m_lastShownFrame = 0;
    TIME m_lastExecution = 0;
    bool m_firstExecution = true;
    bool m_refresh = false;
    bool m_produceNext = true;
    bool m_stopPauseFrameDone = false;
    std::atomic<bool> m_cuedPending{false};
    bool m_fileReady = false;
    std::int32_t m_letterboxDefault = 1;

    std::string m_masterID;
    std::int32_t m_syncType = 0;
    std::string m_blockID;

    ITimeBasedActivationInfo* m_timeActivation = nullptr;
    IBlockActivationRequest* m_activation = nullptr;

    std::recursive_mutex m_frameLock;
    std::recursive_mutex m_readyLock;
    // From Init to Done: parameter changes act.
    std::atomic<bool> m_initialised{false};
    std::atomic<bool> m_closing{false};
    boost::shared_ptr<tqc::worker_thread_types::async_execute_info_void> m_openJob;
    std::unique_ptr<tqc::worker_thread> m_worker;
};

}  // namespace Qev
