#pragma once
// ImgToBlobsIPP ("extract_blobs_ipp"): labels the connected groups of non-zero
// pixels of a BW 8-bit image in place (8- or 4-connectivity) and emits one
// blob per label. The labels run from MinLabel; groups past MaxLabel share it.
//
// Input:      input_video_streaming (BW 8u image, read-write: it holds the labels afterwards)
// Outputs:    output_blob_list (list of blob2d, in label order), output_num_blob (int)
// Parameters: param_min_label (>= 1, default 1), param_max_label (<= 254, default 254),
//             param_connectivity (0 Infinity norm (8-connectivity), 1 L1 norm (4-connectivity))
//
// The search covers the input's region of interest; an image without non-zero
// pixels empties the list and leaves the count.
#include <cstdint>
#include <vector>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IBlob2D.h"
#include "qev/IImage.h"
#include "qev/IList.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

// The box of the non-zero bytes of an area (x, y, width, height); width and
// height 0 when there is none.
struct NonZeroBox {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};
NonZeroBox FindNonZeroBox(const std::uint8_t* data, std::int32_t width, std::int32_t height, std::int32_t step);

class CExtractBlobsIPPImpl final : public CImagingBlock {
public:
    static constexpr std::int32_t kDefaultMinLabel = 1;
    static constexpr std::int32_t kDefaultMaxLabel = 254;
    static constexpr std::int32_t kDefaultConnectivity = 0;

    explicit CExtractBlobsIPPImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BlobsFromMarkers(const std::uint8_t* labels, std::int32_t step, const NonZeroBox& box, std::int32_t first,
                          std::int32_t last, std::int32_t originX, std::int32_t originY);

    IInt* m_minLabel = nullptr;
    IInt* m_maxLabel = nullptr;
    IInt* m_connectivity = nullptr;

    IImage* m_input = nullptr;
    IList* m_list = nullptr;
    IInt* m_count = nullptr;
    counted<IBlob2DInitInfo> m_blobInfo;
    counted<IBlob2D> m_blob;
    std::vector<std::uint8_t> m_work;
    std::int32_t m_workStep = 0;
};

}  // namespace Qev
