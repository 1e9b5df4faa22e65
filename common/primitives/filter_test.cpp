#include "common/primitives/filter.h"
#include "common/primitives/test_support.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace prim {
namespace filter_test {

using test::Buf;

// Source with a frame of `r` pixels around the region, region at (r, r).
template <class T>
Buf<T> framed(int w, int h, int cn, int r, unsigned seed, double lo, double hi) {
  Buf<T> b(w + 2 * r, h + 2 * r, cn);
  b.random(seed, lo, hi);
  return b;
}

template <class T>
T ref_round(long double v) {
  if constexpr (std::is_floating_point_v<T>) return T(v);
  const long double r = std::nearbyint(v);
  return T(std::clamp<long double>(r, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()));
}

// Correlation reference: k(i, j) meets src(x + i - ax, y + j - ay).
template <class T, Ch L>
void ref_correlate(const Buf<T>& src, int r, Buf<T>& dst, Size roi, const std::vector<long double>& k, Size ks, Point a,
                   long double div) {
  for (int y = 0; y < roi.height; ++y)
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < work_of(L); ++c) {
        long double s = 0;
        for (int j = 0; j < ks.height; ++j)
          for (int i = 0; i < ks.width; ++i) s += k[std::size_t(j * ks.width + i)] * src.at(x + r + i - a.x, y + r + j - a.y, c);
        dst.at(x, y, c) = ref_round<T>(s / div);
      }
}

template <class T, Ch L>
void expect_same(const Buf<T>& got, const Buf<T>& want, const Buf<T>& before, Size roi, const char* what) {
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      for (int c = 0; c < stride_of(L); ++c) {
        const bool in = x < roi.width && y < roi.height && c < work_of(L);
        const T w = in ? want.at(x, y, c) : before.at(x, y, c);
        if constexpr (std::is_floating_point_v<T>) ASSERT_NEAR(got.at(x, y, c), w, 1e-5 * (1 + std::fabs(w))) << what;
        else ASSERT_EQ(got.at(x, y, c), w) << what << " " << x << "," << y << "," << c;
      }
  EXPECT_TRUE(got.guards_intact()) << what;
}

struct FixedCase {
  Fixed kind;
  Mask mask;
  std::vector<long double> k;
  long double div;
};

std::vector<FixedCase> fixed_cases() {
  auto around = [](int n, long double c, long double o) {
    std::vector<long double> k(std::size_t(n * n), o);
    k[std::size_t(n * n / 2)] = c;
    return k;
  };
  auto outer = [](std::vector<long double> v) {
    std::vector<long double> k;
    for (auto a : v)
      for (auto b : v) k.push_back(a * b);
    return k;
  };
  return {
      {Fixed::PrewittVert, Mask::M3x3, {1, 0, -1, 1, 0, -1, 1, 0, -1}, 1},
      {Fixed::PrewittHoriz, Mask::M3x3, {-1, -1, -1, 0, 0, 0, 1, 1, 1}, 1},
      {Fixed::SobelVert, Mask::M3x3, {1, 0, -1, 2, 0, -2, 1, 0, -1}, 1},
      {Fixed::SobelHoriz, Mask::M3x3, {-1, -2, -1, 0, 0, 0, 1, 2, 1}, 1},
      {Fixed::RobertsDown, Mask::M3x3, {0, 0, 0, 0, 1, 0, 0, 0, -1}, 1},
      {Fixed::RobertsUp, Mask::M3x3, {0, 0, 0, 0, 1, 0, -1, 0, 0}, 1},
      {Fixed::Sharpen, Mask::M3x3, around(3, 16, -1), 8},
      {Fixed::Laplace, Mask::M3x3, around(3, 8, -1), 1},
      {Fixed::Laplace, Mask::M5x5, {-1, -3, -4, -3, -1, -3, 0, 6, 0, -3, -4, 6, 20, 6, -4, -3, 0, 6, 0, -3, -1, -3, -4, -3, -1}, 1},
      {Fixed::Hipass, Mask::M5x5, around(5, 24, -1), 1},
      {Fixed::Gauss, Mask::M3x3, outer({1, 2, 1}), 16},
      // The 5x5 weights as the fixed filter publishes them.
      {Fixed::Gauss, Mask::M5x5,
       {2, 7, 12, 7, 2, 7, 31, 52, 31, 7, 12, 52, 127, 52, 12, 7, 31, 52, 31, 7, 2, 7, 12, 7, 2}, 571},
      {Fixed::Lowpass, Mask::M3x3, std::vector<long double>(9, 1), 9},
      {Fixed::Lowpass, Mask::M5x5, std::vector<long double>(25, 1), 25},
  };
}

