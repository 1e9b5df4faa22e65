#include "common/primitives/color.h"

#include "common/primitives/bgr565.h"
#include "common/primitives/detail/bins.h"
#include "common/primitives/detail/cv_bridge.h"
#include "common/primitives/detail/pixel.h"
#include "common/primitives/detail/simd3.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>

namespace prim {
namespace {

using detail::map_pixels;

template <class T>
T round_to(f32 v) {
  if constexpr (std::is_floating_point_v<T>) return T(v);
  else if constexpr (std::is_unsigned_v<T>) return sat_rint_unsigned<T>(v);
  else return sat<T>(rint_even(v));
}


// Analog YUV coefficients.
struct Yuv {
  static constexpr f32 kr = 0.299f, kg = 0.587f, kb = 0.114f;
  static constexpr f32 ku = 0.492f, kv = 0.877f;
  static constexpr f32 rv = 1.140f, gu = -0.394f, gv = -0.581f, bu = 2.032f;
};

// Studio-range YCbCr (BT.601: Y 16..235, Cb and Cr 16..240 about 128) back to
// full-range RGB, the inverse of the forward set of rgb_to_422.
struct Studio {
  static constexpr f32 y0 = 16.f;
  static constexpr f32 ky = 1.164383f;  // 255 / 219
  static constexpr f32 rv = 1.596027f, gu = -0.391762f, gv = -0.812968f, bu = 2.017232f;  // x 255 / 224
};

// A row of subsampled YCbCr to RGB or BGR pixels of DS bytes: luma every YS
// bytes, one U and V every CS bytes per pixel pair; an odd last pixel takes V
// 128 when its pair has no V (`no_last_v`). Per pixel, L = 1.164383 (Y - 16),
//   R = L + 1.596027 (V - 128), G = L - 0.391762 (U - 128) - 0.812968 (V - 128),
//   B = L + 2.017232 (U - 128)
// in float in that order, rounded to nearest (ties to even) and saturated.
// Blocks of pairs are computed into planes of R, G and B and then
// interleaved, two plain loops the compiler turns into vector code.
// (Bytes and these weights keep every value within -300..600: -277 to 534.)
inline u8 yuv_channel(f32 v) { return sat_rint_bounded<u8>(v); }

#ifdef QEV_SIMD3
// AVX2 rows: blocks of packed pixels split into planes with byte shuffles,
// computed in float in the same order as the plain loops (mul then add, no
// fused steps), rounded by the processor's mode (ties to even) and packed
// back with saturation. Each returns the pixels it did; the plain loop does
// the rest.

// Bytes through a 3 x 4 matrix, 32 pixels a step. The top clamp keeps NaN
// (min(hi, v) is v when v is NaN), the conversion turns NaN and what lies
// beyond the int range into INT_MIN, and the packs saturate to 0..255:
// sat_rint_unsigned's rules.
QEV_AVX2_KERNEL std::size_t twist_u8_avx2(const u8* s, u8* d, std::size_t npix, const f32* k) {
  __m256 m[12];
  for (int j = 0; j < 12; ++j) m[j] = _mm256_set1_ps(k[j]);
  const __m256 hi = _mm256_set1_ps(255.f);
  std::size_t i = 0;
  for (; i + 32 <= npix; i += 32) {
    __m256i p[3], o[3];
    detail::split3<1>(s + 3 * i, p);
    __m256 a[4], b[4], c[4];
    for (int g = 0; g < 4; ++g) {
      a[g] = detail::bytes_to_f32(p[0], g);
      b[g] = detail::bytes_to_f32(p[1], g);
      c[g] = detail::bytes_to_f32(p[2], g);
    }
    for (int r = 0; r < 3; ++r) {
      __m256i q[4];
      for (int g = 0; g < 4; ++g) {
        const __m256 v = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[4 * r], a[g]), _mm256_mul_ps(m[4 * r + 1], b[g])),
                                                     _mm256_mul_ps(m[4 * r + 2], c[g])),
                                       m[4 * r + 3]);
        q[g] = detail::rint_s32(_mm256_min_ps(hi, v));
      }
      o[r] = detail::s32_to_u8(q[0], q[1], q[2], q[3]);
    }
    detail::pack3<1>(o[0], o[1], o[2], d + 3 * i);
  }
  return i;
}

