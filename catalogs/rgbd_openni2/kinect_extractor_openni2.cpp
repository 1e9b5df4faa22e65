#include "catalogs/rgbd_openni2/kinect_extractor_openni2.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "catalogs/rgbd_openni2/openni2_texts.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IImageInitInfo.h"
#include "qev/IInitInfos.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/combo_parameters.h"

namespace Qev::openni2 {

namespace {

constexpr const char* kUpdateDevicesList = "Update_Devices_List";
constexpr const char* kKinectID = "Kinect_ID";
constexpr const char* kDepthFormat = "Depth_Format";
constexpr const char* kDepthSize = "Depth_Size";
constexpr const char* kDepthFps = "Depth_FPS";
constexpr const char* kImageOutput = "Image_Output";
constexpr const char* kImageFormat = "Image_Format";
constexpr const char* kImageSize = "Image_Size";
constexpr const char* kImageFps = "Image_FPS";
constexpr const char* kGlobalMirror = "GlobalMirror";
constexpr const char* kAlign = "Align_Depth_Map_to_Image";
constexpr const char* kNumberOfUsers = "Number_Of_Users";
constexpr const char* kSkeletonType = "Skeleton_Type";
constexpr const char* kOutputBlob = "Output_Blob";
constexpr const char* kConfidenceThreshold = "Confidence_Threshold";
constexpr const char* kSkeletonSmoothing = "SkeletonSmoothing";
constexpr const char* kRecordCapturedStreams = "RecordCapturedStreams";
constexpr const char* kRecordPath = "Record_Path";
constexpr const char* kAutoStartRecording = "AutoStart_Recording";
constexpr const char* kStartRecording = "Start_Recording";
constexpr const char* kStopRecording = "Stop_Recording";
constexpr const char* kRecordFilter = "Oni files (*.oni)|*.oni||";
constexpr bool kDefaultAutoStartRecording = true;

constexpr const char* kUsersOutput = "Users_1";
constexpr const char* kImageOutputPin = "Image_1";
constexpr const char* kMapOutput = "Map_1";

constexpr const char* kNoDeviceFound = "No Device Found";
constexpr const char* kDevicesDescription =
    "The ID of the connected Device\nWarning: if more than one Device is used ensure that the Kinects are connected "
    "on different usb buses\n";
constexpr const char* kNoDeviceDescription =
    "The ID of the connected Device\nWarning: if more than one Device is used ensure that the they are connected on "
    "different usb buses\n";

constexpr const char* kImageFormatName = "Image Format";
constexpr const char* kImageFormatDescription = "The format of the image generated";
const std::vector<std::string> kImageFormatItems = {"Don't Capture Image", "Grayscale 16bit", "Grayscale 8bit",
                                                    "Jpeg",                "RGB 24 bit",      "YUV 422"};

// The module-wide OpenNI 2 and tracker initialisations that every extractor
// shares.
std::mutex g_instancesLock;
int g_openNI2Instances = 0;

pin_info Param(const char* id, const char* name, const char* description, bool runTime)
{
    return std::move(pin_info(id).name(name).description(description).design_time(true).run_time(runTime));
}

pin_info Combo(const char* id, const char* name, const char* description, const std::vector<std::string>& items,
               bool runTime)
{
    return std::move(ComboParameterInfo(id, name, description, items).design_time(true).run_time(runTime));
}

std::string OpenNIIniPath()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "OpenNI.ini").string();
}

// Whether the folder holds the OpenNI 2 library.
bool HoldsLibrary(const char* folder)
{
    std::error_code error;
    for (const char* name : {"libOpenNI2.so", "libOpenNI2.so.0"})
        if (std::filesystem::is_regular_file(std::filesystem::path(folder) / name, error))
            return true;
    return false;
}

}  // namespace

CKinectExtractorOpenNI2::CKinectExtractorOpenNI2(const OBJECT_CREATIONCTX* context)
    : CKinectExtractorOpenNI2(context, SystemOpenNI2Api())
{
}

CKinectExtractorOpenNI2::CKinectExtractorOpenNI2(const OBJECT_CREATIONCTX* context, OpenNI2Api& api,
                                                 TrackerLookup tracker)
    : COpenNI2UserBlock(context, api, tracker, true)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
    {
        std::lock_guard lock(g_instancesLock);
        if (g_openNI2Instances > 0) {
            ++g_openNI2Instances;
        } else {
            // A failed initialisation leaves the block without device
            // notices; its device list is what OpenNI then gives.
            if (m_api.Initialize(kApiVersion) != kStatusOK)
                return;
            g_openNI2Instances = 1;
        }
        m_initialized = true;
    }
    if (m_api.RegisterDeviceCallbacks(*this, &m_deviceCallbacks) != kStatusOK)
        m_deviceCallbacks = nullptr;
}

CKinectExtractorOpenNI2::~CKinectExtractorOpenNI2()
{
    ReleaseRun();
    // After this no notice reaches the block.
    if (m_deviceCallbacks)
        m_api.UnregisterDeviceCallbacks(m_deviceCallbacks);
    if (m_initialized) {
        std::lock_guard lock(g_instancesLock);
        if (--g_openNI2Instances == 0)
            m_api.Shutdown();
    }
}

std::vector<std::string> CKinectExtractorOpenNI2::DeviceUris() const
{
    std::lock_guard lock(m_devicesLock);
    return m_deviceUris;
}

