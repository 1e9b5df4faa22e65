#include "common/primitives/color.h"
#include "common/primitives/convert.h"
#include "common/primitives/test_support.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace prim {
namespace color_test {

using test::Buf;

TEST(PrimConvert, RangeScalingEndsAndMiddle) {
  const u16 a[3] = {0, 32768, 65535};
  u8 d[3];
  ASSERT_EQ((scale<u16, u8, 1>({a, 6}, {d, 3}, {3, 1})), Status::Ok);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 128);  // 127.5019
  EXPECT_EQ(d[2], 255);
  const s16 b[3] = {-32768, 0, 32767};
  ASSERT_EQ((scale<s16, u8, 1>({b, 6}, {d, 3}, {3, 1})), Status::Ok);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 128);
  EXPECT_EQ(d[2], 255);
  const u8 c[2] = {0, 255};
  u16 e[2];
  s16 f[2];
  ASSERT_EQ((scale<u8, u16, 1>({c, 2}, {e, 4}, {2, 1})), Status::Ok);
  ASSERT_EQ((scale<u8, s16, 1>({c, 2}, {f, 4}, {2, 1})), Status::Ok);
  EXPECT_EQ(e[1], 65535);
  EXPECT_EQ(f[0], -32768);
  EXPECT_EQ(f[1], 32767);
  const f32 g[4] = {-0.2f, 0.5f, 1.0f, 1.5f};
  u8 h[4];
  ASSERT_EQ((scale<f32, u8, 1>({g, 16}, {h, 4}, {4, 1}, 0.f, 1.f)), Status::Ok);
  EXPECT_EQ(h[0], 0);
  EXPECT_EQ(h[1], 128);  // 127.5 -> 128 (even)
  EXPECT_EQ(h[2], 255);
  EXPECT_EQ(h[3], 255);
  f32 back[2];
  ASSERT_EQ((scale<u8, f32, 1>({c, 2}, {back, 8}, {2, 1}, 0.f, 1.f)), Status::Ok);
  EXPECT_FLOAT_EQ(back[1], 1.0f);
}

struct RoundCase {
  f32 in;
  int even, away, zero;
};

// Every 16-bit sample over 65535 and over another divisor, as a row of all
// of them, is the float quotient.
template <class T>
void check_every_sample_divided(f32 divisor) {
  std::vector<T> all(65536);
  for (int i = 0; i < 65536; ++i) all[std::size_t(i)] = T(i + std::numeric_limits<T>::lowest());
  std::vector<f32> out(all.size());
  ASSERT_EQ((convert_div<T, 1>({all.data(), int(all.size() * sizeof(T))}, {out.data(), int(out.size() * sizeof(f32))},
                               {65536, 1}, divisor)),
            Status::Ok);
  volatile f32 d = divisor;  // the division done here, at run time
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(out[i], f32(all[i]) / d) << all[i] << " / " << divisor;
}

TEST(PrimConvert, SixteenBitSamplesOverADivisorAreTheFloatQuotients) {
  for (const f32 divisor : {65535.f, 255.f, -7.f}) {
    check_every_sample_divided<u16>(divisor);
    check_every_sample_divided<s16>(divisor);
  }
}

