#pragma once
// Convolution: dst, dst pitch, src, src pitch, coefficients (float, filter
// height rows of filter width, in device memory), filter width, filter height,
// width, height. dst(x, y) = sum over i < fh, j < fw of k[i][j] x src(x + ax
// - j, y + ay - i), the anchor (ax, ay) = (fw / 2, fh / 2), every channel;
// positions outside the region repeat its edge; 8 bits round the sum to
// nearest (ties to even) and saturate. dst and src do not overlap.
#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace kernel {

template <int N, class T>
struct filtering_convolution : RowsOf<filtering_convolution<N, T>> {
    using Params = std::tuple<T*, int, const T*, int, const float*, int, int, int, int>;

    QEV_CUDA_HD static Extent2 Extent(T*, int, const T*, int, const float*, int, int, int width, int height)
    {
        return {width, height};
    }

    QEV_CUDA_HD static int Clamp(int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; }

    QEV_CUDA_HD static void Pixel(int x, int y, T* dst, int dstPitch, const T* src, int srcPitch,
                                  const float* coefficients, int filterWidth, int filterHeight, int width,
                                  int height)
    {
        if (!Inside(x, y, width, height))
            return;
        const int ax = filterWidth / 2, ay = filterHeight / 2;
        float sums[N] = {};
        for (int i = 0; i < filterHeight; ++i) {
            const T* row = RowAt(src, srcPitch, Clamp(y + ay - i, height));
            for (int j = 0; j < filterWidth; ++j) {
                const float k = coefficients[i * filterWidth + j];
                const T* s = row + Clamp(x + ax - j, width) * N;
                for (int c = 0; c < N; ++c)
                    sums[c] += k * static_cast<float>(s[c]);
            }
        }
        T* d = RowAt(dst, dstPitch, y) + x * N;
        for (int c = 0; c < N; ++c)
            d[c] = FromFloat<T>(sums[c]);
    }
};

}  // namespace kernel

QEV_CUDA_LAUNCHER(filtering_convolution);

}  // namespace cuda
