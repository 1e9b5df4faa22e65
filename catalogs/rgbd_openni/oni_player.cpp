#include "catalogs/rgbd_openni/oni_player.h"

#include <string>
#include <utility>

#include "common/files/files.h"
#include "catalogs/rgbd_openni/openni_parameters.h"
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

pin_info Trigger(const char* id, const char* name, const char* description)
{
    return std::move(pin_info(id).name(name).description(description).trigger_type().design_time(false));
}

}  // namespace

COniPlayer::COniPlayer(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

COniPlayer::~COniPlayer() { m_recording.reset(); }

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
        m_playing = true;
    } else if (id == kStopPlaying) {
        m_playing = false;
    } else if (id == kSkeletonTypeID) {
        EnableParameter(kOutputBlobID, m_skeletonType->GetValue() != 0);
        FireSignatureChanged();
    } else if (id == kSmoothingID) {
        const double value = m_smoothing->GetValue();
        if (value < 0.0 || !(value < 1.0)) {
            NotifyError("The smoothing parameter value has to be between 0 and 1");
            m_smoothing->SetValue(value < 0.0 ? 0.0 : kMaximumSmoothing);
        }
    } else if (id == kPlaybackSpeed) {
        if (IsRunning() && m_playbackSpeed->GetValue() < 0.0)
            m_playbackSpeed->SetValue(0.0);
    }
}

bool COniPlayer::OnInit()
{
    m_recording.reset();
    const std::string path = m_filePath->GetValue();
    // The player opens the file by name: only a regular file reaches it,
    // never a folder or a FIFO it would wait on.
    if (!tqc::CheckRegularFile(path.c_str())) {
        NotifyError("Error: Opening Recording file failed: %s\n", tqc::RegularFileFailureText(path).c_str());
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
    NotifyError("OniPlayer: reading the recorded streams is not available yet\n");
    m_recording.reset();
    return false;
}

void COniPlayer::OnDone() { m_recording.reset(); }

}  // namespace Qev::openni
