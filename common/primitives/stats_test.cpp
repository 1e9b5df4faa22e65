#include "common/primitives/stats.h"
#include "common/primitives/test_support.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace prim {
namespace stats_test {

using test::Buf;

TEST(PrimStats, ExtremesFirstHitInRowOrder) {
  Buf<u8> img(6, 4, 3);
  img.random(51, 10, 200);
  img.at(4, 1, 0) = 250;
  img.at(1, 2, 0) = 250;  // later in row order
  img.at(2, 3, 1) = 1;
  img.at(5, 3, 1) = 1;
  u8 mx[3], mn[3];
  Point pmx[3], pmn[3];
  ASSERT_EQ((max_indx<u8, C3>(img.cview(), {6, 4}, mx, pmx)), Status::Ok);
  ASSERT_EQ((min_indx<u8, C3>(img.cview(), {6, 4}, mn, pmn)), Status::Ok);
  EXPECT_EQ(mx[0], 250);
  EXPECT_EQ(pmx[0], (Point{4, 1}));
  EXPECT_EQ(mn[1], 1);
  EXPECT_EQ(pmn[1], (Point{2, 3}));
  f64 lo, hi;
  Point lp, hp;
  ASSERT_EQ(min_max_indx<u8>({&img.at(0, 0), img.step()}, 3, 2, {6, 4}, &lo, &hi, &lp, &hp), Status::Ok);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(lp, (Point{2, 3}));
  EXPECT_EQ(min_max_indx<u8>(img.cview(), 3, 0, {6, 4}, &lo, &hi, &lp, &hp), Status::ChannelErr);
  u8 a[3], b[3];
  ASSERT_EQ((min_max<u8, C3>(img.cview(), {6, 4}, a, b)), Status::Ok);
  EXPECT_EQ(a[1], 1);
  EXPECT_EQ(b[0], 250);
}

// Few distinct values, so that every extreme stands in many places: the
// value and first position in row order of a plain scan, per channel, found
// apart and in one pass.
template <class T, Ch L>
void ExpectExtremesOfAPlainScan(unsigned seed) {
  constexpr int S = stride_of(L), W = work_of(L);
  Buf<T> img(45, 17, S);
  img.random(seed, 0, 3);
  const Size roi{40, 15};
  T mn[4], mx[4];
  Point pmn[4], pmx[4];
  ASSERT_EQ((min_indx<T, L>(img.cview(2, 1), roi, mn, pmn)), Status::Ok);
  ASSERT_EQ((max_indx<T, L>(img.cview(2, 1), roi, mx, pmx)), Status::Ok);
  T both_mn[4], both_mx[4];
  Point both_pmn[4], both_pmx[4];
  ASSERT_EQ((min_max_indx_all<T, L>(img.cview(2, 1), roi, both_mn, both_mx, both_pmn, both_pmx)), Status::Ok);
  for (int c = 0; c < W; ++c) {
    EXPECT_EQ(both_mn[c], mn[c]);
    EXPECT_EQ(both_mx[c], mx[c]);
    EXPECT_EQ(both_pmn[c], pmn[c]);
    EXPECT_EQ(both_pmx[c], pmx[c]);
  }
  for (int c = 0; c < W; ++c) {
    T lo = img.at(2, 1, c), hi = lo;
    Point at_lo, at_hi;
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x) {
        const T v = img.at(2 + x, 1 + y, c);
        if (v < lo) lo = v, at_lo = {x, y};
        if (v > hi) hi = v, at_hi = {x, y};
      }
    EXPECT_EQ(mn[c], lo);
    EXPECT_EQ(pmn[c], at_lo) << c;
    EXPECT_EQ(mx[c], hi);
    EXPECT_EQ(pmx[c], at_hi) << c;
  }
}
TEST(PrimStats, ExtremePositionsAreThoseOfAPlainScan) {
  ExpectExtremesOfAPlainScan<u8, C1>(1);
  ExpectExtremesOfAPlainScan<u8, C3>(2);
  ExpectExtremesOfAPlainScan<u8, AC4>(3);
  ExpectExtremesOfAPlainScan<f32, C1>(4);
  ExpectExtremesOfAPlainScan<u16, C4>(5);
}

