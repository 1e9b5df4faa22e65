#pragma once
// OpenNI20Extractor ("RGB-D_OpenNI2.0"): one depth sensor through OpenNI 2,
// its users through the user tracker.
//
// Parameters (design time; "run" also while the patch runs):
//   Update_Devices_List (trigger)        refreshes the device list
//   Kinect_ID (combo of the devices)     "Device k: name - uri" or "No Device Found"
//   Depth_Format (combo, run)            0 none, 1 100 um, 2 1 mm, 3/4 shift 9-2/9-3; 2
//   Depth_Size (size2d_int)              640 x 480
//   Depth_FPS (int)                      30
//   Image_Output (combo)                 0 webcam, 1 infrared; 0
//   Image_Format (combo, run)            0 none, 1 gray 16, 2 gray 8, 3 Jpeg, 4 RGB, 5 YUV 422; 4
//   Image_Size (size2d_int)              640 x 480
//   Image_FPS (int)                      30
//   GlobalMirror (bool, run)             true
//   Align_Depth_Map_to_Image (bool)      false
//   Number_Of_Users (int, 1 to 10)       4
//   Skeleton_Type (combo, run)           0 none, 1 blob, 2 full body, 3 upper, 4 lower, 5 head and hands; 2
//   Output_Blob (bool, run)              true
//   Confidence_Threshold (double, run)   0 to 1; 0.5
//   SkeletonSmoothing (double, run)      0 to 0.99; 0.7
//   RecordCapturedStreams (bool)         false; while true also:
//     Record_Path (string, save file name, run)  ""
//     AutoStart_Recording (bool)                 true
//     Start_Recording, Stop_Recording (triggers, run)
// Outputs: Users_1 (labeled_set of users), Image_1 (image), Map_1 (image).
//
// The recording goes to a new file beside the one Record_Path names, which
// replaces it once the recorder has finished (at Done or a path change); a
// name that is not a regular file (a folder, a FIFO) is refused at once.
// The library writes the frames as they come but their counts only at the
// end: the block puts the counts in at least twice a second while it
// records, so that a recording the process did not live to end reads with
// its frames. The library says nothing of a write the system refuses: a
// recording that stops growing while it records is told as refused, with
// the file and the reason as far as it shows (a file-size limit, a full
// disk), and cut after its last whole frame.
//
// Each user of Users_1 is a K_User under "User <id>": its status, its
// centre of mass and the joints of Skeleton_Type above Confidence_Threshold
// in 3D (millimetres, rotation angles) and 2D (depth image spanning 0 to 1),
// and, with Output_Blob, its silhouette within its bounding box. A tracker
// frame without users publishes nothing.
//
// A run-time change of Depth_Format or Image_Format to another format than
// the one in use is refused with a Warning. The device list changes on
// OpenNI's thread when a device comes or goes; one lock keeps it and the
// "Kinect_ID" combo whole for the hooks.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_openni2/openni2_api.h"
#include "catalogs/rgbd_openni2/openni2_user_block.h"
#include "catalogs/rgbd_openni2/user_status.h"
#include "catalogs/rgbd_openni2/user_tracker_api.h"
#include "catalogs/rgbd_openni2/video_frame_listener.h"
#include "common/files/files.h"
#include "common/files/recording_file.h"
#include "common/media/oni_recording.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/catalog_block.h"

namespace Qev::openni2 {

inline constexpr std::int32_t kDefaultDepthFormat = 2;
inline constexpr std::int32_t kDefaultImageFormat = 4;
inline constexpr std::int32_t kInfraredImageFormat = 2;
inline constexpr std::int32_t kDefaultWidth = 640;
inline constexpr std::int32_t kDefaultHeight = 480;
inline constexpr std::int32_t kDefaultFps = 30;
inline constexpr std::int32_t kDefaultNumberOfUsers = 4;
inline constexpr std::int32_t kMaximumNumberOfUsers = 10;
inline constexpr std::int32_t kDefaultSkeletonType = 2;
inline constexpr double kDefaultConfidenceThreshold = 0.5;
inline constexpr double kDefaultSkeletonSmoothing = 0.7;

class CKinectExtractorOpenNI2 : public COpenNI2UserBlock, private IDeviceListener {
public:
    explicit CKinectExtractorOpenNI2(const OBJECT_CREATIONCTX* context);
    // Over these layers; the tracker's is looked up at each Init.
    CKinectExtractorOpenNI2(const OBJECT_CREATIONCTX* context, OpenNI2Api& api,
                            TrackerLookup tracker = &SystemUserTrackerApi);
    ~CKinectExtractorOpenNI2() override;

