#pragma once
// InterlacedFieldToImage ("image_change_interlace_mode"): the frame gets a new
// interlace mode (0 progressive, 1 field 1 first, 2 field 2 first), in place.
// The image moves its rows to the new field order, unless `only_mode` asks
// for the label alone.
//
// Input:      input_video_stream (base image)
// Output:     output_video_stream (in place of the input)
// Parameters: mode (0, 0 to 2), only_mode (false)
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageChangeInterlaceModeImpl final : public CImagingBlock {
public:
    static constexpr std::int32_t kDefaultMode = 0;
    static constexpr std::int32_t kModeCount = 3;

    explicit CImageChangeInterlaceModeImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IImage* m_input = nullptr;
    IInt* m_mode = nullptr;
    IBool* m_onlyMode = nullptr;
};

}  // namespace Qev
