#pragma once
// DepthSenseExtractor ("RGB-D_DepthSense"): one DepthSense camera, chosen by
// "Sensor_ID" among the cameras the camera layer lists
// (depthsense_camera.h), giving its colour image, depth map and UV map.
//
// Parameters: Update_Devices_List (trigger), Sensor_ID (combo of the cameras,
//   "No Device Found" without one), Sensor_Mode (close / long range),
//   Ir_Illumination_Level (0..100), Depth_Format (none / BW), UV_Capture,
//   Depth_Size, Depth_FPS, DepthMap_Saturation, Image_Format (none / RGB 24 /
//   M-JPEG / YUV 4:2:2), Image_Size, Image_FPS, Power_Line_Freq,
//   Color_Brightness (-10..10), Color_Contrast (1..32), Color_Saturation
//   (0..20), Color_Hue (-5..5); the camera settings are clamped to their
//   ranges and applied to the open nodes while the patch runs.
// Outputs: Image_1 (RGB 8-bit, or YUYV for "YUV 422"), Map_1 (BW 16-bit
//   millimetres), UV_Map (YUYV float: the (u, v) pair of each depth pixel).
//
// The camera's samples arrive on the context thread, which converts or
// copies each into a free image of the block's frame sets
// (rgbd_common/sensor/frame_sets.h) and hands it with the sample's capture
// time; Execute swaps the depth map, the UV map and the colour image of one
// frame (capture times within half a frame) with the outputs together and
// stamps them. The outputs change only inside Execute, so blocks downstream
// never see one in mid-exchange. Frames that never reached the outputs are
// said at most once a second and at the stop; a depth and an image of two
// rates are not paired. A motion-JPEG colour sample is not decoded and
// never published: Image_1 keeps the last picture it showed.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <boost/thread/thread.hpp>
#include <vector>

#include "catalogs/rgbd_depthsense/depthsense_camera.h"
#include "catalogs/rgbd_common/sensor/frame_sets.h"
#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::depthsense {

inline constexpr const char* kExtractorClassID = "DepthSenseExtractor";
inline constexpr const char* kNoDeviceFound = "No Device Found";
inline constexpr const char* kDeviceNotAvailable =
    "Error: error opening the device, the requested device isn't available or isn't detected\n";

enum ImageFormat : std::int32_t { kNoImage = 0, kRgb24 = 1, kMJpeg = 2, kYuv422 = 3 };

class CDepthSenseExtractor final : public CCatalogBlock {
public:
    explicit CDepthSenseExtractor(const OBJECT_CREATIONCTX* context);
    ~CDepthSenseExtractor() override;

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
    // The depth map, the UV map and the colour image in the frame sets.
    using FrameSets = rgbd::FrameSets<IImage, 3>;
    enum : std::size_t { kDepthSet = 0, kUvSet = 1, kColorSet = 2 };
    // Which streams go into the sets now: the formats in effect, each one
    // switched on, the UV map with the depth.
    void UpdateRunningStreams();
    // The output and the set's images in one format.
    void InitImages(std::size_t set, const char* output, std::int32_t colorModel, std::int32_t pixelModel,
                    std::int32_t width, std::int32_t height, std::int64_t tolerance);

    void DeclareSensorId();
    void UpdateDevicesList();
    void RefreshDevices();
    void OnDevicesChanged();
    void FireSensorIdChanged();
    // A change of a capture format: before Start it takes effect (none
    // returned); while running a different format is refused (the warning
    // of `refuse`, the value set back), and the format or 0 switches the
    // open stream on or off (returned).
    template <class Refuse>
    std::optional<bool> FormatChange(const char* id, IInt* parameter, std::int32_t& inEffect, Refuse&& refuse);
    void Clamp(const char* id, IInt* parameter, std::int32_t low, std::int32_t high);
    template <class F>
    void UnderControl(INode& node, F&& change);
    void ApplyColorSetting(const char* id, IInt* parameter, std::int32_t low, std::int32_t high,
                           void (IColorNode::*set)(std::int32_t));
    // Whether the camera lists the configuration; when not, the error and
    // one warning per configuration it lists.
    template <class Configuration, class Describe>
    bool IsSupported(const std::vector<Configuration>& supported, const Configuration& wanted, int device,
                     const char* error, Describe&& describe);
    bool OpenDepthNode(const std::vector<std::shared_ptr<INode>>& nodes, int device);
    bool OpenColorNode(const std::vector<std::shared_ptr<INode>>& nodes, int device);
    void OnNewColorSample(const ColorSample& sample);
    void OnNewDepthSample(const DepthSample& sample);
    void ContextThreadProc();

    // Parameters.
    IInt* m_sensorId = nullptr;
    IInt* m_sensorMode = nullptr;
    IInt* m_illumination = nullptr;
    IInt* m_depthFormatParameter = nullptr;
    IBool* m_uvCapture = nullptr;
    IInt* m_depthSize = nullptr;
    IInt* m_depthFps = nullptr;
    IBool* m_saturation = nullptr;
    IInt* m_imageFormatParameter = nullptr;
    IInt* m_imageSize = nullptr;
    IInt* m_imageFps = nullptr;
    IInt* m_powerLine = nullptr;
    IInt* m_brightness = nullptr;
    IInt* m_contrast = nullptr;
    IInt* m_colorSaturation = nullptr;
    IInt* m_hue = nullptr;

    std::int32_t m_selected = 0;
    std::int32_t m_depthFormat = 1;
    std::int32_t m_imageFormat = 1;
    bool m_uvEnabled = false;  // "UV_Capture" as Start found it, for the context thread
    std::int32_t m_depthWidth = 0, m_depthHeight = 0, m_imageWidth = 0, m_imageHeight = 0;

    FrameSets m_frames;
    bool m_depthOn = true;  // switched on while the patch runs
    bool m_colorOn = true;

    std::shared_ptr<IContext> m_context;
    // The cameras of the last refresh; the camera layer's threads refresh
    // it too (device events), so it is read and written under this lock.
    std::mutex m_devicesLock;
    std::vector<std::shared_ptr<IDevice>> m_devices;
    std::shared_ptr<IDepthNode> m_depthNode;
    std::shared_ptr<IColorNode> m_colorNode;
    boost::thread m_contextThread;
};

}  // namespace Qev::depthsense
