#include "catalogs/rgbd_kinectsdk/kinect_extractor_sdk.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <exception>
#include <utility>

#include "catalogs/rgbd_common/extractor_support.h"
#include "catalogs/rgbd_common/quaternion_euler.h"
#include "catalogs/rgbd_kinectsdk/depth_split.h"
#include "catalogs/rgbd_kinectsdk/joint_labels.h"
#include "catalogs/rgbd_kinectsdk/skeleton_smoothing.h"
#include "qev/IAudioBuffer.h"
#include "qev/IImageInitInfo.h"
#include "qev/IShapes2D.h"
#include "qev/IInitInfos.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/block_limits.h"

namespace Qev::kinect {

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr const char* kUpdateDevices = "Update_devices_list";
constexpr const char* kKinectID = "Kinect_ID";
constexpr const char* kMotorAngle = "Motor_angle";
constexpr const char* kSensorMode = "Sensor_Mode";
constexpr const char* kDepthMapFormat = "DepthMap_Format";
constexpr const char* kImageFormat = "Image_Format";
constexpr const char* kSkeletonType = "Skeleton_Type";
constexpr const char* kSmoothQuantity = "Smooth_quantity";
constexpr const char* kFaceType = "Face_Type";
constexpr const char* kAudioFormat = "Audio_Format";
constexpr const char* kAudioBufferSize = "Audio_Buffer_Size";
constexpr const char* kAudioBuffersNumber = "Audio_Buffers_Number";

constexpr const char* kOutputUsers = "Output_users";
constexpr const char* kOutputImage = "Output_image";
constexpr const char* kOutputDepth = "Output_deptmap";
constexpr const char* kOutputAudio = "Output_audio";
constexpr const char* kOutputBeamAngle = "Audio_beam_angle";
constexpr const char* kFace2D = "Face_2D_Coords";
constexpr const char* kFace3D = "Face_3D_Coords";
constexpr const char* kFaceUnits = "Face_Animation_Units";

// The only combo a stored signature is checked against by its item count.
constexpr std::int32_t kAudioFormatItems = 6;
constexpr std::int32_t kRawAudioFormat = 5;
constexpr std::int32_t kAudioOffBufferSize = 1024;
constexpr auto kAudioPassPeriod = std::chrono::milliseconds(15);
constexpr TIME kTimeUnitsPerSecond = 10000000;
constexpr std::int32_t kPositionOnlyLabelDivisorX = 320;
constexpr std::int32_t kPositionOnlyLabelDivisorY = 240;
constexpr float kMillimetresPerMetre = 1000.0f;
constexpr std::uint16_t kMaskOn = 255;

const char* const kAnimationUnitsDescription =
    "A labelled set of double indexes ranging from -1 to 1, each index represents a parameter that describe the "
    "shape of the face, the parameters are: \nupper_lip_raiser: 0=neutral, covering teeth; 1=showing teeth fully; "
    "-1=maximal possible pushed down lip \njaw_lowerer: 0=closed; 1=fully open; -1= closed, like 0\nlip_stretcher: "
    "0=neutral; 1=fully stretched (joker\u2019s smile); -0.5=rounded (pout); -1=fully rounded (kissing mouth)\n"
    "brow_lowerer: 0=neutral; -1=raised almost all the way; +1=fully lowered (to the limit of the eyes)\n"
    "lip_corner_depressor: 0=neutral; -1=very happy smile; +1=very sad frown\nouter_brow_raiser: 0=neutral; "
    "-1=fully lowered as a very sad face; +1=raised as in an expression of deep surprise\n";



}  // namespace

std::vector<std::string> DeclaredSensorItems(std::int32_t sensors) { return rgbd::SensorItems(sensors); }

std::vector<std::string> RefreshedSensorItems(std::int32_t sensors)
{
    // Item 0 reads "No Kinect Found" after every refresh, with or without
    // sensors: the same choice means no sensor whichever way it came.
    return rgbd::SensorItems(sensors, rgbd::kNoSensorItem);
}

std::int32_t RefreshedSensorValue(std::int32_t previous, std::int32_t sensors)
{
    if (sensors <= 0)
        return 0;
    return previous > 0 && previous <= sensors ? previous : 1;
}

CKinectExtractorSDK::CKinectExtractorSDK(const OBJECT_CREATIONCTX* context)
    : CCatalogBlock(context), m_statusRuntime(OpenNuiRuntime()), m_runtime(m_statusRuntime)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
    m_statusRuntime->SetDeviceStatusCallback(&CKinectExtractorSDK::OnDeviceStatus, this);
}

CKinectExtractorSDK::~CKinectExtractorSDK()
{
    m_statusRuntime->SetDeviceStatusCallback(nullptr, nullptr);
    StopThreads();
    if (m_sensor)
        m_sensor->Shutdown();
}

void CKinectExtractorSDK::OnDeviceStatus(std::int32_t, const char*, const char*, void* block)
{
    if (block)
        static_cast<CKinectExtractorSDK*>(block)->OnChangedParameter(kUpdateDevices);
}

// ---- Signature -----------------------------------------------------------------------------

void CKinectExtractorSDK::DeclareKinectID()
{
    std::int32_t sensors = 0;
    if (OpenNuiRuntime()->GetSensorCount(&sensors) != kNuiOk) {
        NotifyError("Error Enumerating Kinects\n");
        sensors = 0;
    }
    m_kinectID = RegisterIntParameter(rgbd::SensorIDCombo(DeclaredSensorItems(sensors)), sensors > 0 ? 1 : 0);
    m_sensorIndex = m_kinectID->GetValue() - 1;
}

void CKinectExtractorSDK::DeclareAudioBuffers()
{
    m_audioBufferSize =
        RegisterIntParameter(rgbd::AudioBufferSizeInfo(kAudioBufferSize, kMinimumAudioBufferSize), kDefaultAudioBufferSize);
    pin_info number(kAudioBuffersNumber);
    number.name("Audio Buffers Number")
        .description("The number of audio buffers used to store audio samples")
        .design_time(true)
        .run_time(false);
    number.int_domain(true).lower_bound(kDefaultAudioBuffersNumber, true).upper_bound(limits::kMaxQueuedBuffers, true).bounds(BOUNDED_QUEUE, limits::kMaxQueuedBuffers);
    m_audioBuffersNumber = RegisterIntParameter(number, kDefaultAudioBuffersNumber);
}

