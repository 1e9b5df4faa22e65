#include "common/primitives/logic.h"

#include "common/primitives/detail/instantiate.h"
#include "common/primitives/detail/map.h"

#include <type_traits>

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
Status bit_xor(CView<T> a, CView<T> b, View<T> d, Size roi) {
  return detail::map2<L>(a, b, d, roi, [](T x, T y) { return T(x ^ y); });
}
namespace {
// The set bits of each byte of x, in the byte: pairs, nibbles, then bytes
// summed in place, so that the loop runs on whole vectors of bytes.
template <class T>
T byte_bit_counts(T x) {
  using U = std::make_unsigned_t<T>;
  constexpr U m1 = U(~U(0)) / 3, m2 = U(~U(0)) / 5, m4 = U(~U(0)) / 17;
  U v = U(x);
  v = U(v - ((v >> 1) & m1));
  v = U((v & m2) + ((v >> 2) & m2));
  return T((v + (v >> 4)) & m4);
}
template <class T>
T bit_count_of(T x) {
  using U = std::make_unsigned_t<T>;
  U v = U(byte_bit_counts(x));
  for (std::size_t shift = 8; shift < 8 * sizeof(T); shift *= 2) v = U(v + (v >> shift));
  return T(v & U(0xFF));
}
}  // namespace
template <class T, Ch L>
Status bit_xor_count(CView<T> a, CView<T> b, View<T> d, Size roi) {
  return detail::map2<L>(a, b, d, roi, [](T x, T y) { return bit_count_of(T(x ^ y)); });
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
  template Status bit_xor<T, L>(CView<T>, CView<T>, View<T>, Size); \
  template Status bit_xor_count<T, L>(CView<T>, CView<T>, View<T>, Size); \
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
