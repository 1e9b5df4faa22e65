#pragma once
// Internal engines that run a per-sample operation over the rows of a region.
// Each row is handed to a kernel as a contiguous span so that the compiler
// turns the loop into vector code; AC4 spans skip every fourth sample.

#include "common/primitives/core.h"

#include <cstring>

namespace prim::detail {

// --- row kernels ------------------------------------------------------------
template <class Ts, class Td, class Op>
PRIM_HOT void row_map1(const Ts* __restrict s, Td* __restrict d, std::size_t n, Op op) {
  for (std::size_t i = 0; i < n; ++i) d[i] = op(s[i]);
}
template <class T, class Op>
PRIM_HOT void row_map1_ip(T* d, std::size_t n, Op op) {
  for (std::size_t i = 0; i < n; ++i) d[i] = op(d[i]);
}
template <class Ta, class Tb, class Td, class Op>
PRIM_HOT void row_map2(const Ta* __restrict a, const Tb* __restrict b, Td* __restrict d, std::size_t n, Op op) {
  for (std::size_t i = 0; i < n; ++i) d[i] = op(a[i], b[i]);
}
// d = op(d, b)
template <class Tb, class Td, class Op>
PRIM_HOT void row_map2_ip(const Tb* __restrict b, Td* __restrict d, std::size_t n, Op op) {
  for (std::size_t i = 0; i < n; ++i) d[i] = op(d[i], b[i]);
}
// Per-channel constant: d = op(s, k[channel]) over pixels of C channels.
// Blocks of 32 pixels run against the constants repeated 32 times: a plain
// loop of fixed length that the compiler turns into whole vectors (96 samples
// are three AVX2 vectors of bytes for C = 3).
template <int C, class K>
struct RepeatedConstants {
  static constexpr std::size_t B = 32 * C;
  K kk[B];
  explicit RepeatedConstants(const K* k) {
    for (std::size_t j = 0; j < B; ++j) kk[j] = k[j % C];
  }
};
// In place (InPlace true) the kernel reads d and is given no s.
template <int C, bool InPlace, class Ts, class Td, class K, class Op>
PRIM_HOT void row_mapk(const Ts* __restrict s, Td* __restrict d, std::size_t npix, const K* __restrict k, Op op) {
  auto in = [&](std::size_t i) {
    if constexpr (InPlace) return d[i];
    else return s[i];
  };
  if constexpr (C == 1) {
    const K k0 = k[0];
    for (std::size_t i = 0; i < npix; ++i) d[i] = op(in(i), k0);
  } else {
    const RepeatedConstants<C, K> r(k);
    constexpr std::size_t B = RepeatedConstants<C, K>::B;
    const std::size_t n = npix * C, blocks = n / B * B;
    for (std::size_t i = 0; i < blocks; i += B)
      for (std::size_t j = 0; j < B; ++j) d[i + j] = op(in(i + j), r.kk[j]);
    for (std::size_t i = blocks; i < n; ++i) d[i] = op(in(i), r.kk[i - blocks]);
  }
}
// AC4 forms: the first three samples of each pixel are processed.
template <class Ts, class Td, class Op>
PRIM_HOT void row_map1_ac4(const Ts* __restrict s, Td* __restrict d, std::size_t npix, Op op) {
  for (std::size_t i = 0; i < npix; ++i)
    for (int c = 0; c < 3; ++c) d[i * 4 + c] = op(s[i * 4 + c]);
}
template <class T, class Op>
PRIM_HOT void row_map1_ac4_ip(T* d, std::size_t npix, Op op) {
  for (std::size_t i = 0; i < npix; ++i)
    for (int c = 0; c < 3; ++c) d[i * 4 + c] = op(d[i * 4 + c]);
}
template <class Ta, class Tb, class Td, class Op>
PRIM_HOT void row_map2_ac4(const Ta* __restrict a, const Tb* __restrict b, Td* __restrict d, std::size_t npix, Op op) {
  for (std::size_t i = 0; i < npix; ++i)
    for (int c = 0; c < 3; ++c) d[i * 4 + c] = op(a[i * 4 + c], b[i * 4 + c]);
}
template <class Tb, class Td, class Op>
PRIM_HOT void row_map2_ac4_ip(const Tb* __restrict b, Td* __restrict d, std::size_t npix, Op op) {
  for (std::size_t i = 0; i < npix; ++i)
    for (int c = 0; c < 3; ++c) d[i * 4 + c] = op(d[i * 4 + c], b[i * 4 + c]);
}

inline constexpr int kMinBandRows = 32;

// True when every view's rows follow each other without padding, so that a
// band of rows is one contiguous span of `samples` samples per row.
template <class... V>
bool dense(std::size_t samples, const V&... v) {
  return ((std::size_t(v.step) == samples * sizeof(*v.ptr)) && ...);
}
// Runs row(y, count) over the bands of a region: a whole band at once when the
// rows are dense, one row at a time otherwise.
template <class RowFn>
void for_spans(Size sz, bool whole_bands, RowFn row) {
  for_rows(
      sz.height, kMinBandRows,
      [&](int y0, int y1) {
        if (whole_bands) row(y0, y1 - y0);
        else for (int y = y0; y < y1; ++y) row(y, 1);
      },
      sz.width);
}

// --- region engines ---------------------------------------------------------
// d = op(s)
template <Ch L, class Ts, class Td, class Op>
Status map1(CView<Ts> s, View<Td> d, Size sz, Op op) {
  if (Status st = check_views(sz, stride_of(L) * sizeof(Ts), s); !ok(st)) return st;
  if (Status st = check_views(sz, stride_of(L) * sizeof(Td), d); !ok(st)) return st;
  const std::size_t n = std::size_t(sz.width) * stride_of(L);
  for_spans(sz, dense(n, s, d), [&](int y, int rows) {
    if constexpr (L == Ch::AC4) row_map1_ac4(s.row(y), d.row(y), std::size_t(sz.width) * rows, op);
    else row_map1(s.row(y), d.row(y), n * rows, op);
  });
  return Status::Ok;
}
// d = op(d)
template <Ch L, class T, class Op>
Status map1_ip(View<T> d, Size sz, Op op) {
  if (Status st = check_views(sz, stride_of(L) * sizeof(T), d); !ok(st)) return st;
  const std::size_t n = std::size_t(sz.width) * stride_of(L);
  for_spans(sz, dense(n, d), [&](int y, int rows) {
    if constexpr (L == Ch::AC4) row_map1_ac4_ip(d.row(y), std::size_t(sz.width) * rows, op);
    else row_map1_ip(d.row(y), n * rows, op);
  });
  return Status::Ok;
}
// d = op(a, b)
template <Ch L, class Ta, class Tb, class Td, class Op>
Status map2(CView<Ta> a, CView<Tb> b, View<Td> d, Size sz, Op op) {
  if (Status st = check_views(sz, stride_of(L) * sizeof(Ta), a); !ok(st)) return st;
  if (Status st = check_views(sz, stride_of(L) * sizeof(Tb), b); !ok(st)) return st;
  if (Status st = check_views(sz, stride_of(L) * sizeof(Td), d); !ok(st)) return st;
  const std::size_t n = std::size_t(sz.width) * stride_of(L);
  for_spans(sz, dense(n, a, b, d), [&](int y, int rows) {
    if constexpr (L == Ch::AC4) row_map2_ac4(a.row(y), b.row(y), d.row(y), std::size_t(sz.width) * rows, op);
    else row_map2(a.row(y), b.row(y), d.row(y), n * rows, op);
  });
  return Status::Ok;
}
// d = op(d, b)
template <Ch L, class Tb, class Td, class Op>
Status map2_ip(CView<Tb> b, View<Td> d, Size sz, Op op) {
  if (Status st = check_views(sz, stride_of(L) * sizeof(Tb), b); !ok(st)) return st;
  if (Status st = check_views(sz, stride_of(L) * sizeof(Td), d); !ok(st)) return st;
  const std::size_t n = std::size_t(sz.width) * stride_of(L);
  for_spans(sz, dense(n, b, d), [&](int y, int rows) {
    if constexpr (L == Ch::AC4) row_map2_ac4_ip(b.row(y), d.row(y), std::size_t(sz.width) * rows, op);
    else row_map2_ip(b.row(y), d.row(y), n * rows, op);
  });
  return Status::Ok;
}
// d = op(s, k[c]) with one constant per processed channel; s may be d (in
// place), otherwise the two must not overlap.
template <Ch L, class Ts, class Td, class K, class Op>
Status mapk(CView<Ts> s, View<Td> d, Size sz, const K* k, Op op) {
  if (k == nullptr) return Status::NullPtrErr;
  if (Status st = check_views(sz, stride_of(L) * sizeof(Ts), s); !ok(st)) return st;
  if (Status st = check_views(sz, stride_of(L) * sizeof(Td), d); !ok(st)) return st;
  if constexpr (L == Ch::AC4) {
    for_rows(sz.height, kMinBandRows, [&](int y0, int y1) {
      const K k0 = k[0], k1 = k[1], k2 = k[2];
      for (int y = y0; y < y1; ++y) {
        Td* r = d.row(y);
        const Ts* q = s.row(y);
        for (int x = 0; x < sz.width; ++x) {
          r[4 * x] = op(q[4 * x], k0);
          r[4 * x + 1] = op(q[4 * x + 1], k1);
          r[4 * x + 2] = op(q[4 * x + 2], k2);
        }
      }
    });
  } else {
    // Dense rows hold whole pixels back to back, so the channel of a sample
    // keeps its phase across rows and a band is one span.
    const std::size_t n = std::size_t(sz.width) * stride_of(L);
    bool in_place = false;
    if constexpr (std::is_same_v<Ts, Td>) in_place = s.ptr == d.ptr && s.step == d.step;
    for_spans(sz, dense(n, s, d), [&](int y, int rows) {
      const std::size_t npix = std::size_t(sz.width) * rows;
      if constexpr (std::is_same_v<Ts, Td>) {
        if (in_place) return row_mapk<stride_of(L), true, Ts>(nullptr, d.row(y), npix, k, op);
      }
      row_mapk<stride_of(L), false>(s.row(y), d.row(y), npix, k, op);
    });
  }
  return Status::Ok;
}
template <Ch L, class T, class K, class Op>
Status mapk_ip(View<T> d, Size sz, const K* k, Op op) {
  return mapk<L>(CView<T>(d), d, sz, k, op);
}

}  // namespace prim::detail
