#pragma once
// CircularHoughTransform ("circular_hough_transform"): the circles of a
// picture, found on a blurred grey copy of it, listed in a matrix and drawn
// on a black colour image.
//
// Input:   input_image (base image)
// Outputs: output_matrix (kernel int-matrix, "maximum_circles" rows of centre
//          x, centre y, radius; rows without a circle (0, 0, 0)),
//          output_image (base image, BGR, the input's size and pixel model:
//          black, each circle a green dot at its centre and a red ring),
//          output_image_intermediate (base image, BW 8-bit; only while
//          "show_image" is on: the Canny edges for the fixed-radius search,
//          the blurred grey picture for the gradient method).
// Parameters: param_method (combo: 0 "Gradient" runs the block's own
//          fixed-radius search with radius "maximum_radius", 1 "standard"
//          OpenCV's gradient method; 0; not at run time), resolution
//          (at least 1.0; 1.0), min_distance (at least 1; 1),
//          canny_threshold (1 .. 255; 100), accumulator_threshold
//          (at least 1; 1), minimum_radius (at least 0; 1), maximum_radius
//          (at least 1; 1), maximum_circles (at least 1; 10; not at run
//          time), show_image (false; not at run time).
//
// While the patch runs, a distance or radius beyond the larger side of the
// input is refused; while it is edited, crossed radii are. Each refusal is
// an error and the old value stays.
#include <atomic>
#include <cstdint>
#include <string>

#include "catalogs/opencv/opencv_block.h"
#include "kernel/patch/counted.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::opencv {

class CCircularHoughTransform final : public COpenCVBlock {
public:
    enum EMethod : std::int32_t { kFixedRadius, kGradient, kMethodCount };
    static constexpr std::int32_t kDefaultMethod = kFixedRadius;
    static constexpr double kDefaultResolution = 1.0;
    static constexpr std::int32_t kDefaultMinDistance = 1;
    static constexpr std::int32_t kDefaultCannyThreshold = 100;
    static constexpr std::int32_t kDefaultAccumulatorThreshold = 1;
    static constexpr std::int32_t kDefaultMinimumRadius = 1;
    static constexpr std::int32_t kDefaultMaximumRadius = 1;
    static constexpr std::int32_t kDefaultMaximumCircles = 10;
    static constexpr bool kDefaultShowImage = false;

    explicit CCircularHoughTransform(const OBJECT_CREATIONCTX* context);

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
    void TakeParameters();
    void DeclareIntermediateOutput();

    IInt* m_method = nullptr;
    IDouble* m_resolution = nullptr;
    IInt* m_minDistance = nullptr;
    IInt* m_cannyThreshold = nullptr;
    IInt* m_accumulatorThreshold = nullptr;
    IInt* m_minimumRadius = nullptr;
    IInt* m_maximumRadius = nullptr;
    IInt* m_maximumCircles = nullptr;
    IBool* m_showImage = nullptr;

    IImage* m_input = nullptr;
    IDatatype* m_matrixDatatype = nullptr;
    IMatrix<std::int32_t>* m_matrix = nullptr;
    IImage* m_output = nullptr;
    IImage* m_intermediate = nullptr;
    counted<IDatatype> m_privateIntermediate;
    bool m_showing = false;
    std::int32_t m_rows = 0;
    // The larger side of the input, for the parameter hook, which may run on
    // another thread than Execute.
    std::atomic<std::int32_t> m_largestSide{0};
};

}  // namespace Qev::opencv
