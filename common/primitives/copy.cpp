#include "common/primitives/copy.h"

#include "common/primitives/detail/cv_bridge.h"
#include "common/primitives/detail/instantiate.h"
#include "common/primitives/detail/map.h"
#include "common/primitives/detail/simd3.h"

#include <algorithm>
#include <complex>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// One channel written into pixels of DS interleaved channels, the others
// kept. The compiler cannot vectorise a store with gaps, so blocks of 16
// source bytes go through byte shuffles: each of the DS 16-byte vectors of
// the destination block takes the shuffled source bytes where its elements
// are the channel and keeps its own bytes elsewhere. The destination points
// at the channel, not at the pixel: the block reaches up to DS - 1 elements
// past the block's last pixel, into the next pixel of the row, so the last
// pixel of the row is always left to the plain loop.
// The bytes of v at the places idx names (each index taken modulo 16), one
// byte shuffle; clang (the fuzz builds) has no shuffle by a variable index.
using bytes16_t = u8 __attribute__((vector_size(16)));
inline bytes16_t shuffle_bytes(bytes16_t v, bytes16_t idx) {
#if defined(__clang__)
  bytes16_t out;
  for (int j = 0; j < 16; ++j) out[j] = v[idx[j] & 15];
  return out;
#else
  return __builtin_shuffle(v, idx);
#endif
}

template <class T, int DS>
struct InsertMasks {
  static constexpr int kElement = int(sizeof(T));
  static constexpr int kPixels = 16 / kElement;
  u8 index[DS][16];
  u8 select[DS][16];
  constexpr InsertMasks() : index{}, select{} {
    for (int k = 0; k < DS; ++k)
      for (int b = 0; b < 16; ++b) {
        const int g = 16 * k + b, e = g / kElement, j = g % kElement;
        const bool own = e % DS == 0;
        index[k][b] = own ? u8((e / DS) * kElement + j) : u8(0);
        select[k][b] = own ? u8(0xFF) : u8(0);
      }
  }
};

template <class T, int DS>
PRIM_HOT void row_insert_channel(const T* __restrict s, T* __restrict d, std::size_t npix) {
  using M = InsertMasks<T, DS>;
  using bytes16 = u8 __attribute__((vector_size(16)));
  static constexpr M masks;
  bytes16 index[DS], select[DS];
  for (int k = 0; k < DS; ++k) {
    std::memcpy(&index[k], masks.index[k], 16);
    std::memcpy(&select[k], masks.select[k], 16);
  }
  std::size_t i = 0;
  if (npix > 0) {
    const std::size_t blocks = (npix - 1) / M::kPixels;
    auto* db = reinterpret_cast<u8*>(d);
    const auto* sb = reinterpret_cast<const u8*>(s);
    for (std::size_t b = 0; b < blocks; ++b) {
      bytes16 src;
      std::memcpy(&src, sb + 16 * b, 16);
      u8* out = db + 16 * DS * b;
      for (int k = 0; k < DS; ++k) {
        bytes16 dst;
        std::memcpy(&dst, out + 16 * k, 16);
        const bytes16 moved = shuffle_bytes(src, index[k]);
        dst = (moved & select[k]) | (dst & ~select[k]);
        std::memcpy(out + 16 * k, &dst, 16);
      }
    }
    i = blocks * M::kPixels;
  }
  for (; i < npix; ++i) d[i * DS] = s[i];
}

