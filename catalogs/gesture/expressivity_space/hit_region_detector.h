#pragma once
// The hit region detector ("HitRegionDetector"): which regions of a mask a
// black-and-white silhouette occupies. Every pixel is a cell, Mask labels
// each with its region; a region is hit when more of its pixels than its
// threshold are set. The counting is the lab hit region detector's.
//
// Input:      InputImage (base image: BW, 8 bits, one channel, of the mask's
//             size; checked at Init and at every Execute)
// Outputs:    OutputList (list of kernel int: the hit regions, increasing),
//             OutputOccList (while OutOccValues: list of kernel int-matrix
//             1 x 2, (region, occupation value) of each hit region); both
//             stamped with the clock's time
// Parameters: Mask (int-matrix, 40 x 40 zeros; size at design time only),
//             Thresholds (int-matrix 1 x N or N x 1, N the number of
//             regions, 1 x 256 zeros; size at design time only),
//             OutOccValues (bool, false, design time)
//
// A frame whose size or format no longer matches is refused with the Init
// text as an error, and no output is written (the next matching frame goes
// on); a set pixel whose mask value names no region gives the lab's warning
// once per run and leaves the outputs as they were.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/gesture/gesture_block.h"
#include "catalogs/gesture/library/hit_region_detector.h"
#include "qev/IImage.h"
#include "qev/IInitInfos.h"
#include "qev/IList.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CHitRegionDetectorImpl final : public CGestureProcessingBlock {
public:
    explicit CHitRegionDetectorImpl(const OBJECT_CREATIONCTX* context);
    ~CHitRegionDetectorImpl() override;

    static constexpr std::int32_t kDefaultMaskRows = 40;
    static constexpr std::int32_t kDefaultMaskColumns = 40;
    static constexpr std::int32_t kDefaultRegions = 256;
    static constexpr bool kDefaultOutOccValues = false;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;

private:
    void TakeParameters();
    // The lab detector over the current Mask and Thresholds (none, after the
    // error, when the lab refuses them).
    void MakeDetector();
    // The text of the first Init check that the image fails against a mask
    // of that size, or null.
    static const char* Mismatch(const IImage& image, std::int32_t rows, std::int32_t columns);

    std::unique_ptr<KRLibs::CKRHitRegionDetector> m_detector;
    IIntMatrix* m_mask = nullptr;
    IIntMatrix* m_thresholds = nullptr;
    IBool* m_outOccValues = nullptr;
    IList* m_regions = nullptr;
    IList* m_occupations = nullptr;
    counted<IMatrixInitInfo> m_pairShape;
    std::int32_t m_count = 0;
    std::vector<std::int32_t> m_hits;
    std::vector<std::int32_t> m_values;
    bool m_outOfRangeReported = false;
    bool m_mismatchReported = false;
};

}  // namespace Qev
