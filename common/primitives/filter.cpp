#include "common/primitives/filter.h"

#include "common/primitives/detail/instantiate.h"
#include "common/primitives/detail/median_net.h"
#include "common/primitives/detail/simd3.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace prim {
namespace {

// --- finishing an accumulated value ------------------------------------------------
// Power-of-two divisor 2^sh (sh > 0): (v + half - 1 + odd(v >> sh)) >> sh
// rounds to nearest with ties to even, for either sign.
template <class Td, class A>
inline Td shift_round(A v, int sh) {
  const A half1 = A((A(1) << (sh - 1)) - 1);
  return sat<Td>(A(A(v + half1 + A((v >> sh) & 1)) >> sh));
}
template <class Td>
struct FinShift {
  int sh;
  template <class A>
  Td operator()(A v) const { return shift_round<Td>(v, sh); }
};
// The same with the shift known at compile time, which lets 16-bit sums be
// shifted as 16-bit lanes.
template <class Td, int Sh>
struct FinShiftBy {
  template <class A>
  Td operator()(A v) const { return shift_round<Td>(v, Sh); }
};
// Divisor 1.
template <class Td>
struct FinNone {
  template <class A>
  Td operator()(A v) const { return sat<Td>(v); }
};
// Odd divisor and bounded sums (|v| < 2^20): the float quotient is never close
// enough to a half to round the wrong way.
template <class Td>
struct FinRecip {
  f32 r;
  template <class A>
  Td operator()(A v) const { return sat<Td>(rint_even(f32(v) * r)); }
};
// The same for sums known to lie within 0..2^20 (weights of one sign over
// unsigned samples): only the clamps in int, as sat_rint_bounded takes them.
template <class Td>
struct FinRecipBounded {
  f32 r;
  template <class A>
  Td operator()(A v) const { return sat_rint_bounded<Td>(f32(v) * r); }
};
// Any divisor, exact.
template <class Td>
struct FinDiv {
  f64 d;
  template <class A>
  Td operator()(A v) const { return sat<Td>(rint_even(f64(v) / d)); }
};
// Float results.
template <class Td>
struct FinScale {
  f32 r;
  template <class A>
  Td operator()(A v) const { return Td(f32(v) * r); }
};

bool is_pow2(s64 v) { return v > 0 && (v & (v - 1)) == 0; }
int log2i(s64 v) {
  int n = 0;
  while ((s64(1) << n) < v) ++n;
  return n;
}

// --- row kernels ------------------------------------------------------------------
template <class T, class A>
PRIM_HOT void row_madd(const T* __restrict s, A* __restrict acc, std::size_t n, A k) {
  for (std::size_t i = 0; i < n; ++i) acc[i] = A(acc[i] + k * A(s[i]));
}
template <class T, class A>
PRIM_HOT void row_mul_set(const T* __restrict s, A* __restrict acc, std::size_t n, A k) {
  for (std::size_t i = 0; i < n; ++i) acc[i] = A(k * A(s[i]));
}
template <class A>
PRIM_HOT void row_add_shifted(const A* __restrict s, A* __restrict acc, std::size_t n, A k) {
  for (std::size_t i = 0; i < n; ++i) acc[i] = A(acc[i] + k * s[i]);
}
template <class A, class Td, class Fin>
PRIM_HOT void row_finish(const A* __restrict acc, Td* __restrict d, std::size_t n, Fin fin) {
  for (std::size_t i = 0; i < n; ++i) d[i] = fin(acc[i]);
}
template <class A, class Td, class Fin>
PRIM_HOT void row_finish_ac4(const A* __restrict acc, Td* __restrict d, std::size_t npix, Fin fin) {
  for (std::size_t i = 0; i < npix; ++i)
    for (int c = 0; c < 3; ++c) d[4 * i + c] = fin(acc[4 * i + c]);
}

// Fused passes for short kernels: one read of every input row per output row.
template <int KH, class T, class A>
PRIM_HOT void row_vertical(const T* const* __restrict rows, const A* __restrict k, A* __restrict col, std::size_t n) {
  const T* r[KH];
  A kk[KH];
  for (int j = 0; j < KH; ++j) {
    r[j] = rows[j];
    kk[j] = k[j];
  }
  for (std::size_t i = 0; i < n; ++i) {
    A v = A(kk[0] * A(r[0][i]));
    for (int j = 1; j < KH; ++j) v = A(v + kk[j] * A(r[j][i]));
    col[i] = v;
  }
}
template <int KW, int S, class A, class Td, class Fin>
PRIM_HOT void row_horizontal(const A* __restrict col, const A* __restrict k, Td* __restrict d, std::size_t n, Fin fin) {
  A kk[KW];
  for (int i = 0; i < KW; ++i) kk[i] = k[i];
  for (std::size_t i = 0; i < n; ++i) {
    A v = A(kk[0] * col[i]);
    for (int t = 1; t < KW; ++t) v = A(v + kk[t] * col[i + std::size_t(t * S)]);
    d[i] = fin(v);
  }
}

// Binomial weights known at compile time, so that the products become shifts
// and adds: the 3x3 Gauss kernel, and any separable kernel of five binomial taps.
template <int K>
struct Binomial;
template <>
struct Binomial<3> {
  static constexpr int w[3] = {1, 2, 1};
};
template <>
struct Binomial<5> {
  static constexpr int w[5] = {1, 4, 6, 4, 1};
};
template <int K, class T, class A>
PRIM_HOT void row_vertical_binomial(const T* const* __restrict rows, A* __restrict col, std::size_t n) {
  const T* r[K];
  for (int j = 0; j < K; ++j) r[j] = rows[j];
  for (std::size_t i = 0; i < n; ++i) {
    A v = A(r[0][i]);
    for (int j = 1; j < K; ++j) v = A(v + A(Binomial<K>::w[j]) * A(r[j][i]));
    col[i] = v;
  }
}
template <int K, int S, class A, class Td, class Fin>
PRIM_HOT void row_horizontal_binomial(const A* __restrict col, Td* __restrict d, std::size_t n, Fin fin) {
  for (std::size_t i = 0; i < n; ++i) {
    A v = col[i];
    for (int t = 1; t < K; ++t) v = A(v + A(Binomial<K>::w[t]) * col[i + std::size_t(t * S)]);
    d[i] = fin(v);
  }
}
// Binomial kernels divide by the sum of their weights, 2^(2(K - 1)): that
// shift is made a constant.
template <int K, int S, class A, class Td, class Fin>
void horizontal_binomial(const A* col, Td* d, std::size_t n, Fin fin) {
  if constexpr (std::is_same_v<Fin, FinShift<Td>>) {
    if (fin.sh == 2 * (K - 1)) return row_horizontal_binomial<K, S>(col, d, n, FinShiftBy<Td, 2 * (K - 1)>{});
  }
  row_horizontal_binomial<K, S>(col, d, n, fin);
}
template <int K>
bool is_binomial(const std::vector<s32>& k) {
  return std::equal(k.begin(), k.end(), std::begin(Binomial<K>::w), std::end(Binomial<K>::w));
}

template <Ch L, class A, class Td, class Fin>
void finish_row(const A* acc, Td* d, int width, Fin fin) {
  if constexpr (L == Ch::AC4) row_finish_ac4(acc, d, std::size_t(width), fin);
  else row_finish(acc, d, std::size_t(width) * stride_of(L), fin);
}

// --- engines -------------------------------------------------------------------------
template <class K>
struct Tap {
  int dx, dy;  // correlation offsets from the output pixel
  K k;
};

// dst(x, y) = fin(sum k src(x + dx, y + dy)) over the taps.
template <Ch L, class A, class Ts, class Td, class K, class Fin>
Status taps_filter(CView<Ts> src, View<Td> dst, Size roi, const std::vector<Tap<K>>& taps, Fin fin) {
  constexpr int S = stride_of(L);
  if (Status st = check_views(roi, S * sizeof(Ts), src); !ok(st)) return st;
  if (Status st = check_views(roi, S * sizeof(Td), dst); !ok(st)) return st;
  const std::size_t n = std::size_t(roi.width) * S;
  for_rows(roi.height, 16, [&](int y0, int y1) {
    std::vector<A> acc(n);
    for (int y = y0; y < y1; ++y) {
      std::fill(acc.begin(), acc.end(), A(0));
      for (const auto& t : taps) row_madd(src.row(y + t.dy) + t.dx * S, acc.data(), n, A(t.k));
      finish_row<L>(acc.data(), dst.row(y), roi.width, fin);
    }
  }, roi.width);
  return Status::Ok;
}

// Separable: vertical pass with ky (rows y - ay ...), horizontal pass with kx.
template <Ch L, class A, class Ts, class Td, class Fin>
Status sep_filter(CView<Ts> src, View<Td> dst, Size roi, const std::vector<s32>& kx, int ax,
                  const std::vector<s32>& ky, int ay, Fin fin) {
  constexpr int S = stride_of(L);
  if (Status st = check_views(roi, S * sizeof(Ts), src); !ok(st)) return st;
  if (Status st = check_views(roi, S * sizeof(Td), dst); !ok(st)) return st;
  const int kw = int(kx.size()), kh = int(ky.size());
  const std::size_t n = std::size_t(roi.width) * S;
  const std::size_t wide = std::size_t(roi.width + kw - 1) * S;  // columns x - ax .. x - ax + kw - 1
  // 3- and 5-tap kernels on layouts without a kept alpha: fused passes.
  if constexpr (L != Ch::AC4) {
    if ((kw == 3 || kw == 5) && kw == kh) {
      std::vector<A> kxa(kx.begin(), kx.end()), kya(ky.begin(), ky.end());
      const bool binomial = kh == 3 ? is_binomial<3>(kx) && is_binomial<3>(ky) : is_binomial<5>(kx) && is_binomial<5>(ky);
      // Rows are taken in chunks whose column sums stay in the first-level cache.
      constexpr std::size_t kChunk = 1024;
      const std::size_t halo = std::size_t(kw - 1) * S;
      for_rows(roi.height, 16, [&](int y0, int y1) {
        std::vector<A> col(std::min(n, kChunk) + halo);
        const Ts* rows[5];
        for (int y = y0; y < y1; ++y) {
          for (std::size_t x0 = 0; x0 < n; x0 += kChunk) {
            const std::size_t m = std::min(kChunk, n - x0), w = m + halo;
            for (int j = 0; j < kh; ++j) rows[j] = src.row(y - ay + j) - ax * S + x0;
            Td* d = dst.row(y) + x0;
            if (binomial && kh == 3) {
              row_vertical_binomial<3>(rows, col.data(), w);
              horizontal_binomial<3, S>(col.data(), d, m, fin);
            } else if (binomial) {
              row_vertical_binomial<5>(rows, col.data(), w);
              horizontal_binomial<5, S>(col.data(), d, m, fin);
            } else if (kh == 3) {
              row_vertical<3>(rows, kya.data(), col.data(), w);
              row_horizontal<3, S>(col.data(), kxa.data(), d, m, fin);
            } else {
              row_vertical<5>(rows, kya.data(), col.data(), w);
              row_horizontal<5, S>(col.data(), kxa.data(), d, m, fin);
            }
          }
        }
      }, roi.width);
      return Status::Ok;
    }
  }
  for_rows(roi.height, 16, [&](int y0, int y1) {
    std::vector<A> col(wide), acc(n);
    for (int y = y0; y < y1; ++y) {
      // The first tap of each pass sets the sums, the others add to them.
      bool first = true;
      for (int j = 0; j < kh; ++j) {
        const A k = A(ky[std::size_t(j)]);
        if (k == A(0)) continue;
        const Ts* r = src.row(y - ay + j) - ax * S;
        if (first) row_mul_set(r, col.data(), wide, k);
        else row_madd(r, col.data(), wide, k);
        first = false;
      }
      if (first) std::fill(col.begin(), col.end(), A(0));
      first = true;
      for (int i = 0; i < kw; ++i) {
        const A k = A(kx[std::size_t(i)]);
        if (k == A(0)) continue;
        if (first) row_mul_set(col.data() + i * S, acc.data(), n, k);
        else row_add_shifted(col.data() + i * S, acc.data(), n, k);
        first = false;
      }
      if (first) std::fill(acc.begin(), acc.end(), A(0));
      finish_row<L>(acc.data(), dst.row(y), roi.width, fin);
    }
  }, roi.width);
  return Status::Ok;
}

// The 5x5 Gauss weights are symmetric about both middle lines, so the rows
// two and one away from the centre row are added in pairs first, each column
// is then weighted once for every distance from the centre column (0, 1, 2:
// the middle, inner and outer column of the kernel), and an output sample
// adds the middle column sum, the two inner and the two outer ones. The sum
// is the same integer as tap by tap. 8-bit sources keep the column sums in
// 16 bits (at most 191 x 255 + ... = 65025), others in 32.
template <class T, class V>
PRIM_HOT void row_gauss5_columns(const T* const* __restrict rows, V* __restrict mid, V* __restrict inner,
                                 V* __restrict outer, std::size_t n) {
  const T *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3], *r4 = rows[4];
  for (std::size_t i = 0; i < n; ++i) {
    const V a = V(V(r0[i]) + V(r4[i])), b = V(V(r1[i]) + V(r3[i])), c = V(r2[i]);
    outer[i] = V(V(2) * a + V(7) * b + V(12) * c);
    inner[i] = V(V(7) * a + V(31) * b + V(52) * c);
    mid[i] = V(V(12) * a + V(52) * b + V(127) * c);
  }
}
// The column sums start at column x - 2; S samples a pixel.
template <int S, class V, class Td, class Fin>
PRIM_HOT void row_gauss5_rows(const V* __restrict mid, const V* __restrict inner, const V* __restrict outer,
                              Td* __restrict d, std::size_t n, Fin fin) {
  for (std::size_t i = 0; i < n; ++i) {
    const s32 v = s32(mid[i + 2 * S]) + s32(inner[i + S]) + s32(inner[i + 3 * S]) + s32(outer[i]) +
                  s32(outer[i + 4 * S]);
    d[i] = fin(v);
  }
}

