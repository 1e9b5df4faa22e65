#include "common/primitives/signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace prim {
namespace signal_test {

std::vector<c64> naive_dft(const std::vector<f64>& x) {
  const std::size_t n = x.size();
  std::vector<c64> out(n);
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t t = 0; t < n; ++t) out[k] += x[t] * std::polar(1.0, -2 * M_PI * double(k * t) / double(n));
  return out;
}

std::vector<f64> random_vec(int n, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> d(-1, 1);
  std::vector<f64> v(static_cast<std::size_t>(n));
  for (auto& x : v) x = d(g);
  return v;
}

TEST(PrimSignal, FftPackLayoutAndRoundTrip) {
  for (int order : {0, 1, 3, 4, 10}) {
    const int n = 1 << order;
    std::unique_ptr<RealFft> fft;
    ASSERT_EQ(RealFft::create(order, FftNorm::DivInvByN, Hint::None, &fft), Status::Ok);
    const auto x = random_vec(n, unsigned(order));
    std::vector<f64> pack(static_cast<std::size_t>(n)), back(static_cast<std::size_t>(n));
    ASSERT_EQ(fft->forward(x.data(), pack.data()), Status::Ok);
    const auto ref = naive_dft(x);
    std::vector<c64> full(static_cast<std::size_t>(n));
    ASSERT_EQ(conj_pack(pack.data(), full.data(), n), Status::Ok);
    for (int k = 0; k < n; ++k) {
      ASSERT_NEAR(full[std::size_t(k)].real(), ref[std::size_t(k)].real(), 1e-9) << n << " " << k;
      ASSERT_NEAR(full[std::size_t(k)].imag(), ref[std::size_t(k)].imag(), 1e-9) << n << " " << k;
    }
    if (n >= 4) {  // R0, R1, I1, ...
      EXPECT_NEAR(pack[1], ref[1].real(), 1e-9);
      EXPECT_NEAR(pack[2], ref[1].imag(), 1e-9);
      EXPECT_NEAR(pack[std::size_t(n - 1)], ref[std::size_t(n / 2)].real(), 1e-9);
    }
    ASSERT_EQ(fft->inverse(pack.data(), back.data()), Status::Ok);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(back[std::size_t(i)], x[std::size_t(i)], 1e-12);
  }
  std::unique_ptr<RealFft> bad;
  EXPECT_EQ(RealFft::create(-1, FftNorm::DivInvByN, Hint::None, &bad), Status::FftOrderErr);
  EXPECT_EQ(RealFft::create(3, FftNorm(3), Hint::None, &bad), Status::FftFlagErr);
}

// A source of the plan's alignment is read where it is, any other one is
// copied first, and a transform in place overwrites its source: the same
// spectrum every way, and the sources left as they were.
TEST(PrimSignal, FftForwardFromAnySource) {
  for (int order : {1, 2, 5, 11}) {
    const int n = 1 << order;
    for (FftNorm norm : {FftNorm::NoReScale, FftNorm::DivFwdByN}) {
      std::unique_ptr<RealFft> fft;
      ASSERT_EQ(RealFft::create(order, norm, Hint::Accurate, &fft), Status::Ok);
      const auto x = random_vec(n, unsigned(order + 20));
      const std::size_t size = static_cast<std::size_t>(n);
      std::vector<f64> aligned(x), shifted(size + 1), in_place(x), a(size), b(size);
      std::copy(x.begin(), x.end(), shifted.begin() + 1);
      ASSERT_EQ(fft->forward(aligned.data(), a.data()), Status::Ok);
      ASSERT_EQ(fft->forward(shifted.data() + 1, b.data()), Status::Ok);
      ASSERT_EQ(fft->forward(in_place.data(), in_place.data()), Status::Ok);
      EXPECT_EQ(a, b) << n;
      EXPECT_EQ(a, in_place) << n;
      EXPECT_EQ(aligned, x) << n;
      EXPECT_EQ(std::vector<f64>(shifted.begin() + 1, shifted.end()), x) << n;
      const auto ref = naive_dft(x);
      const double s = norm == FftNorm::DivFwdByN ? 1.0 / n : 1.0;
      EXPECT_NEAR(a[0], ref[0].real() * s, 1e-9);
      EXPECT_NEAR(a[std::size_t(n - 1)], ref[std::size_t(n / 2)].real() * s, 1e-9);
      for (int k = 1; k < n / 2; ++k) {
        ASSERT_NEAR(a[std::size_t(2 * k - 1)], ref[std::size_t(k)].real() * s, 1e-9) << n << " " << k;
        ASSERT_NEAR(a[std::size_t(2 * k)], ref[std::size_t(k)].imag() * s, 1e-9) << n << " " << k;
      }
    }
  }
}

