#include "catalogs/rgbd_openni2/oni_player2.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/rgbd_openni2/kinect_extractor_openni2.h"
#include "catalogs/rgbd_openni2/openni2_texts.h"
#include "common/files/files.h"
#include "common/text/log_text.h"
#include "qev/IImageInitInfo.h"
#include "qev/IInitInfos.h"
#include "sdk/combo_parameters.h"

namespace Qev::openni2 {

namespace {

constexpr const char* kFilePath = "File_Path";
constexpr const char* kAutoStartPlaying = "AutoStartPlaying";
constexpr const char* kStartPlaying = "StartPlaying";
constexpr const char* kPausePlaying = "PausePlaying";
constexpr const char* kStopPlaying = "StopPlaying";
constexpr const char* kRepeat = "Repeat";
constexpr const char* kPlaybackSpeed = "Playback_Speed";
constexpr const char* kGoToFrame = "GoToFrame";
constexpr const char* kNumberOfUsers = "Number_Of_Users";
constexpr const char* kSkeletonType = "Skeleton_Type";
constexpr const char* kOutputBlob = "Output_Blob";
constexpr const char* kConfidenceThreshold = "Confidence_Threshold";
constexpr const char* kSkeletonSmoothing = "SkeletonSmoothing";

constexpr const char* kUsersOutput = "Users_1";
constexpr const char* kImageOutputPin = "Image_1";
constexpr const char* kMapOutput = "Map_1";

constexpr const char* kFileFilter = "All files (*.*)|*.*||";
constexpr const char* kPlaybackSpeedDescription =
    "Sets the playback speed, as a ratio of the time passed in the recording.A value of 1.0 means the player will "
    "try to output frames in the rate theywere recorded (according to their timestamps). A value bigger than 1.0 "
    "meansfast-forward, and a value between 0.0 and 1.0 means slow-motion.";
constexpr const char* kGoToFrameDescription =
    "go to the selected frame of the recording\n WARNING: at the moment the frequent use of this parameter can "
    "cause the player to block!! don't use it too frequently";

constexpr double kDefaultSpeed = 1.0;
constexpr double kSlowestSpeed = 0.01;  // 0 would be OpenNI 2's immediate mode
constexpr float kPaused = -1.0f;        // OpenNI 2's manual mode: no frames
constexpr std::int32_t kFirstDepthFormat = 100;
constexpr std::int32_t kLastDepthFormat = 103;
constexpr std::int32_t kFirstImageFormat = 200;
constexpr std::int32_t kLastImageFormat = 204;
constexpr int kPollMilliseconds = 100;  // how soon the reader sees a stop
// Going to a frame: the file device plays fast up to kNearFrames before
// the frame, then at the recording's pace. Faster (its immediate mode,
// speed 0) it reads ahead of the frames it gives and passes the frame.
constexpr float kFastSpeed = 16.0f;
constexpr float kNearSpeed = 1.0f;
constexpr int kNearFrames = 8;
// How long Init waits for the recording's first frame.
constexpr int kFirstReadMilliseconds = 1000;
// And how long for the image stream's first frame after the depth's.
constexpr int kFirstImageMilliseconds = 200;

// The image datatype's models of a colour-or-infrared pixel format.
void ImageModels(int pixelFormat, std::int32_t* colour, std::int32_t* pixel)
{
    *pixel = PIXEL_MODEL_8U;
    switch (pixelFormat) {
    case 201: *colour = COLOR_MODEL_YUVA; break;
    case 202: *colour = COLOR_MODEL_BW; break;
    case 203: *colour = COLOR_MODEL_BW, *pixel = PIXEL_MODEL_16U; break;
    default: *colour = COLOR_MODEL_RGB; break;
    }
}

pin_info Param(const char* id, const char* name, const char* description, bool designTime, bool runTime)
{
    return std::move(pin_info(id).name(name).description(description).design_time(designTime).run_time(runTime));
}

// OpenNI 2 once for all players of the process.
std::mutex g_playersLock;
int g_openNI2Players = 0;

}  // namespace

COniPlayer2::COniPlayer2(const OBJECT_CREATIONCTX* context) : COniPlayer2(context, SystemOpenNI2Api()) {}

COniPlayer2::COniPlayer2(const OBJECT_CREATIONCTX* context, OpenNI2Api& api, TrackerLookup tracker)
    : COpenNI2UserBlock(context, api, tracker, false)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
    std::lock_guard lock(g_playersLock);
    if (g_openNI2Players > 0 || m_api.Initialize(kApiVersion) == kStatusOK) {
        ++g_openNI2Players;
        m_initialized = true;
    }
}