#ifdef QEV_SIMD3
// The same for 8-bit results, 16 samples a step: the inner pair adds in 16
// bits (at most 2 x 32640), the rest in 32; the processor's conversion
// rounds ties to even and the packs clamp to 0..255, as sat_rint_bounded.
// Returns the samples done.
template <int S>
QEV_AVX2_KERNEL std::size_t gauss5_rows_u8_avx2(const u16* mid, const u16* inner, const u16* outer, u8* d,
                                                std::size_t n, f32 r) {
  const __m256 k = _mm256_set1_ps(r);
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mid + i + 2 * S));
    const __m256i in = _mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(inner + i + S)),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inner + i + 3 * S)));
    const __m256i out = _mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(outer + i)),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(outer + i + 4 * S)));
    const __m256i lo = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_unpacklo_epi16(m, zero), _mm256_unpacklo_epi16(in, zero)), _mm256_unpacklo_epi16(out, zero));
    const __m256i hi = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_unpackhi_epi16(m, zero), _mm256_unpackhi_epi16(in, zero)), _mm256_unpackhi_epi16(out, zero));
    const __m256i qlo = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(lo), k));
    const __m256i qhi = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(hi), k));
    const __m256i words = _mm256_packus_epi32(qlo, qhi);  // in order within each 128-bit lane
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm256_castsi256_si128(bytes));
  }
  return i;
}
#endif

