#include "common/primitives/copy.h"

#include "common/primitives/detail/instantiate.h"
#include "common/primitives/detail/map.h"

#include <algorithm>
#include <complex>
#include <cstring>

namespace prim {
namespace {

template <class T>
PRIM_HOT void row_copy_ac4(const T* __restrict s, T* __restrict d, std::size_t npix) {
  for (std::size_t i = 0; i < npix; ++i) {
    d[4 * i] = s[4 * i];
    d[4 * i + 1] = s[4 * i + 1];
    d[4 * i + 2] = s[4 * i + 2];
  }
}

template <int C, class T>
PRIM_HOT void row_copy_masked(const T* __restrict s, T* __restrict d, const u8* __restrict m, std::size_t npix, int work) {
  for (std::size_t i = 0; i < npix; ++i) {
    const bool on = m[i] != 0;
    for (int c = 0; c < C; ++c) {
      if (c < work) d[i * C + c] = on ? s[i * C + c] : d[i * C + c];
    }
  }
}

template <class T, int SS, int DS, int N>
PRIM_HOT void row_channels_fixed(const T* __restrict s, T* __restrict d, std::size_t npix) {
  for (std::size_t i = 0; i < npix; ++i)
    for (int c = 0; c < N; ++c) d[i * DS + c] = s[i * SS + c];
}

template <class T>
void row_channels(const T* __restrict s, int ss, T* __restrict d, int ds, int n, std::size_t npix) {
  if (ss == 3 && ds == 1 && n == 1) return row_channels_fixed<T, 3, 1, 1>(s, d, npix);
  if (ss == 4 && ds == 1 && n == 1) return row_channels_fixed<T, 4, 1, 1>(s, d, npix);
  if (ss == 1 && ds == 3 && n == 1) return row_channels_fixed<T, 1, 3, 1>(s, d, npix);
  if (ss == 1 && ds == 4 && n == 1) return row_channels_fixed<T, 1, 4, 1>(s, d, npix);
  if (ss == 3 && ds == 4 && n == 3) return row_channels_fixed<T, 3, 4, 3>(s, d, npix);
  if (ss == 4 && ds == 3 && n == 3) return row_channels_fixed<T, 4, 3, 3>(s, d, npix);
  for (std::size_t i = 0; i < npix; ++i)
    for (int c = 0; c < n; ++c) d[i * std::size_t(ds) + std::size_t(c)] = s[i * std::size_t(ss) + std::size_t(c)];
}

bool valid_order(const int* order) {
  if (!order) return false;
  int seen = 0;
  for (int c = 0; c < 3; ++c) {
    if (order[c] < 0 || order[c] > 2) return false;
    seen |= 1 << order[c];
  }
  return seen == 7;
}

}  // namespace

template <class T, Ch L>
Status copy(CView<T> src, View<T> dst, Size roi) {
  constexpr int S = stride_of(L);
  if (Status st = check_views(roi, S * sizeof(T), src, dst); !ok(st)) return st;
  const std::size_t bytes = std::size_t(roi.width) * S * sizeof(T);
  if constexpr (L != Ch::AC4) {
    if (src.step == dst.step && std::size_t(src.step) == bytes) {
      std::memcpy(dst.ptr, src.ptr, bytes * std::size_t(roi.height));
      return Status::Ok;
    }
  }
  for_rows(roi.height, 64, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      if constexpr (L == Ch::AC4) row_copy_ac4(src.row(y), dst.row(y), std::size_t(roi.width));
      else std::memcpy(dst.row(y), src.row(y), bytes);
    }
  });
  return Status::Ok;
}

template <class T, Ch L>
Status copy_masked(CView<T> src, View<T> dst, Size roi, CView<u8> mask) {
  constexpr int S = stride_of(L);
  if (Status st = check_views(roi, S * sizeof(T), src, dst); !ok(st)) return st;
  if (Status st = check_views(roi, 1, mask); !ok(st)) return st;
  for_rows(roi.height, detail::kMinBandRows, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      row_copy_masked<S>(src.row(y), dst.row(y), mask.row(y), std::size_t(roi.width), work_of(L));
  });
  return Status::Ok;
}