COniPlayer2::~COniPlayer2()
{
    ReleaseRun();
    if (m_initialized) {
        std::lock_guard lock(g_playersLock);
        // The module's layer never shuts OpenNI 2 down (the Dummy driver
        // crashes there); the count only says when it could.
        --g_openNI2Players;
    }
}

void COniPlayer2::InitSignature()
{
    pin_info file = Param(kFilePath, "Registration File Path",
                          "This parameter is used to set the path of the file to be loaded", true, false);
    file.filename(true).filter(kFileFilter);
    m_filePath = RegisterStringParameter(file, "");
    m_autoStart = RegisterBoolParameter(
        Param(kAutoStartPlaying, "Auto Start Playing", "whether to start playing the file automatically", true, false),
        true);
    RegisterParameter(Param(kStartPlaying, "Play", "Resume the file playing", false, true).trigger_type());
    m_startPlaying = GetParameterDatatype<ITrigger>(kStartPlaying);
    RegisterParameter(Param(kPausePlaying, "Pause", "Pauses the file playing", false, true).trigger_type());
    m_pausePlaying = GetParameterDatatype<ITrigger>(kPausePlaying);
    RegisterParameter(Param(kStopPlaying, "Stop", "Stops the file playing", false, true).trigger_type());
    m_stopPlaying = GetParameterDatatype<ITrigger>(kStopPlaying);
    m_repeat = RegisterBoolParameter(Param(kRepeat, "Repeat", "", true, true), true);
    pin_info speed = Param(kPlaybackSpeed, "Playback Speed", kPlaybackSpeedDescription, true, true);
    speed.double_domain(true).lower_bound(0.0, true);
    m_playbackSpeed = RegisterDoubleParameter(speed, kDefaultSpeed);
    m_goToFrame = RegisterDoubleParameter(Param(kGoToFrame, "Go to frame", kGoToFrameDescription, false, true), 0.0);
    pin_info users = Param(kNumberOfUsers, "Number Of Users", "The maximum number of users to be tracked", true, false);
    users.int_domain(true).lower_bound(1, true).upper_bound(kMaximumNumberOfUsers, true);
    users.bounds(BOUNDED_COUNT, kMaximumNumberOfUsers);
    m_numberOfUsers = RegisterIntParameter(users, kDefaultNumberOfUsers);
    m_skeletonType = RegisterIntParameter(
        ComboParameterInfo(kSkeletonType, "Skeleton Type", "The part of the body to be recognized",
                           {"None", "Blob Only", "Full Body", "Upper Half", "Lower Half", "Head and Hands"})
            .design_time(true)
            .run_time(true),
        kDefaultSkeletonType);
    m_outputBlob = RegisterBoolParameter(
        Param(kOutputBlob, "Blob Output", "Whether to output the users blob or not", true, true), true);
    pin_info confidence = Param(kConfidenceThreshold, "Confidence Threshold",
                                "The points of the user skeleton are written in the output only if the confidence "
                                "in their value is greater than this parameter.",
                                true, true);
    confidence.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_confidence = RegisterDoubleParameter(confidence, kDefaultConfidenceThreshold);
    pin_info smoothing = Param(kSkeletonSmoothing, "Skeleton Smoothing",
                               "Smoothing index used during tracking, bigger values imply less responsiveness", true,
                               true);
    smoothing.double_domain(true).lower_bound(0.0, true).upper_bound(kMaximumSkeletonSmoothing, true);
    m_smoothing = RegisterDoubleParameter(smoothing, kDefaultSkeletonSmoothing);

    RegisterKernelOutput(pin_info(kUsersOutput).name("Tracked_Users_1")
                             .description("Labeled set of tracked users.\n Use the Zidave Vari Dozivur block to "
                                          "extract the data from the labelled set"),
                         "labeled_set");
    RegisterOutput(pin_info(kImageOutputPin).name("Webcam_Image_1").description("The image captured by the camera")
                       .image_type());
    RegisterOutput(pin_info(kMapOutput).name("Depth_Map_1").description("The depthmap generated by the sensor")
                       .image_type());
}

