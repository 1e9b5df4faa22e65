#pragma once
// Linear resize: dst, dst pitch, dst width, dst height, src, src pitch, src
// width, src height, x ratio, y ratio (source pixels per destination pixel).
// The destination pixel (x, y) samples the source at ((x + 0.5) x ratio -
// 0.5, (y + 0.5) x ratio - 0.5), limited to the source, between its four
// nearest pixels; every channel; 8 bits round to nearest (ties to even). The
// grid covers the destination.
#include <vector>

#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace kernel {

template <int N, class T>
struct resize_linear {
    using Params = std::tuple<T*, int, int, int, const T*, int, int, int, float, float>;

    QEV_CUDA_HD static Extent2 Extent(T*, int, int dstWidth, int dstHeight, const T*, int, int, int, float, float)
    {
        return {dstWidth, dstHeight};
    }

    // The sample position along one axis: the first pixel, the second, and
    // the weight of the second.
    struct Tap {
        int first, second;
        float weight;
    };
    QEV_CUDA_HD static Tap TapAt(int d, float ratio, int size)
    {
        float p = (static_cast<float>(d) + 0.5f) * ratio - 0.5f;
        const float last = static_cast<float>(size - 1);
        p = p < 0.0f ? 0.0f : p > last ? last : p;
        const int first = static_cast<int>(p);
        const int second = first + 1 < size ? first + 1 : first;
        return {first, second, p - static_cast<float>(first)};
    }

    QEV_CUDA_HD static void Pixel(int x, int y, T* dst, int dstPitch, int dstWidth, int dstHeight, const T* src,
                                  int srcPitch, int srcWidth, int srcHeight, float xRatio, float yRatio)
    {
        if (!Inside(x, y, dstWidth, dstHeight) || srcWidth <= 0 || srcHeight <= 0)
            return;
        const Tap ty = TapAt(y, yRatio, srcHeight);
        Sample(x, RowAt(dst, dstPitch, y) + x * N, RowAt(src, srcPitch, ty.first), RowAt(src, srcPitch, ty.second),
               ty.weight, xRatio, srcWidth);
    }

    // The destination pixel x between two source rows.
    QEV_CUDA_HD static void Sample(int x, T* d, const T* top, const T* bottom, float yWeight, float xRatio,
                                   int srcWidth)
    {
        const Tap tx = TapAt(x, xRatio, srcWidth);
        for (int c = 0; c < N; ++c) {
            const float a = static_cast<float>(top[tx.first * N + c]);
            const float b = static_cast<float>(top[tx.second * N + c]);
            const float e = static_cast<float>(bottom[tx.first * N + c]);
            const float f = static_cast<float>(bottom[tx.second * N + c]);
            const float upper = a + (b - a) * tx.weight;
            const float lower = e + (f - e) * tx.weight;
            d[c] = FromFloat<T>(upper + (lower - upper) * yWeight);
        }
    }

    // A row of the grid: its two source rows found once.
    static void Rows(int y, int columns, T* dst, int dstPitch, int, int, const T* src, int srcPitch, int srcWidth,
                     int srcHeight, float xRatio, float yRatio)
    {
        if (srcWidth <= 0 || srcHeight <= 0)
            return;
        const Tap ty = TapAt(y, yRatio, srcHeight);
        const T* top = RowAt(src, srcPitch, ty.first);
        const T* bottom = RowAt(src, srcPitch, ty.second);
        T* d = RowAt(dst, dstPitch, y);
        // The columns' taps, the same for every row: found once per row here
        // into a buffer of the thread's.
        thread_local std::vector<Tap> taps;
        if (taps.size() < static_cast<std::size_t>(columns))
            taps.resize(static_cast<std::size_t>(columns));
        for (int x = 0; x < columns; ++x)
            taps[static_cast<std::size_t>(x)] = TapAt(x, xRatio, srcWidth);
        // 8 bits: the two source rows as floats (exactly), so that the loop
        // below reads them without a conversion each.
        const float* upperRow = nullptr;
        const float* lowerRow = nullptr;
        if constexpr (std::is_same_v<T, u8>) {
            thread_local std::vector<float> rows;
            const std::size_t rowElements = static_cast<std::size_t>(srcWidth) * N;
            if (rows.size() < 2 * rowElements)
                rows.resize(2 * rowElements);
            for (std::size_t i = 0; i < rowElements; ++i) {
                rows[i] = static_cast<float>(top[i]);
                rows[rowElements + i] = static_cast<float>(bottom[i]);
            }
            upperRow = rows.data();
            lowerRow = rows.data() + rowElements;
        } else {
            upperRow = top;
            lowerRow = bottom;
        }
        for (int x = 0; x < columns; ++x) {
            const Tap tx = taps[static_cast<std::size_t>(x)];
            const float* a = upperRow + tx.first * N;
            const float* b = upperRow + tx.second * N;
            const float* e = lowerRow + tx.first * N;
            const float* f = lowerRow + tx.second * N;
            // The pixel's channels first, then stored (an 8-bit store may
            // alias anything, and would make the loads wait on it).
            T out[N];
            for (int c = 0; c < N; ++c) {
                const float upper = a[c] + (b[c] - a[c]) * tx.weight;
                const float lower = e[c] + (f[c] - e[c]) * tx.weight;
                out[c] = FromFloat<T>(upper + (lower - upper) * ty.weight);
            }
            for (int c = 0; c < N; ++c)
                d[x * N + c] = out[c];
        }
    }
};

}  // namespace kernel

// The launcher: (launch settings, dst, dst pitch, dst width, dst height, src,
// src pitch, src width, src height); the ratios are src / dst along each axis,
// as single-precision quotients.
template <int N, class T>
QEV_EXPORT cudaError_t resize_linear(const int* launchSettings, T* dst, int dstPitch, int dstWidth, int dstHeight,
                                     const T* src, int srcPitch, int srcWidth, int srcHeight);

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_RESIZE_KERNELS(X) X(resize_linear)

}  // namespace cuda
