#pragma once
// Bitwise logic and shifts. Logic works on every channel of the layout (C4
// includes alpha); the AC4 form of `bit_not` leaves alpha.

#include "common/primitives/core.h"

namespace prim {

// srcdst = srcdst op src
template <class T, Ch L> Status bit_and(CView<T> src, View<T> srcdst, Size roi);
template <class T, Ch L> Status bit_or(CView<T> src, View<T> srcdst, Size roi);
template <class T, Ch L> Status bit_xor(CView<T> src, View<T> srcdst, Size roi);
// d = a op b
template <class T, Ch L> Status bit_and(CView<T> a, CView<T> b, View<T> d, Size roi);
template <class T, Ch L> Status bit_xor(CView<T> a, CView<T> b, View<T> d, Size roi);
// d = the number of set bits of a ^ b: the bits in which two samples differ
// (0 to 8 for bytes).
template <class T, Ch L> Status bit_xor_count(CView<T> a, CView<T> b, View<T> d, Size roi);
template <class T, Ch L> Status bit_not(View<T> srcdst, Size roi);
// d = src & k (one constant per channel)
template <class T, Ch L> Status bit_and_c(CView<T> src, const T* k, View<T> d, Size roi);
// Shifts by a count per channel; bits moved past the type are dropped.
template <class T, Ch L> Status lshift_c(const u32* count, View<T> srcdst, Size roi);
template <class T, Ch L> Status rshift_c(CView<T> src, const u32* count, View<T> d, Size roi);

template <class T> Status vnot(T* srcdst, int len);

}  // namespace prim
