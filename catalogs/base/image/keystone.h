#pragma once
// KeyStoneCorrection ("keystone"): resamples the quadrilateral marked by four
// corners of the input image onto the whole output image (of the input's
// format), nearest sample by truncation. The source byte of every output byte
// is found once, in a table of offsets built at Init and at each corner change
// while running; Execute only gathers bytes through it (8-bit images; others
// are only stamped, and so are the planar 4:2:0 models).
//
// Input:      input_image "Image" (image; required)
// Output:     output_image "Image" (image)
// Parameters: param_point1 "Top-Left", param_point2 "Top-Right",
//             param_point3 "Bottom-Right", param_point4 "Bottom-Left"
//             (point_2d_int, in input pixels; changeable while running)
// A corner's x is taken into [0, W] and y into [0, H]; the sampled positions
// stay inside the image (column W - 1 and row H - 1 at most).
#include <array>
#include <cstdint>
#include <vector>

#include "catalogs/base/image/image_block.h"
#include "qev/IPoint2D.h"

namespace Qev {

class CImageKeyStone final : public base::CImageBlock {
public:
    explicit CImageKeyStone(const OBJECT_CREATIONCTX* context);

    struct Corner {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };
    // Offsets from the input's first byte of the source byte of every output
    // byte, row after row (W x C per row), for corners top-left, top-right,
    // bottom-right, bottom-left.
    static std::vector<std::int32_t> BuildTable(const std::array<Corner, 4>& corners, int width, int height,
                                                int channels, int step);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_corners = {}; }
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeCorners();
    void Prepare();
    void Rebuild();

    std::array<IPoint2DInt*, 4> m_corners{};
    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    base::ImageLayout m_layout;
    int m_channels = 0;
    bool m_gathers = false;
    std::vector<std::int32_t> m_table;
};

}  // namespace Qev
