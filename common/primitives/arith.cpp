#include "common/primitives/arith.h"

#include "common/primitives/detail/instantiate.h"
#include "common/primitives/detail/map.h"
#include "common/primitives/detail/scale.h"

#include <algorithm>
#include <cmath>

namespace prim {
namespace {

using detail::map1_ip;
using detail::map2;
using detail::map2_ip;
using detail::mapk_ip;
using detail::Wide;
using detail::with_scale;

template <class T>
constexpr bool is_float = std::is_floating_point_v<T>;

// Binary operation objects: fn(a, b) -> T for a scaler.
// Unsigned sums and differences without scaling, saturated as a + min(b, max - a)
// and a - min(a, b): operations of the sample width only, which the compiler
// turns into vector code without widening.
template <class T, class Sc>
constexpr bool plain_unsigned = std::is_unsigned_v<T> && sizeof(T) <= 2 && std::is_same_v<Sc, detail::ScaleNone>;

template <class T, class Sc>
auto add_op(Sc sc) {
  if constexpr (is_float<T>) return [](T a, T b) { return T(a + b); };
  else if constexpr (plain_unsigned<T, Sc>) return [](T a, T b) { return T(a + std::min<T>(b, T(~a))); };
  else return [sc](T a, T b) { return sat<T>(sc(Wide<T>(Wide<T>(a) + Wide<T>(b)))); };
}
template <class T, class Sc>
auto sub_op(Sc sc) {
  if constexpr (is_float<T>) return [](T a, T b) { return T(a - b); };
  else if constexpr (plain_unsigned<T, Sc>) return [](T a, T b) { return T(a - std::min<T>(a, b)); };
  else return [sc](T a, T b) { return sat<T>(sc(Wide<T>(Wide<T>(a) - Wide<T>(b)))); };
}
template <class T, class Sc>
auto mul_op(Sc sc) {
  if constexpr (is_float<T>) return [](T a, T b) { return T(a * b); };
  else return [sc](T a, T b) { return sat<T>(sc(Wide<T, true>(a) * Wide<T, true>(b))); };
}
// a / b * 2^-sf. For samples of up to 16 bits the quotient in double is exact
// enough that rounding it gives the exact rounded result; 0/0 is NaN -> 0 and
// x/0 is +-infinity -> saturated.
template <class T>
auto div_op(int sf) {
  if constexpr (is_float<T>) {
    return [](T a, T b) { return T(a / b); };
  } else if constexpr (sizeof(T) <= 2) {
    const double f = std::ldexp(1.0, -sf);
    return [f](T a, T b) { return sat<T>(rint_even(double(a) / double(b) * f)); };
  } else {
    return [sf](T a, T b) -> T {
      if (b == 0) return a == 0 ? T(0) : (a > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest());
      // a * 2^-sf / b
      std::int64_t n = a, d = b;
      if (sf >= 0) d = sf < 31 ? d * (std::int64_t(1) << sf) : (d > 0 ? INT64_MAX : INT64_MIN);
      else n = scale_even(n, sf);
      if (d < 0) { n = -n; d = -d; }
      return sat<T>(div_even(n, d));
    };
  }
}

// True when pred holds for a processed sample of the region.
template <Ch L, class T, class Pred>
bool any_sample(CView<T> v, Size roi, Pred pred) {
  if (v.ptr == nullptr || roi.width <= 0) return false;
  for (int y = 0; y < roi.height; ++y) {
    const T* r = v.row(y);
    bool hit = false;
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < work_of(L); ++c) hit |= pred(r[x * stride_of(L) + c]);
    if (hit) return true;
  }
  return false;
}
template <Ch L, class T>
bool has_zero(CView<T> v, Size roi) {
  return any_sample<L>(v, roi, [](T x) { return x == T(0); });
}

template <class T>
Status check_sf(int sf) {
  if constexpr (is_float<T>) return sf == 0 ? Status::Ok : Status::BadArgErr;
  else return Status::Ok;
}

template <class T, Ch L, class MakeOp>
Status binary(CView<T> a, CView<T> b, View<T> d, Size roi, int sf, MakeOp make) {
  if (Status st = check_sf<T>(sf); !ok(st)) return st;
  return with_scale(sf, [&](auto sc) { return map2<L>(a, b, d, roi, make(sc)); });
}
template <class T, Ch L, class MakeOp>
Status binary_ip(CView<T> b, View<T> d, Size roi, int sf, MakeOp make) {
  if (Status st = check_sf<T>(sf); !ok(st)) return st;
  return with_scale(sf, [&](auto sc) { return map2_ip<L>(b, d, roi, make(sc)); });
}
template <class T, Ch L, class MakeOp>
Status with_const(const T* k, View<T> d, Size roi, int sf, MakeOp make) {
  if (Status st = check_sf<T>(sf); !ok(st)) return st;
  return with_scale(sf, [&](auto sc) { return mapk_ip<L>(d, roi, k, make(sc)); });
}

// Full-scale products.
template <class T>
auto scaled_product() {
  if constexpr (is_float<T>) {
    return [](T a, T b) { return T(a * b); };
  } else {
    constexpr std::int64_t full = std::is_same_v<T, s16> ? 32767 : std::int64_t(std::numeric_limits<T>::max());
    if constexpr (sizeof(T) == 1) {
      // a*b/255 never falls on a tie; (p + 127) / 255 is the rounded quotient.
      return [](T a, T b) { return T((s32(a) * s32(b) + 127) / 255); };
    } else {
      return [](T a, T b) { return sat<T>(div_even(std::int64_t(a) * std::int64_t(b), full)); };
    }
  }
}

}  // namespace