// The fourth element of every pixel written with the value, the others kept:
// the blocks of row_insert_channel with the value in place of the source.
template <class T, int DS>
PRIM_HOT void row_fill_channel(T value, T* __restrict d, std::size_t npix) {
  using M = InsertMasks<T, DS>;
  using bytes16 = u8 __attribute__((vector_size(16)));
  static constexpr M masks;
  T values[M::kPixels];
  for (T& v : values) v = value;
  bytes16 broadcast, select[DS];
  std::memcpy(&broadcast, values, 16);
  for (int k = 0; k < DS; ++k) std::memcpy(&select[k], masks.select[k], 16);
  std::size_t i = 0;
  if (npix > 0) {
    const std::size_t blocks = (npix - 1) / M::kPixels;
    auto* db = reinterpret_cast<u8*>(d);
    for (std::size_t b = 0; b < blocks; ++b) {
      u8* out = db + 16 * DS * b;
      for (int k = 0; k < DS; ++k) {
        bytes16 dst;
        std::memcpy(&dst, out + 16 * k, 16);
        // The broadcast holds the value at every element: no shuffle.
        dst = (broadcast & select[k]) | (dst & ~select[k]);
        std::memcpy(out + 16 * k, &dst, 16);
      }
    }
    i = blocks * M::kPixels;
  }
  for (; i < npix; ++i) d[i * DS] = value;
}

// Three channels of three-channel pixels into the first three of four, the
// fourth kept: each 16-byte destination vector (16 / (4 x element) pixels)
// from one shuffled 16-byte load of the source, which reads past the pixels
// it uses; the blocks stop where that load would leave the row, and before
// the row's last pixel (the destination may point at an inner channel).
template <class T>
struct SpreadMask {
  static constexpr int kElement = int(sizeof(T));
  static constexpr int kPixels = 4 / kElement;
  u8 index[16];
  u8 select[16];
  constexpr SpreadMask() : index{}, select{} {
    for (int b = 0; b < 16; ++b) {
      const int e = b / kElement, j = b % kElement, pixel = e / 4, ch = e % 4;
      index[b] = ch < 3 ? u8((pixel * 3 + ch) * kElement + j) : u8(0);
      select[b] = ch < 3 ? u8(0xFF) : u8(0);
    }
  }
};

template <class T>
PRIM_HOT void row_spread_c3_c4(const T* __restrict s, T* __restrict d, std::size_t npix) {
  using M = SpreadMask<T>;
  using bytes16 = u8 __attribute__((vector_size(16)));
  static constexpr M mask;
  std::size_t i = 0;
  if constexpr (M::kPixels >= 1) {
    bytes16 index, select;
    std::memcpy(&index, mask.index, 16);
    std::memcpy(&select, mask.select, 16);
    const std::size_t sourceBytes = 3 * sizeof(T) * npix;
    const std::size_t blockSource = 3 * sizeof(T) * M::kPixels;
    std::size_t blocks = npix > 0 ? (npix - 1) / M::kPixels : 0;
    if (sourceBytes < 16) blocks = 0;
    else blocks = std::min(blocks, (sourceBytes - 16) / blockSource + 1);
    auto* db = reinterpret_cast<u8*>(d);
    const auto* sb = reinterpret_cast<const u8*>(s);
    for (std::size_t b = 0; b < blocks; ++b) {
      bytes16 src, dst;
      std::memcpy(&src, sb + blockSource * b, 16);
      std::memcpy(&dst, db + 16 * b, 16);
      const bytes16 moved = shuffle_bytes(src, index);
      dst = (moved & select) | (dst & ~select);
      std::memcpy(db + 16 * b, &dst, 16);
    }
    i = blocks * M::kPixels;
  }
  for (; i < npix; ++i)
    for (int c = 0; c < 3; ++c) d[i * 4 + std::size_t(c)] = s[i * 3 + std::size_t(c)];
}

// Planes into DS-channel pixels: each 16-byte vector of a block of DS
// vectors (16 / element pixels) is the OR of every plane's 16 bytes shuffled
// to the places of its channel.
template <class T, int DS>
struct MergeMasks {
  static constexpr int kElement = int(sizeof(T));
  static constexpr int kPixels = 16 / kElement;
  u8 index[DS][DS][16];  // [plane][destination vector][byte]
  u8 select[DS][DS][16];
  u8 zeroing[DS][DS][16];  // the index, 0x80 (a zero byte) where another plane goes
  constexpr MergeMasks() : index{}, select{}, zeroing{} {
    for (int q = 0; q < DS; ++q)
      for (int k = 0; k < DS; ++k)
        for (int b = 0; b < 16; ++b) {
          const int g = 16 * k + b, e = g / kElement, j = g % kElement;
          const bool own = e % DS == q;
          index[q][k][b] = own ? u8((e / DS) * kElement + j) : u8(0);
          select[q][k][b] = own ? u8(0xFF) : u8(0);
          zeroing[q][k][b] = own ? index[q][k][b] : u8(0x80);
        }
  }
};

