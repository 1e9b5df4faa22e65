#include "catalogs/rgbd_depthsense/depthsense_extractor.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "catalogs/rgbd_depthsense/frame_sizes.h"
#include "common/primitives/color.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/combo_parameters.h"

namespace Qev::depthsense {

namespace {

constexpr std::int64_t kMicroseconds = 1'000'000;

constexpr const char* kUpdateDevicesList = "Update_Devices_List";
constexpr const char* kSensorId = "Sensor_ID";
constexpr const char* kSensorMode = "Sensor_Mode";
constexpr const char* kIllumination = "Ir_Illumination_Level";
constexpr const char* kDepthFormat = "Depth_Format";
constexpr const char* kUvCapture = "UV_Capture";
constexpr const char* kDepthSize = "Depth_Size";
constexpr const char* kDepthFps = "Depth_FPS";
constexpr const char* kDepthSaturation = "DepthMap_Saturation";
constexpr const char* kImageFormat = "Image_Format";
constexpr const char* kImageSize = "Image_Size";
constexpr const char* kImageFps = "Image_FPS";
constexpr const char* kPowerLine = "Power_Line_Freq";
constexpr const char* kBrightness = "Color_Brightness";
constexpr const char* kContrast = "Color_Contrast";
constexpr const char* kSaturation = "Color_Saturation";
constexpr const char* kHue = "Color_Hue";

constexpr const char* kImageOutput = "Image_1";
constexpr const char* kDepthOutput = "Map_1";
constexpr const char* kUvOutput = "UV_Map";

// Defaults.
constexpr std::int32_t kDefaultSensorMode = 1;
constexpr std::int32_t kDefaultIllumination = 100;
constexpr std::int32_t kDefaultDepthFormat = 1;
constexpr bool kDefaultUvCapture = false;
constexpr std::int32_t kDefaultDepthSize = 1;
constexpr std::int32_t kDefaultFps = 30;
constexpr bool kDefaultDepthSaturation = true;
constexpr std::int32_t kDefaultImageFormat = kRgb24;
constexpr std::int32_t kDefaultImageSize = 7;
constexpr std::int32_t kDefaultPowerLine = 1;
constexpr std::int32_t kDefaultBrightness = -6;
constexpr std::int32_t kDefaultContrast = 12;
constexpr std::int32_t kDefaultSaturation = 3;
constexpr std::int32_t kDefaultHue = 0;

// Ranges of the camera settings.
constexpr std::int32_t kIlluminationLow = 0, kIlluminationHigh = 100;
constexpr std::int32_t kBrightnessLow = -10, kBrightnessHigh = 10;
constexpr std::int32_t kContrastLow = 1, kContrastHigh = 32;
constexpr std::int32_t kSaturationLow = 0, kSaturationHigh = 20;
constexpr std::int32_t kHueLow = -5, kHueHigh = 5;

// The node control mode asked while a node is configured.
constexpr std::int32_t kControlMode = 0;

constexpr const char* kSensorIdDescription =
    "The ID of the connected Device\nWarning: if more than one Device is used ensure that the Kinects are "
    "connected on different usb buses\n";
constexpr const char* kSensorIdNoDeviceDescription =
    "The ID of the connected Device\nWarning: if more than one Device is used ensure that the they are connected "
    "on different usb buses\n";

const char* ImageFormatName(std::int32_t format)
{
    switch (format) {
    case kRgb24: return "RGB888";
    case kMJpeg: return "M-jpeg";
    case kYuv422: return "YUV4:2:2";
    default: return "";
    }
}

std::vector<std::string> ResolutionItems() { return {kResolutionItems.begin(), kResolutionItems.end()}; }

pin_info IntInfo(const char* id, const char* name, const char* description, std::int32_t low, std::int32_t high)
{
    pin_info info(id);
    info.name(name).description(description);
    info.int_domain(true).lower_bound(low, true).upper_bound(high, true);
    return info;
}

pin_info Combo(const char* id, const char* name, const char* description, std::vector<std::string> items,
               bool runTime)
{
    pin_info info = ComboParameterInfo(id, name, description, items);
    info.run_time(runTime);
    return info;
}

// The texts of the node set-up's failures, for the depth and the colour node.
struct NodeErrorRow {
    ErrorKind kind;
    const char* depth;
    const char* colour;
};
constexpr NodeErrorRow kNodeErrors[] = {
    {ErrorKind::Argument, "Device %d: Argument Exception during depth map initalization: %s\n",
     "Device %d: Argument Exception during color image initalization: %s\n"},
    {ErrorKind::UnauthorizedAccess, "Device %d: Unauthorized Access Exception during depth map initalization: %s\n",
     "Device %d: Unauthorized Access Exception during color image initalization: %s\n"},
    {ErrorKind::IO, "Device %d: IO Exception during depth map initalization: %s\n",
     "Device %d: IO Exception during color image initalization: %s\n"},
    {ErrorKind::InvalidOperation, "Device %d: Invalid Operation Exception during depth map initalization: %s\n",
     "Device %d: Invalid Operation Exception during color image initalization: %s\n"},
    {ErrorKind::Configuration, "Device %d: Configuration Exception during depth map initalization: %s\n",
     "Device %d: Configuration Exception during color image initalization: %s\n"},
    {ErrorKind::Streaming, "Device %d: Streaming Exception during depth map initalization: %s\n",
     "Device %d: Streaming Exception during color image initalization: %s\n"},
    // The time-out texts name no message: %s gets an empty one.
    {ErrorKind::Timeout, "Device %d: TimeoutException during depth map initalization\n%s",
     "Device %d: TimeoutException during color image initalization\n%s"},
};

// The message a failure's text shows (none for a time-out's).
const char* MessageOf(const CameraError& e) { return e.Kind() == ErrorKind::Timeout ? "" : e.what(); }

const char* NodeErrorText(ErrorKind kind, bool depth)
{
    for (const NodeErrorRow& row : kNodeErrors)
        if (row.kind == kind)
            return depth ? row.depth : row.colour;
    return nullptr;
}

// The context loop's failures.
const char* LoopErrorText(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::InvalidOperation: return "Invalid Operation Exception: %s\n";
    case ErrorKind::Initialization: return "Initialization Exception : %s\n";
    case ErrorKind::Streaming: return "Streaming Exception: %s\n";
    case ErrorKind::Transport: return "Transport Exception: %s\n";
    case ErrorKind::Configuration: return "Configuration Exception: %s\n";
    case ErrorKind::IO: return "IOException: %s\n";
    case ErrorKind::Timeout: return "TimeoutException\n%s";
    default: return nullptr;
    }
}

// The first node of the kind among the device's nodes.
template <class Node>
std::shared_ptr<Node> FirstNode(const std::vector<std::shared_ptr<INode>>& nodes)
{
    for (const auto& node : nodes)
        if (auto typed = std::dynamic_pointer_cast<Node>(node))
            return typed;
    return nullptr;
}

}  // namespace