// ---- Devices -------------------------------------------------------------------------------

bool CKinectExtractorOpenNI2::CheckOpenNI2Installation()
{
    // The library is found by the system's loader; the variable, when set,
    // must name a folder holding it.
    const char* redist = std::getenv("OPENNI2_REDIST");
    if (!redist) {
        if (m_api.Loaded())
            return true;
        NotifyError("OpenNiExtractor2.0 %s:\nOpenNi2 is not installed! \n", CurrentTimeText().c_str());
        return false;
    }
    if (HoldsLibrary(redist) || (m_api.Loaded() && !*redist))
        return true;
    NotifyError("OpenNiExtractor2.0 %s:\nCould not find OpenNi files in the default path, please check OpenNi "
                "installation or edit %s file to point OpenNi redist folder\n",
                CurrentTimeText().c_str(), OpenNIIniPath().c_str());
    return false;
}

std::vector<std::string> CKinectExtractorOpenNI2::ListDevices()
{
    m_deviceUris.clear();
    CheckOpenNI2Installation();
    std::vector<DeviceEntry> devices;
    if (m_api.GetDeviceList(devices) != kStatusOK)
        devices.clear();
    std::vector<std::string> items;
    for (std::size_t k = 0; k < devices.size(); ++k) {
        items.push_back("Device " + std::to_string(k + 1) + ": " + devices[k].name + " - " + devices[k].uri);
        m_deviceUris.push_back(devices[k].uri);
    }
    return items;
}

void CKinectExtractorOpenNI2::BuildDeviceParameter()
{
    std::lock_guard lock(m_devicesLock);
    const std::vector<std::string> items = ListDevices();
    if (items.empty())
        m_kinectID = RegisterIntParameter(
            Combo(kKinectID, "Device ID", kNoDeviceDescription, {kNoDeviceFound}, false), 0);
    else
        m_kinectID = RegisterIntParameter(Combo(kKinectID, "Device ID", kDevicesDescription, items, false), 0);
}

void CKinectExtractorOpenNI2::UpdateDevicesList()
{
    std::lock_guard lock(m_devicesLock);
    const std::int32_t selected = m_kinectID->GetValue();
    const std::vector<std::string> items = ListDevices();
    const auto count = static_cast<std::int32_t>(items.size());
    if (IComboDatatypeLayout* combo = DevicesCombo()) {
        combo->SetItemCount(std::max(count, 1));
        combo->SetItem(0, kNoDeviceFound);
        for (std::int32_t k = 0; k < count; ++k)
            combo->SetItem(k, items[static_cast<std::size_t>(k)].c_str());
    }
    m_kinectID->SetValue(selected >= 0 && selected < count ? selected : 0);
}

IComboDatatypeLayout* CKinectExtractorOpenNI2::DevicesCombo() const
{
    // A block without a layout (a patch run by the console) has no items to
    // show, only the value to keep.
    try {
        return GetComboLayout(kKinectID);
    } catch (const IException&) {
        return nullptr;
    }
}

void CKinectExtractorOpenNI2::AnnounceDevicesList()
{
    auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher());
    std::lock_guard lock(m_devicesLock);
    IComboDatatypeLayout* combo = DevicesCombo();
    if (!events || !combo)
        return;
    events->FireComboItemsChanged(this, kKinectID, combo);
    NotifyParameterValueChanged(kKinectID, m_kinectID);
}

void CKinectExtractorOpenNI2::OnDeviceConnected(const DeviceEntry&)
{
    std::lock_guard lock(m_devicesLock);
    // Before the signature is declared there is no list to refresh.
    if (!m_kinectID)
        return;
    UpdateDevicesList();
    AnnounceDevicesList();
}

void CKinectExtractorOpenNI2::OnDeviceDisconnected(const DeviceEntry& device) { OnDeviceConnected(device); }

// ---- Signature -----------------------------------------------------------------------------

void CKinectExtractorOpenNI2::DeclareImagePins(bool infrared)
{
    if (infrared)
        RegisterOutput(pin_info(kImageOutputPin).name("Infrared_IrMap_1")
                           .description("The Infrared image generated by the sensor").image_type());
    else
        RegisterOutput(pin_info(kImageOutputPin).name("Webcam_Image_1")
                           .description("The image captured by the camera").image_type());
}

