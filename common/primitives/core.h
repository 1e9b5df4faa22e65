#pragma once
// Core vocabulary of the primitives library: status codes, sizes, views over a
// caller's pixel buffer, channel layouts, rounding and saturation rules, and the
// row-band runner used by every operation.
//
// Addressing: a view is a pointer at the first pixel of the region of interest
// and the distance in bytes between two rows; the size in pixels is passed
// beside it. Nothing is allocated or owned by a view.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#if defined(__clang__) && defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace prim {

using u8 = std::uint8_t;
using s8 = std::int8_t;
using u16 = std::uint16_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using u32 = std::uint32_t;
using s64 = std::int64_t;
using f32 = float;
using f64 = double;

// ---------------------------------------------------------------------------
// Status: 0 is success, positive values are warnings (the result is written),
// negative values are errors (nothing is written).
enum class Status : int {
  Ok = 0,
  // warnings
  DivByZero = 1,     // a divisor was zero; the result holds the stated fill value
  SqrtNegArg = 2,    // square root of a negative sample; the result holds 0
  LnZeroArg = 3,     // logarithm of zero; the result holds -infinity
  Singularity = 18,  // log10 of zero in a vector; -infinity written (callers accept it by number)
  // errors
  NullPtrErr = -1,
  SizeErr = -2,
  StepErr = -3,
  MaskSizeErr = -4,
  AnchorErr = -5,
  DivisorErr = -6,
  DivByZeroErr = -7,
  BadArgErr = -8,
  InterpolationErr = -9,
  ChannelErr = -10,
  MomentOrderErr = -11,
  SingularErr = -12,
  FftOrderErr = -13,
  FftFlagErr = -14,
  MemAllocErr = -15,
  NotSupportedErr = -16,
  RangeErr = -17,
};

constexpr bool ok(Status s) noexcept { return s == Status::Ok; }
constexpr bool is_error(Status s) noexcept { return static_cast<int>(s) < 0; }
constexpr bool is_warning(Status s) noexcept { return static_cast<int>(s) > 0; }

// Text of a status code, for error messages ("Unknown status" for other values).
const char* status_text(Status s) noexcept;
const char* status_text(int code) noexcept;

struct LibraryInfo {
  int major, minor, major_build, build;
  const char* name;     // short name of the library
  const char* version;  // version text
  const char* target;   // code path chosen for this processor
};
const LibraryInfo& library_info() noexcept;

// Processor code: 1 plain, 2-4 MMX era, 5 SSE, 6-11 SSE2 and later, 16/17/32 SSE3
// and SSSE3, 64-66 SSE4.x, 96 AVX2. Every x86-64 processor has at least SSE2.
int cpu_type() noexcept;

// ---------------------------------------------------------------------------
struct Size {
  int width = 0, height = 0;
  friend constexpr bool operator==(Size, Size) = default;
};
struct Point {
  int x = 0, y = 0;
  friend constexpr bool operator==(Point, Point) = default;
};
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr Size size() const { return {width, height}; }
  friend constexpr bool operator==(Rect, Rect) = default;
};

// A view over pixels of type T; const T for sources.
template <class T>
struct View {
  T* ptr = nullptr;
  int step = 0;  // bytes between two rows

  T* row(int y) const noexcept {
    using B = std::conditional_t<std::is_const_v<T>, const char, char>;
    return reinterpret_cast<T*>(reinterpret_cast<B*>(ptr) + static_cast<std::ptrdiff_t>(y) * step);
  }
  // The view moved by (dx pixels of `channels` samples, dy rows).
  View at(int dx, int dy, int channels = 1) const noexcept {
    return {row(dy) + static_cast<std::ptrdiff_t>(dx) * channels, step};
  }
  operator View<const T>() const noexcept { return {ptr, step}; }
};
template <class T>
using CView = View<const T>;

// Channel layouts. AC4: four interleaved channels of which the first three
// are processed and the fourth (alpha) of the destination is left as it was.
enum class Ch { C1, C3, C4, AC4 };
constexpr int stride_of(Ch c) { return c == Ch::C1 ? 1 : c == Ch::C3 ? 3 : 4; }
constexpr int work_of(Ch c) { return c == Ch::C1 ? 1 : c == Ch::C4 ? 4 : 3; }
inline constexpr Ch C1 = Ch::C1;
inline constexpr Ch C3 = Ch::C3;
inline constexpr Ch C4 = Ch::C4;
inline constexpr Ch AC4 = Ch::AC4;

// Rounding modes of the conversions that take one.
enum class Round { Zero = 0, NearEven = 1, HalfAway = 2 };

