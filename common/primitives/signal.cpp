#include "common/primitives/signal.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace prim {
namespace {

// The FFT planner is not reentrant; plans are made one at a time.
std::mutex& planner_mutex() {
  static std::mutex m;
  return m;
}

Status vcheck(const void* p, int len) {
  if (!p) return Status::NullPtrErr;
  return len > 0 ? Status::Ok : Status::SizeErr;
}

}  // namespace

Status vadd(const c64* src, c64* srcdst, int len) {
  if (Status st = vcheck(src, len); !ok(st)) return st;
  if (!srcdst) return Status::NullPtrErr;
  for (int i = 0; i < len; ++i) srcdst[i] += src[i];
  return Status::Ok;
}

// --- FFT ------------------------------------------------------------------------------
namespace {

// The plans of one size and kind, made once in the process and shared by
// every transform of that size: each executes them on buffers of its own
// (fftw_malloc's alignment, as the plans were made with). A measured plan
// costs from a tenth of a second to seconds, so a second block of a size
// made in one process measures nothing again. Plans live as long as the
// library that made them: they go when it is unloaded (a catalog module
// whose last block has gone) or at the process's exit.
struct SharedPlans {
  fftw_plan fwd = nullptr, inv = nullptr;
};

struct PlanTable {
  std::map<std::pair<int, unsigned>, SharedPlans> plans;
  int made = 0;
  ~PlanTable() {
    for (auto& [key, shared] : plans) {
      if (shared.fwd) fftw_destroy_plan(shared.fwd);
      if (shared.inv) fftw_destroy_plan(shared.inv);
    }
  }
};

PlanTable& plan_table() {
  static PlanTable table;
  return table;
}

// The plans of n points with the planner's flags; null plans when FFTW
// cannot make them. Called under the planner's lock.
SharedPlans plans_of(int n, unsigned flags) {
  PlanTable& table = plan_table();
  const auto key = std::make_pair(n, flags);
  if (auto found = table.plans.find(key); found != table.plans.end()) return found->second;
  // A measured plan of the size serves an estimated request as well.
  if (flags == FFTW_ESTIMATE)
    if (auto found = table.plans.find(std::make_pair(n, unsigned(FFTW_MEASURE))); found != table.plans.end())
      return found->second;
  // Measuring overwrites the arrays: buffers of the planner's own.
  f64* real = static_cast<f64*>(fftw_malloc(sizeof(f64) * std::size_t(n)));
  fftw_complex* spec = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * std::size_t(n / 2 + 1)));
  SharedPlans made;
  if (real && spec) {
    made.fwd = fftw_plan_dft_r2c_1d(n, real, spec, flags);
    made.inv = fftw_plan_dft_c2r_1d(n, spec, real, flags);
  }
  fftw_free(real);
  fftw_free(spec);
  if (!made.fwd || !made.inv) {
    if (made.fwd) fftw_destroy_plan(made.fwd);
    if (made.inv) fftw_destroy_plan(made.inv);
    return {};
  }
  ++table.made;
  table.plans.emplace(key, made);
  return made;
}

}  // namespace

int RealFft::plans_made() {
  std::lock_guard<std::mutex> lock(planner_mutex());
  return plan_table().made;
}

struct RealFft::Impl {
  SharedPlans plans;
  f64* real = nullptr;
  fftw_complex* spec = nullptr;
  mutable std::mutex busy;  // the work buffers are shared by calls on one object
  ~Impl() {
    fftw_free(real);
    fftw_free(spec);
  }
};

RealFft::~RealFft() = default;

Status RealFft::create(int order, FftNorm norm, Hint hint, std::unique_ptr<RealFft>* out) {
  if (!out) return Status::NullPtrErr;
  if (order < 0 || order > 27) return Status::FftOrderErr;
  if (norm != FftNorm::DivFwdByN && norm != FftNorm::DivInvByN && norm != FftNorm::DivBySqrtN &&
      norm != FftNorm::NoReScale)
    return Status::FftFlagErr;
  std::unique_ptr<RealFft> f(new RealFft);
  f->n_ = 1 << order;
  f->norm_ = norm;
  f->impl_ = std::make_unique<Impl>();
  Impl& im = *f->impl_;
  const int n = f->n_;
  im.real = static_cast<f64*>(fftw_malloc(sizeof(f64) * std::size_t(n)));
  im.spec = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * std::size_t(n / 2 + 1)));
  if (!im.real || !im.spec) return Status::MemAllocErr;
  // Measured plans for the sizes that repeat in real time; the first
  // transform of a size in the process pays for it.
  const unsigned flags = (hint == Hint::Fast || n > (1 << 16)) ? FFTW_ESTIMATE : FFTW_MEASURE;
  {
    std::lock_guard<std::mutex> lock(planner_mutex());
    im.plans = plans_of(n, flags);
  }
  if (!im.plans.fwd || !im.plans.inv) return Status::MemAllocErr;
  *out = std::move(f);
  return Status::Ok;
}

