#pragma once
// DisplayGDI-Interact ("display_gdi"): the image display of the system
// catalog. On the display base (base_display_block.h: presentation-time
// queue, status and mouse outputs) it draws each frame: BW and BGR images of
// 8 bits as they are, others converted to BGR (alpha-last models to BGRA,
// drawn 32-bit with the alpha byte unused); the frame's region of interest
// scaled into a bitmap of the image size, which is copied to the window's
// rectangle by nearest pixel.
//
// Input:      input_image "Image" (base image; activates the block, as does
//             the kernel event "patch-start")
// Parameters: those of the display base, then
//             filtering "Interpolation Algorithm" (0 nearest neighbour, 1
//             linear, 2 cubic, 3 Lanczos; 1): how the region is scaled. The
//             Lanczos kernel is the primitives library's, a windowed sinc over
//             8 x 8 neighbours (4 lobes); the item keeps its text.
//
// I420, YV12, HSV and HSVA images are refused at Init.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/system/display/base_display_block.h"
#include "common/drawing/image_view.h"

namespace Qev {

class CGDIImageDisplay final : public CBaseDisplayBlock {
public:
    static constexpr std::int32_t kDefaultInterpolation = 1;

    explicit CGDIImageDisplay(const OBJECT_CREATIONCTX* context);
    ~CGDIImageDisplay() override;

    const char* GetInputImageId() const override { return "input_image"; }
    bool InvalidateDrawingResources(std::int32_t) override { return true; }
    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source, const BlockRect& destination,
                            std::int32_t areaIndex) override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    void OnDone() override;

private:
    // Scales the current frame's region into the bitmap.
    void ScaleIntoBitmap(const std::uint8_t* pixels, std::int32_t step);

    IInt* m_filtering = nullptr;
    bool m_hasAlpha = false;
    std::int32_t m_drawableModel = 0;
    std::int32_t m_channels = 0;
    std::int32_t m_bitmapStride = 0;
    std::int32_t m_bitmapWidth = 0;
    std::vector<std::uint8_t> m_bitmap;
    counted<IImage> m_converter;
    std::int32_t m_interpolation = kDefaultInterpolation;
};

}  // namespace Qev
