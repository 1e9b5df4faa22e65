#pragma once
// Thresholds and comparisons.

#include "common/primitives/core.h"

namespace prim {

// In place, one threshold per processed channel (C1 reads t[0]):
//   gt:     v > t  -> t          lt:     v < t -> t
//   gt_val: v > t  -> value      lt_val: v < t -> value
//   lt_val_gt_val: v < lo -> vlo, v > hi -> vhi (one pass)
// Samples equal to the threshold keep their value.
template <class T, Ch L> Status threshold_gt(const T* t, View<T> srcdst, Size roi);
template <class T, Ch L> Status threshold_lt(const T* t, View<T> srcdst, Size roi);
template <class T, Ch L> Status threshold_gt_val(const T* t, const T* value, View<T> srcdst, Size roi);
template <class T, Ch L> Status threshold_lt_val(const T* t, const T* value, View<T> srcdst, Size roi);
template <class T, Ch L>
Status threshold_lt_val_gt_val(const T* lo, const T* vlo, const T* hi, const T* vhi, View<T> srcdst, Size roi);
// Out-of-place single-channel forms.
template <class T> Status threshold_gt_val(CView<T> src, View<T> dst, Size roi, T t, T value);
template <class T> Status threshold_lt_val_gt_val(CView<T> src, View<T> dst, Size roi, T lo, T vlo, T hi, T vhi);

// 255 where `a cmp b` holds, 0 elsewhere (single channel).
template <class T> Status compare(CView<T> a, CView<T> b, View<u8> dst, Size roi, Cmp cmp);
template <class T> Status compare_c(CView<T> a, T k, View<u8> dst, Size roi, Cmp cmp);
// In place on bytes: srcdst = 255 where `srcdst cmp b` holds (where it fails
// when `invert`), 0 elsewhere; one pass, no mask of its own.
Status compare(CView<u8> b, View<u8> srcdst, Size roi, Cmp cmp, bool invert = false);

// Vectors, in place.
template <class T> Status vthreshold_lt(T* srcdst, int len, T level);
template <class T> Status vthreshold_gt(T* srcdst, int len, T level);
template <class T> Status vthreshold_lt_val(T* srcdst, int len, T level, T value);
template <class T> Status vthreshold_gt_val(T* srcdst, int len, T level, T value);
template <class T> Status vthreshold_lt_val_gt_val(T* srcdst, int len, T lo, T vlo, T hi, T vhi);
// |x| > level -> +-level with the sign of x.
template <class T> Status vthreshold_gt_abs(T* srcdst, int len, T level);

}  // namespace prim
