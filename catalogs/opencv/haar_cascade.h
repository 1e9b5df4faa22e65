#pragma once
// HaarCascadeDetection ("haarcascade"): a trained cascade run over the input
// image's region of interest; each object found is listed as a rectangle in
// fractions of the image's size (whole-image coordinates over the width and
// height at Init) and filled white in a black mask, at the detection's place
// in the region.
//
// Input:      haarcascadeinputimage (base image; 8-bit or float samples)
// Outputs:    haarcascadeoutputimage (base image: the mask, one channel, the
//             input's size and pixel model), haarcascadeoutputlist (kernel
//             list of base rectangle_2d_double)
// Parameters: haarcascadeclassifierpath (the cascade file; read at Init and
//             whenever it changes while the patch runs: an empty name stops
//             the detection, a file that does not load keeps the cascade
//             there was), haarcascademinneighbors (at least 0; 2),
//             haarcascadescalefactor (at least 1.001; 1.2), and the flags
//             haarcascadedocannypruning (true), haarcascadescaleimage,
//             haarcascadefindbiggestobject, haarcascadedoroughsearch (false),
//             which OpenCV applies to cascades of the older format only.
//             A neighbour count below 0 becomes 0 and a scale below 1.001
//             becomes 1.001 (the parameter says so); values stored so are
//             put right at Init.
//
// The headers' depth follows the pixel model.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

#include "catalogs/opencv/object_detector.h"
#include "catalogs/opencv/opencv_block.h"
#include "qev/IList.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"
#include "qev/IStringDatatypes.h"

namespace Qev::opencv {

// The flags of the four switches.
int DetectionFlags(bool cannyPruning, bool scaleImage, bool findBiggestObject, bool roughSearch);

// The detection of one execution, once the outputs are cleared: the
// detector's objects in the input's region of interest, each filled into the
// mask's own region at its place in the input's region, and listed as a
// copy of the prototype set to the object in whole-image coordinates over
// `imageSize`. False, with nothing done, when the input's region is empty.
bool DetectObjects(IObjectDetector& detector, IImage& input, IImage& mask, IList& list,
                   IRectangle2DDouble& prototype, const cv::Size& imageSize, const DetectionSettings& settings,
                   std::vector<cv::Rect>& found);

class CHaarCascade final : public COpenCVBlock {
public:
    static constexpr std::int32_t kDefaultMinNeighbours = 2;
    static constexpr double kDefaultScale = 1.2;
    static constexpr double kSmallestScale = 1.001;
    static constexpr bool kDefaultCannyPruning = true;

    explicit CHaarCascade(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void LoadCascade();
    void CorrectMinNeighbours();
    void CorrectScale();

    IString* m_path = nullptr;
    IInt* m_minNeighbours = nullptr;
    IDouble* m_scale = nullptr;
    IBool* m_cannyPruning = nullptr;
    IBool* m_scaleImage = nullptr;
    IBool* m_findBiggestObject = nullptr;
    IBool* m_roughSearch = nullptr;
    IImage* m_input = nullptr;
    IImage* m_mask = nullptr;
    IList* m_list = nullptr;
    counted<IRectangle2DDouble> m_prototype;
    cv::Size m_imageSize;
    std::unique_ptr<IObjectDetector> m_detector;
    std::vector<cv::Rect> m_found;
};

}  // namespace Qev::opencv
