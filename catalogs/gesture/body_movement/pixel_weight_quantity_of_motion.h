#pragma once
// WeightedMotion ("pixel_weight_quantity_of_motion"): how much a silhouette
// moves, from its blob alone. The block draws the blob into a silhouette of
// its frame's size, keeps the last W silhouettes (W = "window_lenght"),
// halves the part of the oldest that the newest no longer covers,
// thresholds it, median-filters it if asked, and sums its weighted nonzero
// pixels inside the union of the last two blob rectangles over an area.
//
// Input:   input_blob (base blob2d; activates), matrix (kernel double-matrix
//          of the frame's size; only with the matrix weights)
// Outputs: output_qom (kernel double), output_image (base image)
// Parameters: output_qom_type (Weight: Euclidean, inverse Euclidean, from
//   matrix, inverse from matrix, none), window_lenght (2), threshold (10.0),
//   reset, normalization; (area of the frame, of the blob's rectangle or of
//   the blob), median (on) with median_x and median_y (3 x 3)
//
// The first frame after Init or a reset writes no output. The weights are
// measured as by the quantity of motion block (from the centroid's frame
// position; matrix cells at the pixel's frame position). A window length of
// 0 is refused at Init; a blob outside its frame posts an error and writes
// nothing; a blob without pixels, or one pixel wide or high with the
// distance weights, gives no output, with one Debug message a run.
#include <cstdint>

#include "catalogs/gesture/body_movement/silhouette_motion_block.h"

namespace Qev {

class CPixelWeightQOM : public CSilhouetteMotionBlock {
public:
    explicit CPixelWeightQOM(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void ClearQueues() override { m_queue.Clear(); }

private:
    counted<IDatatype> m_silhouette;
    IDouble* m_output = nullptr;
    IInt* m_normalisation = nullptr;

    silhouette::ImageQueue m_queue;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_current[4] = {};
    std::int32_t m_previous[4] = {};
};

}  // namespace Qev
