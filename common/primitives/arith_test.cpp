#include "common/primitives/arith.h"
#include "common/primitives/logic.h"
#include "common/primitives/threshold.h"
#include "common/primitives/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

namespace prim {
namespace arith_test {

using test::Buf;

// Reference for the integer scale: exact value * 2^-sf, ties to even, clamped.
template <class T>
T ref_scale(long double exact, int sf) {
  const long double v = std::ldexp(exact, -sf);
  long double r = std::nearbyint(v);  // default mode: ties to even
  const long double lo = std::numeric_limits<T>::lowest(), hi = std::numeric_limits<T>::max();
  return T(r < lo ? lo : (r > hi ? hi : r));
}

struct SfsCase {
  int a, b, sf;
  int add, sub, mul;  // expected 8u results of a+b, a-b, a*b
};

TEST(PrimArith, ScaleFactorTiesToEvenAndSaturation8u) {
  const SfsCase cases[] = {
      {1, 2, 1, 2, 0, 1},        // 1.5 -> 2, -0.5 -> 0, 1 -> 1
      {1, 0, 1, 0, 0, 0},        // 0.5 -> 0
      {3, 2, 1, 2, 0, 3},        // 2.5 -> 2, 0.5 -> 0, 3
      {200, 100, 0, 255, 100, 255},
      {100, 200, 0, 255, 0, 255},
      {7, 9, 2, 4, 0, 16},       // 4, -0.5 -> 0, 63/4 = 15.75 -> 16
      {5, 1, -1, 12, 8, 10},
  };
  for (const auto& c : cases) {
    u8 a = u8(c.a), b = u8(c.b), d = 0;
    ASSERT_EQ((add<u8, C1>({&a, 1}, {&b, 1}, {&d, 1}, {1, 1}, c.sf)), Status::Ok);
    EXPECT_EQ(d, c.add) << c.a << "+" << c.b << " sf " << c.sf;
    ASSERT_EQ((sub<u8, C1>({&a, 1}, {&b, 1}, {&d, 1}, {1, 1}, c.sf)), Status::Ok);
    EXPECT_EQ(d, c.sub) << c.a << "-" << c.b << " sf " << c.sf;
    ASSERT_EQ((mul<u8, C1>({&a, 1}, {&b, 1}, {&d, 1}, {1, 1}, c.sf)), Status::Ok);
    EXPECT_EQ(d, c.mul) << c.a << "*" << c.b << " sf " << c.sf;
  }
}

// Random images through every op against the reference, for 8u and 16s, C3 and AC4.
template <class T, Ch L>
void check_binary_against_reference(int sf) {
  constexpr int S = stride_of(L);
  Buf<T> a(11, 5, S), b(11, 5, S), d(11, 5, S);
  const double lo = std::numeric_limits<T>::lowest(), hi = std::numeric_limits<T>::max();
  a.random(21, lo, hi);
  b.random(22, lo, hi);
  d.random(23, lo, hi);
  const Buf<T> d0 = d;
  const Size roi{9, 3};
  auto run = [&](auto fn, auto ref, const char* name) {
    d = d0;
    ASSERT_EQ(fn(), Status::Ok) << name;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 11; ++x)
        for (int c = 0; c < S; ++c) {
          const bool in = x >= 1 && x < 10 && y >= 2 && y < 5 && c < work_of(L);
          const T want = in ? ref(a.at(x + 1, y - 1, c), b.at(x, y - 2, c)) : d0.at(x, y, c);
          ASSERT_EQ(d.at(x, y, c), want) << name << " at " << x << "," << y << "," << c;
        }
    EXPECT_TRUE(d.guards_intact());
  };
  run([&] { return add<T, L>(a.cview(2, 1), b.cview(1, 0), d.view(1, 2), roi, sf); },
      [&](T x, T y) { return ref_scale<T>((long double)x + y, sf); }, "add");
  run([&] { return sub<T, L>(a.cview(2, 1), b.cview(1, 0), d.view(1, 2), roi, sf); },
      [&](T x, T y) { return ref_scale<T>((long double)x - y, sf); }, "sub");
  run([&] { return mul<T, L>(a.cview(2, 1), b.cview(1, 0), d.view(1, 2), roi, sf); },
      [&](T x, T y) { return ref_scale<T>((long double)x * y, sf); }, "mul");
}

TEST(PrimArith, BinaryOpsMatchReference) {
  for (int sf : {0, 1, 3, -2}) {
    check_binary_against_reference<u8, C1>(sf);
    check_binary_against_reference<u8, C3>(sf);
    check_binary_against_reference<u8, AC4>(sf);
    check_binary_against_reference<s16, C1>(sf);
    check_binary_against_reference<s16, AC4>(sf);
    check_binary_against_reference<u16, C1>(sf);
  }
}

TEST(PrimArith, InPlaceIsThisOpOther) {
  u8 me[3] = {10, 50, 3}, other[3] = {20, 5, 0};
  ASSERT_EQ((sub<u8, C1>({other, 3}, {me, 3}, {3, 1}, 0)), Status::Ok);
  EXPECT_EQ(me[0], 0);  // 10 - 20 saturates at 0
  EXPECT_EQ(me[1], 45);
  float f[2] = {6, 1}, g[2] = {3, 4};
  ASSERT_EQ((div<f32, C1>({g, 8}, {f, 8}, {2, 1})), Status::Ok);
  EXPECT_FLOAT_EQ(f[0], 2.0f);
  EXPECT_FLOAT_EQ(f[1], 0.25f);
}

TEST(PrimArith, DivisionByZeroWarns) {
  u8 me[4] = {0, 9, 10, 7}, other[4] = {0, 0, 4, 2};
  EXPECT_EQ((div<u8, C1>({other, 4}, {me, 4}, {4, 1}, 0)), Status::DivByZero);
  EXPECT_EQ(me[0], 0);    // 0/0
  EXPECT_EQ(me[1], 255);  // x/0
  EXPECT_EQ(me[2], 2);    // 2.5 -> 2 (ties to even)
  EXPECT_EQ(me[3], 4);    // 3.5 -> 4
  s16 s[3] = {-5, 5, 0}, z[3] = {0, 0, 0};
  EXPECT_EQ((div<s16, C1>({z, 6}, {s, 6}, {3, 1}, 0)), Status::DivByZero);
  EXPECT_EQ(s[0], -32768);
  EXPECT_EQ(s[1], 32767);
  EXPECT_EQ(s[2], 0);
  const f32 k0 = 0.0f;
  float f = 1;
  EXPECT_EQ((div_c<f32, C1>(&k0, {&f, 4}, {1, 1})), Status::DivByZeroErr);
  EXPECT_EQ(f, 1.0f);
  double v[2] = {1, 0}, w[2] = {0, 0};
  EXPECT_EQ(vdiv_c_rev<f64>(v, 2.0, w, 2), Status::DivByZero);
  EXPECT_EQ(w[0], 2.0);
}

struct ScaledCase {
  int a, b, want;
};

TEST(PrimArith, FullScaleProducts) {
  // 16s: this * other / 32767, rounded and saturated.
  const ScaledCase s16_cases[] = {{32767, 32767, 32767}, {16384, 32767, 16384}, {-32768, -32768, 32767},
                                  {-32768, 32767, -32768}, {3, 5461, 0} /* 0.49998 */, {3, 5462, 1} /* 0.50008 */, {100, 100, 0}};
  for (const auto& c : s16_cases) {
    s16 me = s16(c.a), other = s16(c.b);
    ASSERT_EQ((mul_scale<s16, C1>({&other, 2}, {&me, 2}, {1, 1})), Status::Ok);
    EXPECT_EQ(me, c.want) << c.a << "*" << c.b;
  }
  for (int a = 0; a < 256; a += 5)
    for (int b = 0; b < 256; b += 3) {
      u8 me = u8(a), other = u8(b);
      ASSERT_EQ((mul_scale<u8, C1>({&other, 1}, {&me, 1}, {1, 1})), Status::Ok);
      ASSERT_EQ(me, u8(std::lround(a * b / 255.0))) << a << "*" << b;
    }
  u16 me = 65535, other = 32768;
  ASSERT_EQ((mul_scale<u16, C1>({&other, 2}, {&me, 2}, {1, 1})), Status::Ok);
  EXPECT_EQ(me, 32768);
}

// The one-pass mix is the two scaled products and the saturated sum, sample
// for sample, on whole pixels (C3) and on colour with its alpha left (AC4),
// rows padded past the region.
TEST(PrimArith, MixScaleIsTheProductsSummed) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> sample(0, 255);
  constexpr int kWidth = 37, kHeight = 5, kStep = 4 * kWidth + 9;
  const int weights[][2] = {{127, 127}, {0, 255}, {255, 0}, {255, 255}, {64, 190}, {1, 3}};
  for (const auto& w : weights) {
    const u8 ks = u8(w[0]), kd = u8(w[1]);
    std::vector<u8> src(kStep * kHeight), dst(kStep * kHeight);
    for (auto* v : {&src, &dst})
      for (u8& x : *v) x = u8(sample(random));
    for (const bool alpha : {false, true}) {
      std::vector<u8> got = dst, want = dst, part = src;
      const Size roi{kWidth, kHeight};
      const u8 kks[4] = {ks, ks, ks, ks}, kkd[4] = {kd, kd, kd, kd};
      if (alpha) {
        ASSERT_EQ((mix_scale<u8, AC4>({src.data(), kStep}, ks, kd, {got.data(), kStep}, roi)), Status::Ok);
        ASSERT_EQ((mul_c_scale<u8, AC4>(kks, {part.data(), kStep}, roi)), Status::Ok);
        ASSERT_EQ((mul_c_scale<u8, AC4>(kkd, {want.data(), kStep}, roi)), Status::Ok);
        ASSERT_EQ((add<u8, AC4>({part.data(), kStep}, {want.data(), kStep}, roi)), Status::Ok);
      } else {
        ASSERT_EQ((mix_scale<u8, C3>({src.data(), kStep}, ks, kd, {got.data(), kStep}, roi)), Status::Ok);
        ASSERT_EQ((mul_c_scale<u8, C3>(kks, {part.data(), kStep}, roi)), Status::Ok);
        ASSERT_EQ((mul_c_scale<u8, C3>(kkd, {want.data(), kStep}, roi)), Status::Ok);
        ASSERT_EQ((add<u8, C3>({part.data(), kStep}, {want.data(), kStep}, roi)), Status::Ok);
      }
      EXPECT_EQ(got, want) << int(ks) << " " << int(kd) << (alpha ? " AC4" : " C3");
    }
  }
  u8 me = 200, other = 100;
  ASSERT_EQ((mix_scale<u8, C1>({&other, 1}, u8(255), u8(255), {&me, 1}, {1, 1})), Status::Ok);
  EXPECT_EQ(me, 255);
}

