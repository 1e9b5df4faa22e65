#include "common/primitives/stats.h"

#include "common/primitives/detail/bins.h"
#include "common/primitives/detail/cv_bridge.h"
#include "common/primitives/detail/instantiate.h"
#include "common/primitives/detail/simd3.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace prim {
namespace {

template <class T>
using Acc = std::conditional_t<std::is_integral_v<T>, s64, f64>;

// Calls f(row, x, c, value) for every processed sample in row order.
template <class T, Ch L, class F>
void each_sample(CView<T> src, Size roi, F&& f) {
  for (int y = 0; y < roi.height; ++y) {
    const T* r = src.row(y);
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < work_of(L); ++c) f(y, x, c, r[x * stride_of(L) + c]);
  }
}

// Row sums of each channel, accumulated exactly for integers.
// Bytes of rows up to this width sum (and square) in 32-bit integers.
constexpr int kNarrowSumWidth = 32768;
template <class T, Ch L, class A>
void channel_sums_in(CView<T> src, Size roi, f64 out[], f64 sq[]) {
  constexpr int S = stride_of(L), W = work_of(L);
  f64 total[4] = {}, total_sq[4] = {};
  for (int y = 0; y < roi.height; ++y) {
    const T* __restrict r = src.row(y);
    A s[4] = {}, q[4] = {};
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < W; ++c) {
        const Acc<T> v = r[x * S + c];
        s[c] += v;
        if (sq) q[c] += v * v;
      }
    for (int c = 0; c < W; ++c) {
      total[c] += f64(s[c]);
      total_sq[c] += f64(q[c]);
    }
  }
  for (int c = 0; c < W; ++c) {
    out[c] = total[c];
    if (sq) sq[c] = total_sq[c];
  }
}
template <class T, Ch L>
void channel_sums(CView<T> src, Size roi, f64 out[], f64 sq[] = nullptr) {
  if (std::is_same_v<T, u8> && roi.width <= kNarrowSumWidth)
    channel_sums_in<T, L, s32>(src, roi, out, sq);
  else
    channel_sums_in<T, L, Acc<T>>(src, roi, out, sq);
}

template <class T, Ch L>
Status check(CView<T> src, Size roi) {
  return check_views(roi, stride_of(L) * sizeof(T), src);
}

}  // namespace

template <class T, Ch L>
Status min(CView<T> src, Size roi, T out[]) {
  T mx[4];
  return min_max<T, L>(src, roi, out, mx);
}
template <class T, Ch L>
Status max(CView<T> src, Size roi, T out[]) {
  T mn[4];
  return min_max<T, L>(src, roi, mn, out);
}
template <class T, Ch L>
Status min_max(CView<T> src, Size roi, T mn[], T mx[]) {
  if (!mn || !mx) return Status::NullPtrErr;
  if (Status st = check<T, L>(src, roi); !ok(st)) return st;
  constexpr int S = stride_of(L), W = work_of(L);
  T lo[4], hi[4];
  for (int c = 0; c < W; ++c) lo[c] = hi[c] = src.ptr[c];
  for (int y = 0; y < roi.height; ++y) {
    const T* __restrict r = src.row(y);
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < W; ++c) {
        const T v = r[x * S + c];
        lo[c] = v < lo[c] ? v : lo[c];
        hi[c] = v > hi[c] ? v : hi[c];
      }
  }
  for (int c = 0; c < W; ++c) {
    mn[c] = lo[c];
    mx[c] = hi[c];
  }
  return Status::Ok;
}

namespace {
// Each row's extreme found first (a pass the compiler runs over whole
// vectors); a row whose extreme beats the one so far is searched for the
// extreme's first column. Positions stay the first hit in row order.
template <class T, Ch L, bool Largest>
Status extreme_indx(CView<T> src, Size roi, T out[], Point pos[]) {
  if (!out || !pos) return Status::NullPtrErr;
  if (Status st = check<T, L>(src, roi); !ok(st)) return st;
  constexpr int S = stride_of(L), W = work_of(L);
  const auto better = [](T a, T b) { return Largest ? a > b : a < b; };
  T best[4];
  for (int c = 0; c < W; ++c) {
    best[c] = src.ptr[c];
    pos[c] = {0, 0};
  }
  for (int y = 0; y < roi.height; ++y) {
    const T* __restrict r = src.row(y);
    T row[4];
    for (int c = 0; c < W; ++c) row[c] = best[c];
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < W; ++c) {
        const T v = r[x * S + c];
        row[c] = better(v, row[c]) ? v : row[c];
      }
    for (int c = 0; c < W; ++c) {
      if (!better(row[c], best[c])) continue;
      best[c] = row[c];
      int x = 0;
      while (r[x * S + c] != row[c]) ++x;
      pos[c] = {x, y};
    }
  }
  for (int c = 0; c < W; ++c) out[c] = best[c];
  return Status::Ok;
}
}  // namespace