// A size is planned once in the process: a second transform of it (another
// block of the size, another normalisation) shares the plans, measures
// nothing, and computes what the first does, each on buffers of its own.
TEST(PrimSignal, FftPlansOfASizeAreMadeOncePerProcess) {
  const int order = 9, n = 1 << order;
  const int before = RealFft::plans_made();
  std::unique_ptr<RealFft> first, second, scaled;
  ASSERT_EQ(RealFft::create(order, FftNorm::NoReScale, Hint::None, &first), Status::Ok);
  const int planned = RealFft::plans_made();
  EXPECT_LE(planned - before, 1);
  ASSERT_EQ(RealFft::create(order, FftNorm::NoReScale, Hint::None, &second), Status::Ok);
  ASSERT_EQ(RealFft::create(order, FftNorm::DivFwdByN, Hint::Accurate, &scaled), Status::Ok);
  EXPECT_EQ(RealFft::plans_made(), planned);
  // An estimated plan of a measured size takes the measured one.
  std::unique_ptr<RealFft> fast;
  ASSERT_EQ(RealFft::create(order, FftNorm::NoReScale, Hint::Fast, &fast), Status::Ok);
  EXPECT_EQ(RealFft::plans_made(), planned);

  const auto x = random_vec(n, 41);
  std::vector<f64> a(n), b(n), c(n), d(n), back(n);
  ASSERT_EQ(first->forward(x.data(), a.data()), Status::Ok);
  ASSERT_EQ(second->forward(x.data(), b.data()), Status::Ok);
  ASSERT_EQ(scaled->forward(x.data(), c.data()), Status::Ok);
  ASSERT_EQ(fast->forward(x.data(), d.data()), Status::Ok);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, d);
  for (int k = 0; k < n; ++k) ASSERT_NEAR(c[std::size_t(k)], a[std::size_t(k)] / n, 1e-12) << k;
  // The first released, the plans still serve the others.
  first.reset();
  ASSERT_EQ(second->inverse(b.data(), back.data()), Status::Ok);
  for (int i = 0; i < n; ++i) ASSERT_NEAR(back[std::size_t(i)] / n, x[std::size_t(i)], 1e-12) << i;
}

TEST(PrimSignal, MulPackIsCircularConvolution) {
  const int n = 16;
  std::unique_ptr<RealFft> fft;
  ASSERT_EQ(RealFft::create(4, FftNorm::DivInvByN, Hint::None, &fft), Status::Ok);
  const auto a = random_vec(n, 7), b = random_vec(n, 8);
  std::vector<f64> pa(n), pb(n), pc(n), c(n);
  ASSERT_EQ(fft->forward(a.data(), pa.data()), Status::Ok);
  ASSERT_EQ(fft->forward(b.data(), pb.data()), Status::Ok);
  ASSERT_EQ(mul_pack(pa.data(), pb.data(), pc.data(), n), Status::Ok);
  ASSERT_EQ(fft->inverse(pc.data(), c.data()), Status::Ok);
  for (int i = 0; i < n; ++i) {
    double ref = 0;
    for (int k = 0; k < n; ++k) ref += a[std::size_t(k)] * b[std::size_t((i - k + n) % n)];
    ASSERT_NEAR(c[std::size_t(i)], ref, 1e-12);
  }
  const c64 z[3] = {{3, 4}, {0, -2}, {-1, 0}};
  f64 m[3], p[3], w[3];
  ASSERT_EQ(magnitude(z, m, 3), Status::Ok);
  ASSERT_EQ(phase(z, p, 3), Status::Ok);
  ASSERT_EQ(power_spectr(z, w, 3), Status::Ok);
  EXPECT_EQ(m[0], 5);
  EXPECT_NEAR(p[1], -M_PI / 2, 1e-15);
  EXPECT_NEAR(p[2], M_PI, 1e-15);  // (-pi, pi]
  EXPECT_EQ(w[0], 25);
}

