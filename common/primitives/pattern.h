#pragma once
// Alpha composition, noise and test patterns.

#include "common/primitives/core.h"

namespace prim {

// Porter-Duff composition of a over b using each pixel's alpha (channel 3),
// with alphas taken as fractions of the type's maximum. Results are
// premultiplied by the result alpha (as the operators define them):
//   Over: c = ca aa + cb ab (1 - aa),        a = aa + ab (1 - aa)
//   In:   c = ca aa ab,                      a = aa ab
//   Out:  c = ca aa (1 - ab),                a = aa (1 - ab)
//   Atop: c = ca aa ab + cb ab (1 - aa),     a = ab
//   Xor:  c = ca aa (1 - ab) + cb ab (1 - aa), a = aa (1 - ab) + ab (1 - aa)
//   Plus: c = min(ca aa + cb ab, max),       a = min(aa + ab, 1)
template <class T> Status alpha_comp(CView<T> a, CView<T> b, View<T> dst, Size roi, AlphaOp op);
// Single-channel images holding alpha only: dst = the result alpha of the
// operator above (times the type's maximum).
template <class T> Status alpha_comp_c1(CView<T> a, CView<T> b, View<T> dst, Size roi, AlphaOp op);
// c = c * alpha / max for the three colour channels; alpha stays.
template <class T> Status alpha_premul(View<T> srcdst, Size roi);

// Adds noise to every processed sample, saturating; *seed is used and
// advanced, so consecutive calls continue the sequence.
template <class T, Ch L> Status add_rand_uniform(View<T> srcdst, Size roi, T low, T high, u32* seed);
template <class T, Ch L> Status add_rand_gauss(View<T> srcdst, Size roi, T mean, T stddev, u32* seed);

// offset + slope * x (Horizontal), * y (Vertical) or * x * y (Both), rounded and saturated,
// the same value in every channel of a pixel.
template <class T, int Channels = 1> Status image_ramp(View<T> dst, Size roi, f32 offset, f32 slope, Axis axis);
// Concentric rings whose frequency rises from the centre outwards, over the full range of the type.
template <class T, int Channels> Status image_jaehne(View<T> dst, Size roi);

}  // namespace prim