// 16-bit RGB to grey, 16 pixels a step: the weighted sum lies within
// 0..65536, the pack saturates it to 0..65535 (sat_rint_bounded's rules).
QEV_AVX2_KERNEL std::size_t gray_u16_avx2(const u16* s, u16* d, std::size_t npix) {
  const __m256 kr = _mm256_set1_ps(Yuv::kr), kg = _mm256_set1_ps(Yuv::kg), kb = _mm256_set1_ps(Yuv::kb);
  std::size_t i = 0;
  for (; i + 16 <= npix; i += 16) {
    __m256i p[3];
    detail::split3<2>(s + 3 * i, p);
    __m256i q[2];
    for (int g = 0; g < 2; ++g) {
      const __m256 v = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(kr, detail::words_to_f32(p[0], g)),
                                                   _mm256_mul_ps(kg, detail::words_to_f32(p[1], g))),
                                     _mm256_mul_ps(kb, detail::words_to_f32(p[2], g)));
      q[g] = detail::rint_s32(v);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), detail::words_to_u16(q[0], q[1]));
  }
  return i;
}
#endif

// n pairs of planar luma (2n) and chroma (n) into planes of R, G and B.
__attribute__((always_inline)) inline void yuv_pairs_to_planes(const u8* __restrict y, const u8* __restrict u,
                                                              const u8* __restrict v, u8* __restrict r,
                                                              u8* __restrict g, u8* __restrict b, int n) {
  for (int p = 0; p < n; ++p) {
    const f32 cu = f32(u[p]) - 128.f, cv = f32(v[p]) - 128.f;
    const f32 tr = Studio::rv * cv, tgu = Studio::gu * cu, tgv = Studio::gv * cv, tb = Studio::bu * cu;
    const f32 l0 = Studio::ky * (f32(y[2 * p]) - Studio::y0), l1 = Studio::ky * (f32(y[2 * p + 1]) - Studio::y0);
    r[2 * p] = yuv_channel(l0 + tr);
    r[2 * p + 1] = yuv_channel(l1 + tr);
    g[2 * p] = yuv_channel(l0 + tgu + tgv);
    g[2 * p + 1] = yuv_channel(l1 + tgu + tgv);
    b[2 * p] = yuv_channel(l0 + tb);
    b[2 * p + 1] = yuv_channel(l1 + tb);
  }
}

// Packed sources (YS or CS above 1) are first split into planes per block.
template <int DS, bool Bgr, int YS, int CS>
PRIM_HOT void row_yuv_pair_blocks(const u8* __restrict y, const u8* __restrict u, const u8* __restrict v,
                                  u8* __restrict d, int pairs) {
  constexpr int B = 32;
  for (int p0 = 0; p0 < pairs; p0 += B) {
    const int n = std::min(B, pairs - p0);
    u8 r[2 * B], g[2 * B], b[2 * B];
    if constexpr (YS == 1 && CS == 1) {
      yuv_pairs_to_planes(y + 2 * p0, u + p0, v + p0, r, g, b, n);
    } else {
      u8 ly[2 * B], lu[B], lv[B];
      for (int p = 0; p < n; ++p) {
        const int q = p0 + p;
        ly[2 * p] = y[2 * q * YS];
        ly[2 * p + 1] = y[(2 * q + 1) * YS];
        lu[p] = u[q * CS];
        lv[p] = v[q * CS];
      }
      yuv_pairs_to_planes(ly, lu, lv, r, g, b, n);
    }
    u8* o = d + DS * 2 * p0;
    for (int i = 0; i < 2 * n; ++i) {
      o[DS * i] = Bgr ? b[i] : r[i];
      o[DS * i + 1] = g[i];
      o[DS * i + 2] = Bgr ? r[i] : b[i];
    }
  }
}

