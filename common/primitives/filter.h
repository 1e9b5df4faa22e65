#pragma once
// Neighbourhood filters: box, fixed kernels, user kernels, median, Sobel for
// edge detection, and 3x3 cross morphology.
//
// Unless a function says otherwise the source view points at the first pixel
// of the region and the neighbourhood of every region pixel is read from the
// caller's buffer: the caller keeps it inside the image (usually by shrinking
// the region by the mask's reach). Integer results are rounded to nearest with
// ties to even and saturated.

#include "common/primitives/core.h"

namespace prim {

// Mean over a mask of mask.width x mask.height pixels; the anchor is the mask
// cell placed on the output pixel.
template <class T, Ch L> Status filter_box(CView<T> src, View<T> dst, Size roi, Size mask, Point anchor);

// Fixed kernels (3x3 unless the mask is 5x5). Coefficients, applied as
// dst(x, y) = sum k(i, j) src(x + i, y + j) / divisor with i, j from -r to r:
//   PrewittVert  [1 0 -1] columns, rows all 1          (-d/dx)
//   PrewittHoriz [-1 -1 -1; 0 0 0; 1 1 1]              (+d/dy)
//   SobelVert    [1 0 -1; 2 0 -2; 1 0 -1]              (-d/dx)
//   SobelHoriz   [-1 -2 -1; 0 0 0; 1 2 1]              (+d/dy)
//   Laplace      3x3: 8 centre, -1 around; 5x5: the usual 5x5 Laplacian
//   Gauss        3x3: binomial [1 2 1]/4 in both directions; 5x5: the fixed
//                filter's own weights [2 7 12 7 2; 7 31 52 31 7; 12 52 127 52 12;
//                7 31 52 31 7; 2 7 12 7 2] / 571 (not separable)
//   Sharpen      16 centre, -1 around, / 8
//   Hipass       3x3: 8 centre, -1 around; 5x5: 24 centre, -1 around
//   Lowpass      mean over 3x3 or 5x5
//   RobertsDown  src(x, y) - src(x + 1, y + 1);  RobertsUp  src(x, y) - src(x - 1, y + 1)
enum class Fixed { PrewittHoriz, PrewittVert, SobelHoriz, SobelVert, Laplace, Gauss, Sharpen, RobertsDown, RobertsUp, Hipass, Lowpass };
template <class T, Ch L> Status filter_fixed(Fixed kind, Mask mask, CView<T> src, View<T> dst, Size roi);

// General filter with an integer kernel of ksize.width x ksize.height values
// stored row by row, applied as a convolution: the kernel is used in reverse
// order and the anchor counts from its last element, so
//   dst(x, y) = sum k(i, j) src(x + ax - i, y + ay - j) / divisor
// (for an odd kernel with a centred anchor this is the textbook convolution).
// A zero divisor is an error.
template <class T, Ch L>
Status filter(CView<T> src, View<T> dst, Size roi, const s32* kernel, Size ksize, Point anchor, int divisor);
// Float kernel, same orientation, no divisor.
template <class T, Ch L>
Status filter(CView<T> src, View<T> dst, Size roi, const f32* kernel, Size ksize, Point anchor);

// Median over a rectangular mask with odd sides; the anchor must lie in the mask.
template <class T, Ch L> Status filter_median(CView<T> src, View<T> dst, Size roi, Size mask, Point anchor);

// 3x3 Sobel derivatives of an 8-bit image into 16-bit signed results, with the
// region taken as the whole image and its edge pixels replicated outward.
//   sobel_neg_vert_border: +d/dx ([-1 0 1; -2 0 2; -1 0 1])
//   sobel_horiz_border:    +d/dy ([-1 -2 -1; 0 0 0; 1 2 1])
Status sobel_neg_vert_border(CView<u8> src, View<s16> dst, Size roi);
Status sobel_horiz_border(CView<u8> src, View<s16> dst, Size roi);

// In-place 3x3 cross (0 1 0 / 1 1 1 / 0 1 0) minimum and maximum, anchor at the
// centre; the neighbourhood is read from the buffer around the region.
template <class T> Status erode3x3(View<T> srcdst, Size roi);
template <class T> Status dilate3x3(View<T> srcdst, Size roi);

}  // namespace prim