TEST(PrimArith, MultiplyByConstantScale5) {
  // k / 32 with scale factor 5: k = 35 multiplies by 35/32, k = 64 by 2.
  const u8 k35 = 35, k64 = 64;
  u8 p[3] = {200, 16, 255};
  ASSERT_EQ((mul_c<u8, C1>(&k35, {p, 3}, {3, 1}, 5)), Status::Ok);
  EXPECT_EQ(p[0], 219);  // 218.75
  EXPECT_EQ(p[1], 18);   // 17.5 -> 18 (even)
  EXPECT_EQ(p[2], 255);
  u8 q = 100;
  ASSERT_EQ((mul_c<u8, C1>(&k64, {&q, 1}, {1, 1}, 5)), Status::Ok);
  EXPECT_EQ(q, 200);
}

struct UnaryCase {
  int in, sqrt_out, sqr_out;
};

TEST(PrimArith, SqrtAndSquare8uWorkedExamples) {
  const UnaryCase cases[] = {{0, 0, 0}, {4, 32, 0}, {255, 255, 254}, {16, 64, 1}, {1, 16, 0}};
  for (const auto& c : cases) {
    u8 v = u8(c.in);
    ASSERT_EQ((sqrt<u8, C1>({&v, 1}, {1, 1}, -4)), Status::Ok);
    EXPECT_EQ(v, c.sqrt_out) << c.in;
    v = u8(c.in);
    ASSERT_EQ((sqr<u8, C1>({&v, 1}, {1, 1}, 8)), Status::Ok);
    EXPECT_EQ(v, c.sqr_out) << c.in;
  }
  u16 f = 65535;
  ASSERT_EQ((sqrt<u16, C1>({&f, 2}, {1, 1}, -8)), Status::Ok);
  EXPECT_EQ(f, 65535);
  s16 n[2] = {-4, 16};
  EXPECT_EQ((sqrt<s16, C1>({n, 4}, {2, 1}, 0)), Status::SqrtNegArg);
  EXPECT_EQ(n[0], 0);
  EXPECT_EQ(n[1], 4);
}