template <Ch L, class T, class Fin>
Status gauss5_filter(CView<T> src, View<T> dst, Size roi, Fin fin) {
  if constexpr (std::is_same_v<Fin, FinRecip<u8>>) return gauss5_filter<L>(src, dst, roi, FinRecipBounded<u8>{fin.r});
  constexpr int S = stride_of(L);
  if (Status st = check_views(roi, S * sizeof(T), src); !ok(st)) return st;
  if (Status st = check_views(roi, S * sizeof(T), dst); !ok(st)) return st;
  using V = std::conditional_t<sizeof(T) == 1, u16, s32>;
  const std::size_t n = std::size_t(roi.width) * S;
  // Rows are taken in chunks whose column sums stay in the first-level cache.
  constexpr std::size_t kChunk = 1024;
  constexpr std::size_t halo = 4 * S;
  for_rows(roi.height, 16, [&](int y0, int y1) {
    const std::size_t w = std::min(n, kChunk) + halo;
    std::vector<V> sums(3 * w);
    V *mid = sums.data(), *inner = mid + w, *outer = inner + w;
    const T* rows[5];
    for (int y = y0; y < y1; ++y) {
      for (std::size_t x0 = 0; x0 < n; x0 += kChunk) {
        const std::size_t m = std::min(kChunk, n - x0);
        for (int j = 0; j < 5; ++j) rows[j] = src.row(y - 2 + j) - 2 * S + x0;
        row_gauss5_columns(rows, mid, inner, outer, m + halo);
        T* d = dst.row(y) + x0;
        std::size_t done = 0;
#ifdef QEV_SIMD3
        if constexpr (std::is_same_v<Fin, FinRecipBounded<u8>>)
          if (detail::avx2()) done = gauss5_rows_u8_avx2<S>(mid, inner, outer, d, m, fin.r);
#endif
        row_gauss5_rows<S>(mid + done, inner + done, outer + done, d + done, m - done, fin);
      }
    }
  }, roi.width);
  return Status::Ok;
}

