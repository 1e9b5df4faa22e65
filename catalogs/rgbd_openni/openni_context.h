#pragma once
// The production layer of the OpenNI catalog: one OpenNI 1 context with the
// nodes the extractor creates (the sensor's device node, the depth, image or
// infrared generator, the user generator) and its recorder, as the
// extractor's Init needs them. The context a block gets is, in this order of
// choice: one of the factory a test installed, the recording named by
// QEV_OPENNI_DEVICE_RECORDING played as the one sensor through the run
// time's player, the simulated sensor (QEV_RGBD_SIMULATED=1), the OpenNI 1
// run time's own sensors (libOpenNI.so.0, bound by name), else none.
//
// Over the run time, the device nodes it lists are created by their place in
// the list, the map generators as the device's needed nodes, and the
// recorder writes the generators to an .oni file. User generators are only
// counted: none is installed here, and where user middleware lists one,
// creating it answers "no node" (its skeleton calls are not bound). A
// recording played as the sensor has one device, its recorded
// generators, and is read once from its first frame to its last, paced by
// its timestamps. The simulated sensor has one device with depth, image and
// infrared generators and a user generator, and no recorder.
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_openni/openni_usb.h"
#include "sdk/plugin_scan.h"

namespace Qev::openni {

// Node types of OpenNI 1.
enum class NodeType : std::int32_t { kDevice = 1, kDepth = 2, kImage = 3, kInfrared = 5, kUser = 6 };

struct MapMode {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t fps = 0;
    bool operator==(const MapMode&) const = default;
};

// A map as a generator holds it after the last update: its resolution, its
// offsets in the full frame, the bits of its values (infrared) and its
// pixels, rows of x resolution pixels without padding.
struct MapView {
    std::int32_t xRes = 0;
    std::int32_t yRes = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    std::int32_t bitDepth = 16;
    const void* pixels = nullptr;
    std::uint32_t frameID = 0;     // as recorded (recordings only)
    std::uint64_t timestamp = 0;   // microseconds, as recorded
};

// A position in real-world millimetres, or projective (pixels and depth).
struct SensorPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The user generator's notices, raised while the context updates.
class IUserNotices {
public:
    virtual void OnNewUser(std::uint16_t user) = 0;
    virtual void OnLostUser(std::uint16_t user) = 0;
    virtual void OnUserExit(std::uint16_t user) = 0;
    virtual void OnUserReEnter(std::uint16_t user) = 0;
    virtual void OnCalibrationStart(std::uint16_t user) = 0;
    virtual void OnCalibrationComplete(std::uint16_t user, bool succeeded) = 0;
    virtual void OnPoseDetected(const std::string& pose, std::uint16_t user) = 0;

protected:
    ~IUserNotices() = default;
};

// One person of the simulated sensor's scene: the rectangle of the label map
// the person covers and the centre of mass in millimetres. A person drawn
// with the synthetic scene's outline (rgbd_common/sensor/synthetic_person.h)
// covers the outline's pixels within that rectangle, and the sensor's depth
// and image maps are then the scene's.
struct SimulatedPerson {
    std::uint16_t id = 1;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    SensorPoint centre;
    bool outline = false;
};

// Where making the recorder failed, and the reason in words.
enum class RecorderStep { kNone, kCreate, kDestination, kAddNode };
struct RecorderFailure {
    RecorderStep step = RecorderStep::kNone;
    std::string reason;
};

class ISensorContext {
public:
    virtual ~ISensorContext() = default;
    virtual Status SetGlobalMirror(bool mirrored) = 0;
    // The number of device nodes the context lists (0 when the enumeration
    // fails).
    virtual std::int32_t CountDevices() = 0;
    // Creates the device node of the listed device (0-based), named so.
    virtual Status CreateDevice(std::int32_t index, const std::string& name) = 0;
    // Creates the map generator of that type on the device; its modes, when
    // `supported` is not null.
    virtual Status CreateMapGenerator(NodeType type, std::vector<MapMode>* supported) = 0;
    virtual Status SetMapMode(NodeType type, const MapMode& mode) = 0;
    // The user generators the context offers for the device (0: no user
    // middleware).
    virtual std::int32_t CountUserGenerators() = 0;
    virtual Status CreateUserGenerator(std::int32_t index) = 0;
    // Called on a thread of the context whenever that generator has new
    // data, from StartGenerating on that type to StopGeneratingAll.
    virtual void SetNewDataListener(NodeType type, std::function<void()> listener) = 0;
    virtual Status StartGenerating(NodeType type) = 0;
    virtual Status StopGeneratingAll() = 0;
    // Takes the newest data of every generator without waiting.
    virtual Status Update() = 0;
    // The generator's map after the last update; false without that generator.
    virtual bool ReadMap(NodeType type, MapView* map) = 0;
    virtual std::string StatusText(Status status) = 0;
    // A recorder writing the depth and the image or infrared generator to the
    // file (OpenNI's file medium) at every update; on failure the step that
    // failed and why.
    virtual Status RecordTo(const std::string& path, NodeType image, RecorderFailure* failure) = 0;
    // Takes the generators out of the recording and ends it (nothing without
    // a recorder): the take is put in place of an existing file when whole.
    virtual void EndRecording() = 0;
    // A write of the recording that the system refused, once, with the file
    // and the reason (the recording ends there, whole up to its last frame).
    virtual std::string TakeRecordingFailure() { return {}; }
    // What became of takes (moved aside, removed, kept), once.
    virtual std::vector<std::string> TakeRecordingNotices() { return {}; }
    // The block whose recordings they are (recording_file.h).
    virtual void SetRecordingOwner(const void* /*id*/, const std::string& /*name*/) {}
    // The depth generator seen from the image generator's viewpoint, where
    // its alternative-viewpoint capability offers that one; whether it is.
    virtual bool AlignDepthToImage() { return false; }

