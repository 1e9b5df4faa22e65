#include "common/primitives/convert.h"

#include "common/primitives/detail/map.h"
#include "common/primitives/detail/simd3.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace prim {
namespace {

template <class T>
constexpr double lo_of() { return double(std::numeric_limits<T>::lowest()); }
template <class T>
constexpr double hi_of() { return double(std::numeric_limits<T>::max()); }

template <int C>
constexpr Ch layout_of() { return C == 1 ? Ch::C1 : C == 3 ? Ch::C3 : Ch::C4; }

// 16-bit samples over 65535 (the float pixel model's scale): with t = v /
// 65536 (exact), v / 65535 = t + t / 65535, and t + t x (float 1 / 65535)
// rounds to the float quotient for every one of the 65536 samples, in two
// multiplies and an add instead of a division.
template <class T>
inline f32 over_65535(T v) {
  const f32 t = f32(v) * (1.f / 65536.f);
  return t + t * (1.f / 65535.f);
}


#ifdef QEV_SIMD3
// Stores of 32 bytes, around the caches when Stream (d aligned to 32 then).
template <bool Stream>
QEV_AVX2 void store32(void* d, __m256i v) {
  if constexpr (Stream) _mm256_stream_si256(static_cast<__m256i*>(d), v);
  else _mm256_storeu_si256(static_cast<__m256i*>(d), v);
}

// sat_rint_unsigned<u16>(s * factor), 32 samples a step: min(hi, v) keeps
// NaN, the conversion turns NaN and what lies below the int range into
// INT_MIN and the pack saturates to 0..65535. Returns the samples done.
template <bool Stream>
QEV_AVX2_KERNEL std::size_t mul_to_u16_avx2(const f32* s, u16* d, std::size_t n, f32 factor) {
  const __m256 f = _mm256_set1_ps(factor), hi = _mm256_set1_ps(65535.f);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i k[4];
    for (int j = 0; j < 4; ++j)
      k[j] = detail::rint_s32(_mm256_min_ps(hi, _mm256_mul_ps(_mm256_loadu_ps(s + i + 8 * j), f)));
    store32<Stream>(d + i, detail::s32_to_u16(k[0], k[1]));
    store32<Stream>(d + i + 16, detail::s32_to_u16(k[2], k[3]));
  }
  if constexpr (Stream) _mm_sfence();  // the streamed stores are seen before the call returns
  return i;
}

// over_65535 of 16 samples a step, the same float steps. Returns the samples
// done.
template <bool Stream, class T>
QEV_AVX2_KERNEL std::size_t over_65535_avx2(const T* s, f32* d, std::size_t n) {
  const __m256 scale = _mm256_set1_ps(1.f / 65536.f), r = _mm256_set1_ps(1.f / 65535.f);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    for (int h = 0; h < 2; ++h) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8 * h));
      const __m256i k = std::is_signed_v<T> ? _mm256_cvtepi16_epi32(v) : _mm256_cvtepu16_epi32(v);
      const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(k), scale);
      store32<Stream>(d + i + 8 * h, _mm256_castps_si256(_mm256_add_ps(t, _mm256_mul_ps(t, r))));
    }
  }
  if constexpr (Stream) _mm_sfence();
  return i;
}

// A span of n samples through kernel<Stream> and op for what it leaves: when
// streaming, op first takes the samples up to the destination's next 32-byte
// boundary.
template <class Ts, class Td, class Kernel, class Op>
void stream_span(const Ts* s, Td* d, std::size_t n, bool stream, Kernel kernel, Op op) {
  std::size_t head = 0;
  if (stream) {
    head = std::min(n, ((32 - reinterpret_cast<std::uintptr_t>(d) % 32) % 32) / sizeof(Td));
    detail::row_map1(s, d, head, op);
  }
  const std::size_t done = head + (stream ? kernel(std::true_type{}, s + head, d + head, n - head)
                                          : kernel(std::false_type{}, s + head, d + head, n - head));
  detail::row_map1(s + done, d + done, n - done, op);
}

