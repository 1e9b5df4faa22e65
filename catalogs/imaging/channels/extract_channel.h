#pragma once
// ExtractChannel ("image_extract_channel"): one channel of a multichannel
// image copied into a one-channel (BW) image of the same size and pixel
// model, within the input's region of interest. An index beyond the image's
// channels takes its last one.
//
// Input:     input_video_stream (base image)
// Output:    output_video_stream (base image, BW)
// Parameter: index (0, zero-based, 0 to 3)
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageExtractChannelImpl final : public CImagingBlock {
public:
    static constexpr std::int32_t kDefaultIndex = 0;
    static constexpr std::int32_t kHighestIndex = 3;

    explicit CImageExtractChannelImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_index = nullptr;
    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    std::int32_t m_lastChannel = 0;
};

}  // namespace Qev
