#include <opencv2/imgproc.hpp>

#include "catalogs/opencv/dense_flow/dense_flow.h"
#include "catalogs/opencv/dense_flow/gradients.h"

namespace Qev::opencv::dense_flow {

namespace {

cv::Mat NeighbourMean(const cv::Mat& field)
{
    static const cv::Mat kCross = (cv::Mat_<float>(3, 3) << 0.0f, 0.25f, 0.0f, 0.25f, 0.0f, 0.25f, 0.0f, 0.25f, 0.0f);
    cv::Mat mean;
    cv::filter2D(field, mean, CV_32F, kCross, {-1, -1}, 0.0, cv::BORDER_REPLICATE);
    return mean;
}

}  // namespace

void HornSchunck(const cv::Mat& a, const cv::Mat& b, const HornSchunckSettings& settings, cv::Mat& dx, cv::Mat& dy)
{
    RequirePictures(a, b, "Horn-Schunck");
    RequireOutputs(dx, dy, a.size(), "Horn-Schunck");
    const Derivatives d = DerivativesOf(a, b);
    cv::Mat denominator = d.x.mul(d.x) + d.y.mul(d.y) + settings.lambda;
    cv::Mat u = cv::Mat::zeros(a.size(), CV_32F);
    cv::Mat v = cv::Mat::zeros(a.size(), CV_32F);
    cv::Mat t;
    for (int round = 0; round < settings.iterations; ++round) {
        const cv::Mat meanU = NeighbourMean(u);
        const cv::Mat meanV = NeighbourMean(v);
        cv::divide(d.x.mul(meanU) + d.y.mul(meanV) + d.t, denominator, t);
        u = meanU - d.x.mul(t);
        v = meanV - d.y.mul(t);
    }
    u.copyTo(dx);
    v.copyTo(dy);
}

}  // namespace Qev::opencv::dense_flow
