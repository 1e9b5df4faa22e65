#pragma once
// BlobSubRegions ("BlobSubRegionsId"): a standing silhouette seen from the
// front cut into up to six rectangles of its mask, each a new blob holding a
// plain copy of the silhouette's pixels there, listed in the order right leg,
// left leg, trunk, right arm, left arm, head. The right arm and leg are on the
// side of smaller x (the person faces the camera).
//
// The trunk band holds the columns between the points where a share of
// arm_percentage of the silhouette's pixels has been summed from either side;
// the legs start below the barycentre, the shoulders where the band's edge
// columns leave the silhouette going up; an arm spans the rows of a side strip
// whose pixel count first exceeds armsmaxthresholdparameter of the strip's
// width until it drops below armsminthresholdparameter of it; the head starts
// at the first band row holding more than a tenth of the band's width.
//
// Input:      input_blob (blob2d)
// Output:     bloblistoutput (list of blob2d)
// Parameters: arm_percentage (0.8), legssearchparameter (0.5),
//             legsoffsetparameter (0.2), armsminthresholdparameter (0.2),
//             armsmaxthresholdparameter (0.5), and a switch per region (true):
//             extractheadparameter, extracttrunkparameter,
//             extractrightarmparameter, extractleftarmparameter,
//             extractrightlegparameter, extractleftlegparameter
//
// Every scan and every region is clipped to the mask; a region left empty by
// the clipping, or placed before the image's first column or row, is dropped.
// A mask without any pixel of 255 gives an empty list.
#include <cstdint>
#include <vector>

#include "catalogs/imaging/imaging_block.h"
#include "kernel/patch/counted.h"
#include "qev/IBlob2D.h"
#include "qev/IList.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CBlobSubRegions final : public CImagingBlock {
public:
    static constexpr double kDefaultArmPercentage = 0.8;
    static constexpr double kDefaultLegsSearch = 0.5;
    static constexpr double kDefaultLegsOffset = 0.2;
    static constexpr double kDefaultArmsMinThreshold = 0.2;
    static constexpr double kDefaultArmsMaxThreshold = 0.5;

    explicit CBlobSubRegions(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    struct Rect {
        std::int32_t x, y, width, height;
    };

    void CacheParameters();
    // The pixel (0 outside the mask), and the number of pixels of 255 in a
    // run of a row (the part of it inside the mask).
    std::uint8_t Pixel(std::int32_t column, std::int32_t row) const;
    std::int32_t CountRow(std::int32_t row, std::int32_t first, std::int32_t width) const;

    void AnalyseSilhouette();
    void FindTrunkColumns();
    void ExtractLegs();
    void ExtractTrunk();
    void ExtractArm(const Rect& search);
    void ExtractHead();
    // The region (image coordinates) clipped to the mask, appended as a new
    // blob unless it is empty or before the image's first column or row.
    void AppendRegionBlob(Rect region);

    IDouble* m_armPercentage = nullptr;
    IDouble* m_legsSearch = nullptr;
    IDouble* m_legsOffset = nullptr;
    IDouble* m_armsMinThreshold = nullptr;
    IDouble* m_armsMaxThreshold = nullptr;
    IBool* m_extractHead = nullptr;
    IBool* m_extractTrunk = nullptr;
    IBool* m_extractRightArm = nullptr;
    IBool* m_extractLeftArm = nullptr;
    IBool* m_extractRightLeg = nullptr;
    IBool* m_extractLeftLeg = nullptr;

    IBlob2D* m_input = nullptr;
    IList* m_output = nullptr;
    counted<IBlob2DInitInfo> m_blobInfo;
    std::vector<std::int32_t> m_columns;

    // Of the current execution.
    const std::uint8_t* m_mask = nullptr;
    std::int32_t m_step = 0;
    std::int32_t m_ox = 0, m_oy = 0, m_width = 0, m_height = 0;
    std::int32_t m_gx = 0, m_gy = 0;
    std::int32_t m_count = 0;
    std::int32_t m_minX = 0, m_maxX = 0;
    std::int32_t m_left = 0, m_right = 0;
    std::int32_t m_shoulder = 0;
};

}  // namespace Qev