void CKinectExtractorSDK::InitSignature()
{
    RegisterParameter(rgbd::UpdateDevicesTrigger());
    m_updateDevices = GetParameterDatatype<ITrigger>(kUpdateDevices);
    DeclareKinectID();
    pin_info motor(kMotorAngle);
    motor.name("Kinect tilt").description("Kinect sensor tilt angle").design_time(true).run_time(true);
    motor.int_domain(true).lower_bound(-kMotorAngleLimit, true).upper_bound(kMotorAngleLimit, true);
    m_motorAngle = RegisterIntParameter(motor, 0);
    m_sensorMode = RegisterIntParameter(
        rgbd::DesignCombo(kSensorMode, "Sensor Mode",
              "The mode in whitch the sensor will work, if set to near mode the active area for user tracking will "
              "be closer to the sensor.\nWARNING\n the near mode works only on Kinect For Windows sensors so if a "
              "Kinect for Xbox sensor is used the near mode will be ignored",
              {"Normal Mode", "Near Mode"}, true),
        0);
    m_depthFormat = RegisterIntParameter(
        rgbd::DesignCombo(kDepthMapFormat, "DepthMap Format", "The format of the Depthmap generated",
              {"Don't Capture DepthMap", "80X60@30FPS and user blobs", "320X240@30FPS and user blobs",
               "640X480@30FPS"},
              false),
        kDefaultDepthMapFormat);
    m_imageFormat = RegisterIntParameter(
        rgbd::DesignCombo(kImageFormat, "Image Format", "The format of the Image captured",
              {"Don't Capture Image", "640X480@30FPS", "Infrared 640X480@30FPS", "1280X960@12FPS"}, false),
        kDefaultImageFormat);
    m_skeletonType = RegisterIntParameter(
        rgbd::DesignCombo(kSkeletonType, "Skeleton Type", "The type of the Skeleton generated",
              {"No Skeleton Tracking", "Blob Only", "Upper Body Only / Sit Mode", "Whole Body"}, false),
        kDefaultSkeletonType);
    m_smoothQuantity = RegisterIntParameter(
        rgbd::DesignCombo(kSmoothQuantity, "Smooth Quantity",
              "The type of smoothing applied to the skeleton during tracking, using an high smoothing may cause "
              "delays during the tracking",
              {"No Smoothing", "Very Low Smoothing - Low Latency", "Low Smoothing - Low Latency",
               "Medium Smoothing - Some Latency", "High Smoothing - High Latency"},
              true),
        kDefaultSmoothQuantity);
    m_faceType = RegisterIntParameter(
        rgbd::DesignCombo(kFaceType, "Face Tracking",
              "If set to single face tracking the block will directly output a single face tracking result using "
              "three outputs, otherwise if this parameter is set to Multiple face tracking each tracke face will be "
              "associated to a user and the face data can be extracted using the 'UsersDataManager' block",
              {"No Face Tracking", "Single Face Tracking", "Multiple Face Tracking (Requires skeleton tracking)"},
              false),
        0);
    m_audioFormat = RegisterIntParameter(
        rgbd::DesignCombo(kAudioFormat, "Audio Format",
              "The parameters of the audio extracted, if optibeam is used the sensor will try to infer the position "
              "of the audio source and output it",
              {"Don't Capture Audio", "Single Channel AEC", "OptiBeam Only", "OptiBeam Array And AEC",
               "Single Channel NSAGC", "RAW 4 Channels audio"},
              false),
        0);

    RegisterOutput(rgbd::UsersOutput());
    RegisterOutput(pin_info(kOutputImage).name("Webcam_Image").description("The image captured by the camera").image_type());
    RegisterOutput(pin_info(kOutputDepth)
                       .name("DepthMap")
                       .description("The depthmap generated by the Kinect sensor")
                       .image_type());
    RegisterOutput(pin_info(kOutputAudio)
                       .name("Audio Output")
                       .description("The audio stream captured by the Kinect microphone array\nthe audio can ectract "
                                    "4 audio channels in raw mode or 1 audio channel in one of the others modes,\n "
                                    "please notethat the sample rate of the audio source is 16000 samples per second")
                       .pcm_audio_buffer_type());
    RegisterOutput(rgbd::BeamAngleOutput());
}

void CKinectExtractorSDK::TakeParameters()
{
    m_motorAngle = GetParameterDatatype<IInt>(kMotorAngle);
    m_updateDevices = GetParameterDatatype<ITrigger>(kUpdateDevices);
    m_kinectID = GetParameterDatatype<IInt>(kKinectID);
    m_depthFormat = GetParameterDatatype<IInt>(kDepthMapFormat);
    m_imageFormat = GetParameterDatatype<IInt>(kImageFormat);
    m_audioFormat = GetParameterDatatype<IInt>(kAudioFormat);
    m_skeletonType = GetParameterDatatype<IInt>(kSkeletonType);
    m_faceType = GetParameterDatatype<IInt>(kFaceType);
    m_sensorMode = GetParameterDatatype<IInt>(kSensorMode);
    m_smoothQuantity = GetParameterDatatype<IInt>(kSmoothQuantity);
    m_audioBufferSize = m_audioBuffersNumber = nullptr;
    if (m_audioFormat->GetValue() != 0) {
        m_audioBufferSize = GetParameterDatatype<IInt>(kAudioBufferSize);
        m_audioBuffersNumber = GetParameterDatatype<IInt>(kAudioBuffersNumber);
    }
}

void CKinectExtractorSDK::CheckSignature()
{
    TakeParameters();
    RefreshDevices();
    m_sensorIndex = m_kinectID->GetValue() - 1;
    GetOutputSignature(kOutputUsers);
    GetOutputSignature(kOutputImage);
    GetOutputSignature(kOutputDepth);
    GetOutputSignature(kOutputAudio);
    GetOutputSignature(kOutputBeamAngle);
    if (m_faceType->GetValue() == 1) {
        GetOutputSignature(kFace2D);
        GetOutputSignature(kFace3D);
        GetOutputSignature(kFaceUnits);
    }
    // The stored signature is kept whatever the number of sensors now: the
    // test is on the combo whose items never change.
    if (GetComboLayout(kAudioFormat)->GetItemCount() != kAudioFormatItems)
        throw CLogicExceptionImpl("Reset signature");
}

void CKinectExtractorSDK::DoneSignature()
{
    m_updateDevices = nullptr;
    m_kinectID = m_motorAngle = m_sensorMode = m_depthFormat = m_imageFormat = nullptr;
    m_skeletonType = m_smoothQuantity = m_faceType = m_audioFormat = nullptr;
    m_audioBufferSize = m_audioBuffersNumber = nullptr;
}

void CKinectExtractorSDK::RefreshDevices()
{
    // The run time's notification thread and a hook may refresh at once.
    std::lock_guard lock(m_devicesLock);
    if (!m_kinectID)
        return;
    const std::int32_t previous = m_kinectID->GetValue();
    std::int32_t sensors = 0;
    if (OpenNuiRuntime()->GetSensorCount(&sensors) != kNuiOk) {
        NotifyError("Error Enumerating Kinects\n");
        sensors = 0;
    }
    rgbd::SetComboItems(*GetComboLayout(kKinectID), RefreshedSensorItems(sensors));
    m_kinectID->SetValue(0);
    m_kinectID->SetValue(RefreshedSensorValue(previous, sensors));
}

void CKinectExtractorSDK::OnChangedParameter(const std::string& id)
{
    if (id == kMotorAngle) {
        if (m_initialised && m_sensor && m_motorAngle)
            m_sensor->CameraElevationSetAngle(m_motorAngle->GetValue());
    } else if (id == kKinectID) {
        if (m_kinectID)
            m_sensorIndex = m_kinectID->GetValue() - 1;
    } else if (id == kUpdateDevices) {
        RefreshDevices();
        if (!m_kinectID)
            return;
        rgbd::AnnounceSensorList(*this, GetEventDispatcher(), kKinectID, GetComboLayout(kKinectID));
        NotifyParameterValueChanged(kKinectID, m_kinectID);
    } else if (id == kAudioBufferSize) {
        rgbd::HoldAtLeast(*this, kAudioBufferSize, m_audioBufferSize, kMinimumAudioBufferSize);
    } else if (id == kSensorMode) {
        if (m_initialised && m_sensor && m_depth.format.enabled && m_depth.handle >= 0)
            m_sensor->ImageStreamSetImageFrameFlags(m_depth.handle, m_sensorMode->GetValue() == 1 ? kNuiNearMode : 0);
    } else if (id == kFaceType) {
        if (!m_faceType)
            return;
        if (m_faceType->GetValue() == 1) {
            RegisterOutput(pin_info(kFace2D)
                               .name("2D Face Mask")
                               .description("A 2D mask representing a user face, this output contains a set of "
                                            "bidimensional points and a 2D rectangle that is the bounding rectangle "
                                            "of the tracked face")
                               .type_catalog_id("base").type_class_id("geometric_labelled_set_2d_double"));
            RegisterOutput(pin_info(kFace3D)
                               .name("3D Face Mask")
                               .description("A 3D mask representing a user face, this output contains a set of "
                                            "tridimensional points(the values of each point are calculated in mm)")
                               .type_catalog_id("base").type_class_id("base_geometric_labelled_set_3d_double"));
            RegisterKernelOutput(
                pin_info(kFaceUnits).name("Face Animation Units").description(kAnimationUnitsDescription),
                "labeled_set");
        } else {
            for (const char* output : {kFace3D, kFace2D, kFaceUnits})
                if (FindOutputSignature(output))
                    Signature().RemoveOutput(output);
        }
        FireSignatureChanged();
    } else if (id == kAudioFormat) {
        if (!m_audioFormat)
            return;
        if (m_audioFormat->GetValue() < 1) {
            for (const char* parameter : {kAudioBuffersNumber, kAudioBufferSize})
                if (FindParameterSignature(parameter))
                    RemoveParameter(parameter);
            m_audioBufferSize = m_audioBuffersNumber = nullptr;
        } else if (!FindParameterSignature(kAudioBufferSize)) {
            DeclareAudioBuffers();
        }
        FireSignatureChanged();
    }
}

