#pragma once
// What the dense flows share: the checks of their pictures and outputs, and
// the derivatives of a pair of pictures.
#include <opencv2/core/mat.hpp>

namespace Qev::opencv::dense_flow {

// FlowError unless A and B are one-channel 8-bit or float pictures of one
// size and type.
void RequirePictures(const cv::Mat& a, const cv::Mat& b, const char* algorithm);
// FlowError unless both outputs are float one-channel matrices of the size.
void RequireOutputs(const cv::Mat& dx, const cv::Mat& dy, cv::Size size, const char* algorithm);

// The picture as float values.
cv::Mat AsFloat(const cv::Mat& picture);

struct Derivatives {
    cv::Mat x, y, t;  // float, the pictures' size
};
// Central differences of (A + B) / 2, edges repeated, and B - A.
Derivatives DerivativesOf(const cv::Mat& a, const cv::Mat& b);

}  // namespace Qev::opencv::dense_flow