void COniPlayer2::CheckSignature()
{
    m_filePath = GetParameterDatatype<IString>(kFilePath);
    m_autoStart = GetParameterDatatype<IBool>(kAutoStartPlaying);
    m_startPlaying = GetParameterDatatype<ITrigger>(kStartPlaying);
    m_pausePlaying = GetParameterDatatype<ITrigger>(kPausePlaying);
    m_stopPlaying = GetParameterDatatype<ITrigger>(kStopPlaying);
    m_goToFrame = GetParameterDatatype<IDouble>(kGoToFrame);
    m_repeat = GetParameterDatatype<IBool>(kRepeat);
    m_playbackSpeed = GetParameterDatatype<IDouble>(kPlaybackSpeed);
    m_skeletonType = GetParameterDatatype<IInt>(kSkeletonType);
    m_numberOfUsers = GetParameterDatatype<IInt>(kNumberOfUsers);
    m_confidence = GetParameterDatatype<IDouble>(kConfidenceThreshold);
    m_smoothing = GetParameterDatatype<IDouble>(kSkeletonSmoothing);
    m_outputBlob = GetParameterDatatype<IBool>(kOutputBlob);
    GetOutputSignature(kImageOutputPin);
    GetOutputSignature(kMapOutput);
    GetOutputSignature(kUsersOutput);
}

void COniPlayer2::DoneSignature()
{
    m_filePath = nullptr;
    m_autoStart = m_repeat = m_outputBlob = nullptr;
    m_startPlaying = m_pausePlaying = m_stopPlaying = nullptr;
    m_playbackSpeed = m_goToFrame = m_confidence = m_smoothing = nullptr;
    m_numberOfUsers = m_skeletonType = nullptr;
}

std::string COniPlayer2::UserNoticeSource() const { return "Oni Player"; }

std::string COniPlayer2::ErrorPrefix() const { return ""; }

std::string COniPlayer2::FramesSource() const { return "Oni Player"; }

bool COniPlayer2::FileOpen() const { return m_device && m_file; }

OpenNI2Api::StreamHandle COniPlayer2::SeekStream() const { return m_imageStream ? m_imageStream : m_depthStream; }

void COniPlayer2::OnChangedParameter(const std::string& id)
{
    if (id == kSkeletonType) {
        EnableParameter(kOutputBlob, m_skeletonType->GetValue() != 0);
        FireSignatureChanged();
    } else if (id == kSkeletonSmoothing) {
        BringSmoothingIntoRange();
        ApplySmoothing();
    } else if (id == kStartPlaying) {
        if (FileOpen()) {
            StartWaitingForFrames();
            std::lock_guard lock(m_seekLock);
            // After "StopPlaying" the recording plays from its first frame.
            if (!std::exchange(m_rewind, false) || !AskSeek(0.0))
                ApplySpeed(m_speedValue);
        }
    } else if (id == kPausePlaying) {
        m_playing = false;
        if (FileOpen()) {
            std::lock_guard lock(m_seekLock);
            ApplySpeed(kPaused);
        }
    } else if (id == kStopPlaying) {
        m_playing = false;
        if (FileOpen()) {
            std::lock_guard lock(m_seekLock);
            ApplySpeed(kPaused);
            m_rewind = SeekStream() != nullptr;
        }
    } else if (id == kGoToFrame) {
        const double value = m_goToFrame->GetValue();
        if (!(value >= 0.0))
            m_goToFrame->SetValue(0.0);
        else if (value >= 1.0)
            m_goToFrame->SetValue(1.0);
        if (FileOpen() && SeekStream()) {
            std::lock_guard lock(m_seekLock);
            if (AskSeek(m_goToFrame->GetValue()))
                m_rewind = false;
        }
    } else if (id == kRepeat) {
        m_repeatValue = m_repeat->GetValue();
        if (FileOpen()) {
            std::lock_guard lock(m_seekLock);
            ApplyRepeat();
        }
    } else if (id == kPlaybackSpeed) {
        if (!(m_playbackSpeed->GetValue() > 0.0))
            m_playbackSpeed->SetValue(kSlowestSpeed);
        m_speedValue = static_cast<float>(m_playbackSpeed->GetValue());
        if (FileOpen()) {
            std::lock_guard lock(m_seekLock);
            ApplySpeed(m_speedValue);
        }
    }
}

