#pragma once
// ScreenCapture ("screen_capture"): copies a rectangle of the X screen into a
// BGRA image, 8 bits a channel, alpha 255, once when the patch starts or
// repeatedly at a frame rate. Two methods: the whole root window (every
// monitor) read at each capture, or one monitor of the RandR list read into
// shared memory, its area taken from there (x_screen.h).
//
// Output:     output_video_stream (base image, BGRA 8 bits; the area's size,
//             a side of 0 taking the screen's)
// Parameters: rect (roi2d_int; the area in screen pixels, all zero for the
//             whole screen), screen_device (int; the monitor with use_dx),
//             fps (double; 0: one capture at the start, below 0 becomes 0),
//             use_dx (bool, false: the root window; true: one monitor)
//             -- all design time only
//
// An area that does not lie wholly on the screen leaves the output as it was.
// Without an X display, or without the monitor named, Init fails with
// "DirectX initialization failed.\n".
#include <cstdint>
#include <memory>
#include <optional>

#include "catalogs/system_directx/capture/x_screen.h"
#include "qev/IImage.h"
#include "qev/IRoi2D.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CScreenCapture final : public CCatalogBlock {
public:
    explicit CScreenCapture(const OBJECT_CREATIONCTX* context);
    ~CScreenCapture() override;

    static constexpr bool kDefaultUseMonitor = false;
    static constexpr double kTicksPerSecond = 10000000.0;

    // The activation period of a frame rate: none for a rate of 0 (or below,
    // which Init turns into 0), or for one whose period would be shorter
    // than a tick or beyond TIME; rates below 1 give periods longer than a
    // second.
    static std::optional<TIME> PeriodOf(double fps);

    // The rectangle captured and the output's size for an area on a screen
    // of that size: a side of 0 takes the screen's, from 0 on that axis.
    static directx::ScreenArea CapturedArea(const ROI_2D_INT& area, std::int32_t screenWidth,
                                            std::int32_t screenHeight);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    void FetchParameters();
    bool OpenSource();
    bool SetUpRate();

    IImage* m_output = nullptr;
    IRoi2DInt* m_area = nullptr;
    IInt* m_monitor = nullptr;
    IDouble* m_fps = nullptr;
    IBool* m_useMonitor = nullptr;
    std::unique_ptr<directx::IScreenSource> m_source;
    directx::ScreenArea m_captured;
};

}  // namespace Qev
