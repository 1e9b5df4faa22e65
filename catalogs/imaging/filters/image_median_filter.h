#pragma once
// Median Filter ("image_median_filter"): every pixel of the output becomes the
// median of the input's pixels under a rectangular mask with odd sides
// centred on it, on 8- and 16-bit images (signed or unsigned) of one or more
// channels. The image datatype's median narrows the output's region so that
// the mask stays inside the image; the strip it leaves out keeps the input's
// pixels, and alpha is the input's (the output is the input's copy first).
//
// Input:     input_video_stream (base image; not float)
// Output:    output_video_stream (base image, the input's format)
// Parameter: mask (size2d_int, (3, 3); the anchor is its centre). While the
//            patch runs only a size with positive odd sides is accepted;
//            while it is edited any size is, and Init refuses the others.
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/ISize2D.h"

namespace Qev {

class CImageMedianFilter final : public CImagingBlock {
public:
    static constexpr std::int32_t kDefaultMaskWidth = 3;
    static constexpr std::int32_t kDefaultMaskHeight = 3;

    explicit CImageMedianFilter(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    ISize2DInt* m_mask = nullptr;
    POINT_2D_INT m_anchor{1, 1};
    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    ROI_2D_INT m_outputRect{};
};

}  // namespace Qev
