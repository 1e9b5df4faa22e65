#pragma once
// Convolution: dst, dst pitch, src, src pitch, coefficients (float, filter
// height rows of filter width, in device memory), filter width, filter height,
// width, height. dst(x, y) = sum over i < fh, j < fw of k[i][j] x src(x + ax
// - j, y + ay - i), the anchor (ax, ay) = (fw / 2, fh / 2), every channel;
// positions outside the region repeat its edge; 8 bits round the sum to
// nearest (ties to even) and saturate. dst and src do not overlap.
#include <vector>

#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace kernel {

template <int N, class T>
struct filtering_convolution {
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

    // A row of the grid: the same sums, in the same order, one coefficient at
    // a time over the whole row (the columns whose neighbourhood lies in the
    // region as one loop, the edges as Pixel does them).
    static void Rows(int y, int columns, T* dst, int dstPitch, const T* src, int srcPitch,
                     const float* coefficients, int filterWidth, int filterHeight, int width, int height)
    {
        const int ax = filterWidth / 2, ay = filterHeight / 2;
        const int reachRight = ax, reachLeft = filterWidth - 1 - ax;
        const int first = reachLeft < columns ? reachLeft : columns;
        const int end = width - reachRight < columns ? width - reachRight : columns;
        for (int x = 0; x < first; ++x)
            Pixel(x, y, dst, dstPitch, src, srcPitch, coefficients, filterWidth, filterHeight, width, height);
        if (end > first) {
            thread_local std::vector<float> sums;
            const int elements = (end - first) * N;
            sums.assign(static_cast<std::size_t>(elements), 0.0f);
            float* out = sums.data();
            if (filterWidth == 3 && filterHeight == 3) {
                // The common 3 x 3: the nine products added in the same order,
                // one pass over the row, from float rows (8 bits: the three
                // source rows' span made float once, exactly).
                const float* rows[3];
                if constexpr (std::is_same_v<T, u8>) {
                    thread_local std::vector<float> converted;
                    const int span = (end - first + 2) * N;  // pixels first - 1 to end
                    converted.resize(static_cast<std::size_t>(3 * span));
                    for (int i = 0; i < 3; ++i) {
                        const T* from = RowAt(src, srcPitch, Clamp(y + ay - i, height)) + (first - 1) * N;
                        float* to = converted.data() + i * span;
                        for (int e = 0; e < span; ++e)
                            to[e] = static_cast<float>(from[e]);
                        rows[i] = to + 2 * N;
                    }
                } else {
                    for (int i = 0; i < 3; ++i)
                        rows[i] = RowAt(src, srcPitch, Clamp(y + ay - i, height)) + (first + ax) * N;
                }
                const float* k = coefficients;
                for (int e = 0; e < elements; ++e) {
                    float sum = 0.0f;
                    sum += k[0] * static_cast<float>(rows[0][e]);
                    sum += k[1] * static_cast<float>(rows[0][e - N]);
                    sum += k[2] * static_cast<float>(rows[0][e - 2 * N]);
                    sum += k[3] * static_cast<float>(rows[1][e]);
                    sum += k[4] * static_cast<float>(rows[1][e - N]);
                    sum += k[5] * static_cast<float>(rows[1][e - 2 * N]);
                    sum += k[6] * static_cast<float>(rows[2][e]);
                    sum += k[7] * static_cast<float>(rows[2][e - N]);
                    sum += k[8] * static_cast<float>(rows[2][e - 2 * N]);
                    out[e] = sum;
                }
            } else {
                for (int i = 0; i < filterHeight; ++i) {
                const T* row = RowAt(src, srcPitch, Clamp(y + ay - i, height));
                for (int j = 0; j < filterWidth; ++j) {
                    const float k = coefficients[i * filterWidth + j];
                    const T* s = row + (first + ax - j) * N;
                    for (int e = 0; e < elements; ++e)
                        out[e] += k * static_cast<float>(s[e]);
                }
                }
            }
            T* d = RowAt(dst, dstPitch, y) + first * N;
            for (int e = 0; e < elements; ++e)
                d[e] = FromFloat<T>(out[e]);
        }
        for (int x = end > first ? end : first; x < columns; ++x)
            Pixel(x, y, dst, dstPitch, src, srcPitch, coefficients, filterWidth, filterHeight, width, height);
    }
};

}  // namespace kernel

QEV_CUDA_LAUNCHER(filtering_convolution);

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_FILTERING_KERNELS(X) X(filtering_convolution)

}  // namespace cuda
