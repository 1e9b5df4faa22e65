#include "common/primitives/matrix.h"
#include "common/primitives/pattern.h"
#include "common/primitives/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace prim {
namespace misc_test {

using test::Buf;

TEST(PrimMatrix, InverseAndSingular) {
  const f64 m[16] = {4, 1, 0, 2, 1, 3, 1, 0, 0, 1, 5, 1, 2, 0, 1, 6};
  f64 inv[16], id[16];
  ASSERT_EQ(mat4_inverse(m, inv), Status::Ok);
  mat4_mul(m, inv, id);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(id[i], i % 5 == 0 ? 1.0 : 0.0, 1e-12);
  // coplanar points give a rank-deficient matrix
  const f64 s[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 5, 5, 5};
  f64 out[16] = {};
  EXPECT_EQ(mat4_inverse(s, out), Status::SingularErr);
  EXPECT_EQ(out[0], 0.0);
}

TEST(PrimMatrix, SymmetricEigenDescendingRows) {
  const f64 a[9] = {4, 1, 0, 1, 3, 0, 0, 0, 9};
  f64 val[3], vec[9];
  ASSERT_EQ(sym3_eigen(a, val, vec), Status::Ok);
  EXPECT_NEAR(val[0], 9, 1e-12);
  EXPECT_GT(val[1], val[2]);
  for (int k = 0; k < 3; ++k) {  // A v = lambda v, |v| = 1
    double n = 0;
    for (int i = 0; i < 3; ++i) {
      double av = 0;
      for (int j = 0; j < 3; ++j) av += a[i * 3 + j] * vec[k * 3 + j];
      EXPECT_NEAR(av, val[k] * vec[k * 3 + i], 1e-10);
      n += vec[k * 3 + i] * vec[k * 3 + i];
    }
    EXPECT_NEAR(n, 1, 1e-12);
  }
  EXPECT_NEAR(std::fabs(vec[2]), 1, 1e-12);  // the 9 belongs to the z axis
}

TEST(PrimAlpha, PorterDuffAndPremultiply) {
  // a: red at alpha 255, b: blue at alpha 128
  const u8 a[4] = {255, 0, 0, 255}, b[4] = {0, 0, 255, 128}, half[4] = {200, 100, 50, 128};
  u8 d[4];
  ASSERT_EQ(alpha_comp<u8>({a, 4}, {b, 4}, {d, 4}, {1, 1}, AlphaOp::Over), Status::Ok);
  EXPECT_EQ(d[0], 255);
  EXPECT_EQ(d[2], 0);
  EXPECT_EQ(d[3], 255);
  ASSERT_EQ(alpha_comp<u8>({b, 4}, {a, 4}, {d, 4}, {1, 1}, AlphaOp::Over), Status::Ok);
  EXPECT_EQ(d[0], 127);  // 255 * (1 - 128/255)
  EXPECT_EQ(d[2], 128);
  ASSERT_EQ(alpha_comp<u8>({half, 4}, {a, 4}, {d, 4}, {1, 1}, AlphaOp::In), Status::Ok);
  EXPECT_EQ(d[3], 128);
  EXPECT_EQ(d[0], 100);  // 200 * 128/255 = 100.39
  // alpha-only images: the result alpha of each operator
  const u8 aa[6] = {255, 128, 0, 255, 128, 51}, ab[6] = {128, 128, 255, 0, 255, 102};
  const struct {
    AlphaOp op;
    double (*f)(double, double);
  } ops[] = {{AlphaOp::Over, [](double x, double y) { return x + y * (1 - x); }},
             {AlphaOp::In, [](double x, double y) { return x * y; }},
             {AlphaOp::Out, [](double x, double y) { return x * (1 - y); }},
             {AlphaOp::Atop, [](double, double y) { return y; }},
             {AlphaOp::Xor, [](double x, double y) { return x * (1 - y) + y * (1 - x); }},
             {AlphaOp::Plus, [](double x, double y) { return std::min(x + y, 1.0); }}};
  for (const auto& o : ops) {
    u8 r[6];
    ASSERT_EQ(alpha_comp_c1<u8>({aa, 6}, {ab, 6}, {r, 6}, {6, 1}, o.op), Status::Ok);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r[i], u8(std::nearbyint(255 * o.f(aa[i] / 255.0, ab[i] / 255.0)))) << int(o.op) << " " << i;
  }
  u8 p[4] = {200, 100, 50, 128};
  ASSERT_EQ(alpha_premul<u8>({p, 4}, {1, 1}), Status::Ok);
  EXPECT_EQ(p[0], 100);
  EXPECT_EQ(p[3], 128);
}