    // The URIs behind the items of "Kinect_ID".
    std::vector<std::string> DeviceUris() const;

protected:
    std::string UserNoticeSource() const override;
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
    bool CheckNiTE2Installation();
    // The stream of that sensor in the mode asked for, mirrored as asked;
    // false after its Error.
    bool ConnectStream(int sensorType, const VideoMode& mode, OpenNI2Api::StreamHandle& stream);
    void ReleaseRun();
    // "SkeletonSmoothing" brought into [0, 1): below to 0, at or above 1 to
    // 0.99, with an Error.
    void KeepSmoothingInRange();

    void OnDeviceConnected(const DeviceEntry& device) override;
    void OnDeviceDisconnected(const DeviceEntry& device) override;

    bool CheckOpenNI2Installation();
    // The devices now, with their item texts; the URI list refilled.
    std::vector<std::string> ListDevices();
    void BuildDeviceParameter();
    void UpdateDevicesList();
    IComboDatatypeLayout* DevicesCombo() const;
    void AnnounceDevicesList();
    void DeclareImagePins(bool infrared);
    void RefuseFormatChange(const char* id, IInt* parameter, std::int32_t& saved, bool depth);
    // The recording: its parameters while "RecordCapturedStreams" is true,
    // the recorder of "Record_Path" from Init to Done, started by Start
    // (AutoStart_Recording) or the trigger.
    void DeclareRecordingParameters();
    void RemoveRecordingParameters();
    // The recorder of the path, writing a file of its own beside it; false
    // after its Error.
    bool CreateRecorder(const std::string& path, OpenNI2Api::RecorderHandle* recorder,
                        std::unique_ptr<tqc::RecordingFile>& file);
    // The recorder destroyed, which finishes its file, and the file put in
    // the place of the one named.
    void EndRecorder();
    void KeepRecordingCounts();
    void AttachStreams(OpenNI2Api::RecorderHandle recorder, bool reported);
    void StartRecorder();
    void ChangeRecordPath();

    OpenNI2Api::DeviceHandle m_device = nullptr;
    bool m_initialized = false;  // holds one of the module-wide OpenNI 2 counts
    OpenNI2Api::CallbackHandle m_deviceCallbacks = nullptr;

    mutable std::recursive_mutex m_devicesLock;
    std::vector<std::string> m_deviceUris;
    std::int32_t m_selectedDevice = 0;

    std::int32_t m_savedDepthFormat = kDefaultDepthFormat;
    std::int32_t m_savedImageFormat = kDefaultImageFormat;

    ITrigger* m_updateDevices = nullptr;
    IInt* m_kinectID = nullptr;
    IInt* m_depthFormat = nullptr;
    ISize2DInt* m_depthSize = nullptr;
    IInt* m_depthFps = nullptr;
    IInt* m_imageOutput = nullptr;
    IInt* m_imageFormat = nullptr;
    ISize2DInt* m_imageSize = nullptr;
    IInt* m_imageFps = nullptr;
    IBool* m_mirror = nullptr;
    IBool* m_align = nullptr;
    IBool* m_record = nullptr;
    IString* m_recordPath = nullptr;
    IBool* m_autoStartRecording = nullptr;
    ITrigger* m_startRecording = nullptr;
    ITrigger* m_stopRecording = nullptr;
    OpenNI2Api::RecorderHandle m_recorder = nullptr;
    std::unique_ptr<tqc::RecordingFile> m_recordingFile;
    tqc::OniRecordingCounts m_recordingCounts;
    bool m_countsStarted = false;
    std::uint64_t m_framesInFile = 0;    // counted in the recording so far
    std::int64_t m_checkpointSize = -1;  // its length at the last checkpoint
    bool m_everyNodeCounted = false;     // every stream's first frame counted
    tqc::RecordingName m_recordingName;  // Record_Path, from Init to Done
    bool m_recorderRunning = false;
    std::string m_recordingPath;
};

}  // namespace Qev::openni2
