#pragma once
// Colour models: grey, matrix twists, YUV, HSV, 16-bit 565 packing, level
// look-up tables, and packed (4:2:2) and planar (4:2:0) YUV layouts.
//
// Two coefficient sets are used on purpose:
//  - "YUV" (analog, full range): Y = 0.299R + 0.587G + 0.114B,
//    U = 0.492(B - Y) + 128, V = 0.877(R - Y) + 128; back: R = Y + 1.140V',
//    G = Y - 0.394U' - 0.581V', B = Y + 2.032U' (U' = U - 128, V' = V - 128).
//    Used by rgb_to_yuv / yuv_to_rgb (the three-channel YUV model).
//  - "YCbCr" (BT.601 studio range, Y 16..235, Cb and Cr 16..240): used by
//    every packed (4:2:2) and planar (4:2:0) layout, both ways, so that
//    RGB -> YUYV or UYVY -> RGB keeps the levels (within the rounding of
//    the 219 luma steps and of the chroma a pixel pair shares).

#include "common/primitives/core.h"

namespace prim {

// Grey from RGB order (0.299 R + 0.587 G + 0.114 B), C3 or AC4 source; 8-bit
// results are the one grey rule of grey_rule.h (within 0.52 of the exact
// weighting).
template <class T, Ch L> Status rgb_to_gray(CView<T> src, View<T> dst, Size roi);
// The same from BGR order: 8-bit results the same rule (the grey of a colour
// does not depend on the order its channels come in); other types weigh
// channels 0, 1, 2 by 0.114, 0.587, 0.299.
template <class T, Ch L> Status bgr_to_gray(CView<T> src, View<T> dst, Size roi);
// Grey with caller weights for channels 0, 1, 2.
template <class T, Ch L> Status color_to_gray(CView<T> src, View<T> dst, Size roi, const f32 weights[3]);

// d[c] = m[c][0] s0 + m[c][1] s1 + m[c][2] s2 + m[c][3], rounded and saturated.
// AC4 leaves the destination alpha. In place when src and dst are the same
// buffer (each pixel is read before it is written).
template <class T, Ch L> Status color_twist(CView<T> src, View<T> dst, Size roi, const f32 m[3][4]);

template <Ch L> Status rgb_to_yuv(CView<u8> src, View<u8> dst, Size roi);
template <Ch L> Status yuv_to_rgb(CView<u8> src, View<u8> dst, Size roi);

// HSV with every component over the full 8-bit range: V = max, S = 255 (max - min) / max,
// H = hue in degrees * 255 / 360. Grey pixels get H = 0, S = 0.
template <Ch L> Status rgb_to_hsv(CView<u8> src, View<u8> dst, Size roi);
// The same from BGR (BGRA) pixels, in one pass; in place too.
template <Ch L> Status bgr_to_hsv(CView<u8> src, View<u8> dst, Size roi);
template <Ch L> Status hsv_to_rgb(CView<u8> src, View<u8> dst, Size roi);

// 16-bit BGR565 (blue in the low five bits) and back (the low bits repeat the high ones).
Status bgr_to_bgr565(CView<u8> src, View<u16> dst, Size roi);
Status bgr565_to_bgr(CView<u16> src, View<u8> dst, Size roi);

// Level look-up per channel: a sample in [levels[c][k], levels[c][k+1]) becomes
// values[c][k]; samples outside [levels[c][0], levels[c][n-1]) are kept.
template <Ch L>
Status lut(CView<f32> src, View<f32> dst, Size roi, const f32* const values[], const f32* const levels[],
           const int n_levels[]);

// --- packed 4:2:2 and planar 4:2:0 ------------------------------------------
enum class Packed422 { Yuyv, Uyvy };
enum class RgbOrder { Rgb, Bgr };

// Swaps the bytes of every pair: YUYV <-> UYVY. roi.width counts pixels (two bytes each).
Status swap_422(CView<u8> src, View<u8> dst, Size roi);
// YUYV into three planes: Y (width x height), U and V (width / 2 x height).
Status yuyv_to_planes(CView<u8> src, View<u8> y, View<u8> u, View<u8> v, Size roi);
// RGB or BGR (C3, or AC4 whose alpha is ignored) to packed studio-range YCbCr
// 4:2:2; the chroma of each pixel pair is the mean of the two pixels' chroma.
// An odd last pixel is paired with itself.
template <Ch L>
Status rgb_to_422(CView<u8> src, View<u8> dst, Size roi, RgbOrder order, Packed422 packing);
// Packed studio-range YCbCr 4:2:2 (YUYV order) to RGB (C3), and to BGR (C3) in
// the same pass.
Status yuv422_to_rgb(CView<u8> src, View<u8> dst, Size roi);
Status yuv422_to_bgr(CView<u8> src, View<u8> dst, Size roi);
// Planar studio-range YCbCr 4:2:0 to BGR (C3) or RGB with the destination
// alpha left (AC4).
// planes: Y, U, V; steps likewise.
Status yuv420_to_bgr(const u8* const planes[3], const int steps[3], View<u8> dst, Size roi);
Status yuv420_to_rgb_ac4(const u8* const planes[3], const int steps[3], View<u8> dst, Size roi);
// RGB or BGR (three channels) to the three planes Y, U, V of studio-range
// YCbCr 4:2:0, the inverse of yuv420_to_bgr: the chroma of each 2 x 2 block
// is the mean of its four pixels'. Even sizes only (SizeErr otherwise).
Status rgb_to_yuv420(CView<u8> src, u8* const planes[3], const int steps[3], Size roi, RgbOrder order);

}  // namespace prim
