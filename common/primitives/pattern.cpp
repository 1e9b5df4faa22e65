#include "common/primitives/pattern.h"

#include "common/primitives/detail/instantiate.h"

#include <algorithm>
#include <cmath>

namespace prim {
namespace {

template <class T>
constexpr f64 full() {
  if constexpr (std::is_floating_point_v<T>) return 1.0;
  else return f64(std::numeric_limits<T>::max());
}

// Small generator keyed by a 32-bit seed (xorshift32; a zero seed is moved off zero).
struct Rng {
  u32 s;
  explicit Rng(u32 seed) : s(seed ? seed : 0x9E3779B9u) {}
  u32 next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  f64 uniform() { return (f64(next()) + 0.5) / 4294967296.0; }  // (0, 1)
  f64 gauss() {  // Box-Muller
    const f64 u = uniform(), v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
};

template <class T, Ch L, class Gen>
Status add_noise(View<T> img, Size roi, u32* seed, Gen gen) {
  if (!seed) return Status::NullPtrErr;
  if (Status st = check_views(roi, stride_of(L) * sizeof(T), img); !ok(st)) return st;
  Rng rng(*seed);
  for (int y = 0; y < roi.height; ++y) {
    T* r = img.row(y);
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < work_of(L); ++c) {
        T& v = r[x * stride_of(L) + c];
        v = sat_round<T>(f64(v) + gen(rng));
      }
  }
  *seed = rng.s;
  return Status::Ok;
}

}  // namespace

namespace {
// Weights of the two colours and the result alpha of an operator.
struct Blend {
  f64 fa, fb, alpha;
};
inline Blend blend(AlphaOp op, f64 aa, f64 ab) {
  switch (op) {
    case AlphaOp::Over: return {aa, ab * (1 - aa), aa + ab * (1 - aa)};
    case AlphaOp::In: return {aa * ab, 0, aa * ab};
    case AlphaOp::Out: return {aa * (1 - ab), 0, aa * (1 - ab)};
    case AlphaOp::Atop: return {aa * ab, ab * (1 - aa), ab};
    case AlphaOp::Xor: return {aa * (1 - ab), ab * (1 - aa), aa * (1 - ab) + ab * (1 - aa)};
    case AlphaOp::Plus: break;
  }
  return {aa, ab, std::min(aa + ab, 1.0)};
}
bool valid(AlphaOp op) { return int(op) >= 0 && int(op) <= 5; }
}  // namespace

template <class T>
Status alpha_comp(CView<T> a, CView<T> b, View<T> dst, Size roi, AlphaOp op) {
  if (Status st = check_views(roi, 4 * sizeof(T), a, b, dst); !ok(st)) return st;
  if (!valid(op)) return Status::BadArgErr;
  const f64 m = full<T>();
  for (int y = 0; y < roi.height; ++y) {
    const T* pa = a.row(y);
    const T* pb = b.row(y);
    T* d = dst.row(y);
    for (int x = 0; x < roi.width; ++x) {
      const Blend w = blend(op, f64(pa[4 * x + 3]) / m, f64(pb[4 * x + 3]) / m);
      for (int c = 0; c < 3; ++c)
        d[4 * x + c] = sat_round<T>(std::min(w.fa * f64(pa[4 * x + c]) + w.fb * f64(pb[4 * x + c]), m));
      d[4 * x + 3] = sat_round<T>(w.alpha * m);
    }
  }
  return Status::Ok;
}

template <class T>
Status alpha_comp_c1(CView<T> a, CView<T> b, View<T> dst, Size roi, AlphaOp op) {
  if (Status st = check_views(roi, sizeof(T), a, b, dst); !ok(st)) return st;
  if (!valid(op)) return Status::BadArgErr;
  const f64 m = full<T>();
  for (int y = 0; y < roi.height; ++y) {
    const T* pa = a.row(y);
    const T* pb = b.row(y);
    T* d = dst.row(y);
    for (int x = 0; x < roi.width; ++x) d[x] = sat_round<T>(blend(op, f64(pa[x]) / m, f64(pb[x]) / m).alpha * m);
  }
  return Status::Ok;
}

template <class T>
Status alpha_premul(View<T> img, Size roi) {
  if (Status st = check_views(roi, 4 * sizeof(T), img); !ok(st)) return st;
  const f64 m = full<T>();
  for (int y = 0; y < roi.height; ++y) {
    T* r = img.row(y);
    for (int x = 0; x < roi.width; ++x) {
      const f64 a = f64(r[4 * x + 3]) / m;
      for (int c = 0; c < 3; ++c) r[4 * x + c] = sat_round<T>(f64(r[4 * x + c]) * a);
    }
  }
  return Status::Ok;
}

template <class T, Ch L>
Status add_rand_uniform(View<T> img, Size roi, T low, T high, u32* seed) {
  if (!(low <= high)) return Status::RangeErr;
  const f64 lo = low, span = f64(high) - f64(low);
  return add_noise<T, L>(img, roi, seed, [=](Rng& r) { return lo + span * r.uniform(); });
}
template <class T, Ch L>
Status add_rand_gauss(View<T> img, Size roi, T mean, T stddev, u32* seed) {
  if (!(stddev >= 0)) return Status::RangeErr;
  const f64 m = mean, s = stddev;
  return add_noise<T, L>(img, roi, seed, [=](Rng& r) { return s == 0 ? m : m + s * r.gauss(); });
}

template <class T, int C>
Status image_ramp(View<T> dst, Size roi, f32 offset, f32 slope, Axis axis) {
  if (Status st = check_views(roi, C * sizeof(T), dst); !ok(st)) return st;
  if (axis != Axis::Horizontal && axis != Axis::Vertical && axis != Axis::Both) return Status::BadArgErr;
  for (int y = 0; y < roi.height; ++y) {
    T* r = dst.row(y);
    for (int x = 0; x < roi.width; ++x) {
      const f32 t = axis == Axis::Horizontal ? f32(x) : axis == Axis::Vertical ? f32(y) : f32(x) * f32(y);
      const T v = sat_round<T>(offset + slope * t);
      for (int c = 0; c < C; ++c) r[x * C + c] = v;
    }
  }
  return Status::Ok;
}

template <class T, int C>
Status image_jaehne(View<T> dst, Size roi) {
  if (Status st = check_views(roi, C * sizeof(T), dst); !ok(st)) return st;
  const f64 cx = (roi.width - 1) / 2.0, cy = (roi.height - 1) / 2.0;
  const f64 k = 3.141592653589793 / (2.0 * std::max(roi.width, roi.height));
  const f64 lo = std::is_floating_point_v<T> ? 0.0 : f64(std::numeric_limits<T>::lowest());
  const f64 hi = full<T>();
  for (int y = 0; y < roi.height; ++y) {
    T* r = dst.row(y);
    for (int x = 0; x < roi.width; ++x) {
      const f64 d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      const T v = sat_round<T>(lo + (hi - lo) * 0.5 * (1.0 + std::sin(k * d2)));
      for (int c = 0; c < C; ++c) r[x * C + c] = v;
    }
  }
  return Status::Ok;
}

template Status alpha_comp<u8>(CView<u8>, CView<u8>, View<u8>, Size, AlphaOp);
template Status alpha_comp<u16>(CView<u16>, CView<u16>, View<u16>, Size, AlphaOp);
template Status alpha_comp_c1<u8>(CView<u8>, CView<u8>, View<u8>, Size, AlphaOp);
template Status alpha_comp_c1<u16>(CView<u16>, CView<u16>, View<u16>, Size, AlphaOp);
template Status alpha_premul<u8>(View<u8>, Size);
template Status alpha_premul<u16>(View<u16>, Size);
#define PRIM_NOISE(T, L)                                                     \
  template Status add_rand_uniform<T, L>(View<T>, Size, T, T, u32*);         \
  template Status add_rand_gauss<T, L>(View<T>, Size, T, T, u32*);
PRIM_FOR_LAYOUTS(PRIM_NOISE, u8)
PRIM_FOR_LAYOUTS(PRIM_NOISE, u16)
PRIM_FOR_LAYOUTS(PRIM_NOISE, s16)
PRIM_FOR_LAYOUTS(PRIM_NOISE, f32)
#define PRIM_PATTERN(T)                                             \
  template Status image_ramp<T, 1>(View<T>, Size, f32, f32, Axis);  \
  template Status image_ramp<T, 3>(View<T>, Size, f32, f32, Axis);  \
  template Status image_ramp<T, 4>(View<T>, Size, f32, f32, Axis);  \
  template Status image_jaehne<T, 1>(View<T>, Size);                \
  template Status image_jaehne<T, 3>(View<T>, Size);                \
  template Status image_jaehne<T, 4>(View<T>, Size);
PRIM_PATTERN(u8)
PRIM_PATTERN(u16)
PRIM_PATTERN(s16)
PRIM_PATTERN(f32)

}  // namespace prim