template <class T, Ch L>
Status min_max_indx_all(CView<T> src, Size roi, T mn[], T mx[], Point min_pos[], Point max_pos[]) {
  if (!mn || !mx || !min_pos || !max_pos) return Status::NullPtrErr;
  if (Status st = check<T, L>(src, roi); !ok(st)) return st;
  constexpr int S = stride_of(L), W = work_of(L);
  T lo[4], hi[4];
  for (int c = 0; c < W; ++c) {
    lo[c] = hi[c] = src.ptr[c];
    min_pos[c] = max_pos[c] = {0, 0};
  }
  for (int y = 0; y < roi.height; ++y) {
    const T* __restrict r = src.row(y);
    T row_lo[4], row_hi[4];
    for (int c = 0; c < W; ++c) {
      row_lo[c] = lo[c];
      row_hi[c] = hi[c];
    }
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < W; ++c) {
        const T v = r[x * S + c];
        row_lo[c] = v < row_lo[c] ? v : row_lo[c];
        row_hi[c] = v > row_hi[c] ? v : row_hi[c];
      }
    for (int c = 0; c < W; ++c) {
      if (row_lo[c] < lo[c]) {
        lo[c] = row_lo[c];
        int x = 0;
        while (r[x * S + c] != lo[c]) ++x;
        min_pos[c] = {x, y};
      }
      if (row_hi[c] > hi[c]) {
        hi[c] = row_hi[c];
        int x = 0;
        while (r[x * S + c] != hi[c]) ++x;
        max_pos[c] = {x, y};
      }
    }
  }
  for (int c = 0; c < W; ++c) {
    mn[c] = lo[c];
    mx[c] = hi[c];
  }
  return Status::Ok;
}

template <class T, Ch L>
Status min_indx(CView<T> src, Size roi, T out[], Point pos[]) {
  return extreme_indx<T, L, false>(src, roi, out, pos);
}
template <class T, Ch L>
Status max_indx(CView<T> src, Size roi, T out[], Point pos[]) {
  return extreme_indx<T, L, true>(src, roi, out, pos);
}

namespace {
// A view of one channel as a single-channel sequence with a pixel stride.
template <class T>
Status coi_offset(int channels, int coi, int* offset) {
  if (channels == 1 && coi == 0) *offset = 0;
  else if ((channels == 3 || channels == 4) && coi >= 1 && coi <= 3) *offset = coi - 1;
  else return Status::ChannelErr;
  return Status::Ok;
}
}  // namespace

template <class T>
Status min_max_indx(CView<T> src, int channels, int coi, Size roi, f64* mn, f64* mx, Point* min_pos, Point* max_pos) {
  int off = 0;
  if (Status st = coi_offset<T>(channels, coi, &off); !ok(st)) return st;
  if (Status st = check_views(roi, std::size_t(channels) * sizeof(T), src); !ok(st)) return st;
  T lo = src.ptr[off], hi = lo;
  Point lp{0, 0}, hp{0, 0};
  for (int y = 0; y < roi.height; ++y) {
    const T* r = src.row(y) + off;
    for (int x = 0; x < roi.width; ++x) {
      const T v = r[x * channels];
      if (v < lo) { lo = v; lp = {x, y}; }
      if (v > hi) { hi = v; hp = {x, y}; }
    }
  }
  if (mn) *mn = f64(lo);
  if (mx) *mx = f64(hi);
  if (min_pos) *min_pos = lp;
  if (max_pos) *max_pos = hp;
  return Status::Ok;
}

template <class T, Ch L>
Status sum(CView<T> src, Size roi, f64 out[], Hint) {
  if (!out) return Status::NullPtrErr;
  if (Status st = check<T, L>(src, roi); !ok(st)) return st;
  channel_sums<T, L>(src, roi, out);
  return Status::Ok;
}
template <class T, Ch L>
Status mean(CView<T> src, Size roi, f64 out[], Hint hint) {
  if (Status st = sum<T, L>(src, roi, out, hint); !ok(st)) return st;
  const f64 n = f64(roi.width) * f64(roi.height);
  for (int c = 0; c < work_of(L); ++c) out[c] /= n;
  return Status::Ok;
}

namespace {
#ifdef QEV_SIMD3
// The sum and the sum of squares of n bytes, exactly, 32 bytes a step: the
// sums of absolute differences from zero add eight bytes into each 64-bit
// lane; the squares are 16-bit products added in pairs into 32-bit lanes
// (at most 4 x 255^2 a lane a step), moved into 64-bit totals every 4096
// steps, long before a lane could overflow.
QEV_AVX2_KERNEL void byte_sums_avx2(const u8* s, std::size_t n, std::uint64_t* sum, std::uint64_t* squares) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i sums = zero, total_squares = zero;
  std::size_t i = 0;
  while (i + 32 <= n) {
    __m256i lanes = zero;
    const std::size_t end = std::min(n - 31, i + 32 * 4096);
    for (; i < end; i += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
      sums = _mm256_add_epi64(sums, _mm256_sad_epu8(v, zero));
      const __m256i lo = _mm256_unpacklo_epi8(v, zero), hi = _mm256_unpackhi_epi8(v, zero);
      lanes = _mm256_add_epi32(lanes, _mm256_add_epi32(_mm256_madd_epi16(lo, lo), _mm256_madd_epi16(hi, hi)));
    }
    total_squares = _mm256_add_epi64(total_squares, _mm256_add_epi64(_mm256_unpacklo_epi32(lanes, zero),
                                                                     _mm256_unpackhi_epi32(lanes, zero)));
  }
  alignas(32) std::uint64_t a[4], b[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(a), sums);
  _mm256_store_si256(reinterpret_cast<__m256i*>(b), total_squares);
  std::uint64_t sum_total = a[0] + a[1] + a[2] + a[3], squares_total = b[0] + b[1] + b[2] + b[3];
  for (; i < n; ++i) {
    sum_total += s[i];
    squares_total += std::uint64_t(s[i]) * s[i];
  }
  *sum += sum_total;
  *squares += squares_total;
}
#endif
}  // namespace