TEST(PrimStats, SumMeanStdDevArePopulationFigures) {
  Buf<u8> full(5, 3, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) full.at(x, y) = 255;
  f64 s = 0;
  ASSERT_EQ((sum<u8, C1>(full.cview(), {5, 3}, &s)), Status::Ok);
  EXPECT_EQ(s / 255, 15);
  Buf<f32> img(7, 5, 4);
  img.random(52, -3, 3);
  f64 m[3], sd = 0, m1 = 0;
  ASSERT_EQ((mean<f32, AC4>(img.cview(1, 1), {5, 3}, m)), Status::Ok);
  ASSERT_EQ(mean_stddev<f32>(img.cview(1, 1), 4, 2, {5, 3}, &m1, &sd), Status::Ok);
  double rs[3] = {}, rq = 0;
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 6; ++x)
      for (int c = 0; c < 3; ++c) rs[c] += img.at(x, y, c);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[c], rs[c] / 15, 1e-12);
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 6; ++x) rq += std::pow(img.at(x, y, 1) - rs[1] / 15, 2);
  EXPECT_NEAR(m1, rs[1] / 15, 1e-12);
  EXPECT_NEAR(sd, std::sqrt(rq / 15), 1e-12);  // divisor n, not n - 1
}

// Bytes of one channel: the mean and the deviation are those of the exact
// sums (n * squares - sum^2 in integers), for every size on either side of
// 2^24 samples and for the extremes of the range.
TEST(PrimStats, ByteMeanStdDevAreThoseOfTheExactSums) {
  struct Case {
    int width, height, pad;
    int low, high;  // samples uniform in [low, high]
  };
  const Case cases[] = {{1, 1, 0, 0, 255},       {7, 3, 5, 0, 255},       {640, 480, 0, 0, 255},
                        {1920, 1080, 0, 255, 255}, {1920, 1080, 3, 0, 0},  {1920, 1080, 0, 250, 255},
                        {4096, 4095, 0, 200, 255}, {4097, 4096, 0, 0, 255}};
  std::mt19937 random(7);
  for (const Case& c : cases) {
    const int step = c.width + c.pad;
    std::vector<u8> pixels(std::size_t(step) * c.height + 1);
    std::uniform_int_distribution<int> sample(c.low, c.high);
    for (u8& p : pixels) p = u8(sample(random));
    std::int64_t sum = 0;
    __extension__ unsigned __int128 squares = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int v = pixels[std::size_t(y) * step + 1 + x];
        sum += v;
        squares += unsigned(v * v);
      }
    const f64 n = f64(c.width) * c.height;
    __extension__ const __int128 spread = __int128(c.width) * c.height * __int128(squares) - __int128(sum) * sum;
    f64 mean = -1, deviation = -1;
    ASSERT_EQ(mean_stddev<u8>({pixels.data() + 1, step}, 1, 0, {c.width, c.height}, &mean, &deviation), Status::Ok);
    EXPECT_EQ(mean, f64(sum) / n) << c.width << "x" << c.height;
    EXPECT_EQ(deviation, std::sqrt(f64(spread)) / n) << c.width << "x" << c.height;
  }
}

TEST(PrimStats, CountInRangeInclusive) {
  const u8 v[6] = {0, 1, 128, 254, 255, 255};
  int n = 0;
  ASSERT_EQ(count_in_range<u8>({v, 6}, {6, 1}, 1, 255, &n), Status::Ok);
  EXPECT_EQ(n, 5);
  ASSERT_EQ(count_in_range<u8>({v, 6}, {6, 1}, 1, 254, &n), Status::Ok);
  EXPECT_EQ(n, 3);
}