// The product of two packed spectra added to a third: the pack of the
// accumulator's spectrum plus the circular convolution's.
TEST(PrimSignal, AddMulPackAccumulatesTheProduct) {
  for (int n : {1, 2, 4, 16, 64}) {
    const auto a = random_vec(n, 31), b = random_vec(n, 32), c = random_vec(n, 33);
    std::vector<f64> product(static_cast<std::size_t>(n)), sum(c);
    ASSERT_EQ(mul_pack(a.data(), b.data(), product.data(), n), Status::Ok);
    ASSERT_EQ(add_mul_pack(a.data(), b.data(), sum.data(), n), Status::Ok);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(sum[std::size_t(i)], c[std::size_t(i)] + product[std::size_t(i)], 1e-14);
  }
}

TEST(PrimSignal, Windows) {
  const int n = 9;
  std::vector<f64> hann(n, 1), ham(n, 1), bl(n, 1), bt(n, 1), ka(n, 1);
  ASSERT_EQ(win_hann(hann.data(), n), Status::Ok);
  ASSERT_EQ(win_hamming(ham.data(), n), Status::Ok);
  ASSERT_EQ(win_blackman_std(bl.data(), n), Status::Ok);
  ASSERT_EQ(win_bartlett(bt.data(), n), Status::Ok);
  ASSERT_EQ(win_kaiser(ka.data(), n, 1.0f), Status::Ok);
  for (int k = 0; k < n; ++k) {
    const double c = std::cos(2 * M_PI * k / (n - 1));
    EXPECT_NEAR(hann[std::size_t(k)], 0.5 - 0.5 * c, 1e-15);
    EXPECT_NEAR(ham[std::size_t(k)], 0.54 - 0.46 * c, 1e-15);
    EXPECT_NEAR(bl[std::size_t(k)], 0.42 - 0.5 * c + 0.08 * std::cos(4 * M_PI * k / (n - 1)), 1e-15);
    EXPECT_NEAR(bt[std::size_t(k)], 1 - std::fabs(2.0 * k / (n - 1) - 1), 1e-15);
    const double h = (n - 1) / 2.0, d = k - h;
    EXPECT_NEAR(ka[std::size_t(k)], std::cyl_bessel_i(0.0, std::sqrt(h * h - d * d)) / std::cyl_bessel_i(0.0, h), 1e-12);
  }
  EXPECT_NEAR(ka[4], 1.0, 1e-15);
}

// Frames of 2048 points and more at alpha 1: I0 of the edge argument
// overflows a double (e^1023.5 at 2048 points), which made every coefficient
// NaN or 0; the oracle takes I0 in long double, whose range holds it.
TEST(PrimSignal, KaiserWindowsOfLongFramesStayFinite) {
  for (const int n : {1024, 2048, 4096, 16384}) {
    std::vector<f64> ka(std::size_t(n), 1.0);
    ASSERT_EQ(win_kaiser(ka.data(), n, 1.0f), Status::Ok);
    const long double h = (n - 1) / 2.0L, norm = std::log(std::cyl_bessel_il(0, h));
    for (int k = 0; k < n; ++k) {
      const long double d = k - h;
      const double expected = double(std::exp(std::log(std::cyl_bessel_il(0, std::sqrt(h * h - d * d))) - norm));
      const double got = ka[std::size_t(k)];
      ASSERT_TRUE(std::isfinite(got)) << n << " " << k;
      ASSERT_NEAR(got, expected, 1e-12 * expected + 1e-300) << n << " " << k;
    }
    EXPECT_EQ(ka[std::size_t(n / 2)], ka[std::size_t(n / 2 - 1)]) << n;
  }
}

TEST(PrimSignal, FirDesignAndOneSampleFilter) {
  const int len = 21;
  std::vector<f64> lp(len), hp(len), bp(len);
  ASSERT_EQ(fir_gen_lowpass(0.1, lp.data(), len, Window::Hamming, true), Status::Ok);
  ASSERT_EQ(fir_gen_highpass(0.2, hp.data(), len, Window::Hann, true), Status::Ok);
  ASSERT_EQ(fir_gen_bandpass(0.1, 0.2, bp.data(), len, Window::Blackman, true), Status::Ok);
  double sum = 0, alt = 0;
  for (int i = 0; i < len; ++i) {
    sum += lp[std::size_t(i)];
    alt += (i % 2 ? -1 : 1) * hp[std::size_t(i)];
    EXPECT_NEAR(lp[std::size_t(i)], lp[std::size_t(len - 1 - i)], 1e-15);  // linear phase
  }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  EXPECT_NEAR(std::fabs(alt), 1.0, 1e-12);
  EXPECT_EQ(fir_gen_lowpass(0.6, lp.data(), len, Window::Hann, true), Status::RangeErr);
  // one output per pushed sample, zero delay line at start
  const f64 taps[3] = {0.5, 0.25, 0.125};
  std::unique_ptr<Fir> fir;
  ASSERT_EQ(Fir::create(taps, 3, nullptr, &fir), Status::Ok);
  const f64 in[5] = {1, 0, 0, 2, 4};
  const f64 want[5] = {0.5, 0.25, 0.125, 1.0, 2.5};
  for (int i = 0; i < 5; ++i) {
    f64 y = 0;
    ASSERT_EQ(fir->one(in[i], &y), Status::Ok);
    EXPECT_DOUBLE_EQ(y, want[i]);
  }
}

