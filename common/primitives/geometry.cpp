#include "common/primitives/geometry.h"

#include "common/primitives/detail/cv_bridge.h"
#include "common/primitives/detail/simd3.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace prim {
namespace {

using detail::as_mat;
using detail::cv_call;

Status cv_interp(Interp i, int* flag) {
  switch (i) {
    case Interp::Nearest: *flag = cv::INTER_NEAREST_EXACT; return Status::Ok;
    case Interp::Linear: *flag = cv::INTER_LINEAR; return Status::Ok;
    case Interp::Cubic: *flag = cv::INTER_CUBIC; return Status::Ok;
    case Interp::Super: *flag = cv::INTER_AREA; return Status::Ok;
    case Interp::Lanczos: *flag = cv::INTER_LANCZOS4; return Status::Ok;
  }
  return Status::InterpolationErr;
}
// The part of `r` inside an image of size s.
Rect clip(Rect r, Size s) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.width, s.width), y1 = std::min(r.y + r.height, s.height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

template <class T>
Status check_image(CView<T> v, Size s, int cn) {
  return check_views(s, std::size_t(cn) * sizeof(T), v);
}

// An 8-bit region of even width and height to half its size, linear: every
// output sample is the mean of the 2 x 2 samples it covers rounded half up,
// (a + b + c + d + 2) >> 2: each sample weighted 1/4, as OpenCV computes it.
// Rows of one and three channels take 32 output pixels a step under AVX2
// (byte pairs added by multiply-adds with ones, three channels first split
// into planes); the plain loop does the rest and the other layouts.
template <int C>
void row_half_plain(const u8* a, const u8* b, u8* d, std::size_t from, std::size_t npix) {
  for (std::size_t x = from; x < npix; ++x)
    for (std::size_t c = 0; c < C; ++c) {
      const std::size_t i = 2 * x * C + c;
      d[x * C + c] = u8((unsigned(a[i]) + a[i + C] + b[i] + b[i + C] + 2) >> 2);
    }
}

#ifdef QEV_SIMD3
// The rounded means of the 16 byte pairs of x with those of y, as words.
QEV_AVX2 __m256i pair_means(__m256i x, __m256i y) {
  const __m256i ones = _mm256_set1_epi8(1), two = _mm256_set1_epi16(2);
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(x, ones), _mm256_maddubs_epi16(y, ones)), two), 2);
}
// The means of 32 byte pairs of two rows, from the 64 bytes at a and at b,
// in order.
QEV_AVX2 __m256i half_pairs(__m256i a0, __m256i a1, __m256i b0, __m256i b1) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(pair_means(a0, b0), pair_means(a1, b1)), 0xD8);
}
QEV_AVX2 __m256i load32(const u8* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

template <int C>
QEV_AVX2_KERNEL std::size_t row_half_avx2(const u8* a, const u8* b, u8* d, std::size_t npix) {
  static_assert(C == 1 || C == 3, "one or three channels");
  std::size_t x = 0;
  for (; x + 32 <= npix; x += 32) {
    const u8* p = a + 2 * x * C;
    const u8* q = b + 2 * x * C;
    if constexpr (C == 1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                          half_pairs(load32(p), load32(p + 32), load32(q), load32(q + 32)));
    } else {
      __m256i pa0[3], pa1[3], pb0[3], pb1[3], out[3];
      detail::split3<1>(p, pa0);
      detail::split3<1>(p + 96, pa1);
      detail::split3<1>(q, pb0);
      detail::split3<1>(q + 96, pb1);
      for (int c = 0; c < 3; ++c) out[c] = half_pairs(pa0[c], pa1[c], pb0[c], pb1[c]);
      detail::pack3<1>(out[0], out[1], out[2], d + 3 * x);
    }
  }
  return x;
}
#endif

template <int C>
void row_half_u8(const u8* a, const u8* b, u8* d, std::size_t npix) {
  std::size_t done = 0;
#ifdef QEV_SIMD3
  if constexpr (C == 1 || C == 3)
    if (detail::avx2()) done = row_half_avx2<C>(a, b, d, npix);
#endif
  row_half_plain<C>(a, b, d, done, npix);
}

}  // namespace

