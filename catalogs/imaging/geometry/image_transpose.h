#pragma once
// Image Transpose ("image_transpose"): the input's rows become the output's
// columns. A W x H input gives an H x W output of the same colour and pixel
// model; pixel (x, y) of the input is pixel (y, x) of the output, and the
// input's region of interest (x, y, w, h) becomes the output's (y, x, h, w).
// The output takes all the input's time attributes.
//
// Input:  input_video_stream (any datatype with "image_transpose")
// Output: output_video_stream (the input's class)
#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"

namespace Qev {

class CImageTranspose final : public CImagingBlock {
public:
    explicit CImageTranspose(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    IImageTranspose* m_outputTranspose = nullptr;
    IImageRoi* m_inputRoi = nullptr;
    IImageRoi* m_outputRoi = nullptr;
};

}  // namespace Qev