template <class A>
constexpr bool fits(s64 lo, s64 hi) {
  return lo >= s64(std::numeric_limits<A>::lowest()) && hi <= s64(std::numeric_limits<A>::max());
}

// Picks a 16-bit accumulator when every partial sum fits in it (8-bit data).
// `headroom` is what the finishing step may add to a sum before dividing.
template <Ch L, class T, class Td, class Fin>
Status sep_auto(CView<T> src, View<Td> dst, Size roi, const std::vector<s32>& kx, int ax, const std::vector<s32>& ky,
                int ay, s64 headroom, Fin fin) {
  if constexpr (std::is_floating_point_v<T>) {
    return sep_filter<L, f32>(src, dst, roi, kx, ax, ky, ay, fin);
  } else {
    s64 px = 0, nx = 0, py = 0, ny = 0;
    for (s32 k : kx) (k > 0 ? px : nx) += k;
    for (s32 k : ky) (k > 0 ? py : ny) += k;
    const s64 vmax = s64(std::numeric_limits<T>::max()), vmin = s64(std::numeric_limits<T>::lowest());
    // bounds of the vertical pass and of the whole sum
    const s64 vhi = py * vmax + ny * vmin, vlo = py * vmin + ny * vmax;
    const s64 hi = std::max({px * vhi + nx * vlo, vhi, s64(0)}) + headroom;
    const s64 lo = std::min({px * vlo + nx * vhi, vlo, s64(0)});  // rounding only adds
    if (sizeof(T) == 1 && fits<u16>(lo, hi)) return sep_filter<L, u16>(src, dst, roi, kx, ax, ky, ay, fin);
    if (sizeof(T) == 1 && fits<s16>(lo, hi)) return sep_filter<L, s16>(src, dst, roi, kx, ax, ky, ay, fin);
    if (fits<s32>(lo, hi)) return sep_filter<L, s32>(src, dst, roi, kx, ax, ky, ay, fin);
    return sep_filter<L, s64>(src, dst, roi, kx, ax, ky, ay, fin);
  }
}

// Divides by `divisor` the cheapest exact way.
template <class T, class F>
Status with_divisor(s64 divisor, s64 max_abs_sum, F&& f) {
  if constexpr (std::is_floating_point_v<T>) {
    return f(FinScale<T>{f32(1.0 / f64(divisor))});
  } else {
    if (divisor == 1) return f(FinNone<T>{});
    if (is_pow2(divisor)) return f(FinShift<T>{log2i(divisor)});
    if ((divisor & 1) && max_abs_sum < (s64(1) << 20)) return f(FinRecip<T>{f32(1.0 / f64(divisor))});
    return f(FinDiv<T>{f64(divisor)});
  }
}