template <class T, Ch L>
void check_fixed(double lo, double hi) {
  for (const auto& fc : fixed_cases()) {
    const int r = fc.mask == Mask::M5x5 ? 2 : 1, n = 2 * r + 1;
    const Size roi{19, 6};
    Buf<T> src = framed<T>(roi.width, roi.height, stride_of(L), r, 61, lo, hi);
    Buf<T> dst(21, 7, stride_of(L)), want(21, 7, stride_of(L));
    dst.random(62, lo, hi);
    const Buf<T> before = dst;
    want = dst;
    ref_correlate<T, L>(src, r, want, roi, fc.k, {n, n}, {r, r}, fc.div);
    ASSERT_EQ((filter_fixed<T, L>(fc.kind, fc.mask, src.cview(r, r), dst.view(), roi)), Status::Ok);
    expect_same<T, L>(dst, want, before, roi, "fixed");
  }
}

// The 5x5 Gauss filter on rows long enough for several chunks of column
// sums, the vector blocks and a tail, on one thread and on four (the tallest
// case is large enough to be split into bands).
template <class T, Ch L>
void check_gauss5_wide(Size roi, double lo, double hi) {
  const std::vector<long double> k{2, 7, 12, 7, 2, 7, 31, 52, 31, 7, 12, 52, 127, 52, 12, 7, 31, 52, 31, 7, 2, 7, 12, 7, 2};
  Buf<T> src = framed<T>(roi.width, roi.height, stride_of(L), 2, 81, lo, hi);
  Buf<T> want(roi.width, roi.height, stride_of(L));
  ref_correlate<T, L>(src, 2, want, roi, k, {5, 5}, {2, 2}, 571);
  for (int threads : {1, 4}) {
    set_num_threads(threads);
    Buf<T> dst(roi.width, roi.height, stride_of(L));
    const Buf<T> before = dst;
    ASSERT_EQ((filter_fixed<T, L>(Fixed::Gauss, Mask::M5x5, src.cview(2, 2), dst.view(), roi)), Status::Ok);
    expect_same<T, L>(dst, want, before, roi, "gauss 5x5");
  }
  set_num_threads(1);
}

TEST(PrimFilter, Gauss5x5WideRowsMatchReference) {
  check_gauss5_wide<u8, C1>({2061, 200}, 0, 255);
  check_gauss5_wide<u8, C3>({1000, 24}, 0, 255);
  check_gauss5_wide<u8, C4>({517, 24}, 0, 255);
  check_gauss5_wide<u16, C3>({700, 24}, 0, 65535);
  check_gauss5_wide<u8, C3>({345, 24}, 250, 255);  // the largest sums
}

// The fixed filters that OpenCV also has, against OpenCV on the same pixels:
// a reference that shares nothing with this library's kernel table.
TEST(PrimFilter, FixedFiltersMatchOpenCv) {
  const Size roi{23, 9};
  Buf<u8> src = framed<u8>(roi.width, roi.height, 1, 1, 71, 0, 255);
  const cv::Mat whole(src.height(), src.width(), CV_8UC1, &src.at(0, 0), std::size_t(src.step()));
  const cv::Rect region(1, 1, roi.width, roi.height);
  struct Case {
    Fixed kind;
    std::function<void(const cv::Mat&, cv::Mat&)> opencv;
  };
  const auto sobel = [&](int dx, int dy, double sign) {
    return [=](const cv::Mat& in, cv::Mat& out) {
      cv::Mat d;
      cv::Sobel(in, d, CV_32F, dx, dy, 3, sign);
      d.convertTo(out, CV_8U);  // saturates as the 8-bit filter does
    };
  };
  const Case cases[] = {
      {Fixed::SobelHoriz, sobel(0, 1, 1.0)},   // +d/dy
      {Fixed::SobelVert, sobel(1, 0, -1.0)},   // -d/dx
      {Fixed::Gauss, [](const cv::Mat& in, cv::Mat& out) { cv::GaussianBlur(in, out, {3, 3}, 0); }},
      {Fixed::Lowpass, [](const cv::Mat& in, cv::Mat& out) { cv::blur(in, out, {3, 3}); }},
  };
  for (const Case& c : cases) {
    Buf<u8> dst(roi.width, roi.height, 1);
    ASSERT_EQ((filter_fixed<u8, C1>(c.kind, Mask::M3x3, src.cview(1, 1), dst.view(), roi)), Status::Ok);
    cv::Mat reference;
    c.opencv(whole, reference);
    int differing = 0;
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x)
        differing += std::abs(int(dst.at(x, y)) - int(reference.at<u8>(region.y + y, region.x + x))) > 1;
    EXPECT_EQ(differing, 0) << int(c.kind);
  }
}