// Frames large enough for their output to be stored around the caches, the
// destination starting off a 32-byte boundary and its rows padded: every
// sample as the plain rule gives it, and nothing written outside.
TEST(PrimConvert, LargeFramesGiveThePlainSamples) {
  const Size roi{2047, 1030};
  const int pad = 5;
  std::vector<u16> words(std::size_t(roi.width) * roi.height);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = u16(i * 40503u >> 3);
  const int fstep = roi.width + pad;
  std::vector<f32> floats(std::size_t(fstep) * roi.height + 1, -1.f);
  ASSERT_EQ((convert_div<u16, 1>({words.data(), roi.width * 2}, {floats.data() + 1, fstep * 4}, roi, 65535.f)),
            Status::Ok);
  volatile f32 d = 65535.f;
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < roi.width; ++x)
      ASSERT_EQ(floats[std::size_t(y) * fstep + 1 + x], f32(words[std::size_t(y) * roi.width + x]) / d) << x << "," << y;
    for (int x = roi.width; x < fstep; ++x) ASSERT_EQ(floats[std::size_t(y) * fstep + 1 + x], -1.f) << x << "," << y;
  }
  ASSERT_EQ(floats[0], -1.f);
  // and back, x 65535 rounded and saturated (the samples outside 0..1 included)
  const Size big{2051, 2050};
  std::vector<f32> wide(std::size_t(big.width) * big.height);
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = f32(i % 1201) / 1000.f - 0.1f;
  const int wstep = big.width + pad;
  std::vector<u16> back(std::size_t(wstep) * big.height + 1, 7);
  ASSERT_EQ((convert_mul<u16, 1>({wide.data(), big.width * 4}, {back.data() + 1, wstep * 2}, big, 65535.f)), Status::Ok);
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x)
      ASSERT_EQ(back[std::size_t(y) * wstep + 1 + x], sat<u16>(rint_even(wide[std::size_t(y) * big.width + x] * 65535.f)))
          << x << "," << y;
    for (int x = big.width; x < wstep; ++x) ASSERT_EQ(back[std::size_t(y) * wstep + 1 + x], 7) << x << "," << y;
  }
  ASSERT_EQ(back[0], 7);
}

TEST(PrimConvert, FloatToIntegerRoundingModesSaturate) {
  const RoundCase cases[] = {{0.5f, 0, 1, 0},   {1.5f, 2, 2, 1},     {2.5f, 2, 3, 2}, {-0.25f, 0, 0, 0},
                             {-2.5f, 0, 0, 0},  {70000.f, 65535, 65535, 65535}};
  for (const auto& c : cases) {
    u16 d;
    ASSERT_EQ((convert<f32, u16, 1>({&c.in, 4}, {&d, 2}, {1, 1}, Round::NearEven)), Status::Ok);
    EXPECT_EQ(d, c.even) << c.in;
    ASSERT_EQ((convert<f32, u16, 1>({&c.in, 4}, {&d, 2}, {1, 1}, Round::HalfAway)), Status::Ok);
    EXPECT_EQ(d, c.away) << c.in;
    ASSERT_EQ((convert<f32, u16, 1>({&c.in, 4}, {&d, 2}, {1, 1}, Round::Zero)), Status::Ok);
    EXPECT_EQ(d, c.zero) << c.in;
  }
  // float 0.5 * 65535 into 16s saturates at 32767; 1.0 * 65535 into 16u is 65535
  const f32 v[2] = {0.5f * 65535.f, -0.25f * 65535.f};
  s16 s[2];
  ASSERT_EQ((convert<f32, s16, 1>({v, 8}, {s, 4}, {2, 1})), Status::Ok);
  EXPECT_EQ(s[0], 32767);
  EXPECT_EQ(s[1], -16384);  // -16383.75
}

TEST(PrimColor, GrayNearExactWeights) {
  Buf<u8> rgb(31, 7, 3), gray(31, 7, 1);
  rgb.random(31, 0, 255);
  ASSERT_EQ((rgb_to_gray<u8, C3>(rgb.cview(), gray.view(), {31, 7})), Status::Ok);
  Buf<u8> bgr(31, 7, 4), gray2(31, 7, 1);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 31; ++x) {
      for (int c = 0; c < 3; ++c) bgr.at(x, y, c) = rgb.at(x, y, 2 - c);
      const double exact = 0.299 * rgb.at(x, y, 0) + 0.587 * rgb.at(x, y, 1) + 0.114 * rgb.at(x, y, 2);
      ASSERT_LE(std::fabs(gray.at(x, y) - exact), 0.53) << x << "," << y;
    }
  const f32 w[3] = {0.114f, 0.587f, 0.299f};
  ASSERT_EQ((color_to_gray<u8, AC4>(bgr.cview(), gray2.view(), {31, 7}, w)), Status::Ok);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 31; ++x) ASSERT_LE(std::abs(int(gray.at(x, y)) - int(gray2.at(x, y))), 1);
  EXPECT_TRUE(gray.guards_intact());
}

