#pragma once
// MouseClickDisplay ("mouse_display_gdi"): shows its input image in a
// top-level window of its own and turns the mouse in that window into
// outputs, in window client pixels: the pointer position (mode 0), the click
// position (mode 1) or the selection rectangle from the button's press to its
// release (mode 2). BW and BGR images of 8 bits are shown from the frame's
// own pixels, others through an 8-bit BGRA copy. A frame whose creation time
// is that of the previous one is not shown again.
//
// Input:      input_image "Input Image" (base image; activates the block)
//             Sync "Clock" (any datatype, with SyncExt): the mouse value is
//             written once per new value
// Outputs:    OutputX "X", OutputY "Y" (int; modes 0 and 1 with Type 0)
//             OutputPoint "Point" (point_2d_int; modes 0 and 1 with Type 1)
//             OutputRect "Rectangle" (rectangle_2d_int; mode 2)
// Parameters: Type "Type Output" (0 Coordinates, 1 Point; design time)
//             Mode "Mode" (0 Move Mouse, 1 Click Mouse, 2 Select Mouse,
//             3 Color of pixel, which writes nothing; design time)
//             MirrorX "Horizontal Mirror", MirrorY "Vertical Mirror" (bool)
//             SyncExt "External Sync" (bool, false; design time)
//             Coord "Type of Coordinate" (0 Image, 1 Window, 2; kept for
//             stored patches, no effect)
//             then the window's (base_window.h), caption "Click Display"
#include <cstdint>
#include <mutex>
#include <string>

#include "catalogs/system/display/base_window.h"
#include "catalogs/system/display/kr_video_window.h"
#include "qev/IImage.h"
#include "qev/IPoint2D.h"
#include "qev/IShapes2D.h"

namespace Qev {

class CMouseDisplayGDI final : public CBaseWindowOld<KRLibs::KRVideoWindow> {
public:
    enum Mode : std::int32_t { kMoveMouse = 0, kClickMouse = 1, kSelectMouse = 2, kColorOfPixel = 3 };
    enum Type : std::int32_t { kCoordinates = 0, kPoint = 1 };
    static constexpr const char* kDefaultCaption = "Click Display";

    explicit CMouseDisplayGDI(const OBJECT_CREATIONCTX* context);
    ~CMouseDisplayGDI() override;

    void OnMouseMove(int x, int y, bool control, bool shift, bool left, bool right, bool middle) override;
    void OnLButtonDown(int x, int y, bool control, bool shift, bool left, bool right, bool middle) override;
    void OnLButtonUp(int x, int y, bool control, bool shift, bool left, bool right, bool middle) override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareCoordinates();
    void DeclarePoint();
    void DeclareRectangle();
    void DeclareType();
    void RemoveOutputIfPresent(const char* id);
    void BindModeParameters();
    // The client point, mirrored as the parameters say.
    void Mirrored(int& x, int& y) const;
    void MouseStored();

    IImage* m_input = nullptr;
    counted<IImage> m_converter;
    counted<IImage> m_frames[2];
    IDatatype* m_sync = nullptr;
    std::mutex m_pointLock;
    std::int32_t m_first[2] = {0, 0};
    std::int32_t m_second[2] = {0, 0};
    IInt* m_outputX = nullptr;
    IInt* m_outputY = nullptr;
    IPoint2DInt* m_outputPoint = nullptr;
    IRectangle2D_T<std::int32_t>* m_outputRect = nullptr;
    IInt* m_type = nullptr;
    IInt* m_mode = nullptr;
    IBool* m_mirrorX = nullptr;
    IBool* m_mirrorY = nullptr;
    IBool* m_syncExt = nullptr;
    IInt* m_coord = nullptr;
    bool m_syncAtInit = false;
    bool m_outputPending = false;
    TIME m_lastSyncTime = TIME_UNKNOWN;
    TIME m_lastFrameTime = TIME_UNKNOWN;
    bool m_newSignature = false;
    bool m_convert = false;
    // Mode and type as Init found them (the mouse handlers run on the window's thread).
    std::int32_t m_runMode = kMoveMouse;
    std::int32_t m_runType = kCoordinates;
};

}  // namespace Qev