template <class T>
Status mean_stddev(CView<T> src, int channels, int coi, Size roi, f64* mean_out, f64* sd_out) {
  int off = 0;
  if (Status st = coi_offset<T>(channels, coi, &off); !ok(st)) return st;
  if (Status st = check_views(roi, std::size_t(channels) * sizeof(T), src); !ok(st)) return st;
  const f64 n = f64(roi.width) * f64(roi.height);
  if constexpr (std::is_integral_v<T>) {
    // Integer samples: the sum and the sum of squares exactly, in one pass
    // (n * squares - sum * sum is the variance times n * n).
    std::int64_t sum = 0;
    std::uint64_t squares = 0;
    bool summed = false;
#ifdef QEV_SIMD3
    if constexpr (sizeof(T) == 1) {
      if (channels == 1 && detail::avx2()) {
        std::uint64_t byte_sum = 0;
        const auto* bytes = reinterpret_cast<const u8*>(src.ptr);
        if (src.step == roi.width) {
          byte_sums_avx2(bytes, std::size_t(roi.width) * std::size_t(roi.height), &byte_sum, &squares);
        } else {
          for (int y = 0; y < roi.height; ++y)
            byte_sums_avx2(bytes + std::ptrdiff_t(y) * src.step, std::size_t(roi.width), &byte_sum, &squares);
        }
        sum = std::int64_t(byte_sum);
        summed = true;
      }
    }
#endif
    if (!summed && sizeof(T) == 1 && channels == 1 && n < f64(1 << 24)) {
      // OpenCV sums bytes and their squares exactly in integers and gives
      // sum / n and sqrt(squares / n - mean^2); for fewer than 2^24 samples
      // both sums come back exactly (the error of the two doubles times n
      // stays below 10^-3).
      cv::Scalar m, sd;
      cv::meanStdDev(detail::as_mat(src, roi, 1), m, sd);
      sum = std::llround(m[0] * n);
      squares = std::uint64_t(std::llround((sd[0] * sd[0] + m[0] * m[0]) * n));
    } else if (!summed) {
      for (int y = 0; y < roi.height; ++y) {
        const T* r = src.row(y) + off;
        if (sizeof(T) == 1 && channels == 1 && roi.width < 65536) {
          // A row of bytes in 32-bit lanes (255 * 255 * 65535 < 2^32).
          std::uint32_t row_sum = 0, row_squares = 0;
          for (int x = 0; x < roi.width; ++x) {
            const std::uint32_t v = std::uint32_t(r[x]);
            row_sum += v;
            row_squares += v * v;
          }
          sum += row_sum;
          squares += row_squares;
          continue;
        }
        std::int64_t row_sum = 0;
        std::uint64_t row_squares = 0;
        for (int x = 0; x < roi.width; ++x) {
          const std::int64_t v = r[x * channels];
          row_sum += v;
          row_squares += std::uint64_t(v * v);
        }
        sum += row_sum;
        squares += row_squares;
      }
    }
    __extension__ using Wide = __int128;
    const Wide count = Wide(roi.width) * roi.height;
    const Wide spread = count * Wide(squares) - Wide(sum) * sum;
    if (mean_out) *mean_out = f64(sum) / n;
    if (sd_out) *sd_out = std::sqrt(f64(spread)) / n;
    return Status::Ok;
  }
  // Two passes: the mean first, then squared deviations (stable for float data).
  f64 total = 0;
  for (int y = 0; y < roi.height; ++y) {
    const T* r = src.row(y) + off;
    Acc<T> s = 0;
    for (int x = 0; x < roi.width; ++x) s += r[x * channels];
    total += f64(s);
  }
  const f64 m = total / n;
  f64 dev = 0;
  for (int y = 0; y < roi.height; ++y) {
    const T* r = src.row(y) + off;
    for (int x = 0; x < roi.width; ++x) {
      const f64 d = f64(r[x * channels]) - m;
      dev += d * d;
    }
  }
  if (mean_out) *mean_out = m;
  if (sd_out) *sd_out = std::sqrt(dev / n);
  return Status::Ok;
}