// The spans of a region through a streaming kernel (the stores go around the
// caches when the output is larger than kStreamBytes a band and its samples
// are aligned to their size).
template <int C, class Ts, class Td, class Kernel, class Op>
Status map_streamed(CView<Ts> src, View<Td> dst, Size roi, Kernel kernel, Op op) {
  if (Status st = check_views(roi, C * sizeof(Ts), src); !ok(st)) return st;
  if (Status st = check_views(roi, C * sizeof(Td), dst); !ok(st)) return st;
  const std::size_t n = std::size_t(roi.width) * C;
  const bool stream = detail::streams(n * std::size_t(roi.height) * sizeof(Td),
                                      band_count(roi.height, detail::kMinBandRows, roi.width)) &&
                      reinterpret_cast<std::uintptr_t>(dst.ptr) % sizeof(Td) == 0 && dst.step % sizeof(Td) == 0;
  detail::for_spans(roi, detail::dense(n, src, dst), [&](int y, int rows) {
    stream_span(src.row(y), dst.row(y), n * std::size_t(rows), stream, kernel, op);
  });
  return Status::Ok;
}
#endif

}  // namespace

template <class Ts, class Td, int C>
Status scale(CView<Ts> src, View<Td> dst, Size roi, Hint) {
  static_assert(std::is_integral_v<Ts> && std::is_integral_v<Td>, "float ranges take vmin and vmax");
  // d = (s - lo_s) * (range_d / range_s) + lo_d
  constexpr double f = (hi_of<Td>() - lo_of<Td>()) / (hi_of<Ts>() - lo_of<Ts>());
  constexpr double off = lo_of<Td>() - lo_of<Ts>() * f;
  if constexpr (sizeof(Ts) == 1 && sizeof(Td) == 2) {
    // Widening is exact: x * 257 (+ offset).
    return detail::map1<layout_of<C>()>(src, dst, roi, [](Ts v) { return Td(s32(v) * 257 + s32(off)); });
  } else {
    return detail::map1<layout_of<C>()>(src, dst, roi, [](Ts v) { return sat<Td>(rint_even(double(v) * f + off)); });
  }
}

template <class Ts, class Td, int C>
Status scale(CView<Ts> src, View<Td> dst, Size roi, f32 vmin, f32 vmax, Hint) {
  if (!(vmax > vmin)) return Status::RangeErr;
  if constexpr (std::is_floating_point_v<Ts>) {
    const f32 f = f32((hi_of<Td>() - lo_of<Td>()) / (double(vmax) - double(vmin)));
    const f32 base = vmin, lo = f32(lo_of<Td>());
    return detail::map1<layout_of<C>()>(src, dst, roi, [=](Ts v) { return sat<Td>(rint_even((v - base) * f + lo)); });
  } else {
    const f32 f = f32((double(vmax) - double(vmin)) / (hi_of<Ts>() - lo_of<Ts>()));
    const f32 lo = f32(lo_of<Ts>());
    return detail::map1<layout_of<C>()>(src, dst, roi, [=](Ts v) { return Td((f32(v) - lo) * f + vmin); });
  }
}

template <class Ts, class Td, int C>
Status convert(CView<Ts> src, View<Td> dst, Size roi, Round mode) {
  constexpr Ch L = layout_of<C>();
  if constexpr (std::is_floating_point_v<Ts> && std::is_integral_v<Td>) {
    switch (mode) {
      case Round::Zero: return detail::map1<L>(src, dst, roi, [](Ts v) { return sat<Td>(std::trunc(v)); });
      case Round::HalfAway: return detail::map1<L>(src, dst, roi, [](Ts v) { return sat<Td>(rint_away(v)); });
      case Round::NearEven: break;
    }
    return detail::map1<L>(src, dst, roi, [](Ts v) { return sat<Td>(rint_even(v)); });
  } else {
    return detail::map1<L>(src, dst, roi, [](Ts v) { return sat<Td>(v); });
  }
}

