#pragma once
// FrameGrabber ("wdmvideo_input"): the frames of a video capture device
// ("WDMVideoinput_device") as images. The device asks an activation per
// captured frame; each activation takes the newest frame into the output,
// stamped with the block clock's time.
//
// Parameters: datatype_info (string pair, the image class of the output;
//             design time only)
//             device (string, the virtual name of the device)
//             color_model (combo of 11 colour models, item 1 "BGR"), size
//             (size, 352 x 288), type (combo AUTO, PAL-B, NTSC): design time
//             only
//             fps (double >= 0.001, 25), vert_mirror, horiz-mirror (bool)
//             gain_flag, brightness_flag (combo Default, Auto, Manual),
//             gain_value, brightness_value (double in [0, 1], 0.5): applied at
//             once while the block runs
//             overridedeviceinitfailed (bool, false): the patch runs even when
//             the device cannot be opened
//             device_type (combo: none, crossbar, DeckLink; design time only)
//             with in_cb and out_cb (int >= -1, -1) for a crossbar and
//             connector (combo of 5) for DeckLink
// Outputs:    video_stream (the image class of datatype_info; only while it
//             names one)
#include <cstdint>
#include <string>

#include "catalogs/system_directx/video/wdm_video_device.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::directx {

class CWDMVideoInputImpl final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultColorModelItem = 1;
    static constexpr std::int32_t kDefaultWidth = 352;
    static constexpr std::int32_t kDefaultHeight = 288;
    static constexpr double kDefaultFps = 25.0;
    static constexpr double kMinimumFps = 0.001;
    static constexpr double kDefaultQualityValue = 0.5;
    static constexpr std::int32_t kColorModelItems = 11;

    explicit CWDMVideoInputImpl(const OBJECT_CREATIONCTX* context);
    ~CWDMVideoInputImpl() override;

    // The colour model code of a "color_model" item (-1 outside the items).
    static std::int32_t ColorModelOfItem(std::int32_t item);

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
    void DeclareOutput();
    void AlignDeviceTypeParameters();
    void ApplyQuality(bool gain);

    counted<IWDMVideoInputDevice> m_device;
    IString* m_deviceName = nullptr;
    ISize2DInt* m_size = nullptr;
    IBool* m_verticalMirror = nullptr;
    IBool* m_horizontalMirror = nullptr;
    IBool* m_override = nullptr;
    IDouble* m_fps = nullptr;
    IInt* m_colorModel = nullptr;
    IDatatype* m_output = nullptr;
    IImageConversion* m_outputConversion = nullptr;
    counted<IImageInitInfo> m_initInfo;
    IInt* m_standard = nullptr;
    IInt* m_deviceType = nullptr;
    IInt* m_connector = nullptr;
    IInt* m_crossbarIn = nullptr;
    IInt* m_crossbarOut = nullptr;
    IInt* m_gainFlag = nullptr;
    IDouble* m_gainValue = nullptr;
    IInt* m_brightnessFlag = nullptr;
    IDouble* m_brightnessValue = nullptr;
    bool m_initFailed = false;
    std::vector<detail::counted_item<IDatatypeClass>> m_imageClasses;
    IStringPair* m_datatypeInfo = nullptr;
};

}  // namespace Qev::directx