void CKinectExtractorOpenNI2::InitSignature()
{
    RegisterParameter(Param(kUpdateDevicesList, "Update Devices List", "Updates the list of connected Kinects", false)
                          .trigger_type());
    m_updateDevices = GetParameterDatatype<ITrigger>(kUpdateDevicesList);
    BuildDeviceParameter();
    m_selectedDevice = m_kinectID->GetValue();

    m_depthFormat = RegisterIntParameter(
        Combo(kDepthFormat, "Depth Format", "The format of the dpeth image generated",
              {"Don't Capture DepthMap", "100 UM depthmap", "1 mm depthmap", "Shift 9-2", "Shift 9-3"}, true),
        kDefaultDepthFormat);
    RegisterParameter(
        Param(kDepthSize, "Depth Resolution", "The Resolution of the depth image generated", false).size2d_int_type());
    m_depthSize = GetParameterDatatype<ISize2DInt>(kDepthSize);
    m_depthSize->SetValue(kDefaultWidth, kDefaultHeight);
    m_depthFps = RegisterIntParameter(Param(kDepthFps, "Depth FPS", "The FPS of the depth image generated", false),
                                      kDefaultFps);
    m_imageOutput = RegisterIntParameter(Combo(kImageOutput, "Image Output", "The type of output image to be processed",
                                               {"Webcam Image", "Infrared Image"}, false),
                                         0);
    m_imageFormat = RegisterIntParameter(
        Combo(kImageFormat, kImageFormatName, kImageFormatDescription, kImageFormatItems, true), kDefaultImageFormat);
    RegisterParameter(
        Param(kImageSize, "Image Resolution", "The Resolution of the image generated", false).size2d_int_type());
    m_imageSize = GetParameterDatatype<ISize2DInt>(kImageSize);
    m_imageSize->SetValue(kDefaultWidth, kDefaultHeight);
    m_imageFps = RegisterIntParameter(Param(kImageFps, "Image FPS", "The FPS of the image generated", false),
                                      kDefaultFps);
    m_mirror = RegisterBoolParameter(
        Param(kGlobalMirror, "Mirror", "Whether the imaged should be mirrored or not", true), true);
    m_align = RegisterBoolParameter(
        Param(kAlign, "Align Depth Map to Image",
              "Whether the coordinates in the depth map should match the coordinates of the color image.", false),
        false);
    pin_info users = Param(kNumberOfUsers, "Number Of Users", "The maximum number of users to be tracked", false);
    users.int_domain(true).lower_bound(1, true).upper_bound(kMaximumNumberOfUsers, true);
    users.bounds(BOUNDED_COUNT, kMaximumNumberOfUsers);
    m_numberOfUsers = RegisterIntParameter(users, kDefaultNumberOfUsers);
    m_skeletonType = RegisterIntParameter(
        Combo(kSkeletonType, "Skeleton Type", "The part of the body to be recognized",
              {"None", "Blob Only", "Full Body", "Upper Half", "Lower Half", "Head and Hands"}, true),
        kDefaultSkeletonType);
    m_outputBlob = RegisterBoolParameter(
        Param(kOutputBlob, "Blob Output", "Whether to output the users blob or not", true), true);
    pin_info confidence = Param(kConfidenceThreshold, "Confidence Threshold",
                                "The points of the user skeleton are written in the output only if the confidence "
                                "in their value is greater than this parameter.",
                                true);
    confidence.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_confidence = RegisterDoubleParameter(confidence, kDefaultConfidenceThreshold);
    pin_info smoothing = Param(kSkeletonSmoothing, "Skeleton Smoothing",
                               "Smoothing index used during tracking, bigger values imply less responsiveness", true);
    smoothing.double_domain(true).lower_bound(0.0, true).upper_bound(kMaximumSkeletonSmoothing, true);
    m_smoothing = RegisterDoubleParameter(smoothing, kDefaultSkeletonSmoothing);
    m_record = RegisterBoolParameter(
        Param(kRecordCapturedStreams, "Record captured data to file",
              "Whether the data captured by te sensore has to be saved to file or not.", false),
        false);
    m_savedDepthFormat = kDefaultDepthFormat;
    m_savedImageFormat = kDefaultImageFormat;

    RegisterKernelOutput(pin_info(kUsersOutput).name("Tracked_Users_1")
                             .description("Labeled set of tracked users.\n Use the Zidave Vari Dozivur block to "
                                          "extract the data from the labelled set"),
                         "labeled_set");
    DeclareImagePins(false);
    RegisterOutput(pin_info(kMapOutput).name("Depth_Map_1").description("The depthmap generated by the sensor")
                       .image_type());
}

void CKinectExtractorOpenNI2::CheckSignature()
{
    m_updateDevices = GetParameterDatatype<ITrigger>(kUpdateDevicesList);
    m_skeletonType = GetParameterDatatype<IInt>(kSkeletonType);
    m_numberOfUsers = GetParameterDatatype<IInt>(kNumberOfUsers);
    {
        std::lock_guard lock(m_devicesLock);
        m_kinectID = GetParameterDatatype<IInt>(kKinectID);
        UpdateDevicesList();
        m_selectedDevice = m_kinectID->GetValue();
    }
    m_imageFormat = GetParameterDatatype<IInt>(kImageFormat);
    m_imageSize = GetParameterDatatype<ISize2DInt>(kImageSize);
    m_imageFps = GetParameterDatatype<IInt>(kImageFps);
    m_depthFormat = GetParameterDatatype<IInt>(kDepthFormat);
    m_depthSize = GetParameterDatatype<ISize2DInt>(kDepthSize);
    m_depthFps = GetParameterDatatype<IInt>(kDepthFps);
    m_imageOutput = GetParameterDatatype<IInt>(kImageOutput);
    m_align = GetParameterDatatype<IBool>(kAlign);
    m_mirror = GetParameterDatatype<IBool>(kGlobalMirror);
    m_confidence = GetParameterDatatype<IDouble>(kConfidenceThreshold);
    m_record = GetParameterDatatype<IBool>(kRecordCapturedStreams);
    if (m_record->GetValue()) {
        m_recordPath = GetParameterDatatype<IString>(kRecordPath);
        m_autoStartRecording = GetParameterDatatype<IBool>(kAutoStartRecording);
        m_startRecording = GetParameterDatatype<ITrigger>(kStartRecording);
        m_stopRecording = GetParameterDatatype<ITrigger>(kStopRecording);
    }
    m_smoothing = GetParameterDatatype<IDouble>(kSkeletonSmoothing);
    m_outputBlob = GetParameterDatatype<IBool>(kOutputBlob);
    m_savedDepthFormat = m_depthFormat->GetValue();
    m_savedImageFormat = m_imageFormat->GetValue();
    GetOutputSignature(kImageOutputPin);
    GetOutputSignature(kMapOutput);
    GetOutputSignature(kUsersOutput);
}

