// The undistortion maps that the camera correction builds, beside OpenCV's
// own maps of the same camera (initUndistortRectifyMap without rectification)
// on 640 x 480, and the identity that zero coefficients give.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include "common/primitives/geometry.h"

namespace undistort_map_test {

struct Camera {
    double fx, fy, cx, cy, k1, k2, p1, p2;
};

struct Maps {
    std::vector<float> x, y;
};

Maps OurMaps(const Camera& c, int width, int height)
{
    Maps maps{std::vector<float>(static_cast<std::size_t>(width) * height),
              std::vector<float>(static_cast<std::size_t>(width) * height)};
    EXPECT_EQ(prim::undistort_map({maps.x.data(), width * 4}, {maps.y.data(), width * 4}, {width, height}, c.fx, c.fy,
                                  c.cx, c.cy, c.k1, c.k2, c.p1, c.p2),
              prim::Status::Ok);
    return maps;
}

TEST(UndistortMap, EqualsOpenCVsMapsWithinAThousandthOfAPixel)
{
    constexpr int kWidth = 640, kHeight = 480;
    // Each coefficient alone, so that each term of the model is pinned, and
    // a camera with all four.
    const Camera cameras[] = {
        {500, 480, 320, 240, -0.2, 0, 0, 0},
        {500, 480, 320, 240, 0, 0.05, 0, 0},
        {500, 480, 320, 240, 0, 0, 0.01, 0},
        {500, 480, 320, 240, 0, 0, 0, -0.01},
        {612.5, 598.25, 318, 247, -0.28, 0.09, 0.0012, -0.0021},
    };
    for (const Camera& c : cameras) {
        SCOPED_TRACE(::testing::Message() << c.k1 << " " << c.k2 << " " << c.p1 << " " << c.p2);
        const cv::Matx33d matrix(c.fx, 0, c.cx, 0, c.fy, c.cy, 0, 0, 1);
        const cv::Vec4d distortion(c.k1, c.k2, c.p1, c.p2);
        cv::Mat xMap, yMap;
        cv::initUndistortRectifyMap(matrix, distortion, cv::Mat(), matrix, cv::Size(kWidth, kHeight), CV_32FC1, xMap,
                                    yMap);
        const Maps ours = OurMaps(c, kWidth, kHeight);
        double worst = 0;
        for (int v = 0; v < kHeight; ++v)
            for (int u = 0; u < kWidth; ++u) {
                const std::size_t i = static_cast<std::size_t>(v) * kWidth + u;
                worst = std::max({worst, std::abs(double(ours.x[i]) - xMap.at<float>(v, u)),
                                  std::abs(double(ours.y[i]) - yMap.at<float>(v, u))});
            }
        EXPECT_LT(worst, 1e-3);
    }
}

TEST(UndistortMap, ZeroCoefficientsGiveTheIdentityWithinAHundredThousandthOfAPixel)
{
    constexpr int kWidth = 641, kHeight = 481;
    for (const Camera& c : {Camera{1, 1, 320, 240, 0, 0, 0, 0}, Camera{512, 384, 100.5, 300.25, 0, 0, 0, 0}}) {
        const Maps maps = OurMaps(c, kWidth, kHeight);
        double worst = 0;
        for (int v = 0; v < kHeight; ++v)
            for (int u = 0; u < kWidth; ++u) {
                const std::size_t i = static_cast<std::size_t>(v) * kWidth + u;
                worst = std::max({worst, std::abs(double(maps.x[i]) - u), std::abs(double(maps.y[i]) - v)});
            }
        EXPECT_LT(worst, 1e-5);
    }
}

TEST(UndistortMap, AFocalLengthOfZeroIsRefused)
{
    std::vector<float> x(16), y(16);
    EXPECT_EQ(prim::undistort_map({x.data(), 16}, {y.data(), 16}, {4, 4}, 0, 1, 2, 2, 0, 0, 0, 0),
              prim::Status::BadArgErr);
}

}  // namespace undistort_map_test
