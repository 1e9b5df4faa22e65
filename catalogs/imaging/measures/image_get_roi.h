#pragma once
// Image Get ROI ("image_get_roi"): the region of interest of the input image
// (the whole image when none is set) as an integer rectangle.
//
// Input:  input_video_stream (image)
// Output: output_video_roi (roi2d_int: x, y, width, height in pixels)
#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IRoi2D.h"

namespace Qev {

class CImageGetROI final : public CImagingBlock {
public:
    explicit CImageGetROI(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IImageRoi* m_input = nullptr;
    IRoi2DInt* m_output = nullptr;
};

}  // namespace Qev