#ifdef QEV_SIMD3
// YUV pairs to packed 3-byte pixels, 16 pairs a step; the packed 4:2:2 form
// (YS 2, CS 4: Y0 U Y1 V from y) is split with byte shuffles. Returns the
// pairs it did.
template <bool Bgr, int YS, int CS>
QEV_AVX2_KERNEL int yuv_pairs_avx2(const u8* y, const u8* u, const u8* v, u8* d, int pairs) {
  static_assert((YS == 1 && CS == 1) || (YS == 2 && CS == 4), "planar or packed 4:2:2");
  const __m256 k128 = _mm256_set1_ps(128.f), rv = _mm256_set1_ps(Studio::rv), gu = _mm256_set1_ps(Studio::gu),
               gv = _mm256_set1_ps(Studio::gv), bu = _mm256_set1_ps(Studio::bu);
  const __m256 y0 = _mm256_set1_ps(Studio::y0), ky = _mm256_set1_ps(Studio::ky);
  const __m256i split = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 5, 9, 13, 3, 7, 11, 15, 0, 2, 4, 6, 8, 10, 12,
                                         14, 1, 5, 9, 13, 3, 7, 11, 15);
  const __m256i chroma = _mm256_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15, 0, 1, 2, 3, 8, 9, 10,
                                          11, 4, 5, 6, 7, 12, 13, 14, 15);
  int p = 0;
  for (; p + 16 <= pairs; p += 16) {
    __m256i ly;
    __m128i lu, lv;
    if constexpr (YS == 1) {
      ly = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + 2 * p));
      lu = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + p));
      lv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + p));
    } else {
      const u8* q = y + 4 * p;
      const __m256i t0 = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)), split);
      const __m256i t1 = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32)), split);
      ly = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(t0, t1), 0xD8);
      __m256i uv = _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(t0, t1), 0xD8);
      uv = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(uv, chroma), 0xD8);
      lu = _mm256_castsi256_si128(uv);
      lv = _mm256_extracti128_si256(uv, 1);
    }
    // One chroma sample per pixel: each pair's value twice.
    const __m256i du = _mm256_set_m128i(_mm_unpackhi_epi8(lu, lu), _mm_unpacklo_epi8(lu, lu));
    const __m256i dv = _mm256_set_m128i(_mm_unpackhi_epi8(lv, lv), _mm_unpacklo_epi8(lv, lv));
    __m256i r[4], g[4], b[4];
    for (int k = 0; k < 4; ++k) {
      const __m256 l = _mm256_mul_ps(ky, _mm256_sub_ps(detail::bytes_to_f32(ly, k), y0));
      const __m256 cu = _mm256_sub_ps(detail::bytes_to_f32(du, k), k128);
      const __m256 cv = _mm256_sub_ps(detail::bytes_to_f32(dv, k), k128);
      r[k] = detail::rint_s32(_mm256_add_ps(l, _mm256_mul_ps(rv, cv)));
      g[k] = detail::rint_s32(_mm256_add_ps(_mm256_add_ps(l, _mm256_mul_ps(gu, cu)), _mm256_mul_ps(gv, cv)));
      b[k] = detail::rint_s32(_mm256_add_ps(l, _mm256_mul_ps(bu, cu)));
    }
    const __m256i pr = detail::s32_to_u8(r[0], r[1], r[2], r[3]);
    const __m256i pg = detail::s32_to_u8(g[0], g[1], g[2], g[3]);
    const __m256i pb = detail::s32_to_u8(b[0], b[1], b[2], b[3]);
    detail::pack3<1>(Bgr ? pb : pr, pg, Bgr ? pr : pb, d + 6 * p);
  }
  return p;
}
#endif

template <int DS, bool Bgr, int YS, int CS>
inline void row_yuv_pairs(const u8* y, const u8* u, const u8* v, u8* d, int width, bool no_last_v) {
  const int pairs = width / 2;
  int done = 0;
#ifdef QEV_SIMD3
  if constexpr (DS == 3)
    if (detail::avx2()) done = yuv_pairs_avx2<Bgr, YS, CS>(y, u, v, d, pairs);
#endif
  row_yuv_pair_blocks<DS, Bgr, YS, CS>(y + 2 * done * YS, u + done * CS, v + done * CS, d + 2 * done * DS,
                                       pairs - done);
  if (width % 2 == 0) return;
  const int x = width - 1;
  const f32 cu = f32(u[pairs * CS]) - 128.f, cv = no_last_v ? 0.f : f32(v[pairs * CS]) - 128.f;
  const f32 luma = Studio::ky * (f32(y[x * YS]) - Studio::y0);
  const u8 r = yuv_channel(luma + Studio::rv * cv);
  const u8 g = yuv_channel(luma + Studio::gu * cu + Studio::gv * cv);
  const u8 b = yuv_channel(luma + Studio::bu * cu);
  u8* o = d + DS * x;
  o[0] = Bgr ? b : r;
  o[1] = g;
  o[2] = Bgr ? r : b;
}