TEST(PrimArith, AbsSaturatesAndEveryOps) {
  s16 v[3] = {-32768, -5, 7};
  ASSERT_EQ((abs<s16, C1>({v, 6}, {3, 1})), Status::Ok);
  EXPECT_EQ(v[0], 32767);
  EXPECT_EQ(v[1], 5);
  u8 a[4] = {1, 200, 3, 9}, b[4] = {5, 100, 3, 250}, d[4];
  ASSERT_EQ((abs_diff<u8, C1>({a, 4}, {b, 4}, {d, 4}, {4, 1})), Status::Ok);
  EXPECT_EQ(d[0], 4);
  EXPECT_EQ(d[1], 100);
  EXPECT_EQ(d[3], 241);
  ASSERT_EQ((max_every<u8, C1>({b, 4}, {a, 4}, {4, 1})), Status::Ok);
  EXPECT_EQ(a[0], 5);
  EXPECT_EQ(a[1], 200);
}

TEST(PrimArith, VectorForms) {
  s16 a[3] = {30000, -30000, 5}, b[3] = {10000, 10000, 3}, d[3];
  ASSERT_EQ(vadd<s16>(a, b, d, 3), Status::Ok);
  EXPECT_EQ(d[0], 32767);
  ASSERT_EQ(vsub<s16>(a, b, d, 3), Status::Ok);
  EXPECT_EQ(d[1], -32768);
  EXPECT_EQ(d[2], 2);
  ASSERT_EQ(vmul<s16>(a, b, d, 3, 15), Status::Ok);  // Q15 product
  EXPECT_EQ(d[0], 9155);                              // 300000000 / 32768 = 9155.27
  double x[3] = {1, 2, 3}, y[3];
  ASSERT_EQ(vsub_c_rev<f64>(x, 10.0, y, 3), Status::Ok);
  EXPECT_EQ(y[2], 7.0);
  double acc[3] = {1, 1, 1};
  ASSERT_EQ(vadd_product_c<f64>(x, 2.0, acc, 3), Status::Ok);
  EXPECT_EQ(acc[2], 7.0);
  double l[2] = {0.0, 100.0}, o[2];
  EXPECT_EQ(vlog10(l, o, 2), Status::Singularity);
  EXPECT_TRUE(std::isinf(o[0]) && o[0] < 0);
  EXPECT_EQ(o[1], 2.0);
  s32 sh[2] = {1, -1}, sd[2];
  ASSERT_EQ(vlshift_c<s32>(sh, 4, sd, 2), Status::Ok);
  EXPECT_EQ(sd[0], 16);
  EXPECT_EQ(sd[1], -16);
}

