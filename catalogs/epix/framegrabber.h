#pragma once
// Epix Frame Grabber ("framegrabber"): the frames of an EPIX PIXCI board. The
// board is the device ("epix", "Epix_board_device") that the device mapper
// gives for the virtual device name; Init opens and starts it, each frame it
// reads asks for one activation, Execute takes the newest frame, Done stops
// and closes it.
//
// Parameters: deviceid (string, the virtual device name; design time)
//             rgb (bool, colour capture, default true; design time)
// Output:     output_video_stream (image: BGR 8 bits when rgb, else BW 8
//             bits, the board's frame size)
//
// Execute copies no pixel: the output exchanges its contents with the
// device's newest frame. Device failures in Init are posted as Debug
// messages and Init answers false.
#include "catalogs/epix/epix_device.h"
#include "kernel/patch/counted.h"
#include "sdk/catalog_block.h"

namespace Qev {

inline constexpr const char* kFrameGrabberClassID = "framegrabber";

class CFrameGrabber final : public CCatalogBlock {
public:
    explicit CFrameGrabber(const OBJECT_CREATIONCTX* context);
    ~CFrameGrabber() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void ReleaseDevice();

    IImage* m_output = nullptr;
    IBool* m_rgb = nullptr;
    IString* m_deviceID = nullptr;
    counted<IEpixBoardDevice> m_device;
};

}  // namespace Qev
