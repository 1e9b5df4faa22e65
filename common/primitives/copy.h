#pragma once
// Copies, channel moves, fills and transposition of image regions, and the
// vector copies and fills.

#include "common/primitives/core.h"

namespace prim {

// Same-layout copy. AC4 copies three channels and leaves the destination alpha.
template <class T, Ch L>
Status copy(CView<T> src, View<T> dst, Size roi);
// Copies the pixels whose mask byte is non-zero; the others are left as they were.
template <class T, Ch L>
Status copy_masked(CView<T> src, View<T> dst, Size roi, CView<u8> mask);

// Moves `count` consecutive samples of each pixel between interleaved layouts
// of `src_stride` and `dst_stride` samples per pixel; the other destination
// samples are left as they were. The views point at the first channel moved.
template <class T>
Status copy_channels(CView<T> src, int src_stride, View<T> dst, int dst_stride, int count, Size roi);

// Named forms. Single-channel moves take a view already offset to the channel.
template <class T> Status copy_c3c1(CView<T> s, View<T> d, Size r) { return copy_channels(s, 3, d, 1, 1, r); }
template <class T> Status copy_c4c1(CView<T> s, View<T> d, Size r) { return copy_channels(s, 4, d, 1, 1, r); }
template <class T> Status copy_c1c3(CView<T> s, View<T> d, Size r) { return copy_channels(s, 1, d, 3, 1, r); }
template <class T> Status copy_c1c4(CView<T> s, View<T> d, Size r) { return copy_channels(s, 1, d, 4, 1, r); }
template <class T> Status copy_c3ac4(CView<T> s, View<T> d, Size r) { return copy_channels(s, 3, d, 4, 3, r); }
template <class T> Status copy_ac4c3(CView<T> s, View<T> d, Size r) { return copy_channels(s, 4, d, 3, 3, r); }

// One-channel planes into pixels of `channels` (3 or 4) interleaved
// channels: channel c of every pixel from planes[c], in one pass.
template <class T>
Status merge(const CView<T>* planes, int channels, View<T> dst, Size roi);

// dst channel c = src channel order[c], c < 3 (a permutation of 0, 1, 2). AC4
// leaves the destination alpha. The in-place form works on C3 or AC4 pixels.
template <class T, Ch L>
Status swap_channels(CView<T> src, View<T> dst, Size roi, const int order[3]);
template <class T, Ch L>
Status swap_channels(View<T> srcdst, Size roi, const int order[3]);

// Fills every processed channel with value[c] (C1 reads value[0]).
template <class T, Ch L>
Status set(const T* value, View<T> dst, Size roi);
template <class T>
Status set(T value, View<T> dst, Size roi) { return set<T, Ch::C1>(&value, dst, roi); }
// Writes one channel of C3 (channels = 3) or C4 (channels = 4) pixels; the view
// points at that channel of the first pixel.
template <class T>
Status set_channel(T value, View<T> dst, int channels, Size roi);

// dst(y, x) = src(x, y); roi is the source size, the destination is roi.height x roi.width.
template <class T, int Channels>
Status transpose(CView<T> src, View<T> dst, Size roi);

// Vectors.
template <class T> Status vcopy(const T* src, T* dst, int len);
template <class T> Status vmove(const T* src, T* dst, int len);  // overlapping buffers allowed
template <class T> Status vset(T value, T* dst, int len);
template <class T> Status vzero(T* dst, int len);
// dst[i * channels + c] = src[c][i]
template <class T> Status interleave(const T* const* src, int channels, int len, T* dst);

}  // namespace prim
