#pragma once
// ExtractSubBlob ("extractsubblob"): the part of the input blob inside a
// region of interest, and whether that part holds any blob pixel. The
// region is in pixels (roi2d_int) or in fractions (roi2d_double) of the image
// or of the blob's rectangle, its origin in the image or in the blob's
// rectangle; it is clipped to the blob's rectangle.
//
// Inputs:     extractsubblob_blobinput (blob2d), extractsubblob_roiinput
//             (roi2d_int, or roi2d_double with ROItype 1)
// Outputs:    extractsubblob_bloboutputgeneric (blob2d from Init; unchanged when
//             nothing is present), extractsubblob_blobpresentoutput (bool)
// Parameters: ROItype (0 Int, 1 Double; design time), ROIrelative (0 Image,
//             1 Blob; design time)
#include <cstdint>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IBlob2D.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CExtractSubBlob final : public CImagingBlock {
public:
    enum RoiType : std::int32_t { kInt = 0, kDouble = 1 };
    enum Relative : std::int32_t { kImage = 0, kBlob = 1 };

    explicit CExtractSubBlob(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareRoiInput(std::int32_t type);
    void ExtractFromRoiDouble(double x, double y, double w, double h);
    void ExtractFromRoi(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

    IInt* m_roiType = nullptr;
    IInt* m_relative = nullptr;
    IBlob2D* m_input = nullptr;
    IDatatype* m_roi = nullptr;
    IBlob2D* m_output = nullptr;
    IBool* m_present = nullptr;
    counted<IBlob2DInitInfo> m_blobInfo;
    std::int32_t m_imageWidth = 0;
    std::int32_t m_imageHeight = 0;
    std::int32_t m_rect[4] = {};
    std::int32_t m_step = 0;
};

}  // namespace Qev
