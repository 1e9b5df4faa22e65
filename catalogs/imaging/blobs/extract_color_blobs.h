#pragma once
// ExtractColorBlobs ("extract_color_blobs"): for each target colour, one blob
// over the pixels whose hue and/or saturation lie within a threshold of the
// colour's, emitted as a labelled set (one label per target) or a list.
//
// Input:      input (image; read-write: an 8-bit HSV frame is exchanged with the
//             working image instead of converted)
// Output:     output (labelled set, or list with output_type 1, of blob2d)
// Parameters: output_type (0 LabelledSet, 1 List; design time)
//             search_type (0 Hue&Saturation, 1 Hue, 2 Saturation; design time)
//             num_blobs (1; design time; below 0 counts as 0; up to the
//             limit of declared pins of sdk/block_limits.h)
//             per blob N = 1 .. num_blobs: rgb_color_N (red), label_N ("blob_N"),
//             hue_threshold_N and/or saturation_threshold_N (0.1 of the range)
//
// Hue bytes run 0 .. 254 for 0 to 360 degrees; the hue range does not wrap,
// so a red target misses the hues just below 255.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IBlob2D.h"
#include "qev/IImage.h"
#include "qev/IList.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

class CExtractColorBlobs final : public CImagingBlock {
public:
    enum OutputType : std::int32_t { kLabelledSet = 0, kList = 1 };
    enum SearchType : std::int32_t { kHueSaturation = 0, kHue = 1, kSaturation = 2 };
    static constexpr std::int32_t kDefaultBlobs = 1;
    static constexpr double kDefaultThreshold = 0.1;

    struct HsvBytes {
        std::uint8_t hue = 0, saturation = 0, value = 0;
    };
    static HsvBytes RgbToHsvBytes(double r, double g, double b);

    explicit CExtractColorBlobs(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    std::int32_t BlobCount() const;
    void UpdateBlobParameters();
    void UpdateThresholdParameters(std::int32_t count);
    void DeclareOutput(std::int32_t type);
    // 255 where low <= plane <= high, 0 elsewhere, into the mask image.
    void RangeMask(IImage* plane, std::uint8_t target, double threshold, IImage* mask);
    bool BlobFromMask(IImage* mask);

    IInt* m_outputType = nullptr;
    IInt* m_searchType = nullptr;
    IInt* m_numBlobs = nullptr;
    std::vector<IRGBColor*> m_colors;
    std::vector<IDouble*> m_hueThresholds;
    std::vector<IDouble*> m_saturationThresholds;
    std::vector<IString*> m_labels;

    IImage* m_input = nullptr;
    ILabelledSet* m_set = nullptr;
    IList* m_list = nullptr;
    IDatatype* m_output = nullptr;
    counted<IBlob2DInitInfo> m_blobInfo;
    counted<IBlob2D> m_blob;
    bool m_convert = true;
    counted<IImage> m_hsv, m_hue, m_saturation, m_hueMask, m_saturationMask, m_bound;
};

}  // namespace Qev
