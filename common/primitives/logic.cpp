#include "common/primitives/logic.h"

#include "common/primitives/detail/instantiate.h"
#include "common/primitives/detail/map.h"

namespace prim {

template <class T, Ch L>
Status bit_and(CView<T> src, View<T> d, Size roi) {
  return detail::map2_ip<L>(src, d, roi, [](T a, T b) { return T(a & b); });
}
template <class T, Ch L>
Status bit_or(CView<T> src, View<T> d, Size roi) {
  return detail::map2_ip<L>(src, d, roi, [](T a, T b) { return T(a | b); });
}
template <class T, Ch L>
Status bit_xor(CView<T> src, View<T> d, Size roi) {
  return detail::map2_ip<L>(src, d, roi, [](T a, T b) { return T(a ^ b); });
}
template <class T, Ch L>
Status bit_and(CView<T> a, CView<T> b, View<T> d, Size roi) {
  return detail::map2<L>(a, b, d, roi, [](T x, T y) { return T(x & y); });
}
template <class T, Ch L>
Status bit_not(View<T> d, Size roi) {
  return detail::map1_ip<L>(d, roi, [](T a) { return T(~a); });
}
template <class T, Ch L>
Status bit_and_c(CView<T> src, const T* k, View<T> d, Size roi) {
  return detail::mapk<L>(src, d, roi, k, [](T a, T b) { return T(a & b); });
}
template <class T, Ch L>
Status lshift_c(const u32* count, View<T> d, Size roi) {
  return detail::mapk_ip<L>(d, roi, count, [](T a, u32 n) { return n >= 8 * sizeof(T) ? T(0) : T(u32(a) << n); });
}
template <class T, Ch L>
Status rshift_c(CView<T> src, const u32* count, View<T> d, Size roi) {
  return detail::mapk<L>(src, d, roi, count, [](T a, u32 n) { return n >= 8 * sizeof(T) ? T(0) : T(a >> n); });
}
template <class T>
Status vnot(T* d, int len) {
  return bit_not<T, C1>(View<T>{d, int(sizeof(T)) * (len > 0 ? len : 1)}, {len, 1});
}

#define PRIM_LOGIC_L(T, L)                                          \
  template Status bit_and<T, L>(CView<T>, View<T>, Size);           \
  template Status bit_or<T, L>(CView<T>, View<T>, Size);            \
  template Status bit_xor<T, L>(CView<T>, View<T>, Size);           \
  template Status bit_and<T, L>(CView<T>, CView<T>, View<T>, Size); \
  template Status bit_not<T, L>(View<T>, Size);                     \
  template Status bit_and_c<T, L>(CView<T>, const T*, View<T>, Size); \
  template Status lshift_c<T, L>(const u32*, View<T>, Size);        \
  template Status rshift_c<T, L>(CView<T>, const u32*, View<T>, Size);
PRIM_FOR_LAYOUTS(PRIM_LOGIC_L, u8)
PRIM_FOR_LAYOUTS(PRIM_LOGIC_L, u16)
PRIM_FOR_LAYOUTS(PRIM_LOGIC_L, s32)
template Status vnot<u16>(u16*, int);
template Status vnot<u8>(u8*, int);

}  // namespace prim