Status RealFft::forward(const f64* src, f64* dst) const {
  if (!src || !dst) return Status::NullPtrErr;
  Impl& im = *impl_;
  std::lock_guard<std::mutex> lock(im.busy);
  const int n = n_;
  // The plan reads a source of the alignment of its own input where it is
  // (an out-of-place real transform leaves its input as it was); any other
  // source is copied first.
  if (src != dst && fftw_alignment_of(const_cast<f64*>(src)) == fftw_alignment_of(im.real)) {
    fftw_execute_dft_r2c(im.plans.fwd, const_cast<f64*>(src), im.spec);
  } else {
    std::memcpy(im.real, src, sizeof(f64) * std::size_t(n));
    fftw_execute_dft_r2c(im.plans.fwd, im.real, im.spec);
  }
  const f64 s = norm_ == FftNorm::DivFwdByN ? 1.0 / n : norm_ == FftNorm::DivBySqrtN ? 1.0 / std::sqrt(f64(n)) : 1.0;
  dst[0] = im.spec[0][0] * s;
  if (s == 1.0 && n > 2) {
    // R1, I1, ..., R(n/2-1), I(n/2-1) lie in the bins' memory as they are.
    std::memcpy(dst + 1, &im.spec[1][0], sizeof(f64) * std::size_t(2 * ((n + 1) / 2 - 1)));
  } else {
    for (int k = 1; k < (n + 1) / 2; ++k) {
      dst[2 * k - 1] = im.spec[k][0] * s;
      dst[2 * k] = im.spec[k][1] * s;
    }
  }
  if (n % 2 == 0 && n > 1) dst[n - 1] = im.spec[n / 2][0] * s;
  return Status::Ok;
}

Status RealFft::inverse(const f64* src, f64* dst) const {
  if (!src || !dst) return Status::NullPtrErr;
  Impl& im = *impl_;
  std::lock_guard<std::mutex> lock(im.busy);
  const int n = n_;
  im.spec[0][0] = src[0];
  im.spec[0][1] = 0;
  for (int k = 1; k < (n + 1) / 2; ++k) {
    im.spec[k][0] = src[2 * k - 1];
    im.spec[k][1] = src[2 * k];
  }
  if (n % 2 == 0 && n > 1) {
    im.spec[n / 2][0] = src[n - 1];
    im.spec[n / 2][1] = 0;
  }
  fftw_execute_dft_c2r(im.plans.inv, im.spec, im.real);
  const f64 s = norm_ == FftNorm::DivInvByN ? 1.0 / n : norm_ == FftNorm::DivBySqrtN ? 1.0 / std::sqrt(f64(n)) : 1.0;
  for (int i = 0; i < n; ++i) dst[i] = im.real[i] * s;
  return Status::Ok;
}

Status conj_pack(const f64* pack, c64* dst, int n) {
  if (Status st = vcheck(pack, n); !ok(st)) return st;
  if (!dst) return Status::NullPtrErr;
  dst[0] = {pack[0], 0};
  for (int k = 1; k < (n + 1) / 2; ++k) {
    dst[k] = {pack[2 * k - 1], pack[2 * k]};
    dst[n - k] = std::conj(dst[k]);
  }
  if (n % 2 == 0 && n > 1) dst[n / 2] = {pack[n - 1], 0};
  return Status::Ok;
}

Status mul_pack(const f64* a, const f64* b, f64* d, int n) {
  if (Status st = vcheck(a, n); !ok(st)) return st;
  if (!b || !d) return Status::NullPtrErr;
  d[0] = a[0] * b[0];
  for (int k = 1; k < (n + 1) / 2; ++k) {
    const f64 ar = a[2 * k - 1], ai = a[2 * k], br = b[2 * k - 1], bi = b[2 * k];
    d[2 * k - 1] = ar * br - ai * bi;
    d[2 * k] = ar * bi + ai * br;
  }
  if (n % 2 == 0 && n > 1) d[n - 1] = a[n - 1] * b[n - 1];
  return Status::Ok;
}
Status mul_pack(const f64* src, f64* srcdst, int n) { return mul_pack(src, srcdst, srcdst, n); }

