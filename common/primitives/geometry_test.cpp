#include "common/primitives/copy.h"
#include "common/primitives/geometry.h"
#include "common/primitives/test_support.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace prim {
namespace geometry_test {

using test::Buf;

TEST(PrimGeometry, ResizeMapsPixelCentres) {
  const u8 row[4] = {0, 2, 4, 6};
  u8 half[2] = {}, twice[8] = {};
  ASSERT_EQ((resize<u8, 1>({row, 4}, {4, 1}, {0, 0, 4, 1}, {half, 2}, {0, 0, 2, 1}, 0.5, 1.0, Interp::Linear)), Status::Ok);
  EXPECT_EQ(half[0], 1);
  EXPECT_EQ(half[1], 5);
  ASSERT_EQ((resize<u8, 1>({row, 4}, {4, 1}, {0, 0, 4, 1}, {twice, 8}, {0, 0, 8, 1}, 2.0, 1.0, Interp::Nearest)), Status::Ok);
  const u8 nn[8] = {0, 0, 2, 2, 4, 4, 6, 6};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(twice[i], nn[i]) << i;
  // only the source rectangle is read; the destination region sits at (2, 1)
  Buf<u8> src(8, 6, 3), dst(10, 8, 3);
  src.random(71, 0, 255);
  dst.random(72, 0, 255);
  const Buf<u8> before = dst;
  ASSERT_EQ((resize<u8, 3>(src.cview(), {8, 6}, {2, 2, 4, 3}, dst.view(), {2, 1, 8, 6}, 2.0, 2.0, Interp::Nearest)),
            Status::Ok);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x)
      for (int c = 0; c < 3; ++c) {
        const bool in = x >= 2 && y >= 1 && y < 7;
        ASSERT_EQ(dst.at(x, y, c), in ? src.at(2 + (x - 2) / 2, 2 + (y - 1) / 2, c) : before.at(x, y, c));
      }
  EXPECT_EQ((resize<u8, 1>({row, 4}, {4, 1}, {0, 0, 4, 1}, {half, 2}, {0, 0, 2, 1}, 0.5, 1.0, Interp(3))),
            Status::InterpolationErr);
}

// Even regions to half their size, linear: OpenCV's result to the sample, for
// one and three channels, rows of vector blocks and tails, a source region
// away from the image's corner, and a frame large enough for bands.
template <int C>
void check_half(Size image, Rect region, int threads) {
  Buf<u8> src(image.width, image.height, C);
  src.random(91, 0, 255);
  const Size out{region.width / 2, region.height / 2};
  Buf<u8> dst(out.width, out.height, C);
  set_num_threads(threads);
  ASSERT_EQ((resize<u8, C>(src.cview(), image, region, dst.view(), {0, 0, out.width, out.height}, 0.5, 0.5,
                           Interp::Linear)),
            Status::Ok);
  set_num_threads(1);
  const cv::Mat whole(image.height, image.width, CV_8UC(C), &src.at(0, 0), std::size_t(src.step()));
  cv::Mat want;
  cv::resize(whole(cv::Rect(region.x, region.y, region.width, region.height)), want, {out.width, out.height}, 0, 0,
             cv::INTER_LINEAR);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int c = 0; c < C; ++c)
        ASSERT_EQ(dst.at(x, y, c), want.at<u8>(y, x * C + c)) << image.width << " " << x << "," << y << "," << c;
  EXPECT_TRUE(dst.guards_intact());
}

TEST(PrimGeometry, HalfSizeLinearIsOpenCvsResult) {
  for (const int width : {2, 62, 64, 74, 130}) {
    check_half<1>({width + 3, 9}, {3, 1, width, 8}, 1);
    check_half<3>({width + 3, 9}, {3, 1, width, 8}, 1);
  }
  check_half<3>({1920, 1080}, {0, 0, 1920, 1080}, 8);
}

// At scale 1 every interpolation copies the source rectangle, as OpenCV's
// resize does; the destination's other pixels stay as they were.
template <class T, int C>
void check_same_size(Interp interp) {
  Buf<T> src(11, 7, C), dst(13, 9, C);
  src.random(93, 0, 255);
  dst.random(94, 0, 255);
  const Buf<T> before = dst;
  const Rect from{2, 1, 6, 5}, to{4, 3, 6, 5};
  ASSERT_EQ((resize<T, C>(src.cview(), {11, 7}, from, dst.view(), to, 1.0, 1.0, interp)), Status::Ok);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x)
      for (int c = 0; c < C; ++c) {
        const bool in = x >= to.x && x < to.x + to.width && y >= to.y && y < to.y + to.height;
        ASSERT_EQ(dst.at(x, y, c), in ? src.at(x - to.x + from.x, y - to.y + from.y, c) : before.at(x, y, c))
            << int(interp) << " " << x << "," << y << "," << c;
      }
  EXPECT_TRUE(dst.guards_intact());
}