template <class T, int C>
Status resize(CView<T> src, Size src_size, Rect src_roi, View<T> dst, Rect dst_roi, f64 fx, f64 fy, Interp interp) {
  if (Status st = check_image(src, src_size, C); !ok(st)) return st;
  if (!dst.ptr) return Status::NullPtrErr;
  if (!(fx > 0) || !(fy > 0)) return Status::BadArgErr;
  int flag = 0;
  if (Status st = cv_interp(interp, &flag); !ok(st)) return st;
  const Rect s = clip(src_roi, src_size);
  if (s.width <= 0 || s.height <= 0 || dst_roi.width <= 0 || dst_roi.height <= 0) return Status::SizeErr;
  const Size out{std::max(1, int(std::lround(s.width * fx))), std::max(1, int(std::lround(s.height * fy)))};
  View<T> d = dst.at(dst_roi.x, dst_roi.y, C);
  const Size common{std::min(out.width, dst_roi.width), std::min(out.height, dst_roi.height)};
  if (fx == 1.0 && fy == 1.0 && common == out) {
    // Every interpolation keeps the pixels at the same size: a copy.
    const CView<T> from = src.at(s.x, s.y, C);
    const std::size_t bytes = std::size_t(out.width) * C * sizeof(T);
    for (int y = 0; y < out.height; ++y) std::memmove(d.row(y), from.row(y), bytes);
    return Status::Ok;
  }
  const cv::Mat in = as_mat(src.at(s.x, s.y, C), s.size(), C);
  if constexpr (std::is_same_v<T, u8> && (C == 1 || C == 3)) {
    if (interp == Interp::Linear && fx == 0.5 && fy == 0.5 && s.width % 2 == 0 && s.height % 2 == 0 && common == out) {
      const CView<T> from = src.at(s.x, s.y, C);
      for_rows(
          out.height, 16,
          [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
              row_half_u8<C>(from.row(2 * y), from.row(2 * y + 1), d.row(y), std::size_t(out.width));
          },
          std::int64_t(out.width) * 4);
      return Status::Ok;
    }
  }
  if (common == out) {
    return cv_call(as_mat(d, out, C), [&](cv::Mat& m) { cv::resize(in, m, m.size(), fx, fy, flag); });
  }
  cv::Mat tmp;
  try {
    cv::resize(in, tmp, cv::Size(out.width, out.height), fx, fy, flag);
  } catch (const cv::Exception&) {
    return Status::BadArgErr;
  }
  tmp(cv::Rect(0, 0, common.width, common.height)).copyTo(as_mat(d, common, C));
  return Status::Ok;
}

Status resize_yuv422(CView<u8> src, Size src_size, View<u8> dst, Size dst_size, Interp interp) {
  if (Status st = check_views(src_size, 2, src); !ok(st)) return st;
  if (Status st = check_views(dst_size, 2, dst); !ok(st)) return st;
  if (src_size.width < 2 || dst_size.width < 2) return Status::SizeErr;
  int flag = 0;
  if (Status st = cv_interp(interp, &flag); !ok(st)) return st;
  // split, resize planes, pack again
  const int sw = src_size.width, sh = src_size.height, cw = sw / 2;
  cv::Mat y(sh, sw, CV_8UC1), uv(sh, cw, CV_8UC2);
  for (int r = 0; r < sh; ++r) {
    const u8* s = src.row(r);
    u8* py = y.ptr<u8>(r);
    u8* puv = uv.ptr<u8>(r);
    for (int x = 0; x < sw; ++x) py[x] = s[2 * x];
    for (int p = 0; p < cw; ++p) {
      puv[2 * p] = s[4 * p + 1];
      puv[2 * p + 1] = s[4 * p + 3];
    }
  }
  cv::Mat y2, uv2;
  const int dcw = dst_size.width / 2;
  try {
    cv::resize(y, y2, cv::Size(dst_size.width, dst_size.height), 0, 0, flag);
    cv::resize(uv, uv2, cv::Size(dcw, dst_size.height), 0, 0, flag);
  } catch (const cv::Exception&) {
    return Status::BadArgErr;
  }
  for (int r = 0; r < dst_size.height; ++r) {
    u8* d = dst.row(r);
    const u8* py = y2.ptr<u8>(r);
    const u8* puv = uv2.ptr<u8>(r);
    for (int x = 0; x < dst_size.width; ++x) {
      const int p = std::min(x / 2, dcw - 1);
      d[2 * x] = py[x];
      d[2 * x + 1] = puv[2 * p + (x & 1)];
    }
  }
  return Status::Ok;
}