template <class T, Ch L>
Status add(CView<T> a, CView<T> b, View<T> d, Size roi, int sf) {
  return binary<T, L>(a, b, d, roi, sf, [](auto sc) { return add_op<T>(sc); });
}
template <class T, Ch L>
Status sub(CView<T> a, CView<T> b, View<T> d, Size roi, int sf) {
  return binary<T, L>(a, b, d, roi, sf, [](auto sc) { return sub_op<T>(sc); });
}
template <class T, Ch L>
Status mul(CView<T> a, CView<T> b, View<T> d, Size roi, int sf) {
  return binary<T, L>(a, b, d, roi, sf, [](auto sc) { return mul_op<T>(sc); });
}
template <class T, Ch L>
Status div(CView<T> a, CView<T> b, View<T> d, Size roi, int sf) {
  if (Status st = check_sf<T>(sf); !ok(st)) return st;
  Status st = map2<L>(a, b, d, roi, div_op<T>(sf));
  if (ok(st) && has_zero<L>(b, roi)) return Status::DivByZero;
  return st;
}
template <class T, Ch L>
Status add(CView<T> src, View<T> srcdst, Size roi, int sf) {
  return binary_ip<T, L>(src, srcdst, roi, sf, [](auto sc) { return add_op<T>(sc); });
}
template <class T, Ch L>
Status sub(CView<T> src, View<T> srcdst, Size roi, int sf) {
  return binary_ip<T, L>(src, srcdst, roi, sf, [](auto sc) { return sub_op<T>(sc); });
}
template <class T, Ch L>
Status mul(CView<T> src, View<T> srcdst, Size roi, int sf) {
  return binary_ip<T, L>(src, srcdst, roi, sf, [](auto sc) { return mul_op<T>(sc); });
}
template <class T, Ch L>
Status div(CView<T> src, View<T> srcdst, Size roi, int sf) {
  if (Status st = check_sf<T>(sf); !ok(st)) return st;
  Status st = map2_ip<L>(src, srcdst, roi, div_op<T>(sf));
  if (ok(st) && has_zero<L>(src, roi)) return Status::DivByZero;
  return st;
}

template <class T, Ch L>
Status add_c(const T* k, View<T> d, Size roi, int sf) {
  return with_const<T, L>(k, d, roi, sf, [](auto sc) { return add_op<T>(sc); });
}
template <class T, Ch L>
Status sub_c(const T* k, View<T> d, Size roi, int sf) {
  return with_const<T, L>(k, d, roi, sf, [](auto sc) { return sub_op<T>(sc); });
}
template <class T, Ch L>
Status mul_c(const T* k, View<T> d, Size roi, int sf) {
  return with_const<T, L>(k, d, roi, sf, [](auto sc) { return mul_op<T>(sc); });
}
template <class T, Ch L>
Status div_c(const T* k, View<T> d, Size roi, int sf) {
  if (k == nullptr) return Status::NullPtrErr;
  for (int c = 0; c < work_of(L); ++c)
    if (k[c] == T(0)) return Status::DivByZeroErr;
  if (Status st = check_sf<T>(sf); !ok(st)) return st;
  return mapk_ip<L>(d, roi, k, div_op<T>(sf));
}
template <class T, Ch L>
Status mul_c(CView<T> src, const T* k, View<T> dst, Size roi) {
  if (k == nullptr) return Status::NullPtrErr;
  return detail::mapk<L>(src, dst, roi, k, [](T a, T b) { return T(a * b); });
}