template <class T>
s64 max_sample() {
  if constexpr (std::is_floating_point_v<T>) return 1;
  else return std::max(s64(std::numeric_limits<T>::max()), -s64(std::numeric_limits<T>::lowest()));
}

}  // namespace

template <class T, Ch L>
Status filter_box(CView<T> src, View<T> dst, Size roi, Size mask, Point anchor) {
  if (mask.width <= 0 || mask.height <= 0) return Status::MaskSizeErr;
  if (anchor.x < 0 || anchor.y < 0 || anchor.x >= mask.width || anchor.y >= mask.height) return Status::AnchorErr;
  const std::vector<s32> kx(std::size_t(mask.width), 1), ky(std::size_t(mask.height), 1);
  const s64 area = s64(mask.width) * mask.height;
  return with_divisor<T>(area, area * max_sample<T>(), [&](auto fin) {
    return sep_auto<L>(src, dst, roi, kx, anchor.x, ky, anchor.y, area / 2, fin);
  });
}

namespace {
struct Kernel {
  int size;                 // 3 or 5
  std::vector<s32> k;       // row by row, correlation order
  s32 divisor;
};

Kernel around(int size, s32 centre, s32 other, s32 divisor) {
  Kernel r{size, std::vector<s32>(std::size_t(size * size), other), divisor};
  r.k[std::size_t(size * size / 2)] = centre;
  return r;
}

Status fixed_kernel(Fixed kind, Mask mask, Kernel* out) {
  const bool m5 = mask == Mask::M5x5;
  if (mask != Mask::M3x3 && mask != Mask::M5x5) return Status::MaskSizeErr;
  switch (kind) {
    case Fixed::PrewittVert: *out = {3, {1, 0, -1, 1, 0, -1, 1, 0, -1}, 1}; break;
    case Fixed::PrewittHoriz: *out = {3, {-1, -1, -1, 0, 0, 0, 1, 1, 1}, 1}; break;
    case Fixed::SobelVert: *out = {3, {1, 0, -1, 2, 0, -2, 1, 0, -1}, 1}; break;
    case Fixed::SobelHoriz: *out = {3, {-1, -2, -1, 0, 0, 0, 1, 2, 1}, 1}; break;
    case Fixed::RobertsDown: *out = {3, {0, 0, 0, 0, 1, 0, 0, 0, -1}, 1}; break;
    case Fixed::RobertsUp: *out = {3, {0, 0, 0, 0, 1, 0, -1, 0, 0}, 1}; break;
    case Fixed::Sharpen: *out = around(3, 16, -1, 8); break;
    case Fixed::Laplace:
      if (m5) *out = {5, {-1, -3, -4, -3, -1, -3, 0, 6, 0, -3, -4, 6, 20, 6, -4, -3, 0, 6, 0, -3, -1, -3, -4, -3, -1}, 1};
      else *out = around(3, 8, -1, 1);
      break;
    case Fixed::Hipass: *out = m5 ? around(5, 24, -1, 1) : around(3, 8, -1, 1); break;
    case Fixed::Gauss:
      // The 5x5 Gauss weights of the fixed filter, which no outer product of
      // one row gives (the 3x3 one is binomial and separable, handled by the caller).
      if (!m5) return Status::NotSupportedErr;
      *out = {5, {2, 7, 12, 7, 2, 7, 31, 52, 31, 7, 12, 52, 127, 52, 12, 7, 31, 52, 31, 7, 2, 7, 12, 7, 2}, 571};
      break;
    case Fixed::Lowpass: return Status::NotSupportedErr;  // separable, handled by the caller
  }
  if (out->size == 3 && m5 && kind != Fixed::Laplace && kind != Fixed::Hipass) return Status::MaskSizeErr;
  return Status::Ok;
}
}  // namespace