// Every pair of bytes, in rows with a gap after them: the set bits of the
// xor, and the gap untouched.
TEST(PrimLogic, XorCountIsThePopulationCountOfTheDifferenceOfEveryBytePair) {
  constexpr int kStep = 260;
  std::vector<u8> a(256 * kStep), b(256 * kStep), d(256 * kStep, 0xEE), x(256 * kStep, 0xEE);
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) {
      a[std::size_t(r * kStep + c)] = u8(r);
      b[std::size_t(r * kStep + c)] = u8(c);
    }
  ASSERT_EQ((bit_xor_count<u8, C1>({a.data(), kStep}, {b.data(), kStep}, {d.data(), kStep}, {256, 256})), Status::Ok);
  ASSERT_EQ((bit_xor<u8, C1>({a.data(), kStep}, {b.data(), kStep}, {x.data(), kStep}, {256, 256})), Status::Ok);
  int wrong = 0;
  for (int r = 0; r < 256; ++r) {
    for (int c = 0; c < 256; ++c) {
      wrong += d[std::size_t(r * kStep + c)] != std::popcount(unsigned(r ^ c));
      wrong += x[std::size_t(r * kStep + c)] != u8(r ^ c);
    }
    for (int c = 256; c < kStep; ++c) wrong += d[std::size_t(r * kStep + c)] != 0xEE;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(d[0x0F * kStep + 0x00], 4);
  EXPECT_EQ(d[0x00 * kStep + 0xFF], 8);
  // Wider samples count all their bits.
  const u16 wa[3] = {0xFFFF, 0x0F0F, 0}, wb[3] = {0, 0x0F0F, 0x8001};
  u16 wd[3];
  ASSERT_EQ((bit_xor_count<u16, C3>({wa, 6}, {wb, 6}, {wd, 6}, {1, 1})), Status::Ok);
  EXPECT_EQ(wd[0], 16);
  EXPECT_EQ(wd[1], 0);
  EXPECT_EQ(wd[2], 2);
}