TEST(PrimNoise, SeedAdvancesAndZeroDeviationIsFlat) {
  Buf<u8> a(16, 8, 1), b(16, 8, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) a.at(x, y) = b.at(x, y) = 0;
  u32 s1 = 42, s2 = 42;
  ASSERT_EQ((add_rand_uniform<u8, C1>(a.view(), {16, 8}, 0, 100, &s1)), Status::Ok);
  ASSERT_EQ((add_rand_uniform<u8, C1>(b.view(), {16, 8}, 0, 100, &s2)), Status::Ok);
  EXPECT_NE(s1, 42u);
  EXPECT_EQ(s1, s2);  // same seed, same sequence
  int lo = 255, hi = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(a.at(x, y), b.at(x, y));
      lo = std::min(lo, int(a.at(x, y)));
      hi = std::max(hi, int(a.at(x, y)));
    }
  EXPECT_LE(hi, 100);
  EXPECT_GT(hi - lo, 50);
  Buf<f32> g(4, 4, 3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 12; ++x) g.at(0, y, x) = 0;
  ASSERT_EQ((add_rand_gauss<f32, C3>(g.view(), {4, 4}, 0.25f, 0.f, &s1)), Status::Ok);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(g.at(0, y, x), 0.25f);
}

TEST(PrimPattern, RampAxesAndJaehneRange) {
  f32 r[6];
  ASSERT_EQ(image_ramp<f32>({r, 12}, {3, 2}, 1.f, 2.f, Axis::Both), Status::Ok);
  EXPECT_EQ(r[4], 1.f + 2.f * 1 * 1);
  EXPECT_EQ(r[5], 1.f + 2.f * 2 * 1);
  u8 u[6];
  ASSERT_EQ(image_ramp<u8>({u, 3}, {3, 2}, 250.f, 3.f, Axis::Horizontal), Status::Ok);
  EXPECT_EQ(u[1], 253);
  EXPECT_EQ(u[2], 255);  // saturated
  u8 four[2 * 2 * 4];
  ASSERT_EQ((image_ramp<u8, 4>({four, 8}, {2, 2}, 10.f, 5.f, Axis::Vertical)), Status::Ok);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(four[4 + c], 10);      // row 0, pixel 1
    EXPECT_EQ(four[8 + 4 + c], 15);  // row 1, pixel 1
  }
  EXPECT_EQ((image_ramp<u8, 3>({four, 5}, {2, 2}, 0.f, 1.f, Axis::Horizontal)), Status::StepErr);
  Buf<u8> j(64, 32, 3);
  ASSERT_EQ((image_jaehne<u8, 3>(j.view(), {64, 32})), Status::Ok);
  int lo = 255, hi = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      lo = std::min(lo, int(j.at(x, y, 1)));
      hi = std::max(hi, int(j.at(x, y, 1)));
      EXPECT_EQ(j.at(x, y, 0), j.at(x, y, 2));
    }
  EXPECT_LT(lo, 10);
  EXPECT_GT(hi, 245);
}