template <class T, Ch L>
Status filter_fixed(Fixed kind, Mask mask, CView<T> src, View<T> dst, Size roi) {
  if (mask != Mask::M3x3 && mask != Mask::M5x5) return Status::MaskSizeErr;
  const int r = mask == Mask::M5x5 ? 2 : 1;
  if (kind == Fixed::Lowpass) return filter_box<T, L>(src, dst, roi, {2 * r + 1, 2 * r + 1}, {r, r});
  if (kind == Fixed::Gauss && r == 1) {
    const std::vector<s32> k{1, 2, 1};
    const s64 div = 16;
    return with_divisor<T>(div, div * max_sample<T>(),
                          [&](auto fin) { return sep_auto<L>(src, dst, roi, k, r, k, r, div / 2, fin); });
  }
  // The 3x3 derivatives are outer products of a difference and a sum.
  if (r == 1 && (kind == Fixed::SobelHoriz || kind == Fixed::SobelVert || kind == Fixed::PrewittHoriz ||
                 kind == Fixed::PrewittVert)) {
    const std::vector<s32> rise{-1, 0, 1}, fall{1, 0, -1};
    const std::vector<s32> sum = kind == Fixed::SobelHoriz || kind == Fixed::SobelVert ? std::vector<s32>{1, 2, 1}
                                                                                        : std::vector<s32>{1, 1, 1};
    const bool vertical = kind == Fixed::SobelVert || kind == Fixed::PrewittVert;  // -d/dx
    return sep_auto<L>(src, dst, roi, vertical ? fall : sum, 1, vertical ? sum : rise, 1, 0, FinNone<T>{});
  }
  Kernel kern;
  if (Status st = fixed_kernel(kind, mask, &kern); !ok(st)) return st;
  if constexpr (std::is_integral_v<T> && L != Ch::AC4) {
    if (kind == Fixed::Gauss)
      return with_divisor<T>(kern.divisor, s64(kern.divisor) * max_sample<T>(),
                             [&](auto fin) { return gauss5_filter<L>(src, dst, roi, fin); });
  }
  using A = std::conditional_t<std::is_floating_point_v<T>, f32, s32>;
  std::vector<Tap<A>> taps;
  const int h = kern.size / 2;
  s64 abs_sum = 0;
  for (int j = 0; j < kern.size; ++j)
    for (int i = 0; i < kern.size; ++i)
      if (s32 k = kern.k[std::size_t(j * kern.size + i)]; k != 0) {
        taps.push_back({i - h, j - h, A(k)});
        abs_sum += k < 0 ? -k : k;
      }
  return with_divisor<T>(kern.divisor, abs_sum * max_sample<T>(), [&](auto fin) {
    return taps_filter<L, A>(src, dst, roi, taps, fin);
  });
}

namespace {
template <class K>
Status convolution_taps(const K* kernel, Size ksize, Point anchor, std::vector<Tap<K>>* taps, s64* abs_sum) {
  if (!kernel) return Status::NullPtrErr;
  if (ksize.width <= 0 || ksize.height <= 0) return Status::MaskSizeErr;
  if (anchor.x < 0 || anchor.y < 0 || anchor.x >= ksize.width || anchor.y >= ksize.height) return Status::AnchorErr;
  *abs_sum = 0;
  for (int j = 0; j < ksize.height; ++j)
    for (int i = 0; i < ksize.width; ++i) {
      const K k = kernel[j * ksize.width + i];
      if (k == K(0)) continue;
      // reverse order: element (i, j) meets src(x + ax - i, y + ay - j)
      taps->push_back({anchor.x - i, anchor.y - j, k});
      if constexpr (std::is_integral_v<K>) *abs_sum += k < 0 ? -s64(k) : s64(k);
    }
  return Status::Ok;
}
}  // namespace

template <class T, Ch L>
Status filter(CView<T> src, View<T> dst, Size roi, const s32* kernel, Size ksize, Point anchor, int divisor) {
  static_assert(std::is_integral_v<T>, "float images take a float kernel");
  if (divisor == 0) return Status::DivisorErr;
  std::vector<Tap<s32>> taps;
  s64 abs_sum = 0;
  if (Status st = convolution_taps(kernel, ksize, anchor, &taps, &abs_sum); !ok(st)) return st;
  // a negative divisor flips the kernel's sign
  if (divisor < 0) {
    for (auto& t : taps) t.k = -t.k;
    divisor = -divisor;
  }
  const s64 bound = abs_sum * max_sample<T>();
  // 8-bit data whose sums, and their rounding, stay within 16 bits: twice
  // the samples a vector holds.
  if (sizeof(T) == 1 && bound + divisor <= s64(std::numeric_limits<s16>::max()))
    return with_divisor<T>(divisor, bound, [&](auto fin) {
      std::vector<Tap<s16>> narrow;
      for (const auto& t : taps) narrow.push_back({t.dx, t.dy, s16(t.k)});
      return taps_filter<L, s16>(src, dst, roi, narrow, fin);
    });
  if (bound >= (s64(1) << 31)) {
    std::vector<Tap<s64>> wide;
    for (const auto& t : taps) wide.push_back({t.dx, t.dy, s64(t.k)});
    return with_divisor<T>(divisor, bound, [&](auto fin) { return taps_filter<L, s64>(src, dst, roi, wide, fin); });
  }
  return with_divisor<T>(divisor, bound, [&](auto fin) { return taps_filter<L, s32>(src, dst, roi, taps, fin); });
}

template <class T, Ch L>
Status filter(CView<T> src, View<T> dst, Size roi, const f32* kernel, Size ksize, Point anchor) {
  std::vector<Tap<f32>> taps;
  s64 unused = 0;
  if (Status st = convolution_taps(kernel, ksize, anchor, &taps, &unused); !ok(st)) return st;
  if constexpr (std::is_floating_point_v<T>) {
    return taps_filter<L, f32>(src, dst, roi, taps, FinScale<T>{1.f});
  } else {
    return taps_filter<L, f32>(src, dst, roi, taps, [](f32 v) { return sat<T>(rint_even(v)); });
  }
}