#if defined(__x86_64__)
// The same blocks with 32-byte shuffles: each plane's 16 bytes in both
// halves of a register give two destination vectors per shuffle.
template <class T, int DS>
__attribute__((target("avx2"))) void row_merge_avx2(const T* const* planes, T* __restrict d, std::size_t npix) {
  using M = MergeMasks<T, DS>;
  static constexpr M masks;
  constexpr int kPairs = DS / 2;
  __m256i pair[DS][kPairs];
  __m128i single[DS];
  for (int q = 0; q < DS; ++q) {
    for (int m = 0; m < kPairs; ++m)
      pair[q][m] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(masks.zeroing[q][2 * m + 1]),
                                       reinterpret_cast<const __m128i*>(masks.zeroing[q][2 * m]));
    single[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.zeroing[q][DS - 1]));
  }
  const std::size_t blocks = npix / M::kPixels;
  auto* db = reinterpret_cast<u8*>(d);
  for (std::size_t b = 0; b < blocks; ++b) {
    __m128i narrow[DS];
    __m256i wide[DS];
    for (int q = 0; q < DS; ++q) {
      narrow[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reinterpret_cast<const u8*>(planes[q]) + 16 * b));
      wide[q] = _mm256_broadcastsi128_si256(narrow[q]);
    }
    u8* out = db + 16 * DS * b;
    for (int m = 0; m < kPairs; ++m) {
      __m256i v = _mm256_shuffle_epi8(wide[0], pair[0][m]);
      for (int q = 1; q < DS; ++q) v = _mm256_or_si256(v, _mm256_shuffle_epi8(wide[q], pair[q][m]));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * m), v);
    }
    if constexpr (DS % 2 == 1) {
      __m128i v = _mm_shuffle_epi8(narrow[0], single[0]);
      for (int q = 1; q < DS; ++q) v = _mm_or_si128(v, _mm_shuffle_epi8(narrow[q], single[q]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * (DS - 1)), v);
    }
  }
  for (std::size_t i = blocks * M::kPixels; i < npix; ++i)
    for (int q = 0; q < DS; ++q) d[i * DS + std::size_t(q)] = planes[q][i];
}

// Three 8-bit planes, 32 pixels at a time. In each 16-pixel half, plane c
// is shuffled once so that every byte t of the three destination vectors
// that it fills gets its sample: plane c fills byte t of destination vector
// k = (c - t) mod 3 (16 = 1 mod 3), with pixel (16k + t - c) / 3. Vector k
// then takes byte t from plane (k + t) mod 3: two blends; the halves are
// put in order at the end.
struct RotatingMasks {
  u8 shuffle[3][16];
  u8 second[3][16];  // vector k: 0xFF where it takes plane 1
  u8 third[3][16];   // and where it takes plane 2
  constexpr RotatingMasks() : shuffle{}, second{}, third{} {
    for (int c = 0; c < 3; ++c)
      for (int t = 0; t < 16; ++t) {
        const int k = ((c - t) % 3 + 3) % 3;
        shuffle[c][t] = u8((16 * k + t - c) / 3);
      }
    for (int k = 0; k < 3; ++k)
      for (int t = 0; t < 16; ++t) {
        second[k][t] = (k + t) % 3 == 1 ? u8(0xFF) : u8(0);
        third[k][t] = (k + t) % 3 == 2 ? u8(0xFF) : u8(0);
      }
  }
};

