#pragma once
// FaceDetection ("FaceDetection"): a trained cascade, loaded at Init, run
// over the whole input image; the output, of the input's format, is black
// with each object found filled white from its top left corner to its
// bottom right one, both included (one pixel wider and higher than the
// object's rectangle).
//
// Input:      InputImage (base image; BW or BGR, not signed 16-bit)
// Output:     OutputImage (base image, the input's format)
// Parameters: HaarCascadeXMLFileName (the cascade file, read at Init only),
//             ScaleFactor (at least 1.1, and used as 1.1 up to it; 1.1),
//             MinNeighboors (2), Flags (1, Canny pruning: OpenCV applies the
//             flags to cascades of the older format only), read at every
//             execution.
//
// The headers' depth follows the bits per channel.
#include <memory>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "catalogs/opencv/object_detector.h"
#include "catalogs/opencv/opencv_block.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev::opencv {

// The work image of one execution: black, each object the detector finds
// in the input filled white in it from (x, y) to (x + width, y + height)
// inclusive, then copied into the output. Nothing without a cascade: the
// output keeps what it holds.
void DetectAndDraw(IObjectDetector& detector, const cv::Mat& input, cv::Mat& output, const DetectionSettings& settings,
                   std::vector<cv::Rect>& found, cv::Mat& work);

class CFaceDetection final : public COpenCVBlock {
public:
    static constexpr double kSmallestScale = 1.1;
    static constexpr std::int32_t kDefaultMinNeighbours = 2;
    static constexpr std::int32_t kDefaultFlags = kDoCannyPruning;

    explicit CFaceDetection(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IString* m_fileName = nullptr;
    IDouble* m_scale = nullptr;
    IInt* m_minNeighbours = nullptr;
    IInt* m_flags = nullptr;
    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    int m_type = 0;
    std::unique_ptr<IObjectDetector> m_detector;
    std::vector<cv::Rect> m_found;
    cv::Mat m_work;
};

}  // namespace Qev::opencv