TEST(PrimFilter, FixedKernelsMatchReference) {
  check_fixed<u8, C1>(0, 255);
  check_fixed<u8, C3>(0, 255);
  check_fixed<u8, AC4>(0, 255);
  check_fixed<s16, C1>(-3000, 3000);
  check_fixed<f32, C3>(-1, 1);
  // rounding ties of the Gaussian go to even: 8 / 16 -> 0, 24 / 16 -> 2
  Buf<u8> one(3, 3, 1), out(1, 1, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) one.at(x, y) = 0;
  one.at(0, 0) = 8;  // weight 1
  ASSERT_EQ((filter_fixed<u8, C1>(Fixed::Gauss, Mask::M3x3, one.cview(1, 1), out.view(), {1, 1})), Status::Ok);
  EXPECT_EQ(out.at(0, 0), 0);
  one.at(0, 0) = 24;
  ASSERT_EQ((filter_fixed<u8, C1>(Fixed::Gauss, Mask::M3x3, one.cview(1, 1), out.view(), {1, 1})), Status::Ok);
  EXPECT_EQ(out.at(0, 0), 2);
}

TEST(PrimFilter, BoxMatchesOpenCvBlur) {
  for (int k : {3, 5}) {
    Buf<u8> src = framed<u8>(33, 9, 1, k / 2, 63, 0, 255);
    Buf<u8> dst(33, 9, 1);
    ASSERT_EQ((filter_box<u8, C1>(src.cview(k / 2, k / 2), dst.view(), {33, 9}, {k, k}, {k / 2, k / 2})), Status::Ok);
    cv::Mat whole(src.height(), src.width(), CV_8UC1, &src.at(0, 0), size_t(src.step()));
    cv::Mat ref;
    cv::blur(whole, ref, {k, k}, {-1, -1}, cv::BORDER_REPLICATE);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 33; ++x) ASSERT_EQ(dst.at(x, y), ref.at<u8>(y + k / 2, x + k / 2)) << k << " " << x << "," << y;
  }
  // a 4x2 box with anchor (0, 1): even area rounds ties to even
  Buf<u8> src = framed<u8>(10, 4, 1, 4, 64, 0, 255), dst(10, 4, 1), want(10, 4, 1);
  want = dst;
  ref_correlate<u8, C1>(src, 4, want, {10, 4}, std::vector<long double>(8, 1), {4, 2}, {0, 1}, 8);
  ASSERT_EQ((filter_box<u8, C1>(src.cview(4, 4), dst.view(), {10, 4}, {4, 2}, {0, 1})), Status::Ok);
  expect_same<u8, C1>(dst, want, dst, {10, 4}, "box 4x2");
}

TEST(PrimFilter, UserKernelConvolves) {
  // Asymmetric 3x2 kernel with anchor (1, 0): element (i, j) meets src(x + 1 - i, y - j).
  const s32 k[6] = {1, 2, 3, -4, 5, 6};
  const Size ks{3, 2};
  const Point a{1, 0};
  Buf<u8> src = framed<u8>(15, 5, 3, 2, 65, 0, 255), dst(15, 5, 3), want(15, 5, 3);
  std::vector<long double> flipped(6);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) flipped[std::size_t((1 - j) * 3 + (2 - i))] = k[j * 3 + i];
  // the flipped kernel correlates with its anchor mirrored: (3 - 1 - 1, 2 - 1 - 0)
  want = dst;
  ref_correlate<u8, C3>(src, 2, want, {15, 5}, flipped, ks, {1, 1}, 3);
  ASSERT_EQ((filter<u8, C3>(src.cview(2, 2), dst.view(), {15, 5}, k, ks, a, 3)), Status::Ok);
  expect_same<u8, C3>(dst, want, dst, {15, 5}, "user");
  EXPECT_EQ((filter<u8, C3>(src.cview(2, 2), dst.view(), {15, 5}, k, ks, a, 0)), Status::DivisorErr);
  EXPECT_EQ((filter<u8, C3>(src.cview(2, 2), dst.view(), {15, 5}, k, ks, {3, 0}, 1)), Status::AnchorErr);
  // float kernel on float data
  const f32 fk[3] = {0.25f, 0.5f, 1.0f};
  Buf<f32> fs = framed<f32>(8, 3, 1, 1, 66, -1, 1), fd(8, 3, 1), fw(8, 3, 1);
  fw = fd;
  ref_correlate<f32, C1>(fs, 1, fw, {8, 3}, {1.0L, 0.5L, 0.25L}, {3, 1}, {1, 0}, 1);
  ASSERT_EQ((filter<f32, C1>(fs.cview(1, 1), fd.view(), {8, 3}, fk, {3, 1}, {1, 0})), Status::Ok);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(fd.at(x, y), fw.at(x, y), 1e-6);
}

