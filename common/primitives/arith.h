#pragma once
// Arithmetic on image regions and vectors.
//
// Integer forms take a scale factor sf: the exact result is multiplied by
// 2^-sf, rounded to nearest with ties to even, and saturated to the type.
// Float forms ignore sf. In-place forms compute "this op= other": the view
// named srcdst is the left operand and receives the result.

#include "common/primitives/core.h"

namespace prim {

// d = a op b
template <class T, Ch L> Status add(CView<T> a, CView<T> b, View<T> d, Size roi, int sf = 0);
template <class T, Ch L> Status sub(CView<T> a, CView<T> b, View<T> d, Size roi, int sf = 0);
template <class T, Ch L> Status mul(CView<T> a, CView<T> b, View<T> d, Size roi, int sf = 0);
// Division by zero samples writes 0 for 0/0 and the saturated signed infinity
// otherwise (float: IEEE results), and reports Status::DivByZero.
template <class T, Ch L> Status div(CView<T> a, CView<T> b, View<T> d, Size roi, int sf = 0);
// srcdst = srcdst op src
template <class T, Ch L> Status add(CView<T> src, View<T> srcdst, Size roi, int sf = 0);
template <class T, Ch L> Status sub(CView<T> src, View<T> srcdst, Size roi, int sf = 0);
template <class T, Ch L> Status mul(CView<T> src, View<T> srcdst, Size roi, int sf = 0);
template <class T, Ch L> Status div(CView<T> src, View<T> srcdst, Size roi, int sf = 0);

// Constants, one per processed channel (C1 reads k[0]); in place.
template <class T, Ch L> Status add_c(const T* k, View<T> srcdst, Size roi, int sf = 0);
template <class T, Ch L> Status sub_c(const T* k, View<T> srcdst, Size roi, int sf = 0);
template <class T, Ch L> Status mul_c(const T* k, View<T> srcdst, Size roi, int sf = 0);
// A zero constant is an error (Status::DivByZeroErr), nothing is written.
template <class T, Ch L> Status div_c(const T* k, View<T> srcdst, Size roi, int sf = 0);
// Out-of-place constant multiply (float).
template <class T, Ch L> Status mul_c(CView<T> src, const T* k, View<T> dst, Size roi);

// Products normalised by the type's full scale, rounded to nearest:
// 8u a*b/255, 16u a*b/65535, 16s a*b/32767 (saturated).
template <class T, Ch L> Status mul_scale(CView<T> src, View<T> srcdst, Size roi);
template <class T, Ch L> Status mul_c_scale(const T* k, View<T> srcdst, Size roi);
// srcdst = srcdst * kd / F + src * ks / F, each product rounded as mul_c_scale
// rounds it and the sum saturated: a weighted mix in one pass (8u).
template <class T, Ch L> Status mix_scale(CView<T> src, T ks, T kd, View<T> srcdst, Size roi);

// In-place unary operations.
template <class T, Ch L> Status abs(View<T> srcdst, Size roi);
template <class T, Ch L> Status sqr(View<T> srcdst, Size roi, int sf = 0);
// Negative samples give 0 (float: NaN) and Status::SqrtNegArg.
template <class T, Ch L> Status sqrt(View<T> srcdst, Size roi, int sf = 0);
template <class T, Ch L> Status exp(View<T> srcdst, Size roi);
template <class T, Ch L> Status abs_diff(CView<T> a, CView<T> b, View<T> d, Size roi);
template <class T, Ch L> Status max_every(CView<T> src, View<T> srcdst, Size roi);
template <class T, Ch L> Status min_every(CView<T> src, View<T> srcdst, Size roi);

// Vectors. vsub(a, b) = a - b; vsub_c(x, k) = x - k; vsub_c_rev(x, k) = k - x;
// vdiv(a, b) = a / b; vdiv_c_rev(x, k) = k / x.
template <class T> Status vadd(const T* a, const T* b, T* d, int len, int sf = 0);
template <class T> Status vsub(const T* a, const T* b, T* d, int len, int sf = 0);
template <class T> Status vmul(const T* a, const T* b, T* d, int len, int sf = 0);
template <class T> Status vdiv(const T* a, const T* b, T* d, int len, int sf = 0);
template <class T> Status vadd_c(const T* x, T k, T* d, int len, int sf = 0);
template <class T> Status vsub_c(const T* x, T k, T* d, int len, int sf = 0);
template <class T> Status vsub_c_rev(const T* x, T k, T* d, int len, int sf = 0);
template <class T> Status vmul_c(const T* x, T k, T* d, int len, int sf = 0);
template <class T> Status vdiv_c(const T* x, T k, T* d, int len, int sf = 0);
template <class T> Status vdiv_c_rev(const T* x, T k, T* d, int len, int sf = 0);
template <class T> Status vabs(const T* x, T* d, int len);
template <class T> Status vsqr(const T* x, T* d, int len);
// d += x * k
template <class T> Status vadd_product_c(const T* x, T k, T* d, int len);
template <class T> Status vlshift_c(const T* x, int shift, T* d, int len);
Status vsin(const f64* x, f64* d, int len);
// log10 of zero writes -infinity and reports Status::Singularity; of a
// negative value NaN and the same warning.
Status vlog10(const f64* x, f64* d, int len);

}  // namespace prim