// Codes passed by value through the system.
enum class Interp { Nearest = 1, Linear = 2, Cubic = 4, Super = 8, Lanczos = 16 };
enum class Hint { None = 0, Fast = 1, Accurate = 2 };
enum class Cmp { Less = 0, LessEq = 1, Eq = 2, GreaterEq = 3, Greater = 4 };
enum class Axis { Horizontal = 0, Vertical = 1, Both = 2 };  // Horizontal: rows reversed
enum class Mask { M3x3 = 33, M5x5 = 55 };
enum class AlphaOp { Over = 0, In = 1, Out = 2, Atop = 3, Xor = 4, Plus = 5 };

// ---------------------------------------------------------------------------
// Argument checks, in the order null pointer, size, step.
inline Status check_size(Size s) noexcept {
  return (s.width <= 0 || s.height <= 0) ? Status::SizeErr : Status::Ok;
}
template <class... P>
constexpr bool any_null(const P*... p) noexcept {
  return ((p == nullptr) || ...);
}
// Every view must be non-null with a step that holds a row of `row_bytes`.
template <class... V>
Status check_views(Size s, std::size_t row_bytes_per_pixel, V... v) noexcept {
  if ((!v.ptr || ...)) return Status::NullPtrErr;
  if (Status st = check_size(s); !ok(st)) return st;
  const auto need = static_cast<std::ptrdiff_t>(s.width) * static_cast<std::ptrdiff_t>(row_bytes_per_pixel);
  if (((v.step <= 0 || (s.height > 1 && v.step < need)) || ...)) return Status::StepErr;
  return Status::Ok;
}

// ---------------------------------------------------------------------------
// Rounding and saturation.
template <class T>
struct Range {
  static constexpr double lo = static_cast<double>(std::numeric_limits<T>::lowest());
  static constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
};

// Integer to integer type with clamping.
template <class D, class S>
constexpr D sat(S v) noexcept {
  if constexpr (std::is_floating_point_v<D>) {
    return static_cast<D>(v);
  } else if constexpr (std::is_floating_point_v<S>) {
    // Float to integer: caller has rounded already; NaN becomes 0.
    if (!(v == v)) return D(0);
    if (v <= static_cast<S>(std::numeric_limits<D>::lowest())) return std::numeric_limits<D>::lowest();
    if (v >= static_cast<S>(std::numeric_limits<D>::max())) return std::numeric_limits<D>::max();
    return static_cast<D>(v);
  } else {
    using SL = std::numeric_limits<S>;
    using DL = std::numeric_limits<D>;
    constexpr bool d_in_s = static_cast<long double>(SL::lowest()) <= static_cast<long double>(DL::lowest()) &&
                            static_cast<long double>(SL::max()) >= static_cast<long double>(DL::max());
    constexpr bool s_in_d = static_cast<long double>(DL::lowest()) <= static_cast<long double>(SL::lowest()) &&
                            static_cast<long double>(DL::max()) >= static_cast<long double>(SL::max());
    if constexpr (s_in_d) {
      return static_cast<D>(v);
    } else {
      // Compare in the source type when it holds the destination range: the
      // narrow cases stay in narrow vector lanes.
      using W = std::conditional_t<d_in_s, S, std::int64_t>;
      const W w = static_cast<W>(v);
      const W lo = static_cast<W>(DL::lowest());
      const W hi = static_cast<W>(DL::max());
      return static_cast<D>(w < lo ? lo : (w > hi ? hi : w));
    }
  }
}

// Nearest integer, ties to even (the processor's default rounding mode).
inline double rint_even(double v) noexcept { return __builtin_rint(v); }
inline float rint_even(float v) noexcept { return __builtin_rintf(v); }
// Nearest int, ties to even, as the processor's conversion gives it: NaN and
// what lies outside the int range give INT_MIN. Clang has no builtin for it.
inline std::int32_t irint_s32(float v) noexcept {
#if defined(__clang__) && defined(__x86_64__)
  return _mm_cvtss_si32(_mm_set_ss(v));
#elif defined(__clang__)
  return static_cast<std::int32_t>(__builtin_lrintf(v));
#else
  return __builtin_irintf(v);
#endif
}
// Float to an unsigned integer type as sat<D>(rint_even(v)) gives it (NaN
// and everything at or below 0 give 0, everything at or above the type's
// maximum gives the maximum), written so that a loop of it becomes vector
// code: the top clamp in float keeps NaN, the conversion turns NaN and what
// lies below the int range into INT_MIN, and the bottom clamp makes that 0.
template <class D>
inline D sat_rint_unsigned(float v) noexcept {
  static_assert(std::is_unsigned_v<D> && sizeof(D) <= 2, "8 or 16 bits");
  constexpr float hi = static_cast<float>(std::numeric_limits<D>::max());
  const float c = v >= hi ? hi : v;
  const std::int32_t k = irint_s32(c);
  return static_cast<D>(k > 0 ? k : 0);
}
// The same for a v known to be finite and well inside the int range (a
// weighted sum of samples with fixed weights): the clamps in int only.
template <class D>
inline D sat_rint_bounded(float v) noexcept {
  static_assert(std::is_unsigned_v<D> && sizeof(D) <= 2, "8 or 16 bits");
  constexpr std::int32_t hi = std::numeric_limits<D>::max();
  const std::int32_t k = irint_s32(v);
  return static_cast<D>(k < 0 ? 0 : (k > hi ? hi : k));
}
// Nearest integer, ties away from zero.
inline double rint_away(double v) noexcept { return __builtin_round(v); }
inline float rint_away(float v) noexcept { return __builtin_roundf(v); }