template <class T>
Status count_in_range(CView<T> src, Size roi, T lo, T hi, int* count) {
  if (!count) return Status::NullPtrErr;
  if (Status st = check<T, C1>(src, roi); !ok(st)) return st;
  if (lo > hi) return Status::RangeErr;
  s64 n = 0;
  for (int y = 0; y < roi.height; ++y) {
    const T* __restrict r = src.row(y);
    int k = 0;
    for (int x = 0; x < roi.width; ++x) k += (r[x] >= lo) & (r[x] <= hi);
    n += k;
  }
  *count = int(n);
  return Status::Ok;
}

Status even_levels(int* levels, int n, int lower, int upper) {
  if (!levels) return Status::NullPtrErr;
  if (n < 2) return Status::BadArgErr;
  if (lower >= upper) return Status::RangeErr;
  for (int k = 0; k < n; ++k) levels[k] = lower + int((s64(upper) - lower) * k / (n - 1));
  return Status::Ok;
}

template <Ch L>
Status histogram_even(CView<u8> src, Size roi, s32* const hist[], const int n_levels[], const int lower[],
                      const int upper[]) {
  if (!hist || !n_levels || !lower || !upper) return Status::NullPtrErr;
  constexpr int W = work_of(L);
  std::vector<int> lv[4];
  const int* lp[4];
  for (int c = 0; c < W; ++c) {
    lv[c].resize(std::size_t(std::max(n_levels[c], 2)));
    if (Status st = even_levels(lv[c].data(), n_levels[c], lower[c], upper[c]); !ok(st)) return st;
    lp[c] = lv[c].data();
  }
  return histogram_range<u8, L>(src, roi, hist, lp, n_levels);
}

namespace {
// Adds each sample of the region to the count of its bin. The look-ups and
// the count rows are copied into locals first: the counts' stores could
// otherwise alias what the look-ups read.
// Channels whose levels guess alike run a loop of that guess.
template <class T, Ch L, class Bin>
void count_bins_with(CView<T> src, Size roi, const detail::Bins<T>* bins, s32* const hist[], Bin bin) {
  constexpr int S = stride_of(L), W = work_of(L);
  detail::Bins<T> local[W];
  s32* counts[W];
  for (int c = 0; c < W; ++c) {
    local[c] = bins[c];
    counts[c] = hist[c];
  }
  for (int y = 0; y < roi.height; ++y) {
    const T* r = src.row(y);
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < W; ++c) {
        const int k = bin(local[c], r[x * S + c]);
        if (k >= 0) ++counts[c][k];
      }
  }
}
template <class T, Ch L>
void count_bins(CView<T> src, Size roi, const detail::BinFinder<T>* finders, s32* const hist[]) {
  using Guess = typename detail::Bins<T>::Guess;
  constexpr int W = work_of(L);
  detail::Bins<T> bins[W];
  bool alike = true;
  for (int c = 0; c < W; ++c) {
    bins[c] = finders[c].bins();
    alike = alike && bins[c].guess == bins[0].guess;
  }
  const Guess guess = alike ? bins[0].guess : Guess::Search;
  if (alike && guess == Guess::Even)
    count_bins_with<T, L>(src, roi, bins, hist, [](const detail::Bins<T>& b, T v) { return b.template bin_as<Guess::Even>(v); });
  else if (alike && guess == Guess::Cells)
    count_bins_with<T, L>(src, roi, bins, hist, [](const detail::Bins<T>& b, T v) { return b.template bin_as<Guess::Cells>(v); });
  else
    count_bins_with<T, L>(src, roi, bins, hist, [](const detail::Bins<T>& b, T v) { return b.bin(v); });
}
}  // namespace

template <class T, Ch L>
Status histogram_range(CView<T> src, Size roi, s32* const hist[], const HistLevel<T>* const levels[],
                       const int n_levels[]) {
  if (!hist || !levels || !n_levels) return Status::NullPtrErr;
  if (Status st = check<T, L>(src, roi); !ok(st)) return st;
  constexpr int W = work_of(L);
  for (int c = 0; c < W; ++c) {
    if (!hist[c] || !levels[c]) return Status::NullPtrErr;
    if (n_levels[c] < 2) return Status::BadArgErr;
    std::fill(hist[c], hist[c] + n_levels[c] - 1, 0);
  }
  if constexpr (std::is_same_v<T, u8>) {
    // 8-bit samples: count values first, then sum them into bins.
    std::array<std::array<s64, 256>, 4> counts{};
    each_sample<T, L>(src, roi, [&](int, int, int c, T v) { ++counts[c][v]; });
    for (int c = 0; c < W; ++c) {
      const int* lv = levels[c];
      for (int k = 0; k + 1 < n_levels[c]; ++k) {
        s64 n = 0;
        for (int v = std::max(lv[k], 0); v < std::min(lv[k + 1], 256); ++v) n += counts[c][std::size_t(v)];
        hist[c][k] = s32(n);
      }
    }
  } else {
    std::array<detail::BinFinder<T>, 4> finders;
    for (int c = 0; c < W; ++c) finders[std::size_t(c)] = detail::BinFinder<T>(levels[c], n_levels[c]);
    count_bins<T, L>(src, roi, finders.data(), hist);
  }
  return Status::Ok;
}