template <class T, Ch L>
Status mul_scale(CView<T> src, View<T> srcdst, Size roi) {
  return map2_ip<L>(src, srcdst, roi, scaled_product<T>());
}
template <class T, Ch L>
Status mul_c_scale(const T* k, View<T> srcdst, Size roi) {
  return mapk_ip<L>(srcdst, roi, k, scaled_product<T>());
}

template <class T, Ch L>
Status mix_scale(CView<T> src, T ks, T kd, View<T> srcdst, Size roi) {
  return map2_ip<L>(src, srcdst, roi, [ks, kd, product = scaled_product<T>(), sum = add_op<T>(detail::ScaleNone{})](
                                          T d, T s) { return sum(product(d, kd), product(s, ks)); });
}

template <class T, Ch L>
Status abs(View<T> d, Size roi) {
  if constexpr (is_float<T>) return map1_ip<L>(d, roi, [](T v) { return std::fabs(v); });
  else return map1_ip<L>(d, roi, [](T v) { return sat<T>(v < 0 ? -Wide<T>(v) : Wide<T>(v)); });
}
template <class T, Ch L>
Status sqr(View<T> d, Size roi, int sf) {
  if (Status st = check_sf<T>(sf); !ok(st)) return st;
  if constexpr (is_float<T>) {
    return map1_ip<L>(d, roi, [](T v) { return T(v * v); });
  } else {
    return with_scale(sf, [&](auto sc) {
      return map1_ip<L>(d, roi, [sc](T v) { return sat<T>(sc(Wide<T, true>(v) * Wide<T, true>(v))); });
    });
  }
}
template <class T, Ch L>
Status sqrt(View<T> d, Size roi, int sf) {
  if (Status st = check_sf<T>(sf); !ok(st)) return st;
  bool negative = false;
  if constexpr (std::is_signed_v<T>) negative = any_sample<L>(CView<T>(d), roi, [](T x) { return x < T(0); });
  Status st;
  if constexpr (is_float<T>) {
    st = map1_ip<L>(d, roi, [](T v) { return std::sqrt(v); });
  } else {
    const double f = std::ldexp(1.0, -sf);
    st = map1_ip<L>(d, roi, [f](T v) { return v < 0 ? T(0) : sat<T>(rint_even(std::sqrt(double(v)) * f)); });
  }
  if (ok(st) && negative) return Status::SqrtNegArg;
  return st;
}
template <class T, Ch L>
Status exp(View<T> d, Size roi) {
  return map1_ip<L>(d, roi, [](T v) { return T(std::exp(v)); });
}
template <class T, Ch L>
Status abs_diff(CView<T> a, CView<T> b, View<T> d, Size roi) {
  if constexpr (is_float<T>) return map2<L>(a, b, d, roi, [](T x, T y) { return std::fabs(x - y); });
  else return map2<L>(a, b, d, roi, [](T x, T y) { return x > y ? T(x - y) : T(y - x); });
}
template <class T, Ch L>
Status max_every(CView<T> src, View<T> d, Size roi) {
  return map2_ip<L>(src, d, roi, [](T x, T y) { return x > y ? x : y; });
}
template <class T, Ch L>
Status min_every(CView<T> src, View<T> d, Size roi) {
  return map2_ip<L>(src, d, roi, [](T x, T y) { return x < y ? x : y; });
}

// --- vectors -----------------------------------------------------------------
namespace {
template <class T>
CView<T> vec(const T* p, int len) { return {p, int(sizeof(T)) * (len > 0 ? len : 1)}; }
template <class T>
View<T> vec(T* p, int len) { return {p, int(sizeof(T)) * (len > 0 ? len : 1)}; }
template <class T>
Status vcheck(int sf) { return check_sf<T>(sf); }
}  // namespace

