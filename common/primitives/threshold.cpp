#include "common/primitives/threshold.h"

#include "common/primitives/detail/instantiate.h"
#include "common/primitives/detail/map.h"

namespace prim {
namespace {
template <class T>
View<T> vec(T* p, int len) { return {p, int(sizeof(T)) * (len > 0 ? len : 1)}; }

// Per-channel pairs for the "value" thresholds.
template <class T>
struct TV {
  T t, v;
};
template <class T, Ch L>
void pairs(const T* t, const T* v, TV<T> (&out)[4]) {
  for (int c = 0; c < work_of(L); ++c) out[c] = {t[c], v[c]};
}
template <class T>
struct TV2 {
  T lo, vlo, hi, vhi;
};
}  // namespace

template <class T, Ch L>
Status threshold_gt(const T* t, View<T> d, Size roi) {
  return detail::mapk_ip<L>(d, roi, t, [](T a, T k) { return a > k ? k : a; });
}
template <class T, Ch L>
Status threshold_lt(const T* t, View<T> d, Size roi) {
  return detail::mapk_ip<L>(d, roi, t, [](T a, T k) { return a < k ? k : a; });
}
template <class T, Ch L>
Status threshold_gt_val(const T* t, const T* value, View<T> d, Size roi) {
  if (!t || !value) return Status::NullPtrErr;
  TV<T> k[4];
  pairs<T, L>(t, value, k);
  return detail::mapk_ip<L>(d, roi, k, [](T a, TV<T> p) { return a > p.t ? p.v : a; });
}
template <class T, Ch L>
Status threshold_lt_val(const T* t, const T* value, View<T> d, Size roi) {
  if (!t || !value) return Status::NullPtrErr;
  TV<T> k[4];
  pairs<T, L>(t, value, k);
  return detail::mapk_ip<L>(d, roi, k, [](T a, TV<T> p) { return a < p.t ? p.v : a; });
}
template <class T, Ch L>
Status threshold_lt_val_gt_val(const T* lo, const T* vlo, const T* hi, const T* vhi, View<T> d, Size roi) {
  if (!lo || !vlo || !hi || !vhi) return Status::NullPtrErr;
  TV2<T> k[4];
  for (int c = 0; c < work_of(L); ++c) {
    if (lo[c] > hi[c]) return Status::BadArgErr;
    k[c] = {lo[c], vlo[c], hi[c], vhi[c]};
  }
  return detail::mapk_ip<L>(d, roi, k, [](T a, TV2<T> p) { return a < p.lo ? p.vlo : (a > p.hi ? p.vhi : a); });
}
template <class T>
Status threshold_gt_val(CView<T> src, View<T> dst, Size roi, T t, T value) {
  return detail::map1<C1>(src, dst, roi, [t, value](T a) { return a > t ? value : a; });
}
template <class T>
Status threshold_lt_val_gt_val(CView<T> src, View<T> dst, Size roi, T lo, T vlo, T hi, T vhi) {
  if (lo > hi) return Status::BadArgErr;
  return detail::map1<C1>(src, dst, roi, [=](T a) { return a < lo ? vlo : (a > hi ? vhi : a); });
}

namespace {
template <class T, class F>
Status by_cmp(Cmp cmp, F&& f) {
  switch (cmp) {
    case Cmp::Less: return f([](T a, T b) { return u8(a < b ? 255 : 0); });
    case Cmp::LessEq: return f([](T a, T b) { return u8(a <= b ? 255 : 0); });
    case Cmp::Eq: return f([](T a, T b) { return u8(a == b ? 255 : 0); });
    case Cmp::GreaterEq: return f([](T a, T b) { return u8(a >= b ? 255 : 0); });
    case Cmp::Greater: return f([](T a, T b) { return u8(a > b ? 255 : 0); });
  }
  return Status::BadArgErr;
}
}  // namespace

template <class T>
Status compare(CView<T> a, CView<T> b, View<u8> dst, Size roi, Cmp cmp) {
  return by_cmp<T>(cmp, [&](auto op) { return detail::map2<C1>(a, b, dst, roi, op); });
}
template <class T>
Status compare_c(CView<T> a, T k, View<u8> dst, Size roi, Cmp cmp) {
  return by_cmp<T>(cmp, [&](auto op) { return detail::mapk<C1>(a, dst, roi, &k, op); });
}

namespace {
// The mask byte straight from the comparison (all ones or zero), with the
// complement fixed at compile time, so that the loop is one vector compare.
template <bool Invert>
Status compare_ip(CView<u8> b, View<u8> d, Size roi, Cmp cmp) {
  const auto run = [&](auto holds) {
    return detail::map2_ip<C1>(b, d, roi, [=](u8 x, u8 y) { return u8(-u8(holds(x, y) != Invert)); });
  };
  switch (cmp) {
    case Cmp::Less: return run([](u8 x, u8 y) { return x < y; });
    case Cmp::LessEq: return run([](u8 x, u8 y) { return x <= y; });
    case Cmp::Eq: return run([](u8 x, u8 y) { return x == y; });
    case Cmp::GreaterEq: return run([](u8 x, u8 y) { return x >= y; });
    case Cmp::Greater: return run([](u8 x, u8 y) { return x > y; });
  }
  return Status::BadArgErr;
}
}  // namespace

Status compare(CView<u8> b, View<u8> d, Size roi, Cmp cmp, bool invert) {
  return invert ? compare_ip<true>(b, d, roi, cmp) : compare_ip<false>(b, d, roi, cmp);
}

template <class T>
Status vthreshold_lt(T* d, int len, T level) { return threshold_lt<T, C1>(&level, vec(d, len), {len, 1}); }
template <class T>
Status vthreshold_gt(T* d, int len, T level) { return threshold_gt<T, C1>(&level, vec(d, len), {len, 1}); }
template <class T>
Status vthreshold_lt_val(T* d, int len, T level, T value) {
  return threshold_lt_val<T, C1>(&level, &value, vec(d, len), {len, 1});
}
template <class T>
Status vthreshold_gt_val(T* d, int len, T level, T value) {
  return threshold_gt_val<T, C1>(&level, &value, vec(d, len), {len, 1});
}
template <class T>
Status vthreshold_lt_val_gt_val(T* d, int len, T lo, T vlo, T hi, T vhi) {
  return threshold_lt_val_gt_val<T, C1>(&lo, &vlo, &hi, &vhi, vec(d, len), {len, 1});
}
template <class T>
Status vthreshold_gt_abs(T* d, int len, T level) {
  if (level < T(0)) return Status::BadArgErr;
  return detail::map1_ip<C1>(vec(d, len), {len, 1}, [level](T a) { return a > level ? level : (a < -level ? T(-level) : a); });
}

#define PRIM_THR_L(T, L)                                                          \
  template Status threshold_gt<T, L>(const T*, View<T>, Size);                    \
  template Status threshold_lt<T, L>(const T*, View<T>, Size);                    \
  template Status threshold_gt_val<T, L>(const T*, const T*, View<T>, Size);      \
  template Status threshold_lt_val<T, L>(const T*, const T*, View<T>, Size);      \
  template Status threshold_lt_val_gt_val<T, L>(const T*, const T*, const T*, const T*, View<T>, Size);
#define PRIM_THR_T(T)                                                                 \
  PRIM_FOR_LAYOUTS(PRIM_THR_L, T)                                                     \
  template Status threshold_gt_val<T>(CView<T>, View<T>, Size, T, T);                 \
  template Status threshold_lt_val_gt_val<T>(CView<T>, View<T>, Size, T, T, T, T);    \
  template Status compare<T>(CView<T>, CView<T>, View<u8>, Size, Cmp);                \
  template Status compare_c<T>(CView<T>, T, View<u8>, Size, Cmp);                     \
  template Status vthreshold_lt<T>(T*, int, T);                                       \
  template Status vthreshold_gt<T>(T*, int, T);                                       \
  template Status vthreshold_lt_val<T>(T*, int, T, T);                                \
  template Status vthreshold_gt_val<T>(T*, int, T, T);                                \
  template Status vthreshold_lt_val_gt_val<T>(T*, int, T, T, T, T);
PRIM_FOR_IMAGE_TYPES(PRIM_THR_T)
PRIM_THR_T(f64)
template Status vthreshold_gt_abs<f32>(f32*, int, f32);
template Status vthreshold_gt_abs<f64>(f64*, int, f64);
template Status vthreshold_gt_abs<s16>(s16*, int, s16);
template Status vthreshold_gt_abs<s32>(s32*, int, s32);

}  // namespace prim