TEST(PrimStats, Histograms) {
  Buf<u8> img(9, 4, 1);
  img.random(53, 0, 255);
  img.at(0, 0) = 255;
  std::vector<s32> h(256);
  s32* hp[1] = {h.data()};
  const int n[1] = {257}, lo[1] = {0}, hi[1] = {256};
  ASSERT_EQ(histogram_even<C1>(img.cview(), {9, 4}, hp, n, lo, hi), Status::Ok);
  std::vector<s32> ref(256);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) ++ref[img.at(x, y)];
  EXPECT_EQ(h, ref);
  // float bins [level k, level k+1)
  const f32 s[6] = {0.f, 0.25f, 0.5f, 0.75f, 1.0f, -1.f};
  const f32 levels[3] = {0.f, 0.5f, 1.f};
  const f32* lp[1] = {levels};
  s32 fh[2];
  s32* fhp[1] = {fh};
  const int nf[1] = {3};
  ASSERT_EQ((histogram_range<f32, C1>({s, 24}, {6, 1}, fhp, lp, nf)), Status::Ok);
  EXPECT_EQ(fh[0], 2);
  EXPECT_EQ(fh[1], 2);
}

// Float bins of every kind of levels: even (many bins), growing widths, with
// empty bins of equal levels, samples on the levels themselves, and levels
// out of order (searched); each count is the search's over the same levels.
TEST(PrimStats, FloatRangeHistogramsFindEachSamplesBin) {
  std::vector<std::vector<f32>> cases;
  std::vector<f32> even, growing, repeated;
  for (int k = 0; k <= 256; ++k) even.push_back(f32(k) / 256.f);
  for (int k = 0; k <= 16; ++k) growing.push_back(0.05f + 0.9f * f32(k * k) / 256.f);
  for (int k = 0; k <= 10; ++k) repeated.push_back(f32(k / 3) * 0.25f);
  cases = {even, growing, repeated, {0.9f, 0.1f, 0.5f, 0.95f}};
  Buf<f32> img(23, 11, 3);
  img.random(77, -0.1, 1.1);
  for (int c = 0; c < 3; ++c) img.at(c, 0, c) = even[std::size_t(100 + c)];  // on a level
  for (const std::vector<f32>& levels : cases) {
    const int n = int(levels.size());
    std::vector<std::vector<s32>> h(3, std::vector<s32>(std::size_t(n - 1), -1));
    s32* hp[3] = {h[0].data(), h[1].data(), h[2].data()};
    const f32* lp[3] = {levels.data(), levels.data(), levels.data()};
    const int nl[3] = {n, n, n};
    ASSERT_EQ((histogram_range<f32, C3>(img.cview(), {23, 11}, hp, lp, nl)), Status::Ok);
    for (int c = 0; c < 3; ++c) {
      std::vector<s32> ref(std::size_t(n - 1), 0);
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 23; ++x) {
          const f32 v = img.at(x, y, c);
          if (!(v >= levels[0]) || !(v < levels[std::size_t(n - 1)])) continue;
          ++ref[std::size_t(std::upper_bound(levels.begin(), levels.end(), v) - levels.begin() - 1)];
        }
      EXPECT_EQ(h[std::size_t(c)], ref) << n << " levels, channel " << c;
    }
  }
}