template <class T>
Status vadd(const T* a, const T* b, T* d, int len, int sf) { return add<T, C1>(vec(a, len), vec(b, len), vec(d, len), {len, 1}, sf); }
template <class T>
Status vsub(const T* a, const T* b, T* d, int len, int sf) { return sub<T, C1>(vec(a, len), vec(b, len), vec(d, len), {len, 1}, sf); }
template <class T>
Status vmul(const T* a, const T* b, T* d, int len, int sf) { return mul<T, C1>(vec(a, len), vec(b, len), vec(d, len), {len, 1}, sf); }
template <class T>
Status vdiv(const T* a, const T* b, T* d, int len, int sf) { return div<T, C1>(vec(a, len), vec(b, len), vec(d, len), {len, 1}, sf); }

template <class T>
Status vadd_c(const T* x, T k, T* d, int len, int sf) {
  if (Status st = vcheck<T>(sf); !ok(st)) return st;
  return with_scale(sf, [&](auto sc) { return detail::mapk<C1>(vec(x, len), vec(d, len), {len, 1}, &k, add_op<T>(sc)); });
}
template <class T>
Status vsub_c(const T* x, T k, T* d, int len, int sf) {
  if (Status st = vcheck<T>(sf); !ok(st)) return st;
  return with_scale(sf, [&](auto sc) { return detail::mapk<C1>(vec(x, len), vec(d, len), {len, 1}, &k, sub_op<T>(sc)); });
}
template <class T>
Status vsub_c_rev(const T* x, T k, T* d, int len, int sf) {
  if (Status st = vcheck<T>(sf); !ok(st)) return st;
  return with_scale(sf, [&](auto sc) {
    auto op = sub_op<T>(sc);
    return detail::mapk<C1>(vec(x, len), vec(d, len), {len, 1}, &k, [op](T v, T kk) { return op(kk, v); });
  });
}
template <class T>
Status vmul_c(const T* x, T k, T* d, int len, int sf) {
  if (Status st = vcheck<T>(sf); !ok(st)) return st;
  return with_scale(sf, [&](auto sc) { return detail::mapk<C1>(vec(x, len), vec(d, len), {len, 1}, &k, mul_op<T>(sc)); });
}
template <class T>
Status vdiv_c(const T* x, T k, T* d, int len, int sf) {
  if (k == T(0)) return Status::DivByZeroErr;
  if (Status st = vcheck<T>(sf); !ok(st)) return st;
  return detail::mapk<C1>(vec(x, len), vec(d, len), {len, 1}, &k, div_op<T>(sf));
}
template <class T>
Status vdiv_c_rev(const T* x, T k, T* d, int len, int sf) {
  if (Status st = vcheck<T>(sf); !ok(st)) return st;
  auto op = div_op<T>(sf);
  Status st = detail::mapk<C1>(vec(x, len), vec(d, len), {len, 1}, &k, [op](T v, T kk) { return op(kk, v); });
  if (ok(st) && has_zero<C1>(vec(x, len), {len, 1})) return Status::DivByZero;
  return st;
}
template <class T>
Status vabs(const T* x, T* d, int len) {
  if (Status st = detail::map1<C1>(vec(x, len), vec(d, len), {len, 1}, [](T v) { return v; }); !ok(st)) return st;
  return abs<T, C1>(vec(d, len), {len, 1});
}
template <class T>
Status vsqr(const T* x, T* d, int len) {
  return detail::map1<C1>(vec(x, len), vec(d, len), {len, 1}, [](T v) { return T(v * v); });
}
template <class T>
Status vadd_product_c(const T* x, T k, T* d, int len) {
  return detail::map2_ip<C1>(vec(x, len), vec(d, len), {len, 1}, [k](T acc, T v) { return T(acc + v * k); });
}
template <class T>
Status vlshift_c(const T* x, int shift, T* d, int len) {
  if (shift < 0 || shift >= int(8 * sizeof(T))) return Status::BadArgErr;
  using U = std::make_unsigned_t<T>;
  return detail::map1<C1>(vec(x, len), vec(d, len), {len, 1}, [shift](T v) { return T(U(v) << shift); });
}
Status vsin(const f64* x, f64* d, int len) {
  return detail::map1<C1>(vec(x, len), vec(d, len), {len, 1}, [](f64 v) { return std::sin(v); });
}
Status vlog10(const f64* x, f64* d, int len) {
  Status st = detail::map1<C1>(vec(x, len), vec(d, len), {len, 1}, [](f64 v) { return std::log10(v); });
  if (ok(st) && any_sample<C1>(vec(x, len), {len, 1}, [](f64 v) { return !(v > 0.0); })) return Status::Singularity;
  return st;
}