TEST(PrimColor, TwistBgrToYuvMatrixAndAlpha) {
  const f32 m[3][4] = {{0.114f, 0.587f, 0.299f, 0}, {0.5f, -0.33126f, -0.16874f, 128}, {-0.08131f, -0.41869f, 0.5f, 128}};
  Buf<u8> src(9, 3, 4), dst(9, 3, 4);
  src.random(41, 0, 255);
  dst.random(42, 0, 255);
  const Buf<u8> d0 = dst;
  ASSERT_EQ((color_twist<u8, AC4>(src.cview(), dst.view(), {9, 3}, m)), Status::Ok);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) {
      for (int r = 0; r < 3; ++r) {
        double v = m[r][3];
        for (int c = 0; c < 3; ++c) v += double(m[r][c]) * src.at(x, y, c);
        ASSERT_LE(std::fabs(dst.at(x, y, r) - std::clamp(v, 0.0, 255.0)), 0.5001);
      }
      ASSERT_EQ(dst.at(x, y, 3), d0.at(x, y, 3));
    }
}

// The system's own RGB to HSV definition, on 0..1 components.
void ref_hsv(double r, double g, double b, double& h, double& s, double& v) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  v = mx;
  if (mx == 0) {
    s = 0;
    h = -1;
    return;
  }
  s = (mx - mn) / mx;
  const double d = mx - mn;
  if (d == 0) {
    h = 0;
    return;
  }
  h = 60 * (r == mx ? (g - b) / d : g == mx ? (b - r) / d + 2 : (r - g) / d + 4);
  if (h < 0) h += 360;
  h /= 360;
}

TEST(PrimColor, HsvMatchesDefinitionAndRoundTrips) {
  struct Known {
    u8 rgb[3], hsv[3];
  } known[] = {{{255, 0, 0}, {0, 255, 255}},   {{0, 255, 0}, {85, 255, 255}}, {{0, 0, 255}, {170, 255, 255}},
               {{77, 77, 77}, {0, 0, 77}},      {{0, 0, 0}, {0, 0, 0}},        {{255, 255, 0}, {42, 255, 255}} /* 42.5 */};
  for (const auto& k : known) {
    u8 out[3];
    ASSERT_EQ(rgb_to_hsv<C3>({k.rgb, 3}, {out, 3}, {1, 1}), Status::Ok);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out[c], k.hsv[c]) << int(k.rgb[0]) << "," << int(k.rgb[1]) << "," << int(k.rgb[2]);
  }
  Buf<u8> rgb(64, 16, 3), hsv(64, 16, 3), back(64, 16, 3);
  rgb.random(43, 0, 255);
  ASSERT_EQ(rgb_to_hsv<C3>(rgb.cview(), hsv.view(), {64, 16}), Status::Ok);
  ASSERT_EQ(hsv_to_rgb<C3>(hsv.cview(), back.view(), {64, 16}), Status::Ok);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) {
      double h, s, v;
      ref_hsv(rgb.at(x, y, 0) / 255.0, rgb.at(x, y, 1) / 255.0, rgb.at(x, y, 2) / 255.0, h, s, v);
      if (h < 0) h = 0;
      double dh = std::fabs(hsv.at(x, y, 0) - h * 255);
      dh = std::min(dh, 255 - dh);
      ASSERT_LE(dh, 0.51);
      ASSERT_LE(std::fabs(hsv.at(x, y, 1) - s * 255), 0.51);
      ASSERT_EQ(hsv.at(x, y, 2), u8(std::lround(v * 255)));
      // quantised hue and saturation bound the round trip error
      for (int c = 0; c < 3; ++c) ASSERT_LE(std::abs(int(back.at(x, y, c)) - int(rgb.at(x, y, c))), 4);
    }
}

