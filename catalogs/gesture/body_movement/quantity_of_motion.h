#pragma once
// InternalMotion ("quantity_of_motion"): how much a silhouette moves inside
// itself. The block keeps the last W frames (W = "window_lenght"), takes the
// difference between the newest and the oldest inside the current blob,
// thresholds it, averages it with the recent motion images (the oldest
// weighs 1/2, the next 1/4, ...), median-filters it if asked, and counts the
// nonzero pixels of the result inside the blob.
//
// Inputs:  input_blob (base blob2d; activates), input_image (base image, 8-bit
//          one channel; its frames are taken over), matrix (kernel
//          double-matrix of the image's size; only with the matrix weights)
// Outputs: output_qom (kernel double, or int with Type "Int"), output_image
//          (base image: the motion image inside the blob)
// Parameters: output_qom (Weight: Euclidean, inverse Euclidean, from matrix,
//   inverse from matrix, none), window_lenght (2), threshold (10.0; a pixel
//   equal to it keeps its value), reset, median (on) with median_x and
//   median_y (3 x 3), output_qom_type (Int, Double), norm_qom (area of the
//   image, of the blob's rectangle or of the blob; only with Double)
//
// No output is written until W frames have arrived. The Euclidean weights
// are the distances from the blob's centroid in the image (the rectangle's
// origin plus the blob's own centroid), over the rectangle's half sizes; the
// matrix weights are read at the pixel's image position. A window length of
// 0 is refused at Init; a frame of another size than at Init, or a blob
// outside the frame, posts an error and writes nothing. A blob one pixel
// wide or high with Euclidean weights gives no output, with one Debug
// message a run.
#include <cstdint>

#include "catalogs/gesture/body_movement/silhouette_motion_block.h"

namespace Qev {

class CQuantityOfMotion : public CSilhouetteMotionBlock {
public:
    explicit CQuantityOfMotion(const OBJECT_CREATIONCTX* context);

    enum EType : std::int32_t { kInt = 0, kDouble };
    static constexpr std::int32_t kDefaultType = kDouble;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void ClearQueues() override;

private:
    IImage* m_image = nullptr;
    IInt* m_outputInt = nullptr;
    IDouble* m_outputDouble = nullptr;
    IInt* m_type = nullptr;
    IInt* m_normalisation = nullptr;

    silhouette::ImageQueue m_images;
    silhouette::ImageQueue m_motions;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

}  // namespace Qev