TEST(PrimSignal, BiquadHistoryCarriesAcrossCalls) {
  // two sections: a one-pole lowpass and a pass-through scaled by 2 (a0 = 2 normalises)
  const f64 taps[12] = {0.2, 0, 0, 1, -0.8, 0, 4, 0, 0, 2, 0, 0};
  std::unique_ptr<BiquadCascade> a, b;
  ASSERT_EQ(BiquadCascade::create(taps, 2, nullptr, &a), Status::Ok);
  ASSERT_EQ(BiquadCascade::create(taps, 2, nullptr, &b), Status::Ok);
  const auto x = random_vec(64, 9);
  std::vector<f64> whole(64), parts(64);
  ASSERT_EQ(a->filter(x.data(), whole.data(), 64), Status::Ok);
  ASSERT_EQ(b->filter(x.data(), parts.data(), 20), Status::Ok);
  ASSERT_EQ(b->filter(x.data() + 20, parts.data() + 20, 44), Status::Ok);
  double y = 0;
  for (int i = 0; i < 64; ++i) {
    y = 0.2 * x[std::size_t(i)] + 0.8 * y;
    ASSERT_NEAR(whole[std::size_t(i)], 2 * y, 1e-12);
    ASSERT_EQ(whole[std::size_t(i)], parts[std::size_t(i)]);
  }
}

// Cascades of one to nine sections, into another buffer and in place, in two
// calls, against the difference equations section after section (direct form
// I, unnormalised taps).
TEST(PrimSignal, BiquadCascadesOfAnyLength) {
  const auto x = random_vec(200, 21);
  for (int sections = 1; sections <= 9; ++sections) {
    std::vector<f64> taps;
    for (int k = 0; k < sections; ++k) {
      const f64 r = 0.5 + 0.04 * k, w = 0.3 + 0.2 * k;
      taps.insert(taps.end(), {0.3 + 0.1 * k, -0.2, 0.1, 2.0, -4.0 * r * std::cos(w), 2.0 * r * r});
    }
    std::vector<f64> expected(x);
    for (int k = 0; k < sections; ++k) {
      const f64* t = taps.data() + 6 * k;
      std::vector<f64> y(expected.size(), 0.0);
      for (std::size_t i = 0; i < y.size(); ++i) {
        const f64 x1 = i >= 1 ? expected[i - 1] : 0, x2 = i >= 2 ? expected[i - 2] : 0;
        const f64 y1 = i >= 1 ? y[i - 1] : 0, y2 = i >= 2 ? y[i - 2] : 0;
        y[i] = (t[0] * expected[i] + t[1] * x1 + t[2] * x2 - t[4] * y1 - t[5] * y2) / t[3];
      }
      expected = y;
    }
    std::unique_ptr<BiquadCascade> apart, in_place;
    ASSERT_EQ(BiquadCascade::create(taps.data(), sections, nullptr, &apart), Status::Ok);
    ASSERT_EQ(BiquadCascade::create(taps.data(), sections, nullptr, &in_place), Status::Ok);
    std::vector<f64> out(x.size()), same(x);
    ASSERT_EQ(apart->filter(x.data(), out.data(), 120), Status::Ok);
    ASSERT_EQ(apart->filter(x.data() + 120, out.data() + 120, 80), Status::Ok);
    ASSERT_EQ(in_place->filter(same.data(), same.data(), 200), Status::Ok);
    for (std::size_t i = 0; i < x.size(); ++i) {
      ASSERT_NEAR(out[i], expected[i], 1e-12 * (1 + std::fabs(expected[i]))) << sections << " " << i;
      ASSERT_EQ(same[i], out[i]) << sections << " " << i;
    }
  }
}