namespace {
template <class T, int C>
void reverse_row_in_place(T* r, int w) {
  for (int a = 0, b = w - 1; a < b; ++a, --b)
    for (int c = 0; c < C; ++c) std::swap(r[a * C + c], r[b * C + c]);
}

// OpenCV's flip code of an axis: 0 about the horizontal axis, 1 about the
// vertical one, -1 both.
int flip_code(Axis axis) { return axis == Axis::Horizontal ? 0 : axis == Axis::Vertical ? 1 : -1; }
}  // namespace

// Both through OpenCV's flip, exact; in place it reads both pixels (rows) of
// each pair before it writes them. Two-channel (packed 4:2:2) rows swap their
// elements one by one.
template <class T, int C>
Status mirror(CView<T> src, View<T> dst, Size roi, Axis axis) {
  if (Status st = check_views(roi, C * sizeof(T), src, dst); !ok(st)) return st;
  if (axis != Axis::Horizontal && axis != Axis::Vertical && axis != Axis::Both) return Status::BadArgErr;
  return cv_call(as_mat(dst, roi, C), [&](cv::Mat& m) { cv::flip(as_mat(src, roi, C), m, flip_code(axis)); });
}

template <class T, int C>
Status mirror(View<T> img, Size roi, Axis axis) {
  if (Status st = check_views(roi, C * sizeof(T), img); !ok(st)) return st;
  if (axis != Axis::Horizontal && axis != Axis::Vertical && axis != Axis::Both) return Status::BadArgErr;
  if constexpr (C != 2) {
    return cv_call(as_mat(img, roi, C), [&](cv::Mat& m) { cv::flip(m, m, flip_code(axis)); });
  } else {
    const std::size_t bytes = std::size_t(roi.width) * C * sizeof(T);
    if (axis != Axis::Vertical) {
      std::vector<unsigned char> tmp(bytes);
      for (int a = 0, b = roi.height - 1; a < b; ++a, --b) {
        std::memcpy(tmp.data(), img.row(a), bytes);
        std::memcpy(img.row(a), img.row(b), bytes);
        std::memcpy(img.row(b), tmp.data(), bytes);
      }
    }
    if (axis != Axis::Horizontal)
      for (int y = 0; y < roi.height; ++y) reverse_row_in_place<T, C>(img.row(y), roi.width);
    return Status::Ok;
  }
}

namespace {
// Samples the source at (x, y) (local coordinates); false when the point lies
// outside the source, in which case the destination pixel is left alone.
// Neighbours beyond the edge repeat the edge pixel, so a point exactly on the
// last row or column is still sampled.
template <class T, int C>
struct Sampler {
  CView<T> src;
  Size size;
  Interp interp;

  static f32 cubic(f32 t, int k) {  // Catmull-Rom weights for taps -1, 0, 1, 2
    const f32 t2 = t * t, t3 = t2 * t;
    switch (k) {
      case 0: return -0.5f * t3 + t2 - 0.5f * t;
      case 1: return 1.5f * t3 - 2.5f * t2 + 1.f;
      case 2: return -1.5f * t3 + 2.f * t2 + 0.5f * t;
      default: return 0.5f * t3 - 0.5f * t2;
    }
  }
  const T* px(int x, int y) const {
    x = std::clamp(x, 0, size.width - 1);
    y = std::clamp(y, 0, size.height - 1);
    return src.row(y) + x * C;
  }
  bool operator()(f64 x, f64 y, T* out) const {
    constexpr f64 eps = 1e-6;
    if (!(x >= -eps && y >= -eps && x <= size.width - 1 + eps && y <= size.height - 1 + eps)) return false;
    if (interp == Interp::Nearest) {
      const T* p = px(int(std::floor(x + 0.5)), int(std::floor(y + 0.5)));
      for (int c = 0; c < C; ++c) out[c] = p[c];
      return true;
    }
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const f32 tx = f32(x - x0), ty = f32(y - y0);
    f32 acc[C] = {};
    if (interp == Interp::Linear) {
      const f32 w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
      const T* p[4] = {px(x0, y0), px(x0 + 1, y0), px(x0, y0 + 1), px(x0 + 1, y0 + 1)};
      for (int k = 0; k < 4; ++k)
        for (int c = 0; c < C; ++c) acc[c] += w[k] * f32(p[k][c]);
    } else {
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const f32 w = cubic(tx, i) * cubic(ty, j);
          const T* p = px(x0 - 1 + i, y0 - 1 + j);
          for (int c = 0; c < C; ++c) acc[c] += w * f32(p[c]);
        }
    }
    for (int c = 0; c < C; ++c) out[c] = sat_round<T>(acc[c]);
    return true;
  }
};

