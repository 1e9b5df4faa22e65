#pragma once
// The object detector that the Haar cascade blocks run: a trained cascade
// loaded from a file and run over an image at several scales. The blocks see
// it through this interface, so that what they make of the detections is
// tested with a detector of the test's own as well as with OpenCV's cascade
// classifier.
#include <opencv2/core/types.hpp>

#include <memory>
#include <string>
#include <vector>

namespace cv {
class Mat;
}

namespace Qev::opencv {

// The flags of the older cascade format (OpenCV applies them to cascades of
// that format only; newer files ignore them).
inline constexpr int kDoCannyPruning = 1;
inline constexpr int kScaleImage = 2;
inline constexpr int kFindBiggestObject = 4;
inline constexpr int kDoRoughSearch = 8;

// How a detector scans: windows scaled by `scale` between scans (a scale past
// kLargestScale counts as kLargestScale: one scan, at the window's own size),
// groups of fewer than `minNeighbours` + 1 rectangles left out (0: every
// candidate), and the flags above.
inline constexpr double kLargestScale = 1e6;
struct DetectionSettings {
    double scale;
    int minNeighbours;
    int flags;
};

// Its operations may be called from several threads.
class IObjectDetector {
public:
    virtual ~IObjectDetector() = default;
    // Loads the cascade of a regular file; false, the detector as it was,
    // when the file is not one or holds no cascade.
    virtual bool Load(const std::string& path) = 0;
    virtual bool IsLoaded() const = 0;
    // Forgets the cascade.
    virtual void Forget() = 0;
    // The objects found in the 8-bit image, in the image's coordinates.
    virtual void Detect(const cv::Mat& image, const DetectionSettings& settings, std::vector<cv::Rect>& found) = 0;
};

// OpenCV's cascade classifier.
std::unique_ptr<IObjectDetector> MakeCascadeDetector();

}  // namespace Qev::opencv