Status add_mul_pack(const f64* a, const f64* b, f64* d, int n) {
  if (Status st = vcheck(a, n); !ok(st)) return st;
  if (!b || !d) return Status::NullPtrErr;
  d[0] += a[0] * b[0];
  const int pairs = (n + 1) / 2 - 1;
  const f64* ap = a + 1;
  const f64* bp = b + 1;
  f64* dp = d + 1;
  for (int k = 0; k < pairs; ++k) {
    const f64 ar = ap[2 * k], ai = ap[2 * k + 1], br = bp[2 * k], bi = bp[2 * k + 1];
    dp[2 * k] += ar * br - ai * bi;
    dp[2 * k + 1] += ar * bi + ai * br;
  }
  if (n % 2 == 0 && n > 1) d[n - 1] += a[n - 1] * b[n - 1];
  return Status::Ok;
}

Status magnitude(const c64* s, f64* d, int n) {
  if (Status st = vcheck(s, n); !ok(st)) return st;
  if (!d) return Status::NullPtrErr;
  for (int i = 0; i < n; ++i) d[i] = std::hypot(s[i].real(), s[i].imag());
  return Status::Ok;
}
Status phase(const c64* s, f64* d, int n) {
  if (Status st = vcheck(s, n); !ok(st)) return st;
  if (!d) return Status::NullPtrErr;
  for (int i = 0; i < n; ++i) d[i] = std::atan2(s[i].imag(), s[i].real());
  return Status::Ok;
}
Status power_spectr(const c64* s, f64* d, int n) {
  if (Status st = vcheck(s, n); !ok(st)) return st;
  if (!d) return Status::NullPtrErr;
  for (int i = 0; i < n; ++i) d[i] = s[i].real() * s[i].real() + s[i].imag() * s[i].imag();
  return Status::Ok;
}