    // The user generator created by CreateUserGenerator.
    virtual void SetUserNotices(IUserNotices* notices) = 0;
    virtual Status SetSkeletonSmoothing(float factor) = 0;
    virtual Status SetSkeletonProfile(std::int32_t profile) = 0;
    virtual bool NeedsPoseForCalibration() = 0;
    virtual std::string CalibrationPose() = 0;
    virtual std::vector<std::uint16_t> Users(std::uint16_t most) = 0;
    virtual bool CentreOfMass(std::uint16_t user, SensorPoint* centre) = 0;
    // The label map: one 16-bit user id per depth pixel.
    virtual bool UserLabels(MapView* labels) = 0;
    virtual bool IsCalibrating(std::uint16_t user) = 0;
    virtual bool IsTracking(std::uint16_t user) = 0;
    virtual bool IsJointActive(std::int32_t joint) = 0;
    virtual bool JointPosition(std::uint16_t user, std::int32_t joint, SensorPoint* position, float* confidence) = 0;
    // A row-major 3 x 3 rotation matrix.
    virtual bool JointOrientation(std::uint16_t user, std::int32_t joint, std::array<float, 9>* matrix,
                                  float* confidence) = 0;
    virtual SensorPoint ToProjective(const SensorPoint& realWorld) = 0;
    virtual Status LoadCalibration(std::uint16_t user, const std::string& path) = 0;
    virtual Status RequestCalibration(std::uint16_t user, bool forced) = 0;
    virtual Status StartTracking(std::uint16_t user) = 0;
    virtual Status StartPoseDetection(const std::string& pose, std::uint16_t user) = 0;
    virtual Status StopPoseDetection(std::uint16_t user) = 0;
};

using SensorContextFactory = std::function<std::unique_ptr<ISensorContext>(Status* status)>;

// A recording opened by the run time's player, held until destroyed: the
// nodes it recorded (depth, image, infrared) exist in its context as if a
// sensor were attached. Each read of the next recorded data updates one of
// them and raises its new-data notice; the calls may come from two threads
// (the pacing thread reads, the engine's thread takes the maps).
class IRecording {
public:
    virtual ~IRecording() = default;
    // Takes the recorded stream's node; not OK when the recording lacks it.
    virtual Status FindStream(NodeType type) = 0;
    // The map mode of a stream found.
    virtual Status StreamMode(NodeType type, MapMode* mode) = 0;
    // Called, on the reading thread, when the stream received new data
    // (null: no more).
    virtual void SetNewDataListener(NodeType type, std::function<void()> listener) = 0;
    // Called, on the reading thread, when a read passed the end of the file.
    virtual void SetEndOfFileListener(std::function<void()> listener) = 0;
    virtual Status SetRepeat(bool repeat) = 0;
    // A ratio of the recorded time; 0 reads without delay.
    virtual Status SetPlaybackSpeed(double speed) = 0;
    virtual Status StartGeneratingAll() = 0;
    virtual Status StopGeneratingAll() = 0;
    // Reads the next recorded data, paced by the recorded timestamps and
    // the playback speed.
    virtual Status ReadNext() = 0;
    // Puts the stream back on its first frame.
    virtual Status SeekToFirstFrame(NodeType type) = 0;
    virtual std::int32_t FrameCount(NodeType type) = 0;
    // Takes the stream's newest data; the map stays valid until the next
    // update of that stream.
    virtual Status UpdateAndRead(NodeType type, MapView* map) = 0;
    // The user generators over the recording's depth (the user part of the
    // context), or null.
    virtual ISensorContext* UserGenerators() = 0;
    virtual std::string StatusText(Status status) = 0;
};
using RecordingFactory = std::function<std::unique_ptr<IRecording>(const std::string& path, Status* status)>;
// Installs the factory OpenRecording uses from now on (null: the run time).
void InstallRecordingFactory(RecordingFactory factory);
// Where opening a recording failed.
enum class RecordingStep { kNone, kContext, kPlayer, kSource };
// The recording of that file (null, the status and the step that failed,
// when it cannot be opened).
std::unique_ptr<IRecording> OpenRecording(const std::string& path, Status* status, RecordingStep* failed);
// Why the run time's player is not given that file: its structure is
// damaged (common/media/oni_recording.h), or the run time's own reading of it
// crashed, aborted or did not end in the plug-in scanner's process
// (AnswerRecordingProbe, sdk/plugin_scan.h ScanFileRefusal); "" when it is
// sound, and when an installed factory, not the run time, reads recordings.
std::string RecordingDamage(const std::string& path);

// The probe of recordings the module exports to the plug-in scanner: the
// run time opens the recording and reads each of its records once, each
// frame taken as a block takes it (at most kMaxProbedFrames frames, and a
// few reads past them), with the catalog id its cache is kept under.
inline constexpr const char* kRecordingCatalogID = "RGB-D_OpenNI";
inline constexpr const char* kRecordingProbeName = "QevOpenNI_ProbeRecording";
inline constexpr std::int64_t kMaxProbedFrames = 1 << 20;
inline constexpr std::int64_t kSpareProbeReads = 16;
void AnswerRecordingProbe(const PluginProbeRequest& request, const PluginAnswerPut& put);

// The text of a status that OpenSensorContext gave.
std::string SensorStatusText(Status status);

// A new context (null, and the status, when none can be made).
std::unique_ptr<ISensorContext> OpenSensorContext(Status* status);
// Installs the factory OpenSensorContext uses from now on (null: choose again).
void InstallSensorContextFactory(SensorContextFactory factory);

// The simulated sensor's context, with that many devices and user generators
// and the people of its scene. Every person is a new user at the first update
// that follows the start of the user generator's generation; a calibration
// asked for starts and succeeds at the next update; a tracked person's joints
// are the synthetic scene's person's (rgbd_common/sensor/synthetic_person.h)
// moved with its torso onto the centre of mass, with confidence 1 and no
// rotation.
std::unique_ptr<ISensorContext> SimulatedSensorContext(std::int32_t devices, std::int32_t userGenerators,
                                                       std::vector<SimulatedPerson> scene = {});
// The scene of QEV_RGBD_SIMULATED=1: the synthetic scene's person with its
// outline, its centre of mass at the person's torso.
std::vector<SimulatedPerson> DefaultSimulatedScene();
// How the simulated sensor's maps of that size see the synthetic scene (its
// projection: 525 pixels of focal length at 640 x 480, centred).
rgbd::SceneView SimulatedSceneView(std::int32_t width, std::int32_t height);

inline constexpr float kSceneMillimetres = 1000.0f;

// The scene's joint that stands for an OpenNI 1 joint (1 head to 24 right
// foot): the collars are the scene's shoulder centre, the torso its spine's
// middle and the waist its base.
inline rgbd::SceneJoint SceneJointOf(std::int32_t joint)
{
    using namespace rgbd;
    static constexpr SceneJoint kJoints[] = {
        kSceneSpineMid,      kSceneHead,          kSceneNeck,          kSceneSpineMid,   kSceneSpineBase,
        kSceneSpineShoulder, kSceneLeftShoulder,  kSceneLeftElbow,     kSceneLeftWrist,  kSceneLeftHand,
        kSceneLeftHandTip,   kSceneSpineShoulder, kSceneRightShoulder, kSceneRightElbow, kSceneRightWrist,
        kSceneRightHand,     kSceneRightHandTip,  kSceneLeftHip,       kSceneLeftKnee,   kSceneLeftAnkle,
        kSceneLeftFoot,      kSceneRightHip,      kSceneRightKnee,     kSceneRightAnkle, kSceneRightFoot,
    };
    return joint >= 0 && joint < static_cast<std::int32_t>(std::size(kJoints)) ? kJoints[joint] : kSceneSpineMid;
}

// The simulated position of an OpenNI 1 joint of a person whose centre of
// mass stands at `centre` (millimetres): the scene's person moved with its
// torso onto the centre.
inline SensorPoint SimulatedJointPosition(const SensorPoint& centre, std::int32_t joint)
{
    const rgbd::ScenePoint torso = rgbd::ScenePersonPoint(rgbd::kSceneSpineMid);
    const rgbd::ScenePoint at = rgbd::ScenePersonPoint(SceneJointOf(joint));
    return {centre.x + (at.x - torso.x) * kSceneMillimetres, centre.y + (at.y - torso.y) * kSceneMillimetres,
            centre.z + (at.z - torso.z) * kSceneMillimetres};
}

}  // namespace Qev::openni