inline void yuv_pixel_to_rgb(f32 y, f32 u, f32 v, u8* d) {
  u -= 128.f;
  v -= 128.f;
  d[0] = sat<u8>(rint_even(y + Yuv::rv * v));
  d[1] = sat<u8>(rint_even(y + Yuv::gu * u + Yuv::gv * v));
  d[2] = sat<u8>(rint_even(y + Yuv::bu * u));
}

// 8-bit grey of S-channel pixels, red first or blue first: the one grey rule
// (grey_rule.h), which OpenCV's conversion computes exactly (the tests check
// it over every colour).
template <int S>
Status grey_u8(CView<u8> src, View<u8> dst, Size roi, bool blueFirst) {
  if (Status st = check_views(roi, S, src); !ok(st)) return st;
  if (Status st = check_views(roi, 1, dst); !ok(st)) return st;
  const int code = blueFirst ? (S == 3 ? cv::COLOR_BGR2GRAY : cv::COLOR_BGRA2GRAY)
                             : (S == 3 ? cv::COLOR_RGB2GRAY : cv::COLOR_RGBA2GRAY);
  return detail::cv_call(detail::as_mat(dst, roi, 1),
                         [&](cv::Mat& out) { cv::cvtColor(detail::as_mat(src, roi, S), out, code); });
}

}  // namespace

template <class T, Ch L>
Status rgb_to_gray(CView<T> src, View<T> dst, Size roi) {
  constexpr int S = stride_of(L);
  if constexpr (std::is_same_v<T, u8>) {
    return grey_u8<S>(src, dst, roi, false);
  } else {
    const auto pixel = [](const T* s, T* d) {
      const f32 v = Yuv::kr * f32(s[0]) + Yuv::kg * f32(s[1]) + Yuv::kb * f32(s[2]);
      // 16u samples and these positive weights keep v within 0..65536.
      if constexpr (std::is_same_v<T, u16>) *d = sat_rint_bounded<u16>(v);
      else *d = round_to<T>(v);
    };
#ifdef QEV_SIMD3
    if constexpr (std::is_same_v<T, u16> && S == 3)
      if (detail::avx2()) return detail::map_pixel_blocks<S, 1>(src, dst, roi, gray_u16_avx2, pixel);
#endif
    return map_pixels<S, 1>(src, dst, roi, pixel);
  }
}

template <class T, Ch L>
Status bgr_to_gray(CView<T> src, View<T> dst, Size roi) {
  constexpr int S = stride_of(L);
  if constexpr (std::is_same_v<T, u8>) {
    return grey_u8<S>(src, dst, roi, true);
  } else {
    static constexpr f32 kWeights[3] = {0.114f, 0.587f, 0.299f};
    return color_to_gray<T, L>(src, dst, roi, kWeights);
  }
}

template <class T, Ch L>
Status color_to_gray(CView<T> src, View<T> dst, Size roi, const f32 w[3]) {
  if (w == nullptr) return Status::NullPtrErr;
  constexpr int S = stride_of(L);
  const f32 w0 = w[0], w1 = w[1], w2 = w[2];
  return map_pixels<S, 1>(src, dst, roi, [=](const T* s, T* d) {
    *d = round_to<T>(w0 * f32(s[0]) + w1 * f32(s[1]) + w2 * f32(s[2]));
  });
}

template <class T, Ch L>
Status color_twist(CView<T> src, View<T> dst, Size roi, const f32 m[3][4]) {
  if (m == nullptr) return Status::NullPtrErr;
  constexpr int S = stride_of(L);
  f32 k[12];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) k[r * 4 + c] = m[r][c];
  const auto pixel = [k](const T* s, T* d) {
    const f32 a = f32(s[0]), b = f32(s[1]), c = f32(s[2]);
    const T r0 = round_to<T>(k[0] * a + k[1] * b + k[2] * c + k[3]);
    const T r1 = round_to<T>(k[4] * a + k[5] * b + k[6] * c + k[7]);
    const T r2 = round_to<T>(k[8] * a + k[9] * b + k[10] * c + k[11]);
    d[0] = r0;
    d[1] = r1;
    d[2] = r2;
  };