// ---- Life ----------------------------------------------------------------------------------

void CKinectExtractorSDK::Reset()
{
    if (m_sensor && m_audio) {
        if (m_audioFormatValue == kRawAudioFormat)
            m_sensor->CaptureClose();
        else
            m_sensor->AudioClose();
    }
    m_face = false;
    m_faceTrackers.clear();
    m_faceTracked = false;
    m_face2DOutput = m_face3DOutput = m_faceUnitsOutput = nullptr;
    m_face2DBack = m_face3DBack = m_faceUnitsBack = counted<ILabelledSet>();
    m_unit = counted<IDouble>();
    m_faceRect = counted<IDatatype>();
    m_faceReady.Reset();
    m_audio = false;
    m_audioOutput = nullptr;
    m_beamOutput = nullptr;
    m_audioBack = counted<IPCMAudioBuffer>();
    m_beamBack = counted<IDouble>();
    m_fifo.reset();
    m_audioReady.Reset();
    m_sensor.reset();
    m_initialised = false;
    m_skeleton = m_blob = false;
    m_color.format = ColorFormat(0);
    m_depth.format = DepthFormat(0);
    for (ImageStream* stream : {&m_color, &m_depth}) {
        stream->handle = -1;
        stream->output = nullptr;
        stream->nextFrame.Reset();
        stream->stop.Reset();
    }
    m_frames.Forget();
    m_playerMap.clear();
    m_labels.clear();
    m_labelBytes.clear();
    m_users = nullptr;
    m_usersBack = counted<ILabelledSet>();
    m_point2D = counted<IPoint2DDouble>();
    m_point3D = counted<IGeometricPoint3DDouble>();
    for (Slot& slot : m_slots)
        slot = Slot();
    m_numbering.Reset();
    m_skeletonNextFrame.Reset();
    m_usersStop.Reset();
    m_usersReady.Reset();
}

bool CKinectExtractorSDK::InitImages()
{
    for (ImageStream* stream : {&m_color, &m_depth}) {
        counted<IBaseImageInitInfo> info = NewInitInfo<IBaseImageInitInfo>("base", "image");
        info->SetColorModel(stream->format.colorModel);
        info->SetPixelModel(stream->format.pixelModel);
        info->SetWidth(stream->format.width);
        info->SetHeight(stream->format.height);
        stream->output = GetOutputDatatype<IImage>(stream == &m_color ? kOutputImage : kOutputDepth);
        stream->output->Init(info.get());
        std::array<counted<IImage>, rgbd::FrameSets<IImage, 2>::kImages> images;
        for (counted<IImage>& image : images) {
            image = NewDatatype<IImage>("base", "image");
            image->Init(info.get());
        }
        // The sensor's time stamps are milliseconds: frames of one instant
        // lie less than half a frame apart.
        m_frames.Set(stream == &m_color ? kColourSet : kDepthSet, stream->output, std::move(images),
                     kMillisecondsPerSecond / (2 * FramesPerSecond(stream->format)));
    }
    const std::size_t pixels = static_cast<std::size_t>(m_depth.format.width) * m_depth.format.height;
    m_playerMap.assign(pixels, 0);
    m_labels.assign(pixels, 0);
    m_labelBytes.assign(pixels, 0);
    return true;
}

void CKinectExtractorSDK::InitUsers()
{
    counted<IBlob2DInitInfo> blob = NewInitInfo<IBlob2DInitInfo>("base", "blob2d");
    blob->SetImageWidth(m_depth.format.width);
    blob->SetImageHeight(m_depth.format.height);
    // The elements of the users set are users, and so is their init info.
    counted<IK_UserInitInfo> userInfo = NewInitInfo<IK_UserInitInfo>(rgbd::kCatalogID, rgbd::kUserClassID);
    userInfo->SetOriginWidth(m_depth.format.width);
    userInfo->SetOriginHeight(m_depth.format.height);
    counted<ILabelledSetInitInfo> setInfo = NewInitInfo<ILabelledSetInitInfo>("kernel", "labeled_set");
    setInfo->SetCatalogID(rgbd::kCatalogID);
    setInfo->SetClassID(rgbd::kUserClassID);
    setInfo->SetInitInfo(userInfo.get());
    m_point2D = NewDatatype<IPoint2DDouble>("base", "point_2d_double");
    m_point3D = NewDatatype<IGeometricPoint3DDouble>("base", "base_geometric_point_3d_double");
    m_users = GetOutputDatatype<ILabelledSet>(kOutputUsers);
    m_users->Init(setInfo.get());
    m_usersBack = NewDatatype<ILabelledSet>("kernel", "labeled_set");
    m_usersBack->Init(setInfo.get());
    for (Slot& slot : m_slots) {
        slot.user = NewDatatype<IK_User>(rgbd::kCatalogID, rgbd::kUserClassID);
        slot.user->Init(userInfo.get());
        if (IBlob2D* userBlob = slot.user->GetBlob()) {
            userBlob->SetPosition(0, 0);
            userBlob->SetSize(0, 0);
        }
        slot.user->ClearSkeleton3D();
        slot.user->ClearSkeleton2D();
    }
}

