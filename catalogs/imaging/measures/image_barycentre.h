#pragma once
// Image Barycentre ("image_baricenter"): the intensity-weighted centre of the
// pixels of the input's region of interest, in whole-image coordinates, and
// their total weight (the area). Three- and four-channel pixels weigh with the
// mean of their first three channels.
//
// Input:      Input_0 (image: one, three or four channels of 8 bits or float)
// Outputs:    with geometry-type 0 (Floating-point geometry) baricenter_dbl
//             (point_2d_double: pixels divided by the image's width and
//             height) and area (double: the weight divided by width x height x
//             full scale); with 1 (Integer geometry) baricenter_int
//             (point_2d_int, truncated) and area (int: the weight divided by
//             the full scale, truncated). Full scale: 1 for float, 255 else.
// Parameters: geometry-type (0; design time)
//
// A region of weight 0 has its barycentre at (0, 0). Two-channel images
// (YUYV, UYVY) are not measured: a Warning, once per run, and no output.
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "catalogs/imaging/imaging_routines.h"
#include "common/primitives/stats.h"
#include "qev/IImage.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageBaricenter final : public CImagingBlock {
public:
    static constexpr std::int32_t kDefaultGeometry = egtFloatingPoint;

    explicit CImageBaricenter(const OBJECT_CREATIONCTX* context);

    // The weight and the weighted sums of x and y of a region (whole-image
    // coordinates), from the moments of its first three channels.
    struct Weights {
        double m00 = 0, m10 = 0, m01 = 0;
    };
    // False for a layout the block does not measure.
    static bool Measure(prim::Moments& moments, const void* roiData, std::int32_t step, std::int32_t pixelModel,
                        std::int32_t channels, const ROI_2D_INT& roi, Weights* weights);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareOutputs();

    IInt* m_geometry = nullptr;
    IImage* m_input = nullptr;
    IImageRoi* m_inputRoi = nullptr;
    IPoint2DDouble* m_doubleCentre = nullptr;
    IDouble* m_doubleArea = nullptr;
    IPoint2DInt* m_intCentre = nullptr;
    IInt* m_intArea = nullptr;
    prim::Moments m_moments;
    std::int32_t m_width = 0, m_height = 0;
    double m_fullScale = 255.0;
    bool m_warned = false;
};

}  // namespace Qev
