#pragma once
// ImgToSingleBlob ("extract_single_blob"): every pixel of a BW 8-bit image's
// region of interest brighter than the threshold belongs to one blob, whose
// mask covers the bounding box of those pixels.
//
// Input:     input (BW 8u image)
// Output:    output (blob2d; unchanged when no pixel is bright)
// Parameter: threshold (0..1 of the pixel range, default 0.5; a pixel is bright
//            above trunc(threshold x 255))
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IBlob2D.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CExtractSingleBlob final : public CImagingBlock {
public:
    static constexpr double kDefaultThreshold = 0.5;

    // The byte a pixel must exceed: value x 255 clamped to [0, 255] (NaN
    // gives 0), truncated.
    static std::uint8_t ThresholdByte(double value);

    explicit CExtractSingleBlob(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDouble* m_threshold = nullptr;
    IImage* m_input = nullptr;
    IBlob2D* m_output = nullptr;
};

}  // namespace Qev