// --- non-zero pixels ---------------------------------------------------------------
namespace {
// Whether pixel x of the row has a non-zero sample among the first `tested`.
template <class T>
bool is_set(const T* r, int x, int channels, int tested) {
  for (int c = 0; c < tested; ++c)
    if (r[x * channels + c] != T(0)) return true;
  return false;
}
// The first set pixel of [from, to) of the row scanned upwards, or `to`.
template <class T>
int first_set(const T* r, int from, int to, int channels, int tested) {
  if (channels == 1 && tested == 1) {
    for (int x = from; x < to; ++x)
      if (r[x] != T(0)) return x;
    return to;
  }
  for (int x = from; x < to; ++x)
    if (is_set(r, x, channels, tested)) return x;
  return to;
}
// The last set pixel of [from, to) scanned downwards, or from - 1.
template <class T>
int last_set(const T* r, int from, int to, int channels, int tested) {
  for (int x = to - 1; x >= from; --x)
    if (is_set(r, x, channels, tested)) return x;
  return from - 1;
}
// Whether any sample of the row is set: all samples or-ed together, which
// the compiler runs over whole vectors, for single-channel rows.
template <class T>
bool row_has_set(const T* r, int width, int channels, int tested) {
  if constexpr (std::is_integral_v<T>) {
    if (channels == 1 && tested == 1) {
      T any = 0;
      for (int x = 0; x < width; ++x) any |= r[x];
      return any != T(0);
    }
  }
  return first_set(r, 0, width, channels, tested) < width;
}
}  // namespace

template <class T>
Status nonzero_bounds(CView<T> src, int channels, int tested, Size roi, Rect* bounds) {
  if (!bounds) return Status::NullPtrErr;
  if (channels < 1 || channels > 4 || tested < 1 || tested > channels) return Status::ChannelErr;
  if (Status st = check_views(roi, std::size_t(channels) * sizeof(T), src); !ok(st)) return st;
  *bounds = {};
  int top = 0;
  while (top < roi.height && !row_has_set(src.row(top), roi.width, channels, tested)) ++top;
  if (top == roi.height) return Status::Ok;
  int bottom = roi.height - 1;
  while (bottom > top && !row_has_set(src.row(bottom), roi.width, channels, tested)) --bottom;
  // Each row only needs looking at outside the columns already known.
  int left = roi.width, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const T* r = src.row(y);
    left = first_set(r, 0, left, channels, tested);
    right = std::max(right, last_set(r, right + 1, roi.width, channels, tested));
  }
  *bounds = {left, top, right - left + 1, bottom - top + 1};
  return Status::Ok;
}

template <class T>
Status first_nonzero(CView<T> src, Size roi, Scan order, Point* at, bool* found) {
  if (!at || !found) return Status::NullPtrErr;
  if (Status st = check_views(roi, sizeof(T), src); !ok(st)) return st;
  *found = false;
  const int W = roi.width, H = roi.height;
  switch (order) {
    case Scan::Top:
      for (int y = 0; y < H; ++y)
        if (const int x = first_set(src.row(y), 0, W, 1, 1); x < W) {
          *at = {x, y};
          *found = true;
          return Status::Ok;
        }
      return Status::Ok;
    case Scan::Bottom:
      for (int y = H - 1; y >= 0; --y)
        if (const int x = last_set(src.row(y), 0, W, 1, 1); x >= 0) {
          *at = {x, y};
          *found = true;
          return Status::Ok;
        }
      return Status::Ok;
    case Scan::Left:
    case Scan::Right: {
      // The extreme column over all rows, the top-most row on a tie: the
      // pixel a column-by-column scan meets first, found reading rows.
      int best = order == Scan::Left ? W : -1, row = 0;
      for (int y = 0; y < H; ++y) {
        const T* r = src.row(y);
        if (order == Scan::Left) {
          if (const int x = first_set(r, 0, best, 1, 1); x < best) best = x, row = y;
        } else if (const int x = last_set(r, best + 1, W, 1, 1); x > best) {
          best = x, row = y;
        }
      }
      if (best >= 0 && best < W) {
        *at = {best, row};
        *found = true;
      }
      return Status::Ok;
    }
  }
  return Status::BadArgErr;
}

