#include "catalogs/rgbd_openni/openni_extractor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "catalogs/rgbd_openni/openni_users.h"
#include "common/files/files.h"
#include "qev/IImageInitInfo.h"
#include "qev/IInitInfos.h"
#include "catalogs/rgbd_openni/openni_parameters.h"
#include "sdk/combo_parameters.h"

namespace Qev::openni {

namespace {

constexpr const char* kUpdateDevicesList = "Update_Devices_List";
constexpr const char* kKinectID = "Kinect_ID";
constexpr const char* kMotorAngle = "Motor_angle";
constexpr const char* kDepthFormat = "Depth_Format";
constexpr const char* kImageOutput = "Image_Output";
constexpr const char* kImageFormat = "Image_Format";
constexpr const char* kGlobalMirror = "GlobalMirror";
constexpr const char* kAlignDepth = "Align_Depth_Map_to_Image";
constexpr const char* kRecordStreams = "RecordCapturedStreams";
constexpr const char* kCustomConfig = "Custom_Config";
constexpr const char* kCustomPath = "Custom_Path";
constexpr const char* kRecordPath = "Record_Path";

constexpr const char* kUsersOutput = "Users_1";
constexpr const char* kImageOutputPin = "Image_1";
constexpr const char* kMapOutput = "Map_1";

constexpr const char* kKinectIDDescription =
    "The ID of the connected Kinect\nWarning: if more than one Kinect is used ensure that the Kinects are "
    "connected on different usb buses\n";
constexpr const char* kNoKinectFound = "No Kinect Found";
constexpr const char* kCustomConfigDescription =
    "Whether the calibration data of each user has to be loaded from a specified file.";
constexpr const char* kRecordFilter = "Oni files (*.oni)|*.oni||";

constexpr std::int32_t kMinimumTilt = -60;
constexpr std::int32_t kMaximumTilt = 55;
constexpr std::int32_t kDefaultTilt = 0;
constexpr std::int32_t kDefaultDepthFormat = 1;
constexpr std::int32_t kDefaultImageOutput = 0;
constexpr std::int32_t kDefaultImageFormat = 1;
constexpr bool kDefaultMirror = true;
constexpr bool kDefaultAlign = false;
constexpr double kDefaultSmoothing = 0.7;
constexpr std::int32_t kDefaultMaxDistance = 5000;
constexpr std::int32_t kDefaultMinArea = 50000;  // pixels
constexpr bool kDefaultRecord = false;
constexpr bool kDefaultCustomConfig = false;

constexpr std::int32_t kInfraredOutput = 1;
constexpr std::int32_t kFormatVGA = 1;
constexpr std::int32_t kFormatSXGA = 2;
constexpr std::int32_t kVGAWidth = 640, kVGAHeight = 480;
constexpr std::int32_t kSXGAWidth = 1280, kSXGAHeight = 1024;
constexpr std::int32_t kVGARate = 30, kSXGARate = 15;
constexpr std::uint16_t kMotorIndex = 0;
constexpr std::uint32_t kMotorTimeout = 0;

const std::vector<std::string> kWebcamFormats = {"Don't Capture Image", "640 x 480", "1280 x 1024"};
const std::vector<std::string> kInfraredFormats = {"Don't Capture Infrared Image", "640 x 480"};

pin_info DesignTime(pin_info info) { return std::move(info.run_time(false)); }

pin_info IntRange(const char* id, const char* name, const char* description, std::int32_t lower,
                  std::int32_t upper)
{
    pin_info info(id);
    info.name(name).description(description);
    info.int_domain(true).lower_bound(lower, true).upper_bound(upper, true);
    return info;
}

pin_info DoubleRange(const char* id, const char* name, const char* description, double lower, double upper)
{
    pin_info info(id);
    info.name(name).description(description);
    info.double_domain(true).lower_bound(lower, true).upper_bound(upper, true);
    return info;
}

pin_info Flag(const char* id, const char* name, const char* description)
{
    return std::move(pin_info(id).name(name).description(description));
}

}  // namespace

CKinectExtractor::CKinectExtractor(const OBJECT_CREATIONCTX* context)
    : CUserTrackingBlock(context), m_usb(CurrentUsbCalls())
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CKinectExtractor::~CKinectExtractor()
{
    CloseMotor();
    m_context.reset();
}

// ---- Sensor list and motor -----------------------------------------------------------------

bool CKinectExtractor::EnumerateMotors(std::vector<std::string>* paths)
{
    const Status init = m_usb->init();
    if (init == kStatusUsbAlreadyInitialised)
        NotifyWarning("xnUSBInit: %s\n", m_usb->statusText(init).c_str());
    else if (init != kStatusOK)
        NotifyError("xnUSBInit failed: %s\n", m_usb->statusText(init).c_str());
    const Status listed = m_usb->enumerate(kMotorVendorID, kMotorProductID, paths);
    if (listed != kStatusOK) {
        NotifyError("xnUSBEnumerateDevices failed: %s\n", m_usb->statusText(listed).c_str());
        paths->clear();
        return false;
    }
    return true;
}

void CKinectExtractor::DeclareDeviceParameter(std::int32_t sensors)
{
    std::vector<std::string> items;
    if (sensors >= 1) {
        items.emplace_back("None");
        for (std::int32_t k = 1; k <= sensors; ++k)
            items.push_back("Kinect " + std::to_string(k));
    } else {
        items.emplace_back(kNoKinectFound);
    }
    RegisterParameter(DesignTime(ComboParameterInfo(kKinectID, "Kinect ID", kKinectIDDescription, items)));
    // Declared again, the parameter may hold a new value object.
    m_kinectID = GetParameterDatatype<IInt>(kKinectID);
    m_kinectID->SetValue(sensors >= 1 ? 1 : 0);
}

void CKinectExtractor::BuildDeviceParameter()
{
    std::vector<std::string> paths;
    EnumerateMotors(&paths);
    DeclareDeviceParameter(static_cast<std::int32_t>(paths.size()));
}

void CKinectExtractor::UpdateDevicesList()
{
    std::vector<std::string> paths;
    EnumerateMotors(&paths);
    DeclareDeviceParameter(static_cast<std::int32_t>(paths.size()));
}

bool CKinectExtractor::ConnectMotor()
{
    std::vector<std::string> paths;
    if (!EnumerateMotors(&paths))
        return false;
    const auto sensors = static_cast<std::int32_t>(paths.size());
    if (sensors == 0) {
        NotifyError("No device found! \n");
        OnChangedParameter(kUpdateDevicesList);
        return false;
    }
    // A sensor number that names no motor ("None", or a sensor unplugged
    // since the list was made) opens nothing: the run fails here rather than
    // going on with no motor.
    if (m_selectedSensor < 1 || m_selectedSensor > sensors) {
        NotifyError("No device found! \n");
        return false;
    }
    NotifyDebug("Connecting Kinect %d Motor....\n", m_selectedSensor);
    const Status opened = m_usb->open(paths[static_cast<std::size_t>(m_selectedSensor - 1)], &m_motor);
    if (opened != kStatusOK) {
        NotifyError("xnUSBOpenDeviceByPath failed: %s\n", m_usb->statusText(opened).c_str());
        m_motor = nullptr;
        return false;
    }
    m_motorOpen = true;
    return true;
}

bool CKinectExtractor::SetMotorMode(std::uint16_t value)
{
    const Status sent = m_usb->sendControl(m_motor, kControlTypeVendor, kModeRequest, value, kMotorIndex,
                                           kMotorTimeout);
    if (sent != kStatusOK) {
        NotifyError("xnUSBSendControl failed: %s\n", m_usb->statusText(sent).c_str());
        return false;
    }
    return true;
}

bool CKinectExtractor::SetMotorTilt(std::int32_t angle)
{
    // The angle travels as the request's 16-bit value (a negative one in two's
    // complement).
    const Status sent = m_usb->sendControl(m_motor, kControlTypeVendor, kTiltRequest,
                                           static_cast<std::uint16_t>(angle), kMotorIndex, kMotorTimeout);
    if (sent != kStatusOK) {
        NotifyDebug("xnUSBSendControl failed\n");
        return false;
    }
    return true;
}

void CKinectExtractor::CloseMotor()
{
    if (!m_motorOpen)
        return;
    SetMotorMode(kModeClose);
    m_usb->close(m_motor);
    m_motor = nullptr;
    m_motorOpen = false;
}

// ---- Signature -----------------------------------------------------------------------------

void CKinectExtractor::DeclareImageFormat(bool infrared)
{
    RegisterParameter(ComboParameterInfo(kImageFormat, "Image Format", "The format of the image generated",
                                         infrared ? kInfraredFormats : kWebcamFormats));
    m_imageFormat = GetParameterDatatype<IInt>(kImageFormat);
}

void CKinectExtractor::DeclareImageOutput(bool infrared)
{
    pin_info info(kImageOutputPin);
    if (infrared)
        info.name("Infrared_IrMap_1").description("The Infrared image generated by the Kinect sensor");
    else
        info.name("Webcam_Image_1").description("The image captured by the camera");
    RegisterOutput(info.type_catalog_id("base").type_class_id("image"));
}

void CKinectExtractor::DeclareCustomPath(const std::string& path)
{
    pin_info info(kCustomPath);
    info.name("Configuration File Path")
        .description("This parameter is used to set the path of the file to be loaded")
        .run_time(false);
    info.filename(true);
    m_customPath = RegisterStringParameter(info, path.c_str());
}

void CKinectExtractor::DeclareRecordPath()
{
    pin_info info(kRecordPath);
    info.name("Recording File Path")
        .description("This parameter is used to set the path of the recording file")
        .run_time(false);
    info.filename(true).save_mode(true).filter(kRecordFilter);
    m_recordPath = RegisterStringParameter(info, "");
}

void CKinectExtractor::DeclareCustomConfig(bool value)
{
    m_customConfig = RegisterBoolParameter(
        DesignTime(Flag(kCustomConfig, "Load Custom Config From File", kCustomConfigDescription)), value);
}

void CKinectExtractor::InitSignature()
{
    RegisterParameter(DesignTime(pin_info(kUpdateDevicesList)
                                     .name("Update Devices List")
                                     .description("Updates the list of connected Kinects")
                                     .trigger_type()));
    m_updateDevicesList = GetParameterDatatype<IDatatype>(kUpdateDevicesList);
    BuildDeviceParameter();
    m_selectedSensor = m_kinectID->GetValue();

    m_motorAngle = RegisterIntParameter(
        IntRange(kMotorAngle, "Kinect tilt", "Kinect sensor tilt angle", kMinimumTilt, kMaximumTilt), kDefaultTilt);
    m_depthFormat = RegisterIntParameter(ComboParameterInfo(kDepthFormat, "Depth Format",
                                                            "The format of the image generated",
                                                            {"Don't Capture DepthMap", "640 x 480"}),
                                         kDefaultDepthFormat);
    m_imageOutput = RegisterIntParameter(
        DesignTime(ComboParameterInfo(kImageOutput, "Image Output", "The type of output image to be processed",
                                      {"Webcam Image", "Infrared Image"})),
        kDefaultImageOutput);
    DeclareImageFormat(false);
    m_imageFormat->SetValue(kDefaultImageFormat);
    m_globalMirror = RegisterBoolParameter(
        Flag(kGlobalMirror, "Mirror", "Whether the imaged should be mirrored or not"), kDefaultMirror);
    m_alignDepth = RegisterBoolParameter(
        DesignTime(Flag(kAlignDepth, "Align Depth Map to Image",
                        "Whether the coordinates in the depth map should match the coordinates of the color "
                        "image.")),
        kDefaultAlign);
    m_numberOfUsers = RegisterIntParameter(
        DesignTime(IntRange(kNumberOfUsersID, "Number Of Users", "The maximum number of users to be tracked",
                            kMinimumUsers, kMaximumUsers)
                       .bounds(BOUNDED_COUNT, kMaximumUsers)),
        kDefaultUsers);
    m_skeletonType = RegisterIntParameter(
        DesignTime(ComboParameterInfo(kSkeletonTypeID, "Skeleton Type", "The part of the body to be recognized",
                                      kSkeletonTypeItems)),
        kDefaultSkeletonType);
    m_outputBlob = RegisterBoolParameter(
        Flag(kOutputBlobID, "Blob Output", "Whether to output the users blob or not"), kDefaultOutputBlob);
    m_coordinateType = RegisterIntParameter(
        DesignTime(ComboParameterInfo(kCoordinateTypeID, "Coordinate Output Type",
                                      "Set the coordinate output type, image coordinates or real world coordinates",
                                      kCoordinateTypeItems)),
        kDefaultCoordinateType);
    m_confidence = RegisterDoubleParameter(
        DesignTime(DoubleRange(kConfidenceID, "Confidence Threshold",
                               "The points of the user skeleton are written in the output only if the confidence "
                               "in their value is greater than this parameter.",
                               0.0, 1.0)),
        kDefaultConfidence);
    m_smoothing = RegisterDoubleParameter(
        DoubleRange(kSmoothingID, "Skeleton Smoothing",
                    "Smoothing index used during tracking, bigger values imply less responsiveness", 0.0,
                    kMaximumSmoothing),
        kDefaultSmoothing);
    m_filterUsers = RegisterIntParameter(
        ComboParameterInfo(kFilterUsersID, "Filter output users",
                           "Used to set if the users in the output list should be filtered or not",
                           kFilterUsersItems),
        kDefaultFilter);
    m_maxDistance = RegisterIntParameter(
        IntRange(kMaxDistanceID, "Maximum distance", "The maximum distance from the sensor", 0, kMaximumDistance),
        kDefaultMaxDistance);
    pin_info minArea(kMinAreaID);
    minArea.name("Minimum blob area").description("The minimum blob area");
    minArea.int_domain(true).lower_bound(0, true);
    m_minArea = RegisterIntParameter(minArea, kDefaultMinArea);
    m_recordStreams = RegisterBoolParameter(
        DesignTime(Flag(kRecordStreams, "Record captured data to file",
                        "Whether the data captured by te sensore has to be saved to file or not.")),
        kDefaultRecord);
    DeclareCustomConfig(kDefaultCustomConfig);

    RegisterKernelOutput(pin_info(kUsersOutput)
                             .name("Tracked_Users_1")
                             .description("Labeled set of tracked users.\n Use the Zidave Vari Dozivur block to "
                                          "extract the data from the labelled set"),
                         "labeled_set");
    DeclareImageOutput(false);
    RegisterOutput(pin_info(kMapOutput)
                       .name("Depth_Map_1")
                       .description("The depthmap generated by the Kinect sensor")
                       .type_catalog_id("base")
                       .type_class_id("image"));
}

void CKinectExtractor::CheckSignature()
{
    m_updateDevicesList = GetParameterDatatype<IDatatype>(kUpdateDevicesList);
    m_skeletonType = GetParameterDatatype<IInt>(kSkeletonTypeID);
    m_coordinateType = GetParameterDatatype<IInt>(kCoordinateTypeID);
    m_numberOfUsers = GetParameterDatatype<IInt>(kNumberOfUsersID);
    m_kinectID = GetParameterDatatype<IInt>(kKinectID);
    UpdateDevicesList();
    m_motorAngle = GetParameterDatatype<IInt>(kMotorAngle);
    m_selectedSensor = m_kinectID->GetValue();
    m_imageFormat = GetParameterDatatype<IInt>(kImageFormat);
    m_depthFormat = GetParameterDatatype<IInt>(kDepthFormat);
    m_imageOutput = GetParameterDatatype<IInt>(kImageOutput);
    m_alignDepth = GetParameterDatatype<IBool>(kAlignDepth);
    m_globalMirror = GetParameterDatatype<IBool>(kGlobalMirror);
    m_confidence = GetParameterDatatype<IDouble>(kConfidenceID);
    m_customConfig = GetParameterDatatype<IBool>(kCustomConfig);
    m_recordStreams = GetParameterDatatype<IBool>(kRecordStreams);
    m_filterUsers = GetParameterDatatype<IInt>(kFilterUsersID);
    m_maxDistance = GetParameterDatatype<IInt>(kMaxDistanceID);
    m_minArea = GetParameterDatatype<IInt>(kMinAreaID);
    m_smoothing = GetParameterDatatype<IDouble>(kSmoothingID);
    m_outputBlob = GetParameterDatatype<IBool>(kOutputBlobID);
    if (m_customConfig->GetValue())
        m_customPath = GetParameterDatatype<IString>(kCustomPath);
    if (m_recordStreams->GetValue())
        m_recordPath = GetParameterDatatype<IString>(kRecordPath);
    GetOutputSignature(kImageOutputPin);
    GetOutputSignature(kMapOutput);
    GetOutputSignature(kUsersOutput);
}

void CKinectExtractor::DoneSignature()
{
    m_updateDevicesList = nullptr;
    m_kinectID = m_motorAngle = m_depthFormat = m_imageOutput = m_imageFormat = nullptr;
    m_numberOfUsers = m_skeletonType = m_coordinateType = m_filterUsers = m_maxDistance = m_minArea = nullptr;
    m_globalMirror = m_alignDepth = m_outputBlob = m_recordStreams = m_customConfig = nullptr;
    m_confidence = m_smoothing = nullptr;
    m_customPath = m_recordPath = nullptr;
}

// ---- Reactions -----------------------------------------------------------------------------

void CKinectExtractor::ReactToImageFormat()
{
    if (!IsRunning() || !m_imageFormat)
        return;
    const std::int32_t format = m_imageFormat->GetValue();
    const bool vga = m_imageWidth == kVGAWidth && m_imageHeight == kVGAHeight;
    const bool sxga = m_imageWidth == kSXGAWidth && m_imageHeight == kSXGAHeight;
    if ((format == kFormatVGA && !vga) || (format == kFormatSXGA && !sxga)) {
        NotifyWarning("Image Initialized at %dX%d resolution.\nTo change the resolution please stop the patch\n",
                      m_imageWidth, m_imageHeight);
        m_imageFormat->SetValue(format == kFormatVGA ? kFormatSXGA : kFormatVGA);
    }
}

void CKinectExtractor::ReactToRecording()
{
    if (!m_recordStreams->GetValue()) {
        RemoveParameter(kRecordPath);
        m_recordPath = nullptr;
        return;
    }
    DeclareRecordPath();
    // Custom_Config and its path move behind the recording path.
    const bool custom = m_customConfig->GetValue();
    std::string path;
    if (custom && m_customPath)
        path = m_customPath->GetValue();
    RemoveParameter(kCustomPath);
    m_customPath = nullptr;
    RemoveParameter(kCustomConfig);
    DeclareCustomConfig(custom);
    if (custom)
        DeclareCustomPath(path);
}

void CKinectExtractor::ReactToSmoothing()
{
    const double value = m_smoothing->GetValue();
    if (value < 0.0 || !(value < 1.0)) {
        NotifyError("Kinect %d: The smoothing parameter value has to be between 0 and 1", m_selectedSensor);
        m_smoothing->SetValue(value < 0.0 ? 0.0 : kMaximumSmoothing);
    }
    if (m_skeletonType->GetValue() > 0 && IsRunning() && m_context)
        m_context->SetSkeletonSmoothing(static_cast<float>(m_smoothing->GetValue()));
}

void CKinectExtractor::OnChangedParameter(const std::string& id)
{
    if (id == kKinectID) {
        m_selectedSensor = m_kinectID->GetValue();
        FireSignatureChanged();
    } else if (id == kImageFormat) {
        ReactToImageFormat();
    } else if (id == kCustomConfig) {
        if (m_customConfig->GetValue()) {
            DeclareCustomPath("");
        } else {
            RemoveParameter(kCustomPath);
            m_customPath = nullptr;
        }
        FireSignatureChanged();
    } else if (id == kRecordStreams) {
        ReactToRecording();
        FireSignatureChanged();
    } else if (id == kImageOutput) {
        const bool infrared = m_imageOutput->GetValue() == kInfraredOutput;
        DeclareImageOutput(infrared);
        DeclareImageFormat(infrared);
        m_imageFormat->SetValue(kFormatVGA);
        FireSignatureChanged();
    } else if (id == kMotorAngle) {
        if (m_motorOpen && IsRunning())
            SetMotorTilt(m_motorAngle->GetValue());
    } else if (id == kUpdateDevicesList) {
        UpdateDevicesList();
        FireSignatureChanged();
    } else if (id == kGlobalMirror) {
        if (m_context)
            m_context->SetGlobalMirror(m_globalMirror->GetValue());
    } else if (id == kSkeletonTypeID) {
        EnableParameter(kOutputBlobID, m_skeletonType->GetValue() != 0);
        FireSignatureChanged();
    } else if (id == kSmoothingID) {
        ReactToSmoothing();
    }
}

// ---- Life ----------------------------------------------------------------------------------

bool CKinectExtractor::CreateDeviceNode()
{
    const std::int32_t devices = m_context->CountDevices();
    if (m_selectedSensor >= 1 && m_selectedSensor <= devices) {
        NotifyDebug("Kinect %d: Creating device node...\n", m_selectedSensor);
        const Status created =
            m_context->CreateDevice(m_selectedSensor - 1, "Kinect_" + std::to_string(m_selectedSensor));
        if (created != kStatusOK) {
            NotifyError("Kinect %d: Error: creating device node failed. Reason: %s", m_selectedSensor,
                        m_context->StatusText(created).c_str());
            return false;
        }
    }
    if (devices == 0)
        NotifyError("No device found!\n\n");
    if (devices < m_kinectID->GetValue()) {
        NotifyError("Error: Not enough devices connected!\nPlease check devices connections or 'Connected Kinects' "
                    "parameter\n\n");
        return false;
    }
    return true;
}

bool CKinectExtractor::CreateMapGenerator(NodeType type, const MapMode& wanted)
{
    struct Texts {
        const char* connecting;
        const char* creating;
        const char* setting;
        const char* unsupported;
    };
    static constexpr Texts kDepth = {
        "Kinect %d: connecting depth generator\n", "Kinect %d Error: creating depth generator failed: %s\n",
        "Kinect %d Error: setting parameters for depth generator failed: %s\n",
        "Kinect %d Error: requested depth map resolution %dx%d @%d FPS is not supported\nSupported values are:\n"};
    static constexpr Texts kInfrared = {
        "Kinect %d: connecting ir generator\n", "Kinect %d Error: creating ir generator failed: %s\n",
        "Kinect %d Error: setting parameters for ir generator failed: %s\n",
        "Kinect %d Error: requested ir map resolution %dx%d @%d FPS is not supported\nSupported values are:\n"};
    static constexpr Texts kImage = {
        "Kinect %d: connecting image generator\n", "Kinect %d Error: creating image generator failed: %s\n",
        "Kinect %d Error: setting parameters for image generator failed: %s\n",
        "Kinect %d Error: requested image resolution %dx%d @%d FPS is not supported\nSupported values are:\n"};
    const Texts& texts = type == NodeType::kDepth ? kDepth : type == NodeType::kInfrared ? kInfrared : kImage;
    NotifyDebug(texts.connecting, m_selectedSensor);
    std::vector<MapMode> supported;
    const Status created = m_context->CreateMapGenerator(type, &supported);
    if (created != kStatusOK) {
        NotifyError(texts.creating, m_selectedSensor, m_context->StatusText(created).c_str());
        return false;
    }
    if (std::find(supported.begin(), supported.end(), wanted) == supported.end()) {
        NotifyError(texts.unsupported, m_selectedSensor, wanted.width, wanted.height, wanted.fps);
        for (const MapMode& mode : supported)
            NotifyError("\t%dx%d @%d FPS\n", mode.width, mode.height, mode.fps);
        return false;
    }
    const Status set = m_context->SetMapMode(type, wanted);
    if (set != kStatusOK) {
        NotifyError(texts.setting, m_selectedSensor, m_context->StatusText(set).c_str());
        return false;
    }
    return true;
}

bool CKinectExtractor::CreateUserGenerator()
{
    // Users are asked for only with a skeleton type: a plain depth and image
    // capture runs without user middleware.
    if (m_skeletonType->GetValue() == 0)
        return true;
    const std::int32_t candidates = m_context->CountUserGenerators();
    if (candidates == 0) {
        NotifyError("No user generator found.\n");
        return false;
    }
    NotifyDebug("Kinect %d: Connecting user generator\n", m_selectedSensor);
    for (std::int32_t i = 0; i < candidates; ++i) {
        const Status created = m_context->CreateUserGenerator(i);
        if (created == kStatusOK)
            return true;
        NotifyError("Kinect %d Error: creating user generator failed: %s\n", m_selectedSensor,
                    m_context->StatusText(created).c_str());
    }
    NotifyError("Kinect %d Error: user generator doesn't support skeleton\n", m_selectedSensor);
    return false;
}

bool CKinectExtractor::OpenContext()
{
    Status status = kStatusOK;
    m_context = OpenSensorContext(&status);
    if (!m_context) {
        NotifyError("Error: error initializing Kinect: %s\n", SensorStatusText(status).c_str());
        return false;
    }
    m_userGenerator = m_context.get();
    m_noticeSensor = m_selectedSensor;
    m_context->SetGlobalMirror(m_globalMirror->GetValue());
    if (!CreateDeviceNode() || !CreateMapGenerator(NodeType::kDepth, {kVGAWidth, kVGAHeight, kVGARate}))
        return false;
    const bool infrared = m_imageOutput->GetValue() == kInfraredOutput;
    const MapMode image{m_imageWidth, m_imageHeight, m_imageRate};
    if (!CreateMapGenerator(infrared ? NodeType::kInfrared : NodeType::kImage, image))
        return false;
    if (!CreateUserGenerator())
        return false;
    SetUpUserGenerator();
    // The depth map in the image's coordinates, where the sensor offers it.
    if (!infrared && m_alignDepth->GetValue())
        m_context->AlignDepthToImage();
    if (m_recordStreams->GetValue()) {
        m_context->SetRecordingOwner(this, GetBlockName());
        RecorderFailure failure;
        const Status recording = m_context->RecordTo(m_recordPath ? m_recordPath->GetValue() : "",
                                                     infrared ? NodeType::kInfrared : NodeType::kImage, &failure);
        if (recording != kStatusOK) {
            const char* text = failure.step == RecorderStep::kDestination
                                   ? "Kinect %d Error: setting recorder destination failed: %s\n"
                               : failure.step == RecorderStep::kAddNode
                                   ? "Kinect %d Error: adding the streams to the recording failed: %s\n"
                                   : "Kinect %d Error: creating recorder failed: %s\n";
            NotifyError(text, m_selectedSensor, failure.reason.c_str());
            return false;
        }
        TellRecording();
    }
    return true;
}

void CKinectExtractor::TellRecording()
{
    if (!m_context)
        return;
    if (const std::string failure = m_context->TakeRecordingFailure(); !failure.empty())
        NotifyError("Kinect %d Error: %s\n", m_selectedSensor, failure.c_str());
    for (const std::string& notice : m_context->TakeRecordingNotices())
        NotifyWarning("Kinect %d: %s.\n", m_selectedSensor, notice.c_str());
}

bool CKinectExtractor::InitOutputs()
{
    try {
        const bool infrared = m_imageOutput->GetValue() == kInfraredOutput;
        counted<IBaseImageInitInfo> depth = NewInitInfo<IBaseImageInitInfo>("base", "image");
        depth->SetColorModel(COLOR_MODEL_BW);
        depth->SetPixelModel(PIXEL_MODEL_16U);
        depth->SetWidth(kVGAWidth);
        depth->SetHeight(kVGAHeight);
        counted<IBaseImageInitInfo> image = NewInitInfo<IBaseImageInitInfo>("base", "image");
        image->SetColorModel(infrared ? COLOR_MODEL_BW : COLOR_MODEL_RGB);
        image->SetPixelModel(infrared ? PIXEL_MODEL_16U : PIXEL_MODEL_8U);
        image->SetWidth(infrared ? kVGAWidth : m_imageWidth);
        image->SetHeight(infrared ? kVGAHeight : m_imageHeight);
        m_image = GetOutputDatatype<IImage>(kImageOutputPin);
        m_image->Init(image.get());
        m_depthMap = GetOutputDatatype<IImage>(kMapOutput);
        m_depthMap->Init(depth.get());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    m_image = m_depthMap = nullptr;
    return false;
}

bool CKinectExtractor::OnInit()
{
    CloseMotor();
    m_context.reset();
    if (m_kinectID->GetValue() == 0) {
        NotifyError("No detected Kinect or bad 'Kinect Id' parameter setting \n");
        return false;
    }
    const bool infrared = m_imageOutput->GetValue() == kInfraredOutput;
    if (!infrared && m_imageFormat->GetValue() == kFormatSXGA) {
        m_imageWidth = kSXGAWidth;
        m_imageHeight = kSXGAHeight;
        m_imageRate = kSXGARate;
    } else {
        m_imageWidth = kVGAWidth;
        m_imageHeight = kVGAHeight;
        m_imageRate = kVGARate;
    }
    if (!InitOutputs() || !InitUsers(kUsersOutput, kVGAWidth, kVGAHeight) || !ConnectMotor())
        return false;
    SetMotorMode(kModeInit);
    SetMotorTilt(m_motorAngle->GetValue());
    return OpenContext();
}

bool CKinectExtractor::StartGenerating(NodeType type, const char* failure)
{
    const Status started = m_context->StartGenerating(type);
    if (started != kStatusOK) {
        NotifyError(failure, m_selectedSensor, m_context->StatusText(started).c_str());
        return false;
    }
    return true;
}

bool CKinectExtractor::OnStart()
{
    m_noticeSensor = m_selectedSensor;
    m_lastDepthFrame = 0;
    m_dropped.Reset();
    const bool users = m_skeletonType->GetValue() != 0;
    if (users) {
        m_context->SetUserNotices(this);
        m_context->SetNewDataListener(NodeType::kUser, [this] { RequestActivation(); });
    } else {
        m_context->SetNewDataListener(NodeType::kDepth, [this] {
            if (m_skeletonType->GetValue() == 0)
                RequestActivation();
        });
    }
    if (!StartGenerating(NodeType::kDepth, "Kinect %d: Error, start generating depth map failed: %s\n"))
        return false;
    if (m_imageOutput->GetValue() == kInfraredOutput) {
        if (!StartGenerating(NodeType::kInfrared, "Kinect %d: Error, start generating infrared map failed: %s\n"))
            return false;
    } else if (!StartGenerating(NodeType::kImage, "Kinect %d: Error, start generating image failed: %s\n")) {
        return false;
    }
    if (users && !StartGenerating(NodeType::kUser, "Kinect %d: Error, start generating users failed: %s\n"))
        return false;
    SetMotorMode(kModeStart);
    return true;
}

void CKinectExtractor::CopyDepth(const MapView& depth)
{
    if (m_depthFormat->GetValue() <= 0 || !m_depthMap || !depth.pixels)
        return;
    const ROI_2D_INT region = MapRegion(depth, *m_depthMap);
    m_depthMap->SetRoi(region);
    CopyMapRows(*m_depthMap, depth.pixels, static_cast<std::size_t>(region.width) * 2,
             static_cast<std::size_t>(depth.xRes) * 2, region.height);
    Stamp(m_depthMap);
}

void CKinectExtractor::CopyImage()
{
    if (m_imageFormat->GetValue() <= 0 || !m_image)
        return;
    MapView map;
    if (m_imageOutput->GetValue() == kInfraredOutput) {
        if (!m_context->ReadMap(NodeType::kInfrared, &map) || !map.pixels)
            return;
        // Widened in a copy: the generator's map stays as the sensor gave it.
        const auto* values = static_cast<const std::uint16_t*>(map.pixels);
        m_infrared.resize(static_cast<std::size_t>(map.xRes) * static_cast<std::size_t>(map.yRes));
        WidenInfrared(values, m_infrared.data(), m_infrared.size(), map.bitDepth);
        map.pixels = m_infrared.data();
        const ROI_2D_INT region = MapRegion(map, *m_image);
        m_image->SetRoi(region);
        CopyMapRows(*m_image, map.pixels, static_cast<std::size_t>(region.width) * 2,
                 static_cast<std::size_t>(map.xRes) * 2, region.height);
    } else {
        if (!m_context->ReadMap(NodeType::kImage, &map) || !map.pixels)
            return;
        const ROI_2D_INT region = MapRegion(map, *m_image);
        m_image->SetRoi(region);
        CopyMapRows(*m_image, map.pixels, static_cast<std::size_t>(region.width) * 3,
                 static_cast<std::size_t>(map.xRes) * 3, region.height);
    }
    Stamp(m_image);
}

bool CKinectExtractor::OnExecute()
{
    if (!m_context)
        return true;
    const Status updated = m_context->Update();
    if (updated != kStatusOK)
        NotifyError("Kinect %d Error: updating data failed: %s\n", m_selectedSensor,
                    m_context->StatusText(updated).c_str());
    TellRecording();
    MapView depth;
    if (m_context->ReadMap(NodeType::kDepth, &depth)) {
        // Frame ids the sensor gave (0: a sensor without them): a skipped
        // one is a frame no execution took.
        if (depth.frameID > m_lastDepthFrame + 1 && m_lastDepthFrame != 0)
            if (const std::int64_t say = m_dropped.Drop(static_cast<std::int64_t>(depth.frameID - m_lastDepthFrame - 1));
                say > 0)
                SayDropped(say);
        if (depth.frameID != 0)
            m_lastDepthFrame = depth.frameID;
        CopyDepth(depth);
    }
    CopyImage();
    if (m_skeletonType->GetValue() != 0 && m_users) {
        ReadUsers(*m_users, depth, m_depthMap->GetWidth(), m_depthMap->GetHeight());
        if (!m_users->IsEmpty())
            Stamp(m_users);
    }
    return true;
}

// ---- Users ---------------------------------------------------------------------------------

bool CKinectExtractor::LoadCustomCalibration(std::uint16_t user)
{
    if (!m_customConfig->GetValue() || !m_customPath)
        return false;
    const std::string path = m_customPath->GetValue();
    NotifyDebug("Kinect %d: Loading Custom Calibration for user %d\n", m_noticeSensor, user);
    NotifyDebug("Kinect %d: Loading %s\n", m_noticeSensor, path.c_str());
    // The middleware opens the file by name: only a regular file reaches
    // it, never a folder or a FIFO it would wait on.
    const bool regular = tqc::CheckRegularFile(path.c_str());
    const Status loaded = regular ? m_context->LoadCalibration(user, path) : kStatusLibraryMissing;
    if (!regular)
        NotifyDebug("Kinect %d: Load custom calibration for user %d failed: %s\n", m_noticeSensor, user,
                    tqc::RegularFileFailureText(path).c_str());
    if (loaded == kStatusOK) {
        NotifyDebug("Kinect %d: Custom calibration for user %d loaded from file\n", m_noticeSensor, user);
        m_context->RequestCalibration(user, false);
        m_context->StartTracking(user);
        return true;
    }
    if (regular)
        NotifyDebug("Kinect %d: Load custom calibration for user %d failed: %s\n", m_noticeSensor, user,
                    m_context->StatusText(loaded).c_str());
    return false;
}

bool CKinectExtractor::MirroredLabels() const { return m_globalMirror->GetValue(); }

void CKinectExtractor::SayDropped(std::int64_t count)
{
    // The sensor keeps one frame of each generator.
    NotifyWarning("%s", DroppedFramesText("Kinect " + std::to_string(m_noticeSensor), "frames", count,
                                          m_dropped.Total(), 1)
                            .c_str());
}

void CKinectExtractor::OnStop()
{
    if (const std::int64_t unsaid = m_dropped.TakeUnsaid(); unsaid > 0)
        SayDropped(unsaid);
    if (m_context) {
        m_context->StopGeneratingAll();
        m_context->EndRecording();
        TellRecording();
        m_context->SetUserNotices(nullptr);
        m_context->SetNewDataListener(NodeType::kUser, nullptr);
        m_context->SetNewDataListener(NodeType::kDepth, nullptr);
    }
    CloseMotor();
}

void CKinectExtractor::OnDone()
{
    CloseMotor();
    ClearUsers();
    m_context.reset();
}

}  // namespace Qev::openni