#define PRIM_ARITH_L(T, L)                                                   \
  template Status add<T, L>(CView<T>, CView<T>, View<T>, Size, int);         \
  template Status sub<T, L>(CView<T>, CView<T>, View<T>, Size, int);         \
  template Status mul<T, L>(CView<T>, CView<T>, View<T>, Size, int);         \
  template Status div<T, L>(CView<T>, CView<T>, View<T>, Size, int);         \
  template Status add<T, L>(CView<T>, View<T>, Size, int);                   \
  template Status sub<T, L>(CView<T>, View<T>, Size, int);                   \
  template Status mul<T, L>(CView<T>, View<T>, Size, int);                   \
  template Status div<T, L>(CView<T>, View<T>, Size, int);                   \
  template Status add_c<T, L>(const T*, View<T>, Size, int);                 \
  template Status sub_c<T, L>(const T*, View<T>, Size, int);                 \
  template Status mul_c<T, L>(const T*, View<T>, Size, int);                 \
  template Status div_c<T, L>(const T*, View<T>, Size, int);                 \
  template Status mul_c<T, L>(CView<T>, const T*, View<T>, Size);            \
  template Status abs<T, L>(View<T>, Size);                                  \
  template Status sqr<T, L>(View<T>, Size, int);                             \
  template Status sqrt<T, L>(View<T>, Size, int);                            \
  template Status abs_diff<T, L>(CView<T>, CView<T>, View<T>, Size);         \
  template Status max_every<T, L>(CView<T>, View<T>, Size);                  \
  template Status min_every<T, L>(CView<T>, View<T>, Size);
#define PRIM_ARITH_T(T) PRIM_FOR_LAYOUTS(PRIM_ARITH_L, T)
PRIM_FOR_IMAGE_TYPES(PRIM_ARITH_T)
PRIM_ARITH_T(f64)
#define PRIM_SCALE_L(T, L)                                  \
  template Status mul_scale<T, L>(CView<T>, View<T>, Size); \
  template Status mul_c_scale<T, L>(const T*, View<T>, Size);
PRIM_FOR_LAYOUTS(PRIM_SCALE_L, u8)
PRIM_FOR_LAYOUTS(PRIM_SCALE_L, u16)
PRIM_FOR_LAYOUTS(PRIM_SCALE_L, s16)
PRIM_FOR_LAYOUTS(PRIM_SCALE_L, f32)
#define PRIM_MIX_L(T, L) template Status mix_scale<T, L>(CView<T>, T, T, View<T>, Size);
PRIM_FOR_LAYOUTS(PRIM_MIX_L, u8)
template Status exp<f32, C1>(View<f32>, Size);
template Status exp<f32, C3>(View<f32>, Size);
template Status exp<f32, C4>(View<f32>, Size);
template Status exp<f32, AC4>(View<f32>, Size);

#define PRIM_VARITH_T(T)                                           \
  template Status vadd<T>(const T*, const T*, T*, int, int);       \
  template Status vsub<T>(const T*, const T*, T*, int, int);       \
  template Status vmul<T>(const T*, const T*, T*, int, int);       \
  template Status vdiv<T>(const T*, const T*, T*, int, int);       \
  template Status vadd_c<T>(const T*, T, T*, int, int);            \
  template Status vsub_c<T>(const T*, T, T*, int, int);            \
  template Status vsub_c_rev<T>(const T*, T, T*, int, int);        \
  template Status vmul_c<T>(const T*, T, T*, int, int);            \
  template Status vdiv_c<T>(const T*, T, T*, int, int);            \
  template Status vdiv_c_rev<T>(const T*, T, T*, int, int);        \
  template Status vabs<T>(const T*, T*, int);                      \
  template Status vsqr<T>(const T*, T*, int);
PRIM_VARITH_T(u8)
PRIM_VARITH_T(s16)
PRIM_VARITH_T(s32)
PRIM_VARITH_T(f32)
PRIM_VARITH_T(f64)
template Status vadd_product_c<f32>(const f32*, f32, f32*, int);
template Status vadd_product_c<f64>(const f64*, f64, f64*, int);
template Status vlshift_c<s32>(const s32*, int, s32*, int);

}  // namespace prim