// --- moments -------------------------------------------------------------------
namespace {
// M(0, 0), M(1, 0) and M(0, 1) of an 8-bit region, each row summed in
// integers over runs of columns short enough that the sum of x v stays a
// positive 32-bit integer (255 x 4095 x 4096 / 2 < 2^31); x and v as 16-bit
// factors, which the compiler multiplies and adds pairwise.
constexpr int kFirstOrderRun = 4096;
void first_order_u8(CView<u8> src, Size roi, f64 raw[4][4]) {
  using u64 = std::uint64_t;
  s16 columns[kFirstOrderRun];
  for (int x = 0; x < kFirstOrderRun; ++x) columns[x] = s16(x);
  u64 m00 = 0, m10 = 0, m01 = 0;
  for (int y = 0; y < roi.height; ++y) {
    const u8* __restrict r = src.row(y);
    u64 row0 = 0, row1 = 0;
    for (int x0 = 0; x0 < roi.width; x0 += kFirstOrderRun) {
      const int n = std::min(kFirstOrderRun, roi.width - x0);
      const u8* __restrict run = r + x0;
      s32 s0 = 0, s1 = 0;
      for (int x = 0; x < n; ++x) {
        const s16 v = run[x];
        s0 += v;
        s1 += s32(columns[x]) * s32(v);
      }
      row0 += u64(s0);
      row1 += u64(s1) + u64(x0) * u64(s0);
    }
    m00 += row0;
    m10 += row1;
    m01 += u64(y) * row0;
  }
  raw[0][0] = f64(m00);
  raw[1][0] = f64(m10);
  raw[0][1] = f64(m01);
}

// All moments up to order 3 of an 8-bit region. Each row is summed over runs
// of 32 columns in 32-bit integers, x measured from the run's first column so
// that x, x^2, x^3 (< 2^15) and the samples multiply as 16-bit factors; the
// run's sums move to the row's origin by the binomial expansion, exactly in
// 64-bit integers (x^3 v summed over 4096 columns stays below 2^63).
constexpr int kThirdOrderRun = 32;
// Regions up to this width keep the row sums below 2^63.
constexpr int kThirdOrderWidth = 4096;
void third_order_u8(CView<u8> src, Size roi, f64 raw[4][4]) {
  s16 powers[3][kThirdOrderRun];
  for (int x = 0; x < kThirdOrderRun; ++x) {
    powers[0][x] = s16(x);
    powers[1][x] = s16(x * x);
    powers[2][x] = s16(x * x * x);
  }
  for (int y = 0; y < roi.height; ++y) {
    const u8* __restrict r = src.row(y);
    s64 row[4] = {};
    for (int x0 = 0; x0 < roi.width; x0 += kThirdOrderRun) {
      const int n = std::min(kThirdOrderRun, roi.width - x0);
      const u8* __restrict run = r + x0;
      s32 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
      for (int x = 0; x < n; ++x) {
        const s16 v = run[x];
        s0 += v;
        s1 += s32(powers[0][x]) * s32(v);
        s2 += s32(powers[1][x]) * s32(v);
        s3 += s32(powers[2][x]) * s32(v);
      }
      const s64 a = x0, a2 = a * a, a3 = a2 * a;
      row[0] += s0;
      row[1] += s1 + a * s0;
      row[2] += s2 + 2 * a * s1 + a2 * s0;
      row[3] += s3 + 3 * a * s2 + 3 * a2 * s1 + a3 * s0;
    }
    const f64 fy = y, ypow[4] = {1, fy, fy * fy, fy * fy * fy};
    for (int m = 0; m < 4; ++m)
      for (int n = 0; m + n < 4; ++n) raw[m][n] += f64(row[m]) * ypow[n];
  }
}
}  // namespace

template <class T, Ch L>
Status Moments::compute(CView<T> src, Size roi, int order) {
  if (order < 0 || order > 3) return Status::MomentOrderErr;
  if (Status st = check<T, L>(src, roi); !ok(st)) return st;
  constexpr int S = stride_of(L), W = work_of(L);
  raw_ = {};
  channels_ = W;
  order_ = order;
  if constexpr (std::is_same_v<T, u8> && L == Ch::C1) {
    if (order <= 1 || roi.width <= kThirdOrderWidth) {
      f64 raw[4][4] = {};
      const int top = order <= 1 ? 1 : 3;
      if (order <= 1)
        first_order_u8(src, roi, raw);
      else
        third_order_u8(src, roi, raw);
      for (int m = 0; m <= top; ++m)
        for (int n = 0; m + n <= top; ++n) raw_[0][m][n] = raw[m][n];
      return Status::Ok;
    }
  }
  for (int y = 0; y < roi.height; ++y) {
    const T* r = src.row(y);
    f64 row[4][4] = {};  // [channel][m] sums of x^m v
    for (int x = 0; x < roi.width; ++x) {
      const f64 fx = x, x2 = fx * fx, x3 = x2 * fx;
      for (int c = 0; c < W; ++c) {
        const f64 v = f64(r[x * S + c]);
        row[c][0] += v;
        row[c][1] += fx * v;
        row[c][2] += x2 * v;
        row[c][3] += x3 * v;
      }
    }
    const f64 fy = y, ypow[4] = {1, fy, fy * fy, fy * fy * fy};
    for (int c = 0; c < W; ++c)
      for (int m = 0; m < 4; ++m)
        for (int n = 0; m + n < 4; ++n) raw_[c][m][n] += row[c][m] * ypow[n];
  }
  return Status::Ok;
}

namespace {
constexpr f64 binom(int n, int k) {
  f64 r = 1;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}
Status check_order(int m, int n, int channel, int channels, int order) {
  if (m < 0 || n < 0 || m + n > order) return Status::MomentOrderErr;
  if (channel < 0 || channel >= channels) return Status::ChannelErr;
  return Status::Ok;
}
// Moment of order (m, n) about the point (cx, cy) from the raw moments.
f64 shifted(const std::array<std::array<f64, 4>, 4>& raw, int m, int n, f64 cx, f64 cy) {
  f64 s = 0;
  for (int i = 0; i <= m; ++i)
    for (int j = 0; j <= n; ++j)
      s += binom(m, i) * binom(n, j) * std::pow(-cx, m - i) * std::pow(-cy, n - j) * raw[i][j];
  return s;
}
}  // namespace

