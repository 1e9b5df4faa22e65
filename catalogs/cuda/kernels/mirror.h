#pragma once
// Mirrors: dst, dst pitch, src, src pitch, width, height; dst(x, y) is the
// source pixel mirrored about the horizontal axis (rows upside down), the
// vertical axis (columns right to left) or both; every channel. dst and src
// do not overlap.
#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace kernel {

template <int N, class T, bool FlipRows, bool FlipColumns>
struct Mirror : FromSource<T> {
    QEV_CUDA_HD static void Pixel(int x, int y, T* dst, int dstPitch, const T* src, int srcPitch, int width,
                                  int height)
    {
        if (!Inside(x, y, width, height))
            return;
        const int sx = FlipColumns ? width - 1 - x : x;
        const int sy = FlipRows ? height - 1 - y : y;
        T* d = RowAt(dst, dstPitch, y) + x * N;
        const T* s = RowAt(src, srcPitch, sy) + sx * N;
        for (int c = 0; c < N; ++c)
            d[c] = s[c];
    }

    // A row of the grid: its source row found once, each pixel's channels
    // read before they are stored.
    static void Rows(int y, int columns, T* dst, int dstPitch, const T* src, int srcPitch, int width, int height)
    {
        T* d = RowAt(dst, dstPitch, y);
        const T* s = RowAt(src, srcPitch, FlipRows ? height - 1 - y : y);
        for (int x = 0; x < columns; ++x) {
            const T* from = s + (FlipColumns ? width - 1 - x : x) * N;
            T pixel[N];
            for (int c = 0; c < N; ++c)
                pixel[c] = from[c];
            for (int c = 0; c < N; ++c)
                d[x * N + c] = pixel[c];
        }
    }
};

template <int N, class T>
using mirror_horizontal_axis = Mirror<N, T, true, false>;
template <int N, class T>
using mirror_vertical_axis = Mirror<N, T, false, true>;
template <int N, class T>
using mirror_both_axis = Mirror<N, T, true, true>;

}  // namespace kernel

QEV_CUDA_LAUNCHER(mirror_horizontal_axis);
QEV_CUDA_LAUNCHER(mirror_vertical_axis);
QEV_CUDA_LAUNCHER(mirror_both_axis);

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_MIRROR_KERNELS(X) X(mirror_horizontal_axis) X(mirror_vertical_axis) X(mirror_both_axis)

}  // namespace cuda