void CKinectExtractorOpenNI2::DoneSignature()
{
    std::lock_guard lock(m_devicesLock);
    m_updateDevices = nullptr;
    m_skeletonType = m_depthFormat = m_depthFps = m_imageFormat = m_imageFps = m_imageOutput = nullptr;
    m_depthSize = m_imageSize = nullptr;
    m_align = m_mirror = m_outputBlob = m_record = nullptr;
    m_confidence = m_smoothing = nullptr;
    m_numberOfUsers = m_kinectID = nullptr;
    m_recordPath = nullptr;
    m_autoStartRecording = nullptr;
    m_startRecording = m_stopRecording = nullptr;
}

void CKinectExtractorOpenNI2::DeclareRecordingParameters()
{
    pin_info path = Param(kRecordPath, "Recording File Path", "This parameter is used to set the path of the recording file",
                          true);
    path.filename(true).save_mode(true).filter(kRecordFilter);
    m_recordPath = RegisterStringParameter(path, "");
    m_autoStartRecording = RegisterBoolParameter(
        Param(kAutoStartRecording, "Automatically Start Recording", "Starts automatically the recording of the video streams",
              false),
        kDefaultAutoStartRecording);
    RegisterParameter(Param(kStartRecording, "Start Recording", "Starts the recording of the video streams", true)
                          .trigger_type());
    m_startRecording = GetParameterDatatype<ITrigger>(kStartRecording);
    RegisterParameter(Param(kStopRecording, "Stop Recording", "Stops the recording of the video streams", true)
                          .trigger_type());
    m_stopRecording = GetParameterDatatype<ITrigger>(kStopRecording);
    m_autoStartRecording->SetValue(true);
}

void CKinectExtractorOpenNI2::RemoveRecordingParameters()
{
    for (const char* id : {kRecordPath, kStartRecording, kStopRecording, kAutoStartRecording})
        RemoveParameter(id);
    m_recordPath = nullptr;
    m_autoStartRecording = nullptr;
    m_startRecording = m_stopRecording = nullptr;
}

void CKinectExtractorOpenNI2::RefuseFormatChange(const char* id, IInt* parameter, std::int32_t& saved, bool depth)
{
    const std::int32_t value = parameter->GetValue();
    if (!IsRunning()) {
        saved = value;
        return;
    }
    if (value != 0 && value != saved) {
        const int format = depth ? DepthPixelFormat(saved) : ImagePixelFormat(saved);
        if (depth)
            NotifyWarning("DepthMap Initialized with %s pixel format.\nTo change the format please stop the patch\n",
                          PixelFormatName(format));
        else
            NotifyWarning("Image Initialized with %s pixel format.\nTo change the format please stop the patch\n",
                          PixelFormatName(format));
        parameter->SetValue(saved);
        NotifyParameterValueChanged(id, parameter);
    }
}

void CKinectExtractorOpenNI2::KeepSmoothingInRange()
{
    if (BringSmoothingIntoRange())
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d: The smoothing parameter value has to be between 0 and 1",
                    CurrentTimeText().c_str(), m_selectedDevice + 1);
}

void CKinectExtractorOpenNI2::OnChangedParameter(const std::string& id)
{
    if (id == kRecordCapturedStreams) {
        if (m_record->GetValue())
            DeclareRecordingParameters();
        else
            RemoveRecordingParameters();
        FireSignatureChanged();
    } else if (id == kRecordPath) {
        if (IsRunning())
            ChangeRecordPath();
    } else if (id == kStartRecording) {
        if (m_record->GetValue())
            StartRecorder();
    } else if (id == kStopRecording) {
        if (m_recorder)
            m_api.RecorderStop(m_recorder);
        m_recorderRunning = false;
    } else if (id == kKinectID) {
        std::lock_guard lock(m_devicesLock);
        m_selectedDevice = m_kinectID->GetValue();
    } else if (id == kDepthFormat) {
        RefuseFormatChange(kDepthFormat, m_depthFormat, m_savedDepthFormat, true);
    } else if (id == kImageFormat) {
        RefuseFormatChange(kImageFormat, m_imageFormat, m_savedImageFormat, false);
    } else if (id == kImageOutput) {
        const bool infrared = m_imageOutput->GetValue() == 1;
        DeclareImagePins(infrared);
        std::vector<std::string> items = kImageFormatItems;
        if (infrared)
            items[0] = "Don't Capture Infrared Image";
        m_imageFormat =
            RegisterIntParameter(Combo(kImageFormat, kImageFormatName, kImageFormatDescription, items, true),
                                 infrared ? kInfraredImageFormat : kDefaultImageFormat);
        m_savedImageFormat = m_imageFormat->GetValue();
        FireSignatureChanged();
    } else if (id == kUpdateDevicesList) {
        std::lock_guard lock(m_devicesLock);
        UpdateDevicesList();
        AnnounceDevicesList();
    } else if (id == kSkeletonType) {
        EnableParameter(kOutputBlob, m_skeletonType->GetValue() != 0);
    } else if (id == kSkeletonSmoothing) {
        KeepSmoothingInRange();
        if (m_userTracker &&
            m_tracker->SetSmoothing(m_userTracker, static_cast<float>(m_smoothing->GetValue())) != kStatusOK)
            NotifyWarning("Device %d Error: setting smoothing failed failed\n", m_selectedDevice + 1);
    }
}

}  // namespace Qev::openni2