bool CKinectExtractorSDK::OnInit()
{
    return rgbd::PostingFailures(*this, [this] {
        Reset();
        m_runtime = OpenNuiRuntime();
        m_sensorIndex = m_kinectID->GetValue() - 1;
        m_color.format = ColorFormat(m_imageFormat->GetValue());
        m_depth.format = DepthFormat(m_depthFormat->GetValue());
        m_skeletonTypeValue = m_skeletonType->GetValue();
        const std::uint32_t flags = InitializationFlags(m_imageFormat->GetValue(), m_depthFormat->GetValue(),
                                                        m_skeletonTypeValue, m_audioFormat->GetValue());
        std::int32_t sensors = 0;
        if (m_runtime->GetSensorCount(&sensors) != kNuiOk) {
            NotifyError("KinectExtractorSDK: Error getting Kinects count!\n");
            return false;
        }
        if (sensors == 0) {
            NotifyError("KinectExtractorSDK: No Kinect device detected!\n");
            return false;
        }
        m_skeleton = m_skeletonTypeValue == 2 || m_skeletonTypeValue == 3;
        m_blob = m_skeletonTypeValue >= 1 && m_skeletonTypeValue <= 3;
        if (m_sensorIndex < 0 || m_runtime->CreateSensorByIndex(m_sensorIndex, &m_sensor) != kNuiOk || !m_sensor) {
            m_sensor.reset();
            NotifyError("Kinect %d: Error initializing Kinect\n", SensorNumber());
            return false;
        }
        if (m_sensor->Status() != kNuiOk) {
            m_sensor.reset();
            NotifyError("Kinect %d: Error initializing Kinect: Kinect isn't connected or isn't powered\n",
                        SensorNumber());
            return false;
        }
        if (flags != 0 && m_sensor->Initialize(flags) != kNuiOk) {
            NotifyError("Kinect %d: Error initializing Kinect: error setting Kinect output mode\n", SensorNumber());
            return false;
        }
        const std::uint32_t granted = m_sensor->InitializationFlags();
        if (!(granted & (kNuiUsesSkeleton | kNuiUsesDepthAndPlayerIndex)) || !m_skeleton) {
            NotifyDebug("Kinect %d: User Tracking Is Disabled\n", SensorNumber());
            m_skeleton = false;
        }
        if (m_blob && m_depthFormat->GetValue() == 3) {
            NotifyError("Kinect %d: Can not extract users blob while depth resolution is 640X480, please choose a "
                        "lower resolution\n",
                        SensorNumber());
            m_blob = false;
        } else if (m_blob && !m_depth.format.enabled) {
            NotifyError("Kinect %d: Can not extract users blob without a depth map\n", SensorNumber());
            m_blob = false;
        }
        InitImages();
        InitUsers();
        InitFaces();
        InitAudio();
        m_smoothing = m_smoothQuantity->GetValue();
        m_sensor->CameraElevationSetAngle(m_motorAngle->GetValue());
        m_initialised = true;
        return true;
    });
}

bool CKinectExtractorSDK::OnStart()
{
    return rgbd::PostingFailures(*this, [this] {
        if (!m_sensor)
            return false;
        m_frames.Restart();
        m_frames.SetRunning(kColourSet, m_color.format.enabled);
        m_frames.SetRunning(kDepthSet, m_depth.format.enabled);
        if (FramesPerSecond(m_color.format) != FramesPerSecond(m_depth.format))
            m_frames.TakeApart();
        if (m_color.format.enabled) {
            if (m_sensor->ImageStreamOpen(m_color.format.imageType, m_color.format.resolution, 0, 2,
                                          &m_color.nextFrame, &m_color.handle) != kNuiOk) {
                NotifyError("Error opening color stream\n");
                return false;
            }
            m_color.thread = std::thread([this] { ColorThread(); });
        }
        if (m_depth.format.enabled) {
            if (m_sensor->ImageStreamOpen(m_depth.format.imageType, m_depth.format.resolution, 0, 2,
                                          &m_depth.nextFrame, &m_depth.handle) != kNuiOk) {
                NotifyError("Error opening depth stream\n");
                return false;
            }
            m_depth.thread = std::thread([this] { DepthThread(); });
        }
        if (m_depthFormat->GetValue() != 0 && m_sensorMode->GetValue() == 1) {
            NotifyDebug("Enabling near mode....\n");
            m_sensor->ImageStreamSetImageFrameFlags(m_depth.handle, kNuiNearMode);
        }
        if (m_skeleton &&
            m_sensor->SkeletonTrackingEnable(&m_skeletonNextFrame,
                                             m_skeletonTypeValue == 2 ? kNuiSeatedSupport : 0) != kNuiOk) {
            NotifyError("Kinect %d: Could not initialize User Tracking\n", SensorNumber());
            m_skeleton = false;
        }
        if (m_skeleton || m_blob)
            m_usersThread = std::thread([this] { UsersThread(); });
        if (m_face && m_faceTypeValue == 1) {
            {
                std::lock_guard lock(m_faceFramesLock);
                m_faceStopping = false;
                m_faceColourNew = m_faceDepthNew = false;
            }
            m_faceThread = std::thread([this] { FaceThread(); });
        }
        if (m_audio) {
            if (m_audioFormatValue == kRawAudioFormat && m_sensor->CaptureStart() != kNuiOk)
                NotifyError("Kinect %d: Unable to start audio capture client: %x.\n", SensorNumber(),
                            static_cast<unsigned>(kNuiFail));
            {
                std::lock_guard lock(m_audioStopLock);
                m_audioStopping = false;
            }
            m_audioThread = std::thread([this] { AudioThread(); });
        }
        return true;
    });
}

void CKinectExtractorSDK::InitFaces()
{
    m_faceTypeValue = m_faceType->GetValue();
    m_face = m_faceTypeValue != 0;
    m_faceTracked = false;
    const std::int32_t sensor = SensorNumber();
    if (m_faceTypeValue == 1) {
        m_face2DOutput = GetOutputDatatype<ILabelledSet>(kFace2D);
        m_face3DOutput = GetOutputDatatype<ILabelledSet>(kFace3D);
        m_faceUnitsOutput = GetOutputDatatype<ILabelledSet>(kFaceUnits);
        m_face2DBack = NewDatatype<ILabelledSet>("base", "geometric_labelled_set_2d_double");
        m_face3DBack = NewDatatype<ILabelledSet>("base", "base_geometric_labelled_set_3d_double");
        m_faceUnitsBack = NewDatatype<ILabelledSet>("kernel", "labeled_set");
        counted<ILabelledSetInitInfo> units = NewInitInfo<ILabelledSetInitInfo>("kernel", "labeled_set");
        units->SetCatalogID("kernel");
        units->SetClassID("double");
        m_faceUnitsOutput->Init(units.get());
        m_faceUnitsBack->Init(units.get());
    }
    if (m_faceTypeValue == 2 && !m_skeleton) {
        NotifyError("Kinect %d: Error Initializing face tracker, multiple face tracking requires the skeleton "
                    "tracking to be enabled\n",
                    sensor);
        m_face = false;
    }
    if (m_face && m_imageFormat->GetValue() == 2) {
        NotifyError("Kinect %d: Error Initializing face tracker, Face tracking requires the rgb stream\n", sensor);
        m_face = false;
    }
    if (m_face && !m_depth.format.enabled) {
        NotifyError("Kinect %d: Error Initializing face tracker, Face tracking requires the depth Map\n", sensor);
        m_face = false;
    }
    if (m_face && !InitFaceTracker()) {
        m_face = false;
        m_faceTrackers.clear();
    }
    if (m_face) {
        m_unit = NewDatatype<IDouble>("kernel", "double");
        m_faceRect = NewDatatype<IDatatype>("base", "rectangle_2d_double");
        m_point2D = m_point2D ? m_point2D : NewDatatype<IPoint2DDouble>("base", "point_2d_double");
        m_point3D = m_point3D ? m_point3D : NewDatatype<IGeometricPoint3DDouble>("base", "base_geometric_point_3d_double");
    }
}