template <class T>
Status copy_channels(CView<T> src, int src_stride, View<T> dst, int dst_stride, int count, Size roi) {
  if (count < 1 || count > src_stride || count > dst_stride) return Status::ChannelErr;
  if (src.ptr == nullptr || dst.ptr == nullptr) return Status::NullPtrErr;
  if (Status st = check_size(roi); !ok(st)) return st;
  // The views may start at an inner channel, so a row holds stride * (width - 1) + count samples.
  const std::size_t s_need = (std::size_t(src_stride) * std::size_t(roi.width - 1) + std::size_t(count)) * sizeof(T);
  const std::size_t d_need = (std::size_t(dst_stride) * std::size_t(roi.width - 1) + std::size_t(count)) * sizeof(T);
  if (src.step <= 0 || dst.step <= 0 || (roi.height > 1 && (std::size_t(src.step) < s_need || std::size_t(dst.step) < d_need)))
    return Status::StepErr;
  for_rows(roi.height, 64, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      row_channels(src.row(y), src_stride, dst.row(y), dst_stride, count, std::size_t(roi.width));
  });
  return Status::Ok;
}

// The order (2, 1, 0) (RGB to BGR and back) with constant places: the
// compiler turns it into vector shuffles.
template <int S, class T>
PRIM_HOT void row_reverse_channels(const T* __restrict s, T* __restrict d, std::size_t npix) {
  for (std::size_t x = 0; x < npix; ++x) {
    const T a = s[S * x], b = s[S * x + 1], c = s[S * x + 2];
    d[S * x] = c;
    d[S * x + 1] = b;
    d[S * x + 2] = a;
  }
}

// The same in place: each pixel is read before it is written.
template <int S, class T>
PRIM_HOT void row_reverse_channels_in_place(T* __restrict d, std::size_t npix) {
  for (std::size_t x = 0; x < npix; ++x) {
    const T a = d[S * x], c = d[S * x + 2];
    d[S * x] = c;
    d[S * x + 2] = a;
  }
}

template <class T, Ch L>
Status swap_channels(CView<T> src, View<T> dst, Size roi, const int order[3]) {
  static_assert(L == Ch::C3 || L == Ch::AC4, "channel swaps work on three colour channels");
  constexpr int S = stride_of(L);
  if (Status st = check_views(roi, S * sizeof(T), src, dst); !ok(st)) return st;
  if (!valid_order(order)) return Status::ChannelErr;
  const int o0 = order[0], o1 = order[1], o2 = order[2];
  const bool reversed = o0 == 2 && o1 == 1 && o2 == 0;
  for_rows(
      roi.height, 64,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          if (reversed) {
            row_reverse_channels<S>(src.row(y), dst.row(y), std::size_t(roi.width));
            continue;
          }
          const T* __restrict s = src.row(y);
          T* __restrict d = dst.row(y);
          for (int x = 0; x < roi.width; ++x) {
            d[S * x] = s[S * x + o0];
            d[S * x + 1] = s[S * x + o1];
            d[S * x + 2] = s[S * x + o2];
          }
        }
      },
      roi.width);
  return Status::Ok;
}

template <class T, Ch L>
Status swap_channels(View<T> srcdst, Size roi, const int order[3]) {
  static_assert(L == Ch::C3 || L == Ch::AC4, "channel swaps work on three colour channels");
  constexpr int S = stride_of(L);
  if (Status st = check_views(roi, S * sizeof(T), srcdst); !ok(st)) return st;
  if (!valid_order(order)) return Status::ChannelErr;
  const int o0 = order[0], o1 = order[1], o2 = order[2];
  const bool reversed = o0 == 2 && o1 == 1 && o2 == 0;
  for_rows(roi.height, 64, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      T* d = srcdst.row(y);
      if (reversed) {
        row_reverse_channels_in_place<S>(d, std::size_t(roi.width));
        continue;
      }
      for (int x = 0; x < roi.width; ++x) {
        const T v[3] = {d[S * x], d[S * x + 1], d[S * x + 2]};
        d[S * x] = v[o0];
        d[S * x + 1] = v[o1];
        d[S * x + 2] = v[o2];
      }
    }
  });
  return Status::Ok;
}

template <class T, Ch L>
Status set(const T* value, View<T> dst, Size roi) {
  if (value == nullptr) return Status::NullPtrErr;
  constexpr int S = stride_of(L);
  constexpr int W = work_of(L);
  if (Status st = check_views(roi, S * sizeof(T), dst); !ok(st)) return st;
  T v[4] = {value[0], value[0], value[0], value[0]};
  if constexpr (W > 1) for (int c = 0; c < W; ++c) v[c] = value[c];
  return detail::mapk_ip<L>(dst, roi, v, [](T, T k) { return k; });
}

template <class T>
Status set_channel(T value, View<T> dst, int channels, Size roi) {
  if (channels != 3 && channels != 4) return Status::ChannelErr;
  if (dst.ptr == nullptr) return Status::NullPtrErr;
  if (Status st = check_size(roi); !ok(st)) return st;
  if (dst.step <= 0) return Status::StepErr;
  for_rows(roi.height, 64, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      T* d = dst.row(y);
      for (int x = 0; x < roi.width; ++x) d[std::size_t(x) * std::size_t(channels)] = value;
    }
  });
  return Status::Ok;
}

