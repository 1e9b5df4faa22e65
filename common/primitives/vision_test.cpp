#include "common/primitives/vision.h"
#include "common/primitives/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace prim {
namespace vision_test {

using test::Buf;

TEST(PrimVision, LabelsCornerTouchingSquares) {
  // two 2x2 squares touching at a corner, in a region at (1, 1) of a larger image
  Buf<u8> img(8, 6, 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) img.at(x, y) = 0;
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 3; ++x) img.at(x, y) = 9;
  for (int y = 3; y < 5; ++y)
    for (int x = 3; x < 5; ++x) img.at(x, y) = 200;
  img.at(7, 5) = 1;  // last column, last row: outside the region below
  Buf<u8> four = img;
  int n8 = 0, n4 = 0;
  ASSERT_EQ(label_markers(img.view(1, 1), {6, 4}, 1, 255, Connectivity::Eight, &n8), Status::Ok);
  ASSERT_EQ(label_markers(four.view(1, 1), {6, 4}, 10, 255, Connectivity::Four, &n4), Status::Ok);
  EXPECT_EQ(n8, 1);
  EXPECT_EQ(n4, 2);
  EXPECT_EQ(img.at(1, 1), 1);
  EXPECT_EQ(img.at(4, 4), 1);
  EXPECT_EQ(four.at(1, 1), 10);
  EXPECT_EQ(four.at(4, 4), 11);
  EXPECT_EQ(four.at(0, 0), 0);
  EXPECT_EQ(img.at(7, 5), 1);  // untouched outside the region
  EXPECT_TRUE(img.guards_intact());
}

TEST(PrimVision, LabelsInRowOrderAndCappedAtMax) {
  // five single pixels; labels 3, 4, 5 then capped at 5
  u8 img[2 * 10] = {0, 1, 0, 0, 0, 0, 0, 1, 0, 1,  //
                    1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  int n = 0;
  ASSERT_EQ(label_markers({img, 10}, {10, 2}, 3, 5, Connectivity::Four, &n), Status::Ok);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(img[1], 3);
  EXPECT_EQ(img[7], 4);
  EXPECT_EQ(img[9], 5);
  EXPECT_EQ(img[10], 5);
  EXPECT_EQ(img[13], 5);
  EXPECT_EQ(label_markers({img, 10}, {10, 2}, 0, 5, Connectivity::Four, &n), Status::RangeErr);
}

// Flood fill from each unlabelled non-zero pixel in row order.
std::vector<int> reference_labels(const std::vector<u8>& img, int w, int h, bool eight, int lo, int hi, int* count) {
  std::vector<int> out(img.size(), 0);
  int next = 0;
  for (int i = 0; i < w * h; ++i) {
    if (!img[std::size_t(i)] || out[std::size_t(i)]) continue;
    const int label = std::min(lo + next++, hi);
    std::vector<int> stack{i};
    out[std::size_t(i)] = label;
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
          const int x = p % w + dx, y = p / w + dy;
          if (x < 0 || y < 0 || x >= w || y >= h) continue;
          const std::size_t q = std::size_t(y * w + x);
          if (img[q] && !out[q]) {
            out[q] = label;
            stack.push_back(int(q));
          }
        }
    }
  }
  *count = next;
  return out;
}

TEST(PrimVision, LabelsMatchFloodFillOnRandomImages) {
  // odd widths, dense and sparse images, both connectivities, a cap that bites;
  // tall images on several threads label in bands and unite the seams
  struct Case { int w, h, density; unsigned seed; int lo, hi, threads; };
  const Case cases[] = {{37, 23, 50, 1, 1, 255, 1}, {64, 31, 35, 2, 5, 255, 1}, {13, 40, 60, 3, 1, 40, 1},
                        {101, 9, 20, 4, 2, 255, 1}, {45, 400, 55, 5, 1, 255, 4}, {70, 333, 62, 6, 3, 255, 5}};
  for (const Case& c : cases)
    for (Connectivity conn : {Connectivity::Eight, Connectivity::Four}) {
      set_num_threads(c.threads);
      std::mt19937 g(c.seed);
      Buf<u8> img(c.w, c.h, 1);
      std::vector<u8> plain(std::size_t(c.w * c.h));
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          img.at(x, y) = plain[std::size_t(y * c.w + x)] = int(g() % 100) < c.density ? u8(1 + g() % 255) : 0;
      int want_n = 0, n = -1;
      const auto want = reference_labels(plain, c.w, c.h, conn == Connectivity::Eight, c.lo, c.hi, &want_n);
      ASSERT_EQ(label_markers(img.view(), {c.w, c.h}, c.lo, c.hi, conn, &n), Status::Ok);
      EXPECT_EQ(n, want_n);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          ASSERT_EQ(img.at(x, y), want[std::size_t(y * c.w + x)]) << c.w << "x" << c.h << " " << x << "," << y;
      EXPECT_TRUE(img.guards_intact());
      set_num_threads(1);
    }
}

