#pragma once
// ImageMerge ("image_merge"): one image (the merged image) pasted into the
// other (the receiving image) at a position, its region of interest scaled
// to its full size (nearest neighbour) and clipped to the receiving image,
// which is the output, changed in place. A merged image of another colour or
// pixel model is first converted to the receiving image's.
//
// Inputs:     input_video_stream_1, input_video_stream_2 (base images)
// Output:     output_video_stream (in place of the receiving input: input 2
//             when input1_over_input2 is true, else input 1)
// Parameters: input1_over_input2 (false, design time), coordinates_type (1,
//             design time), int_position (coordinates type 0, pixels) or
//             double_position (coordinates type 1, fractions of the receiving
//             image's size); the position values are kept while their
//             parameter is removed.
//
// A position that leaves nothing of the merged image inside the receiving
// image pastes nothing.
#include <array>
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageMerge final : public CImagingBlock {
public:
    static constexpr bool kDefaultInput1OverInput2 = false;
    static constexpr std::int32_t kDefaultCoordinatesType = 1;

    explicit CImageMerge(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclarePositionAndOutput();
    const char* ReceivingInputID() const;
    POINT_2D_INT Position() const;
    // The source rectangle's rows of the merged image onto the destination's
    // of the receiving image (both inside their images, of one size).
    void CopyRows(const ROI_2D_INT& source, const ROI_2D_INT& destination);

    IBool* m_input1OverInput2 = nullptr;
    IInt* m_coordinatesType = nullptr;
    IPoint2DInt* m_intPosition = nullptr;
    IPoint2DDouble* m_doublePosition = nullptr;
    std::array<std::int32_t, 2> m_intPoint = {0, 0};
    std::array<double, 2> m_doublePoint = {0.0, 0.0};

    IImage* m_receiving = nullptr;
    IImage* m_merged = nullptr;
    counted<IBaseImageInitInfo> m_receivingInfo;
    counted<IBaseImageInitInfo> m_mergedInfo;
    counted<IImage> m_converted;
    SIZE_2D_INT m_receivingSize{};
    SIZE_2D_INT m_mergedSize{};
    std::int32_t m_runCoordinatesType = kDefaultCoordinatesType;
    std::int32_t m_pixelBytes = 0;  // of both images' pixels when an unscaled paste copies rows; else 0
};

}  // namespace Qev
