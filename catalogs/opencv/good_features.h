#pragma once
// BestPointsToTrack ("Good_Features"): on request, the strongest corners of a
// grey image (minimum-eigenvalue measure), in the whole image or only under a
// blob's silhouette, as a labelled set of points "Label <n>", n counting on
// from one request to the next. A request is served at the first execution
// after "load" fired (several firings, one request); an execution without
// one changes nothing.
//
// Input:      input_image (base image: BW, one channel, 8 bits)
//             input_blob (base blob2d; while input_type is 1)
// Output:     output_geometric_labeled_set (base geometric labelled set of
//             2D double points, coordinates in fractions of the image's size
//             in [0, 1); of int points, pixel coordinates, while output_type
//             is 1)
// Parameters: load (trigger), points_to_tracks (10), quality_level (0.01),
//             minimum_distance (10.0 pixels), input_type (0 Image,
//             1 Image + Blob), output_type (0 Double, 1 Int). The counts,
//             the quality, the distance and both types take effect at Init;
//             a new output type declares the output again at once.
//
// The blob's rectangle is clipped to the image before its silhouette is
// copied; one wholly outside leaves a black source and finds no corner.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

#include "catalogs/opencv/opencv_block.h"
#include "qev/IBlob2D.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::opencv {

class CGoodFeatures final : public COpenCVBlock {
public:
    enum EInputType : std::int32_t { kImage, kImageAndBlob, kInputTypeCount };
    enum EOutputType : std::int32_t { kDouble, kInt, kOutputTypeCount };
    static constexpr std::int32_t kDefaultPoints = 10;
    static constexpr double kDefaultQuality = 0.01;
    static constexpr double kDefaultMinimumDistance = 10.0;

    explicit CGoodFeatures(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareBlobInput();
    void DeclareOutput(std::int32_t type);

    IInt* m_inputType = nullptr;
    IInt* m_points = nullptr;
    IDouble* m_quality = nullptr;
    IDouble* m_minimumDistance = nullptr;
    IInt* m_outputType = nullptr;
    IImage* m_input = nullptr;
    IBlob2D* m_blob = nullptr;
    // The output bound at Init, held: a new output type declares another
    // output while the patch runs, and the points go here until the next Init.
    counted<IDatatype> m_outputObject;
    ILabelledSet* m_output = nullptr;
    counted<IImage> m_masked;
    counted<IPoint2DDouble> m_doublePoint;
    counted<IPoint2DInt> m_intPoint;
    // As they were at Init.
    std::int32_t m_usedInputType = kImage;
    std::int32_t m_usedOutputType = kDouble;
    std::int32_t m_count = 0;
    double m_usedQuality = 0;
    double m_usedDistance = 0;
    std::int32_t m_regionWidth = 0;
    std::int32_t m_regionHeight = 0;
    // Set by "load", which may fire on another thread than Execute.
    std::atomic<bool> m_requested{false};
    std::int32_t m_label = 0;
    std::vector<cv::Point2f> m_corners;
};

}  // namespace Qev::opencv
