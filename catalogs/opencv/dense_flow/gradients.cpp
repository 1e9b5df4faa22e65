#include "catalogs/opencv/dense_flow/gradients.h"

#include <opencv2/imgproc.hpp>

#include <string>

#include "catalogs/opencv/dense_flow/dense_flow.h"

namespace Qev::opencv::dense_flow {

void RequirePictures(const cv::Mat& a, const cv::Mat& b, const char* algorithm)
{
    const bool known = a.type() == CV_8UC1 || a.type() == CV_32FC1;
    if (!known || a.type() != b.type() || a.size() != b.size() || a.empty())
        throw FlowError(std::string(algorithm) +
                        ": the pictures must be one-channel, 8-bit or float, of one size and type");
}

void RequireOutputs(const cv::Mat& dx, const cv::Mat& dy, cv::Size size, const char* algorithm)
{
    if (dx.type() != CV_32FC1 || dy.type() != CV_32FC1 || dx.size() != size || dy.size() != size)
        throw FlowError(std::string(algorithm) + ": the outputs must be float matrices of " +
                        std::to_string(size.width) + " x " + std::to_string(size.height));
}

cv::Mat AsFloat(const cv::Mat& picture)
{
    cv::Mat values;
    picture.convertTo(values, CV_32F);
    return values;
}

Derivatives DerivativesOf(const cv::Mat& a, const cv::Mat& b)
{
    const cv::Mat first = AsFloat(a);
    const cv::Mat second = AsFloat(b);
    cv::Mat mean;
    cv::addWeighted(first, 0.5, second, 0.5, 0.0, mean);
    Derivatives d;
    const cv::Mat centralX = (cv::Mat_<float>(1, 3) << -0.5f, 0.0f, 0.5f);
    const cv::Mat centralY = centralX.t();
    cv::filter2D(mean, d.x, CV_32F, centralX, {-1, -1}, 0.0, cv::BORDER_REPLICATE);
    cv::filter2D(mean, d.y, CV_32F, centralY, {-1, -1}, 0.0, cv::BORDER_REPLICATE);
    cv::subtract(second, first, d.t);
    return d;
}

}  // namespace Qev::opencv::dense_flow
