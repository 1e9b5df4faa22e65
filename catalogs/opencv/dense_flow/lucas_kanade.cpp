#include <opencv2/imgproc.hpp>

#include <string>

#include "catalogs/opencv/dense_flow/dense_flow.h"
#include "catalogs/opencv/dense_flow/gradients.h"

namespace Qev::opencv::dense_flow {

namespace {

// A system whose determinant is this small beside its trace squared has no
// displacement of its own (a flat or one-directional window).
constexpr double kSingular = 1e-6;

cv::Mat WindowSum(const cv::Mat& values, cv::Size window)
{
    cv::Mat sum;
    cv::boxFilter(values, sum, CV_32F, window, {-1, -1}, false, cv::BORDER_REPLICATE);
    return sum;
}

}  // namespace

void LucasKanade(const cv::Mat& a, const cv::Mat& b, cv::Size window, cv::Mat& dx, cv::Mat& dy)
{
    RequirePictures(a, b, "Lucas-Kanade");
    RequireOutputs(dx, dy, a.size(), "Lucas-Kanade");
    if (window.width < 1 || window.height < 1 || window.width % 2 == 0 || window.height % 2 == 0)
        throw FlowError("Lucas-Kanade: the window must have odd sides, not " + std::to_string(window.width) +
                        " x " + std::to_string(window.height));
    const Derivatives d = DerivativesOf(a, b);
    const cv::Mat xx = WindowSum(d.x.mul(d.x), window);
    const cv::Mat xy = WindowSum(d.x.mul(d.y), window);
    const cv::Mat yy = WindowSum(d.y.mul(d.y), window);
    const cv::Mat xt = WindowSum(d.x.mul(d.t), window);
    const cv::Mat yt = WindowSum(d.y.mul(d.t), window);
    for (int row = 0; row < a.rows; ++row) {
        const float* sxx = xx.ptr<float>(row);
        const float* sxy = xy.ptr<float>(row);
        const float* syy = yy.ptr<float>(row);
        const float* sxt = xt.ptr<float>(row);
        const float* syt = yt.ptr<float>(row);
        float* u = dx.ptr<float>(row);
        float* v = dy.ptr<float>(row);
        for (int col = 0; col < a.cols; ++col) {
            const double p = sxx[col], q = sxy[col], r = syy[col];
            const double det = p * r - q * q;
            const double trace = p + r;
            if (!(trace > 0.0) || !(det > kSingular * trace * trace)) {
                u[col] = 0.0f;
                v[col] = 0.0f;
                continue;
            }
            u[col] = static_cast<float>((q * syt[col] - r * sxt[col]) / det);
            v[col] = static_cast<float>((q * sxt[col] - p * syt[col]) / det);
        }
    }
}

}  // namespace Qev::opencv::dense_flow
