#pragma once
// KinectExtractorSDK ("RGB-D_KinectSdk"): reads one sensor through the
// sensor layer (sensor/nui_runtime.h) and publishes its images and tracked
// users, its microphone array's audio and the faces it tracks. Colour,
// depth, users, audio (Audio_Format not 0) and the single face (Face_Type 1)
// each have a worker thread that fills a back buffer under its lock, sets
// its ready event and asks for an activation; Execute swaps every ready
// back buffer with its output and stamps it with the block clock's time.
// The depth and the colour image go through frame sets
// (rgbd_common/sensor/frame_sets.h): Execute gives the depth and the image
// of one frame (their time stamps within half a frame) together, and the
// frames that never reached the outputs are said at most once a second and
// at the stop (a colour stream of another rate than the depth's is not
// paired).
// Multiple faces (Face_Type 2) go into the users' K_Users on the users
// thread.
//
// Parameters: Update_devices_list (trigger), Kinect_ID (combo of the
//   sensors), Motor_angle (-27 .. 27), Sensor_Mode, DepthMap_Format,
//   Image_Format, Skeleton_Type, Smooth_quantity, Face_Type, Audio_Format,
//   and while Audio_Format is not 0 Audio_Buffer_Size (>= 512) and
//   Audio_Buffers_Number (>= 2).
// Outputs: Output_users (labeled_set of RGB-D_Common K_User, "User_" + the
//   user's number), Output_image, Output_deptmap (depth in millimetres,
//   raw >> 3, with player index; raw at 640 x 480), Output_audio,
//   Audio_beam_angle, and while Face_Type is 1 Face_2D_Coords,
//   Face_3D_Coords, Face_Animation_Units.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/sensor/frame_sets.h"
#include "catalogs/rgbd_kinectsdk/audio_fifo.h"
#include "catalogs/rgbd_kinectsdk/sensor/face_tracker.h"
#include "catalogs/rgbd_kinectsdk/sensor/nui_runtime.h"
#include "catalogs/rgbd_common/wait_event.h"
#include "catalogs/rgbd_kinectsdk/stream_formats.h"
#include "catalogs/rgbd_common/user_numbering.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::kinect {

using rgbd::CUserNumbering;

inline constexpr std::int32_t kSlotCount = 7;
inline constexpr std::int32_t kMotorAngleLimit = 27;
inline constexpr std::int32_t kMinimumAudioBufferSize = 512;
inline constexpr std::int32_t kDefaultAudioBufferSize = 1024;
inline constexpr std::int32_t kDefaultAudioBuffersNumber = 2;
inline constexpr std::int32_t kDefaultDepthMapFormat = 2;
inline constexpr std::int32_t kDefaultImageFormat = 1;
inline constexpr std::int32_t kDefaultSkeletonType = 3;
inline constexpr std::int32_t kDefaultSmoothQuantity = 2;

// The items of "Kinect_ID" for N sensors: as declared ("None", "Kinect 1"
// ...) and as a refresh writes them (item 0 "No Kinect Found" in both).
std::vector<std::string> DeclaredSensorItems(std::int32_t sensors);
std::vector<std::string> RefreshedSensorItems(std::int32_t sensors);
// The value "Kinect_ID" takes after a refresh that found N sensors.
std::int32_t RefreshedSensorValue(std::int32_t previous, std::int32_t sensors);

class CKinectExtractorSDK final : public CCatalogBlock {
public:
    explicit CKinectExtractorSDK(const OBJECT_CREATIONCTX* context);
    ~CKinectExtractorSDK() override;

protected:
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
    struct ImageStream {
        StreamFormat format;
        NuiStream handle = -1;
        std::thread thread;
        CWaitEvent nextFrame{true};
        CWaitEvent stop{true};
        IImage* output = nullptr;
    };
    // The depth and the colour stream in the frame sets.
    static constexpr std::size_t kDepthSet = 0;
    static constexpr std::size_t kColourSet = 1;
    struct Slot {
        bool inLabelMap = false;
        bool positionOnly = false;
        bool skeletonTracked = false;
        bool faceTracked = false;
        counted<IK_User> user;
    };

    static void OnDeviceStatus(std::int32_t, const char*, const char*, void* block);
    void RefreshDevices();
    void DeclareKinectID();
    void DeclareAudioBuffers();
    void TakeParameters();
    void Reset();
    std::int32_t SensorNumber() const { return m_sensorIndex + 1; }
    bool InitImages();
    void InitUsers();
    void StopThreads();

    // The audio part of Init: the source or the capture endpoint, the
    // outputs' format, the FIFO; without a source the block runs on
    // without audio.
    void InitAudio();
    // The faces part of Init; without a tracker the block runs on without
    // faces.
    void InitFaces();
    bool InitFaceTracker();
    void FaceThread();
    // One step of the single face; true when new face data went to the
    // back buffers.
    bool FaceStep();
    // The faces of the skeleton-tracked users into their K_Users (users
    // thread).
    void MultipleFacesStep();
    // The tracker's face into the three sets; false after the failure's
    // Error (`slot` 0 for the single face, else the user's slot).
    bool WriteFace(IFaceTracker& tracker, ILabelledSet& face2D, ILabelledSet& face3D, ILabelledSet& units,
                   std::int32_t slot);
    // A colour or depth frame copied for the tracker (single face: it is
    // told).
    void CopyForFaces(bool colour, const std::uint8_t* pixels, std::size_t bytes);
    void StopFaces();
    void AudioThread();
    // One pass of the processed audio or of the raw capture; true when a
    // block went to the back buffer.
    bool AudioPass();
    bool CapturePass();
    bool PushAudio(const std::uint8_t* bytes, std::int32_t length);
    void StopAudio();