// --- median ---------------------------------------------------------------------------
namespace {
template <int MW, int MH, class T>
PRIM_HOT void row_median_net(const T* const* rows, T* __restrict d, std::size_t n, int S) {
  constexpr int N = MW * MH;
  const T* r[MH];
  for (int j = 0; j < MH; ++j) r[j] = rows[j];
  for (std::size_t t = 0; t < n; ++t) {
    T v[N];
    for (int j = 0; j < MH; ++j)
      for (int i = 0; i < MW; ++i) v[j * MW + i] = r[j][t + std::size_t(i * S)];
    detail::median_net<N>(v);
    d[t] = v[N / 2];
  }
}

// 3x3: each column of three is sorted once per row and shared by the three
// outputs that read it; the median of the nine is then the median of the
// largest of the column minima, the median of the column medians and the
// smallest of the column maxima.
template <class T>
inline T lesser(T a, T b) { return b < a ? b : a; }
template <class T>
inline T greater(T a, T b) { return a < b ? b : a; }
template <class T>
inline T med3(T a, T b, T c) {
  return greater(lesser(a, b), lesser(greater(a, b), c));
}
// The row is taken in chunks whose sorted columns stay in the first-level cache.
template <int S, class T>
PRIM_HOT void row_median_3x3(const T* const* rows, T* __restrict d, std::size_t n) {
  constexpr std::size_t K = 512;
  T lo[K + 2 * S], mid[K + 2 * S], hi[K + 2 * S];
  for (std::size_t x0 = 0; x0 < n; x0 += K) {
    const std::size_t m = std::min(K, n - x0), wide = m + 2 * S;
    const T* __restrict a = rows[0] + x0;
    const T* __restrict b = rows[1] + x0;
    const T* __restrict c = rows[2] + x0;
    for (std::size_t i = 0; i < wide; ++i) {
      const T x = lesser(a[i], b[i]), y = greater(a[i], b[i]);
      lo[i] = lesser(x, c[i]);
      hi[i] = greater(y, c[i]);
      mid[i] = greater(x, lesser(y, c[i]));
    }
    T* __restrict o = d + x0;
    for (std::size_t t = 0; t < m; ++t) {
      const T l = greater(greater(lo[t], lo[t + S]), lo[t + 2 * S]);
      const T h = lesser(lesser(hi[t], hi[t + S]), hi[t + 2 * S]);
      o[t] = med3(l, med3(mid[t], mid[t + S], mid[t + 2 * S]), h);
    }
  }
}

template <class T>
void row_median_any(const T* const* rows, T* d, std::size_t n, int S, int mw, int mh, std::vector<T>& buf) {
  const std::size_t N = std::size_t(mw) * std::size_t(mh);
  buf.resize(N);
  for (std::size_t t = 0; t < n; ++t) {
    std::size_t k = 0;
    for (int j = 0; j < mh; ++j)
      for (int i = 0; i < mw; ++i) buf[k++] = rows[j][t + std::size_t(i * S)];
    std::nth_element(buf.begin(), buf.begin() + std::ptrdiff_t(N / 2), buf.end());
    d[t] = buf[N / 2];
  }
}
}  // namespace

template <class T, Ch L>
Status filter_median(CView<T> src, View<T> dst, Size roi, Size mask, Point anchor) {
  constexpr int S = stride_of(L);
  if (Status st = check_views(roi, S * sizeof(T), src, dst); !ok(st)) return st;
  if (mask.width <= 0 || mask.height <= 0 || !(mask.width & 1) || !(mask.height & 1)) return Status::MaskSizeErr;
  if (anchor.x < 0 || anchor.y < 0 || anchor.x >= mask.width || anchor.y >= mask.height) return Status::AnchorErr;
  const std::size_t n = std::size_t(roi.width) * S;
  for_rows(roi.height, 16, [&](int y0, int y1) {
    std::vector<const T*> rows(std::size_t(mask.height));
    std::vector<T> out(L == Ch::AC4 ? n : 0), buf;
    for (int y = y0; y < y1; ++y) {
      for (int j = 0; j < mask.height; ++j) rows[std::size_t(j)] = src.row(y - anchor.y + j) - anchor.x * S;
      T* d = L == Ch::AC4 ? out.data() : dst.row(y);
      if (mask.width == 3 && mask.height == 3) row_median_3x3<S>(rows.data(), d, n);
      else if (mask.width == 5 && mask.height == 5) row_median_net<5, 5>(rows.data(), d, n, S);
      else if (mask.width == 3 && mask.height == 1) row_median_net<3, 1>(rows.data(), d, n, S);
      else if (mask.width == 1 && mask.height == 3) row_median_net<1, 3>(rows.data(), d, n, S);
      else row_median_any(rows.data(), d, n, S, mask.width, mask.height, buf);
      if constexpr (L == Ch::AC4) {
        T* o = dst.row(y);
        for (int x = 0; x < roi.width; ++x)
          for (int c = 0; c < 3; ++c) o[4 * x + c] = out[std::size_t(4 * x + c)];
      }
    }
  }, roi.width);
  return Status::Ok;
}

