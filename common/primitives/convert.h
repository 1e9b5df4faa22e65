#pragma once
// Changes of sample type on images: range scaling and plain conversion.

#include "common/primitives/core.h"

namespace prim {

// Range scaling between integer types, linear over the full ranges:
//   16u -> 8u: 0..65535 onto 0..255      16s -> 8u: -32768..32767 onto 0..255
//   8u -> 16u: 0..255 onto 0..65535      8u -> 16s: 0..255 onto -32768..32767
// rounded to nearest (ties to even). The hint is accepted for all forms.
template <class Ts, class Td, int Channels>
Status scale(CView<Ts> src, View<Td> dst, Size roi, Hint hint = Hint::None);
// Float ranges: [vmin, vmax] onto the integer type's range (saturated), or the
// integer range onto [vmin, vmax].
template <class Ts, class Td, int Channels>
Status scale(CView<Ts> src, View<Td> dst, Size roi, f32 vmin, f32 vmax, Hint hint = Hint::None);

// Value conversion with saturation; float to integer rounds by `mode`.
template <class Ts, class Td, int Channels>
Status convert(CView<Ts> src, View<Td> dst, Size roi, Round mode = Round::NearEven);

// Conversion and scaling in one pass, with the results of the two steps:
// 16-bit samples to float divided by `divisor` (d = f32(s) / divisor), and
// float samples multiplied by `factor` to a 16-bit type (d = s * factor in
// float, rounded to nearest with ties to even, saturated; NaN gives 0).
template <class Ts, int Channels>
Status convert_div(CView<Ts> src, View<f32> dst, Size roi, f32 divisor);
template <class Td, int Channels>
Status convert_mul(CView<f32> src, View<Td> dst, Size roi, f32 factor);

}  // namespace prim