void COniPlayer2::ApplySpeed(float speed)
{
    if (!m_seeking && !m_seekAsked)
        m_api.DeviceSetPlaybackSpeed(m_device, speed);
}

void COniPlayer2::ApplyRepeat()
{
    if (!m_seeking && !m_seekAsked)
        m_api.DeviceSetPlaybackRepeat(m_device, m_repeatValue);
}

std::chrono::nanoseconds COniPlayer2::FramePeriod(std::size_t slot) const
{
    const int fps = (slot == kDepthSlot ? m_depthMode : m_imageMode).fps;
    const float speed = m_speedValue;
    if (fps <= 0 || !(speed > 0.0f))
        return {};
    // At most a second, whatever the speed.
    return std::chrono::nanoseconds(
        static_cast<std::int64_t>(std::min(1e9, 1e9 / fps / static_cast<double>(speed))));
}

float COniPlayer2::PlayingSpeed() const { return m_playing ? m_speedValue.load() : kPaused; }

OpenNI2Api::StreamHandle COniPlayer2::SlotStream(std::size_t slot) const
{
    return slot == kDepthSlot ? m_depthStream : m_imageStream;
}

namespace {

// The index of the frame at that fraction of a stream's frames (indices
// count from 1, as the file device gives them).
int FrameAt(int frames, double fraction)
{
    return std::max(1, static_cast<int>(std::trunc(frames * fraction)));
}

}  // namespace

bool COniPlayer2::AskSeek(double fraction)
{
    const std::size_t slot = m_imageStream ? kImageSlot : kDepthSlot;
    int frames = 0;
    if (m_api.StreamFrameCount(SlotStream(slot), &frames) != kStatusOK)
        frames = 0;
    const int target = FrameAt(frames, fraction);
    const std::string file = tqc::QuotedValue(m_filePath->GetValue());
    if (frames <= 0) {
        NotifyError("Oni Player: frame %d of the recording %s cannot be reached: the file device reports no frames "
                    "in it\n",
                    target, file.c_str());
        return false;
    }
    if (!m_repeatValue && m_lastIndex[slot] >= frames) {
        NotifyError("Oni Player: frame %d of the recording %s cannot be reached: the recording has played to its "
                    "last frame (%d) without Repeat and the file device gives no frame after it (its own seek "
                    "crashes the process and is never made)\n",
                    target, file.c_str(), frames);
        return false;
    }
    m_seekAsked = true;
    m_seekFraction = fraction;
    return true;
}

bool COniPlayer2::ConnectImageStream(int sensor, const char* name)
{
    NotifyDebug("Oni Player: connecting %s stream\n", name);
    if (!m_api.DeviceHasSensor(m_device, sensor)) {
        NotifyWarning("Oni Player: Error connecting %s stream, the selected file doesn't contain %s streams\n", name,
                      name);
        return true;
    }
    // An infrared stream takes the place of a colour one.
    if (m_imageStream)
        m_api.StreamDestroy(m_imageStream);
    m_imageStream = nullptr;
    if (const int status = m_api.DeviceCreateStream(m_device, sensor, &m_imageStream); status != kStatusOK) {
        NotifyError("Oni Player: error creating %s stream: %s\n", name, StatusText(status));
        return false;
    }
    m_api.StreamGetVideoMode(m_imageStream, m_imageMode);
    if (m_imageMode.pixelFormat < kFirstImageFormat || m_imageMode.pixelFormat > kLastImageFormat) {
        NotifyError("Oni Player Error: detected wrong %s pixel format\n", sensor == kSensorColour ? "color" : "ir");
        return false;
    }
    (sensor == kSensorColour ? m_colour : m_infrared) = true;
    return true;
}