// Bands of rows: every row once, large regions spread over the worker pool,
// small ones (below kMinBandPixels a band) on the calling thread.
TEST(PrimThreads, BandsCoverEveryRowOnceAndSmallRegionsStayOnTheCaller) {
  struct Case {
    int threads, height, min_rows;
    std::int64_t row_pixels;
    bool spread;
  };
  const Case cases[] = {{1, 1080, 16, 1920, false}, {8, 1080, 16, 1920, true}, {8, 1080, 16, 0, true},
                        {8, 64, 16, 64, false},     {8, 7, 1, 1 << 20, true}, {8, 480, 16, 640, false},     {3, 2, 1, 1 << 20, true}};
  for (const Case& c : cases) {
    set_num_threads(c.threads);
    std::set<std::thread::id> threads;
    // The pool hands bands only to workers free at that moment, and the
    // caller takes the pieces of the others: on a loaded machine the workers
    // of the last call may still be on their way back. A split that is to
    // spread is tried again, a bounded number of times, until it has.
    constexpr int kTries = 50;
    for (int attempt = 0; attempt < (c.spread ? kTries : 1); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::vector<std::atomic<int>> seen(std::size_t(c.height));
      std::mutex lock;
      threads.clear();
      for_rows(
          c.height, c.min_rows,
          [&](int y0, int y1) {
            {
              const std::lock_guard<std::mutex> guard(lock);
              threads.insert(std::this_thread::get_id());
            }
            for (int y = y0; y < y1; ++y) ++seen[std::size_t(y)];
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // keep a band busy: the others go elsewhere
          },
          c.row_pixels);
      for (int y = 0; y < c.height; ++y) ASSERT_EQ(seen[std::size_t(y)].load(), 1) << c.threads << " " << y;
      if (threads.size() > 1) break;
    }
    EXPECT_EQ(threads.size() > 1, c.spread) << c.threads << " threads, " << c.height << " rows";
    if (!c.spread) {
      EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
    }
  }
  set_num_threads(1);
}

// Threads that keep up take the rows of their own band at every call of a
// frame size (the caller the first band), so a frame's rows meet the caches
// of the thread that last had them.
TEST(PrimThreads, EveryThreadTakesTheRowsOfItsOwnBandAtEveryCall) {
  set_num_threads(4);
  ASSERT_EQ(band_count(1080, 16, 1920), 4);
  const auto rows_of_threads = [] {
    std::map<std::thread::id, std::set<int>> rows;
    std::mutex lock;
    for_rows(
        1080, 16,
        [&](int y0, int y1) {
          {
            const std::lock_guard<std::mutex> guard(lock);
            for (int y = y0; y < y1; ++y) rows[std::this_thread::get_id()].insert(y);
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(2));  // every thread in before a band is done
        },
        1920);
    return rows;
  };
  // A worker the system holds up leaves its band to the others: tried
  // again, a bounded number of times, until two calls ran every band on its
  // own thread.
  bool kept = false;
  for (int attempt = 0; attempt < 50 && !kept; ++attempt) {
    const auto first = rows_of_threads(), second = rows_of_threads();
    ASSERT_EQ(first.count(std::this_thread::get_id()), 1u);
    EXPECT_EQ(*first.at(std::this_thread::get_id()).begin(), 0);
    const auto whole_bands = [](const std::map<std::thread::id, std::set<int>>& rows) {
      if (rows.size() != 4) return false;
      for (const auto& [thread, taken] : rows)
        if (taken.size() != 270 || *taken.begin() % 270 != 0 || *taken.rbegin() != *taken.begin() + 269) return false;
      return true;
    };
    kept = whole_bands(first) && first == second;
  }
  EXPECT_TRUE(kept);
  set_num_threads(1);
}

// The count a process starts with, from the environment's setting.
TEST(PrimThreads, TheSettingNamesTheStartingCount) {
  const int all = std::max(1, int(std::thread::hardware_concurrency()));
  const struct {
    const char* text;
    int threads;
  } cases[] = {{nullptr, 1}, {"", 1}, {"1", 1}, {"6", 6}, {"0", all}, {"100000", kMaxThreads},
               {"-2", 1},    {"4x", 1}, {"all", 1}};
  for (const auto& c : cases) EXPECT_EQ(threads_from_setting(c.text), c.threads) << (c.text ? c.text : "none");
}

// A piece that fails on a worker or on the caller: the call throws its
// failure once every piece under way is done, and the next split runs whole.
TEST(PrimThreads, AFailingPieceIsThrownByTheCall) {
  set_num_threads(8);
  for (const int failing : {0, 1000}) {
    std::atomic<int> rows{0};
    EXPECT_THROW(for_rows(
                     1080, 16,
                     [&](int y0, int y1) {
                       rows += y1 - y0;
                       if (y0 <= failing && failing < y1) throw std::runtime_error("a failing band");
                     },
                     1920),
                 std::runtime_error);
    EXPECT_EQ(rows.load(), 1080) << failing;
  }
  std::atomic<int> rows{0};
  for_rows(1080, 16, [&](int y0, int y1) { rows += y1 - y0; }, 1920);
  EXPECT_EQ(rows.load(), 1080);
  set_num_threads(1);
}

}  // namespace misc_test
}  // namespace prim