bool CKinectExtractorSDK::InitFaceTracker()
{
    const std::int32_t sensor = SensorNumber();
    if (m_faceTypeValue == 2 && m_depthFormat->GetValue() == 3) {
        NotifyError("Kinect %d: Error initializing face tracker: to use multiple face tracking the depthmap has to "
                    "include users blobs (esr 320X240 or 80X60)\n",
                    sensor);
        return false;
    }
    const std::int32_t count = m_faceTypeValue == 1 ? 1 : kSlotCount;
    m_faceTrackers.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        m_faceTrackers.push_back(CreateFaceTracker());
        if (!m_faceTrackers.back()) {
            NotifyError("Kinect %d: Error creating face tracker\n", sensor);
            return false;
        }
    }
    m_videoConfig = VideoCameraConfig(m_imageFormat->GetValue());
    if (m_videoConfig.width == 0) {
        NotifyError("Kinect %d: Error initializing face tracker: color image is needed for face tracking\n", sensor);
        return false;
    }
    const FtCameraConfig depth = DepthCameraConfig(m_depthFormat->GetValue());
    if (depth.width == 0) {
        NotifyError("Kinect %d: Error initializing face tracker: depth map is needed for face tracking\n", sensor);
        return false;
    }
    for (auto& tracker : m_faceTrackers) {
        if (const std::int32_t status = tracker->Initialize(m_videoConfig, depth); status < 0) {
            NotifyError("Kinect %d: Error initializing face tracker\n", sensor);
            NotifyError("%s", FaceTrackerInitErrorText(sensor, static_cast<std::uint32_t>(status)).c_str());
            return false;
        }
    }
    return true;
}

void CKinectExtractorSDK::CopyForFaces(bool colour, const std::uint8_t* pixels, std::size_t bytes)
{
    {
        std::lock_guard lock(m_faceFramesLock);
        (colour ? m_faceColour : m_faceDepth).assign(pixels, pixels + bytes);
        (colour ? m_faceColourNew : m_faceDepthNew) = true;
    }
    m_faceWake.notify_all();
}

void CKinectExtractorSDK::FaceThread()
{
    std::unique_lock wait(m_faceFramesLock);
    for (;;) {
        // Both frames, or Stop (noticed at once: the wait is told).
        m_faceWake.wait_for(wait, std::chrono::milliseconds(1000),
                            [this] { return m_faceStopping || (m_faceColourNew && m_faceDepthNew); });
        if (m_faceStopping)
            return;
        if (!(m_faceColourNew && m_faceDepthNew))
            continue;
        m_faceColourNew = m_faceDepthNew = false;
        wait.unlock();
        bool published = false;
        try {
            published = FaceStep();
        } catch (const IException& e) {
            NotifyError("%s", e.GetDescription());
        } catch (const std::exception& e) {
            NotifyError("%s", e.what());
        }
        if (published) {
            m_faceReady.Set();
            RequestActivation();
        }
        wait.lock();
    }
}

bool CKinectExtractorSDK::FaceStep()
{
    std::vector<std::uint8_t> colour, depth;
    {
        std::lock_guard lock(m_faceFramesLock);
        colour = m_faceColour;
        depth = m_faceDepth;
    }
    const FtSensorData data{colour.data(), colour.size(), depth.data(), depth.size()};
    IFaceTracker& tracker = *m_faceTrackers.front();
    if (m_faceTracked) {
        if (tracker.ContinueTracking(data, nullptr) < 0 || tracker.Status() < 0) {
            NotifyDebug("Face lost\n");
            m_faceTracked = false;
        }
    } else if (tracker.StartTracking(data, nullptr) >= 0 && tracker.Status() >= 0) {
        NotifyDebug("New face detected\n");
        m_faceTracked = true;
    }
    if (tracker.Status() < 0) {
        m_faceTracked = false;
        tracker.Reset();
        return false;
    }
    std::lock_guard lock(m_faceOutputLock);
    for (ILabelledSet* set : {m_face2DBack.get(), m_face3DBack.get(), m_faceUnitsBack.get()})
        set->Clear();
    if (!WriteFace(tracker, *m_face2DBack, *m_face3DBack, *m_faceUnitsBack, 0)) {
        m_faceTracked = false;
        return false;
    }
    return m_face2DBack->GetCount() + m_face3DBack->GetCount() + m_faceUnitsBack->GetCount() > 0;
}

void CKinectExtractorSDK::MultipleFacesStep()
{
    std::vector<std::uint8_t> colour, depth;
    {
        std::lock_guard lock(m_faceFramesLock);
        colour = m_faceColour;
        depth = m_faceDepth;
    }
    const FtSensorData data{colour.data(), colour.size(), depth.data(), depth.size()};
    constexpr std::size_t kNeck = 2, kHead = 3;  // shoulder_center, head
    for (std::int32_t s = 1; s < kSlotCount; ++s) {
        Slot& slot = m_slots[static_cast<std::size_t>(s)];
        if (!slot.skeletonTracked && !slot.faceTracked)
            continue;
        IFaceTracker& tracker = *m_faceTrackers[static_cast<std::size_t>(s)];
        const NuiSkeleton& skeleton = m_skeletonFrame.skeletons[static_cast<std::size_t>(s) - 1];
        const IFaceTracker::Hints hints = {
            std::array<float, 3>{skeleton.joints[kNeck].x, skeleton.joints[kNeck].y, skeleton.joints[kNeck].z},
            std::array<float, 3>{skeleton.joints[kHead].x, skeleton.joints[kHead].y, skeleton.joints[kHead].z}};
        const IFaceTracker::Hints* hinted = slot.skeletonTracked ? &hints : nullptr;
        const std::int32_t result =
            slot.faceTracked ? tracker.ContinueTracking(data, hinted) : tracker.StartTracking(data, hinted);
        if (result < 0 || tracker.Status() < 0) {
            if (tracker.Status() < 0)
                tracker.Reset();
            slot.faceTracked = false;
            continue;
        }
        slot.faceTracked = true;
        IK_User& user = *slot.user;
        for (ILabelledSet* set : {user.GetFace2D(), user.GetFace3D(), user.GetAnimationUnits()})
            if (set)
                set->Clear();
        if (!user.GetFace2D() || !user.GetFace3D() || !user.GetAnimationUnits() ||
            !WriteFace(tracker, *user.GetFace2D(), *user.GetFace3D(), *user.GetAnimationUnits(), s))
            slot.faceTracked = false;
    }
}