    void ColorThread();
    void DepthThread();
    void UsersThread();
    void ReadSkeletons();
    void ExtractBlobs();
    bool UpdateUsers();

    // The run time the status callback is registered with, and the one the
    // sensor of the last Init came from (the worker threads use it).
    std::shared_ptr<INuiRuntime> m_statusRuntime;
    std::shared_ptr<INuiRuntime> m_runtime;
    std::recursive_mutex m_devicesLock;

    ITrigger* m_updateDevices = nullptr;
    IInt* m_kinectID = nullptr;
    IInt* m_motorAngle = nullptr;
    IInt* m_sensorMode = nullptr;
    IInt* m_depthFormat = nullptr;
    IInt* m_imageFormat = nullptr;
    IInt* m_skeletonType = nullptr;
    IInt* m_smoothQuantity = nullptr;
    IInt* m_faceType = nullptr;
    IInt* m_audioFormat = nullptr;
    IInt* m_audioBufferSize = nullptr;
    IInt* m_audioBuffersNumber = nullptr;
    std::int32_t m_sensorIndex = -1;

    std::shared_ptr<INuiSensor> m_sensor;
    bool m_initialised = false;
    std::int32_t m_skeletonTypeValue = 0;
    std::int32_t m_smoothing = 0;  // read by the users thread
    ImageStream m_color;
    ImageStream m_depth;
    rgbd::FrameSets<IImage, 2> m_frames;
    // The player indices the depth thread writes and the users thread reads,
    // swapped under the blob lock; the labels as bytes.
    std::vector<std::uint16_t> m_playerMap;
    std::vector<std::uint16_t> m_labels;
    std::vector<std::uint8_t> m_labelBytes;

    bool m_skeleton = false;
    bool m_blob = false;
    std::thread m_usersThread;
    std::mutex m_usersLock;
    std::mutex m_blobLock;
    CWaitEvent m_skeletonNextFrame{true};
    CWaitEvent m_usersStop{true};
    CWaitEvent m_usersReady{false};
    ILabelledSet* m_users = nullptr;
    counted<ILabelledSet> m_usersBack;
    std::array<Slot, kSlotCount> m_slots;
    CUserNumbering m_numbering;
    counted<IPoint2DDouble> m_point2D;
    counted<IGeometricPoint3DDouble> m_point3D;
    NuiSkeletonFrame m_skeletonFrame;

    // Faces (single face): the tracker from Init to Done, its thread from
    // Start to Stop; the frames' copies under their own lock.
    bool m_face = false;
    std::int32_t m_faceTypeValue = 0;
    std::vector<std::unique_ptr<IFaceTracker>> m_faceTrackers;  // by slot
    bool m_faceTracked = false;
    FtCameraConfig m_videoConfig;
    std::mutex m_faceFramesLock;
    std::condition_variable m_faceWake;
    std::vector<std::uint8_t> m_faceColour;
    std::vector<std::uint8_t> m_faceDepth;
    bool m_faceColourNew = false;
    bool m_faceDepthNew = false;
    bool m_faceStopping = false;
    std::thread m_faceThread;
    std::mutex m_faceOutputLock;
    CWaitEvent m_faceReady{false};
    ILabelledSet* m_face2DOutput = nullptr;
    ILabelledSet* m_face3DOutput = nullptr;
    ILabelledSet* m_faceUnitsOutput = nullptr;
    counted<ILabelledSet> m_face2DBack;
    counted<ILabelledSet> m_face3DBack;
    counted<ILabelledSet> m_faceUnitsBack;
    counted<IDouble> m_unit;
    counted<IDatatype> m_faceRect;

    // Audio: from Init to Done; the thread from Start to Stop. The thread
    // alone writes the FIFO and the back buffers, under the audio lock.
    bool m_audio = false;
    std::int32_t m_audioFormatValue = 0;
    NuiMixFormat m_mixFormat;
    IPCMAudioBuffer* m_audioOutput = nullptr;
    IDouble* m_beamOutput = nullptr;
    counted<IPCMAudioBuffer> m_audioBack;
    counted<IDouble> m_beamBack;
    TIME m_audioDuration = 0;
    std::optional<CAudioFifo> m_fifo;
    std::int32_t m_audioBlockBytes = 0;
    std::vector<std::uint8_t> m_audioBytes;
    CStaticMediaBuffer m_mediaBuffer;
    std::vector<std::int16_t> m_converted;
    std::mutex m_audioLock;
    std::thread m_audioThread;
    std::mutex m_audioStopLock;
    std::condition_variable m_audioWake;
    bool m_audioStopping = false;
    CWaitEvent m_audioReady{false};
};

}  // namespace Qev::kinect
