#pragma once
// Canny Edge Detector ("canny_edge_detector"): the edges of a grey-level 8-bit
// image. The horizontal and vertical 3 x 3 Sobel derivatives of the input's
// region of interest (its edge pixels repeated outward) go into two 16-bit
// work images, from which the Canny stage marks the edge pixels of the
// output with 255 (the others 0), with a low and a high hysteresis
// threshold. The output's region of interest is set to the input's.
//
// Input:      input_image (base image, BW, 8 bits unsigned)
// Output:     output_image (base image, BW, 8 bits unsigned, the input's size)
// Parameters: Low, High (int, 0; read at every execution, Low must be below
//             High: otherwise an Error each time and the output unchanged)
//
// A frame whose region of interest outgrows the work images (a larger image
// than at Init) has the output and the work images made anew at its size.
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CCannyEdgeDetector final : public CImagingBlock {
public:
    explicit CCannyEdgeDetector(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The output (8 bits) and the two work images (16 bits) in the size.
    void MakeImages(std::int32_t width, std::int32_t height);

    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    IInt* m_low = nullptr;
    IInt* m_high = nullptr;
    counted<IImage> m_dx, m_dy;
};

}  // namespace Qev