#ifdef QEV_SIMD3
  if constexpr (std::is_same_v<T, u8> && L == Ch::C3)
    if (detail::avx2())
      return detail::map_pixel_blocks<S, S>(
          src, dst, roi, [&k](const u8* s, u8* d, std::size_t n) { return twist_u8_avx2(s, d, n, k); }, pixel);
#endif
  return map_pixels<S, S>(src, dst, roi, pixel);
}

template <Ch L>
Status rgb_to_yuv(CView<u8> src, View<u8> dst, Size roi) {
  constexpr int S = stride_of(L);
  return map_pixels<S, S>(src, dst, roi, [](const u8* s, u8* d) {
    const f32 r = s[0], g = s[1], b = s[2];
    const f32 y = Yuv::kr * r + Yuv::kg * g + Yuv::kb * b;
    const u8 u = sat<u8>(rint_even(Yuv::ku * (b - y) + 128.f));
    const u8 v = sat<u8>(rint_even(Yuv::kv * (r - y) + 128.f));
    d[0] = sat<u8>(rint_even(y));
    d[1] = u;
    d[2] = v;
  });
}

template <Ch L>
Status yuv_to_rgb(CView<u8> src, View<u8> dst, Size roi) {
  constexpr int S = stride_of(L);
  return map_pixels<S, S>(src, dst, roi, [](const u8* s, u8* d) {
    u8 out[3];
    yuv_pixel_to_rgb(s[0], s[1], s[2], out);
    d[0] = out[0];
    d[1] = out[1];
    d[2] = out[2];
  });
}

namespace {
// One pixel of the 8-bit HSV conversion (hue on 0..255 for a full turn), on
// the samples as floats: every step is exact up to the two divisions.
inline void hsv8_pixel(f32 r, f32 g, f32 b, u8& hue, u8& sat_out, u8& value) {
  const f32 mx = std::max(r, std::max(g, b));
  const f32 mn = std::min(r, std::min(g, b));
  const f32 delta = mx - mn;
  // Hue in sixths: segment offset plus the signed difference over delta.
  const f32 num = mx == r ? g - b : (mx == g ? b - r : r - g);
  const f32 seg = mx == r ? 0.f : (mx == g ? 2.f : 4.f);
  const f32 inv = 1.f / std::max(delta, 1.f);  // num is 0 when delta is
  f32 h = (seg + num * inv) * (255.f / 6.f);
  h = h < 0.f ? h + 255.f : h;
  const f32 sat_v = delta * 255.f / std::max(mx, 1.f);
  hue = u8(std::min(rint_even(h), 255.f));
  sat_out = u8(rint_even(sat_v));
  value = u8(mx);
}

// Blocks of pixels are split into planes, converted plane-wise (which the
// compiler turns into vector code) and interleaved again. Each block is read
// whole before it is written, so the source may be the destination.
// R0 is the place of red in a source pixel (0 for RGB, 2 for BGR), blue at
// the other end: BGR is converted in the same single pass.
template <int S, int R0>
PRIM_HOT void row_rgb_to_hsv(const u8* s, u8* d, std::size_t npix) {
  constexpr int B0 = 2 - R0;
  constexpr std::size_t B = 32;
  std::size_t i = 0;
  for (; i + B <= npix; i += B) {
    f32 r[B], g[B], b[B];
    u8 h[B], sa[B], v[B];
    const u8* p = s + i * S;
    for (std::size_t j = 0; j < B; ++j) {
      r[j] = p[j * S + R0];
      g[j] = p[j * S + 1];
      b[j] = p[j * S + B0];
    }
    for (std::size_t j = 0; j < B; ++j) hsv8_pixel(r[j], g[j], b[j], h[j], sa[j], v[j]);
    u8* q = d + i * S;
    for (std::size_t j = 0; j < B; ++j) {
      q[j * S] = h[j];
      q[j * S + 1] = sa[j];
      q[j * S + 2] = v[j];
    }
  }
  for (; i < npix; ++i) {
    const u8* p = s + i * S;
    hsv8_pixel(p[R0], p[1], p[B0], d[i * S], d[i * S + 1], d[i * S + 2]);
  }
}

template <int S, int R0>
Status to_hsv(CView<u8> src, View<u8> dst, Size roi) {
  if (Status st = check_views(roi, S, src); !ok(st)) return st;
  if (Status st = check_views(roi, S, dst); !ok(st)) return st;
  for_rows(roi.height, 32, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) row_rgb_to_hsv<S, R0>(src.row(y), dst.row(y), std::size_t(roi.width));
  });
  return Status::Ok;
}
}  // namespace