TEST(PrimStats, MomentsMatchDefinitionAndOpenCv) {
  Buf<u8> img(13, 9, 1);
  img.random(54, 0, 255);
  const Point off{3, 2};
  const Size roi{8, 6};
  Moments mo;
  ASSERT_EQ((mo.compute<u8, C1>(img.cview(off.x, off.y), roi)), Status::Ok);
  for (int m = 0; m <= 3; ++m)
    for (int n = 0; m + n <= 3; ++n) {
      long double ref = 0;
      for (int y = 0; y < roi.height; ++y)
        for (int x = 0; x < roi.width; ++x)
          ref += std::pow((long double)(x + off.x), m) * std::pow((long double)(y + off.y), n) * img.at(x + off.x, y + off.y);
      f64 v = 0;
      ASSERT_EQ(mo.spatial(m, n, 0, off, &v), Status::Ok);
      EXPECT_NEAR(v, double(ref), 1e-9 * std::fabs(double(ref)) + 1e-9) << m << n;
    }
  f64 tmp;
  EXPECT_EQ(mo.spatial(2, 2, 0, off, &tmp), Status::MomentOrderErr);
  EXPECT_EQ(mo.central(1, 0, 1, &tmp), Status::ChannelErr);
  // central moments and Hu invariants do not depend on the offset; compare with OpenCV
  cv::Mat m(roi.height, roi.width, CV_8UC1, &img.at(off.x, off.y), size_t(img.step()));
  const cv::Moments cm = cv::moments(m, false);
  f64 mu20, nu11;
  ASSERT_EQ(mo.central(2, 0, 0, &mu20), Status::Ok);
  ASSERT_EQ(mo.normalized_central(1, 1, 0, &nu11), Status::Ok);
  EXPECT_NEAR(mu20, cm.mu20, 1e-6 * std::fabs(cm.mu20));
  EXPECT_NEAR(nu11, cm.nu11, 1e-9);
  f64 hu[7];
  double cvhu[7];
  ASSERT_EQ(mo.hu(0, hu), Status::Ok);
  cv::HuMoments(cm, cvhu);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(hu[i], cvhu[i], 1e-9 + 1e-6 * std::fabs(cvhu[i])) << i;
}

// 8-bit regions summed in integer runs of 32 columns: every moment up to
// order 3 against the definition, for widths on either side of a run and of
// the widest region summed that way (4096 columns), on samples up to 255.
TEST(PrimStats, ThirdOrderMomentsOfBytesFollowTheDefinitionAcrossRuns) {
  const struct {
    int width, height, low;
  } cases[] = {{1, 1, 0}, {31, 3, 0}, {32, 2, 0}, {33, 4, 0}, {100, 5, 0}, {4096, 3, 250}, {4100, 2, 0}};
  for (const auto& c : cases) {
    Buf<u8> img(c.width + 5, c.height + 2, 1);
    img.random(unsigned(c.width), c.low, 255);
    const Point at{5, 2};
    Moments mo;
    ASSERT_EQ((mo.compute<u8, C1>(img.cview(at.x, at.y), {c.width, c.height})), Status::Ok);
    for (int m = 0; m <= 3; ++m)
      for (int n = 0; m + n <= 3; ++n) {
        long double ref = 0;
        for (int y = 0; y < c.height; ++y)
          for (int x = 0; x < c.width; ++x)
            ref += std::pow((long double)x, m) * std::pow((long double)y, n) * img.at(x + at.x, y + at.y);
        f64 v = 0;
        ASSERT_EQ(mo.spatial(m, n, 0, {0, 0}, &v), Status::Ok);
        EXPECT_NEAR(v, double(ref), 1e-13 * std::fabs(double(ref))) << c.width << " " << m << n;
      }
  }
}