bool COniPlayer2::OpenStreams()
{
    NotifyDebug("Oni Player: connecting depth stream\n");
    if (m_api.DeviceHasSensor(m_device, kSensorDepth)) {
        if (const int status = m_api.DeviceCreateStream(m_device, kSensorDepth, &m_depthStream); status != kStatusOK) {
            NotifyError("Oni Player: error creating depth stream: %s\n", StatusText(status));
            return false;
        }
        m_depth = true;
        m_api.StreamGetVideoMode(m_depthStream, m_depthMode);
        if (m_depthMode.pixelFormat < kFirstDepthFormat || m_depthMode.pixelFormat > kLastDepthFormat) {
            NotifyError("Oni Player Error: detected wrong depth pixel format\n");
            return false;
        }
    } else {
        NotifyWarning("Oni Player: Error connecting depth stream, the selected file doesn't contain depth streams\n");
    }
    return ConnectImageStream(kSensorColour, "color") && ConnectImageStream(kSensorInfrared, "ir");
}

bool COniPlayer2::OnInit()
{
    try {
        ReleaseRun();
        BringSmoothingIntoRange();
        const std::string path = m_filePath->GetValue();
        // OpenNI 2 opens the file by name: only a regular file reaches it,
        // never a folder or a FIFO it would wait on.
        if (!tqc::CheckRegularFile(path.c_str())) {
            NotifyError("Oni Player: error opening the recorded file, %s\n", tqc::RegularFileFailureText(path).c_str());
            return false;
        }
        // The system's OpenNI 2 refuses a recording whose structure would
        // lead its parser astray, and says why (openni2_api.h).
        if (const int status = m_api.DeviceOpen(path, &m_device); status != kStatusOK) {
            m_device = nullptr;
            const std::string reason = m_api.GetExtendedError();
            NotifyError("Oni Player: error opening the recorded file, %s%s%s\n", StatusText(status),
                        reason.empty() ? "" : ": ", reason.c_str());
            return false;
        }
        m_file = m_api.DeviceIsFile(m_device);
        if (m_api.DeviceIsImageRegistrationSupported(m_device)) {
            if (const int status = m_api.DeviceSetImageRegistration(m_device); status != kStatusOK) {
                NotifyError("Oni Player Error setting depth stream alignement: %s\n", StatusText(status));
                return false;
            }
        } else {
            NotifyWarning("Oni Player: Depthmap alignement not supported\n");
        }
        if (const int status = m_api.DeviceEnableDepthColorSync(m_device); status != kStatusOK)
            NotifyError("Oni Player: error setting depth- color sync: %s\nThe function is not supported by the "
                        "device.\n",
                        StatusText(status));
        if (!OpenStreams())
            return false;
        if (!m_depth) {
            // The users' silhouettes take the depth map's size.
            NotifyError("Exception catched!\n");
            return false;
        }
        InitImages(kMapOutput, COLOR_MODEL_BW, PIXEL_MODEL_16U, m_depthMode.width, m_depthMode.height,
                   m_depthMode.fps, m_depthListener, m_depthOutput);
        if (m_colour || m_infrared) {
            std::int32_t colour = COLOR_MODEL_RGB, pixel = PIXEL_MODEL_8U;
            ImageModels(m_imageMode.pixelFormat, &colour, &pixel);
            InitImages(kImageOutputPin, colour, pixel, m_imageMode.width, m_imageMode.height, m_imageMode.fps,
                       m_imageListener, m_imageOutputImage);
        }
        InitUsers(m_depthMode.width, m_depthMode.height);
        if (m_skeletonType->GetValue() != 0) {
            // Without a tracker layer (no NiTE 2) the run goes on without users.
            const bool layer = m_trackerLookup && m_trackerLookup();
            if (layer && !AcquireTracker("Error: "))
                return false;
            NotifyDebug("Oni Player: Connecting user generator\n");
            if (!CreateUserTracker(m_device, m_depthMode.width, m_depthMode.height))
                NotifyError("Oni Player error: Couldn't create user tracker\n");
        }
        if (!m_userTracker)
            EnableParameter(kSkeletonType, false);
        m_speedValue = static_cast<float>(m_playbackSpeed->GetValue());
        m_repeatValue = m_repeat->GetValue();
        if (FileOpen()) {
            m_api.DeviceSetPlaybackRepeat(m_device, m_repeat->GetValue());
            // A recording the file device plays without a frame (Debian's
            // OpenNI 2 reads the frames of every recording and raises none)
            // fails here, rather than later in the run.
            m_api.DeviceSetPlaybackSpeed(m_device, static_cast<float>(m_playbackSpeed->GetValue()));
            if (!FirstFrameRead()) {
                NotifyError("Oni Player: the recording %s gave no frame at its first read (%s)\n",
                            tqc::QuotedValue(m_filePath->GetValue()).c_str(),
                            FramesReported({m_depthStream}).c_str());
                return false;
            }
            m_api.DeviceSetPlaybackSpeed(
                m_device, m_autoStart->GetValue() ? static_cast<float>(m_playbackSpeed->GetValue()) : kPaused);
        }
        return true;
    } catch (...) {
        NotifyError("Exception catched!\n");
    }
    return false;
}