template <Ch L>
Status rgb_to_hsv(CView<u8> src, View<u8> dst, Size roi) {
  return to_hsv<stride_of(L), 0>(src, dst, roi);
}

template <Ch L>
Status bgr_to_hsv(CView<u8> src, View<u8> dst, Size roi) {
  return to_hsv<stride_of(L), 2>(src, dst, roi);
}

template <Ch L>
Status hsv_to_rgb(CView<u8> src, View<u8> dst, Size roi) {
  constexpr int S = stride_of(L);
  return map_pixels<S, S>(src, dst, roi, [](const u8* s, u8* d) {
    const f32 v = s[2];
    const f32 sat_f = f32(s[1]) / 255.f;
    f32 h = f32(s[0]) * (6.f / 255.f);  // 0..6
    if (h >= 6.f) h = 0.f;
    const int i = int(h);
    const f32 f = h - f32(i);
    const f32 p = v * (1.f - sat_f), q = v * (1.f - sat_f * f), t = v * (1.f - sat_f * (1.f - f));
    f32 r, g, b;
    switch (i) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
    d[0] = sat<u8>(rint_even(r));
    d[1] = sat<u8>(rint_even(g));
    d[2] = sat<u8>(rint_even(b));
  });
}

Status bgr_to_bgr565(CView<u8> src, View<u16> dst, Size roi) {
  return map_pixels<3, 1>(src, dst, roi, [](const u8* s, u16* d) { *d = pack_bgr565(s); });
}
Status bgr565_to_bgr(CView<u16> src, View<u8> dst, Size roi) {
  return map_pixels<1, 3>(src, dst, roi, [](const u16* s, u8* d) { unpack_bgr565(*s, d); });
}

template <Ch L>
Status lut(CView<f32> src, View<f32> dst, Size roi, const f32* const values[], const f32* const levels[],
           const int n_levels[]) {
  constexpr int S = stride_of(L), W = work_of(L);
  if (!values || !levels || !n_levels) return Status::NullPtrErr;
  for (int c = 0; c < W; ++c) {
    if (!values[c] || !levels[c]) return Status::NullPtrErr;
    if (n_levels[c] < 2) return Status::BadArgErr;
    for (int k = 1; k < n_levels[c]; ++k)
      if (!(levels[c][k] > levels[c][k - 1])) return Status::BadArgErr;
  }
  std::array<detail::BinFinder<f32>, 4> finders;
  std::array<detail::Bins<f32>, 4> bins;
  for (int c = 0; c < W; ++c) {
    finders[std::size_t(c)] = detail::BinFinder<f32>(levels[c], n_levels[c]);
    bins[std::size_t(c)] = finders[std::size_t(c)].bins();
  }
  return map_pixels<S, S>(src, dst, roi, [bins, values](const f32* s, f32* d) {
    for (int c = 0; c < W; ++c) {
      const int k = bins[std::size_t(c)].bin(s[c]);
      d[c] = k < 0 ? s[c] : values[c][k];
    }
  });
}

// --- 4:2:2 / 4:2:0 -------------------------------------------------------------
Status swap_422(CView<u8> src, View<u8> dst, Size roi) {
  return map_pixels<2, 2>(src, dst, roi, [](const u8* s, u8* d) {
    const u8 a = s[0], b = s[1];
    d[0] = b;
    d[1] = a;
  });
}

Status yuyv_to_planes(CView<u8> src, View<u8> y, View<u8> u, View<u8> v, Size roi) {
  if (Status st = check_views(roi, 2, src); !ok(st)) return st;
  if (Status st = check_views(roi, 1, y); !ok(st)) return st;
  if (!u.ptr || !v.ptr) return Status::NullPtrErr;
  const int pairs = roi.width / 2;
  for (int r = 0; r < roi.height; ++r) {
    const u8* s = src.row(r);
    u8* py = y.row(r);
    u8* pu = u.row(r);
    u8* pv = v.row(r);
    for (int x = 0; x < roi.width; ++x) py[x] = s[2 * x];
    for (int p = 0; p < pairs; ++p) {
      pu[p] = s[4 * p + 1];
      pv[p] = s[4 * p + 3];
    }
  }
  return Status::Ok;
}