TEST(PrimStats, FirstOrderMomentsAreTheFullOnesUpToOrderOne) {
  // Rows wider than one integer run (4096 columns) among them; the region
  // placed in its image by an offset.
  const struct {
    Size image, roi;
    Point at;
  } cases[] = {{{13, 9}, {8, 6}, {3, 2}}, {{9000, 3}, {8990, 2}, {7, 1}}, {{1, 1}, {1, 1}, {0, 0}}};
  for (const auto& c : cases) {
    Buf<u8> img(c.image.width, c.image.height, 1);
    img.random(17, 0, 255);
    Moments full, first;
    ASSERT_EQ((full.compute<u8, C1>(img.cview(c.at.x, c.at.y), c.roi)), Status::Ok);
    ASSERT_EQ((first.compute<u8, C1>(img.cview(c.at.x, c.at.y), c.roi, 1)), Status::Ok);
    for (const auto& [m, n] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
      f64 a = 0, b = 0;
      ASSERT_EQ(full.spatial(m, n, 0, c.at, &a), Status::Ok);
      ASSERT_EQ(first.spatial(m, n, 0, c.at, &b), Status::Ok);
      EXPECT_EQ(a, b) << c.roi.width << " " << m << n;
    }
    f64 v;
    EXPECT_EQ(first.spatial(1, 1, 0, c.at, &v), Status::MomentOrderErr);
    EXPECT_EQ(first.central(2, 0, 0, &v), Status::MomentOrderErr);
    EXPECT_EQ(first.central(1, 0, 0, &v), Status::Ok);
    EXPECT_EQ(v, 0.0);
  }
  f64 v;
  Moments none;
  Buf<u8> img(4, 4, 1);
  EXPECT_EQ((none.compute<u8, C1>(img.cview(0, 0), {4, 4}, 4)), Status::MomentOrderErr);
  EXPECT_EQ((none.compute<u8, C1>(img.cview(0, 0), {4, 4}, -1)), Status::MomentOrderErr);
  // Other pixel types keep their sums in doubles, limited the same way.
  Buf<f32> real(5, 3, 1);
  real.random(3, 0, 1);
  EXPECT_EQ((none.compute<f32, C1>(real.cview(0, 0), {5, 3}, 0)), Status::Ok);
  EXPECT_EQ(none.spatial(0, 0, 0, {0, 0}, &v), Status::Ok);
  EXPECT_EQ(none.spatial(1, 0, 0, {0, 0}, &v), Status::MomentOrderErr);
}