__attribute__((target("avx2"))) std::size_t merge_c3_u8_avx2(const u8* const* planes, u8* __restrict d,
                                                               std::size_t npix) {
  static constexpr RotatingMasks masks;
  __m256i shuffle[3], second[3], third[3];
  for (int c = 0; c < 3; ++c) {
    shuffle[c] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.shuffle[c])));
    second[c] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.second[c])));
    third[c] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.third[c])));
  }
  const std::size_t blocks = npix / 32;
  for (std::size_t b = 0; b < blocks; ++b) {
    __m256i moved[3];
    for (int c = 0; c < 3; ++c)
      moved[c] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(planes[c] + 32 * b)), shuffle[c]);
    __m256i v[3];
    for (int k = 0; k < 3; ++k)
      v[k] = _mm256_blendv_epi8(_mm256_blendv_epi8(moved[0], moved[1], second[k]), moved[2], third[k]);
    auto* out = reinterpret_cast<__m256i*>(d + 96 * b);
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(v[0], v[1], 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(v[2], v[0], 0x30));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(v[1], v[2], 0x31));
  }
  return blocks * 32;
}

bool has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
#endif

template <class T, int DS>
PRIM_HOT void row_merge(const T* const* planes, T* __restrict d, std::size_t npix) {
#if defined(__x86_64__)
  if (has_avx2()) {
    if constexpr (std::is_same_v<T, u8> && DS == 3) {
      const std::size_t done = merge_c3_u8_avx2(planes, d, npix);
      const u8* rest[3] = {planes[0] + done, planes[1] + done, planes[2] + done};
      return row_merge_avx2<T, DS>(rest, d + 3 * done, npix - done);
    }
    return row_merge_avx2<T, DS>(planes, d, npix);
  }
#endif
  using M = MergeMasks<T, DS>;
  using bytes16 = u8 __attribute__((vector_size(16)));
  static constexpr M masks;
  bytes16 index[DS][DS], select[DS][DS];
  for (int q = 0; q < DS; ++q)
    for (int k = 0; k < DS; ++k) {
      std::memcpy(&index[q][k], masks.index[q][k], 16);
      std::memcpy(&select[q][k], masks.select[q][k], 16);
    }
  const std::size_t blocks = npix / M::kPixels;
  auto* db = reinterpret_cast<u8*>(d);
  for (std::size_t b = 0; b < blocks; ++b) {
    bytes16 src[DS];
    for (int q = 0; q < DS; ++q) std::memcpy(&src[q], reinterpret_cast<const u8*>(planes[q]) + 16 * b, 16);
    u8* out = db + 16 * DS * b;
    for (int k = 0; k < DS; ++k) {
      bytes16 dst = shuffle_bytes(src[0], index[0][k]) & select[0][k];
      for (int q = 1; q < DS; ++q) dst |= shuffle_bytes(src[q], index[q][k]) & select[q][k];
      std::memcpy(out + 16 * k, &dst, 16);
    }
  }
  for (std::size_t i = blocks * M::kPixels; i < npix; ++i)
    for (int q = 0; q < DS; ++q) d[i * DS + std::size_t(q)] = planes[q][i];
}