// --- windows --------------------------------------------------------------------------------
namespace {
template <class W>
Status apply_window(f64* x, int n, W w) {
  if (Status st = vcheck(x, n); !ok(st)) return st;
  if (n == 1) return Status::Ok;  // a one-point window is 1
  const f64 m = n - 1;
  for (int k = 0; k < n; ++k) x[k] *= w(k, m);
  return Status::Ok;
}
constexpr f64 kTwoPi = 6.283185307179586476925286766559;

// Modified Bessel function of the first kind, order 0 (power series).
f64 bessel_i0(f64 x) {
  f64 sum = 1, term = 1;
  const f64 q = x * x / 4;
  for (int k = 1; k < 500; ++k) {
    term *= q / (f64(k) * f64(k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// Up to this argument the power series of I0 converges within its terms and
// stays finite; the Kaiser windows of longer frames take the logarithms.
constexpr f64 kSeriesLimit = 600;
// From this argument on the asymptotic expansion is exact to the last bit.
constexpr f64 kAsymptoticFrom = 100;

// log(I0(x)) - x for x >= kAsymptoticFrom: -log(2 pi x) / 2 plus the log of
// sum over k of ((2k - 1)!!)^2 / (k! (8x)^k).
f64 log_scaled_bessel_i0(f64 x) {
  f64 sum = 1, term = 1;
  for (int k = 1; k < 60; ++k) {
    const f64 odd = 2.0 * k - 1;
    term *= odd * odd / (8.0 * k * x);
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return std::log(sum) - 0.5 * std::log(kTwoPi * x);
}
}  // namespace

Status win_bartlett(f64* x, int n) {
  return apply_window(x, n, [](int k, f64 m) { return 1.0 - std::fabs(2.0 * k / m - 1.0); });
}
Status win_blackman_std(f64* x, int n) {
  return apply_window(x, n, [](int k, f64 m) { return 0.42 - 0.5 * std::cos(kTwoPi * k / m) + 0.08 * std::cos(2 * kTwoPi * k / m); });
}
Status win_hamming(f64* x, int n) {
  return apply_window(x, n, [](int k, f64 m) { return 0.54 - 0.46 * std::cos(kTwoPi * k / m); });
}
Status win_hann(f64* x, int n) {
  return apply_window(x, n, [](int k, f64 m) { return 0.5 - 0.5 * std::cos(kTwoPi * k / m); });
}
Status win_kaiser(f64* x, int n, f32 alpha) {
  if (!(alpha >= 0)) return Status::BadArgErr;
  const f64 half = (n - 1) / 2.0, b = alpha * half;
  if (b <= kSeriesLimit) {
    const f64 norm = bessel_i0(b);
    return apply_window(x, n, [&](int k, f64) {
      const f64 d = k - half;
      return bessel_i0(alpha * std::sqrt(std::max(0.0, half * half - d * d))) / norm;
    });
  }
  // I0(b) itself overflows: the ratio is taken as the exponent of the
  // difference of the logarithms, the large parts a - b cancelled exactly.
  const f64 scaled_b = log_scaled_bessel_i0(b);
  return apply_window(x, n, [&](int k, f64) {
    const f64 d = k - half, r = std::sqrt(std::max(0.0, half * half - d * d)), a = alpha * r;
    if (a < kAsymptoticFrom) return std::exp(std::log(bessel_i0(a)) - b - scaled_b);
    const f64 a_minus_b = -alpha * d * d / (r + half);
    return std::exp(a_minus_b + log_scaled_bessel_i0(a) - scaled_b);
  });
}

// --- FIR design ---------------------------------------------------------------------------------
namespace {
Status window_taps(f64* taps, int len, Window w) {
  switch (w) {
    case Window::Bartlett: return win_bartlett(taps, len);
    case Window::Blackman: return win_blackman_std(taps, len);
    case Window::Hamming: return win_hamming(taps, len);
    case Window::Hann: return win_hann(taps, len);
    case Window::Rectangular: return Status::Ok;
  }
  return Status::BadArgErr;
}
// Ideal lowpass impulse response of cut-off f (relative), centred.
f64 sinc_lp(f64 f, f64 t) {
  if (t == 0) return 2 * f;
  return std::sin(kTwoPi * f * t) / (M_PI * t);
}
// Gain of taps at relative frequency f.
f64 gain_at(const f64* taps, int len, f64 f) {
  const f64 c = (len - 1) / 2.0;
  f64 re = 0, im = 0;
  for (int n = 0; n < len; ++n) {
    re += taps[n] * std::cos(kTwoPi * f * (n - c));
    im += taps[n] * std::sin(kTwoPi * f * (n - c));
  }
  return std::hypot(re, im);
}
template <class H>
Status design(f64* taps, int len, Window w, bool normalize, f64 norm_freq, H h) {
  if (Status st = vcheck(taps, len); !ok(st)) return st;
  if (len < 5) return Status::SizeErr;
  const f64 c = (len - 1) / 2.0;
  for (int n = 0; n < len; ++n) taps[n] = h(n - c);
  if (Status st = window_taps(taps, len, w); !ok(st)) return st;
  if (normalize) {
    const f64 g = gain_at(taps, len, norm_freq);
    if (g > 0)
      for (int n = 0; n < len; ++n) taps[n] /= g;
  }
  return Status::Ok;
}
}  // namespace

Status fir_gen_lowpass(f64 rf, f64* taps, int len, Window w, bool normalize) {
  if (!(rf > 0 && rf < 0.5)) return Status::RangeErr;
  return design(taps, len, w, normalize, 0.0, [rf](f64 t) { return sinc_lp(rf, t); });
}
Status fir_gen_highpass(f64 rf, f64* taps, int len, Window w, bool normalize) {
  if (!(rf > 0 && rf < 0.5)) return Status::RangeErr;
  return design(taps, len, w, normalize, 0.5, [rf](f64 t) { return sinc_lp(0.5, t) - sinc_lp(rf, t); });
}
Status fir_gen_bandpass(f64 lo, f64 hi, f64* taps, int len, Window w, bool normalize) {
  if (!(lo > 0 && hi < 0.5 && lo < hi)) return Status::RangeErr;
  return design(taps, len, w, normalize, (lo + hi) / 2, [lo, hi](f64 t) { return sinc_lp(hi, t) - sinc_lp(lo, t); });
}

Status Fir::create(const f64* taps, int len, const f64* delay, std::unique_ptr<Fir>* out) {
  if (Status st = vcheck(taps, len); !ok(st)) return st;
  if (!out) return Status::NullPtrErr;
  auto f = std::make_unique<Fir>();
  f->taps_.assign(taps, taps + len);
  f->line_.assign(std::size_t(2 * len), 0.0);
  if (delay)
    for (int i = 0; i < len; ++i) f->line_[std::size_t(i)] = f->line_[std::size_t(i + len)] = delay[i];
  *out = std::move(f);
  return Status::Ok;
}

Status Fir::one(f64 in, f64* out) {
  if (!out) return Status::NullPtrErr;
  const int n = int(taps_.size());
  // newest sample at pos_; line_[pos_ .. pos_ + n) holds x[t], x[t-1], ...
  pos_ = pos_ == 0 ? n - 1 : pos_ - 1;
  line_[std::size_t(pos_)] = line_[std::size_t(pos_ + n)] = in;
  const f64* x = line_.data() + pos_;
  f64 y = 0;
  for (int k = 0; k < n; ++k) y += taps_[std::size_t(k)] * x[k];
  *out = y;
  return Status::Ok;
}

Status Fir::filter(const f64* src, f64* dst, int len) {
  if (Status st = vcheck(src, len); !ok(st)) return st;
  if (!dst) return Status::NullPtrErr;
  for (int i = 0; i < len; ++i) (void)one(src[i], dst + i);
  return Status::Ok;
}

Status BiquadCascade::create(const f64* taps, int sections, const f64* delay, std::unique_ptr<BiquadCascade>* out) {
  if (Status st = vcheck(taps, sections); !ok(st)) return st;
  if (!out) return Status::NullPtrErr;
  auto f = std::make_unique<BiquadCascade>();
  for (int s = 0; s < sections; ++s) {
    const f64* t = taps + 6 * s;
    if (t[3] == 0) return Status::DivByZeroErr;
    Section q{t[0] / t[3], t[1] / t[3], t[2] / t[3], t[4] / t[3], t[5] / t[3]};
    if (delay) {
      q.z1 = delay[2 * s];
      q.z2 = delay[2 * s + 1];
    }
    f->sections_.push_back(q);
  }
  *out = std::move(f);
  return Status::Ok;
}

namespace {
// A cascade of a fixed number of sections, their taps and states in locals
// through the whole call: the sections of one sample overlap those of the
// next, where states kept in memory (which dst may alias) tie every step to
// a store and a load.
template <std::size_t S, class Section>
void filter_cascade(Section* sections, const f64* src, f64* dst, int len) {
  f64 b0[S], b1[S], b2[S], a1[S], a2[S], z1[S], z2[S];
  for (std::size_t k = 0; k < S; ++k) {
    b0[k] = sections[k].b0, b1[k] = sections[k].b1, b2[k] = sections[k].b2;
    a1[k] = sections[k].a1, a2[k] = sections[k].a2, z1[k] = sections[k].z1, z2[k] = sections[k].z2;
  }
  for (int i = 0; i < len; ++i) {
    f64 x = src[i];
    for (std::size_t k = 0; k < S; ++k) {
      const f64 y = b0[k] * x + z1[k];
      z1[k] = b1[k] * x - a1[k] * y + z2[k];
      z2[k] = b2[k] * x - a2[k] * y;
      x = y;
    }
    dst[i] = x;
  }
  for (std::size_t k = 0; k < S; ++k) sections[k].z1 = z1[k], sections[k].z2 = z2[k];
}
}  // namespace

Status BiquadCascade::filter(const f64* src, f64* dst, int len) {
  if (Status st = vcheck(src, len); !ok(st)) return st;
  if (!dst) return Status::NullPtrErr;
  Section* s = sections_.data();
  switch (sections_.size()) {
    case 1: filter_cascade<1>(s, src, dst, len); return Status::Ok;
    case 2: filter_cascade<2>(s, src, dst, len); return Status::Ok;
    case 3: filter_cascade<3>(s, src, dst, len); return Status::Ok;
    case 4: filter_cascade<4>(s, src, dst, len); return Status::Ok;
    default: break;
  }
  // Longer cascades four sections at a time, the first pass from the source
  // and the others in place.
  const f64* from = src;
  std::size_t k = 0;
  for (; k + 4 <= sections_.size(); k += 4, from = dst) filter_cascade<4>(s + k, from, dst, len);
  switch (sections_.size() - k) {
    case 1: filter_cascade<1>(s + k, from, dst, len); break;
    case 2: filter_cascade<2>(s + k, from, dst, len); break;
    case 3: filter_cascade<3>(s + k, from, dst, len); break;
    default: break;
  }
  return Status::Ok;
}

// --- correlation -----------------------------------------------------------------------------------
Status auto_corr(const f64* x, int len, f64* d, int dst_len) {
  if (Status st = vcheck(x, len); !ok(st)) return st;
  if (Status st = vcheck(d, dst_len); !ok(st)) return st;
  for (int k = 0; k < dst_len; ++k) {
    f64 s = 0;
    for (int n = 0; n + k < len; ++n) s += x[n] * x[n + k];
    d[k] = s;
  }
  return Status::Ok;
}

Status cross_corr(const f64* a, int len1, const f64* b, int len2, f64* d, int dst_len, int low_lag) {
  if (Status st = vcheck(a, len1); !ok(st)) return st;
  if (Status st = vcheck(b, len2); !ok(st)) return st;
  if (Status st = vcheck(d, dst_len); !ok(st)) return st;
  for (int i = 0; i < dst_len; ++i) {
    const int lag = i + low_lag;
    const int m0 = std::max(0, -lag), m1 = std::min(len1, len2 - lag);
    f64 s = 0;
    for (int m = m0; m < m1; ++m) s += a[m] * b[m + lag];
    d[i] = s;
  }
  return Status::Ok;
}

Status cross_corr_lag_max(const f32* a, const f32* b, int len, int max_lag, f64* best, int* lag) {
  if (Status st = vcheck(a, len); !ok(st)) return st;
  if (!b || !best || !lag) return Status::NullPtrErr;
  if (max_lag < 0) return Status::RangeErr;
  *lag = -1;
  for (int i = 0; i <= max_lag; ++i) {
    f64 s = 0;
    for (int n = 0; n < len; ++n) s += f64(a[n]) * f64(b[n + i]);
    if (*lag < 0 || s > *best) {
      *best = s;
      *lag = i;
    }
  }
  return Status::Ok;
}

// --- conversions -------------------------------------------------------------------------------------
namespace {
// Between float formats without a scale: the conversion alone, which the
// vector unit does a register at a time (a multiply by 1 kept it from the
// audio buffers' float copies at half the speed). The same values: x * 1 is
// x in double.
template <class Ts, class Td>
PRIM_HOT void floats_convert(const Ts* __restrict s, Td* __restrict d, int len) {
  for (int i = 0; i < len; ++i) d[i] = Td(s[i]);
}
// Whether the two arrays share no byte.
template <class Ts, class Td>
bool apart(const Ts* src, const Td* dst, int len) {
  const auto s = reinterpret_cast<std::uintptr_t>(src), d = reinterpret_cast<std::uintptr_t>(dst);
  return s + sizeof(Ts) * std::size_t(len) <= d || d + sizeof(Td) * std::size_t(len) <= s;
}
}  // namespace

template <class Ts, class Td>
Status vconvert(const Ts* src, Td* dst, int len, int sf, Round mode) {
  if (Status st = vcheck(src, len); !ok(st)) return st;
  if (!dst) return Status::NullPtrErr;
  const f64 f = std::ldexp(1.0, -sf);
  if constexpr (std::is_floating_point_v<Td> && std::is_floating_point_v<Ts>) {
    if (sf == 0 && apart(src, dst, len)) {
      floats_convert(src, dst, len);
      return Status::Ok;
    }
  }
  if constexpr (std::is_floating_point_v<Td>) {
    for (int i = 0; i < len; ++i) dst[i] = Td(f64(src[i]) * f);
  } else if constexpr (std::is_floating_point_v<Ts>) {
    for (int i = 0; i < len; ++i) dst[i] = sat<Td>(round_by(f64(src[i]) * f, mode));
  } else {
    for (int i = 0; i < len; ++i) dst[i] = sat<Td>(scale_even(s64(src[i]), sf));
  }
  return Status::Ok;
}

namespace {
inline s32 load24(const u8* p) {
  const u32 v = u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16);
  return s32(v << 8) >> 8;  // sign extension
}
inline void store24(u8* p, s32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
  p[2] = u8(v >> 16);
}
constexpr s64 k24Max = (1 << 23) - 1, k24Min = -(1 << 23);
}  // namespace

Status vconvert_24s_to_32s(const u8* src, s32* dst, int len) {
  if (Status st = vcheck(src, len); !ok(st)) return st;
  if (!dst) return Status::NullPtrErr;
  for (int i = 0; i < len; ++i) dst[i] = load24(src + 3 * i);
  return Status::Ok;
}
Status vconvert_24s_to_32f(const u8* src, f32* dst, int len) {
  if (Status st = vcheck(src, len); !ok(st)) return st;
  if (!dst) return Status::NullPtrErr;
  for (int i = 0; i < len; ++i) dst[i] = f32(load24(src + 3 * i));
  return Status::Ok;
}
Status vconvert_32s_to_24s(const s32* src, u8* dst, int len, int sf) {
  if (Status st = vcheck(src, len); !ok(st)) return st;
  if (!dst) return Status::NullPtrErr;
  for (int i = 0; i < len; ++i) store24(dst + 3 * i, s32(std::clamp(scale_even(src[i], sf), k24Min, k24Max)));
  return Status::Ok;
}
Status vconvert_32f_to_24s(const f32* src, u8* dst, int len, int sf, Round mode) {
  if (Status st = vcheck(src, len); !ok(st)) return st;
  if (!dst) return Status::NullPtrErr;
  const f64 f = std::ldexp(1.0, -sf);
  for (int i = 0; i < len; ++i) {
    const f64 v = round_by(f64(src[i]) * f, mode);
    store24(dst + 3 * i, s32(v != v ? 0.0 : std::clamp(v, f64(k24Min), f64(k24Max))));
  }
  return Status::Ok;
}

namespace {
// One sample scaled, offset, rounded by M and saturated; NaN gives the offset.
template <class Td, Round M>
inline Td convert_sample(f64 x, f64 scale, f64 offset) {
  f64 v = x * scale + offset;
  if constexpr (std::is_floating_point_v<Td>) {
    return Td(v);
  } else {
    if (v != v) v = offset;
    if constexpr (M == Round::Zero)
      v = std::trunc(v);
    else if constexpr (M == Round::HalfAway)
      v = rint_away(v);
    else
      v = rint_even(v);
    return sat<Td>(v);
  }
}
// Frames of exactly C channels, each from its source.
template <class Ts, class Td, Round M, int C>
PRIM_HOT void frames_convert(const Ts* const* s, Td* __restrict d, int len, f64 scale, f64 offset) {
  const Ts* src[C];
  for (int c = 0; c < C; ++c) src[c] = s[c];
  for (int i = 0; i < len; ++i)
    for (int c = 0; c < C; ++c) d[std::size_t(i) * C + c] = convert_sample<Td, M>(f64(src[c][i]), scale, offset);
}
// One channel into frames `stride` samples apart.
template <class Ts, class Td, Round M>
PRIM_HOT void row_convert_interleave(const Ts* __restrict s, Td* __restrict d, int len, int stride, f64 scale,
                                     f64 offset) {
  for (int i = 0; i < len; ++i) d[std::size_t(i) * stride] = convert_sample<Td, M>(f64(s[i]), scale, offset);
}
template <class Ts, class Td, Round M>
void convert_interleave(const Ts* const* src, int shared, int len, Td* dst, int dst_channels, f64 scale,
                        f64 offset) {
  if (shared == dst_channels && dst_channels == 1)
    frames_convert<Ts, Td, M, 1>(src, dst, len, scale, offset);
  else if (shared == dst_channels && dst_channels == 2)
    frames_convert<Ts, Td, M, 2>(src, dst, len, scale, offset);
  else
    for (int c = 0; c < shared; ++c) row_convert_interleave<Ts, Td, M>(src[c], dst + c, len, dst_channels, scale, offset);
}
template <class Ts, class Td>
PRIM_HOT void row_convert_deinterleave(const Ts* __restrict s, Td* __restrict d, int len, int stride, f64 scale,
                                       f64 offset) {
  for (int i = 0; i < len; ++i) d[i] = Td((f64(s[std::size_t(i) * stride]) + offset) * scale);
}
// Frames of exactly two channels into two rows, the frames read once.
template <class Ts, class Td>
PRIM_HOT void frames_deinterleave2(const Ts* __restrict s, Td* __restrict a, Td* __restrict b, int len, f64 scale,
                                   f64 offset) {
  for (int i = 0; i < len; ++i) {
    a[i] = Td((f64(s[std::size_t(i) * 2]) + offset) * scale);
    b[i] = Td((f64(s[std::size_t(i) * 2 + 1]) + offset) * scale);
  }
}
}  // namespace

template <class Ts, class Td>
Status vconvert_interleave(const Ts* const* src, int src_channels, int len, Td* dst, int dst_channels, f64 scale,
                           f64 offset, Round mode) {
  if (!dst || (src_channels > 0 && !src)) return Status::NullPtrErr;
  if (len <= 0 || dst_channels <= 0 || src_channels < 0) return Status::SizeErr;
  const int shared = std::min(src_channels, dst_channels);
  for (int c = 0; c < shared; ++c)
    if (!src[c]) return Status::NullPtrErr;
  switch (mode) {
    case Round::Zero: convert_interleave<Ts, Td, Round::Zero>(src, shared, len, dst, dst_channels, scale, offset); break;
    case Round::HalfAway:
      convert_interleave<Ts, Td, Round::HalfAway>(src, shared, len, dst, dst_channels, scale, offset);
      break;
    case Round::NearEven:
      convert_interleave<Ts, Td, Round::NearEven>(src, shared, len, dst, dst_channels, scale, offset);
      break;
  }
  const Td silence = convert_sample<Td, Round::NearEven>(0.0, 0.0, offset);
  for (int c = shared; c < dst_channels; ++c)
    for (int i = 0; i < len; ++i) dst[std::size_t(i) * dst_channels + c] = silence;
  return Status::Ok;
}

template <class Ts, class Td>
Status vconvert_deinterleave(const Ts* src, int src_channels, int len, Td* const* dst, int dst_channels, f64 scale,
                             f64 offset) {
  if (!dst || !src) return Status::NullPtrErr;
  if (len <= 0 || dst_channels <= 0 || src_channels <= 0) return Status::SizeErr;
  for (int c = 0; c < dst_channels; ++c)
    if (!dst[c]) return Status::NullPtrErr;
  const int shared = std::min(src_channels, dst_channels);
  if (shared == 2 && src_channels == 2 && (dst[0] + len <= dst[1] || dst[1] + len <= dst[0]))
    frames_deinterleave2(src, dst[0], dst[1], len, scale, offset);
  else
    for (int c = 0; c < shared; ++c) row_convert_deinterleave(src + c, dst[c], len, src_channels, scale, offset);
  for (int c = shared; c < dst_channels; ++c) std::fill(dst[c], dst[c] + len, Td{});
  return Status::Ok;
}

namespace {
// d = ga a + gb b, or d += ga a + gb b.
template <bool Accumulate>
PRIM_HOT void row_mix2(const f64* __restrict a, f64 ga, const f64* __restrict b, f64 gb, f64* __restrict d, int len) {
  for (int i = 0; i < len; ++i) {
    const f64 v = ga * a[i] + gb * b[i];
    d[i] = Accumulate ? d[i] + v : v;
  }
}
}  // namespace

Status vmix(const f64* const* src, const f64* gains, int channels, f64* dst, int len) {
  if (!dst || (channels > 0 && (!src || !gains))) return Status::NullPtrErr;
  if (len <= 0 || channels < 0) return Status::SizeErr;
  for (int c = 0; c < channels; ++c)
    if (!src[c]) return Status::NullPtrErr;
  if (channels == 0) {
    std::fill(dst, dst + len, 0.0);
    return Status::Ok;
  }
  // Two channels per pass over the destination.
  for (int c = 0; c < channels; c += 2) {
    const bool pair = c + 1 < channels;
    const f64* b = pair ? src[c + 1] : src[c];
    const f64 gb = pair ? gains[c + 1] : 0.0;
    if (c == 0)
      row_mix2<false>(src[c], gains[c], b, gb, dst, len);
    else
      row_mix2<true>(src[c], gains[c], b, gb, dst, len);
  }
  return Status::Ok;
}

#define PRIM_VCONV_INTERLEAVE(T)                                                                            \
  template Status vconvert_interleave<f64, T>(const f64* const*, int, int, T*, int, f64, f64, Round);      \
  template Status vconvert_deinterleave<T, f64>(const T*, int, int, f64* const*, int, f64, f64);
PRIM_VCONV_INTERLEAVE(u8)
PRIM_VCONV_INTERLEAVE(s16)
PRIM_VCONV_INTERLEAVE(s32)
PRIM_VCONV_INTERLEAVE(f32)
PRIM_VCONV_INTERLEAVE(f64)

#define PRIM_VCONV(S, D) template Status vconvert<S, D>(const S*, D*, int, int, Round);
PRIM_VCONV(s16, s32)
PRIM_VCONV(s16, f32)
PRIM_VCONV(s16, f64)
PRIM_VCONV(s32, s16)
PRIM_VCONV(s32, f32)
PRIM_VCONV(s32, f64)
PRIM_VCONV(f32, f64)
PRIM_VCONV(f64, f32)
PRIM_VCONV(f32, u8)
PRIM_VCONV(f32, s16)
PRIM_VCONV(f32, s32)
PRIM_VCONV(f64, s16)
PRIM_VCONV(f64, s32)
PRIM_VCONV(u8, f32)

}  // namespace prim