CDepthSenseExtractor::CDepthSenseExtractor(const OBJECT_CREATIONCTX* context)
    : CCatalogBlock(context), m_context(OpenCameraContext())
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
    m_context->SetDeviceHandlers([this] { OnDevicesChanged(); }, [this] { OnDevicesChanged(); });
}

CDepthSenseExtractor::~CDepthSenseExtractor()
{
    if (m_contextThread.joinable()) {
        m_context->Quit();
        m_contextThread.join();
    }
    m_context->SetDeviceHandlers(nullptr, nullptr);
    std::lock_guard lock(m_devicesLock);
    m_devices.clear();
}

// ---- Signature -----------------------------------------------------------------------------

void CDepthSenseExtractor::InitSignature()
{
    RegisterParameter(pin_info(kUpdateDevicesList).name("Update Devices List")
                          .description("Updates the list of connected Kinects").trigger_type().run_time(false));
    DeclareSensorId();
    m_sensorMode = RegisterIntParameter(Combo(kSensorMode, "Sensor Mode", "The mode of the sensor",
                                              {"Close Range Mode", "Long Range Mode"}, true),
                                        kDefaultSensorMode);
    m_illumination = RegisterIntParameter(
        IntInfo(kIllumination, "Ir Illumination level",
                "specifies the illumination level to be used by the camera. This property is currently not "
                "available for DS325 cameras",
                kIlluminationLow, kIlluminationHigh),
        kDefaultIllumination);
    m_depthFormatParameter = RegisterIntParameter(
        Combo(kDepthFormat, "Depth Format", "The format of the dpeth image generated",
              {"Don't Capture DepthMap", "Black and white depthmap"}, true),
        kDefaultDepthFormat);
    m_uvCapture = RegisterBoolParameter(
        pin_info(kUvCapture).name("Capture UV Map").description("Whether the block has to output the UV map or not"),
        kDefaultUvCapture);
    m_depthSize = RegisterIntParameter(
        Combo(kDepthSize, "Depth Resolution", "The Resolution of the depth image generated", ResolutionItems(), false),
        kDefaultDepthSize);
    m_depthFps = RegisterIntParameter(
        pin_info(kDepthFps).name("Depth FPS").description("The FPS of the depth image generated").run_time(false),
        kDefaultFps);
    m_saturation = RegisterBoolParameter(pin_info(kDepthSaturation).name("Depth Saturation")
                                             .description("whether the depth saturation is enabled or not e.g. ")
                                             .run_time(false),
                                         kDefaultDepthSaturation);
    m_imageFormatParameter = RegisterIntParameter(
        Combo(kImageFormat, "Image Format", "The format of the image generated",
              {"Don't Capture Image", "RGB 24 bit", "M-Jpeg compression", "YUV 422"}, true),
        kDefaultImageFormat);
    m_imageSize = RegisterIntParameter(
        Combo(kImageSize, "Image Resolution", "The Resolution of the image generated", ResolutionItems(), false),
        kDefaultImageSize);
    m_imageFps = RegisterIntParameter(
        pin_info(kImageFps).name("Image FPS").description("The FPS of the image generated").run_time(false),
        kDefaultFps);
    m_powerLine = RegisterIntParameter(Combo(kPowerLine, "Power line frequency", "The frequency of the power line",
                                             {"Disabled", "50 Hz", "60 Hz"}, false),
                                       kDefaultPowerLine);
    m_brightness = RegisterIntParameter(
        IntInfo(kBrightness, "Color Camera Brightness",
                "The color camera brightness, it accepts a value ranging from -10 to 10 with a step of 1. This is a "
                "relative value where increasing values indicate increasing brightness.",
                kBrightnessLow, kBrightnessHigh),
        kDefaultBrightness);
    m_contrast = RegisterIntParameter(
        IntInfo(kContrast, "Color Camera Contrast",
                "The color camera contrast, it accepts a value ranging from 1 to 32 with a step of 1. This is a "
                "relative value where increasing values indicate increasing contrast.",
                kContrastLow, kContrastHigh),
        kDefaultContrast);
    m_colorSaturation = RegisterIntParameter(
        IntInfo(kSaturation, "Color Camera Saturation",
                "The color camera saturation, it accepts a value ranging from 0 to 20 with a step of 1. This is a "
                "relative value where increasing values indicate increasing saturation.",
                kSaturationLow, kSaturationHigh),
        kDefaultSaturation);
    m_hue = RegisterIntParameter(
        IntInfo(kHue, "Color Camera Hue",
                "The camera hue, it accepts a value ranging from -5 to 5 with a step of 1. The value is expressed "
                "in degrees multiplied by 100.",
                kHueLow, kHueHigh),
        kDefaultHue);

    RegisterOutput(pin_info(kImageOutput).name("Webcam_Image_1").description("The image captured by the sensor")
                       .type_catalog_id("base").type_class_id("image"));
    RegisterOutput(pin_info(kDepthOutput).name("Depth_Map_1").description("The depthmap generated by the sensor")
                       .type_catalog_id("base").type_class_id("image"));
    RegisterOutput(pin_info(kUvOutput).name("UV_Map")
                       .description("This map represents the normalized coordinates of each pixel in the color "
                                    "map. Invalid pixels are given the special value -FLT_MAX.")
                       .type_catalog_id("base").type_class_id("image"));
    m_depthFormat = m_depthFormatParameter->GetValue();
    m_imageFormat = m_imageFormatParameter->GetValue();
}

