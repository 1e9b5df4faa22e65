#pragma once
// Set ROI ("image_set_roi"): the region of interest of the input set in place,
// so that later image operations work on that rectangle only; no pixel is
// touched and no time attribute changes. The rectangle is in pixels or in
// fractions of the image's size (each product truncated toward zero); a null
// rectangle gives the whole image. The image clamps the region to itself.
//
// Input:      input_video_stream (any datatype with "image_roi")
// Output:     output_video_stream (in place on the input)
// Parameters: coordinates_type (0 integer, 1 floating-point; design time)
//             int_roi (roi2d_int, while coordinates_type is 0)
//             double_roi (roi2d_double, while coordinates_type is 1)
//
// A stored signature of the older form, with a null_roi parameter, is
// rebuilt with floating-point coordinates.
#include <cstdint>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageSetROI final : public CImagingBlock {
public:
    static constexpr std::int32_t kIntegerCoordinates = 0;
    static constexpr std::int32_t kFloatingPointCoordinates = 1;

    explicit CImageSetROI(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The rectangle parameter of the current coordinates type, afresh.
    void DeclareRectangle();

    IInt* m_coordinatesType = nullptr;
    IRoi2DInt* m_intRoi = nullptr;
    IRoi2DDouble* m_doubleRoi = nullptr;
    // The coordinates type a signature built anew starts with: floating-point
    // after construction and after an older stored form, integer once a
    // stored signature passed the check.
    std::int32_t m_keptCoordinatesType = kFloatingPointCoordinates;

    IImageRoi* m_input = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

}  // namespace Qev