bool COniPlayer2::OnStart()
{
    try {
        // The block feeds the listeners itself (ReadFrames).
        StartStreams(m_colour ? StreamKind::kColour : StreamKind::kInfrared, false);
        m_reading = true;
        m_playing = false;
        if (m_autoStart->GetValue())
            StartWaitingForFrames();
        m_reader = std::thread([this] { ReadFrames(); });
        if (!ListenToTracker())
            NotifyError("Oni Player error: Couldn't create user tracker\n");
        return true;
    } catch (...) {
    }
    return false;
}

bool COniPlayer2::OnExecute()
{
    try {
        TakeOverFrames();
        TakeOverUsers();
    } catch (...) {
    }
    return true;
}

void COniPlayer2::ReadFrames()
{
    std::vector<OpenNI2Api::StreamHandle> streams;
    std::vector<VideoFrameListener*> listeners;
    std::vector<std::size_t> slots;
    for (auto [listener, slot] : {std::pair{&m_depthListener, kDepthSlot}, std::pair{&m_imageListener, kImageSlot}})
        if (OpenNI2Api::StreamHandle stream = SlotStream(slot)) {
            streams.push_back(stream);
            listeners.push_back(listener);
            slots.push_back(slot);
        }
    // A frame that comes within half a frame's time of its stream's frame
    // before waits here until then, so that an execution shows that one
    // first: the file device gives the first frame of a loop's restart
    // right after the last (within a millisecond), and the frames played
    // between Init and the run's start at once. It goes on at once when the
    // next frame of its stream comes first.
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> handed(streams.size(), Clock::now());
    std::vector<StreamFrame> early(streams.size());
    std::vector<Clock::time_point> earlyDue(streams.size());
    std::vector<bool> earlyHeld(streams.size(), false);
    const auto hand = [&](std::size_t at, StreamFrame& frame) {
        listeners[at]->OnFrame(frame);
        handed[at] = Clock::now();
    };
    for (std::size_t at = 0; at < slots.size(); ++at)
        if (std::exchange(m_firstHeld[slots[at]], false)) {
            m_lastIndex[slots[at]] = m_first[slots[at]].frameIndex;
            hand(at, m_first[slots[at]]);
        }
    bool told = false;
    Seek seek;
    bool seeking = false;
    int waited = 0;  // ms without a frame while seeking
    while (m_reading && !streams.empty()) {
        if (!seeking && BeginSeek(seek)) {
            seeking = true;
            waited = 0;
        }
        int wait = kPollMilliseconds;
        for (std::size_t at = 0; at < streams.size(); ++at) {
            if (!earlyHeld[at])
                continue;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(earlyDue[at] - Clock::now()).count();
            if (left <= 0) {
                earlyHeld[at] = false;
                hand(at, early[at]);
            } else {
                wait = std::min(wait, static_cast<int>(left));
            }
        }
        int ready = -1;
        if (m_api.WaitForAnyStream(streams, &ready, wait) == kStatusOK && ready >= 0 &&
            ready < static_cast<int>(listeners.size())) {
            m_frameSince = true;
            waited = 0;
            const auto at = static_cast<std::size_t>(ready);
            StreamFrame frame;
            if (m_api.StreamReadFrame(streams[at], frame) != kStatusOK) {
                m_api.FrameRelease(frame);
                continue;
            }
            m_lastIndex[slots[at]] = frame.frameIndex;
            if (earlyHeld[at]) {
                earlyHeld[at] = false;
                hand(at, early[at]);
            }
            if (seeking && !SeekPasses(seek, slots[at], frame.frameIndex)) {
                m_api.FrameRelease(frame);
            } else if (!seeking && Clock::now() < handed[at] + FramePeriod(slots[at]) / 2) {
                early[at] = frame;
                earlyDue[at] = handed[at] + FramePeriod(slots[at]) / 2;
                earlyHeld[at] = true;
            } else {
                hand(at, frame);
            }
            if (seeking && seek[kDepthSlot].reached && seek[kImageSlot].reached) {
                seeking = false;
                EndSeek();
            }
        } else if (seeking && (waited += wait) >= kSeekWaitMilliseconds) {
            const SeekSlot& shown = seek[m_imageStream ? kImageSlot : kDepthSlot];
            NotifyError("Oni Player: frame %d of the recording %s was not reached: the file device gave no frame "
                        "for %d ms\n",
                        shown.target, tqc::QuotedValue(m_filePath ? m_filePath->GetValue() : "").c_str(),
                        kSeekWaitMilliseconds);
            seeking = false;
            EndSeek();
        } else if (!told && m_playing && !m_frameSince && SteadyNanoseconds() - m_playingFrom.load() >
                                                               std::int64_t{kFirstFrameSeconds} * 1'000'000'000) {
            told = true;
            TellNoFrame(streams);
        }
    }
    if (seeking)
        EndSeek();
    for (std::size_t at = 0; at < streams.size(); ++at)
        if (earlyHeld[at])
            m_api.FrameRelease(early[at]);
}