// BGR and BGRA pixels give what their RGB order gives, in place too, and
// leave the destination's alpha.
TEST(PrimColor, HsvOfBgrIsHsvOfTheSameColoursInRgbOrder) {
  for (const int width : {64, 37}) {
    Buf<u8> bgr(width, 5, 3), rgb(width, 5, 3), fromRgb(width, 5, 3), fromBgr(width, 5, 3);
    bgr.random(44, 0, 255);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) rgb.at(x, y, c) = bgr.at(x, y, 2 - c);
    ASSERT_EQ(rgb_to_hsv<C3>(rgb.cview(), fromRgb.view(), {width, 5}), Status::Ok);
    ASSERT_EQ(bgr_to_hsv<C3>(bgr.cview(), fromBgr.view(), {width, 5}), Status::Ok);
    ASSERT_EQ(bgr_to_hsv<C3>(bgr.cview(), bgr.view(), {width, 5}), Status::Ok);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(fromBgr.at(x, y, c), fromRgb.at(x, y, c)) << x << "," << y;
          ASSERT_EQ(bgr.at(x, y, c), fromRgb.at(x, y, c)) << x << "," << y;
        }
  }
  Buf<u8> bgra(16, 2, 4), hsva(16, 2, 4);
  bgra.random(45, 0, 255);
  hsva.random(46, 0, 255);
  const u8 alpha = hsva.at(3, 1, 3);
  ASSERT_EQ(bgr_to_hsv<AC4>(bgra.cview(), hsva.view(), {16, 2}), Status::Ok);
  EXPECT_EQ(hsva.at(3, 1, 3), alpha);
}

TEST(PrimColor, YuvRoundTripAndCoefficients) {
  const u8 white[3] = {255, 255, 255}, red[3] = {255, 0, 0};
  u8 y[3];
  ASSERT_EQ(rgb_to_yuv<C3>({white, 3}, {y, 3}, {1, 1}), Status::Ok);
  EXPECT_EQ(y[0], 255);
  EXPECT_EQ(y[1], 128);
  EXPECT_EQ(y[2], 128);
  ASSERT_EQ(rgb_to_yuv<C3>({red, 3}, {y, 3}, {1, 1}), Status::Ok);
  EXPECT_EQ(y[0], 76);   // 0.299 * 255
  EXPECT_EQ(y[2], 255);  // 0.877 * 178.8 + 128 saturates
  Buf<u8> a(16, 4, 3), b(16, 4, 3), c(16, 4, 3);
  a.random(44, 40, 200);  // away from the clipping of U and V
  ASSERT_EQ(rgb_to_yuv<C3>(a.cview(), b.cview().ptr ? b.view() : b.view(), {16, 4}), Status::Ok);
  ASSERT_EQ(yuv_to_rgb<C3>(b.cview(), c.view(), {16, 4}), Status::Ok);
  for (int yy = 0; yy < 4; ++yy)
    for (int x = 0; x < 48; ++x) ASSERT_LE(std::abs(int(a.at(0, yy, x)) - int(c.at(0, yy, x))), 2);
}

TEST(PrimColor, Bgr565) {
  const u8 px[6] = {255, 255, 255, 8, 4, 16};
  u16 packed[2];
  ASSERT_EQ(bgr_to_bgr565({px, 6}, {packed, 4}, {2, 1}), Status::Ok);
  EXPECT_EQ(packed[0], 0xFFFF);
  EXPECT_EQ(packed[1], (1) | (1 << 5) | (2 << 11));
  u8 back[6];
  ASSERT_EQ(bgr565_to_bgr({packed, 4}, {back, 6}, {2, 1}), Status::Ok);
  EXPECT_EQ(back[0], 255);
  EXPECT_EQ(back[3], 8);
  EXPECT_EQ(back[4], 4);
  EXPECT_EQ(back[5], 16);
}