Status warp_interp(Interp i) {
  return (i == Interp::Nearest || i == Interp::Linear || i == Interp::Cubic) ? Status::Ok : Status::InterpolationErr;
}
}  // namespace

#ifdef QEV_SIMD3
// Source coordinates of destination columns x0 + i, i < n, traced back along a
// row whose offset from the centre is dy, four at a time with the scalar
// expression's double arithmetic in its order; returns how many were done.
QEV_AVX2_KERNEL int trace_row(int x0, int n, f64 co, f64 si, f64 cx, f64 cy, f64 dy, f32* mx, f32* my) {
  const __m256d vco = _mm256_set1_pd(co), vsi = _mm256_set1_pd(si), vcx = _mm256_set1_pd(cx),
                vcy = _mm256_set1_pd(cy), sdy = _mm256_set1_pd(si * dy), cdy = _mm256_set1_pd(co * dy);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i col = _mm_add_epi32(_mm_set1_epi32(x0 + i), _mm_setr_epi32(0, 1, 2, 3));
    const __m256d dx = _mm256_sub_pd(_mm256_cvtepi32_pd(col), vcx);
    const __m256d sx = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(vco, dx), sdy), vcx);
    const __m256d sy = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(vsi, dx), cdy), vcy);
    _mm_storeu_ps(mx + i, _mm256_cvtpd_ps(sx));
    _mm_storeu_ps(my + i, _mm256_cvtpd_ps(sy));
  }
  return i;
}
#endif

template <class T, int C>
Status rotate_center(CView<T> src, Size src_size, Rect src_roi, View<T> dst, Rect dst_roi, f64 angle, f64 cx, f64 cy,
                     Interp interp) {
  if (Status st = check_image(src, src_size, C); !ok(st)) return st;
  if (!dst.ptr) return Status::NullPtrErr;
  if (Status st = warp_interp(interp); !ok(st)) return st;
  const Rect s = clip(src_roi, src_size);
  if (s.width <= 0 || s.height <= 0 || dst_roi.width <= 0 || dst_roi.height <= 0) return Status::SizeErr;
  if (dst.step <= 0) return Status::StepErr;
  // dst = R (src - c) + c on screen (y down, positive angle counter-clockwise);
  // each destination pixel is traced back with the inverse rotation.
  const f64 rad = angle * M_PI / 180.0, co = std::cos(rad), si = std::sin(rad);
  if (interp == Interp::Linear) {
    // The remap's bilinear rows (vectorised for 8-bit gray and colour) over each
    // destination row's traced-back source coordinates.
    std::atomic<int> failed{int(Status::Ok)};
    for_rows(dst_roi.height, 16, [&](int y0, int y1) {
      std::vector<f32> mx(std::size_t(dst_roi.width)), my(std::size_t(dst_roi.width));
      const int step = dst_roi.width * int(sizeof(f32));
      for (int y = y0; y < y1; ++y) {
        const f64 dy = dst_roi.y + y - cy;
        int x = 0;
#ifdef QEV_SIMD3
        if (detail::avx2()) x = trace_row(dst_roi.x, dst_roi.width, co, si, cx, cy, dy, mx.data(), my.data());
#endif
        for (; x < dst_roi.width; ++x) {
          const f64 dx = dst_roi.x + x - cx;
          mx[std::size_t(x)] = f32(co * dx - si * dy + cx);
          my[std::size_t(x)] = f32(si * dx + co * dy + cy);
        }
        const Status st = remap<T, C>(src, src_size, s, {mx.data(), step}, {my.data(), step},
                                      dst.at(dst_roi.x, dst_roi.y + y, C), {dst_roi.width, 1}, interp);
        if (!ok(st)) failed = int(st);
      }
    });
    return Status(failed.load());
  }
  const Sampler<T, C> sample{src.at(s.x, s.y, C), s.size(), interp};
  for_rows(dst_roi.height, 16, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      T* d = dst.row(dst_roi.y + y) + std::ptrdiff_t(dst_roi.x) * C;
      const f64 dy = dst_roi.y + y - cy;
      for (int x = 0; x < dst_roi.width; ++x) {
        const f64 dx = dst_roi.x + x - cx;
        const f64 sx = co * dx - si * dy + cx - s.x, sy = si * dx + co * dy + cy - s.y;
        sample(sx, sy, d + x * C);
      }
    }
  });
  return Status::Ok;
}

