#pragma once
// OniPlayer2 ("RGB-D_OpenNI2.0", shown as "OniPlayer2.0"): plays back an
// OpenNI 2 recording through OpenNI 2's file device, which paces the frames
// on its own threads. A reader thread of the block waits for the streams'
// frames and hands each to a stream frame listener, as the extractor's
// notices do: the file device's player thread, given a new-frame callback,
// crashes in Debian's build, and a polled read can never take the host down.
// Init gives OpenNI 2 a regular file only, whose structure the system's
// layer walks before OpenNI 2 opens it (openni2_api.h): a damaged recording
// fails Init, naming the file and the first offset that does not fit.
//
// Parameters (design time; "run" also while the patch runs):
//   File_Path (string, file name)          ""
//   AutoStartPlaying (bool)                true
//   StartPlaying, PausePlaying, StopPlaying (triggers, run only)
//   Repeat (bool, run)                     true
//   Playback_Speed (double >= 0, run)      1.0; 0 or less becomes 0.01
//   GoToFrame (double, run only)           0.0; kept in 0 .. 1, a fraction of the frames
//   Number_Of_Users (int, 1 to 10)         4
//   Skeleton_Type (combo, run)             2; Output_Blob follows it
//   Output_Blob (bool, run)                true
//   Confidence_Threshold (double, run)     0 to 1; 0.5
//   SkeletonSmoothing (double, run)        0 to 0.99; 0.7
// Outputs: Users_1 (labeled_set of users), Image_1 (image), Map_1 (image).
//
// With a skeleton type, the user tracker runs over the recording's depth
// stream and "Users_1" gets its users as the extractor builds them, without
// the points' confidence; without a tracker the run goes on without users.
// Init reads the recording's first frame: one that gives none (a file the
// file device reads as no frames) fails Init, with the frame counts the
// file device reports; one that plays and then gives no frame within its
// first kFirstFrameSeconds of playing is told once.
//
// "GoToFrame" (and the rewind of "StopPlaying", made at the next "Play")
// never reaches the file device's seek, which crashes the process (see
// openni2_api.h): the reader plays the recording fast up to a few frames
// before the frame asked, at the recording's pace up to it, and drops each
// stream's frames before it; a frame behind is reached through the
// recording's end, "Repeat" held on meanwhile. Playing goes on or stays
// paused as before. A recording that has played to its last frame without
// "Repeat" gives no frame again: going to a frame of it is refused when the
// parameter is set, with its reason.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/rgbd_openni2/openni2_api.h"
#include "catalogs/rgbd_openni2/openni2_class_table.h"
#include "catalogs/rgbd_openni2/openni2_user_block.h"
#include "catalogs/rgbd_openni2/video_frame_listener.h"
#include "qev/IImage.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::openni2 {

inline constexpr int kFirstFrameSeconds = 3;
// How long a frame may take to come while the reader goes to a frame.
inline constexpr int kSeekWaitMilliseconds = 2000;

class COniPlayer2 final : public COpenNI2UserBlock {
public:
    explicit COniPlayer2(const OBJECT_CREATIONCTX* context);
    COniPlayer2(const OBJECT_CREATIONCTX* context, OpenNI2Api& api, TrackerLookup tracker = &SystemUserTrackerApi);
    ~COniPlayer2() override;

protected:
    std::string UserNoticeSource() const override;
    std::string FramesSource() const override;
    std::string ErrorPrefix() const override;
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    bool FileOpen() const;
    // The colour-or-infrared stream, else the depth stream (null: neither).
    OpenNI2Api::StreamHandle SeekStream() const;
    bool OpenStreams();
    bool ConnectImageStream(int sensor, const char* name);
    void ReadFrames();
    void StopReading();
    static std::int64_t SteadyNanoseconds();
    void StartWaitingForFrames();
    // On the reader thread: the error of a recording that plays and gives no frame.
    void TellNoFrame(const std::vector<OpenNI2Api::StreamHandle>& streams);
    // "<the file device> reports <n> depth, <m> image frames".
    std::string FramesReported(const std::vector<OpenNI2Api::StreamHandle>& streams);
    // Init's first read: the depth stream started at the playback speed and
    // its first frame waited for (kFirstReadMilliseconds at most), left for
    // the reader of the run; whether it came.
    bool FirstFrameRead();
    void HoldFirstFrame(std::size_t slot);
    void ReleaseRun();

    // Going to a frame: per stream (kDepthSlot, kImageSlot) the frame index
    // to reach, whether the recording's end comes first, the index read
    // last, and whether it was reached.
    static constexpr std::size_t kDepthSlot = 0;
    static constexpr std::size_t kImageSlot = 1;
    struct SeekSlot {
        int target = 0;
        bool throughEnd = false;
        int previous = 0;
        bool reached = true;
    };
    using Seek = std::array<SeekSlot, 2>;
    // On the parameter's set: whether the frame at `fraction` of the
    // recording can be reached (else told, with the reason); asked of the
    // reader if so. Under m_seekLock.
    bool AskSeek(double fraction);
    // On the reader: the seek asked taken up, the file device set to play
    // fast (and to repeat, when the end comes first); whether one was.
    bool BeginSeek(Seek& seek);
    // On the reader: whether a frame of that slot and index is shown.
    bool SeekPasses(Seek& seek, std::size_t slot, int index);
    // On the reader: speed and repeat as the parameters have them.
    void EndSeek();
    OpenNI2Api::StreamHandle SlotStream(std::size_t slot) const;
    // Playback speed and repeat applied to the file device, unless a seek
    // holds it (which applies them when it ends). Under m_seekLock.
    void ApplySpeed(float speed);
    void ApplyRepeat();
    float PlayingSpeed() const;
    // A frame's time at the playback speed (0: unknown).
    std::chrono::nanoseconds FramePeriod(std::size_t slot) const;

    bool m_initialized = false;
    OpenNI2Api::DeviceHandle m_device = nullptr;
    bool m_file = false;
    bool m_depth = false;
    bool m_colour = false;
    bool m_infrared = false;
    VideoMode m_depthMode;
    VideoMode m_imageMode;
    // The streams' first frames Init read, until the reader hands them on.
    std::array<StreamFrame, 2> m_first{};
    std::array<bool, 2> m_firstHeld{};
    std::thread m_reader;
    std::atomic<bool> m_reading{false};
    // Whether the recording plays (so that frames are due), and whether one
    // came since it started playing: a recording that plays and gives none
    // within kFirstFrameSeconds is told once.
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_frameSince{false};
    std::atomic<std::int64_t> m_playingFrom{0};  // steady clock, ns

    // The seek asked and the one under way, the rewind "StopPlaying" asks
    // of the next "Play", the parameters' speed and repeat as the reader
    // reads them, the index of each slot's last frame read.
    std::mutex m_seekLock;
    bool m_seekAsked = false;
    double m_seekFraction = 0.0;
    bool m_seeking = false;
    bool m_seekFast = false;
    bool m_rewind = false;
    std::atomic<float> m_speedValue{1.0f};
    std::atomic<bool> m_repeatValue{true};
    std::array<std::atomic<int>, 2> m_lastIndex{};

    IString* m_filePath = nullptr;
    IBool* m_autoStart = nullptr;
    ITrigger* m_startPlaying = nullptr;
    ITrigger* m_pausePlaying = nullptr;
    ITrigger* m_stopPlaying = nullptr;
    IBool* m_repeat = nullptr;
    IDouble* m_playbackSpeed = nullptr;
    IDouble* m_goToFrame = nullptr;
};

}  // namespace Qev::openni2