template <class T, Ch L>
void check_median(Size mask, Point anchor, double lo, double hi, int width = 23) {
  const int r = 3;
  const Size roi{width, 7};
  Buf<T> src = framed<T>(roi.width, roi.height, stride_of(L), r, 67, lo, hi);
  Buf<T> dst(roi.width, roi.height, stride_of(L));
  dst.random(68, lo, hi);
  const Buf<T> before = dst;
  ASSERT_EQ((filter_median<T, L>(src.cview(r, r), dst.view(), roi, mask, anchor)), Status::Ok);
  std::vector<T> v;
  for (int y = 0; y < roi.height; ++y)
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < stride_of(L); ++c) {
        if (c >= work_of(L)) {
          ASSERT_EQ(dst.at(x, y, c), before.at(x, y, c));
          continue;
        }
        v.clear();
        for (int j = 0; j < mask.height; ++j)
          for (int i = 0; i < mask.width; ++i) v.push_back(src.at(x + r + i - anchor.x, y + r + j - anchor.y, c));
        std::sort(v.begin(), v.end());
        ASSERT_EQ(dst.at(x, y, c), v[v.size() / 2]) << mask.width << "x" << mask.height << " " << x << "," << y;
      }
  EXPECT_TRUE(dst.guards_intact());
}

TEST(PrimFilter, MedianAnyRectangleAndType) {
  check_median<u8, C1>({3, 3}, {1, 1}, 0, 255);
  check_median<u8, C1>({5, 5}, {2, 2}, 0, 255);
  check_median<u8, C3>({3, 3}, {1, 1}, 0, 3);  // many equal values
  check_median<u8, C3>({3, 3}, {1, 1}, 0, 255);
  check_median<u8, C3>({3, 3}, {1, 1}, 0, 255, 400);  // rows longer than the 3x3 filter's chunks
  check_median<u8, C1>({3, 3}, {1, 1}, 0, 255, 1100);
  check_median<u8, AC4>({3, 3}, {1, 1}, 0, 255);
  check_median<f32, C3>({3, 3}, {1, 1}, -1, 1);
  check_median<u8, AC4>({5, 5}, {2, 2}, 0, 255);
  check_median<u8, C1>({3, 5}, {0, 4}, 0, 255);
  check_median<u8, C1>({7, 1}, {3, 0}, 0, 255);
  check_median<u16, C1>({3, 3}, {1, 1}, 0, 65535);
  check_median<s16, C3>({5, 5}, {2, 2}, -32768, 32767);
  check_median<s16, AC4>({3, 1}, {1, 0}, -5, 5);
  check_median<f32, C1>({5, 3}, {2, 1}, -1, 1);
  Buf<u8> b(4, 4, 1);
  EXPECT_EQ((filter_median<u8, C1>(b.cview(), b.view(), {1, 1}, {4, 3}, {1, 1})), Status::MaskSizeErr);
  EXPECT_EQ((filter_median<u8, C1>(b.cview(), b.view(), {1, 1}, {3, 3}, {3, 1})), Status::AnchorErr);
}