namespace Qev::openni2 {

// ---- Run-time set-up -----------------------------------------------------------------------

std::string CKinectExtractorOpenNI2::UserNoticeSource() const
{
    return "Device " + std::to_string(m_selectedDevice + 1);
}

std::string CKinectExtractorOpenNI2::FramesSource() const
{
    return "OpenNiExtractor2.0 Device " + std::to_string(m_selectedDevice + 1);
}

std::string CKinectExtractorOpenNI2::ErrorPrefix() const
{
    return "OpenNiExtractor2.0 " + CurrentTimeText() + ":\n";
}

bool CKinectExtractorOpenNI2::CheckNiTE2Installation()
{
    if (m_trackerLookup && m_trackerLookup())
        return true;
    NotifyError("OpenNiExtractor2.0 %s:\nNiTE2 is not installed! \n", CurrentTimeText().c_str());
    return false;
}

bool CKinectExtractorOpenNI2::ConnectStream(int sensorType, const VideoMode& mode,
                                            OpenNI2Api::StreamHandle& stream)
{
    const int device = m_selectedDevice + 1;
    const char* time = nullptr;
    const std::string now = CurrentTimeText();
    time = now.c_str();
    if (m_api.DeviceCreateStream(m_device, sensorType, &stream) != kStatusOK || !stream) {
        stream = nullptr;
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d error: creating the stream failed: %s\n", time, device,
                    m_api.GetExtendedError().c_str());
        return false;
    }
    const std::vector<VideoMode> modes = m_api.StreamVideoModes(stream);
    bool found = false;
    for (const VideoMode& supported : modes)
        found = found || supported == mode;
    if (!found) {
        const char* format = PixelFormatName(mode.pixelFormat);
        if (sensorType == kSensorDepth)
            NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: depth with resolution %dx%d @%d FPS pixelformat: %s "
                        "is not supported\nSupported values are:\n",
                        time, device, mode.width, mode.height, mode.fps, format);
        else if (sensorType == kSensorInfrared)
            NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: requested ir with resolution %dx%d @%d FPS with "
                        "pixel Format %s is not supported\nSupported values are:\n",
                        time, device, mode.width, mode.height, mode.fps, format);
        else
            NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: image with resolution %dx%d @%d FPS with pixel "
                        "Format %s is not supported\nSupported values are:\n",
                        time, device, mode.width, mode.height, mode.fps, format);
        for (const VideoMode& supported : modes)
            NotifyError("\t%dx%d @%d FPS Pixel format %s\n", supported.width, supported.height, supported.fps,
                        PixelFormatName(supported.pixelFormat));
        return false;
    }
    // A device with one mode may refuse to be set to the mode it is in.
    VideoMode current;
    const bool already = m_api.StreamGetVideoMode(stream, current) == kStatusOK && current == mode;
    const int status = already ? kStatusOK : m_api.StreamSetVideoMode(stream, mode);
    if (status != kStatusOK) {
        if (sensorType == kSensorDepth)
            NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: setting parameters for depth stream failed\n", time,
                        device);
        else if (sensorType == kSensorInfrared)
            NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: setting parameters for ir stream failed, %s\n",
                        time, device, StatusText(status));
        else
            NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: setting parameters for color stream failed\n", time,
                        device);
        return false;
    }
    const int mirrored = m_api.StreamSetMirroring(stream, m_mirror->GetValue());
    if (mirrored != kStatusOK) {
        if (sensorType == kSensorDepth)
            NotifyWarning("Device %d Error: setting mirroring parameter for depth stream failed: %s\n", device,
                          StatusText(mirrored));
        else
            NotifyWarning("Device %d Error: setting mirroring parameter for video stream failed: %s\n", device,
                          StatusText(mirrored));
    }
    return true;
}

// ---- Recording -----------------------------------------------------------------------------