template <class T, int C>
Status transpose(CView<T> src, View<T> dst, Size roi) {
  if (src.ptr == nullptr || dst.ptr == nullptr) return Status::NullPtrErr;
  if (Status st = check_size(roi); !ok(st)) return st;
  if (Status st = check_views(roi, C * sizeof(T), src); !ok(st)) return st;
  if (Status st = check_views(Size{roi.height, roi.width}, C * sizeof(T), dst); !ok(st)) return st;
  constexpr int B = 32;  // square tiles keep both sides in cache
  for_rows((roi.height + B - 1) / B, 2, [&](int t0, int t1) {
    for (int ty = t0 * B; ty < std::min(roi.height, t1 * B); ty += B)
      for (int tx = 0; tx < roi.width; tx += B) {
        const int ye = std::min(roi.height, ty + B), xe = std::min(roi.width, tx + B);
        for (int x = tx; x < xe; ++x) {
          T* d = dst.row(x);
          for (int y = ty; y < ye; ++y)
            for (int c = 0; c < C; ++c) d[y * C + c] = src.row(y)[x * C + c];
        }
      }
  });
  return Status::Ok;
}

template <class T>
Status vcopy(const T* src, T* dst, int len) {
  if (!src || !dst) return Status::NullPtrErr;
  if (len <= 0) return Status::SizeErr;
  std::memcpy(dst, src, std::size_t(len) * sizeof(T));
  return Status::Ok;
}
template <class T>
Status vmove(const T* src, T* dst, int len) {
  if (!src || !dst) return Status::NullPtrErr;
  if (len <= 0) return Status::SizeErr;
  std::memmove(dst, src, std::size_t(len) * sizeof(T));
  return Status::Ok;
}
template <class T>
Status vset(T value, T* dst, int len) {
  if (!dst) return Status::NullPtrErr;
  if (len <= 0) return Status::SizeErr;
  std::fill(dst, dst + len, value);
  return Status::Ok;
}
template <class T>
Status vzero(T* dst, int len) {
  return vset(T{}, dst, len);
}
template <class T>
Status interleave(const T* const* src, int channels, int len, T* dst) {
  if (!src || !dst) return Status::NullPtrErr;
  if (len <= 0 || channels <= 0) return Status::SizeErr;
  for (int c = 0; c < channels; ++c)
    if (!src[c]) return Status::NullPtrErr;
  for (int i = 0; i < len; ++i)
    for (int c = 0; c < channels; ++c) dst[std::size_t(i) * channels + c] = src[c][i];
  return Status::Ok;
}

#define PRIM_COPY_L(T, L)                                              \
  template Status copy<T, L>(CView<T>, View<T>, Size);                 \
  template Status copy_masked<T, L>(CView<T>, View<T>, Size, CView<u8>); \
  template Status set<T, L>(const T*, View<T>, Size);
#define PRIM_COPY_T(T)                                                               \
  PRIM_FOR_LAYOUTS(PRIM_COPY_L, T)                                                   \
  template Status copy_channels<T>(CView<T>, int, View<T>, int, int, Size);          \
  template Status swap_channels<T, Ch::C3>(CView<T>, View<T>, Size, const int*);     \
  template Status swap_channels<T, Ch::AC4>(CView<T>, View<T>, Size, const int*);    \
  template Status swap_channels<T, Ch::C3>(View<T>, Size, const int*);               \
  template Status swap_channels<T, Ch::AC4>(View<T>, Size, const int*);              \
  template Status set_channel<T>(T, View<T>, int, Size);                             \
  template Status transpose<T, 1>(CView<T>, View<T>, Size);                          \
  template Status transpose<T, 3>(CView<T>, View<T>, Size);                          \
  template Status transpose<T, 4>(CView<T>, View<T>, Size);
PRIM_FOR_IMAGE_TYPES(PRIM_COPY_T)

#define PRIM_VEC_T(T)                                       \
  template Status vcopy<T>(const T*, T*, int);              \
  template Status vmove<T>(const T*, T*, int);              \
  template Status vset<T>(T, T*, int);                      \
  template Status vzero<T>(T*, int);                        \
  template Status interleave<T>(const T* const*, int, int, T*);
PRIM_VEC_T(u8)
PRIM_VEC_T(s16)
PRIM_VEC_T(u16)
PRIM_VEC_T(s32)
PRIM_VEC_T(f32)
PRIM_VEC_T(f64)
PRIM_VEC_T(std::complex<f64>)

}  // namespace prim