TEST(PrimColor, LevelLut) {
  const f32 lv[3] = {0.f, 0.5f, 1.f}, val[2] = {10.f, 20.f};
  const f32* levels[1] = {lv};
  const f32* values[1] = {val};
  const int n[1] = {3};
  const f32 s[5] = {-1.f, 0.f, 0.49f, 0.5f, 1.f};
  f32 d[5];
  ASSERT_EQ(lut<C1>({s, 20}, {d, 20}, {5, 1}, values, levels, n), Status::Ok);
  EXPECT_EQ(d[0], -1.f);
  EXPECT_EQ(d[1], 10.f);
  EXPECT_EQ(d[2], 10.f);
  EXPECT_EQ(d[3], 20.f);
  EXPECT_EQ(d[4], 1.f);  // the last level closes the range
}

TEST(PrimColor, Packed422) {
  // byte-pair swap round-trips exactly
  Buf<u8> a(6, 3, 2), b(6, 3, 2), c(6, 3, 2);
  a.random(45, 0, 255);
  ASSERT_EQ(swap_422(a.cview(), b.view(), {6, 3}), Status::Ok);
  ASSERT_EQ(swap_422(b.cview(), c.view(), {6, 3}), Status::Ok);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(c.at(0, y, x), a.at(0, y, x));
  EXPECT_EQ(b.at(0, 0, 0), a.at(0, 0, 1));
  // planes: Y at full width, chroma per pair
  u8 yp[6 * 3], up[3 * 3], vp[3 * 3];
  ASSERT_EQ(yuyv_to_planes(a.cview(), {yp, 6}, {up, 3}, {vp, 3}, {6, 3}), Status::Ok);
  EXPECT_EQ(yp[7], a.at(0, 1, 2));
  EXPECT_EQ(up[4], a.at(0, 1, 5));
  EXPECT_EQ(vp[4], a.at(0, 1, 7));
  // RGB to YUYV (studio range) against the reference, odd width pairs the last pixel with itself
  Buf<u8> rgb(5, 2, 3), yuyv(5, 2, 2), uyvy(5, 2, 2);
  rgb.random(46, 0, 255);
  ASSERT_EQ(rgb_to_422<C3>(rgb.cview(), yuyv.view(), {5, 2}, RgbOrder::Rgb, Packed422::Yuyv), Status::Ok);
  ASSERT_EQ(rgb_to_422<C3>(rgb.cview(), uyvy.view(), {5, 2}, RgbOrder::Rgb, Packed422::Uyvy), Status::Ok);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) {
      const double r = rgb.at(x, y, 0), g = rgb.at(x, y, 1), bb = rgb.at(x, y, 2);
      ASSERT_LE(std::fabs(yuyv.at(0, y, 2 * x) - (16 + 0.257 * r + 0.504 * g + 0.098 * bb)), 0.51);
      ASSERT_EQ(uyvy.at(0, y, 2 * x + 1), yuyv.at(0, y, 2 * x));
      const int x0 = x & ~1, x1 = std::min(x0 + 1, 4);
      auto cb = [&](int p) { return 128 - 0.148 * rgb.at(p, y, 0) - 0.291 * rgb.at(p, y, 1) + 0.439 * rgb.at(p, y, 2); };
      auto cr = [&](int p) { return 128 + 0.439 * rgb.at(p, y, 0) - 0.368 * rgb.at(p, y, 1) - 0.071 * rgb.at(p, y, 2); };
      const double want = (x % 2 == 0) ? (cb(x0) + cb(x1)) / 2 : (cr(x0) + cr(x1)) / 2;
      ASSERT_LE(std::fabs(yuyv.at(0, y, 2 * x + 1) - want), 0.51) << x;
    }
  EXPECT_TRUE(yuyv.guards_intact());
  // YUYV to RGB reads studio range too: neutral chroma gives grey 255 (Y - 16) / 219
  const u8 grey[4] = {100, 128, 200, 128};
  u8 out[6];
  ASSERT_EQ(yuv422_to_rgb({grey, 4}, {out, 6}, {2, 1}), Status::Ok);
  EXPECT_EQ(out[0], 98);   // 97.81
  EXPECT_EQ(out[5], 214);  // 214.25
}

