#pragma once
// Signal primitives on double vectors: real FFT in the packed layout, spectra,
// windows, FIR design and filtering, biquad IIR cascades, correlations, and
// sample-format conversions with scale factors and rounding modes.

#include "common/primitives/core.h"

#include <complex>
#include <memory>
#include <vector>

namespace prim {

using c64 = std::complex<f64>;

// srcdst[i] += src[i]
Status vadd(const c64* src, c64* srcdst, int len);

// --- FFT ----------------------------------------------------------------------
// Normalisation flags.
enum class FftNorm { DivFwdByN = 1, DivInvByN = 2, DivBySqrtN = 4, NoReScale = 8 };

// Real FFT of 2^order points. Packed layout of N = 2^order reals:
// R0, R1, I1, R2, I2, ..., R(N/2-1), I(N/2-1), R(N/2) (for N = 1: R0; N = 2: R0, R1).
class RealFft {
 public:
  // order 0..27.
  static Status create(int order, FftNorm norm, Hint hint, std::unique_ptr<RealFft>* out);
  ~RealFft();
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  int size() const { return n_; }
  // src and dst may be the same buffer.
  Status forward(const f64* src, f64* dst) const;
  Status inverse(const f64* src, f64* dst) const;
  // Work buffer the transforms need (none: it is held by the object).
  static int buffer_size() { return 0; }
  // How many sizes (and kinds of plan) the process has planned: a transform
  // of a size planned already shares its plans and measures nothing.
  static int plans_made();

 private:
  RealFft() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int n_ = 0;
  FftNorm norm_ = FftNorm::NoReScale;
};

// Packed spectrum of n reals -> the n complex values of the full (conjugate symmetric) spectrum.
Status conj_pack(const f64* pack, c64* dst, int n);
// Complex product of two packed spectra.
Status mul_pack(const f64* a, const f64* b, f64* dst, int n);
Status mul_pack(const f64* src, f64* srcdst, int n);
// srcdst += a * b, complex products of two packed spectra.
Status add_mul_pack(const f64* a, const f64* b, f64* srcdst, int n);
Status magnitude(const c64* src, f64* dst, int n);
// atan2(im, re) in (-pi, pi].
Status phase(const c64* src, f64* dst, int n);
Status power_spectr(const c64* src, f64* dst, int n);

// --- windows, applied in place (multiply) -----------------------------------
Status win_bartlett(f64* srcdst, int n);
Status win_blackman_std(f64* srcdst, int n);  // 0.42 - 0.5 cos(2 pi k / (N-1)) + 0.08 cos(4 pi k / (N-1))
Status win_hamming(f64* srcdst, int n);
Status win_hann(f64* srcdst, int n);
// I0(alpha sqrt(((N-1)/2)^2 - (k - (N-1)/2)^2)) / I0(alpha (N-1)/2)
Status win_kaiser(f64* srcdst, int n, f32 alpha);

// --- FIR -------------------------------------------------------------------------
enum class Window { Bartlett = 0, Blackman = 1, Hamming = 2, Hann = 3, Rectangular = 4 };
// Windowed-sinc designs; frequencies relative to the sampling rate (0 .. 0.5).
// Normalised designs have unit gain at 0 (lowpass), at 0.5 (highpass) or at
// the band centre (bandpass).
Status fir_gen_lowpass(f64 rfreq, f64* taps, int len, Window w, bool normalize);
Status fir_gen_highpass(f64 rfreq, f64* taps, int len, Window w, bool normalize);
Status fir_gen_bandpass(f64 rlow, f64 rhigh, f64* taps, int len, Window w, bool normalize);

// Direct-form FIR with its delay line (zero at start unless given).
class Fir {
 public:
  static Status create(const f64* taps, int len, const f64* delay, std::unique_ptr<Fir>* out);
  // Pushes one sample, returns one output.
  Status one(f64 in, f64* out);
  Status filter(const f64* src, f64* dst, int len);

 private:
  std::vector<f64> taps_, line_;  // line_ holds 2 * len values: a mirrored ring
  int pos_ = 0;
};

// Cascade of biquads; taps per section: b0, b1, b2, a0, a1, a2 (a0 != 0).
// The history carries over from one call to the next.
class BiquadCascade {
 public:
  static Status create(const f64* taps, int sections, const f64* delay, std::unique_ptr<BiquadCascade>* out);
  Status filter(const f64* src, f64* dst, int len);

 private:
  struct Section {
    f64 b0, b1, b2, a1, a2;  // normalised by a0
    f64 z1 = 0, z2 = 0;      // transposed direct form II state
  };
  std::vector<Section> sections_;
};

// --- correlation -------------------------------------------------------------------
// dst[k] = sum_n x[n] x[n + k], k < dst_len (unnormalised).
Status auto_corr(const f64* src, int len, f64* dst, int dst_len);
// dst[i] = sum_{m < len1} a[m] b[m + i + low_lag], b = 0 outside 0..len2-1.
Status cross_corr(const f64* a, int len1, const f64* b, int len2, f64* dst, int dst_len, int low_lag);
// Largest of sum_{n < len} a[n] b[n + i] over i = 0..max_lag (b holds len + max_lag
// values) and the first i where it occurs.
Status cross_corr_lag_max(const f32* a, const f32* b, int len, int max_lag, f64* best, int* lag);

// --- conversions ---------------------------------------------------------------------
// Packed 24-bit little-endian signed samples, 3 bytes each.
// Integer -> float: x * 2^-sf. Float -> integer: x * 2^-sf rounded by `mode`
// and saturated. Integer -> integer: x * 2^-sf rounded to nearest even.
template <class Ts, class Td>
Status vconvert(const Ts* src, Td* dst, int len, int sf = 0, Round mode = Round::NearEven);
// A weighted sum of channels: dst[i] = sum over c of gains[c] * src[c][i]
// (0 for no channels).
Status vmix(const f64* const* src, const f64* gains, int channels, f64* dst, int len);

// Planar channels to interleaved frames, converted on the way:
// dst[i * dst_channels + c] = src[c][i] * scale + offset, rounded by `mode`
// and saturated for integer destinations. Channels from src_channels on take
// the offset (silence); a NaN sample gives the offset too (a float
// destination keeps it). src_channels may be 0 (src unused).
template <class Ts, class Td>
Status vconvert_interleave(const Ts* const* src, int src_channels, int len, Td* dst, int dst_channels, f64 scale,
                           f64 offset, Round mode);
// Interleaved frames to planar channels: dst[c][i] = (src[i * src_channels + c]
// + offset) * scale for c below both counts; further destination channels
// become 0.
template <class Ts, class Td>
Status vconvert_deinterleave(const Ts* src, int src_channels, int len, Td* const* dst, int dst_channels, f64 scale,
                             f64 offset);
Status vconvert_24s_to_32s(const u8* src, s32* dst, int len);
Status vconvert_24s_to_32f(const u8* src, f32* dst, int len);  // sample values, not normalised
Status vconvert_32s_to_24s(const s32* src, u8* dst, int len, int sf);
Status vconvert_32f_to_24s(const f32* src, u8* dst, int len, int sf, Round mode = Round::NearEven);

}  // namespace prim
