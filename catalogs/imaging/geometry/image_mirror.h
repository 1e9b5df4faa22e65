#pragma once
// Image Mirror ("image_mirror"): the input flipped in place about its
// horizontal axis (top and bottom exchange), its vertical axis (left and right
// exchange) or both, within its region of interest. The output is the input's
// own object; no time attribute changes.
//
// Input:      input_video_stream (any datatype with "image_mirror")
// Output:     output_video_stream (in place on the input)
// Parameters: axis (0 horizontal, 1 vertical, 2 both; none set: 0)
#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageMirror final : public CImagingBlock {
public:
    explicit CImageMirror(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_axis = nullptr;
    IImageMirror* m_mirror = nullptr;
};

}  // namespace Qev
