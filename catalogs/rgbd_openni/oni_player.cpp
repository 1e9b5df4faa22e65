#include "catalogs/rgbd_openni/oni_player.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "catalogs/rgbd_openni/oni_playback.h"
#include "catalogs/rgbd_openni/openni_parameters.h"
#include "catalogs/rgbd_openni/openni_users.h"
#include "common/files/files.h"
#include "qev/IImageInitInfo.h"
#include "sdk/combo_parameters.h"

namespace Qev::openni {

namespace {

constexpr const char* kNominalFrequency = "NominalFrequency";
constexpr const char* kFilePath = "File_Path";
constexpr const char* kPlaybackSpeed = "Playback_Speed";
constexpr const char* kRepeat = "Repeat";
constexpr const char* kStartPlaying = "StartPlaying";
constexpr const char* kStopPlaying = "StopPlaying";
constexpr const char* kReturnToFirstFrame = "ReturnToFirstFrame";

constexpr const char* kUsersOutput = "Userslist";
constexpr const char* kImageOutput = "WebcamImage";
constexpr const char* kDepthOutput = "DepthMap";

constexpr const char* kFileFilter = "Oni files (*.oni)|*.oni||";
constexpr const char* kPlaybackSpeedDescription =
    "Sets the playback speed, as a ratio of the time passed in the recording.A value of 1.0 means the player will "
    "try to output frames in the rate theywere recorded (according to their timestamps). A value bigger than 1.0 "
    "meansfast-forward, and a value between 0.0 and 1.0 means slow-motion. The specialvalue of 0.0 means there "
    "will be no delay, and thatframes will be returned as soon as asked for.";

constexpr std::int32_t kDefaultFrequency = 30;
constexpr double kDefaultSpeed = 1.0;
constexpr bool kDefaultRepeat = true;
constexpr double kDefaultSmoothing = 0.5;
constexpr std::int32_t kDefaultMaxDistance = 10000;
constexpr std::int32_t kDefaultMinArea = 10000;

// The sensor number of the messages: a recording plays as sensor 1.
constexpr std::int32_t kRecordedSensor = 1;
// Without users the silhouettes have the sensor's usual size.
constexpr std::int32_t kDefaultLabelWidth = 640;
constexpr std::int32_t kDefaultLabelHeight = 480;
constexpr auto kFrameWait = std::chrono::milliseconds(1000);
// While the executions read, the pacing thread only looks for a change of
// frequency now and then.
constexpr auto kIdleWait = std::chrono::milliseconds(100);

struct StreamTexts {
    const char* missing;
    const char* mode;
    const char* setting;
};
StreamTexts TextsOf(NodeType type)
{
    switch (type) {
    case NodeType::kDepth:
        return {"Error: Connecting depthmap failed: %s\n", "Error: Getting Deptmap Output mode failed: %s\n",
                "Setting depthmap output to: %dX%d@%d\n"};
    case NodeType::kImage:
        return {"Error: Connecting image generator failed: %s\n", "Error: Getting image output mode failed: %s\n",
                "Setting image output to: %dX%d@%d\n"};
    default:
        return {"Error: Connecting ir generator failed: %s\n", "Error: Getting irmap Output mode failed: %s\n",
                "Setting irmap output to: %dX%d@%d\n"};
    }
}

pin_info Trigger(const char* id, const char* name, const char* description)
{
    return std::move(pin_info(id).name(name).description(description).trigger_type().design_time(false));
}

}  // namespace

COniPlayer::COniPlayer(const OBJECT_CREATIONCTX* context) : CUserTrackingBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

COniPlayer::~COniPlayer()
{
    StopThread();
    ReleaseRun();
}

bool COniPlayer::MirroredLabels() const { return false; }

void COniPlayer::InitSignature()
{
    pin_info frequency(kNominalFrequency);
    frequency.name("Nominal Frequency (FPS)")
        .description("The nominal frequency at which the input data is captured expressed in frame per seconds");
    frequency.int_domain(true).lower_bound(1, true);
    m_nominalFrequency = RegisterIntParameter(frequency, kDefaultFrequency);
    pin_info file(kFilePath);
    file.name("Registration File Path")
        .description("This parameter is used to set the path of the file to be loaded")
        .run_time(false);
    file.filename(true).filter(kFileFilter);
    m_filePath = RegisterStringParameter(file, "");
    pin_info speed(kPlaybackSpeed);
    speed.name("Playback Speed").description(kPlaybackSpeedDescription);
    speed.double_domain(true).lower_bound(0.0, true);
    m_playbackSpeed = RegisterDoubleParameter(speed, kDefaultSpeed);
    m_repeat = RegisterBoolParameter(pin_info(kRepeat).name("Repeat").description(""), kDefaultRepeat);
    RegisterParameter(Trigger(kStartPlaying, "Play", "Resume the file playing"));
    m_startPlaying = GetParameterDatatype<IDatatype>(kStartPlaying);
    RegisterParameter(Trigger(kStopPlaying, "Pause", "Stops the file playing"));
    m_stopPlaying = GetParameterDatatype<IDatatype>(kStopPlaying);
    RegisterParameter(Trigger(kReturnToFirstFrame, "Return to first frame",
                              "Returns the player to the first frame of the recording"));
    m_returnToFirstFrame = GetParameterDatatype<IDatatype>(kReturnToFirstFrame);
    pin_info users(kNumberOfUsersID);
    users.name("Number Of Users").description("The maximum number of users to be tracked").run_time(false);
    users.int_domain(true).lower_bound(kMinimumUsers, true).upper_bound(kMaximumUsers, true);
    users.bounds(BOUNDED_COUNT, kMaximumUsers);
    m_numberOfUsers = RegisterIntParameter(users, kDefaultUsers);
    m_skeletonType = RegisterIntParameter(
        ComboParameterInfo(kSkeletonTypeID, "Skeleton Type", "The part of the body to be recognized",
                           kSkeletonTypeItems)
            .run_time(false),
        kDefaultSkeletonType);
    m_outputBlob = RegisterBoolParameter(
        pin_info(kOutputBlobID).name("Blob Output").description("Whether to output the users blob or not"),
        kDefaultOutputBlob);
    m_coordinateType = RegisterIntParameter(
        ComboParameterInfo(kCoordinateTypeID, "Coordinate Output Type",
                           "Set the coordinate output type, image coordinates or real world coordinates",
                           kCoordinateTypeItems),
        kDefaultCoordinateType);
    pin_info confidence(kConfidenceID);
    confidence.name("Confidence Threshold")
        .description("The points of the user skeleton are written in the output only if the confidence in their "
                     "value is greater than this parameter.")
        .run_time(false);
    confidence.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_confidence = RegisterDoubleParameter(confidence, kDefaultConfidence);
    pin_info smoothing(kSmoothingID);
    smoothing.name("Skeleton Smoothing")
        .description("Smoothing index used during tracking bigger values imply less reactivity");
    smoothing.double_domain(true).lower_bound(0.0, true).upper_bound(kMaximumSmoothing, true);
    m_smoothing = RegisterDoubleParameter(smoothing, kDefaultSmoothing);
    m_filterUsers = RegisterIntParameter(
        ComboParameterInfo(kFilterUsersID, "Filter output users",
                           "Used to set if the users in the output list should be filtered or not",
                           kFilterUsersItems),
        kDefaultFilter);
    pin_info distance(kMaxDistanceID);
    distance.name("Maximum distance").description("The maximum distance from the sensor");
    distance.int_domain(true).lower_bound(0, true).upper_bound(kMaximumDistance, true);
    m_maxDistance = RegisterIntParameter(distance, kDefaultMaxDistance);
    pin_info area(kMinAreaID);
    area.name("Minimum blob area").description("The minimum blob area");
    area.int_domain(true).lower_bound(0, true);
    m_minArea = RegisterIntParameter(area, kDefaultMinArea);

    RegisterKernelOutput(pin_info(kUsersOutput)
                             .name("Userslist")
                             .description("Labeled set of tracked users.\n Use the Zidave Vari Dozivur block to "
                                          "extract the data from the labelled set"),
                         "labeled_set");
    RegisterOutput(pin_info(kImageOutput)
                       .name("Image")
                       .description("Captured image by webcam or infrared sensor")
                       .type_catalog_id("base")
                       .type_class_id("image"));
    RegisterOutput(pin_info(kDepthOutput)
                       .name("Depth Map")
                       .description("Teh captured Depth Map")
                       .type_catalog_id("base")
                       .type_class_id("image"));
}

void COniPlayer::CheckSignature()
{
    m_filePath = GetParameterDatatype<IString>(kFilePath);
    m_startPlaying = GetParameterDatatype<IDatatype>(kStartPlaying);
    m_stopPlaying = GetParameterDatatype<IDatatype>(kStopPlaying);
    m_returnToFirstFrame = GetParameterDatatype<IDatatype>(kReturnToFirstFrame);
    m_repeat = GetParameterDatatype<IBool>(kRepeat);
    m_nominalFrequency = GetParameterDatatype<IInt>(kNominalFrequency);
    m_skeletonType = GetParameterDatatype<IInt>(kSkeletonTypeID);
    m_coordinateType = GetParameterDatatype<IInt>(kCoordinateTypeID);
    m_filterUsers = GetParameterDatatype<IInt>(kFilterUsersID);
    m_maxDistance = GetParameterDatatype<IInt>(kMaxDistanceID);
    m_minArea = GetParameterDatatype<IInt>(kMinAreaID);
    m_numberOfUsers = GetParameterDatatype<IInt>(kNumberOfUsersID);
    m_confidence = GetParameterDatatype<IDouble>(kConfidenceID);
    m_smoothing = GetParameterDatatype<IDouble>(kSmoothingID);
    m_outputBlob = GetParameterDatatype<IBool>(kOutputBlobID);
    m_playbackSpeed = GetParameterDatatype<IDouble>(kPlaybackSpeed);
    GetOutputSignature(kImageOutput);
    GetOutputSignature(kDepthOutput);
    GetOutputSignature(kUsersOutput);
}

void COniPlayer::DoneSignature()
{
    m_nominalFrequency = m_numberOfUsers = m_skeletonType = m_coordinateType = nullptr;
    m_filterUsers = m_maxDistance = m_minArea = nullptr;
    m_filePath = nullptr;
    m_playbackSpeed = m_confidence = m_smoothing = nullptr;
    m_repeat = m_outputBlob = nullptr;
    m_startPlaying = m_stopPlaying = m_returnToFirstFrame = nullptr;
}

void COniPlayer::OnChangedParameter(const std::string& id)
{
    if (id == kStartPlaying) {
        if (m_recording) {
            const Status started = m_recording->StartGeneratingAll();
            if (started != kStatusOK)
                NotifyError("Kinect %d: Error, start generating failed: %s\n", kRecordedSensor,
                            m_recording->StatusText(started).c_str());
        }
        m_playing = true;
        if (ReadsInline() && IsRunning())
            RequestActivation();
    } else if (id == kStopPlaying) {
        if (m_recording)
            m_recording->StopGeneratingAll();
        m_playing = false;
    } else if (id == kReturnToFirstFrame) {
        if (m_recording)
            Rewind();
    } else if (id == kSkeletonTypeID) {
        EnableParameter(kOutputBlobID, m_skeletonType->GetValue() != 0);
        FireSignatureChanged();
    } else if (id == kSmoothingID) {
        const double value = m_smoothing->GetValue();
        if (value < 0.0 || !(value < 1.0)) {
            NotifyError("The smoothing parameter value has to be between 0 and 1");
            m_smoothing->SetValue(value < 0.0 ? 0.0 : kMaximumSmoothing);
        }
        if (m_usersActive && IsRunning() && m_userGenerator)
            m_userGenerator->SetSkeletonSmoothing(static_cast<float>(m_smoothing->GetValue()));
    } else if (id == kPlaybackSpeed) {
        if (IsRunning() && m_playbackSpeed->GetValue() < 0.0)
            m_playbackSpeed->SetValue(0.0);
        if (IsRunning() && m_recording)
            m_recording->SetPlaybackSpeed(m_playbackSpeed->GetValue());
    } else if (id == kNominalFrequency) {
        const bool wasInline = ReadsInline();
        m_interval = PacingIntervalMilliseconds(m_nominalFrequency->GetValue());
        if (!wasInline && ReadsInline() && IsRunning() && m_playing)
            RequestActivation();
    } else if (id == kRepeat) {
        m_repeating = m_repeat->GetValue();
    }
}

bool COniPlayer::PrepareStream(NodeType type, bool& failed)
{
    const StreamTexts texts = TextsOf(type);
    const Status found = m_recording->FindStream(type);
    if (found != kStatusOK) {
        NotifyWarning(texts.missing, m_recording->StatusText(found).c_str());
        return false;
    }
    MapMode mode;
    const Status read = m_recording->StreamMode(type, &mode);
    if (read != kStatusOK) {
        NotifyError(texts.mode, m_recording->StatusText(read).c_str());
        failed = true;
        return false;
    }
    try {
        const bool depth = type == NodeType::kDepth;
        const bool colour = type == NodeType::kImage;
        IImage* output = GetOutputDatatype<IImage>(depth ? kDepthOutput : kImageOutput);
        counted<IBaseImageInitInfo> info = NewInitInfo<IBaseImageInitInfo>("base", "image");
        info->SetColorModel(colour ? COLOR_MODEL_RGB : COLOR_MODEL_BW);
        info->SetPixelModel(colour ? PIXEL_MODEL_8U : PIXEL_MODEL_16U);
        info->SetWidth(mode.width);
        info->SetHeight(mode.height);
        NotifyDebug(texts.setting, mode.width, mode.height, mode.fps);
        output->Init(info.get());
        if (depth) {
            m_depthOutput = output;
            m_depthWidth = mode.width;
            m_depthHeight = mode.height;
        } else if (colour) {
            m_imageOutput = output;
        } else {
            m_infraredOutput = output;
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    failed = true;
    return false;
}

bool COniPlayer::PrepareUsers()
{
    std::int32_t width = kDefaultLabelWidth;
    std::int32_t height = kDefaultLabelHeight;
    if (m_usersActive) {
        ISensorContext* generators = m_recording->UserGenerators();
        const std::int32_t candidates = generators ? generators->CountUserGenerators() : 0;
        if (candidates == 0) {
            NotifyError("No user nodes found...\n");
            m_usersActive = false;
        } else {
            bool created = false;
            for (std::int32_t i = 0; i < candidates && !created; ++i) {
                const Status status = generators->CreateUserGenerator(i);
                created = status == kStatusOK;
                if (!created)
                    NotifyError("Error: creating user generator failed: %s\n",
                                generators->StatusText(status).c_str());
            }
            if (!created) {
                NotifyError("Kinect %d Error: user generator doesn't support skeleton\n", kRecordedSensor);
                return false;
            }
            m_userGenerator = generators;
            SetUpUserGenerator();
            if (m_depthActive) {
                width = m_depthWidth;
                height = m_depthHeight;
            }
        }
    }
    if (!InitUsers(kUsersOutput, width, height))
        return false;
    try {
        m_usersScratch = NewDatatype<ILabelledSet>("kernel", "labeled_set");
        m_usersScratch->Init(m_usersInfo.get());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

bool COniPlayer::OnInit()
{
    StopThread();
    ReleaseRun();
    m_noticeSensor = kRecordedSensor;
    m_depthActive = m_imageActive = m_infraredActive = true;
    m_usersActive = m_skeletonType->GetValue() != 0;
    const std::string path = m_filePath->GetValue();
    // The player opens the file by name: only a regular file reaches it,
    // never a folder or a FIFO it would wait on.
    if (!tqc::CheckRegularFile(path.c_str())) {
        NotifyError("Error: Opening Recording file failed: %s\n", tqc::RegularFileFailureText(path).c_str());
        return false;
    }
    // Nor a recording whose structure would lead the run time's parser astray.
    if (const std::string damage = RecordingDamage(path); !damage.empty()) {
        NotifyError("Error: Opening Recording file failed: %s\n", damage.c_str());
        return false;
    }
    Status status = kStatusOK;
    RecordingStep failed = RecordingStep::kNone;
    m_recording = OpenRecording(path, &status, &failed);
    if (!m_recording) {
        const std::string text = SensorStatusText(status);
        if (failed == RecordingStep::kContext)
            NotifyError("Error: error initializing Kinect: %s\n", text.c_str());
        else if (failed == RecordingStep::kPlayer)
            NotifyError("Error: Creating player node: %s\n", text.c_str());
        else
            NotifyError("Error: Opening Recording file failed: %s\n", text.c_str());
        return false;
    }
    bool broken = false;
    m_depthActive = PrepareStream(NodeType::kDepth, broken);
    if (!broken)
        m_imageActive = PrepareStream(NodeType::kImage, broken);
    // Infrared last: with both, the image output carries the infrared map.
    if (!broken)
        m_infraredActive = PrepareStream(NodeType::kInfrared, broken);
    if (broken || !(m_depthActive || m_imageActive || m_infraredActive) || !PrepareUsers()) {
        ReleaseRun();
        return false;
    }
    m_interval = PacingIntervalMilliseconds(m_nominalFrequency->GetValue());
    m_repeating = m_repeat->GetValue();
    m_frameEvent.Reset();
    m_frameReady = false;
    m_imageFresh = false;
    m_depthFresh = false;
    m_usersFresh = false;
    m_stopEvent.Reset();
    return true;
}

bool COniPlayer::OnStart()
{
    if (!m_recording)
        return false;
    if (m_usersActive && m_userGenerator) {
        m_userGenerator->SetUserNotices(this);
        m_userGenerator->SetNewDataListener(NodeType::kUser, [this] { m_usersFresh = true; });
        m_userGenerator->StartGenerating(NodeType::kUser);
    }
    if (m_imageActive)
        m_recording->SetNewDataListener(NodeType::kImage, [this] { m_imageFresh = true; });
    if (m_infraredActive)
        m_recording->SetNewDataListener(NodeType::kInfrared, [this] { m_imageFresh = true; });
    if (m_depthActive)
        m_recording->SetNewDataListener(NodeType::kDepth, [this] { m_depthFresh = true; });
    m_recording->SetEndOfFileListener([this] {
        m_endReached = true;
        NotifyDebug("Eof Reached\n");
    });
    // The player always starts over at the end; "Repeat" false stops the
    // reads there instead.
    m_recording->SetRepeat(true);
    m_playing = true;
    m_recording->SetPlaybackSpeed(std::max(m_playbackSpeed->GetValue(), 0.0));
    const Status started = m_recording->StartGeneratingAll();
    if (started != kStatusOK)
        NotifyError("Kinect %d: Error, start generating failed: %s\n", kRecordedSensor,
                    m_recording->StatusText(started).c_str());
    m_stopEvent.Reset();
    m_pacing = std::thread([this] { PacingLoop(); });
    if (ReadsInline())
        RequestActivation();
    return true;
}

void COniPlayer::Rewind()
{
    if (m_imageActive)
        m_recording->SeekToFirstFrame(NodeType::kImage);
    if (m_depthActive)
        m_recording->SeekToFirstFrame(NodeType::kDepth);
    if (m_infraredActive)
        m_recording->SeekToFirstFrame(NodeType::kInfrared);
    m_rewound = true;
}

bool COniPlayer::ReadStep()
{
    // A seek already put the first frame in the nodes: hand it over before
    // reading on.
    if (m_rewound.exchange(false))
        return true;
    m_endReached = false;
    m_recording->ReadNext();
    if (m_endReached && !m_repeating) {
        // The player has started over; the outputs keep the last frame and
        // the next "Play" begins with the first.
        m_playing = false;
        m_imageFresh = false;
        m_depthFresh = false;
        Rewind();
        return false;
    }
    return true;
}

void COniPlayer::PacingLoop()
{
    for (;;) {
        const bool executionsRead = ReadsInline();
        if (m_stopEvent.Wait(executionsRead ? kIdleWait : std::chrono::milliseconds(m_interval.load())))
            break;
        if (executionsRead || !m_playing)
            continue;
        bool due = false;
        {
            const std::lock_guard<std::mutex> lock(m_reading);
            // The frequency may have changed during the wait.
            due = !ReadsInline() && m_playing && ReadStep();
        }
        if (due) {
            m_frameReady = true;
            m_frameEvent.Set();
            RequestActivation();
        }
    }
    NotifyDebug("Stopping Process Thread\n");
}

void COniPlayer::ReadWebcamImage()
{
    const bool infrared = m_infraredActive;
    IImage* output = infrared ? m_infraredOutput : m_imageActive ? m_imageOutput : nullptr;
    if (!output)
        return;
    MapView map;
    if (m_recording->UpdateAndRead(infrared ? NodeType::kInfrared : NodeType::kImage, &map) != kStatusOK ||
        !map.pixels)
        return;
    const ROI_2D_INT region = MapRegion(map, *output);
    output->SetRoi(region);
    const auto width = static_cast<std::size_t>(map.xRes);
    if (infrared) {
        // Widened into a buffer of the block's: the player's stays as recorded.
        m_shifted.resize(width * static_cast<std::size_t>(map.yRes));
        WidenInfrared(static_cast<const std::uint16_t*>(map.pixels), m_shifted.data(), m_shifted.size(),
                      map.bitDepth);
        CopyMapRows(*output, m_shifted.data(), static_cast<std::size_t>(region.width) * 2, width * 2,
                    region.height);
    } else {
        CopyMapRows(*output, map.pixels, static_cast<std::size_t>(region.width) * 3, width * 3, region.height);
    }
    Stamp(output);
}

void COniPlayer::ReadDepthMap()
{
    if (!m_depthOutput)
        return;
    MapView map;
    if (m_recording->UpdateAndRead(NodeType::kDepth, &map) != kStatusOK || !map.pixels)
        return;
    const auto width = static_cast<std::size_t>(map.xRes);
    m_shifted.resize(width * static_cast<std::size_t>(map.yRes));
    ShiftRecordedDepth(static_cast<const std::uint16_t*>(map.pixels), m_shifted.data(), m_shifted.size());
    m_depth = map;
    m_depth.pixels = nullptr;
    const ROI_2D_INT region = MapRegion(map, *m_depthOutput);
    m_depthOutput->SetRoi(region);
    CopyMapRows(*m_depthOutput, m_shifted.data(), static_cast<std::size_t>(region.width) * 2, width * 2,
                region.height);
    Stamp(m_depthOutput);
}

void COniPlayer::ReadRecordedUsers()
{
    if (m_skeletonType->GetValue() == 0 || !m_usersActive || !m_userGenerator || !m_users || !m_usersScratch)
        return;
    m_userGenerator->Update();
    const std::int32_t width = m_depthOutput ? m_depthOutput->GetWidth() : kDefaultLabelWidth;
    const std::int32_t height = m_depthOutput ? m_depthOutput->GetHeight() : kDefaultLabelHeight;
    ReadUsers(*m_usersScratch, m_depth, width, height);
    if (m_usersScratch->IsEmpty())
        return;
    m_users->CopyFrom(m_usersScratch.get());
    Stamp(m_users);
}

bool COniPlayer::OnExecute()
{
    if (!m_recording)
        return true;
    const bool readsInline = ReadsInline();
    // The pacing thread reads while an execution waits for its frame.
    if (!readsInline) {
        if (!m_frameEvent.Wait(kFrameWait))
            return true;
        m_frameReady = false;
    }
    const std::lock_guard<std::mutex> lock(m_reading);
    // A frame the pacing thread read before the frequency changed goes out
    // first.
    if (readsInline) {
        if (m_frameReady.exchange(false))
            m_frameEvent.Reset();
        else if (!(m_playing && ReadStep()))
            return true;
    }
    try {
        if (m_imageFresh.exchange(false))
            ReadWebcamImage();
        if (m_depthFresh.exchange(false))
            ReadDepthMap();
        if (m_usersFresh.exchange(false))
            ReadRecordedUsers();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    if (readsInline && m_playing)
        RequestActivation();
    return true;
}

void COniPlayer::StopThread()
{
    if (!m_pacing.joinable())
        return;
    m_stopEvent.Set();
    m_pacing.join();
}

void COniPlayer::OnStop()
{
    if (!m_recording)
        return;
    m_recording->StopGeneratingAll();
    StopThread();
    if (m_userGenerator) {
        m_userGenerator->StopGeneratingAll();
        m_userGenerator->SetNewDataListener(NodeType::kUser, nullptr);
        m_userGenerator->SetUserNotices(nullptr);
    }
    for (NodeType type : {NodeType::kImage, NodeType::kInfrared, NodeType::kDepth})
        m_recording->SetNewDataListener(type, nullptr);
    m_recording->SetEndOfFileListener(nullptr);
    m_playing = false;
}

void COniPlayer::ReleaseRun()
{
    m_depthOutput = m_imageOutput = m_infraredOutput = nullptr;
    m_usersScratch.reset();
    ClearUsers();
    m_recording.reset();
    m_rewound = false;
}

void COniPlayer::OnDone()
{
    StopThread();
    ReleaseRun();
}

}  // namespace Qev::openni