TEST(PrimFilter, SobelBorderMatchesOpenCvReplicate) {
  Buf<u8> src(37, 11, 1);
  src.random(69, 0, 255);
  Buf<s16> dx(37, 11, 1), dy(37, 11, 1);
  ASSERT_EQ(sobel_neg_vert_border(src.cview(), dx.view(), {37, 11}), Status::Ok);
  ASSERT_EQ(sobel_horiz_border(src.cview(), dy.view(), {37, 11}), Status::Ok);
  cv::Mat m(11, 37, CV_8UC1, &src.at(0, 0), size_t(src.step())), rx, ry;
  cv::Sobel(m, rx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
  cv::Sobel(m, ry, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 37; ++x) {
      ASSERT_EQ(dx.at(x, y), rx.at<s16>(y, x)) << x << "," << y;
      ASSERT_EQ(dy.at(x, y), ry.at<s16>(y, x)) << x << "," << y;
    }
  EXPECT_TRUE(dx.guards_intact());
}

// Rows wider than any vector, on both sample types, against the cross's
// minimum and maximum of the untouched source.
template <class T>
void check_cross(int w, int h, double lo, double hi) {
  Buf<T> img(w + 2, h + 2, 1);
  img.random(71, lo, hi);
  const Buf<T> src = img;
  Buf<T> img2 = img;
  ASSERT_EQ(erode3x3<T>(img.view(1, 1), {w, h}), Status::Ok);
  ASSERT_EQ(dilate3x3<T>(img2.view(1, 1), {w, h}), Status::Ok);
  for (int y = 0; y < h + 2; ++y)
    for (int x = 0; x < w + 2; ++x) {
      if (x < 1 || x > w || y < 1 || y > h) {
        ASSERT_EQ(img.at(x, y), src.at(x, y));
        ASSERT_EQ(img2.at(x, y), src.at(x, y));
        continue;
      }
      const T v[5] = {src.at(x, y), src.at(x - 1, y), src.at(x + 1, y), src.at(x, y - 1), src.at(x, y + 1)};
      ASSERT_EQ(img.at(x, y), *std::min_element(v, v + 5)) << x << "," << y;
      ASSERT_EQ(img2.at(x, y), *std::max_element(v, v + 5)) << x << "," << y;
    }
  EXPECT_TRUE(img.guards_intact());
  EXPECT_TRUE(img2.guards_intact());
}

TEST(PrimFilter, CrossErodeDilateOnWideRows) {
  check_cross<u8>(131, 7, 0, 255);
  check_cross<u8>(1, 1, 0, 255);
  check_cross<f32>(77, 5, -1, 1);
}

// 8-bit data with a kernel whose sums just fit 16 bits, and one past them:
// the same results as the exact reference, saturated.
TEST(PrimFilter, UserKernelAtTheSixteenBitBound) {
  struct Case {
    std::vector<s32> k;
    int divisor;
  };
  for (const Case& c : {Case{{64, 64}, 1}, Case{{-64, 63}, 1}, Case{{60, 60, 4}, 5}, Case{{65, 64}, 1}, Case{{90, 90, 3}, 3}}) {
    const Size ks{int(c.k.size()), 1};
    Buf<u8> src = framed<u8>(67, 3, 1, 2, 72, 0, 255), dst(67, 3, 1), want(67, 3, 1);
    for (int x = 0; x < src.width(); ++x) src.at(x, 2) = 255;  // the largest sums
    want = dst;
    std::vector<long double> flipped(c.k.rbegin(), c.k.rend());
    const Point anchor{int(c.k.size()) / 2, 0};
    ref_correlate<u8, C1>(src, 2, want, {67, 3}, flipped, ks, {ks.width - 1 - anchor.x, 0}, c.divisor);
    ASSERT_EQ((filter<u8, C1>(src.cview(2, 2), dst.view(), {67, 3}, c.k.data(), ks, anchor, c.divisor)), Status::Ok);
    expect_same<u8, C1>(dst, want, dst, {67, 3}, "16-bit bound");
  }
}

TEST(PrimFilter, CrossErodeDilateInPlace) {
  Buf<u8> img(9, 6, 1);
  img.random(70, 0, 255);
  const Buf<u8> src = img;
  Buf<u8> img2 = img;
  ASSERT_EQ(erode3x3<u8>(img.view(1, 1), {7, 4}), Status::Ok);
  ASSERT_EQ(dilate3x3<u8>(img2.view(1, 1), {7, 4}), Status::Ok);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) {
      if (x < 1 || x > 7 || y < 1 || y > 4) {
        ASSERT_EQ(img.at(x, y), src.at(x, y));
        continue;
      }
      const int v[5] = {src.at(x, y), src.at(x - 1, y), src.at(x + 1, y), src.at(x, y - 1), src.at(x, y + 1)};
      ASSERT_EQ(img.at(x, y), *std::min_element(v, v + 5));
      ASSERT_EQ(img2.at(x, y), *std::max_element(v, v + 5));
    }
}

}  // namespace filter_test
}  // namespace prim
