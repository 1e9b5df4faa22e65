#pragma once
// The filled rectangle: image (its first pixel), pitch, colour (one value per
// channel, in device memory), alpha (T), width, height; every channel of
// every pixel becomes colour x alpha + pixel x (1 - alpha).
#include "catalogs/cuda/kernels/blend.h"
#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace kernel {

template <int N, class T>
struct draw_rect_fill_rect_int {
    using Params = std::tuple<T*, int, const T*, T, int, int>;

    QEV_CUDA_HD static Extent2 Extent(T*, int, const T*, T, int width, int height) { return {width, height}; }

    QEV_CUDA_HD static void Pixel(int x, int y, T* image, int pitch, const T* colour, T alpha, int width, int height)
    {
        if (!Inside(x, y, width, height))
            return;
        T* p = RowAt(image, pitch, y) + x * N;
        for (int c = 0; c < N; ++c)
            p[c] = Blend(colour[c], p[c], alpha);
    }

    static void Rows(int y, int columns, T* image, int pitch, const T* colour, T alpha, int, int)
    {
        T* p = RowAt(image, pitch, y);
        T values[N];
        for (int c = 0; c < N; ++c)
            values[c] = colour[c];
        for (int x = 0; x < columns; ++x)
            for (int c = 0; c < N; ++c)
                p[x * N + c] = Blend(values[c], p[x * N + c], alpha);
    }
};

}  // namespace kernel

QEV_CUDA_LAUNCHER(draw_rect_fill_rect_int);

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_DRAW_RECT_KERNELS(X) X(draw_rect_fill_rect_int)

}  // namespace cuda