bool COniPlayer2::BeginSeek(Seek& seek)
{
    std::lock_guard lock(m_seekLock);
    if (!m_seekAsked || !FileOpen())
        return false;
    m_seekAsked = false;
    bool throughEnd = false;
    for (std::size_t slot : {kDepthSlot, kImageSlot}) {
        seek[slot] = SeekSlot{};
        if (OpenNI2Api::StreamHandle stream = SlotStream(slot)) {
            int frames = 0;
            if (m_api.StreamFrameCount(stream, &frames) != kStatusOK)
                frames = 0;
            const int last = m_lastIndex[slot];
            seek[slot] = {FrameAt(frames, m_seekFraction), false, last, false};
            // A frame already read is reached through the recording's end.
            seek[slot].throughEnd = seek[slot].target <= last;
            throughEnd = throughEnd || seek[slot].throughEnd;
        }
    }
    m_seeking = true;
    const SeekSlot& led = seek[m_imageStream ? kImageSlot : kDepthSlot];
    m_seekFast = led.throughEnd || led.target - led.previous > kNearFrames;
    if (throughEnd)
        m_api.DeviceSetPlaybackRepeat(m_device, true);
    m_api.DeviceSetPlaybackSpeed(m_device, m_seekFast ? kFastSpeed : kNearSpeed);
    return true;
}

bool COniPlayer2::SeekPasses(Seek& seek, std::size_t slot, int index)
{
    SeekSlot& s = seek[slot];
    if (s.reached)
        return true;
    const int previous = std::exchange(s.previous, index);
    if (s.throughEnd) {
        if (index >= previous)
            return false;
        s.throughEnd = false;  // the recording started over
    }
    if (slot == (m_imageStream ? kImageSlot : kDepthSlot) && m_seekFast && index + kNearFrames >= s.target) {
        // The last frames before it at the recording's pace, so that the
        // file device drops none of them.
        std::lock_guard lock(m_seekLock);
        m_seekFast = false;
        m_api.DeviceSetPlaybackSpeed(m_device, kNearSpeed);
    }
    s.reached = index >= s.target;
    return s.reached;
}

void COniPlayer2::EndSeek()
{
    std::lock_guard lock(m_seekLock);
    m_seeking = false;
    if (!FileOpen() || m_seekAsked)
        return;
    m_api.DeviceSetPlaybackRepeat(m_device, m_repeatValue);
    m_api.DeviceSetPlaybackSpeed(m_device, PlayingSpeed());
}