void CDepthSenseExtractor::CheckSignature()
{
    GetParameterDatatype<ITrigger>(kUpdateDevicesList);
    m_illumination = GetParameterDatatype<IInt>(kIllumination);
    m_sensorMode = GetParameterDatatype<IInt>(kSensorMode);
    m_sensorId = GetParameterDatatype<IInt>(kSensorId);
    UpdateDevicesList();
    m_selected = m_sensorId->GetValue();
    m_imageFormatParameter = GetParameterDatatype<IInt>(kImageFormat);
    m_imageSize = GetParameterDatatype<IInt>(kImageSize);
    m_imageFps = GetParameterDatatype<IInt>(kImageFps);
    m_powerLine = GetParameterDatatype<IInt>(kPowerLine);
    m_depthFormatParameter = GetParameterDatatype<IInt>(kDepthFormat);
    m_depthSize = GetParameterDatatype<IInt>(kDepthSize);
    m_depthFps = GetParameterDatatype<IInt>(kDepthFps);
    m_uvCapture = GetParameterDatatype<IBool>(kUvCapture);
    m_brightness = GetParameterDatatype<IInt>(kBrightness);
    m_contrast = GetParameterDatatype<IInt>(kContrast);
    m_colorSaturation = GetParameterDatatype<IInt>(kSaturation);
    m_hue = GetParameterDatatype<IInt>(kHue);
    m_saturation = GetParameterDatatype<IBool>(kDepthSaturation);
    GetOutputSignature(kImageOutput);
    GetOutputSignature(kDepthOutput);
    GetOutputSignature(kUvOutput);
    m_depthFormat = m_depthFormatParameter->GetValue();
    m_imageFormat = m_imageFormatParameter->GetValue();
}