TEST(PrimLogic, AllChannelsAndNotAc4) {
  u8 a[8] = {0xF0, 0x0F, 0xFF, 0x80, 1, 2, 3, 4}, b[8] = {0xFF, 0xFF, 0x0F, 0x80, 3, 3, 3, 3};
  ASSERT_EQ((bit_and<u8, C4>({b, 8}, {a, 8}, {2, 1})), Status::Ok);
  EXPECT_EQ(a[2], 0x0F);
  EXPECT_EQ(a[3], 0x80);  // alpha included
  ASSERT_EQ((bit_not<u8, AC4>({a, 8}, {2, 1})), Status::Ok);
  EXPECT_EQ(a[0], 0x0F);
  EXPECT_EQ(a[3], 0x80);  // alpha untouched
  u16 depth[2] = {0xFFFF, 0x0123}, idx[2];
  const u16 seven = 7;
  ASSERT_EQ((bit_and_c<u16, C1>({depth, 4}, &seven, {idx, 4}, {2, 1})), Status::Ok);
  EXPECT_EQ(idx[0], 7);
  EXPECT_EQ(idx[1], 3);
  const u32 three = 3;
  ASSERT_EQ((rshift_c<u16, C1>({depth, 4}, &three, {idx, 4}, {2, 1})), Status::Ok);
  EXPECT_EQ(idx[0], 0x1FFF);
  ASSERT_EQ((lshift_c<u16, C1>(&three, {depth, 4}, {2, 1})), Status::Ok);
  EXPECT_EQ(depth[0], 0xFFF8);  // bits past 16 dropped
}