TEST(PrimVision, CannyOnStepEdge) {
  const int w = 16, h = 8;
  std::vector<s16> dx(w * h, 0), dy(w * h, 0);
  for (int y = 0; y < h; ++y) {
    dx[std::size_t(y * w + 7)] = 400;  // strong vertical edge
    dx[std::size_t(y * w + 8)] = 200;
    dx[std::size_t(y * w + 3)] = 50;  // below the low threshold
  }
  std::vector<u8> e(w * h, 7);
  ASSERT_EQ(canny({dx.data(), 2 * w}, {dy.data(), 2 * w}, {e.data(), w}, {w, h}, 60, 150), Status::Ok);
  for (int y = 1; y < h - 1; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(e[std::size_t(y * w + x)], x == 7 ? 255 : 0) << x << "," << y;
}

TEST(PrimVision, MotionHistory) {
  const u8 sil[4] = {1, 0, 0, 0};
  f32 mhi[4] = {0, 9.5f, 8.0f, 10.0f};
  ASSERT_EQ(update_motion_history<u8>({sil, 4}, {mhi, 16}, {4, 1}, 10.0f, 1.5f), Status::Ok);
  EXPECT_EQ(mhi[0], 10.0f);
  EXPECT_EQ(mhi[1], 9.5f);
  EXPECT_EQ(mhi[2], 0.0f);  // older than 10 - 1.5
  EXPECT_EQ(mhi[3], 10.0f);
}

TEST(PrimVision, TemplateMatchingNormalisations) {
  Buf<f32> img(9, 7, 3), tpl(3, 2, 3);
  img.random(81, 0, 1);
  tpl.random(82, 0, 1);
  for (MatchShape shape : {MatchShape::Valid, MatchShape::Same, MatchShape::Full}) {
    const Size rs = match_result_size({9, 7}, {3, 2}, shape);
    Buf<f32> sq(rs.width, rs.height, 3), cc(rs.width, rs.height, 3);
    ASSERT_EQ((sqr_distance_norm<f32, C3>(img.cview(), {9, 7}, tpl.cview(), {3, 2}, sq.view(), shape)), Status::Ok);
    ASSERT_EQ((cross_corr_norm<f32, C3>(img.cview(), {9, 7}, tpl.cview(), {3, 2}, cc.view(), shape)), Status::Ok);
    const int ox = shape == MatchShape::Valid ? 0 : shape == MatchShape::Same ? 1 : 2;
    const int oy = shape == MatchShape::Valid ? 0 : shape == MatchShape::Same ? 1 : 1;
    for (int y = 0; y < rs.height; ++y)
      for (int x = 0; x < rs.width; ++x)
        for (int c = 0; c < 3; ++c) {
          double ii = 0, tt = 0, it = 0, d2 = 0;
          for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) {
              const int px = x + i - ox, py = y + j - oy;
              const double iv = (px >= 0 && py >= 0 && px < 9 && py < 7) ? img.at(px, py, c) : 0.0;
              const double tv = tpl.at(i, j, c);
              ii += iv * iv;
              tt += tv * tv;
              it += iv * tv;
              d2 += (iv - tv) * (iv - tv);
            }
          const double norm = std::sqrt(ii * tt);
          if (norm < 1e-3) continue;
          ASSERT_NEAR(sq.at(x, y, c), d2 / norm, 2e-4) << int(shape) << " " << x << "," << y;
          ASSERT_NEAR(cc.at(x, y, c), it / norm, 2e-4) << int(shape) << " " << x << "," << y;
        }
  }
}

}  // namespace vision_test
}  // namespace prim