template <class T>
void row_channels(const T* __restrict s, int ss, T* __restrict d, int ds, int n, std::size_t npix) {
  if constexpr (16 % sizeof(T) == 0) {
    if (ss == 1 && ds == 3 && n == 1) return row_insert_channel<T, 3>(s, d, npix);
    if (ss == 1 && ds == 4 && n == 1) return row_insert_channel<T, 4>(s, d, npix);
  }
  if constexpr (sizeof(T) <= 4) {
    if (ss == 3 && ds == 4 && n == 3) return row_spread_c3_c4<T>(s, d, npix);
  }
  if (ss == 3 && ds == 1 && n == 1) return row_channels_fixed<T, 3, 1, 1>(s, d, npix);
  if (ss == 4 && ds == 1 && n == 1) return row_channels_fixed<T, 4, 1, 1>(s, d, npix);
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

#if defined(__x86_64__)
// Three-channel pixels of 4-byte samples reversed, 8 pixels (three vectors)
// a block. Destination sample i is source sample i + 2, i or i - 2 as i % 3
// is 0, 1 or 2, so each destination vector is two blends of the three source
// vectors loaded two samples after its place, at it and two samples before:
// loads and blends only (permutations across the halves of the vectors, two
// a vector, took longer than the caches do to deliver a frame that fits in
// them). The blends leave out the two samples before the first block and the
// two after the last one, which may lie outside the row: those two loads are
// masked. Stream: the stores go around the caches (dst aligned to 32 bytes).
template <bool Stream, bool First, bool Last>
__attribute__((target("avx2"), always_inline)) inline void reverse_c3_4byte_block(const float* p, float* q) {
  // Sign bits select: all but the first two samples, all but the last two.
  const __m256i head = _mm256_setr_epi32(0, 0, -1, -1, -1, -1, -1, -1),
                tail = _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0);
  const auto* before = reinterpret_cast<const float*>(reinterpret_cast<std::uintptr_t>(p) - 2 * sizeof(float));
  const __m256 z0 = First ? _mm256_maskload_ps(before, head) : _mm256_loadu_ps(before);
  const __m256 a2 = Last ? _mm256_maskload_ps(p + 18, tail) : _mm256_loadu_ps(p + 18);
  // Element j of vector k is sample 8k + j, of remainder (2k + j) % 3.
  const __m256 o0 = _mm256_blend_ps(_mm256_blend_ps(_mm256_loadu_ps(p + 2), _mm256_loadu_ps(p), 0x92), z0, 0x24);
  const __m256 o1 =
      _mm256_blend_ps(_mm256_blend_ps(_mm256_loadu_ps(p + 10), _mm256_loadu_ps(p + 8), 0x24), _mm256_loadu_ps(p + 6), 0x49);
  const __m256 o2 = _mm256_blend_ps(_mm256_blend_ps(a2, _mm256_loadu_ps(p + 16), 0x49), _mm256_loadu_ps(p + 14), 0x92);
  if constexpr (Stream) {
    _mm256_stream_ps(q, o0);
    _mm256_stream_ps(q + 8, o1);
    _mm256_stream_ps(q + 16, o2);
  } else {
    _mm256_storeu_ps(q, o0);
    _mm256_storeu_ps(q + 8, o1);
    _mm256_storeu_ps(q + 16, o2);
  }
}

// The whole blocks of a row of npix pixels; returns the pixels done.
template <bool Stream>
__attribute__((target("avx2"))) std::size_t reverse_c3_4byte_avx2(const void* src, void* dst, std::size_t npix) {
  const auto* s = static_cast<const float*>(src);
  auto* d = static_cast<float*>(dst);
  const std::size_t blocks = npix / 8;
  if (blocks == 1) reverse_c3_4byte_block<Stream, true, true>(s, d);
  if (blocks > 1) {
    reverse_c3_4byte_block<Stream, true, false>(s, d);
    for (std::size_t b = 1; b + 1 < blocks; ++b) reverse_c3_4byte_block<Stream, false, false>(s + 24 * b, d + 24 * b);
    reverse_c3_4byte_block<Stream, false, true>(s + 24 * (blocks - 1), d + 24 * (blocks - 1));
  }
  if constexpr (Stream) _mm_sfence();  // the streamed stores are seen before the call returns
  return blocks * 8;
}
#endif