// --- Sobel with replicated edges --------------------------------------------------------
namespace {
// Copy of the region with a one-pixel replicated frame.
std::vector<u8> replicate_frame(CView<u8> src, Size roi, int* step) {
  const int w = roi.width + 2, h = roi.height + 2;
  std::vector<u8> buf(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    const u8* s = src.row(std::clamp(y - 1, 0, roi.height - 1));
    u8* d = buf.data() + std::size_t(y) * std::size_t(w);
    d[0] = s[0];
    std::memcpy(d + 1, s, std::size_t(roi.width));
    d[w - 1] = s[roi.width - 1];
  }
  *step = w;
  return buf;
}

Status sobel_border(CView<u8> src, View<s16> dst, Size roi, bool dx) {
  if (Status st = check_views(roi, 1, src); !ok(st)) return st;
  if (Status st = check_views(roi, 2, dst); !ok(st)) return st;
  int step = 0;
  const std::vector<u8> framed = replicate_frame(src, roi, &step);
  const CView<u8> inner{framed.data() + step + 1, step};
  const std::vector<s32> d = {-1, 0, 1}, s = {1, 2, 1};
  return dx ? sep_filter<Ch::C1, s16>(inner, dst, roi, d, 1, s, 1, FinNone<s16>{})
            : sep_filter<Ch::C1, s16>(inner, dst, roi, s, 1, d, 1, FinNone<s16>{});
}
}  // namespace

Status sobel_neg_vert_border(CView<u8> src, View<s16> dst, Size roi) { return sobel_border(src, dst, roi, true); }
Status sobel_horiz_border(CView<u8> src, View<s16> dst, Size roi) { return sobel_border(src, dst, roi, false); }

// --- morphology -----------------------------------------------------------------------------
namespace {
template <class T, bool Max>
PRIM_HOT void row_cross(const T* __restrict up, const T* __restrict mid, const T* __restrict down, T* __restrict d,
                        std::size_t n) {
  // mid starts one pixel left of the row.
  for (std::size_t x = 0; x < n; ++x) {
    T v = mid[x + 1];
    const T c[4] = {up[x], down[x], mid[x], mid[x + 2]};
    for (T u : c) v = Max ? (u > v ? u : v) : (u < v ? u : v);
    d[x] = v;
  }
}

template <class T, bool Max>
Status cross3x3(View<T> img, Size roi) {
  if (Status st = check_views(roi, sizeof(T), img); !ok(st)) return st;
  const std::size_t w = std::size_t(roi.width) + 2;
  // The rows above and at the one being written, as they were, with their
  // left and right neighbours: the result is written in place, and the row
  // below is still untouched when it is read.
  std::vector<T> rows(2 * w);
  T* above = rows.data();
  T* at = rows.data() + w;
  std::memcpy(above, img.row(-1) - 1, w * sizeof(T));
  std::memcpy(at, img.row(0) - 1, w * sizeof(T));
  for (int y = 0; y < roi.height; ++y) {
    row_cross<T, Max>(above + 1, at, img.row(y + 1), img.row(y), std::size_t(roi.width));
    std::swap(above, at);
    if (y + 1 < roi.height) std::memcpy(at, img.row(y + 1) - 1, w * sizeof(T));
  }
  return Status::Ok;
}
}  // namespace

template <class T>
Status erode3x3(View<T> srcdst, Size roi) { return cross3x3<T, false>(srcdst, roi); }
template <class T>
Status dilate3x3(View<T> srcdst, Size roi) { return cross3x3<T, true>(srcdst, roi); }

#define PRIM_FILTER_L(T, L)                                                              \
  template Status filter_box<T, L>(CView<T>, View<T>, Size, Size, Point);                \
  template Status filter_fixed<T, L>(Fixed, Mask, CView<T>, View<T>, Size);              \
  template Status filter<T, L>(CView<T>, View<T>, Size, const f32*, Size, Point);        \
  template Status filter_median<T, L>(CView<T>, View<T>, Size, Size, Point);
#define PRIM_FILTER_INT_L(T, L) \
  template Status filter<T, L>(CView<T>, View<T>, Size, const s32*, Size, Point, int);
PRIM_FOR_LAYOUTS(PRIM_FILTER_L, u8)
PRIM_FOR_LAYOUTS(PRIM_FILTER_L, u16)
PRIM_FOR_LAYOUTS(PRIM_FILTER_L, s16)
PRIM_FOR_LAYOUTS(PRIM_FILTER_L, f32)
PRIM_FOR_LAYOUTS(PRIM_FILTER_INT_L, u8)
PRIM_FOR_LAYOUTS(PRIM_FILTER_INT_L, u16)
PRIM_FOR_LAYOUTS(PRIM_FILTER_INT_L, s16)
template Status erode3x3<u8>(View<u8>, Size);
template Status dilate3x3<u8>(View<u8>, Size);
template Status erode3x3<f32>(View<f32>, Size);
template Status dilate3x3<f32>(View<f32>, Size);

}  // namespace prim
