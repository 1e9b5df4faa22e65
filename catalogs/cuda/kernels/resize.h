#pragma once
// Linear resize: dst, dst pitch, dst width, dst height, src, src pitch, src
// width, src height, x ratio, y ratio (source pixels per destination pixel).
// The destination pixel (x, y) samples the source at ((x + 0.5) x ratio -
// 0.5, (y + 0.5) x ratio - 0.5), limited to the source, between its four
// nearest pixels; every channel. Float interpolates along x, then y. 8 bits
// weigh the four in fixed point: each axis's weight of the second pixel
// rounded to 11 bits (wx, wy of 2048), the sum of the four products in
// integers, exactly, then rounded to nearest, halves up: (sum + 2^21) >> 22.
// The grid covers the destination.
#include <vector>

#include "catalogs/cuda/kernels/cpu_rows.h"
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

    // 8 bits: a weight of 0..1 in 11 bits, and the four pixels' sum rounded.
    static constexpr int kOne = 2048;
    QEV_CUDA_HD static int Weight11(float weight) { return static_cast<int>(weight * float(kOne) + 0.5f); }
    QEV_CUDA_HD static int Column(int first, int second, int wx)
    {
        return first * (kOne - wx) + second * wx;
    }
    QEV_CUDA_HD static u8 Rounded(int sum) { return static_cast<u8>((sum + (1 << 21)) >> 22); }

    // The destination pixel x between two source rows.
    QEV_CUDA_HD static void Sample(int x, T* d, const T* top, const T* bottom, float yWeight, float xRatio,
                                   int srcWidth)
    {
        const Tap tx = TapAt(x, xRatio, srcWidth);
        if constexpr (std::is_same_v<T, u8>) {
            const int wx = Weight11(tx.weight), wy = Weight11(yWeight);
            for (int c = 0; c < N; ++c) {
                const int first = Column(top[tx.first * N + c], bottom[tx.first * N + c], wy);
                const int second = Column(top[tx.second * N + c], bottom[tx.second * N + c], wy);
                d[c] = Rounded(Column(first, second, wx));
            }
        } else {
            for (int c = 0; c < N; ++c) {
                const float a = top[tx.first * N + c], b = top[tx.second * N + c];
                const float e = bottom[tx.first * N + c], f = bottom[tx.second * N + c];
                const float upper = a + (b - a) * tx.weight;
                const float lower = e + (f - e) * tx.weight;
                d[c] = upper + (lower - upper) * yWeight;
            }
        }
    }

    // 8 bits: the two source rows weighed into one of integers (exactly), then
    // each destination pixel from its two columns of it.
    static void EightBitRow(u8* d, const u8* top, const u8* bottom, int wy, int columns, int srcWidth, float xRatio)
    {
        thread_local std::vector<int> rows;
        thread_local std::vector<int> firsts, seconds, weights;
        const int elements = srcWidth * N;
        // One more element, read (and not used) by the four-lane pixels of
        // three channels.
        if (rows.size() < static_cast<std::size_t>(elements) + 1)
            rows.resize(static_cast<std::size_t>(elements) + 1);
        int* v = rows.data();
        for (int i = cpu::WeighRows8(v, top, bottom, elements, wy); i < elements; ++i)
            v[i] = Column(top[i], bottom[i], wy);
        v[elements] = 0;
        // The columns' taps depend on these three alone: found again only
        // when one of them changes.
        thread_local int keptColumns = -1, keptWidth = -1;
        thread_local float keptRatio = 0.0f;
        if (columns != keptColumns || srcWidth != keptWidth || !(xRatio == keptRatio)) {
            const std::size_t size = static_cast<std::size_t>(columns);
            firsts.resize(size);
            seconds.resize(size);
            weights.resize(size);
            for (int x = 0; x < columns; ++x) {
                const Tap tx = TapAt(x, xRatio, srcWidth);
                firsts[static_cast<std::size_t>(x)] = tx.first * N;
                seconds[static_cast<std::size_t>(x)] = tx.second * N;
                weights[static_cast<std::size_t>(x)] = Weight11(tx.weight);
            }
            keptColumns = columns, keptWidth = srcWidth, keptRatio = xRatio;
        }
        int x = 0;
        if constexpr (N >= 3)
            x = cpu::ResizeRow8(d, v, firsts.data(), seconds.data(), weights.data(), columns, N);
        for (; x < columns; ++x) {
            const int* a = v + firsts[static_cast<std::size_t>(x)];
            const int* b = v + seconds[static_cast<std::size_t>(x)];
            const int wx = weights[static_cast<std::size_t>(x)];
            for (int c = 0; c < N; ++c)
                d[x * N + c] = Rounded(Column(a[c], b[c], wx));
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
        if constexpr (std::is_same_v<T, u8>) {
            EightBitRow(d, top, bottom, Weight11(ty.weight), columns, srcWidth, xRatio);
        } else {
            FloatRow(d, top, bottom, ty.weight, columns, srcWidth, xRatio);
        }
    }

    static void FloatRow(float* d, const float* upperRow, const float* lowerRow, float yWeight, int columns,
                         int srcWidth, float xRatio)
    {
        // The columns' taps, the same for every row: found once per row here
        // into a buffer of the thread's.
        thread_local std::vector<Tap> taps;
        if (taps.size() < static_cast<std::size_t>(columns))
            taps.resize(static_cast<std::size_t>(columns));
        for (int x = 0; x < columns; ++x)
            taps[static_cast<std::size_t>(x)] = TapAt(x, xRatio, srcWidth);
        for (int x = 0; x < columns; ++x) {
            const Tap tx = taps[static_cast<std::size_t>(x)];
            const float* a = upperRow + tx.first * N;
            const float* b = upperRow + tx.second * N;
            const float* e = lowerRow + tx.first * N;
            const float* f = lowerRow + tx.second * N;
            float out[N];
            for (int c = 0; c < N; ++c) {
                const float upper = a[c] + (b[c] - a[c]) * tx.weight;
                const float lower = e[c] + (f[c] - e[c]) * tx.weight;
                out[c] = upper + (lower - upper) * yWeight;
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