#ifdef QEV_SIMD3
// Byte k of each 32-bit word, as floats.
QEV_AVX2 __m256 word_byte_f32(__m256i g, int k) {
  return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(g, 8 * k), _mm256_set1_epi32(0xFF)));
}

// Eight destination pixels of 8-bit samples by the bilinear rule below, with
// the same float arithmetic in the same order (no fused multiply-add), when
// all their taps lie inside the region; false leaves them to the caller.
// `base` is the region's origin; the taps are gathered as 32-bit words: the
// left pixel's at its first byte, the right pixel's ending at its last byte,
// so no word reaches past the two pixels. A gray pixel pair shares one word
// per row, starting at the left pixel, or ending at the right one where the
// pair lies within two pixels of the region's right edge (the region is at
// least five pixels wide), so no word leaves the region's row.
template <int C>
QEV_AVX2_KERNEL bool remap_linear8_u8(const u8* base, int step, Rect s, const f32* mx, const f32* my, u8* d) {
  static_assert(C == 1 || C == 3 || C == 4);
  const __m256 fx = _mm256_loadu_ps(mx), fy = _mm256_loadu_ps(my);
  const __m256 ok = _mm256_and_ps(
      _mm256_and_ps(_mm256_cmp_ps(fx, _mm256_set1_ps(f32(s.x)), _CMP_GE_OQ),
                    _mm256_cmp_ps(fx, _mm256_set1_ps(f32(s.x + s.width - 1)), _CMP_LT_OQ)),
      _mm256_and_ps(_mm256_cmp_ps(fy, _mm256_set1_ps(f32(s.y)), _CMP_GE_OQ),
                    _mm256_cmp_ps(fy, _mm256_set1_ps(f32(s.y + s.height - 1)), _CMP_LT_OQ)));
  if (_mm256_movemask_ps(ok) != 0xFF) return false;
  const __m256 x0 = _mm256_floor_ps(fx), y0 = _mm256_floor_ps(fy);
  const __m256 tx = _mm256_sub_ps(fx, x0), ty = _mm256_sub_ps(fy, y0);  // exact
  const __m256 one = _mm256_set1_ps(1.f);
  const __m256 ux = _mm256_sub_ps(one, tx), uy = _mm256_sub_ps(one, ty);
  const __m256 w0 = _mm256_mul_ps(ux, uy), w1 = _mm256_mul_ps(tx, uy), w2 = _mm256_mul_ps(ux, ty),
               w3 = _mm256_mul_ps(tx, ty);
  const __m256i ix = _mm256_sub_epi32(_mm256_cvttps_epi32(x0), _mm256_set1_epi32(s.x));
  const __m256i iy = _mm256_sub_epi32(_mm256_cvttps_epi32(y0), _mm256_set1_epi32(s.y));
  const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(iy, _mm256_set1_epi32(step)),
                                      _mm256_mullo_epi32(ix, _mm256_set1_epi32(C)));
  const __m256i byte = _mm256_set1_epi32(0xFF);
  if constexpr (C == 1) {
    // Lanes whose pair is among the row's last four pixels read the word
    // ending at the right pixel: two bytes earlier, the pair in bytes 2 and 3.
    const __m256i back = _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_add_epi32(ix, _mm256_set1_epi32(4)),
                                                             _mm256_set1_epi32(s.width)),
                                          _mm256_set1_epi32(2));
    const __m256i off = _mm256_sub_epi32(at, back), shift = _mm256_slli_epi32(back, 3);
    const auto* b = reinterpret_cast<const int*>(base);
    const __m256i g0 = _mm256_srlv_epi32(_mm256_i32gather_epi32(b, off, 1), shift);
    const __m256i g1 =
        _mm256_srlv_epi32(_mm256_i32gather_epi32(reinterpret_cast<const int*>(base + step), off, 1), shift);
    __m256 acc = _mm256_mul_ps(w0, word_byte_f32(g0, 0));
    acc = _mm256_add_ps(acc, _mm256_mul_ps(w1, word_byte_f32(g0, 1)));
    acc = _mm256_add_ps(acc, _mm256_mul_ps(w2, word_byte_f32(g1, 0)));
    acc = _mm256_add_ps(acc, _mm256_mul_ps(w3, word_byte_f32(g1, 1)));
    const __m256i k = _mm256_min_epi32(_mm256_max_epi32(_mm256_cvtps_epi32(acc), _mm256_setzero_si256()), byte);
    const __m128i w16 = _mm_packus_epi32(_mm256_castsi256_si128(k), _mm256_extracti128_si256(k, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(w16, w16));
    return true;
  }
  constexpr int kRight = C == 3 ? 2 : 4;  // the right pixel's word
  const auto* b = reinterpret_cast<const int*>(base);
  const __m256i g00 = _mm256_i32gather_epi32(b, at, 1);
  const __m256i g01 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base + kRight), at, 1);
  const __m256i g10 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base + step), at, 1);
  const __m256i g11 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base + step + kRight), at, 1);
  __m256i pixels = _mm256_setzero_si256();
  for (int c = 0; c < C; ++c) {
    const int r = c + (C == 3);
    __m256 acc = _mm256_mul_ps(w0, word_byte_f32(g00, c));
    acc = _mm256_add_ps(acc, _mm256_mul_ps(w1, word_byte_f32(g01, r)));
    acc = _mm256_add_ps(acc, _mm256_mul_ps(w2, word_byte_f32(g10, c)));
    acc = _mm256_add_ps(acc, _mm256_mul_ps(w3, word_byte_f32(g11, r)));
    // A convex sum of bytes: its nearest integer lies in 0..255 (min for
    // weights that round to a sum just above one).
    const __m256i k = _mm256_min_epi32(_mm256_max_epi32(_mm256_cvtps_epi32(acc), _mm256_setzero_si256()), byte);
    pixels = _mm256_or_si256(pixels, _mm256_slli_epi32(k, 8 * c));
  }
  if constexpr (C == 4) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), pixels);
  } else {
    const __m256i packed = _mm256_shuffle_epi8(
        pixels, _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10,
                                 12, 13, 14, -1, -1, -1, -1));
    alignas(32) u8 out[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(out), packed);
    std::memcpy(d, out, 12);
    std::memcpy(d + 12, out + 16, 12);
  }
  return true;
}
#endif