TEST(PrimStats, Vectors) {
  const double x[4] = {1, 2, 3, 4};
  double sd = 0, nrm = 0, dot = 0;
  ASSERT_EQ(vstddev(x, 4, &sd), Status::Ok);
  EXPECT_NEAR(sd, std::sqrt(5.0 / 3.0), 1e-15);  // divisor n - 1
  ASSERT_EQ(vnorm_l2(x, 4, &nrm), Status::Ok);
  EXPECT_NEAR(nrm, std::sqrt(30.0), 1e-15);
  ASSERT_EQ(vdot(x, x, 4, &dot), Status::Ok);
  EXPECT_EQ(dot, 30);
  const double y[5] = {3, 9, 1, 9, 1};
  double v;
  int k;
  ASSERT_EQ(vmax_indx(y, 5, &v, &k), Status::Ok);
  EXPECT_EQ(k, 1);
  ASSERT_EQ(vmin_indx(y, 5, &v, &k), Status::Ok);
  EXPECT_EQ(k, 2);
  // One pass, the same first indexes of equal extremes.
  double lo = 0, hi = 0;
  int lo_at = -1, hi_at = -1;
  ASSERT_EQ(vmin_max_indx(y, 5, &lo, &lo_at, &hi, &hi_at), Status::Ok);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(lo_at, 2);
  EXPECT_EQ(hi, 9);
  EXPECT_EQ(hi_at, 1);
  EXPECT_EQ(vmin_max_indx(y, 0, &lo, &lo_at, &hi, &hi_at), Status::SizeErr);
  double z[5] = {3, 9, 1, 9, 1};
  int idx[5];
  ASSERT_EQ(vsort_index_ascend(z, idx, 5), Status::Ok);
  const int want[5] = {2, 4, 0, 1, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(idx[i], want[i]);
  EXPECT_EQ(z[4], 9);
  EXPECT_EQ(vstddev(x, 0, &sd), Status::SizeErr);
}

// Sparse random pixels (with a 1 in 20 chance of being set) in regions of
// random places and sizes: the bounds are those of OpenCV's findNonZero and
// boundingRect over the same region, for one channel; for three and four
// channels those of the pixels with any of the tested channels set.
TEST(PrimStats, NonZeroBoundsAreThoseOfTheSetPixels) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 60; ++trial) {
    const int channels = trial % 3 == 0 ? 1 : trial % 3 == 1 ? 3 : 4;
    const int tested = channels == 4 ? 3 : channels;
    Buf<u8> img(37, 29, channels);
    std::bernoulli_distribution set(trial < 10 ? 0.0005 : 0.05);
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 37; ++x)
        for (int c = 0; c < channels; ++c) img.at(x, y, c) = set(random) ? u8(1 + random() % 255) : 0;
    const int x0 = int(random() % 10), y0 = int(random() % 10);
    const Size roi{int(1 + random() % (37 - x0)), int(1 + random() % (29 - y0))};
    cv::Mat any = cv::Mat::zeros(roi.height, roi.width, CV_8UC1);
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x)
        for (int c = 0; c < tested; ++c)
          if (img.at(x0 + x, y0 + y, c)) any.at<u8>(y, x) = 1;
    std::vector<cv::Point> points;
    cv::findNonZero(any, points);
    const cv::Rect expected = points.empty() ? cv::Rect() : cv::boundingRect(points);
    Rect bounds{-1, -1, -1, -1};
    ASSERT_EQ(nonzero_bounds<u8>(img.cview(x0, y0), channels, tested, roi, &bounds), Status::Ok);
    EXPECT_EQ(bounds, (Rect{expected.x, expected.y, expected.width, expected.height})) << trial;
  }
  Buf<f32> flt(8, 6, 1);
  flt.random(3, 0, 0);
  flt.at(2, 4) = 0.5f;
  flt.at(6, 1) = -1.0f;
  Rect bounds;
  ASSERT_EQ(nonzero_bounds<f32>(flt.cview(), 1, 1, {8, 6}, &bounds), Status::Ok);
  EXPECT_EQ(bounds, (Rect{2, 1, 5, 4}));
  EXPECT_EQ(nonzero_bounds<u8>(Buf<u8>(4, 4, 3).cview(), 3, 4, {4, 4}, &bounds), Status::ChannelErr);
}

// The pixel each scan meets first, on a mask with ties in every direction.
TEST(PrimStats, FirstNonZeroFollowsItsScanOrder) {
  Buf<u8> mask(8, 6, 1);
  mask.random(1, 0, 0);
  const Point set[] = {{3, 1}, {5, 1}, {7, 2}, {7, 4}, {2, 5}, {6, 5}, {1, 3}, {1, 4}};
  for (const Point p : set) mask.at(p.x, p.y) = 9;
  const struct {
    Scan order;
    Point at;
  } cases[] = {{Scan::Top, {3, 1}}, {Scan::Right, {7, 2}}, {Scan::Bottom, {6, 5}}, {Scan::Left, {1, 3}}};
  for (const auto& c : cases) {
    Point at{-1, -1};
    bool found = false;
    ASSERT_EQ(first_nonzero<u8>(mask.cview(), {8, 6}, c.order, &at, &found), Status::Ok);
    EXPECT_TRUE(found);
    EXPECT_EQ(at, c.at) << int(c.order);
  }
  Buf<u8> empty(5, 5, 1);
  empty.random(1, 0, 0);
  for (const Scan order : {Scan::Top, Scan::Right, Scan::Bottom, Scan::Left}) {
    Point at{42, 43};
    bool found = true;
    ASSERT_EQ(first_nonzero<u8>(empty.cview(), {5, 5}, order, &at, &found), Status::Ok);
    EXPECT_FALSE(found);
    EXPECT_EQ(at, (Point{42, 43}));
  }
}

}  // namespace stats_test
}  // namespace prim