TEST(PrimGeometry, ScaleOneCopiesUnderEveryInterpolation) {
  for (const Interp interp : {Interp::Nearest, Interp::Linear, Interp::Cubic, Interp::Super, Interp::Lanczos}) {
    check_same_size<u8, 1>(interp);
    check_same_size<u8, 3>(interp);
    check_same_size<u16, 4>(interp);
    check_same_size<f32, 3>(interp);
  }
}

TEST(PrimGeometry, MirrorAxesOutOfPlaceAndInPlace) {
  for (Axis axis : {Axis::Horizontal, Axis::Vertical, Axis::Both}) {
    Buf<u16> src(7, 5, 3), dst(7, 5, 3);
    src.random(73, 0, 65535);
    ASSERT_EQ((mirror<u16, 3>(src.cview(1, 1), dst.view(), {5, 3}, axis)), Status::Ok);
    Buf<u16> inplace = src;
    ASSERT_EQ((mirror<u16, 3>(inplace.view(1, 1), {5, 3}, axis)), Status::Ok);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const int sx = axis == Axis::Horizontal ? x : 4 - x, sy = axis == Axis::Vertical ? y : 2 - y;
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(dst.at(x, y, c), src.at(1 + sx, 1 + sy, c));
          ASSERT_EQ(inplace.at(1 + x, 1 + y, c), src.at(1 + sx, 1 + sy, c));
        }
      }
    EXPECT_TRUE(inplace.guards_intact());
  }
}

TEST(PrimGeometry, RotateDirectionAndZeroAngleCopies) {
  Buf<f32> src(5, 5, 1), dst(5, 5, 1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) src.at(x, y) = f32(10 * y + x);
  const f32 zero = 0;
  ASSERT_EQ(set<f32>(zero, dst.view(), {5, 5}), Status::Ok);
  ASSERT_EQ((rotate_center<f32, 1>(src.cview(), {5, 5}, {0, 0, 5, 5}, dst.view(), {0, 0, 5, 5}, 0.0, 2, 2, Interp::Linear)),
            Status::Ok);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(dst.at(x, y), src.at(x, y)) << x << "," << y;
  // +90 degrees about the centre: the pixel right of the centre goes above it (counter-clockwise on screen)
  ASSERT_EQ((rotate_center<f32, 1>(src.cview(), {5, 5}, {0, 0, 5, 5}, dst.view(), {0, 0, 5, 5}, 90.0, 2, 2,
                                   Interp::Nearest)),
            Status::Ok);
  EXPECT_EQ(dst.at(2, 1), src.at(3, 2));
  EXPECT_EQ(dst.at(1, 2), src.at(2, 1));
}

TEST(PrimGeometry, RemapAbsoluteCoordinatesWithinSourceRegion) {
  Buf<u8> src(6, 4, 1), dst(3, 2, 1);
  src.random(74, 0, 255);
  dst.random(75, 0, 255);
  const Buf<u8> before = dst;
  // maps point at image coordinates; (0, 0) is outside the region (2, 1, 4, 3)
  const f32 mx[6] = {2, 3, 5, 0, 4, 2}, my[6] = {1, 1, 3, 0, 2, 3};
  ASSERT_EQ((remap<u8, 1>(src.cview(), {6, 4}, {2, 1, 4, 3}, {mx, 12}, {my, 12}, dst.view(), {3, 2}, Interp::Nearest)),
            Status::Ok);
  EXPECT_EQ(dst.at(0, 0), src.at(2, 1));
  EXPECT_EQ(dst.at(1, 0), src.at(3, 1));
  EXPECT_EQ(dst.at(2, 0), src.at(5, 3));
  EXPECT_EQ(dst.at(0, 1), before.at(0, 1));  // outside the source region: left as it was
  EXPECT_EQ(dst.at(1, 1), src.at(4, 2));
  EXPECT_EQ(dst.at(2, 1), src.at(2, 3));
}