template <class T, int C>
Status remap(CView<T> src, Size src_size, Rect src_roi, CView<f32> xmap, CView<f32> ymap, View<T> dst, Size dst_size,
             Interp interp) {
  if (Status st = check_image(src, src_size, C); !ok(st)) return st;
  if (Status st = check_views(dst_size, C * sizeof(T), dst); !ok(st)) return st;
  if (Status st = check_views(dst_size, sizeof(f32), xmap, ymap); !ok(st)) return st;
  if (Status st = warp_interp(interp); !ok(st)) return st;
  const Rect s = clip(src_roi, src_size);
  if (s.width <= 0 || s.height <= 0) return Status::SizeErr;
  const Sampler<T, C> sample{src.at(s.x, s.y, C), s.size(), interp};
  if (interp == Interp::Linear) {
#ifdef QEV_SIMD3
    // The gathers address the region with 32-bit byte offsets.
    const bool gather = detail::avx2() && std::int64_t(s.height) * sample.src.step < INT32_MAX - 64 &&
                        (C > 1 || s.width >= 5);
#endif
    // The sampler's bilinear rule with the same arithmetic, its four taps read
    // directly where they all lie inside the region (the sampler clamps the
    // others).
    for_rows(dst_size.height, 16, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const f32* mx = xmap.row(y);
        const f32* my = ymap.row(y);
        T* d = dst.row(y);
        const auto pixel = [&](int x) {
          const f64 fx = f64(mx[x]) - s.x, fy = f64(my[x]) - s.y;
          constexpr f64 eps = 1e-6;
          if (!(fx >= -eps && fy >= -eps && fx <= s.width - 1 + eps && fy <= s.height - 1 + eps)) return;
          const int ix = int(fx), iy = int(fy);
          const int x0 = ix - (fx < ix), y0 = iy - (fy < iy);
          if (!(x0 >= 0 && y0 >= 0 && x0 + 1 < s.width && y0 + 1 < s.height)) {
            sample(fx, fy, d + x * C);
            return;
          }
          const f32 tx = f32(fx - x0), ty = f32(fy - y0);
          const f32 w0 = (1 - tx) * (1 - ty), w1 = tx * (1 - ty), w2 = (1 - tx) * ty, w3 = tx * ty;
          const T* p0 = sample.src.row(y0) + x0 * C;
          const T* p2 = sample.src.row(y0 + 1) + x0 * C;
          for (int c = 0; c < C; ++c) {
            f32 acc = 0;
            acc += w0 * f32(p0[c]);
            acc += w1 * f32(p0[C + c]);
            acc += w2 * f32(p2[c]);
            acc += w3 * f32(p2[C + c]);
            if constexpr (std::is_unsigned_v<T> && sizeof(T) <= 2)
              d[x * C + c] = sat_rint_unsigned<T>(acc);
            else
              d[x * C + c] = sat_round<T>(acc);
          }
        };
        int x = 0;
#ifdef QEV_SIMD3
        if constexpr (std::is_same_v<T, u8> && (C == 1 || C == 3 || C == 4)) {
          if (gather) {
            for (; x + 8 <= dst_size.width; x += 8) {
              if (remap_linear8_u8<C>(sample.src.ptr, int(sample.src.step), s, mx + x, my + x, d + x * C)) continue;
              for (int k = x; k < x + 8; ++k) pixel(k);
            }
          }
        }
#endif
        for (; x < dst_size.width; ++x) pixel(x);
      }
    });
    return Status::Ok;
  }
  for_rows(dst_size.height, 16, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const f32* mx = xmap.row(y);
      const f32* my = ymap.row(y);
      T* d = dst.row(y);
      for (int x = 0; x < dst_size.width; ++x) sample(f64(mx[x]) - s.x, f64(my[x]) - s.y, d + x * C);
    }
  });
  return Status::Ok;
}