bool CKinectExtractorOpenNI2::CreateRecorder(const std::string& path, OpenNI2Api::RecorderHandle* recorder,
                                             std::unique_ptr<tqc::RecordingFile>& file)
{
    *recorder = nullptr;
    file = std::make_unique<tqc::RecordingFile>();
    file->SetOwner(this, GetBlockName());
    // An empty name is refused here: the library's own refusal of it now and
    // then joins a thread it never started and ends the process. A new name
    // is recorded under itself, an existing file beside it, which it replaces
    // when the recording ends.
    if (path.empty()) {
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: creating recorder failed: no file is named (%s is "
                    "empty)\n",
                    CurrentTimeText().c_str(), m_selectedDevice + 1, kRecordPath);
        file.reset();
        return false;
    }
    if (!file->Prepare(path)) {
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: creating recorder failed: %s\n",
                    CurrentTimeText().c_str(), m_selectedDevice + 1, file->Failure().c_str());
        file.reset();
        return false;
    }
    if (const std::string notice = file->TakeNotice(); !notice.empty())
        NotifyWarning("OpenNiExtractor2.0 %s:\nDevice %d %s.\n", CurrentTimeText().c_str(), m_selectedDevice + 1,
                      notice.c_str());
    const int status = m_api.RecorderCreate(file->WrittenName(), recorder);
    if (status == kStatusOK && *recorder)
        return true;
    NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: creating recorder failed: %s\n", CurrentTimeText().c_str(),
                m_selectedDevice + 1, StatusText(status));
    *recorder = nullptr;
    file->Discard();
    file.reset();
    return false;
}

void CKinectExtractorOpenNI2::KeepRecordingCounts()
{
    // The library writes the frame counts of a recording only at its end: a
    // process that dies would leave a recording that claims no frames. They
    // are put in from the first frame, then at least twice a second while it
    // records.
    if (!m_recordingFile || !m_recordingFile->IsOpen())
        return;
    const bool due = m_recordingFile->CheckpointDue();
    if (!due && (m_everyNodeCounted || !m_recorderRunning))
        return;
    if (!m_countsStarted)
        m_recordingCounts.Restart(m_recordingFile->WrittenName());
    m_countsStarted = true;
    m_recordingCounts.Update();
    // A frame more in the file: a record of the take (it replaces a file
    // only holding one).
    if (m_recordingCounts.AllFrames() > m_framesInFile) {
        m_framesInFile = m_recordingCounts.AllFrames();
        m_recordingFile->MarkWhole();
    }
    m_everyNodeCounted = m_recordingCounts.EveryNodeHasFrames();
    if (!due)
        return;
    // The library says nothing of a write the system refuses: a recording
    // that does not grow from one checkpoint to the next while it records and
    // frames come is one.
    const bool grew = m_recordingCounts.Size() != m_checkpointSize;
    m_checkpointSize = m_recordingCounts.Size();
    if (m_recorderRunning && !grew && !m_recordingFile->Failed()) {
        // Why, before the cut gives room back.
        const std::string refusal = m_recordingCounts.Refusal();
        m_recordingCounts.CutToWhole();
        m_recordingFile->Fail(refusal);
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: %s\n", CurrentTimeText().c_str(), m_selectedDevice + 1,
                    m_recordingFile->TakeReport().c_str());
    }
}

void CKinectExtractorOpenNI2::EndRecorder()
{
    // The frames so far counted, for a take ended before a checkpoint.
    if (m_recorderRunning && m_recordingFile && m_recordingFile->IsOpen() && !m_recordingFile->Failed() &&
        m_recordingFile->RecordsOnDisk() == 0) {
        if (!m_countsStarted)
            m_recordingCounts.Restart(m_recordingFile->WrittenName());
        m_recordingCounts.Update();
        if (m_recordingCounts.AllFrames() > 0)
            m_recordingFile->MarkWhole();
    }
    // The library puts its own counts in when the recorder goes.
    m_countsStarted = false;
    m_recorderRunning = false;
    m_framesInFile = 0;
    m_checkpointSize = -1;
    m_everyNodeCounted = false;
    if (m_recorder)
        m_api.RecorderDestroy(&m_recorder);
    std::unique_ptr<tqc::RecordingFile> file = std::move(m_recordingFile);
    // A recording whose writes were refused: the counts the library put in
    // at its end claim frames that never reached the file.
    if (file && file->IsOpen() && file->Failed()) {
        m_recordingCounts.Restart(file->WrittenName());
        m_recordingCounts.Update();
        m_recordingCounts.CutToWhole();
    }
    if (file && file->IsOpen() && !file->Finish())
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: the recording could not be saved as %s: %s\n",
                    CurrentTimeText().c_str(), m_selectedDevice + 1, m_recordingPath.c_str(),
                    file->Failure().c_str());
    if (const std::string notice = file ? file->TakeNotice() : std::string(); !notice.empty())
        NotifyWarning("OpenNiExtractor2.0 %s:\nDevice %d %s.\n", CurrentTimeText().c_str(), m_selectedDevice + 1,
                      notice.c_str());
    m_recordingPath.clear();
}

void CKinectExtractorOpenNI2::AttachStreams(OpenNI2Api::RecorderHandle recorder, bool reported)
{
    struct Attachment {
        bool wanted;
        OpenNI2Api::StreamHandle stream;
        const char* failure;
    };
    for (const Attachment& a :
         {Attachment{m_savedDepthFormat != 0, m_depthStream,
                     "OpenNiExtractor2.0 %s:\nDevice %d Error attaching depth stream: %s\n"},
          Attachment{m_savedImageFormat != 0, m_imageStream,
                     "OpenNiExtractor2.0 %s:\nDevice %d Error attaching video stream: %s\n"}}) {
        if (!a.wanted || !a.stream)
            continue;
        const int status = m_api.RecorderAttachStream(recorder, a.stream);
        if (status != kStatusOK && reported)
            NotifyError(a.failure, CurrentTimeText().c_str(), m_selectedDevice + 1, StatusText(status));
    }
}

