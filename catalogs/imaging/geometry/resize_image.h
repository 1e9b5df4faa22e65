#pragma once
// Resize Image ("resize_image"): a zoom about a point. The output has the
// input's format and size and shows the input enlarged or reduced by one
// factor (or by separate horizontal and vertical factors) with the centre
// point staying where it is; where the scaled picture does not cover the
// output, or comes from input pixels outside the input's region of interest,
// the output is 0. The output's region of interest is the whole image after
// every activation; its creation time is the activation's.
//
// Input:      input_image (image)
// Output:     output_image (image of the input's format)
// Parameters: param_keep_aspect_ratio (true: one factor; design time)
//             param_center (point_2d_double: fractions of the image's size,
//             (0, 0) the top-left corner; (0.5, 0.5))
//             param_scale_factor (above 0; 1.0), while keeping the aspect
//             ratio, else param_horizontal_scale_factor and
//             param_vertical_scale_factor (above 0; 1.0)
//
// Switching the mode replaces the factors by those of the other mode, at 1.0.
#include <cstdint>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CResizeImage final : public CImagingBlock {
public:
    static constexpr bool kDefaultKeepAspectRatio = true;
    static constexpr double kDefaultCenter = 0.5;
    static constexpr double kDefaultScaleFactor = 1.0;
    // The resampling of the visible part.
    static constexpr EInterpolation kInterpolation = INTERPOLATION_LINEAR;

    explicit CResizeImage(const OBJECT_CREATIONCTX* context);

    // The part of a W x H input (within its requested region S) that a zoom
    // by (sx, sy) about the pixel centre shows, and where it lands in the
    // output; both empty when nothing is shown.
    struct Zoom {
        ROI_2D_INT source;
        ROI_2D_INT destination;
    };
    static Zoom ComputeZoom(std::int32_t width, std::int32_t height, double centerX, double centerY, double sx,
                            double sy, const ROI_2D_INT& requested);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The factors of the mode that param_keep_aspect_ratio holds, at 1.0; the
    // other mode's removed.
    void DeclareScaleFactors();
    void FetchScaleFactors();

    IBool* m_keepAspectRatio = nullptr;
    IPoint2DDouble* m_center = nullptr;
    IDouble* m_scaleFactor = nullptr;
    IDouble* m_horizontalScaleFactor = nullptr;
    IDouble* m_verticalScaleFactor = nullptr;

    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

}  // namespace Qev