Status undistort_map(View<f32> xmap, View<f32> ymap, Size size, f64 fx, f64 fy, f64 cx, f64 cy, f64 k1, f64 k2, f64 p1,
                     f64 p2) {
  if (Status st = check_views(size, sizeof(f32), xmap, ymap); !ok(st)) return st;
  if (fx == 0 || fy == 0) return Status::BadArgErr;
  for (int v = 0; v < size.height; ++v) {
    f32* mx = xmap.row(v);
    f32* my = ymap.row(v);
    const f64 y = (v - cy) / fy;
    for (int u = 0; u < size.width; ++u) {
      const f64 x = (u - cx) / fx;
      const f64 r2 = x * x + y * y;
      const f64 radial = 1 + k1 * r2 + k2 * r2 * r2;
      const f64 xd = x * radial + 2 * p1 * x * y + p2 * (r2 + 2 * x * x);
      const f64 yd = y * radial + p1 * (r2 + 2 * y * y) + 2 * p2 * x * y;
      mx[u] = f32(fx * xd + cx);
      my[u] = f32(fy * yd + cy);
    }
  }
  return Status::Ok;
}

#define PRIM_GEOM(T, C)                                                                                     \
  template Status resize<T, C>(CView<T>, Size, Rect, View<T>, Rect, f64, f64, Interp);                      \
  template Status mirror<T, C>(CView<T>, View<T>, Size, Axis);                                              \
  template Status mirror<T, C>(View<T>, Size, Axis);                                                        \
  template Status rotate_center<T, C>(CView<T>, Size, Rect, View<T>, Rect, f64, f64, f64, Interp);          \
  template Status remap<T, C>(CView<T>, Size, Rect, CView<f32>, CView<f32>, View<T>, Size, Interp);
#define PRIM_GEOM_T(T) PRIM_GEOM(T, 1) PRIM_GEOM(T, 3) PRIM_GEOM(T, 4)
PRIM_GEOM_T(u8)
PRIM_GEOM_T(u16)
PRIM_GEOM_T(s16)
PRIM_GEOM_T(f32)
template Status mirror<s32, 1>(CView<s32>, View<s32>, Size, Axis);
template Status mirror<s32, 3>(CView<s32>, View<s32>, Size, Axis);
template Status mirror<s32, 4>(CView<s32>, View<s32>, Size, Axis);
template Status mirror<s32, 1>(View<s32>, Size, Axis);
template Status mirror<s32, 3>(View<s32>, Size, Axis);
template Status mirror<s32, 4>(View<s32>, Size, Axis);
template Status mirror<u8, 2>(View<u8>, Size, Axis);

}  // namespace prim