void CKinectExtractorOpenNI2::StartRecorder()
{
    if (!m_recorder) {
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error starting the recorder: recording required but the "
                    "recorder is not properly initialized\n",
                    CurrentTimeText().c_str(), m_selectedDevice + 1);
        return;
    }
    const int status = m_api.RecorderStart(m_recorder);
    m_recorderRunning = status == kStatusOK;
    if (status != kStatusOK)
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error starting the recorder: %s\n", CurrentTimeText().c_str(),
                    m_selectedDevice + 1, StatusText(status));
}

void CKinectExtractorOpenNI2::ChangeRecordPath()
{
    // The recorder of the old file goes only once the new one exists: a
    // path that cannot be recorded to is reported and the recording goes on
    // into the old file.
    OpenNI2Api::RecorderHandle fresh = nullptr;
    std::unique_ptr<tqc::RecordingFile> freshFile;
    const std::string path = m_recordPath ? m_recordPath->GetValue() : std::string();
    if (!m_recordPath)
        return;
    if (!m_recordingName.Hold(path, this, GetBlockName())) {
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: creating recorder failed: %s\n",
                    CurrentTimeText().c_str(), m_selectedDevice + 1, m_recordingName.Refusal().c_str());
        m_recordingName.Hold(m_recordingPath, this, GetBlockName());
        return;
    }
    if (!CreateRecorder(path, &fresh, freshFile)) {
        m_recordingName.Hold(m_recordingPath, this, GetBlockName());
        return;
    }
    if (m_recorder)
        m_api.RecorderStop(m_recorder);
    EndRecorder();
    m_recorder = fresh;
    m_recordingFile = std::move(freshFile);
    m_recordingPath = path;
    AttachStreams(m_recorder, true);
    if (m_record->GetValue() && m_autoStartRecording && m_autoStartRecording->GetValue())
        StartRecorder();
}

bool CKinectExtractorOpenNI2::OnInit()
{
    const bool tracking = m_skeletonType->GetValue() != 0;
    if (!CheckOpenNI2Installation() || (tracking && !CheckNiTE2Installation()))
        return false;
    // The extractor decodes no JPEG frame: a stream of them would give no
    // picture, so the stream runs in the default format of its kind.
    if (ImagePixelFormat(m_imageFormat->GetValue()) == kPixelFormatJpeg)
        ReplaceStoredValue<IInt>(kImageFormat,
                                 m_imageOutput->GetValue() == 1 ? kInfraredImageFormat : kDefaultImageFormat,
                                 "JPEG frames are not decoded");
    m_savedImageFormat = m_imageFormat->GetValue();
    m_savedDepthFormat = m_depthFormat->GetValue();
    // A stored patch without the parameter's domain may hold any value.
    KeepSmoothingInRange();
    const VideoMode depthMode{DepthPixelFormat(m_savedDepthFormat), m_depthSize->GetWidth(), m_depthSize->GetHeight(),
                              m_depthFps->GetValue()};
    const VideoMode imageMode{ImagePixelFormat(m_savedImageFormat), m_imageSize->GetWidth(), m_imageSize->GetHeight(),
                              m_imageFps->GetValue()};
    const std::string time = CurrentTimeText();
    const int device = m_selectedDevice + 1;
    try {
        if (m_savedDepthFormat != 0)
            InitImages(kMapOutput, COLOR_MODEL_BW, PIXEL_MODEL_16U, depthMode.width, depthMode.height,
                       depthMode.fps, m_depthListener, m_depthOutput);
        if (m_savedImageFormat != 0) {
            std::int32_t colour = COLOR_MODEL_RGB, pixel = PIXEL_MODEL_8U;
            switch (imageMode.pixelFormat) {
            case kPixelFormatGray16: colour = COLOR_MODEL_BW, pixel = PIXEL_MODEL_16U; break;
            case kPixelFormatGray8: colour = COLOR_MODEL_BW; break;
            case kPixelFormatYuv422: colour = COLOR_MODEL_YUVA; break;
            default: break;
            }
            InitImages(kImageOutputPin, colour, pixel, imageMode.width, imageMode.height, imageMode.fps,
                       m_imageListener, m_imageOutputImage);
        }
        InitUsers(depthMode.width, depthMode.height);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }

    if (tracking && !AcquireTracker(ErrorPrefix()))
        return false;

    std::string uri;
    {
        std::lock_guard lock(m_devicesLock);
        if (m_selectedDevice >= 0 && static_cast<std::size_t>(m_selectedDevice) < m_deviceUris.size())
            uri = m_deviceUris[static_cast<std::size_t>(m_selectedDevice)];
    }
    if (uri.empty()) {
        NotifyError("OpenNiExtractor2.0 %s:\nerror opening the device, the requested device isn't available or isn't "
                    "detected\n",
                    time.c_str());
        return false;
    }
    NotifyDebug("\nOpening device %s \n", uri.c_str());
    if (m_api.DeviceOpen(uri, &m_device) != kStatusOK || !m_device) {
        m_device = nullptr;
        // Why, when OpenNI or the check before it says (a recording refused).
        const std::string reason = m_api.GetExtendedError();
        NotifyError("OpenNiExtractor2.0 %s:\nerror opening the device%s%s\n", time.c_str(), reason.empty() ? "" : ": ",
                    reason.c_str());
        return false;
    }
    if (m_align->GetValue()) {
        if (m_api.DeviceIsImageRegistrationSupported(m_device)) {
            const int status = m_api.DeviceSetImageRegistration(m_device);
            if (status != kStatusOK) {
                NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error setting depth stream alignement: %s\n",
                            time.c_str(), device, StatusText(status));
                return false;
            }
        } else {
            NotifyWarning("Device %d: Depthmap alignement not supported\n", device);
        }
    }
    if (const int status = m_api.DeviceEnableDepthColorSync(m_device); status != kStatusOK)
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error setting depth- color sync: %s\nThe function is not "
                    "supported by the device.\n",
                    time.c_str(), device, StatusText(status));
    if (m_savedDepthFormat != 0) {
        NotifyDebug("\nDevice %d: connecting depth stream\n", device);
        if (!m_api.DeviceHasSensor(m_device, kSensorDepth)) {
            NotifyError("OpenNiExtractor2.0 %s:\nDevice %d: Error connecting depth stream, the selected device "
                        "doesn't support Depth streams\n",
                        time.c_str(), device);
            return false;
        }
        if (!ConnectStream(kSensorDepth, depthMode, m_depthStream))
            return false;
    }
    if (m_savedImageFormat != 0) {
        const bool infrared = m_imageOutput->GetValue() == 1;
        if (infrared) {
            NotifyDebug("\nDevice %d: connecting ir stream\n", device);
            if (!m_api.DeviceHasSensor(m_device, kSensorInfrared)) {
                NotifyError("OpenNiExtractor2.0 %s:\nDevice %d: Error connecting ir stream, the selected device "
                            "doesn't support ir streams\n",
                            time.c_str(), device);
                return false;
            }
        } else {
            NotifyDebug("\nDevice %d: connecting color stream\n", device);
            if (!m_api.DeviceHasSensor(m_device, kSensorColour)) {
                NotifyError("OpenNiExtractor2.0 %s:\nDevice %d: error connecting color stream, the selected device "
                            "doesn't support color streams\n",
                            time.c_str(), device);
                return false;
            }
        }
        if (!ConnectStream(infrared ? kSensorInfrared : kSensorColour, imageMode, m_imageStream))
            return false;
    }
    if (tracking) {
        NotifyDebug("\nDevice %d: Connecting user generator\n", device);
        if (!CreateUserTracker(m_device, depthMode.width, depthMode.height)) {
            NotifyError("OpenNiExtractor2.0 %s:\nDevice %d error: Couldn't create user tracker\n", time.c_str(),
                        device);
            return false;
        }
    } else {
        EnableParameter(kSkeletonType, false);
    }
    if (m_record->GetValue()) {
        const std::string path = m_recordPath ? m_recordPath->GetValue() : std::string();
        // One block records to a name.
        if (!m_recordingName.Hold(path, this, GetBlockName())) {
            NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Error: creating recorder failed: %s\n", time.c_str(),
                        device, m_recordingName.Refusal().c_str());
            return false;
        }
        if (!CreateRecorder(path, &m_recorder, m_recordingFile))
            return false;
        m_recordingPath = path;
        AttachStreams(m_recorder, false);
    }
    return true;
}