bool CKinectExtractorSDK::WriteFace(IFaceTracker& tracker, ILabelledSet& face2D, ILabelledSet& face3D,
                                    ILabelledSet& units, std::int32_t slot)
{
    const std::int32_t sensor = SensorNumber();
    // The texts naming the user where a user's face failed.
    const auto failed = [&](const char* single, const char* user) {
        if (slot == 0 || !user)
            NotifyError(single, sensor);
        else
            NotifyError(user, sensor, slot);
        return false;
    };
    FtPose pose;
    if (tracker.Get3DPose(&pose) < 0)
        return failed("Kinect %d: Error: failed to get face 3D position",
                      "Kinect %d: Error: failed to get user %d face 3D position");
    I3DRotate& rotation = *interface_cast<I3DRotate>(m_point3D.get());
    m_point3D->SetPoint(pose.translation[0] * 1000.0, pose.translation[1] * 1000.0, pose.translation[2] * 1000.0);
    rotation.SetAngleX(pose.rotation[0]);
    rotation.SetAngleY(pose.rotation[1]);
    rotation.SetAngleZ(pose.rotation[2]);
    counted<ILabelledSet::iterator_type>(face3D.AddItem("face_position", m_point3D.get()));
    FtRect rect;
    if (tracker.GetFaceRect(&rect) < 0)
        return failed("Kinect %d: Error: failed to get face bounding rectangle", nullptr);
    const double width = m_videoConfig.width, height = m_videoConfig.height;
    dynamic_cast<IRectangle2DDouble&>(*m_faceRect.get())
        .SetCorners(rect.left / width, rect.top / height, rect.right / width, rect.bottom / height);
    counted<ILabelledSet::iterator_type>(face2D.AddItem("face_rect", m_faceRect.get()));
    std::vector<float> coefficients;
    if (tracker.GetAUCoefficients(&coefficients) < 0)
        return failed("Kinect %d: Error: failed to get face animation units",
                      "Kinect %d: Error: failed to get user %d face animation units");
    for (std::size_t i = 0; i < coefficients.size() && i < kAnimationUnitLabels.size(); ++i) {
        m_unit->SetValue(coefficients[i]);
        counted<ILabelledSet::iterator_type>(units.AddItem(kAnimationUnitLabels[i], m_unit.get()));
    }
    std::vector<float> shape;
    if (tracker.GetShapeUnits(&shape) < 0)
        return failed("Kinect %d: Error: failed to get face shape units", nullptr);
    std::vector<std::array<float, 3>> vertices;
    if (tracker.Get3DShape(pose, &vertices) < 0)
        return failed("Kinect %d: Error: failed to get face 3D model",
                      "Kinect %d: Error: failed to get user %d face 3D model");
    rotation.SetAngleX(0);
    rotation.SetAngleY(0);
    rotation.SetAngleZ(0);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        m_point3D->SetPoint(vertices[i][0] * 1000.0, vertices[i][1] * 1000.0, vertices[i][2] * 1000.0);
        counted<ILabelledSet::iterator_type>(face3D.AddItem(("Point_" + std::to_string(i)).c_str(), m_point3D.get()));
    }
    std::vector<std::array<float, 2>> projected;
    if (tracker.GetProjectedShape(m_videoConfig, pose, &projected) < 0)
        return failed("Kinect %d: Error: failed to get face 2D model",
                      "Kinect %d: Error: failed to get user %d face 2D model");
    for (std::size_t i = 0; i < projected.size(); ++i) {
        m_point2D->SetPoint(projected[i][0] / width, projected[i][1] / height);
        counted<ILabelledSet::iterator_type>(face2D.AddItem(("Point_" + std::to_string(i)).c_str(), m_point2D.get()));
    }
    return true;
}

void CKinectExtractorSDK::StopFaces()
{
    {
        std::lock_guard lock(m_faceFramesLock);
        m_faceStopping = true;
    }
    m_faceWake.notify_all();
    if (m_faceThread.joinable())
        m_faceThread.join();
}

void CKinectExtractorSDK::InitAudio()
{
    m_audioOutput = GetOutputDatatype<IPCMAudioBuffer>(kOutputAudio);
    m_beamOutput = GetOutputDatatype<IDouble>(kOutputBeamAngle);
    m_audioBack = NewDatatype<IPCMAudioBuffer>("base", "pcm_audio_buffer");
    m_beamBack = NewDatatype<IDouble>("kernel", "double");
    m_audioFormatValue = m_audioFormat->GetValue();
    m_audio = m_audioFormatValue != 0;
    if (m_audio) {
        const std::int32_t status = m_audioFormatValue == kRawAudioFormat
                                        ? m_sensor->CaptureOpen(&m_mixFormat)
                                        : m_sensor->AudioOpen(AudioSystemMode(m_audioFormatValue));
        // A raw capture is taken as 32-bit float or 16-bit integer samples.
        const bool rawUsable = m_mixFormat.channels > 0 && m_mixFormat.sampleRate > 0 &&
                               (m_mixFormat.floatSamples ? m_mixFormat.bitsPerSample == 32
                                                         : m_mixFormat.bitsPerSample == 16);
        if (status != kNuiOk || (m_audioFormatValue == kRawAudioFormat && !rawUsable)) {
            NotifyError("Kinect %d: Error Initializing Audio device\n", SensorNumber());
            m_audio = false;
        }
    }
    const bool raw = m_audio && m_audioFormatValue == kRawAudioFormat;
    const std::int32_t bufferSize = m_audioFormatValue != 0 && m_audioBufferSize ? m_audioBufferSize->GetValue()
                                                                                 : kAudioOffBufferSize;
    // Stored without their domains (a patch file of before the bounds), the
    // sizes are checked again: the FIFO holds them all at once.
    if (m_audioFormatValue != 0 && m_audioBufferSize)
        limits::CheckStoredCount("The parameter \"Audio_Buffer_Size\"", bufferSize, kMinimumAudioBufferSize,
                                 limits::kMaxBufferSamples);
    if (m_audio)
        limits::CheckStoredCount("The parameter \"Audio_Buffers_Number\"", m_audioBuffersNumber->GetValue(),
                                 kDefaultAudioBuffersNumber, limits::kMaxQueuedBuffers);
    const std::int32_t rate = raw ? m_mixFormat.sampleRate : kNuiAudioRate;
    const std::int32_t channels = raw ? m_mixFormat.channels : 1;
    counted<IPCMAudioBufferInitInfo> info = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
    info->SetSampleRate(rate);
    info->SetNumberOfSamples(bufferSize);
    info->SetChannels(static_cast<std::uint16_t>(channels));
    info->SetSampleFormat(PCM_FORMAT_16S);
    m_audioOutput->Init(info.get());
    m_audioBack->Init(info.get());
    m_audioDuration = rate > 0 ? static_cast<TIME>(bufferSize) * kTimeUnitsPerSecond / rate
                               : std::numeric_limits<TIME>::max();
    if (m_audio) {
        const std::uint64_t blockBytes = std::uint64_t{2} * static_cast<std::uint64_t>(std::max(channels, 1)) *
                                         static_cast<std::uint64_t>(bufferSize);
        if (!limits::FitsBuffer(static_cast<std::uint64_t>(m_audioBuffersNumber->GetValue()), blockBytes))
            throw CLogicExceptionImpl("The audio FIFO of %d buffers of %llu bytes is past the limit of %llu bytes.\n",
                                      m_audioBuffersNumber->GetValue(), static_cast<unsigned long long>(blockBytes),
                                      static_cast<unsigned long long>(limits::kMaxBufferBytes));
        const AudioSizes sizes = AudioFifoSizes(bufferSize, channels, m_audioBuffersNumber->GetValue());
        m_fifo.emplace(sizes.blockBytes, sizes.fifoBytes);
        m_audioBlockBytes = sizes.blockBytes;
        m_audioReady.Reset();
    }
}

void CKinectExtractorSDK::AudioThread()
{
    std::unique_lock wait(m_audioStopLock);
    while (!m_audioWake.wait_for(wait, kAudioPassPeriod, [this] { return m_audioStopping; })) {
        wait.unlock();
        bool published = false;
        try {
            published = m_audioFormatValue == kRawAudioFormat ? CapturePass() : AudioPass();
        } catch (const IException& e) {
            NotifyError("%s", e.GetDescription());
        } catch (const std::exception& e) {
            NotifyError("%s", e.what());
        }
        if (published) {
            m_audioReady.Set();
            RequestActivation();
        }
        wait.lock();
    }
}

bool CKinectExtractorSDK::PushAudio(const std::uint8_t* bytes, std::int32_t length)
{
    bool delivered = false;
    auto* samples = static_cast<std::uint8_t*>(m_audioBack->GetBuffer());
    m_fifo->Push(
        bytes, length,
        [&](const std::uint8_t* block) {
            std::memcpy(samples, block, static_cast<std::size_t>(m_audioBlockBytes));
            delivered = true;
        },
        [&](std::int32_t lost) { NotifyWarning("Kinect %d: Audio Data Loss %d\n", SensorNumber(), lost); });
    if (delivered)
        m_audioBack->SetDuration(m_audioDuration);
    return delivered;
}

