#pragma once
// ResizeBlob ("resize_blob"): the blob's mask rescaled by nearest neighbour
// (pixel centres onto pixel centres, a tie to the lower pixel), uniformly or
// per axis, relative to the blob or to its image, and placed so that a chosen
// point of the input's bounding rectangle stays where it was. The drawing properties that the
// output has at Init are kept.
//
// Input:      input_blob (blob2d)
// Outputs:    output_blob (blob2d); output_scale_factor (double) with
//             param_keep_aspect_ratio, else output_horizontal_scale_factor and
//             output_vertical_scale_factor: the factors applied (new / old size)
// Parameters: param_keep_aspect_ratio (bool, true; design time)
//             param_blob_placement (0 Geometric center .. 9 Bottom-right, 10 Custom)
//             param_custom_blob_placement_x, _y (0.5: fractions of the rectangle)
//             keep: param_resize_target (0 Blob, 1 Image width, 2 Image height),
//                   param_scale_factor (> 0, 1.0)
//             no keep: param_resize_target (0 Blob width and height, 1 Image width
//                   and height), param_horizontal_scale_factor, param_vertical_scale_factor
//
// An input blob without a mask (width or height 0) leaves the outputs as they
// are. A factor that is not a finite number above 0 fails Init with an
// Error; a resized mask past the largest a blob holds (sdk/block_limits.h)
// fails the Execute with an Error, the outputs as they were.
#include <array>
#include <cstdint>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IBlob2D.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CResizeBlob final : public CImagingBlock {
public:
    static constexpr std::int32_t kPlacements = 11;
    static constexpr std::int32_t kKeepTargets = 3;
    static constexpr std::int32_t kFreeTargets = 2;
    static constexpr double kDefaultFactor = 1.0;
    static constexpr double kDefaultCustomPlacement = 0.5;

    struct Size {
        std::int32_t width, height;
    };
    // The new size of a mask of w0 x h0 in an image of W x H (each at least
    // 1), or 0 x 0 when it would pass the largest mask.
    static Size ResizedSize(bool keep, std::int32_t target, double s, double sx, double sy, std::int32_t w0,
                            std::int32_t h0, std::int32_t W, std::int32_t H);

    explicit CResizeBlob(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareKeepForm(bool keep);

    IBool* m_keep = nullptr;
    IInt* m_placement = nullptr;
    IDouble* m_customX = nullptr;
    IDouble* m_customY = nullptr;
    IInt* m_target = nullptr;
    IDouble* m_factor = nullptr;
    IDouble* m_horizontalFactor = nullptr;
    IDouble* m_verticalFactor = nullptr;

    IBlob2D* m_input = nullptr;
    IBlob2D* m_output = nullptr;
    IDouble* m_factorOutput = nullptr;
    IDouble* m_horizontalOutput = nullptr;
    IDouble* m_verticalOutput = nullptr;
    bool m_keepAtInit = true;
    std::int32_t m_imageWidth = 0;
    std::int32_t m_imageHeight = 0;
    bool m_filled = false;
    std::array<double, 4> m_fill{};
    std::array<double, 5> m_stroke{};
};

}  // namespace Qev
