#include "common/primitives/color.h"

#include "common/primitives/detail/cv_bridge.h"
#include "common/primitives/detail/pixel.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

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

// A row of subsampled YUV to RGB or BGR pixels of DS bytes: luma every YS
// bytes, one U and V every CS bytes per pixel pair; an odd last pixel takes V
// 128 when its pair has no V (`no_last_v`). Per pixel
//   R = Y + 1.140 (V - 128), G = Y - 0.394 (U - 128) - 0.581 (V - 128),
//   B = Y + 2.032 (U - 128)
// in float in that order, rounded to nearest (ties to even) and saturated.
// Blocks of pairs are computed into planes of R, G and B and then
// interleaved, two plain loops the compiler turns into vector code.
// (Bytes and these weights keep every value within -300..600.)
inline u8 yuv_channel(f32 v) { return sat_rint_bounded<u8>(v); }

// n pairs of planar luma (2n) and chroma (n) into planes of R, G and B.
__attribute__((always_inline)) inline void yuv_pairs_to_planes(const u8* __restrict y, const u8* __restrict u,
                                                              const u8* __restrict v, u8* __restrict r,
                                                              u8* __restrict g, u8* __restrict b, int n) {
  for (int p = 0; p < n; ++p) {
    const f32 cu = f32(u[p]) - 128.f, cv = f32(v[p]) - 128.f;
    const f32 tr = Yuv::rv * cv, tgu = Yuv::gu * cu, tgv = Yuv::gv * cv, tb = Yuv::bu * cu;
    const f32 l0 = f32(y[2 * p]), l1 = f32(y[2 * p + 1]);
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

template <int DS, bool Bgr, int YS, int CS>
inline void row_yuv_pairs(const u8* y, const u8* u, const u8* v, u8* d, int width, bool no_last_v) {
  const int pairs = width / 2;
  row_yuv_pair_blocks<DS, Bgr, YS, CS>(y, u, v, d, pairs);
  if (width % 2 == 0) return;
  const int x = width - 1;
  const f32 cu = f32(u[pairs * CS]) - 128.f, cv = no_last_v ? 0.f : f32(v[pairs * CS]) - 128.f;
  const f32 luma = f32(y[x * YS]);
  const u8 r = yuv_channel(luma + Yuv::rv * cv);
  const u8 g = yuv_channel(luma + Yuv::gu * cu + Yuv::gv * cv);
  const u8 b = yuv_channel(luma + Yuv::bu * cu);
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

}  // namespace

template <class T, Ch L>
Status rgb_to_gray(CView<T> src, View<T> dst, Size roi) {
  constexpr int S = stride_of(L);
  if constexpr (std::is_same_v<T, u8>) {
    // 8-bit: the weights in 14-bit fixed point, rounded (within 0.52 of the exact weighting).
    if (Status st = check_views(roi, S, src); !ok(st)) return st;
    if (Status st = check_views(roi, 1, dst); !ok(st)) return st;
    return detail::cv_call(detail::as_mat(dst, roi, 1), [&](cv::Mat& out) {
      cv::cvtColor(detail::as_mat(src, roi, S), out, S == 3 ? cv::COLOR_RGB2GRAY : cv::COLOR_RGBA2GRAY);
    });
  } else {
    return map_pixels<S, 1>(src, dst, roi, [](const T* s, T* d) {
      const f32 v = Yuv::kr * f32(s[0]) + Yuv::kg * f32(s[1]) + Yuv::kb * f32(s[2]);
      // 16u samples and these positive weights keep v within 0..65536.
      if constexpr (std::is_same_v<T, u16>) *d = sat_rint_bounded<u16>(v);
      else *d = round_to<T>(v);
    });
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
  return map_pixels<S, S>(src, dst, roi, [k](const T* s, T* d) {
    const f32 a = f32(s[0]), b = f32(s[1]), c = f32(s[2]);
    const T r0 = round_to<T>(k[0] * a + k[1] * b + k[2] * c + k[3]);
    const T r1 = round_to<T>(k[4] * a + k[5] * b + k[6] * c + k[7]);
    const T r2 = round_to<T>(k[8] * a + k[9] * b + k[10] * c + k[11]);
    d[0] = r0;
    d[1] = r1;
    d[2] = r2;
  });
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
template <int S>
PRIM_HOT void row_rgb_to_hsv(const u8* s, u8* d, std::size_t npix) {
  constexpr std::size_t B = 32;
  std::size_t i = 0;
  for (; i + B <= npix; i += B) {
    f32 r[B], g[B], b[B];
    u8 h[B], sa[B], v[B];
    const u8* p = s + i * S;
    for (std::size_t j = 0; j < B; ++j) {
      r[j] = p[j * S];
      g[j] = p[j * S + 1];
      b[j] = p[j * S + 2];
    }
    for (std::size_t j = 0; j < B; ++j) hsv8_pixel(r[j], g[j], b[j], h[j], sa[j], v[j]);
    u8* q = d + i * S;
    for (std::size_t j = 0; j < B; ++j) {
      q[j * S] = h[j];
      q[j * S + 1] = sa[j];
      q[j * S + 2] = v[j];
    }
  }
  for (; i < npix; ++i) hsv8_pixel(s[i * S], s[i * S + 1], s[i * S + 2], d[i * S], d[i * S + 1], d[i * S + 2]);
}
}  // namespace

template <Ch L>
Status rgb_to_hsv(CView<u8> src, View<u8> dst, Size roi) {
  constexpr int S = stride_of(L);
  if (Status st = check_views(roi, S, src); !ok(st)) return st;
  if (Status st = check_views(roi, S, dst); !ok(st)) return st;
  for_rows(roi.height, 32, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) row_rgb_to_hsv<S>(src.row(y), dst.row(y), std::size_t(roi.width));
  });
  return Status::Ok;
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
  return map_pixels<3, 1>(src, dst, roi, [](const u8* s, u16* d) {
    *d = u16((s[0] >> 3) | ((s[1] >> 2) << 5) | ((s[2] >> 3) << 11));
  });
}
Status bgr565_to_bgr(CView<u16> src, View<u8> dst, Size roi) {
  return map_pixels<1, 3>(src, dst, roi, [](const u16* s, u8* d) {
    const u32 v = *s;
    const u32 b = v & 31, g = (v >> 5) & 63, r = v >> 11;
    d[0] = u8((b << 3) | (b >> 2));
    d[1] = u8((g << 2) | (g >> 4));
    d[2] = u8((r << 3) | (r >> 2));
  });
}

namespace {
// Index of the interval [lv[k], lv[k+1]) holding x, or -1.
inline int level_of(f32 x, const f32* lv, int n) {
  if (!(x >= lv[0]) || !(x < lv[n - 1])) return -1;
  const f32* it = std::upper_bound(lv, lv + n, x);
  return int(it - lv) - 1;
}
}  // namespace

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
  return map_pixels<S, S>(src, dst, roi, [&](const f32* s, f32* d) {
    for (int c = 0; c < W; ++c) {
      const int k = level_of(s[c], levels[c], n_levels[c]);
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

Status yuv422_to_rgb(CView<u8> src, View<u8> dst, Size roi) {
  if (Status st = check_views(roi, 2, src); !ok(st)) return st;
  if (Status st = check_views(roi, 3, dst); !ok(st)) return st;
  for_rows(
      roi.height, 32,
      [&](int y0, int y1) {
        for (int r = y0; r < y1; ++r) {
          const u8* s = src.row(r);
          row_yuv_pairs<3, false, 2, 4>(s, s + 1, s + 3, dst.row(r), roi.width, true);
        }
      },
      roi.width);
  return Status::Ok;
}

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

#define PRIM_GRAY(T)                                                                     \
  template Status rgb_to_gray<T, Ch::C3>(CView<T>, View<T>, Size);                       \
  template Status rgb_to_gray<T, Ch::AC4>(CView<T>, View<T>, Size);                      \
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
  template Status hsv_to_rgb<L>(CView<u8>, View<u8>, Size);      \
  template Status rgb_to_422<L>(CView<u8>, View<u8>, Size, RgbOrder, Packed422);
PRIM_COLOR_L(Ch::C3)
PRIM_COLOR_L(Ch::AC4)
template Status lut<Ch::C1>(CView<f32>, View<f32>, Size, const f32* const[], const f32* const[], const int[]);
template Status lut<Ch::C3>(CView<f32>, View<f32>, Size, const f32* const[], const f32* const[], const int[]);
template Status lut<Ch::C4>(CView<f32>, View<f32>, Size, const f32* const[], const f32* const[], const int[]);
template Status lut<Ch::AC4>(CView<f32>, View<f32>, Size, const f32* const[], const f32* const[], const int[]);

}  // namespace prim