namespace {
struct YCbCr {
  f32 y, cb, cr;
};
inline YCbCr studio(f32 r, f32 g, f32 b) {
  return {16.f + 0.257f * r + 0.504f * g + 0.098f * b, 128.f - 0.148f * r - 0.291f * g + 0.439f * b,
          128.f + 0.439f * r - 0.368f * g - 0.071f * b};
}
}  // namespace

template <Ch L>
Status rgb_to_422(CView<u8> src, View<u8> dst, Size roi, RgbOrder order, Packed422 packing) {
  constexpr int S = stride_of(L);
  if (Status st = check_views(roi, S, src); !ok(st)) return st;
  if (Status st = check_views(roi, 2, dst); !ok(st)) return st;
  const int ri = order == RgbOrder::Rgb ? 0 : 2, bi = 2 - ri;
  const int yo = packing == Packed422::Yuyv ? 0 : 1, co = 1 - yo;
  for_rows(roi.height, 32, [&](int y0, int y1) {
    for (int r = y0; r < y1; ++r) {
      const u8* s = src.row(r);
      u8* d = dst.row(r);
      for (int x = 0; x < roi.width; x += 2) {
        const u8* p0 = s + x * S;
        const u8* p1 = x + 1 < roi.width ? p0 + S : p0;
        const YCbCr a = studio(p0[ri], p0[1], p0[bi]), b = studio(p1[ri], p1[1], p1[bi]);
        d[2 * x + yo] = sat<u8>(rint_even(a.y));
        d[2 * x + co] = sat<u8>(rint_even(0.5f * (a.cb + b.cb)));
        if (x + 1 < roi.width) {
          d[2 * x + 2 + yo] = sat<u8>(rint_even(b.y));
          d[2 * x + 2 + co] = sat<u8>(rint_even(0.5f * (a.cr + b.cr)));
        }
      }
    }
  });
  return Status::Ok;
}

namespace {
template <bool Bgr>
Status yuv422_to(CView<u8> src, View<u8> dst, Size roi) {
  if (Status st = check_views(roi, 2, src); !ok(st)) return st;
  if (Status st = check_views(roi, 3, dst); !ok(st)) return st;
  for_rows(
      roi.height, 32,
      [&](int y0, int y1) {
        for (int r = y0; r < y1; ++r) {
          const u8* s = src.row(r);
          row_yuv_pairs<3, Bgr, 2, 4>(s, s + 1, s + 3, dst.row(r), roi.width, true);
        }
      },
      roi.width);
  return Status::Ok;
}
}  // namespace

Status yuv422_to_rgb(CView<u8> src, View<u8> dst, Size roi) { return yuv422_to<false>(src, dst, roi); }
Status yuv422_to_bgr(CView<u8> src, View<u8> dst, Size roi) { return yuv422_to<true>(src, dst, roi); }

namespace {
template <int DS, bool Bgr>
Status yuv420_to(const u8* const planes[3], const int steps[3], View<u8> dst, Size roi) {
  if (!planes || !steps || !planes[0] || !planes[1] || !planes[2]) return Status::NullPtrErr;
  if (Status st = check_views(roi, DS, dst); !ok(st)) return st;
  if (steps[0] < roi.width || steps[1] <= 0 || steps[2] <= 0) return Status::StepErr;
  for_rows(
      roi.height, 32,
      [&](int y0, int y1) {
        for (int r = y0; r < y1; ++r) {
          const u8* py = planes[0] + std::ptrdiff_t(r) * steps[0];
          const u8* pu = planes[1] + std::ptrdiff_t(r / 2) * steps[1];
          const u8* pv = planes[2] + std::ptrdiff_t(r / 2) * steps[2];
          row_yuv_pairs<DS, Bgr, 1, 1>(py, pu, pv, dst.row(r), roi.width, false);
        }
      },
      roi.width);
  return Status::Ok;
}
}  // namespace