template <class Ts, int C>
Status convert_div(CView<Ts> src, View<f32> dst, Size roi, f32 divisor) {
  if (!(divisor != 0.f)) return Status::DivByZeroErr;
  if constexpr (sizeof(Ts) == 2) {
    if (divisor == 65535.f) {
#ifdef QEV_SIMD3
      if (detail::avx2())
        return map_streamed<C>(
            src, dst, roi,
            [](auto stream, const Ts* s, f32* d, std::size_t n) { return over_65535_avx2<stream()>(s, d, n); },
            over_65535<Ts>);
#endif
      return detail::map1<layout_of<C>()>(src, dst, roi, over_65535<Ts>);
    }
  }
  return detail::map1<layout_of<C>()>(src, dst, roi, [divisor](Ts v) { return f32(v) / divisor; });
}

template <class Td, int C>
Status convert_mul(CView<f32> src, View<Td> dst, Size roi, f32 factor) {
  if constexpr (std::is_unsigned_v<Td>) {
    const auto op = [factor](f32 v) { return sat_rint_unsigned<Td>(v * factor); };
#ifdef QEV_SIMD3
    if (detail::avx2())
      return map_streamed<C>(
          src, dst, roi,
          [factor](auto stream, const f32* s, Td* d, std::size_t n) { return mul_to_u16_avx2<stream()>(s, d, n, factor); },
          op);
#endif
    return detail::map1<layout_of<C>()>(src, dst, roi, op);
  }
  else
    return detail::map1<layout_of<C>()>(src, dst, roi, [factor](f32 v) { return sat<Td>(rint_even(v * factor)); });
}

#define PRIM_SCALE_INT(S, D)                                         \
  template Status scale<S, D, 1>(CView<S>, View<D>, Size, Hint);     \
  template Status scale<S, D, 3>(CView<S>, View<D>, Size, Hint);     \
  template Status scale<S, D, 4>(CView<S>, View<D>, Size, Hint);
PRIM_SCALE_INT(u16, u8)
PRIM_SCALE_INT(s16, u8)
PRIM_SCALE_INT(u8, u16)
PRIM_SCALE_INT(u8, s16)
#define PRIM_SCALE_F(S, D)                                                 \
  template Status scale<S, D, 1>(CView<S>, View<D>, Size, f32, f32, Hint); \
  template Status scale<S, D, 3>(CView<S>, View<D>, Size, f32, f32, Hint); \
  template Status scale<S, D, 4>(CView<S>, View<D>, Size, f32, f32, Hint);
PRIM_SCALE_F(f32, u8)
PRIM_SCALE_F(u8, f32)
#define PRIM_CONVERT(S, D)                                            \
  template Status convert<S, D, 1>(CView<S>, View<D>, Size, Round);   \
  template Status convert<S, D, 3>(CView<S>, View<D>, Size, Round);   \
  template Status convert<S, D, 4>(CView<S>, View<D>, Size, Round);
PRIM_CONVERT(u8, s32)
PRIM_CONVERT(u16, s32)
PRIM_CONVERT(u16, u8)
PRIM_CONVERT(s16, f32)
PRIM_CONVERT(u16, f32)
PRIM_CONVERT(u8, f32)
PRIM_CONVERT(f32, u16)
PRIM_CONVERT(f32, s16)
PRIM_CONVERT(f32, u8)
PRIM_CONVERT(s32, u8)
PRIM_CONVERT(f64, f32)
PRIM_CONVERT(f32, f64)
#define PRIM_CONVERT_SCALED(T)                                              \
  template Status convert_div<T, 1>(CView<T>, View<f32>, Size, f32);        \
  template Status convert_div<T, 3>(CView<T>, View<f32>, Size, f32);        \
  template Status convert_div<T, 4>(CView<T>, View<f32>, Size, f32);        \
  template Status convert_mul<T, 1>(CView<f32>, View<T>, Size, f32);        \
  template Status convert_mul<T, 3>(CView<f32>, View<T>, Size, f32);        \
  template Status convert_mul<T, 4>(CView<f32>, View<T>, Size, f32);
PRIM_CONVERT_SCALED(u16)
PRIM_CONVERT_SCALED(s16)

}  // namespace prim