// Bilinear remap inside a source region, at coordinates that reach every
// edge of it and beyond (first rows) or lie well inside it (last rows, where
// whole runs of pixels can be taken at once), with a NaN here and there: the
// clamped four-tap rule of the sampler, rounded to the nearest, and pixels
// mapped outside left alone.
template <int C>
void CheckRemapLinearAgainstTheClampedBilinearRule() {
  constexpr int W = 9, H = 7, DW = 43, DH = 6;
  Buf<u8> src(W, H, C), dst(DW, DH, C);
  src.random(91, 0, 255);
  dst.random(92, 0, 255);
  const Buf<u8> before = dst;
  const Rect roi{1, 2, 6, 4};
  std::vector<f32> mx(DW * DH), my(DW * DH);
  for (int i = 0; i < DW * DH; ++i) {
    if (i < DW * DH / 2) {
      // From just outside the region to just past its far edge, and its edges exactly.
      mx[i] = f32(roi.x - 0.5 + (roi.width + 0.5) * ((i * 37) % 101) / 100.0);
      my[i] = f32(roi.y - 0.5 + (roi.height + 0.5) * ((i * 53) % 103) / 102.0);
      if (i % 11 == 0) mx[i] = f32(roi.x + roi.width - 1);
      if (i % 13 == 0) my[i] = f32(roi.y + roi.height - 1);
    } else {
      mx[i] = f32(roi.x + (roi.width - 1.001) * ((i * 37) % 101) / 100.0);
      my[i] = f32(roi.y + (roi.height - 1.001) * ((i * 53) % 103) / 102.0);
      if (i % 17 == 0) mx[i] = f32(roi.x + (i % 5));
    }
    if (i % 29 == 0) (i % 2 ? mx : my)[i] = std::numeric_limits<f32>::quiet_NaN();
  }
  ASSERT_EQ((remap<u8, C>(src.cview(), {W, H}, roi, {mx.data(), DW * 4}, {my.data(), DW * 4}, dst.view(), {DW, DH},
                          Interp::Linear)),
            Status::Ok);
  for (int i = 0; i < DW * DH; ++i) {
    const int dx = i % DW, dy = i / DW;
    const f64 x = f64(mx[i]) - roi.x, y = f64(my[i]) - roi.y;
    const bool inside = x >= -1e-6 && y >= -1e-6 && x <= roi.width - 1 + 1e-6 && y <= roi.height - 1 + 1e-6;
    for (int c = 0; c < C; ++c) {
      if (!inside) {
        EXPECT_EQ(dst.at(dx, dy, c), before.at(dx, dy, c)) << i;
        continue;
      }
      const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
      const f32 tx = f32(x - x0), ty = f32(y - y0);
      const auto tap = [&](int px, int py) {
        return f32(src.at(roi.x + std::clamp(px, 0, roi.width - 1), roi.y + std::clamp(py, 0, roi.height - 1), c));
      };
      f32 acc = 0;
      acc += (1 - tx) * (1 - ty) * tap(x0, y0);
      acc += tx * (1 - ty) * tap(x0 + 1, y0);
      acc += (1 - tx) * ty * tap(x0, y0 + 1);
      acc += tx * ty * tap(x0 + 1, y0 + 1);
      EXPECT_EQ(dst.at(dx, dy, c), u8(std::clamp(std::nearbyint(acc), 0.f, 255.f))) << i << " channel " << c;
    }
  }
}

TEST(PrimGeometry, RemapLinearIsTheClampedBilinearRuleUpToEveryEdgeOfTheRegion) {
  CheckRemapLinearAgainstTheClampedBilinearRule<1>();
  CheckRemapLinearAgainstTheClampedBilinearRule<3>();
  CheckRemapLinearAgainstTheClampedBilinearRule<4>();
}

TEST(PrimGeometry, UndistortMap) {
  f32 mx[12], my[12];
  ASSERT_EQ(undistort_map({mx, 16}, {my, 16}, {4, 3}, 100, 120, 1.5, 1, 0, 0, 0, 0), Status::Ok);
  for (int v = 0; v < 3; ++v)
    for (int u = 0; u < 4; ++u) {
      EXPECT_FLOAT_EQ(mx[v * 4 + u], f32(u));
      EXPECT_FLOAT_EQ(my[v * 4 + u], f32(v));
    }
  ASSERT_EQ(undistort_map({mx, 16}, {my, 16}, {4, 3}, 100, 100, 0, 0, 0.1, 0.01, 0.001, 0.002), Status::Ok);
  const double x = 3 / 100.0, y = 2 / 100.0, r2 = x * x + y * y, rad = 1 + 0.1 * r2 + 0.01 * r2 * r2;
  EXPECT_NEAR(mx[2 * 4 + 3], 100 * (x * rad + 2 * 0.001 * x * y + 0.002 * (r2 + 2 * x * x)), 1e-4);
  EXPECT_NEAR(my[2 * 4 + 3], 100 * (y * rad + 0.001 * (r2 + 2 * y * y) + 2 * 0.002 * x * y), 1e-4);
}

TEST(PrimGeometry, Yuv422Resize) {
  // a flat YUYV picture stays flat at any size
  std::vector<u8> src(8 * 2 * 4), dst(4 * 2 * 2);
  for (std::size_t i = 0; i < src.size(); i += 4) {
    src[i] = 100;
    src[i + 1] = 30;
    src[i + 2] = 100;
    src[i + 3] = 200;
  }
  ASSERT_EQ(resize_yuv422({src.data(), 16}, {8, 4}, {dst.data(), 8}, {4, 2}, Interp::Linear), Status::Ok);
  for (std::size_t i = 0; i < dst.size(); i += 4) {
    EXPECT_EQ(dst[i], 100);
    EXPECT_EQ(dst[i + 1], 30);
    EXPECT_EQ(dst[i + 3], 200);
  }
}

}  // namespace geometry_test
}  // namespace prim
