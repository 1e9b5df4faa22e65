#pragma once
// Image Rotate ("image_rotate"): the input's region of interest turned by an
// angle in degrees (positive: counter-clockwise as seen on screen) about a
// centre given as fractions of the image's width and height, with bilinear
// interpolation, onto a black output of the input's class and format. The
// output's region of interest becomes the input's. Nothing is done while the
// output has no link. The output takes all the input's time attributes.
//
// Input:      input_video_stream (any datatype with "rotate"; images of
//             BW, RGB, BGR or YUV, 8-bit or float)
// Output:     output_video_stream (the input's class)
// Parameters: angle (degrees; none set: 0)
//             center_rotation (point_2d_double; (0, 0) the top-left corner)
#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IPins.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageRotate final : public CImagingBlock {
public:
    explicit CImageRotate(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDouble* m_angle = nullptr;
    IPoint2DDouble* m_center = nullptr;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    IOutputPin* m_outputPin = nullptr;
};

}  // namespace Qev