TEST(PrimThreshold, FormsAndEqualKeepsValue) {
  const u8 t[3] = {100, 100, 100}, v[3] = {7, 7, 7};
  u8 p[8] = {99, 100, 101, 9, 200, 100, 50, 60};  // two AC4 pixels
  ASSERT_EQ((threshold_gt_val<u8, AC4>(t, v, {p, 8}, {2, 1})), Status::Ok);
  const u8 want[8] = {99, 100, 7, 9, 7, 100, 50, 60};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], want[i]) << i;
  float f[4] = {-2, 0.5f, 3, 1};
  const f32 lo = 0, vlo = -9, hi = 1, vhi = 9;
  ASSERT_EQ((threshold_lt_val_gt_val<f32, C1>(&lo, &vlo, &hi, &vhi, {f, 16}, {4, 1})), Status::Ok);
  EXPECT_EQ(f[0], -9);
  EXPECT_EQ(f[1], 0.5f);
  EXPECT_EQ(f[2], 9);
  EXPECT_EQ(f[3], 1);
  s16 s[3] = {-5, 0, 5};
  const s16 lt = 0;
  ASSERT_EQ((threshold_lt<s16, C1>(&lt, {s, 6}, {3, 1})), Status::Ok);
  EXPECT_EQ(s[0], 0);
  double g[3] = {-3, 0.5, 2};
  ASSERT_EQ(vthreshold_gt_abs<f64>(g, 3, 1.0), Status::Ok);
  EXPECT_EQ(g[0], -1);
  EXPECT_EQ(g[1], 0.5);
  EXPECT_EQ(g[2], 1);
}

TEST(PrimThreshold, CompareCodes) {
  const u8 a[5] = {1, 2, 3, 4, 5}, b[5] = {3, 3, 3, 3, 3};
  const u8 expected[5][5] = {{255, 255, 0, 0, 0},
                             {255, 255, 255, 0, 0},
                             {0, 0, 255, 0, 0},
                             {0, 0, 255, 255, 255},
                             {0, 0, 0, 255, 255}};
  for (int code = 0; code < 5; ++code) {
    u8 d[5];
    ASSERT_EQ(compare<u8>({a, 5}, {b, 5}, {d, 5}, {5, 1}, Cmp(code)), Status::Ok);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d[i], expected[code][i]) << code << " " << i;
    ASSERT_EQ(compare_c<u8>({a, 5}, u8(3), {d, 5}, {5, 1}, Cmp(code)), Status::Ok);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d[i], expected[code][i]) << code << " " << i;
    // In place, and its complement.
    for (const bool invert : {false, true}) {
      u8 m[5] = {1, 2, 3, 4, 5};
      ASSERT_EQ(compare({b, 5}, {m, 5}, {5, 1}, Cmp(code), invert), Status::Ok);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(m[i], invert ? 255 - expected[code][i] : expected[code][i]) << code << " " << i;
    }
  }
}

// In place over rows with a gap after them: the gap keeps its bytes.
TEST(PrimThreshold, CompareInPlaceLeavesTheRowGaps) {
  constexpr int kStep = 40;
  std::vector<u8> m(kStep * 9, 7), b(kStep * 9, 7);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 33; ++x) {
      m[std::size_t(y * kStep + x)] = u8(x * 7 + y);
      b[std::size_t(y * kStep + x)] = u8(100);
    }
  std::vector<u8> reference(m.size());
  ASSERT_EQ(compare<u8>({m.data(), kStep}, {b.data(), kStep}, {reference.data(), kStep}, {33, 9}, Cmp::Greater), Status::Ok);
  ASSERT_EQ(compare({b.data(), kStep}, {m.data(), kStep}, {33, 9}, Cmp::Greater), Status::Ok);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 33; ++x) EXPECT_EQ(m[std::size_t(y * kStep + x)], reference[std::size_t(y * kStep + x)]);
    for (int x = 33; x < kStep; ++x) EXPECT_EQ(m[std::size_t(y * kStep + x)], 7);
  }
}

