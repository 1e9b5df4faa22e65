#pragma once
// OpenNIExtractor (CKinectExtractor): one Kinect-type depth sensor through the
// OpenNI 1 run time. The sensors are counted by their tilt motors, USB devices
// of their own (openni_usb.h); the selected sensor's motor is opened by Init,
// tilted to Motor_angle and closed by Stop or Done.
//
// Parameters: Update_Devices_List (trigger), Kinect_ID (combo of the attached
//             sensors, "No Kinect Found" without one), Motor_angle (-60 to 55),
//             Depth_Format, Image_Output, Image_Format (items follow
//             Image_Output), GlobalMirror, Align_Depth_Map_to_Image,
//             Number_Of_Users (1 to 10), Skeleton_Type, Output_Blob (enabled
//             while Skeleton_Type is not 0), Coordinate_Type,
//             Confidence_Threshold, SkeletonSmmothing (the id stored patches
//             use), FilterUsers, MaxDistance, MinArea, RecordCapturedStreams,
//             Record_Path (while RecordCapturedStreams is true), Custom_Config,
//             Custom_Path (while Custom_Config is true)
// Outputs:    Users_1 (labelled set of users), Image_1 (webcam RGB image, or
//             the infrared image as 16-bit values), Map_1 (16-bit depth image
//             in millimetres)
//
// The generators' new-data notices only ask for an activation; Execute takes
// the newest maps from the context itself: a recording played as the sensor
// gives the depth and the image of one frame together, every frame; a
// sensor's frame that no execution took (its depth frame id skipped) is
// counted and said at the stop. Align_Depth_Map_to_Image sets the depth
// generator to the image generator's viewpoint where its alternative
// viewpoint offers that one (not with the infrared image).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/rgbd_openni/openni_context.h"
#include "catalogs/rgbd_openni/openni_user_tracking.h"
#include "catalogs/rgbd_openni/openni_usb.h"
#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "kernel/patch/counted.h"
#include "qev/IBlob2D.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "sdk/catalog_block.h"

namespace Qev::openni {

inline constexpr const char* kExtractorClassID = "OpenNIExtractor";

// The motor requests: request, value.
inline constexpr std::uint8_t kTiltRequest = 0x31;
inline constexpr std::uint8_t kModeRequest = 6;
inline constexpr std::uint16_t kModeInit = 3;
inline constexpr std::uint16_t kModeStart = 1;
inline constexpr std::uint16_t kModeClose = 4;

class CKinectExtractor final : public CUserTrackingBlock {
public:
    explicit CKinectExtractor(const OBJECT_CREATIONCTX* context);
    ~CKinectExtractor() override;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    // The attached motors' paths (empty when the USB layer failed); false
    // when the enumeration failed.
    bool EnumerateMotors(std::vector<std::string>* paths);
    void BuildDeviceParameter();
    void UpdateDevicesList();
    void DeclareDeviceParameter(std::int32_t sensors);
    bool ConnectMotor();
    bool SetMotorMode(std::uint16_t value);
    bool SetMotorTilt(std::int32_t angle);
    void CloseMotor();
    void DeclareImageFormat(bool infrared);
    void DeclareImageOutput(bool infrared);
    void DeclareCustomPath(const std::string& path);
    void DeclareRecordPath();
    void DeclareCustomConfig(bool value);
    void ReactToImageFormat();
    void ReactToRecording();
    void ReactToSmoothing();
    // Init's steps with the context: the device node of the selected sensor,
    // the map generators and the user generator; false when one failed.
    bool OpenContext();
    // Tells what the recording's writes and ends came to.
    void TellRecording();
    bool CreateDeviceNode();
    bool CreateMapGenerator(NodeType type, const MapMode& wanted);
    bool CreateUserGenerator();
    bool InitOutputs();
    bool StartGenerating(NodeType type, const char* failure);
    void CopyDepth(const MapView& depth);
    void CopyImage();
    bool LoadCustomCalibration(std::uint16_t user) override;
    bool MirroredLabels() const override;

    std::shared_ptr<const UsbCalls> m_usb;

    IDatatype* m_updateDevicesList = nullptr;
    IInt* m_kinectID = nullptr;
    IInt* m_motorAngle = nullptr;
    IInt* m_depthFormat = nullptr;
    IInt* m_imageOutput = nullptr;
    IInt* m_imageFormat = nullptr;
    IBool* m_globalMirror = nullptr;
    IBool* m_alignDepth = nullptr;
    IBool* m_recordStreams = nullptr;
    IBool* m_customConfig = nullptr;
    IString* m_customPath = nullptr;
    IString* m_recordPath = nullptr;

    std::int32_t m_selectedSensor = 0;
    // The sensor's frames: the last depth frame's id, and the frames it gave
    // that no execution took (their ids skipped), said at the stop.
    std::uint32_t m_lastDepthFrame = 0;
    std::uint64_t m_droppedFrames = 0;
    std::int32_t m_imageWidth = 0;
    std::int32_t m_imageHeight = 0;
    std::int32_t m_imageRate = 0;
    std::unique_ptr<ISensorContext> m_context;
    IImage* m_depthMap = nullptr;
    IImage* m_image = nullptr;  // the webcam or the infrared image
    std::vector<std::uint16_t> m_infrared;
    UsbDevice m_motor = nullptr;
    bool m_motorOpen = false;
};

}  // namespace Qev::openni