// YUYV to BGR in one pass is YUYV to RGB with the outer channels exchanged,
// over widths of the vector blocks, their tail and an odd last pixel.
TEST(PrimColor, Yuv422ToBgrIsTheRgbConversionReversed) {
  for (const int width : {2, 33, 64, 71}) {
    Buf<u8> yuyv(2 * width, 4, 1);
    yuyv.random(31, 0, 255);
    Buf<u8> rgb(width, 4, 3), bgr(width, 4, 3);
    ASSERT_EQ(yuv422_to_rgb(yuyv.cview(), rgb.view(), {width, 4}), Status::Ok);
    ASSERT_EQ(yuv422_to_bgr(yuyv.cview(), bgr.view(), {width, 4}), Status::Ok);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(bgr.at(x, y, c), rgb.at(x, y, 2 - c)) << width << " " << x;
    EXPECT_TRUE(bgr.guards_intact());
  }
}

TEST(PrimColor, I420PlanesToBgrAndRgbKeepsAlpha) {
  const int w = 4, h = 2;
  u8 buf[w * h + 2 * (w / 2) * (h / 2)];
  for (int i = 0; i < w * h; ++i) buf[i] = u8(50 + 10 * i);
  buf[8] = 128 + 20;  // U of the left pair
  buf[9] = 128;
  buf[10] = 128;  // V
  buf[11] = 128 - 30;
  const u8* planes[3] = {buf, buf + w * h, buf + w * h + (h / 2) * (w / 2)};
  const int steps[3] = {w, w / 2, w / 2};
  u8 bgr[w * h * 3];
  ASSERT_EQ(yuv420_to_bgr(planes, steps, {bgr, w * 3}, {w, h}), Status::Ok);
  // pixel (0,0): Y 50, U' 20, V' 0 -> B = 1.164383 (50 - 16) + 2.017232 * 20
  EXPECT_EQ(bgr[0], u8(std::lround(1.164383 * 34 + 2.017232 * 20)));
  EXPECT_EQ(bgr[2], u8(std::lround(1.164383 * 34)));
  // pixel (3,1): Y 120, U' 0, V' -30 -> R = 1.164383 (120 - 16) - 1.596027 * 30
  EXPECT_EQ(bgr[(4 + 3) * 3 + 2], u8(std::lround(1.164383 * 104 - 1.596027 * 30)));
  u8 rgba[w * h * 4];
  std::memset(rgba, 7, sizeof rgba);
  ASSERT_EQ(yuv420_to_rgb_ac4(planes, steps, {rgba, w * 4}, {w, h}), Status::Ok);
  EXPECT_EQ(rgba[2], bgr[0]);
  EXPECT_EQ(rgba[3], 7);
}

