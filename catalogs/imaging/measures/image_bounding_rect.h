#pragma once
// Image Bounding Rectangle ("image_boundingrect"): the smallest axis-parallel
// rectangle holding every non-black pixel of the input's region of interest,
// in whole-image coordinates. A pixel is non-black when one of its first three
// channels is not zero (alpha never counts). Width and height are the
// distances between the extreme columns and rows: a single pixel gives a
// rectangle of width and height 0. A region without a non-black pixel gives
// the empty rectangle at the region's corner, (x, y, 0, 0).
//
// Input:      image (image)
// Output:     bounding-rect-dbl (roi2d_double: pixels divided by the image's
//             width and height) with geometry-type 0 (Floating-point
//             geometry), bounding-rect-int (roi2d_int) with 1 (Integer
//             geometry)
// Parameters: geometry-type (0; design time)
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "common/primitives/core.h"
#include "qev/BaseValueTypes.h"
#include "qev/IImage.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageBoundingRect final : public CImagingBlock {
public:
    static constexpr std::int32_t kDefaultGeometry = 0;

    explicit CImageBoundingRect(const OBJECT_CREATIONCTX* context);

    // The rectangle of the region of the image (whole-image pixels, as the
    // block outputs it).
    static ROI_2D_INT Bounds(IImage& image, const ROI_2D_INT& roi);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareOutput();

    IInt* m_geometry = nullptr;
    IImage* m_input = nullptr;
    IImageRoi* m_inputRoi = nullptr;
    IRoi2DInt* m_intRect = nullptr;
    IRoi2DDouble* m_doubleRect = nullptr;
    std::int32_t m_width = 0, m_height = 0;
};

}  // namespace Qev