bool CKinectExtractorOpenNI2::OnStart()
{
    const StreamKind imageKind = m_imageOutput->GetValue() == 1 ? StreamKind::kInfrared : StreamKind::kColour;
    if (StartStreams(imageKind, true) != kStatusOK) {
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Start generating failed: %s\n", CurrentTimeText().c_str(),
                    m_selectedDevice + 1, m_api.GetExtendedError().c_str());
        return false;
    }
    if (!ListenToTracker()) {
        NotifyError("OpenNiExtractor2.0 %s:\nDevice %d Start generating failed: %s\n", CurrentTimeText().c_str(),
                    m_selectedDevice + 1, "user tracker");
        return false;
    }
    if (m_record->GetValue() && m_autoStartRecording && m_autoStartRecording->GetValue())
        StartRecorder();
    return true;
}

bool CKinectExtractorOpenNI2::OnExecute()
{
    try {
        TakeOverFrames();
        TakeOverUsers();
        KeepRecordingCounts();
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return true;
}

void CKinectExtractorOpenNI2::OnStop()
{
    StopListening();
    if (m_recorder)
        m_api.RecorderStop(m_recorder);
    m_recorderRunning = false;
    StopStreams();
}

void CKinectExtractorOpenNI2::ReleaseRun()
{
    // Before the streams it writes from.
    EndRecorder();
    ReleaseStreams();
    DestroyUserTracker();
    if (m_device)
        m_api.DeviceClose(m_device);
    m_device = nullptr;
    ReleaseTracker();
}

void CKinectExtractorOpenNI2::OnDone()
{
    try {
        ReleaseRun();
        // The next Init gives them their formats again.
        for (IDatatype* output : {static_cast<IDatatype*>(m_depthOutput), static_cast<IDatatype*>(m_imageOutputImage),
                                  static_cast<IDatatype*>(m_usersOutput)})
            if (output)
                output->Done();
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    m_depthOutput = m_imageOutputImage = nullptr;
    DoneUsers();
    m_recordingName.Release();
    if (FindParameterSignature(kSkeletonType))
        EnableParameter(kSkeletonType, true);
}

}  // namespace Qev::openni2