bool CKinectExtractorSDK::AudioPass()
{
    std::lock_guard lock(m_audioLock);
    m_mediaBuffer.SetLength(0);
    const std::int32_t status = m_sensor->AudioRead(m_mediaBuffer);
    if (status < 0) {
        NotifyError("Kinect %d: Failed to process audio output.\n", SensorNumber());
        return false;
    }
    std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    m_mediaBuffer.GetBufferAndLength(&bytes, &length);
    if (status == kNuiNoData || length == 0)
        return false;
    const bool delivered = PushAudio(bytes, static_cast<std::int32_t>(length));
    double angle = 0, confidence = 0;
    m_sensor->AudioBeam(&angle, &confidence);
    m_beamBack->SetValue(static_cast<float>(angle * 180.0 / std::numbers::pi));
    m_beamBack->SetReliability(confidence);
    return delivered;
}

bool CKinectExtractorSDK::CapturePass()
{
    std::lock_guard lock(m_audioLock);
    std::int32_t frames = 0;
    const std::int32_t status = m_sensor->CaptureRead(m_audioBytes, &frames);
    if (status < 0 || status == kNuiNoData || frames <= 0)
        return false;
    // The samples the output declares, 16-bit: a float mix format is
    // converted (its bytes copied as they come would be read as other
    // samples, and as half as many frames).
    const std::size_t samples = static_cast<std::size_t>(frames) * m_mixFormat.channels;
    const std::uint8_t* bytes = m_audioBytes.data();
    if (m_mixFormat.floatSamples) {
        if (m_audioBytes.size() < samples * sizeof(float))
            return false;
        m_converted.resize(samples);
        FloatToPcm16(reinterpret_cast<const float*>(m_audioBytes.data()), static_cast<std::int32_t>(samples),
                     m_converted.data());
        bytes = reinterpret_cast<const std::uint8_t*>(m_converted.data());
    } else if (m_audioBytes.size() < samples * 2) {
        return false;
    }
    return PushAudio(bytes, static_cast<std::int32_t>(samples * 2));
}

void CKinectExtractorSDK::StopAudio()
{
    {
        std::lock_guard lock(m_audioStopLock);
        m_audioStopping = true;
    }
    m_audioWake.notify_all();
    if (m_audioThread.joinable())
        m_audioThread.join();
}

void CKinectExtractorSDK::ColorThread()
{
    ImageStream& stream = m_color;
    while (CWaitEvent::WaitAny({&stream.stop, &stream.nextFrame}) == 1) {
        NuiImageFrame frame;
        if (m_sensor->ImageStreamGetNextFrame(stream.handle, 0, &frame) != kNuiOk) {
            NotifyError("Error getting color frame\n");
            continue;
        }
        IImage* back = frame.pitch != 0 && frame.pixels ? m_frames.Fill(kColourSet) : nullptr;
        if (back) {
            const std::int32_t rowBytes = stream.format.width * stream.format.bytesPerPixel;
            auto* out = static_cast<std::uint8_t*>(back->GetRoiData());
            const std::int32_t step = back->GetStep();
            for (std::int32_t y = 0; y < stream.format.height && y < frame.height; ++y)
                std::memcpy(out + static_cast<std::ptrdiff_t>(step) * y,
                            frame.pixels + static_cast<std::ptrdiff_t>(rowBytes) * y, static_cast<std::size_t>(rowBytes));
        }
        if (m_face && frame.pitch != 0 && frame.pixels)
            CopyForFaces(true, frame.pixels,
                         static_cast<std::size_t>(frame.pitch) * std::min(frame.height, stream.format.height));
        const std::int64_t time = frame.timeStamp;
        if (m_sensor->ImageStreamReleaseFrame(stream.handle, &frame) != kNuiOk)
            NotifyError("Error releasing color frame\n");
        if (!back)
            continue;
        m_frames.Hand(kColourSet, time);
        RequestActivation();
    }
}

void CKinectExtractorSDK::DepthThread()
{
    ImageStream& stream = m_depth;
    const std::int32_t width = stream.format.width, height = stream.format.height;
    const std::int32_t rowBytes = width * 2;
    while (CWaitEvent::WaitAny({&stream.stop, &stream.nextFrame}) == 1) {
        NuiImageFrame frame;
        if (m_sensor->ImageStreamGetNextFrame(stream.handle, 0, &frame) != kNuiOk) {
            NotifyError("Error getting depth frame\n");
            continue;
        }
        const bool whole = frame.pitch != 0 && frame.pixels && frame.width == width && frame.height >= height;
        IImage* back = whole ? m_frames.Fill(kDepthSet) : nullptr;
        if (whole) {
            const auto* raw = reinterpret_cast<const std::uint16_t*>(frame.pixels);
            auto* out = back ? static_cast<std::uint16_t*>(back->GetRoiData()) : nullptr;
            const std::int32_t step = back ? back->GetStep() : 0;
            if (m_depthFormat->GetValue() == 3) {
                for (std::int32_t y = 0; out && y < height; ++y)
                    std::memcpy(reinterpret_cast<std::uint8_t*>(out) + static_cast<std::ptrdiff_t>(step) * y,
                                frame.pixels + static_cast<std::ptrdiff_t>(rowBytes) * y,
                                static_cast<std::size_t>(rowBytes));
            } else {
                if (out)
                    SplitDepth(raw, rowBytes, out, step, nullptr, 0, width, height);
                if (m_blob) {
                    {
                        std::lock_guard lock(m_blobLock);
                        ExtractPlayerIndex(raw, rowBytes, m_playerMap.data(), rowBytes, width, height);
                    }
                    if (m_skeletonTypeValue == 1)
                        m_skeletonNextFrame.Set();
                }
            }
        }
        if (m_face && whole)
            CopyForFaces(false, frame.pixels, static_cast<std::size_t>(rowBytes) * height);
        const std::int64_t time = frame.timeStamp;
        if (m_sensor->ImageStreamReleaseFrame(stream.handle, &frame) != kNuiOk)
            NotifyError("Error releasing depth frame\n");
        if (!back)
            continue;
        m_frames.Hand(kDepthSet, time);
        RequestActivation();
    }
}

void CKinectExtractorSDK::UsersThread()
{
    while (CWaitEvent::WaitAny({&m_usersStop, &m_skeletonNextFrame}) == 1) {
        if (m_skeletonTypeValue == 1) {
            m_skeletonNextFrame.Reset();
            ExtractBlobs();
        } else if (m_skeletonTypeValue == 2 || m_skeletonTypeValue == 3) {
            ReadSkeletons();
            if (m_blob)
                ExtractBlobs();
            if (m_face && m_faceTypeValue == 2)
                MultipleFacesStep();
        } else {
            continue;
        }
        if (UpdateUsers()) {
            m_usersReady.Set();
            RequestActivation();
        }
    }
}