void CDepthSenseExtractor::DoneSignature()
{
    m_sensorId = m_sensorMode = m_illumination = m_depthFormatParameter = nullptr;
    m_depthSize = m_depthFps = m_imageFormatParameter = m_imageSize = m_imageFps = m_powerLine = nullptr;
    m_brightness = m_contrast = m_colorSaturation = m_hue = nullptr;
    m_uvCapture = m_saturation = nullptr;
}

// ---- Devices -------------------------------------------------------------------------------

void CDepthSenseExtractor::RefreshDevices()
{
    auto devices = m_context->Devices();
    std::lock_guard lock(m_devicesLock);
    m_devices = std::move(devices);
}

void CDepthSenseExtractor::DeclareSensorId()
{
    RefreshDevices();
    std::vector<std::string> items;
    {
        std::lock_guard lock(m_devicesLock);
        for (std::size_t i = 0; i < m_devices.size(); ++i)
            items.push_back("Device " + std::to_string(i + 1) + ": " + m_devices[i]->SerialNumber());
    }
    const bool none = items.empty();
    if (none)
        items.emplace_back(kNoDeviceFound);
    m_sensorId = RegisterIntParameter(
        Combo(kSensorId, "Device ID", none ? kSensorIdNoDeviceDescription : kSensorIdDescription, items, false), 0);
    m_selected = m_sensorId->GetValue();
}

void CDepthSenseExtractor::UpdateDevicesList()
{
    RefreshDevices();
    const std::int32_t value = m_sensorId->GetValue();
    IComboDatatypeLayout* combo = GetComboLayout(kSensorId);
    std::int32_t count = 0;
    {
        std::lock_guard lock(m_devicesLock);
        count = static_cast<std::int32_t>(m_devices.size());
        if (count == 0) {
            combo->SetItemCount(1);
            combo->SetItem(0, kNoDeviceFound);
        } else {
            combo->SetItemCount(count);
            for (std::int32_t i = 0; i < count; ++i)
                combo->SetItem(i, ("Device " + std::to_string(i + 1) + ": " +
                                   m_devices[static_cast<std::size_t>(i)]->SerialNumber())
                                      .c_str());
        }
    }
    if (auto* domain = dynamic_cast<IIntDomain*>(GetParameterSignature(kSensorId)->GetDomain()))
        domain->SetBounds(0, DOMAIN_BOUND_INCLUSIVE, std::max(count, 1), DOMAIN_BOUND_EXCLUSIVE);
    m_sensorId->SetValue(count > 0 && value < count ? value : 0);
}

void CDepthSenseExtractor::FireSensorIdChanged()
{
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireComboItemsChanged(this, kSensorId, GetComboLayout(kSensorId));
    NotifyParameterValueChanged(kSensorId, m_sensorId);
}

