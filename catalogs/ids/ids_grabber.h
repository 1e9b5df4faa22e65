#pragma once
// IDSFrameGrabber ("IDSGberrab"): the frames of an IDS uEye camera as 8-bit
// grey images. The camera is the device ("IDS", "ids_grabber") that the
// device mapper gives for the virtual device name; the block configures its
// image format, region of interest, pixel clock, exposure and frame rate, and
// is activated once per new frame by the device's capture worker.
//
// Parameters: device_name (string, the virtual device name)
//             format_type (int, combo of kGrabberFormats; design time)
//             pixel_clock (int, 0 to 71), fps (double, written back with the
//             rate the camera accepted), exposure_time (double, ms)
//             vertical_mirror, horizontal_miror (bool)
//             roi_type (int, 0 integer, 1 floating-point; design time)
//             int_source_roi (roi2d_int, while roi_type is 0)
//             double_source_roi (roi2d_double, while roi_type is 1)
// Output:     output (image, BW 8 bits, the selected format's size, its
//             region of interest the camera's)
//
// Execute copies no pixel: the output exchanges its contents with the
// device's newest frame, so a frame not taken is replaced by a newer one.
// Blocks on one camera share its image format: one that asks for another
// format than a block already grabbing is refused at Init, both formats
// named.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "catalogs/ids/ids_device.h"
#include "common/graphics/rects.h"
#include "kernel/patch/counted.h"
#include "qev/IRoi2D.h"
#include "sdk/catalog_block.h"

namespace Qev {

inline constexpr const char* kGrabberClassID = "IDSGberrab";

struct GrabberFormat {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::int32_t formatID;  // the camera library's image format id
};

inline constexpr std::array<GrabberFormat, 15> kGrabberFormats = {{
    {"1.3M SXGA 1280x1024", 1280, 1024, 25},
    {"1.2M 4:3 1280x960", 1280, 960, 8},
    {"HD 16:9 1280x720", 1280, 720, 9},
    {"XGA 1024x768", 1024, 768, 27},
    {"WVGA 2:1 960x480", 960, 480, 11},
    {"SVGA 800x600", 800, 600, 29},
    {"WVGA 800x480", 800, 480, 12},
    {"CCIR 768x576", 768, 576, 24},
    {"VGA 640x480", 640, 480, 13},
    {"VGA 16:9 640x360", 640, 360, 14},
    {"WQVGA 400x240", 400, 240, 15},
    {"CIF 352x288", 352, 288, 16},
    {"CIF Portrait 288x352", 288, 352, 17},
    {"QVGA 320x240", 320, 240, 18},
    {"QVGA Portrait 240x320", 240, 320, 19},
}};

// The format of a format_type value; a value outside the table (a patch
// edited by hand) gives the first.
const GrabberFormat& GrabberFormatAt(std::int32_t index);

// The region made to lie in a width x height image: no larger than it, a
// negative corner moved to 0, one that passes the far edge moved back.
inline IntRect FitRegion(IntRect region, std::int32_t width, std::int32_t height)
{
    region.width = std::min(region.width, width);
    region.height = std::min(region.height, height);
    if (region.x < 0)
        region.x = 0;
    // In 64 bits: the far edge of a region typed by hand may pass INT32_MAX.
    if (std::int64_t{region.x} + region.width > width)
        region.x = width - region.width;
    if (region.y < 0)
        region.y = 0;
    if (std::int64_t{region.y} + region.height > height)
        region.y = height - region.height;
    return region;
}

class CGrabber final : public CCatalogBlock, private IIDSDeviceCallback {
public:
    static constexpr std::int32_t kIntegerRegion = 0;
    static constexpr std::int32_t kFractionalRegion = 1;

    explicit CGrabber(const OBJECT_CREATIONCTX* context);
    ~CGrabber() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    // On the device's capture worker.
    void OnNewFrame() override;

    // The source region parameter of the current roi_type, afresh, then the
    // signature-changed event.
    void DeclareRegion();
    const GrabberFormat& Format() const;
    // The region the parameters give, fitted, stored and sent to the camera.
    void SendRegion();
    void WriteBackFrameRate(double accepted);
    IIDSDevice* LookUpDevice();
    // Adds the block to the device's consumers (the device opens); false,
    // and the block taken off again, when the device did not open.
    bool Attach();
    void Detach();

    IString* m_deviceName = nullptr;
    IInt* m_formatType = nullptr;
    IInt* m_pixelClock = nullptr;
    IDouble* m_fps = nullptr;
    IDouble* m_exposure = nullptr;
    IBool* m_verticalMirror = nullptr;
    IBool* m_horizontalMirror = nullptr;
    IInt* m_roiType = nullptr;
    IRoi2DInt* m_intRoi = nullptr;
    IRoi2DDouble* m_doubleRoi = nullptr;
    IImage* m_output = nullptr;

    counted<IIDSDevice> m_device;
    bool m_attached = false;  // among the device's consumers
    bool m_opened = false;    // Init opened the device
    IntRect m_region{};
    RealRect m_fraction{};
};

}  // namespace Qev