Status Moments::spatial(int m, int n, int channel, Point offset, f64* value) const {
  if (!value) return Status::NullPtrErr;
  if (Status st = check_order(m, n, channel, channels_, order_); !ok(st)) return st;
  *value = shifted(raw_[channel], m, n, -f64(offset.x), -f64(offset.y));
  return Status::Ok;
}
Status Moments::normalized_spatial(int m, int n, int channel, Point offset, f64* value) const {
  if (Status st = spatial(m, n, channel, offset, value); !ok(st)) return st;
  const f64 m00 = raw_[channel][0][0];
  *value = m00 == 0 ? 0.0 : *value / std::pow(m00, 1.0 + (m + n) / 2.0);
  return Status::Ok;
}
Status Moments::central(int m, int n, int channel, f64* value) const {
  if (!value) return Status::NullPtrErr;
  if (Status st = check_order(m, n, channel, channels_, order_); !ok(st)) return st;
  const auto& r = raw_[channel];
  if (r[0][0] == 0) {
    *value = 0;
    return Status::Ok;
  }
  *value = shifted(r, m, n, r[1][0] / r[0][0], r[0][1] / r[0][0]);
  return Status::Ok;
}
Status Moments::normalized_central(int m, int n, int channel, f64* value) const {
  if (Status st = central(m, n, channel, value); !ok(st)) return st;
  const f64 m00 = raw_[channel][0][0];
  *value = m00 == 0 ? 0.0 : *value / std::pow(m00, 1.0 + (m + n) / 2.0);
  return Status::Ok;
}
Status Moments::hu(int channel, f64 out[7]) const {
  if (!out) return Status::NullPtrErr;
  f64 e[4][4] = {};
  for (int m = 0; m < 4; ++m)
    for (int n = 0; m + n < 4; ++n)
      if (m + n >= 2)
        if (Status st = normalized_central(m, n, channel, &e[m][n]); !ok(st)) return st;
  const f64 n20 = e[2][0], n02 = e[0][2], n11 = e[1][1], n30 = e[3][0], n03 = e[0][3], n21 = e[2][1], n12 = e[1][2];
  const f64 a = n30 + n12, b = n21 + n03;
  out[0] = n20 + n02;
  out[1] = (n20 - n02) * (n20 - n02) + 4 * n11 * n11;
  out[2] = (n30 - 3 * n12) * (n30 - 3 * n12) + (3 * n21 - n03) * (3 * n21 - n03);
  out[3] = a * a + b * b;
  out[4] = (n30 - 3 * n12) * a * (a * a - 3 * b * b) + (3 * n21 - n03) * b * (3 * a * a - b * b);
  out[5] = (n20 - n02) * (a * a - b * b) + 4 * n11 * a * b;
  out[6] = (3 * n21 - n03) * a * (a * a - 3 * b * b) - (n30 - 3 * n12) * b * (3 * a * a - b * b);
  return Status::Ok;
}

// --- vectors ---------------------------------------------------------------------
namespace {
template <class T>
Status vcheck(const T* x, int len) {
  if (!x) return Status::NullPtrErr;
  return len > 0 ? Status::Ok : Status::SizeErr;
}
}  // namespace