void CKinectExtractorSDK::ReadSkeletons()
{
    if (!m_skeleton || m_sensor->SkeletonGetNextFrame(0, &m_skeletonFrame) != kNuiOk) {
        // The stream's event is reset only by a frame taken.
        m_skeletonNextFrame.Reset();
        return;
    }
    const std::int32_t level = m_smoothQuantity ? m_smoothQuantity->GetValue() : 0;
    std::int32_t result = kNuiOk;
    for (std::int32_t set : SmoothingSequence(level))
        result = m_sensor->TransformSmooth(&m_skeletonFrame, &kSmoothingSets[set]);
    if (result != kNuiOk && level != 0)
        NotifyError("Failed to smooth skeleton \n");
    for (std::int32_t i = 0; i < kSkeletonCount; ++i) {
        Slot& slot = m_slots[static_cast<std::size_t>(i) + 1];
        const NuiSkeleton& skeleton = m_skeletonFrame.skeletons[static_cast<std::size_t>(i)];
        slot.user->ClearSkeleton2D();
        slot.user->ClearSkeleton3D();
        slot.skeletonTracked = false;
        std::array<NuiBoneOrientation, kJointCount> bones{};
        if (skeleton.trackingState == kSkeletonTracked || skeleton.trackingState == kSkeletonPositionOnly)
            m_runtime->CalculateBoneOrientations(skeleton, &bones);
        if (skeleton.trackingState == kSkeletonPositionOnly) {
            slot.positionOnly = true;
            m_point3D->SetPoint(skeleton.position.x, skeleton.position.y, skeleton.position.z);
            std::int32_t x = 0, y = 0;
            TransformSkeletonToDepthImage(skeleton.position, &x, &y);
            m_point2D->SetPoint(x / static_cast<double>(kPositionOnlyLabelDivisorX),
                                y / static_cast<double>(kPositionOnlyLabelDivisorY));
            slot.user->AddJoint3D("Position", m_point3D.get());
            slot.user->AddJoint2D("Position", m_point2D.get());
        } else if (skeleton.trackingState == kSkeletonTracked) {
            slot.positionOnly = false;
            slot.skeletonTracked = true;
            for (std::int32_t j = 0; j < kJointCount; ++j) {
                const std::int32_t state = skeleton.jointStates[static_cast<std::size_t>(j)];
                if (state != kJointInferred && state != kJointTracked)
                    continue;
                const NuiVector& joint = skeleton.joints[static_cast<std::size_t>(j)];
                std::int32_t x = 0, y = 0;
                TransformSkeletonToDepthImage(joint, &x, &y);
                m_point2D->SetPoint(x / 320.0, y / 240.0);
                m_point3D->SetPoint(joint.x * kMillimetresPerMetre, joint.y * kMillimetresPerMetre,
                                    joint.z * kMillimetresPerMetre);
                const NuiVector& q = bones[static_cast<std::size_t>(j)].absoluteRotation;
                const rgbd::EulerAngles angles = rgbd::QuaternionToEuler(q.x, q.y, q.z, q.w);
                I3DRotate& rotation = *interface_cast<I3DRotate>(m_point3D.get());
                rotation.SetAngleX(angles.bank);
                rotation.SetAngleY(angles.heading);
                rotation.SetAngleZ(angles.attitude);
                slot.user->AddJoint3D(kJointLabels[j], m_point3D.get());
                slot.user->AddJoint2D(kJointLabels[j], m_point2D.get());
            }
        }
    }
}

void CKinectExtractorSDK::ExtractBlobs()
{
    const std::int32_t width = m_depth.format.width, height = m_depth.format.height;
    {
        std::lock_guard lock(m_blobLock);
        m_labels.swap(m_playerMap);
    }
    const std::vector<LabelBounds> bounds =
        FindPlayerBounds(m_labels.data(), width * 2, m_labelBytes.data(), width, width, height);
    for (std::int32_t s = 1; s <= kPlayerCount; ++s) {
        Slot& slot = m_slots[static_cast<std::size_t>(s)];
        IBlob2D* blob = slot.user->GetBlob();
        if (!blob)
            continue;
        const LabelBounds& b = bounds[static_cast<std::size_t>(s) - 1];
        blob->Clear();
        blob->ResetPixelCount();
        if (b.count == 0) {
            blob->SetPosition(0, 0);
            blob->SetSize(0, 0);
            slot.inLabelMap = false;
            continue;
        }
        const std::int32_t w = b.maxX - b.minX, h = b.maxY - b.minY;
        blob->SetPosition(b.minX, b.minY);
        blob->SetSize(w, h);
        slot.inLabelMap = true;
        if (w >= 1 && h >= 1) {
            FillLabelMask(m_labelBytes.data(), width, b.minX, b.minY, w, h, static_cast<std::uint8_t>(s),
                          blob->GetData(), blob->GetStep());
            blob->AddPixelCount(b.count);
            blob->MarkChanged();
            blob->ComputeMoments();
        }
    }
}

bool CKinectExtractorSDK::UpdateUsers()
{
    std::lock_guard lock(m_usersLock);
    std::vector<rgbd::SeenUser> seen;
    for (std::int32_t s = 1; s <= kPlayerCount; ++s) {
        Slot& slot = m_slots[static_cast<std::size_t>(s)];
        if (!slot.inLabelMap && !slot.positionOnly && !slot.skeletonTracked && !slot.faceTracked)
            continue;
        slot.user->SetStatus(slot.skeletonTracked ? kUserTracking : kUserDetected);
        seen.push_back({s, slot.user.get()});
    }
    return rgbd::PublishUsers(*this, SensorNumber(), m_numbering, *m_usersBack, seen) > 0;
}

bool CKinectExtractorSDK::OnExecute()
{
    try {
        const TIME now = GetClock()->GetTime();
        const auto taken = m_frames.Take();
        for (const auto& [stream, set] : {std::pair{&m_depth, kDepthSet}, std::pair{&m_color, kColourSet}})
            if (taken.outputs & (1u << set))
                stream->output->SetCreationTime(now);
        rgbd::SayTaken(*this, "Kinect " + std::to_string(SensorNumber()), taken, m_frames);
        if (m_face && m_faceTypeValue == 1 && m_face2DOutput && m_faceReady.TryTake()) {
            {
                std::lock_guard lock(m_faceOutputLock);
                m_face2DOutput->Swap(m_face2DBack.get());
                m_face3DOutput->Swap(m_face3DBack.get());
                m_faceUnitsOutput->Swap(m_faceUnitsBack.get());
            }
            for (ILabelledSet* output : {m_face2DOutput, m_face3DOutput, m_faceUnitsOutput})
                output->SetCreationTime(now);
        }
        if (m_audio && m_audioOutput && m_audioReady.TryTake()) {
            {
                std::lock_guard lock(m_audioLock);
                m_audioOutput->Swap(m_audioBack.get());
                m_audioOutput->SetDuration(m_audioDuration);
                if (m_audioFormatValue != kRawAudioFormat) {
                    m_beamOutput->SetValue(m_beamBack->GetValue());
                    m_beamOutput->SetReliability(m_beamBack->GetReliability());
                }
            }
            m_audioOutput->SetCreationTime(now);
            if (m_audioFormatValue != kRawAudioFormat)
                m_beamOutput->SetCreationTime(now);
        }
        if ((m_skeleton || m_blob) && m_users && m_usersReady.TryTake()) {
            {
                std::lock_guard lock(m_usersLock);
                m_users->Swap(m_usersBack.get());
            }
            m_users->SetCreationTime(now);
        }
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return true;
}

void CKinectExtractorSDK::StopThreads()
{
    for (ImageStream* stream : {&m_depth, &m_color}) {
        stream->stop.Set();
        if (stream->thread.joinable())
            stream->thread.join();
    }
    m_usersStop.Set();
    if (m_usersThread.joinable())
        m_usersThread.join();
    StopAudio();
    StopFaces();
}

void CKinectExtractorSDK::OnStop()
{
    try {
        StopThreads();
        rgbd::SayUnsaidDrops(*this, "Kinect " + std::to_string(SensorNumber()), m_frames);
        if (m_sensor && m_audio && m_audioFormatValue == kRawAudioFormat)
            m_sensor->CaptureStop();
        if (m_sensor)
            m_sensor->Shutdown();
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
}

void CKinectExtractorSDK::OnDone()
{
    try {
        StopThreads();
    } catch (...) {
    }
    Reset();
}

}  // namespace Qev::kinect