// Images whose rows follow each other without padding are run a band at a
// time as one span; pixels of three channels keep their channel across row
// ends, and the odd sizes leave tails of every length.
TEST(PrimEngines, DenseImagesMatchPerPixelReference) {
  const Size roi{37, 41};
  const int n = roi.width * roi.height * 3, step = roi.width * 3;
  std::vector<u8> a(std::size_t(n) + 1), b(std::size_t(n) + 1);
  std::mt19937 g(77);
  for (auto& v : a) v = u8(g());
  for (auto& v : b) v = u8(g());
  a.back() = b.back() = 0xA5;  // guard past the image
  const u8 t[3] = {40, 128, 200};
  for (int threads : {1, 4}) {
    set_num_threads(threads);
    std::vector<u8> d(a), e(a.size(), 0xA5);
    ASSERT_EQ((threshold_gt<u8, C3>(t, {d.data(), step}, roi)), Status::Ok);  // in place
    ASSERT_EQ((bit_and_c<u8, C3>({a.data(), step}, t, {e.data(), step}, roi)), Status::Ok);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(d[std::size_t(i)], std::min(a[std::size_t(i)], t[i % 3])) << threads << " " << i;
      ASSERT_EQ(e[std::size_t(i)], u8(a[std::size_t(i)] & t[i % 3])) << threads << " " << i;
    }
    ASSERT_EQ((add<u8, C3>({a.data(), step}, {b.data(), step}, {e.data(), step}, roi, 1)), Status::Ok);
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(e[std::size_t(i)], ref_scale<u8>(a[std::size_t(i)] + b[std::size_t(i)], 1)) << threads << " " << i;
    ASSERT_EQ((bit_not<u8, C3>({d.data(), step}, roi)), Status::Ok);
    for (int i = 0; i < n; ++i) ASSERT_EQ(d[std::size_t(i)], u8(~std::min(a[std::size_t(i)], t[i % 3]))) << i;
    EXPECT_EQ(d.back(), 0xA5);
    EXPECT_EQ(e.back(), 0xA5);
  }
  set_num_threads(1);
}

// The 8-bit one-channel steps of the silhouette motion measures: halving
// sums and differences with a scale factor of 1 rounds ties to even and
// saturates at 0; the two-sided threshold keeps a pixel equal to its level.
TEST(Silhouette8u, HalvingRoundsTiesToEvenAndTheThresholdKeepsItsLevel)
{
  struct Row {
    u8 a, b, halfSum, halfDifference;
  };
  const Row rows[] = {
      {255, 0, 128, 128},  // 127.5 -> 128
      {1, 0, 0, 0},        // 0.5 -> 0
      {3, 0, 2, 2},        // 1.5 -> 2
      {5, 0, 2, 2},        // 2.5 -> 2
      {0, 255, 128, 0},    // a negative difference saturates at 0
      {200, 100, 150, 50},
  };
  const int n = static_cast<int>(std::size(rows));
  std::vector<u8> a(n), b(n), sum(n), difference(n);
  for (int i = 0; i < n; ++i) {
    a[i] = rows[i].a;
    b[i] = rows[i].b;
  }
  const Size roi{n, 1};
  ASSERT_EQ((add<u8, Ch::C1>({a.data(), n}, {b.data(), n}, {sum.data(), n}, roi, 1)), Status::Ok);
  ASSERT_EQ((sub<u8, Ch::C1>({a.data(), n}, {b.data(), n}, {difference.data(), n}, roi, 1)), Status::Ok);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(sum[i], rows[i].halfSum) << i;
    EXPECT_EQ(difference[i], rows[i].halfDifference) << i;
  }

  std::vector<u8> levels = {0, 9, 10, 11, 255};
  const u8 t = 10, low = 0, high = 255;
  ASSERT_EQ((threshold_lt_val_gt_val<u8, Ch::C1>(&t, &low, &t, &high, {levels.data(), 5}, {5, 1})), Status::Ok);
  EXPECT_EQ(levels, (std::vector<u8>{0, 0, 10, 255, 255}));
}

}  // namespace arith_test
}  // namespace prim