template <class T>
Status vsum(const T* x, int len, f64* out) {
  if (Status st = vcheck(x, len); !ok(st)) return st;
  if (!out) return Status::NullPtrErr;
  f64 s = 0;
  for (int i = 0; i < len; ++i) s += f64(x[i]);
  *out = s;
  return Status::Ok;
}
template <class T>
Status vmean(const T* x, int len, f64* out) {
  if (Status st = vsum(x, len, out); !ok(st)) return st;
  *out /= len;
  return Status::Ok;
}
template <class T>
Status vstddev(const T* x, int len, f64* out) {
  f64 m = 0;
  if (Status st = vmean(x, len, &m); !ok(st)) return st;
  if (!out) return Status::NullPtrErr;
  f64 s = 0;
  for (int i = 0; i < len; ++i) s += (f64(x[i]) - m) * (f64(x[i]) - m);
  *out = len > 1 ? std::sqrt(s / (len - 1)) : 0.0;
  return Status::Ok;
}
template <class T>
Status vmax_indx(const T* x, int len, T* out, int* index) {
  if (Status st = vcheck(x, len); !ok(st)) return st;
  const int k = int(std::max_element(x, x + len) - x);  // first of equal maxima
  if (out) *out = x[k];
  if (index) *index = k;
  return Status::Ok;
}
template <class T>
Status vmin_indx(const T* x, int len, T* out, int* index) {
  if (Status st = vcheck(x, len); !ok(st)) return st;
  const int k = int(std::min_element(x, x + len) - x);
  if (out) *out = x[k];
  if (index) *index = k;
  return Status::Ok;
}
template <class T>
Status vmin_max_indx(const T* x, int len, T* min, int* min_index, T* max, int* max_index) {
  if (Status st = vcheck(x, len); !ok(st)) return st;
  T low = x[0], high = x[0];
  int lowAt = 0, highAt = 0;
  for (int i = 1; i < len; ++i) {
    const T v = x[i];
    if (v < low) {
      low = v;
      lowAt = i;
    }
    if (high < v) {
      high = v;
      highAt = i;
    }
  }
  if (min) *min = low;
  if (min_index) *min_index = lowAt;
  if (max) *max = high;
  if (max_index) *max_index = highAt;
  return Status::Ok;
}
template <class T>
Status vmax(const T* x, int len, T* out) { return vmax_indx(x, len, out, nullptr); }
template <class T>
Status vmin(const T* x, int len, T* out) { return vmin_indx(x, len, out, nullptr); }
template <class T>
Status vdot(const T* a, const T* b, int len, f64* out) {
  if (Status st = vcheck(a, len); !ok(st)) return st;
  if (!b || !out) return Status::NullPtrErr;
  f64 s = 0;
  for (int i = 0; i < len; ++i) s += f64(a[i]) * f64(b[i]);
  *out = s;
  return Status::Ok;
}
template <class T>
Status vnorm_l2(const T* x, int len, f64* out) {
  if (Status st = vdot(x, x, len, out); !ok(st)) return st;
  *out = std::sqrt(*out);
  return Status::Ok;
}
template <class T>
Status vsort_index_ascend(T* x, int* index, int len) {
  if (Status st = vcheck(x, len); !ok(st)) return st;
  if (!index) return Status::NullPtrErr;
  std::iota(index, index + len, 0);
  std::vector<T> copy(x, x + len);
  std::stable_sort(index, index + len, [&](int a, int b) { return copy[std::size_t(a)] < copy[std::size_t(b)]; });
  for (int i = 0; i < len; ++i) x[i] = copy[std::size_t(index[i])];
  return Status::Ok;
}

#define PRIM_STATS_L(T, L)                                                  \
  template Status min<T, L>(CView<T>, Size, T*);                            \
  template Status max<T, L>(CView<T>, Size, T*);                            \
  template Status min_max<T, L>(CView<T>, Size, T*, T*);                    \
  template Status min_indx<T, L>(CView<T>, Size, T*, Point*);               \
  template Status max_indx<T, L>(CView<T>, Size, T*, Point*);               \
  template Status min_max_indx_all<T, L>(CView<T>, Size, T*, T*, Point*, Point*); \
  template Status sum<T, L>(CView<T>, Size, f64*, Hint);                    \
  template Status mean<T, L>(CView<T>, Size, f64*, Hint);                   \
  template Status Moments::compute<T, L>(CView<T>, Size, int);
#define PRIM_STATS_T(T)                                                                     \
  PRIM_FOR_LAYOUTS(PRIM_STATS_L, T)                                                         \
  template Status min_max_indx<T>(CView<T>, int, int, Size, f64*, f64*, Point*, Point*);    \
  template Status mean_stddev<T>(CView<T>, int, int, Size, f64*, f64*);                     \
  template Status count_in_range<T>(CView<T>, Size, T, T, int*);                            \
  template Status nonzero_bounds<T>(CView<T>, int, int, Size, Rect*);                       \
  template Status first_nonzero<T>(CView<T>, Size, Scan, Point*, bool*);
PRIM_FOR_IMAGE_TYPES(PRIM_STATS_T)
#define PRIM_HIST_L(L)                                                                               \
  template Status histogram_even<L>(CView<u8>, Size, s32* const[], const int[], const int[], const int[]); \
  template Status histogram_range<u8, L>(CView<u8>, Size, s32* const[], const int* const[], const int[]);   \
  template Status histogram_range<f32, L>(CView<f32>, Size, s32* const[], const f32* const[], const int[]);
PRIM_HIST_L(Ch::C1)
PRIM_HIST_L(Ch::C3)
PRIM_HIST_L(Ch::C4)
PRIM_HIST_L(Ch::AC4)
#define PRIM_VSTATS_T(T)                                        \
  template Status vsum<T>(const T*, int, f64*);                 \
  template Status vmean<T>(const T*, int, f64*);                \
  template Status vstddev<T>(const T*, int, f64*);              \
  template Status vmax<T>(const T*, int, T*);                   \
  template Status vmin<T>(const T*, int, T*);                   \
  template Status vmax_indx<T>(const T*, int, T*, int*);        \
  template Status vmin_indx<T>(const T*, int, T*, int*);        \
  template Status vmin_max_indx<T>(const T*, int, T*, int*, T*, int*); \
  template Status vdot<T>(const T*, const T*, int, f64*);       \
  template Status vnorm_l2<T>(const T*, int, f64*);             \
  template Status vsort_index_ascend<T>(T*, int*, int);
PRIM_VSTATS_T(f64)
PRIM_VSTATS_T(f32)
PRIM_VSTATS_T(s16)
PRIM_VSTATS_T(s32)

}  // namespace prim