// The order (2, 1, 0) (RGB to BGR and back) with constant places: the
// compiler turns it into vector shuffles (4-byte samples of three channels
// take the blends above; stream: their stores go around the caches,
// once the pixels up to a 32-byte boundary of the destination are done).
template <int S, class T>
PRIM_HOT void row_reverse_channels(const T* __restrict s, T* __restrict d, std::size_t npix, bool stream = false) {
#if defined(__x86_64__)
  if constexpr (S == 3 && sizeof(T) == 4) {
    if (has_avx2()) {
      // 12-byte pixels from a 4-byte aligned start meet a 32-byte boundary
      // within 8 pixels.
      if (stream && reinterpret_cast<std::uintptr_t>(d) % 4 == 0) {
        for (; npix > 0 && reinterpret_cast<std::uintptr_t>(d) % 32 != 0; --npix, s += S, d += S) {
          const T a = s[0], b = s[1], c = s[2];
          d[0] = c;
          d[1] = b;
          d[2] = a;
        }
      } else {
        stream = false;
      }
      const std::size_t done = stream ? reverse_c3_4byte_avx2<true>(s, d, npix) : reverse_c3_4byte_avx2<false>(s, d, npix);
      s += 3 * done;
      d += 3 * done;
      npix -= done;
    }
  }
#endif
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

template <class T>
Status merge(const CView<T>* planes, int channels, View<T> dst, Size roi) {
  if (channels != 3 && channels != 4) return Status::ChannelErr;
  if (planes == nullptr) return Status::NullPtrErr;
  if (Status st = check_views(roi, std::size_t(channels) * sizeof(T), dst); !ok(st)) return st;
  for (int c = 0; c < channels; ++c)
    if (Status st = check_views(roi, sizeof(T), planes[c]); !ok(st)) return st;
  for_rows(
      roi.height, 64,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const T* rows[4] = {};
          for (int c = 0; c < channels; ++c) rows[c] = planes[c].row(y);
          if (channels == 3) row_merge<T, 3>(rows, dst.row(y), std::size_t(roi.width));
          else row_merge<T, 4>(rows, dst.row(y), std::size_t(roi.width));
        }
      },
      roi.width);
  return Status::Ok;
}

template <class T, Ch L>
Status swap_channels(CView<T> src, View<T> dst, Size roi, const int order[3]) {
  static_assert(L == Ch::C3 || L == Ch::AC4, "channel swaps work on three colour channels");
  constexpr int S = stride_of(L);
  if (Status st = check_views(roi, S * sizeof(T), src, dst); !ok(st)) return st;
  if (!valid_order(order)) return Status::ChannelErr;
  const int o0 = order[0], o1 = order[1], o2 = order[2];
  const bool reversed = o0 == 2 && o1 == 1 && o2 == 0;
  // Dense rows of three-channel pixels reverse a band as one span.
  const bool whole_bands = S == 3 && detail::dense(std::size_t(roi.width) * S, src, dst);
  const bool stream = detail::streams(std::size_t(roi.width) * std::size_t(roi.height) * S * sizeof(T),
                                      band_count(roi.height, 64, roi.width));
  for_rows(
      roi.height, 64,
      [&](int y0, int y1) {
        if (reversed && whole_bands) {
          row_reverse_channels<S>(src.row(y0), dst.row(y0), std::size_t(roi.width) * std::size_t(y1 - y0), stream);
          return;
        }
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
  if constexpr (W == S) {
    // Every sample written: the first row made by doubling its first pixel,
    // then copied into the others (a narrow region, a frame's side say,
    // costs its rows and no more).
    const std::size_t samples = std::size_t(roi.width) * S;
    T* first = dst.row(0);
    for (int c = 0; c < S; ++c) first[c] = v[c];
    for (std::size_t done = S; done < samples;) {
      const std::size_t n = std::min(done, samples - done);
      std::memcpy(first + done, first, n * sizeof(T));
      done += n;
    }
    for (int y = 1; y < roi.height; ++y) std::memcpy(dst.row(y), first, samples * sizeof(T));
    return Status::Ok;
  }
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
      if constexpr (16 % sizeof(T) == 0) {
        if (channels == 3) row_fill_channel<T, 3>(value, d, std::size_t(roi.width));
        else row_fill_channel<T, 4>(value, d, std::size_t(roi.width));
      } else {
        for (int x = 0; x < roi.width; ++x) d[std::size_t(x) * std::size_t(channels)] = value;
      }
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
  // OpenCV's transposition (exact, whole pixels of any of these sizes).
  return detail::cv_call(detail::as_mat(dst, Size{roi.height, roi.width}, C),
                         [&](cv::Mat& m) { cv::transpose(detail::as_mat(src, roi, C), m); });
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
  if (channels == 2) {
    // Stereo, the common case, in a loop the compiler vectorises.
    const T* a = src[0];
    const T* b = src[1];
    for (std::size_t i = 0; i < std::size_t(len); ++i) {
      dst[2 * i] = a[i];
      dst[2 * i + 1] = b[i];
    }
    return Status::Ok;
  }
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
  template Status merge<T>(const CView<T>*, int, View<T>, Size);                     \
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