template <class F>
inline F round_by(F v, Round r) noexcept {
  switch (r) {
    case Round::Zero: return std::trunc(v);
    case Round::HalfAway: return rint_away(v);
    case Round::NearEven: break;
  }
  return rint_even(v);
}

// Float to integer type: nearest with ties to even, saturated.
template <class D, class F>
inline D sat_round(F v) noexcept {
  if constexpr (std::is_floating_point_v<D>) {
    return static_cast<D>(v);
  } else {
    return sat<D>(rint_even(v));
  }
}

// v * 2^-sf, rounded to nearest with ties to even (integer result scaling).
// sf < 0 multiplies by 2^-sf.
constexpr std::int64_t scale_even(std::int64_t v, int sf) noexcept {
  if (sf == 0) return v;
  if (sf < 0) {
    const int sh = -sf > 62 ? 62 : -sf;
    const std::int64_t lim = std::numeric_limits<std::int64_t>::max() >> sh;
    if (v > lim) return std::numeric_limits<std::int64_t>::max();
    if (v < -lim) return std::numeric_limits<std::int64_t>::lowest();
    return v * (std::int64_t(1) << sh);
  }
  if (sf > 62) return 0;
  const std::int64_t q = v >> sf;
  const std::int64_t r = v - (q << sf);
  const std::int64_t half = std::int64_t(1) << (sf - 1);
  return q + ((r > half) | ((r == half) & (q & 1)));
}
// 32-bit form for the hot loops (|v| < 2^31 and 0 < sf < 31).
constexpr std::int32_t scale_even32(std::int32_t v, int sf) noexcept {
  const std::int32_t q = v >> sf;
  const std::int32_t r = v - (q << sf);
  const std::int32_t half = std::int32_t(1) << (sf - 1);
  return q + ((r > half) | ((r == half) & (q & 1)));
}

// Integer division rounded to nearest with ties to even (d > 0).
constexpr std::int64_t div_even(std::int64_t n, std::int64_t d) noexcept {
  std::int64_t q = n / d;
  std::int64_t r = n % d;
  if (r < 0) { r += d; --q; }  // floor division
  const std::int64_t twice = 2 * r;
  return q + ((twice > d) | ((twice == d) & (q & 1)));
}

// ---------------------------------------------------------------------------
// Threads. The library runs each call on the calling thread unless a thread
// count above 1 is set; then large calls are split into bands of rows.
// Every program and module that links the library holds a count of its own,
// which starts at the count the environment variable names (a host sets it
// for every module at once), else at 1.
void set_num_threads(int n) noexcept;  // <= 0: all hardware threads
int num_threads() noexcept;
inline constexpr const char* kThreadsVariable = "QEV_PRIMITIVE_THREADS";
inline constexpr int kMaxThreads = 256;
// The count a setting names: a decimal count (0: all hardware threads, above
// kMaxThreads: kMaxThreads); 1 for none, a negative or a malformed one.
int threads_from_setting(const char* text) noexcept;

// Runs body(y0, y1) over [0, height) in bands of at least min_rows rows, on
// the common worker team when more than one thread is set. A band holds about
// kMinBandPixels pixels or more (row_pixels: the pixels of a row, 0 when the
// caller does not say), and a region of fewer than 1.5 times that stays on
// the calling thread: below that, handing a band over costs more than it
// saves. The threads take the bands in slices of at least min_rows / 2 rows
// (up to eight a band), so that they end within a small slice of each other;
// each thread starts on a band of its own, the same at every call of the
// same height and count, and then helps with the others. body must not
// depend on where the slices start, nor on which thread runs them.
inline constexpr std::int64_t kMinBandPixels = std::int64_t(1) << 18;
int band_count(int height, int min_rows, std::int64_t row_pixels = 0) noexcept;
void for_rows(int height, int min_rows, const std::function<void(int, int)>& body, std::int64_t row_pixels = 0);

// Hot row kernels are compiled for AVX2 and for the x86-64 baseline; the
// loader picks the clone that suits the processor. Clang (the fuzz builds)
// cannot clone functions that must not be inlined: one version there. Nor
// under the thread sanitizer: its instrumented resolvers would call into it
// while the loader is still relocating their module.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(__clang__)
#define PRIM_HOT __attribute__((target_clones("avx2", "default"), noinline))
#else
#define PRIM_HOT __attribute__((noinline))
#endif

}  // namespace prim