std::int64_t COniPlayer2::SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void COniPlayer2::StartWaitingForFrames()
{
    m_frameSince = false;
    m_playingFrom = SteadyNanoseconds();
    m_playing = true;
}

bool COniPlayer2::FirstFrameRead()
{
    // The stream stays started and its frame waiting for the reader: Debian's
    // file device does not survive a seek or a stop so early. The image
    // stream starts first, so that its first frame comes as well.
    if (m_imageStream)
        m_api.StreamStart(m_imageStream);
    if (m_api.StreamStart(m_depthStream) != kStatusOK)
        return false;
    int ready = -1;
    if (m_api.WaitForAnyStream({m_depthStream}, &ready, kFirstReadMilliseconds) != kStatusOK || ready != 0)
        return false;
    // The wait took the frame's notice: the frame is read now and kept for
    // the reader, which hands it on first, with the image stream's first
    // frame: the file device plays on until the run starts (Debian's takes
    // no pause), and a frame that waits there is overtaken by the next.
    HoldFirstFrame(kDepthSlot);
    if (m_imageStream && m_api.WaitForAnyStream({m_imageStream}, &ready, kFirstImageMilliseconds) == kStatusOK &&
        ready == 0)
        HoldFirstFrame(kImageSlot);
    return true;
}

void COniPlayer2::HoldFirstFrame(std::size_t slot)
{
    m_firstHeld[slot] = m_api.StreamReadFrame(SlotStream(slot), m_first[slot]) == kStatusOK;
    if (!m_firstHeld[slot])
        m_api.FrameRelease(m_first[slot]);
}

void COniPlayer2::TellNoFrame(const std::vector<OpenNI2Api::StreamHandle>& streams)
{
    NotifyError("Oni Player: the recording %s gave no frame in its first %d seconds of playing (%s)\n",
                tqc::QuotedValue(m_filePath ? m_filePath->GetValue() : "").c_str(), kFirstFrameSeconds,
                FramesReported(streams).c_str());
}

std::string COniPlayer2::FramesReported(const std::vector<OpenNI2Api::StreamHandle>& streams)
{
    std::string counts;
    for (OpenNI2Api::StreamHandle stream : streams) {
        int frames = -1;
        if (m_api.StreamFrameCount(stream, &frames) != kStatusOK)
            frames = -1;
        counts += (counts.empty() ? "" : ", ") +
                  (frames < 0 ? std::string("unknown") : std::to_string(frames)) +
                  (stream == m_depthStream ? " depth" : " image");
    }
    // The library's version names the file device that read the recording
    // and raised none of its frames.
    const std::string version = m_api.LibraryVersion();
    const std::string device = version.empty() ? "the file device" : "the file device of OpenNI " + version;
    return device + " reports " + counts + " frames";
}

void COniPlayer2::StopReading()
{
    m_reading = false;
    if (m_reader.joinable())
        m_reader.join();
}

void COniPlayer2::OnStop()
{
    StopListening();
    StopReading();
    StopStreams();
}

void COniPlayer2::ReleaseRun()
{
    StopListening();
    StopReading();
    for (std::size_t slot : {kDepthSlot, kImageSlot})
        if (std::exchange(m_firstHeld[slot], false))
            m_api.FrameRelease(m_first[slot]);
    ReleaseStreams();
    DestroyUserTracker();
    if (m_device)
        m_api.DeviceClose(m_device);
    m_device = nullptr;
    ReleaseTracker();
    m_file = m_depth = m_colour = m_infrared = false;
    m_depthMode = m_imageMode = VideoMode{};
    std::lock_guard lock(m_seekLock);
    m_seekAsked = m_seeking = m_rewind = false;
    for (std::atomic<int>& index : m_lastIndex)
        index = 0;
}

void COniPlayer2::OnDone()
{
    try {
        ReleaseRun();
        for (IDatatype* output : {static_cast<IDatatype*>(m_depthOutput), static_cast<IDatatype*>(m_imageOutputImage)})
            if (output)
                output->Done();
        if (m_usersOutput)
            m_usersOutput->Clear();
        m_depthOutput = m_imageOutputImage = nullptr;
        DoneUsers();
        EnableParameter(kSkeletonType, true);
    } catch (...) {
    }
}

}  // namespace Qev::openni2