TEST(PrimSignal, Correlations) {
  const f64 x[4] = {1, 2, 3, 4};
  f64 ac[4];
  ASSERT_EQ(auto_corr(x, 4, ac, 4), Status::Ok);
  EXPECT_EQ(ac[0], 30);
  EXPECT_EQ(ac[1], 2 + 6 + 12);
  EXPECT_EQ(ac[3], 4);
  const f64 r[2] = {1, -1};
  f64 cc[5];
  ASSERT_EQ(cross_corr(r, 2, x, 4, cc, 5, -2), Status::Ok);
  // value i = sum r[m] x[m + i - 2], x = 0 outside
  const f64 want[5] = {0, -1, -1, -1, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cc[i], want[i]) << i;
  const f32 a[3] = {1, 0, 0}, b[5] = {0, 3, 3, 1, 0};
  f64 best = 0;
  int lag = 7;
  ASSERT_EQ(cross_corr_lag_max(a, b, 3, 2, &best, &lag), Status::Ok);
  EXPECT_EQ(best, 3);
  EXPECT_EQ(lag, 1);  // first of the equal maxima
}

struct ConvCase {
  f32 in;
  int sf;
  Round mode;
  int want;
};

// Between float formats: apart, a vector register at a time with a scalar
// tail (37 samples), or over the same bytes (in place, where f32 samples
// are written over the f64 ones they come from), the values of a plain
// conversion, beyond the float range and NaN included.
TEST(PrimSignal, FloatConversionsAreThePlainConversionApartOrOverlapping) {
  std::vector<f64> wide(37);
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = std::ldexp(1.0 + 1.0 / 3 * double(i), int(i) * 4 - 60);
  wide[3] = std::numeric_limits<f64>::quiet_NaN();
  wide[5] = -std::numeric_limits<f64>::infinity();
  wide[36] = 1e300;
  std::vector<f32> narrow(wide.size());
  ASSERT_EQ((vconvert<f64, f32>(wide.data(), narrow.data(), int(wide.size()))), Status::Ok);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (std::isnan(wide[i])) {
      EXPECT_TRUE(std::isnan(narrow[i])) << i;
    } else {
      EXPECT_EQ(narrow[i], f32(wide[i])) << i;
    }
  }
  std::vector<f64> back(wide.size());
  ASSERT_EQ((vconvert<f32, f64>(narrow.data(), back.data(), int(back.size()))), Status::Ok);
  for (std::size_t i = 0; i < back.size(); ++i)
    if (!std::isnan(narrow[i])) {
      EXPECT_EQ(back[i], f64(narrow[i])) << i;
    }
  std::vector<f64> same = wide;
  ASSERT_EQ((vconvert<f64, f32>(same.data(), reinterpret_cast<f32*>(same.data()), int(same.size()))), Status::Ok);
  const f32* inPlace = reinterpret_cast<const f32*>(same.data());
  for (std::size_t i = 0; i < wide.size(); ++i)
    if (!std::isnan(wide[i])) {
      EXPECT_EQ(inPlace[i], f32(wide[i])) << i;
    }
}

TEST(PrimSignal, ConversionsScaleRoundSaturate) {
  const ConvCase cases[] = {
      {0.5f, -15, Round::HalfAway, 16384},    {1.0f, -15, Round::HalfAway, 32767},
      {-1.0f, -15, Round::HalfAway, -32768},  {f32(1.0 / 65536), -15, Round::HalfAway, 1},
      {f32(1.0 / 65536), -15, Round::NearEven, 0}, {f32(-1.0 / 65536), -15, Round::HalfAway, -1},
      {2.7f, 0, Round::Zero, 2},              {-2.7f, 0, Round::Zero, -2},
  };
  for (const auto& c : cases) {
    s16 d = 0;
    ASSERT_EQ((vconvert<f32, s16>(&c.in, &d, 1, c.sf, c.mode)), Status::Ok);
    EXPECT_EQ(d, c.want) << c.in << " sf " << c.sf;
  }
  const s16 pcm[3] = {-32768, 16384, 1};
  f64 f[3];
  ASSERT_EQ((vconvert<s16, f64>(pcm, f, 3, 15)), Status::Ok);
  EXPECT_EQ(f[0], -1.0);
  EXPECT_EQ(f[1], 0.5);
  EXPECT_EQ(f[2], 1.0 / 32768);
  // 24-bit packed, sign extended
  const u8 p24[6] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80};
  s32 s[2];
  ASSERT_EQ(vconvert_24s_to_32s(p24, s, 2), Status::Ok);
  EXPECT_EQ(s[0], -1);
  EXPECT_EQ(s[1], -(1 << 23));
  u8 back[6];
  const s32 big[2] = {INT32_MAX, -256};
  ASSERT_EQ(vconvert_32s_to_24s(big, back, 2, 8), Status::Ok);
  ASSERT_EQ(vconvert_24s_to_32s(back, s, 2), Status::Ok);
  EXPECT_EQ(s[0], (1 << 23) - 1);  // 2^31 / 2^8 saturates at the 24-bit maximum
  EXPECT_EQ(s[1], -1);
}