// BGR pixels of a table, each filling a 2 x 2 block so that the chroma a
// pair (or a 2 x 2 block of 4:2:0) shares is its own, through UYVY and I420
// and back: within one level of the input, as OpenCV's conversions of the
// same pixels are. Greys keep their level (0, 16, 188 and 255 no longer
// come back as 16, 16, 177 and 255: the studio range read as full range).
TEST(PrimColor, BgrThroughUyvyAndI420AndBackKeepsTheLevels) {
  const u8 table[][3] = {{0, 0, 0},     {16, 16, 16},   {128, 128, 128}, {188, 188, 188}, {235, 235, 235},
                         {255, 255, 255}, {255, 0, 0},  {0, 255, 0},     {0, 0, 255},     {50, 100, 200},
                         {240, 180, 17},  {200, 90, 90}, {1, 254, 128},  {64, 32, 16},    {10, 250, 10}};
  const int n = int(sizeof table / sizeof table[0]);
  const int w = 2 * n, h = 2;
  cv::Mat bgr(h, w, CV_8UC3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) bgr.at<cv::Vec3b>(y, x)[c] = table[x / 2][c];

  // UYVY: ours there, then back by ours and by OpenCV from the same bytes.
  cv::Mat uyvy(h, w, CV_8UC2), yuyv(h, w, CV_8UC2), ours(h, w, CV_8UC3), theirs;
  ASSERT_EQ(rgb_to_422<C3>({bgr.data, int(bgr.step)}, {uyvy.data, int(uyvy.step)}, {w, h}, RgbOrder::Bgr,
                           Packed422::Uyvy),
            Status::Ok);
  ASSERT_EQ(swap_422({uyvy.data, int(uyvy.step)}, {yuyv.data, int(yuyv.step)}, {w, h}), Status::Ok);
  ASSERT_EQ(yuv422_to_bgr({yuyv.data, int(yuyv.step)}, {ours.data, int(ours.step)}, {w, h}), Status::Ok);
  cv::cvtColor(uyvy, theirs, cv::COLOR_YUV2BGR_UYVY);
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c) {
      const int in = table[x / 2][c];
      EXPECT_LE(std::abs(ours.at<cv::Vec3b>(0, x)[c] - in), 1) << "UYVY, pixel " << x << " channel " << c;
      EXPECT_LE(std::abs(ours.at<cv::Vec3b>(0, x)[c] - theirs.at<cv::Vec3b>(0, x)[c]), 1)
          << "UYVY against OpenCV, pixel " << x << " channel " << c;
    }

  // I420: OpenCV's planes (studio range), back by ours and by OpenCV.
  cv::Mat i420;
  cv::cvtColor(bgr, i420, cv::COLOR_BGR2YUV_I420);
  const u8* planes[3] = {i420.data, i420.data + w * h, i420.data + w * h + (w / 2) * (h / 2)};
  const int steps[3] = {w, w / 2, w / 2};
  cv::Mat fromPlanes(h, w, CV_8UC3), planesTheirs;
  ASSERT_EQ(yuv420_to_bgr(planes, steps, {fromPlanes.data, int(fromPlanes.step)}, {w, h}), Status::Ok);
  cv::cvtColor(i420, planesTheirs, cv::COLOR_YUV2BGR_I420);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const int in = table[x / 2][c];
        EXPECT_LE(std::abs(fromPlanes.at<cv::Vec3b>(y, x)[c] - in), 1) << "I420, pixel " << x << " channel " << c;
        EXPECT_LE(std::abs(fromPlanes.at<cv::Vec3b>(y, x)[c] - planesTheirs.at<cv::Vec3b>(y, x)[c]), 1)
            << "I420 against OpenCV, pixel " << x << " channel " << c;
      }
}

// Packed and planar bytes of any value from 16 up, also past the studio
// range, read as OpenCV reads them, within one level (OpenCV computes in
// fixed point and takes a luma below 16 as 16, where ours goes on below
// black and saturates), over widths of the vector blocks and their tails.
TEST(PrimColor, Yuv422AndI420ToBgrAgreeWithOpenCvOnAnyBytes) {
  for (const int w : {2, 32, 34, 96}) {
    const int h = 4;
    cv::Mat yuyv(h, w, CV_8UC2);
    cv::randu(yuyv, 16, 256);
    cv::Mat ours(h, w, CV_8UC3), theirs;
    ASSERT_EQ(yuv422_to_bgr({yuyv.data, int(yuyv.step)}, {ours.data, int(ours.step)}, {w, h}), Status::Ok);
    cv::cvtColor(yuyv, theirs, cv::COLOR_YUV2BGR_YUYV);
    cv::Mat difference;
    cv::absdiff(ours, theirs, difference);
    double most = 0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &most);
    EXPECT_LE(most, 1.0) << "YUYV, width " << w;

    cv::Mat i420(h * 3 / 2, w, CV_8UC1);
    cv::randu(i420, 16, 256);
    const u8* planes[3] = {i420.data, i420.data + w * h, i420.data + w * h + (w / 2) * (h / 2)};
    const int steps[3] = {w, w / 2, w / 2};
    ASSERT_EQ(yuv420_to_bgr(planes, steps, {ours.data, int(ours.step)}, {w, h}), Status::Ok);
    cv::cvtColor(i420, theirs, cv::COLOR_YUV2BGR_I420);
    cv::absdiff(ours, theirs, difference);
    cv::minMaxLoc(difference.reshape(1), nullptr, &most);
    EXPECT_LE(most, 1.0) << "I420, width " << w;
  }
}

}  // namespace color_test
}  // namespace prim
