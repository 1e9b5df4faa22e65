#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "catalogs/opencv/dense_flow/dense_flow.h"
#include "catalogs/opencv/dense_flow/gradients.h"

namespace Qev::opencv::dense_flow {

namespace {

double AbsoluteDifferences(const cv::Mat& a, const cv::Mat& b, int ax, int ay, int bx, int by, cv::Size block)
{
    double sum = 0.0;
    for (int r = 0; r < block.height; ++r) {
        const float* p = a.ptr<float>(ay + r) + ax;
        const float* q = b.ptr<float>(by + r) + bx;
        for (int c = 0; c < block.width; ++c)
            sum += std::fabs(p[c] - q[c]);
    }
    return sum;
}

}  // namespace

void BlockMatching(const cv::Mat& a, const cv::Mat& b, cv::Size block, cv::Size shift, cv::Size range, cv::Mat& dx,
                   cv::Mat& dy, const StopAsked& stop)
{
    RequirePictures(a, b, "Block matching");
    if (block.width < 1 || block.height < 1 || shift.width < 1 || shift.height < 1 || range.width < 0 ||
        range.height < 0 || block.width > a.cols || block.height > a.rows)
        throw FlowError("Block matching: a block of " + std::to_string(block.width) + " x " +
                        std::to_string(block.height) + " with steps of " + std::to_string(shift.width) + " x " +
                        std::to_string(shift.height) + " does not fit the pictures");
    const cv::Size blocks((a.cols - block.width) / shift.width, (a.rows - block.height) / shift.height);
    RequireOutputs(dx, dy, blocks, "Block matching");
    const cv::Mat first = AsFloat(a);
    const cv::Mat second = AsFloat(b);
    const int lastX = a.cols - block.width;
    const int lastY = a.rows - block.height;
    for (int j = 0; j < blocks.height; ++j) {
        if (stop && stop())
            return;
        float* u = dx.ptr<float>(j);
        float* v = dy.ptr<float>(j);
        const int ay = j * shift.height;
        for (int i = 0; i < blocks.width; ++i) {
            const int ax = i * shift.width;
            double best = std::numeric_limits<double>::infinity();
            std::int64_t bestDistance = 0;
            int bestX = 0;
            int bestY = 0;
            // Only the displacements that keep the block inside B.
            const int firstY = std::max(-range.height, -ay);
            const int endY = std::min(range.height, lastY - ay);
            const int firstX = std::max(-range.width, -ax);
            const int endX = std::min(range.width, lastX - ax);
            for (int sy = firstY; sy <= endY; ++sy) {
                const int by = ay + sy;
                for (int sx = firstX; sx <= endX; ++sx) {
                    const int bx = ax + sx;
                    const double sum = AbsoluteDifferences(first, second, ax, ay, bx, by, block);
                    const std::int64_t distance = static_cast<std::int64_t>(sx) * sx + static_cast<std::int64_t>(sy) * sy;
                    if (sum < best || (sum == best && distance < bestDistance)) {
                        best = sum;
                        bestDistance = distance;
                        bestX = sx;
                        bestY = sy;
                    }
                }
            }
            u[i] = static_cast<float>(bestX);
            v[i] = static_cast<float>(bestY);
        }
    }
}

}  // namespace Qev::opencv::dense_flow