Status yuv420_to_bgr(const u8* const planes[3], const int steps[3], View<u8> dst, Size roi) {
  return yuv420_to<3, true>(planes, steps, dst, roi);
}
Status yuv420_to_rgb_ac4(const u8* const planes[3], const int steps[3], View<u8> dst, Size roi) {
  return yuv420_to<4, false>(planes, steps, dst, roi);
}

Status rgb_to_yuv420(CView<u8> src, u8* const planes[3], const int steps[3], Size roi, RgbOrder order) {
  if (Status st = check_views(roi, 3, src); !ok(st)) return st;
  if (!planes[0] || !planes[1] || !planes[2]) return Status::NullPtrErr;
  if (roi.width % 2 != 0 || roi.height % 2 != 0) return Status::SizeErr;
  const int ri = order == RgbOrder::Rgb ? 0 : 2, bi = 2 - ri;
  for_rows(roi.height / 2, 16, [&](int y0, int y1) {
    for (int r = y0; r < y1; ++r) {
      const u8* rows[2] = {src.row(2 * r), src.row(2 * r + 1)};
      u8* luma[2] = {planes[0] + std::ptrdiff_t(2 * r) * steps[0], planes[0] + std::ptrdiff_t(2 * r + 1) * steps[0]};
      u8* u = planes[1] + std::ptrdiff_t(r) * steps[1];
      u8* v = planes[2] + std::ptrdiff_t(r) * steps[2];
      for (int x = 0; x < roi.width; x += 2) {
        f32 cb = 0.f, cr = 0.f;
        for (int k = 0; k < 4; ++k) {
          const u8* p = rows[k / 2] + (x + k % 2) * 3;
          const YCbCr c = studio(p[ri], p[1], p[bi]);
          luma[k / 2][x + k % 2] = sat<u8>(rint_even(c.y));
          cb += c.cb;
          cr += c.cr;
        }
        u[x / 2] = sat<u8>(rint_even(0.25f * cb));
        v[x / 2] = sat<u8>(rint_even(0.25f * cr));
      }
    }
  });
  return Status::Ok;
}

#define PRIM_GRAY(T)                                                                     \
  template Status rgb_to_gray<T, Ch::C3>(CView<T>, View<T>, Size);                       \
  template Status rgb_to_gray<T, Ch::AC4>(CView<T>, View<T>, Size);                      \
  template Status bgr_to_gray<T, Ch::C3>(CView<T>, View<T>, Size);                       \
  template Status bgr_to_gray<T, Ch::AC4>(CView<T>, View<T>, Size);                      \
  template Status color_to_gray<T, Ch::C3>(CView<T>, View<T>, Size, const f32*);         \
  template Status color_to_gray<T, Ch::AC4>(CView<T>, View<T>, Size, const f32*);        \
  template Status color_twist<T, Ch::C3>(CView<T>, View<T>, Size, const f32 (*)[4]);     \
  template Status color_twist<T, Ch::AC4>(CView<T>, View<T>, Size, const f32 (*)[4]);
PRIM_GRAY(u8)
PRIM_GRAY(u16)
PRIM_GRAY(s16)
PRIM_GRAY(f32)
#define PRIM_COLOR_L(L)                                          \
  template Status rgb_to_yuv<L>(CView<u8>, View<u8>, Size);      \
  template Status yuv_to_rgb<L>(CView<u8>, View<u8>, Size);      \
  template Status rgb_to_hsv<L>(CView<u8>, View<u8>, Size);      \
  template Status bgr_to_hsv<L>(CView<u8>, View<u8>, Size);      \
  template Status hsv_to_rgb<L>(CView<u8>, View<u8>, Size);      \
  template Status rgb_to_422<L>(CView<u8>, View<u8>, Size, RgbOrder, Packed422);
PRIM_COLOR_L(Ch::C3)
PRIM_COLOR_L(Ch::AC4)
template Status lut<Ch::C1>(CView<f32>, View<f32>, Size, const f32* const[], const f32* const[], const int[]);
template Status lut<Ch::C3>(CView<f32>, View<f32>, Size, const f32* const[], const f32* const[], const int[]);
template Status lut<Ch::C4>(CView<f32>, View<f32>, Size, const f32* const[], const f32* const[], const int[]);
template Status lut<Ch::AC4>(CView<f32>, View<f32>, Size, const f32* const[], const f32* const[], const int[]);

}  // namespace prim