// Planar doubles to interleaved frames and back: scale, offset, rounding,
// saturation, silence for missing channels and for NaN.
TEST(PrimSignal, InterleavedConversionsScaleSaturateAndFillSilence) {
  const f64 nan = std::nan("");
  const f64 left[4] = {0.5, 1.5, -1.5, nan}, right[4] = {-0.5, 1.0 / 65536, -1.0, 0.0};
  const f64* const planar[2] = {left, right};
  s16 frames[12];
  ASSERT_EQ((vconvert_interleave<f64, s16>(planar, 2, 4, frames, 3, 32768.0, 0.0, Round::HalfAway)), Status::Ok);
  const s16 want[12] = {16384, -16384, 0, 32767, 1, 0, -32768, -32768, 0, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(frames[i], want[i]) << i;
  u8 bytes[4];
  ASSERT_EQ((vconvert_interleave<f64, u8>(planar, 1, 4, bytes, 1, 128.0, 128.0, Round::HalfAway)), Status::Ok);
  EXPECT_EQ(bytes[0], 192);
  EXPECT_EQ(bytes[1], 255);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 128);  // NaN is silence
  f64 a[4], b[4], c[4];
  f64* const back[3] = {a, b, c};
  ASSERT_EQ((vconvert_deinterleave<s16, f64>(frames, 3, 4, back, 3, 1.0 / 32768, 0.0)), Status::Ok);
  EXPECT_EQ(a[0], 0.5);
  EXPECT_EQ(b[2], -1.0);
  EXPECT_EQ(c[1], 0.0);
  // Stereo frames into two rows and a silent third; each row as one channel read alone gives it.
  ASSERT_EQ((vconvert_deinterleave<s16, f64>(frames, 2, 4, back, 3, 1.0 / 32768, 0.25)), Status::Ok);
  for (int k = 0; k < 2; ++k) {
    f64 alone[4];
    f64* const one[1] = {alone};
    const s16 column[4] = {frames[k], frames[2 + k], frames[4 + k], frames[6 + k]};
    ASSERT_EQ((vconvert_deinterleave<s16, f64>(column, 1, 4, one, 1, 1.0 / 32768, 0.25)), Status::Ok);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back[k][i], alone[i]) << k << " " << i;
  }
  EXPECT_EQ(c[3], 0.0);
  ASSERT_EQ((vconvert_deinterleave<u8, f64>(bytes, 1, 4, back, 2, 1.0 / 128, -128.0)), Status::Ok);
  EXPECT_EQ(a[0], 0.5);
  EXPECT_EQ(a[2], -1.0);
  EXPECT_EQ(b[0], 0.0);
  EXPECT_EQ((vconvert_interleave<f64, s16>(planar, 2, 0, frames, 2, 1.0, 0.0, Round::Zero)), Status::SizeErr);
  EXPECT_EQ((vconvert_deinterleave<s16, f64>(nullptr, 2, 4, back, 2, 1.0, 0.0)), Status::NullPtrErr);
}

TEST(PrimSignal, MixSumsWeightedChannels) {
  const f64 a[3] = {1, 2, 3}, b[3] = {10, 20, 30}, c[3] = {100, 200, 300};
  const f64* const channels[3] = {a, b, c};
  const f64 gains[3] = {0.5, -1.0, 0.01};
  f64 d[3] = {7, 7, 7};
  for (int count = 0; count <= 3; ++count) {
    ASSERT_EQ(vmix(channels, gains, count, d, 3), Status::Ok);
    for (int i = 0; i < 3; ++i) {
      f64 want = 0;
      for (int k = 0; k < count; ++k) want += gains[k] * channels[k][i];
      EXPECT_DOUBLE_EQ(d[i], want) << count << " " << i;
    }
  }
  EXPECT_EQ(vmix(channels, nullptr, 2, d, 3), Status::NullPtrErr);
  EXPECT_EQ(vmix(channels, gains, 2, d, 0), Status::SizeErr);
}

}  // namespace signal_test
}  // namespace prim