void CDepthSenseExtractor::OnDevicesChanged()
{
    // On the context thread: the editor's list follows the cameras; the
    // camera in use stays open until the next Init.
    try {
        if (!m_sensorId)
            return;
        UpdateDevicesList();
        FireSensorIdChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
}

// ---- Parameter changes ---------------------------------------------------------------------

void CDepthSenseExtractor::Clamp(const char* id, IInt* parameter, std::int32_t low, std::int32_t high)
{
    const std::int32_t value = parameter->GetValue();
    const std::int32_t clamped = std::clamp(value, low, high);
    if (clamped == value)
        return;
    parameter->SetValue(clamped);
    NotifyParameterValueChanged(id, parameter);
}

template <class F>
void CDepthSenseExtractor::UnderControl(INode& node, F&& change)
{
    m_context->RequestControl(node, kControlMode);
    try {
        change();
    } catch (...) {
        m_context->ReleaseControl(node);
        throw;
    }
    m_context->ReleaseControl(node);
}

void CDepthSenseExtractor::ApplyColorSetting(const char* id, IInt* parameter, std::int32_t low, std::int32_t high,
                                             void (IColorNode::*set)(std::int32_t))
{
    Clamp(id, parameter, low, high);
    if (!m_colorNode)
        return;
    try {
        UnderControl(*m_colorNode, [&] { ((*m_colorNode).*set)(parameter->GetValue()); });
    } catch (const std::exception&) {
        // The parameter keeps its value; the camera keeps its own.
    }
}

template <class Refuse>
std::optional<bool> CDepthSenseExtractor::FormatChange(const char* id, IInt* parameter, std::int32_t& inEffect,
                                                       Refuse&& refuse)
{
    const std::int32_t value = parameter->GetValue();
    if (!IsStarted()) {
        inEffect = value;
        return std::nullopt;
    }
    if (value != 0 && value != inEffect) {
        refuse(value);
        parameter->SetValue(inEffect);
        NotifyParameterValueChanged(id, parameter);
        return std::nullopt;
    }
    // The stream opened at Init is switched; its format stays in effect.
    if (inEffect == 0)
        return std::nullopt;
    return value != 0;
}

void CDepthSenseExtractor::OnChangedParameter(const std::string& id)
{
    if (!m_sensorId)
        return;
    const bool running = IsStarted();
    if (id == kSensorId) {
        m_selected = m_sensorId->GetValue();
    } else if (id == kDepthFormat) {
        if (const auto on = FormatChange(kDepthFormat, m_depthFormatParameter, m_depthFormat, [this](std::int32_t) {
                NotifyWarning("Device %d: DepthMap Initialized with BW pixel format.\nTo change the format please "
                              "stop the patch\n",
                              m_selected + 1);
            });
            on && m_depthNode) {
            try {
                m_depthNode->SetEnableDepthMap(*on);
            } catch (const std::exception&) {
            }
            m_depthOn = *on;
            UpdateRunningStreams();
        }
    } else if (id == kImageFormat) {
        if (const auto on = FormatChange(kImageFormat, m_imageFormatParameter, m_imageFormat, [this](std::int32_t v) {
                NotifyWarning("Device %d: Image Initialized with %s format.\nTo change the format please stop the "
                              "patch\n",
                              m_selected + 1, ImageFormatName(v));
            });
            on && m_colorNode) {
            try {
                m_colorNode->SetEnableColorMap(*on);
            } catch (const std::exception&) {
            }
            m_colorOn = *on;
            UpdateRunningStreams();
        }
    } else if (id == kUvCapture) {
        if (running && m_depthNode) {
            try {
                m_depthNode->SetEnableUvMap(m_uvCapture->GetValue());
            } catch (const std::exception&) {
            }
            UpdateRunningStreams();
        }
    } else if (id == kIllumination) {
        Clamp(kIllumination, m_illumination, kIlluminationLow, kIlluminationHigh);
        if (m_depthNode) {
            try {
                UnderControl(*m_depthNode, [&] { m_depthNode->SetIlluminationLevel(m_illumination->GetValue()); });
            } catch (const std::exception&) {
            }
        }
    } else if (id == kHue) {
        ApplyColorSetting(kHue, m_hue, kHueLow, kHueHigh, &IColorNode::SetHue);
    } else if (id == kSaturation) {
        ApplyColorSetting(kSaturation, m_colorSaturation, kSaturationLow, kSaturationHigh, &IColorNode::SetSaturation);
    } else if (id == kContrast) {
        ApplyColorSetting(kContrast, m_contrast, kContrastLow, kContrastHigh, &IColorNode::SetContrast);
    } else if (id == kBrightness) {
        ApplyColorSetting(kBrightness, m_brightness, kBrightnessLow, kBrightnessHigh, &IColorNode::SetBrightness);
    } else if (id == kUpdateDevicesList) {
        UpdateDevicesList();
        FireSensorIdChanged();
    } else if (id == kSensorMode) {
        if (!m_depthNode)
            return;
        try {
            DepthConfiguration configuration = m_depthNode->GetConfiguration();
            configuration.cameraMode = m_sensorMode->GetValue();
            UnderControl(*m_depthNode, [&] { m_depthNode->SetConfiguration(configuration); });
        } catch (const CameraError& e) {
            if (const char* text = NodeErrorText(e.Kind(), true))
                NotifyError(text, m_selected + 1, MessageOf(e));
        } catch (const std::exception&) {
        }
    }
}

// ---- Life ----------------------------------------------------------------------------------

template <class Configuration, class Describe>
bool CDepthSenseExtractor::IsSupported(const std::vector<Configuration>& supported, const Configuration& wanted,
                                       int device, const char* error, Describe&& describe)
{
    if (std::find(supported.begin(), supported.end(), wanted) != supported.end())
        return true;
    NotifyError(error, device);
    NotifyWarning("Device %d: the supported configurations are:\n", device);
    for (const Configuration& c : supported)
        NotifyWarning("%s\n", describe(c).c_str());
    return false;
}

bool CDepthSenseExtractor::OpenDepthNode(const std::vector<std::shared_ptr<INode>>& nodes, int device)
{
    NotifyDebug("Device %d: connecting depth stream\n", device);
    if (!m_depthNode)
        m_depthNode = FirstNode<IDepthNode>(nodes);
    if (!m_depthNode) {
        NotifyError("Device %d: Error connecting depth stream, the selected device doesn't support Depth streams\n",
                    device);
        return false;
    }
    DepthConfiguration configuration = m_depthNode->GetConfiguration();
    configuration.frameFormat = m_depthSize->GetValue();
    configuration.frameRate = m_depthFps->GetValue();
    configuration.cameraMode = m_sensorMode->GetValue();
    configuration.saturation = m_saturation->GetValue();
    if (!IsSupported(m_depthNode->GetConfigurations(), configuration, device,
                     "Device %d: Error connecting depth stream, the device doesn't support the selected "
                     "configuartion\n",
                     [](const DepthConfiguration& c) {
                         return FrameFormatName(c.frameFormat) + "@" + std::to_string(c.frameRate) + "FPS " +
                                CameraModeName(c.cameraMode) +
                                (c.saturation ? " Saturation enabled" : " Saturation disabled");
                     }))
        return false;
    try {
        m_depthNode->SetEnableDepthMap(true);
        UnderControl(*m_depthNode, [&] {
            m_depthNode->SetConfiguration(configuration);
            m_depthNode->SetEnableUvMap(m_uvCapture->GetValue());
            if (!m_depthNode->EnableDepthMapIsReadOnly())
                m_depthNode->SetEnableDepthMap(true);
            // The camera reports no read-only state of the illumination
            // itself; a writable UV switch stands for a configurable node.
            if (!m_depthNode->EnableUvMapIsReadOnly())
                m_depthNode->SetIlluminationLevel(m_illumination->GetValue());
            m_context->RegisterNode(*m_depthNode);
        });
    } catch (const CameraError& e) {
        if (const char* text = NodeErrorText(e.Kind(), true))
            NotifyError(text, device, MessageOf(e));
        return false;
    }
    return true;
}

bool CDepthSenseExtractor::OpenColorNode(const std::vector<std::shared_ptr<INode>>& nodes, int device)
{
    NotifyDebug("Device %d: connecting color stream\n", device);
    if (!m_colorNode)
        m_colorNode = FirstNode<IColorNode>(nodes);
    if (!m_colorNode) {
        NotifyError("Device %d: error connecting color stream, the device doesn't support color streams\n", device);
        return false;
    }
    ColorConfiguration configuration = m_colorNode->GetConfiguration();
    configuration.frameFormat = m_imageSize->GetValue();
    configuration.compression = m_imageFormat == kMJpeg ? 1 : 0;
    configuration.powerLineFrequency = m_powerLine->GetValue();
    configuration.frameRate = m_imageFps->GetValue();
    if (!IsSupported(m_colorNode->GetConfigurations(), configuration, device,
                     "Device %d: Error connecting color stream, the device doesn't support the selected "
                     "configuartion\n",
                     [](const ColorConfiguration& c) {
                         return FrameFormatName(c.frameFormat) + "@" + std::to_string(c.frameRate) + "FPS " +
                                CompressionName(c.compression) + " " + PowerLineFrequencyName(c.powerLineFrequency);
                     }))
        return false;
    try {
        UnderControl(*m_colorNode, [&] {
            m_colorNode->SetEnableColorMap(true);
            m_colorNode->SetEnableCompressedData(true);
            m_colorNode->SetBrightness(m_brightness->GetValue());
            m_colorNode->SetContrast(m_contrast->GetValue());
            m_colorNode->SetSaturation(m_colorSaturation->GetValue());
            m_colorNode->SetHue(m_hue->GetValue());
            m_colorNode->SetConfiguration(configuration);
            m_context->RegisterNode(*m_colorNode);
        });
    } catch (const CameraError& e) {
        if (const char* text = NodeErrorText(e.Kind(), false))
            NotifyError(text, device, MessageOf(e));
        return false;
    }
    if (m_imageFormat == kMJpeg)
        NotifyWarning("Device %d: M-Jpeg color images are not decoded; the image output keeps its last picture\n",
                      device);
    return true;
}

bool CDepthSenseExtractor::OnInit()
{
    try {
        m_selected = m_sensorId->GetValue();
        m_imageFormat = m_imageFormatParameter->GetValue();
        m_depthFormat = m_depthFormatParameter->GetValue();
        // The editor keeps the settings in their ranges; a stored patch
        // need not, and the camera refuses values outside them.
        Clamp(kIllumination, m_illumination, kIlluminationLow, kIlluminationHigh);
        Clamp(kBrightness, m_brightness, kBrightnessLow, kBrightnessHigh);
        Clamp(kContrast, m_contrast, kContrastLow, kContrastHigh);
        Clamp(kSaturation, m_colorSaturation, kSaturationLow, kSaturationHigh);
        Clamp(kHue, m_hue, kHueLow, kHueHigh);
        const FrameSize depth = DepthFrameSize(m_depthSize->GetValue());
        const FrameSize image = ImageFrameSize(m_imageSize->GetValue());
        m_depthWidth = depth.width;
        m_depthHeight = depth.height;
        m_imageWidth = image.width;
        m_imageHeight = image.height;
        // Capture times in microseconds: samples of one instant lie less
        // than half a frame apart.
        const auto halfFrame = [](IInt* fps) {
            return kMicroseconds / (2 * std::max<std::int64_t>(fps->GetValue(), 1));
        };
        InitImages(kDepthSet, kDepthOutput, COLOR_MODEL_BW, PIXEL_MODEL_16U, depth.width, depth.height,
                   halfFrame(m_depthFps));
        InitImages(kUvSet, kUvOutput, COLOR_MODEL_YUYV, PIXEL_MODEL_32F, depth.width, depth.height,
                   halfFrame(m_depthFps));
        InitImages(kColorSet, kImageOutput, m_imageFormat == kYuv422 ? COLOR_MODEL_YUYV : COLOR_MODEL_RGB,
                   PIXEL_MODEL_8U, image.width, image.height, halfFrame(m_imageFps));

        std::shared_ptr<IDevice> device;
        {
            std::lock_guard lock(m_devicesLock);
            if (m_selected >= 0 && static_cast<std::size_t>(m_selected) < m_devices.size())
                device = m_devices[static_cast<std::size_t>(m_selected)];
        }
        if (!device) {
            NotifyError("%s", kDeviceNotAvailable);
            return false;
        }
        NotifyWarning("Opening device %s \n", device->SerialNumber().c_str());
        const auto nodes = device->Nodes();
        const int number = m_selected + 1;
        if (m_depthFormat != 0 && !OpenDepthNode(nodes, number))
            return false;
        if (m_imageFormat != 0 && !OpenColorNode(nodes, number))
            return false;
        return true;
    } catch (const std::exception&) {
    } catch (const IException&) {
    }
    return false;
}

bool CDepthSenseExtractor::OnStart()
{
    try {
        if (m_imageFormat != 0 && m_colorNode)
            m_colorNode->SetSampleHandler([this](const ColorSample& sample) { OnNewColorSample(sample); });
        if (m_depthFormat != 0 && m_depthNode)
            m_depthNode->SetSampleHandler([this](const DepthSample& sample) { OnNewDepthSample(sample); });
        m_uvEnabled = m_uvCapture->GetValue();
        m_depthOn = m_colorOn = true;
        m_frames.Restart();
        if (m_depthFps->GetValue() != m_imageFps->GetValue())
            m_frames.TakeApart();
        UpdateRunningStreams();
        m_context->StartNodes();
        m_contextThread = boost::thread([this] { ContextThreadProc(); });
        return true;
    } catch (const std::exception&) {
    }
    return false;
}

void CDepthSenseExtractor::ContextThreadProc()
{
    try {
        m_context->Run();
    } catch (const CameraError& e) {
        if (const char* text = LoopErrorText(e.Kind()))
            NotifyError(text, MessageOf(e));
    } catch (...) {
    }
}

void CDepthSenseExtractor::OnNewColorSample(const ColorSample& sample)
{
    try {
        IImage* image = m_frames.Fill(kColorSet);
        if (!image)
            return;
        IImage& back = *image;
        const std::size_t needed = 2 * static_cast<std::size_t>(m_imageWidth) * static_cast<std::size_t>(m_imageHeight);
        switch (m_imageFormat) {
        case kRgb24: {
            if (sample.compressed || sample.bytes < needed)
                return m_frames.Abandon(kColorSet);
            const prim::Status status = prim::yuv422_to_rgb(
                prim::CView<prim::u8>{sample.data, 2 * m_imageWidth},
                prim::View<prim::u8>{static_cast<prim::u8*>(back.GetBuffer()), back.GetStep()},
                prim::Size{m_imageWidth, m_imageHeight});
            if (status != prim::Status::Ok)
                return m_frames.Abandon(kColorSet);
            break;
        }
        case kYuv422:
            if (sample.compressed || sample.bytes < needed)
                return m_frames.Abandon(kColorSet);
            back.CopyFromBuffer(sample.data, static_cast<std::uint32_t>(2 * m_imageWidth));
            break;
        default:
            // Compressed pictures are not decoded: nothing new to show.
            return m_frames.Abandon(kColorSet);
        }
    } catch (const CameraError& e) {
        m_frames.Abandon(kColorSet);
        NotifyError("IO Exception: %s\n", e.what());
        return;
    } catch (const std::bad_alloc& e) {
        m_frames.Abandon(kColorSet);
        NotifyError("Bad Alloc: %s\n", e.what());
        return;
    } catch (...) {
        m_frames.Abandon(kColorSet);
        NotifyError("Unknown exception\n");
        return;
    }
    m_frames.Hand(kColorSet, static_cast<std::int64_t>(sample.timeOfCapture));
    RequestActivation();
}

void CDepthSenseExtractor::OnNewDepthSample(const DepthSample& sample)
{
    try {
        const std::size_t pixels = static_cast<std::size_t>(m_depthWidth) * static_cast<std::size_t>(m_depthHeight);
        if (sample.depthMapEnabled) {
            // A map shorter than the images is a frame of another size: skipped.
            const auto time = static_cast<std::int64_t>(sample.timeOfCapture);
            if (m_depthFormat == 1 && sample.depthMap && sample.depthPixels >= pixels)
                if (IImage* depth = m_frames.Fill(kDepthSet)) {
                    depth->CopyFromBuffer(sample.depthMap, static_cast<std::uint32_t>(2 * m_depthWidth));
                    m_frames.Hand(kDepthSet, time);
                }
            if (m_uvEnabled && sample.uvMapEnabled && sample.uvMap && sample.uvPixels >= pixels)
                if (IImage* uv = m_frames.Fill(kUvSet)) {
                    uv->CopyFromBuffer(sample.uvMap, static_cast<std::uint32_t>(8 * m_depthWidth));
                    m_frames.Hand(kUvSet, time);
                }
        }
    } catch (const CameraError& e) {
        NotifyError("IO Exception: %s\n", e.what());
        return;
    } catch (const std::bad_alloc& e) {
        NotifyError("Bad Alloc: %s\n", e.what());
        return;
    } catch (...) {
        NotifyError("Unknown exception\n");
        return;
    }
    RequestActivation();
}

bool CDepthSenseExtractor::OnExecute()
{
    try {
        const FrameSets::Taken taken = m_frames.Take();
        for (const auto& [set, output] : {std::pair{kDepthSet, kDepthOutput}, std::pair{kUvSet, kUvOutput},
                                          std::pair{kColorSet, kImageOutput}})
            if (taken.outputs & (1u << set))
                Stamp(GetOutputDatatype<IImage>(output));
        rgbd::SayTaken(*this, "Device " + std::to_string(m_selected + 1), taken, m_frames);
    } catch (...) {
    }
    return true;
}

void CDepthSenseExtractor::OnStop()
{
    try {
        if (m_imageFormat != 0 && m_colorNode)
            m_colorNode->SetSampleHandler(nullptr);
    } catch (...) {
    }
    try {
        if (m_depthFormat != 0 && m_depthNode)
            m_depthNode->SetSampleHandler(nullptr);
    } catch (...) {
    }
    try {
        m_context->Quit();
        if (m_contextThread.joinable())
            m_contextThread.join();
        m_context->StopNodes();
    } catch (...) {
    }
    rgbd::SayUnsaidDrops(*this, "Device " + std::to_string(m_selected + 1), m_frames);
}

void CDepthSenseExtractor::UpdateRunningStreams()
{
    const bool depth = m_depthFormat != 0 && m_depthOn;
    m_frames.SetRunning(kDepthSet, depth);
    m_frames.SetRunning(kUvSet, depth && m_uvEnabled && m_uvCapture && m_uvCapture->GetValue());
    // Motion-JPEG pictures are never shown.
    m_frames.SetRunning(kColorSet, (m_imageFormat == kRgb24 || m_imageFormat == kYuv422) && m_colorOn);
}

void CDepthSenseExtractor::InitImages(std::size_t set, const char* output, std::int32_t colorModel,
                                      std::int32_t pixelModel, std::int32_t width, std::int32_t height,
                                      std::int64_t tolerance)
{
    counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
    info->SetColorModel(colorModel);
    info->SetPixelModel(pixelModel);
    info->SetWidth(width);
    info->SetHeight(height);
    auto* image = GetOutputDatatype<IImage>(output);
    image->Init(info.get());
    std::array<counted<IImage>, FrameSets::kImages> images;
    for (counted<IImage>& each : images) {
        each = NewDatatype<IImage>("base", "image");
        each->Init(info.get());
    }
    m_frames.Set(set, image, std::move(images), tolerance);
}

void CDepthSenseExtractor::OnDone()
{
    try {
        if (m_colorNode)
            m_context->UnregisterNode(*m_colorNode);
    } catch (...) {
    }
    m_colorNode.reset();
    try {
        if (m_depthNode)
            m_context->UnregisterNode(*m_depthNode);
    } catch (...) {
    }
    m_depthNode.reset();
    m_frames.Forget();
}

}  // namespace Qev::depthsense
